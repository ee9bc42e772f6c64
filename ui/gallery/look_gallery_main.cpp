// look-gallery: opens the windows and controls of the window, look and kit layers in the classic
// and in the flat look and saves each as a PNG, so that they can be looked at side by side: the
// message box, the error dialog with its send-data and report dialogs, a dialog of the standard
// controls (edit fields, list and combo boxes, a tree view), an MDI frame with a child in its
// place and one maximised, a pop-up menu of the kit (checked items with and without a picture,
// shortcuts), and the colour, font and print dialogs.
//
//   look-gallery --png=FOLDER [--display=offscreen|x11] [--check-x11]
//
// Each picture is FOLDER/<window>-<look>.png, the look being "classic" or "flat". Modal windows
// are saved as soon as they are drawn and closed as with Esc.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/data_functions.h"
#include "framework/users/users_functions.h"
#include "platform/db/workarea.h"
#include "platform/gui/bmp.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/controls.h"
#include "platform/gui/controls_treeview.h"
#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/display_x11.h"
#include "platform/gui/message.h"
#include "platform/gui/png.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/theme.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/cp1252.h"
#include "platform/os/ini_file.h"
#include "platform/xbase/call_stack.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/program.h"
#include "platform/xbase/text.h"
#include "ui/kit/menu.h"
#include "ui/kit/menu_builder.h"
#include "ui/kit/menu_draw.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/bitmap.h"
#include "ui/look/btnbmp.h"
#include "ui/look/dialogs/date_picker.h"
#include "ui/window/dialog.h"
#include "ui/window/error_dialog.h"
#include "ui/window/folder.h"
#include "ui/window/mdi_window.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window_layer.h"

// The look module's templates and pictures, embedded as a program that sets the module up does.
const xb::gui::EmbeddedResources& GalleryLookResources();

namespace {

using namespace xb;
using namespace xb::literals;

struct Gallery {
  std::string folder;
  std::string look;  // "classic" or "flat"
  gui::TestDriver driver;
  int saved = 0;
  int failed = 0;
  bool check_x11 = false;  // each saved window also compared with what the X server shows
};

// Every shown top-level window as the X server shows it, against the image the window system
// drew, where no window in front of it covers it (the server keeps nothing of a covered part);
// each window that differs is said on stderr and counts as a failure.
void CheckOnServer(Gallery& g, const std::string& name) {
  const std::string picture = name + "-" + g.look;
  if (!gui::X11SettleShownWindows()) {
    std::fprintf(stderr, "look-gallery: %s: a window never showed on the X server\n",
                 picture.c_str());
    ++g.failed;
  }
  std::vector<gui::Hwnd> front_first;
  gui::EnumWindows([&](gui::Hwnd h) {
    if (gui::IsWindowVisible(h)) front_first.push_back(h);
    return true;
  });
  std::vector<gui::Rect> in_front;
  for (const gui::Hwnd h : front_first) {
    gui::Rect part;
    const gui::BitmapPtr shown = gui::X11ServerPicture(h, &part);
    const gui::BitmapPtr drawn = gui::GetWindowSurface(h);
    const std::string title = gui::GetWindowText(h);
    if (shown == nullptr || drawn == nullptr) {
      std::fprintf(stderr, "look-gallery: %s: window \"%s\" is not on the X server\n",
                   picture.c_str(), title.c_str());
      ++g.failed;
      continue;
    }
    drawn->Flush();
    const gui::Rect wr = gui::GetWindowRect(h);
    const gui::Rect on_screen = part.Offset(wr.left, wr.top);
    int differ = 0;
    gui::Point first{};
    for (int y = 0; y < shown->height(); ++y) {
      for (int x = 0; x < shown->width(); ++x) {
        const gui::Point at{on_screen.left + x, on_screen.top + y};
        if (std::any_of(in_front.begin(), in_front.end(),
                        [&](const gui::Rect& r) { return r.Contains(at); })) {
          continue;
        }
        if (shown->Pixel(x, y) != drawn->Pixel(part.left + x, part.top + y) && differ++ == 0) {
          first = {x, y};
        }
      }
    }
    if (differ != 0) {
      // What the server showed, to be looked at beside the picture.
      const std::string server_png =
          g.folder + "/" + picture + "-server" + std::to_string(in_front.size()) + ".png";
      gui::WritePngFile(server_png, *shown);
      std::fprintf(stderr,
                   "look-gallery: %s: window \"%s\": %d pixels differ on the X server, the "
                   "first at %d,%d (%s)\n",
                   picture.c_str(), title.c_str(), differ, first.x, first.y, server_png.c_str());
      ++g.failed;
    }
    in_front.push_back(on_screen);
  }
}

void Save(Gallery& g, gui::Hwnd hwnd, const std::string& name) {
  if (g.check_x11) CheckOnServer(g, name);
  const std::string path = g.folder + "/" + name + "-" + g.look + ".png";
  if (const std::string error = g.driver.SavePng(hwnd, path); !error.empty()) {
    std::fprintf(stderr, "look-gallery: %s: %s\n", path.c_str(), error.c_str());
    ++g.failed;
  } else {
    ++g.saved;
  }
}

// Runs `open`, which shows a modal window; the window is saved once drawn and closed as with Esc
// (IDCANCEL). `then` may act on it first (open a list, press a button) and save more pictures.
void Modal(Gallery& g, const std::string& name, const std::function<void()>& open,
           const std::function<void(gui::Hwnd)>& then = {}) {
  g.driver.WhenWindowOpens([&g, name, then](gui::Hwnd shown) {
    g.driver.Pump();
    Save(g, shown, name);
    if (then) then(shown);
    if (gui::IsWindow(shown)) gui::PostMessage(shown, gui::WM_COMMAND, gui::IDCANCEL, 0);
  });
  open();
}

// The resources of the gallery: a dialog of the standard controls in the default dialog font and
// a wide banner, beside the look module's templates and pictures.
constexpr const char* kScript = R"(
GALBANNER BITMAP "banner.bmp"
GALCONTROLS DIALOG 10, 10, 250, 150
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Controles"
FONT 8, "MS Sans Serif"
BEGIN
  LTEXT "Código:", 101, 6, 8, 40, 8
  EDITTEXT 102, 50, 6, 80, 12, ES_AUTOHSCROLL
  LTEXT "Cuenta:", 103, 6, 24, 40, 8
  COMBOBOX 104, 50, 22, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP
  LISTBOX 105, 6, 40, 124, 54, WS_VSCROLL | WS_TABSTOP
  CONTROL "", 106, "SysTreeView32", TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 140, 6, 104, 88
  CHECKBOX "Activo", 107, 6, 100, 60, 10
  GROUPBOX "Orden", 108, 140, 96, 104, 30
  DEFPUSHBUTTON "&Aceptar", 1, 140, 130, 50, 14
  PUSHBUTTON "&Cancelar", 2, 194, 130, 50, 14
END
)";

