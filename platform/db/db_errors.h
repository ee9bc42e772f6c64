// The table engine's side of runtime errors: the engine's last error code (ADSGETLASTERROR), the
// registered driver names (RDDNAME, RDDSETDEFAULT, RDDLIST), and the building of the Error record
// that a failed table operation hands to the installed error handler.
//
// The open-error contract with the error handler: a failed open or create raises GENCODE 21
// (kGenOpen) or 20 (kGenCreate) with OSCODE the Windows code (2 no file, 3 no folder, 4 too many
// open files, 5 access denied, 32 held by someone else), SUBSYSTEM the driver name, FILENAME the
// table and can_default set. The engine's last error is set beside it (5004 for 2, 7004 for 4,
// 7008 for 5) so the handler may read it; a lock refused by another holder leaves 7040.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/status.h"
#include "platform/xbase/error.h"

namespace xb::db {

// The engine's last error codes.
enum EngineError : int {
  kEngineOk = 0,
  kEngineFileNotFound = 5004,
  kEngineTooManyFiles = 7004,
  kEngineAccessDenied = 7008,
  kEngineLockedElsewhere = 7040,
};

// The last error of the engine's most recent call; every engine call resets it to 0 first.
int LastEngineError();
void SetLastEngineError(int code);

// The engine code that goes with an operating-system code of a failed open (0 for none).
int EngineErrorForOsCode(int os_code);

// Driver names. The runtime starts with "DBF" and "DBFNTX" registered and "DBFNTX" the default;
// RegisterDriver adds one (the same engine serves them all). Names are kept upper case.
const std::string& DefaultDriver();
// Makes `name` the default; false (and nothing changes) when it is not registered.
bool SetDefaultDriver(std::string_view name);
void RegisterDriver(std::string_view name);
bool IsDriverRegistered(std::string_view name);
std::vector<std::string> RegisteredDrivers();
// Back to the start-up state (tests).
void ResetDrivers();

// Builds the Error for a failed table operation. `gencode` is the generic code (kGenOpen,
// kGenCreate, kGenAppendLock, kGenRead, ...); the OS code, file and message come from `status`.
// SUBSYSTEM is `driver`; can_default is set.
Error TableError(int gencode, const Status& status, std::string_view driver,
                 std::string_view operation);

// Raises a failure of the table layer as the runtime error that fits its kind: an OS failure
// of an open or create as kGenOpen/kGenCreate (`gencode`), damage as kGenCorruption, a value that
// does not fit as kGenDataWidth or kGenDataType, anything else with `gencode`. Returns the
// handler's answer (the handler may also not return).
ErrorAnswer RaiseTableError(int gencode, const Status& status, std::string_view driver,
                            std::string_view operation);

// Raises an error of the BASE subsystem without a file (bad argument, no table in use, no such
// field).
ErrorAnswer RaiseBaseError(int gencode, int subcode, std::string_view description,
                           std::string_view operation);

}  // namespace xb::db
