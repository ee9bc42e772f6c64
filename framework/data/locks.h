// The lock retry helpers every record and table lock of the framework goes through, and the
// busy wait they use. Waits and ticks go through the process clock (platform/os/clock.h), so
// tests drive them with a ManualClock instead of sleeping.
//
// Retries are spaced 0.5 seconds. A seconds argument of 0 means "keep trying until it works";
// a positive one allows that many seconds of retries. Locks in exclusive use always succeed
// (the table engine holds nothing then).
#pragma once

#include <functional>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::db {
class WorkArea;
}

namespace xb::framework {

// "Dispatch pending window messages": LNETRECLOCK lets the windows paint and answer between its
// attempts. The window layer above installs the real dispatch at start-up; until then (and in a
// program without windows) nothing happens.
using PendingMessagesHook = std::function<void()>;
// Installs `hook` and returns the previous one; an empty function restores the default.
PendingMessagesHook SetPendingMessagesHook(PendingMessagesHook hook);
void ProcessPendingMessages();

// SEGUNDOS(n): waits until n x 1000 milliseconds of the clock's tick count have passed since the
// call (fractions allowed; nothing for n <= 0). Dispatches no window messages.
void SEGUNDOS(double seconds);

// LNETRECLOCK([nSeconds = 1]): locks the current record of the current work area (RLOCK: the
// area's other locks are released). Tries at once; then, while time is left (for ever with 0):
// tries, dispatches pending window messages, waits 0.5 s. When the time is used up it shows
// MSGALERT "El registro que se intenta procesar está bloqueado" / "Acceso denegado" and returns
// false. With the default second: three attempts and the message after about one second.
// Without a table in the current area it raises "Workarea not in use" and returns false.
bool LNETRECLOCK(double seconds = 1);

// FILLOCK(nSeconds): locks the whole table of the current work area. Tries at once; then, while
// time is left (for ever with 0): waits 0.5 s and tries again. Dispatches no messages. Failure
// shows MSGALERT "El fichero que se intenta procesar está bloqueado" / "Acceso denegado".
// The registered FILLOCK raises an argument error when called without its argument.
bool FILLOCK(double seconds);

// LNETRECADD([nSeconds = 1]): appends a blank record to the current work area and locks it (the
// area moves to it). Success is judged by NETERR after the append (the error handler raises it
// when the append lock is refused elsewhere). On failure, while time is left (for ever with 0):
// appends again, waits 0.5 s. Returns false silently when the time is used up.
bool LNETRECADD(double seconds = 1);
// LNETRECADD on `area`; with `keep_other_locks` the area's other record locks stay (DBAPPEND(.F.)),
// so that a caller may hold several rows it appended and locked.
bool AppendLockedRecord(db::WorkArea& area, double seconds = 1, bool keep_other_locks = false);

// Registers SEGUNDOS, LNETRECLOCK, FILLOCK and LNETRECADD.
void RegisterLockFunctions(FunctionTable& table);

}  // namespace xb::framework
