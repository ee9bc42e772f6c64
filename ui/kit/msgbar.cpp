/*
 * Draws a status bar along the bottom of a window: a message on the left and a row of fixed-width
 * boxes packed against the right edge. The boxes are the script's TMsgItem objects in aItem, then
 * the keyboard, date and clock indicators. The indicators are TMsgItem objects that the bar
 * creates lazily and keeps outside aItem, so turning one off only hides it. Layout gives each box
 * its left edge, working from right to left. Paint re-runs Layout, fits the message into the room
 * left of the boxes and draws each box with its current text. A one-second timer repaints only the
 * clock's box, and a click is mapped back to a box by ItemAt, which runs that item's block.
 */
#include "ui/kit/msgbar.h"

#include <algorithm>
#include <utility>

#include "platform/gui/timer.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/function_table.h"
#include "platform/os/clock.h"

namespace xb::ui {
namespace {

// These key codes are read with GetKeyState; the low bit of the result is the key's toggle state,
// as InsertOn also uses for Insert.
constexpr int kVkCapital = 0x14;
constexpr int kVkNumLock = 0x90;
// The clock timer's id; ClockOff kills the timer by this id.
constexpr uintptr_t kClockTimer = 1;
// The number of pixels left between neighbouring boxes, and between the message and the first box.
constexpr int kItemGap = 2;

int TextWidthIn(const std::shared_ptr<kit::TFont>& font, std::string_view text) {
  // Without a font, the width is estimated at 7 pixels per byte, so "00:00:00" gives 56.
  return font != nullptr ? font->TextWidth(text) : static_cast<int>(text.size()) * 7;
}

// The insert mode of the keyboard indicator: the Insert key's toggle.
bool InsertOn() { return (gui::GetKeyState(gui::VK_INSERT) & 1) != 0; }

}  // namespace

void RegisterMsgBarClass() {
  TControl::RegisterKitClass(kMsgBarClass);
}

// -- TMsgItem

std::shared_ptr<TMsgItem> TMsgItem::New(TMsgBar* bar, std::string_view text, int width,
                                        Value action, bool add) {
  auto item = std::make_shared<TMsgItem>();
  item->oMsgBar = bar;
  item->cMsg = std::string(text);
  // A width of 0 or less is taken from the text: "Total" without a font gives 5 x 7 + 8 = 43.
  item->nWidth = width > 0 ? width : TextWidthIn(bar != nullptr ? bar->oFont : nullptr, text) + 8;
  item->bAction = std::move(action);
  // With add false, the item still points at the bar, so SetText refreshes it. Layout and Paint,
  // however, see only aItem and the indicators.
  if (add && bar != nullptr) bar->AddItem(item);
  return item;
}

void TMsgItem::SetText(std::string_view text) {
  cMsg = std::string(text);
  // An item that is not on a bar only stores the text.
  if (oMsgBar != nullptr) oMsgBar->Refresh();
}

const ClassInfo& TMsgItem::Class() const {
  static const ClassInfo info =
      ClassInfo("TMSGITEM")
          .Bind<&TMsgItem::cMsg>("cMsg")
          .Bind<&TMsgItem::nWidth>("nWidth")
          .Bind<&TMsgItem::bAction>("bAction")
          .Bind<&TMsgItem::nClrText>("nClrText")
          .Bind<&TMsgItem::nClrPane>("nClrPane")
          .Method("SetText",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMsgItem&>(self).SetText(TextArg(args[0]));
                    return {};
                  })
          // New(oMsgBar, cMsg, nWidth, oFont, nClrText, nClrBack, lAdd, bAction)
          .Method("New", [](Object&, Args args) -> Value {
            // Anything other than a TMsgBar object gives a null bar, and the item is left off any
            // bar; lAdd defaults to true.
            TMsgBar* bar = args[0].IsObject() ? dynamic_cast<TMsgBar*>(args[0].object().get()) : nullptr;
            auto item = TMsgItem::New(bar, TextArg(args[1]), NumArg(args[2], 0), args[7],
                                      args[6].AsLogical(true));
            // The colours stay as Values, and Paint uses them only when they are numbers.
            item->nClrText = args[4];
            item->nClrPane = args[5];
            return Value::FromObject(item);
          });
  return info;
}

