// The basic edition's integration steps: conversion rates, special accounts, templates of the
// higher-edition tables, the journal's conversion mark; and the new-plan test.
#include <string>
#include <vector>

#include "framework/data/message_hook.h"
#include "platform/db/dbf_table.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/update/company_fixture.h"
#include "update/company_steps.h"
#include "update/steps.h"

namespace xb::update::testing {
namespace {

// Fixture for the basic-edition integration steps; it adds readers that turn the special-accounts
// table into strings that can be compared.
class CompanyKudrelTest : public CompanyStepsTest {
 protected:

  // The live records of TCta as "TIPO|TITULO|CUENTA" with blanks trimmed.
  std::vector<std::string> Accounts() {
    // Only live rows are listed, in stored order; TIPO goes through int so that a type reads "2",
    // not the "2.000000" that std::to_string of the double would give.
    std::vector<std::string> out;
    for (const Row& r : Read(kTCta)) {
      if (r.count("_DELETED")) continue;
      out.push_back(std::to_string(static_cast<int>(r.at("TIPO").num())) + "|" +
                    Trim(r.at("TITULO")) + "|" + Trim(r.at("CUENTA")));
    }
    return out;
  }
  static std::string Trim(const Value& v) {
    std::string s = v.text();
    // Only trailing blanks go, so "472   " becomes "472". A field of blanks gives npos, and npos +
    // 1 wraps to 0, so the whole string is erased and "" is returned.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
  }
};

// The cases put the switch to the new plan at plan 3 in the basic edition and at plan 5 in the
// middle one; plan 9 shows it stays new above the switch.
TEST_F(CompanyKudrelTest, NewPlanDependsOnEdition) {
  struct Case {
    const char* name;
    bool basic;
    double plan;
    bool new_plan;
  };
  const Case cases[] = {
      {"basic plan 2", true, 2, false},   {"basic plan 3", true, 3, true},
      {"middle plan 4", false, 4, false}, {"middle plan 5", false, 5, true},
      {"basic plan 9", true, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edition is set again before each call, because the same plan number gives different
    // answers under the two editions.
    SetEdition(c.basic ? Edition::kBasic : Edition::kMiddle);
    EXPECT_EQ(LPLANNIC(N(c.plan)), c.new_plan);
  }
}

// The driver and stored expressions reach the steps by name.
TEST_F(CompanyKudrelTest, StepsAreReachableByName) {
  // A fresh table holds only what RegisterCompanyStepFunctions puts in it, so each lookup proves
  // that call registers the name.
  FunctionTable table;
  RegisterCompanyStepFunctions(table);
  for (const char* name :
       {"KUDREL_INTEGRACION_TASA_CONVER_A_CERO", "KUDREL_INTEGRACION_CTAS_ESPECIALES",
        "KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL", "KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL",
        "ACTM303_M390", "ACTVENCIMIENTOSR02", "ACTDIARIOR03", "ACTDIARIOR04", "ACTVENCIMIENTOS",
        "ACTHISTORICOBABEL", "BORRAPERIODICOSERROR", "ACTUALIZAPERIODICOS", "MODBABELTRA",
        "LPLANNIC", "ACARGACTASESPECIALES", "INDEXDATA"}) {
    EXPECT_NE(table.Find(name), nullptr) << name;
  }
  SetEdition(Edition::kBasic);
  // The special-accounts table starts empty, so the step called through the table has every type
  // to append.
  MakeTCta({});
  std::vector<Value> args = {T(kRoot), T(kCompany), N(3)};
  table.Find("KUDREL_INTEGRACION_CTAS_ESPECIALES")->fn(Args(args));
  // Plan 3 in the basic edition is the new plan, whose list has 11 accounts, as
  // SpecialAccountsByPlan spells out.
  EXPECT_EQ(Accounts().size(), 11u);
  std::vector<Value> alias = {T("Empresa")};
  // Called with the company list's alias, the loader returns one array item per account just
  // written, 11 here.
  const Value accounts = table.Find("ACARGACTASESPECIALES")->fn(Args(alias));
  ASSERT_TRUE(accounts.IsArray());
  EXPECT_EQ(accounts.array()->items.size(), 11u);
  std::vector<Value> plan = {N(3)};
  EXPECT_TRUE(table.Find("LPLANNIC")->fn(Args(plan)).logical());
}

TEST_F(CompanyKudrelTest, ConversionRatesClearedOnLiveCompaniesAndPointerKept) {
  // Three companies with rates, the third deleted, so only the first two are visited.
  OpenCompanyList({{{"COD", T("001")}, {"TASACONVER", N(166.386)}},
                   {{"COD", T("002")}, {"TASACONVER", N(1.5)}},
                   {{"COD", T("003")}, {"TASACONVER", N(2)}, {"_DELETED", kDeleted}}});
  // Record 2 is current before the step, and RecNo must still be 2 afterwards, so the step's own
  // walk over the list cannot leave the pointer elsewhere.
  CompanyList().GoTo(2);
  KUDREL_INTEGRACION_TASA_CONVER_A_CERO("Empresa");
  EXPECT_EQ(CompanyList().RecNo(), 2u);
  db::Areas().CloseAll();
  const std::vector<Row> rows = Read("C:\\DATA\\emp\\Empresa.dbf");
  // Both live companies end at zero, whatever their rate was (166.386 and 1.5).
  EXPECT_EQ(rows[0].at("TASACONVER").num(), 0);
  EXPECT_EQ(rows[1].at("TASACONVER").num(), 0);
  EXPECT_EQ(rows[2].at("TASACONVER").num(), 2);  // deleted: not visited
  EXPECT_EQ(Errors(), "");
}

TEST_F(CompanyKudrelTest, SpecialAccountsByPlan) {
  // Both plans share types 1 to 6. From type 7 the new plan has four exchange accounts plus the
  // opening entry, 11 types; the old plan has five plus the opening entry, 12 types. So the same
  // title can sit under a different type number in each plan.
  const std::vector<std::string> new_plan = {
      "1|IVA Soportado|472",
      "2|IVA Repercutido|477",
      "3|Recargo de Equivalencia|475",
      std::string("4|Pérdidas y Ganancias|129"_w),
      std::string("5|Beneficio Año Anterior|120"_w),
      std::string("6|Pérdidas Año Anterior|121"_w),
      "7|Diferencias negativas de cambio|668",
      "8|Diferencias positivas de cambio|768",
      "9|Diferencias negativas|669",
      "10|Diferencias positivas|769",
      "11|Diferencias redondeo euro Asi. Apertura|555",
  };
  const std::vector<std::string> old_plan = {
      "1|IVA Soportado|472",
      "2|IVA Repercutido|477",
      "3|Recargo de Equivalencia|475",
      std::string("4|Pérdidas y Ganancias|129"_w),
      std::string("5|Beneficio Año Anterior|120"_w),
      std::string("6|Pérdidas Año Anterior|121"_w),
      "7|Diferencias negativas de cambio|6681",
      "8|Diferencias positivas de cambio|7681",
      "9|Diferencias positivas moneda extranjera|136",
      "10|Diferencias negativas redondeos euro|6690",
      "11|Diferencias positivas redondeos euro|7690",
      "12|Diferencias redondeo euro Asi. Apertura|555",
  };
  struct Case {
    const char* name;
    double plan;
    const std::vector<std::string>* expected;
  };
  const Case cases[] = {{"plan 3 is new in the basic edition", 3, &new_plan},
                        {"plan 2 is old", 2, &old_plan}};
  SetEdition(Edition::kBasic);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is rebuilt empty for each case, so the second case does not meet the first case's
    // accounts.
    MakeTCta({});
    KUDREL_INTEGRACION_CTAS_ESPECIALES(kRoot, kCompany, N(c.plan));
    EXPECT_EQ(Accounts(), *c.expected);
    // The appended records must also be in the table's index.
    EXPECT_EQ(Indexes(kTCta).problems, "");
  }
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CompanyKudrelTest, ExistingAccountsAreKeptAndOnlyMissingTypesAppended) {
  SetEdition(Edition::kBasic);
  // The table starts with a live type 2, a deleted type 1 and a live type 9. Plan 5 in the basic
  // edition is the new plan; its 11 types, less the live 2 and 9, leave 9 to append, giving 12
  // records.
  MakeTCta({{{"TIPO", N(2)}, {"TITULO", T("Mi IVA")}, {"CUENTA", T("4770001")}},
            {{"TIPO", N(1)}, {"TITULO", T("Viejo")}, {"CUENTA", T("999")}, {"_DELETED", kDeleted}},
            {{"TIPO", N(9)}, {"TITULO", T("Otra")}, {"CUENTA", T("1")}}});
  KUDREL_INTEGRACION_CTAS_ESPECIALES(kRoot, kCompany, N(5));
  const std::vector<Row> rows = Read(kTCta);
  ASSERT_EQ(rows.size(), 3u + 9u);  // types 1, 3-8, 10, 11 appended; 2 and 9 kept
  // The user's own account for type 2 survives in place of the plan's 477.
  EXPECT_EQ(rows[0].at("CUENTA").text().substr(0, 7), "4770001");
  EXPECT_EQ(rows[1].count("_DELETED"), 1u);  // the deleted type 1 does not count
  EXPECT_EQ(rows[2].at("TITULO").text().substr(0, 4), "Otra");
  // The first appended record is type 1 with the plan's 472, the lowest missing type.
  EXPECT_EQ(rows[3].at("TIPO").num(), 1);
  EXPECT_EQ(rows[3].at("CUENTA").text().substr(0, 3), "472");
}

TEST_F(CompanyKudrelTest, AllTwelveTypesPresentChangesNothing) {
  SetEdition(Edition::kBasic);
  std::vector<Row> rows;
  for (int tipo = 12; tipo >= 1; --tipo) {
    rows.push_back({{"TIPO", N(tipo)}, {"TITULO", T("Propia")}, {"CUENTA", T("X")}});
  }
  MakeTCta(rows);
  const std::vector<Row> before = Read(kTCta);
  // Plan 1 and plan 3 are run in turn on the full table, and neither adds a record.
  KUDREL_INTEGRACION_CTAS_ESPECIALES(kRoot, kCompany, N(1));
  KUDREL_INTEGRACION_CTAS_ESPECIALES(kRoot, kCompany, N(3));
  EXPECT_EQ(Read(kTCta).size(), before.size());
  // The type 12 row is still first, so nothing is written in front of it.
  EXPECT_EQ(Accounts().front(), "12|Propia|X");
}

TEST_F(CompanyKudrelTest, MissingSpecialAccountsTableIsReportedByTheOpener) {
  SetEdition(Edition::kBasic);
  // No Tcta.dbf exists in this test, so the step's open fails.
  KUDREL_INTEGRACION_CTAS_ESPECIALES(kRoot, kCompany, N(3));
  // The opener's message is the only one shown and it names the file and the company folder;
  // Errors stays empty, so the missing table is not a runtime error.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0],
            std::string("Atención|No se ha encontrado el fichero que se intentaba abrir :"
                        "Tcta.dbf.\n\rCompruebe que este fichero exista en el directorio :"
                        "\n\rC:\\DATA\\EMP001\\"_w));
  // The step does not create the table it failed to open.
  EXPECT_FALSE(Exists(kTCta));
  EXPECT_EQ(Errors(), "");
}

TEST_F(CompanyKudrelTest, TemplatesCopiedOverTheCompanyDbfOnly) {
  // The 19 tables whose templates the step copies into the company folder.
  const std::vector<std::string> names = {
      "AmoInv",   "AsiPrnic", "Subnic",   "AmoHis",   "AmoSeg",   "balofnap", "balofnas",
      "balofnnp", "balofnns", "balofnpp", "balofnps", "DatMov",   "MovPerC",  "MovPerD",
      "RatPyG",   "RatSit",   "SbBloque", "SegActiv", "SegGeogr"};
  for (const std::string& name : names) {
    if (name == "RatSit") continue;  // a missing template is skipped
    // Templates come with their index files in TMP\, which are not copied.
    MakeTable("C:\\DATA\\tmp\\" + name + ".dbf", {{"NOMBRE", 'C', 10}}, {{{"NOMBRE", T(name)}}},
              {{"NOMBRE", "NOMBRE"}});
  }
  // The company already has an empty MovPerD with an index of its own: the table is replaced
  // and its index rebuilt over the new records.
  MakeTable("C:\\DATA\\Emp001\\MovPerD.dbf", {{"NOMBRE", 'C', 10}}, {}, {{"NOMBRE", "NOMBRE"}});

  KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL(kRoot, kCompany);

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // kCompany serves as the folder prefix, so each copy lands in the company folder under its
    // template's name.
    const std::string target = std::string(kCompany) + name + ".dbf";
    if (name == "RatSit") {
      EXPECT_FALSE(Exists(target));
      continue;
    }
    const std::vector<Row> rows = Read(target);
    // Each table holds one record, the template's; this includes MovPerD, whose company copy was
    // empty before.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Indexes(target).problems, "");  // opens without a stale index
    // The field is 10 wide and padded with blanks, so only the first name.size() characters are
    // compared, for example the first 6 for "DatMov".
    EXPECT_EQ(rows[0].at("NOMBRE").text().substr(0, name.size()), name);
  }
  EXPECT_TRUE(Exists("C:\\DATA\\Emp001\\MovPerD.cdx"));
  // The missing template: its copy fails, the user is told, the data set stays unstamped.
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("RatSit.dbf"), std::string::npos) << Shown()[0];
  // The one failed copy counts once as skipped work.
  EXPECT_EQ(update::Run().skipped_work, 1);
}

