/*
 * Gathers the modules the test program is built from, in one fixed list that ends with the agenda
 * module whose planning functions the planning tests call by name.
 */
#include "tests/test_main.h"

#include "framework/data/data_functions.h"
#include "framework/data/dialogs/data_dialogs.h"
#include "framework/agenda/agenda_module.h"
#include "framework/menus/dt_report.h"
#include "framework/services/panel_link.h"
#include "platform/db/workarea.h"
#include "platform/kit/font.h"
#include "tools/ex_struct.h"
#include "ui/browse/browse_module.h"
#include "tools/html_help.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"
#include "ui/window/window_layer.h"

namespace xb::test_program {

// Builds a fresh list of fifteen modules on each call, starting with the runtime and the
// expression and table engines and ending with agenda.
std::vector<Module> TestProgramModules() {
  return {RuntimeModule(),
          expr::ExpressionModule(),
          db::TableEngineModule(),
          framework::FrameworkDataModule(),
          kit::KitModule(),
          ui::UiKitModule(),
          ui::LookModule(),
          ui::WindowLayerModule(),
          framework::DataDialogsModule(),
          ui::BrowseModule(),
          framework::MenusModule(),
          tools::ToolsModule(),
          framework::ServicesModule(),
          tools::HelpModule(),
          framework::AgendaModule()};
}

}  // namespace xb::test_program
