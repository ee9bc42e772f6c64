// The date picker: the long date in Spanish, the grid of six weeks from a Monday, the moves by
// month, year and days, and the picker driven on an off-screen dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"
#include "ui/kit/menu.h"
#include "ui/look/dialogs/date_picker.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace date_picker {

using namespace xb::literals;

// Shorthand so the case tables read as year, month, day; each date is built through Date::FromYmd.
Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

TEST(DatePickerTextTest, LongDatesAreSpanish) {
  struct Case {
    Date date;
    std::string text;
  };
  // Days under ten are padded to two places with a space, as in "Martes,  1 Marzo 2011". Names
  // with accents are built with the _w literal.
  const Case cases[] = {
      {D(2011, 3, 15), "Martes, 15 Marzo 2011"},
      {D(2011, 3, 1), "Martes,  1 Marzo 2011"},
      {D(2011, 8, 3), std::string("Miércoles,  3 Agosto 2011"_w)},
      {D(2011, 10, 1), std::string("Sábado,  1 Octubre 2011"_w)},
      {D(2011, 12, 25), "Domingo, 25 Diciembre 2011"},
  };
  for (const Case& c : cases) EXPECT_EQ(DDATETOSTRING(c.date), c.text);
  // An empty Date() gives empty text rather than a formatted date.
  EXPECT_EQ(DDATETOSTRING(Date()), "");
}

TEST(DatePickerTextTest, MovesKeepTheDayWhenTheMonthHasIt) {
  struct Case {
    const char* name;
    Date from;
    int mode, days;
    Date to;
  };
  // The modes, as the case names show, are: 1 previous month, 2 next month, 3 previous year, 4
  // next year, 5 add days, 6 subtract days. Only modes 5 and 6 use days. A day the target month
  // lacks drops to its last day: 31 January goes to 28 February in 2011 and to 29 February in leap
  // 2012.
  const Case cases[] = {
      {"next month from 31 January 2011", D(2011, 1, 31), 2, 0, D(2011, 2, 28)},
      {"next month from 31 January 2012 (leap)", D(2012, 1, 31), 2, 0, D(2012, 2, 29)},
      {"previous year from 29 February 2012", D(2012, 2, 29), 3, 0, D(2011, 2, 28)},
      {"previous month from January", D(2011, 1, 15), 1, 0, D(2010, 12, 15)},
      {"next month from December", D(2011, 12, 31), 2, 0, D(2012, 1, 31)},
      {"next year", D(2011, 3, 15), 4, 0, D(2012, 3, 15)},
      {"add days across a month", D(2011, 3, 25), 5, 10, D(2011, 4, 4)},
      {"subtract days", D(2011, 3, 5), 6, 5, D(2011, 2, 28)},
      {"add nothing", D(2011, 3, 5), 5, 0, D(2011, 3, 5)},
  };
  for (const Case& c : cases) EXPECT_EQ(CalendarMove(c.from, c.mode, c.days), c.to) << c.name;
  EXPECT_EQ(CalendarGridStart(D(2011, 8, 20)), D(2011, 8, 1)) << "August 2011 starts on a Monday";
  // The grid starts on the Monday on or before the 1st. 1 March 2011 is a Tuesday, so March's grid
  // opens on Monday 28 February.
  EXPECT_EQ(CalendarGridStart(D(2011, 3, 15)), D(2011, 2, 28));
}

class DatePickerTest : public ::testing::Test {
 protected:
  // clock_ is declared before clock_guard_, so it is constructed first and already exists when the
  // guard takes it for the test's lifetime.
  DatePickerTest() : clock_guard_(clock_) {}
  void TearDown() override {
    // Clears the hook so a callback that captured this test's locals cannot run in a later test.
    OnNextDatePicker(nullptr);
    gui::DestroyAllWindows();
  }
  // Nine hours in microseconds is 9 × 3600 × 1,000,000 = 32,400,000,000, which is larger than an
  // int can hold; hence the LL.
  os::ManualClock clock_{os::WallTime{2011, 8, 10, 9LL * 3600 * 1000000}};  // a Wednesday
  os::ScopedClock clock_guard_;
  gui::TestDriver driver_;
};

