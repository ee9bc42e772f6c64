/*
 * Builds and drives TSay labels along two paths. New and Setup place a label made in code, working
 * out its pixel rectangle from row, column and font metrics, then Register it with the owner.
 * ReDefine and SetupReDefine bind the label to a control of a dialog template and hand it to the
 * owner through DefControl. Both paths fill cCaption once from the value block, record ClassicLook
 * before ApplyColours reads it, and need the object already held by a shared_ptr because they call
 * shared_from_this. Scripts reach the same paths through SayClass. Afterwards SetText, Refresh and
 * VarPut all format values through TextOf, and Initiate lines up the caption with the window once
 * it exists.
 */
#include "ui/kit/say.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gui/dialog.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/value_helpers.h"

namespace xb::ui {
namespace {

// The dialog test compares only the first seven letters: "TDIALOGEX" is a dialog too.
bool OwnerIsDialog(const ControlOwner* owner) {
  // Having no owner counts as not being on a dialog.
  if (owner == nullptr) return false;
  const std::string_view name = owner->OwnerClassName();
  return name.size() >= 7 && name.substr(0, 7) == "TDIALOG";
}

// The static kinds of the 3-D boxes.
constexpr uint32_t kShaded = gui::SS_BLACKRECT;   // 4
constexpr uint32_t kBoxed = gui::SS_GRAYRECT;     // 5
constexpr uint32_t kRaised = gui::SS_WHITERECT;   // 6

// An empty picture becomes nullopt, so TextOf falls back to CVALTOCHAR. A non-empty picture or
// nullopt passes through unchanged.
std::optional<std::string> PictureOf(std::optional<std::string> picture) {
  if (picture && picture->empty()) return std::nullopt;
  return picture;
}

// The colours both constructors apply once the look is known (see the header of the class).
// `outside_dialog_pane`: a flat label made in code outside a dialog takes its window's pane colour.
void ApplyColours(TSay& say, const ControlOwner* owner, gui::ColorRef text,
                  std::optional<gui::ColorRef> back, bool outside_dialog_pane) {
  // In the flat look, SetColor runs only when a background results. A code-made label on a plain
  // window with no back takes the window's pane colour. The same label on a dialog gets no
  // colours, and the dialog draws it transparent.
  if (!say.lClassic) {
    if (outside_dialog_pane && owner != nullptr && !OwnerIsDialog(owner)) {
      back = owner->OwnerClrPane();
    }
    if (back) say.SetColor(text, *back);
  } else {
    // The classic look always sets colours: the asked background, else the owner's pane colour,
    // else white when there is no owner.
    say.SetColor(text, back ? *back : (owner ? owner->OwnerClrPane() : gui::kWhite));
  }
}

// A non-block argument gives a null block, so ReDefine keeps the template's text and New uses its
// empty-text block. The lambda holds its own copy of the Value for later calls.
TSay::ValueBlock BlockOf(const Value& block) {
  if (!block.IsBlock()) return nullptr;
  return [block] { return EvalValue(block); };
}

std::optional<std::string> PictureArg(const Value& v) {
  if (!v.IsText()) return std::nullopt;
  return PictureOf(v.text());
}

// A non-numeric colour argument counts as not given, so the defaults apply.
std::optional<gui::ColorRef> ColourArg(const Value& v) {
  if (!v.IsNumber()) return std::nullopt;
  return static_cast<gui::ColorRef>(v.num());
}

// Right-aligns in at least three columns: 7 gives "  7", while 1234 stays "1234" because the width
// is a minimum.
std::string Right3(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", n);
  return buf;
}

}  // namespace

std::shared_ptr<TSay> TSay::ReDefine(int id, ValueBlock get, ControlOwner* owner,
                                     std::optional<std::string> picture,
                                     std::optional<gui::ColorRef> text,
                                     std::optional<gui::ColorRef> back, bool update,
                                     std::shared_ptr<kit::TFont> font) {
  // make_shared comes first because SetupReDefine calls shared_from_this, which needs an owning
  // shared_ptr.
  auto say = std::make_shared<TSay>();
  say->SetupReDefine(id, std::move(get), owner, std::move(picture), text, back, update,
                     std::move(font));
  return say;
}

void TSay::SetupReDefine(int id, ValueBlock get, ControlOwner* owner,
                         std::optional<std::string> picture, std::optional<gui::ColorRef> text,
                         std::optional<gui::ColorRef> back, bool update,
                         std::shared_ptr<kit::TFont> font) {
  TSay* say = this;
  say->oWnd = owner;
  const gui::ColorRef text_colour =
      text ? *text : (owner != nullptr ? owner->OwnerClrText() : gui::kBlack);
  say->nId = id;
  say->l3D = false;
  say->bGet = std::move(get);
  say->cPicture = PictureOf(std::move(picture));
  say->oFont = std::move(font);
  say->nClrPane = Value();
  // cPicture is set just above, so the first caption is already formatted. Without a block the
  // caption is left for Initiate to read from the template's window.
  if (say->bGet) say->cCaption = say->TextOf(say->bGet());
  say->hWnd = 0;
  say->lDrag = false;
  say->lCaptured = false;
  say->lUpdate = update;
  say->lWantClick = false;
  say->nClrText = Value::Int(text_colour);
  // Must come before ApplyColours, which branches on lClassic.
  say->lClassic = ClassicLook();
  // false: a template label never has its missing background replaced by the pane colour.
  ApplyColours(*say, owner, text_colour, back, false);
  if (owner != nullptr) owner->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

std::shared_ptr<TSay> TSay::New(ControlOwner* owner, const NewOptions& o) {
  auto say = std::make_shared<TSay>();
  say->Setup(owner, o);
  return say;
}

void TSay::Setup(ControlOwner* owner, const NewOptions& o) {
  TSay* say = this;
  say->oWnd = owner;
  say->l3D = o.shaded || o.boxed || o.raised;
  // A missing block is replaced by one giving empty text, so bGet can always be called.
  say->bGet = o.get ? o.get : ValueBlock([] { return Value::Text(""); });
  say->cPicture = PictureOf(o.picture);
  say->oFont = o.font;
  say->cCaption = say->TextOf(say->bGet());
  const int font_width = o.font ? std::abs(o.font->hFont()->metrics().ave_char_width) : 6;
  const int font_height = o.font ? std::abs(o.font->hFont()->metrics().height) : 15;
  // With no font and the caption "Total" (5 letters), width is 6 x 5 - 4 = 26 and height is 15.
  const int width = o.width != 0 ? o.width
                                 : font_width * static_cast<int>(say->cCaption.size()) - 4;
  const int height = o.height != 0 ? o.height : font_height;
  // Continuing that example at row 2, column 3 without pixel: top is 2 x 15 + 2 = 32 and left is 3
  // x 6 = 18. So bottom is 32 + 15 - 1 = 46 and right is 18 + 26 - 1 = 43.
  say->nTop = o.pixel ? o.row : o.row * font_height + 2;
  say->nLeft = o.pixel ? o.col : o.col * font_width;
  say->nBottom = say->nTop + height - 1;
  say->nRight = say->nLeft + width - 1;
  // centered wins over right. The 3-D kinds are or-ed in as given, and Paint3D sorts out the
  // combined value.
  say->nStyle = gui::WS_CHILD | gui::WS_VISIBLE |
                (o.design ? gui::WS_CLIPSIBLINGS | gui::WS_TABSTOP : 0u) |
                (o.centered ? gui::SS_CENTER : o.right ? gui::SS_RIGHT : gui::SS_LEFT) |
                (o.border ? gui::WS_BORDER : 0u) | (o.shaded ? kShaded : 0u) |
                (o.boxed ? kBoxed : 0u) | (o.raised ? kRaised : 0u);
  say->lDrag = o.design;
  say->lDesign = o.design;
  say->lCaptured = false;
  say->lUpdate = o.update;
  say->lWantClick = false;
  say->lClassic = ClassicLook();
  const gui::ColorRef text =
      o.text ? *o.text : (owner != nullptr ? owner->OwnerClrText() : gui::kBlack);
  // true: a code-made label outside a dialog takes its window's pane colour when no background is
  // asked.
  ApplyColours(*say, owner, text, o.back, true);
  if (owner != nullptr) Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

// Positional script arguments. Index 3 is the owner, taken last through OwnerArg.
void TSay::NewByName(Args args) {
  NewOptions o;
  o.row = NumArg(args[0], 0);
  o.col = NumArg(args[1], 0);
  o.get = BlockOf(args[2]);
  o.picture = PictureArg(args[4]);
  o.font = FontArg(args[5]);
  o.centered = args[6].AsLogical(false);
  o.right = args[7].AsLogical(false);
  o.border = args[8].AsLogical(false);
  o.pixel = args[9].AsLogical(false);
  o.text = ColourArg(args[10]);
  o.back = ColourArg(args[11]);
  o.width = NumArg(args[12], 0);
  o.height = NumArg(args[13], 0);
  o.design = args[14].AsLogical(false);
  o.update = args[15].AsLogical(false);
  o.shaded = args[16].AsLogical(false);
  o.boxed = args[17].AsLogical(false);
  o.raised = args[18].AsLogical(false);
  Setup(OwnerArg(args[3]), o);
}

void TSay::ReDefineByName(Args args) {
  SetupReDefine(NumArg(args[0], 0), BlockOf(args[1]), OwnerArg(args[2]), PictureArg(args[3]),
                ColourArg(args[4]), ColourArg(args[5]), args[6].AsLogical(false),
                FontArg(args[7]));
}

const ClassInfo& TSay::SayClass() {
  // Built once, on the first call, and shared by every TSay.
  static const ClassInfo info =
      ClassInfo("TSAY", &TControl::ControlClass())
          .Bind<&TSay::l3D>("l3D")
          .Bind<&TSay::lWantClick>("lWantClick")
          .Bind<&TSay::lFondo>("lFondo")
          .Data("cPicture",
                [](Object& self) {
                  const auto& p = static_cast<TSay&>(self).cPicture;
                  return p ? Value::Text(*p) : Value();
                },
                [](Object& self, const Value& v) {
                  // Goes through PictureArg, so a non-text or empty value clears the picture.
                  static_cast<TSay&>(self).cPicture = PictureArg(v);
                })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TSay&>(self).NewByName(args);
                    // Returns the object itself, so the script gets the label back from New.
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TSay&>(self).ReDefineByName(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("SetText",
                  [](Object& self, Args args) -> Value {
                    static_cast<TSay&>(self).SetText(args[0]);
                    return {};
                  })
          .Method("Refresh",
                  [](Object& self, Args) -> Value {
                    static_cast<TSay&>(self).Refresh();
                    return {};
                  })
          .Method("VarPut",
                  [](Object& self, Args args) -> Value {
                    static_cast<TSay&>(self).VarPut(args[0]);
                    return {};
                  })
          .Method("Default",
                  [](Object& self, Args) -> Value {
                    static_cast<TSay&>(self).Default();
                    return {};
                  })
          .Method("cGenPrg", [](Object& self, Args) -> Value {
            return Value::Text(static_cast<TSay&>(self).cGenPrg());
          });
  return info;
}

const ClassInfo& TSay::Class() const { return SayClass(); }

void TSay::Initiate(gui::Hwnd dlg) {
  TControl::Initiate(dlg);
  // hWnd 0 means no window was attached, so there is nothing to sync.
  if (hWnd == 0) return;
  if (bGet) {
    gui::SetWindowText(hWnd, cCaption);
  } else {
    // Without a block, the caption becomes whatever text the template gave the control.
    cCaption = gui::GetWindowText(hWnd);
  }
}

void TSay::Default() {
  // The owner's font is kept in oFont, so later calls reuse it.
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  if (oFont != nullptr && hWnd != 0) gui::SetWindowFont(hWnd, oFont->hFont(), false);
}

gui::LResult TSay::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  switch (msg) {
    case gui::WM_NCHITTEST:
      // A label lets the mouse through unless it is being designed or wants clicks.
      if (lDrag || lDesign || lWantClick) return gui::DefWindowProc(hWnd, msg, w, l);
      break;
    case gui::WM_PAINT:
      if (l3D) {
        Paint3D();
        return 0;
      }
      break;
    case gui::WM_ERASEBKGND:
      // Reporting the background as erased leaves the whole client area to Paint3D.
      if (l3D) return 1;
      break;
    default:
      break;
  }
  return TControl::HandleEvent(msg, w, l);
}

void TSay::Paint3D() {
  gui::PaintStruct ps;
  gui::Dc dc = gui::BeginPaint(hWnd, &ps);
  gui::Rect r = gui::GetClientRect(hWnd);
  // When kinds are combined, the or-ed value decides the frame: shaded|boxed = 5 gives etched,
  // shaded|raised = 6 gives raised, and all three = 7 matches neither 4 nor 5, so it is raised.
  const uint32_t kind = nStyle & gui::SS_TYPEMASK;
  const unsigned edge = kind == kShaded ? gui::kEdgeSunken
                        : kind == kBoxed ? gui::kEdgeEtched
                                         : gui::kEdgeRaised;
  // kBfMiddle also fills the inside, so the box is a solid face with no text.
  gui::DrawEdge(dc, r, edge, gui::kBfRect | gui::kBfMiddle);
  gui::EndPaint(hWnd, ps);
}

std::string TSay::TextOf(const Value& value) const {
  // cPicture is a public field, so the emptiness test also covers an empty string assigned
  // directly.
  if (cPicture && !cPicture->empty()) return Transform(value, *cPicture);
  return CVALTOCHAR(value);
}

void TSay::InvalidateUnder() {
  if (lFondo || oWnd == nullptr || oWnd->OwnerHwnd() == 0) return;
  // The label's rectangle in the owner's client coordinates. The final true asks for the
  // background to be erased.
  const gui::Rect under{nLeft, nTop, nLeft + nWidth(), nTop + nHeight()};
  gui::InvalidateRect(oWnd->OwnerHwnd(), &under, true);
}

void TSay::SetText(const Value& value) {
  // Blanking first, then repainting the owner under the label, keeps no tail of a longer old text
  // when the new one is set.
  if (hWnd != 0) gui::SetWindowText(hWnd, "");
  cCaption = TextOf(value);
  InvalidateUnder();
  if (hWnd != 0) gui::SetWindowText(hWnd, cCaption);
}

void TSay::Refresh() {
  // Without a window even cCaption stays as it is.
  if (hWnd == 0) return;
  if (bGet) cCaption = TextOf(bGet());
  InvalidateUnder();
  gui::SetWindowText(hWnd, cCaption);
}

void TSay::VarPut(const Value& value) {
  const std::string text = TextOf(value);
  // The block keeps a snapshot of the text, so later Refresh calls show this text until bGet is
  // replaced.
  bGet = [text] { return Value::Text(text); };
}

gui::DialogItem TSay::cToChar(gui::Size base) const { return TControl::cToChar("", base); }

std::string TSay::cGenPrg() const {
  // For top 32, left 18, right 43, bottom 46 and caption Total, this gives CR LF " @  32,  18 SAY
  // "Total" SIZE  25,  14 PIXEL OF oWnd" CR LF. SIZE is right - left, without the +1.
  return "\r\n @ " + Right3(nTop) + ", " + Right3(nLeft) + " SAY \"" + cCaption + "\" SIZE " +
         Right3(nRight - nLeft) + ", " + Right3(nBottom - nTop) + " PIXEL OF oWnd\r\n";
}

}  // namespace xb::ui
