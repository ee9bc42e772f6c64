#include "tests/test_main.h"

#include "platform/xbase/expression.h"
#include "tools/ex_struct.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(), expr::ExpressionModule(), tools::ToolsModule()};
}

}  // namespace xb::test_program
