// Fixture of the users tests: drive C: in a temporary folder with the framework's start path
// C:\DATA\, the scrambler's key set in the environment, the users', the data layer's and the
// look's resources as the program's, the test driver, and helpers that read rows back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/handle_budget.h"
#include "framework/data/logged_user.h"
#include "framework/data/session.h"
#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/users/login_values.h"
#include "framework/users/scrambler.h"
#include "platform/db/workarea.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "sample/sample_data.h"
#include "tests/framework/data/table_fixture.h"
#include "tests/sample/sample_fixture.h"

const xb::gui::EmbeddedResources& UsersDialogs();
const xb::gui::EmbeddedResources& UsersTestDataDialogs();
const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::framework::testing {

inline constexpr const char* kTestKey = "clave-de-pruebas-usuarios-2011";

class UsersTest : public TableTest {
 public:
  // One generated data root for the whole suite, for its report font table.
  static void SetUpTestSuite() { generated_ = suite_root_.Generate("xb_users_root_"); }
  static void TearDownTestSuite() { suite_root_.Remove(); }

 protected:
  static inline sample::testing::SuiteDataRoot suite_root_;
  static inline std::string generated_;

  void SetUp() override {
    TableTest::SetUp();
    MakeFolder("DATA");
    MakeFolder("INF");
    ASSERT_FALSE(generated_.empty());
    for (const char* file : {"Fonts.dbf", "Fonts.cdx"}) {
      std::filesystem::copy_file(generated_ + "/INF/" + file, Path("INF/") + file);
    }
    CPATHSTART(Value::Text("C:\\DATA\\"));
    CPATHINFORME(Value::Text("C:\\INF\\"));
    LTOVARO(Value::Logical(false));
    Sets().date_format = "dd-mm-yy";
    NHANDLERS(Value::Int(kWantedFileHandles));
    auto users = gui::ResourceModule::FromEmbedded(UsersDialogs());
    auto data = gui::ResourceModule::FromEmbedded(UsersTestDataDialogs());
    auto look = gui::ResourceModule::FromEmbedded(LookDialogs());
    ASSERT_TRUE(users.ok()) << users.error;
    ASSERT_TRUE(data.ok()) << data.error;
    ASSERT_TRUE(look.ok()) << look.error;
    auto merged = gui::ResourceModule::Merge("program", {users.module, data.module, look.module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
  }
  void TearDown() override {
    gui::DestroyAllWindows();
    driver_.Pump();
    gui::SetExecutableResources(nullptr);
    TableTest::TearDown();
  }

  // The Windows path of a file of the start path.
  static std::string Data(const std::string& name) { return "C:\\DATA\\" + name; }

  // Every row of the table (deleted ones included), each field by name as the table gives it.
  std::vector<std::vector<Value>> Rows(const std::string& table) {
    std::vector<std::vector<Value>> rows;
    db::WorkArea& area = Open(Data(table), "READBACK");
    area.SetOrder(0);
    for (area.GoTop(); !area.Eof(); area.Skip()) {
      std::vector<Value> row;
      for (int i = 0; i < area.FieldCount(); ++i) row.push_back(area.GetField(i));
      rows.push_back(std::move(row));
    }
    db::Areas().CloseCurrent();
    return rows;
  }
  Value FieldOf(const std::string& table, int recno, const char* field) {
    db::WorkArea& area = Open(Data(table), "READBACK");
    area.SetOrder(0);
    area.GoTo(recno);
    const Value v = area.GetField(area.FieldIndex(field));
    db::Areas().CloseCurrent();
    return v;
  }

  // Types into a field the way a keyboard user gets there: Tab until it has the focus (each field
  // left passes its check on the way).
  void TypeInto(gui::Hwnd dlg, int id, const std::string& text) {
    const gui::Hwnd field = driver_.FindById(dlg, id);
    for (int i = 0; i < 12 && !driver_.HasFocus(field); ++i) driver_.PressKey(gui::VK_TAB);
    ASSERT_TRUE(driver_.HasFocus(field)) << id;
    driver_.Type(field, text);
  }
  // The texts of the message boxes shown since the test began.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& b : driver_.boxes()) texts.push_back(b.text);
    return texts;
  }

  os::testing::ScopedEnvironmentVariable key_{kScramblerKeyVariable, kTestKey};
  gui::TestDriver driver_;
};

}  // namespace xb::framework::testing
