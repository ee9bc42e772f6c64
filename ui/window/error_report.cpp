/*
 * Builds the fatal error report, writes it and tells where it went. ComposeErrorReportHead gathers
 * the application, version, error description, arguments, call levels and system figures, and
 * hands back the call-stack lines for the error dialog. ComposeErrorReportTail adds each level's
 * parameters and locals, the drivers, the open tables and memory figures. WriteErrorReport redacts
 * secrets, tries three places in turn and records the outcome in a per-context slot, which
 * ErrorReportPath and ErrorReportLocationLine then read. Before any write in the run,
 * ErrorReportPath falls back to the newest report found on disk.
 */
#include "ui/window/error_report.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string_view>

#include "framework/data/system_functions.h"
#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/gui/window.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/secrets.h"
#include "platform/xbase/call_stack.h"
#include "platform/xbase/context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"

namespace xb::ui {
namespace {

using namespace xb::literals;

// The report lists at most this many call levels.
constexpr size_t kMaxCallLevels = 72;
// Module-level variables of the program, as the memory section counts them: the system keeps its
// settings behind accessors, so there are none to count.
constexpr int kStaticVariables = 0;

// Lines joined with CR LF, each line ended by one.
class Lines {
 public:
  // Each piece streamed in is a whole line, so an empty string adds a blank line.
  Lines& operator<<(std::string_view line) {
    text_.append(line);
    text_.append("\r\n");
    return *this;
  }
  // One line made of several parts.
  Lines& Line(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) text_.append(part);
    text_.append("\r\n");
    return *this;
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// N(w): right-aligned in w characters, asterisks when it does not fit.
std::string N(double v, int width) { return StrOf(v, width, 0); }
// An unpadded decimal, unlike N.
std::string Plain(long long v) { return std::to_string(v); }

// Pads with spaces or cuts to exactly `width`: an alias "CLIENTES" at width 15 gets 7 spaces, and
// a 20-character one loses its last 5.
std::string PadRight(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string Today() {
  const os::WallTime now = os::CurrentClock().Now();
  return DateToText(Date::FromYmd(now.year, now.month, now.day));
}

std::string TimeOfDay() {
  // Whole seconds since midnight; e.g. 45296000000 µs gives 45296 s, shown as "12:34:56".
  const int64_t seconds = os::CurrentClock().Now().micros_since_midnight / 1000000;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buf;
}

// The processor name, memory and system version are the platform's own figures.
std::string ProcessorName() {
  // Returns the text after the colon of the first "model name" line, with leading spaces skipped;
  // "" when the file has no such line or cannot be read.
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const auto colon = line.find(':');
      if (colon != std::string::npos) {
        const auto start = line.find_first_not_of(' ', colon + 1);
        return start == std::string::npos ? std::string() : line.substr(start);
      }
    }
  }
  return {};
}

double PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  // Pages times page size, e.g. 4194304 pages of 4096 bytes give 17179869184; 0 when either figure
  // is unavailable.
  return pages > 0 && page_size > 0 ? static_cast<double>(pages) * page_size : 0;
}

struct SystemVersion {
  int major = 0, minor = 0, build = 0, platform = 0;
};
SystemVersion SystemVersionNumbers() {
  SystemVersion v;
  utsname u{};
  if (uname(&u) == 0) {
    // Parses a release such as "6.8.12-generic" into 6, 8 and 12. Fields it cannot read stay 0,
    // and platform is never set, so it stays 0.
    std::sscanf(u.release, "%d.%d.%d", &v.major, &v.minor, &v.build);
  }
  return v;
}

// The titles of the top-level windows in z-order, each once: a title is left out when an earlier
// listed title begins with it (so the empty title too, once any title is listed).
std::vector<std::string> WindowTitles() {
  // After "Editor - a.prg" is listed, "Editor" is skipped, but "Editor - a.prg (2)" is still
  // listed, since the test only checks whether an earlier title starts with the new one.
  std::vector<std::string> titles;
  gui::EnumWindows([&](gui::Hwnd h) {
    const std::string title = gui::GetWindowText(h);
    const bool repeated = std::any_of(titles.begin(), titles.end(), [&](const std::string& t) {
      return std::string_view(t).substr(0, title.size()) == title;
    });
    if (!repeated) titles.push_back(title);
    return true;
  });
  return titles;
}

// The executable as the report names it.
struct ExecutableFacts {
  std::string path;  // Windows form
  double size = 0;
  std::string date;
};
ExecutableFacts Executable() {
  ExecutableFacts facts;
  const os::Result<std::string> exe_path = os::CurrentEnv().ExecutablePath();
  // Without the executable's path the facts stay empty: no path, size 0 and no date.
  if (!exe_path.ok()) return facts;
  const std::filesystem::path exe(*exe_path);
  // The folder in its Windows form and the file name in CP1252 are joined by exactly one
  // backslash.
  facts.path = framework::WindowsFolderOf(exe.parent_path().string());
  if (!facts.path.empty() && facts.path.back() != '\\') facts.path += '\\';
  facts.path += Cp1252FromUtf8(exe.filename().string());
  const auto info = os::CurrentEnv().Stat(exe.string());
  if (info.ok()) {
    facts.size = static_cast<double>(info.value().size);
    const os::WallTime t = os::LocalWallTime(info.value().modified_unix_micros);
    facts.date = DateToText(Date::FromYmd(t.year, t.month, t.day));
  }
  return facts;
}

std::vector<FrameInfo> CallLevels() {
  std::vector<FrameInfo> levels;
  for (FrameInfo& frame : CallStackSnapshot()) {
    // The limit counts only named frames, since unnamed ones are skipped without being counted.
    if (levels.size() == kMaxCallLevels) break;
    if (frame.name.empty()) continue;
    levels.push_back(std::move(frame));
  }
  return levels;
}

std::string Capitalized(std::string_view name) {
  // Upper-cases the first character and lower-cases the rest, so "VERSION" gives "Version".
  std::string s(name);
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    s[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  return s;
}

}  // namespace

std::string ERRORMESSAGE(const Error& error) {
  std::string s;
  // With oscode 0, severity 2, subsystem "DB", subcode 1001, description "Open error" and filename
  // "X.DBF", the text is "Error DB/1001 Open error: X.DBF". Severity 1 or less uses the warning
  // word instead. A non-zero oscode 2 gives "(Error DOS 2) DB/1001 …". The file name wins over the
  // operation.
  if (error.oscode == 0) {
    s = error.severity > 1 ? std::string("Error ") : std::string("Atención"_w);
  } else {
    s = "(Error DOS " + std::to_string(error.oscode) + ") ";
  }
  // The subsystem is always a text here, so an empty one stays empty ("???" stands only for a
  // subsystem that is no text at all).
  s += error.subsystem;
  s += "/" + std::to_string(error.subcode);
  s += " " + error.description;
  if (!error.filename.empty()) {
    s += ": " + error.filename;
  } else if (!error.operation.empty()) {
    s += ": " + error.operation;
  }
  return s;
}

std::string CGETINFO(const Value& value) {
  // Text is quoted and an object shows its class name. An array shows its item count in 4 columns
  // (3 items give "Longitud:    3"); anything else shows CVALTOCHAR's text.
  if (value.IsText()) return "\"" + value.text() + "\"";
  if (value.IsObject()) {
    return "Clase: " + (value.object() ? value.object()->Class().name() : std::string());
  }
  if (value.IsArray()) {
    const size_t n = value.array() ? value.array()->items.size() : 0;
    return "Longitud: " + StrOf(static_cast<double>(n), 4, 0);
  }
  return CVALTOCHAR(value);
}

std::string INFOVERSION() {
  // The version pairs come from the program function ASPVERSION, called with no arguments. The
  // result is "" when that function is not registered or does not return an array.
  const FunctionInfo* fn = Functions().Find("ASPVERSION");
  if (fn == nullptr || fn->fn == nullptr) return {};
  std::vector<Value> none;
  const Value pairs = fn->fn(Args(std::span<Value>(none)));
  if (!pairs.IsArray() || !pairs.array()) return {};
  std::string s = "\r\n" + std::string("Información sobre la versión.\r\n"_w) +
                  "=============================\r\n";
  for (const Value& pair : pairs.array()->items) {
    // Entries that are not arrays of at least two items are skipped; each other entry gives "
    // Name: value", with the name capitalized.
    if (!pair.IsArray() || !pair.array() || pair.array()->items.size() < 2) continue;
    const auto& items = pair.array()->items;
    s += " " + Capitalized(CVALTOCHAR(items[0])) + ": " + CVALTOCHAR(items[1]) + "\r\n";
  }
  s += "\r\n";
  return s;
}

// The call-level lines are built once here and serve both the report's head and the dialog's
// stack_lines.
ErrorReportHead ComposeErrorReportHead(const Error& error) {
  ErrorReportHead head;
  Lines out;
  // 1. The application.
  const ExecutableFacts exe = Executable();
  out << "Aplicacion" << "==========";
  out << " Ruta y Nombre: " + exe.path;
  // Size and date show 0 and empty when the executable could not be read.
  out << std::string(" Tamaño: "_w) + Transform(Value::Num(exe.size), "9,999,999 bytes") +
             " Fecha : " + exe.date;
  out << std::string("   Maximo nº manejadores de ficheros: ( SetHandleCount() )"_w) +
             N(framework::GrantFileHandles(0), 3);
  out << " Error ocurrido el: " + Today() + ", " + TimeOfDay();
  // 2. The version.
  out.text() += INFOVERSION();
  // 3. The description.
  out << std::string(" Descripción del error: "_w) + ERRORMESSAGE(error);
  // 4. The arguments.
  if (error.has_args) {
    out << " Args:";
    // Arguments are numbered from 1 in four columns, each with its type letter.
    for (size_t i = 0; i < error.args.size(); ++i) {
      const Value& arg = error.args[i];
      out << " [" + N(static_cast<double>(i + 1), 4) + "] = " + arg.TypeLetter() + " " +
                 CVALTOCHAR(arg);
    }
  }
  // 5. The calls.
  out << "" << "Secuencia de llamadas" << "=====================";
  for (const FrameInfo& level : CallLevels()) {
    std::string line = " Llamado desde " + std::string(TrimBlanks(level.name)) + "(" + Plain(level.line) + ")";
    out << line;
    head.stack_lines.push_back(std::move(line));
  }
  // 6. The system.
  out << "" << "Sistema" << "=======";
  out << " Tipo de CPU: " + ProcessorName();
  const double memory = PhysicalMemoryBytes() + 768;
  out << " Memoria Hardware : " + Plain(static_cast<long long>(memory)) + " (" +
             Plain(static_cast<long long>(memory / 1024)) + " megas)";
  // These resource lines carry no figures on this system.
  out << "" << " Recursos sistema libres: % " << " Recursos GDI : % "
      << " Recursos usuario : % " << "";
  const SystemVersion v = SystemVersionNumbers();
  // Each part is padded to two columns, so release 6.8.12 shows as " 6. 8, 12. 0".
  out << " Versiones Windows y MsDos: " + N(v.major, 2) + "." + N(v.minor, 2) + ", " +
             N(v.build, 2) + "." + N(v.platform, 2);
  out << " Total aplicaciones Windows activas: " + N(0, 3);
  const std::vector<std::string> titles = WindowTitles();
  for (size_t i = 0; i < titles.size(); ++i) {
    // Window titles are numbered from 1 in three columns.
    out.Line({" ", N(static_cast<double>(i + 1), 3), " ", titles[i]});
  }
  head.text = std::move(out.text());
  return head;
}

// Takes a fresh call-stack snapshot of its own rather than reusing the head's.
std::string ComposeErrorReportTail() {
  Lines out;
  // 7. The variables of each call level.
  out << "" << "Variables en uso" << "================" << " Procedimiento Tipo Valor"
      << " ==========================";
  for (const FrameInfo& level : CallLevels()) {
    out << " " + level.name;
    for (size_t i = 0; i < level.params.size(); ++i) {
      const Value& p = level.params[i];
      out << " Param " + N(static_cast<double>(i + 1), 3) + ": " + p.TypeLetter() + " " +
                 CGETINFO(p);
    }
    for (size_t i = 0; i < level.locals.size(); ++i) {
      const Value& v = level.locals[i];
      out << " Local " + N(static_cast<double>(i + 1), 3) + ": " + v.TypeLetter() + " " +
                 CGETINFO(v);
    }
  }
  // 8. The table drivers.
  out << "" << "RDDs Enlazados" << "==============";
  for (const std::string& driver : db::RegisteredDrivers()) out << " " + driver;
  // 9. The tables in use.
  out << "" << "Bases de datos en uso" << "=====================";
  for (const db::AreaReport& area : db::Areas().Report()) {
    out << "";
    // The current area is marked "=> ", and the alias is padded or cut to 15 characters.
    out << N(area.area, 3) + ": " + (area.current ? "=> " : " ") + PadRight(area.alias, 15) +
               std::string(20, ' ') + "RddName: " + area.driver;
    out << " ==============================";
    out << " RecNo RecCount BOF EOF";
    out.Line({" ", Transform(Value::Int(area.recno), "99999"), " ",
              Transform(Value::Int(area.reccount), "99999"), " ", area.bof ? ".t." : ".f.", " ",
              area.eof ? ".t." : ".f."});
    out << "";
    out << " Indices en uso " + std::string(23, ' ') + "TagName";
    // At most 15 orders and 8 relations are listed for each area.
    for (size_t i = 0; i < area.orders.size() && i < 15; ++i) {
      const auto& order = area.orders[i];
      out << std::string(8, ' ') + (order.current ? "=> " : " ") + PadRight(order.key, 35) +
                 order.tag;
    }
    out << "" << " Relaciones en uso";
    for (size_t i = 0; i < area.relations.size() && i < 8; ++i) {
      out << std::string(8, ' ') + Plain(static_cast<long long>(i + 1)) + ": " + "TO " +
                 area.relations[i].expression + " INTO " + area.relations[i].child_alias;
    }
  }
  // 10. The classes.
  out << "" << "Clases en uso :" << "===============";
  // 11. Memory.
  out << "" << std::string("Análisis de memoria"_w) << "===================";
  out << std::string(" Consumo de memoria estática "_w) << " Segmento DATOS : 64k";
  out << std::string(" Tamaño Inicial: "_w) + "0" + " bytes (SYMP=" + "0" + ", Stack=" + "0" +
             ", Heap=" + "0" + ")";
  // With kStaticVariables at 0, these lines show 65535 and 0 bytes.
  out << " Stack : " + Plain(65535 - 14 * kStaticVariables) + " bytes";
  out << " " + Plain(kStaticVariables) + std::string(" Variables estáticas: "_w) +
             Plain(14 * kStaticVariables) + " bytes";
  out << "";
  const struct mallinfo2 heap = mallinfo2();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Heap bytes in use: small blocks handed out plus mmapped blocks.
  const double in_use = static_cast<double>(heap.uordblks + heap.hblkhd);
  // ru_maxrss is in kilobytes on Linux, hence the factor 1024. Taking the larger of the two keeps
  // the maximum from falling below the current value.
  const double most = std::max(in_use, static_cast<double>(usage.ru_maxrss) * 1024);
  out << std::string(" Consumo de Memorica Dinámica :"_w);
  out << " Valor Actual : " + N(in_use, 10) + " bytes";
  out << std::string(" Valor máximo : "_w) + N(most, 10) + " bytes";
  return std::move(out.text());
}

namespace {

// Where this run's report went.
struct WrittenReport {
  // Set at the start of every write, so after a failed write the location line can say that no
  // place took the report.
  bool attempted = false;  // a report was written (or tried) in this run
  std::string path;        // the Linux path it went to; "" when no place took it
};
constinit ContextSlot<WrittenReport> kWrittenReportSlot("error report");
WrittenReport& Written() { return CurrentContext().Get(kWrittenReportSlot); }

// "Error.log" of the Windows folder `folder`, found without regard to case.
std::string ReportIn(const std::string& folder) {
  // A folder given without a trailing backslash gets one before the file name.
  std::string windows = folder;
  if (!windows.empty() && windows.back() != '\\') windows += '\\';
  const auto path = os::ResolvePath(windows + kErrorReportFile);
  return path.ok() ? path.value() : std::string();
}

std::string StateFolderReport() {
  // "" when the system gives no state folder.
  const std::string folder = os::UserStateFolder(kReportProgramName);
  return folder.empty() ? std::string() : folder + "/" + kErrorReportFile;
}

}  // namespace

std::string WriteErrorReport(const std::string& head, const std::string& tail) {
  // Reset before any attempt, so a failure in all three places leaves attempted set and the path
  // empty.
  Written() = WrittenReport{.attempted = true, .path = {}};
  // The report is meant to be read by others and mailed: no password or key goes into it.
  std::string contents = os::RedactSecrets(head + tail);
  // One 0x1A byte follows the text.
  contents.push_back('\x1A');
  auto write = [&](const std::string& path) {
    if (path.empty() || !os::WriteFileAtomically(path, contents).ok()) return false;
    Written().path = path;
    return true;
  };
  // Places are tried in order: the current folder, the user's state folder (created if needed),
  // then a new private temporary folder. The first one that takes the whole file wins.
  if (const auto here = os::ResolvePath(kErrorReportFile); here.ok() && write(here.value())) {
    return Written().path;
  }
  if (const std::string state = os::UserStateFolder(kReportProgramName);
      !state.empty() && os::CreateFolders(state).ok() && write(StateFolderReport())) {
    return Written().path;
  }
  if (const auto temp = os::MakePrivateTempFolder(std::string(kReportProgramName) + "-");
      temp.ok() && write(temp.value() + "/" + kErrorReportFile)) {
    return Written().path;
  }
  return {};
}

std::string ErrorReportPath() {
  // Within a run that wrote or tried a report, that outcome stands, even when its path is empty.
  if (Written().attempted) return Written().path;
  std::string newest;
  int64_t newest_time = 0;
  const os::Result<std::string> exe_folder = os::CurrentEnv().ExecutableFolder();
  const os::Result<std::string> here = os::ResolvePath(kErrorReportFile);
  const std::string candidates[] = {
      here.ok() ? here.value() : std::string(),
      exe_folder.ok() ? ReportIn(framework::WindowsFolderOf(exe_folder.value())) : std::string(),
      StateFolderReport()};
  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    const auto info = os::CurrentEnv().Stat(path);
    if (!info.ok() || info->kind != os::FileKind::kFile) continue;
    // The newest regular file among the current folder, the executable's folder and the state
    // folder wins; on equal times the earlier candidate is kept.
    if (newest.empty() || info->modified_unix_micros > newest_time) {
      newest = path;
      newest_time = info->modified_unix_micros;
    }
  }
  return newest;
}

std::string ExecutableDisplayName() {
  const os::Result<std::string> exe = os::CurrentEnv().ExecutablePath();
  std::string name =
      exe.ok() ? Cp1252FromUtf8(std::filesystem::path(*exe).filename().string()) : std::string();
  // Only the first character keeps its case: "PROG.EXE" becomes "Prog.exe".
  for (size_t i = 1; i < name.size(); ++i) name[i] = os::Cp1252Lower(name[i]);
  return name;
}

std::string ErrorReportLocationLine() {
  // Returns "" before any attempt, so the default dialog adds no line; the path is converted to
  // CP1252 for display.
  if (!Written().attempted) return {};
  if (Written().path.empty()) return std::string("No se ha podido guardar el informe del error."_w);
  return std::string("El informe del error está en "_w) + Cp1252FromUtf8(Written().path);
}

}  // namespace xb::ui
