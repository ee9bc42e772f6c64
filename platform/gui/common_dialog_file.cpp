// The file dialogs (GetOpenFileName, GetSaveFileName) and the folder picker (SHBrowseForFolder).
// Both show one folder at a time as a list: "[..]" for the folder above, "[name]" for each
// sub-folder, then (file dialogs) the files that match the chosen type. A double click or
// Enter on a folder goes into it. Neither changes the process's current folder.
#include <algorithm>

#include "platform/gui/common_dialog_internal.h"
#include "platform/gui/dialog.h"
#include "platform/gui/messagebox.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using namespace common_dialog;

bool IsFolderItem(const std::string& item) {
  return item.size() >= 2 && item.front() == '[' && item.back() == ']';
}
// Precondition: IsFolderItem(item) holds. For example, "[sub]" gives "sub".
std::string FolderItemName(const std::string& item) { return item.substr(1, item.size() - 2); }

// A path counts as absolute when it starts with a slash or backslash, or has a colon second (a
// drive such as "C:").
bool IsAbsolute(std::string_view path) {
  return (!path.empty() && (path[0] == '\\' || path[0] == '/')) ||
         (path.size() >= 2 && path[1] == ':');
}

// Fills a folder list: "[..]" when there is a folder above, "[sub]"..., then the files that
// `matches` accepts. False when the folder cannot be read (the list is then empty).
bool FillFolderList(Hwnd dlg, int id, const std::string& dir,
                    const std::function<bool(const std::string&)>& matches) {
  SendDlgItemMessage(dlg, id, LB_RESETCONTENT);
  std::vector<std::string> items;
  if (ParentFolder(dir)) items.push_back("[..]");
  const std::optional<Listing> listing = ListFolder(dir);
  if (listing) {
    for (const std::string& f : listing->folders) items.push_back("[" + f + "]");
    // A null `matches` (the folder picker) lists no files at all.
    if (matches)
      for (const std::string& f : listing->files)
        if (matches(f)) items.push_back(f);
  }
  AddItems(dlg, id, items);
  return listing.has_value();
}

std::string Enter(const std::string& dir, const std::string& folder_item) {
  const std::string name = FolderItemName(folder_item);
  // At a root, where ParentFolder gives nothing, ".." stays in the same folder.
  if (name == "..") return ParentFolder(dir).value_or(dir);
  return TidyFolder(os::JoinPath(dir, name));
}

// FileDialog works on the work copy made by RunFileDialog. Init parses `types_` from the filter.
// `type_` is the chosen type, and a wildcard the user typed (`custom_pattern_`) replaces that
// type's masks until another type is picked. `dir_` is the folder being shown.
class FileDialog {
 public:
  FileDialog(OpenFileRequest* request, bool save) : request_(*request), save_(save) {}

  bool Run() {
    DialogTemplate tpl = Template("FILEDLG");
    tpl.caption = !request_.title.empty() ? request_.title
                                          : save_ ? "Guardar como" : "Abrir";
    for (DialogItem& item : tpl.items) {
      if (item.id == IDOK && save_) item.caption = "&Guardar";
      if (item.id == 1089 && save_) item.caption = "Guardar en:";
    }
    return common_dialog::Run(tpl, request_.owner, nullptr, 0,
                              [this](Hwnd d, uint32_t m, WParam w, LParam l) {
                                return Proc(d, m, w, l);
                              }) == IDOK;
  }

 private:
  intptr_t Proc(Hwnd dlg, uint32_t msg, WParam w, LParam l) {
    (void)l;
    switch (msg) {
      case WM_INITDIALOG: return Init(dlg);
      case WM_COMMAND: return Command(dlg, LoWord(w), HiWord(w));
      default: return 0;
    }
  }

