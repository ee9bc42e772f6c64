// Table opening: every table of the system is opened through LNETUSE, which turns a failed open
// into one Spanish message chosen by the code the error handler stored (NERRORCODE) and clears
// that code again. The error handler's side is error_contract.h: for the usual open failures it
// raises NETERR, stores the operating-system code and lets the open return false.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// The table engine's index extension (".cdx": compound indexes).
std::string_view IndexExtension();

// The index file of a table: the table's folder and name (without extension) with
// IndexExtension() ("C:\DATA\Empresa.dbf" gives "C:\DATA\Empresa.cdx").
std::string IndexFileOf(std::string_view table_file);

// Whether the file of the Windows path exists (a folder does not count).
bool WindowsFileExists(std::string_view windows_path);

// _DBUSEAREA(lNewArea, cDriver, cFile, cAlias, lShared, lReadOnly): opens the table with the
// runtime's open, as driver the first three letters of the default driver's name ("ADS"); the
// driver argument is ignored. An empty alias lets the runtime derive it from the file name.
// Failures go through the error handler. Returns whether the table is open (the registered
// function returns nil, as the system's does).
bool _DBUSEAREA(bool new_area, std::string_view file, std::string_view alias, bool shared,
                bool read_only);

// Shows the message of LNETUSE for the open-error code `code` of `file` (MSGSTOP for 2, 3 and
// 4; MSGALERT for 5 and 32); any other code shows nothing and waits one second (SEGUNDOS(1)).
// The texts name the table by its file name (first letter upper case, the rest lower case, cut
// at the first dot) and its folder in upper case with the trailing backslash. `failed_file` is the
// file the failure concerns as the error named it (OpenErrorFile()): when it is the table's
// index or memo file, the message names that file (".cdx", ".fpt") instead of the ".dbf"; and
// code 5 on a file that is read-only says so, instead of asking for exclusive access.
void ShowOpenError(std::string_view file, int code, std::string_view failed_file = {});

// LNETUSE(cFile, lExclusive = .F., nSeconds = 1, cAlias, l5 = .T., l6 = .F., lNewArea = .T.,
//         nOrder = 1): opens the table (".dbf" added when the name has no extension) shared
// unless lExclusive, read-write, in a new free area unless lNewArea is false, under cAlias or
// the name the runtime derives from the file. The fifth and sixth flags are accepted by the
// registered function and do nothing (the C++ function leaves them out). Exactly one attempt:
// nSeconds only has to be 0 or more (a negative one returns false without trying).
// True: the table is open, its area selected, and in order nOrder (a number or a tag name) when
// the table has an index file. False: nothing is open; the message for the stored code was shown
// (ShowOpenError) and the stored code is 0 again.
bool LNETUSE(std::string_view file, bool exclusive = false, double seconds = 1,
             std::string_view alias = {}, bool new_area = true, const Value& order = Value::Int(1));

// Registers LNETUSE and _DBUSEAREA.
void RegisterTableOpenFunctions(FunctionTable& table);

}  // namespace xb::framework
