/*
 * Lists the modules the test program loads: the runtime, the expression module and the kit module.
 */
#include "tests/test_main.h"

#include "platform/kit/font.h"
#include "platform/xbase/expression.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(), expr::ExpressionModule(), kit::KitModule()};
}

}  // namespace xb::test_program
