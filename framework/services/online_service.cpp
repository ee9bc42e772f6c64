/*
 * Runs one login session with an online company-information service and gives the scripting layer
 * access to it, both as the EINFORMA class and as QUORVIA_* functions. Each request shows a
 * non-modal progress dialog and calls an EINFORMA_* client function, which answers with an array.
 * The request stores that array's result number, texts and values on the session, closes the
 * progress dialog, and then calls E_ProcessExceptions with its step number. That call maps the
 * result code to a message and to the flags lLoggedIn, lCanRetry, lCanContinue and lValidSession,
 * which decide the error, session-expired and login dialogs that follow. The QUORVIA_* entry
 * points all work on the single session kept by SessionSlot, which QUORVIA_LOGIN creates and
 * QUORVIA_GLOBAL_LOGOUT drops.
 */
#include "framework/services/online_service.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/startup.h"
#include "framework/services/online_client.h"
#include "framework/services/panel_link.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/scrambler.h"
#include "platform/gui/color.h"
#include "platform/gui/message.h"
#include "platform/gui/timer.h"
#include "platform/kit/font.h"
#include "platform/os/secrets.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/meter.h"
#include "ui/kit/say.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// Resource numbers of the dialog templates; the control ids below bind controls to those
// templates, so the two must stay in step.
constexpr int kLoginDialog = 20091, kProgressDialog = 20092, kCostDialog = 20093,
              kExpiredDialog = 20094, kErrorDialog = 20095, kRiskDialog = 20096;
constexpr int kLoginHelp = 999000600, kCostHelp = 999000800, kRiskHelp = 999000700;
constexpr int kLogo = 60, kLight = 61;
constexpr int kLabel1 = 90, kLabel2 = 91, kLabel3 = 92, kCostKind = 94;
constexpr int kField1 = 101, kField2 = 102, kField3 = 103, kField4 = 104, kField5 = 105;
// These ids also serve as the values the dialogs end with: E_Generic_Error_Message compares
// nResult with kOther to decide whether to retry.
constexpr int kOk = 400, kCancel = 401, kOther = 402;
// The meter runs from 1 to kProgressSteps and then starts over at 1, so the bar keeps moving
// however long a request blocks.
constexpr int kProgressMeter = 200, kProgressSteps = 10;
constexpr uintptr_t kProgressTimer = 1;
constexpr uint32_t kProgressTickMillis = 1000;
// Label colours of the error dialog and of the risk dialog.
constexpr gui::ColorRef kErrorColour = 128, kRiskColour = 8388608;
// The widths the login dialog's fields keep their texts at.
constexpr size_t kLoginFieldWidth = 50;
constexpr std::string_view kTitle = "Quorvia";
// On a successful cost request (step 2), a result text equal to this code replaces the message
// with the zero-cost notice.
constexpr std::string_view kFee = "FAC_SGC_1007";

// A function-local static, so it starts null; every QUORVIA_* entry point works on the one session
// stored here.
std::shared_ptr<EInforma>& SessionSlot() {
  static std::shared_ptr<EInforma> session;
  return session;
}

// Every accented literal passes through W before it reaches a dialog; plain ASCII texts are passed
// as they are.
std::string W(std::string_view utf8) { return Cp1252FromUtf8(utf8); }

// A code text as it is compared: blanks trimmed, cut at its first zero byte.
std::string CodeText(std::string_view text) {
  // find gives npos when there is no zero byte, and substr then keeps the whole text. Example:
  // "DATA_0\0\0" becomes "DATA_0", and the blanks are trimmed only after the cut.
  text = text.substr(0, text.find('\0'));
  return std::string(TrimBlanks(text));
}

// The bold font of the service's dialogs: the default font `smaller` height units larger.
std::shared_ptr<kit::TFont> BoldFont(int larger) {
  return kit::TFont::New(CFONTNAME(), NFONTVSIZE(), NFONTHSIZE() - larger, true);
}

// A template dialog of the service, titled "Quorvia", owned by the main window.
std::shared_ptr<ui::TDialog> ServiceDialog(int resource, int help_id = 0,
                                           std::shared_ptr<kit::TFont> font = nullptr) {
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(resource);
  o.title = std::string(kTitle);
  o.help_id = help_id;
  // With no font given, the dialog uses the shared dialog font.
  o.font = font != nullptr ? std::move(font) : DialogFont();
  const auto main = MainWindow();
  o.owner = main.get();
  return ui::TDialog::New(o);
}

std::shared_ptr<ui::TBitmap> Picture(ui::TDialog& dialog, int id, std::string_view name) {
  return ui::TBitmap::ReDefine(id, Value::Text(name), "", &dialog, false, false, true);
}

std::shared_ptr<ui::TSay> Label(ui::TDialog& dialog, int id, std::string text,
                                std::optional<gui::ColorRef> colour = {},
                                std::shared_ptr<kit::TFont> font = nullptr) {
  // The text is moved into the block, so the label keeps its own copy after the caller's string is
  // gone.
  return ui::TSay::ReDefine(
      id, [text = std::move(text)] { return Value::Text(text); }, &dialog, std::nullopt, colour,
      std::nullopt, false, std::move(font));
}