// A 550 x 48 banner: a blue band fading to white, wider than the 520-pixel dialog it goes on.
std::string BannerBmp() {
  gui::Bitmap b(550, 48, gui::kWhite);
  for (int x = 0; x < 550; ++x) {
    const int fade = x * 200 / 550;
    for (int y = 0; y < 48; ++y) b.SetPixel(x, y, gui::Rgb(fade, fade, 160 + fade / 4));
  }
  const std::vector<std::uint8_t> bytes = gui::EncodeBmp(b);
  return std::string(bytes.begin(), bytes.end());
}

bool InstallResources() {
  auto own = gui::ResourceModule::Parse("gallery.xrc", kScript, [](std::string_view) {
    return std::optional<std::string>(BannerBmp());
  });
  auto look = gui::ResourceModule::FromEmbedded(GalleryLookResources());
  if (!own.ok() || !look.ok()) {
    std::fprintf(stderr, "look-gallery: %s\n", (own.ok() ? look.error : own.error).c_str());
    return false;
  }
  auto merged = gui::ResourceModule::Merge("look-gallery", {own.module, look.module});
  if (!merged.ok()) {
    std::fprintf(stderr, "look-gallery: %s\n", merged.error.c_str());
    return false;
  }
  gui::SetExecutableResources(merged.module);
  return true;
}

void MessageBoxes(Gallery& g) {
  Modal(g, "msgyesno", [] { ui::MSGYESNO(Value::Text("¿Desea guardar los cambios?"_w)); });
  Modal(g, "msginfo", [] {
    ui::MSGINFO(Value::Text("Proceso terminado;Se han actualizado 3 empresas"));
  });
}

