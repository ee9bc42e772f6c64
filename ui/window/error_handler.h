// The system's error handler. Every runtime error reaches ERRORDIALOG, which ERRORSYS installs
// as the runtime's handler at start-up:
//   - a division by zero yields 0 and the program goes on;
//   - the table-opening failures the program expects (framework/data/error_contract.h) make the
//     operation return false with NETERR raised and the code stored with NERRORCODE;
//   - every other error is fatal: the report "Error.log" is written in the current folder (or,
//     where that cannot be written, in the user's state folder or a private temporary folder),
//     the error dialog is shown (INFOERRNEW) and the program ends with exit code 1.
//
// The report (error_report.h, which also composes its texts ERRORMESSAGE, CGETINFO and
// INFOVERSION) replaces an earlier one in one atomic step, so a crash never leaves
// half a report; the error dialog tells where it is, or that no place could take it.
//
// An error raised while a report is being composed or while the error dialog is open (an earlier
// run of the handler still in progress) ends the program at once with exit code 1, writing
// nothing; divisions by zero and the expected table failures are still answered meanwhile.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/error.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// ERRORSYS(): installs ERRORDIALOG as the runtime's handler for every error.
void ERRORSYS();
// ERRORLINK(): does nothing.
void ERRORLINK();

// ERRORDIALOG(oError): kSubstitute 0 for a division by zero, kDefault (the operation answers
// false) for a recoverable table error; for any other error it does not return, unless a test
// replaced the exit hook with one that returns (then kDefault).
ErrorAnswer ERRORDIALOG(Error& error);

// DOBREAK(): leaves the current protected section (throws xb::Break). The handler in force while
// the report is written, so that a failing write is left silently.
[[noreturn]] void DOBREAK();

// INFOERRNEW(oError, aStack): the error dialog, shown after the report is written. Until the
// error dialog is installed here, the default shows MSGSTOP with ERRORMESSAGE and where the
// report is (ErrorReportLocationLine) under the executable's display name. `stack_lines` are the report's call-stack lines without line ends
// (" Llamado desde NAME(LINE)").
using InfoErrNewHook =
    std::function<void(const Error& error, const std::vector<std::string>& stack_lines)>;
// Installs `hook` and returns the previous one; an empty function restores the default.
InfoErrNewHook SetInfoErrNewHook(InfoErrNewHook hook);
void INFOERRNEW(const Error& error, const std::vector<std::string>& stack_lines);

// How the fatal path ends the program. The default closes every table and ends the process with
// `code` (the runtime's exit procedures run). Tests install one that records the code and returns.
using ExitHook = std::function<void(int code)>;
ExitHook SetExitHook(ExitHook hook);

// Registers ERRORSYS, ERRORLINK, ERRORDIALOG, ERRORMESSAGE, CGETINFO, INFOVERSION and DOBREAK.
void RegisterErrorHandlerFunctions(FunctionTable& table);

}  // namespace xb::ui
