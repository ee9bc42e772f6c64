/*
 * Runs the user login over the users table. RunLogin prepares the version file, opens the users
 * table (and the config table when LCONFIG is set) in a view, runs the login dialog and logs the
 * outcome. The dialog's accept button and its forgot-password link both end in CheckIn. CheckIn
 * works on whichever users row is current: it counts down TRY, handles a disabled state, password
 * expiry, forced changes, a still-active flag and the supervisor's control question, and on
 * success records the logged-in user. ForgotPassword asks the control question and, while the
 * dialog runs, shares its answer budget through LoginState, which RunningDialog sets and clears
 * around Activate.
 */
#include "framework/users/login.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/locks.h"
#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/data/views.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/incident_log.h"
#include "framework/users/link_controls.h"
#include "framework/users/login_parts.h"
#include "framework/users/login_values.h"
#include "framework/users/password_dialog.h"
#include "framework/users/product_info.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/kit/meter.h"
#include "ui/look/bitmap.h"
#include "ui/browse/wbrowse.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// The login dialog and the dialogs of the control question.
constexpr int kLoginDialog = 20041, kTouchLoginDialog = 20042;
constexpr int kQuestionDialog = 20219, kTouchForgotDialog = 20220, kTouchQuestionDialog = 20223;
constexpr int kUsersCombo = 100, kPasswordField = 120, kForgotLink = 130, kProductLine = 200;
constexpr int kLoginAccept = 500, kLoginCancel = 510, kLoginKeyboard = 501;
// The older login's controls the template holds too: its picture, meter, browse and buttons.
constexpr int kOlderLoginControls[] = {771, 101, 110, 550, 551, 602, 552, 603};
constexpr int kQuestionLabel = 110, kAnswerField = 120, kQuestionField = 130,
              kQuestionCaption = 131;
constexpr int kLoginHelpId = 999000007;
constexpr gui::ColorRef kLoginText = 8031102, kLoginPane = 14215660;

// Per-context login state. logged_in stays set for later calls in the same context, while
// answers_left and dialog only count while dialog_running is set.
struct LoginState {
  bool logged_in = false;  // a login succeeded in this process
  bool dialog_running = false;
  int answers_left = kControlAnswers;
  ui::TDialog* dialog = nullptr;  // the login dialog while it runs
};
constinit ContextSlot<LoginState> kLoginState("login");
LoginState& Login() { return CurrentContext().Get(kLoginState); }

// Converts the UTF-8 literals to CP1252 for the message box and returns false so callers can
// return its result directly.
bool Info(const char* text, const char* title) {
  ui::MSGINFO(Value::Text(Cp1252FromUtf8(text)), Value::Text(Cp1252FromUtf8(title)));
  return false;
}

bool IsBlank(std::string_view s) { return TrimBlanks(s).empty(); }

// The users table the login works on: the one LIDENTIFICA opened, else the selected area.
db::WorkArea* UsersArea() {
  // RunLogin sets the login alias only while its view is open; outside that, the currently
  // selected area is used.
  if (!LoginUsersAlias().empty()) return AreaNamed(LoginUsersAlias());
  return db::Areas().Current();
}

std::string CodeOf(db::WorkArea& r) {
  return std::string(TrimBlanks(FieldNamed(r, "cCodigo").AsText()));
}

// Writes fields of the current row under its lock, waiting until the lock is obtained.
void WriteRow(db::WorkArea& r, std::initializer_list<std::pair<std::string_view, Value>> fields) {
  // Selecting r first makes the lock and the writes apply to this row's area; when the lock fails
  // nothing is written or committed.
  db::ScopedCurrent selected(r.number());
  if (!LNETRECLOCK(0)) return;
  for (const auto& [name, value] : fields) PutNamed(r, name, value);
  r.Commit();
  r.Unlock();
}

// The same with the default wait: a refused lock shows its message and nothing is written.
void WriteRowOnce(db::WorkArea& r,
                  std::initializer_list<std::pair<std::string_view, Value>> fields) {
  db::ScopedCurrent selected(r.number());
  if (!LNETRECLOCK()) return;
  for (const auto& [name, value] : fields) PutNamed(r, name, value);
  r.Commit();
  r.Unlock();
}

// Logs the row's trimmed code and stored name; `attempt` is only given for failed-password
// entries.
void Log(db::WorkArea& r, const char* reason, const Value& attempt = {}) {
  REGINCACCESO(Value::Text(CodeOf(r)), FieldNamed(r, "cNombre"), Value::Text(reason), attempt);
}