void ErrorDialogs(Gallery& g) {
  Error e;
  e.gencode = kGenArg;
  e.subsystem = "BASE";
  e.subcode = 1081;
  e.description = "Argument error";
  e.operation = "+";
  g.driver.AnswerBox(gui::IDOK);  // "Operación cancelada"
  Modal(g, "error_dialog", [&] { ui::ShowErrorDialog(e, {"Llamado desde CALCULA(42)"}); });
  g.driver.AnswerBox(gui::IDOK);
  Modal(g, "error_send_data", [] { ui::SHOWDATOSEMAIL(); });
  Modal(g, "error_last_report", [] { ui::MOSTRARULTIMOERROR(); });
}

void StandardControls(Gallery& g) {
  Modal(g, "controls", [] {
    gui::DialogBoxParam("GALCONTROLS", 0, [](gui::Hwnd dlg, uint32_t msg, gui::WParam w, gui::LParam) -> intptr_t {
      // Closed as with Esc (on a display that waits for a person, nothing else ends it).
      if (msg == gui::WM_COMMAND && (gui::LoWord(w) == gui::IDOK || gui::LoWord(w) == gui::IDCANCEL)) {
        gui::EndDialog(dlg, gui::LoWord(w));
        return 1;
      }
      if (msg != gui::WM_INITDIALOG) return 0;
      gui::SetDlgItemText(dlg, 102, "0001");
      const gui::Hwnd combo = gui::GetDlgItem(dlg, 104);
      const gui::Hwnd list = gui::GetDlgItem(dlg, 105);
      for (const char* text : {"Caja", "Bancos", "Clientes", "Proveedores", "Ventas", "Compras"}) {
        gui::SendMessage(combo, gui::CB_ADDSTRING, 0, reinterpret_cast<gui::LParam>(text));
        gui::SendMessage(list, gui::LB_ADDSTRING, 0, reinterpret_cast<gui::LParam>(text));
      }
      gui::SendMessage(combo, gui::CB_SETCURSEL, 1);
      gui::SendMessage(list, gui::LB_SETCURSEL, 2);
      const gui::Hwnd tree = gui::GetDlgItem(dlg, 106);
      gui::TvInsertStruct ins;
      ins.hParent = gui::TVI_ROOT;
      ins.item.mask = gui::TVIF_TEXT;
      std::string name = "Empresas";
      ins.item.pszText = name.data();
      const auto root = static_cast<gui::HTreeItem>(
          gui::SendMessage(tree, gui::TVM_INSERTITEM, 0, reinterpret_cast<gui::LParam>(&ins)));
      for (std::string text : {"0001 Talleres", "0002 Comercial"}) {
        ins.hParent = root;
        ins.item.pszText = text.data();
        gui::SendMessage(tree, gui::TVM_INSERTITEM, 0, reinterpret_cast<gui::LParam>(&ins));
      }
      gui::SendMessage(tree, gui::TVM_EXPAND, gui::TVE_EXPAND, static_cast<gui::LParam>(root));
      gui::CheckDlgButton(dlg, 107, gui::BST_CHECKED);
      return 1;
    });
  });
}

// The main window closed: its end posts WM_QUIT, which would end every loop that follows.
void DropQuit() {
  gui::Msg m;
  while (gui::PeekMessage(&m, 0, gui::PM_REMOVE)) {
    if (m.message != gui::WM_QUIT) gui::DispatchMessage(m);
  }
}

void Mdi(Gallery& g) {
  ui::MENUBEGIN();
  std::vector<Value> args(15);
  args[0] = Value::Text("&Archivo");
  ui::MENUADDITEM(Args(std::span<Value>(args)));
  args[0] = Value::Text("&Ventana");
  ui::MENUADDITEM(Args(std::span<Value>(args)));
  auto bar = ui::MENUEND();
  auto frame = ui::TMdiFrame::New(0, 0, 400, 560, "Ledgora", 0, bar, /*pixel=*/true);
  if (!frame) return;
  frame->Activate("NORMAL");
  auto child = ui::TMdiChild::New(10, 10, 170, 300, "Agenda", 0, nullptr, frame.get(), true);
  auto other = ui::TMdiChild::New(60, 200, 260, 500, "Usuarios", 0, nullptr, frame.get(), true);
  child->Activate();
  other->Activate();
  g.driver.Pump();
  Save(g, frame->hWnd, "mdi");
  other->Activate("MAXIMIZED");
  gui::SendMessage(frame->oWndClient->hWnd, gui::WM_MDIMAXIMIZE, other->hWnd);
  g.driver.Pump();
  Save(g, frame->hWnd, "mdi_maximised");
  frame->End();
  DropQuit();
}

