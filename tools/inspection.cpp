// SCRIPT and the window inspection page.
#include "tools/inspection.h"

#include <algorithm>
#include <cstdio>

#include "framework/menus/web_text.h"
#include "platform/gui/bmp.h"
#include "platform/gui/display.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tools/test_partner.h"
#include "tools/window_capture.h"
#include "ui/kit/button.h"
#include "ui/kit/control.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/kit/menu.h"
#include "ui/kit/say.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "ui/window/folder.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::tools {
namespace inspection {
namespace {

// The file name of the inspection page inside the folder that InspectionPageFolder returns.
constexpr const char* kPageName = "info.htm";
// Name of the program's subfolder in the user's cache folder.
constexpr const char* kProgramFolder = "ledgora";

// A window text as page text: "&", "<", ">", quotes and characters beyond ASCII as references.
std::string Esc(std::string_view text) { return framework::HtmlEscape(text); }
// Escapes first and then adds the quotes, so quotes inside the text cannot end the quoted value
// early.
std::string PageQuoted(std::string_view text) { return "\"" + Esc(text) + "\""; }

// The number right-aligned in `width` characters (STR).
std::string Str(int64_t n, int width) {
  // Right-aligns with spaces and never cuts: Str(7, 3) gives "  7", while Str(12345, 3) gives
  // "12345" in full.
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

// Exported data of the object by name; nil when its class does not export it.
Value DataOf(Object& o, std::string_view upper_name) {
  // Looks the name up in the class's exported entries; it returns nil both when the name is not
  // exported and when the entry has no getter.
  const ClassInfo::Entry* e = o.Class().Find(upper_name);
  return e != nullptr && e->get != nullptr ? e->get(o) : Value();
}

std::string TextOf(Object& o, std::string_view upper_name) {
  const Value v = DataOf(o, upper_name);
  // Non-text data, nil included, becomes an empty string, which callers treat as absent.
  return v.IsText() ? v.text() : std::string();
}

// The controls of an object: a window's list, or a control's (a bar's buttons).
std::vector<std::shared_ptr<Object>> ControlsOf(Object& o) {
  // Windows are tested first; a control's aControls is a script array, so non-object items are
  // skipped as well as null window entries.
  std::vector<std::shared_ptr<Object>> out;
  if (auto* w = dynamic_cast<ui::TWindow*>(&o)) {
    for (const auto& c : w->aControls) {
      if (c != nullptr) out.push_back(c);
    }
  } else if (auto* c = dynamic_cast<ui::TControl*>(&o); c != nullptr && c->aControls.IsArray()) {
    for (const Value& v : c->aControls.array()->items) {
      if (v.IsObject()) out.push_back(v.object());
    }
  }
  return out;
}

void Id(Object& o, THtml& html) {
  // An object that is neither a control nor a window shows ID 0.
  int id = 0;
  if (auto* c = dynamic_cast<ui::TControl*>(&o)) id = c->nId;
  // Tested after the control check, so a window's own nId wins for an object that is both.
  if (auto* w = dynamic_cast<ui::TWindow*>(&o)) id = w->nId;
  html.Say(Value::Text("ID:"));
  html.SP();
  html.SP();
  // The line ends with br through SayEx, so each later item starts on a new line.
  html.SayEx(CVALTOCHAR(Value::Int(id)));
}

// The label is written before the type test, so an object that is neither control nor window gets
// the label with no values and no line break.
void Coords(Object& o, THtml& html) {
  html.Say(Value::Text("Coordenadas:"));
  html.SP();
  html.SP();
  int top = 0, left = 0, width = 0, height = 0;
  if (auto* c = dynamic_cast<ui::TControl*>(&o)) {
    top = c->nTop, left = c->nLeft, width = c->nWidth(), height = c->nHeight();
  } else if (auto* w = dynamic_cast<ui::TWindow*>(&o)) {
    top = w->nTop, left = w->nLeft, width = w->nWidth(), height = w->nHeight();
  } else {
    return;
  }
  // With top 10, left 5, width 200 and height 30 this writes " 10,  5- 200,  30": three columns
  // for position, four for size.
  html.SayEx(Str(top, 3) + "," + Str(left, 3) + "-" + Str(width, 4) + "," + Str(height, 4));
}

// Reads the live window text through the object's handle, not a stored caption, and writes it
// escaped and quoted.
void Title(Object& o, THtml& html) { html.SayEx(PageQuoted(gui::GetWindowText(HandleOfObject(&o)))); }

void Tooltip(Object& o, THtml& html) {
  std::string tip;
  if (auto* c = dynamic_cast<ui::TControl*>(&o)) tip = c->cToolTip;
  // The leading comma makes the tip read as a second field after the title; objects that are not
  // controls get empty quotes.
  html.SayEx("," + PageQuoted(tip));
}

void Items(Object& o, THtml& html) {
  std::vector<std::string> items;
  // Only list controls have items; others show a count of 0.
  if (auto* list = dynamic_cast<ui::TListControl*>(&o)) items = list->aItems;
  html.SayEx("Elementos : " + Str(static_cast<int64_t>(items.size()), 10));
  for (const std::string& item : items) {
    html.SP();
    html.SP();
    html.SP();
    html.SayEx(PageQuoted(item));
  }
  // The trailing space is added even when the list is empty.
  html.SP();
}

void Prompts(const std::vector<std::string>& prompts, THtml& html) {
  // Quoted prompts separated by commas on one line; an empty list writes just the line break.
  for (size_t i = 0; i < prompts.size(); ++i) {
    if (i > 0) html.Say(Value::Text(","));
    html.Say(Value::Text(PageQuoted(prompts[i])));
  }
  html.NL();
}

// A picture by name: from a file when the name holds ".", else from the resource module.
gui::BitmapPtr LoadNamedBitmap(const std::string& name) {
  // A name holding a dot is taken as a file path and read as a BMP; any other name is loaded from
  // the resource module.
  if (name.find('.') != std::string::npos) {
    const auto path = os::ResolvePath(name);
    if (!path.ok()) return nullptr;
    return gui::ReadBmpFile(*path).bitmap;
  }
  return gui::LoadBitmap(gui::ResourceName(name));
}

// Opens a row whose first cell shows the class name as a heading, then leaves the second cell open
// for the row's details; every call must be paired with RowEnd.
void RowStart(THtml& html, std::string_view class_name) {
  html.Linea();
  html.Celda("top", "right");
  html.H3();
  html.Say(Value::Text(std::string(class_name)));
  html.FinH3();
  html.FinCelda();
  html.Celda();
}

// Closes the detail cell opened by RowStart, or by the single cell of a tab page row, and then the
// row.
void RowEnd(THtml& html) {
  html.FinCelda();
  html.FinLinea();
}

}  // namespace

// The indentation of level times three spaces is written once before the level's first item; level
// 2 gives six spaces. Each submenu is walked at level + 1 right after its item.
void RECORREMENU(ui::TMenu& menu, THtml& html, int level) {
  for (int i = 0; i < level * 3; ++i) html.SP();
  for (const auto& item : menu.aItems) {
    if (item == nullptr) continue;
    if (!item->cBitmap.empty()) {
      if (gui::BitmapPtr bitmap = LoadNamedBitmap(item->cBitmap)) {
        // Every item picture is saved as a new numbered snapshot file, so large menus leave one
        // file per picture.
        html.HImage(bitmap);
        html.SP();
        html.SP();
      }
    }
    // Prompts are escaped because menu text can hold "&" and similar characters.
    if (!item->cPrompt.empty()) html.SayEx(Esc(item->cPrompt));
    if (std::shared_ptr<ui::TMenu> sub = item->SubMenu()) RECORREMENU(*sub, html, level + 1);
  }
}

}  // namespace inspection

using namespace inspection;

// Writes one table row per object, or more for windows with a menu or bar, then walks down through
// every child. Rows go inside the table that WriteInspectionPage opens.
void FWVERINFO(Object& o, THtml& html) {
  const std::string cls(o.ClassName());
  // Both browse classes are skipped together with all their children, because this returns before
  // the walk at the end.
  if (cls == "TCBROWSE" || cls == "TQZBROWSE") return;
  auto* as_window = dynamic_cast<ui::TWindow*>(&o);
  // Only these three window classes get the window layout; other windows fall through to the
  // class-specific branches below.
  if (as_window != nullptr && (cls == "TWINDOW" || cls == "TMDIFRAME" || cls == "TMDICHILD")) {
    auto& window = *as_window;
    RowStart(html, cls);
    Title(o, html);
    Coords(o, html);
    Id(o, html);
    RowEnd(html);
    // The menu row has a bold label in the first cell and the whole menu tree in the second.
    if (window.oMenu != nullptr) {
      html.Linea();
      html.Celda("top", "right");
      html.Negrita();
      html.Say(Value::Text("Informaci\xF3n del men\xFA"));
      html.FinNegrita();
      html.FinCelda();
      html.Celda();
      RECORREMENU(*window.oMenu, html, 0);
      RowEnd(html);
    }
    if (window.oBar != nullptr) {
      RowStart(html, window.oBar->ClassName());
      // Only the bar's button count is shown here; the buttons themselves are reported only if the
      // bar also appears among the window's controls.
      html.SayEx("Elementos : " + Str(static_cast<int64_t>(ControlsOf(*window.oBar).size()), 5));
      RowEnd(html);
    }
  } else if (cls == "TDIALOG" && FolderOfPage(&o) != nullptr) {
    ui::TFolder* folder = FolderOfPage(&o);
    // Page numbers count from 1; a page beyond the folder's prompt list shows an empty prompt.
    const int page = NPAGINA(o);
    const std::string prompt = static_cast<size_t>(page) <= folder->aPrompts.size()
                                   ? folder->aPrompts[static_cast<size_t>(page) - 1]
                                   : std::string();
    auto& dialog = static_cast<ui::TDialog&>(o);
    html.Linea();
    html.Celda("", "", 120);
    html.Negrita();
    html.Say(Value::Text("Solapa :"));
    html.Say(Value::Text(PageQuoted(prompt)));
    // The resource name is shown only when the dialog has one.
    if (dialog.cResName) html.Say(Value::Text("-" + Esc(dialog.cResName->ToString())));
    html.FinNegrita();
    // Closes the cell opened at width 120 and the row; RowStart was not used for this row.
    RowEnd(html);
  } else {
    // Every remaining class, including unknown ones, opens the general row; the branches below
    // only fill its detail cell.
    RowStart(html, cls);
    if (cls == "TDIALOG") {
      html.SayEx(Str(static_cast<int64_t>(ControlsOf(o).size()), 3) + " Controles");
      Title(o, html);
      Id(o, html);
      Coords(o, html);
    } else if (cls == "TBITMAP") {
      auto* bitmap = dynamic_cast<ui::TBitmap*>(&o);
      const gui::BitmapPtr picture = bitmap != nullptr ? bitmap->hBitmap : nullptr;
      if (picture != nullptr) {
        html.HImage(picture);
        html.NL();
        Id(o, html);
        Coords(o, html);
        // The file and resource names come from exported data, so a bitmap class that does not
        // export them shows neither.
        if (const std::string file = TextOf(o, "CBMPFILE"); !file.empty()) html.SayEx(Esc(file));
        if (const std::string res = TextOf(o, "CRESNAME"); !res.empty()) html.SayEx(Esc(res));
        html.NL();
      }
    } else if (cls == "TSAY") {
      const std::string caption = gui::GetWindowText(HandleOfObject(&o));
      if (!caption.empty()) html.Say(Value::Text(PageQuoted(caption)));
      html.SP();
      html.SP();
      Id(o, html);
      Coords(o, html);
    } else if (auto* get = dynamic_cast<ui::TGet*>(&o); get != nullptr && cls == "TGET") {
      // The edited variable's current value, shown with its type letter and picture.
      const Value value = get->VarGet();
      html.Say(Value::Text(PageQuoted(CVALTOCHAR(value))));
      html.SayEx(" Tipo " + PageQuoted(std::string(1, value.TypeLetter())) + " Picture: " +
                 PageQuoted(get->cPicture));
      Id(o, html);
      Coords(o, html);
    } else if (cls == "TBUTTON") {
      Title(o, html);
      Tooltip(o, html);
      Id(o, html);
      Coords(o, html);
    } else if (cls == "TBTNBMP") {
      // Each name is tried through the resource module even when it names a file; names that do
      // not load add nothing.
      for (const char* name : {"CRESNAME1", "CRESNAME2", "CRESNAME3", "CBMPFILE1", "CBMPFILE2",
                               "CBMPFILE3"}) {
        const std::string picture_name = TextOf(o, name);
        if (picture_name.empty()) continue;
        if (gui::BitmapPtr picture = gui::LoadBitmap(gui::ResourceName(picture_name))) {
          html.HImage(picture);
          html.NL();
          html.SayEx(Esc(picture_name));
        }
      }
      html.Say(Value::Text(PageQuoted(TextOf(o, "CCAPTION"))));
      Tooltip(o, html);
      Id(o, html);
      Coords(o, html);
    } else if (cls == "TBAR") {
      html.SayEx("Elementos : " + Str(static_cast<int64_t>(ControlsOf(o).size()), 5));
    } else if (cls == "TLISTBOX" || cls == "TCOMBOBOX") {
      Id(o, html);
      Coords(o, html);
      Items(o, html);
    } else if (cls == "TRADIO" || cls == "TCHECKBOX") {
      bool selected = false;
      if (auto* radio = dynamic_cast<ui::TRadio*>(&o)) selected = radio->IsChecked();
      // Checked after the radio test, so the check box state wins for an object that is both.
      if (auto* check = dynamic_cast<ui::TCheckBox*>(&o)) selected = check->GetCheck();
      Title(o, html);
      Tooltip(o, html);
      Id(o, html);
      Coords(o, html);
      html.Say(Value::Text("Seleccionado :"));
      html.SP();
      html.SP();
      // Written as script logical literals.
      html.SayEx(selected ? ".t." : ".f.");
    } else if (cls == "TWBROWSE" || cls == "TWBROWSEEX") {
      const gui::Hwnd hwnd = HandleOfObject(&o);
      // Only a visible browse is captured, at 25 per cent: a 400 by 200 client area becomes a 100
      // by 50 image.
      if (gui::IsWindowVisible(hwnd)) {
        html.WImage(hwnd, 25);
        html.NL();
      }
      Id(o, html);
      Coords(o, html);
      html.SayEx("Alias : " + PageQuoted(TextOf(o, "CALIAS")));
      const Value headers = DataOf(o, "AHEADERS");
      const std::vector<Value> none;
      // Non-array header data is treated as an empty list, so the column count shows 0.
      const std::vector<Value>& list = headers.IsArray() ? headers.array()->items : none;
      html.SayEx(Str(static_cast<int64_t>(list.size()), 3) + " Columnas : ");
      for (const Value& heading : list) {
        html.SP();
        html.SP();
        html.SP();
        html.SayEx(PageQuoted(CVALTOCHAR(heading)));
      }
    } else if (cls == "TFOLDER") {
      Id(o, html);
      Coords(o, html);
      if (auto* folder = dynamic_cast<ui::TFolder*>(&o)) Prompts(folder->aPrompts, html);
    } else if (cls == "TTABS") {
      Id(o, html);
      Coords(o, html);
      const Value prompts = DataOf(o, "APROMPTS");
      std::vector<std::string> texts;
      if (prompts.IsArray()) {
        for (const Value& p : prompts.array()->items) texts.push_back(CVALTOCHAR(p));
      }
      Prompts(texts, html);
    } else if (cls == "TMETER") {
      Id(o, html);
      Coords(o, html);
      // The total is converted from any value type and escaped.
      html.SayEx("Total: " + Esc(CVALTOCHAR(DataOf(o, "NTOTAL"))));
    } else {
      Id(o, html);
      Coords(o, html);
    }
    RowEnd(html);
    // The folder's own row is closed first; each page dialog then gets its own row through the
    // folder-page branch above.
    if (cls == "TFOLDER") {
      if (auto* folder = dynamic_cast<ui::TFolder*>(&o)) {
        for (const auto& page : folder->aDialogs) {
          if (page != nullptr) FWVERINFO(*page, html);
        }
      }
    }
  }
  // Runs for every class that was not skipped, so the page shows the whole control tree in
  // depth-first order.
  for (const auto& control : ControlsOf(o)) FWVERINFO(*control, html);
}

std::string InspectionPageFolder() {
  // An empty result means there is no user cache folder.
  std::string folder = os::UserCacheFolder(kProgramFolder);
  if (folder.empty()) {
    // No folder of the user's: a private one, never a name others could have prepared.
    const auto made = os::MakePrivateTempFolder("ledgora-");
    // Stays empty when the temporary folder could not be made; the page path then has no folder
    // part.
    folder = made.ok() ? *made : std::string();
  }
  return folder;
}

bool WriteInspectionPage(ui::TWindow& window, const std::string& windows_path) {
  // Removes the old page first so a page that cannot be written does not leave the previous one
  // looking current.
  if (const auto path = os::ResolvePath(windows_path); path.ok()) os::EraseFile(*path);
  // The window title is escaped here because THtml puts the title into the header as given.
  auto page = THtml::New(windows_path, "Inspecci\xF3n de: " + PageQuoted(window.GetText()));
  page->Tabla();
  // Every row goes between Tabla and FinTabla, and End is the only write to disk.
  FWVERINFO(window, *page);
  page->FinTabla();
  return page->End();
}

std::string WriteScriptFile(ui::TWindow& window) {
  // The window title becomes the script file name; an untitled window reports it and is stored as
  // "Noname".
  std::string name = window.GetText();
  if (name.empty()) {
    CallIfRegistered("MSGDEBUG", {Value::Text("no tiene titulo")});
    name = "Noname";
  }
  // The title names a file of the store folder: no separator or drive of it may lead elsewhere.
  for (char& c : name) {
    // Separators, drive colons and control characters become "_": a title "C:\a/b" gives the name
    // "C___a_b".
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) c = '_';
  }
  auto script = TTestPartner::New(Value::FromObject(window.shared_from_this()));
  const std::string path = SECUREPATH(SETPATHSTORE()) + name + ".src";
  const auto linux_path = os::ResolvePath(path);
  if (!linux_path.ok()) return "";
  // The script text replaces the file as a whole; on any failure the empty result tells the caller
  // nothing was written.
  if (!os::WriteFileAtomically(*linux_path, script->GenScript(true)).ok()) return "";
  // Returns the path in its Windows form, as built above.
  return path;
}