// A basic-edition company that already keeps periodic entries keeps them: its table is given the
// template's structure with its own records, fields matched by name, and its index is rebuilt.
TEST_F(CompanyKudrelTest, ATableWithRecordsTakesTheTemplateStructureAndKeepsThem) {
  // The template widens CODMOVPER from 6 to 8 and adds NUEVO. The company's table has VIEJO
  // instead, with two records stored as B2 then A1.
  MakeTable("C:\\DATA\\tmp\\MovPerC.dbf", {{"CODMOVPER", 'C', 8}, {"NUEVO", 'C', 3}}, {},
            {{"CODMOVPER", "CODMOVPER"}});
  MakeTable("C:\\DATA\\Emp001\\MovPerC.dbf", {{"CODMOVPER", 'C', 6}, {"VIEJO", 'C', 1}},
            {{{"CODMOVPER", T("B2")}, {"VIEJO", T("x")}}, {{"CODMOVPER", T("A1")}}},
            {{"CODMOVPER", "CODMOVPER"}});

  KUDREL_INTEGRACION_TABLAS_TOVARO_NSTRL(kRoot, kCompany);

  const std::string target = std::string(kCompany) + "MovPerC.dbf";
  const std::vector<Row> rows = Read(target);
  ASSERT_EQ(rows.size(), 2u);
  // Records keep their stored order rather than CODMOVPER order, and each code is padded to the
  // new width: "B2" plus six blanks.
  EXPECT_EQ(rows[0].at("CODMOVPER").text(), "B2      ");
  EXPECT_EQ(rows[1].at("CODMOVPER").text(), "A1      ");
  // Fields follow the template: NUEVO appears, and VIEJO is dropped with its value.
  EXPECT_TRUE(rows[0].count("NUEVO"));
  EXPECT_FALSE(rows[0].count("VIEJO"));
  EXPECT_EQ(Indexes(target).problems, "");
}

