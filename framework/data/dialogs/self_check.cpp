/*
 * Builds the self-check screen and its printed report. GatherSelfCheckFacts asks the system probes
 * for thirteen values, the drive lines and the environment strings. AUTOCHECK shows these in a
 * dialog template, and the dialog's print button passes the same facts to IMPRIMIRCONF.
 * IMPRIMIRCONF turns them into SelfCheckReportLines, appends each line through LAUTOGRABA into a
 * temporary table and asks where to print. It then prints through the installed report hook, or
 * the kit's engine without one, and closes and erases the table. Two process-wide slots hold the
 * report hook and the editor locator.
 */
#include "framework/data/dialogs/self_check.h"

#include <cmath>
#include <memory>
#include <utility>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/listing_destination.h"
#include "framework/data/message_hook.h"
#include "framework/data/session.h"
#include "framework/data/startup.h"
#include "framework/data/system_functions.h"
#include "framework/data/system_probes.h"
#include "framework/data/table_open.h"
#include "platform/db/workarea.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/kit/report.h"
#include "platform/os/env.h"
#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/listbox.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

constexpr int kDialogId = 20007;
constexpr int kSelfCheckHelpTopic = 999000002;
// kLabelIds[i] shows facts.values[i], so the order here must stay aligned with the slots filled in
// GatherSelfCheckFacts.
constexpr int kLabelIds[13] = {101, 102, 103, 104, 111, 112, 113, 114, 121, 122, 123, 124, 125};
constexpr int kDrivesCombo = 201;
constexpr int kEnvironmentCombo = 202;
constexpr int kCloseButton = 520;
constexpr int kPrintButton = 505;
constexpr int kSysEditButton = 301;
constexpr int kHelpButton = 540;
constexpr int kFreeMemory = 1048576;  // what the GUI kit's free-memory query answers here
// The off-screen canvas holds 8 bits of each of red, green and blue.
constexpr int kDesktopColorBits = 24;

// Process-wide slot for the report hook; while it is empty IMPRIMIRCONF falls back to
// PrintWithKitReport.
SelfCheckReportHook& ReportHook() {
  static SelfCheckReportHook hook;
  return hook;
}

// The editors started: a child is ended when its handle goes, so each is kept for the life of the
// program.
std::vector<std::unique_ptr<os::Process>>& StartedEditors() {
  static std::vector<std::unique_ptr<os::Process>> started;
  return started;
}

// Process-wide slot for the editor locator; while it is empty StartConfigEditor searches the
// Windows folder itself.
ConfigEditorLocator& EditorLocator() {
  static ConfigEditorLocator locator;
  return locator;
}

std::string Trimmed(const std::string& s) { return std::string(TrimBlanks(s)); }

// Whole kilobytes, rounded down: 1,536,500 bytes gives floor(1500.49) = 1500; FormatThousands
// widens the picture when the figure is larger.
std::string KBytes(double bytes) {
  return FormatThousands(std::floor(bytes / 1024), "@E 99,999,999");
}

// The report without a report module: the kit's report engine over the table, to a text file,
// the printer or a preview of the printer's pages.
void PrintWithKitReport(const SelfCheckReport& report) {
  // The table is found by alias; when no area answers for it, nothing is printed.
  db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(report.alias));
  if (area == nullptr) return;
  auto engine = std::make_shared<kit::TReport>();
  engine->aTitle = {Value::Text(report.title)};
  auto column = std::make_shared<kit::TRColumn>();
  column->aTitle = {Value::Text("")};
  // A single 80-wide column whose data block reads field 0, the text, of the record the engine is
  // on each time it asks.
  column->aData = {Value::FromBlock(MakeNativeBlock([area](Args) { return area->GetField(0); }))};
  column->nWidth = 80;
  engine->aColumns = {column};
  // Bold lines in the second font.
  engine->bStartLine = Value::FromBlock(MakeNativeBlock([area, column](Args) {
    // Run at the start of each line: field 1, the bold flag, picks font 2, otherwise font 1, so
    // the one shared column changes its font per record.
    column->nFont = area->GetField(1).AsLogical(false) ? 2 : 1;
    return Value();
  }));
  ListingDestination to;
  to.ok = true;
  to.preview = report.preview;
  to.file = report.file;
  ListingPlay play;
  play.job = report.name;
  play.caption = "Autochequeo";
  play.print_failed = "No se ha podido imprimir el autochequeo.";
  // Arial of 9 points: in the device's units on a printer (a text file has no use for sizes).
  play.fonts = [&engine](int dpi) {
    // Points to device units, rounded to the nearest: adding 36, half of 72, makes the integer
    // division round, so at 600 dpi -(5400 + 36) / 72 = -75.
    const int height = -(9 * dpi + 36) / 72;
    engine->aFont = {kit::TFont::New("Arial", 0, height), kit::TFont::New("Arial", 0, height, true)};
  };
  PlayListing(*engine, *area, to, play);
}

}  // namespace