// -- TMsgBar

std::shared_ptr<TMsgBar> TMsgBar::New(ControlOwner* owner, std::string_view prompt, bool centered,
                                      bool clock, bool date, bool keyboard, Value text_color,
                                      Value back_color, std::shared_ptr<kit::TFont> font,
                                      bool inset) {
  RegisterMsgBarClass();
  auto bar = std::make_shared<TMsgBar>();
  bar->oWnd = owner;
  bar->cMsgDef = std::string(prompt);
  bar->lCentered = centered;
  bar->lInset = inset;
  // The font comes from the argument, else from the owner, else there is none; in that case
  // heights and widths use fixed estimates.
  bar->oFont = font != nullptr ? font : owner != nullptr ? owner->OwnerFont() : nullptr;
  bar->SetColor(static_cast<gui::ColorRef>(text_color.AsNumber(0)),
                static_cast<gui::ColorRef>(back_color.AsNumber(gui::GetSysColor(gui::kColorBtnFace))));
  const gui::Hwnd parent = owner != nullptr ? owner->OwnerHwnd() : 0;
  // Without an owner window, the bar gets no window and no geometry, and the clock timer cannot
  // start.
  if (parent != 0) {
    const gui::Rect client = gui::GetClientRect(parent);
    const int height = bar->Height();
    // The bar takes the owner's last Height() rows across the full width; the bottom and right
    // edges are one less than the client's.
    bar->nTop = client.bottom - height;
    bar->nLeft = 0;
    bar->nBottom = client.bottom - 1;
    bar->nRight = client.right - 1;
    bar->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_CLIPSIBLINGS;
    bar->Create(kMsgBarClass);
    owner->AddControl(bar);
  }
  // The indicators are switched on after Create, so ClockOn finds a window and starts its timer.
  if (keyboard) bar->KeybOn();
  if (date) bar->DateOn();
  if (clock) bar->ClockOn();
  bar->Layout();
  return bar;
}

// Without a font, a text height of 14 is assumed, so the bar is 22 pixels tall.
int TMsgBar::Height() const { return (oFont != nullptr ? oFont->TextHeight() : 14) + 8; }

void TMsgBar::SetMsg(std::string_view text) {
  // An empty text makes Shown fall back to the default message.
  cMsg = std::string(text);
  Refresh();
}

void TMsgBar::SetDefault(std::string_view text) {
  cMsgDef = std::string(text);
  Refresh();
}

void TMsgBar::AddItem(std::shared_ptr<TMsgItem> item) {
  item->oMsgBar = this;
  aItem.push_back(std::move(item));
  Layout();
  Refresh();
}

void TMsgBar::DelItem(TMsgItem* item) {
  // Items are matched by address, so the indicators, which are not in aItem, cannot be removed
  // this way; an unknown pointer still triggers re-layout and repaint.
  std::erase_if(aItem, [item](const auto& i) { return i.get() == item; });
  Layout();
  Refresh();
}

std::string TMsgBar::KeybText() const {
  // A space goes in front of each word only after an earlier word: Caps and Num on with insert off
  // gives "CAPS NUM".
  std::string text = InsertOn() ? "INS" : "";
  if ((gui::GetKeyState(kVkCapital) & 1) != 0) text += text.empty() ? "CAPS" : " CAPS";
  if ((gui::GetKeyState(kVkNumLock) & 1) != 0) text += text.empty() ? "NUM" : " NUM";
  return text;
}

std::string TMsgBar::DateText() const {
  const os::WallTime now = os::CurrentClock().Now();
  // Only the calendar date is used, and DateToText applies the date format in force at the moment
  // of the call.
  return DateToText(Date::FromYmd(now.year, now.month, now.day));
}

