/*
 * Keeps per-context driver state (the registered names, the default name and the engine's last
 * error) and turns a failed table operation into the Error record handed to the error handler. All
 * state lives in one Drivers value reached through TheDrivers, so each runtime context has its
 * own. RaiseTableError first picks the generic code from the Status kind, then TableError fills
 * the record from KindOf's subcode and description. RaiseBaseError builds a BASE error that names
 * no file. Names are stored upper case, and lookups upper-case their argument, so matching ignores
 * case.
 */
#include "platform/db/db_errors.h"

#include <algorithm>

#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::db {
namespace {

// Its member defaults are the start-up state; ResetDrivers restores them by assigning a fresh
// Drivers.
struct Drivers {
  std::vector<std::string> names{"DBF", "DBFNTX"};
  std::string default_name = "DBFNTX";
  int last_error = 0;  // LastEngineError()
};
constinit ContextSlot<Drivers> kDrivers("table drivers");

Drivers& TheDrivers() { return CurrentContext().Get(kDrivers); }

// Subcodes and descriptions of the driver errors, as the runtime's drivers number them.
struct Kind {
  int subcode;
  const char* description;
};

// Any generic code not listed falls to subcode 1000, "Table operation failed".
Kind KindOf(int gencode) {
  switch (gencode) {
    case kGenOpen: return {1001, "Open error"};
    case kGenCreate: return {1004, "Create error"};
    case kGenRead: return {1010, "Read error"};
    case kGenWrite: return {1011, "Write error"};
    case kGenCorruption: return {1012, "Corruption detected"};
    case kGenDataType: return {1020, "Data type error"};
    case kGenDataWidth: return {1021, "Data width error"};
    case kGenUnlocked: return {1022, "Lock required"};
    case kGenShared: return {1023, "Exclusive required"};
    case kGenAppendLock: return {1024, "Append lock failed"};
    case kGenReadOnly: return {1025, "Write not allowed"};
    case kGenLock: return {1038, "Lock error"};
    case kGenClose: return {1005, "Close error"};
    default: return {1000, "Table operation failed"};
  }
}

}  // namespace

int LastEngineError() { return TheDrivers().last_error; }
void SetLastEngineError(int code) { TheDrivers().last_error = code; }

// Only these three codes map. For example, OS code 2 gives 5004, while 3 and 32 give 0.
int EngineErrorForOsCode(int os_code) {
  switch (os_code) {
    case 2: return kEngineFileNotFound;
    case 4: return kEngineTooManyFiles;
    case 5: return kEngineAccessDenied;
    // A missing folder keeps no engine code: the handler maps 5004 to 2, which would hide the
    // folder from the user's message. A sharing violation likewise stays 32.
    default: return kEngineOk;
  }
}

const std::string& DefaultDriver() { return TheDrivers().default_name; }

// The check comes before upper-casing and ignores case, so "dbf" succeeds and stores "DBF". An
// unknown name returns false and leaves the old default.
bool SetDefaultDriver(std::string_view name) {
  if (!IsDriverRegistered(name)) return false;
  TheDrivers().default_name = ToUpper(name);
  return true;
}

void RegisterDriver(std::string_view name) {
  // Empty names, and names already present in any case, are ignored, so the list never holds
  // duplicates.
  if (name.empty() || IsDriverRegistered(name)) return;
  TheDrivers().names.push_back(ToUpper(name));
}

bool IsDriverRegistered(std::string_view name) {
  const std::string upper = ToUpper(name);
  const auto& names = TheDrivers().names;
  return std::find(names.begin(), names.end(), upper) != names.end();
}

std::vector<std::string> RegisteredDrivers() { return TheDrivers().names; }

// Assigning a fresh Drivers would also clear last_error, so it is saved first and put back. Only
// the names and the default return to start-up.
void ResetDrivers() {
  const int last_error = TheDrivers().last_error;
  TheDrivers() = Drivers();
  TheDrivers().last_error = last_error;
}

Error TableError(int gencode, const Status& status, std::string_view driver,
                 std::string_view operation) {
  const Kind kind = KindOf(gencode);
  Error e;
  e.gencode = gencode;
  e.oscode = status.os_code();
  e.subsystem = std::string(driver);
  e.subcode = kind.subcode;
  e.description = kind.description;
  e.filename = status.file();
  e.operation = std::string(operation);
  e.severity = kSevError;
  e.can_default = true;
  // Only open, create and append-lock failures offer a retry.
  e.can_retry = gencode == kGenOpen || gencode == kGenCreate || gencode == kGenAppendLock;
  return e;
}

ErrorAnswer RaiseTableError(int gencode, const Status& status, std::string_view driver,
                            std::string_view operation) {
  int code = gencode;
  // The Status kind overrides the caller's code. For example, gencode kGenRead with a kCorrupt
  // status raises kGenCorruption, subcode 1012 "Corruption detected". Other kinds keep `gencode`.
  switch (status.code()) {
    case StatusCode::kCorrupt: code = kGenCorruption; break;
    case StatusCode::kDataWidth: code = kGenDataWidth; break;
    case StatusCode::kDataType: code = kGenDataType; break;
    case StatusCode::kNotExclusive: code = kGenShared; break;
    case StatusCode::kReadOnly: code = kGenReadOnly; break;
    default: break;
  }
  Error e = TableError(code, status, driver, operation);
  return RaiseError(e);
}

ErrorAnswer RaiseBaseError(int gencode, int subcode, std::string_view description,
                           std::string_view operation) {
  // It sets no OS code, file name or severity, so those keep the defaults of Error.
  Error e;
  e.gencode = gencode;
  e.subsystem = "BASE";
  e.subcode = subcode;
  e.description = std::string(description);
  e.operation = std::string(operation);
  e.can_default = true;
  return RaiseError(e);
}

}  // namespace xb::db
