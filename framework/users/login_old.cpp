// LIDENTIFICAOLD: the older form of the login dialog, which lists the users in a browse.
#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/link_controls.h"
#include "framework/users/login.h"
#include "framework/users/login_parts.h"
#include "framework/users/scrambler.h"
#include "framework/users/user_finder.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/gui/color.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"
#include "ui/look/bar_keys.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace older_login {

using namespace xb::literals;

// Two dialog templates exist; RunOlderLoginDialog picks the touch one when LISTACTIL() is true.
constexpr int kLoginDialog = 20041, kTouchLoginDialog = 20042;
constexpr int kPicture = 771, kMeter = 101, kUsersBrowse = 110, kPasswordField = 120,
              kPasswordCaption = 98, kForgotLink = 130;
constexpr int kAccept = 550, kCancel = 551, kRelease = 602, kFind = 552, kKeyboard = 603;
// The login's own controls the template holds too.
constexpr int kLoginControls[] = {200, 97, 100, 500, 501, 510};
constexpr int kLoginHelpId = 999000007;
// The browse's pop-up menu: the buttons accept, cancel, release and find.
constexpr std::string_view kMenuLetters = "ACLB";

// Gives "" at end of file, so comparing the result with kSupervisorCode is false when there is no
// row.
std::string CodeOfRow(db::WorkArea& users) {
  return users.Eof() ? std::string()
                     : std::string(TrimBlanks(FieldNamed(users, "cCodigo").AsText()));
}

// The control's screen rectangle is mapped into the dialog's client coordinates, which are the
// coordinates MoveWindow expects for a child control.
gui::Rect ItemRect(gui::Hwnd dlg, int id) {
  return gui::MapWindowRect(0, dlg, gui::GetWindowRect(gui::GetDlgItem(dlg, id)));
}

// A control missing from the template is skipped; a moved control keeps its width and height.
void MoveItem(gui::Hwnd dlg, int id, int dx, int dy) {
  const gui::Hwnd item = gui::GetDlgItem(dlg, id);
  if (item == 0) return;
  const gui::Rect r = ItemRect(dlg, id);
  gui::MoveWindow(item, r.left + dx, r.top + dy, r.Width(), r.Height());
}

