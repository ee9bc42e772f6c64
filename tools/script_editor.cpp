#include "tools/script_editor.h"

#include "platform/xbase/function_table.h"
#include "tools/test_series.h"

namespace xb::tools {

void RegisterScriptEditorFunctions(FunctionTable& table) { RegisterSeriesFunctions(table); }

Module ScriptEditorModule() {
  return Module{"script editor", {"window layer"}, &RegisterScriptEditorFunctions, nullptr};
}

}  // namespace xb::tools
