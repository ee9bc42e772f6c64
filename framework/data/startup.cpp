/*
 * Holds the start-up settings and the cursor loader in slots of the current context. ARRANQUE
 * fills them: it resets the settings, takes the start path from its argument or the current
 * folder, moves to the executable's folder, grants file handles, sets the working date and the SET
 * options, loads the hand cursor and recomputes the print destinations. The path and flag
 * accessors share one store-if-given rule through Access, and LTOVARO reads the same field as
 * LNETWORK. The other functions wrap the current folder, the default font and the message box for
 * scripts.
 */
#include "framework/data/startup.h"

#include <utility>

#include "framework/data/handle_budget.h"
#include "framework/data/message_hook.h"
#include "framework/data/system_functions.h"
#include "framework/data/working_date.h"
#include "platform/os/clock.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

struct Settings {
  Value start_path;
  Value network;  // also the top-edition flag
  Value kudrel;
  Value exe_path;
  Value report_path;
  Value branch_path;
  Value hand;
  Value dest_screen;
  Value dest_printer;
  Value dest_file;
  Value dest_html;
  Value dest_excel;
};

constinit ContextSlot<Settings> kStartupSettings("start-up settings");
Settings& StartupSettings() { return CurrentContext().Get(kStartupSettings); }

constinit ContextSlot<CursorLoader> kLoaderSlot("cursor loader");
CursorLoader& Loader() { return CurrentContext().Get(kLoaderSlot); }

// Store-if-given: a nil argument only reads and anything else replaces the setting, so no accessor
// can set a setting back to nil.
Value Access(Value& setting, const Value& value) {
  if (!value.IsNil()) setting = value;
  return setting;
}

Value Today() {
  // The date comes from the process clock's wall time, so a manual clock fixes the working date
  // that ARRANQUE sets.
  const os::WallTime now = os::CurrentClock().Now();
  return Value::FromDate(Date::FromYmd(now.year, now.month, now.day));
}

void SetHandCursor(const Value& control, const Value& cursor) {
  if (!control.IsObject() || control.object() == nullptr) return;
  Object& object = *control.object();
  const std::string_view name = object.ClassName();
  // Only these two control classes take a cursor; any other object, a non-object or a null object
  // is left alone.
  if (name == "TBTNBMP" || name == "TBUTTON") object.SetData("oCursor", cursor);
}

Value ArranqueFn(Args args) { return ARRANQUE(args[0], args[1], args[2]); }
Value PathStartFn(Args args) { return CPATHSTART(args[0]); }
Value PathExeFn(Args args) { return CPATHEXE(args[0]); }
Value PathInformeFn(Args args) { return CPATHINFORME(args[0]); }
Value PathDelegacionFn(Args args) { return CPATHDBFDELEGACION(args[0]); }
Value NetworkFn(Args args) { return LNETWORK(args[0]); }
Value TovaroFn(Args args) { return LTOVARO(args[0]); }
Value KudrelFn(Args args) { return LKUDREL(args[0]); }
Value HandFn(Args) { return OHAND(); }
Value DestPantallaFn(Args) { return LDEST_PANTALLA(); }
Value DestImpresoraFn(Args) { return LDEST_IMPRESORA(); }
Value DestFicheroFn(Args) { return LDEST_FICHERO(); }
Value DestHtmlFn(Args) { return LDEST_HTML(); }
Value DestExcelFn(Args) { return LDEST_EXCEL(); }
Value UpdatePrintingFn(Args) {
  UPDATEPRINTINGOPTIONS();
  return Value();
}
Value FontNameFn(Args) { return Value::Text(CFONTNAME()); }
Value FontVSizeFn(Args) { return Value::Int(NFONTVSIZE()); }
Value FontHSizeFn(Args) { return Value::Int(NFONTHSIZE()); }
Value CursorHandFn(Args args) { return Value::Logical(OCURSORHAND(args[0], args[1].AsLogical())); }
Value GetCurrentDirectoryFn(Args args) {
  // The buffer is written back only when the second argument is text; otherwise only the length
  // comes back.
  const bool by_ref = args.size() >= 2 && args[1].IsText();
  std::string buffer = by_ref ? args[1].text() : std::string();
  const int result = GETCURRENTDIRECTORY(static_cast<int>(args[0].AsNumber()), buffer);
  if (by_ref) args.at(1) = Value::Text(std::move(buffer));
  return Value::Int(result);
}
Value SetCurrentDirectoryFn(Args args) {
  return Value::Int(SETCURRENTDIRECTORY(args[0].AsText()));
}
Value PathShortFn(Args args) { return Value::Text(GETPATHSHORT(args[0].AsText())); }
Value MsgDebugFn(Args args) {
  MSGDEBUG(args[0], args[1]);
  return Value();
}
Value ControlQzFn(Args) { return Value::Logical(LCONTROLQZ()); }

}  // namespace

