// The test and inspection tool's entry point, SCRIPT, which every window and dialog runs when it
// receives the registered message "WM_SCRIP_TESTPARNER" with wParam 10000 (the module installs it
// as the window layer's script hook), and the window inspection report.
//
// SCRIPT's modes (the message's lParam):
//  1: the inspection page "info.htm" of the window: the window and every control inside it with
//     its class, texts, identifier, coordinates, items and pictures, written to the user's cache
//     folder of the program ($XDG_CACHE_HOME/ledgora, else ~/.cache/ledgora; an earlier page is
//     replaced) and opened with the desktop's opener. Window texts are written as text, never as
//     markup (& < > " and characters beyond ASCII as references).
//  3: the window's script (test_partner.h) to the clipboard, then "Script enviado al
//     portapapeles". Where the clipboard reaches no desktop (off-screen, terminal) the message
//     says that it stays in the program's own clipboard.
//  4: the script written to the store path (SETPATHSTORE) as <title>.src, "Noname.src" for a
//     window without title; "/", "\" and ":" of the title become "_", so the file stays in the
//     store folder.
//  any other: the script editor, which the editor's module registers by name as SCRIPTEDITOR
//     (called with the TTestPartner); without it a message says the editor is missing.
#pragma once

#include <string>

#include "platform/gui/message_ids.h"
#include "platform/xbase/program.h"
#include "platform/xbase/value.h"
#include "tools/html_page.h"

namespace xb::ui {
class TWindow;
}

namespace xb::tools {

inline constexpr int kScriptInspect = 1;
inline constexpr int kScriptToClipboard = 3;
inline constexpr int kScriptToFile = 4;
// The function the script editor registers: SCRIPTEDITOR(oTestPartner).
inline constexpr const char* kScriptEditorFunction = "SCRIPTEDITOR";

// SCRIPT(nFirst, nSecond, oWnd, nMode): the first two are not read.
void SCRIPT(ui::TWindow& window, int mode);

// The folder of the inspection page (a Linux path): the user's cache folder of the program, else
// a new private folder in the temporary folder.
std::string InspectionPageFolder();
// Writes the inspection page of `window` to `windows_path`; false when it could not be written.
bool WriteInspectionPage(ui::TWindow& window, const std::string& windows_path);
// Writes the script of `window` into the store folder; the Windows path written, "" on failure.
std::string WriteScriptFile(ui::TWindow& window);

// The rows of `object` and, recursively, of its controls.
void FWVERINFO(Object& object, THtml& html);

// SCRIPT, FWVERINFO, its row writers NID, NCOORDS, CTITLE, CTOOLTIP, AITEMS (o, oHtml) and
// RECORREMENU (oMenu, oHtml, nLevel), NPAGINA and the test-partner functions by name; installs SCRIPT as the
// window layer's script hook. Module "test tool", after the window layer.
Module TestToolModule();

}  // namespace xb::tools
