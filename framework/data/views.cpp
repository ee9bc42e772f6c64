/*
 * Keeps, in each runtime context, a registry of views. VIEWADD and VIEWADDTEMP resolve a path,
 * draw a numbered alias and queue an entry. NOPENVIEW takes a view number and saves the caller's
 * alias elements, then LVIEWEND opens the queue in order: it lends tables of a reused view,
 * creates temporary tables and adds each entry's handles to the count checked against NHANDLERS.
 * At the first failure RESTOREVIEW undoes that view: it closes what the view opened, erases
 * temporaries not kept, gives alias numbers back, restores borrowed tables and frees the number.
 * The path settings are plain accessors that VIEWADD and VIEWADDTEMP read.
 */
#include "framework/data/views.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/busy_cursor.h"
#include "framework/data/handle_budget.h"
#include "framework/data/message_hook.h"
#include "framework/data/session.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

// Message lines are separated by line feed then carriage return, as the system writes them.
constexpr std::string_view kNewline = "\n\r";
// Files the process keeps for itself beyond the views' budget.
constexpr int kReservedHandles = 16;
// The most numbered temporary files tried before the creation is given up.
constexpr int kMaxTemporaryNumbers = 1000;

// One queued entry, built by VIEWADD or VIEWADDTEMP and read once by LVIEWEND. alias_number is the
// number CHANGEALIAS drew, stored so that RESTOREVIEW can return it to free_aliases.
struct PendingEntry {
  bool temporary = false;
  std::string path;  // full path without extension ("QZ" + number comes at the open, temporary)
  std::string alias;
  std::string driver;
  int alias_number = 0;
  // A table entry.
  std::vector<std::string> indexes;
  bool exclusive = false;
  // A temporary entry.
  std::string name;  // its name and the user's code, as queued (checked when the view opens)
  std::string source;
  bool keep = false;
  std::vector<std::string> keys;
};

// A table a view opened itself. handles is exactly what LVIEWEND added to open_files, and
// RESTOREVIEW subtracts it. path is compared with new entries when a view is reused, and its
// upper-case file name is the key under which the alias number is given back.
struct OpenedTable {
  int view = 0;
  std::string alias;
  std::string path;
  int handles = 0;
  int alias_number = 0;
};

// A table lent by a reused view. recno and order are captured when it is lent, so RESTOREVIEW can
// put them back; both stay 0 when no area answered to the alias.
struct BorrowedTable {
  int view = 0;
  std::string alias;
  uint32_t recno = 0;
  int order = 0;
};

// A temporary table whose files are erased when its view closes; entries with keep never get here.
struct TemporaryFile {
  std::string path;  // without extension
  std::string alias;
};

// The registry; its initial values are those INITSTATICS gives on first use.
struct ViewRegistry {
  // Emptied by VIEWBEGIN and taken whole by LVIEWEND.
  std::vector<PendingEntry> pending;
  // Only VIEWBEGIN sets this true, and it starts false. A NOPENVIEW with no VIEWBEGIN since the
  // last failure therefore opens nothing and returns 0.
  bool open_succeeded = false;
  int current_view = 0;
  // The highest number given so far for each upper-case base name. It only grows; returned numbers
  // go to free_aliases instead.
  std::vector<std::pair<int, std::string>> alias_counters;  // {count, upper-case name}
  // Numbers given back. CHANGEALIAS takes from here before it raises a counter.
  std::vector<std::pair<int, std::string>> free_aliases;    // {number, upper-case file name}
  std::vector<OpenedTable> opened;
  // The caller's array elements as they were before the open, tagged with the view, so RESTOREVIEW
  // can copy them back.
  std::vector<std::pair<int, Value>> saved_aliases;  // {view, the caller's element}
  std::vector<BorrowedTable> borrowed;
  std::vector<TemporaryFile> temporary;
  // Freed view numbers, reused oldest first.
  std::vector<int> free_views;
  std::vector<int> views_in_use;
  Value company_mode = Value::Logical(false);
  Value data_folder = Value::Text("");
  Value temp_folder = Value::Text("");
  Value ledgora_folder = Value::Text("");
  Value ledgora_folder2 = Value::Text("");
  Value company = Value::Text("");
  Value company2 = Value::Text("");
  Value ledgora_without_code = Value::Logical(false);
  // The sum of handles the views hold. NCHGFILES also changes it, and LVIEWEND compares it with
  // the budget.
  int open_files = 0;
  bool show_messages = false;
  // Written only by SETALIAS.
  Value stored_alias;
};

