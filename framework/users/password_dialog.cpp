/*
 * Builds and runs the password dialog and the message boxes about passwords, and registers them
 * all by name in the function table. DEFPASS fills the dialog's values, either blank or pre-filled
 * with the unscrambled stored answer when asked. It then picks the ordinary or touch resource and
 * which fields show, and binds one text field per value, adding leave checks in the ordinary form.
 * On Accept it pulls the typing, runs VALIDARPASSTAC and closes only when that passes. The outcome
 * array is kept in a per-context slot that DefPassResult reads back. StoredPassword and
 * CurrentUserIsAdministrator read the users table's current row, so callers must leave it on the
 * user being edited.
 */
#include "framework/users/password_dialog.h"

#include <array>
#include <functional>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/secrets.h"
#include "platform/xbase/call_stack.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// Dialog resource numbers, one per form. The one used depends on whether LISTACTIL reports a touch
// screen and whether the control question is asked.
constexpr int kPasswordDialog = 20217;
constexpr int kPasswordQuestionDialog = 20218;
constexpr int kTouchPasswordDialog = 20222;
constexpr int kTouchPasswordQuestionDialog = 20221;
// Control numbers inside those resources. The two labels are looked up by number at init time so
// they can be hidden; the fields are bound through TextField.
constexpr int kHiddenLabel = 85;
constexpr int kOldLabel = 89;
constexpr int kOldField = 90;
constexpr int kNewField = 100;
constexpr int kConfirmationField = 110;
constexpr int kQuestionField = 120;
constexpr int kAnswerField = 130;
constexpr std::size_t kMinimumPasswordLength = 8;

// Holds the latest DEFPASS outcome. Because it lives in a context slot, each context sees only its
// own result.
struct PasswordState {
  Value result;
};
constinit ContextSlot<PasswordState> kPasswordState("password dialog");
PasswordState& PasswordModule() { return CurrentContext().Get(kPasswordState); }

// Always returns false, so a check can reject with a single return of a message function, as the
// leave checks below do.
bool Info(const char* text, const char* title) {
  ui::MSGINFO(Value::Text(Cp1252FromUtf8(text)), Value::Text(Cp1252FromUtf8(title)));
  return false;
}
// Unlike Info, the text must already be Windows-1252; only the title is converted here.
bool YesNo(std::string text, const char* title) {
  return ui::MSGYESNO(Value::Text(std::move(text)), Value::Text(Cp1252FromUtf8(title)));
}

bool IsBlank(std::string_view s) { return TrimBlanks(s).empty(); }
// Only the space character is skipped, so any other byte counts toward the minimum. For example,
// "abc  def" counts 6 and fails the 8-character rule.
std::size_t NonBlankCount(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += c != ' ';
  return n;
}

// The stored password of the row the users table stands on, unscrambled ("" without a row).
std::string StoredPassword(std::string_view users_alias) {
  // A missing area also yields "". The unscrambled text is handed to RememberSecret before it
  // leaves here.
  db::WorkArea* area = AreaNamed(users_alias);
  if (area == nullptr || area->Eof()) return {};
  std::string stored = CDESENCRIPTA200(FieldNamed(*area, "cClave").AsText());
  RememberSecret(stored);
  return stored;
}

// Whether the logged-in user belongs to the administrators' group (the table keeps its place).
bool CurrentUserIsAdministrator(std::string_view users_alias) {
  // A missing users area counts as not an administrator, so the old-password check still applies.
  db::WorkArea* area = AreaNamed(users_alias);
  return area != nullptr && IsAdministratorIn(*area, CCODUSER());
}

// Both helpers accept a null field, which lets VALIDARPASSTAC run from the function table with no
// dialog behind it.
void Focus(const std::shared_ptr<ui::TGet>& field) {
  if (field) field->SetFocus();
}
// With width 20 the value becomes twenty blanks, the same blank state DEFPASS starts from.
void Clear(std::string& value, const std::shared_ptr<ui::TGet>& field, std::size_t width) {
  value.assign(width, ' ');
  if (field) field->SetValue(Value::Text(value));
}

// Pulls what each field shows into its value.
void TakeTyping(const PasswordFields& fields) {
  // The qualified call reaches the one-field TakeTyping of the framework namespace, not this
  // overload.
  for (const auto* f : {&fields.old_password, &fields.new_password, &fields.confirmation,
                        &fields.question, &fields.answer}) {
    framework::TakeTyping(*f);
  }
}