// The template's lower part moved up into the place of the login's own controls, the password
// (with its caption and the link) below the browse, and the dialog ended below the buttons.
void ArrangeOlderLayout(gui::Hwnd dlg) {
  // The hidden controls still keep their rectangles, and control 200's top is read below as the
  // anchor for the layout.
  for (int id : kLoginControls) {
    if (const gui::Hwnd item = gui::GetDlgItem(dlg, id)) gui::ShowWindow(item, gui::SW_HIDE);
  }
  const gui::Rect top = ItemRect(dlg, 200);
  const gui::Rect picture = ItemRect(dlg, kPicture);
  // If control 200's top is at 10 and the picture's top is at 90, then up is 80, and the picture,
  // meter and browse all rise by 80 into the place of the hidden controls.
  const int up = picture.top - top.top;
  for (int id : {kPicture, kMeter, kUsersBrowse}) MoveItem(dlg, id, 0, -up);
  const gui::Rect browse = ItemRect(dlg, kUsersBrowse);
  const gui::Rect caption = ItemRect(dlg, kPasswordCaption);
  const gui::Rect field = ItemRect(dlg, kPasswordField);
  // Control 200's distance from the client top is reused as the spacing between the browse, the
  // password and the buttons.
  const int gap = top.top;
  // The password group moves so that the higher of caption and field lands gap below the browse.
  // With a browse bottom of 300, a gap of 10 and tops of 250 and 252, it moves down by 60.
  const int password_down = browse.bottom + gap - std::min(caption.top, field.top);
  for (int id : {kPasswordCaption, kPasswordField, kForgotLink}) MoveItem(dlg, id, 0, password_down);
  const gui::Rect link = ItemRect(dlg, kForgotLink);
  // This runs after the link has moved, so the buttons are placed below the link's new position.
  const int buttons_down = link.bottom + gap - ItemRect(dlg, kAccept).top;
  for (int id : {kAccept, kCancel, kRelease, kFind, kKeyboard}) MoveItem(dlg, id, 0, buttons_down);
  const gui::Rect window = gui::GetWindowRect(dlg);
  const gui::Rect client = gui::GetClientRect(dlg);
  // The non-client height is added back to the client height. For a window of 500, a client of
  // 470, an Accept bottom of 400 and a gap of 10, the height becomes 440.
  const int height = window.Height() - client.Height() + ItemRect(dlg, kAccept).bottom + gap;
  const int x = (gui::GetSystemMetrics(gui::SM_CXSCREEN) - window.Width()) / 2;
  const int y = (gui::GetSystemMetrics(gui::SM_CYSCREEN) - height) / 2;
  gui::SetWindowPos(dlg, 0, x, y, window.Width(), height, gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
}

// Returns whether a user logged in; failed is left as the last check set it, or raised to 3 when
// the dialog's control answers ran out.
bool RunOlderLoginDialog(db::WorkArea& users, int& failed, const Value& bitmap) {
  const bool touch = LISTACTIL().AsLogical(false);
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(touch ? kTouchLoginDialog : kLoginDialog);
  options.title = std::string(" Identificación de usuario"_w);
  options.font = DialogFont();
  options.help_id = kLoginHelpId;
  // The template's classes: the login's product line too, which stays hidden.
  ui::RegisterBrowseClass();
  ui::RegisterBitmapClass();
  ui::RegisterMeterClass();
  RegisterProductLineClass();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  dlg->lHelpIcon = false;

  // The picture and the meter are held in locals until the function returns, which keeps them
  // alive while the dialog runs.
  auto picture = ui::TBitmap::ReDefine(kPicture, bitmap, "", dlg);
  auto meter = ui::TMeter::ReDefine(kMeter, dlg, "", 100, ui::TMeter::Colors());

  // The browse starts on the first user in order 1.
  users.SetOrder(1);
  users.GoTop();
  bool success = false;
  // Refreshed from the row's TRY before each attempt and at init, and compared with failed to
  // decide when the dialog ends.
  int tries = 3;
  // A blank buffer of the field's full width, restored after every attempt so the typed password
  // does not stay in it.
  std::string password(kPasswordWidth, ' ');
  // These are declared before the lambdas, which capture them by reference and see them only after
  // they are created further down.
  std::shared_ptr<ui::TGet> password_field;
  std::shared_ptr<TURLLink> link;
  std::shared_ptr<ui::TWBrowse> browse;
  std::vector<std::shared_ptr<ui::TButton>> buttons;

  // The link is the supervisor's, and works only when the row has a control question.
  const auto show_link = [&] {
    // The browse's change block can run before the link exists or before its window is made.
    if (!link || link->hWnd == 0) return;
    const bool supervisor = CodeOfRow(users) == kSupervisorCode;
    if (supervisor) link->Show(); else link->Hide();
    gui::EnableWindow(link->hWnd,
                      supervisor && !TrimBlanks(FieldNamed(users, "PREGUNTA").AsText()).empty());
  };
  const auto clear_password = [&] {
    password.assign(kPasswordWidth, ' ');
    if (password_field) password_field->SetValue(Value::Text(password));
  };
  // The login tried on the browse's row; the dialog ends on success or when the failures
  // reached the row's attempts.
  const auto try_login = [&] {
    TakeTyping(password_field);
    // With no row, nothing is tried and the dialog stays open.
    if (users.Eof()) return;
    // TRY is read before TryPassword, which can spend one of the row's attempts.
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    success = login_parts::TryPassword(failed, password, dlg, CodeOfRow(users) == kSupervisorCode);
    clear_password();
    // With TRY 3, the third wrong password leaves 0 attempts, so failed becomes 3, which reaches
    // tries, and the dialog ends with 2.
    if (success || failed >= tries) {
      dlg->End(success ? 1 : 2);
    } else if (gui::IsWindow(dlg->hWnd)) {
      password_field->SetFocus();
    }
    // Redrawn so that the state column and the row reflect whatever the check changed.
    if (browse) browse->Refresh();
  };
  const auto release = [&] {
    login_parts::ReleaseUser(users);
    if (browse) browse->Refresh();
  };
  const auto find = [&] {
    // UDBLUSER can move the row, so the link is set again for the new row.
    UDBLUSER(users.alias(), browse, UserFinderForm::kOlderLogin);
    show_link();
    if (browse && gui::IsWindow(browse->hWnd)) browse->SetFocus();
  };

  {
    const Value red = ui::XLOADBITMAP({}, Value::Text("BMPROJO"));
    const Value green = ui::XLOADBITMAP({}, Value::Text("BMPVERDE"));
    // The browse's definition is positional; slots left unset stay nil. Slot 1 gives each row's
    // state picture, code and name; slot 8 re-evaluates the link when the row changes; slot 9
    // tries the login on a double click; slot 10 opens the menu.
    std::vector<Value> args(24);
    args[0] = Value::Int(kUsersBrowse);
    args[1] = NativeBlock([&users, red, green](Args) {
      return Value::NewArray({FieldNamed(users, "lActivo").AsLogical(false) ? red : green,
                              FieldNamed(users, "cCodigo"), FieldNamed(users, "cNombre")});
    });
    args[2] = Value::FromObject(dialog);
    args[3] = Value::NewArray(
        {Value::Text("E."), Value::Text("Cód."_w), Value::Text("Nombre usuario")});
    args[4] = Value::NewArray({Value::Int(16), Value::Int(40), Value::Int(250)});
    args[8] = NativeBlock([&](Args) {
      show_link();
      return Value();
    });
    args[9] = NativeBlock([&](Args) {
      try_login();
      return Value();
    });
    args[10] = NativeBlock([&](Args a) {
      Value list = Value::NewArray();
      // The buttons are in the same order as kMenuLetters: accept, cancel, release and find. The
      // keyboard button is not among them.
      for (const auto& b : buttons) list.array()->items.push_back(Value::FromObject(b));
      ui::POPUPMENU(static_cast<int>(a[0].AsNumber(0)), static_cast<int>(a[1].AsNumber(0)),
                    browse ? browse->hWnd : 0, list, kMenuLetters);
      return Value();
    });
    args[17] = Value::Text(users.alias());
    browse = ui::TWBrowse::ReDefine(Args(std::span<Value>(args)));
    browse->nLineStyle = static_cast<int>(ui::NLINESTYLE().AsNumber());
    browse->nXClrPane = Value::Int(gui::GetSysColor(ui::LCOLORBRW().AsLogical(false) ? 15 : 5));
    browse->LoadLook();
  }
  password_field = TextField(*dlg, kPasswordField, &password, /*secret=*/true, {}, {},
                             std::string(kPasswordWidth, 'X'));
  password_field->lPassword = true;
  password_field->SetColor(gui::GetSysColor(8), gui::GetSysColor(5));

  buttons.push_back(ActionButton(*dlg, kAccept, try_login));
  // End code 2 is the same one a failed login ends with.
  buttons.push_back(ActionButton(*dlg, kCancel, [dlg] { dlg->End(2); }, /*cancels=*/true));
  buttons.push_back(ActionButton(*dlg, kRelease, release));
  buttons.push_back(ActionButton(*dlg, kFind, find));
  std::shared_ptr<ui::TButton> keyboard;
  // The on-screen keyboard button works only on touch forms; it passes the focused window and the
  // dialog to SHOWTECLADO when that function is registered.
  if (touch) {
    keyboard = ActionButton(*dlg, kKeyboard, [dlg] {
      CallIfRegistered("SHOWTECLADO", {Value::Int(static_cast<int64_t>(gui::GetFocus())),
                                       Value::FromObject(dlg->shared_from_this())});
    });
  }
  TURLLink::Options link_options;
  // Only the supervisor's row gets through, and the ending rule is the same as the accept
  // button's.
  link_options.action = [&](TURLLink&) -> Value {
    // Only the supervisor's row has the way in through the control question.
    if (CodeOfRow(users) != kSupervisorCode) return {};
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    success = login_parts::AnswerControlQuestion(users, failed, dlg);
    clear_password();
    if (success || failed >= tries) dlg->End(success ? 1 : 2);
    return {};
  };
  link = TURLLink::ReDefine(kForgotLink, dlg, std::move(link_options));

  // The browse's keys: letters in upper case; Enter to the next control; A tries the login, C
  // cancels, L and R release, B finds. The browse takes every key: Tab and Shift+Tab leave it
  // here, as in any other control of the dialog.
  browse->bKeyChar = NativeBlock([&, dlg](Args a) -> Value {
    int key = static_cast<int>(a[0].AsNumber(0));
    // A lower-case letter is turned into upper case, so 'a' works the same as 'A'.
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    switch (key) {
      case gui::VK_RETURN: gui::SendMessage(dlg->hWnd, gui::WM_NEXTDLGCTL, 0, 0); break;
      case gui::VK_TAB:
        // A non-zero wParam moves to the previous control; GetKeyState is negative while Shift is
        // held, so Shift+Tab goes back.
        gui::SendMessage(dlg->hWnd, gui::WM_NEXTDLGCTL, gui::GetKeyState(gui::VK_SHIFT) < 0, 0);
        break;
      case 'A': try_login(); break;
      case 'C': dlg->End(2); break;
      case 'L':
      case 'R': release(); break;
      case 'B': find(); break;
      // Keys other than these return nil, while handled keys return false.
      default: return Value();
    }
    return Value::Logical(false);
  });

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](ui::TDialog& live) {
    // The layout can only be arranged once the window and its controls exist.
    ArrangeOlderLayout(live.hWnd);
    if (!touch) {
      if (const gui::Hwnd item = gui::GetDlgItem(live.hWnd, kKeyboard))
        gui::ShowWindow(item, gui::SW_HIDE);
    }
    // Accept becomes the default button, so Enter in the password field tries the login.
    gui::SendMessage(live.hWnd, gui::DM_SETDEFID, kAccept, 0);
    show_link();
    // Gives tries the first row's attempts before any action runs.
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    CallIfRegistered("APPHWND", {Value::Int(static_cast<int64_t>(live.hWnd))});
    CallIfRegistered("QZCC_SENDHWND");
    browse->SetFocus();
    return false;
  };
  {
    // While this scope lasts, FORGOTMYPWD counts this dialog's control answers. When they ran out
    // without success, failed is raised to at least 3, so the outcome is logged as the last
    // failure.
    login_parts::RunningDialog running(dlg);
    dialog->Activate(activate);
    if (running.answers_spent() && !success) failed = std::max(failed, 3);
  }
  (void)picture;
  (void)meter;
  (void)keyboard;
  return success;
}

}  // namespace older_login

bool LIDENTIFICAOLD(const LoginOptions& options) {
  // A text bitmap given by the caller wins; otherwise the picture name depends on LTOVARO().
  const Value bitmap = options.bitmap.IsText()
                           ? options.bitmap
                           : Value::Text(LTOVARO().AsLogical(false) ? "BMPENTRADA_TOVARO"
                                                                     : "BMPENTRADA_NSTRL");
  // RunLogin prepares the tables, logs the outcome and completes the login; this dialog only
  // supplies the login step between them.
  return login_parts::RunLogin(options, [&bitmap](db::WorkArea& users, int& failed) {
    return older_login::RunOlderLoginDialog(users, failed, bitmap);
  });
}

void RegisterOlderLoginFunctions(FunctionTable& table) {
  // The argument at position 1 is not read here. lShow defaults to true, and lCreate and lTouch
  // default to false.
  table.Register("LIDENTIFICAOLD", [](Args a) {
    LoginOptions o;
    o.show = a[0].AsLogical(true);
    o.version_file = a[2];
    o.bitmap = a[3];
    o.create = a[4].AsLogical(false);
    o.touch = a[5].AsLogical(false);
    return Value::Logical(LIDENTIFICAOLD(o));
  });
}

}  // namespace xb::framework
