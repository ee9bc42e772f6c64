// The error dialog and the e-mailed report. After the error handler has written "Error.log",
// INFOERRNEW tells the user that the program must close, lets them read the report ("haga
// click", a TSayRef link label) and offers to send it by e-mail: "Enviar por correo electrónico"
// asks for the recipient, subject and body (SHOWDATOSEMAIL) and the report goes as an attachment;
// "No enviar" leaves. A failed send shows its text and the dialog again, with what was typed.
// The report is the file the handler wrote (error_report.h): in the program's folder, or, where
// that folder is read-only, in the user's state folder or a private temporary one; a line under
// the buttons says where it is (or that it could not be written), and the viewer and the mail
// use that file.
//
// Mail. MAPISENDMAIL keeps its interface and result codes (0 sent, a mail error code, -1 when no
// mail service is available), with this system's mail service behind it (platform/os/mail.h),
// set in the settings file "Correo.ini" of the executable's folder, section [Correo]:
//   Salida=<folder>      the outbox: every message sent is also left there as a mail file
//                        (a Windows path of the system, or a Linux path)
//   Servidor=<url>       the SMTP server, "smtp://host:port" or "smtps://host:port"
//   Usuario=, Clave=     the server's user and password (sent only over an encrypted link)
//   Remitente=<address>  the sender (default: the user's name @ the machine's name)
//   InformesLedgo=, InformesGestion=, InformesPayro=   the support mailbox of each product
//                        family (CUENTAINFORMESERROR; empty unless set)
// With a server the message is sent there (and then copied into the outbox when there is one);
// with only an outbox it is left there for the machine's mail service; with neither the answer
// is -1, as without a mail library. The password and the user never reach a report or a mail:
// they are registered as secrets (platform/os/secrets.h), and every text that goes out (subject,
// body, attachments) is masked.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/error.h"
#include "platform/xbase/value.h"
#include "ui/window/say_ref.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

// --- Settings.
struct ErrorMailSettings {
  std::string outbox;           // Salida: empty when none
  std::string smtp_url;         // Servidor: empty when none
  std::string smtp_user;        // Usuario
  std::string smtp_password;    // Clave
  std::string from;             // Remitente: empty gives user@host
  std::string ledgo_mailbox;    // InformesLedgo
  std::string gestion_mailbox;  // InformesGestion
  std::string payro_mailbox;    // InformesPayro
};
// The settings now in force: those set by SetErrorMailSettings, else read from "Correo.ini" in
// the executable's folder (a missing file gives every setting empty). The password and user are
// registered as secrets.
ErrorMailSettings CurrentErrorMailSettings();
// Replaces the settings for the rest of the run (tests, a program that keeps them elsewhere);
// nullopt goes back to the settings file.
void SetErrorMailSettings(std::optional<ErrorMailSettings> settings);
// The settings file's name.
inline constexpr const char* kMailSettingsFile = "Correo.ini";

// --- The dialog and its parts.

// GETSECUREPATH(): the executable's folder as a Windows path with a trailing backslash.
std::string GETSECUREPATH();

// INFOERRNEW(oError, aStack): the error dialog (see the header comment); returns when the user
// is done. On the terminal display, where no dialog can be worked, a MSGSTOP tells the error, its
// innermost call and where the report is instead. Installed as the error handler's dialog by InstallErrorDialog.
void ShowErrorDialog(const Error& error, const std::vector<std::string>& stack_lines);
void InstallErrorDialog();

// SHOWDATOSEMAIL(cTo, cSubject, cBody): the send-data dialog "Datos de envío". Returns {recipient,
// subject, body} as edited, or an empty vector when cancelled (after MSGINFO("Operación
// cancelada", "Atención")).
std::vector<std::string> SHOWDATOSEMAIL(std::string to = std::string(100, ' '),
                                        std::string subject = std::string(500, ' '),
                                        std::string body = {});

// MOSTRARULTIMOERROR(): the last report (ErrorReportPath of error_report.h: this run's, else the
// newest of the program's), its first 15000 characters, blanks, tabs and line ends trimmed at the
// start, blanks at the end, read-only; an empty viewer when there is none.
void MOSTRARULTIMOERROR();
// The text MOSTRARULTIMOERROR shows.
std::string LastErrorReportText();

