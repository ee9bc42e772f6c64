// Tables the release replaces by copies and then indexes afresh (the tax forms 303 and 390, the
// history of the operation codes), and the operation codes added to the company's Babeltra.
#include <array>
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
  framework::QZCOPYFILE(global + "Mod303.dbf", folder + "Mod303.dbf");
  framework::QZCOPYFILE(global + "m390a.dbf", folder + "m390a.dbf");
  EraseWindowsFile(folder + "Mod303.cdx");
  // The copy's header may still announce the index file just erased.
  MatchIndexFlagToIndexFile(folder + "Mod303.dbf");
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
  framework::QZCOPYFILE(templates + "HBABELC.DBF", folder + "HBABELC.DBF");
  framework::QZCOPYFILE(templates + "HBABELD.DBF", folder + "HBABELD.DBF");
  EraseWindowsFile(folder + "HBabelC.cdx");
  EraseWindowsFile(folder + "HBabelD.cdx");
  MatchIndexFlagToIndexFile(folder + "HBABELC.DBF");
  MatchIndexFlagToIndexFile(folder + "HBABELD.DBF");
  if (auto headers = StepTable::Open(folder + "HBABELC", /*exclusive=*/true, 3, "HBABELC")) {
    headers->area();
    INDEXDATA("NCODHS", "HBABELC", "NCODH");
    INDEXDATA("CFECHAS", "HBABELC", "CFECHA");
  }
  if (auto lines = StepTable::Open(folder + "HBABELD", /*exclusive=*/true, 3, "HBABELD")) {
    lines->area();
    INDEXDATA("NCODHS", "HBABELD", "NCODH");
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
  for (const OperationCode& code : kNewOperationCodes) {
    if (!babeltra->area().Append()) continue;
    babeltra->Put("COD_EX", Value::Text(code.cod_ex));
    babeltra->Put("DESCRIP", Value::Text(code.descrip));
    babeltra->Put("COD_INT", Value::Text(code.cod_int));
    if (!code.opbien.empty()) babeltra->Put("OPBIEN", Value::Text(code.opbien));
  }
  babeltra->RebuildIndexes();
}

}  // namespace xb::update
