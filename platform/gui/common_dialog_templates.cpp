// The templates of the common dialogs, in our resource script, and the helpers the dialogs share.
#include <algorithm>

#include "platform/gui/common_dialog_internal.h"
#include "platform/gui/dialog.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"

namespace xb::gui::common_dialog {
namespace {

// 13 is SS_OWNERDRAW: the samples are drawn by the dialogs.
constexpr std::string_view kScript = R"(
FONTDLG DIALOG 13, 54, 282, 176
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Fuente"
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "&Fuente:", -1, 7, 7, 98, 9
  LISTBOX 1136, 7, 18, 98, 76, WS_VSCROLL | WS_TABSTOP | WS_GROUP
  LTEXT "Est&ilo de fuente:", -1, 110, 7, 74, 9
  LISTBOX 1137, 110, 18, 74, 76, WS_VSCROLL | WS_TABSTOP | WS_GROUP
  LTEXT "&Tamaño:", -1, 189, 7, 40, 9
  LISTBOX 1138, 189, 18, 40, 76, WS_VSCROLL | WS_TABSTOP | WS_GROUP
  DEFPUSHBUTTON "Aceptar", 1, 235, 6, 42, 14, WS_GROUP
  PUSHBUTTON "Cancelar", 2, 235, 23, 42, 14
  GROUPBOX "Efectos", 1072, 7, 97, 98, 72
  AUTOCHECKBOX "&Tachado", 1040, 13, 110, 80, 10, WS_GROUP
  AUTOCHECKBOX "&Subrayado", 1041, 13, 123, 80, 10
  LTEXT "&Color:", 1091, 13, 136, 30, 9
  COMBOBOX 1139, 13, 146, 82, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
  GROUPBOX "Muestra", 1073, 110, 97, 119, 72
  CONTROL "AaBbYyZz", 1092, "Static", 13, 116, 108, 107, 56
END

COLORDLG DIALOG 2, 0, 298, 184
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Color"
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "Colores &básicos:", -1, 4, 4, 140, 9
  LTEXT "&Colores personalizados:", -1, 4, 106, 140, 9
  CONTROL "", 709, "Static", 13, 152, 4, 60, 60
  LTEXT "&Rojo:", -1, 220, 8, 24, 9
  EDITTEXT 706, 248, 6, 40, 12, ES_NUMBER | WS_GROUP
  LTEXT "&Verde:", -1, 220, 24, 24, 9
  EDITTEXT 707, 248, 22, 40, 12, ES_NUMBER
  LTEXT "&Azul:", -1, 220, 40, 24, 9
  EDITTEXT 708, 248, 38, 40, 12, ES_NUMBER
  PUSHBUTTON "&Agregar a los colores personalizados", 712, 152, 72, 142, 14, WS_GROUP
  DEFPUSHBUTTON "Aceptar", 1, 4, 164, 44, 14, WS_GROUP
  PUSHBUTTON "Cancelar", 2, 52, 164, 44, 14
END

FILEDLG DIALOG 36, 24, 268, 174
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Abrir"
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "Buscar en:", 1089, 6, 6, 40, 9
  LTEXT "", 1088, 48, 6, 214, 9, SS_NOPREFIX
  LISTBOX 1120, 6, 18, 256, 102, WS_VSCROLL | WS_TABSTOP
  LTEXT "&Nombre de archivo:", 1090, 6, 126, 70, 9
  EDITTEXT 1152, 78, 124, 130, 12, ES_AUTOHSCROLL
  LTEXT "&Tipo:", 1137, 6, 144, 70, 9
  COMBOBOX 1136, 78, 142, 130, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
  DEFPUSHBUTTON "&Abrir", 1, 214, 123, 48, 14, WS_GROUP
  PUSHBUTTON "Cancelar", 2, 214, 141, 48, 14
END

FOLDERDLG DIALOG 40, 30, 212, 196
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Buscar carpeta"
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "", 14146, 6, 6, 200, 18, SS_NOPREFIX
  LTEXT "", 14147, 6, 26, 200, 9, SS_NOPREFIX
  LISTBOX 14145, 6, 38, 200, 128, WS_VSCROLL | WS_TABSTOP
  DEFPUSHBUTTON "Aceptar", 1, 104, 174, 48, 14, WS_GROUP
  PUSHBUTTON "Cancelar", 2, 158, 174, 48, 14
END

PRINTDLG DIALOG 30, 23, 256, 126
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Configurar impresión"
FONT 8, "MS Sans Serif"
BEGIN
  GROUPBOX "Impresora", 1075, 6, 4, 244, 48
  LTEXT "&Nombre:", 1093, 12, 18, 36, 9
  COMBOBOX 1136, 50, 16, 190, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP
  LTEXT "Puerto:", 1095, 12, 36, 36, 9
  LTEXT "", 1094, 50, 36, 190, 9, SS_NOPREFIX
  GROUPBOX "Orientación", 1072, 6, 56, 120, 44
  AUTORADIOBUTTON "&Vertical", 1056, 14, 70, 100, 10, WS_GROUP | WS_TABSTOP
  AUTORADIOBUTTON "&Horizontal", 1057, 14, 84, 100, 10
  LTEXT "Número de &copias:", -1, 134, 70, 70, 9
  EDITTEXT 1154, 206, 68, 34, 12, ES_NUMBER | WS_GROUP
  DEFPUSHBUTTON "Aceptar", 1, 144, 106, 50, 14, WS_GROUP
  PUSHBUTTON "Cancelar", 2, 200, 106, 50, 14
END
)";

const ResourceModule& Module() {
  static const std::shared_ptr<const ResourceModule> module = [] {
    auto parsed = ResourceModule::Parse("common dialogs", kScript, nullptr);
    return parsed.module;  // the script is ours; a fault in it is caught by every dialog test
  }();
  static const ResourceModule kEmpty;
  return module ? *module : kEmpty;
}

}  // namespace