// Adds a journal of four entries, all marked NOCONV, with the third deleted and an index on FECHA.
class CompanyKudrelJournalTest : public CompanyKudrelTest {
 protected:
  static constexpr const char* kDiario = "C:\\DATA\\Emp001\\diario.dbf";
  void SetUp() override {
    CompanyKudrelTest::SetUp();
    MakeTable(kDiario, {{"FECHA", 'D', 8}, {"NOCONV", 'L', 1}},
              {{{"FECHA", D(2010, 1, 1)}, {"NOCONV", L(true)}},
               {{"FECHA", D(2011, 1, 1)}, {"NOCONV", L(true)}},
               {{"FECHA", D(2011, 2, 1)}, {"NOCONV", L(true)}, {"_DELETED", kDeleted}},
               {{"FECHA", D(2011, 3, 1)}, {"NOCONV", L(true)}}},
              {{"FECHA", "FECHA"}});
  }
  std::string Marks() {
    std::string out;
    // One letter per stored record, deleted ones included, in stored order: 'T' where NOCONV is
    // true.
    for (const Row& r : Read(kDiario)) out += r.at("NOCONV").logical() ? 'T' : 'F';
    return out;
  }
};

TEST_F(CompanyKudrelJournalTest, ConversionMarkClearedOnLiveEntries) {
  KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL(kRoot, kCompany);
  EXPECT_EQ(Marks(), "FFTF");
  EXPECT_EQ(Errors(), "");
  EXPECT_TRUE(Shown().empty());
}

TEST_F(CompanyKudrelJournalTest, EntryLockedByAnotherProgramIsReportedAndLeft) {
  // Options are left at their defaults rather than exclusive, so the step can still open the
  // journal while this handle holds a record lock.
  db::OpenOptions shared;
  auto other = db::DbfTable::Open(LinuxPath(kDiario), shared);
  ASSERT_TRUE(other.ok());
  // This second handle locks record 2, standing in for another program.
  ASSERT_TRUE(other.value()->LockRecord(2).ok());

  KUDREL_INTEGRACION_DIARIO_TOVARO_NSTRL(kRoot, kCompany);

  EXPECT_EQ(Shown(), std::vector<std::string>{std::string(
                         "Acceso denegado|El registro que se intenta procesar está bloqueado"_w)});
  // Dropping the handle releases its lock before the journal is read back.
  other.value().reset();
  // Records 1 and 4 were cleared while record 2 kept its mark, so the step carries on past the
  // locked entry instead of stopping.
  EXPECT_EQ(Marks(), "FTTF");
  EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace xb::update::testing
