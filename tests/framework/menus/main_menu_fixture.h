// Fixture of the main-menu tests: drive C: in a temporary folder with the framework's start path
// C:\DATA\, a users table with the logged-in user's access strings, menu tables written from rows
// of the test, and a test driver that answers and records the message boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/logged_user.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "platform/db/workarea.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {

using namespace xb::literals;

// One record of a menu table.
struct MenuRow {
  int kind;                  // TIPOMENU
  std::string item;          // ITEM
  std::string name;          // NAME
  std::string action;        // ACTION
  bool control = true;       // CONTROL
  bool mark = false;         // MARK
  std::string message = {};  // MSG
  int key_state = 0, virt_key = 0, help = 0;
  std::string disk = {};  // DISK
};

class MainMenuTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    MakeFolder("DATA");
    CPATHSTART(Value::Text("C:\\DATA\\"));
    LTOVARO(Value::Logical(false));
    LKUDREL(Value::Logical(false));
    CCODUSER(Value::Text("07"));
    SetUserName(Value::Text("ANA"));
  }
  void TearDown() override {
    gui::DestroyAllWindows();
    driver_.Pump();
    TableTest::TearDown();
  }

  // Usuarios with the row of user "07" (access strings of sets 1 and 2) and one of "08".
  void MakeUsers(const std::string& access1, const std::string& access2 = "") {
    MakeTable(
        "C:\\DATA\\Usuarios.dbf",
        {{"cCodigo", 'C', 2, 0},
         {"cNombre", 'C', 25, 0},
         {"Accesos1", 'C', 255, 0},
         {"Accesos2", 'C', 255, 0}},
        {{Value::Text("08"), Value::Text("LUIS"), Value::Text(std::string(255, '2')),
          Value::Text(std::string(255, '2'))},
         {Value::Text("07"), Value::Text("ANA"), Value::Text(access1), Value::Text(access2)}});
    Open("C:\\DATA\\Usuarios.dbf", "INDEXING", /*exclusive=*/true);
    LIB_INDEXDATA("Codigo", "cCodigo");
    db::Areas().CloseCurrent();
  }

  static std::vector<db::FieldSpec> MenuStructure(bool with_help = true) {
    std::vector<db::FieldSpec> fields = {{"ITEM", 'C', 40, 0},    {"DISK", 'C', 20, 0},
                                         {"MSG", 'C', 60, 0},     {"ACELERA1", 'N', 3, 0},
                                         {"ACELERA2", 'N', 3, 0}, {"TIPOMENU", 'N', 1, 0},
                                         {"CONTROL", 'L', 1, 0},  {"ACTION", 'C', 100, 0},
                                         {"MARK", 'L', 1, 0},     {"NAME", 'C', 30, 0}};
    if (with_help) fields.push_back({"NHELP", 'N', 9, 0});
    return fields;
  }

  // The menu table C:\DATA\<name>.dbf with these records.
  void MakeMenuTable(const std::string& name, const std::vector<MenuRow>& rows,
                     bool with_help = true) {
    std::vector<std::vector<Value>> values;
    for (const MenuRow& r : rows) {
      std::vector<Value> v = {Value::Text(r.item),       Value::Text(r.disk),
                              Value::Text(r.message),    Value::Int(r.key_state),
                              Value::Int(r.virt_key),    Value::Int(r.kind),
                              Value::Logical(r.control), Value::Text(r.action),
                              Value::Logical(r.mark),    Value::Text(r.name)};
      if (with_help) v.push_back(Value::Int(r.help));
      values.push_back(std::move(v));
    }
    MakeTable("C:\\DATA\\" + name + ".dbf", MenuStructure(with_help), values);
  }

  // The texts of the message boxes shown since the test began.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& b : driver_.boxes()) texts.push_back(b.text);
    return texts;
  }

  gui::TestDriver driver_;
};

}  // namespace xb::framework::testing