// A pop-up of the kit: checked items with and without a picture, a shortcut, a grey item.
void PopupMenu(Gallery& g) {
  ui::TDialog::Options o;
  o.bottom = 200;
  o.right = 300;
  o.title = "Menú"_w;
  o.pixel = true;
  auto dialog = ui::TDialog::New(o);
  ui::TDialog::ActivateOptions options;
  options.modal = false;
  dialog->Activate(options);
  ui::DELBMPMNU();
  ui::MENUBEGIN(true);
  auto item = [](std::string prompt, std::string resource, bool checked, bool active = true) {
    std::vector<Value> a(15);
    a[0] = Value::Text(prompt);
    a[2] = Value::Logical(checked);
    a[3] = Value::Logical(active);
    if (!resource.empty()) a[6] = Value::Text(resource);
    ui::MENUADDITEM(Args(std::span<Value>(a)));
  };
  item("&Deshacer\tCtrl+Z", "UnDo", false);
  item("Cor&tar\tCtrl+X", "Cut", false);
  item("&Copiar\tCtrl+C", "Copy", true);
  item("&Buscar...\tCtrl+F", "Find", false);
  item("&Barra de botones", "", true);
  item("", "", false);
  item("&Imprimir...\tCtrl+P", "", false, false);
  item("&Salir", "", false);
  auto popup = ui::MENUEND();
  g.driver.WhenWindowOpens([&g](gui::Hwnd shown) {
    g.driver.Pump();
    Save(g, shown, "popup_menu");
    gui::InjectKey(gui::VK_ESCAPE, true);
    gui::InjectKey(gui::VK_ESCAPE, false);
    g.driver.Pump();
  });
  popup->Activate(10, 10, dialog->hWnd, dialog.get());
  dialog->End();
  g.driver.Pump();
}

void CommonDialogs(Gallery& g) {
  Modal(g, "choose_color", [] {
    gui::ChooseColorRequest r;
    r.color = gui::Rgb(0, 128, 128);
    gui::ChooseColor(&r);
  });
  Modal(g, "choose_font", [] {
    gui::ChooseFontRequest r;
    r.flags |= gui::CF_INITTOLOGFONTSTRUCT | gui::CF_EFFECTS;
    r.log_font = gui::LogFont{};
    r.log_font.height = -13;
    r.log_font.face = "Arial";
    gui::ChooseFont(&r);
  });
  // The PDF printer as the runtime sets it up: its port is the folder it writes its documents into.
  os::WriteProfileString("windows", "device", "Impresora PDF,PDF,/tmp/ledgora");
  Modal(g, "print_dialog", [] {
    gui::PrintDialogRequest r;
    gui::PrintDlg(&r);
  });
}

struct GalleryButton {
  const char* picture;
  const char* tooltip;
  const char* caption;
  bool group = false;
  bool pressed = false;
  bool drop_down = false;
  bool disabled = false;
};

// A window's bar as the product's windows make it: in the flat look the side bar, in the classic
// look the 3-D top bar; a normal, a toggled, a disabled and a drop-down button.
std::shared_ptr<ui::TBar> BarWithButtons(ui::TWindow& owner, const std::vector<GalleryButton>& list) {
  auto bar = std::make_shared<ui::TBar>();
  std::vector<Value> a(10);
  a[0] = Value::FromObject(owner.shared_from_this());
  bar->New(Args(std::span<Value>(a)));
  for (const GalleryButton& b : list) {
    std::vector<Value> args(21);
    args[0] = Value::Text(b.picture);
    args[4] = Value::Text(os::Cp1252FromUtf8(b.tooltip));
    args[6] = Value::Logical(b.group);
    args[7] = Value::FromObject(bar);
    args[10] = Value::Text(os::Cp1252FromUtf8(b.tooltip));
    args[11] = Value::Logical(b.pressed);
    args[15] = Value::Text(os::Cp1252FromUtf8(b.caption));
    if (b.drop_down) {
      ui::MENUBEGIN(true);
      std::vector<Value> item(15);
      item[0] = Value::Text(os::Cp1252FromUtf8("&Por código"));
      ui::MENUADDITEM(Args(std::span<Value>(item)));
      item[0] = Value::Text("Por &nombre");
      ui::MENUADDITEM(Args(std::span<Value>(item)));
      args[20] = Value::FromObject(ui::MENUEND());
    }
    auto button = std::make_shared<ui::TBtnBmp>();
    button->NewBar(Args(std::span<Value>(args)));
    if (b.disabled && button->hWnd != 0) gui::EnableWindow(button->hWnd, false);
  }
  return bar;
}