ui::TDialog::Options DialogOptions(int resource, const char* title, ui::TDialog* parent) {
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(resource);
  options.title = Cp1252FromUtf8(title);
  options.owner = parent;
  options.font = DialogFont();
  return options;
}

void HideItem(gui::Hwnd dlg, int id) {
  // A control the template lacks is ignored instead of failing.
  if (const gui::Hwnd item = gui::GetDlgItem(dlg, id)) gui::ShowWindow(item, gui::SW_HIDE);
}

// The supervisor's control question when it has none: {question, answer} accepted, else nullopt.
std::optional<std::pair<std::string, std::string>> DefineControlQuestion(ui::TDialog* parent) {
  // The touch flag chooses between the two dialog templates.
  const bool touch = LISTACTIL().AsLogical(false);
  auto dialog = ui::TDialog::New(DialogOptions(touch ? kTouchQuestionDialog : kQuestionDialog,
                                               "Definición pregunta control", parent));
  ui::TDialog* dlg = dialog.get();
  // Both buffers start as kAnswerWidth blanks, which gives the fields their fixed length.
  std::string question(kAnswerWidth, ' '), answer(kAnswerWidth, ' ');
  auto question_field = TextField(*dlg, kQuestionField, &question, false);
  auto answer_field = TextField(*dlg, kAnswerField, &answer, true);
  bool accepted = false;
  const auto accept = [&] {
    TakeTyping(question_field);
    TakeTyping(answer_field);
    // A blank question or answer shows the warning and keeps the dialog open.
    if (IsBlank(question) || IsBlank(answer)) {
      PREGUNTARESPUESTAVACIA();
      return;
    }
    accepted = true;
    dlg->End(1);
  };
  auto buttons = StandardButtons(*dlg, accept);
  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](ui::TDialog& live) {
    HideItem(live.hWnd, kQuestionLabel);
    question_field->SetFocus();
    return false;
  };
  dialog->Activate(activate);
  if (!accepted) return std::nullopt;
  // The question is kept as typed, while the answer is trimmed before padding, so later
  // comparisons trim both sides.
  return std::make_pair(PadTo(question, kAnswerWidth), PadTo(TrimBlanks(answer), kAnswerWidth));
}

// FORGOTMYPWD on the row `r` (may be null: nothing is logged), spending `answers_left`.
bool AskControlQuestion(const Value& question, const Value& scrambled, db::WorkArea* r,
                        int& answers_left, ui::TDialog* parent) {
  const std::string expected = PadTo(CDESENCRIPTA200(scrambled.AsText()), kAnswerWidth);
  RememberSecret(expected);
  // No answer was defined: the table stores it blank, not scrambled (or scrambled blanks).
  if (IsBlank(scrambled.AsText()) || IsBlank(expected)) {
    SINPREGUNTA();
    return false;
  }
  // With the budget already spent, the dialog is not shown and the call returns false without a
  // message.
  if (answers_left <= 0) return false;
  const bool touch = LISTACTIL().AsLogical(false);
  auto dialog = ui::TDialog::New(DialogOptions(touch ? kTouchForgotDialog : kQuestionDialog,
                                               "¿Olvidó su contraseña?", parent));
  ui::TDialog* dlg = dialog.get();
  const std::string shown =
      question.IsText() ? PadTo(question.text(), kAnswerWidth) : std::string(kAnswerWidth, ' ');
  auto label = ui::TSay::ReDefine(
      kQuestionLabel, [shown] { return Value::Text(std::string(TrimBlanks(shown))); }, dlg);
  std::string answer(kAnswerWidth, ' ');
  auto answer_field = TextField(*dlg, kAnswerField, &answer, true);
  bool accepted = false;
  const auto accept = [&] {
    TakeTyping(answer_field);
    // The comparison ignores case and surrounding blanks, and an empty answer never matches.
    const std::string given = ToUpper(TrimBlanks(answer));
    if (!given.empty() && given == ToUpper(TrimBlanks(expected))) {
      accepted = true;
      dlg->End(1);
      return;
    }
    PREGUNTAINCORRECTA();
    answer.assign(kAnswerWidth, ' ');
    answer_field->SetValue(Value::Text(answer));
    if (r != nullptr) Log(*r, "INCORRECTA");
    // Spends the shared budget: with kControlAnswers at 3, the third wrong answer ends the dialog
    // with 2, and the caller then shows "Operación cancelada".
    if (--answers_left <= 0) {
      dlg->End(2);
      return;
    }
    answer_field->SetFocus();
  };
  auto buttons = StandardButtons(*dlg, accept);
  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](ui::TDialog& live) {
    HideItem(live.hWnd, kQuestionField);
    HideItem(live.hWnd, kQuestionCaption);
    answer_field->SetFocus();
    return false;
  };
  dialog->Activate(activate);
  if (!accepted) {
    Info("Operación cancelada", "Atención");
    return false;
  }
  // A correct answer sets CHGPASS so that the following CheckIn asks for a new password; TRY is
  // reset to 0 until that password is written.
  if (r != nullptr) WriteRow(*r, {{"CHGPASS", Value::Logical(true)}, {"TRY", Value::Int(0)}});
  return true;
}

