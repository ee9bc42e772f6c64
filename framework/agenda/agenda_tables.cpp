#include "framework/agenda/agenda_tables.h"

#include <utility>

#include "framework/data/record_arrays.h"
#include "framework/data/session.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/users/users_files.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"

namespace xb::framework {
namespace {

// One tag: its name and its key expression text.
struct TagSpec {
  const char* tag;
  const char* key;
};

// The tags a table gets when it is first created and when the reindex builds them (the texts
// differ in their blanks only, and give the same keys).
struct AgendaTableSpec {
  std::string_view name;
  std::vector<db::FieldSpec> (*structure)();
  std::vector<TagSpec> created_tags;
  std::vector<TagSpec> reindex_tags;
};

const std::vector<AgendaTableSpec>& AgendaTables() {
  static const std::vector<AgendaTableSpec> tables = {
      {kAgendaTable,
       AgendaStructure,
       {{"Agenda", "Upper(cApellidos )"}, {"AgeCla", "cClave"}, {"AgePos", "cCodPostal"}},
       {{"Agenda", "Upper( cApellidos )"}, {"AgeCla", "cClave"}, {"AgePos", "cCodPostal "}}},
      {kFormatHeaders, FmtAge1Structure, {{"FmtAge1", "nCodFmt"}}, {{"FmtAge1", "nCodFmt"}}},
      {kFormatLines, FmtAge2Structure, {{"FmtAge2", "nCodFmt"}}, {{"FmtAge2", "nCodFmt"}}},
      {kFormatLayouts, FmtAge3Structure, {{"FmtAge3", "nCodFmt"}}, {{"FmtAge3", "nCodFmt"}}},
  };
  return tables;
}

using SeedRow = std::vector<std::pair<const char*, Value>>;

Value Tenths(double millimetres) { return Value::Num(millimetres, 5, 1); }

// The rows a new table starts with: format 1 in the label-format tables, nothing in Agenda.
std::vector<SeedRow> SeedRowsOf(std::string_view table) {
  if (table == kFormatHeaders) {
    return {{{"nCodFmt", Value::Int(1)},
             {"cNombFmt", Value::Text("Formato Etiquetas 1")},
             {"cTipoLetra", Value::Text("1")}}};
  }
  if (table == kFormatLines) {
    std::vector<SeedRow> rows;
    for (const char* line : {"NOMBRE CLIENTE: <NOMBRE> ", "DOMICILIO CLIENTE: <DOMICILIO>",
                             "CODIGO POSTAL: <POSTAL> ", "", "", ""}) {
      rows.push_back({{"nCodFmt", Value::Int(1)}, {"cLinea", Value::Text(line)}});
    }
    return rows;
  }
  if (table == kFormatLayouts) {
    return {{{"nCodFmt", Value::Int(1)},
             {"nFilaIni", Tenths(10.0)},
             {"nColIni", Tenths(10.0)},
             {"nFilaMas", Tenths(3.0)},
             {"nColMas", Tenths(3.0)},
             {"nLabelRow", Value::Int(2)},
             {"nRowsPage", Value::Int(4)},
             {"nAlto", Tenths(50.0)},
             {"nAncho", Tenths(100.0)},
             {"nInter", Tenths(6.0)},
             {"nAltura", Tenths(304.8)}}};
  }
  return {};
}

// Creates the missing table `spec` with its seed rows, under a name of its own that becomes the
// table's only once every row is written: a folder never holds a label table without its format.
void CreateAgendaTable(const AgendaTableSpec& spec) {
  const std::string table = AgendaTableFile(spec.name);
  // An index left from an earlier table would describe other rows.
  EraseStartFile(IndexFileOf(table));
  const std::string making = StartFile(std::string(spec.name) + ".new");
  EraseStartFile(making);
  if (!db::Areas().Create(making, spec.structure())) return;
  const std::vector<SeedRow> rows = SeedRowsOf(spec.name);
  bool written = false;
  if (LNETUSE(making, /*exclusive=*/true, 0, "MAKINGAGENDA")) {
    db::WorkArea& area = *db::Areas().Current();
    written = true;
    for (const SeedRow& row : rows) {
      if (!area.Append()) {
        written = false;
        break;
      }
      for (const auto& [field, value] : row) PutNamed(area, field, value);
    }
    area.Commit();
    written = written && area.RecCount() == rows.size();
    db::Areas().CloseCurrent();
  }
  const os::Result<std::string> from = os::ResolvePath(making);
  const os::Result<std::string> to = os::ResolvePath(table);
  if (!written || !from.ok() || !to.ok() || !os::MoveFile(*from, *to).ok()) {
    EraseStartFile(making);
  }
}

// Opens `table` exclusive under `alias` in a new area, without its structural index whatever
// state that index is in (missing, damaged or sound): it is what the caller builds anew. Fails,
// after LNETUSE's message, when the table cannot be had exclusive.
bool OpenWithoutItsIndex(const std::string& table, std::string_view alias) {
  // Only the open itself runs without the index opener: the message box below runs a modal
  // loop in which other tables may open.
  db::SetProductionIndexOpener(nullptr);
  const bool opened = _DBUSEAREA(/*new_area=*/true, table, alias, /*shared=*/false,
                                 /*read_only=*/false) &&
                      !NetErr();
  db::InstallIndexEngine();
  if (opened) return true;
  const Value code = NERRORCODE();
  ShowOpenError(table, code.IsNumber() ? static_cast<int>(code.num()) : 0, OpenErrorFile());
  NERRORCODE(Value::Int(0));
  return false;
}

// Builds the index of `table` anew from `tags`, packing it first when `pack`: the table is held
// exclusive before its old index file goes, so a table that another program holds keeps both its
// index and its data. The header stops announcing the index (on the disk) before the file goes,
// so a stop in between leaves a table that opens and gets its tags at the next CREAAGENDA.
void RebuildIndex(const std::string& table, std::string_view alias,
                  const std::vector<TagSpec>& tags, bool pack) {
  if (!OpenWithoutItsIndex(table, alias)) return;
  db::WorkArea& area = *db::Areas().Current();
  const std::string index = IndexFileOf(table);
  const os::Result<std::string> index_path = os::ResolvePath(index);
  if (WindowsFileExists(index)) {
    const bool cleared = area.table().SetProductionIndex(false).ok() && area.table().Flush().ok();
    // An index file that stays (held alone by another program) would keep its old tags beside the
    // new ones: the table keeps it, announced again, and the state it had.
    if (!cleared || !index_path.ok() || !os::EraseFile(index_path.value()).ok()) {
      if (cleared) area.table().SetProductionIndex(true);
      db::Areas().CloseCurrent();
      return;
    }
  }
  if (pack) area.Pack();
  for (const TagSpec& spec : tags) LIB_INDEXDATA(spec.tag, spec.key);
  db::Areas().CloseCurrent();
}

Value CreaAgendaFn(Args) {
  CREAAGENDA();
  return {};
}
Value NtxAgendaFn(Args) {
  NTXAGENDA();
  return {};
}

}  // namespace

std::vector<db::FieldSpec> AgendaStructure() {
  return {{"cApellidos", 'C', 35, 0}, {"cNif", 'C', 15, 0},       {"cDomicilio", 'C', 35, 0},
          {"cPoblacion", 'C', 30, 0}, {"cProvincia", 'C', 30, 0}, {"cCodPostal", 'C', 5, 0},
          {"cTelefono1", 'C', 12, 0}, {"cTelefono2", 'C', 12, 0}, {"cFax", 'C', 12, 0},
          {"cClave", 'C', 5, 0},      {"cObserva", 'C', 50, 0},   {"cSubCta", 'C', 12, 0},
          {"Email", 'C', 50, 0},      {"lSelect", 'L', 1, 0}};
}

std::vector<db::FieldSpec> FmtAge1Structure() {
  return {{"nCodFmt", 'N', 2, 0}, {"cNombFmt", 'C', kFormatNameWidth, 0}, {"cTipoLetra", 'C', 1, 0}};
}

std::vector<db::FieldSpec> FmtAge2Structure() {
  return {{"nCodFmt", 'N', 2, 0}, {"cLinea", 'C', kFormatLineWidth, 0}};
}

std::vector<db::FieldSpec> FmtAge3Structure() {
  return {{"nCodFmt", 'N', 2, 0},   {"nFilaIni", 'N', 5, 1}, {"nColIni", 'N', 5, 1},
          {"nFilaMas", 'N', 5, 1},  {"nColMas", 'N', 5, 1},  {"nLabelRow", 'N', 2, 0},
          {"nRowsPage", 'N', 2, 0}, {"nAlto", 'N', 5, 1},    {"nAncho", 'N', 5, 1},
          {"nInter", 'N', 5, 1},    {"nAltura", 'N', 5, 1}};
}

std::string AgendaTableFile(std::string_view name) { return StartFile(std::string(name) + ".dbf"); }

void CREAAGENDA() {
  for (const AgendaTableSpec& spec : AgendaTables()) {
    if (!WindowsFileExists(AgendaTableFile(spec.name))) CreateAgendaTable(spec);
  }
  // Every table without its index file gets its tags again (a new table among them), whichever
  // of the four lost it.
  for (const AgendaTableSpec& spec : AgendaTables()) {
    const std::string table = AgendaTableFile(spec.name);
    if (WindowsFileExists(table) && !HasIndexFile(table)) {
      RebuildIndex(table, spec.name, spec.created_tags, /*pack=*/false);
    }
  }
}

void NTXAGENDA() {
  for (const AgendaTableSpec& spec : AgendaTables()) {
    const std::string table = StartFile(std::string(spec.name) + ".Dbf");
    if (WindowsFileExists(table)) RebuildIndex(table, spec.name, spec.reindex_tags, /*pack=*/true);
  }
}

void RegisterAgendaTableFunctions(FunctionTable& table) {
  table.Register("CREAAGENDA", CreaAgendaFn);
  table.Register("NTXAGENDA", NtxAgendaFn);
}

}  // namespace xb::framework