// A read-only field showing `text`.
std::shared_ptr<ui::TGet> ShownField(ui::TDialog& dialog, int id, std::string text) {
  // The text sits in a shared_ptr held by the block, so it outlives this function for as long as
  // the control keeps the block.
  auto shown = std::make_shared<std::string>(std::move(text));
  auto get = std::make_shared<ui::TGet>();
  // ReDefine takes 15 positional arguments. Slot 0 is the id, slot 1 the getter block, slot 2 the
  // dialog and slot 14 the read-only flag; every other slot stays an empty Value.
  std::vector<Value> args(15);
  args[0] = Value::Int(id);
  args[1] = NativeBlock([shown](Args) { return Value::Text(*shown); });
  args[2] = Value::FromObject(dialog.shared_from_this());
  args[14] = Value::Logical(true);  // lReadOnly
  get->ReDefine(Args(args));
  return get;
}

// Each row pairs a result code with its message and with the flags that E_ProcessExceptions
// applies. A flag left as nullopt keeps the session's current value, except can_continue, which
// then becomes false. Matching is exact, so "FAC_SGC_1" is a code of its own and not a prefix of
// the others.
const std::vector<QuorviaCode>& QuorviaCodes() {
  static const std::vector<QuorviaCode> codes = {
      {"FAC_SGC_1001", "Usuario bloqueado.", false, false, false},
      {"FAC_SGC_1013", "Usuario dado de baja.", false, false, false},
      {"FAC_SGC_1023", "Promoción caducada.", std::nullopt, false, std::nullopt},
      {"FAC_SGC_1000", "Acceso denegado.", false, false, false},
      {"FAC_SGC_1", "Servicio temporalmente interrumpido.", false, false, false},
      {"FAC_SGC_1016", "Saldo promocional insuficiente.", true, false, false},
      {"FAC_SGC_1022", "Límite de crédito excedido.", true, false, false},
      {"FAC_SGC_1019", "Sesión caducada.", false, false, false, true},
      {"FAC_SGC_1006", "Saldo insuficiente.", true, false, false},
      {"DATA_0", "Información no disponible.", true, true, false},
      {"DATA_101", "Información no disponible o cif no válido.", true, false, false},
      {"DATA_301", "Información no disponible.", true, false, false},
      {"DATA_500", "Servicio temporalmente interrumpido.", true, false, false},
      {"DATA_501", "Servicio temporalmente interrumpido.", true, false, false},
      {"2", "Información no disponible.", false, false, false},
      {"3", "Error en la Conexión internet.", false, false, false},
      {"4", "Información no disponible.", false, false, false},
      {"5", "Información no disponible.", true, false, false},
      {"6", "Pérdida de Sesión.", false, false, false, true},
      {"7", "Versión de producto no compatible con Quorvia.", true, false, false},
      {"8", "Información no disponible.", true, false, false},
      {"9", "Información no disponible por el sector de actividad al que pertenece.", true, false,
       false},
      {"10", "Información no disponible, empresa extinguida.", true, false, false},
  };
  return codes;
}

// The payment modes of the cost dialog, by the fifth cost value.
std::string PaymentMode(std::string_view value) {
  // atoi also gives 0 for blank or non-numeric text, so case 0 checks that a real '0' was sent.
  // Example: "0" gives the debit text, while "" or "X" give an empty text; " 2 " is trimmed and
  // gives mode 2.
  const std::string text(TrimBlanks(value));
  switch (std::atoi(text.c_str())) {
    case 0:
      return text.empty() || text[0] != '0' ? std::string() : W("Domiliación bancaria");
    case 1:
      return W("Consumo de Saldo Productos");
    case 2:
      return W("Consumo de Saldo Euros");
    case 3:
      return W("Producto ya consumido en un intervalo de 24h.");
    default:
      return std::string();
  }
}

// Holds the risk code, the bitmap resource for the light, and the title, level and explanation
// lines of the risk dialog.
struct RiskLook {
  std::string_view code, light, title, level, text;
};

const RiskLook& RiskLookOf(std::string_view code) {
  static const RiskLook looks[] = {
      {"0", "QUORVIA_SEMAFORO_VERDE", "Evaluación de Riesgo", "RIESGO BAJO",
       "Empresas que presentan un riesgo comercial muy bajo y que, por tanto, atienden a sus "
       "compromisos de pago sin ninguna dificultad financiera. \n\rRepresentan una calificación "
       "de solvencia superior a 16 sobre 20."},
      {"1", "QUORVIA_SEMAFORO_AMARILLO", "Evaluación de Riesgo", "RIESGO MODERADO",
       "Empresas que presentan un riesgo comercial que puede representar una calificación de "
       "solvencia entre 4 y 15 sobre 20.\n\rRecomendable examinar el informe de evaluación de "
       "riesgo de esta empresa."},
      {"2", "QUORVIA_SEMAFORO_ROJO", "Evaluación de Riesgo", "RIESGO ELEVADO",
       "Empresas que presentan, según datos oficiales presentes en las bases de datos de "
       "solvencia e incidencias de Grupo Informa, un elevado riesgo Comercial.\n\rEs muy "
       "recomendable examinar el informe completo de evaluación de riesgo de esta empresa."},
      {"", "QUORVIA_SEMAFORO_ROJO", "Evaluación de Riesgo : <desconocida>",
       "RIESGO NO COMPROBADO", ""},
  };
  // The first exact match wins. An unknown code falls through to the last row, and so does an
  // empty code, which that row also matches.
  for (const RiskLook& look : looks) {
    if (look.code == code) return look;
  }
  return looks[3];
}

