// The password rules: the dialog that defines a password (DEFPASS, with its touch-screen form and
// the checks VALIDARPASSTAC of that form), and the message boxes the users window and the login
// show about passwords, control questions and expiry.
//
// A new password has at most 20 characters, at least 8 of them not blank, is typed twice alike,
// and differs from the password it replaces. Accept checks every field, whichever the user
// visited. Every value typed into the dialog and every stored value it unscrambles is registered
// as a secret (platform/os/secrets.h) at once, and the dialog's values are the locals of its call
// frame: an error report written while it is open lists them masked.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {
class TGet;
class TWindow;
}

namespace xb::framework {

// The message functions: each shows its box and returns what the system's callers test.
bool CONTOBLIGATORIA();
bool CONTMENOS8CHARS();
bool CONFCONTNOVALIDA();
bool CONTANTINCORRECTA();
int CONTNOVALIDA();
bool PREGUNTARESPUESTAVACIA();
bool PREGUNTARESPUESTAINCORRECTA();
int SINPREGUNTA();
int PREGUNTAINCORRECTA();
bool USERDISABLETMP();
// PASSINCORRECTA(nLeft): "... Tiene dos oportunidades / una oportunidad más."; nLeft <= 0: the
// disabled text and false.
bool PASSINCORRECTA(int left);
// CADUCIDADPASS(dExpiry): asks whether to change the password now (the date as dd/mm/yy).
bool CADUCIDADPASS(const Value& expiry);
bool DIASAVISONOVALIDOS();
bool MSGACTUALIZARPERMISOS();
bool MSGMODIFYUSER();
int USUARIOSINPASS();
// The box that refuses a new password equal to the one it replaces.
bool CONTREPETIDA();

// What DEFPASS is given.
struct DefPassRequest {
  ui::TWindow* parent = nullptr;
  bool question = false;  // lQuestion: the control question and answer too (the supervisor)
  int mode = 1;           // 1 "Definir nueva contraseña", else "Cambiar contraseña"
  bool ask_old = false;   // lAskOld
  std::string users_alias;  // Usuarios, on the user's row
  Value old_password;       // cOld: pre-fills the old-password field
};

// DEFPASS: the dialog. Returns {new password (20), confirmation (20), question (200), answer
// (trimmed, 200)} when accepted, {} when cancelled; the same array is kept as DefPassResult().
Value DEFPASS(const DefPassRequest& request);
Value DefPassResult();
void ClearDefPassResult();

// The values of the dialog, as VALIDARPASSTAC reads them.
struct PasswordValues {
  std::string old_password, new_password, confirmation, question, answer;
};
// The fields VALIDARPASSTAC may put the focus on (any may be null).
struct PasswordFields {
  std::shared_ptr<ui::TGet> old_password, new_password, confirmation, question, answer;
  bool old_visible = false;
};
// VALIDARPASSTAC: in order, stopping at the first failure (its message shown, the focus on its
// field): the old password (when its field shows, neither lQuestion nor an administrator) must be
// the stored one; the new one not empty; at least 8 non-blank characters (else cleared); the
// confirmation not empty; alike (else cleared); not the stored password (else cleared); with
// lQuestion the question and the answer not empty. True when the dialog may close.
bool VALIDARPASSTAC(PasswordValues& values, bool question, std::string_view users_alias,
                    const PasswordFields& fields);

// Registers the functions above by name.
void RegisterPasswordFunctions(FunctionTable& table);

}  // namespace xb::framework
