// The working-date dialog driven as a user would: accepted, cancelled, emptied, refused by the
// menu access; the date format shows four-digit years only while it is open.
#include "framework/data/dialogs/working_date_dialog.h"

#include <gtest/gtest.h>

#include <set>

#include "framework/data/working_date.h"
#include "platform/gui/message_ids.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "ui/kit/control.h"
#include "ui/kit/msgbar.h"
#include "tests/framework/data/dialogs/dialogs_fixture.h"

namespace xb::framework::testing {
namespace {

// Builds a Date from year, month and day, so that each case reads as D(2011, 3, 11).
Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

class WorkingDateDialog : public DataWindowTest {
 protected:
  void SetUp() override {
    DataWindowTest::SetUp();
    Sets().date_format = "dd-mm-yyyy";  // as if another window had left it so
    Sets().epoch = 1920;
    // Called with a value, DSETDATE sets the working date; every test below starts from 11 March
    // 2011.
    DSETDATE(Value::FromDate(D(2011, 3, 11)));
  }
  ScopedSets saved_sets_;
};

TEST_F(WorkingDateDialog, AcceptCancelOrEmpty) {
  struct Case {
    const char* name;
    const char* typed;  // nullptr: nothing typed
    const char* button;
    Date expected;
  };
  // Only an accepted new date changes the working date, to 25-12-2012; cancelling, accepting a
  // blank field, or accepting unchanged all keep 11-03-2011.
  const Case cases[] = {
      {"a new date accepted", "25122012", "&Aceptar", D(2012, 12, 25)},
      {"a new date cancelled", "25122012", "&Cancelar", D(2011, 3, 11)},
      {"the field emptied and accepted", "        ", "&Aceptar", D(2011, 3, 11)},
      {"accepted unchanged", nullptr, "&Aceptar", D(2011, 3, 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset on each pass, because the previous case may have changed the working date and leaves
    // the format at dd-mm-yy.
    DSETDATE(Value::FromDate(D(2011, 3, 11)));
    Sets().date_format = "dd-mm-yyyy";
    std::string shown, format_while_open, caption;
    // The hook runs once the dialog opens during DGETDATE below. It records the caption, the
    // format and the field's text before typing anything, and the button click closes the dialog.
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      caption = gui::GetWindowText(dlg);
      format_while_open = Sets().date_format;
      const gui::Hwnd edit = driver_.FindByClass(dlg, "Edit");
      shown = driver_.Text(edit);
      if (c.typed == nullptr) {
        // The picture is kept only for the untouched case, so it shows the dialog as first drawn;
        // the test expects SavePng to return an empty string.
        EXPECT_EQ(driver_.SavePng(dlg, ::testing::TempDir() + "/working_date.png"), "");
      }
      if (c.typed != nullptr) {
        // The field is cleared and the caret sent home before typing, so "25122012" fills
        // dd-mm-yyyy as 25-12-2012; the blank case types eight spaces instead.
        driver_.Type(edit, "");
        driver_.PressKey(gui::VK_HOME);
        driver_.Type(edit, c.typed);
      }
      driver_.Click(driver_.FindByCaption(dlg, c.button));
    });
    const Value result = DGETDATE();
    EXPECT_EQ(caption, " Cambio fecha de trabajo");
    EXPECT_EQ(shown, "11-03-2011") << "four-digit years while open";
    EXPECT_EQ(format_while_open, "dd-mm-yyyy");
    ASSERT_TRUE(result.IsDate());
    EXPECT_EQ(result.date(), c.expected);
    // Called without an argument, DSETDATE reads the working date back, so the stored date must
    // equal the one DGETDATE returned.
    EXPECT_EQ(DSETDATE().date(), c.expected);
    // The format was dd-mm-yyyy before the dialog opened, yet the test expects dd-mm-yy once it
    // closes.
    EXPECT_EQ(Sets().date_format, "dd-mm-yy") << "two-digit years afterwards";
  }
}

// A function-local weak_ptr lets the capture-less OWND function reach the dialog without owning
// it; the test resets it at the end.
std::weak_ptr<ui::TDialog>& MainForTest() {
  static std::weak_ptr<ui::TDialog> main;
  return main;
}

// The width of the bar's indicators together (the date's box is as wide as the date it shows).
int IndicatorsWidth(ui::TMsgBar& bar) {
  // One item can cover several columns and ItemAt gives null where there is none. Collecting
  // distinct items counts each width once, so a date box spanning ten columns adds its nWidth a
  // single time.
  std::set<ui::TMsgItem*> items;
  for (int col = 0; col < bar.nWidth(); ++col) {
    if (ui::TMsgItem* item = bar.ItemAt(col)) items.insert(item);
  }
  int width = 0;
  for (ui::TMsgItem* item : items) width += item->nWidth;
  return width;
}

TEST_F(WorkingDateDialog, MessageBarShowsFourDigitYearsWhileOpen) {
  MakeDialog();
  Show();
  MainForTest() = dialog_;
  Functions().Register("OWND", [](Args) -> Value {
    auto main = MainForTest().lock();
    return main ? Value::FromObject(main) : Value();
  });
  // The two-digit format is set before the bar is built, so the baseline measures a two-digit date
  // box.
  Sets().date_format = "dd-mm-yy";
  dialog_->oMsgBar = ui::TMsgBar::New(dialog_.get(), "Listo", false, /*clock=*/false,
                                      /*date=*/true, /*keyboard=*/true);
  const int two_digits = IndicatorsWidth(*dialog_->oMsgBar);
  int while_open = 0;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    while_open = IndicatorsWidth(*dialog_->oMsgBar);
    driver_.Click(driver_.FindByCaption(dlg, "&Cancelar"));
  });
  DGETDATE();
  EXPECT_GT(two_digits, 0);
  EXPECT_LT(IndicatorsWidth(*dialog_->oMsgBar), while_open)
      << "the date box held four-digit years while the dialog was open, two afterwards";
  // The bar was created with clock=false, yet the test expects lClock to be on.
  EXPECT_TRUE(dialog_->oMsgBar->lClock) << "the clock is switched on with the others";
  EXPECT_TRUE(dialog_->oMsgBar->lDate);
  EXPECT_TRUE(dialog_->oMsgBar->lKbd);
  MainForTest().reset();
}