TEST_F(DatePickerTest, WithoutADateTodaysMonthShowsAndCancelGivesNothingBack) {
  DatePickerView seen;
  // The callback runs while the modal dialog is open, before QZ_MSGDATE returns. It copies the
  // view, then ends the dialog with 2, which the test expects to act as cancel.
  OnNextDatePicker([&](DatePicker&, DatePickerView view) {
    seen = view;
    if (const char* folder = std::getenv("XB_LOOK_PNG")) {
      EXPECT_EQ(driver_.SavePng(view.dialog->hWnd, std::string(folder) + "/date_picker.png"), "");
    }
    view.dialog->End(2);
  });
  // With no argument the picker opens on the clock's today, Wednesday 10 August 2011.
  const Value result = QZ_MSGDATE();
  EXPECT_TRUE(result.IsNil()) << "cancelled: the value passed, nothing";
  ASSERT_EQ(seen.days.size(), 42u) << "six weeks";
  EXPECT_EQ(seen.long_date, std::string("Miércoles, 10 Agosto 2011"_w));
  EXPECT_EQ(seen.weekdays,
            (std::vector<std::string>{"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"}));
  EXPECT_EQ(seen.days[0].date, D(2011, 8, 1)) << "the month starts on a Monday";
  EXPECT_EQ(seen.days[0].caption, " 1");
  // The grid starts on 1 August, so the 10th sits at index 10 − 1 = 9.
  const DatePickerView::Day& today = seen.days[9];
  EXPECT_EQ(today.date, D(2011, 8, 10));
  EXPECT_TRUE(today.pressed);
  EXPECT_EQ(today.colour, kDayToday) << "today in red even when it is the selected date";
  EXPECT_EQ(today.tooltip, "Hoy");
  // The last of the 42 cells is 1 August plus 41 days, which is 11 September.
  EXPECT_EQ(seen.days[41].date, D(2011, 9, 11));
  EXPECT_EQ(seen.days[41].colour, kDayOtherMonth) << "the trailing days in grey";
  EXPECT_EQ(seen.days[20].colour, kDayOfMonth);
  for (const auto& day : seen.days) {
    if (day.date != D(2011, 8, 10)) {
      EXPECT_FALSE(day.pressed);
    }
  }
}

TEST_F(DatePickerTest, MovingRedrawsTheGridAndAClickChoosesADay) {
  std::vector<DatePickerView> views;
  // Mode 2 moves the picker a month forward. ViewOf reads the redrawn view, and ClickDay presses
  // index 3 of the new grid.
  OnNextDatePicker([&](DatePicker& picker, DatePickerView view) {
    views.push_back(view);
    EXPECT_EQ(driver_.Pixel(view.dialog->hWnd, 2, 2), kFlatDialogColor);
    MOVECALENDAR(picker, 2, nullptr);  // next month
    views.push_back(ViewOf(picker));
    ClickDay(picker, 3);
  });
  const Value result = QZ_MSGDATE(Value::FromDate(D(2011, 3, 31)), Value::Text("Seleccione fecha"));
  ASSERT_EQ(views.size(), 2u);
  const DatePickerView& march = views[0];
  EXPECT_EQ(march.long_date, "Jueves, 31 Marzo 2011");
  // March's grid starts on 28 February, so 1 March is index 1 and 31 March is index 1 + 30 = 31.
  EXPECT_EQ(march.days[31].date, D(2011, 3, 31));
  EXPECT_EQ(march.days[31].colour, kDaySelected);
  EXPECT_EQ(march.days[31].tooltip, std::string("Selección"_w));
  const DatePickerView& april = views[1];
  // April has no 31st, so the move lands on the 30th, as in the move table.
  EXPECT_EQ(april.long_date, "Sábado, 30 Abril 2011"_w) << "31 March plus a month";
  EXPECT_EQ(april.weekdays, march.weekdays) << "the header does not change";
  EXPECT_EQ(april.days[0].date, D(2011, 3, 28));
  ASSERT_TRUE(result.IsDate());
  // April 2011 starts on a Friday, so its grid begins Monday 28 March. Index 3 is therefore 31
  // March, a trailing day of the previous month.
  EXPECT_EQ(result.date(), D(2011, 3, 31)) << "the fourth button of April's grid";
}

TEST_F(DatePickerTest, AddingDaysWithACancelledBoxRedrawsTheSameDate) {
  DatePickerView after;
  OnNextDatePicker([&](DatePicker& picker, DatePickerView view) {
    // Mode 5 opens a box asking for a number of days. Escape cancels that box, so the date stays
    // 15 March, and End(1) hands it back.
    driver_.WhenWindowOpens([&](gui::Hwnd) { driver_.PressKey(gui::VK_ESCAPE); });
    MOVECALENDAR(picker, 5, nullptr);
    after = ViewOf(picker);
    view.dialog->End(1);
  });
  const Value result = QZ_MSGDATE(Value::FromDate(D(2011, 3, 15)));
  EXPECT_EQ(after.long_date, "Martes, 15 Marzo 2011");
  ASSERT_TRUE(result.IsDate());
  EXPECT_EQ(result.date(), D(2011, 3, 15));
}

// The tooltip window on the screen; 0 when none shows.
gui::Hwnd ShownTip() {
  gui::Hwnd tip = 0;
  gui::EnumWindows([&](gui::Hwnd h) {
    // Returning false stops the enumeration, so the first visible window whose class name contains
    // "Tip" is kept.
    if (gui::IsWindowVisible(h) && gui::GetClassName(h).find("Tip") != std::string::npos) tip = h;
    return tip == 0;
  });
  return tip;
}