  intptr_t Init(Hwnd dlg) {
    dlg_ = dlg;
    // Filter: description NUL pattern NUL ..., an empty pair ends it.
    const std::string& f = request_.filter;
    // The filter "Texto\0*.txt\0Todos\0*.*\0\0" gives two types. `at` moves 0 -> 12 -> 22, and at
    // 22 the next NUL is at `at` itself, which ends the loop. A description with no NUL after it
    // is dropped; an empty pattern becomes "*.*".
    std::size_t at = 0;
    while (at < f.size()) {
      const std::size_t a = f.find('\0', at);
      if (a == std::string::npos || a == at) break;
      const std::size_t b = f.find('\0', a + 1);
      const std::string pattern = f.substr(a + 1, (b == std::string::npos ? f.size() : b) - a - 1);
      types_.push_back({f.substr(at, a - at), pattern.empty() ? "*.*" : pattern});
      if (b == std::string::npos) break;
      at = b + 1;
    }
    if (types_.empty()) types_.push_back({"Todos los archivos (*.*)", "*.*"});
    std::vector<std::string> names;
    for (const auto& t : types_) names.push_back(t.first);
    AddItems(dlg, kFileTypes, names, true);
    // `filter_index` is 1-based and clamped. With two types, 0 picks the first type and 5 picks
    // the second.
    type_ = std::clamp(request_.filter_index, 1, static_cast<int>(types_.size())) - 1;
    Select(dlg, kFileTypes, type_, true);

    const std::string folder_of_file = os::FolderOf(request_.file);
    // The starting folder is the first of these that is set: `initial_dir`, then the folder of
    // `file`, then the current folder.
    dir_ = TidyFolder(!request_.initial_dir.empty() ? request_.initial_dir
                      : !folder_of_file.empty()     ? folder_of_file
                                                    : CurrentFolder());
    SetDlgItemText(dlg, kFileName, os::FileNameOf(request_.file));
    Refill();
    return 1;
  }

  bool Matches(const std::string& name) const {
    const std::string& patterns = !custom_pattern_.empty() ? custom_pattern_
                                                           : types_[static_cast<std::size_t>(type_)].second;
    std::size_t at = 0;
    // Testing `at <= size` lets the segment after the last ';' be tried. "*.txt; *.log" gives the
    // masks "*.txt" and "*.log", each trimmed, and empty segments are skipped.
    while (at <= patterns.size()) {
      std::size_t end = patterns.find(';', at);
      if (end == std::string::npos) end = patterns.size();
      const std::string mask(TrimBlanks(std::string_view(patterns).substr(at, end - at)));
      if (!mask.empty() && os::WildcardMatch(mask, name)) return true;
      at = end + 1;
    }
    return false;
  }

  void Refill() {
    SetDlgItemText(dlg_, kFileFolderText, dir_);
    FillFolderList(dlg_, kFileList, dir_, [this](const std::string& n) { return Matches(n); });
  }

  void Navigate(const std::string& dir) {
    dir_ = dir;
    Refill();
  }

  intptr_t Command(Hwnd dlg, int id, int code) {
    switch (id) {
      case kFileList: {
        const int sel = Selection(dlg, kFileList);
        if (sel < 0) return 1;
        const std::string item = ItemText(dlg, kFileList, sel);
        // A single click on a file copies its name into the name field; folders are left out.
        if (code == LBN_SELCHANGE && !IsFolderItem(item)) SetDlgItemText(dlg, kFileName, item);
        if (code == LBN_DBLCLK) {
          if (IsFolderItem(item)) Navigate(Enter(dir_, item));
          else Accept(item);
        }
        return 1;
      }
      case kFileTypes:
        if (code == CBN_SELCHANGE) {
          // A selection of -1 becomes type 0. Picking a type drops any typed wildcard.
          type_ = std::max(0, Selection(dlg, kFileTypes, true));
          custom_pattern_.clear();
          Refill();
        }
        return 1;
      case IDOK: {
        const std::string typed(TrimBlanks(GetDlgItemText(dlg, kFileName)));
        const int sel = Selection(dlg, kFileList);
        // OK with an empty name goes into the selected folder, if one is selected, and leaves the
        // dialog open.
        if (typed.empty()) {
          if (sel >= 0 && IsFolderItem(ItemText(dlg, kFileList, sel)))
            Navigate(Enter(dir_, ItemText(dlg, kFileList, sel)));
          return 1;
        }
        Accept(typed);
        return 1;
      }
      case IDCANCEL: EndDialog(dlg, IDCANCEL); return 1;
      default: return 0;
    }
  }

