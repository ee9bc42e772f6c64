/*
 * Shows the two exit-time dialogs: the question whether to end the program, and the offer of a
 * backup. Both come from templates owned by the main window, bind their controls with ReDefine and
 * run centred. The answers come back through locals captured by reference, which relies on
 * Activate returning only after the dialog has ended. A yes to the question leads into DLGCOPIAS
 * when the user has not turned the offer off. DLGCOPIAS records the choice with SetBackupChosen,
 * which CIERRE reads later, and stores the check box through CHEQUEAFILES.
 */
#include "framework/users/exit_dialogs.h"

#include <functional>
#include <memory>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/logged_user.h"
#include "framework/users/exit_logout.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/control.h"
#include "ui/look/bitmap.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

constexpr int kExitQuestion = 20074;
constexpr int kTouchExitQuestion = 20075;
constexpr int kExitHelpId = 999001002;
constexpr int kCopiesDialog = 20300;
constexpr int kNoCopiesCheck = 102;
constexpr gui::ColorRef kQuestionColour = gui::Rgb(0, 0, 128);

void ShowCentred(ui::TDialog& dialog) {
  ui::TDialog::ActivateOptions options;
  options.centered = true;
  dialog.Activate(options);
}

}  // namespace

bool LTERMINAR(bool ask) {
  // Without asking, the answer is yes, so the logout below still runs.
  bool yes = !ask;
  if (ask) {
    ui::TDialog::Options options;
    options.resource =
        gui::ResourceName(LISTACTIL().AsLogical(false) ? kTouchExitQuestion : kExitQuestion);
    options.font = DialogFont();
    options.help_id = kExitHelpId;
    options.owner = MainWindow().get();
    auto dialog = ui::TDialog::New(options);
    ui::TDialog* dlg = dialog.get();
    // Holds the control objects for as long as the dialog runs; they are released when the
    // function returns.
    std::vector<std::shared_ptr<ui::TControl>> controls;
    controls.push_back(ui::TBitmap::ReDefine(600, Value::Text("BMP_LOGO_QZ"), "", dlg, false,
                                             false, /*transparent=*/true));
    const Value question = Value::Text(" ¿ Desea finalizar la ejecución ? "_w);
    controls.push_back(ui::TSay::ReDefine(
        90, [question] { return question; }, dlg, std::nullopt, kQuestionColour));
    // Only this button sets yes; closing the dialog any other way leaves it false.
    controls.push_back(ActionButton(*dlg, 552, [dlg, &yes] {
      yes = true;
      dlg->End(1);
    }));
    controls.push_back(ActionButton(*dlg, 553, [dlg] { dlg->End(2); }));
    ShowCentred(*dlg);
    // The backup offer opens only after the question dialog has closed.
    if (yes && LMOSTRARCOPIAS()) DLGCOPIAS();
  }
  // The logout runs on every yes, asked or not, and only when the host has registered that
  // function.
  if (yes) CallIfRegistered("QUORVIA_GLOBAL_LOGOUT");
  return yes;
}

void DLGCOPIAS() {
  bool no_copies = StoredNoCopies();
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kCopiesDialog);
  options.font = DialogFont();
  options.owner = MainWindow().get();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  std::vector<std::shared_ptr<ui::TControl>> controls;
  auto check = BoundCheckBox(*dlg, kNoCopiesCheck, &no_copies);
  controls.push_back(check);
  const auto store_and_close = [dlg, &no_copies, check](bool backup) {
    // When the check box has a window, its current state is read from it; otherwise the stored
    // value, loaded at the start, is kept.
    if (check->hWnd != 0) no_copies = check->GetCheck();
    SetBackupChosen(backup);
    // Both buttons store the check box; the only difference between them is the backup choice.
    CHEQUEAFILES(no_copies);
    dlg->End(1);
  };
  controls.push_back(ActionButton(*dlg, 550, [store_and_close] { store_and_close(true); }));
  controls.push_back(ActionButton(*dlg, 560, [store_and_close] { store_and_close(false); }));
  ShowCentred(*dlg);
}

void RegisterExitDialogFunctions(FunctionTable& table) {
  table.Register("LTERMINAR", [](Args a) {
    // With no argument or nil the question is asked; any other value is read as a logical, with
    // true as the default.
    return Value::Logical(LTERMINAR(a.size() == 0 || a[0].IsNil() || a[0].AsLogical(true)));
  });
  table.Register("DLGCOPIAS", [](Args) {
    DLGCOPIAS();
    return Value();
  });
}

}  // namespace xb::framework
