// Start-up of the window, dialog and message layer.
#pragma once

#include "platform/xbase/program.h"

namespace xb::ui {

// Installs the layer for the whole run: ERRORSYS (every runtime error goes to ERRORDIALOG); the
// message boxes of this folder behind framework/data's MSGINFO, MSGALERT and MSGSTOP; the window
// system's "process pending messages" behind framework/data's lock retries; and registers every
// function of this folder in the process's function table.
void InstallWindowLayer();

// Registers every public function of this folder.
void RegisterWindowFunctions(FunctionTable& table);

// The module "window layer" (needs "framework data"): registers this folder's functions and
// installs what InstallWindowLayer installs.
Module WindowLayerModule();

}  // namespace xb::ui
