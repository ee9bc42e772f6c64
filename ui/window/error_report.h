// The error report "Error.log": plain Windows-1252 text, lines ended by CR LF, followed by one
// end-of-file byte 0x1A. Its sections, in order:
//   1 "Aplicacion"            the executable, its size and date, the handle count, the moment
//   2 "Información sobre la versión."  the version table's pairs (INFOVERSION; may be absent)
//   3 " Descripción del error: "       ERRORMESSAGE
//   4 " Args:"                the failed operation's arguments, when it had some
//   5 "Secuencia de llamadas" the call levels, innermost first (at most 72)
//   6 "Sistema"               processor, memory, system version and the top-level window titles
//   7 "Variables en uso"      the parameters of each call level (CGETINFO)
//   8 "RDDs Enlazados"        the registered table drivers
//   9 "Bases de datos en uso" every open work area, its position and orders ("=> " marks the
//                             current area and order) and its relations
//  10 "Clases en uso :"
//  11 "Análisis de memoria"   static and dynamic memory figures
// The head (1 to 6) is composed before the error is classified (the description keeps the
// OSCODE as raised); the tail (7 to 11) only for a fatal error.
#pragma once

#include <string>
#include <vector>

#include "platform/xbase/error.h"

namespace xb::ui {

struct ErrorReportHead {
  std::string text;                      // sections 1 to 6, each line ended by CR LF
  std::vector<std::string> stack_lines;  // section 5's call lines without line ends
};

// Sections 1 to 6 for `error`, with the call stack and windows as they are now.
ErrorReportHead ComposeErrorReportHead(const Error& error);
// Sections 7 to 11, with the call stack and work areas as they are now.
std::string ComposeErrorReportTail();

// Writes `head + tail` and the byte 0x1A as "Error.log" in the current folder, replacing an
// earlier report atomically (an existing file of that name in any case is the one replaced).
// Every secret (platform/os/secrets.h) is masked first. Returns false when it could not be
// written; nothing is reported.
bool WriteErrorReport(const std::string& head, const std::string& tail);

}  // namespace xb::ui
