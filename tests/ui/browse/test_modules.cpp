/*
 * Lists the modules the browse tests' program is built from: runtime, expressions, table engine,
 * kit, framework data, UI kit, look and browse.
 */
#include "tests/test_main.h"

#include "framework/data/data_functions.h"
#include "platform/db/workarea.h"
#include "platform/kit/font.h"
#include "platform/xbase/expression.h"
#include "ui/browse/browse_module.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(),        expr::ExpressionModule(),          db::TableEngineModule(),
          kit::KitModule(),       framework::FrameworkDataModule(), ui::UiKitModule(),
          ui::LookModule(),       ui::BrowseModule()};
}

}  // namespace xb::test_program
