// The due dates (venci.dbf) brought to the new structure through the template TMP\venci.dbf: the
// company's records are carried into the emptied template, corrected there, and the template is
// copied over the company's table, whose indexes are then rebuilt. The second meter counts the
// records.
#include <array>
#include <string>

#include "framework/data/session.h"
#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "platform/db/table_commands.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "update/company_tables.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

namespace {

// The fields a due date keeps as they are.
constexpr std::array<std::string_view, 25> kCarriedFields = {
    "FECHA",     "COD",       "ACPA",     "CONTRA",   "CONCEPTO",   "PTA",      "TIPO",
    "PREPROCESO", "ESTADO",   "DOCUMENTO", "IMPMONEX", "CODDIVISA", "MONEDAUSO", "LBILLVANE",
    "FECHAPAG",  "REMESA",    "NCOBRO",   "NPAGARE",  "EURO",       "NUMRECFAC", "METALIMP",
    "METALEJE",  "IMPGASTO",  "CODGASTO", "IMPGASTVEN",
};

std::string TemplateFile() { return Run().root + "\\tmp\\venci.dbf"; }

void StartSecondMeter(std::string_view code, int64_t total) {
  UpdateMeter& meter = SecondMeter();
  meter.SetCaption(std::string("Actualizando VENCIMIENTOS  : .\\EMP") + std::string(code));
  meter.SetValue(0);
  meter.SetTotal(total);
}

// The one-letter charge code of a due date's charged party. A table that already holds the codes
// (a run stopped after the step had replaced it, then run again from the start) keeps them: the
// old structure never held a lone letter, and mapping a code again would blank it.
std::string_view ChargeCode(const Value& ccargo) {
  const std::string party = Trimmed(ccargo);
  if (party == "EMPRESA" || party == "E") return "E";
  if (party == "CLIENTE" || party == "C") return "C";
  if (party == "PROVEEDOR" || party == "P") return "P";
  return "";
}

// The template replaces the company's table; the company's index file stays and is rebuilt.
void ReplaceCompanyTable(const std::string& company_file, std::string_view alias) {
  framework::QZCOPYFILE(TemplateFile(), company_file);
  MatchIndexFlagToIndexFile(company_file);
  auto venci = StepTable::Open(company_file, /*exclusive=*/true, 3, alias);
  if (venci == nullptr) return;
  venci->RebuildIndexes();
}

}  // namespace

void ACTVENCIMIENTOSR02(std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string code = CompanyCode(empresa_alias);
  const std::string company_file = CompanyFolder(Run().root, empresa_alias) + "venci.dbf";
  {
    auto venci = StepTable::Open(TemplateFile(), /*exclusive=*/true, 3, "venci");
    if (venci == nullptr) return;
    db::WorkArea& area = venci->area();
    area.Zap();
    if (!db::AppendFrom(area, company_file)) {
      // The company's due dates could not all be read. Copying the template over them would lose
      // them: the company's table is kept, and the user is told why as LNETUSE tells it. A company
      // without due dates gets the empty table.
      const Value stored = framework::NERRORCODE();
      framework::NERRORCODE(Value::Int(0));
      if (framework::WindowsFileExists(company_file)) {
        if (stored.IsNumber() && stored.num() != 0) {
          framework::ShowOpenError(company_file, static_cast<int>(stored.num()));
        }
        return;
      }
    }
    StartSecondMeter(code, area.RecCount());
    for (uint32_t recno : VisibleRecords(area)) {
      area.GoTo(recno);
      SecondMeter().Advance(1);
      venci->Put("IMPGASTVEN", Add(venci->Get("IMPGASTO"), venci->Get("EURO")));
      venci->Put("CCARGO", Value::Text(""));
    }
  }
  ReplaceCompanyTable(company_file, "venci");
}

void ACTVENCIMIENTOS(std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string code = CompanyCode(empresa_alias);
  const std::string company_file = CompanyFolder(Run().root, empresa_alias) + "venci.dbf";
  {
    auto tenci = StepTable::Open(TemplateFile(), /*exclusive=*/true, 3, "Tenci");
    if (tenci == nullptr) return;
    auto venci = StepTable::Open(company_file, /*exclusive=*/true, 3, "Venci");
    if (venci == nullptr) return;
    db::WorkArea& target = tenci->area();
    target.Zap();
    db::WorkArea& source = venci->area();
    StartSecondMeter(code, source.RecCount());
    for (uint32_t recno : VisibleRecords(source)) {
      source.GoTo(recno);
      SecondMeter().Advance(1);
      if (!tenci->area().Append()) continue;
      for (std::string_view field : kCarriedFields) tenci->Put(field, venci->Get(field));
      tenci->Put("CCARGO", Value::Text(ChargeCode(venci->Get("CCARGO"))));
      if (Equal(tenci->Get("IMPGASTO"), Value::Int(0))) {
        tenci->Put("CODGASTO", Value::Text(""));
        tenci->Put("CCARGO", Value::Text(""));
      }
    }
  }
  ReplaceCompanyTable(company_file, "Venci");
}

}  // namespace xb::update