void SCRIPT(ui::TWindow& window, int mode) {
  switch (mode) {
    case kScriptInspect: {
      const std::string folder = InspectionPageFolder();
      // The page path is still built when the folder is empty, and the write then fails and raises
      // the alert.
      if (!folder.empty()) os::CreateFolders(folder);
      const std::string linux_path = folder + "/" + kPageName;
      // THtml takes a Windows path, so the resolved folder is converted back before the page is
      // written.
      if (!WriteInspectionPage(window, os::WindowsPathOf(linux_path))) {
        ui::MSGALERT(Value::Text("No se pudo escribir " + Cp1252FromUtf8(linux_path)));
        return;
      }
      // The page is opened by the desktop's handler only after a successful write.
      os::ShellOpen(linux_path);
      return;
    }
    case kScriptToClipboard: {
      auto script = TTestPartner::New(Value::FromObject(window.shared_from_this()));
      script->Copy();
      std::string text = "Script enviado al portapapeles";
      // The message tells the user when the clipboard cannot reach other applications.
      if (!gui::CurrentDisplay().SharesClipboard()) {
        text += "\n\r(el del programa: sin escritorio no llega a otras aplicaciones)";
      }
      ui::MSGINFO(Value::Text(text), Value::Text("Atenci\xF3n"));
      return;
    }
    case kScriptToFile:
      if (WriteScriptFile(window).empty()) {
        ui::MSGALERT(Value::Text("No se pudo escribir el script en " + SECUREPATH(SETPATHSTORE())));
      }
      return;
    // Any other mode hands the script object to the editor function if one is registered, and
    // alerts otherwise.
    default: {
      auto script = TTestPartner::New(Value::FromObject(window.shared_from_this()));
      if (!CallIfRegistered(kScriptEditorFunction, {Value::FromObject(script)})) {
        ui::MSGALERT(Value::Text("El editor de scripts no est\xE1 en este programa"));
      }
      return;
    }
  }
}

