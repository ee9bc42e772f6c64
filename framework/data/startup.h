// The start-up procedure ARRANQUE and the framework's settings record behind its accessors.
//
// ARRANQUE fixes the runtime environment (SET options, date format, epoch, current folder,
// working date, file-handle budget) and fills the settings, which the rest of the framework reads
// through the accessors below. Every setting starts unset (nil) until ARRANQUE runs; ARRANQUE may
// run again, and then resets the paths, the edition flags and the output destinations.
//
// The accessors take and return Values as the system's stored expressions do: a get/set accessor
// called with nil returns the current value, with any other value stores it and returns it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// The handles ARRANQUE asks for.
inline constexpr int kWantedFileHandles = 2000;

// ARRANQUE([cStartPath], [lNetwork], [lKudrel]): in this order: asks for 2000 file handles;
// resets the settings; defaults the start path to "\" + the current folder without drive + "\"
// (".\" at the root of a drive); makes the executable's folder the current folder; hands the
// granted handle count to NHANDLERS; drops one backslash from a start path that ends in two;
// stores the start path and an empty branch-office path; sets the working date to today; sets
// CONFIRM OFF, DATEFORMAT "dd-mm-yy" ("dd-mm-yyyy" under SET CENTURY), DELETED ON, ESCAPE ON,
// EXCLUSIVE ON, INTENSITY ON, SCOREBOARD OFF, WRAP ON, EPOCH 1920; makes the hand cursor; stores
// the network (top-edition) and basic-edition flags; recomputes the output destinations.
// Reports nothing: a failed folder change leaves the current folder as it was. Returns false.
Value ARRANQUE(const Value& start_path = {}, const Value& network = {}, const Value& kudrel = {});

// Get/set accessors.
Value CPATHSTART(const Value& value = {});          // folder of the framework's shared tables
Value CPATHEXE(const Value& value = {});            // executable path ("" after ARRANQUE)
Value CPATHINFORME(const Value& value = {});        // folder of the report tables ("" after it)
Value CPATHDBFDELEGACION(const Value& value = {});  // branch-office data path
// LNETWORK and LTOVARO read and write one setting: the network flag is the top-edition flag.
Value LNETWORK(const Value& value = {});
Value LTOVARO(const Value& value = {});
Value LKUDREL(const Value& value = {});             // basic-edition flag

// Getters.
Value OHAND();            // the hand cursor made by ARRANQUE (nil without a cursor loader)
Value LDEST_PANTALLA();   // reports may go to the screen
Value LDEST_IMPRESORA();  // ... to the printer
Value LDEST_FICHERO();    // ... to a file
Value LDEST_HTML();       // ... to HTML
Value LDEST_EXCEL();      // ... to a spreadsheet: only in the top edition

// Sets the five output destinations to true, then the spreadsheet one to false unless LTOVARO().
void UPDATEPRINTINGOPTIONS();

// The framework's dialog font: face of the default GUI font, width 0, height of the default GUI
// font (a negative LOGFONT height). A bold variant uses NFONTHSIZE() - 2.
std::string CFONTNAME();
int NFONTVSIZE();
int NFONTHSIZE();

// OCURSORHAND(controls, [lRemove]): gives every control whose class is TBTNBMP or TBUTTON (one
// object, or each element of an array) the hand cursor, or no cursor when lRemove; anything else
// is ignored. Returns true.
bool OCURSORHAND(const Value& controls, bool remove = false);

// GETCURRENTDIRECTORY(nLength, @cBuffer): the current folder as GetCurrentDirectoryA gives it
// ("C:\PROG", "C:\" at a drive's root). When it fits in nLength characters with its terminator,
// it is written at the start of the buffer followed by a NUL (the rest of the buffer stays) and
// the result is its length; otherwise the buffer is untouched and the result is the length needed
// (terminator included). 0 when the folder cannot be read.
int GETCURRENTDIRECTORY(int length, std::string& buffer);
// SETCURRENTDIRECTORY(cFolder): makes the Windows folder the current one; 1 on success, 0 when
// the folder does not exist or cannot be entered.
int SETCURRENTDIRECTORY(std::string_view folder);

// GETPATHSHORT(cPath): PATHCORTO of the path, blanks trimmed.
std::string GETPATHSHORT(std::string_view path);

// MSGDEBUG([cText], [cTitle]): MSGINFO with the text and the title, each "." when not given.
void MSGDEBUG(const Value& text = {}, const Value& title = {});

// Always true.
bool LCONTROLQZ();

// Makes the cursor object of a cursor resource ("HAND"). The kit installs it; until then no
// cursor is made and OHAND() answers nil.
using CursorLoader = std::function<Value(std::string_view resource_name)>;
CursorLoader SetCursorLoader(CursorLoader loader);

// Registers every public function of this file under its name.
void RegisterStartupFunctions(FunctionTable& table);

}  // namespace xb::framework
