/*
 * Decides what the table error handler does with each runtime error. A division by zero is
 * answered with 0. Failed table opens, creates and append locks set the network-error flag and get
 * the default answer false, with the code stored for opens and creates. Any other error goes to
 * the current context's fatal hook; without one, it is printed to standard error and the program
 * ends with code 1.
 */
#include "framework/data/error_contract.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "framework/data/session.h"
#include "platform/db/db_errors.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

// One fatal hook per context, read and replaced through Fatal().
constinit ContextSlot<FatalErrorHook> kFatalSlot("fatal error hook");
FatalErrorHook& Fatal() { return CurrentContext().Get(kFatalSlot); }

void DefaultFatal(Error& error) {
  std::string line;
  if (error.oscode != 0) {
    line = "(Error DOS " + std::to_string(error.oscode) + ") ";
  } else {
    // A severity above a warning reads "Error", otherwise the warning word; an operating-system
    // code replaces both.
    line = error.severity > kSevWarning ? "Error " : std::string("Atención"_w);
  }
  line += error.subsystem + "/" + std::to_string(error.subcode);
  if (!error.description.empty()) line += " " + error.description;
  if (!error.filename.empty()) {
    line += ": " + error.filename;
  } else if (!error.operation.empty()) {
    line += ": " + error.operation;
  }
  std::fprintf(stderr, "%s\n", Utf8FromCp1252(line).c_str());
  SetErrorLevel(1);
  std::exit(1);
}

// The operating-system code that the engine's last error stands for, 0 when it adds nothing.
int OsCodeOfEngineError(int engine_error) {
  // Maps the engine's named failures to codes: too many files gives 4, access denied and locked
  // elsewhere give 5, and file not found gives 2.
  switch (engine_error) {
    case db::kEngineTooManyFiles:
      return 4;
    case db::kEngineAccessDenied:
      return 5;
    case db::kEngineFileNotFound:
      return 2;
    case db::kEngineLockedElsewhere:
      return 5;
    default:
      return 0;
  }
}

ErrorAnswer RecoverTableFailure(Error& error, bool store_code) {
  SetNetErr(true);
  // Only opens and creates store the code and file name for a later message; append-lock failures
  // do not.
  if (store_code) StoreOpenError(error.oscode, error.filename);
  return ErrorAnswer{ErrorAnswer::kDefault, Value::Logical(false)};
}

}  // namespace

std::optional<ErrorAnswer> ClassifyRecoverableError(Error& error) {
  if (error.gencode == kGenZeroDiv) return ErrorAnswer{ErrorAnswer::kSubstitute, Value::Int(0)};
  // When the engine's last error maps to a code, that code overrides the error's own before the
  // checks below.
  if (const int mapped = OsCodeOfEngineError(db::LastEngineError()); mapped != 0) {
    error.oscode = mapped;
  }
  // This is set for every error past division by zero, including the ones handed to the fatal
  // hook.
  error.can_default = true;
  const int os = error.oscode;
  if (error.gencode == kGenOpen && (os == 32 || os == 5 || os == 4 || os == 2 || os == 3)) {
    return RecoverTableFailure(error, /*store_code=*/true);
  }
  if (error.gencode == kGenCreate && (os == 3 || os == 4 || os == 5 || os == 2)) {
    return RecoverTableFailure(error, /*store_code=*/true);
  }
  if (error.gencode == kGenAppendLock) return RecoverTableFailure(error, /*store_code=*/false);
  return std::nullopt;
}

FatalErrorHook SetFatalErrorHook(FatalErrorHook hook) {
  FatalErrorHook previous = std::move(Fatal());
  Fatal() = std::move(hook);
  return previous;
}

ErrorAnswer TableErrorContract(Error& error) {
  if (std::optional<ErrorAnswer> answer = ClassifyRecoverableError(error)) return *answer;
  if (Fatal()) {
    Fatal()(error);
  } else {
    DefaultFatal(error);
  }
  // Reached only when a fatal hook returns; the answer is then default-constructed.
  return ErrorAnswer{};
}

ErrorHandler InstallTableErrorContract() { return SetErrorHandler(TableErrorContract); }

}  // namespace xb::framework