namespace {

// A row writer by name: (o, oHtml); nothing for a wrong argument.
template <void (*Writer)(Object&, THtml&)>
Value WriteRow(Args a) {
  // Turns a (object, page) writer into a script function; it does nothing unless the first
  // argument is an object and the second a THtml.
  auto* page = a[1].IsObject() ? dynamic_cast<THtml*>(a[1].object().get()) : nullptr;
  if (a[0].IsObject() && page != nullptr) Writer(*a[0].object(), *page);
  return Value();
}

void RegisterTestToolFunctions(FunctionTable& table) {
  RegisterTestPartnerFunctions(table);
  RegisterWindowCaptureFunctions(table);
  table.Register("SCRIPT", [](Args a) {
    // The script call passes the window as its third argument and the mode as its fourth; any
    // other argument type does nothing.
    auto* window = a[2].IsObject() ? dynamic_cast<ui::TWindow*>(a[2].object().get()) : nullptr;
    if (window != nullptr) SCRIPT(*window, static_cast<int>(a[3].AsNumber(0)));
    return Value();
  });
  table.Register("NPAGINA", [](Args a) {
    // A non-object argument counts as page 1.
    return Value::Int(a[0].IsObject() ? NPAGINA(*a[0].object()) : 1);
  });
  table.Register("FWVERINFO", &WriteRow<&FWVERINFO>);
  table.Register("NID", &WriteRow<&inspection::Id>);
  table.Register("NCOORDS", &WriteRow<&inspection::Coords>);
  table.Register("CTITLE", &WriteRow<&inspection::Title>);
  table.Register("CTOOLTIP", &WriteRow<&inspection::Tooltip>);
  table.Register("AITEMS", &WriteRow<&inspection::Items>);
  table.Register("RECORREMENU", [](Args a) {
    auto* menu = a[0].IsObject() ? dynamic_cast<ui::TMenu*>(a[0].object().get()) : nullptr;
    auto* page = a[1].IsObject() ? dynamic_cast<THtml*>(a[1].object().get()) : nullptr;
    if (menu != nullptr && page != nullptr) {
      // The level defaults to 0, meaning no indentation.
      inspection::RECORREMENU(*menu, *page, static_cast<int>(a[2].AsNumber(0)));
    }
    return Value();
  });
}

void InstallTestTool() {
  // The window layer passes the mode in the message's LParam.
  ui::SetScriptHook([](int, int, ui::TWindow& window, gui::LParam l) {
    SCRIPT(window, static_cast<int>(l));
  });
}

}  // namespace

Module TestToolModule() {
  // Names the module, lists the window layer it depends on, and gives the functions that register
  // script names and install the hook.
  return Module{"test tool", {"window layer"}, &RegisterTestToolFunctions, &InstallTestTool};
}

}  // namespace xb::tools