// NOTIFICACION(cText): the text (";" as line breaks) read-only under "Se notificará la siguiente
// información sobre el proceso:".
void NOTIFICACION(const std::string& text);

// PINTA2(hDC): paints the error dialog's banner: white, the icon "ledgoraw.ico" of the
// executable's folder when there is one, and the bold text "<name> ha detectado un problema...".
void PINTA2(gui::Dc& dc);

// LOGEND(): "" (sets a flag on its first call that nothing reads).
std::string LOGEND();

// --- Mail.

// MAPISENDMAIL(cSubject, cNote, cType, cDate, cConversation, lReceipt, lDialog, aOrigin,
// aRecipients, aFiles): one message. aOrigin {name, address}; aRecipients {{name, address}...}:
// the first is the addressee, the rest copies; a recipient without an address is sent to its
// name (the address the user typed); aFiles {{path}...}: the files attached, by Windows path
// (or by absolute Linux path, as the error report's may be). At most 20 recipients and 20 files
// of 16 MB in all. Results: 0 sent; 25 no recipient, 15 an address that is not one, 10 / 9 too
// many recipients / files, 11 a file missing, 12 a file that cannot be read, that is no plain
// file (a folder, a device, a pipe) or that takes the files past 16 MB, 14 the server refused
// the recipient, 3 it refused the user and password, 23 the server could not be reached, 4 the
// outbox disk full, 2 any other failure; -1 no mail service set.
struct MapiRecipient {
  std::string name, address;
};
int MAPISENDMAIL(const std::string& subject, const std::string& note, const std::string& type,
                 const std::string& date_received, bool receipt, bool dialog,
                 const std::optional<MapiRecipient>& origin,
                 const std::vector<MapiRecipient>& recipients,
                 const std::vector<std::string>& files);

// GETERRORMAPI(nCode): the Spanish text of a mail result code; "" for a code without one.
std::string GETERRORMAPI(int code);

// --- Helpers of the module.

// EMAILVALIDO(cAddress): true when empty or holding "@" and "."; otherwise MSGALERT("Dirección de
// correo no válida", "Atención") and false.
bool EMAILVALIDO(const std::string& address);
// __CPRODUCTO(): "LEDGO", "GESTION" or "PAYRO" by which family's executables are in the
// executable's folder (tested in that order); "" for none.
std::string __CPRODUCTO();
bool _LLEDGO();
bool _LGESTION();
bool _LPAYRO();
// CUENTAINFORMESERROR(): the support mailbox of the product family (settings).
std::string CUENTAINFORMESERROR();
// GETTASKS2(): the distinct titles of the top-level windows in window order (a title is left
// out when an earlier one begins with it).
std::vector<std::string> GETTASKS2();
// GETTOPWINDOW(hWnd): the first child in window order (0: the first top-level window).
gui::Hwnd GETTOPWINDOW(gui::Hwnd parent);
// LFN2SFNEX(cPath): the folder part through the last backslash (this system has no short
// names, so it stays as it is) and the file name; "" for an empty path.
std::string LFN2SFNEX(const std::string& path);
// FINDCHAR(cText, cSearch, n): the position (1-based) of the n-th occurrence, overlapping ones
// counted; 0 when there are fewer.
int FINDCHAR(const std::string& text, const std::string& search, int n);
// _AINFO(): {product name, edition, year and release}: three empty texts.
std::vector<std::string> _AINFO();
// CREATEGUID(): a new random GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string CREATEGUID();
// MAPISENDDOCUMENTS(...): the mail client's own send window with documents; this system has no
// such client: -1.
int MAPISENDDOCUMENTS();
// E(cText) and D(cText): the additive text cipher and its inverse (byte codes modulo 256).
std::string E(const std::string& text);
std::string D(const std::string& text);

// Registers the functions of this module and TSAYREF.
void RegisterErrorDialogFunctions(FunctionTable& table);

}  // namespace xb::ui
