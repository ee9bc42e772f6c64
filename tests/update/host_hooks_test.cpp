#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xbase/function_table.h"

namespace xb::update {
namespace {

// The framework reaches the host by name; the update tool, set up as a program of the framework,
// answers each question neutrally.
TEST(HostHooks, NeutralAnswersByName) {
  const FunctionTable& table = Functions();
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

}  // namespace
}  // namespace xb::update