// FORGOTMYPWD inside or outside a login dialog: the login dialog's answers, else three.
bool ForgotPassword(const Value& question, const Value& scrambled, ui::TDialog* parent) {
  LoginState& st = Login();
  int fresh = kControlAnswers;
  // While the login dialog runs, the link and any script call to FORGOTMYPWD spend the same
  // budget; otherwise each call starts with a fresh kControlAnswers.
  int& answers = st.dialog_running ? st.answers_left : fresh;
  const bool passed = AskControlQuestion(question, scrambled, UsersArea(), answers, parent);
  // The last wrong answer ends the login dialog too.
  if (!passed && st.dialog_running && answers <= 0 && st.dialog != nullptr) st.dialog->End(2);
  return passed;
}

// Forward declaration, because WrongPassword and CheckIn call each other.
bool CheckIn(int& failed, std::string password, ui::TDialog* dialog, bool ask_old, bool supervisor,
             int mode, bool answered);

// A password that is not the row's (step 3 of the header).
bool WrongPassword(db::WorkArea& r, int& failed, ui::TDialog* dialog) {
  // left is TRY minus one, floored at 0, and failed counts the attempts used: TRY 3 gives left 2
  // and failed 1, while TRY 1 gives left 0 and failed 3.
  const int left = std::max(static_cast<int>(FieldNamed(r, "TRY").AsNumber(0)) - 1, 0);
  failed = 3 - left;
  Log(r, "INTENTOS", Value::Int(failed));
  // The supervisor is never disabled on the last try. The control question is asked instead, and a
  // correct answer continues through CheckIn as answered in mode 2, without asking for the old
  // password.
  if (left == 0 && CodeOf(r) == kSupervisorCode) {
    if (!ForgotPassword(FieldNamed(r, "PREGUNTA"), FieldNamed(r, "RESPUESTA"), dialog))
      return false;
    int fresh = 0;
    return CheckIn(fresh, "", dialog, false, true, 2, /*answered=*/true);
  }
  PASSINCORRECTA(left);
  // Any other user whose tries reach zero gets ESTADO "2" and TRY 0, and the disabling is logged.
  if (left == 0) {
    WriteRow(r, {{"TRY", Value::Int(0)}, {"ESTADO", Value::Text("2")}});
    Log(r, "DISABLE");
  } else {
    WriteRow(r, {{"TRY", Value::Int(left)}});
  }
  return false;
}

