/*
 * Implements the controls THLINE, TSEPSAY and TSAYTRANSPEX and the function NEWBAR2010, and
 * registers their names in a function table. Each constructor name makes an empty object. The
 * script then sends New or ReDefine to it through the class record that Class() builds; that
 * record's lambdas turn script arguments into C++ values, with defaults, and call the methods. New
 * places a control through PlaceInOwner, and ReDefine ties it to a template id through the owner's
 * DefControl. Paint draws over the pane colour that PaneOf picks. NEWBAR2010 spreads its eight
 * arguments over the sixteen slots of TBtnBmp:NewBar.
 */
#include "ui/look/host_controls.h"

#include <algorithm>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "ui/look/bar.h"
#include "ui/look/btnbmp.h"

namespace xb::ui {
namespace host_controls {

// Units of a control made in code without a font (TSay's): 15-pixel lines, 6-pixel characters.
constexpr int kLineHeight = 15;
constexpr int kCharWidth = 6;

// The control's own nClrPane wins when it is a number. Otherwise the owner's pane colour is used,
// and with no owner the system button-face colour.
gui::ColorRef PaneOf(const TControl& control) {
  if (control.nClrPane.IsNumber()) return static_cast<gui::ColorRef>(control.nClrPane.num());
  return control.oWnd != nullptr ? control.oWnd->OwnerClrPane()
                                 : gui::GetSysColor(gui::kColorBtnFace);
}

// Places a control made in code and hands it to its owner.
void PlaceInOwner(TControl& control, ControlOwner* owner, int top, int left, int width,
                  int height) {
  // Only position, size and style are set here; the caller has already converted them to pixels.
  control.oWnd = owner;
  control.nTop = top;
  control.nLeft = left;
  // Width and height are clamped to at least 1, so the rectangle is never inverted: top 10 with
  // height 0 gives bottom 10, one pixel high.
  control.nBottom = top + std::max(height, 1) - 1;
  control.nRight = left + std::max(width, 1) - 1;
  control.nStyle = gui::WS_CHILD | gui::WS_VISIBLE;
  // With no owner the control keeps its fields but is not registered anywhere.
  if (owner != nullptr) {
    control.Register(std::static_pointer_cast<TControl>(control.shared_from_this()));
  }
}

// Wraps the receiver in a Value, so that New and ReDefine return the object they were sent to.
Value Self(Object& self) { return Value::FromObject(self.shared_from_this()); }

// Any non-number, including nil, gives the fallback colour.
gui::ColorRef ColourArgOr(const Value& v, gui::ColorRef fallback) {
  return v.IsNumber() ? static_cast<gui::ColorRef>(v.num()) : fallback;
}

}  // namespace host_controls

void THLine::New(int row, int col, int width, ControlOwner* owner, gui::ColorRef colour,
                 int height) {
  // The kit class is registered on every New and ReDefine.
  TControl::RegisterKitClass(kHLineClass);
  nClrLine = colour;
  host_controls::PlaceInOwner(*this, owner, row, col, width, height);
}

// Binds the control to template item `id`; the owner's DefControl receives it only when there is
// an owner.
void THLine::ReDefine(int id, ControlOwner* owner, gui::ColorRef colour) {
  TControl::RegisterKitClass(kHLineClass);
  nId = id;
  oWnd = owner;
  nClrLine = colour;
  if (owner != nullptr) owner->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

// The whole client area is filled with the pane colour first, then a one-pixel row in nClrLine is
// drawn.
void THLine::Paint(gui::Dc& dc) {
  const gui::Rect client = gui::GetClientRect(hWnd);
  gui::FillRect(dc, client, *gui::CreateSolidBrush(host_controls::PaneOf(*this)));
  // Middle row: for a 5-pixel-high client area y is 2, and for height 1 it is 0.
  const int y = client.top + (client.Height() - 1) / 2;
  gui::FillRect(dc, gui::Rect{client.left, y, client.right, y + 1},
                *gui::CreateSolidBrush(nClrLine));
}

// The class record is built once, on the first call, and shared by every THLine.
const ClassInfo& THLine::Class() const {
  static const ClassInfo info =
      ClassInfo("THLINE", &TControl::ControlClass())
          .Data("nClrLine", [](Object& self) { return Value::Int(static_cast<THLine&>(self).nClrLine); },
                [](Object& self, const Value& v) {
                  // A non-number assigned to nClrLine gives colour 0.
                  static_cast<THLine&>(self).nClrLine = host_controls::ColourArgOr(v, 0);
                })
          .Method("New",
                  [](Object& self, Args a) -> Value {
                    // Script order nRow, nCol, nWidth, oWnd, nClrLine, nHeight; a missing height
                    // becomes 1.
                    static_cast<THLine&>(self).New(NumArg(a[0], 0), NumArg(a[1], 0),
                                                   NumArg(a[2], 0), OwnerArg(a[3]),
                                                   host_controls::ColourArgOr(a[4], 0),
                                                   NumArg(a[5], 1));
                    return host_controls::Self(self);
                  })
          .Method("ReDefine", [](Object& self, Args a) -> Value {
            static_cast<THLine&>(self).ReDefine(NumArg(a[0], 0), OwnerArg(a[1]),
                                                host_controls::ColourArgOr(a[2], 0));
            return host_controls::Self(self);
          });
  return info;
}

// Only the position is scaled. Width and height are always pixels.
void TSepSay::New(int row, int col, std::string text, ControlOwner* owner, int width, int height,
                  bool pixel) {
  TControl::RegisterKitClass(kSepSayClass);
  cText = std::move(text);
  // Without lPixel, row 2 and column 3 give top 30 and left 18.
  const int top = pixel ? row : row * host_controls::kLineHeight;
  const int left = pixel ? col : col * host_controls::kCharWidth;
  host_controls::PlaceInOwner(*this, owner, top, left, width, height);
}

// Text, when present, is drawn first, and the etched rule starts 4 pixels to the right of its
// measured width.
void TSepSay::Paint(gui::Dc& dc) {
  const gui::Rect client = gui::GetClientRect(hWnd);
  gui::FillRect(dc, client, *gui::CreateSolidBrush(host_controls::PaneOf(*this)));
  int rule_left = client.left;
  if (!cText.empty()) {
    // The control's own font is used, else the owner's; with neither, the DC's current font is
    // used for both drawing and measuring.
    const std::shared_ptr<kit::TFont> font =
        oFont != nullptr ? oFont : (oWnd != nullptr ? oWnd->OwnerFont() : nullptr);
    if (font != nullptr) dc.SelectObject(font->hFont());
    dc.SetBkMode(gui::kTransparent);
    dc.SetTextColor(oWnd != nullptr ? oWnd->OwnerClrText() : gui::kBlack);
    gui::Rect text_rect = client;
    gui::DrawText(dc, cText, text_rect, gui::kDtLeft | gui::kDtVCenter | gui::kDtSingleLine |
                                            gui::kDtNoPrefix);
    rule_left += gui::GetTextExtentPoint32(dc, cText).cx + 4;
  }
  // The text fills the width, so no rule is drawn.
  if (rule_left >= client.right) return;
  // For a 10-pixel-high client area y is 4: shadow on row 4, highlight on row 5.
  const int y = client.top + std::max(client.Height() - 2, 0) / 2;
  gui::FillRect(dc, gui::Rect{rule_left, y, client.right, y + 1},
                *gui::GetSysColorBrush(gui::kColorBtnShadow));
  // With a 1-pixel-high control the highlight row would fall outside, so only the shadow line is
  // drawn.
  if (y + 1 < client.bottom) {
    gui::FillRect(dc, gui::Rect{rule_left, y + 1, client.right, y + 2},
                  *gui::GetSysColorBrush(gui::kColorBtnHighlight));
  }
}

const ClassInfo& TSepSay::Class() const {
  static const ClassInfo info =
      ClassInfo("TSEPSAY", &TControl::ControlClass())
          .Bind<&TSepSay::cText>("cText")
          .Method("New", [](Object& self, Args a) -> Value {
            // A missing nHeight becomes 1 and a missing lPixel becomes false.
            static_cast<TSepSay&>(self).New(NumArg(a[0], 0), NumArg(a[1], 0), TextArg(a[2]),
                                            OwnerArg(a[3]), NumArg(a[4], 0), NumArg(a[5], 1),
                                            a[6].AsLogical(false));
            return host_controls::Self(self);
          });
  return info;
}

// The label's value block always yields the text captured here. No picture and no back colour are
// passed, and update is off.
void TSayTranspEx::ReDefineTransparent(ControlOwner* owner, int id, std::string text,
                                       gui::ColorRef colour, std::shared_ptr<kit::TFont> font) {
  SetupReDefine(id, [text = std::move(text)] { return Value::Text(text); }, owner,
                /*picture=*/{}, colour, /*back=*/{}, /*update=*/false, std::move(font));
}

const ClassInfo& TSayTranspEx::Class() const {
  static const ClassInfo info =
      ClassInfo("TSAYTRANSPEX", &TSay::SayClass()).Method("ReDefine", [](Object& self, Args a) -> Value {
        // Script order is oWnd, nId, cText, nClrText, oFont; a missing colour becomes black.
        static_cast<TSayTranspEx&>(self).ReDefineTransparent(
            OwnerArg(a[0]), NumArg(a[1], 0), TextArg(a[2]),
            host_controls::ColourArgOr(a[3], gui::kBlack), FontArg(a[4]));
        return host_controls::Self(self);
      });
  return info;
}

Value NEWBAR2010(const Value& bitmap, const Value& tooltip, const Value& action,
                 const Value& group, const Value& bar, const Value& when, const Value& caption,
                 const Value& action_text) {
  // Returns nil, and makes no button, unless oBar holds a TBar object.
  if (!bar.IsObject() || dynamic_cast<TBar*>(bar.object().get()) == nullptr) return Value();
  auto button = std::make_shared<TBtnBmp>();
  // NewBar(cResName1, cResName2, cBmpFile1, cBmpFile2, cMsg, bAction, lGroup, oBar, lAdjust,
  //        bWhen, cToolTip, lPressed, bDropOver, cAction, nPos, cPrompt)
  std::vector<Value> args(16);
  args[0] = bitmap;
  args[4] = tooltip;
  args[5] = action;
  // lGroup is always passed as a logical, with false when missing.
  args[6] = Value::Logical(group.AsLogical(false));
  args[7] = bar;
  args[9] = when;
  // The tooltip fills both cMsg in slot 4 and cToolTip in slot 10.
  args[10] = tooltip;
  args[13] = action_text;
  args[15] = caption;
  button->NewBar(Args(std::span<Value>(args)));
  return Value::FromObject(button);
}

void RegisterHostControlFunctions(FunctionTable& table) {
  // These constructors ignore their arguments and return a fresh object that is not yet set up.
  table.Register("THLINE", [](Args) { return Value::FromObject(std::make_shared<THLine>()); });
  table.Register("TSEPSAY", [](Args) { return Value::FromObject(std::make_shared<TSepSay>()); });
  table.Register("TSAYTRANSPEX",
                 [](Args) { return Value::FromObject(std::make_shared<TSayTranspEx>()); });
  table.Register("NEWBAR2010", [](Args a) {
    return NEWBAR2010(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  });
}

}  // namespace xb::ui
