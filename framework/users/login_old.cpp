// LIDENTIFICAOLD: the older form of the login dialog, which lists the users in a browse.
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
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/gui/color.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/meter.h"
#include "ui/look/bitmap.h"
#include "ui/look/sample_browse.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace older_login {

using namespace xb::literals;

constexpr int kLoginDialog = 20041, kTouchLoginDialog = 20042;
constexpr int kPicture = 771, kUsersBrowse = 110, kPasswordField = 120, kForgotLink = 130;
constexpr int kAccept = 550, kCancel = 551, kRelease = 602, kFind = 552, kKeyboard = 603;
// The newer login's controls the template holds too.
constexpr int kNewerLoginControls[] = {100, 200, 500, 501, 510};
constexpr int kLoginHelpId = 999000007;

Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

std::string CodeOfRow(db::WorkArea& users) {
  return std::string(TrimBlanks(FieldNamed(users, "cCodigo").AsText()));
}

bool RunOlderLoginDialog(db::WorkArea& users, int& failed, const Value& bitmap) {
  const bool touch = LISTACTIL().AsLogical(false);
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(touch ? kTouchLoginDialog : kLoginDialog);
  options.title = std::string(" Identificación de usuario"_w);
  options.font = DialogFont();
  options.help_id = kLoginHelpId;
  ui::RegisterBitmapClass();
  ui::RegisterMeterClass();
  ui::RegisterSampleBrowseClass();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  std::vector<std::shared_ptr<ui::TControl>> controls;

  controls.push_back(ui::TBitmap::ReDefine(kPicture, bitmap, "", dlg, false, false));

  users.SetOrder(1);
  users.GoTop();
  bool success = false;
  int tries = 3;
  std::string password(kPasswordWidth, ' ');
  std::shared_ptr<ui::TGet> password_field;
  std::shared_ptr<TURLLink> link;
  std::shared_ptr<ui::TWBrowse> browse;

  const auto show_link = [&] {
    if (!link || link->hWnd == 0) return;
    const bool supervisor = !users.Eof() && CodeOfRow(users) == kSupervisorCode;
    if (supervisor) link->Show(); else link->Hide();
    gui::EnableWindow(link->hWnd,
                      supervisor && !TrimBlanks(FieldNamed(users, "PREGUNTA").AsText()).empty());
  };
  const auto clear_password = [&] {
    password.assign(kPasswordWidth, ' ');
    if (password_field) password_field->SetValue(Value::Text(password));
  };
  const auto try_login = [&] {
    if (password_field) TakeTyping(password_field);
    if (users.Eof()) return;
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    success = login_parts::TryPassword(failed, password, dlg,
                                       CodeOfRow(users) == kSupervisorCode);
    clear_password();
    if (success || failed >= tries) {
      dlg->End(success ? 1 : 2);
    } else if (gui::IsWindow(dlg->hWnd) && password_field) {
      password_field->SetFocus();
    }
  };
  const auto release = [&] {
    login_parts::ReleaseUser(users);
    if (browse) browse->Refresh();
  };
  const auto find = [&] {
    CallIfRegistered("UDBLUSER", {Value::Text(users.alias()),
                                  browse ? Value::FromObject(browse) : Value()});
    if (browse) browse->Refresh();
    show_link();
  };

  {
    const Value red = ui::XLOADBITMAP({}, Value::Text("BMPROJO"));
    const Value green = ui::XLOADBITMAP({}, Value::Text("BMPVERDE"));
    std::vector<Value> args(24);
    args[0] = Value::Int(kUsersBrowse);
    args[1] = Block([&users, red, green](Args) {
      return Value::NewArray({FieldNamed(users, "lActivo").AsLogical(false) ? red : green,
                              FieldNamed(users, "cCodigo"), FieldNamed(users, "cNombre")});
    });
    args[2] = Value::FromObject(dialog);
    args[3] = Value::NewArray({Value::Text("E."), Value::Text("Cód."_w),
                               Value::Text("Nombre usuario")});
    args[4] = Value::NewArray({Value::Int(16), Value::Int(40), Value::Int(250)});
    args[8] = Block([&](Args) {
      show_link();
      return Value();
    });
    args[9] = Block([&](Args) {
      try_login();
      return Value();
    });
    args[17] = Value::Text(users.alias());
    browse = ui::TWBrowse::ReDefine(Args(std::span<Value>(args)));
  }
  password_field = TextField(*dlg, kPasswordField, &password, /*secret=*/true, {}, {},
                             std::string(kPasswordWidth, 'X'));
  password_field->lPassword = true;
  password_field->SetColor(gui::GetSysColor(8), gui::GetSysColor(5));

  controls.push_back(ActionButton(*dlg, kAccept, try_login));
  controls.push_back(ActionButton(*dlg, kCancel, [dlg] { dlg->End(2); }, /*cancels=*/true));
  controls.push_back(ActionButton(*dlg, kRelease, release));
  controls.push_back(ActionButton(*dlg, kFind, find));
  if (touch) {
    controls.push_back(ActionButton(*dlg, kKeyboard, [dlg] {
      CallIfRegistered("SHOWTECLADO", {Value::Int(static_cast<int64_t>(gui::GetFocus())),
                                       Value::FromObject(dlg->shared_from_this())});
    }));
  }
  TURLLink::Options link_options;
  link_options.action = [&](TURLLink&) -> Value {
    if (users.Eof()) return {};
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    success = login_parts::AnswerControlQuestion(users, failed, dlg);
    clear_password();
    if (success || failed >= tries) dlg->End(success ? 1 : 2);
    return {};
  };
  link = TURLLink::ReDefine(kForgotLink, dlg, std::move(link_options));

  // The browse's keys: letters in upper case; Enter to the next control; A accepts, C cancels,
  // L and R release, B finds.
  browse->bKeyChar = Block([&, dlg](Args a) -> Value {
    int key = static_cast<int>(a[0].AsNumber(0));
    if (key >= 'a' && key <= 'z') key -= 'a' - 'A';
    switch (key) {
      case gui::VK_RETURN: gui::SendMessage(dlg->hWnd, gui::WM_NEXTDLGCTL, 0, 0); break;
      case 'A': try_login(); break;
      case 'C': dlg->End(2); break;
      case 'L':
      case 'R': release(); break;
      case 'B': find(); break;
      default: return Value();
    }
    return Value::Logical(false);
  });

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](ui::TDialog& live) {
    for (int id : kNewerLoginControls) {
      if (const gui::Hwnd item = gui::GetDlgItem(live.hWnd, id))
        gui::ShowWindow(item, gui::SW_HIDE);
    }
    if (!touch) {
      if (const gui::Hwnd item = gui::GetDlgItem(live.hWnd, kKeyboard))
        gui::ShowWindow(item, gui::SW_HIDE);
    }
    show_link();
    tries = static_cast<int>(FieldNamed(users, "TRY").AsNumber(0));
    CallIfRegistered("APPHWND", {Value::Int(static_cast<int64_t>(live.hWnd))});
    CallIfRegistered("QZCC_SENDHWND");
    browse->SetFocus();
    return false;
  };
  login_parts::RunningDialog running(dlg);
  dialog->Activate(activate);
  if (running.answers_spent() && !success) failed = std::max(failed, 3);
  return success;
}

}  // namespace older_login

bool LIDENTIFICAOLD(const LoginOptions& options) {
  const Value bitmap = options.bitmap.IsText()
                           ? options.bitmap
                           : Value::Text(LTOVARO().AsLogical(false) ? "BMPENTRADA_TOVARO"
                                                                     : "BMPENTRADA_NSTRL");
  return login_parts::RunLogin(options, [&bitmap](db::WorkArea& users, int& failed) {
    return older_login::RunOlderLoginDialog(users, failed, bitmap);
  });
}

void RegisterOlderLoginFunctions(FunctionTable& table) {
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