  // What the user typed or double-clicked: a folder to go into, masks to list, or the file.
  void Accept(const std::string& typed) {
    if (typed == "..") return Navigate(ParentFolder(dir_).value_or(dir_));
    // A typed mask such as "*.bak" relists the folder by that mask without closing the dialog.
    if (os::HasWildcards(typed)) {
      custom_pattern_ = typed;
      return Refill();
    }
    // A relative name is joined to the folder being shown.
    std::string full = IsAbsolute(typed) ? typed : os::JoinPath(dir_, typed);
    // A typed folder that exists is entered, and the name field is cleared.
    if (FolderExists(full)) {
      SetDlgItemText(dlg_, kFileName, "");
      return Navigate(TidyFolder(full));
    }
    std::string ext = request_.def_ext;
    while (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    // Leading dots are stripped from `def_ext`, so ".txt" becomes "txt". The extension is added
    // only when the name has none: "nota" becomes "nota.txt", while "nota.md" stays as it is.
    if (!ext.empty() && os::ExtensionOf(os::FileNameOf(full)).empty()) full += "." + ext;
    const std::string title = GetWindowText(dlg_);
    const std::string folder = os::FolderOf(full);
    // The target folder is checked before the file itself, so a missing folder is reported first.
    if (!folder.empty() && !FolderExists(folder)) {
      MessageBox(dlg_, folder + xb::Cp1252FromUtf8(
                           "\nLa ruta de acceso no existe.\nCompruebe que la ruta de acceso es "
                           "correcta."),
                 title, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    const bool exists = FileExists(full);
    // Only Open with OFN_FILEMUSTEXIST refuses a file that does not exist.
    if (!save_ && (request_.flags & OFN_FILEMUSTEXIST) && !exists) {
      MessageBox(dlg_, os::FileNameOf(full) +
                           "\nNo se encuentra el archivo.\nCompruebe que el nombre de archivo es "
                           "correcto.",
                 title, MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    // The question is asked only when the earlier conditions hold. Any answer but Yes keeps the
    // dialog open.
    if (save_ && (request_.flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBox(dlg_, full + xb::Cp1252FromUtf8(" ya existe.\n¿Desea reemplazarlo?"), title,
                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
      return;
    }
    request_.file = full;
    request_.file_title = os::FileNameOf(full);
    // The chosen type is reported back 1-based, as `filter_index` was read.
    request_.filter_index = type_ + 1;
    EndDialog(dlg_, IDOK);
  }

  OpenFileRequest& request_;
  bool save_;
  Hwnd dlg_ = 0;
  std::vector<std::pair<std::string, std::string>> types_;
  int type_ = 0;
  std::string custom_pattern_;
  std::string dir_;
};

// The folder picker keeps a reference to the request, which the caller must keep alive while Run
// lasts. The chosen folder is left in `chosen_`.
class FolderDialog {
 public:
  explicit FolderDialog(const BrowseFolderRequest& request) : request_(request) {}

  std::optional<std::string> Run() {
    if (common_dialog::Run(Template("FOLDERDLG"), request_.owner, nullptr, 0,
                           [this](Hwnd d, uint32_t m, WParam w, LParam l) {
                             (void)l;
                             if (m == WM_INITDIALOG) return Init(d);
                             if (m == WM_COMMAND) return Command(d, LoWord(w), HiWord(w));
                             // Each branch returns intptr_t so the lambda has a single return
                             // type.
                             return intptr_t{0};
                           }) != IDOK) {
      return std::nullopt;
    }
    return chosen_;
  }

 private:
  intptr_t Init(Hwnd dlg) {
    SetDlgItemText(dlg, kFolderTitle, request_.title);
    dir_ = TidyFolder(request_.initial_dir.empty() ? CurrentFolder() : request_.initial_dir);
    Refill(dlg);
    return 1;
  }
  void Refill(Hwnd dlg) {
    SetDlgItemText(dlg, kFolderPath, dir_);
    FillFolderList(dlg, kFolderList, dir_, nullptr);
  }
  intptr_t Command(Hwnd dlg, int id, int code) {
    // The selection is read before the switch, and all three commands use it.
    const int sel = Selection(dlg, kFolderList);
    const std::string item = sel >= 0 ? ItemText(dlg, kFolderList, sel) : "";
    switch (id) {
      case kFolderList:
        if (code == LBN_DBLCLK && IsFolderItem(item)) {
          dir_ = Enter(dir_, item);
          Refill(dlg);
        }
        return 1;
      case IDOK:
        // The selected sub-folder, else the folder shown.
        chosen_ = IsFolderItem(item) && item != "[..]" ? Enter(dir_, item) : dir_;
        EndDialog(dlg, IDOK);
        return 1;
      case IDCANCEL: EndDialog(dlg, IDCANCEL); return 1;
      default: return 0;
    }
  }

  const BrowseFolderRequest& request_;
  std::string dir_;
  std::string chosen_;
};

bool RunFileDialog(OpenFileRequest* request, bool save) {
  if (request == nullptr) return false;
  // The dialog edits a copy, so on cancel the caller's request stays untouched. The copy is moved
  // back only on OK.
  OpenFileRequest work = *request;
  if (!FileDialog(&work, save).Run()) return false;
  *request = std::move(work);
  return true;
}

}  // namespace

bool GetOpenFileName(OpenFileRequest* request) { return RunFileDialog(request, false); }
bool GetSaveFileName(OpenFileRequest* request) { return RunFileDialog(request, true); }

std::optional<std::string> BrowseForFolder(const BrowseFolderRequest& request) {
  return FolderDialog(request).Run();
}

}  // namespace xb::gui
