// The special accounts of a company and the journal corrections of releases 1 to 5.
#include <string>
#include <vector>

#include "platform/xbase/text.h"
#include "tests/update/company_fixture.h"
#include "update/company_steps.h"
#include "update/steps.h"

namespace xb::update::testing {
namespace {

// Builds the company's SubCta, Diario and Venci tables at fixed paths, each with one index tag, on
// top of the company list and the TCta table provided by CompanyStepsTest.
class CompanyDiarioTest : public CompanyStepsTest {
 protected:
  static constexpr const char* kSubCta = "C:\\DATA\\Emp001\\SubCta.dbf";
  static constexpr const char* kDiario = "C:\\DATA\\Emp001\\Diario.dbf";
  static constexpr const char* kVenci = "C:\\DATA\\Emp001\\Venci.dbf";

  // Type 1 holds 472 and type 2 holds 477, the two VAT accounts that ACTDIARIOR03 needs; the
  // records are stored out of TIPO order.
  void MakeStandardTCta() {
    MakeTCta({{{"TIPO", N(2)}, {"CUENTA", T("477")}}, {{"TIPO", N(1)}, {"CUENTA", T("472")}}});
  }
  void MakeSubCta(const std::vector<Row>& rows) {
    MakeTable(kSubCta,
              {{"COD", 'C', 10}, {"TIPOIVA", 'C', 1}, {"METCOBRO", 'L', 1}, {"METCOBFRE", 'L', 1}},
              rows, {{"COD", "COD"}});
  }
  // The FECHA tag gives the journal its date order, which the date tests set against the physical
  // record order.
  void MakeDiario(const std::vector<Row>& rows) {
    MakeTable(kDiario,
              {{"FECHA", 'D', 8},
               {"SUBCTA", 'C', 10},
               {"TERIDNIF", 'N', 1},
               {"TERNIF", 'C', 15},
               {"TIPOOPE", 'C', 1},
               {"L340", 'L', 1},
               {"AUXILIAR", 'C', 1},
               {"METAL", 'L', 1},
               {"METALIMP", 'N', 12, 2},
               {"METALEJE", 'N', 4},
               {"CLIENTE", 'C', 10}},
              rows, {{"FECHA", "FECHA"}});
  }
};

// ---- ACARGACTASESPECIALES ----

TEST_F(CompanyDiarioTest, SpecialAccountsInFirstOrderPaddedToTheRecordCount) {
  // The deleted TIPO 3 record sits between the two live ones, so it occupies a record that the
  // TIPO order skips under SET DELETED ON.
  MakeTCta({{{"TIPO", N(2)}, {"CUENTA", T("477")}},
            {{"TIPO", N(3)}, {"CUENTA", T("475")}, {"_DELETED", kDeleted}},
            {{"TIPO", N(1)}, {"CUENTA", T("472")}}});
  const Value accounts = ACARGACTASESPECIALES("Empresa");
  ASSERT_TRUE(accounts.IsArray());
  const std::vector<Value>& items = accounts.array()->items;
  // The live accounts come in TIPO order, 472 then 477, padded to the 10-character width of
  // CUENTA, while the array has one slot per record, 3 in all.
  ASSERT_EQ(items.size(), 3u);  // the deleted record counts in the length
  EXPECT_EQ(items[0].text(), "472       ");
  EXPECT_EQ(items[1].text(), "477       ");
  EXPECT_EQ(items[2].text(), std::string(10, ' '));  // what a read at the end gives
  EXPECT_EQ(db::Areas().AreaOf("Tcta"), 0);          // closed again
  EXPECT_EQ(db::Areas().Current()->alias(), "EMPRESA");
}

TEST_F(CompanyDiarioTest, SpecialAccountsOfACompanyWithoutTableAreEmpty) {
  // Without TCta.dbf there are no records, so the array is empty; the failed open still shows one
  // message.
  const Value accounts = ACARGACTASESPECIALES("Empresa");
  ASSERT_TRUE(accounts.IsArray());
  EXPECT_TRUE(accounts.array()->items.empty());
  EXPECT_EQ(Shown().size(), 1u);  // the opener's "not found"
}

// ---- ACTDIARIOR03 ----

TEST_F(CompanyDiarioTest, Vat340AndAuxiliaryMarksFrom2011) {
  struct Case {
    const char* name;
    const char* subcta;
    const char* tipoiva;  // of the subaccount; nullptr: no such subaccount
    Row entry;            // besides SUBCTA, L340 .T. and AUXILIAR "X"
    bool l340;
    const char* auxiliar;
  };
  // Every entry is dated February 2011 unless its case gives a FECHA of its own.
  const Date feb = Date::FromYmd(2011, 2, 1);
  const std::vector<Case> cases = {
      {"input J with a type-2 NIF", "4720000001", "J",
       {{"TERIDNIF", N(2)}, {"TERNIF", T("B12345678")}}, false, "X"},
      {"input J with a type-2 but empty NIF", "4720000002", "J", {{"TERIDNIF", N(2)}}, true, "X"},
      {"input J with a type-1 NIF", "4720000003", "J",
       {{"TERIDNIF", N(1)}, {"TERNIF", T("B12345678")}}, true, "X"},
      {"input J, operation I", "4720000004", "J", {{"TIPOOPE", T("I")}}, false, "*"},
      {"input P", "4720000005", "P", {}, true, " "},
      {"input j in lower case", "4720000006", "j", {{"TIPOOPE", T("I")}}, true, "X"},
      {"input missing: the next subaccount", "4720000007", nullptr, {}, true, " "},
      {"the next subaccount, P", "4720000008", "P", {}, true, " "},
      {"output V", "4770000001", "V", {}, false, "X"},
      {"output P", "4770000002", "P", {}, false, "X"},
      {"output J", "4770000003", "J", {{"TIPOOPE", T("I")}}, true, "X"},
      {"another account", "4300000001", "J", {{"TIPOOPE", T("I")}}, true, "X"},
      {"before 2011", "4720000009", "J", {{"FECHA", D(2010, 12, 31)}, {"TIPOOPE", T("I")}}, true,
       "X"},
      {"on the first day of 2011", "4720000011", "J",
       {{"FECHA", D(2011, 1, 1)}, {"TIPOOPE", T("I")}}, false, "*"},
      {"without a date", "4720000012", "J",
       {{"FECHA", Value::FromDate(Date())}, {"TIPOOPE", T("I")}}, true, "X"},
      {"deleted", "4720000010", "J", {{"TIPOOPE", T("I")}, {"_DELETED", kDeleted}}, true, "X"},
  };
  MakeStandardTCta();
  std::vector<Row> subaccounts, entries;
  for (const Case& c : cases) {
    // 4720000007 gets no subaccount; its expected marks, true and " ", match those of P, the type
    // of the next code, 4720000008.
    if (c.tipoiva != nullptr) subaccounts.push_back({{"COD", T(c.subcta)}, {"TIPOIVA", T(c.tipoiva)}});
    Row entry = c.entry;
    // emplace leaves a FECHA that the case already set, so only entries without a date of their
    // own get February.
    entry.emplace("FECHA", Value::FromDate(feb));
    entry["SUBCTA"] = T(c.subcta);
    // Every entry starts with L340 .T. and AUXILIAR "X", so any cleared mark or changed AUXILIAR
    // is the step's doing.
    entry["L340"] = L(true);
    entry["AUXILIAR"] = T("X");
    entries.push_back(entry);
  }
  MakeSubCta(subaccounts);
  MakeDiario(entries);

  ACTDIARIOR03("Empresa");

  const std::vector<Row> after = Read(kDiario);
  ASSERT_EQ(after.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Read returns rows in record order, so after[i] lines up with cases[i] even though the
    // journal's tag orders it by date.
    EXPECT_EQ(after[i].at("L340").logical(), cases[i].l340);
    EXPECT_EQ(after[i].at("AUXILIAR").text(), cases[i].auxiliar);
  }
  EXPECT_EQ(Indexes(kDiario).problems, "");
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(db::Areas().Current()->alias(), "EMPRESA");
}

// A journal kept in date order is read from its first entry of 2011 on; an entry of 2011 among
// earlier ones, or of 2010 among later ones, is still treated by its own date. A journal without
// entries of 2011 is left as it is.
TEST_F(CompanyDiarioTest, OnlyTheEntriesFrom2011AreRevisedWhereverTheyStand) {
  const std::vector<int> years = {2009, 2010, 2010, 2011, 2010, 2011, 2011, 2010, 2011};
  for (const bool any_2011 : {true, false}) {
    SCOPED_TRACE(any_2011 ? "with entries of 2011" : "without");
    MakeStandardTCta();
    MakeSubCta({{{"COD", T("4720000004")}, {"TIPOIVA", T("J")}}});
    std::vector<Row> entries;
    for (std::size_t i = 0; i < years.size(); ++i) {
      // Capping every year at 2010 leaves a journal with no entry of 2011, which must come out
      // unchanged.
      const int year = any_2011 ? years[i] : std::min(years[i], 2010);
      // The month falls by one per record from 12, so record order mixes the years while the FECHA
      // tag puts all of 2010 before 2011. For example, record 4 (2011-09-03) stands before record
      // 5 (2010-08-03).
      entries.push_back({{"FECHA", D(year, 12 - static_cast<int>(i), 3)}, {"SUBCTA", T("4720000004")},
                         {"TIPOOPE", T("I")}, {"L340", L(true)}, {"AUXILIAR", T("X")}});
    }
    MakeDiario(entries);

    ACTDIARIOR03("Empresa");

    const std::vector<Row> after = Read(kDiario);
    ASSERT_EQ(after.size(), years.size());
    for (std::size_t i = 0; i < years.size(); ++i) {
      SCOPED_TRACE(i + 1);
      // Every entry is an input J entry with operation I, so the year alone decides whether it is
      // revised.
      const bool revised = any_2011 && years[i] == 2011;
      EXPECT_EQ(after[i].at("L340").logical(), !revised);
      EXPECT_EQ(after[i].at("AUXILIAR").text(), revised ? "*" : "X");
    }
    EXPECT_EQ(Indexes(kDiario).problems, "");
    EXPECT_EQ(Errors(), "");
  }
}

TEST_F(CompanyDiarioTest, WithoutBothVatAccountsTheJournalIsLeftAndTheUserTold) {
  struct Case {
    const char* name;
    std::vector<Row> tcta;  // nullopt-like: empty and no table when `no_table`
    bool no_table;
    size_t messages;
  };
  const std::vector<Case> cases = {
      {"no special-account table", {}, true, 1},
      {"only the input-tax account", {{{"TIPO", N(1)}, {"CUENTA", T("472")}}}, false, 1},
      {"a blank output-tax account",
       {{{"TIPO", N(1)}, {"CUENTA", T("472")}}, {{"TIPO", N(2)}, {"CUENTA", T("")}}}, false, 1},
      {"the second account deleted",
       {{{"TIPO", N(1)}, {"CUENTA", T("472")}},
        {{"TIPO", N(2)}, {"CUENTA", T("477")}, {"_DELETED", kDeleted}}},
       false, 1},
  };
  MakeSubCta({{{"COD", T("4300000001")}, {"TIPOIVA", T("V")}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages are cleared and TCta erased on each pass, so each case counts only its own messages
    // and never inherits an earlier table.
    messages_.shown.clear();
    Erase(kTCta);
    if (!c.no_table) MakeTCta(c.tcta);
    MakeDiario({{{"FECHA", D(2011, 2, 1)}, {"SUBCTA", T("4300000001")}, {"L340", L(true)}}});
    ACTDIARIOR03("Empresa");
    // In every case the entry keeps L340 and exactly one message is shown; its text is checked
    // only where a TCta table exists.
    EXPECT_TRUE(Read(kDiario)[0].at("L340").logical());
    EXPECT_EQ(Shown().size(), c.messages);
    if (!c.no_table && !Shown().empty()) {
      EXPECT_EQ(Shown()[0],
                std::string("Atención|La tabla de cuentas especiales de la empresa 001 no tiene "
                            "las cuentas de IVA soportado y repercutido.\n\rNo se ha revisado su "
                            "diario."_w));
    }
  }
  EXPECT_EQ(Errors(), "");
}

TEST_F(CompanyDiarioTest, MissingSubaccountsCloseTheJournalAndEndTheStep) {
  MakeStandardTCta();
  // There is no SubCta table, so the subaccount lookup fails.
  MakeDiario({{{"FECHA", D(2011, 2, 1)}, {"SUBCTA", T("4770000001")}, {"L340", L(true)}}});
  ACTDIARIOR03("Empresa");
  EXPECT_EQ(Shown().size(), 1u);
  // The journal is closed again, and its entry is left as it was.
  EXPECT_EQ(db::Areas().AreaOf("diario"), 0);
  EXPECT_TRUE(Read(kDiario)[0].at("L340").logical());
}

// ---- ACTDIARIOR04 ----

TEST_F(CompanyDiarioTest, CashAccountingClearedForExpenseAccountsAndTheirEntries) {
  // Of the due dates, only the first names a live expense subaccount: the second has a blank code,
  // and the fourth, for 6270000001, is deleted.
  MakeTable(kVenci, {{"FECHA", 'D', 8}, {"CODGASTO", 'C', 10}},
            {{{"FECHA", D(2011, 1, 5)}, {"CODGASTO", T("6260000001")}},
             {{"FECHA", D(2011, 1, 6)}, {"CODGASTO", T("")}},
             {{"FECHA", D(2011, 1, 7)}, {"CODGASTO", T("6290000009")}},
             {{"FECHA", D(2011, 1, 8)}, {"CODGASTO", T("6270000001")}, {"_DELETED", kDeleted}}},
            {{"FECHA", "FECHA"}});
  MakeSubCta({{{"COD", T("6260000001")}, {"METCOBRO", L(true)}, {"METCOBFRE", L(true)}},
              {{"COD", T("6270000001")}, {"METCOBRO", L(true)}, {"METCOBFRE", L(true)}},
              {{"COD", T("4300000001")}, {"METCOBRO", L(false)}, {"METCOBFRE", L(true)}},
              {{"COD", T("4300000002")}, {"METCOBRO", L(true)}, {"METCOBFRE", L(false)}}});
  auto entry = [](const char* subcta) {
    return Row{{"FECHA", D(2011, 3, 1)}, {"SUBCTA", T(subcta)},   {"METAL", L(true)},
               {"METALIMP", N(12.5)},    {"METALEJE", N(2011)},   {"CLIENTE", T("4300000001")}};
  };
  MakeDiario({entry("6260000001"), entry("4300000001"), entry("4300000002"), entry("9999999999"),
              entry("6270000001")});

  ACTDIARIOR04("Empresa");

  const std::vector<Row> subaccounts = Read(kSubCta);
  struct Expected {
    bool metcobro, metcobfre;
  };
  // 6260000001, named by a live due date, loses both flags; 6270000001 keeps them because its due
  // date is deleted; the two 430 subaccounts are left unchanged.
  const Expected expected_sub[] = {{false, false}, {true, true}, {false, true}, {true, false}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(subaccounts[i].at("COD").text());
    EXPECT_EQ(subaccounts[i].at("METCOBRO").logical(), expected_sub[i].metcobro);
    EXPECT_EQ(subaccounts[i].at("METCOBFRE").logical(), expected_sub[i].metcobfre);
  }
  // The first entry's subaccount lost cash accounting in the first pass: the second pass sees it.
  const bool cleared[] = {true, true, false, false, false};
  const std::vector<Row> entries = Read(kDiario);
  // Entries are cleared where their subaccount's METCOBRO is false after the first pass, whatever
  // METCOBFRE says: 6260000001 and 4300000001. Entries on 4300000002, on 6270000001 and on
  // 9999999999, which has no subaccount, keep 12.5, 2011 and the client code.
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(entries[i].at("SUBCTA").text());
    EXPECT_EQ(entries[i].at("METAL").logical(), !cleared[i]);
    EXPECT_EQ(entries[i].at("METALIMP").num(), cleared[i] ? 0 : 12.5);
    EXPECT_EQ(entries[i].at("METALEJE").num(), cleared[i] ? 0 : 2011);
    // A cleared CLIENTE reads back as blanks filling its 10-character width.
    EXPECT_EQ(entries[i].at("CLIENTE").text(), cleared[i] ? std::string(10, ' ') : "4300000001");
  }
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CompanyDiarioTest, WithoutDueDatesOnlyTheJournalPassRuns) {
  MakeSubCta({{{"COD", T("4300000001")}, {"METCOBRO", L(false)}}});
  MakeDiario({{{"FECHA", D(2011, 3, 1)}, {"SUBCTA", T("4300000001")}, {"METAL", L(true)}}});
  ACTDIARIOR04("Empresa");
  // The subaccount's METCOBRO is false, so the journal pass still clears METAL after Venci fails
  // to open.
  EXPECT_EQ(Shown().size(), 1u);  // Venci.dbf not found
  EXPECT_FALSE(Read(kDiario)[0].at("METAL").logical());
}

}  // namespace
}  // namespace xb::update::testing
