/*
 * Builds TSay labels along two paths. ReDefine binds a dialog-template control: it hands the label
 * to the owner through DefControl, and the window arrives later in Initiate. New places a label in
 * code: it creates a "Static" window at once when the owner already has one, and otherwise defers
 * to DefControl. Both read LCLASSIC to choose the colour rules. The shown text always comes from
 * TextOf, using the picture or CVALTOCHAR. SetText and Refresh have the owner repaint the label's
 * rectangle before the new text is set.
 */
#include "ui/look/say.h"

#include <cstdlib>

#include "platform/gui/dialog.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/value_helpers.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace {

// The dialog test compares only the first seven letters: "TDIALOGEX" is a dialog too.
bool OwnerIsDialog(const ControlOwner* owner) {
  // A null owner is never a dialog. "TDIALOGEX" passes the test; "TDIAL" is too short.
  if (owner == nullptr) return false;
  const std::string_view name = owner->OwnerClassName();
  return name.size() >= 7 && name.substr(0, 7) == "TDIALOG";
}

}  // namespace

std::shared_ptr<TSay> TSay::ReDefine(int id, ValueBlock get, ControlOwner* owner,
                                     std::optional<std::string> picture,
                                     std::optional<gui::ColorRef> text,
                                     std::optional<gui::ColorRef> back, bool update,
                                     std::shared_ptr<kit::TFont> font) {
  auto say = std::make_shared<TSay>();
  say->oWnd = owner;
  // The text colour is the one asked for, else the owner's, else black without an owner.
  const gui::ColorRef text_colour =
      text ? *text : (owner != nullptr ? owner->OwnerClrText() : gui::kBlack);
  say->nId = id;
  say->bGet = std::move(get);
  say->cPicture = std::move(picture);
  say->oFont = std::move(font);
  say->nClrPane = Value();
  // Without a get block the caption stays empty here; Initiate later reads it from the template's
  // window.
  if (say->bGet) say->cCaption = say->TextOf(say->bGet());
  say->lUpdate = update;
  say->nClrText = Value::Int(text_colour);
  say->lClassic = LCLASSIC().AsLogical(false);
  if (!say->lClassic) {
    // Flat look: without a background of its own the dialog paints the label transparent.
    if (!OwnerIsDialog(owner) && owner != nullptr) back = owner->OwnerClrPane();
    if (back) say->SetColor(text_colour, *back);
  } else {
    // The classic look always sets colours; the background falls back to the owner's pane, then
    // white.
    say->SetColor(text_colour, back ? *back : (owner ? owner->OwnerClrPane() : gui::kWhite));
  }
  if (owner != nullptr) owner->DefControl(say);
  return say;
}

std::shared_ptr<TSay> TSay::New(ControlOwner* owner, const NewOptions& o) {
  auto say = std::make_shared<TSay>();
  say->oWnd = owner;
  // Without a block the label shows an empty text.
  say->bGet = o.get ? o.get : ValueBlock([] { return Value::Text(""); });
  // An empty picture counts as none.
  say->cPicture = o.picture && !o.picture->empty() ? o.picture : std::nullopt;
  say->oFont = o.font;
  say->cCaption = say->TextOf(say->bGet());
  // Font metrics are taken as absolute values. Without a font, the 6 by 15 defaults apply.
  const int font_width = o.font ? std::abs(o.font->hFont()->metrics().ave_char_width) : 6;
  const int font_height = o.font ? std::abs(o.font->hFont()->metrics().height) : 15;
  const int width = o.width != 0 ? o.width
                                 : font_width * static_cast<int>(say->cCaption.size()) - 4;
  const int height = o.height != 0 ? o.height : font_height;
  // Example: row 3 with a font height of 15 gives top 3 * 15 + 2 = 47; column 4 gives left 24.
  say->nTop = o.pixel ? o.row : o.row * font_height + 2;
  say->nLeft = o.pixel ? o.col : o.col * font_width;
  // Bottom and right are inclusive: top 47 with height 15 gives bottom 61.
  say->nBottom = say->nTop + height - 1;
  say->nRight = say->nLeft + width - 1;
  // centered wins over right; left alignment is the default.
  say->nStyle = gui::WS_CHILD | gui::WS_VISIBLE |
                (o.centered ? gui::SS_CENTER : o.right ? gui::SS_RIGHT : gui::SS_LEFT) |
                (o.border ? gui::WS_BORDER : 0u);
  say->lClassic = LCLASSIC().AsLogical(false);
  const gui::ColorRef text =
      o.text ? *o.text : (owner != nullptr ? owner->OwnerClrText() : gui::kBlack);
  std::optional<gui::ColorRef> back = o.back;
  if (!say->lClassic) {
    // Outside a dialog the label always takes its window's pane colour.
    if (owner != nullptr && !OwnerIsDialog(owner)) back = owner->OwnerClrPane();
    if (back) say->SetColor(text, *back);
  } else {
    say->SetColor(text, back ? *back : (owner ? owner->OwnerClrPane() : gui::kWhite));
  }
  // With an owner window the label is created now, takes the owner's font if it has none, and is
  // added with AddControl. A window-less owner gets it through DefControl instead.
  if (owner != nullptr && owner->OwnerHwnd() != 0) {
    say->hWnd = gui::CreateWindow("Static", say->cCaption, say->nStyle, say->nLeft, say->nTop,
                                  width, height, owner->OwnerHwnd());
    if (say->oFont == nullptr) say->oFont = owner->OwnerFont();
    if (say->oFont != nullptr && say->hWnd != 0) {
      gui::SetWindowFont(say->hWnd, say->oFont->hFont(), false);
    }
    owner->AddControl(say);
  } else if (owner != nullptr) {
    owner->DefControl(say);
  }
  return say;
}

