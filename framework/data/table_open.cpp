/*
 * Opens tables and turns a failed open into one Spanish message. LNETUSE makes a single attempt
 * through _DBUSEAREA. On success it sets the requested order, but only when the table's index file
 * exists. On failure it reads the code the error handler stored (NERRORCODE) and the file the
 * error named, passes both to ShowOpenError, and resets the stored code to 0. ShowOpenError builds
 * its text from TableName, the upper-cased folder and an extension chosen from the failed file.
 * NetUseFn and DbUseAreaFn map the registered calls' arguments onto these functions.
 */
#include "framework/data/table_open.h"

#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "framework/data/session.h"
#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

// Message lines are separated by line feed then carriage return, as the system writes them.
constexpr std::string_view kNewline = "\n\r";

// "EMPRESA.DBF" and "empresa.dbf" give "Empresa".
std::string TableName(std::string_view file) {
  // The folder is dropped first and the name is cut at the first dot, so "Empresa.bak.dbf" gives
  // "Empresa". A name that starts with a dot is left empty and returned before the substr(1)
  // below, which would throw on an empty string.
  std::string name = os::FileNameOf(file);
  name = name.substr(0, name.find('.'));
  if (name.empty()) return name;
  return ToUpper(name.substr(0, 1)) + ToLower(name.substr(1));
}

// The table file of `file`, ".dbf" added when it has no extension.
std::string TableFileOf(std::string_view file) {
  std::string table(TrimBlanks(file));
  // Only a name with no extension gets ".dbf"; "Datos.old" is kept as it is.
  if (os::ExtensionOf(table).empty()) table += ".dbf";
  return table;
}

// Whether the file (a Windows path, or the Linux path an error names) is there and read-only.
bool IsReadOnlyFile(const std::string& path) {
  os::Result<std::string> resolved = os::ResolvePath(path);
  // A path that cannot be resolved or stat'ed counts as not read-only, so code 5 falls through to
  // the exclusive-access message.
  if (!resolved.ok()) return false;
  os::Result<os::FileInfo> info = os::CurrentEnv().Stat(resolved.value());
  return info.ok() && info->read_only;
}

Value NetUseFn(Args args) {
  // Argument 8 is kept only when it is a number or text; nil or any other type means order 1.
  // Arguments 5 and 6 (indexes 4 and 5) are never read.
  const Value order = args[7].IsNumber() || args[7].IsText() ? args[7] : Value::Int(1);
  return Value::Logical(LNETUSE(args[0].AsText(), args[1].AsLogical(false), args[2].AsNumber(1),
                                args[3].AsText(), args[6].AsLogical(true), order));
}

Value DbUseAreaFn(Args args) {
  // args[1], the driver, is never read. The open's result is dropped and nil is returned.
  _DBUSEAREA(args[0].AsLogical(false), args[2].AsText(), args[3].AsText(), args[4].AsLogical(false),
             args[5].AsLogical(false));
  return Value();
}

}  // namespace

std::string_view IndexExtension() { return ".cdx"; }

std::string IndexFileOf(std::string_view table_file) {
  std::string file(TrimBlanks(table_file));
  // With no extension the index extension is appended; otherwise WithExtension replaces the
  // existing one.
  if (os::ExtensionOf(file).empty()) return file + std::string(IndexExtension());
  return os::WithExtension(file, IndexExtension());
}

bool WindowsFileExists(std::string_view windows_path) {
  os::Result<std::string> path = os::ResolvePath(windows_path);
  return path.ok() && os::CurrentEnv().FileExists(path.value());
}

bool _DBUSEAREA(bool new_area, std::string_view file, std::string_view alias, bool shared,
                bool read_only) {
  db::UseOptions options;
  options.new_area = new_area;
  options.driver = db::DefaultDriver().substr(0, 3);
  options.alias = std::string(TrimBlanks(alias));
  options.shared = shared;
  options.read_only = read_only;
  return db::Areas().Use(file, options);
}

