#include "update/driver.h"

#include <string>

#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/call_stack.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "update/company_tables.h"
#include "update/entry.h"
#include "update/progress_dialog.h"
#include "update/run_state.h"

namespace xb::update {
namespace {

// The global babeltra copy brings only the table: the company's own index file still describes
// the records it replaced, so its tags are rebuilt from the copied records at once. A company
// without an index file keeps none; a table that cannot be opened has had LNETUSE's message.
void RebuildCopiedBabeltraIndex(const std::string& dbf_file) {
  MatchIndexFlagToIndexFile(dbf_file);
  if (!framework::WindowsFileExists(framework::IndexFileOf(dbf_file))) return;
  const KeepSelectedArea keep;
  if (auto babeltra = StepTable::Open(dbf_file, /*exclusive=*/true, 3, "Babeltra")) {
    babeltra->RebuildIndexes();
  }
}

int NeedField(db::WorkArea& area, std::string_view name) {
  const int index = area.FieldIndex(name);
  if (index < 0) db::RaiseBaseError(kGenNoVar, 1003, "Variable does not exist", name);
  return index;
}

// The company list, selected. Raises "Alias does not exist" when a step has closed it.
db::WorkArea* CompanyList() {
  if (!db::Areas().SelectAlias(kCompanyAlias)) return nullptr;
  return db::Areas().Current();
}

// FERASE: a missing file (or one that cannot be erased) is not reported.
void EraseQuietly(const std::string& windows_path) {
  auto path = os::ResolvePath(windows_path);
  if (path.ok()) (void)os::EraseFile(path.value());
}

Value Text(std::string_view s) { return Value::Text(s); }

constexpr std::string_view kIncompleteRunMessage =
    "No se han podido actualizar todas las tablas: la versión de los datos no se ha marcado "
    "como actualizada.\n\rCierre los programas que las usan y vuelva a ejecutar la "
    "actualización."_w;

void StampVersionTable(const std::string& root) {
  if (!framework::LNETUSE(root + "\\emp\\" + Run().version_table, false, 3, "Version")) return;
  db::WorkArea* version = db::Areas().Current();
  version->GoTop();
  // The tool expects the data set to itself: no record lock is taken for the stamp.
  WriteField(*version, "FECHA", Value::FromDate(ReleaseDate(10)));
  WriteField(*version, "RELEASE", Text("10"));
  db::Areas().CloseCurrent();
}

Value ActualizaFn(Args args) {
  const Value global = args[1];
  if (!args[0].IsText()) {
    // The first path expression of the driver fails as the runtime's "+" does.
    Add(args[0], Text("\\emp\\"));
    return Value();
  }
  ACTUALIZA(args[0].text(), global.AsText());
  return Value();
}

}  // namespace

Value CallByName(std::string_view name, std::vector<Value> args) {
  const FunctionInfo* function = Functions().Find(name);
  if (function == nullptr) {
    db::RaiseBaseError(kGenNoFunc, 1001, "Undefined function", name);
    return Value();
  }
  return function->fn(Args(args));
}

Value ReadField(db::WorkArea& area, std::string_view name) {
  const int index = NeedField(area, name);
  return index < 0 ? Value() : area.GetField(index);
}

bool WriteField(db::WorkArea& area, std::string_view name, const Value& value) {
  const int index = NeedField(area, name);
  return index >= 0 && area.PutField(index, value);
}

void ACTUALIZA(std::string_view root_view, std::string_view) {
  CallFrame frame("ACTUALIZA");
  const std::string root(root_view);
  const RunState& run = Run();
  const bool k = run.basic;
  const bool e = run.top;
  const bool r02 = LVERSIONES_ANTERIORES_2011_R02();
  const bool r03 = LVERSIONES_ANTERIORES_2011_R03();
  const bool r04 = LVERSIONES_ANTERIORES_2011_R04();
  const bool r06 = LVERSIONES_ANTERIORES_2011_R06();
  const bool r09 = LVERSIONES_ANTERIORES_2011_R09();
  const bool r3 = ReleaseFlag(3), r4 = ReleaseFlag(4), r5 = ReleaseFlag(5);
  const Value alias = Text(kCompanyAlias);
  const Value root_value = Text(root);
  UpdateMeter& meter = FirstMeter();

  // 1.
  db::WorkArea* empresa = CompanyList();
  if (empresa == nullptr) return;
  meter.SetTotal(empresa->RecCount());

  // 2.
  if (k && r04) CallByName("KUDREL_INTEGRACION_TASA_CONVER_A_CERO", {alias});

  // 3.
  int64_t counter = 0;
  empresa = CompanyList();
  if (empresa == nullptr) return;
  for (empresa->GoTop(); !empresa->Eof();) {
    const Value cod = ReadField(*empresa, "COD");
    const Value caption = Add(Text("Actualizando empresa  "), cod);
    meter.SetCaption(caption.AsText());
    meter.SetValue(++counter);
    meter.Refresh();

    const std::string code = cod.IsText() ? cod.text() : std::string();
    const Value company_folder = Text(root + "\\emp" + code + "\\");
    if (k && r04) {
      const Value plan = ReadField(*empresa, "PLAN");
      CallByName("KUDREL_INTEGRACION_CTAS_ESPECIALES", {root_value, company_folder, plan});
      CallByName("KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL", {root_value, company_folder});
      CallByName("KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL", {root_value, company_folder});
    }
    const std::string company_babeltra = root + "\\Emp" + code + "\\babeltra.dbf";
    CallByName("QZCOPYFILE", {Text(root + "\\emp\\babeltra.dbf"), Text(company_babeltra)});
    RebuildCopiedBabeltraIndex(company_babeltra);
    if (e && r02) CallByName("ACTM303_M390", {root_value, alias});
    if (!k) {
      if (r03) CallByName("ACTVENCIMIENTOSR02", {alias});
      if (r03) CallByName("ACTDIARIOR03", {alias});
      if (r3 || r4 || r5) {
        CallByName("ACTDIARIOR04", {alias});
        if (r3 && !r4 && !r5) CallByName("ACTVENCIMIENTOS", {alias});
      }
      if (r06) {
        CallByName("ACTHISTORICOBABEL", {root_value, alias});
        CallByName("BORRAPERIODICOSERROR", {root_value, alias});
        CallByName("ACTUALIZAPERIODICOS", {root_value, alias});
      }
    }
    if (!framework::LKUDREL().AsLogical(false) && r09) {
      CallByName("MODBABELTRA", {root_value, alias});
    }
    empresa = CompanyList();
    if (empresa == nullptr) return;
    empresa->Skip(1);
  }

  // 4.
  if (!k) {
    if (r02) CallByName("ACTINFORMESMASTER", {});
    if (r03) {
      CallByName("ACTINFORMESR02", {});
      CallByName("BORRARCONFIGURACION", {root_value});
    }
    if (r04) CallByName("MODINFORMES", {});
    if (r06) {
      CallByName("MODINFORMESAMOR1", {});
      CallByName("MODINFORMESAMOR2", {});
      CallByName("MODINFORMESAMOR3", {});
    }
  }

  // 5.
  if (r04) {
    CallByName("ACTPREINMPRESO347_R04", {});
    CallByName("LISTMODELO349R04", {});
    CallByName("LISTEMPRESASR04", {});
  }
  if (r06) CallByName("MODDATAEMP", {});
  if (r09) CallByName("MODLSIVAREP", {});

  // 6. A step that could not open one of its tables skipped that work, and nothing runs a step
  // again once the data set says release 10: the stamp waits for a run that opened everything.
  if (Run().unopened_tables == 0) {
    StampVersionTable(root);
  } else {
    framework::MSGALERT(kIncompleteRunMessage, "Atención"_w);
    SetErrorLevel(kIncompleteRunExitCode);
  }
  if (db::Areas().AreaOf(kCompanyAlias) != 0) db::Areas().SelectAlias(kCompanyAlias);

  // 7.
  EraseQuietly(root + "\\tmp\\columnas.dbf");
  EraseQuietly(root + "\\tmp\\columnas.cdx");
  if (!k) EraseQuietly(root + "\\tmp\\venci.dbf");

  // 8. The run's total is the meter's: the report recovery may have replaced it by 3.
  meter.SetValue(meter.total());
  meter.Refresh();

  // 9.
  Run().done = true;
  if (Run().dialog != nullptr) Run().dialog->End();
}

void RegisterDriverFunctions(FunctionTable& table) { table.Register("ACTUALIZA", ActualizaFn); }

}  // namespace xb::update
