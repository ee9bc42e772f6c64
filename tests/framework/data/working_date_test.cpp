/*
 * Checks the working-date helpers against the settings in Sets(): adding months, the Spanish month
 * names and the stored working date. Each test starts from a dd-mm-yy format with epoch 1920, so
 * two-digit years span 1920 to 2019, and a sum that lands outside that span is folded back into it
 * by whole centuries. The month-name test swaps in a recording error handler around its calls and
 * puts the previous one back before asserting.
 */
#include <string>

#include <gtest/gtest.h>

#include "framework/data/working_date.h"
#include "platform/xbase/error.h"
#include "platform/xbase/sets.h"

namespace xb::framework {
namespace {

Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

class WorkingDateTest : public ::testing::Test {
 protected:
  // Set here so every case reads the same window; tests that need another epoch or format change
  // Sets() after this has run.
  void SetUp() override {
    Sets().date_format = "dd-mm-yy";
    Sets().epoch = 1920;
  }
  ScopedSets saved_;
};

TEST_F(WorkingDateTest, AddMonthsClampsTheDay) {
  struct Case {
    const char* name;
    Date from;
    int months;
    Date expected;
  };
  // Clamping follows this table: 31 Jan into February gives 28 even in 2012, while 29 Jan 2012
  // keeps its 29. Going back into a December gives an empty Date, e.g. 15 Jan 2011 minus 13
  // months. Folding: 1950-06 plus 120 months is 2060-06, outside 1920..2019, so it becomes
  // 1960-06.
  const Case cases[] = {
      {"31 Jan 2011 to February", D(2011, 1, 31), 1, D(2011, 2, 28)},
      {"31 Jan 2012 to February, leap year too", D(2012, 1, 31), 1, D(2012, 2, 28)},
      {"31 Mar to April", D(2011, 3, 31), 1, D(2011, 4, 30)},
      {"across the year", D(2011, 11, 15), 3, D(2012, 2, 15)},
      {"into the epoch window", D(2019, 12, 15), 1, D(1920, 1, 15)},
      {"before January of the same year", D(2011, 1, 15), -1, Date()},
      {"backwards within the year", D(2011, 5, 15), -2, D(2011, 3, 15)},
      {"a whole year and more", D(2011, 5, 15), 14, D(2012, 7, 15)},
      {"a whole year back", D(2011, 5, 15), -12, D(2010, 5, 15)},
      {"31 to a 31-day month", D(2011, 1, 31), 2, D(2011, 3, 31)},
      {"empty date", Date(), 1, Date()},
      {"no months", D(2011, 8, 1), 0, D(2011, 8, 1)},
      {"29 Feb of a leap year to the next February", D(2012, 2, 29), 12, D(2013, 2, 28)},
      {"29 Jan into a leap February", D(2012, 1, 29), 1, D(2012, 2, 29)},
      {"30 Jan into a common February", D(2013, 1, 30), 1, D(2013, 2, 28)},
      {"31 Dec two months on, into a leap February", D(2011, 12, 31), 2, D(2012, 2, 28)},
      {"31 May back into April", D(2011, 5, 31), -1, D(2011, 4, 30)},
      {"31 Aug on into November", D(2011, 8, 31), 3, D(2011, 11, 30)},
      {"more than a year back", D(2011, 3, 15), -14, D(2010, 1, 15)},
      {"more than a year back past January", D(2011, 1, 15), -13, Date()},
      {"ten years on, folded into the epoch window", D(1950, 6, 15), 120, D(1960, 6, 15)},
      {"from the window's first year back", D(1920, 3, 15), -2, D(1920, 1, 15)},
      {"a year back out of the window folds to its end", D(1920, 5, 15), -12, D(2019, 5, 15)},
  };
  for (const Case& c : cases) {
    // Labels each failure with its case name, since the loop shares one EXPECT.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DADDMONTHS(c.from, c.months), c.expected);
  }
}

TEST_F(WorkingDateTest, AddMonthsUnderAnotherEpoch) {
  // With epoch 1950 the window is 1950 to 2049, so 2050-01 folds to 1950-01 and 2013 stays as it
  // is.
  Sets().epoch = 1950;
  EXPECT_EQ(DADDMONTHS(D(2049, 12, 15), 1), D(1950, 1, 15));
  EXPECT_EQ(DADDMONTHS(D(1980, 1, 31), 1), D(1980, 2, 28));
  EXPECT_EQ(DADDMONTHS(D(2011, 1, 31), 25), D(2013, 2, 28));
}

TEST_F(WorkingDateTest, AddMonthsUnderFourDigitYears) {
  Sets().date_format = "dd-mm-yyyy";
  EXPECT_EQ(DADDMONTHS(D(2011, 1, 31), 1), D(2011, 2, 28));
  // The fold still applies with century on while the format stays two-digit.
  Sets().century = true;
  Sets().date_format = "dd-mm-yy";
  EXPECT_EQ(DADDMONTHS(D(2019, 12, 15), 1), D(1920, 1, 15));
}

TEST_F(WorkingDateTest, MonthNames) {
  struct Case {
    int month;
    const char* name;
  };
  // Names are compared character for character, trailing space included; Septiembre has none.
  const Case cases[] = {{1, "Enero "}, {2, "Febrero "}, {9, "Septiembre"}, {10, "Octubre "},
                        {12, "Diciembre "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month);
    EXPECT_EQ(CMES(Value::Int(c.month)).text(), c.name);
  }
}

TEST_F(WorkingDateTest, MonthOutsideTheYearIsABoundError) {
  std::vector<Error> raised;
  ErrorHandler previous = SetErrorHandler([&](Error& e) {
    raised.push_back(e);
    return ErrorAnswer{ErrorAnswer::kSubstitute, Value::Text("?")};
  });
  const Value zero = CMES(Value::Int(0));
  const Value thirteen = CMES(Value::Int(13));
  // Restored before any ASSERT, which would return early and leave the recording handler
  // installed.
  SetErrorHandler(std::move(previous));
  ASSERT_EQ(raised.size(), 2u);
  EXPECT_EQ(raised[0].gencode, kGenBound);
  EXPECT_EQ(raised[0].description, "Bound error");
  EXPECT_EQ(zero.text(), "?");
  EXPECT_EQ(thirteen.text(), "?");
}

TEST_F(WorkingDateTest, WorkingDateIsStoredAndRead) {
  DSETDATE(Value::FromDate(D(2011, 3, 11)));
  EXPECT_EQ(DSETDATE().date(), D(2011, 3, 11));
  // A nil argument reads the stored date without replacing it.
  EXPECT_EQ(DSETDATE(Value()).date(), D(2011, 3, 11));
}

}  // namespace
}  // namespace xb::framework
