// The program's side of the link with the management panel, a separate program of the user that
// sends e-mail, opens addresses and documents and runs programs on the program's behalf and may
// order it to close. The link finds the panel's window (through the window system's message port,
// platform/gui/message_port.h), remembers the window that receives the panel's answers, writes
// the fixed-layout records that go to the panel in synchronous WM_COPYDATA messages, reads the
// panel's answers and hands the records that the program's windows receive to the spools and the
// close order.
//
// Records: every integer is 32-bit little-endian; a text field holds the text and a zero byte when
// the text is shorter than the field, or fills the field without one. A text longer than its
// field is never cut: the request is refused with a message and nothing is sent. Layouts (offset
// size content):
//   1001 e-mail, 3596 bytes: 0 4 id; 4 256 To; 260 256 Cc; 516 256 Bcc (each empty or exactly 256
//        characters, blank-padded); 772 256 subject; 1028 512 text; 1540 2048 attachments
//        (ARRAY2XML); 3588 4 show-dialog flag; 3592 4 reply window.
//   1002 web address, 516 bytes: 0 512 address; 512 4 flag.
//   1003 program run, 1036 bytes: 0 4 id; 4 256 program; 260 512 parameters (QZCC_ESCAPE);
//        772 256 working folder; 1028 4 wait flag; 1032 4 progress flag.
//   1004 document, 516 bytes: 0 4 tick count; 4 512 path.
//   1011 announce, 8 bytes: 0 process id; 4 reply window.     1013 closed, 4 bytes: process id.
//   Replies from the panel (1001, 1003), 8 bytes: 0 the request's id; 4 the result.
//
// Records are taken only from the panel: from a process of the user (the port checks it) whose
// sending window is the panel's window; a record from any other window, a close order too, is
// ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gui/message_ids.h"
#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb::framework {

class TQZSpoolMsg;
class TQZExec32;

inline constexpr int QZCC_MSG_SENDEMAIL = 1001;
inline constexpr int QZCC_MSG_WEBEXPLORE = 1002;
inline constexpr int QZCC_MSG_EXECINSTANCE = 1003;
inline constexpr int QZCC_MSG_REGEXEC = 1004;
inline constexpr int QZCC_MSG_SENDHWND = 1011;
inline constexpr int QZCC_MSG_CLOSEAPP = 1012;
inline constexpr int QZCC_MSG_APPCLOSED = 1013;

inline constexpr size_t kMailRecordSize = 3596;
inline constexpr size_t kWebRecordSize = 516;
inline constexpr size_t kExecRecordSize = 1036;
inline constexpr size_t kDocumentRecordSize = 516;
// The close order's countdown ticks.
inline constexpr uint32_t kCloseOrderTickMillis = 999;

// The panel's main window.
inline constexpr const char* kPanelClass = "TfrmQZPanelDeGestion";
std::string_view PanelTitle();  // "QZ Panel de Gestión"
// QZCCWEBBROWSE's default address: the maker's web site.
inline constexpr const char* kMakerWebSite = "https://www.ledgora.es";

// The panel window: with a value, stores it. Without one, while none (or 0) is stored, looks the
// panel up (opening this process's message port first) and stores what it finds, so a panel
// started later is found by the next call. Returns the stored value.
gui::Hwnd QZCCHWND(std::optional<gui::Hwnd> store = std::nullopt);
// FindWindowA(cClass, cTitle) through the kit's library call on "User32.dll": the handle (0 for
// none), or nil after the alert "Error code: N loading User32.dll" when the library cannot be
// loaded.
Value QZFINDWINDOW(std::string_view class_name, std::string_view title);
// The window that receives the panel's answers: with a value, stores it; without one, while none
// (or 0) is stored, takes the host's main window (OWND()) when there is one.
gui::Hwnd APPHWND(std::optional<gui::Hwnd> store = std::nullopt);

// The host's start of the link: both spools, APPHWND(main window), QZCC_SENDHWND(.T.).
void INITQZCC();
void INITMAILSYSTEM();
std::shared_ptr<TQZSpoolMsg> OMAILSPOOL();
void ENDMAILSYSTEM();
void INITEXECSYSTEM();
std::shared_ptr<TQZExec32> OEXECSPOOL();
void ENDEXECSYSTEM();

// Requests to the panel.
void QZCCWEBBROWSE(std::string_view url = kMakerWebSite, bool flag = false);
void QZCCREGTYPE(std::string_view file = "");
// The announce needs the process id that a hosting product registers; there is none here: false,
// nothing sent (with `reset`, the reply window is forgotten first).
bool QZCC_SENDHWND(bool reset = false);
void QZCC_APPCLOSED();

// The record writers: each refuses a text longer than its field (a message says which and
// nothing is sent), tells the user when there is no panel (hPanel 0) or it does not answer (the
// panel handle is then forgotten, so the next request looks again), and otherwise sends the
// record with the reply window as wParam. True when the panel took the record. The announce and
// the closed notice are no user's request: they fail without a word.
bool SENDEMAIL(uint32_t id, std::string_view to, std::string_view cc, std::string_view bcc,
               std::string_view subject, std::string_view text, std::string_view files,
               int show_dialog, gui::Hwnd reply, gui::Hwnd panel);
bool WEBEXPLORE(std::string_view url, int flag, gui::Hwnd panel, gui::Hwnd reply);
bool EXECINSTANCE(uint32_t id, std::string_view path, std::string_view params,
                  std::string_view folder, int wait, int show_progress, int code, gui::Hwnd panel,
                  gui::Hwnd reply);
bool REGEXEC(std::string_view file, gui::Hwnd panel, gui::Hwnd reply);
bool SENDHWND(int process_id, gui::Hwnd hwnd, gui::Hwnd panel, gui::Hwnd reply);
bool NOTIFYAPPCLOSED(int process_id, gui::Hwnd panel, gui::Hwnd reply);

// The message shown when a text does not fit its field (`what` names it: "El asunto").
std::string TooLongMessage(std::string_view what, size_t length, size_t room);
// Shows that message and answers false when `text` is longer than `room`; else true.
bool FitsField(std::string_view what, std::string_view text, size_t room);
// Tells the user that there is no panel: `what` was not sent ("El mensaje").
void TellNoPanel(std::string_view what);

// Reading what comes in: the record's code, and the reply pair {id, result} ({0, 0} unless the
// record is exactly 8 bytes).
int QZGETMSG(gui::LParam record);
std::pair<int64_t, int64_t> MREADINFO(gui::LParam record);
int HB_GETPROCID();

// The close order: the countdown dialog, then the host's main window is ended.
void QZCC_CLOSEAPP();

// The spools' ids: the tick count (low 32 bits), made unique: never 0, above the last one given
// unless the count wrapped, and not held by a request still listed (`taken`).
uint32_t NextRequestId(uint32_t last, uint64_t tick, const std::function<bool(uint32_t)>& taken);

void RegisterPanelLinkFunctions(FunctionTable& table);
// Installs the incoming dispatch of every TWindow and TDialog (ui/window's control-centre link).
void InstallPanelLink();

// The module "services" (needs "window layer", "framework data dialogs", "tools").
Module ServicesModule();

}  // namespace xb::framework