const DialogTemplate& Template(std::string_view name) {
  const DialogTemplate* tpl = Module().FindDialog(ResourceName(name));
  static const DialogTemplate kNone;
  return tpl != nullptr ? *tpl : kNone;
}

intptr_t Run(const DialogTemplate& tpl, Hwnd owner, const CommonDialogHook& hook,
             LParam hook_param, DlgProc proc) {
  if (tpl.items.empty()) return -1;
  return DialogBoxIndirect(tpl, owner, [&](Hwnd dlg, uint32_t msg, WParam w, LParam l) -> intptr_t {
    // As on Windows, the hook gets WM_INITDIALOG once the dialog has filled its controls, and
    // every other message before the dialog.
    if (msg == WM_INITDIALOG) {
      const intptr_t focus = proc(dlg, msg, w, l);
      return hook ? static_cast<intptr_t>(hook(dlg, msg, w, hook_param)) | focus : focus;
    }
    if (hook) {
      const uintptr_t handled = hook(dlg, msg, w, l);
      if (handled != 0) return static_cast<intptr_t>(handled);
    }
    return proc(dlg, msg, w, l);
  });
}

void AddItems(Hwnd dlg, int id, const std::vector<std::string>& items, bool combo) {
  for (const std::string& item : items)
    SendDlgItemMessage(dlg, id, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                       reinterpret_cast<LParam>(item.c_str()));
}

std::string ItemText(Hwnd dlg, int id, int index, bool combo) {
  const LResult len = SendDlgItemMessage(dlg, id, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
                                         static_cast<WParam>(index));
  if (len < 0) return "";
  std::string text(static_cast<std::size_t>(len) + 1, '\0');
  SendDlgItemMessage(dlg, id, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WParam>(index),
                     reinterpret_cast<LParam>(text.data()));
  text.resize(static_cast<std::size_t>(len));
  return text;
}

int Selection(Hwnd dlg, int id, bool combo) {
  return static_cast<int>(SendDlgItemMessage(dlg, id, combo ? CB_GETCURSEL : LB_GETCURSEL));
}

void Select(Hwnd dlg, int id, int index, bool combo) {
  SendDlgItemMessage(dlg, id, combo ? CB_SETCURSEL : LB_SETCURSEL,
                     static_cast<WParam>(static_cast<intptr_t>(index)));
}

std::optional<Listing> ListFolder(const std::string& windows_dir) {
  const os::Result<std::string> path = os::ResolvePath(windows_dir);
  if (!path.ok()) return std::nullopt;
  auto entries = os::CurrentEnv().ListFolder(*path);
  if (!entries.ok()) return std::nullopt;
  Listing listing;
  for (const os::FolderEntry& e : *entries) {
    (e.kind == os::FileKind::kFolder ? listing.folders : listing.files)
        .push_back(xb::Cp1252FromUtf8(e.name));
  }
  auto by_name = [](const std::string& a, const std::string& b) {
    const std::string ua = xb::ToUpper(a), ub = xb::ToUpper(b);
    return ua != ub ? ua < ub : a < b;
  };
  std::sort(listing.folders.begin(), listing.folders.end(), by_name);
  std::sort(listing.files.begin(), listing.files.end(), by_name);
  return listing;
}

namespace {
std::optional<os::FileKind> KindOf(const std::string& windows_path) {
  const os::Result<std::string> path = os::ResolvePath(windows_path);
  if (!path.ok()) return std::nullopt;
  auto info = os::CurrentEnv().Stat(*path);
  if (!info.ok()) return std::nullopt;
  return info->kind;
}
}  // namespace

bool FolderExists(const std::string& p) { return KindOf(p) == os::FileKind::kFolder; }
bool FileExists(const std::string& p) { return KindOf(p) == os::FileKind::kFile; }

std::string TidyFolder(std::string dir) {
  while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) {
    if (dir.size() == 3 && dir[1] == ':') break;  // "C:\"
    dir.pop_back();
  }
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  return dir;
}

std::optional<std::string> ParentFolder(const std::string& dir) {
  const std::string tidy = TidyFolder(dir);
  if (tidy == "\\" || tidy == "/" || (tidy.size() == 3 && tidy[1] == ':')) return std::nullopt;
  const std::size_t sep = tidy.find_last_of("\\/");
  if (sep == std::string::npos) return std::nullopt;
  if (sep == 0) return tidy.substr(0, 1);
  return TidyFolder(tidy.substr(0, sep + 1));
}

std::string CurrentFolder() {
  auto current = os::CurrentEnv().CurrentFolder();
  if (!current.ok()) return "\\";
  const std::string linux_path = *current;
  // A drive whose root holds the current folder names it as Windows would.
  std::string best;
  char best_drive = 0;
  for (char d = 'A'; d <= 'Z'; ++d) {
    const std::string root = os::DriveRoot(d);
    if (root.empty() || root.size() <= best.size()) continue;
    if (linux_path == root || linux_path.rfind(root + "/", 0) == 0) best = root, best_drive = d;
  }
  if (best_drive == 0) return xb::Cp1252FromUtf8(linux_path);
  std::string rest = linux_path.substr(best.size());
  std::replace(rest.begin(), rest.end(), '/', '\\');
  return TidyFolder(std::string(1, best_drive) + ":" + (rest.empty() ? "\\" : rest));
}

}  // namespace xb::gui::common_dialog
