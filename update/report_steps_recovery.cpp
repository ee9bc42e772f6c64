// The previous installation's report definitions brought back. A new release's installation may
// replace the report definitions in INF\ by the release's master copy, losing the listings the
// user designed. ACTINFORMESMASTER notices it (the installed column table is record for record
// the release's template TMP\columnas.dbf) and then brings back the old definitions from the
// previous data root: the plain tables wholesale, the header and footer lines merged by code.
// The first meter shows the three stages (decision, tables, renames).
#include <array>
#include <set>
#include <string>
#include <string_view>

#include "framework/data/locks.h"
#include "framework/data/record_arrays.h"
#include "framework/data/session.h"
#include "framework/data/table_open.h"
#include "platform/db/dbf_table.h"
#include "platform/db/table_commands.h"
#include "platform/os/paths.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "update/report_steps.h"
#include "update/report_steps_internal.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

namespace {

// The tables brought back whole, in this order; the column table comes back last of all (see
// COPDBFINF).
constexpr std::array<std::string_view, 8> kRestoredTables = {
    "Informes.dbf", "Condicio.dbf", "Recol.dbf", "Cnfcolum.dbf",
    "Inicial.dbf",  "Categor.dbf",  "Fonts.dbf", "SubCat.dbf",
};

// The column fields compared between the release's template and the installed table.
constexpr std::array<std::string_view, 28> kComparedColumnFields = {
    "INFORME",  "IDCOL",    "TIPOCOL",  "TITULO",   "DATOS",      "ANCHO",    "NUMDECIMAL",
    "ALINEACION", "TOTAL",  "PICTURE",  "MASCARA",  "CAMPO",      "TIPO",     "LONGITUD",
    "DECIMAL",  "CODEXPR",  "PARAMETRO", "CAMPOREL", "LINEA",     "PINICIAL", "FUNDATOS",
    "DESCRIPC", "ANCHOMAX", "IMPRIMIR", "DIVISA",   "FUNCTIT",    "VISIBLE",  "INIGRUPO",
};

constexpr std::string_view kRecoveryCaption = "Recuperando Informes de versión anterior "_w;
constexpr std::string_view kOldInvoiceListing = "Listado de Facturas Emitidas";
constexpr std::string_view kNewInvoiceListing = "Listado de Facturas Expedidas";

// One field's part of a row key: texts without trailing blanks, numbers by value.
std::string KeyPart(const Value& value) {
  std::string part;
  if (value.IsText()) {
    part = TrimTrailingBlanks(value.text());
  } else if (value.IsNumber()) {
    part = std::to_string(value.num());
  }
  return part + '\x01';
}

// The keys (`key_fields`) of the visible rows of the table `file`. False when it cannot be read.
bool SourceKeys(const std::string& file, const std::vector<std::string_view>& key_fields,
                std::set<std::string>* keys) {
  os::Result<std::string> path = os::ResolvePath(file);
  if (!path.ok()) return false;
  auto table = db::DbfTable::Open(path.value(), {.exclusive = false, .read_only = true});
  if (!table.ok()) return false;
  std::vector<int> fields;
  for (std::string_view name : key_fields) fields.push_back(table.value()->FieldIndex(name));
  std::string record;
  for (uint32_t recno = 1; recno <= table.value()->RecordCount(); ++recno) {
    if (!table.value()->ReadRecord(recno, record).ok()) return false;
    if (db::DbfTable::IsDeleted(record)) continue;
    std::string key;
    for (const int field : fields) {
      if (field < 0) {
        key += KeyPart(Value());
        continue;
      }
      db::Result<Value> value = table.value()->GetValue(field, record);
      if (!value.ok()) return false;
      key += KeyPart(value.value());
    }
    keys->insert(std::move(key));
  }
  return true;
}

// Whether two Windows paths name one existing file: a previous data root that is the data root
// itself has nothing to give back, and copying a table onto itself would empty it.
bool SameFile(std::string_view a, std::string_view b) {
  os::Result<std::string> pa = os::ResolvePath(TableFile(a));
  os::Result<std::string> pb = os::ResolvePath(TableFile(b));
  return pa.ok() && pb.ok() && pa.value() == pb.value();
}

bool SameCode(const Value& a, const Value& b) { return a.IsText() && TrimmedIs(b, Trimmed(a)); }

// Moves `table` to its first live record among the first `own` records (those it had before
// the merge began) whose COD is `code`.
bool LocateOwnCode(StepTable& table, uint32_t own, const Value& code) {
  return LocateRow(table, [&] {
    db::WorkArea& area = table.area();
    return area.RecNo() <= own && !area.Deleted() && SameCode(table.Get("COD"), code);
  });
}

// Appends a copy of the current record of `old` (field by position) to `fresh`.
void AppendCopy(StepTable& fresh, StepTable& old) {
  const std::string old_alias = old.area().alias();
  if (!fresh.area().Append()) return;
  framework::RECCOPY(old_alias);
}

// The header and footer merges: `file` of the previous installation merged into the data
// root's by `merge` when both open; the new table is then packed and reindexed whenever it
// opened. Only the new table's own lines are ever replaced, so old lines brought over never
// replace one another.
template <typename Merge>
void MergeByCode(std::string_view file, std::string_view new_alias, std::string_view old_alias,
                 Merge merge) {
  const std::string old_file = Run().previous_root + "\\Inf\\" + std::string(file);
  const std::string new_file = Run().root + "\\Inf\\" + std::string(file);
  if (!framework::WindowsFileExists(old_file) || SameFile(old_file, new_file)) return;
  auto fresh = StepTable::Open(new_file, /*exclusive=*/true, 1, new_alias);
  auto old = StepTable::Open(old_file, /*exclusive=*/true, 1, old_alias);
  if (fresh != nullptr && old != nullptr) {
    fresh->area().SetOrder(0);
    DELETETAGS();
    merge(*fresh, *old, fresh->area().RecCount());
  }
  old.reset();
  if (fresh == nullptr) return;
  fresh->area().Pack();
  fresh->RebuildIndexes();
}

// Each old header replaces the first of the new table's own headers with its code.
void MergeHeaders(StepTable& fresh, StepTable& old, uint32_t own) {
  for (uint32_t recno : VisibleRecords(old.area())) {
    old.area().GoTo(recno);
    const Value code = old.Get("COD");
    if (LocateOwnCode(fresh, own, code)) fresh.area().Delete();
    AppendCopy(fresh, old);
  }
}

// Each group of old footer lines with one code replaces all of the new table's own lines with
// that code; the lines brought over name the company as it is called now.
void MergeFooters(StepTable& fresh, StepTable& old, uint32_t own) {
  const std::vector<uint32_t> records = VisibleRecords(old.area());
  size_t next = 0;
  while (next < records.size()) {
    old.area().GoTo(records[next]);
    const Value code = old.Get("COD");
    while (LocateOwnCode(fresh, own, code)) fresh.area().Delete();
    do {
      AppendCopy(fresh, old);
      ACTUALIZATEXTOPIE(fresh.area().alias());
      ++next;
      if (next == records.size()) break;
      old.area().GoTo(records[next]);
    } while (SameCode(old.Get("COD"), code));
  }
}

// Whether the installed report definitions are the release's master copy (or cannot be told
// apart from it), so that the previous installation's should be brought back.
bool DefinitionsReplacedByRelease() {
  const std::string& previous = Run().previous_root;
  if (previous.empty() || !framework::WindowsFileExists(previous + "\\inf\\campos.dbf")) {
    return false;
  }
  auto release = StepTable::Open(Run().root + "\\tmp\\columnas.dbf", /*exclusive=*/true, 3,
                                 "InfTmp");
  if (release == nullptr) return true;
  auto installed = StepTable::Open(InfFile("columnas.dbf"), /*exclusive=*/true, 3, "InfMaster");
  if (installed == nullptr) return true;

  UpdateMeter& meter = FirstMeter();
  meter.SetTotal(3);
  meter.SetCaption(kRecoveryCaption);
  SetFirstMeterStage(0);

  const size_t count = VisibleRecords(release->area()).size();
  if (count != VisibleRecords(installed->area()).size()) return true;
  for (uint32_t recno = 1; recno <= count; ++recno) {
    release->area().GoTo(recno);
    installed->area().GoTo(recno);
    for (std::string_view field : kComparedColumnFields) {
      if (!ExactEqual(release->Get(field), installed->Get(field))) return false;
    }
  }
  return true;
}

// A table of TC_INF, opened shared with the runtime's open: no message when it does not open.
class SharedTable {
 public:
  SharedTable(std::string_view file, std::string_view alias) {
    if (!framework::WindowsFileExists(file)) return;
    framework::NERRORCODE(Value::Int(0));
    if (framework::_DBUSEAREA(/*new_area=*/true, file, alias, /*shared=*/true,
                              /*read_only=*/false)) {
      number_ = db::Areas().current();
    } else {
      NoteSkippedWork();  // its corrections wait for the next run
    }
    framework::NERRORCODE(Value::Int(0));
  }
  ~SharedTable() {
    if (number_ != 0 && db::Areas().At(number_) != nullptr) db::Areas().Close(number_);
  }
  SharedTable(const SharedTable&) = delete;
  SharedTable& operator=(const SharedTable&) = delete;

