/*
 * Gives a combo box's drop-down list a tooltip that shows the current item's full text when the
 * item's rectangle is too narrow for it. TComboBoxEx creates a TLbxCombo the first time its list
 * opens, on the registered FM_OPENUP message, and wraps the list window with it; while the list is
 * down, the combo's mouse moves are passed to that object. TLbxCombo creates one top-most popup
 * per list and sizes and places it. A map from tip window to owner lets the tip's window procedure
 * paint the owner's text, label rectangle and font. A timer then polls the cursor and hides the
 * tip once the cursor leaves both windows or the list is hidden, and closing the list hides it
 * too.
 */
#include "ui/look/combo_tooltip.h"

#include <algorithm>
#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"

namespace xb::ui {
namespace {

constexpr const char* kTipClass = "TQZListTip";
constexpr uintptr_t kTipTimer = 1;

// The list object each tip window belongs to.
std::map<gui::Hwnd, TLbxCombo*>& TipOwners() {
  // Entries are added when a tip is created. They are removed when the tip window gets
  // WM_NCDESTROY or when its owner is destroyed, so a tip whose owner is gone paints only its
  // background.
  static std::map<gui::Hwnd, TLbxCombo*> owners;
  return owners;
}

bool Inside(const gui::Rect& r, gui::Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The tip's window: its label's text in black on the tip colour, word-wrapped when asked.
gui::LResult TipProc(gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) {
  // Returning 1 skips erasing, since WM_PAINT fills the whole client area itself.
  if (msg == gui::WM_ERASEBKGND) return 1;
  // The entry is erased and the message then falls through to DefWindowProc, so the map holds no
  // handle of a destroyed window.
  if (msg == gui::WM_NCDESTROY) TipOwners().erase(hwnd);
  if (msg == gui::WM_PAINT) {
    gui::PaintStruct ps;
    gui::Dc dc = gui::BeginPaint(hwnd, &ps);
    gui::FillRect(dc, gui::GetClientRect(hwnd), *gui::CreateSolidBrush(kTipBack));
    const auto owner = TipOwners().find(hwnd);
    if (owner != TipOwners().end()) {
      const TLbxCombo* lbx = owner->second;
      dc.SelectObject(lbx->TipFont());
      dc.SetBkMode(gui::kTransparent);
      dc.SetTextColor(kTipText);
      // tip_label is the rectangle that ShowToolTip computed, starting 2 pixels from the left.
      gui::Rect r = lbx->tip_label;
      gui::DrawText(dc, lbx->cTipText, r,
                    gui::kDtNoPrefix | (lbx->tip_wraps ? gui::kDtWordBreak : gui::kDtSingleLine));
    }
    gui::EndPaint(hwnd, ps);
    return 0;
  }
  return gui::DefWindowProc(hwnd, msg, w, l);
}

void RegisterTipClass() {
  if (gui::IsClassRegistered(kTipClass)) return;
  gui::WindowClass wc;
  wc.name = kTipClass;
  wc.proc = TipProc;
  gui::RegisterClass(wc);
}

std::string ItemText(gui::Hwnd list, int item) {
  // List-box messages take 0-based indexes while item numbers here are 1-based. A negative result
  // for a bad index gives an empty text.
  const auto n = gui::SendMessage(list, gui::LB_GETTEXTLEN, item - 1, 0);
  if (n < 0) return {};
  // One extra byte holds the terminating zero that the list box writes, and it is trimmed off
  // afterwards.
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  gui::SendMessage(list, gui::LB_GETTEXT, item - 1, reinterpret_cast<gui::LParam>(text.data()));
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace

// The counter is shared by every combo: each new list object takes the next id, starting at 10001.
int TComboBoxEx::nLbxId = 10000;

gui::Hwnd HWNDCOMBOLIST(gui::Hwnd combo) {
  gui::ComboBoxInfo info;
  // The result is 0 when the combo box information cannot be read.
  return gui::GetComboBoxInfo(combo, &info) ? info.hwndList : 0;
}

gui::Rect GETLBXITEMRECT(gui::Hwnd list, int item) {
  gui::Rect r;
  gui::SendMessage(list, gui::LB_GETITEMRECT, item - 1, reinterpret_cast<gui::LParam>(&r));
  return r;
}

void SUMARESTILO(gui::Hwnd hwnd, uint32_t style) {
  const auto old = static_cast<uint32_t>(gui::GetWindowLong(hwnd, gui::GWL_STYLE));
  // Bits are only added; the style bits already set stay.
  gui::SetWindowLong(hwnd, gui::GWL_STYLE, static_cast<int32_t>(old | style));
}

// -- TLbxCombo

void TLbxCombo::Wrap(gui::Hwnd list, std::shared_ptr<kit::TFont> font) {
  hWnd = list;
  Attach();
  // The window procedure is replaced only on the first Wrap, so a second Wrap does not chain onto
  // its own procedure. The font is replaced on every Wrap.
  if (old_proc_ == nullptr) {
    old_proc_ = gui::SetWindowProc(list, [this](gui::Hwnd, uint32_t msg, gui::WParam w,
                                                gui::LParam l) { return Dispatch(msg, w, l); });
  }
  oFont = std::move(font);
}

gui::FontPtr TLbxCombo::TipFont() const {
  // Without a font of its own, the tip uses the list window's font.
  return oFont != nullptr ? oFont->hFont() : gui::FontForWindow(hWnd);
}

bool TLbxCombo::MouseMove(int row, int col, gui::WParam keys) {
  // LB_GETCURSEL gives -1 when nothing is selected, so item is 0 then.
  const int item = static_cast<int>(CallDefault(gui::LB_GETCURSEL, 0, 0)) + 1;
  // The tip is shown again only when the item changes while the cursor is over the client area.
  // Setting nLast to -1 in HideToolTip makes the next move show it again.
  if (item != nLast && Inside(gui::GetClientRect(hWnd), {col, row})) {
    ShowToolTip();
    nLast = item;
  }
  return TListBox::MouseMove(row, col, keys);
}

void TLbxCombo::ShowToolTip() {
  const gui::Point cursor = gui::ScreenToClient(hWnd, gui::GetCursorPos());
  const int item = static_cast<int>(CallDefault(gui::LB_GETCURSEL, 0, 0)) + 1;
  if (item <= 0) {
    if (oToolTip != 0) HideToolTip();
    return;
  }
  const std::string text = ItemText(hWnd, item);
  const gui::Rect rect = GETLBXITEMRECT(hWnd, item);
  const gui::FontPtr font = TipFont();
  int w;
  {
    gui::Dc screen_dc = gui::GetDC(0);
    screen_dc.SelectObject(font);
    // The width is the text's extent in the tip's font plus 7 pixels of padding.
    w = gui::GetTextExtentPoint32(screen_dc, text).cx + 7;
  }
  // Example: an item 120 pixels wide with text measuring 100 + 7 = 107 gets no tip, while text of
  // 115 + 7 = 122 gets one.
  if (rect.Width() > w) {
    if (oToolTip != 0) HideToolTip();
    return;
  }
  if (oToolTip == 0) {
    RegisterTipClass();
    // The tip is owned by the list window and styled top-most and as a tool window, so it floats
    // over the list.
    oToolTip = gui::CreateWindowEx(gui::WS_EX_TOPMOST | gui::WS_EX_TOOLWINDOW, kTipClass, "",
                                   gui::WS_POPUP | gui::WS_BORDER, 0, 0, 10, 10, hWnd);
    TipOwners()[oToolTip] = this;
  }
  cTipText = text;
  const int screen = gui::GetSystemMetrics(gui::SM_CXSCREEN);
  const gui::Point origin = gui::ClientToScreen(hWnd, {rect.left, rect.top});
  // The tip is placed one pixel up and left of the item's top-left corner, in screen coordinates.
  int left = origin.x - 1;
  const int top = origin.y - 1;
  int width, height;
  // Wrapping is chosen only when the text is wider than the whole screen and would also run past
  // its right edge from the cursor. On a 1920-pixel screen, w = 2000 wraps and w = 1500 does not.
  tip_wraps = cursor.x + w + 3 > screen && w > screen;
  if (tip_wraps) {
    gui::Dc dc = gui::GetDC(0);
    dc.SelectObject(font);
    // Wrapped to the room between the tip's left and the screen's right edge, less 10 pixels,
    // so that the whole text is on the screen wherever the list lies.
    gui::Rect measure{0, 0, std::max(1, screen - left - 10), 0};
    gui::DrawText(dc, text, measure, gui::kDtWordBreak | gui::kDtCalcRect | gui::kDtNoPrefix);
    width = measure.Width();
    // The tip is 3 pixels taller than the wrapped text.
    height = measure.Height() + 3;
    tip_label = {2, 0, 2 + measure.Width(), measure.Height()};
  } else {
    width = w + 2;
    height = rect.Height() + 3;
    // A tip that would run past the right edge is moved left so it ends 20 pixels short of it. For
    // example, screen 1920, width 300 and left 1800 give left = 1600.
    if (left + width > screen) left = screen - width - 20;
    tip_label = {2, 0, 2 + w, rect.Height()};
  }
  gui::SetWindowPos(oToolTip, 0, left, top, width, height,
                    gui::SWP_NOACTIVATE | gui::SWP_SHOWWINDOW | gui::SWP_NOZORDER);
  gui::InvalidateRect(oToolTip, nullptr, true);
  // There is one polling timer per list. It is started with the first tip shown and stopped by
  // HideToolTip.
  if (!oTimer) {
    oTimer = true;
    gui::SetTimer(hWnd, kTipTimer, kTipCheckMillis,
                  [this](gui::Hwnd, uintptr_t, uint64_t) { CheckToolTip(); });
  }
}

int TLbxCombo::CheckToolTip() {
  const gui::Point cursor = gui::GetCursorPos();
  const bool over_list = Inside(gui::GetWindowRect(hWnd), cursor);
  const bool over_tip = oToolTip != 0 && Inside(gui::GetWindowRect(oToolTip), cursor);
  // Both window rectangles are in screen coordinates, like the cursor.
  if ((!over_list && !over_tip) || !gui::IsWindowVisible(hWnd)) HideToolTip();
  return 0;
}

int TLbxCombo::HideToolTip() {
  if (oTimer) {
    gui::KillTimer(hWnd, kTipTimer);
    oTimer = false;
  }
  if (oToolTip != 0) gui::ShowWindow(oToolTip, gui::SW_HIDE);
  nLast = -1;
  return 0;
}

void TLbxCombo::Destroy() {
  TListBox::Destroy();
  HideToolTip();
  // Erasing the entry means the tip's painter can no longer reach this object once it is gone.
  TipOwners().erase(oToolTip);
}

const ClassInfo& TLbxCombo::Class() const {
  static const ClassInfo info = ClassInfo("TLBXCOMBO", &TControl::ControlClass())
                                    .Bind<&TLbxCombo::nLast>("nLast")
                                    .Bind<&TLbxCombo::lOver>("lOver");
  return info;
}

// -- TComboBoxEx

gui::LResult TComboBoxEx::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // RegisterWindowMessage gives the same number for the same name across the process, so the
  // sender and this check agree.
  if (msg == gui::RegisterWindowMessage("FM_OPENUP")) OpenUp();
  // While the list is down the combo holds the mouse: its moves reach the list's object here,
  // once the combo has put the list's current item under the mouse.
  if (msg == gui::WM_MOUSEMOVE && oLbx != nullptr && oLbx->hWnd != 0 &&
      gui::IsWindowVisible(oLbx->hWnd)) {
    const gui::LResult result = TComboBox::HandleEvent(msg, w, l);
    // The point in l is in the combo's client coordinates as signed 16-bit values. It is converted
    // through screen coordinates into the list's coordinates.
    const gui::Point screen = gui::ClientToScreen(
        hWnd, {static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))),
               static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l)))});
    const gui::Point in_list = gui::ScreenToClient(oLbx->hWnd, screen);
    oLbx->MouseMove(in_list.y, in_list.x, w);
    return result;
  }
  return TComboBox::HandleEvent(msg, w, l);
}

