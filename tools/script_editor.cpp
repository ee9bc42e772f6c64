#include "tools/script_editor.h"

#include "platform/xbase/function_table.h"
#include "tools/test_series.h"

namespace xb::tools {
namespace script_editor {

void RegisterScriptEditorFunctions(FunctionTable& table) { RegisterSeriesFunctions(table); }

}  // namespace script_editor

Module ScriptEditorModule() {
  return Module{"script editor", {"window layer"}, &script_editor::RegisterScriptEditorFunctions,
                nullptr};
}

}  // namespace xb::tools
