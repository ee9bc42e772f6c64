/*
 * Routes every runtime error through ERRORDIALOG. Recoverable errors go back to the caller with
 * the answer the framework's classifier gives. Any other error takes the fatal path: it composes
 * the report's head and tail, writes the report under a handler that only leaves the write, shows
 * the error dialog and ends the program. A module flag, set by RunningGuard for the whole fatal
 * path, makes a second fatal error end the program at once. The error dialog and the way the
 * program ends are per-context hooks that tests can replace, and the registered forms expose the
 * same calls to programs.
 */
#include "ui/window/error_handler.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "framework/data/error_contract.h"
#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error_object.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/window/error_report.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {
namespace {

using namespace xb::literals;

// Set while a fatal error is being reported (the report composed and written, the error dialog
// open): a further fatal error then ends the program at once.
bool handler_running = false;

// Held in the current context's slot, so each context has its own hook; an empty hook means the
// default dialog is shown.
constinit ContextSlot<InfoErrNewHook> kInfoHookSlot("INFOERRNEW hook");
InfoErrNewHook& InfoHook() { return CurrentContext().Get(kInfoHookSlot); }

constinit ContextSlot<ExitHook> kExitSlot("exit hook");
ExitHook& Exit() { return CurrentContext().Get(kExitSlot); }

// The error level is set before either way of ending, so an exit hook that returns still leaves it
// recorded. When an exit hook is installed, it alone ends the program and no table is closed here.
void EndProgram(int code) {
  SetErrorLevel(code);
  if (Exit()) {
    Exit()(code);
    return;
  }
  // The runtime's exit procedures: every table is closed (pending records written).
  db::Areas().CloseAll();
  std::exit(code);
}

// Clears the flag in its destructor, so the flag is reset both when the fatal path returns (an
// exit hook that returns) and when an exception leaves it.
class RunningGuard {
 public:
  RunningGuard() { handler_running = true; }
  ~RunningGuard() { handler_running = false; }
  RunningGuard(const RunningGuard&) = delete;
  RunningGuard& operator=(const RunningGuard&) = delete;
};

// The registered forms.
Value ErrorSysFn(Args) {
  ERRORSYS();
  return Value();
}
Value ErrorLinkFn(Args) { return Value(); }
// Answers the program's ERRORDIALOG(oError): NIL when the argument holds no error, the substituted
// value for a division by zero, and .F. for any other answer.
Value ErrorDialogFn(Args a) {
  Error* error = ErrorOf(a[0]);
  if (error == nullptr) return Value();
  const ErrorAnswer answer = ERRORDIALOG(*error);
  return answer.kind == ErrorAnswer::kSubstitute ? answer.value : Value::Logical(false);
}
Value ErrorMessageFn(Args a) {
  const Error* error = ErrorOf(a[0]);
  return Value::Text(error != nullptr ? ERRORMESSAGE(*error) : std::string());
}
Value CGetInfoFn(Args a) { return Value::Text(CGETINFO(a[0])); }
Value InfoVersionFn(Args) { return Value::Text(INFOVERSION()); }
// DOBREAK throws, so this form never reaches a return.
Value DoBreakFn(Args) { DOBREAK(); }

}  // namespace

void ERRORSYS() { SetErrorHandler(ERRORDIALOG); }

void ERRORLINK() {}

ErrorAnswer ERRORDIALOG(Error& error) {
  // The report's description keeps the codes as raised; classifying may replace OSCODE.
  const Error as_raised = error;
  // Classification comes before the running check, so divisions by zero and the expected table
  // failures are still answered while an earlier fatal error is being reported.
  if (std::optional<ErrorAnswer> answer = framework::ClassifyRecoverableError(error)) {
    return *answer;
  }
  // A fatal error raised during the fatal path ends the program without writing a report.
  if (handler_running) {
    EndProgram(1);
    return ErrorAnswer{};
  }
  RunningGuard running;
  const ErrorReportHead head = ComposeErrorReportHead(as_raised);
  const std::string tail = ComposeErrorReportTail();
  // Any error while writing only leaves the write: the report is then simply missing.
  ErrorHandler previous = SetErrorHandler([](Error&) -> ErrorAnswer { DOBREAK(); });
  Recover([&] { WriteErrorReport(head.text, tail); });
  SetErrorHandler(std::move(previous));
  // The dialog gets the error as classified, while the report was composed from the copy as
  // raised.
  INFOERRNEW(error, head.stack_lines);
  EndProgram(1);
  return ErrorAnswer{};
}

void DOBREAK() { throw Break{}; }

InfoErrNewHook SetInfoErrNewHook(InfoErrNewHook hook) {
  InfoErrNewHook previous = std::move(InfoHook());
  InfoHook() = std::move(hook);
  return previous;
}

void INFOERRNEW(const Error& error, const std::vector<std::string>& stack_lines) {
  if (InfoHook()) {
    // The hook is copied before the call, so a hook that replaces itself through SetInfoErrNewHook
    // does not destroy the function that is running.
    InfoErrNewHook hook = InfoHook();
    hook(error, stack_lines);
    return;
  }
  // Empty when no report was attempted in this run; then no second line is added.
  const std::string location = ErrorReportLocationLine();
  MSGSTOP(Value::Text(ERRORMESSAGE(error) + (location.empty() ? "" : "\r\n" + location)),
          Value::Text(ExecutableDisplayName()));
}

ExitHook SetExitHook(ExitHook hook) {
  ExitHook previous = std::move(Exit());
  Exit() = std::move(hook);
  return previous;
}

void RegisterErrorHandlerFunctions(FunctionTable& table) {
  table.Register("ERRORSYS", ErrorSysFn);
  table.Register("ERRORLINK", ErrorLinkFn);
  table.Register("ERRORDIALOG", ErrorDialogFn);
  table.Register("ERRORMESSAGE", ErrorMessageFn);
  // Only CGETINFO is registered with Purity::kPure, since its text is derived from its argument
  // alone.
  table.Register("CGETINFO", CGetInfoFn, Purity::kPure);
  table.Register("INFOVERSION", InfoVersionFn);
  table.Register("DOBREAK", DoBreakFn);
}

}  // namespace xb::ui
