#include "update/entry.h"

#include <array>
#include <vector>

#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/paths.h"
#include "platform/xbase/call_stack.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/error.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"
#include "update/driver.h"
#include "update/progress_dialog.h"

namespace xb::update {
namespace {

struct Ymd {
  int year, month, day;
};
constexpr std::array<Ymd, kReleaseCount> kReleaseDates = {{
    {2010, 9, 1}, {2011, 1, 1}, {2011, 2, 1}, {2011, 3, 1}, {2011, 3, 11},
    {2011, 4, 4}, {2011, 4, 25}, {2011, 5, 12}, {2011, 6, 15}, {2011, 8, 1},
}};

constexpr std::string_view kUnreadableVersionTableMessage =
    "No se ha podido leer la tabla de versión de los datos: no se ha actualizado nada.\n\r"
    "Cierre los programas que la usan y vuelva a ejecutar la actualización."_w;
constexpr std::string_view kNoCompanyListMessage =
    "No se ha podido abrir la lista de empresas: no se ha actualizado nada.\n\rCierre los "
    "programas que la usan y vuelva a ejecutar la actualización."_w;

constexpr std::string_view kNoVersionRecordMessage =
    "La tabla de versión no tiene ningún registro: no se ha actualizado nada.\n\rRevise la "
    "instalación y vuelva a ejecutar la actualización."_w;

// Why a version record that names no release of 2011 this tool knows stops the run, with what the
// record says.
std::string UnknownReleaseMessage(const VersionRecord& record) {
  const std::string version(TrimBlanks(record.version.AsText()));
  const bool dated = record.fecha.IsDate() && !record.fecha.date().empty();
  const std::string fecha = dated ? DateToText(record.fecha.date()) : "";
  return std::string("La tabla de versión "_w) + Run().version_table + " dice VERSION \"" +
         version + "\" y FECHA " + (fecha.empty() ? std::string("vacía"_w) : fecha) +
         std::string(", que no es ninguna de las versiones de 2011 que esta actualización conoce: "
                     "no se ha actualizado nada.\n\rRevise la instalación y vuelva a ejecutar "
                     "la actualización."_w);
}

// Why a data root whose name holds a character no file name may hold cannot be used; control
// characters are shown as '?'.
std::string InvalidRootMessage(std::string_view root) {
  std::string shown(root);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return std::string("El nombre de la carpeta de datos "_w) + shown +
         std::string(" tiene caracteres que no puede llevar el nombre de un fichero (< > : \" | ? "
                     "* o caracteres de control): no se ha actualizado nada.\n\rCambie el nombre "
                     "de la carpeta y vuelva a ejecutar la actualización."_w);
}

// Ends a run that changed nothing: the user is told why and the data set stays unstamped.
void EndWithoutUpdate(std::string_view why) {
  framework::MSGALERT(why, "Atención"_w);
  SetErrorLevel(kIncompleteRunExitCode);
}

}  // namespace

Date ReleaseDate(int release) {
  if (release < 1 || release > kReleaseCount) return Date();
  const Ymd& d = kReleaseDates[release - 1];
  return Date::FromYmd(d.year, d.month, d.day);
}

Edition DetectEdition(std::string_view root, std::string* version_table) {
  const std::string folder = std::string(root) + "\\emp\\";
  Edition edition = Edition::kBasic;
  std::string table = "Versionk.dbf";
  if (framework::WindowsFileExists(folder + "Versiont.dbf")) {
    edition = Edition::kTop;
    table = "Versiont.dbf";
  } else if (framework::WindowsFileExists(folder + "Versionn.dbf")) {
    edition = Edition::kMiddle;
    table = "Versionn.dbf";
  }
  if (version_table != nullptr) *version_table = table;
  return edition;
}

int ReleaseOf(const Value& version, const Value& fecha) {
  if (!version.IsText() || !fecha.IsDate()) return 0;
  if (version.text().find("2011") == std::string::npos) return 0;
  for (int n = 1; n <= kReleaseCount; ++n) {
    if (fecha.date() == ReleaseDate(n)) return n;
  }
  return 0;
}

std::string PreviousRootOf(const Value& cpathact) {
  if (!cpathact.IsText()) return {};
  std::string folder(TrimBlanks(ToUpper(cpathact.text())));
  // Only the final EMP folder goes: a root that lies under a folder named EMP keeps it.
  for (std::string_view global : {std::string_view("\\EMP\\"), std::string_view("\\EMP")}) {
    if (folder.ends_with(global)) {
      folder.resize(folder.size() - global.size());
      break;
    }
  }
  return std::string(TrimBlanks(folder));
}

VersionRecord ReadVersionTable() {
  VersionRecord record;
  if (!framework::LNETUSE(GlobalFolder() + Run().version_table, false, 3, "Version")) {
    return record;
  }
  record.read = true;
  db::WorkArea* version = db::Areas().Current();
  version->GoTop();
  record.empty = version->Eof();
  record.version = ReadField(*version, "VERSION");
  record.fecha = ReadField(*version, "FECHA");
  for (int n = 1; n <= kReleaseCount; ++n) SetReleaseFlag(n, false);
  if (const int release = ReleaseOf(record.version, record.fecha); release != 0) {
    SetReleaseFlag(release, true);
  }
  Run().previous_root = PreviousRootOf(ReadField(*version, "CPATHACT"));
  // A data set a later release has stamped is never stamped down.
  const Value& fecha = record.fecha;
  Run().later_release = fecha.IsDate() && !fecha.date().empty() && fecha.date() > ReleaseDate(10);
  db::Areas().CloseCurrent();
  return record;
}

void MAIN(const Value& root) {
  CallFrame frame("MAIN");
  // 1. Runtime and table engine.
  Sets().codepage = "ESWIN";
  db::RegisterDriver("ADS");
  db::SetDefaultDriver("ADS");
  CallByName("ADSSETSERVERTYPE", {Value::Int(1)});
  CallByName("ADSSETFILETYPE", {Value::Int(2)});
  Sets().epoch = 1950;

  // 2. A clean run state.
  ResetRun();

  // 3. The edition, from which version table exists. The first use of the root is this path
  // expression: without a root it raises its argument error here, before anything is opened.
  const Value probe = Add(root, Value::Text("\\emp\\"));
  if (!probe.IsText()) return;
  const std::string data_root = root.text();
  // A root whose name no file path may hold would fail every open with "invalid name".
  if (const os::Result<std::string> global = os::ResolvePath(probe.text());
      !global.ok() && global.status().code() == os::OsError::kInvalidName) {
    EndWithoutUpdate(InvalidRootMessage(data_root));
    return;
  }
  std::string version_table;
  SetEdition(DetectEdition(data_root, &version_table));
  Run().version_table = version_table;

  // 4. Roots, edition flag, look, start-up procedure. ARRANQUE changes the current folder, so
  // the edition test above must come first and the root must be absolute.
  Run().previous_root.clear();
  Run().root = data_root;
  framework::LTOVARO(Value::Logical(Run().top));
  ui::LCLASSIC(Value::Logical(false));
  framework::ARRANQUE();
  framework::LTOVARO(Value::Logical(Run().top));

  // 5. Release flags and previous root. A version table that is there but cannot be read would
  // make the run take the data set for another release: nothing is done. Nor is anything done
  // for a version record that names no release this tool knows: there is nothing it knows how to
  // convert, and a stamp would say the data set had been brought to release 10.
  const VersionRecord record = ReadVersionTable();
  if (!record.read && framework::WindowsFileExists(GlobalFolder() + Run().version_table)) {
    EndWithoutUpdate(kUnreadableVersionTableMessage);
    return;
  }
  if (record.read && record.empty) {
    EndWithoutUpdate(kNoVersionRecordMessage);
    return;
  }
  if (record.read && !Run().later_release && ReleaseOf(record.version, record.fecha) == 0) {
    EndWithoutUpdate(UnknownReleaseMessage(record));
    return;
  }

  // 6. The company list, exclusive for the whole run.
  if (!framework::LNETUSE(GlobalFolder() + "Empresa.dbf", true, 2, kCompanyAlias)) {
    EndWithoutUpdate(kNoCompanyListMessage);
    return;
  }
  if (!db::Areas().SelectAlias(kCompanyAlias)) return;
  db::WorkArea* empresa = db::Areas().Current();
  if (const db::Status s = db::Reindex(*empresa); !s.ok()) {
    db::RaiseTableError(kGenWrite, s, empresa->driver(), "DBREINDEX");
  }
  empresa->GoTop();

  // 7-8. The progress dialog with the framework's dialog font and the two meters.
  ProgressDialogSpec spec;
  spec.font_name = framework::CFONTNAME();
  spec.font_width = framework::NFONTVSIZE();
  spec.font_height = framework::NFONTHSIZE();
  spec.first_meter = &FirstMeter();
  spec.second_meter = &SecondMeter();
  std::unique_ptr<ProgressDialog> dialog = CreateProgressDialog(spec);
  Run().dialog = dialog.get();

  // 9-10. The driver runs on the first paint; closing is refused until it is done.
  const std::string global = data_root + "\\emp\\";
  dialog->Activate([data_root, global] { ACTUALIZA(data_root, global); },
                   [] { return Run().done; });

  // 11.
  Run().dialog = nullptr;
  dialog.reset();
  if (const int area = db::Areas().AreaOf(kCompanyAlias); area != 0) db::Areas().Close(area);
}

}  // namespace xb::update
