/*
 * Holds the helpers the report-definition steps share and the table that makes those steps
 * callable by name. The helpers build paths under the data root's inf folder, compare text values,
 * search and append rows of an open StepTable, check that a whole table reads, and move the first
 * meter to a stage. RegisterReportStepFunctions maps each step's name to a wrapper that calls the
 * step and turns its result into a Value.
 */
#include "update/report_steps.h"

#include "framework/data/session.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "update/report_steps_internal.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

std::string InfFile(std::string_view name) {
  // E.g. a root of C:\data and the name Informes give C:\data\inf\Informes.
  return Run().root + "\\inf\\" + std::string(name);
}

bool TrimmedIs(const Value& value, std::string_view text) {
  return value.IsText() && Trimmed(value) == text;
}

bool BeginsWith(const Value& value, std::string_view prefix) {
  // A text shorter than the prefix does not match: for "AB" and prefix "ABC" the substring is
  // "AB", which differs from "ABC".
  return value.IsText() && std::string_view(value.text()).substr(0, prefix.size()) == prefix;
}

bool LocateRow(StepTable& table, const std::function<bool()>& match) {
  db::WorkArea& area = table.area();
  // Scans from the top and stops on the first row `match` accepts, leaving the area positioned
  // there; with no match the area ends at Eof.
  for (area.GoTop(); !area.Eof(); area.Skip(1)) {
    if (match()) return true;
  }
  return false;
}

bool AppendRow(StepTable& table, std::initializer_list<FieldValue> fields) {
  // When Append fails, no field is written.
  if (!table.area().Append()) return false;
  for (const auto& [name, value] : fields) table.Put(name, value);
  return true;
}

std::string TableFile(std::string_view file) {
  std::string path(TrimBlanks(file));
  // E.g. " Informes " becomes "Informes.dbf"; a name that already has an extension keeps it.
  if (os::ExtensionOf(path).empty()) path += ".dbf";
  return path;
}

bool WholeTableReadable(std::string_view file, std::string_view driver) {
  const std::string path = TableFile(file);
  // The error code is cleared first, so that a code left by an earlier open is not reported for
  // this one, and cleared again once a failure has been shown.
  framework::NERRORCODE(Value::Int(0));
  std::unique_ptr<db::DbfTable> table =
      db::OpenTableOrRaise(path, {.exclusive = false, .read_only = true}, driver, "APPEND");
  if (table == nullptr) {
    const Value code = framework::NERRORCODE();
    const std::string failed_file = framework::OpenErrorFile();
    framework::NERRORCODE(Value::Int(0));
    if (code.IsNumber() && code.num() != 0) {
      framework::ShowOpenError(path, static_cast<int>(code.num()), failed_file);
    }
    return false;
  }
  std::string record;
  // Every field of every record is decoded, not only read, so a damaged value raises its read
  // error as well as a damaged record does.
  for (uint32_t recno = 1; recno <= table->RecordCount(); ++recno) {
    db::Status status = table->ReadRecord(recno, record);
    if (!status.ok()) {
      db::RaiseTableError(kGenRead, status, driver, "APPEND");
      return false;
    }
    // With SET DELETED on, deleted records are skipped and their fields are not checked.
    if (Sets().deleted && db::DbfTable::IsDeleted(record)) continue;
    for (int i = 0; i < table->FieldCount(); ++i) {
      db::Result<Value> value = table->GetValue(i, record);
      if (!value.ok()) {
        db::RaiseTableError(kGenRead, value.status(), driver, "APPEND");
        return false;
      }
    }
  }
  return true;
}

void SetFirstMeterStage(int value) {
  UpdateMeter& meter = FirstMeter();
  // SetValue stays silent below 1% of the total or when nothing shown changes (total 1000, value
  // 2: 200 < 1000); Refresh then paints the stage anyway, without dispatching messages.
  if (!meter.SetValue(value)) meter.Refresh();
}

namespace {

std::string_view TextArg(const Args& args, size_t i) { return args[i].AsText(); }

// Steps that give no result return nil to the caller.
Value ActInformesMasterFn(Args) {
  ACTINFORMESMASTER();
  return {};
}
Value CopDbfInfFn(Args) {
  COPDBFINF();
  return {};
}
Value TcInfFn(Args) { return Value::Logical(TC_INF()); }
// The third argument from the caller is not passed on; key_fields keeps its empty default.
Value NCopiaFichFn(Args a) { return Value::Int(NCOPIAFICH(TextArg(a, 0), TextArg(a, 1))); }
Value DeleteTagsFn(Args) {
  DELETETAGS();
  return {};
}
Value ActualizaTextoPieFn(Args a) {
  ACTUALIZATEXTOPIE(TextArg(a, 0));
  return {};
}
Value ActInformesR02Fn(Args) {
  ACTINFORMESR02();
  return {};
}
Value ModInformesFn(Args) {
  MODINFORMES();
  return {};
}
Value ModInformesAmor1Fn(Args) {
  MODINFORMESAMOR1();
  return {};
}
Value ModInformesAmor2Fn(Args) {
  MODINFORMESAMOR2();
  return {};
}
Value ModInformesAmor3Fn(Args) {
  MODINFORMESAMOR3();
  return {};
}
Value ListModelo349Fn(Args) {
  LISTMODELO349R04();
  return {};
}
Value ListEmpresasFn(Args) {
  LISTEMPRESASR04();
  return {};
}
Value UpdateInformeEmpresasFn(Args) {
  UPDATEINFORMEEMPRESASTOVARO();
  return {};
}
Value ModLsIvaRepFn(Args) {
  MODLSIVAREP();
  return {};
}

}  // namespace

void RegisterReportStepFunctions(FunctionTable& table) {
  // Each step is registered under the name that callers use for it.
  table.Register("ACTINFORMESMASTER", ActInformesMasterFn);
  table.Register("COPDBFINF", CopDbfInfFn);
  table.Register("TC_INF", TcInfFn);
  table.Register("NCOPIAFICH", NCopiaFichFn);
  table.Register("DELETETAGS", DeleteTagsFn);
  table.Register("ACTUALIZATEXTOPIE", ActualizaTextoPieFn);
  table.Register("ACTINFORMESR02", ActInformesR02Fn);
  table.Register("MODINFORMES", ModInformesFn);
  table.Register("MODINFORMESAMOR1", ModInformesAmor1Fn);
  table.Register("MODINFORMESAMOR2", ModInformesAmor2Fn);
  table.Register("MODINFORMESAMOR3", ModInformesAmor3Fn);
  table.Register("LISTMODELO349R04", ListModelo349Fn);
  table.Register("LISTEMPRESASR04", ListEmpresasFn);
  table.Register("UPDATEINFORMEEMPRESASTOVARO", UpdateInformeEmpresasFn);
  table.Register("MODLSIVAREP", ModLsIvaRepFn);
}

}  // namespace xb::update
