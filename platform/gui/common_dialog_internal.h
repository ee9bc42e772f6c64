// Internal to the common dialogs (common_dialog_*.cpp): their templates and the helpers they
// share. Not for use outside platform/gui.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resource.h"

namespace xb::gui::common_dialog {

// The template of one of the common dialogs ("FONTDLG", "COLORDLG", "FILEDLG", "FOLDERDLG",
// "PRINTDLG"), parsed once from the script in common_dialog_templates.cpp.
const DialogTemplate& Template(std::string_view name);

// A modal run of a template with a procedure that may be preceded by a hook (non-zero: handled).
intptr_t Run(const DialogTemplate& tpl, Hwnd owner, const CommonDialogHook& hook,
             LParam hook_param, DlgProc proc);

// List box and combo box helpers on a dialog's control.
void AddItems(Hwnd dlg, int id, const std::vector<std::string>& items, bool combo = false);
std::string ItemText(Hwnd dlg, int id, int index, bool combo = false);
int Selection(Hwnd dlg, int id, bool combo = false);
void Select(Hwnd dlg, int id, int index, bool combo = false);

// Folders as the system names them (Windows paths, Windows-1252).
struct Listing {
  std::vector<std::string> folders;  // sorted without regard to case
  std::vector<std::string> files;
};
// nullopt when the folder cannot be read.
std::optional<Listing> ListFolder(const std::string& windows_dir);
bool FolderExists(const std::string& windows_path);
bool FileExists(const std::string& windows_path);
// The folder above `dir`, or nullopt at a root ("C:\", "\" or "/").
std::optional<std::string> ParentFolder(const std::string& dir);
// The current folder as a Windows path (the Linux path when no drive holds it).
std::string CurrentFolder();
// The folder without a trailing separator, except a root keeps it ("C:\").
std::string TidyFolder(std::string dir);

}  // namespace xb::gui::common_dialog