constinit ContextSlot<ViewRegistry> kViews("view registry");
ViewRegistry& Views() { return CurrentContext().Get(kViews); }

// A nil value only reads the setting. Any other value replaces it, and the new setting is
// returned.
Value Access(Value& setting, const Value& value) {
  if (!value.IsNil()) setting = value;
  return setting;
}

std::string TextOf(const Value& value) { return std::string(value.AsText()); }

bool Contains(const std::vector<int>& list, int n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// The trimmed text that the registered CCODUSUARIO returns. It makes temporary names differ per
// user.
std::string UserCode() { return std::string(TrimBlanks(CallRegisteredOrNil("CCODUSUARIO").AsText())); }

// CHANGEALIAS: the alias for a base name and the number it carries.
std::pair<std::string, int> CHANGEALIAS(ViewRegistry& r, std::string_view base) {
  const std::string upper = ToUpper(base);
  int number = 0;
  auto free = std::find_if(r.free_aliases.begin(), r.free_aliases.end(),
                           [&](const auto& pair) { return pair.second == upper; });
  if (free != r.free_aliases.end()) {
    number = free->first;
    r.free_aliases.erase(free);
  } else {
    auto counter = std::find_if(r.alias_counters.begin(), r.alias_counters.end(),
                                [&](const auto& pair) { return pair.second == upper; });
    if (counter != r.alias_counters.end()) {
      number = ++counter->first;
    } else {
      r.alias_counters.emplace_back(1, upper);
      number = 1;
    }
  }
  return {std::string(base) + std::to_string(number), number};
}

// "EMPRESA" and "empresa" give "Empresa".
std::string TableName(std::string_view path) {
  std::string name = os::FileNameOf(path);
  // When there is no dot, find gives npos and the whole name is kept.
  name = name.substr(0, name.find('.'));
  // Needed because substr(1) of an empty string throws out_of_range.
  if (name.empty()) return name;
  return ToUpper(name.substr(0, 1)) + ToLower(name.substr(1));
}

std::string FileLimitText() {
  return std::string("Ha superado el máximo número de ficheros abiertos."_w) +
         std::string(kNewline) + std::string("Debe cerrar algún proceso activo"_w) +
         std::string(kNewline) + std::string(" o reconfigurar el parámetro FILES del CONFIG.SYS"_w);
}

// The message of a failed open of a view's table (`creating`: of a temporary table, which knows
// only the folder and access messages).
void ShowViewOpenError(std::string_view path, int code, bool creating) {
  const std::string folder = ToUpper(os::FolderOf(path));
  switch (code) {
    case 2:
      // A creation that reports code 2 shows no message.
      if (creating) return;
      MSGSTOP(std::string("No se ha encontrado el fichero que se intentaba abrir :"_w) +
                  TableName(path) + ".dbf" + std::string(kNewline) +
                  std::string("Compruebe que este fichero exista en el directorio :"_w) + folder,
              "Atención"_w);
      return;
    case 3:
      MSGSTOP(std::string("El directorio :"_w) + folder +
                  std::string(" no existe o no es accesible."_w) + std::string(kNewline) +
                  std::string(creating ? "Compruebe los directorios de la aplicación"_w
                                       : "Compruebe los directorios de la Aplicación"_w),
              "Atención"_w);
      return;
    case 4:
      if (creating) return;
      MSGSTOP(FileLimitText(), "Atención"_w);
      return;
    case 5:
    case 32:
      MSGINFO(std::string("Error en la apertura de ficheros."_w) + std::string(kNewline) +
                  "Revise los procesos abiertos",
              "Acceso denegado"_w);
      return;
    default:
      return;
  }
}

// The stored open-error code, shown when messages are on, then cleared.
void ReportStoredError(const ViewRegistry& r, std::string_view path, bool creating) {
  // A code that is not a number counts as 0, which shows nothing. The code is cleared even when
  // the view is quiet, so the next open starts from 0.
  const Value code = NERRORCODE();
  if (r.show_messages) {
    ShowViewOpenError(path, code.IsNumber() ? static_cast<int>(code.num()) : 0, creating);
  }
  NERRORCODE(Value::Int(0));
}

// The path is written with backslashes and resolved before use. The result is true only when both
// the resolution and the erase succeed, which TemporaryPath reads as "the file was free".
bool EraseWindowsFile(const std::string& windows_path) {
  os::Result<std::string> path = os::ResolvePath(windows_path);
  return path.ok() && os::EraseFile(path.value()).ok();
}

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// The temporary table's file number and name (without extension). In the top edition a number
// whose table another process still holds is passed over.
std::string TemporaryPath(const std::string& base) {
  // When LTOVARO() is false the number is always 0. Only a stale index is erased here; Create
  // makes the table file.
  if (!LTOVARO().AsLogical()) {
    EraseWindowsFile(base + "QZ0.Cdx");
    return base + "QZ0";
  }
  // Each candidate's table is erased. Only when that works is its index erased too. A table that
  // could not be erased still exists, so the next number is tried. Example: QZ0 held elsewhere,
  // QZ1 absent, gives QZ1.
  for (int n = 0; n < kMaxTemporaryNumbers; ++n) {
    const std::string candidate = base + "QZ" + std::to_string(n);
    if (EraseWindowsFile(candidate + ".dbf")) EraseWindowsFile(candidate + ".Cdx");
    if (!WindowsFileExists(candidate + ".dbf")) return candidate;
  }
  // When every number from 0 to 999 is taken, number 1000 is used as it stands.
  return base + "QZ" + std::to_string(kMaxTemporaryNumbers);
}

// Opens one table entry; false when the open failed (its message shown, the code cleared).
bool OpenTableEntry(ViewRegistry& r, const PendingEntry& entry, int* handles) {
  const bool exclusive = entry.exclusive;
  // "EXCLUSIVE" opens unshared; every other mode opens shared.
  const bool opened = _DBUSEAREA(true, entry.path, entry.alias, !exclusive, /*read_only=*/false);
  // An open that NETERR flags counts as failed even when it reported success.
  db::WorkArea* area = opened && !NetErr() ? db::Areas().Current() : nullptr;
  // Only the DBFNTX driver adds the listed index files one by one. Other drivers with indexes just
  // get order 1.
  const bool ntx = ToUpper(TrimBlanks(entry.driver)) == "DBFNTX";
  if (area != nullptr && ntx) {
    for (const std::string& index : entry.indexes) {
      std::string file = index;
      // A name with no extension gets the driver's index extension.
      if (os::ExtensionOf(file).empty()) file += std::string(IndexExtension());
      os::Result<std::string> linux_path = os::ResolvePath(file);
      // A path that cannot be resolved becomes an OS status, so it takes the same error path as a
      // failed add.
      const db::Status status = linux_path.ok()
                                    ? db::AddIndexBag(*area, linux_path.value())
                                    : db::Status::Os(linux_path.status().os_code(), file,
                                                     "the index file cannot be reached");
      if (!status.ok()) {
        db::RaiseTableError(kGenOpen, status, area->driver(), "ORDLISTADD");
        area = nullptr;
        break;
      }
    }
  }
  if (area == nullptr) {
    // Closes the area under the alias, if one is open, so a half-done open does not stay behind.
    if (const int n = db::Areas().AreaOf(entry.alias); n != 0) db::Areas().Close(n);
    ReportStoredError(r, entry.path, /*creating=*/false);
    return false;
  }
  *handles = 1;
  // Examples: DBFNTX with 3 indexes gives 4 handles; another driver with any indexes gives 2; no
  // indexes gives 1.
  if (ntx) {
    *handles += static_cast<int>(entry.indexes.size());
  } else if (!entry.indexes.empty()) {
    area->SetOrder(1);
    *handles += 1;
  }
  area->GoTop();
  return true;
}

// While it lives, a creation refused because another process holds the file (32) comes back to
// the caller as a failed open does (NETERR raised, the code stored) instead of going on to the
// fatal path, where the handler's contract sends such a create: the view shows its access message.
// Every other error goes to the handler that was installed.
class HeldFileCreationComesBack {
 public:
  HeldFileCreationComesBack() {
    // The lambda captures this, so the object must not be copied or moved while it is installed.
    previous_ = SetErrorHandler([this](Error& error) {
      if (error.gencode == kGenCreate && error.oscode == 32) {
        SetNetErr(true);
        StoreOpenError(error.oscode, error.filename);
        return ErrorAnswer{ErrorAnswer::kDefault, Value::Logical(false)};
      }
      if (!previous_) {
        // With no earlier handler, it uninstalls itself before raising again, so the raise reaches
        // the runtime's default instead of this lambda.
        SetErrorHandler(nullptr);  // the runtime's default ends the program
        return RaiseError(error);
      }
      return previous_(error);
    });
  }
  // Put back when the scope ends, so the diversion covers only the Create it wraps.
  ~HeldFileCreationComesBack() { SetErrorHandler(std::move(previous_)); }
  HeldFileCreationComesBack(const HeldFileCreationComesBack&) = delete;
  HeldFileCreationComesBack& operator=(const HeldFileCreationComesBack&) = delete;

 private:
  ErrorHandler previous_;
};

// A temporary table's name (its name and the user's code) that is not one plain file name, so that
// a user code like "\..\..\x" would make it outside its folder: refused, with a message when
// messages are on.
bool RefusedTemporaryName(const ViewRegistry& r, std::string_view name) {
  // "QZ" is added so the tested name has the form of the file's base name, without extension.
  if (os::IsPlainName(std::string(name) + "QZ")) return false;
  if (r.show_messages) {
    std::string shown(name);
    for (char& c : shown) {
      // Control characters are shown as '?' so the message stays readable.
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    MSGSTOP(std::string("El nombre de la tabla temporal "_w) + shown +
                std::string(" no es válido: no puede llevar separadores de carpeta ni caracteres "
                            "que no admite el nombre de un fichero."_w) +
                std::string(kNewline) + std::string("Revise el código del usuario."_w),
            "Atención"_w);
  }
  // Refused even when quiet; only the message depends on show_messages.
  return true;
}

// Creates, opens and indexes one temporary entry (the `position`-th of the list, from 1) as
// `*path`; false when it failed.
bool OpenTemporaryEntry(ViewRegistry& r, const PendingEntry& entry, int position,
                        const std::string& source_alias, std::string* path, int* handles) {
  // The source must already be open, which for a digit source means an earlier entry of this list.
  // Otherwise a 1002 error is raised and the entry fails.
  const int source_area = db::Areas().AreaOf(source_alias);
  if (source_area == 0) {
    db::RaiseBaseError(kGenNoAlias, 1002, "Alias does not exist", source_alias);
    return false;
  }
  if (RefusedTemporaryName(r, entry.name)) return false;
  const std::vector<db::FieldSpec> structure = db::Areas().At(source_area)->table().Structure();
  *path = TemporaryPath(entry.path);
  // Cleared first, so after Create only the held-file handler can have set NETERR.
  SetNetErr(false);
  bool created;
  {
    HeldFileCreationComesBack held;
    created = db::Areas().Create(*path, structure);
  }
  if (!created) {
    ReportStoredError(r, *path, /*creating=*/true);
    return false;
  }
  // A new temporary is always opened unshared. When it cannot be opened, its table file is erased
  // so no empty file is left.
  if (!_DBUSEAREA(true, *path, entry.alias, /*shared=*/false, /*read_only=*/false) || NetErr()) {
    if (const int n = db::Areas().AreaOf(entry.alias); n != 0) db::Areas().Close(n);
    ReportStoredError(r, *path, /*creating=*/false);
    EraseWindowsFile(*path + ".dbf");
    return false;
  }
  db::WorkArea* area = db::Areas().Current();
  *handles = entry.keys.empty() ? 1 : 2;
  for (std::size_t k = 0; k < entry.keys.size(); ++k) {
    db::IndexOnSpec spec;
    // Example: the 3rd entry's 2nd key is tagged "Tag32".
    spec.tag = "Tag" + std::to_string(position) + std::to_string(k + 1);
    spec.key = std::string(TrimBlanks(entry.keys[k]));
    spec.for_condition = ".NOT. DELETED()";
    const db::Status status = db::IndexOn(*area, spec);
    if (!status.ok()) {
      // The area is closed and the stored code cleared without a message, because the raised error
      // has already reported the failure. The files are then erased.
      db::RaiseTableError(kGenCreate, status, area->driver(), "ORDCREATE");
      db::Areas().Close(area->number());
      NERRORCODE(Value::Int(0));
      for (const char* ext : {".Dbf", ".Cdx"}) EraseWindowsFile(*path + ext);
      return false;
    }
  }
  if (!entry.keys.empty()) area->SetOrder(1);
  area->GoTop();
  // Only tables without keep are registered, so only those are erased when the view closes.
  if (!entry.keep) r.temporary.push_back({*path, entry.alias});
  return true;
}

// NENTORNO: the oldest free number, else one above the highest in use, else 1.
int NENTORNO(ViewRegistry& r) {
  int view = 1;
  if (!r.free_views.empty()) {
    view = r.free_views.front();
    r.free_views.erase(r.free_views.begin());
  } else if (!r.views_in_use.empty()) {
    // Example: views 1, 2 and 3 in use with none free gives 4. After RESTOREVIEW(2), the next view
    // is 2.
    view = *std::max_element(r.views_in_use.begin(), r.views_in_use.end()) + 1;
  }
  r.views_in_use.push_back(view);
  return view;
}

// Only the ASCII digits 0 to 9 after trimming; an empty text is false.
bool IsDigits(std::string_view text) {
  text = TrimBlanks(text);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A value that is not an array gives an empty list; each element is read as text.
std::vector<std::string> TextsOf(const Value& list) {
  std::vector<std::string> out;
  if (!list.IsArray()) return out;
  for (const Value& item : list.array()->items) out.push_back(TextOf(item));
  return out;
}

// -- Registered forms.

Value ViewBeginFn(Args args) { return Value::Logical(VIEWBEGIN(args[0].AsLogical(false))); }

// The script's arguments are cFile, @cAlias, aIndexes, cMode, lAccData, lIndexFromApp, cPath,
// lAccData2 and cRdd, in that order. The alias is written back only when at least two arguments
// were passed.
Value ViewAddFn(Args args) {
  ViewAddOptions options;
  options.acc_data = args[4].AsLogical(false);
  options.index_from_app = args[5].AsLogical(false);
  options.path = TextOf(args[6]);
  options.acc_data2 = args[7].AsLogical(false);
  options.driver = TextOf(args[8]);
  std::string alias;
  VIEWADD(args[0].AsText(), &alias, TextsOf(args[2]), args[3].AsText(), options);
  if (args.size() >= 2) args.at(1) = Value::Text(alias);
  return Value::Logical(true);
}

Value ViewAddTempFn(Args args) {
  std::string alias;
  VIEWADDTEMP(args[0].AsText(), &alias, args[2].AsText(), args[3].AsLogical(false),
              TextsOf(args[4]), args[5].AsText(), args[6].AsText());
  if (args.size() >= 2) args.at(1) = Value::Text(alias);
  return Value::Logical(true);
}

// A view number that is not a number counts as 0, which means no reuse.
Value OpenViewFn(Args args) {
  return Value::Int(NOPENVIEW(args[0], static_cast<int>(args[1].AsNumber(0))));
}

Value RestoreViewFn(Args args) {
  // A view that is not a number is refused without touching the registry.
  if (!args[0].IsNumber()) return Value::Logical(false);
  return Value::Logical(RESTOREVIEW(static_cast<int>(args[0].num()), args[1]));
}

Value LedgoraFn(Args args) { return LLEDGORA(args[0]); }
Value PathDbfFn(Args args) { return CPATHDBF(args[0]); }
Value PathTmpFn(Args args) { return CPATHTMP(args[0]); }
Value DbfLedgoFn(Args args) { return CDBFLEDGO(args[0]); }
Value DbfLedgo2Fn(Args args) { return CDBFLEDGO2(args[0]); }
Value CodEmpFn(Args args) { return CCODEMP(args[0]); }
Value CodEmp2Fn(Args args) { return CCODEMP2(args[0]); }
Value NewLedgoFn(Args args) { return LNEWLEDGO(args[0]); }
Value ChgFilesFn(Args args) { return Value::Int(NCHGFILES(static_cast<int>(args[0].AsNumber(0)))); }
Value NFilesFn(Args) { return Value::Int(_N_FILES()); }
Value EntornoFn(Args) { return _A_ENTORNO(); }
// Always returns nil.
Value SetAliasFn(Args args) {
  SETALIAS(args[0]);
  return Value();
}

}  // namespace

bool VIEWBEGIN(bool quiet) {
  ViewRegistry& r = Views();
  r.pending.clear();
  r.open_succeeded = true;
  r.show_messages = !quiet;
  return true;
}

bool VIEWADD(std::string_view file, std::string* alias, const std::vector<std::string>& indexes,
             std::string_view mode, const ViewAddOptions& options) {
  ViewRegistry& r = Views();
  const std::string name(TrimBlanks(file));
  // acc_data2 alone also selects the accounting rules.
  const bool acc_data = options.acc_data || options.acc_data2;
  // With index_from_app the product's list replaces the aIndexes given.
  std::vector<std::string> index_names = options.index_from_app ? CALLINDEX(name) : indexes;
  // The folder rule, as prefix and suffix around a name.
  std::string prefix, suffix;
  // cPath is used exactly as given, and no backslash is added. Example in company-data mode with
  // CCODEMP() "01": "Clientes" becomes "EMP01\Clientes01".
  if (!options.path.empty()) {
    prefix = options.path;
  } else if (LLEDGORA().AsLogical()) {
    const std::string code = TextOf(CCODEMP());
    prefix = "EMP" + code + "\\";
    suffix = code;
  } else if (acc_data && LNEWLEDGO().AsLogical()) {
    prefix = TextOf(options.acc_data2 ? CDBFLEDGO2() : CDBFLEDGO());
  } else if (acc_data) {
    // Example: with CDBFLEDGO() "C:\CONTA\" and CCODEMP() "01", the path is "C:\CONTA\Clientes01".
    prefix = TextOf(options.acc_data2 ? CDBFLEDGO2() : CDBFLEDGO());
    suffix = TextOf(options.acc_data2 ? CCODEMP2() : CCODEMP());
  } else {
    prefix = TextOf(CPATHDBF());
  }
  PendingEntry entry;
  entry.path = prefix + name + suffix;
  for (const std::string& index : index_names) {
    entry.indexes.push_back(prefix + std::string(TrimBlanks(index)) + suffix);
  }
  entry.exclusive = ToUpper(TrimBlanks(mode)) == "EXCLUSIVE";
  entry.driver = options.driver;
  // The alias number is drawn when the entry is queued, not when it opens.
  auto [new_alias, number] = CHANGEALIAS(r, name);
  entry.alias = new_alias;
  entry.alias_number = number;
  if (alias != nullptr) *alias = new_alias;
  r.pending.push_back(std::move(entry));
  return true;
}

bool VIEWADDTEMP(std::string_view name, std::string* alias, std::string_view source, bool keep,
                 const std::vector<std::string>& keys, std::string_view path,
                 std::string_view driver) {
  ViewRegistry& r = Views();
  // Example: "Tmp" with user code "07" gives the base "Tmp07" and the alias "Tmp071".
  const std::string base = std::string(TrimBlanks(name)) + UserCode();
  std::string folder(TrimBlanks(path));
  if (!folder.empty()) {
    // Unlike VIEWADD's cPath, a missing final backslash is added.
    if (folder.back() != '\\') folder += '\\';
  } else if (LLEDGORA().AsLogical()) {
    folder = "EMP" + TextOf(CCODEMP()) + "\\";
  } else {
    folder = TextOf(CPATHTMP());
  }
  PendingEntry entry;
  entry.temporary = true;
  entry.name = base;
  // Has no "QZ" number yet; TemporaryPath picks one at the open.
  entry.path = folder + base;
  entry.source = std::string(TrimBlanks(source));
  entry.keep = keep;
  entry.keys = keys;
  entry.driver = std::string(driver);
  auto [new_alias, number] = CHANGEALIAS(r, base);
  entry.alias = new_alias;
  entry.alias_number = number;
  if (alias != nullptr) *alias = new_alias;
  r.pending.push_back(std::move(entry));
  return true;
}

namespace {

// LVIEWEND: the open of the pending list as the view being opened (its number taken and the
// caller's aliases saved); the view's number, or 0 after the rollback.
int LVIEWEND(const Value& aliases, int reuse_view) {
  ViewRegistry& r = Views();
  // The number NOPENVIEW has just taken.
  const int view = r.current_view;
  const bool fill = aliases.IsArray();
  CursorWait();
  const int previous_area = db::Areas().current();
  // Moved out so the registry's list is empty whatever happens during the open.
  const std::vector<PendingEntry> pending = std::move(r.pending);
  r.pending.clear();
  std::vector<std::string> assigned;  // the alias each entry finally got
  std::string first_alias;
  for (std::size_t i = 0; i < pending.size() && r.open_succeeded; ++i) {
    const PendingEntry& entry = pending[i];
    const int position = static_cast<int>(i) + 1;
    // An alias array shorter than the list raises a bound error and fails the open.
    if (fill && aliases.array()->items.size() <= i) {
      db::RaiseBaseError(kGenBound, 1132, "Bound error: array access", "NOPENVIEW");
      r.open_succeeded = false;
      break;
    }
    const double budget = NHANDLERS().AsNumber(0);
    // Checked before each entry. Example: with NHANDLERS() 100 the open fails once more than 84
    // handles are already held.
    if (r.open_files > budget - kReservedHandles) {
      MSGALERT(FileLimitText(), "Atención"_w);
      r.open_succeeded = false;
      break;
    }
    std::optional<std::string> reused;
    // Takes the first table of reuse_view whose path text is exactly equal. A reused entry opens
    // nothing and adds 0 handles.
    if (reuse_view != 0) {
      for (const OpenedTable& table : r.opened) {
        if (table.view == reuse_view && table.path == entry.path) {
          reused = table.alias;
          break;
        }
      }
    }
    std::string alias = entry.alias;
    std::string path = entry.path;
    int handles = 0;
    if (reused) {
      alias = *reused;
    } else if (!entry.temporary) {
      if (!OpenTableEntry(r, entry, &handles)) r.open_succeeded = false;
    } else {
      std::string source = entry.source;
      // A position from 1 to the number of entries already opened becomes that entry's alias. Any
      // other digits are looked up as an alias as written.
      if (IsDigits(source)) {
        const std::size_t n = std::stoul(std::string(TrimBlanks(source)));
        if (n >= 1 && n <= assigned.size()) source = assigned[n - 1];
      }
      if (!OpenTemporaryEntry(r, entry, position, source, &path, &handles)) {
        r.open_succeeded = false;
      }
    }
    if (!r.open_succeeded) break;
    r.open_files += handles;
    assigned.push_back(alias);
    // The caller's element is replaced; its earlier value was saved by NOPENVIEW.
    if (fill) aliases.array()->items[i] = Value::Text(alias);
    if (reused) {
      db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(alias));
      BorrowedTable borrowed{view, alias, 0, 0};
      if (area != nullptr) {
        borrowed.recno = area->RecNo();
        borrowed.order = area->CurrentOrder();
      }
      r.borrowed.push_back(std::move(borrowed));
    } else {
      r.opened.push_back({view, alias, path, handles, entry.alias_number});
    }
    // The first entry's alias, borrowed or opened, is the one selected at the end.
    if (first_alias.empty()) first_alias = alias;
  }
  if (r.open_succeeded && !first_alias.empty()) {
    db::Areas().SelectAlias(first_alias);
  } else {
    // The previous area is selected before the rollback, because RESTOREVIEW leaves the selected
    // area as it is.
    db::Areas().Select(previous_area);
  }
  CursorArrow();
  const bool succeeded = r.open_succeeded;
  // On failure this also copies the caller's saved elements back and frees the view number.
  if (!succeeded) RESTOREVIEW(view, aliases);
  // Ends with an empty list, even if something was queued during the open.
  Views().pending.clear();
  return succeeded ? view : 0;
}

}  // namespace

int NOPENVIEW(const Value& aliases, int reuse_view) {
  ViewRegistry& r = Views();
  const int view = NENTORNO(r);
  r.current_view = view;
  if (aliases.IsArray()) {
    // Saved before the open changes any element, one entry per element, in order.
    for (const Value& element : aliases.array()->items) r.saved_aliases.emplace_back(view, element);
  }
  return LVIEWEND(aliases, reuse_view);
}

bool RESTOREVIEW(int view, const Value& aliases) {
  ViewRegistry& r = Views();
  // Refused when the number is below 1, already free, or not in use. This stops a view from being
  // closed twice.
  if (view < 1 || Contains(r.free_views, view) || !Contains(r.views_in_use, view)) return false;
  std::vector<Value> saved;
  for (auto it = r.saved_aliases.begin(); it != r.saved_aliases.end();) {
    if (it->first == view) {
      saved.push_back(std::move(it->second));
      it = r.saved_aliases.erase(it);
    } else {
      ++it;
    }
  }
  if (aliases.IsArray()) {
    std::vector<Value>& items = aliases.array()->items;
    // Copies over the shorter of the saved list and the array.
    for (std::size_t i = 0; i < saved.size() && i < items.size(); ++i) items[i] = saved[i];
  }
  for (auto it = r.opened.begin(); it != r.opened.end();) {
    if (it->view != view) {
      ++it;
      continue;
    }
    const OpenedTable table = *it;
    it = r.opened.erase(it);
    if (const int n = db::Areas().AreaOf(table.alias); n != 0) db::Areas().Close(n);
    r.open_files -= table.handles;
    // An erased temporary keeps its number out of the free list. Every other table gives its
    // number back under the upper-case file name of its path.
    if (!TMPERASE(table.alias)) {
      r.free_aliases.emplace_back(table.alias_number, ToUpper(os::FileNameOf(table.path)));
    }
  }
  for (auto it = r.borrowed.begin(); it != r.borrowed.end();) {
    if (it->view != view) {
      ++it;
      continue;
    }
    // The order is set before the record is gone to. An alias that is no longer open is skipped.
    if (db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(it->alias))) {
      area->SetOrder(it->order);
      area->GoTo(it->recno);
    }
    it = r.borrowed.erase(it);
  }
  // Added at the back, so it is reused only after the views freed earlier.
  r.free_views.push_back(view);
  r.views_in_use.erase(std::remove(r.views_in_use.begin(), r.views_in_use.end(), view),
                       r.views_in_use.end());
  return true;
}

