// Fixture of the company-step tests: a data root C:\DATA on a temporary drive C: with the global
// folder EMP\, the template folder TMP\ and one company folder Emp001\, the company list open
// exclusive under "Empresa" on company 001, the table engine and its indexes installed, SET
// DELETED ON, the open-error contract of the error handler in place (every other runtime error is
// recorded instead of ending the program) and message boxes recorded (see step_fixture.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "tests/update/step_fixture.h"

namespace xb::update::testing {

class CompanyStepsTest : public StepTest {
 protected:
  static constexpr const char* kCompany = "C:\\DATA\\Emp001\\";
  static constexpr const char* kTCta = "C:\\DATA\\Emp001\\TCta.dbf";

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpDrive("xb_company_", {"DATA/emp", "DATA/Emp001", "DATA/tmp"}));
    OpenCompanyList({{{"COD", T("001")}, {"PLAN", N(3)}, {"TASACONVER", N(166.386)}}});
  }

  // Replaces the company's table of special accounts (TCta: TIPO, TITULO, CUENTA, tag TIPO).
  void MakeTCta(const std::vector<Row>& rows) {
    MakeTable(kTCta, {{"TIPO", 'N', 2}, {"TITULO", 'C', 40}, {"CUENTA", 'C', 10}}, rows,
              {{"TIPO", "TIPO"}});
  }

  // The field names of the table `file`.
  std::vector<std::string> FieldNames(std::string_view file) {
    std::vector<std::string> names;
    auto table = db::DbfTable::Open(LinuxPath(file));
    EXPECT_TRUE(table.ok()) << file;
    if (table.ok()) {
      for (const auto& field : table.value()->Fields()) names.push_back(field.name);
    }
    return names;
  }

  // The tags of the table's structural index as "NAME:key", and the index checked against the
  // records ("" when they agree). The table is opened for the check and closed again.
  struct IndexState {
    std::vector<std::string> tags;
    std::string problems;
  };
  IndexState Indexes(std::string_view file) {
    IndexState state;
    const int saved = db::Areas().current();
    db::UseOptions options;
    options.new_area = true;
    options.alias = "CHECKED";
    if (!db::Areas().Use(file, options)) {
      state.problems = "<does not open>";
      return state;
    }
    db::WorkArea& area = *db::Areas().Current();
    for (int i = 1; i <= area.OrderCount(); ++i) {
      db::Order* order = area.OrderAt(i);
      state.tags.push_back(std::string(order->TagName()) + ":" + std::string(order->KeyExpression()));
    }
    for (const std::string& p : db::CheckIndexes(area)) state.problems += p + ";";
    db::Areas().CloseCurrent();
    db::Areas().Select(saved);
    return state;
  }

  // Replaces the company list with `rows` (fields COD, PLAN, TASACONVER) and leaves it open
  // exclusive and current under "Empresa" on its first record.
  void OpenCompanyList(const std::vector<Row>& rows) {
    if (int n = db::Areas().AreaOf("Empresa")) db::Areas().Close(n);
    MakeTable("C:\\DATA\\emp\\Empresa.dbf",
              {{"COD", 'C', 3}, {"PLAN", 'N', 2}, {"TASACONVER", 'N', 12, 6}}, rows);
    db::UseOptions options;
    options.new_area = true;
    options.alias = "Empresa";
    ASSERT_TRUE(db::Areas().Use("C:\\DATA\\emp\\Empresa.dbf", options));
    db::Areas().Current()->GoTop();
  }
  db::WorkArea& CompanyList() { return *db::Areas().At(db::Areas().AreaOf("Empresa")); }
};

}  // namespace xb::update::testing
