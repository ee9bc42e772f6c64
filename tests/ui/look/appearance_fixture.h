// Fixture of the appearance tests that use the tables: a generated data root (made once per test
// program run of the suite), its Fonts table copied for each case, ColorW made in EMP\\ as the users
// tables' creator makes it, and user "01" logged in.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/startup.h"
#include "framework/data/logged_user.h"
#include "platform/db/workarea.h"
#include "platform/xbase/text.h"
#include "sample/sample_data.h"
#include "tests/framework/data/table_fixture.h"
#include "tests/sample/sample_fixture.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_tables.h"

namespace xb::ui {

// A data root as an installation leaves it (Fonts in INF\ with fonts 1-4: Arial 16 bold, Arial
// 11, Arial 11 bold, Arial 12 bold italic in 8388608), ColorW made in EMP\ as the users tables'
// creator makes it, and user "01" logged in.
class AppearanceTablesTest : public framework::testing::TableTest {
 public:
  // One root for the whole suite; each case copies the tables it uses.
  static void SetUpTestSuite() { generated_ = suite_root_.Generate("xb_look_root_"); }
  static void TearDownTestSuite() { suite_root_.Remove(); }

 protected:
  static inline sample::testing::SuiteDataRoot suite_root_;
  static inline std::string generated_;
  void SetUp() override {
    TableTest::SetUp();
    ForgetAppearanceSettings();
    ASSERT_FALSE(generated_.empty());
    MakeFolder("root/EMP");
    MakeFolder("root/INF");
    for (const char* file : {"Fonts.dbf", "Fonts.cdx"}) {
      std::filesystem::copy_file(generated_ + "/INF/" + file, Path("root/INF/") + file);
    }
    framework::CPATHSTART(Value::Text("C:\\root\\EMP\\"));
    framework::CPATHINFORME(Value::Text("C:\\root\\INF\\"));
    ASSERT_TRUE(CreateColorWTable("C:\\root\\EMP\\ColorW"));
    framework::CCODUSER(Value::Text("01"));
  }
  void TearDown() override {
    ForgetAppearanceSettings();
    TableTest::TearDown();
  }

  // The ColorW rows {code, field value} read straight from the table.
  std::vector<std::pair<std::string, Value>> Rows(std::string_view field) {
    std::vector<std::pair<std::string, Value>> rows;
    db::WorkArea& area = Open("C:\\root\\EMP\\ColorW.Dbf", "CHECK");
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
      if (area.Deleted()) continue;
      rows.emplace_back(std::string(TrimBlanks(area.GetField(0).AsText())),
                        area.GetField(area.FieldIndex(field)));
    }
    db::Areas().CloseCurrent();
    return rows;
  }
  int FontsCount() {
    db::WorkArea& area = Open("C:\\root\\INF\\Fonts.dbf", "CHECK");
    const int n = static_cast<int>(area.RecCount());
    db::Areas().CloseCurrent();
    return n;
  }
};

}  // namespace xb::ui