std::string TMsgBar::ClockText() const {
  // Microseconds since midnight become whole seconds: 45296 shows as 12:34:56, and the % 24 keeps
  // the hour below 24.
  const int64_t secs = os::CurrentClock().Now().micros_since_midnight / 1000000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(secs / 3600 % 24),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  return buf;
}

void TMsgBar::KeybOn() {
  lKbd = true;
  // The item is made once, wide enough for all three words, and is not added to aItem; KeybOff
  // keeps it for the next KeybOn.
  if (keyb_ == nullptr) keyb_ = TMsgItem::New(this, "", TextWidthIn(oFont, "INS CAPS NUM") + 8, {}, false);
  Layout();
  Refresh();
}

void TMsgBar::KeybOff() {
  lKbd = false;
  Layout();
  Refresh();
}

void TMsgBar::DateOn() {
  lDate = true;
  if (date_ == nullptr) date_ = TMsgItem::New(this, "", TextWidthIn(oFont, "00-00-0000") + 10, {}, false);
  // The date format may have changed since the item was made (four-digit years).
  date_->nWidth = TextWidthIn(oFont, DateText()) + 10;
  Layout();
  Refresh();
}

void TMsgBar::DateOff() {
  lDate = false;
  Layout();
  Refresh();
}

void TMsgBar::ClockOn() {
  lClock = true;
  if (clock_ == nullptr) clock_ = TMsgItem::New(this, "", TextWidthIn(oFont, "00:00:00") + 10, {}, false);
  // The timer starts only once the bar has a window, and ticking_ stops a second ClockOn from
  // setting it again.
  if (hWnd != 0 && !ticking_) {
    // The callback holds a weak pointer, so a pending tick neither keeps the bar alive nor touches
    // it once it is gone.
    std::weak_ptr<Object> weak = weak_from_this();
    gui::SetTimer(hWnd, kClockTimer, 1000, [weak](gui::Hwnd, uintptr_t, uint64_t) {
      if (auto self = std::static_pointer_cast<TMsgBar>(weak.lock())) self->Tick();
    });
    ticking_ = true;
  }
  Layout();
  Refresh();
}

void TMsgBar::ClockOff() {
  lClock = false;
  // The timer is killed only if one was started and the window still exists.
  if (ticking_ && hWnd != 0) gui::KillTimer(hWnd, kClockTimer);
  ticking_ = false;
  Layout();
  Refresh();
}

void TMsgBar::Tick() {
  if (!lClock || clock_ == nullptr || hWnd == 0) return;
  // Only the clock's box is invalidated, without erasing, so each tick's repaint changes only that
  // area.
  const gui::Rect r{clock_->nLeft, 0, clock_->nLeft + clock_->nWidth, nHeight()};
  gui::InvalidateRect(hWnd, &r, false);
}

void TMsgBar::Layout() {
  // Before the window exists, the bar's own width is used; 4 pixels are kept free at the right.
  int right = (hWnd != 0 ? gui::GetClientRect(hWnd).right : nWidth()) - 4;
  std::vector<TMsgItem*> shown;
  for (const auto& item : aItem) shown.push_back(item.get());
  if (lKbd && keyb_) shown.push_back(keyb_.get());
  if (lDate && date_) shown.push_back(date_.get());
  if (lClock && clock_) shown.push_back(clock_.get());
  // Walking backwards puts the last box rightmost. With right at 396, a 66-pixel clock starts at
  // 330, and the box before it must end at 328.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    (*it)->nLeft = right - (*it)->nWidth;
    right = (*it)->nLeft - kItemGap;
  }
}

void TMsgBar::Adjust() {
  // Both the bar's window and the owner's window are needed.
  if (hWnd == 0 || oWnd == nullptr || oWnd->OwnerHwnd() == 0) return;
  const gui::Rect client = gui::GetClientRect(oWnd->OwnerHwnd());
  // The bar is moved to the owner's current bottom edge and width, keeping the height from
  // Height().
  Move(client.bottom - Height(), 0, client.right, Height());
  Layout();
  Refresh();
}

