#include "update/driver.h"

#include <string>

#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "framework/data/system_functions.h"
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

Value Text(std::string_view s) { return Value::Text(s); }

constexpr std::string_view kIncompleteRunMessage =
    "No se han podido actualizar todas las tablas: la versión de los datos no se ha marcado "
    "como actualizada.\n\rCierre los programas que las usan y vuelva a ejecutar la "
    "actualización."_w;
constexpr std::string_view kUnstampedMessage =
    "No se ha podido marcar la versión de los datos como actualizada.\n\rVuelva a ejecutar la "
    "actualización cuando la tabla de versión esté disponible."_w;
constexpr std::string_view kEmptyVersionTableMessage =
    "La tabla de versión no tiene ningún registro: la versión de los datos no se ha marcado "
    "como actualizada.\n\rRevise la instalación y vuelva a ejecutar la actualización."_w;

// The stamp: FECHA 01-08-11 and RELEASE "10" in the first record of the version table, written
// under that record's lock so that a program reading the table never sees half of it. A data
// set at a later release keeps its stamp. Returns whether the data set is stamped; otherwise the
// user has been told why.
bool StampVersionTable(const std::string& root) {
  if (Run().later_release) return true;
  if (!framework::LNETUSE(root + "\\emp\\" + Run().version_table, false, 3, "Version")) {
    framework::MSGALERT(kUnstampedMessage, "Atención"_w);
    return false;
  }
  db::WorkArea* version = db::Areas().Current();
  version->GoTop();
  if (version->Eof()) {
    db::Areas().CloseCurrent();
    framework::MSGALERT(kEmptyVersionTableMessage, "Atención"_w);
    return false;
  }
  if (!framework::LNETRECLOCK()) {
    db::Areas().CloseCurrent();
    framework::MSGALERT(kUnstampedMessage, "Atención"_w);
    return false;
  }
  const bool written = WriteField(*version, "FECHA", Value::FromDate(ReleaseDate(10))) &&
                       WriteField(*version, "RELEASE", Text("10"));
  version->Unlock();
  db::Areas().CloseCurrent();
  if (!written) framework::MSGALERT(kUnstampedMessage, "Atención"_w);
  return written;
}

constexpr std::string_view kRefusedCodeMessage =
    "El código de empresa \"%s\" no es un nombre de carpeta válido: la empresa no se ha "
    "actualizado.\n\rCorrija el código en la lista de empresas y vuelva a ejecutar la "
    "actualización."_w;

// Whether the company of code `code` can be worked on: a code that is not a plain name is refused
// (and counts as skipped work), never put in a path ("EMP" + ".." would name the global folder);
// a company folder that does not exist holds no table to update (LNETUSE's message for a missing
// folder, and the run goes on).
bool CompanyToUpdate(const std::string& root, const std::string& code) {
  if (!os::IsPlainName(code)) {
    std::string text(kRefusedCodeMessage);
    std::string shown;
    for (const char c : code) {
      shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    text.replace(text.find("%s"), 2, shown);
    framework::MSGSTOP(text, "Atención"_w);
    NoteSkippedWork();
    return false;
  }
  const std::string folder = root + "\\Emp" + code + "\\";
  if (FolderMissing(folder)) {
    framework::ShowOpenError(folder, 3);
    return false;
  }
  return true;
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
    if (!CompanyToUpdate(root, code)) {
      empresa = CompanyList();
      if (empresa == nullptr) return;
      empresa->Skip(1);
      continue;
    }
    const Value company_folder = Text(root + "\\emp" + code + "\\");
    if (k && r04) {
      const Value plan = ReadField(*empresa, "PLAN");
      CallByName("KUDREL_INTEGRACION_CTAS_ESPECIALES", {root_value, company_folder, plan});
      CallByName("KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL", {root_value, company_folder});
      CallByName("KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL", {root_value, company_folder});
    }
    const std::string company_babeltra = root + "\\Emp" + code + "\\babeltra.dbf";
    const std::string global_babeltra = root + "\\emp\\babeltra.dbf";
    const Value copied =
        CallByName("QZCOPYFILE", {Text(global_babeltra), Text(company_babeltra)});
    if (NoteFailedCopy(copied.IsLogical() && copied.logical(), global_babeltra,
                       company_babeltra)) {
      RebuildIndexOfCopy(company_babeltra, "Babeltra");
    }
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
    // The copy of the global table above drops the operation codes the new release adds: they
    // are appended again where absent on every run, whatever the release (MODBABELTRA appends
    // only missing codes), so that they survive every run.
    CallByName("MODBABELTRA", {root_value, alias});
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

  // 6. A step that skipped work (a table it could not open, read or lock, a copy that failed)
  // leaves it to the next run, and nothing runs a step again once the data set says release 10:
  // the stamp waits for a run that did everything, and for all of it to be on the disk.
  bool stamped = false;
  if (ChangesOnDisk() && Run().skipped_work == 0) {
    stamped = StampVersionTable(root);
  } else {
    framework::MSGALERT(kIncompleteRunMessage, "Atención"_w);
  }
  // The stamp reaches the disk before the templates the next run would need go.
  if (stamped) stamped = ChangesOnDisk();
  if (!stamped) SetErrorLevel(kIncompleteRunExitCode);
  if (db::Areas().AreaOf(kCompanyAlias) != 0) db::Areas().SelectAlias(kCompanyAlias);

  // 7. An unstamped data set keeps the release's templates: the next run needs them.
  if (stamped) {
    EraseWindowsFile(root + "\\tmp\\columnas.dbf");
    EraseWindowsFile(root + "\\tmp\\columnas.cdx");
    if (!k) EraseWindowsFile(root + "\\tmp\\venci.dbf");
  }

  // 8. The run's total is the meter's: the report recovery may have replaced it by 3.
  meter.SetValue(meter.total());
  meter.Refresh();

  // 9.
  Run().done = true;
  if (Run().dialog != nullptr) Run().dialog->End();
}

void RegisterDriverFunctions(FunctionTable& table) { table.Register("ACTUALIZA", ActualizaFn); }

}  // namespace xb::update
