// Runtime errors. A failed operation builds an Error and hands it to the one installed handler
// (RaiseError). The handler's answer decides what the failed operation does next:
//   - kDefault: the operation gives its default result (a failed open returns false, NETERR set);
//   - kRetry: the operation tries again (only when can_retry);
//   - kSubstitute: the operation's result is the handler's value (10 / 0 gives 0);
// or the handler does not return at all (it ends the program, or BREAKs to a recovery point).
// No C++ exception crosses a public function of the system except Break.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {

// Generic error codes (GENCODE).
enum GenCode : int {
  kGenArg = 1,
  kGenBound = 2,
  kGenStrOverflow = 3,
  kGenNumOverflow = 4,
  kGenZeroDiv = 5,
  kGenNumErr = 6,
  kGenSyntax = 7,
  kGenComplex = 8,
  kGenMem = 11,
  kGenNoFunc = 12,
  kGenNoMethod = 13,
  kGenNoVar = 14,
  kGenNoAlias = 15,
  kGenNoVarMethod = 16,
  kGenBadAlias = 17,
  kGenDupAlias = 18,
  kGenCreate = 20,
  kGenOpen = 21,
  kGenClose = 22,
  kGenRead = 23,
  kGenWrite = 24,
  kGenPrint = 25,
  kGenUnsupported = 30,
  kGenLimit = 31,
  kGenCorruption = 32,
  kGenDataType = 33,
  kGenDataWidth = 34,
  kGenNoTable = 35,
  kGenNoOrder = 36,
  kGenShared = 37,
  kGenUnlocked = 38,
  kGenReadOnly = 39,
  kGenAppendLock = 40,
  kGenLock = 41,
};

enum Severity : int { kSevWarning = 1, kSevError = 2, kSevCatastrophic = 3 };

struct Error {
  int gencode = 0;
  int oscode = 0;
  std::string subsystem = "BASE";
  int subcode = 0;
  std::string description;
  std::string filename;
  std::string operation;
  int severity = kSevError;
  std::vector<Value> args;  // empty when the operation had none to report
  bool has_args = false;
  bool can_retry = false;
  bool can_default = false;
  bool can_substitute = false;
  int tries = 0;
};

struct ErrorAnswer {
  enum Kind { kDefault, kRetry, kSubstitute } kind = kDefault;
  Value value;  // the result, for kSubstitute
};

using ErrorHandler = std::function<ErrorAnswer(Error&)>;

// Hands the error to the installed handler and returns its answer. Without a handler installed,
// the default one prints the description to stderr and ends the process with exit code 1.
ErrorAnswer RaiseError(Error& error);

// Raises `error` with `args` as its arguments (has_args) and lets the handler substitute a result
// (can_substitute); returns the substitute, or NIL when the handler answers otherwise.
Value RaiseSubstitutable(Error& error, std::vector<Value> args);

// Installs `handler` and returns the previous one (an empty function for the default).
ErrorHandler SetErrorHandler(ErrorHandler handler);

// BREAK: unwinds to the nearest recovery point (Recover) with a value. It is thrown by BREAK()
// and by C++ code that leaves a protected section; CallFrame, PrivateScope and the evaluator's
// area selection unwind with it.
struct Break {
  Value value;
};

// BEGIN SEQUENCE ... RECOVER USING x ... END: runs `body`; returns the BREAK value when the body
// broke out, std::nullopt when it ran to its end.
template <class F>
std::optional<Value> Recover(F&& body) {
  try {
    body();
  } catch (Break& b) {
    return std::move(b.value);
  }
  return std::nullopt;
}

// The exit code the program ends with (ERRORLEVEL()); 0 until set.
int ErrorLevel();
void SetErrorLevel(int code);

// The network-error flag of the last table operation (NETERR()).
bool NetErr();
void SetNetErr(bool on);

}  // namespace xb
