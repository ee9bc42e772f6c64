// Fixture of the views' tests: drive C: with the table engine (table_fixture.h), a file-handle
// budget of 2000, the data folder C:\DATA\, the temporary folder C:\TMP\ (made) and the user
// code "00".
#pragma once

#include "framework/data/handle_budget.h"
#include "framework/data/views.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {

class ViewsTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    NHANDLERS(Value::Int(2000));
    CPATHDBF(Value::Text("C:\\DATA\\"));
    CPATHTMP(Value::Text("C:\\TMP\\"));
    MakeFolder("TMP");
  }
  ScopedFunction user_code_{"CCODUSUARIO", [](Args) { return Value::Text("00 "); }};
};

}  // namespace xb::framework::testing
