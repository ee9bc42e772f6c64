// TMsgBar: the message bar along the bottom of a window (window class "TMsgBar"). It shows the
// message of the moment (a control's cMsg while it has the focus, a menu item's while it is
// highlighted) or else its default message, left or centred, and at its right end its items:
// TMsgItem boxes of a given width with a text, each with a click block, and the keyboard, date
// and clock indicators when they are on (in that order from the left; the clock ticks every
// second, from the bar's own timer). The bar follows its window's width (Adjust).
//
// Indicators: the keyboard one shows "INS" in insert mode and "CAPS" / "NUM" while Caps Lock /
// Num Lock are on; the date one the date in the SET DATE format in force when the bar is
// refreshed; the clock the time as TIME() gives it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr const char* kMsgBarClass = "TMsgBar";

class TMsgBar;

class TMsgItem : public Object {
 public:
  // New(oMsgBar, cMsg, nWidth, oFont, nClrText, nClrBack, lAdd, bAction): an item of `width`
  // pixels (0: the text's width + 8); lAdd (default true) puts it on the bar now.
  static std::shared_ptr<TMsgItem> New(TMsgBar* bar, std::string_view text, int width,
                                       Value action = {}, bool add = true);

  const ClassInfo& Class() const override;

  void SetText(std::string_view text);
  std::string cMsg;
  int nWidth = 0;
  Value bAction;
  Value nClrText, nClrPane;
  TMsgBar* oMsgBar = nullptr;  // borrowed: the bar keeps its items
  int nLeft = 0;               // where the item's box starts, set by the layout
};

class TMsgBar : public TControl {
 public:
  // New(oWnd, cPrompt, lCentered, lClock, lDate, lKbd, nClrText, nClrBack, oFont, lInset): a bar
  // on `owner`'s window (which must exist), kept by the owner.
  static std::shared_ptr<TMsgBar> New(ControlOwner* owner, std::string_view prompt,
                                      bool centered = false, bool clock = false, bool date = false,
                                      bool keyboard = false, Value text_color = {},
                                      Value back_color = {}, std::shared_ptr<kit::TFont> font = nullptr,
                                      bool inset = true);

  const ClassInfo& Class() const override;
  void Paint(gui::Dc& dc) override;
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  void Destroy() override;

  // Shows `text` ("" or nothing: the default message).
  void SetMsg(std::string_view text);
  void SetDefault(std::string_view text);
  const std::string& GetMsg() const { return cMsg; }
  // The text shown now.
  std::string Shown() const { return cMsg.empty() ? cMsgDef : cMsg; }
  void AddItem(std::shared_ptr<TMsgItem> item);
  void DelItem(TMsgItem* item);
  void ClockOn();
  void ClockOff();
  void DateOn();
  void DateOff();
  void KeybOn();
  void KeybOff();
  // Follows the owner's client width; lays the items out again.
  void Adjust();
  // The item whose box holds client column `col` (indicators are items too); null when none.
  TMsgItem* ItemAt(int col) const;
  int Height() const;

  std::string cMsgDef;
  bool lCentered = false;
  bool lInset = true;
  bool lClock = false, lDate = false, lKbd = false;
  std::vector<std::shared_ptr<TMsgItem>> aItem;

 private:
  void Layout();
  // The indicators' texts now.
  std::string KeybText() const;
  std::string DateText() const;
  std::string ClockText() const;
  void Tick();

  std::shared_ptr<TMsgItem> clock_, date_, keyb_;
  bool ticking_ = false;
};

// Registers the window class "TMsgBar" (once).
void RegisterMsgBarClass();
// Registers TMSGBAR and TMSGITEM.
void RegisterMsgBarFunctions(FunctionTable& table);

}  // namespace xb::ui