  bool open() const { return number_ != 0; }
  db::WorkArea& area() {
    db::Areas().Select(number_);
    return *db::Areas().At(number_);
  }
  Value Get(std::string_view field) {
    area();
    return framework::UGETCAMPO(Value::Text(field));
  }
  void Put(std::string_view field, std::string_view text) {
    area();
    framework::UPUTCAMPO(Value::Text(field), Value::Text(text));
  }

 private:
  int number_ = 0;
};

// Calls `change` on the current record of `table` under its record lock; a record that stays
// locked keeps its values (LNETRECLOCK has told the user).
template <typename Change>
void ChangeLocked(SharedTable& table, Change change) {
  table.area();
  if (!framework::LNETRECLOCK()) {
    NoteSkippedWork();
    return;
  }
  change();
  table.area().Unlock();
}

// The key of a report (Informes), a column (Columnas) and a start row (Inicial): the rows that
// the new release adds and the previous installation lacks are kept by these keys.
std::vector<std::string_view> KeyFieldsOf(std::string_view name) {
  if (name == "Informes.dbf" || name == "Inicial.dbf") return {"INFORME"};
  if (name == "Columnas.dbf") return {"INFORME", "IDCOL", "TIPOCOL"};
  return {};
}

// One definition table brought back from the previous installation, its indexes rebuilt.
void RestoreDefinitionTable(std::string_view name) {
  const std::string target(TrimBlanks(Run().root + "\\INF\\" + std::string(name)));
  NCOPIAFICH(std::string(TrimBlanks(Run().previous_root + "\\INF\\" + std::string(name))), target,
             KeyFieldsOf(name));
  auto inf = StepTable::Open(target, /*exclusive=*/true, 3, "inf");
  if (inf != nullptr) inf->RebuildIndexes();
}

// Every definition but the column table back, and the header and footer lines merged; the first
// meter goes to 1, then 2.
void RestoreDefinitionsButColumns() {
  SetFirstMeterStage(1);
  for (std::string_view name : kRestoredTables) RestoreDefinitionTable(name);
  MergeByCode("Cabeh.dbf", "CabehNew", "CabehAnt", MergeHeaders);
  MergeByCode("Cabed.dbf", "CabedNew", "CabedAnt", MergeFooters);
  SetFirstMeterStage(2);
}

}  // namespace