const std::vector<GalleryButton>& ProductButtons() {
  static const std::vector<GalleryButton> list = {
      {"PBmpAdd1", "(A)ñadir ficha", "Añadir"},
      {"PBmpMod1", "(M)odificar ficha", "Modificar", false, true},
      {"PBmpDel1", "(E)liminar ficha", "Eliminar", false, false, false, true},
      {"PBmpZoo1", "(Z)oom, visualizar datos completos de la ficha", "Zoom"},
      {"PBmpFin1", "(L)ocalizar ficha", "Localizar", false, false, true},
      {"PBmpImp1", "(I)mprimir ficha", "Imprimir"},
      {"PBmpEti1", "Emitir e(T)iquetas de direcciones", "Etiquetas"},
      {"PBmpFon1", "(F)uente, seleccionar fuente de trabajo", "Fuentes"},
      {"PBmpEnd1", "(S)alir y cerrar ventana de agenda", "Salir", true},
  };
  return list;
}

void Bars(Gallery& g) {
  auto frame = ui::TMdiFrame::New(0, 0, 420, 560, "Ledgora", 0, nullptr, /*pixel=*/true);
  if (!frame) return;
  frame->Activate("NORMAL");
  auto child = ui::TMdiChild::New(0, 0, 360, 520, "Agenda", 0, nullptr, frame.get(), true);
  child->Activate();
  BarWithButtons(*child, ProductButtons());
  g.driver.Pump();
  Save(g, frame->hWnd, "bar");
  // Too short for its buttons: the side bar hides the last ones and shows its scroll arrow.
  gui::MoveWindow(child->hWnd, 0, 0, 520, 250, true);
  g.driver.Pump();
  Save(g, frame->hWnd, "bar_short");
  frame->End();
  DropQuit();

  ui::TWindow::NewOptions o;
  o.top = 0;
  o.left = 0;
  o.bottom = 300;
  o.right = 400;
  o.title = "Barra flotante";
  o.pixel = true;
  auto window = ui::TWindow::New(o);
  if (!window) return;
  window->Activate("NORMAL");  // shown without a message loop of its own
  auto bar = BarWithButtons(*window, {{"PBmpAdd1", "Añadir", ""},
                                      {"PBmpMod1", "Modificar", ""},
                                      {"PBmpDel1", "Eliminar", ""},
                                      {"PBmpFin1", "Localizar", ""},
                                      {"PBmpEnd1", "Salir", ""}});
  bar->Float();
  g.driver.Pump();
  Save(g, window->hWnd, "bar_floating");
  window->End();
  DropQuit();
}

// Picture buttons on a dialog: free-standing ones in the flat and the classic look, with and
// without a caption, and a banner made before the dialog is shown.
void ButtonsAndBanner(Gallery& g) {
  ui::TDialog::Options o;
  o.bottom = 200;
  o.right = 520;
  o.title = "Botones";
  o.pixel = true;
  auto dialog = ui::TDialog::New(o);
  std::vector<Value> banner(19);
  banner[4] = Value::Text("GALBANNER");
  banner[6] = Value::Logical(true);
  banner[7] = Value::FromObject(dialog);
  banner[16] = Value::Logical(true);
  auto picture = std::make_shared<ui::TBitmap>();
  picture->New(Args(std::span<Value>(banner)));
  struct Free {
    int top, left, width, height, line_style;
    const char* picture;
    const char* caption;
    bool border;
  };
  const Free list[] = {
      {70, 10, 110, 30, 1, "PBmpImp1", "Imprimir", true},
      {70, 130, 30, 30, 1, "PBmpFin1", "", true},
      {70, 170, 30, 30, 1, "PBmpCon1", "", false},
      {120, 10, 110, 30, 0, "PBmpEnd1", "Salir", true},
      {120, 130, 30, 30, 0, "Semverde", "", true},
  };
  for (const Free& f : list) {
    std::vector<Value> args(20);
    args[0] = Value::Int(f.top);
    args[1] = Value::Int(f.left);
    args[2] = Value::Int(f.width);
    args[3] = Value::Int(f.height);
    args[4] = Value::Text(f.picture);
    args[9] = Value::FromObject(dialog);
    args[14] = Value::Text(f.caption);
    args[18] = Value::Logical(f.border);
    args[19] = Value::Int(f.line_style);
    auto button = std::make_shared<ui::TBtnBmp>();
    button->New(Args(std::span<Value>(args)));
  }
  ui::TDialog::ActivateOptions options;
  options.modal = false;
  dialog->Activate(options);
  g.driver.Pump();
  Save(g, dialog->hWnd, "buttons");
  dialog->End();
  g.driver.Pump();
}

