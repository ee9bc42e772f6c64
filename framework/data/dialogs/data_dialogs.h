// The data layer's windows: the entry field with a title, the working-date dialog, the
// self-check dialog and its report, and the main window's MDI client rectangle. They sit above
// the window layer, which itself uses the data layer below.
#pragma once

#include "platform/xbase/program.h"

namespace xb::framework {

// Registers TGETTITLE, DGETDATE, AUTOCHECK, IMPRIMIRCONF, LAUTOGRABA, NMDITOP, NMDILEFT,
// NMDIBOTTOM, NMDIRIGHT, LGOQUESTION, LNETQSTLOCK, LDELRECORD.
void RegisterDataDialogFunctions(FunctionTable& table);

// The module "data dialogs" (needs "window layer" and "ui kit"); its hooks put the integrity
// warning and the wait cursor behind framework/data's hooks.
Module DataDialogsModule();

}  // namespace xb::framework
