// The test-data series: regular and random numbers, texts and dates as a table of cases, the
// requests without repeats that the range cannot satisfy (they end, short, and say so), the three
// series dialogs and the text editor of a value list driven through the message loop, and EDIT's
// file shown by the text viewer and erased afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/xbase/context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/tools/start_recorder.h"
#include "tools/test_series.h"
#include "ui/kit/listbox.h"
#include "ui/window/dialog.h"

// Embedded resources holding the tools' dialog templates, parsed and installed in
// SeriesDialogTest::SetUp so the series dialogs can be built.
const xb::gui::EmbeddedResources& ToolsDialogs();

namespace xb::tools {
namespace {

using namespace xb::literals;

// Shorthand for a date from year, month and day.
Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// A stopped clock and a given seed: the runtime's generator gives the same draws every run.
class SeriesTest : public ::testing::Test {
 protected:
  // Stops the clock on 1 August 2011, so a dialog's range of today gives 01-08-11, and fixes the
  // seed. Dates use dd-mm-yy with epoch 1950, under which the two-digit year 11 reads back as
  // 2011.
  void SetUp() override {
    clock_ = std::make_unique<os::ManualClock>(os::WallTime{2011, 8, 1, 37212345678LL});
    scoped_ = std::make_unique<os::ScopedClock>(*clock_);
    CurrentContext().random_seed = 12345.67;
    Sets().date_format = "dd-mm-yy";
    Sets().epoch = 1950;
  }
  // Declared before scoped_, so scoped_ is destroyed first and never outlives the clock it
  // installs.
  std::unique_ptr<os::ManualClock> clock_;
  std::unique_ptr<os::ScopedClock> scoped_;
};

std::vector<std::string> V(std::initializer_list<const char*> values) {
  return std::vector<std::string>(values.begin(), values.end());
}

// Regular series case by case: count 5 over 0..10 spaces values (10 - 0) / 5 = 2 apart and stops
// at 8; count 4 over 1..2 spaces them 0.25 apart; step 5 with one decimal moves by 0.5.
TEST_F(SeriesTest, RegularNumbersFollowTheirStepOrTheirCount) {
  struct Case {
    const char* name;
    NumberSeriesRequest request;
    std::vector<std::string> values;
  };
  auto N = [](int count, double from, double to, int decimals, double step, bool sorted = false,
              bool descending = false) {
    NumberSeriesRequest r;
    r.count = count, r.from = from, r.to = to, r.decimals = decimals, r.step = step;
    r.sorted = sorted, r.descending = descending;
    return r;
  };
  const Case cases[] = {
      {"count 5 over 0..10: one step short of the end", N(5, 0, 10, 0, 1), V({"0", "2", "4", "6", "8"})},
      {"step 5 in tenths from 1 to 2", N(99, 1, 2, 1, 5), V({"1.0", "1.5", "2.0"})},
      {"a step going down", N(1, 10, 4, 0, -3), V({"10", "7", "4"})},
      {"a step going the wrong way gives nothing", N(1, 1, 9, 0, -2), V({})},
      {"two decimals, count 4 over 1..2", N(4, 1, 2, 2, 1), V({"1.00", "1.25", "1.50", "1.75"})},
      {"sorted descending", N(3, 0, 9, 0, 1, true, true), V({"6", "3", "0"})},
      {"a step of 0 gives nothing, never an endless series", N(3, 0, 9, 0, 0), V({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Series s = NumberSeries(c.request);
    EXPECT_EQ(s.values, c.values);
    // None of these regular series is marked short.
    EXPECT_FALSE(s.short_of_distinct);
  }
  // SeriesText ends every value with \r\n, the last one included.
  EXPECT_EQ(SeriesText(V({"1.0", "1.5"})), "1.0\r\n1.5\r\n");
}

TEST_F(SeriesTest, RandomSeriesStayInTheirRangeAndRepeatWithTheSeed) {
  NumberSeriesRequest n;
  n.count = 40, n.from = 1, n.to = 2, n.decimals = 2, n.random = true, n.sorted = true;
  const Series numbers = NumberSeries(n);
  ASSERT_EQ(numbers.values.size(), 40u);
  for (const std::string& v : numbers.values) {
    SCOPED_TRACE(v);
    ASSERT_EQ(v.size(), 4u);  // "1.37": two decimals, no blanks
    const double x = std::stod(v);
    EXPECT_GE(x, 1.0);
    EXPECT_LE(x, 2.0);
  }
  EXPECT_TRUE(std::is_sorted(numbers.values.begin(), numbers.values.end(),
                             [](const std::string& a, const std::string& b) {
                               return std::stod(a) < std::stod(b);
                             }));
  EXPECT_EQ(Sets().decimals, 2) << "the decimals setting is put back";

  TextSeriesRequest t;
  // With digits and enye set, each six-character value starts with the first character of "ñ"_w
  // and has only digits after it.
  t.count = 10, t.length = 6, t.digits = true, t.enye = true;
  for (const std::string& v : TextSeries(t).values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0], "ñ"_w[0]);
    EXPECT_EQ(v.find_first_not_of("0123456789", 1), std::string::npos);
  }

  DateSeriesRequest d;
  // Twenty dates from 25 February to 3 March 2011, sorted descending; each must read back inside
  // the range with the same dd-mm-yy format.
  d.count = 20, d.from = D(2011, 2, 25), d.to = D(2011, 3, 3), d.sorted = true, d.descending = true;
  const Series dates = DateSeries(d);
  ASSERT_EQ(dates.values.size(), 20u);
  for (const std::string& v : dates.values) {
    const Date x = DateFromText(v, "dd-mm-yy");
    EXPECT_GE(x, d.from) << v;
    EXPECT_LE(x, d.to) << v;
  }
  // With two_digit_years off, the format in force decides: dd-mm-yyyy gives 10 characters. Turned
  // on, the years shrink to two digits and the values to 8.
  d.two_digit_years = false;
  Sets().date_format = "dd-mm-yyyy";
  EXPECT_EQ(DateSeries(d).values[0].size(), 10u) << "the format in force";
  d.two_digit_years = true;
  EXPECT_EQ(DateSeries(d).values[0].size(), 8u) << "two-digit years";

  // The same seed at the same time draws the same series.
  CurrentContext().random_seed = 777.25;
  // The seed is set again before each draw, so both draws start from the same state.
  const Series first = NumberSeries(n);
  CurrentContext().random_seed = 777.25;
  EXPECT_EQ(NumberSeries(n).values, first.values);
}

// Random series without repeats end when the distinct values run out. Whole numbers 1..5 hold 5
// values, tenths 0..1 hold 11 (0.0 to 1.0), one digit holds 10, a one-day range holds 1.
// range_size reports that count and is 0 in the text case.
TEST_F(SeriesTest, NoRepeatsEndsWhenTheRangeIsExhausted) {
  struct Case {
    const char* name;
    Series series;
    size_t distinct;
    bool short_of_distinct;
    double range_size;
  };
  auto N = [](int count, double from, double to, int decimals) {
    NumberSeriesRequest r;
    r.count = count, r.from = from, r.to = to, r.decimals = decimals;
    r.random = true, r.no_repeats = true;
    return NumberSeries(r);
  };
  auto T = [](int count, int length) {
    TextSeriesRequest r;
    r.count = count, r.length = length, r.digits = true, r.no_repeats = true;
    return TextSeries(r);
  };
  auto Dt = [](int count, Date from, Date to) {
    DateSeriesRequest r;
    r.count = count, r.from = from, r.to = to, r.no_repeats = true;
    return DateSeries(r);
  };
  const Case cases[] = {
      {"numbers 1..5 asked 8", N(8, 1, 5, 0), 5, true, 5},
      {"numbers 1..5 asked 5: all of them", N(5, 1, 5, 0), 5, false, 5},
      {"tenths 0..1 asked 20", N(20, 0, 1, 1), 11, true, 11},
      {"one digit asked 25 times", T(25, 1), 10, true, 0},
      {"a one-day range asked 2", Dt(2, D(2011, 5, 12), D(2011, 5, 12)), 1, true, 1},
      {"a week asked 7", Dt(7, D(2011, 5, 9), D(2011, 5, 15)), 7, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::set<std::string> distinct(c.series.values.begin(), c.series.values.end());
    EXPECT_EQ(c.series.values.size(), c.distinct);
    EXPECT_EQ(distinct.size(), c.distinct) << "no value twice";
    EXPECT_EQ(c.series.short_of_distinct, c.short_of_distinct);
    EXPECT_EQ(c.series.range_size, c.range_size);
  }
}

// The dialogs, driven through the message loop with the tools' own templates.
class SeriesDialogTest : public SeriesTest {
 protected:
  void SetUp() override {
    SeriesTest::SetUp();
    // Parses the embedded templates and installs them as the executable's resources; a parse
    // failure stops the test with the parser's error.
    auto parsed = gui::ResourceModule::FromEmbedded(ToolsDialogs());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
  }
  // Destroys any window a failed test left open, then pumps the messages that follow, so no dialog
  // carries into the next test.
  void TearDown() override {
    gui::DestroyAllWindows();
    driver_.Pump();
  }
  // When the next dialog opens: `fill` types into it, then `button` is clicked.
  void OnNextDialog(std::function<void(gui::Hwnd)> fill, int button) {
    driver_.WhenWindowOpens([this, fill, button](gui::Hwnd dlg) {
      fill(dlg);
      driver_.Click(driver_.FindById(dlg, button));
    });
  }
  // Clicks the field, goes to its start and deletes 20 times before typing, so at most 20
  // characters of earlier text are cleared.
  void TypeInto(gui::Hwnd dlg, int id, std::string_view text) {
    const gui::Hwnd field = driver_.FindById(dlg, id);
    driver_.Click(field);
    driver_.PressKey(gui::VK_HOME);
    for (int i = 0; i < 20; ++i) driver_.PressKey(gui::VK_DELETE);
    driver_.Type(field, text);
  }
  gui::TestDriver driver_;
};

TEST_F(SeriesDialogTest, TheNumbersDialogRefusesAnEmptyRangeThenGivesTheSeries) {
  bool refused_once = false;
  // Runs while GENSERIES waits on the numbers dialog. Button 109 with the range still 0 to 0
  // brings a message box, answered by the queued AnswerBox(1). Then count 5 over 0..10, sorted
  // descending, gives 8, 6, 4, 2, 0, as in the regular-number cases.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), "Serie de números"_w);
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_nserie.png"), "");
    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(dlg, 108))) << "descending waits for sorted";
    TypeInto(dlg, 101, "5");
    driver_.AnswerBox(1);
    driver_.Click(driver_.FindById(dlg, 109));  // from 0 to 0
    // Exactly one box so far means the empty range was refused and the dialog stayed open.
    refused_once = driver_.boxes().size() == 1;
    TypeInto(dlg, 103, "10");
    driver_.Click(driver_.FindById(dlg, 107));  // sorted: descending can be ticked
    EXPECT_TRUE(driver_.IsEnabled(driver_.FindById(dlg, 108)));
    driver_.Click(driver_.FindById(dlg, 108));
    driver_.Click(driver_.FindById(dlg, 109));
  });
  EXPECT_EQ(GENSERIES("N", 10), "8\r\n6\r\n4\r\n2\r\n0\r\n");
  ASSERT_TRUE(refused_once);
  EXPECT_EQ(driver_.boxes()[0].text, "Debe elegir un rango");
}