// A folder of three pages, drawn by itself and under the visual theme.
void Folder(Gallery& g) {
  for (const bool themed : {false, true}) {
    gui::SetThemeActive(themed);
    ui::TDialog::Options o;
    o.bottom = 220;
    o.right = 340;
    o.title = "Carpeta";
    o.pixel = true;
    auto dialog = ui::TDialog::New(o);
    ui::TDialog::ActivateOptions options;
    options.modal = false;
    dialog->Activate(options);
    std::vector<Value> args(15);
    args[0] = Value::Int(10);
    args[1] = Value::Int(10);
    args[2] = Value::NewArray({Value::Text("&Datos"), Value::Text("D&irecciones"),
                               Value::Text("&Notas")});
    args[4] = Value::FromObject(dialog);
    args[8] = Value::Logical(true);
    args[10] = Value::Int(320);
    args[11] = Value::Int(200);
    auto folder = std::make_shared<ui::TFolder>();
    folder->New(Args(std::span<Value>(args)));
    folder->SetOption(2);
    g.driver.Pump();
    Save(g, dialog->hWnd, themed ? "folder_themed" : "folder");
    dialog->End();
    g.driver.Pump();
  }
  gui::SetThemeActive(false);
}

void RunLook(Gallery& g, bool classic) {
  g.look = classic ? "classic" : "flat";
  ui::LCLASSIC(Value::Logical(classic));
  MessageBoxes(g);
  ErrorDialogs(g);
  StandardControls(g);
  Mdi(g);
  PopupMenu(g);
  CommonDialogs(g);
  Bars(g);
  ButtonsAndBanner(g);
  Folder(g);
}

constexpr const char* kUsage =
    "usage: look-gallery --png=FOLDER [--display=offscreen|x11] [--check-x11]\n"
    "Opens the windows and controls of the window, look and kit layers in the classic and the\n"
    "flat look and saves each as FOLDER/<window>-<look>.png. With --check-x11 (on the x11\n"
    "display) each window, and every pop-up open over it, is also read back from the X server\n"
    "and compared with what was drawn; each difference is said and the exit code is 1.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  bool check_x11 = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg.rfind("--png=", 0) == 0 && arg.size() > 6) {
      folder = arg.substr(6);
    } else if (arg == "--check-x11") {
      check_x11 = true;
    } else if (arg.rfind("--display=", 0) != 0) {
      std::fprintf(stderr, "look-gallery: unknown argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (folder.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  SetUpProgramOrExit("look-gallery",
                     {RuntimeModule(), expr::ExpressionModule(), db::TableEngineModule(),
                      framework::FrameworkDataModule(), kit::KitModule(), ui::UiKitModule(),
                      ui::LookModule(), ui::WindowLayerModule(),
                      framework::FrameworkUsersModule(), ui::LookDialogsModule()});
  const auto requested = gui::RequestedDisplay(argc, argv);
  if (check_x11 && requested != "x11") {
    std::fprintf(stderr, "look-gallery: --check-x11 needs --display=x11\n%s", kUsage);
    return 2;
  }
  gui::SetDisplay(gui::MakeDisplayForProcess(requested.empty() ? "offscreen" : requested));
  if (!InstallResources()) return 1;
  // The Windows folder of the profile (WIN.INI) is one of the gallery's own.
  char windows[] = "/tmp/look-gallery-XXXXXX";
  if (mkdtemp(windows) == nullptr) return 1;
  os::SetWindowsFolder(windows);
  Gallery g;
  g.folder = folder;
  g.check_x11 = check_x11;
  RunLook(g, true);
  RunLook(g, false);
  std::fprintf(stderr, "look-gallery: %d pictures in %s\n", g.saved, folder.c_str());
  std::filesystem::remove_all(windows);
  return g.failed == 0 ? 0 : 1;
}