// Adapts the bool-returning message functions to the logical Value the function table hands back.
Value MsgFn(bool (*fn)()) { return Value::Logical(fn()); }

}  // namespace

// The bool message functions return Info's false and the int ones return 0, so callers get a
// rejecting value once the box closes.
bool CONTOBLIGATORIA() { return Info("La contraseña en el usuario es obligatoria.", "Atención"); }
bool CONTMENOS8CHARS() {
  return Info("La contraseña debe contener al menos 8 caracteres.", "Información");
}
bool CONFCONTNOVALIDA() {
  return Info("Los dos valores indicados para la nueva contraseña no coinciden, verifique los "
              "datos.",
              "Información");
}
bool CONTANTINCORRECTA() {
  return Info("La contraseña anterior no es correcta, verifique los datos", "Información");
}
int CONTNOVALIDA() {
  Info("Usuario sin contraseña definida o ésta no es válida. Debe definir una nueva contraseña.",
       "Atención");
  return 0;
}
bool PREGUNTARESPUESTAVACIA() { return Info("Debe rellenar la pregunta y la respuesta", "Atención"); }
bool PREGUNTARESPUESTAINCORRECTA() {
  return Info("La contraseña no puede formar parte de la pregunta o respuesta", "Atención");
}
int SINPREGUNTA() {
  Info("Supervisor sin pregunta de control definida.", "Atención");
  return 0;
}
int PREGUNTAINCORRECTA() {
  Info("La respuesta no es correcta, vuélvalo a intentar.", "Acceso denegado");
  return 0;
}
bool USERDISABLETMP() {
  return Info("Usuario deshabilitado temporalmente, póngase en contacto con el Supervisor",
              "Acceso denegado");
}
// A left of 2 says two chances and any other positive count says one. Zero or less shows the
// disabled box and returns false, so only a remaining chance returns true.
bool PASSINCORRECTA(int left) {
  if (left <= 0) return USERDISABLETMP();
  const char* chances = left == 2 ? "dos oportunidades" : "una oportunidad";
  Info((std::string("La contraseña es incorrecta, vuélvalo a intentar. Tiene ") + chances + " más.")
           .c_str(),
       "Acceso denegado");
  return true;
}
bool CADUCIDADPASS(const Value& expiry) {
  // A value that is not a date still shows the question, with an empty date, rather than failing.
  const std::string date = expiry.IsDate() ? DateToText(expiry.date(), "dd/mm/yy") : "";
  return YesNo(Cp1252FromUtf8("Su contraseña caducará el ") + date +
                   Cp1252FromUtf8(". ¿desea cambiar ahora su contraseña ?"),
               "Atención");
}
bool DIASAVISONOVALIDOS() {
  return Info("El valor introducido debe ser menor al periodo de validez.", "Valor no válido");
}
bool MSGACTUALIZARPERMISOS() {
  return YesNo(Cp1252FromUtf8("Se ha cambiado la configuración del Grupo de Usuarios. ¿desea "
                              "reflejar estos cambios en los usuarios pertenecientes a este "
                              "grupo?"),
               "Atención");
}
bool MSGMODIFYUSER() {
  return YesNo(Cp1252FromUtf8("Se ha cambiado la asignación de grupo para este usuario. ¿desea "
                              "conservar sus permisos y configuración actuales?"),
               "Atención");
}
int USUARIOSINPASS() {
  Info("Es necesario definir una contraseña válida para el usuario.", "Información");
  return 0;
}
bool CONTREPETIDA() {
  return Info("La nueva contraseña debe ser distinta de la anterior.", "Información");
}

