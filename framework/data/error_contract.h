// The recoverable half of the system's error handler: the answers it gives without a report or a
// dialog. The program expects some runtime errors and goes on after them:
//   - a division by zero (GENCODE 5) yields 0;
//   - a table open (21) that fails with OSCODE 2, 3, 4, 5 or 32, and a create (20) that fails
//     with 2, 3, 4 or 5, make the operation return false with NETERR raised and the code stored
//     with NERRORCODE, which the table opener and the views read back to show their message;
//   - a refused append lock (40) raises NETERR only.
// Before it classifies, the handler reads the table engine's last error and replaces OSCODE when
// the engine says more than the operating system did: 7004 gives 4, 7008 gives 5, 5004 gives 2,
// 7040 gives 5 (for whatever error is being handled); and it sets CANDEFAULT.
//
// Every other error is fatal. The window layer's ERRORDIALOG owns the fatal path (Error.log, the
// error dialog, exit code 1): it calls ClassifyRecoverableError first and goes on to its report
// only when that gives no answer, so both share exactly this classification. Until the window
// layer installs ERRORDIALOG (and in programs without windows) InstallTableErrorContract puts
// TableErrorContract in place, whose fatal path is a replaceable hook.
#pragma once

#include <functional>
#include <optional>

#include "platform/xbase/error.h"

namespace xb::framework {

// Steps 2 to 7 of the error handler. Replaces error.oscode as the engine's last error says and
// sets error.can_default. Returns the answer for a division by zero (kSubstitute with 0) and for
// the recoverable table errors (kDefault; NETERR raised, NERRORCODE stored for opens and
// creates); std::nullopt for every other error, which the caller treats as fatal.
std::optional<ErrorAnswer> ClassifyRecoverableError(Error& error);

// What becomes of a fatal error. The hook is expected not to return; the default one writes the
// error's one-line description to stderr, sets ERRORLEVEL 1 and ends the process with exit code
// 1. A hook that returns (tests) lets the failed operation take its default result.
using FatalErrorHook = std::function<void(Error& error)>;
// Installs `hook` and returns the previous one; an empty function restores the default.
FatalErrorHook SetFatalErrorHook(FatalErrorHook hook);

// The handler: ClassifyRecoverableError, else the fatal hook (then kDefault if it returned).
ErrorAnswer TableErrorContract(Error& error);

// Installs TableErrorContract as the runtime's error handler; returns the previous handler.
ErrorHandler InstallTableErrorContract();

}  // namespace xb::framework