void ACTINFORMESMASTER() {
  KeepSelectedArea keep;
  if (!DefinitionsReplacedByRelease()) return;
  // The installed column table still being the release's is what makes the next run bring the
  // definitions back. It is replaced last, after the corrections of TC_INF too, so that a run
  // stopped anywhere before is finished whole by the next one: copying, merging and correcting
  // again give the same tables.
  const int skipped_before = Run().skipped_work;
  RestoreDefinitionsButColumns();
  TC_INF();
  // A table that could not be brought back (held, read-only, locked, unreadable) waits for the
  // next run, which finds the column table still the release's only if it is left so; and the
  // column table comes back only once all the rest is on the disk, so that no crash leaves it
  // back without them.
  if (Run().skipped_work != skipped_before || !ChangesOnDisk()) return;
  RestoreDefinitionTable("Columnas.dbf");
}

void COPDBFINF() {
  KeepSelectedArea keep;
  RestoreDefinitionsButColumns();
  RestoreDefinitionTable("Columnas.dbf");
}

int NCOPIAFICH(std::string_view source, std::string_view target,
               const std::vector<std::string_view>& key_fields) {
  KeepSelectedArea keep;
  auto destin = StepTable::Open(std::string(TrimBlanks(target)), /*exclusive=*/true, 1, "Destin");
  if (destin == nullptr) return 0;
  const std::string source_file = TableFile(source);
  if (!framework::WindowsFileExists(source_file) || SameFile(source_file, target)) return 0;
  db::WorkArea& area = destin->area();
  if (!WholeTableReadable(source_file, area.driver())) {
    NoteSkippedWork();
    return 0;
  }
  if (key_fields.empty()) {
    if (!area.Zap() || !db::AppendFrom(area, source_file)) NoteSkippedWork();
    return 0;
  }
  std::set<std::string> source_keys;
  if (!SourceKeys(source_file, key_fields, &source_keys)) {
    NoteSkippedWork();
    return 0;
  }
  const uint32_t own = area.RecCount();
  if (!db::AppendFrom(area, source_file)) {
    NoteSkippedWork();
    return 0;
  }
  for (uint32_t recno = 1; recno <= own; ++recno) {
    area.GoTo(recno);
    if (area.Deleted()) continue;
    std::string key;
    for (std::string_view field : key_fields) key += KeyPart(destin->Get(field));
    if (source_keys.count(key) != 0) area.Delete();
  }
  if (!area.Pack()) NoteSkippedWork();
  return 0;
}