Value ARRANQUE(const Value& start_path, const Value& network, const Value& kudrel) {
  Settings& s = StartupSettings();
  // This first grant is made before anything else and its result is not kept. The second grant
  // below, made after the folder moves, is the one stored through NHANDLERS.
  GrantFileHandles(kWantedFileHandles);

  s.start_path = Value::Text("");
  s.exe_path = Value::Text("");
  s.report_path = Value::Text("");
  s.network = Value::Logical(false);
  s.kudrel = Value::Logical(false);
  s.dest_screen = s.dest_printer = s.dest_file = s.dest_html = s.dest_excel = Value::Logical(true);

  // The default start path is read before the current folder moves to the executable's.
  std::string path;
  if (start_path.IsText()) {
    path = start_path.text();
  } else {
    // Example: a current folder "APP\DATA" gives "\APP\DATA\"; no folder gives ".\".
    const std::string here = CurrentFolderWithoutDrive();
    path = here.empty() ? ".\\" : "\\" + here + "\\";
  }
  const bool network_flag = network.AsLogical(false);
  const bool kudrel_flag = kudrel.AsLogical(false);

  auto exe_folder = os::CurrentEnv().ExecutableFolder();
  // If the executable's folder cannot be found, the current folder stays as it is and nothing is
  // raised.
  if (exe_folder.ok()) SETCURRENTDIRECTORY(WindowsFolderOf(*exe_folder));

  NHANDLERS(Value::Int(GrantFileHandles(kWantedFileHandles)));

  const std::string trimmed(TrimBlanks(path));
  // Only a trailing doubled backslash is cut, by one: "\DATA\\" becomes "\DATA\". Any other path
  // is stored untrimmed, as given.
  if (trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "\\\\") == 0) {
    path = trimmed.substr(0, trimmed.size() - 1);
  }
  s.start_path = Value::Text(path);
  s.branch_path = Value::Text("");

  DSETDATE(Today());

  SetOptions& sets = Sets();
  sets.confirm = false;
  // The date format follows the century setting as it stands at this moment.
  sets.date_format = sets.century ? "dd-mm-yyyy" : "dd-mm-yy";
  sets.deleted = true;
  sets.escape = true;
  sets.exclusive = true;
  sets.intensity = true;
  sets.scoreboard = false;
  sets.wrap = true;
  sets.epoch = 1920;

  // The loader is asked for "HAND" only when one is installed. Without one the hand cursor stays
  // nil, and OCURSORHAND then sets nil cursors.
  s.hand = Loader() ? Loader()("HAND") : Value();

  // The flags are stored last, so the loader above still sees them false. UPDATEPRINTINGOPTIONS
  // must follow, since it reads the edition flag from this same field.
  s.network = Value::Logical(network_flag);
  s.kudrel = Value::Logical(kudrel_flag);
  UPDATEPRINTINGOPTIONS();
  return Value::Logical(false);
}

Value CPATHSTART(const Value& value) { return Access(StartupSettings().start_path, value); }
Value CPATHEXE(const Value& value) { return Access(StartupSettings().exe_path, value); }
Value CPATHINFORME(const Value& value) { return Access(StartupSettings().report_path, value); }
Value CPATHDBFDELEGACION(const Value& value) { return Access(StartupSettings().branch_path, value); }
Value LNETWORK(const Value& value) { return Access(StartupSettings().network, value); }
Value LTOVARO(const Value& value) { return Access(StartupSettings().network, value); }
Value LKUDREL(const Value& value) { return Access(StartupSettings().kudrel, value); }

Value OHAND() { return StartupSettings().hand; }
Value LDEST_PANTALLA() { return StartupSettings().dest_screen; }
Value LDEST_IMPRESORA() { return StartupSettings().dest_printer; }
Value LDEST_FICHERO() { return StartupSettings().dest_file; }
Value LDEST_HTML() { return StartupSettings().dest_html; }
Value LDEST_EXCEL() { return StartupSettings().dest_excel; }