bool CheckIn(int& failed, std::string password, ui::TDialog* dialog, bool ask_old, bool supervisor,
             int mode, bool answered) {
  db::WorkArea* area = UsersArea();
  // A missing area or one at end of file refuses, so callers must seek the chosen user first.
  if (area == nullptr || area->Eof()) return false;
  db::WorkArea& r = *area;
  const std::string code = CodeOf(r);
  const bool is_supervisor = code == kSupervisorCode;
  // The supervisor's password is not subject to expiry, so its expiry fields are cleared on every
  // check.
  if (is_supervisor && FieldNamed(r, "CADUCAPAS").AsLogical(false)) {
    WriteRow(r, {{"CADUCAPAS", Value::Logical(false)},
                 {"DIASVIGEN", Value::Int(0)},
                 {"PREAVISO", Value::Int(0)}});
  }
  // Only ESTADO "1" may log in; any other state is logged and refused.
  if (TrimBlanks(FieldNamed(r, "ESTADO").AsText()) != "1") {
    Log(r, "DISABLE");
    USERDISABLETMP();
    return false;
  }
  // Padding to the fixed width makes the typed text comparable with the padded decrypted stored
  // password.
  password = PadTo(password, kPasswordWidth);
  RememberSecret(password);
  const std::string stored =
      PadTo(CDESENCRIPTA200(FieldNamed(r, "cClave").AsText()), kPasswordWidth);
  // A blank stored password means none is defined, so whatever was typed passes on to DEFPASS.
  const bool defined = !IsBlank(stored);
  // Nothing is offered to somebody who has not given the password (or, the supervisor, the
  // control answer).
  if (defined && !answered && password != stored) return WrongPassword(r, failed, dialog);

  bool expired = false, renew = false;
  // Expiry applies only to other users with CADUCAPAS set who are not already due to change their
  // password.
  if (defined && !is_supervisor && FieldNamed(r, "CADUCAPAS").AsLogical(false) &&
      !FieldNamed(r, "CHGPASS").AsLogical(false)) {
    const Value since = FieldNamed(r, "DFECHA");
    const int64_t days = static_cast<int64_t>(FieldNamed(r, "DIASVIGEN").AsNumber(0));
    const int64_t warning = static_cast<int64_t>(FieldNamed(r, "PREAVISO").AsNumber(0));
    const Value today = TodayValue();
    if (since.IsDate() && today.IsDate()) {
      // With DIASVIGEN 90 and PREAVISO 10, expiry is DFECHA + 90. From DFECHA + 80 up to DFECHA +
      // 89, CADUCIDADPASS is asked, and a renewal follows only when it returns true. From DFECHA +
      // 90 onward the password has expired. When either date is not a date, nothing is checked.
      const int64_t expiry = since.date().julian() + days;
      if (today.date().julian() >= expiry) {
        Info("Ha caducado su contraseña", "Atención");
        expired = renew = true;
      } else if (today.date().julian() >= expiry - warning &&
                 CADUCIDADPASS(Value::FromDate(Date::FromJulian(static_cast<int32_t>(expiry))))) {
        renew = true;
      }
    }
  }
  // DEFPASS runs when no password is defined, a renewal is due, or CHGPASS is set.
  if (!defined || renew || FieldNamed(r, "CHGPASS").AsLogical(false)) {
    DefPassRequest request;
    request.parent = dialog;
    request.question = supervisor;
    request.mode = mode;
    request.ask_old = ask_old;
    request.users_alias = r.alias();
    request.old_password = Value::Text(password);
    const Value result = DEFPASS(request);
    // A result that is not an array of at least four items counts as cancelled. The login fails,
    // and only an expired password logs CADUCA.
    if (!result.IsArray() || result.array()->items.size() < 4) {
      if (expired) Log(r, "CADUCA");
      return false;
    }
    const std::vector<Value>& v = result.array()->items;
    // Item 0 is the new password; items 2 and 3, the question and answer, are stored only for the
    // supervisor.
    password = PadTo(v[0].AsText(), kPasswordWidth);
    RememberSecret(password);
    if (supervisor) {
      WriteRow(r, {{"cClave", Value::Text(CENCRIPTA200(password))},
                   {"DFECHA", TodayValue()},
                   {"CHGPASS", Value::Logical(false)},
                   {"TRY", Value::Int(3)},
                   {"PREGUNTA", Value::Text(PadTo(v[2].AsText(), kAnswerWidth))},
                   {"RESPUESTA", Value::Text(CENCRIPTA200(PadTo(v[3].AsText(), kAnswerWidth)))}});
    } else {
      WriteRow(r, {{"cClave", Value::Text(CENCRIPTA200(password))},
                   {"DFECHA", TodayValue()},
                   {"CHGPASS", Value::Logical(false)},
                   {"TRY", Value::Int(3)}});
    }
  }

  // A row already marked active can be released by the user. If it is still marked afterwards,
  // because the user declined or the lock was refused, the login fails.
  if (FieldNamed(r, "lActivo").AsLogical(false)) {
    if (ui::MSGYESNO(Value::Text(Cp1252FromUtf8("El usuario está activo. ¿Desea liberarlo?")),
                     Value::Text(Cp1252FromUtf8("Atención")))) {
      db::ScopedCurrent selected(r.number());
      if (LNETRECLOCK()) {
        PutNamed(r, "lActivo", Value::Logical(false));
        r.Commit();
        r.Unlock();
      }
    }
    if (FieldNamed(r, "lActivo").AsLogical(false)) return false;
  }

  // The row as it stands now (a new password was just written).
  if (password != PadTo(CDESENCRIPTA200(FieldNamed(r, "cClave").AsText()), kPasswordWidth)) {
    return WrongPassword(r, failed, dialog);
  }
  // A supervisor without a control question must define one before the login completes; cancelling
  // it refuses the login.
  if (is_supervisor && IsBlank(FieldNamed(r, "PREGUNTA").AsText())) {
    const auto defined_question = DefineControlQuestion(dialog);
    if (!defined_question) return false;
    RememberSecret(defined_question->second);
    WriteRow(r, {{"PREGUNTA", Value::Text(defined_question->first)},
                 {"RESPUESTA", Value::Text(CENCRIPTA200(defined_question->second))}});
  }
  const Value user_code = FieldNamed(r, "cCodigo");
  // The user's code and name are published before the row is marked active.
  CCODUSUARIO(user_code);
  CCODUSER(user_code);
  SetUserName(FieldNamed(r, "cNombre"));
  QZ_AUSUARIO(LCONFIG());
  // Marks the row active and restores TRY to 3.
  WriteRow(r, {{"lActivo", Value::Logical(true)}, {"TRY", Value::Int(3)}});
  CallIfRegistered("CARGACOLORES");
  // This flag lets a later LIDENTIFICA without the dialog accept the same user.
  Login().logged_in = true;
  return true;
}

