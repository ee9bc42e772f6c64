// The pieces of the login that its two dialogs share (login.cpp): the login road around a dialog
// and the checks a dialog runs on the users table's current row.
#pragma once

#include <functional>
#include <string>

#include "framework/users/login.h"
#include "platform/db/workarea.h"

namespace xb::ui {
class TDialog;
}

namespace xb::framework::login_parts {

// Runs the login dialog over the users table (order 1); true when a user logged in. `failed`
// receives the attempt count the outcome is logged by.
using LoginDialog = std::function<bool(db::WorkArea& users, int& failed)>;

// LIDENTIFICA's road (tables prepared, Usuarios opened, the outcome logged, SETUSER and the
// printer notice on success) around `dialog`.
bool RunLogin(const LoginOptions& options, const LoginDialog& dialog);

// LCHECKIN on the current row with the typed password, as the dialog's accept runs it.
bool TryPassword(int& failed, const std::string& password, ui::TDialog* dialog, bool supervisor);
// The forgotten-password link on the current row: the control question, then a new password;
// true when the user logged in.
bool AnswerControlQuestion(db::WorkArea& users, int& failed, ui::TDialog* dialog);
// Step 1 of LCHECKIN without its question: the row's lActivo cleared under its lock (the lock
// message when refused).
void ReleaseUser(db::WorkArea& users);

// Marks `dialog` as the running login dialog for its lifetime (its control answers are counted).
class RunningDialog {
 public:
  explicit RunningDialog(ui::TDialog* dialog);
  ~RunningDialog();
  RunningDialog(const RunningDialog&) = delete;
  RunningDialog& operator=(const RunningDialog&) = delete;
  // Whether the dialog's control answers ran out.
  bool answers_spent() const;
};

}  // namespace xb::framework::login_parts