std::string ProcessorName(int cpu) {
  switch (cpu) {
    case 1: return "8086";
    case 2: return "80286";
    case 3: return "80386";
    case 4: return "80486";
    case 5: return "Pentium";
    default: return "Desconocido";
  }
}

std::string FormatThousands(double number, std::string_view picture) {
  std::string shown = Transform(Value::Num(number), picture);
  // Transform fills the field with asterisks when the figure does not fit; only then is a wider
  // picture built.
  if (shown.find('*') == std::string::npos) return shown;
  // The same picture with as many digits as the whole part has, grouped by three.
  const std::string whole = std::to_string(static_cast<long long>(std::fabs(std::trunc(number))));
  std::string digits;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) digits += ',';
    digits += '9';
  }
  return Transform(Value::Num(number), "@E " + digits);
}

SelfCheckFacts GatherSelfCheckFacts(int screen_width, int screen_height, int color_bits) {
  SelfCheckFacts facts;
  std::vector<std::string>& v = facts.values;
  // Sized to thirteen to match kLabelIds and the indices SelfCheckReportLines reads.
  v.assign(13, "");
  // On NT the version probe's Windows and DOS entries are not used; both values read "Windows NT".
  const bool nt = SystemProbes().Version().platform == kPlatformNt;
  const Value versions = Value::NewArray(std::vector<Value>(4));
  // VERSIONES fills the four-element array from element 1 to 4; only the first and the fourth are
  // read.
  VERSIONES(versions, 1, 4);
  v[0] = nt ? "Windows NT" : versions.array()->items[0].text();
  v[3] = nt ? "Windows NT" : versions.array()->items[3].text();
  v[2] = DIRWINDOWS();
  const int flags = WINDOWSFLAGS();
  // Bit 1 of the Windows flags selects a protected mode, and within it bit 32 picks the 386 text;
  // without bit 1 the mode is real.
  if (flags & 1) {
    v[1] = (flags & 32) ? "Protegido, Extendido 386" : std::string("Protegido, Estándar"_w);
  } else {
    v[1] = "Real";
  }
  const int cpu = CPUTYPE();
  std::string processor = ProcessorName(cpu);
  const bool coprocessor = (flags & 1024) != 0;
  v[5] = coprocessor ? "Instalado" : "No instalado";
  // Bit 8 with a processor below the Pentium adds DX or SX from the coprocessor bit: flags 1 | 8 |
  // 1024 with CPUTYPE 4 give "80486DX", and without 1024 "80486SX".
  if ((flags & 8) && cpu < 5) processor += coprocessor ? "DX" : "SX";
  v[4] = processor;
  v[6] = Trimmed(FormatThousands(screen_width, "@E 9,999")) + "x" +
         Trimmed(FormatThousands(screen_height, "@E 9,999"));
  // Colours are 2 to the power of the bits: 24 bits give 16777216, which fits the eight-digit
  // picture.
  v[7] = Trimmed(FormatThousands(std::pow(2.0, color_bits), "@E 99,999,999"));
  // GETFREERES(2) fills the USER value and GETFREERES(1) the GDI value, matching the report's
  // labels for values[8] and values[9].
  v[8] = std::to_string(GETFREERES(2)) + "%";
  v[9] = std::to_string(GETFREERES(1)) + "%";
  // 1048576 / 1024 gives 1024 kilobytes.
  v[10] = Trimmed(FormatThousands(std::floor(kFreeMemory / 1024.0), "@E 999,999")) + " kBytes";
  v[11] = Trimmed(FormatThousands(std::floor(GETFREEBLOCK() / 1024), "@E 999,999")) + " kBytes";
  v[12] = std::to_string(GETNTAREAS());

  facts.environment = GETDOSENV();
  // Drive numbers 0 to 25 stand for the letters A to Z; a drive of unknown type gets no line.
  for (int drive = 0; drive < 26; ++drive) {
    int type = TIPODISCO(drive);
    if (type == kDriveUnknown) continue;
    std::string line = std::string(1, static_cast<char>('A' + drive)) + ": ";
    switch (type) {
      case kDriveRemovable: line += "Disco extraible. " + TIPODISKETTE(drive); break;
      case kDriveFixed: line += "Disco fijo, "; break;
      case kDriveRemote:
        // A remote drive counts as a CD-ROM only on a 32-bit system where LISCDROM accepts it. Its
        // type is then changed so that the space figures below are skipped.
        if (LIS32BIT() && LISCDROM(line)) {
          line += "Unidad de Cd-Rom ";
          type = kDriveCdRom;
        } else {
          line += "Disco fijo de red, ";
        }
        break;
      default: break;
    }
    // Removable drives and CD-ROMs get no free or total figures; fixed and network drives get
    // both, in whole kilobytes.
    if (type != kDriveRemovable && type != kDriveCdRom) {
      const auto [free_bytes, total] = BYTESDISCO(drive);
      line += "Libre: " + KBytes(free_bytes) + " kBytes, " + "Total: " + KBytes(total) + " kBytes";
    }
    facts.drives.push_back(std::move(line));
  }
  return facts;
}

