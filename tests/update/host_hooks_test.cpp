#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xbase/function_table.h"
#include "update/host_hooks.h"

namespace xb::update {
namespace {

// The framework reaches the host by name; what it gets back is what it relies on.
TEST(HostHooks, NeutralAnswersByName) {
  FunctionTable table;
  RegisterHostHookFunctions(table);
  struct Case {
    const char* name;
    std::vector<Value> args;
    char type;  // VALTYPE of the answer
  };
  const std::vector<Case> cases = {
      {"AINDEXCHAIN", {}, 'U'},
      {"LSWLOGO", {Value::Logical(false), Value::Logical(true)}, 'U'},
      {"QZ_ACONFIG", {}, 'U'},
      {"WL_AWLIST", {}, 'A'},
      {"CCODEMPRES", {}, 'U'},
      {"CNOMEMPRES", {}, 'U'},
      {"QZ_USERCON", {}, 'U'},
      {"DICTREINDE", {}, 'U'},
      {"PTS2EUROS", {}, 'U'},
      {"OWND", {}, 'U'},
      {"LLOOK07", {}, 'L'},
      {"LLOOK10", {}, 'L'},
      {"SETUSER", {Value::Text("00")}, 'U'},
      {"CCODEMPRESA", {}, 'C'},
      {"FLAGFILE", {}, 'L'},
      {"QZFLAGC", {}, 'U'},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    const FunctionInfo* f = table.Find(c.name);
    ASSERT_NE(f, nullptr);
    const Value answer = f->fn(Args(std::span<Value>(c.args)));
    EXPECT_EQ(answer.TypeLetter(), c.type);
    if (answer.IsLogical()) {
      EXPECT_FALSE(answer.logical());
    }
  }
  std::vector<Value> none;
  EXPECT_TRUE(table.Find("WL_AWLIST")->fn(Args(std::span<Value>(none))).array()->items.empty());
}

TEST(HostHooks, ChooserValuesBecomeLogicalsAndNumbers) {
  EXPECT_TRUE(TI_LVALTOL(Value::Logical(true)).logical());
  EXPECT_FALSE(TI_LVALTOL(Value::Int(1)).logical());
  EXPECT_EQ(TI_NVALTON(Value::Int(700)).num(), 700);
  EXPECT_EQ(TI_NVALTON(Value::Text("700")).num(), 0);
}

}  // namespace
}  // namespace xb::update
