// Small shared values of the session: the current company code, the last open-error code that
// the error handler stores for the table opener, and the once-only guard that keeps the logout
// and the company release from running inside each other.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// CEMPCODIGO([cCode]): stores a given code; returns the stored one (nil until one is stored).
Value CEMPCODIGO(const Value& code = {});

// QZ_LPRIMERO([lValue]): stores a given value; returns the stored one, true while unset.
Value QZ_LPRIMERO(const Value& value = {});

// NERRORCODE([nCode]): stores a given code; returns the stored one (nil until one is stored).
// The error handler stores the operating-system code of a failed table open or create (2 file
// not found, 3 folder missing, 4 too many open files, 5 and 32 access denied); the table opener
// reads it to choose its message and then stores 0. Storing 0 also sets QZ_LPRIMERO back to true.
Value NERRORCODE(const Value& code = {});

// What the error handler stores for a failed open or create: the code, as NERRORCODE(code), and
// the file the failure concerns as the error names it (the table, or the index or memo file it
// could not open), which OpenErrorFile() returns until the next code is stored.
void StoreOpenError(int code, std::string_view file);
const std::string& OpenErrorFile();

// Registers CEMPCODIGO, QZ_LPRIMERO and NERRORCODE.
void RegisterSessionFunctions(FunctionTable& table);

}  // namespace xb::framework