void TComboBoxEx::CloseUp() {
  // The tip is hidden before the base close-up so that none is left over the closed list.
  if (oLbx != nullptr) oLbx->HideToolTip();
  TComboBox::CloseUp();
}

void TComboBoxEx::OpenUp() {
  // CB_GETCURSEL gives -1 when nothing is selected, which makes nOpenItem 0.
  nOpenItem = static_cast<int>(gui::SendMessage(hWnd, gui::CB_GETCURSEL, 0, 0)) + 1;
  lOpenList = true;
  cToolTip.clear();  // the combo's own tooltip goes while the list is down
  cLastValue = gui::GetWindowText(hWnd);
  // The steps below run once per combo; later openings only refresh the fields above.
  if (oLbx != nullptr) return;
  ++nLbxId;
  oLbx = std::make_shared<TLbxCombo>();
  oLbx->nId = nLbxId;
  oLbx->aItems = aItems;
  oLbx->oWnd = oWnd;
  const gui::Hwnd list = HWNDCOMBOLIST(hWnd);
  if (list == 0) return;
  SUMARESTILO(list, gui::WS_VSCROLL);
  gui::SetWindowPos(list, 0, 0, 0, 0, 0,
                    gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
  oLbx->Wrap(list, oFont);
}

std::string TComboBoxEx::ToolTipText() const {
  // While the list is down, the combo shows no tooltip of its own. Otherwise it shows its
  // variable's text, or the window text when the variable holds no text.
  if (oLbx != nullptr && oLbx->hWnd != 0 && gui::IsWindowVisible(oLbx->hWnd)) return {};
  const Value value = VarGet();
  return value.IsText() ? std::string(value.text()) : GetText();
}

const ClassInfo& TComboBoxEx::Class() const {
  static const ClassInfo info = ClassInfo("TCOMBOBOXEX", &TComboBox::ComboBoxClass())
                                    .Bind<&TComboBoxEx::lShowTooltip>("lShowTooltip")
                                    .Bind<&TComboBoxEx::cLastValue>("cLastValue")
                                    .Bind<&TComboBoxEx::lOpenList>("lOpenList")
                                    .Bind<&TComboBoxEx::nOpenItem>("nOpenItem")
                                    .Bind<&TComboBoxEx::nCloseItem>("nCloseItem")
                                    .Data("cToolTip", [](Object& self) {
                                      return Value::Text(
                                          static_cast<TComboBoxEx&>(self).ToolTipText());
                                    });
  return info;
}

void RegisterComboToolTipFunctions(FunctionTable& table) {
  table.Register("TCOMBOBOXEX",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TComboBoxEx>()); });
  table.Register("HWNDCOMBOLIST", [](Args args) -> Value {
    return Value::Int(HWNDCOMBOLIST(static_cast<gui::Hwnd>(args[0].AsNumber(0))));
  });
  table.Register("GETLBXITEMRECT", [](Args args) -> Value {
    const gui::Rect r = GETLBXITEMRECT(static_cast<gui::Hwnd>(args[0].AsNumber(0)),
                                       static_cast<int>(args[1].AsNumber(1)));
    // The rectangle is returned as top, left, bottom, right.
    return Value::NewArray(
        {Value::Int(r.top), Value::Int(r.left), Value::Int(r.bottom), Value::Int(r.right)});
  });
  table.Register("SUMARESTILO", [](Args args) -> Value {
    SUMARESTILO(static_cast<gui::Hwnd>(args[0].AsNumber(0)),
                static_cast<uint32_t>(args[1].AsNumber(0)));
    return Value();
  });
}

}  // namespace xb::ui