// Any non-text argument, such as a missing one, becomes nullopt, so UpdateLoginInformation leaves
// the stored value as it is.
std::optional<std::string> OptionalText(const Value& v) {
  if (!v.IsText()) return std::nullopt;
  return std::string(v.text());
}

Value TextsArray(const std::vector<std::string>& texts) {
  std::vector<Value> items;
  for (const std::string& t : texts) items.push_back(Value::Text(t));
  return Value::NewArray(std::move(items));
}

// The class table's casts assume that every object reaching them is an EInforma.
EInforma& Self(Object& o) { return static_cast<EInforma&>(o); }

}  // namespace

// An unlisted code, including the empty code read when there are no values, gets a generic message
// whose three optional flags are all false.
const QuorviaCode& QuorviaCodeOf(std::string_view code) {
  static const QuorviaCode other = {"", "No se ha podido acceder a la información solicitada.",
                                    false, false, false};
  for (const QuorviaCode& row : QuorviaCodes()) {
    if (row.code == code) return row;
  }
  return other;
}

// ---------------------------------------------------------------------------------------------
// EInforma.

std::shared_ptr<EInforma> EInforma::New(std::optional<std::string> login,
                                        std::optional<std::string> password) {
  // Without arguments both login fields stay empty until the login dialog fills them.
  auto session = std::make_shared<EInforma>();
  session->UpdateLoginInformation(std::move(login), std::move(password));
  return session;
}

