// The due dates (venci.dbf) brought to the new structure through the template TMP\venci.dbf: the
// company's records are carried into the emptied template, corrected there, and the template is
// copied over the company's table, whose indexes are then rebuilt. The second meter counts the
// records.
#include <array>
#include <string>

#include "framework/data/session.h"
#include "framework/data/system_functions.h"
#include "framework/data/table_open.h"
#include "platform/db/cdx_file.h"
#include "platform/db/table_commands.h"
#include "platform/os/paths.h"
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

// The one-letter charge code of a due date's charged party, read without regard to case or
// surrounding blanks ("Cliente", "cliente" and "CLIENTE " are the customer). A table that already
// holds the codes (a run stopped after the step had replaced it, then run again from the start)
// keeps them: the old structure never held a lone letter, and mapping a code again would blank
// it.
std::string_view ChargeCode(const Value& ccargo) {
  const std::string party = ToUpper(Trimmed(ccargo));
  if (party == "EMPRESA" || party == "E") return "E";
  if (party == "CLIENTE" || party == "C") return "C";
  if (party == "PROVEEDOR" || party == "P") return "P";
  return "";
}

// Whether two index files define the same tags, in the same order: rebuilt over one table, they
// would hold the same keys.
bool SameTags(const std::string& one_file, const std::string& other_file) {
  const os::Result<std::string> one_path = os::ResolvePath(one_file);
  const os::Result<std::string> other_path = os::ResolvePath(other_file);
  if (!one_path.ok() || !other_path.ok()) return false;
  auto one = db::CdxFile::Open(one_path.value(), {.read_only = true, .shared = true});
  auto other = db::CdxFile::Open(other_path.value(), {.read_only = true, .shared = true});
  if (!one.ok() || !other.ok() || one.value()->TagCount() != other.value()->TagCount()) return false;
  for (int i = 0; i < one.value()->TagCount(); ++i) {
    const db::CdxTag& a = *one.value()->Tag(i);
    const db::CdxTag& b = *other.value()->Tag(i);
    if (a.name() != b.name() || a.key_expr() != b.key_expr() || a.for_expr() != b.for_expr() ||
        a.key_len() != b.key_len() || a.unique() != b.unique() || a.descending() != b.descending()) {
      return false;
    }
  }
  return true;
}

// The template replaces the company's table; the company's index file stays and is rebuilt. When
// it defines the same tags as the template's own index, which the engine kept right over the very
// records just copied, that index is copied instead: the rebuild would give the same keys.
void ReplaceCompanyTable(const std::string& company_file, std::string_view alias) {
  if (!CopyForStep(TemplateFile(), company_file)) return;
  const std::string template_index = framework::IndexFileOf(TemplateFile());
  const std::string company_index = framework::IndexFileOf(company_file);
  if (framework::WindowsFileExists(company_index) && SameTags(template_index, company_index) &&
      framework::QZCOPYFILE(template_index, company_index)) {
    MatchIndexFlagToIndexFile(company_file);
    return;
  }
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
    // A template that cannot be emptied would carry the previous company's due dates into this
    // one's table.
    if (!area.Zap()) {
      NoteSkippedWork();
      return;
    }
    // Each due date is corrected as it comes over (IMPGASTVEN = IMPGASTO + EURO, no charged
    // party), so that each record is written once; the second meter counts them.
    enum { kImpgasto, kEuro, kImpgastven, kCcargo };
    const FieldsOf due(area, {"IMPGASTO", "EURO", "IMPGASTVEN", "CCARGO"});
    StartSecondMeter(code, 0);
    db::AppendEdit correct;
    correct.start = [&](uint32_t source_records) { SecondMeter().SetTotal(source_records); };
    correct.edit = [&] {
      SecondMeter().Advance(1);
      due.Put(*venci, kImpgastven, Add(due.Get(*venci, kImpgasto), due.Get(*venci, kEuro)));
      due.Put(*venci, kCcargo, Value::Text(""));
    };
    if (!db::AppendFrom(area, company_file, {}, correct)) {
      // The company's due dates could not all be read. Copying the template over them would lose
      // them: the company's table is kept, and the user is told why as LNETUSE tells it. A company
      // without due dates gets the empty table.
      const Value stored = framework::NERRORCODE();
      const std::string failed_file = framework::OpenErrorFile();
      framework::NERRORCODE(Value::Int(0));
      if (framework::WindowsFileExists(company_file)) {
        NoteSkippedWork();
        if (stored.IsNumber() && stored.num() != 0) {
          framework::ShowOpenError(company_file, static_cast<int>(stored.num()), failed_file);
        }
        return;
      }
    }
    // The meter ends on the records the template holds (the source's deleted ones stay out).
    SecondMeter().SetTotal(area.RecCount());
    SecondMeter().SetValue(area.RecCount());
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
    if (!target.Zap()) {
      NoteSkippedWork();
      return;
    }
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