TEST_F(DatePickerTest, DayButtonsShowTheHandAndTheirTooltips) {
  struct Seen {
    int cursor_on_day = 0;
    std::string today_tip, selected_tip;
    gui::ColorRef tip_back = 0;
    bool plain_day_tip = true;
  } seen;
  OnNextDatePicker([&](DatePicker&, DatePickerView view) {
    const DatePickerView::Day& selected = view.days[19];  // 20 August
    const DatePickerView::Day& today = view.days[9];       // 10 August
    const DatePickerView::Day& plain = view.days[12];
    ASSERT_EQ(selected.date, D(2011, 8, 20));
    driver_.MoveTo(static_cast<gui::Hwnd>(today.hwnd), {6, 6});
    seen.cursor_on_day = gui::GetCursor();
    EXPECT_EQ(ShownTip(), 0) << "not before the tooltip delay";
    // The tip shows only after the driver's clock is advanced by TWindow::nToolTip.
    driver_.AdvanceClock(static_cast<uint64_t>(TWindow::nToolTip));
    gui::Hwnd tip = ShownTip();
    ASSERT_NE(tip, 0) << "the tooltip of today's button";
    seen.today_tip = "Hoy";
    if (const char* folder = std::getenv("XB_LOOK_PNG")) {
      EXPECT_EQ(driver_.SavePng(tip, std::string(folder) + "/date_picker_tip.png"), "");
    }
    // Samples a pixel inside the tip so the test can later check that the tip was painted.
    seen.tip_back = driver_.Pixel(tip, gui::GetClientRect(tip).Width() / 2, 2);
    // The next button shows its tip at once, a tooltip having just been shown.
    driver_.MoveTo(static_cast<gui::Hwnd>(selected.hwnd), {6, 6});
    EXPECT_NE(ShownTip(), 0) << "the selected date's tooltip";
    driver_.MoveTo(static_cast<gui::Hwnd>(plain.hwnd), {6, 6});
    // The same delay that showed today's tip passes here, yet no tip shows, because this day is
    // neither today nor the selected date.
    driver_.AdvanceClock(static_cast<uint64_t>(TWindow::nToolTip));
    seen.plain_day_tip = ShownTip() != 0;
    view.dialog->End(2);
  });
  QZ_MSGDATE(Value::FromDate(D(2011, 8, 20)));
  EXPECT_EQ(seen.cursor_on_day, gui::IDC_HAND);
  EXPECT_NE(seen.tip_back, gui::ColorRef{0}) << "the tip is painted";
  EXPECT_FALSE(seen.plain_day_tip) << "a day that is neither today nor selected has no tooltip";
}

TEST_F(DatePickerTest, EnterPutsTheResultBackToTheDateThePickerOpenedOn) {
  struct Case {
    const char* name;
    bool enter;
    Date result;
  };
  // Accepting after the move returns 15 April. Enter instead sends the result back to 15 March,
  // the date the picker opened on.
  const Case cases[] = {
      {"next month from the menu, accepted", false, D(2011, 4, 15)},
      {"next month from the menu, then Enter", true, D(2011, 3, 15)},
  };
  for (const Case& c : cases) {
    std::string moved_to;
    OnNextDatePicker([&](DatePicker& picker, DatePickerView view) {
      // "&Sig." / "&Mes" chosen from the menu bar.
      ASSERT_NE(view.dialog->oMenu, nullptr);
      // at(2) throws if the menu bar has fewer than three items, which fails the test rather than
      // reading past the end.
      const auto& next = view.dialog->oMenu->aItems.at(2);
      ASSERT_EQ(next->cPrompt, "&Sig.");
      const auto submenu = std::dynamic_pointer_cast<TMenu>(next->bAction.object());
      ASSERT_NE(submenu, nullptr);
      // Sends the submenu's first item id as WM_COMMAND, the way a chosen menu item reaches the
      // dialog.
      gui::SendMessage(view.dialog->hWnd, gui::WM_COMMAND,
                       static_cast<gui::WParam>(submenu->aItems.at(0)->nId), 0);
      moved_to = ViewOf(picker).long_date;
      // The key reaching the dialog (the dialog manager turns an Enter pressed in the picker into
      // a move to the next control, as in any dialog without a default button).
      if (c.enter) gui::SendMessage(view.dialog->hWnd, gui::WM_CHAR, 13, 0);
      // Enter may already have closed the dialog, so End(1) is called only while its window still
      // exists and shows.
      if (gui::IsWindow(view.dialog->hWnd) && gui::IsWindowVisible(view.dialog->hWnd)) {
        view.dialog->End(1);
      }
    });
    const Value result = QZ_MSGDATE(Value::FromDate(D(2011, 3, 15)));
    EXPECT_EQ(moved_to, "Viernes, 15 Abril 2011") << c.name;
    ASSERT_TRUE(result.IsDate()) << c.name;
    EXPECT_EQ(result.date(), c.result) << c.name;
  }
}

}  // namespace date_picker
}  // namespace xb::ui