// The product line's texts and colour: {product, edition, colour}.
struct Caption {
  std::string product, edition;
  gui::ColorRef colour = 0;
};
Caption LoginCaption() {
  Caption c;
  // The product name comes from the registered GETAPRODUCTOS only when NPRODUCTFROMEXE is
  // positive.
  const int product = NPRODUCTFROMEXE();
  if (product > 0) c.product = CallRegisteredOrNil("GETAPRODUCTOS", {Value::Int(product)}).AsText();
  // Without a product of the family in the program's folder the framework's own product shows.
  if (c.product.empty()) c.product = "Ledgora";
  // Line values 1 to 4 choose an edition name; any other value gives no edition.
  static const char* const kEditions[] = {"", "Kudrel", "Nistral", "Tovaro", "Fennow"};
  const int line = NLINEAFROMDBF();
  CaptionTexts texts =
      ProductCaption(std::move(c.product), line >= 1 && line <= 4 ? kEditions[line] : "");
  c.product = std::move(texts.product);
  c.edition = std::move(texts.edition);
  c.colour = static_cast<gui::ColorRef>(NCLRTEXTPRODUCT(c.product));
  return c;
}

// The version table's first record as {field name, value} pairs; empty without the table.
Value ReadVersionPairs(const std::string& file) {
  // Splits the path at the last backslash: "data\Versiont.dbf" opens "Versiont" from folder
  // "data\". The table is opened exclusively, its first record is read in natural order (order 0),
  // and the view is restored afterwards.
  Value pairs = Value::NewArray();
  if (file.empty() || !WindowsFileExists(file)) return pairs;
  const std::size_t slash = file.find_last_of('\\');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
  ViewAddOptions where;
  where.path = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  std::string alias;
  VIEWBEGIN();
  VIEWADD(name, &alias, {}, "EXCLUSIVE", where);
  const int view = NOPENVIEW();
  // A view number of 0 means the table could not be opened, and the pairs stay empty.
  if (view == 0) return pairs;
  if (db::WorkArea* area = AreaNamed(alias)) {
    area->SetOrder(0);
    area->GoTop();
    for (int i = 0; i < area->FieldCount(); ++i) {
      pairs.array()->items.push_back(
          Value::NewArray({Value::Text(area->table().Field(i).name), area->GetField(i)}));
    }
  }
  RESTOREVIEW(view);
  return pairs;
}

std::string DefaultVersionFile() {
  // The first of these flags that is set chooses the file name.
  const char* name = LTOVARO().AsLogical(false)   ? "Versiont.dbf"
                     : LKUDREL().AsLogical(false) ? "Versionk.dbf"
                                                  : "Versionn.dbf";
  return StartFile(name);
}

struct UserEntry {
  std::string code, name;
};

