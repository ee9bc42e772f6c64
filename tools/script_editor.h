// The test-script editor's module: the test-data series and the text viewer by name.
#pragma once

#include "platform/xbase/program.h"

namespace xb {
class FunctionTable;
}

namespace xb::tools {

// Registers GENSERIES and EDIT by name.
void RegisterScriptEditorFunctions(FunctionTable& table);

// The module "script editor" (needs "window layer"): the functions above.
Module ScriptEditorModule();

}  // namespace xb::tools
