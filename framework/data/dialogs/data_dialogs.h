// The data layer's windows: the entry field with a title, the working-date dialog, the
// self-check dialog and its report, and the main window's MDI client rectangle. They sit above
// the window layer, which itself uses the data layer below.
#pragma once

#include "platform/xbase/program.h"

namespace xb::framework {

// Registers TGETTITLE, DGETDATE, AUTOCHECK, IMPRIMIRCONF, LAUTOGRABA, NMDITOP, NMDILEFT,
// NMDIBOTTOM, NMDIRIGHT.
void RegisterDataDialogFunctions(FunctionTable& table);

// The module "data dialogs" (needs "window layer" and "ui kit").
Module DataDialogsModule();

}  // namespace xb::framework