bool VALIDARPASSTAC(PasswordValues& v, bool question, std::string_view users_alias,
                    const PasswordFields& f) {
  // Read once up front, the stored password serves both the old-password check and the repetition
  // check. Every comparison pads both sides to 20, so trailing blanks never matter: "secret"
  // equals "secret" followed by fourteen blanks.
  const std::string stored = StoredPassword(users_alias);
  // The old password is checked only when its field shows. A question-mode call or an
  // administrator may replace a password without knowing it.
  if (f.old_visible && !question && !CurrentUserIsAdministrator(users_alias) &&
      PadTo(v.old_password, kPasswordWidth) != PadTo(stored, kPasswordWidth)) {
    CONTANTINCORRECTA();
    Focus(f.old_password);
    return false;
  }
  if (IsBlank(v.new_password)) {
    CONTOBLIGATORIA();
    Focus(f.new_password);
    return false;
  }
  // A too-short entry is cleared so the user retypes it; the blank case above has nothing to
  // clear.
  if (NonBlankCount(v.new_password) < kMinimumPasswordLength) {
    CONTMENOS8CHARS();
    Clear(v.new_password, f.new_password, kPasswordWidth);
    Focus(f.new_password);
    return false;
  }
  if (IsBlank(v.confirmation)) {
    CONFCONTNOVALIDA();
    Focus(f.confirmation);
    return false;
  }
  // A mismatch clears only the confirmation and keeps the new password as typed.
  if (PadTo(v.confirmation, kPasswordWidth) != PadTo(v.new_password, kPasswordWidth)) {
    CONFCONTNOVALIDA();
    Clear(v.confirmation, f.confirmation, kPasswordWidth);
    Focus(f.confirmation);
    return false;
  }
  // A password renewed with itself would make the change (an expired password, a change the
  // supervisor asked for) no change at all.
  if (!IsBlank(stored) && PadTo(v.new_password, kPasswordWidth) == PadTo(stored, kPasswordWidth)) {
    CONTREPETIDA();
    Clear(v.confirmation, f.confirmation, kPasswordWidth);
    Clear(v.new_password, f.new_password, kPasswordWidth);
    Focus(f.new_password);
    return false;
  }
  // The question checks come last, so a bad password is reported first even when the question is
  // empty too.
  if (question && IsBlank(v.question)) {
    PREGUNTARESPUESTAVACIA();
    Focus(f.question);
    return false;
  }
  if (question && IsBlank(v.answer)) {
    PREGUNTARESPUESTAVACIA();
    Focus(f.answer);
    return false;
  }
  return true;
}