std::vector<SelfCheckLine> SelfCheckReportLines(const SelfCheckFacts& facts) {
  const auto& v = facts.values;
  std::vector<SelfCheckLine> lines;
  // Each line carries a bold flag; only the three section headings pass true.
  auto add = [&](std::string text, bool bold = false) { lines.push_back({std::move(text), bold}); };
  add("Sistema operativo", true);
  add("");
  add(std::string("Versión Windows.............: "_w) + v[0]);
  add(std::string("Modo de ejecución de Windows: "_w) + v[1]);
  add("Directorio de Windows.......: " + v[2]);
  add(std::string("Versión MS-DOS..............: "_w) + v[3]);
  add("");
  add("Variables de entorno Ms-Dos:");
  for (const std::string& e : facts.environment) add(e);
  add("");
  add("");
  add("Hardware", true);
  add("");
  add("C.P.U.................: " + v[4]);
  add("Coprocesador..........: " + v[5]);
  add(std::string("Resolución de pantalla: "_w) + v[6]);
  add(std::string("Número de colores.....: "_w) + v[7]);
  add("");
  add("Unidades de disco:");
  for (const std::string& d : facts.drives) add(d);
  add("");
  add("");
  add("Recursos de Windows", true);
  add("");
  add("Recursos libres USER....: " + v[8]);
  add("Recursos libres GDI.....: " + v[9]);
  add("Memoria libre...........: " + v[10]);
  add(std::string("Bloque libre más extenso: "_w) + v[11]);
  add(std::string("Tareas en ejecución.....: "_w) + v[12]);
  return lines;
}

void LAUTOGRABA(std::string_view text, bool bold, std::string_view alias) {
  // The alias is trimmed before the lookup. When it is not open (area 0) or the append fails,
  // nothing is written.
  const int n = db::Areas().AreaOf(std::string(TrimBlanks(alias)));
  db::WorkArea* area = n == 0 ? nullptr : db::Areas().At(n);
  if (area == nullptr || !area->Append()) return;
  // Field 0 takes the text and field 1 the bold flag, in the order IMPRIMIRCONF creates them; the
  // appended record is then unlocked.
  area->PutField(0, Value::Text(text));
  area->PutField(1, Value::Logical(bold));
  area->Unlock();
}

