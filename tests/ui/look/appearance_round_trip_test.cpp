// Every setting of a user's ColorW row written and read back: each field of the stored row holds
// the setting it belongs to, and a fresh session reloads each setting from its own field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xbase/ops.h"
#include "platform/xbase/value_helpers.h"
#include "tests/ui/look/appearance_fixture.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_tables.h"

namespace xb::ui {
namespace appearance_round_trip {

struct Setting {
  const char* field;               // the ColorW field
  Value (*accessor)(const Value&);  // the setting's getter and setter
  Value value;                     // distinct from every other setting's
};

// Settings kept live, each with a value no other setting has.
std::vector<Setting> LiveSettings() {
  return {
      {"LineStyle", NLINESTYLE, Value::Int(3)},        {"nClrLine", NXCLRLINE, Value::Int(2001)},
      {"nClrForeHD", NCLRFHDR, Value::Int(2002)},      {"nClrBackHD", NCLRBHDR, Value::Int(2003)},
      {"nClrText", NCLRTEXT, Value::Int(2004)},        {"nClrTRow1", NCLRTROW1, Value::Int(2005)},
      {"nClrPRow1", NCLRPROW1, Value::Int(2006)},      {"nClrTRow2", NCLRTROW2, Value::Int(2007)},
      {"nClrPRow2", NCLRPROW2, Value::Int(2008)},      {"lAlterClr", LALTERCLR, Value::Logical(false)},
      {"nHLine", NHLINE, Value::Int(7)},               {"nClrPFocus", NCLRBACKFOCUS, Value::Int(2009)},
      {"nClrTFocus", NCLRFOREFOCUS, Value::Int(2010)},
  };
}

// The colours the dialog edits as working copies, with their getters.
struct Copy {
  const char* field;
  Value AppearanceWorkingCopies::*member;
  Value (*accessor)(const Value&);
  int value;
};
const Copy kCopies[] = {
    {"DeskTop", &AppearanceWorkingCopies::desktop, NCLRDESKTOP, 1001},
    {"Enable1", &AppearanceWorkingCopies::ena1, NCLRENA1, 1002},
    {"Enable2", &AppearanceWorkingCopies::ena2, NCLRENA2, 1003},
    {"Disable1", &AppearanceWorkingCopies::disa1, NCLRDISA1, 1004},
    {"Disable2", &AppearanceWorkingCopies::disa2, NCLRDISA2, 1005},
    {"Say", &AppearanceWorkingCopies::say, NCLRSAY, 1006},
};

TEST_F(AppearanceTablesTest, EverySettingIsStoredInItsOwnFieldAndComesBackFromIt) {
  CARGACOLORES();
  {
    AppearanceTables tables(/*for_dialog=*/true);
    ASSERT_TRUE(tables.ok());
    for (const Copy& c : kCopies) WorkingCopies().*c.member = Value::Int(c.value);
    for (const Setting& s : LiveSettings()) s.accessor(s.value);
    SAVECOLORS(tables.colorw());
  }
  for (const Copy& c : kCopies) {
    const auto rows = Rows(c.field);
    ASSERT_EQ(rows.size(), 1u) << c.field;
    EXPECT_EQ(rows[0].second.num(), c.value) << c.field;
  }
  for (const Setting& s : LiveSettings()) {
    const auto rows = Rows(s.field);
    ASSERT_EQ(rows.size(), 1u) << s.field;
    EXPECT_EQ(Compare(rows[0].second, s.value), 0) << s.field << " holds " << CVALTOCHAR(rows[0].second);
  }

  ForgetAppearanceSettings();
  RESTAURAFONTS(Value::Text("01"));
  for (const Copy& c : kCopies) {
    EXPECT_EQ(c.accessor({}).AsNumber(-1), c.value) << c.field;
    EXPECT_EQ((WorkingCopies().*c.member).AsNumber(-1), c.value) << c.field << " (working copy)";
  }
  for (const Setting& s : LiveSettings()) {
    EXPECT_EQ(Compare(s.accessor({}), s.value), 0) << s.field << " reads " << CVALTOCHAR(s.accessor({}));
  }
}

}  // namespace appearance_round_trip
}  // namespace xb::ui
