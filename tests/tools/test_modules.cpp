/*
 * Gathers the modules a tools test program starts with, returned as one vector: the runtime, the
 * expression and table engines, framework data, the kit, look and window layers, and the tools,
 * help, test-tool and script-editor modules.
 */
#include "tests/test_main.h"

#include "framework/data/data_functions.h"
#include "platform/db/workarea.h"
#include "platform/kit/font.h"
#include "platform/xbase/expression.h"
#include "tools/ex_struct.h"
#include "tools/html_help.h"
#include "tools/inspection.h"
#include "tools/script_editor.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"
#include "ui/window/window_layer.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(),
          expr::ExpressionModule(),
          db::TableEngineModule(),
          framework::FrameworkDataModule(),
          kit::KitModule(),
          ui::UiKitModule(),
          ui::LookModule(),
          ui::WindowLayerModule(),
          tools::ToolsModule(),
          tools::HelpModule(),
          tools::TestToolModule(),
          tools::ScriptEditorModule()};
}

}  // namespace xb::test_program
