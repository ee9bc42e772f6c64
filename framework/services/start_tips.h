// The "¿Sabías que...?" tips: one product tip at a time from a plain text file, with buttons for
// the previous and the next tip and a check box that says whether the tips appear when the program
// starts. The hosting product calls SABIASQUE at start-up; the help menu calls it on demand with
// the remembered file name and the force flag.
//
// The tips file (MsgHelp.sbq in the current folder unless another is named): Windows-1252 text,
// lines separated by CR LF. Line 1 begins with "1" (show the tips at start-up) or "0" (do not); the
// rest of line 1 is ignored and not kept when the file is rewritten. Every further line is one
// tip. The whole text is trimmed of surrounding white space before it is split, every line is
// trimmed, and a line longer than 500 characters is wrapped at blanks into several tips of at
// most 500 characters (a word longer than that is cut). The file is read from and written to the
// same name, the one the last SABIASQUE was given, and rewritten as a whole, atomically: a failed
// write leaves the old file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

inline constexpr const char* kTipsFile = "MsgHelp.sbq";
inline constexpr std::size_t kTipWidth = 500;

// The lines of a tips file's text (element 0 is the flag line), split as the header says.
std::vector<std::string> SplitTips(std::string_view text);

// SABIASQUE([nStart = 1], [cFile = "MsgHelp.sbq"], [lForce = .F.]): remembers cFile and reads it
// when no tips are loaded or the loaded ones came from another file. Without a tip: MSGSTOP
// "No hay datos para mostrar" titled "Error" and nil. Otherwise, when lForce, or when the
// show-at-start-up flag is on and nStart > 0, the dialog (template 20172) opens on the tip after
// line nStart (line 1 is the flag line; an nStart beyond the last line counts as 1) and, when it
// closes, saves the check box's state with _LACTUALIZAINTRO. True.
Value SABIASQUE(int start = 1, std::string_view file = kTipsFile, bool force = false);

// GETFILESBQ(): the file name the last SABIASQUE was given; nil before the first.
Value GETFILESBQ();

// MSGSBQ(cText): cText in the tips dialog, without the buttons for the previous and next tip and
// without the check box; the close button has the focus.
void MSGSBQ(std::string_view text);

// CBMPINTRO(cProduct): the dialog's picture, "BMPINTRO" for every product.
std::string CBMPINTRO(std::string_view product);

// LOADMSGS(): reads the tips file (the remembered name, else "MsgHelp.sbq") into the module's
// lines and sets the show-at-start-up flag from line 1. A missing or unreadable file leaves no
// lines.
void LOADMSGS();

// _CAMBIADATOS(lNext): moves to the next (or previous) tip, staying between the first tip and the
// last, and sets the open dialog's controls: "previous" enabled past the first tip, "next" before
// the last, the check box shown on the first tip only; on the last tip the focus goes to
// "previous", on the first to "next" (to the close button when there is only one tip). Nothing
// without a tip.
void _CAMBIADATOS(bool next);

// _LACTUALIZAINTRO(lShow): the flag := lShow; line 1 becomes "1" or "0" and every line, each
// followed by CR LF, replaces the tips file (the same name it was read from) in one atomic step.
// Loads the lines first when none are loaded. Without any line: MSGSTOP "No se encontraron
// mensajes" titled "Atención" and false. A file that cannot be written is reported (MSGSTOP, the
// file's name and the reason) and keeps its old contents: false. True once written.
bool _LACTUALIZAINTRO(bool show);

// The module's state as SABIASQUE sees it: the lines (element 0 the flag line), the flag and the
// line shown (1-based, 0 before any).
const std::vector<std::string>& TipLines();
bool TipsAtStartUp();
int CurrentTipLine();

// Registers SABIASQUE, GETFILESBQ, MSGSBQ, CBMPINTRO, LOADMSGS, _CAMBIADATOS and _LACTUALIZAINTRO.
void RegisterStartTipsFunctions(FunctionTable& table);

}  // namespace xb::framework
