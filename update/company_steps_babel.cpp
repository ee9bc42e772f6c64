// Tables the release replaces by copies and then indexes afresh (the tax forms 303 and 390, the
// history of the operation codes), and the operation codes added to the company's Babeltra.
#include <array>
#include <set>
#include <string>

#include "framework/data/system_functions.h"
#include "platform/xbase/text.h"
#include "update/company_steps.h"
#include "update/company_tables.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

namespace {

struct OperationCode {
  std::string_view cod_ex;
  std::string_view descrip;
  std::string_view cod_int;
  std::string_view opbien;  // "" leaves the field blank
};

constexpr std::array<OperationCode, 3> kNewOperationCodes = {{
    {"54", "Entregas intraco. ex tras import ex (importador identificado)"_w, "M", ""},
    {"55", "Entregas intraco. ex tras import ex (repr fiscal)"_w, "H", ""},
    {"53", "Deducibles agencias de viajes"_w, " B", "2"},
}};

}  // namespace

void ACTM303_M390(std::string_view root, std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string folder = CompanyFolder(root, empresa_alias);
  const std::string global = std::string(root) + "\\emp\\";
  const bool mod303_copied = CopyWithoutIndexFlagForStep(global + "Mod303.dbf", folder + "Mod303.dbf");
  // The form 390 comes as a table only: an index the company had is rebuilt over its records.
  if (CopyForStep(global + "m390a.dbf", folder + "m390a.dbf")) {
    RebuildIndexOfCopy(folder + "m390a.dbf", "m390a");
  }
  if (!mod303_copied) return;
  EraseIndexOfCopy(folder + "Mod303.dbf");
  auto mod303 = StepTable::Open(folder + "Mod303", /*exclusive=*/true, 3, "Mod303");
  if (mod303 == nullptr) return;
  mod303->area();
  INDEXDATA("Periodo", "Mod303", "Periodo");
}

void ACTHISTORICOBABEL(std::string_view root, std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string folder = CompanyFolder(root, empresa_alias);
  const std::string templates = std::string(root) + "\\TMP\\";
  // Both tables are copied before either is opened, as the release brings them together.
  const bool headers = CopyWithoutIndexFlagForStep(templates + "HBABELC.DBF", folder + "HBABELC.DBF");
  const bool lines = CopyWithoutIndexFlagForStep(templates + "HBABELD.DBF", folder + "HBABELD.DBF");
  // A table not copied keeps its own records and the index that describes them.
  if (headers) EraseIndexOfCopy(folder + "HBABELC.DBF");
  if (lines) EraseIndexOfCopy(folder + "HBABELD.DBF");
  if (headers) {
    if (auto table = StepTable::Open(folder + "HBABELC", /*exclusive=*/true, 3, "HBABELC")) {
      table->area();
      INDEXDATA("NCODHS", "HBABELC", "NCODH");
      INDEXDATA("CFECHAS", "HBABELC", "CFECHA");
    }
  }
  if (lines) {
    if (auto table = StepTable::Open(folder + "HBABELD", /*exclusive=*/true, 3, "HBABELD")) {
      table->area();
      INDEXDATA("NCODHS", "HBABELD", "NCODH");
    }
  }
}

void MODBABELTRA(std::string_view root, std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string file = CompanyFolder(root, empresa_alias) + "Babeltra.dbf";
  // The driver has just copied the global table over the company's: the company's index file is
  // what gets rebuilt below.
  MatchIndexFlagToIndexFile(file);
  auto babeltra = StepTable::Open(file, /*exclusive=*/true, 3, "Babeltra");
  if (babeltra == nullptr) return;
  // A code already there (from the global table, or from an earlier run) is not added again.
  std::set<std::string> present;
  db::WorkArea& area = babeltra->area();
  for (area.GoTop(); !area.Eof(); area.Skip(1)) present.insert(Trimmed(babeltra->Get("COD_EX")));
  bool added = false;
  for (const OperationCode& code : kNewOperationCodes) {
    if (present.count(std::string(code.cod_ex)) != 0) continue;
    if (!babeltra->area().Append()) continue;
    added = true;
    babeltra->Put("COD_EX", Value::Text(code.cod_ex));
    babeltra->Put("DESCRIP", Value::Text(code.descrip));
    babeltra->Put("COD_INT", Value::Text(code.cod_int));
    if (!code.opbien.empty()) babeltra->Put("OPBIEN", Value::Text(code.opbien));
  }
  if (added) babeltra->RebuildIndexes();
}

}  // namespace xb::update