void IMPRIMIRCONF(const SelfCheckFacts& facts, const Value& dialog) {
  // Without a registered CCODUSER the user code is empty and the file is named "AutoC.Dbf".
  const Value code = CallIfRegistered("CCODUSER").value_or(Value::Text(""));
  const std::string user(TrimBlanks(code.AsText()));
  // A code with a separator, a drive colon or ".." would place the table outside the start folder,
  // so nothing is written.
  if (user.find_first_of("\\/:") != std::string::npos || user.find("..") != std::string::npos) {
    return;
  }
  // Without a start folder the name stays relative; otherwise a backslash is added once, so "DATA"
  // becomes "DATA\".
  std::string folder = CPATHSTART().AsText().empty() ? std::string() : CPATHSTART().text();
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  const std::string file = folder + "AutoC" + user + ".Dbf";
  // The selected area is remembered and selected again at the end.
  const int previous = db::Areas().current();
  if (!db::Areas().Create(file, {{"TEXTO", 'C', 80, 0}, {"LNEGRITA", 'L', 1, 0}})) {
    // The handler stored why (a missing folder, a refused file): told as LNETUSE tells it, and
    // the code is not left for the next open to find.
    ShowOpenError(file, static_cast<int>(NERRORCODE().AsNumber(0)));
    NERRORCODE(Value::Int(0));
    return;
  }
  // When the table cannot be opened exclusively, the function returns before writing any line.
  if (!LNETUSE(file, /*exclusive=*/true, 1, "Autochk")) return;
  for (const SelfCheckLine& line : SelfCheckReportLines(facts)) {
    LAUTOGRABA(line.text, line.bold, "Autochk");
  }
  // The destination dialog is owned by the self-check dialog when one was passed as an object;
  // otherwise it has no owner.
  const auto owner = dialog.IsObject() ? std::dynamic_pointer_cast<ui::TWindow>(dialog.object())
                                       : nullptr;
  const ListingDestination destination = ChooseListingDestination(
      {Value::Text("Autochequeo"), Value::Text("Autochequeo"), Value::Text("Autochequeo"),
       Value::Text(" Autochequeo")},
      folder + "Autochequeo.txt", owner.get());
  if (destination.ok) {
    SelfCheckReport report;
    report.preview = destination.preview;
    report.file = destination.file;
    report.alias = "AUTOCHK";
    report.owner = dialog;
    // An installed hook takes precedence; without one the kit's engine prints.
    if (ReportHook()) {
      ReportHook()(report);
    } else {
      PrintWithKitReport(report);
    }
  }
  // Whatever the destination answer was, the table is closed, the earlier area reselected and the
  // file erased.
  if (const int area = db::Areas().AreaOf("AUTOCHK"); area != 0) db::Areas().Close(area);
  db::Areas().Select(previous);
  if (auto path = os::ResolvePath(file); path.ok()) os::Env::Default().Erase(path.value());
}

Value AUTOCHECK() {
  // Both access checks go by name and refuse only on a definite answer; a missing function or an
  // answer of another type lets the dialog open.
  if (const auto allowed = CallIfRegistered("LCHKMENU", {Value::Text("Autoch")});
      allowed && allowed->IsLogical() && !allowed->logical()) {
    return Value::Logical(false);
  }
  if (const auto access = CallIfRegistered("CACCESOMENU", {Value::Text("Autoch")});
      access && access->IsText() && TrimBlanks(access->text()) == "0") {
    return Value::Logical(false);
  }
  const SelfCheckFacts facts =
      GatherSelfCheckFacts(gui::GetSystemMetrics(gui::SM_CXSCREEN),
                           gui::GetSystemMetrics(gui::SM_CYSCREEN), kDesktopColorBits);

  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kDialogId);
  const std::shared_ptr<ui::TWindow> main_window = MainWindow();
  options.owner = main_window.get();
  options.font = DialogFont();
  options.help_id = kSelfCheckHelpTopic;
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  // The dialog wrapped as a value is the owner argument of every combo and button below.
  const Value owner = Value::FromObject(dialog);

  for (int i = 0; i < 13; ++i) {
    // Copied into each label's block, so every repaint reads the label's own text.
    const std::string text = facts.values[static_cast<std::size_t>(i)];
    ui::TSay::ReDefine(kLabelIds[i], [text] { return Value::Text(text); }, dlg, std::nullopt,
                       kDarkBlue);
  }
  const Value enabled_text = CallIfRegistered("NCLRENA1").value_or(Value());
  const Value enabled_back = CallIfRegistered("NCLRENA2").value_or(Value());
  // Each combo keeps its selection in a shared cell. Its block stores an argument when given one
  // and always returns the cell; positions 7 and 8 take the enabled colours, and the other unset
  // positions of the 17 stay nil.
  auto combo = [&](int id, const std::vector<std::string>& items, Value initial) {
    auto cell = std::make_shared<Value>(std::move(initial));
    std::vector<Value> list;
    for (const std::string& item : items) list.push_back(Value::Text(item));
    std::vector<Value> args(17);
    args[0] = Value::Int(id);
    args[1] = Value::FromBlock(MakeNativeBlock([cell](Args a) {
      if (a.size() > 0) *cell = a[0];
      return *cell;
    }));
    args[2] = Value::NewArray(std::move(list));
    args[3] = owner;
    args[7] = enabled_text;
    args[8] = enabled_back;
    auto control = std::make_shared<ui::TComboBox>();
    control->ReDefine(Args(std::span<Value>(args)));
  };
  // The drive combo starts with empty text; the environment combo starts on its first string, or
  // empty text when there is none.
  combo(kDrivesCombo, facts.drives, Value::Text(""));
  combo(kEnvironmentCombo, facts.environment,
        Value::Text(facts.environment.empty() ? std::string() : facts.environment.front()));

  auto button = [&](int id, std::function<void()> action) {
    std::vector<Value> args(10);
    args[0] = Value::Int(id);
    args[1] = Value::FromBlock(MakeNativeBlock([action](Args) {
      action();
      return Value();
    }));
    args[2] = owner;
    auto control = std::make_shared<ui::TButton>();
    control->ReDefine(Args(std::span<Value>(args)));
  };
  button(kCloseButton, [dlg] { dlg->End(); });
  // The print action holds the dialog weakly, so a block stored in the dialog's own button does
  // not keep it alive; once the dialog is gone the report gets a nil owner.
  const std::weak_ptr<ui::TDialog> weak = dialog;
  button(kPrintButton, [facts, weak] {
    const std::shared_ptr<ui::TDialog> live = weak.lock();
    IMPRIMIRCONF(facts, live ? Value::FromObject(live) : Value());
  });
  button(kSysEditButton, [] { StartConfigEditor(); });
  // Help sends the dialog an F1 key press, so it takes the same path as the key and the dialog's
  // help topic.
  button(kHelpButton, [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); });

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  dialog->Activate(activate);
  return Value();
}