TEST_F(SeriesDialogTest, AnImpossibleRequestWithoutRepeatsEndsAndSaysSo) {
  // The dates dialog's range starts and ends on the stopped clock's day. Asking 2 values without
  // repeats gives only 01-08-11, and the box reports 1 distinct value and 1 of the 2 asked.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), "Serie de fechas");
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_dserie.png"), "");
    TypeInto(dlg, 101, "2");
    driver_.Click(driver_.FindById(dlg, 110));  // no repeats over today alone
    driver_.Click(driver_.FindById(dlg, 111));  // two-digit years
    driver_.AnswerBox(1);
    driver_.Click(driver_.FindById(dlg, 107));
  });
  EXPECT_EQ(GENSERIES("D", 10), "01-08-11\r\n");
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text,
            "El rango sólo tiene 1 valores distintos: la serie tiene 1 de los 2 pedidos."_w);
}

TEST_F(SeriesDialogTest, TheTextsDialogKeepsTheLengthWithinTheFieldAndCancelsToNothing) {
  // GENSERIES passes a field length of 4, so length 9 is refused at the first click on 117. With
  // length 4 and upper case, three values of four capitals come back, each followed by \r\n: 18
  // characters.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_cserie.png"), "");
    TypeInto(dlg, 101, "3");
    TypeInto(dlg, 102, "9");  // above the field's 4: refused
    driver_.Click(driver_.FindById(dlg, 117));
    TypeInto(dlg, 102, "4");
    driver_.Click(driver_.FindById(dlg, 105));  // upper case
    driver_.Click(driver_.FindById(dlg, 117));
  });
  const std::string text = GENSERIES("C", 4);
  ASSERT_EQ(text.size(), 3u * 6u) << text;
  for (size_t at = 0; at < text.size(); at += 6) {
    EXPECT_EQ(text.substr(at + 4, 2), "\r\n");
    EXPECT_EQ(text.substr(at, 4).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              std::string::npos);
  }
  // Button 118 cancels, and a cancelled dialog gives no text.
  OnNextDialog([](gui::Hwnd) {}, 118);
  EXPECT_EQ(GENSERIES("C", 4), "");
}