// The login dialog over the users table `users`; true when a user logged in. `failed` is the
// attempt count LIDENTIFICA logs by.
bool RunLoginDialog(db::WorkArea& users, int& failed) {
  std::vector<UserEntry> entries;
  // The entries follow order 1 of the table, and the combo shows them in that order.
  users.SetOrder(1);
  for (users.GoTop(); !users.Eof(); users.Skip()) {
    entries.push_back(
        {CodeOf(users), std::string(TrimBlanks(FieldNamed(users, "cNombre").AsText()))});
  }
  const Value last = ALASTLOGINUSER();
  const std::string last_code(TrimBlanks(last.array()->items[0].AsText()));
  const std::string last_name(TrimBlanks(last.array()->items[1].AsText()));
  // Preselects the last user by name, then by code, and otherwise the first entry; the positions
  // are 1-based as the combo uses them.
  int selected = 1;
  auto by_name = std::find_if(entries.begin(), entries.end(),
                              [&](const UserEntry& e) { return e.name == last_name; });
  if (by_name == entries.end()) {
    by_name = std::find_if(entries.begin(), entries.end(),
                           [&](const UserEntry& e) { return e.code == last_code; });
  }
  if (by_name != entries.end()) selected = static_cast<int>(by_name - entries.begin()) + 1;
  // A position out of range gives an empty code, so the seek fails and accept does nothing.
  const auto selected_code = [&]() -> std::string {
    return selected >= 1 && selected <= static_cast<int>(entries.size())
               ? entries[static_cast<std::size_t>(selected) - 1].code
               : std::string();
  };
  const auto seek_selected = [&] {
    users.SetOrder(1);
    return users.Seek(Value::Text(selected_code()), /*soft=*/false);
  };

  const bool touch = LISTACTIL().AsLogical(false);
  ui::TDialog::Options options = DialogOptions(touch ? kTouchLoginDialog : kLoginDialog,
                                               " Identificación de usuario", nullptr);
  options.help_id = kLoginHelpId;
  if (!touch) {
    options.clr_text = kLoginText;
    options.clr_pane = kLoginPane;
  }
  // The template holds the older login's controls too: their classes must exist for it to build.
  ui::RegisterBitmapClass();
  ui::RegisterMeterClass();
  ui::RegisterBrowseClass();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  dlg->lHelpIcon = false;

  const Caption caption = LoginCaption();
  const auto product_font = kit::TFont::New("Arial", 0, 28);
  const auto edition_font = kit::TFont::New("Arial", 0, 20);
  auto product_line = TProductLine::Redefine(dlg, kProductLine, caption.product, caption.edition,
                                             product_font, edition_font, caption.colour, true);

  std::shared_ptr<TURLLink> link;
  // The link is shown only while the supervisor is selected, and only once its window exists.
  const auto show_link = [&] {
    if (link && link->hWnd != 0) {
      if (selected_code() == kSupervisorCode)
        link->Show();
      else
        link->Hide();
    }
  };
  std::vector<Value> names;
  for (const UserEntry& e : entries) names.push_back(Value::Text(e.name));
  auto combo = std::make_shared<ui::TComboBox>();
  {
    std::vector<Value> args(17);
    args[0] = Value::Int(kUsersCombo);
    args[1] = NativeBlock([&selected](Args a) {
      // The block the combo calls to get and set its value keeps `selected` in step with the
      // user's choice.
      if (a.size() > 0 && a[0].IsNumber()) selected = static_cast<int>(a[0].num());
      return Value::Int(selected);
    });
    args[2] = Value::NewArray(std::move(names));
    args[3] = Value::FromObject(dialog);
    // The block at position 6 reruns show_link, so the link follows the selection.
    args[6] = NativeBlock([&](Args) {
      show_link();
      return Value();
    });
    combo->ReDefine(Args(std::span<Value>(args)));
  }

  std::string password(kPasswordWidth, ' ');
  auto password_field = TextField(
      *dlg, kPasswordField, &password, /*secret=*/true,
      [dlg] {
        gui::InvalidateRect(gui::GetDlgItem(dlg->hWnd, kPasswordField), nullptr, true);
        return true;
      },
      {}, std::string(kPasswordWidth, 'X'));
  password_field->lPassword = true;
  password_field->SetFont(kit::TFont::New("Tahoma", NFONTVSIZE(), NFONTHSIZE() + 1));

  bool success = false;
  int tries = 3;
  const auto clear_password = [&] {
    password.assign(kPasswordWidth, ' ');
    password_field->SetValue(Value::Text(password));
  };
  std::vector<std::shared_ptr<ui::TButton>> buttons;
  buttons.push_back(ActionButton(*dlg, kLoginAccept, [&] {
    TakeTyping(password_field);
    // When the chosen user cannot be found nothing happens, and the dialog stays open.
    if (!seek_selected()) return;
    // TRY is read before CheckIn changes it; the link action compares failed against it.
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    const bool supervisor = selected_code() == kSupervisorCode;
    success = CheckIn(failed, password, dlg, true, supervisor, 1, false);
    // The password is cleared after every try, successful or not.
    clear_password();
    if (success) {
      dlg->End(1);
    } else if (gui::IsWindow(dlg->hWnd)) {
      password_field->SetFocus();
    }
  }));
  buttons.push_back(ActionButton(
      *dlg, kLoginCancel, [dlg] { dlg->End(2); }, /*cancels=*/true));
  if (touch) {
    buttons.push_back(ActionButton(*dlg, kLoginKeyboard, [dlg] {
      CallIfRegistered("SHOWTECLADO", {Value::Int(static_cast<int64_t>(gui::GetFocus())),
                                       Value::FromObject(dlg->shared_from_this())});
    }));
  }

  TURLLink::Options link_options;
  link_options.init = link_options.visit = TURLLink::kInit;
  link_options.transparent = true;
  link_options.action = [&](TURLLink&) -> Value {
    // The supervisor's row, by its code.
    users.SetOrder(1);
    if (!users.Seek(Value::Text(std::string(kSupervisorCode)), /*soft=*/false)) return {};
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    if (!ForgotPassword(FieldNamed(users, "PREGUNTA"), FieldNamed(users, "RESPUESTA"), dlg)) {
      return {};
    }
    // failed is reset first; only WrongPassword changes it inside CheckIn. The dialog ends on
    // success, or with 2 once failed reaches the tries read from the row.
    failed = 0;
    success = CheckIn(failed, "", dlg, false, true, 2, /*answered=*/true);
    clear_password();
    if (success || failed >= tries) dlg->End(success ? 1 : 2);
    return {};
  };
  link = TURLLink::ReDefine(kForgotLink, dlg, std::move(link_options));

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](ui::TDialog& live) {
    for (int id : kOlderLoginControls) HideItem(live.hWnd, id);
    if (!touch) HideItem(live.hWnd, kLoginKeyboard);
    // The dialog ends below its own buttons: the older login's controls lie further down.
    if (const gui::Hwnd accept = gui::GetDlgItem(live.hWnd, kLoginAccept)) {
      const gui::Rect button = gui::MapWindowRect(0, live.hWnd, gui::GetWindowRect(accept));
      const gui::Rect line = gui::MapWindowRect(
          0, live.hWnd, gui::GetWindowRect(gui::GetDlgItem(live.hWnd, kProductLine)));
      const gui::Rect window = gui::GetWindowRect(live.hWnd);
      const gui::Rect client = gui::GetClientRect(live.hWnd);
      // The new height is the frame's non-client height plus the accept button's bottom, plus a
      // bottom margin equal to the product line's top offset. For example, a frame of 30 with a
      // button bottom of 200 and a line top of 10 gives 240. The window is then centred on the
      // screen.
      const int height = window.Height() - client.Height() + button.bottom + line.top;
      const int x = (gui::GetSystemMetrics(gui::SM_CXSCREEN) - window.Width()) / 2;
      const int y = (gui::GetSystemMetrics(gui::SM_CYSCREEN) - height) / 2;
      gui::SetWindowPos(live.hWnd, 0, x, y, window.Width(), height,
                        gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
    }
    show_link();
    // Positions the table on the preselected user, so TRY is read from that user's row.
    seek_selected();
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    CallIfRegistered("APPHWND", {Value::Int(static_cast<int64_t>(live.hWnd))});
    CallIfRegistered("QZCC_SENDHWND");
    password_field->SetFocus();
    return false;
  };
  {
    // RunningDialog marks the dialog as running and resets the shared answer budget for the
    // duration of Activate.
    login_parts::RunningDialog running(dlg);
    dialog->Activate(activate);
    // Spending every control answer without success counts as at least 3 failures, so RunLogin
    // logs INTENTOS.
    if (running.answers_spent() && !success) failed = std::max(failed, 3);
  }
  // The outcome is logged for the user that was chosen.
  seek_selected();
  (void)product_line;
  return success;
}

