// The test-script editor: the window "Scripts" over the rows of a window's test script, and the
// module that registers it with the test-data series by name.
#pragma once

#include "platform/xbase/program.h"

namespace xb::tools {

// The module "script editor" (needs "window layer"): GENSERIES and EDIT by name.
Module ScriptEditorModule();

}  // namespace xb::tools