TEST_F(WorkingDateDialog, CalendarPickLandsInTheField) {
  // The stub picker answers 4 July 2012 only when given a date and the title "Seleccione fecha";
  // otherwise it returns an empty Value.
  Functions().Register("QZ_MSGDATE", [](Args a) -> Value {
    // The picker is given the date being edited and the title.
    if (!a[0].IsDate() || a[1].AsText() != "Seleccione fecha") return Value();
    return Value::FromDate(Date::FromYmd(2012, 7, 4));
  });
  std::string shown_after_pick, tooltip;
  int calendar_red = 0, magenta = 0;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // The calendar button is the picture button "lupaDate": its page's red band shows, its
    // magenta corners do not.
    const gui::Hwnd calendar = driver_.FindByClass(dlg, "TBtnBmp");
    ASSERT_NE(calendar, gui::Hwnd{});
    const gui::BitmapPtr image = driver_.Capture(calendar);
    // Pixels are counted by exact colour: more than ten red ones show the picture was drawn, and
    // no magenta ones show its corners were left out.
    for (int y = 0; y < image->height(); ++y) {
      for (int x = 0; x < image->width(); ++x) {
        const gui::ColorRef p = image->Pixel(x, y);
        if (p == gui::Rgb(200, 30, 30)) ++calendar_red;
        if (p == gui::Rgb(255, 0, 255)) ++magenta;
      }
    }
    // FromHwnd may give null; the tooltip then stays empty and the last check fails.
    if (ui::TControl* button = ui::TControl::FromHwnd(calendar)) tooltip = button->cToolTip;
    driver_.Click(calendar);
    // The field is read before accepting, so it shows the picked date in the dd-mm-yyyy format.
    shown_after_pick = driver_.Text(driver_.FindByClass(dlg, "Edit"));
    driver_.Click(driver_.FindByCaption(dlg, "&Aceptar"));
  });
  EXPECT_EQ(DGETDATE().date(), D(2012, 7, 4));
  EXPECT_EQ(shown_after_pick, "04-07-2012");
  EXPECT_GT(calendar_red, 10);
  EXPECT_EQ(magenta, 0);
  EXPECT_EQ(tooltip, "Calendario");
}

TEST_F(WorkingDateDialog, NoAccessShowsNothing) {
  // The stub refuses only the name "dGetDate" and answers "1" for any other name.
  Functions().Register("CACCESOMENU", [](Args a) -> Value {
    return Value::Text(a[0].AsText() == "dGetDate" ? "0" : "1");
  });
  // When refused, DGETDATE returns logical false without opening a window, so the format and date
  // stay as SetUp left them.
  const Value result = DGETDATE();
  ASSERT_TRUE(result.IsLogical());
  EXPECT_FALSE(result.logical());
  EXPECT_TRUE(driver_.opened().empty());
  EXPECT_EQ(Sets().date_format, "dd-mm-yyyy") << "nothing touched";
  EXPECT_EQ(DSETDATE().date(), D(2011, 3, 11));
}

}  // namespace
}  // namespace xb::framework::testing