Value LIdentificaFn(Args a) {
  LoginOptions o;
  // Missing arguments give show true, create false and touch false.
  o.show = a[0].AsLogical(true);
  o.version_file = a[2];
  o.bitmap = a[3];
  o.create = a[4].AsLogical(false);
  o.touch = a[5].AsLogical(false);
  return Value::Logical(LIDENTIFICA(o));
}

// LCHECKIN(@nFailed, cPassword, oDlg, lAskOld, lSupervisor, nMode).
Value LCheckInFn(Args a) {
  int failed = static_cast<int>(a[0].AsNumber(0));
  // An object that is not a dialog gives no parent.
  ui::TDialog* dialog = a[2].IsObject() ? dynamic_cast<ui::TDialog*>(a[2].object().get()) : nullptr;
  const bool ok =
      LCHECKIN(failed, std::string(a[1].AsText()), dialog, a[3].AsLogical(true),
               a[4].AsLogical(false), a[5].IsNumber() ? static_cast<int>(a[5].num()) : 1);
  // Writes the updated count back to the first argument, since LCHECKIN takes it by reference.
  if (a.size() > 0) a.at(0) = Value::Int(failed);
  return Value::Logical(ok);
}

Value ForgotFn(Args a) { return Value::Logical(FORGOTMYPWD(a[0], a[1])); }

}  // namespace

bool LCHECKIN(int& failed, const std::string& password, ui::TDialog* dialog, bool ask_old,
              bool supervisor, int mode) {
  return CheckIn(failed, password, dialog, ask_old, supervisor, mode, /*answered=*/false);
}