// Exposes l3D, lWantClick, lFondo, SetText and VarPut to scripts on top of TControl's members.
const ClassInfo& TSay::Class() const {
  static const ClassInfo info =
      ClassInfo("TSAY", &TControl::ControlClass())
          .Bind<&TSay::l3D>("l3D")
          .Bind<&TSay::lWantClick>("lWantClick")
          .Bind<&TSay::lFondo>("lFondo")
          .Method("SetText",
                  [](Object& self, Args args) -> Value {
                    static_cast<TSay&>(self).SetText(args[0]);
                    return {};
                  })
          .Method("VarPut", [](Object& self, Args args) -> Value {
            static_cast<TSay&>(self).VarPut(args[0]);
            return {};
          });
  return info;
}

void TSay::Initiate(gui::Hwnd dlg) {
  TControl::Initiate(dlg);
  // Without a window there is nothing to sync.
  if (hWnd == 0) return;
  // With a get block, the computed caption overwrites the template's text. Otherwise the
  // template's text becomes the caption.
  if (bGet) {
    gui::SetWindowText(hWnd, cCaption);
  } else {
    cCaption = gui::GetWindowText(hWnd);
  }
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
}

std::string TSay::TextOf(const Value& value) const {
  if (cPicture) return Transform(value, *cPicture);
  return CVALTOCHAR(value);
}

void TSay::InvalidateUnder() {
  // Skipped when lFondo is set, or when the owner has no window to invalidate.
  if (lFondo || oWnd == nullptr || oWnd->OwnerHwnd() == 0) return;
  const gui::Rect under{nLeft, nTop, nLeft + nWidth(), nTop + nHeight()};
  gui::InvalidateRect(oWnd->OwnerHwnd(), &under, true);
}

void TSay::SetText(const Value& value) {
  // The window text is emptied, then the area underneath is invalidated, and only then is the new
  // text set.
  if (hWnd != 0) gui::SetWindowText(hWnd, "");
  cCaption = TextOf(value);
  InvalidateUnder();
  if (hWnd != 0) gui::SetWindowText(hWnd, cCaption);
}

void TSay::Refresh() {
  if (hWnd == 0) return;
  // Re-evaluates the block, so the label follows its source's current value.
  if (bGet) cCaption = TextOf(bGet());
  InvalidateUnder();
  gui::SetWindowText(hWnd, cCaption);
}

void TSay::VarPut(const Value& value) {
  // The text is formatted now and frozen into the new block. The window itself only changes on the
  // next Refresh.
  const std::string text = cPicture && !cPicture->empty() ? Transform(value, *cPicture)
                                                          : CVALTOCHAR(value);
  bGet = [text] { return Value::Text(text); };
}

}  // namespace xb::ui
