/*
 * Gives this test program its modules: runtime, expression, then table engine.
 */
#include "tests/test_main.h"

#include "platform/db/workarea.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(), expr::ExpressionModule(), db::TableEngineModule()};
}

}  // namespace xb::test_program