void ShowOpenError(std::string_view file, int code, std::string_view failed_file) {
  const std::string name = TableName(file);
  const std::string folder = ToUpper(os::FolderOf(std::string(TrimBlanks(file))));
  // The table's index or memo file when the failure was theirs, else the table itself.
  const std::string failed = failed_file.empty() ? TableFileOf(file) : std::string(failed_file);
  std::string extension = ToLower(os::ExtensionOf(failed));
  // The extension is lower-cased first, so "EMPRESA.FPT" is reported as ".fpt". Any extension
  // other than the index or memo ones, such as ".tmp" or ".DBF", is shown as ".dbf".
  if (extension != IndexExtension() && extension != ".fpt" && extension != ".dbt") {
    extension = ".dbf";
  }
  std::string text;
  switch (code) {
    case 2:
      text = std::string("No se ha encontrado el fichero que se intentaba abrir :"_w) + name +
             extension + "." + std::string(kNewline) +
             std::string("Compruebe que este fichero exista en el directorio :"_w) +
             std::string(kNewline) + folder;
      MSGSTOP(text, "Atención"_w);
      return;
    case 3:
      text = std::string("El directorio :"_w) + folder +
             std::string(" no existe o no es accesible."_w) + std::string(kNewline) +
             std::string("Compruebe los directorios de la aplicación"_w);
      MSGSTOP(text, "Atención"_w);
      return;
    case 4:
      text = std::string("Ha superado el máximo número de ficheros abiertos."_w) +
             std::string(kNewline) + std::string("Debe cerrar algún proceso activo"_w) +
             std::string(kNewline) +
             std::string(" o reconfigurar el parámetro FILES del CONFIG.SYS"_w);
      MSGSTOP(text, "Atención"_w);
      return;
    case 5:
      // Code 5 gets the read-only text only when the failed file really is read-only on disk;
      // otherwise it is treated like code 32.
      if (IsReadOnlyFile(failed)) {
        text = std::string("El fichero "_w) + name + extension +
               std::string(" es de sólo lectura: no se puede modificar."_w) +
               std::string(kNewline) +
               std::string("Quite el atributo de sólo lectura del fichero en el directorio :"_w) +
               std::string(kNewline) + folder;
        MSGALERT(text, "Acceso denegado"_w);
        return;
      }
      [[fallthrough]];
    case 32:
      // This text always names the ".dbf", whatever extension was chosen above.
      text = std::string("Es necesario tener acceso exclusivo al fichero "_w) + name +
             std::string(".dbf. Revise los procesos abiertos"_w);
      MSGALERT(text, "Acceso denegado"_w);
      return;
    default:
      // Unknown codes, including 0 when nothing numeric was stored, show no message.
      SEGUNDOS(1);
      return;
  }
}

bool LNETUSE(std::string_view file, bool exclusive, double seconds, std::string_view alias,
             bool new_area, const Value& order) {
  if (seconds < 0) return false;
  // Shared is the opposite of exclusive, and the open is never read-only.
  const bool opened = _DBUSEAREA(new_area, file, alias, !exclusive, /*read_only=*/false);
  // NETERR is the system's test; the open's own answer also counts, so that an open the error
  // handler let fail without the flag is never taken for an open table.
  if (opened && !NetErr()) {
    // Without an index file the order argument is ignored.
    if (WindowsFileExists(IndexFileOf(file))) {
      db::WorkArea* area = db::Areas().Current();
      if (order.IsNumber()) {
        // A numeric order is truncated toward zero, so 2.7 selects order 2.
        area->SetOrder(static_cast<int>(order.num()));
      } else if (order.IsText()) {
        // A tag name is trimmed and turned into an order number by OrderByTag.
        area->SetOrder(area->OrderByTag(std::string(TrimBlanks(order.text()))));
      }
    }
    return true;
  }
  const Value code = NERRORCODE();
  // A stored code that is not a number is passed as 0, which reaches ShowOpenError's default case.
  ShowOpenError(file, code.IsNumber() ? static_cast<int>(code.num()) : 0, OpenErrorFile());
  // The code is cleared after the message so that the next open does not see this failure's code.
  NERRORCODE(Value::Int(0));
  return false;
}

void RegisterTableOpenFunctions(FunctionTable& table) {
  table.Register("LNETUSE", NetUseFn);
  table.Register("_DBUSEAREA", DbUseAreaFn);
}

}  // namespace xb::framework