TEST_F(SeriesDialogTest, ValuesEditedAsTextWrapAtTheWidthAndASeriesReplacesThem) {
  auto list = std::make_shared<ui::TListBox>();
  list->aItems = {"uno  ", "dos"};
  // The editor shows the items one per line, trailing blanks dropped. Text typed at the end is cut
  // at the width of 4: abcdefghij becomes abcd, efgh and ij. The empty line and the line of three
  // blanks are dropped.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), "Edición de cadenas"_w);
    const gui::Hwnd text = driver_.FindById(dlg, 101);
    EXPECT_TRUE(driver_.HasFocus(text));
    EXPECT_EQ(driver_.Text(text), "uno\r\ndos\r\n");
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d8.png"), "");
    driver_.PressKey(gui::VK_END, false, /*ctrl=*/true);
    driver_.Type(text, "abcdefghij");
    driver_.PressKey(gui::VK_RETURN);
    driver_.PressKey(gui::VK_RETURN);
    driver_.Type(text, "   ");
    driver_.Click(driver_.FindById(dlg, 102));
  });
  const std::vector<std::string> values = EDITSTR(*list, "C", 4);
  EXPECT_EQ(values, V({"uno", "dos", "abcd", "efgh", "ij"}));
  // Accepting with button 102 also writes the values back into the list's aItems.
  EXPECT_EQ(list->aItems, values);

  // A series replaces the text; cancelling the editor keeps the list as it was.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // Registered inside the editor's handler, so it waits for the series dialog that button 105
    // opens. Count 3 over 0..3 gives 0, 1 and 2, one step short of 3.
    driver_.WhenWindowOpens([&](gui::Hwnd series) {
      TypeInto(series, 101, "3");
      TypeInto(series, 103, "3");
      driver_.Click(driver_.FindById(series, 109));
    });
    driver_.Click(driver_.FindById(dlg, 105));
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, 101)), "0\r\n1\r\n2\r\n");
    driver_.Click(driver_.FindById(dlg, 102));
  });
  EXPECT_EQ(EDITSTR(*list, "N", 12), V({"0", "1", "2"}));
  // Button 103 cancels the editor; EDITSTR then returns the list's values unchanged.
  OnNextDialog([](gui::Hwnd) {}, 103);
  EXPECT_EQ(EDITSTR(*list, "N", 12), V({"0", "1", "2"}));
  EXPECT_EQ(list->aItems, V({"0", "1", "2"}));
}