void DELETETAGS() {}

void ACTUALIZATEXTOPIE(std::string_view alias) {
  KeepSelectedArea keep;
  if (!db::Areas().SelectAlias(alias)) return;
  const Value texto = framework::UGETCAMPO(Value::Text("TEXTO"));
  if (TrimmedIs(texto, "Ledgora. Grupo QZ") || TrimmedIs(texto, "Ledgora. QZ Grupo Talvane")) {
    framework::UPUTCAMPO(Value::Text("TEXTO"), Value::Text("Talvane QZ Ledgora"));
  }
}

bool TC_INF() {
  KeepSelectedArea keep;
  SetFirstMeterStage(3);
  const std::string& root = Run().root;
  {
    SharedTable informes(root + "\\Inf\\Informes.dbf", "Informes");
    if (informes.open()) {
      for (uint32_t recno : VisibleRecords(informes.area())) {
        informes.area().GoTo(recno);
        if (!TrimmedIs(informes.Get("DESCRIPC"), kOldInvoiceListing)) continue;
        ChangeLocked(informes, [&] {
          informes.Put("DESCRIPC", kNewInvoiceListing);
          informes.Put("TITULO", kNewInvoiceListing);
        });
      }
    }
  }
  {
    SharedTable inicial(root + "\\Inf\\Inicial.dbf", "Inicial");
    if (inicial.open()) {
      for (uint32_t recno : VisibleRecords(inicial.area())) {
        inicial.area().GoTo(recno);
        if (TrimmedIs(inicial.Get("DESCRIPC"), kOldInvoiceListing)) {
          ChangeLocked(inicial, [&] { inicial.Put("DESCRIPC", kNewInvoiceListing); });
        }
        if (TrimmedIs(inicial.Get("INFORME"), "LSTSUBCTA1") &&
            !BeginsWith(inicial.Get("FUNCION"), "GSubCta1")) {
          ChangeLocked(inicial, [&] {
            inicial.Put("FUNCION", "GSubCta1");
            inicial.Put("DESCRIPC", "");
          });
        }
      }
    }
  }
  SetFirstMeterStage(3);
  return true;
}

}  // namespace xb::update
