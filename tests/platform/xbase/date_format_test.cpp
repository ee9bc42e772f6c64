/*
 * Tests how dates become text and back: DTOC and CTOD under the date format, SET CENTURY and the
 * epoch, DTOS and STOD, and the eight-byte keys read by DateFromKey. Each table row opens its own
 * ScopedSets, so one row's format, century or epoch never reaches the next. An empty Date() prints
 * as the format's separators with blanks where the digits go. Any text that names no real day, or
 * is cut short, reads back as the empty Date().
 */
#include "platform/xbase/date_format.h"

#include <gtest/gtest.h>

#include "platform/xbase/sets.h"
#include "tests/platform/xbase/runtime_fixture.h"

namespace xb {
namespace {

using runtime_test::Call;
using runtime_test::D;
using runtime_test::T;

Date Ymd(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// With century on, a "yy" format prints four year digits, so the empty date under "dd-mm-yy" grows
// to ten characters, the same as under "dd-mm-yyyy".
TEST(DateFormatTest, DtocFollowsTheFormatAndCentury) {
  struct Row {
    const char* format;
    bool century;
    Date date;
    const char* expected;
  } rows[] = {
      {"mm/dd/yy", false, Ymd(2011, 6, 15), "06/15/11"},
      {"dd-mm-yy", false, Ymd(2011, 6, 15), "15-06-11"},
      {"dd-mm-yyyy", false, Ymd(2011, 6, 15), "15-06-2011"},
      {"dd-mm-yy", true, Ymd(2011, 6, 15), "15-06-2011"},
      {"dd/mm/yy", false, Ymd(1999, 12, 31), "31/12/99"},
      {"dd-mm-yy", false, Date(), "  -  -  "},
      {"dd-mm-yyyy", false, Date(), "  -  -    "},
      {"mm/dd/yy", false, Date(), "  /  /  "},
      {"dd-mm-yy", true, Date(), "  -  -    "},
  };
  for (const Row& r : rows) {
    ScopedSets sets;
    Sets().date_format = r.format;
    Sets().century = r.century;
    EXPECT_EQ(Call("DTOC", {Value::FromDate(r.date)}).text(), r.expected)
        << r.format << (r.century ? " century" : "");
  }
}

// A two-digit year falls in the hundred years that start at the epoch. With epoch 1920, "19" is
// 2019 because 1919 is before 1920, while "20" is 1920. With epoch 1950, "49" is 2049 and "50" is
// 1950. Four typed digits are taken as they are, even under a "yy" format. Days and months of one
// digit are read. A 31 February, a day 32, a blank field or a missing year all give the empty
// date.
TEST(DateFormatTest, CtodReadsTwoDigitYearsInTheEpochWindow) {
  struct Row {
    const char* format;
    int epoch;
    const char* text;
    Date expected;
  } rows[] = {
      {"dd-mm-yy", 1920, "15-06-19", Ymd(2019, 6, 15)},
      {"dd-mm-yy", 1920, "01-01-20", Ymd(1920, 1, 1)},
      {"dd-mm-yy", 1920, "01-08-11", Ymd(2011, 8, 1)},
      {"dd-mm-yy", 1950, "01-01-49", Ymd(2049, 1, 1)},
      {"dd-mm-yy", 1950, "01-01-50", Ymd(1950, 1, 1)},
      {"dd-mm-yy", 1950, "01-08-11", Ymd(2011, 8, 1)},
      {"dd-mm-yy", 1900, "01-08-11", Ymd(1911, 8, 1)},
      {"dd-mm-yy", 1920, "15-06-1911", Ymd(1911, 6, 15)},
      {"dd-mm-yyyy", 1920, "15-06-2011", Ymd(2011, 6, 15)},
      {"dd-mm-yyyy", 1920, "15-06-11", Ymd(2011, 6, 15)},
      {"mm/dd/yy", 1920, "06/15/11", Ymd(2011, 6, 15)},
      {"dd/mm/yy", 1950, "1/2/11", Ymd(2011, 2, 1)},
      {"dd-mm-yy", 1920, "31-02-11", Date()},
      {"dd-mm-yy", 1920, "32-01-11", Date()},
      {"dd-mm-yy", 1920, "", Date()},
      {"dd-mm-yy", 1920, "  -  -  ", Date()},
      {"dd-mm-yy", 1920, "15-06", Date()},
  };
  for (const Row& r : rows) {
    ScopedSets sets;
    Sets().date_format = r.format;
    Sets().epoch = r.epoch;
    EXPECT_EQ(Call("CTOD", {T(r.text)}).date(), r.expected)
        << '"' << r.text << "\" as " << r.format << " epoch " << r.epoch;
  }
}

// Each text must read back into 2010 or 2011 and print back unchanged, so reading and writing
// agree under these settings.
TEST(DateFormatTest, ReleaseDatesReadUnderTheStartUpSettings) {
  ScopedSets sets;
  Sets().date_format = "dd-mm-yy";
  Sets().epoch = 1920;
  const char* texts[] = {"01-09-10", "01-01-11", "01-02-11", "01-03-11", "11-03-11",
                         "04-04-11", "25-04-11", "12-05-11", "15-06-11", "01-08-11"};
  for (const char* text : texts) {
    const Date d = DateFromText(text);
    int y = 0, m = 0, day = 0;
    d.ToYmd(y, m, day);
    EXPECT_TRUE(y == 2010 || y == 2011) << text;
    EXPECT_EQ(DateToText(d), text) << text;
  }
}

TEST(DateFormatTest, DtosAndStod) {
  EXPECT_EQ(Call("DTOS", {D(2011, 6, 15)}).text(), "20110615");
  EXPECT_EQ(Call("DTOS", {Value::FromDate(Date())}).text(), "        ");
  EXPECT_EQ(Call("STOD", {T("20110615")}).date(), Ymd(2011, 6, 15));
  EXPECT_TRUE(Call("STOD", {T("        ")}).date().empty());
  EXPECT_TRUE(Call("STOD", {T("20110231")}).date().empty());
  EXPECT_TRUE(Call("STOD", {T("2011")}).date().empty());
}

// ASSERT stops at the first day that fails, so a bad conversion does not fill the log with over
// three million lines. Adding "235959" after the key still gives the same day, so only the first
// eight bytes are read.
TEST(DateFormatTest, EveryDayReadsBackFromItsKeyAndOnlyDigitsMakeOne) {
  const int32_t first = Ymd(1, 1, 1).julian(), last = Ymd(9999, 12, 31).julian();
  for (int32_t jd = first; jd <= last; ++jd) {
    const Date day = Date::FromJulian(jd);
    const std::string key = DateKey(day);
    ASSERT_EQ(DateFromKey(key), day) << key;
    ASSERT_EQ(DateFromKey(key + "235959"), day) << "a longer text: " << key;
  }
  // One byte that is not a digit, anywhere, makes no date: bytes just outside '0'..'9', the
  // digits' low halves under other high halves, blanks, and bytes with the high bit set.
  const std::string key = "20111231";
  // Every one of the eight positions takes every byte in the list, one at a time.
  for (int at = 0; at < 8; ++at) {
    for (int b : {0x00, 0x20, 0x2F, 0x3A, 0x3F, 0x41, 0x10, 0xB9, 0x70, 0xB0, 0xF9, 0xFF}) {
      std::string bad = key;
      bad[static_cast<size_t>(at)] = static_cast<char>(b);
      EXPECT_TRUE(DateFromKey(bad).empty()) << "byte " << b << " at " << at;
    }
  }
  // Each case is one digit-only text that still makes no real day, except the last, where 2012 is
  // a leap year.
  EXPECT_TRUE(DateFromKey("0000010").empty()) << "seven bytes";
  EXPECT_TRUE(DateFromKey("00000101").empty()) << "year 0";
  EXPECT_TRUE(DateFromKey("20111301").empty()) << "month 13";
  EXPECT_TRUE(DateFromKey("20120230").empty()) << "30 February";
  EXPECT_EQ(DateFromKey("20120229"), Ymd(2012, 2, 29));
}

}  // namespace
}  // namespace xb
