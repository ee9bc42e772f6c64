// The self-check: a dialog that describes the machine the program runs on (operating system,
// processor, screen, drives, memory, environment) and can print the same as a report, start the
// system-configuration editor or open its help. The facts come from the probes of
// framework/data/system_probes.h; environment values whose names look secret come masked.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/text.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// What the dialog shows and the report prints: the thirteen values in their order (values[0] is
// value 1, the Windows version), the drive lines and the environment strings.
struct SelfCheckFacts {
  std::vector<std::string> values;
  std::vector<std::string> drives;
  std::vector<std::string> environment;
};

// The processor name of a CPUTYPE number: "8086", "80286", "80386", "80486", "Pentium", else
// "Desconocido".
std::string ProcessorName(int cpu);
// Gathers the facts. `screen_width`, `screen_height` and `color_bits` describe the desktop.
SelfCheckFacts GatherSelfCheckFacts(int screen_width, int screen_height, int color_bits);
// `number` formatted by an "@E" picture of thousands groups ("@E 99,999,999"), with as many more
// groups as it needs to fit (a figure never comes out as asterisks).
std::string FormatThousands(double number, std::string_view picture);

// AUTOCHECK(): the dialog (template 20007, owned by the main window, help topic 999000002).
// False when the user may not use the option "Autoch" (LCHKMENU refuses, or CACCESOMENU answers
// "0"; both asked by name when the menus module is there); otherwise nil once it is closed.
Value AUTOCHECK();

// One line of the printed self-check.
struct SelfCheckLine {
  std::string text;
  bool bold = false;
};
// The lines the report prints, in order.
std::vector<SelfCheckLine> SelfCheckReportLines(const SelfCheckFacts& facts);

// IMPRIMIRCONF(aEnv, aDrives, aValues, oDlg): writes the lines into the table "AutoC" + user
// code + ".Dbf" of the start folder (fields Texto C(80), lNegrita L), opened exclusive as
// "Autochk" (LNETUSE tells the user when it cannot be), asks the destination
// (listing_destination.h: TI_SELDESTINO by name, else the framework's own dialog) and, when
// confirmed, prints it through the installed report hook; the table is closed and erased
// afterwards. A table that cannot be created is told with LNETUSE's message for the code the
// error handler stored, and that code is cleared. A user code holding a path separator or ".."
// writes nothing.
void IMPRIMIRCONF(const SelfCheckFacts& facts, const Value& dialog = {});

// LAUTOGRABA(cText, lBold, cAlias): appends one line to the report table open as cAlias.
void LAUTOGRABA(std::string_view text, bool bold, std::string_view alias);

// What the report is asked to print.
struct SelfCheckReport {
  std::string title = std::string(" Informe de la configuración del sistema"_w);
  std::string name = "Autochequeo";
  bool preview = false;
  std::string file;       // cFileDst
  std::string alias;      // the open table holding the lines (Texto, lNegrita)
  Value owner;            // the self-check dialog (the preview's owner)
};
// Prints the report; the report module installs it. Until one is installed, the kit's report
// engine prints it: as text into the destination file, or on the machine's printer (a PDF in its
// port folder), or in a preview of the printer's pages; a machine without a printer, a file that
// cannot be written and a failed print are told with a message (nothing pretends to have
// printed).
using SelfCheckReportHook = std::function<void(const SelfCheckReport&)>;
SelfCheckReportHook SetSelfCheckReportHook(SelfCheckReportHook hook);

// The system-configuration editor the SysEdit button starts: the Linux path of the program and
// its arguments. Started directly (never through a shell) when it names an existing file by an
// absolute path; otherwise the user is told. Default: "SysEdit.exe" in the Windows folder or its
// SYSTEM32 / SYSTEM subfolder, without arguments.
struct ConfigEditor {
  std::string path;
  std::vector<std::string> args;
};
using ConfigEditorLocator = std::function<ConfigEditor()>;
ConfigEditorLocator SetConfigEditorLocator(ConfigEditorLocator locator);
// Starts the editor, which then runs beside the program for as long as the program does; false
// (the user told) when it cannot be started.
bool StartConfigEditor();

// Registers AUTOCHECK, IMPRIMIRCONF and LAUTOGRABA.
void RegisterSelfCheckFunctions(FunctionTable& table);

}  // namespace xb::framework
