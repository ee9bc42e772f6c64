// The login: LIDENTIFICA prepares the users tables, shows the login dialog (the product line, the
// users by name, the password, the supervisor's forgotten-password link), checks the chosen user
// with LCHECKIN, logs every outcome in the incident log, and on success fills the logged-in
// user's values, loads the user's colours, tells the host (SETUSER) and shows the printer-driver
// notice (INITPRNMSG, by name).
//
// The order of LCHECKIN's checks on the user's row:
//   1. the supervisor's expiry settings are cleared;
//   2. a disabled user ("2") is refused ("DISABLE");
//   3. when a password is defined, the typed one must be it before anything else is offered: a
//      wrong one spends one of the row's attempts (TRY): "INTENTOS" with the count, the chances
//      left, the third disables an ordinary user ("DISABLE"); the supervisor, out of attempts,
//      may answer its control question instead;
//   4. an expired password (or one expiring within the warning days, when the user agrees), a
//      change the row asks for (CHGPASS) or an undefined password: a new one is defined (DEFPASS)
//      before going on; cancelling refuses ("CADUCA" for an expired one);
//   5. a user marked active elsewhere may be released, else refused without a record;
//   6. the supervisor without a control question defines one;
//   7. the user is logged in (lActivo, TRY 3, the logged-in values, the colours).
// The only way past step 3 without the password is the supervisor's control question
// (FORGOTMYPWD), which leads straight to a new password. A login dialog takes three wrong answers
// in all (each logged "INCORRECTA"); the third ends it.
//
// Every typed password and answer, and every stored one unscrambled, is registered as a secret.
#pragma once

#include <string>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {
class TDialog;
}

namespace xb::framework {

// How many wrong control answers a login dialog takes.
inline constexpr int kControlAnswers = 3;

// LIDENTIFICA's arguments (all optional).
struct LoginOptions {
  bool show = true;     // lShow: false logs the current user in again without a dialog
  Value version_file;   // cVersionFile: nil, the edition's version table in CPATHSTART()
  Value bitmap;         // cBitmap: only the older dialog shows it
  bool create = false;  // lCreate: make the users tables when missing
  bool touch = false;   // lTouch: the touch-screen forms
};

// LIDENTIFICA: true when a user logged in. Without the dialog (show false) it only reloads the
// configuration row of CCODUSER(), and only after a successful login in this process; false
// otherwise. False too when Usuarios cannot be opened (after the opener's message).
bool LIDENTIFICA(const LoginOptions& options = {});

// LCHECKIN(@nFailed, cPassword, oDlg, [lAskOld = .T.], [lSupervisor = .F.], [nMode = 1]): the
// checks above on the row the login's users table stands on; true when the user is logged in.
// `failed` becomes 3 - the attempts the row has left after a wrong password. `dialog` is the
// parent of the dialogs it opens; lAskOld, lSupervisor and nMode go to DEFPASS.
bool LCHECKIN(int& failed, const std::string& password, ui::TDialog* dialog, bool ask_old = true,
              bool supervisor = false, int mode = 1);

// FORGOTMYPWD(cQuestion, cScrambledAnswer): the control question; true when answered right (then
// the login's row must define a new password: CHGPASS true, TRY 0). No stored answer: SINPREGUNTA
// and false. A wrong answer is told, logged "INCORRECTA" for the row and spends one of the
// answers the login dialog has left (three when no login dialog runs); the last ends the dialog.
// Not answered: "Operación cancelada" and false.
bool FORGOTMYPWD(const Value& question, const Value& scrambled_answer);

// LIDENTIFICAOLD: the older login dialog (login_old.cpp), on LIDENTIFICA's road without the
// product line: the picture `bitmap` (BMPENTRADA_TOVARO with LTOVARO(), else BMPENTRADA_NSTRL),
// the users in a browse (state, code, name; the supervisor's row shows the forgotten-password
// link, enabled when it has a control question), the password, and the buttons accept, cancel,
// release the row's user (its lActivo cleared, no question asked) and find a user (UDBLUSER's
// older form), offered also by the browse's right-click menu ("ACLB"). The browse's keys: A
// tries the login, C cancels, L and R release, B finds, Enter goes to the password; a double
// click tries the login on the row.
bool LIDENTIFICAOLD(const LoginOptions& options = {});

// Registers LIDENTIFICA, LCHECKIN and FORGOTMYPWD by name; and LIDENTIFICAOLD.
void RegisterLoginFunctions(FunctionTable& table);
void RegisterOlderLoginFunctions(FunctionTable& table);

}  // namespace xb::framework