TMsgItem* TMsgBar::ItemAt(int col) const {
  auto hit = [col](const std::shared_ptr<TMsgItem>& item) {
    // A box covers columns nLeft up to but not including nLeft + nWidth, so a click in a gap or on
    // the message hits nothing.
    return item != nullptr && col >= item->nLeft && col < item->nLeft + item->nWidth;
  };
  for (const auto& item : aItem) {
    if (hit(item)) return item.get();
  }
  // Hidden indicators keep their old nLeft, so each flag is checked before its box is tested.
  if (lKbd && hit(keyb_)) return keyb_.get();
  if (lDate && hit(date_)) return date_.get();
  if (lClock && hit(clock_)) return clock_.get();
  return nullptr;
}

bool TMsgBar::LButtonDown(int row, int col, gui::WParam keys) {
  // The base handling runs first, whatever was hit, and the click counts as handled even on no
  // box.
  TControl::LButtonDown(row, col, keys);
  if (TMsgItem* item = ItemAt(col)) {
    // The block receives the item itself as its argument.
    EvalIf(item->bAction, {Value::FromObject(item->shared_from_this())});
  }
  return true;
}

gui::LResult TMsgBar::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // The boxes are re-laid before the base class handles the resize, so they follow the new width.
  if (msg == gui::WM_SIZE) Layout();
  return TControl::HandleEvent(msg, w, l);
}

// Clearing ticking_ lets a later ClockOn start a timer again.
void TMsgBar::Destroy() { ticking_ = false; }

void TMsgBar::Paint(gui::Dc& dc) {
  const gui::Rect client = gui::GetClientRect(hWnd);
  const gui::ColorRef pane = static_cast<gui::ColorRef>(nClrPane.AsNumber(gui::GetSysColor(gui::kColorBtnFace)));
  const gui::ColorRef text = static_cast<gui::ColorRef>(nClrText.AsNumber(0));
  gui::FillRect(dc, client, *gui::CreateSolidBrush(pane));
  if (oFont != nullptr) dc.SelectObject(oFont->hFont());
  dc.SetBkMode(gui::kTransparent);
  dc.SetTextColor(text);
  // Layout runs again so that widths changed since the last layout, such as DateOn's, take effect
  // before the edges are read.
  Layout();
  // The message in the room the items leave.
  int message_right = client.right - 2;
  // The message ends kItemGap pixels before the leftmost shown box; with no boxes, it ends 2
  // pixels from the right edge.
  for (const auto& item : aItem) message_right = std::min(message_right, item->nLeft - kItemGap);
  for (const auto* ind : {lKbd ? keyb_.get() : nullptr, lDate ? date_.get() : nullptr,
                          lClock ? clock_.get() : nullptr}) {
    if (ind != nullptr) message_right = std::min(message_right, ind->nLeft - kItemGap);
  }
  gui::Rect box{client.left + 2, client.top + 2, message_right, client.bottom - 2};
  if (lInset) {
    gui::Rect edge = box;
    // The sunken edge frames only the message area, and only when lInset is set.
    gui::DrawEdge(dc, edge, gui::kBdrSunkenOuter, gui::kBfRect);
  }
  gui::Rect text_rect{box.left + 4, box.top, box.right - 4, box.bottom};
  gui::DrawText(dc, Shown(), text_rect,
                (lCentered ? gui::kDtCenter : 0) | gui::kDtVCenter | gui::kDtSingleLine | gui::kDtNoPrefix);
  auto draw_item = [&](const TMsgItem& item, const std::string& shown) {
    gui::Rect r{item.nLeft, client.top + 2, item.nLeft + item.nWidth, client.bottom - 2};
    // A box's pane is filled only for a numeric colour; otherwise the bar's fill shows through.
    if (item.nClrPane.IsNumber()) {
      gui::FillRect(dc, r, *gui::CreateSolidBrush(static_cast<gui::ColorRef>(item.nClrPane.num())));
    }
    gui::Rect edge = r;
    gui::DrawEdge(dc, edge, gui::kBdrSunkenOuter, gui::kBfRect);
    // Each box sets its own text colour and falls back to the bar's, so an earlier box's colour
    // never carries over.
    dc.SetTextColor(item.nClrText.IsNumber() ? static_cast<gui::ColorRef>(item.nClrText.num()) : text);
    gui::Rect tr{r.left + 2, r.top, r.right - 2, r.bottom};
    gui::DrawText(dc, shown, tr, gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine | gui::kDtNoPrefix);
  };
  for (const auto& item : aItem) draw_item(*item, item->cMsg);
  // The indicator texts are read at paint time, so each repaint shows the current keys, date and
  // time.
  if (lKbd && keyb_) draw_item(*keyb_, KeybText());
  if (lDate && date_) draw_item(*date_, DateText());
  if (lClock && clock_) draw_item(*clock_, ClockText());
}