Value LLEDGORA(const Value& value) { return Access(Views().company_mode, value); }
Value CPATHDBF(const Value& value) { return Access(Views().data_folder, value); }
Value CPATHTMP(const Value& value) { return Access(Views().temp_folder, value); }
Value CDBFLEDGO(const Value& value) { return Access(Views().ledgora_folder, value); }
Value CDBFLEDGO2(const Value& value) { return Access(Views().ledgora_folder2, value); }
Value CCODEMP(const Value& value) { return Access(Views().company, value); }
Value CCODEMP2(const Value& value) { return Access(Views().company2, value); }
Value LNEWLEDGO(const Value& value) { return Access(Views().ledgora_without_code, value); }

// Lets other code count the files it opens against the budget that LVIEWEND checks.
int NCHGFILES(int delta) { return Views().open_files += delta; }
int _N_FILES() { return Views().open_files; }

Value _A_ENTORNO() {
  std::vector<Value> rows;
  // Only tables the views opened; borrowed tables are not listed.
  for (const OpenedTable& t : Views().opened) {
    rows.push_back(Value::NewArray({Value::Int(t.view), Value::Text(t.alias), Value::Text(t.path),
                                    Value::Int(t.handles), Value::Int(t.alias_number)}));
  }
  return Value::NewArray(std::move(rows));
}

