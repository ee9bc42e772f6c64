/*
 * Lists the modules the test program loads, in this order: the runtime, expressions, the table
 * engine, framework data, the kit and the look.
 */
#include "tests/test_main.h"

#include "framework/data/data_functions.h"
#include "platform/db/workarea.h"
#include "platform/xbase/expression.h"
#include "platform/kit/font.h"
#include "ui/look/appearance.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(), expr::ExpressionModule(), db::TableEngineModule(), framework::FrameworkDataModule(),
          kit::KitModule(), ui::LookModule()};
}

}  // namespace xb::test_program