void UPDATEPRINTINGOPTIONS() {
  Settings& s = StartupSettings();
  // Every destination is switched on again before the edition check, so a call made after the flag
  // changes restores Excel as well.
  s.dest_screen = s.dest_printer = s.dest_file = s.dest_html = s.dest_excel = Value::Logical(true);
  // Example: with the flag false or nil only Excel is off; with it true all five destinations are
  // on.
  if (!LTOVARO().AsLogical(false)) s.dest_excel = Value::Logical(false);
  // The HTML destination is switched off only for other products of the family; this program
  // is always "LEDGORA".
}

std::string CFONTNAME() { return GETDEFAULTFONTNAME(); }
// Always 0; only the height comes from the default font.
int NFONTVSIZE() { return 0; }
int NFONTHSIZE() { return GETDEFAULTFONTHEIGHT(); }

bool OCURSORHAND(const Value& controls, bool remove) {
  // Removing installs nil as the cursor.
  const Value cursor = remove ? Value() : OHAND();
  if (controls.IsArray() && controls.array() != nullptr) {
    // A copy: setting a cursor may not change the caller's array under the loop.
    const std::vector<Value> items = controls.array()->items;
    for (const Value& item : items) SetHandCursor(item, cursor);
  } else {
    SetHandCursor(controls, cursor);
  }
  return true;
}

int GETCURRENTDIRECTORY(int length, std::string& buffer) {
  auto folder = os::CurrentEnv().CurrentFolder();
  // When the folder cannot be read, 0 is returned and the buffer is untouched.
  if (!folder.ok()) return 0;
  const std::string windows = WindowsFolderOf(*folder);
  // Example: folder "C:\APP" needs 7, counting the terminating zero. A length of 5 returns 7 and
  // leaves the buffer alone. A length of 10 writes "C:\APP" and a zero, keeps any older bytes past
  // them, and returns 6.
  const int needed = static_cast<int>(windows.size()) + 1;
  if (length < needed) return needed;
  std::string written = windows + '\0';
  if (buffer.size() > written.size()) written += buffer.substr(written.size());
  buffer = std::move(written);
  return needed - 1;
}

int SETCURRENTDIRECTORY(std::string_view folder) {
  // Empty text and an unresolvable path both return 0 without touching the current folder.
  if (folder.empty()) return 0;
  auto resolved = os::ResolvePath(folder);
  if (!resolved.ok()) return 0;
  return os::CurrentEnv().SetCurrentFolder(*resolved).ok() ? 1 : 0;
}

// Blanks that PATHCORTO leaves around the short path are trimmed.
std::string GETPATHSHORT(std::string_view path) { return std::string(TrimBlanks(PATHCORTO(path))); }

void MSGDEBUG(const Value& text, const Value& title) {
  // A non-text text or title shows as ".".
  MSGINFO(text.IsText() ? std::string_view(text.text()) : std::string_view("."),
          title.IsText() ? std::string_view(title.text()) : std::string_view("."));
}

bool LCONTROLQZ() { return true; }

CursorLoader SetCursorLoader(CursorLoader loader) {
  return std::exchange(Loader(), std::move(loader));
}

void RegisterStartupFunctions(FunctionTable& table) {
  table.Register("ARRANQUE", ArranqueFn);
  table.Register("CPATHSTART", PathStartFn);
  table.Register("CPATHEXE", PathExeFn);
  table.Register("CPATHINFORME", PathInformeFn);
  table.Register("CPATHDBFDELEGACION", PathDelegacionFn);
  table.Register("LNETWORK", NetworkFn);
  table.Register("LTOVARO", TovaroFn);
  table.Register("LKUDREL", KudrelFn);
  table.Register("OHAND", HandFn);
  table.Register("LDEST_PANTALLA", DestPantallaFn);
  table.Register("LDEST_IMPRESORA", DestImpresoraFn);
  table.Register("LDEST_FICHERO", DestFicheroFn);
  table.Register("LDEST_HTML", DestHtmlFn);
  table.Register("LDEST_EXCEL", DestExcelFn);
  table.Register("UPDATEPRINTINGOPTIONS", UpdatePrintingFn);
  table.Register("CFONTNAME", FontNameFn);
  table.Register("NFONTVSIZE", FontVSizeFn);
  table.Register("NFONTHSIZE", FontHSizeFn);
  table.Register("OCURSORHAND", CursorHandFn);
  table.Register("GETCURRENTDIRECTORY", GetCurrentDirectoryFn);
  table.Register("SETCURRENTDIRECTORY", SetCurrentDirectoryFn);
  table.Register("GETPATHSHORT", PathShortFn);
  table.Register("MSGDEBUG", MsgDebugFn);
  table.Register("LCONTROLQZ", ControlQzFn);
}

}  // namespace xb::framework