const ClassInfo& TMsgBar::Class() const {
  static const ClassInfo info =
      ClassInfo("TMSGBAR", &TControl::ControlClass())
          .Bind<&TMsgBar::cMsgDef>("cMsgDef")
          .Bind<&TMsgBar::lCentered>("lCentered")
          .Bind<&TMsgBar::lInset>("lInset")
          .Bind<&TMsgBar::lClock>("lClock")
          .Bind<&TMsgBar::lDate>("lDate")
          .Bind<&TMsgBar::lKbd>("lKbd")
          .Method("SetMsg",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMsgBar&>(self).SetMsg(TextArg(args[0]));
                    return {};
                  })
          .Method("GetMsg", [](Object& self, Args) -> Value { return Value::Text(static_cast<TMsgBar&>(self).Shown()); })
          .Method("ClockOn", [](Object& self, Args) -> Value { static_cast<TMsgBar&>(self).ClockOn(); return {}; })
          .Method("ClockOff", [](Object& self, Args) -> Value { static_cast<TMsgBar&>(self).ClockOff(); return {}; })
          .Method("DateOn", [](Object& self, Args) -> Value { static_cast<TMsgBar&>(self).DateOn(); return {}; })
          .Method("DateOff", [](Object& self, Args) -> Value { static_cast<TMsgBar&>(self).DateOff(); return {}; })
          .Method("KeybOn", [](Object& self, Args) -> Value { static_cast<TMsgBar&>(self).KeybOn(); return {}; })
          .Method("KeybOff", [](Object& self, Args) -> Value { static_cast<TMsgBar&>(self).KeybOff(); return {}; })
          .Method("Adjust", [](Object& self, Args) -> Value { static_cast<TMsgBar&>(self).Adjust(); return {}; })
          // New(oWnd, cPrompt, lCentered, lClock, lDate, lKbd, nClrText, nClrBack, oFont, lInset)
          .Method("New", [](Object&, Args args) -> Value {
            // lInset defaults to true, and the other switches default to false.
            return Value::FromObject(TMsgBar::New(OwnerArg(args[0]), TextArg(args[1]),
                                                  args[2].AsLogical(false), args[3].AsLogical(false),
                                                  args[4].AsLogical(false), args[5].AsLogical(false),
                                                  args[6], args[7], FontArg(args[8]),
                                                  args[9].AsLogical(true)));
          });
  return info;
}

void RegisterMsgBarFunctions(FunctionTable& table) {
  table.Register("TMSGBAR", [](Args) -> Value {
    // The class is registered first, so the bar can create its window when New is sent.
    RegisterMsgBarClass();
    return Value::FromObject(std::make_shared<TMsgBar>());
  });
  // TMSGITEM():New(oMsgBar, cMsg, nWidth, oFont, nClrText, nClrBack, lAdd, bAction)
  table.Register("TMSGITEM", [](Args) -> Value { return Value::FromObject(std::make_shared<TMsgItem>()); });
}

}  // namespace xb::ui