void SETALIAS(const Value& value) {
  if (!value.IsNil()) Views().stored_alias = value;
}

bool TMPERASE(std::string_view alias) {
  ViewRegistry& r = Views();
  // The alias is matched trimmed and in upper case, and only the first match is erased.
  const std::string wanted = ToUpper(TrimBlanks(alias));
  auto it = std::find_if(r.temporary.begin(), r.temporary.end(),
                         [&](const TemporaryFile& t) { return ToUpper(t.alias) == wanted; });
  if (it == r.temporary.end()) return false;
  for (const char* ext : {".Dbf", ".Ntx", ".Mdx", ".Cdx"}) EraseWindowsFile(it->path + ext);
  r.temporary.erase(it);
  return true;
}

std::vector<std::string> CALLINDEX(std::string_view file) {
  const std::string name = ToUpper(TrimBlanks(file));
  const Value chain = CallRegisteredOrNil("AINDEXCHAIN");
  std::vector<std::string> out;
  if (!chain.IsArray() || name.empty()) return out;
  for (const Value& item : chain.array()->items) {
    const std::string text(item.AsText());
    // A prefix match: the name "CLI" also matches a text that begins "CLIENTES".
    if (ToUpper(text.substr(0, name.size())) != name) continue;
    const std::size_t comma = text.find(',');
    // The first matching text ends the search, so one without a comma gives an empty list.
    if (comma == std::string::npos) return out;
    const std::string rest = WithoutBlanks(std::string_view(text).substr(comma + 1));
    std::size_t start = 0;
    // The condition is <=, so an empty rest gives one empty name and a trailing comma gives an
    // empty last name. Example: "Clientes, cli1 ,cli2" gives {"cli1","cli2"}.
    while (start <= rest.size()) {
      const std::size_t end = std::min(rest.find(',', start), rest.size());
      out.push_back(rest.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }
  return out;
}

void RegisterViewFunctions(FunctionTable& table) {
  table.Register("VIEWBEGIN", ViewBeginFn);
  table.Register("VIEWADD", ViewAddFn);
  table.Register("VIEWADDTEMP", ViewAddTempFn);
  table.Register("NOPENVIEW", OpenViewFn);
  table.Register("RESTOREVIEW", RestoreViewFn);
  table.Register("LLEDGORA", LedgoraFn);
  table.Register("CPATHDBF", PathDbfFn);
  table.Register("CPATHTMP", PathTmpFn);
  table.Register("CDBFLEDGO", DbfLedgoFn);
  table.Register("CDBFLEDGO2", DbfLedgo2Fn);
  table.Register("CCODEMP", CodEmpFn);
  table.Register("CCODEMP2", CodEmp2Fn);
  table.Register("LNEWLEDGO", NewLedgoFn);
  table.Register("NCHGFILES", ChgFilesFn);
  table.Register("_N_FILES", NFilesFn);
  table.Register("_A_ENTORNO", EntornoFn);
  table.Register("SETALIAS", SetAliasFn);
}

}  // namespace xb::framework