bool FORGOTMYPWD(const Value& question, const Value& scrambled_answer) {
  return ForgotPassword(question, scrambled_answer, Login().dialog);
}

// Gives RunLogin the interactive dialog to run.
bool LIDENTIFICA(const LoginOptions& o) { return login_parts::RunLogin(o, RunLoginDialog); }

namespace login_parts {

bool TryPassword(int& failed, const std::string& password, ui::TDialog* dialog, bool supervisor) {
  return CheckIn(failed, password, dialog, true, supervisor, 1, /*answered=*/false);
}

// The same control-question path as the dialog's link, without comparing against the row's tries.
bool AnswerControlQuestion(db::WorkArea& users, int& failed, ui::TDialog* dialog) {
  if (!ForgotPassword(FieldNamed(users, "PREGUNTA"), FieldNamed(users, "RESPUESTA"), dialog))
    return false;
  failed = 0;
  return CheckIn(failed, "", dialog, false, true, 2, /*answered=*/true);
}

void ReleaseUser(db::WorkArea& users) {
  // Only a row that is marked active is released; a refused lock leaves the flag as it is.
  if (users.Eof() || !FieldNamed(users, "lActivo").AsLogical(false)) return;
  WriteRowOnce(users, {{"lActivo", Value::Logical(false)}});
}

RunningDialog::RunningDialog(ui::TDialog* dialog) {
  LoginState& st = Login();
  st.dialog_running = true;
  // Every dialog run starts with a full budget of kControlAnswers.
  st.answers_left = kControlAnswers;
  st.dialog = dialog;
}
RunningDialog::~RunningDialog() {
  LoginState& st = Login();
  st.dialog_running = false;
  st.dialog = nullptr;
}
bool RunningDialog::answers_spent() const { return Login().answers_left <= 0; }

bool RunLogin(const LoginOptions& o, const LoginDialog& run_dialog) {
  INITSTATICS();
  LISTACTIL(Value::Logical(o.touch));
  // A text version file is trimmed and used; otherwise the file is chosen by the active flags.
  const std::string version_file = o.version_file.IsText()
                                       ? std::string(TrimBlanks(o.version_file.text()))
                                       : DefaultVersionFile();
  SetFileVer(Value::Text(version_file));
  SetAspVersion(ReadVersionPairs(version_file));
  QZW_CREAUSUARIOS(o.create);
  // The version data and the creation flag are set before the users files are checked.
  COMPRUEBAFICHEROUSUARIOS();

  const ViewAddOptions in_start = InFolder(CPATHSTART());
  std::string users_alias, config_alias;
  VIEWBEGIN();
  VIEWADD("Usuarios", &users_alias, {}, "", in_start);
  if (LCONFIG().AsLogical(false)) VIEWADD("Config", &config_alias, {}, "", in_start);
  const int view = NOPENVIEW();
  if (view == 0) return false;
  // UsersArea finds the users table through this alias while the view is open; both aliases are
  // cleared after the view is restored.
  SetLoginAliases(users_alias, config_alias);
  db::WorkArea* users = AreaNamed(users_alias);
  bool result = false;
  if (users != nullptr) {
    users->SetOrder(1);
    if (!o.show) {
      // Only somebody who logged in with the dialog in this process is taken in again.
      result = Login().logged_in && !CCODUSER().IsNil();
      if (result) QZ_AUSUARIO(LCONFIG());
    } else {
      int failed = 0;
      result = run_dialog(*users, failed);
      // The outcome is logged for the row the table is left on, with blanks at end of file.
      const Value code = users->Eof() ? Value::Text("") : FieldNamed(*users, "cCodigo");
      const Value name = users->Eof() ? Value::Text("") : FieldNamed(*users, "cNombre");
      // A failed login counts as INTENTOS once failed reaches 3, and as CANCEL otherwise.
      const char* reason = result ? "ACCESO" : failed >= 3 ? "INTENTOS" : "CANCEL";
      REGINCACCESO(code, name, Value::Text(reason));
    }
  }
  RESTOREVIEW(view);
  SetLoginAliases("", "");
  // Only a successful login enables logout and notifies the registered SETUSER and INITPRNMSG.
  if (result) {
    SETLHACERLOGOUT(Value::Logical(true));
    CallIfRegistered("SETUSER", {CCODUSER()});
    CallIfRegistered("INITPRNMSG");
  }
  return result;
}

}  // namespace login_parts

void RegisterLoginFunctions(FunctionTable& table) {
  table.Register("LIDENTIFICA", LIdentificaFn);
  table.Register("LCHECKIN", LCheckInFn);
  table.Register("FORGOTMYPWD", ForgotFn);
}

}  // namespace xb::framework