Value DEFPASS(const DefPassRequest& r) {
  PasswordValues v;
  // A text cOld is padded or cut to 20; any other value leaves the old field blank.
  v.old_password = r.old_password.IsText() ? PadTo(r.old_password.text(), kPasswordWidth)
                                           : std::string(kPasswordWidth, ' ');
  RememberSecret(v.old_password);
  v.new_password.assign(kPasswordWidth, ' ');
  v.confirmation.assign(kPasswordWidth, ' ');
  v.question.assign(kAnswerWidth, ' ');
  v.answer.assign(kAnswerWidth, ' ');
  db::WorkArea* users = AreaNamed(r.users_alias);
  // Only a change (mode 2) with the question pre-fills question and answer from the current row. A
  // missing area leaves them blank.
  if (r.mode == 2 && r.question && users != nullptr) {
    v.question = PadTo(FieldNamed(*users, "PREGUNTA").AsText(), kAnswerWidth);
    v.answer = PadTo(CDESENCRIPTA200(FieldNamed(*users, "RESPUESTA").AsText()), kAnswerWidth);
    RememberSecret(v.answer);
  }
  // The dialog's values are this call's locals: an error report lists them (masked).
  CallFrame frame("DEFPASS");
  std::array<Value, 5> locals;
  const auto refresh_locals = [&] {
    locals = {Value::Text(v.old_password), Value::Text(v.new_password),
              Value::Text(v.confirmation), Value::Text(v.question), Value::Text(v.answer)};
  };
  refresh_locals();
  frame.SetLocals(locals);

  bool ask_old = r.ask_old;
  // With no stored password there is nothing to confirm, so the old field is dropped after the
  // notice. The supervisor's row never asks for it either.
  if (IsBlank(StoredPassword(r.users_alias))) {
    CONTNOVALIDA();
    ask_old = false;
  }
  if (users != nullptr && TrimBlanks(FieldNamed(*users, "cCodigo").AsText()) == kSupervisorCode) {
    ask_old = false;
  }
  // A LISTACTIL value that is not logical counts as the ordinary form.
  const bool touch = LISTACTIL().AsLogical(false);

  ui::TDialog::Options options;
  options.resource = gui::ResourceName(
      touch ? (r.question ? kTouchPasswordQuestionDialog : kTouchPasswordDialog)
            : (r.question ? kPasswordQuestionDialog : kPasswordDialog));
  options.title = Cp1252FromUtf8(r.mode == 1 ? "Definir nueva contraseña" : "Cambiar contraseña");
  options.owner = r.parent;
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();

  PasswordFields f;
  // In the touch question form the old field never shows, even when it was asked for.
  f.old_visible = ask_old && !(touch && r.question);
  const std::string alias = r.users_alias;
  const bool question = r.question;
  // The checks of the fields the user leaves (the ordinary form only).
  std::function<bool()> old_valid, new_valid, confirmation_valid, question_valid, answer_valid;
  if (!touch) {
    old_valid = [&v, &alias, question] {
      if (question || CurrentUserIsAdministrator(alias)) return true;
      if (PadTo(v.old_password, kPasswordWidth) == PadTo(StoredPassword(alias), kPasswordWidth)) {
        return true;
      }
      return CONTANTINCORRECTA();
    };
    // The lambdas capture f by reference. Its fields are assigned only after the lambdas are made,
    // and the checks see them because f is read when each check runs.
    new_valid = [&v, &f] {
      if (IsBlank(v.new_password)) return CONTOBLIGATORIA();
      if (NonBlankCount(v.new_password) < kMinimumPasswordLength) {
        CONTMENOS8CHARS();
        Clear(v.new_password, f.new_password, kPasswordWidth);
        return false;
      }
      return true;
    };
    confirmation_valid = [&v, &f] {
      // A blank confirmation is let pass on leaving so the user can move on; Accept still rejects
      // it.
      if (IsBlank(v.confirmation) || v.confirmation == v.new_password) return true;
      CONFCONTNOVALIDA();
      Clear(v.confirmation, f.confirmation, kPasswordWidth);
      return false;
    };
    // Both checks rely on PREGUNTARESPUESTAVACIA returning false to reject after its box.
    question_valid = [&v] { return !IsBlank(v.question) || PREGUNTARESPUESTAVACIA(); };
    answer_valid = [&v] { return !IsBlank(v.answer) || PREGUNTARESPUESTAVACIA(); };
  }
  // Each field is bound to its string in v, so typing, Clear and the checks all work on the same
  // values.
  f.old_password = TextField(*dlg, kOldField, &v.old_password, true, old_valid, refresh_locals);
  f.new_password = TextField(*dlg, kNewField, &v.new_password, true, new_valid, refresh_locals);
  f.confirmation = TextField(*dlg, kConfirmationField, &v.confirmation, true, confirmation_valid,
                             refresh_locals);
  // Without the question, the question and answer fields stay null, and VALIDARPASSTAC tests their
  // values only when question is set.
  if (r.question) {
    f.question =
        TextField(*dlg, kQuestionField, &v.question, false, question_valid, refresh_locals);
    f.answer = TextField(*dlg, kAnswerField, &v.answer, true, answer_valid, refresh_locals);
  }
  const auto password_font = kit::TFont::New("Tahoma", NFONTVSIZE(), NFONTHSIZE() + 1);
  // Only the three password fields are masked and given the larger font.
  for (const auto& get : {f.old_password, f.new_password, f.confirmation}) {
    get->lPassword = true;
    get->SetFont(password_font);
  }

  bool accepted = false;
  // Typing is pulled first, so the check sees what the fields show rather than what was last taken
  // on leaving. A failed check keeps the dialog open with the focus on the failing field.
  auto buttons = StandardButtons(*dlg, [&] {
    TakeTyping(f);
    if (!VALIDARPASSTAC(v, question, alias, f)) return;
    accepted = true;
    dlg->End(1);
  });
  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  // kHiddenLabel is hidden in every form. The old field and its label are hidden only when the old
  // password is not asked.
  activate.init = [&](ui::TDialog& live) {
    if (const gui::Hwnd label = gui::GetDlgItem(live.hWnd, kHiddenLabel)) {
      gui::ShowWindow(label, gui::SW_HIDE);
    }
    if (!f.old_visible) {
      f.old_password->Hide();
      if (const gui::Hwnd label = gui::GetDlgItem(live.hWnd, kOldLabel)) {
        gui::ShowWindow(label, gui::SW_HIDE);
      }
    }
    (f.old_visible ? f.old_password : f.new_password)->SetFocus();
    return false;
  };
  dialog->Activate(activate);

  // Cancelling, or closing the window, leaves accepted false and gives an empty array.
  Value result = Value::NewArray();
  if (accepted) {
    // The answer is trimmed before padding, so "  si" is returned as "si" followed by 198 blanks.
    result = Value::NewArray({Value::Text(v.new_password), Value::Text(v.confirmation),
                              Value::Text(PadTo(v.question, kAnswerWidth)),
                              Value::Text(PadTo(TrimBlanks(v.answer), kAnswerWidth))});
  }
  // The result is stored even when empty, so DefPassResult always reflects the latest call in this
  // context.
  PasswordModule().result = result;
  return result;
}