TEST_F(SeriesTest, EditShowsATemporaryFileByItsWholePathAndErasesItAfterwards) {
  // StartRecorder, installed by ScopedEnv, records each program start instead of starting it, so
  // the file path passed as the last argument can be read back.
  test::StartRecorder starter;
  os::ScopedEnv scoped(starter);
  (void)EDIT("Sub Main()\r\nEnd Sub");
  (void)EDIT("otro");
  ASSERT_EQ(starter.started.size(), 2u);
  const std::string first = starter.started[0].back();
  const std::string second = starter.started[1].back();
  // Each EDIT writes its text to its own absolute tmp*.tmp file; the first holds exactly the text
  // given.
  EXPECT_EQ(first.front(), '/');
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(first.rfind('/') + 1, 3), "tmp");
  EXPECT_EQ(first.substr(first.size() - 4), ".tmp");
  os::Result<std::string> written = os::ReadWholeFile(first);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, "Sub Main()\r\nEnd Sub");
  // EraseEditFiles removes both files and the directory holding them.
  EraseEditFiles();
  EXPECT_FALSE(os::CurrentEnv().FileExists(first));
  EXPECT_FALSE(os::CurrentEnv().FileExists(second));
  EXPECT_FALSE(os::CurrentEnv().FileExists(first.substr(0, first.rfind('/'))));
}

}  // namespace
}  // namespace xb::tools
