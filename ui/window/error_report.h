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
#include "platform/xbase/value.h"

namespace xb::ui {

// The name of the report file the handler writes.
inline constexpr const char* kErrorReportFile = "Error.log";

// ERRORMESSAGE(oError): the one-line description of an error: "Error " (SEVERITY above 1) or
// "Atención" when OSCODE is 0, else "(Error DOS <OSCODE>) "; then SUBSYSTEM (an empty one as
// it is), "/" + SUBCODE, " " + DESCRIPTION, and ": " + FILENAME or else ": " + OPERATION when
// either is not empty. Windows-1252.
std::string ERRORMESSAGE(const Error& error);

// CGETINFO(xValue): the value column of the report's variables: a text in double quotes, an object
// as "Clase: " + its class name, an array as "Longitud: " + its length in four characters,
// anything else as CVALTOCHAR gives it.
std::string CGETINFO(const Value& value);

// INFOVERSION(): the report's version section, from the {field, value} pairs that the login keeps
// (ASPVERSION(), read by name); "" when there is no list.
std::string INFOVERSION();

struct ErrorReportHead {
  std::string text;                      // sections 1 to 6, each line ended by CR LF
  std::vector<std::string> stack_lines;  // section 5's call lines without line ends
};

// Sections 1 to 6 for `error`, with the call stack and windows as they are now.
ErrorReportHead ComposeErrorReportHead(const Error& error);
// Sections 7 to 11, with the call stack and work areas as they are now.
std::string ComposeErrorReportTail();

// Writes `head + tail` and the byte 0x1A as the report "Error.log", every secret masked first
// (platform/os/secrets.h), in the first of these places that takes it:
//   1. the current folder (after start-up the program's folder), replacing an earlier report of
//      that name in any case;
//   2. the user's state folder of the program (UserStateFolder, made when missing), for a program
//      folder that is read-only, as a normal installation's is;
//   3. a new folder of the temporary folder that only the user may enter ("ledgora-XXXXXX").
// Each write replaces the file atomically: a place that fails keeps its earlier report whole and
// no temporary file. Returns the Linux path written, "" when no place took it; either way this
// run's report is then the one ErrorReportPath gives.
std::string WriteErrorReport(const std::string& head, const std::string& tail);

// The report the error dialog's viewer shows and its mail attaches: the one this run wrote; when
// this run wrote none yet, the newest "Error.log" (any case) of the current folder, the
// executable's folder and the user's state folder. "" when there is none (or this run's write
// failed everywhere).
std::string ErrorReportPath();

// The line that tells the user where this run's report is (Windows-1252): "El informe del error
// está en " + its path, or "No se ha podido guardar el informe del error." when no place took it;
// "" when this run has written no report.
std::string ErrorReportLocationLine();

// The executable's file name without folder, first character unchanged, the rest lower case.
std::string ExecutableDisplayName();

// The name of the program's folder under the user's state and temporary folders.
inline constexpr const char* kReportProgramName = "ledgora";

}  // namespace xb::ui