// Builds the script-visible EINFORMA class once. Its methods unpack Args and forward to the C++
// members; text arguments that are missing or not text become nullopt or "". The script's New
// re-applies the login on an existing object and returns that same object, and End does nothing.
const ClassInfo& EInforma::Class() const {
  static const ClassInfo info =
      ClassInfo("EINFORMA")
          .Data("oDlgProgress",
                [](Object& self) {
                  // Scripts see nil whenever no progress dialog is open.
                  const auto& dlg = Self(self).oDlgProgress;
                  return dlg != nullptr ? Value::FromObject(dlg) : Value();
                })
          .Method("New",
                  [](Object& self, Args a) {
                    Self(self).UpdateLoginInformation(OptionalText(a[0]), OptionalText(a[1]));
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("End", [](Object&, Args) { return Value(); })
          .Method("UpdateLoginInformation",
                  [](Object& self, Args a) {
                    Self(self).UpdateLoginInformation(OptionalText(a[0]), OptionalText(a[1]));
                    return Value();
                  })
          .Method("ShowProgress",
                  [](Object& self, Args a) {
                    // Without a text argument the progress dialog shows the same default line that
                    // the connect request uses.
                    Self(self).ShowProgress(a[0].IsText() ? a[0].text() : "INICIANDO SESION");
                    return Value();
                  })
          .Method("HideProgress",
                  [](Object& self, Args) {
                    Self(self).HideProgress();
                    return Value();
                  })
          .Method("E_ProcessExceptions",
                  [](Object& self, Args a) {
                    // The step number arrives as a script number and is truncated to int.
                    Self(self).E_ProcessExceptions(static_cast<int>(a[0].AsNumber()));
                    return Value();
                  })
          .Method("E_Generic_Error_Message",
                  [](Object& self, Args a) {
                    Self(self).E_Generic_Error_Message(a[0].IsText() ? a[0].text() : "",
                                                       a[1].IsText() ? a[1].text() : "");
                    return Value();
                  })
          .Method("E_PeticionInformacionLogin",
                  [](Object& self, Args a) {
                    return Value::Logical(Self(self).E_PeticionInformacionLogin(OptionalText(a[0])));
                  })
          .Method("E_PeticionConexion",
                  [](Object& self, Args) {
                    Self(self).E_PeticionConexion();
                    return Value();
                  })
          .Method("E_LanzaRegistro",
                  [](Object& self, Args) {
                    Self(self).E_LanzaRegistro();
                    return Value();
                  })
          .Method("E_PeticionCoste",
                  [](Object& self, Args a) {
                    Self(self).E_PeticionCoste(static_cast<int>(a[0].AsNumber()), a[1].AsText());
                    return Value();
                  })
          .Method("E_PeticionDatosFiscales",
                  [](Object& self, Args a) {
                    Self(self).E_PeticionDatosFiscales(a[0].AsText());
                    return Value();
                  })
          .Method("E_PeticionRiesgo",
                  [](Object& self, Args a) {
                    Self(self).E_PeticionRiesgo(a[0].AsText());
                    return Value();
                  })
          .Method("E_BusquedaNifCif",
                  [](Object& self, Args a) {
                    Self(self).E_BusquedaNifCif(a[0].AsText());
                    return Value();
                  })
          .Method("E_BusquedaRazonSocial",
                  [](Object& self, Args a) {
                    Self(self).E_BusquedaRazonSocial(a[0].AsText(), a[1].AsText());
                    return Value();
                  })
          .Method("E_cGetLoginName",
                  [](Object& self, Args) { return Value::Text(Self(self).E_cGetLoginName()); })
          .Method("E_cGetLoginPassword",
                  [](Object& self, Args) { return Value::Text(Self(self).E_cGetLoginPassword()); })
          .Method("E_IsLoggedIn",
                  [](Object& self, Args) { return Value::Logical(Self(self).E_IsLoggedIn()); })
          .Method("E_CanContinue",
                  [](Object& self, Args) { return Value::Logical(Self(self).E_CanContinue()); })
          .Method("E_CanRetry",
                  [](Object& self, Args) { return Value::Logical(Self(self).E_CanRetry()); })
          .Method("E_GetResultMsg",
                  [](Object& self, Args) { return Value::Text(Self(self).E_GetResultMsg()); })
          .Method("E_GetResultado",
                  [](Object& self, Args) { return Value::Text(Self(self).E_GetResultado()); })
          .Method("E_GetValores",
                  [](Object& self, Args) { return TextsArray(Self(self).E_GetValores()); })
          .Method("E_GetLabels",
                  [](Object& self, Args) { return TextsArray(Self(self).E_GetLabels()); })
          .Method("E_SessionExpired", [](Object& self, Args) {
            Self(self).E_SessionExpired();
            return Value();
          });
  return info;
}

void EInforma::UpdateLoginInformation(std::optional<std::string> login,
                                      std::optional<std::string> password) {
  // Only the values that were given replace the stored ones. Every path that sets cLoginPassword,
  // here and in the login dialog's OK, also passes it to os::RegisterSecret.
  if (login) cLoginName = std::move(*login);
  if (password) {
    cLoginPassword = std::move(*password);
    os::RegisterSecret(cLoginPassword);
  }
}

void EInforma::ShowProgress(std::string_view text) {
  // Only one progress dialog is open at a time: a second call while one is shown is ignored and
  // its text is not shown.
  if (oDlgProgress != nullptr) return;
  auto dialog = ServiceDialog(kProgressDialog, 0, BoldFont(5));
  ui::TDialog* dlg = dialog.get();
  auto logo = Picture(*dlg, kLogo, "QUORVIA_BITMAP");
  auto line1 = Label(*dlg, kLabel1, std::string(text));
  auto line2 = Label(*dlg, kLabel2, "Espere, por favor...");
  auto meter = ui::TMeter::ReDefine(kProgressMeter, dlg, "", kProgressSteps, ui::TMeter::Colors{},
                                    false);
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  // Non-modal, so Activate returns and the caller goes on to run the request that blocks.
  show.modal = false;
  dialog->Activate(show);
  // If no window was created, nothing is recorded and no timer starts, so HideProgress later does
  // nothing.
  if (dialog->hWnd == 0) return;
  oDlgProgress = dialog;
  // This flag is shared by the timer callback and HideProgress. A tick that arrives after
  // HideProgress has set it ends the dialog instead of moving the meter.
  auto done = std::make_shared<bool>(false);
  progress_done_ = done;
  ui::TMeter* bar = meter.get();
  gui::SetTimer(dialog->hWnd, kProgressTimer, kProgressTickMillis,
                [dlg, bar, done](gui::Hwnd, uintptr_t, uint64_t) {
                  if (*done) {
                    dlg->End(1);
                    return;
                  }
                  // Example: at nActual 9 the bar moves to 10, and at 10 it starts over at 1.
                  bar->Set(bar->nActual >= kProgressSteps ? 1 : bar->nActual + 1);
                  // Pumping lets the meter repaint. A message handled here may call HideProgress,
                  // which is why the flag is checked again afterwards.
                  gui::ProcessPendingMessages();
                  if (*done) dlg->End(1);
                });
  // Seen before the request blocks the program.
  gui::ProcessPendingMessages();
}

void EInforma::HideProgress() {
  if (oDlgProgress == nullptr) return;
  // Set first, so that a timer tick handled during the pumping below ends the dialog rather than
  // moving its meter.
  if (progress_done_) *progress_done_ = true;
  // The member is cleared before the dialog ends, so a call made again during the message pumping
  // finds nullptr and returns.
  const std::shared_ptr<ui::TDialog> dialog = std::move(oDlgProgress);
  oDlgProgress = nullptr;
  if (dialog->hWnd != 0) gui::KillTimer(dialog->hWnd, kProgressTimer);
  dialog->End(1);
  // Lets the dialog's window close before the next dialog or message box appears.
  gui::ProcessPendingMessages();
}

// step names the request: 1 connect, 2 cost, 3 fiscal data, 4 risk, 5 tax-number search, 6 name
// search. A result of zero sets all three flags true; any other result takes its message and flags
// from the code table.
void EInforma::E_ProcessExceptions(int step) {
  if (nResultado == 0) {
    lCanContinue = lCanRetry = lLoggedIn = true;
    if (step == 2 && CodeText(cResultado) == kFee) {
      cMsgResultado = W("Producto ya consumido en las 24 horas. Coste 0.");
    }
    // The risk code is only cut at its zero byte here; RiskLookOf trims it later through CodeText.
    if (step == 4) cResultado = cResultado.substr(0, cResultado.find('\0'));
    return;
  }
  // The cost and fiscal-data requests carry their code in the first value, and the others carry it
  // in cResultado. Example: a cost answer whose first value is "FAC_SGC_1006 " finds the "Saldo
  // insuficiente." row.
  const bool values_step = step == 2 || step == 3;
  const std::string code =
      CodeText(values_step ? (aResValores.empty() ? std::string() : aResValores[0]) : cResultado);
  const QuorviaCode& row = QuorviaCodeOf(code);
  cMsgResultado = W(row.message);
  if (row.logged_in) lLoggedIn = *row.logged_in;
  if (row.can_retry) lCanRetry = *row.can_retry;
  // A request that failed is never followed up, whatever the last one allowed.
  lCanContinue = row.can_continue.value_or(false);
  // Clearing this makes the next E_PeticionInformacionLogin show the login dialog again. The check
  // below runs whenever the session is not valid, which includes a session that never logged in,
  // not only one this row lost.
  if (row.loses_session) lValidSession = false;
  // A connect that failed had no session to lose: the login's error dialog tells why.
  if (step != 1 && !lValidSession) E_SessionExpired();
}

// The first line is always cMsgResultado from the last E_ProcessExceptions. Choosing Retry opens
// the login dialog again, which can lead back here after another failed connect, so the two
// alternate until the user logs in or gives up.
void EInforma::E_Generic_Error_Message(std::string_view line2, std::string_view line3) {
  auto dialog = ServiceDialog(kErrorDialog);
  ui::TDialog* dlg = dialog.get();
  const auto font = BoldFont(4);
  auto logo = Picture(*dlg, kLogo, "QUORVIA_BITMAP");
  auto l1 = Label(*dlg, kLabel1, cMsgResultado, kErrorColour, font);
  auto l2 = Label(*dlg, kLabel2, std::string(line2), kErrorColour, font);
  auto l3 = Label(*dlg, kLabel3, std::string(line3), kErrorColour, font);
  auto retry = ActionButton(*dlg, kOther, [dlg] { dlg->End(kOther); });
  auto close = ActionButton(
      *dlg, kCancel, [dlg] { dlg->End(kCancel); }, true);
  // The value is copied for the init block, which runs when the dialog is activated.
  const bool can_retry = lCanRetry;
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  show.init = [retry, close, can_retry](ui::TDialog&) {
    if (!can_retry) {
      retry->Hide();
      close->SetText("&Salir");
    }
    return true;
  };
  dialog->Activate(show);
  if (dialog->nResult == kOther) E_PeticionInformacionLogin();
}

// Returns true at once when the session is already valid. It returns false when the dialog is
// cancelled or left for sign-up, and true after any login attempt, even one that failed, so
// callers check E_IsLoggedIn.
bool EInforma::E_PeticionInformacionLogin(std::optional<std::string> login) {
  if (lValidSession) return true;
  if (login) cLoginName = std::move(*login);
  auto dialog = ServiceDialog(kLoginDialog, kLoginHelp);
  ui::TDialog* dlg = dialog.get();
  // The field is padded to at least kLoginFieldWidth so the edit has room, and a longer text keeps
  // its length. Example: "ana" becomes 50 characters, while a 60-character name stays at 60.
  std::string user = PadTo(cLoginName, std::max(kLoginFieldWidth, cLoginName.size()));
  std::string password =
      PadTo(cLoginPassword, std::max(kLoginFieldWidth, cLoginPassword.size()));
  auto logo = Picture(*dlg, kLogo, "QUORVIA_BITMAP");
  auto not_empty = [](const std::string* text) {
    return [text] { return !TrimBlanks(*text).empty(); };
  };
  auto user_field = TextField(*dlg, kField1, &user, false, not_empty(&user));
  auto password_field =
      TextField(*dlg, kField2, &password, true, not_empty(&password), {}, "@K");
  password_field->SetColor(gui::GetSysColor(8), gui::GetSysColor(5));
  bool accepted = false;
  // The handler writes to these locals through references, and they are read after Activate
  // returns.
  auto ok = ActionButton(*dlg, kOk, [&] {
    // These run before the blank checks, which read user and password.
    TakeTyping(user_field);
    TakeTyping(password_field);
    for (const auto& [field, text] : {std::pair{user_field, &user}, {password_field, &password}}) {
      // The first blank field gets the focus and the dialog stays open.
      if (TrimBlanks(*text).empty()) {
        if (field->hWnd != 0) gui::SetFocus(field->hWnd);
        return;
      }
    }
    // The values are stored trimmed, so the padding never reaches the connect request.
    cLoginName = std::string(TrimBlanks(user));
    cLoginPassword = std::string(TrimBlanks(password));
    os::RegisterSecret(cLoginPassword);
    accepted = true;
    dlg->End(kOk);
  });
  auto cancel = ActionButton(
      *dlg, kCancel, [dlg] { dlg->End(kCancel); }, true);
  bool sign_up = false;
  auto other = ActionButton(
      *dlg, kOther,
      [dlg, &sign_up] {
        sign_up = true;
        dlg->End(kOther);
      },
      true);
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  dialog->Activate(show);
  // Registration starts after the login dialog has closed; accepted stays false, so the call then
  // returns false.
  if (sign_up) E_LanzaRegistro();
  if (!accepted) return false;
  E_PeticionConexion();
  // On failure, the error dialog's second line depends on whether a retry is allowed.
  // lValidSession is set only after a successful connect.
  if (!lLoggedIn) {
    E_Generic_Error_Message(lCanRetry ? "Pulse &Reintentar para introducir de nuevo los datos"
                                      : W("No se ha podido realizar la conexión."));
  } else {
    lValidSession = true;
  }
  return true;
}

// Each request's progress dialog goes before its result is handled: a message about the result
// never shows under a progress dialog that still says to wait.
void EInforma::E_PeticionConexion() {
  ShowProgress("INICIANDO SESION");
  // The answer holds the result number, the session text and the result text. Every later request
  // sends cSession.
  const Value answer = EINFORMA_PETICIONCONEXION(cLoginName, cLoginPassword);
  const auto& items = answer.array()->items;
  nResultado = static_cast<int>(items[0].AsNumber());
  cSession = std::string(items[1].AsText());
  cResultado = std::string(items[2].AsText());
  HideProgress();
  E_ProcessExceptions(1);
}

void EInforma::E_LanzaRegistro() { QUORVIA_LANZAREGISTRO(); }

// The answer's layout is the result number, then count values, then count descriptions. Example:
// with count 3, items 1 to 3 are values and items 4 to 6 are their descriptions. Values from an
// earlier request are cleared first.
void EInforma::TakeValues(const Value& answer, size_t count) {
  const auto& items = answer.array()->items;
  nResultado = static_cast<int>(items[0].AsNumber());
  aResValores.clear();
  aResDescValores.clear();
  for (size_t i = 0; i < count; ++i) {
    aResValores.emplace_back(items[1 + i].AsText());
    aResDescValores.emplace_back(items[1 + count + i].AsText());
  }
}

// Type 1 asks the cost of fiscal data, and any other type asks the cost of a risk rating. The
// value count comes from the size of the cost buffer list.
void EInforma::E_PeticionCoste(int type, std::string_view tax_number) {
  ShowProgress(W("Obteniendo información, espere..."));
  TakeValues(EINFORMA_PETICIONCOSTE(cSession, type == 1 ? kCostFiscalData : kCostRiskRating,
                                    tax_number),
             kCostValueBuffers.size());
  // The cost request's result text is its first value.
  cResultado = aResValores[0];
  HideProgress();
  E_ProcessExceptions(2);
}

void EInforma::E_PeticionDatosFiscales(std::string_view tax_number) {
  ShowProgress(W("Obteniendo información, espere..."));
  TakeValues(EINFORMA_PETICIONDATOSFISCALES(cSession, tax_number), kFiscalValueBuffers.size());
  HideProgress();
  E_ProcessExceptions(3);
}

void EInforma::E_PeticionRiesgo(std::string_view tax_number) {
  ShowProgress(W("Obteniendo información, espere..."));
  // The risk request's result text is the risk code that QUORVIA_SHOWRISKLEVEL later shows.
  const Value answer = EINFORMA_PETICIONRIESGO(cSession, tax_number);
  nResultado = static_cast<int>(answer.array()->items[0].AsNumber());
  cResultado = std::string(answer.array()->items[1].AsText());
  HideProgress();
  E_ProcessExceptions(4);
}

// Searches show no progress dialog; their results stay on the session for the caller to read.
void EInforma::E_BusquedaNifCif(std::string_view tax_number) {
  const Value answer = EINFORMA_BUSQUEDACIFNIF(cSession, tax_number);
  nResultado = static_cast<int>(answer.array()->items[0].AsNumber());
  cResultado = std::string(answer.array()->items[1].AsText());
  E_ProcessExceptions(5);
}

void EInforma::E_BusquedaRazonSocial(std::string_view text1, std::string_view text2) {
  const Value answer = EINFORMA_BUSQUEDARAZONSOCIAL(cSession, text1, text2);
  nResultado = static_cast<int>(answer.array()->items[0].AsNumber());
  cResultado = std::string(answer.array()->items[1].AsText());
  E_ProcessExceptions(6);
}

// This only shows the dialog and changes none of the session's flags.
void EInforma::E_SessionExpired() {
  auto dialog = ServiceDialog(kExpiredDialog);
  ui::TDialog* dlg = dialog.get();
  auto logo = Picture(*dlg, kLogo, "QUORVIA_BITMAP");
  auto close = ActionButton(*dlg, kOk, [dlg] { dlg->End(kOk); });
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  dialog->Activate(show);
}

// ---------------------------------------------------------------------------------------------
// Entry points.

std::shared_ptr<EInforma> QuorviaSession() { return SessionSlot(); }

// Creates the shared session on first use. The result is the session's login state, not the
// dialog's result, so cancelling after an earlier successful login still gives true.
bool QUORVIA_LOGIN(std::optional<std::string> login) {
  if (SessionSlot() == nullptr) SessionSlot() = EInforma::New();
  const std::shared_ptr<EInforma> session = SessionSlot();
  session->E_PeticionInformacionLogin(std::move(login));
  return session->E_IsLoggedIn();
}

// Leaves the shared session as it is; only QUORVIA_GLOBAL_LOGOUT drops it.
void QUORVIA_LOGOUT() {}

void QUORVIA_GLOBAL_LOGOUT() {
  if (SessionSlot() == nullptr) return;
  SessionSlot()->End();
  // A later QUORVIA_LOGIN starts a new session with empty credentials.
  SessionSlot() = nullptr;
}

// Runs the cost request, the user's confirmation of the cost, and then the fiscal-data or risk
// request. Every failure returns nil with done left false. Type 1 gives a pair {labels, values};
// any other type gives the risk code as text.
Value QUORVIA_PETICIONCOSTE(int type, std::string_view tax_number, bool* done, bool show_risk) {
  if (done != nullptr) *done = false;
  const std::shared_ptr<EInforma> session = SessionSlot();
  if (session == nullptr) return Value();
  session->E_PeticionCoste(type, tax_number);
  if (!session->E_CanContinue()) {
    session->E_Generic_Error_Message();
    return Value();
  }
  // The confirmation dialog reads the values the cost request just stored.
  if (!QUORVIA_CONSUMO(type)) return Value();
  if (type == 1) {
    session->E_PeticionDatosFiscales(tax_number);
  } else {
    session->E_PeticionRiesgo(tax_number);
  }
  if (!session->E_CanContinue()) {
    session->E_Generic_Error_Message();
    return Value();
  }
  if (done != nullptr) *done = true;
  if (type == 1) {
    return Value::NewArray(
        {TextsArray(session->E_GetLabels()), TextsArray(session->E_GetValores())});
  }
  // The code is copied before the risk dialog, whose search button runs a tax-number search that
  // overwrites the session's result text.
  const std::string code = session->E_GetResultado();
  if (show_risk) QUORVIA_SHOWRISKLEVEL(tax_number);
  return Value::Text(code);
}

bool QUORVIA_CONSUMO(int type) {
  const std::shared_ptr<EInforma> session = SessionSlot();
  // The cost dialog still opens without a session, with its fields empty.
  const std::vector<std::string> values =
      session != nullptr ? session->E_GetValores() : std::vector<std::string>();
  // The position n counts from 1, and a position past the end gives "". Example: with five values,
  // value(6) and value(7) are empty.
  auto value = [&values](size_t n) { return n <= values.size() ? values[n - 1] : std::string(); };
  auto dialog = ServiceDialog(kCostDialog, kCostHelp);
  ui::TDialog* dlg = dialog.get();
  auto logo = Picture(*dlg, kLogo, "QUORVIA_BITMAP");
  auto user = ShownField(*dlg, kField1, session != nullptr ? session->E_cGetLoginName() : "");
  auto cost = ShownField(*dlg, kField2, value(6));
  auto balance = ShownField(*dlg, kField3, value(7));
  auto product = ShownField(*dlg, kField4, value(4));
  auto payment = ShownField(*dlg, kField5, PaymentMode(value(5)));
  auto kind = Label(*dlg, kCostKind,
                    W(type == 1 ? "Integración de datos" : "Evaluación de Riesgo"));
  bool confirmed = false;
  auto ok = ActionButton(*dlg, kOk, [dlg, &confirmed] {
    confirmed = true;
    dlg->End(kOk);
  });
  auto cancel = ActionButton(
      *dlg, kCancel, [dlg] { dlg->End(kCancel); }, true);
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  dialog->Activate(show);
  // True only when the user pressed OK.
  return confirmed;
}

void QUORVIA_BUSQUEDACIFNIF(std::string_view tax_number) {
  const std::shared_ptr<EInforma> session = SessionSlot();
  if (session == nullptr) return;
  session->E_BusquedaNifCif(tax_number);
  // On failure the error dialog shows; on success the results stay on the session for the caller
  // to read.
  if (!session->E_CanContinue()) session->E_Generic_Error_Message();
}

void QUORVIA_BUSQUEDARAZONSOCIAL(std::string_view text1, std::string_view text2) {
  const std::shared_ptr<EInforma> session = SessionSlot();
  if (session == nullptr) return;
  session->E_BusquedaRazonSocial(text1, text2);
  if (!session->E_CanContinue()) session->E_Generic_Error_Message();
}

void QUORVIA_LANZAREGISTRO() {
  const std::string url = CurrentQuorviaSettings().signup_url;
  // An empty address stops with a message that names the settings entry, instead of opening an
  // empty page.
  if (url.empty()) {
    ui::MSGSTOP(Value::Text(W("No se ha configurado la página de registro de Quorvia (Quorvia.ini, "
                              "sección [Quorvia], entrada Registro).")),
                Value::Text(std::string(kTitle)));
    return;
  }
  // The address is passed to the script function QZCCWEBBROWSE through CallIfRegistered.
  CallIfRegistered("QZCCWEBBROWSE", {Value::Text(url)});
}

void QUORVIA_LANZABUSCADOR() {
  // Unlike the sign-up page, this address is passed on even when it is empty.
  CallIfRegistered("QZCCWEBBROWSE", {Value::Text(CurrentQuorviaSettings().search_url)});
}

std::string QUORVIA_SHOWRISKLEVEL(std::string_view tax_number) {
  const std::shared_ptr<EInforma> session = SessionSlot();
  // Reads the result of the session's last request. Without a session the code is empty, and the
  // dialog shows the unchecked-risk look.
  const std::string code = session != nullptr ? session->E_GetResultado() : std::string();
  const RiskLook& look = RiskLookOf(CodeText(code));
  auto dialog = ServiceDialog(kRiskDialog, kRiskHelp);
  ui::TDialog* dlg = dialog.get();
  const auto bold = BoldFont(5);
  auto logo = Picture(*dlg, kLogo, "QUORVIA_BITMAP");
  auto light = Picture(*dlg, kLight, look.light);
  auto l1 = Label(*dlg, kLabel1, W(look.title), kRiskColour, bold);
  auto l2 = Label(*dlg, kLabel2, W(look.level), kRiskColour, bold);
  auto l3 = Label(*dlg, kLabel3, W(look.text), kRiskColour, DialogFont());
  const std::string tax(tax_number);
  bool search = false;
  auto again = ActionButton(*dlg, kOk, [dlg, &search] {
    search = true;
    dlg->End(kOk);
  });
  auto close = ActionButton(
      *dlg, kCancel, [dlg] { dlg->End(kCancel); }, true);
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  dialog->Activate(show);
  // The search runs after the dialog has closed. The returned code is the one read before the
  // search.
  if (search) QUORVIA_BUSQUEDACIFNIF(tax);
  return code;
}

void RegisterOnlineServiceFunctions(FunctionTable& table) {
  // The client functions are registered first, then the service's own functions.
  RegisterOnlineClientFunctions(table);
  table.Register("EINFORMA", [](Args a) {
    return Value::FromObject(EInforma::New(OptionalText(a[0]), OptionalText(a[1])));
  });
  table.Register("QUORVIA_LOGIN",
                 [](Args a) { return Value::Logical(QUORVIA_LOGIN(OptionalText(a[0]))); });
  table.Register("QUORVIA_LOGOUT", [](Args) {
    QUORVIA_LOGOUT();
    return Value();
  });
  table.Register("QUORVIA_GLOBAL_LOGOUT", [](Args) {
    QUORVIA_GLOBAL_LOGOUT();
    return Value();
  });
  table.Register("QUORVIA_PETICIONCOSTE", [](Args a) {
    bool done = false;
    const Value result = QUORVIA_PETICIONCOSTE(static_cast<int>(a[0].AsNumber()), a[1].AsText(),
                                               &done, a[3].AsLogical(false));
    // When the caller passed a third argument, it receives the done flag, so the script learns
    // whether the data came back.
    if (a.size() > 2) a.at(2) = Value::Logical(done);
    return result;
  });
  table.Register("QUORVIA_CONSUMO", [](Args a) {
    return Value::Logical(QUORVIA_CONSUMO(static_cast<int>(a[0].AsNumber())));
  });
  table.Register("QUORVIA_BUSQUEDACIFNIF", [](Args a) {
    QUORVIA_BUSQUEDACIFNIF(a[0].AsText());
    return Value();
  });
  table.Register("QUORVIA_BUSQUEDARAZONSOCIAL", [](Args a) {
    QUORVIA_BUSQUEDARAZONSOCIAL(a[0].AsText(), a[1].AsText());
    return Value();
  });
  table.Register("QUORVIA_LANZAREGISTRO", [](Args) {
    QUORVIA_LANZAREGISTRO();
    return Value();
  });
  table.Register("QUORVIA_LANZABUSCADOR", [](Args) {
    QUORVIA_LANZABUSCADOR();
    return Value();
  });
  table.Register("QUORVIA_SHOWRISKLEVEL",
                 [](Args a) { return Value::Text(QUORVIA_SHOWRISKLEVEL(a[0].AsText())); });
}

}  // namespace xb::framework