SelfCheckReportHook SetSelfCheckReportHook(SelfCheckReportHook hook) {
  // Returns the previous hook so that a caller can restore it; installing an empty hook returns
  // printing to the kit's engine.
  return std::exchange(ReportHook(), std::move(hook));
}

ConfigEditorLocator SetConfigEditorLocator(ConfigEditorLocator locator) {
  return std::exchange(EditorLocator(), std::move(locator));
}

bool StartConfigEditor() {
  ConfigEditor editor;
  // An installed locator decides alone; the folder search below runs only without one.
  if (EditorLocator()) {
    editor = EditorLocator()();
  } else {
    const std::string& windows = os::WindowsFolder();
    if (!windows.empty()) {
      // Found without regard to case, as every name under a drive.
      const std::string folder = WindowsFolderOf(windows);
      // The Windows folder itself comes first, then SYSTEM32, then SYSTEM; the first file that
      // exists wins.
      for (const char* sub : {"\\", "\\SYSTEM32\\", "\\SYSTEM\\"}) {
        auto path = os::ResolvePath(folder + sub + "SysEdit.exe");
        if (path.ok() && os::Env::Default().Stat(path.value()).ok()) {
          editor.path = path.value();
          break;
        }
      }
    }
  }
  // Only a path starting with '/' is run; an empty or relative path, or a spawn that fails, ends
  // in the alert.
  const bool absolute = !editor.path.empty() && editor.path[0] == '/';
  if (absolute) {
    std::vector<std::string> argv{editor.path};
    argv.insert(argv.end(), editor.args.begin(), editor.args.end());
    // The wait cursor covers the spawn, and the previous cursor is put back whether or not it
    // succeeds.
    const gui::Cursor previous = gui::SetCursor(gui::IDC_WAIT);
    auto child = os::Env::Default().Spawn(argv);
    gui::SetCursor(previous);
    if (child.ok()) {
      StartedEditors().push_back(std::move(child.value()));
      return true;
    }
  }
  MSGALERT("No se puede ejecutar SysEdit.exe", "Autochequeo");
  return false;
}

void RegisterSelfCheckFunctions(FunctionTable& table) {
  table.Register("AUTOCHECK", [](Args) -> Value { return AUTOCHECK(); });
  table.Register("IMPRIMIRCONF", [](Args a) -> Value {
    SelfCheckFacts facts;
    const auto texts = [](const Value& v) {
      std::vector<std::string> out;
      if (v.IsArray()) {
        for (const Value& item : v.array()->items) out.emplace_back(item.AsText());
      }
      return out;
    };
    // The arguments follow IMPRIMIRCONF(aEnv, aDrives, aValues, oDlg); an argument that is not an
    // array gives an empty list.
    facts.environment = texts(a[0]);
    facts.drives = texts(a[1]);
    facts.values = texts(a[2]);
    // Resized to thirteen so SelfCheckReportLines finds values[0] to values[12]: missing values
    // become empty and extra ones are dropped.
    facts.values.resize(13);
    IMPRIMIRCONF(facts, a[3]);
    return Value();
  });
  table.Register("LAUTOGRABA", [](Args a) -> Value {
    // A bold argument that is not logical counts as false.
    LAUTOGRABA(a[0].AsText(), a[1].AsLogical(false), a[2].AsText());
    return Value();
  });
}

}  // namespace xb::framework