Value DefPassResult() {
  const Value& r = PasswordModule().result;
  // Nil means no DEFPASS has run in this context yet, so an empty array is given instead.
  return r.IsNil() ? Value::NewArray() : r;
}
void ClearDefPassResult() { PasswordModule().result = Value::NewArray(); }

void RegisterPasswordFunctions(FunctionTable& table) {
  table.Register("CONTOBLIGATORIA", [](Args) { return MsgFn(CONTOBLIGATORIA); });
  table.Register("CONTMENOS8CHARS", [](Args) { return MsgFn(CONTMENOS8CHARS); });
  table.Register("CONFCONTNOVALIDA", [](Args) { return MsgFn(CONFCONTNOVALIDA); });
  table.Register("CONTANTINCORRECTA", [](Args) { return MsgFn(CONTANTINCORRECTA); });
  table.Register("CONTNOVALIDA", [](Args) { return Value::Int(CONTNOVALIDA()); });
  table.Register("PREGUNTARESPUESTAVACIA", [](Args) { return MsgFn(PREGUNTARESPUESTAVACIA); });
  table.Register("PREGUNTARESPUESTAINCORRECTA",
                 [](Args) { return MsgFn(PREGUNTARESPUESTAINCORRECTA); });
  table.Register("SINPREGUNTA", [](Args) { return Value::Int(SINPREGUNTA()); });
  table.Register("PREGUNTAINCORRECTA", [](Args) { return Value::Int(PREGUNTAINCORRECTA()); });
  table.Register("USERDISABLETMP", [](Args) { return MsgFn(USERDISABLETMP); });
  table.Register("PASSINCORRECTA", [](Args a) {
    return Value::Logical(PASSINCORRECTA(static_cast<int>(a[0].AsNumber())));
  });
  table.Register("CADUCIDADPASS", [](Args a) { return Value::Logical(CADUCIDADPASS(a[0])); });
  table.Register("DIASAVISONOVALIDOS", [](Args) { return MsgFn(DIASAVISONOVALIDOS); });
  table.Register("MSGACTUALIZARPERMISOS", [](Args) { return MsgFn(MSGACTUALIZARPERMISOS); });
  table.Register("MSGMODIFYUSER", [](Args) { return MsgFn(MSGMODIFYUSER); });
  table.Register("USUARIOSINPASS", [](Args) { return Value::Int(USUARIOSINPASS()); });
  table.Register("DEFPASS", [](Args a) {
    DefPassRequest r;
    // An object that is not a window casts to null, and the dialog then has no owner.
    if (a[0].IsObject()) r.parent = dynamic_cast<ui::TWindow*>(a[0].object().get());
    r.question = a[1].AsLogical(false);
    // Mode defaults to 1 when the argument is not a number; only 2 pre-fills the question.
    r.mode = a[2].IsNumber() ? static_cast<int>(a[2].num()) : 1;
    r.ask_old = a[3].AsLogical(false);
    r.users_alias = std::string(TrimBlanks(a[4].AsText()));
    r.old_password = a[5];
    return DEFPASS(r);
  });
  table.Register("VALIDARPASSTAC", [](Args a) {
    // (aValues, lQuestion, cUsersAlias, aGets, oOldGet, cOld): the values {old, new,
    // confirmation, question, answer} are checked as they are; the fields get no focus.
    PasswordValues v;
    // Missing items stay "" and so count as blank; any items past the fifth are ignored.
    if (a[0].IsArray()) {
      const std::vector<Value>& items = a[0].array()->items;
      std::string* targets[] = {&v.old_password, &v.new_password, &v.confirmation, &v.question,
                                &v.answer};
      for (std::size_t i = 0; i < items.size() && i < 5; ++i) *targets[i] = items[i].AsText();
    }
    PasswordFields f;
    // The fields stay null, so a failure shows its box and clears values but moves no focus. The
    // old-password check runs only when the fifth argument is an object.
    f.old_visible = a[4].IsObject();
    return Value::Logical(VALIDARPASSTAC(v, a[1].AsLogical(false), TrimBlanks(a[2].AsText()), f));
  });
}

}  // namespace xb::framework
