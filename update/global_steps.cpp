// The global tables of the data root's EMP\ folder that the new release changes: the pre-printed
// forms of the old tax form 347 withdrawn, the company data table given the release's structure,
// and the configuration files erased.
#include "update/global_steps.h"

#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "platform/db/table_commands.h"
#include "platform/os/files.h"
#include "platform/xbase/function_table.h"
#include "update/company_tables.h"
#include "update/report_steps_internal.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

void ACTPREINMPRESO347_R04() {
  KeepSelectedArea keep;
  auto wdocum = StepTable::Open(Run().root + "\\Emp\\WDocum.dbf", /*exclusive=*/true, 1, "WDocum");
  if (wdocum == nullptr) return;
  db::WorkArea& area = wdocum->area();
  for (uint32_t recno : VisibleRecords(area)) {
    area.GoTo(recno);
    if (BeginsWith(wdocum->Get("CTIPO"), "47")) area.Delete();
  }
  wdocum->RebuildIndexes();
}

void MODDATAEMP() {
  KeepSelectedArea keep;
  const std::string template_file = Run().root + "\\tmp\\datempre.dbf";
  const std::string global_file = Run().root + "\\emp\\datempre.dbf";
  {
    auto datempre = StepTable::Open(template_file, /*exclusive=*/true, 3, "datempre");
    if (datempre == nullptr) return;
    db::WorkArea& area = datempre->area();
    // The template is copied over the global table afterwards: the global records must all
    // have come over first, or the table keeps its records and old structure.
    const bool has_global = framework::WindowsFileExists(global_file);
    const bool carried = (!has_global || WholeTableReadable(global_file, area.driver())) &&
                         area.Zap() && (!has_global || db::AppendFrom(area, global_file));
    if (!carried) {
      NoteSkippedWork();
      return;
    }
  }
  if (!CopyForStep(template_file, global_file)) return;
  MatchIndexFlagToIndexFile(global_file);
  auto datempre = StepTable::Open(global_file, /*exclusive=*/true, 3, "datempre");
  if (datempre == nullptr) return;
  datempre->RebuildIndexes();
}

bool BORRARCONFIGURACION(std::string_view root) {
  os::Result<std::vector<os::FoundFile>> found =
      os::FindFiles(std::string(root) + "\\emp\\CNF*.*");
  if (!found.ok()) return true;
  for (const os::FoundFile& file : found.value()) os::EraseFile(file.linux_path);
  return true;
}

bool BORRARCONFIGURACION347() { return BORRARCONFIGURACION(Run().root); }

namespace {

Value ActPreimpreso347Fn(Args) {
  ACTPREINMPRESO347_R04();
  return {};
}
Value ModDatEmpFn(Args) {
  MODDATAEMP();
  return {};
}
Value BorrarConfiguracionFn(Args a) {
  return Value::Logical(BORRARCONFIGURACION(a[0].AsText()));
}
Value BorrarConfiguracion347Fn(Args) { return Value::Logical(BORRARCONFIGURACION347()); }

}  // namespace

void RegisterGlobalStepFunctions(FunctionTable& table) {
  table.Register("ACTPREINMPRESO347_R04", ActPreimpreso347Fn);
  table.Register("MODDATAEMP", ModDatEmpFn);
  table.Register("BORRARCONFIGURACION", BorrarConfiguracionFn);
  table.Register("BORRARCONFIGURACION347", BorrarConfiguracion347Fn);
}

}  // namespace xb::update
