// The previous installation's report definitions brought back: the decision (ACTINFORMESMASTER),
// the tables copied whole (COPDBFINF, NCOPIAFICH), the header and footer merges and the renamed
// listings (TC_INF).
#include "platform/xbase/text.h"
#include "tests/update/report_fixture.h"
#include "update/report_steps.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update::testing::report {
namespace {

// The installed report folder and the previous installation's, both on the fixture's drive C:. The
// trailing backslash lets New and Old append a file name directly.
constexpr const char* kNewInf = "C:\\DATA\\INF\\";
constexpr const char* kOldInf = "C:\\OLD\\INF\\";
// The release's column template. ACTINFORMESMASTER compares the installed Columnas.dbf with it to
// decide whether to restore, as the tests below show.
constexpr const char* kTemplate = "C:\\DATA\\TMP\\columnas.dbf";

// The tables copied whole, with what they hold in the fixture.
constexpr const char* kPlainTables[] = {"Condicio", "Recol", "Cnfcolum", "Categor", "Fonts",
                                        "SubCat"};

// A listing column of type 1 with totals on, in which only INFORME, IDCOL and ANCHO vary. Two rows
// built here therefore differ only where a test changes them.
Row ListingColumn(std::string_view informe, int idcol, int ancho) {
  return {{"INFORME", T(informe)}, {"IDCOL", N(idcol)}, {"TIPOCOL", N(1)},
          {"TITULO", T("Importe")}, {"ANCHO", N(ancho)}, {"TOTAL", L(true)}};
}
// A header row of Cabeh, identified by its COD.
Row Header(std::string_view cod, std::string_view titulo) {
  return {{"COD", T(cod)}, {"TITULO", T(titulo)}};
}
// A footer row of Cabed. One COD can have several LINEA rows.
Row Footer(std::string_view cod, int linea, std::string_view texto) {
  return {{"COD", T(cod)}, {"LINEA", N(linea)}, {"TEXTO", T(texto)}};
}

// Builds both installations with rows tagged "new" or "old", so every expectation can tell which
// installation a surviving row came from.
class ReportRecoveryTest : public ReportStepsTest {
 protected:
  // The release's column template and the installed columns: the listing columns of the
  // release, as the installation of a new release leaves them.
  const std::vector<Row> kReleaseColumns = {ListingColumn("LSTDIARIO", 1, 10), ListingColumn("LSTDIARIO", 2, 12),
                                            ListingColumn("LSTSUBCTA", 1, 8)};

  // Both installations' definitions, each row naming its installation ("new"/"old").
  void MakeInstallations() {
    // The template and the installed columns get the same rows. By default the comparison finds
    // them equal and the previous definitions are restored, as in
    // ColumnsEqualToTheTemplateBringBackThePreviousDefinitions.
    MakeTable(kTemplate, kColumnas, kReleaseColumns, kColumnasTags);
    MakeInstallation(kNewInf, "new", kReleaseColumns);
    // The old installation widens LSTDIARIO column 1 to 20 and has a report, MIINFORME, that the
    // new release lacks. These two rows show how the merge orders and replaces columns.
    MakeInstallation(kOldInf, "old",
                     {ListingColumn("LSTDIARIO", 1, 20), ListingColumn("MIINFORME", 1, 30)});
    // An empty field catalogue. Its presence alone matters:
    // PreviousInstallationWithoutFieldCatalogueRestoresNothing erases it and nothing is restored.
    MakeTable(std::string(kOldInf) + "campos.dbf", kCampos, {}, kCamposTags);
  }

  // Writes one installation's report tables under `inf`. Each table holds at least one row naming
  // `who`, so later expectations can tell the installations apart.
  void MakeInstallation(const std::string& inf, const std::string& who,
                        const std::vector<Row>& columns) {
    MakeTable(inf + "Columnas.dbf", kColumnas, columns, kColumnasTags);
    // LSTFACT carries the old listing name that TC_INF renames, plus a memo note. The second row
    // is a report only this installation has.
    MakeTable(inf + "Informes.dbf", kInformes,
              {{{"INFORME", T("LSTFACT")},
                {"DESCRIPC", T("Listado de Facturas Emitidas")},
                {"TITULO", T("Listado de Facturas Emitidas")},
                {"NOTAS", Value::Memo("notas " + who)}},
               {{"INFORME", T(who)}, {"DESCRIPC", T(who)}}},
              kInformesTags);
    // A subaccount listing whose FUNCION "SubCta" comes out as "GSubCta1" with an empty DESCRIPC
    // after the restore.
    MakeTable(inf + "Inicial.dbf", kInicial,
              {{{"INFORME", T("LSTSUBCTA1")}, {"DESCRIPC", T(who)}, {"FUNCION", T("SubCta")}}},
              kInicialTags);
    // Each table copied whole gets a single row whose DESCRIPC is "<table> <who>". ExpectRestored
    // and ExpectKept compare against that.
    for (const char* name : kPlainTables) {
      MakeTable(inf + name + ".dbf", kPlainDefinition,
                {{{"INFORME", T(who)}, {"DESCRIPC", T(std::string(name) + " " + who)}}},
                kPlainDefinitionTags);
    }
    // Code 001 is in both installations, 002 only in the new one and 003 only in the old one. This
    // gives the header merge its three cases.
    MakeTable(inf + "Cabeh.dbf", kCabeh, {Header("001", who), Header(who == "new" ? "002" : "003", who)},
              kCabehTags);
    // One footer line of code 001 in each installation. After a restore the old one replaces the
    // new one.
    MakeTable(inf + "Cabed.dbf", kCabed, {Footer("001", 1, who)}, kCabedTags);
  }

  std::string New(std::string_view name) { return kNewInf + std::string(name); }
  std::string Old(std::string_view name) { return kOldInf + std::string(name); }

  // Whether the data root's definitions are the previous installation's.
  void ExpectRestored() {
    // Every plain table must hold the old installation's row, and its index must agree with its
    // records after the copy.
    for (const char* name : kPlainTables) {
      const std::string file = New(std::string(name) + ".dbf");
      EXPECT_EQ(Column(file, "DESCRIPC"), std::string(name) + " old") << name;
      EXPECT_EQ(IndexProblems(file, 1), "") << name;
    }
    // The rows only the new release has (a column, a report) are kept, before the old ones.
    EXPECT_EQ(Column(New("Columnas.dbf"), "INFORME"), "LSTDIARIO|LSTSUBCTA|LSTDIARIO|MIINFORME");
    // The new-only rows, LSTDIARIO 2 (12) and LSTSUBCTA 1 (8), come first. The new LSTDIARIO 1
    // (10) is gone, replaced by the old one (20), and the old MIINFORME (30) follows.
    EXPECT_EQ(Column(New("Columnas.dbf"), "ANCHO"), "12|8|20|30");
    EXPECT_EQ(IndexProblems(New("Columnas.dbf"), 1), "");
    // The new-only report "new" is kept ahead of the old installation's rows. The LSTFACT row in
    // the middle is the old one.
    EXPECT_EQ(Column(New("Informes.dbf"), "INFORME"), "new|LSTFACT|old");
    // Only the LSTFACT row has a note, and it is the old installation's. The new installation's
    // note does not survive.
    EXPECT_EQ(Column(New("Informes.dbf"), "NOTAS"), "|notas old|");
    // Informes is checked with two index tags, Columnas and the plain tables with one.
    EXPECT_EQ(IndexProblems(New("Informes.dbf"), 2), "");
  }
  // Everything is exactly as MakeInstallations left it: new descriptions, the release's three
  // columns in order and both headers still "new".
  void ExpectKept() {
    for (const char* name : kPlainTables) {
      EXPECT_EQ(Column(New(std::string(name) + ".dbf"), "DESCRIPC"), std::string(name) + " new")
          << name;
    }
    EXPECT_EQ(Column(New("Columnas.dbf"), "INFORME"), "LSTDIARIO|LSTDIARIO|LSTSUBCTA");
    EXPECT_EQ(Column(New("Informes.dbf"), "DESCRIPC"), "Listado de Facturas Emitidas|new");
    EXPECT_EQ(Column(New("Cabeh.dbf"), "TITULO"), "new|new");
  }
};

// With an empty previous root the step does nothing at all. It does not even touch the progress
// meter, whose total and caption are set beforehand so that any change would show.
TEST_F(ReportRecoveryTest, NoPreviousInstallationRestoresNothingAndLeavesTheMeter) {
  MakeInstallations();
  update::Run().previous_root = "";
  FirstMeter().SetTotal(5);
  FirstMeter().SetCaption("Actualizando empresa  004");
  ACTINFORMESMASTER();
  ExpectKept();
  EXPECT_EQ(FirstMeter().total(), 5);
  EXPECT_EQ(FirstMeter().caption(), "Actualizando empresa  004");
  EXPECT_TRUE(meter_.frames.empty());
  EXPECT_TRUE(Shown().empty());
}

// Erasing the old catalogue makes the previous installation unusable. The step restores nothing
// and records no meter frame.
TEST_F(ReportRecoveryTest, PreviousInstallationWithoutFieldCatalogueRestoresNothing) {
  MakeInstallations();
  Erase(Old("campos.dbf"));
  ACTINFORMESMASTER();
  ExpectKept();
  EXPECT_TRUE(meter_.frames.empty());
}

// A single width differing from the template means the installation is customised, so the decision
// keeps it.
TEST_F(ReportRecoveryTest, ColumnsDifferingFromTheTemplateInOneWidthAreKept) {
  MakeInstallations();
  std::vector<Row> installed = kReleaseColumns;
  // Row 1 is LSTDIARIO column 2. Its width goes from 12 to 13, and the expected widths are
  // "10|13|8".
  installed[1]["ANCHO"] = N(13);
  MakeTable(New("Columnas.dbf"), kColumnas, installed, kColumnasTags);
  ACTINFORMESMASTER();
  EXPECT_EQ(Column(New("Columnas.dbf"), "ANCHO"), "10|13|8");
  EXPECT_EQ(Column(New("Condicio.dbf"), "DESCRIPC"), "Condicio new");
  EXPECT_EQ(Column(New("Informes.dbf"), "DESCRIPC"), "Listado de Facturas Emitidas|new");
  // The decision itself showed its stage.
  EXPECT_EQ(FirstMeter().total(), 3);
  EXPECT_EQ(FirstMeter().value(), 0);
  EXPECT_EQ(FirstMeter().caption(), std::string("Recuperando Informes de versión anterior "_w));
  ASSERT_EQ(meter_.frames.size(), 1u);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Errors(), "");
}

// With the installed columns equal to the template, every table of the previous installation is
// brought back, merged where the tables hold headers, footers or columns.
TEST_F(ReportRecoveryTest, ColumnsEqualToTheTemplateBringBackThePreviousDefinitions) {
  MakeInstallations();
  ACTINFORMESMASTER();
  ExpectRestored();
  // Headers: the old code 001 replaces the new one, 002 only the new table has, 003 only the
  // old one.
  EXPECT_EQ(Column(New("Cabeh.dbf"), "COD"), "002|001|003");
  // New-only code 002 stays first. It is followed by the old 001, which replaced the new 001, and
  // then the old-only 003.
  EXPECT_EQ(Column(New("Cabeh.dbf"), "TITULO"), "new|old|old");
  EXPECT_EQ(IndexProblems(New("Cabeh.dbf"), 1), "");
  EXPECT_EQ(Column(New("Cabed.dbf"), "TEXTO"), "old");
  EXPECT_EQ(IndexProblems(New("Cabed.dbf"), 1), "");
  // The invoice listing has its new name, the subaccount listing its new function.
  EXPECT_EQ(Column(New("Informes.dbf"), "DESCRIPC"), "new|Listado de Facturas Expedidas|old");
  // Only the LSTFACT row has a title. The rename sets it to the new listing name and leaves the
  // other rows' empty titles alone.
  EXPECT_EQ(Column(New("Informes.dbf"), "TITULO"), "|Listado de Facturas Expedidas|");
  EXPECT_EQ(Column(New("Inicial.dbf"), "FUNCION"), "GSubCta1");
  EXPECT_EQ(Column(New("Inicial.dbf"), "DESCRIPC"), "");
  // The previous installation is read, never written.
  EXPECT_EQ(Column(Old("Informes.dbf"), "DESCRIPC"), "Listado de Facturas Emitidas|old");
  // The old installation's own tables keep their original rows. The merge reads them without
  // changing them.
  EXPECT_EQ(Column(Old("Cabeh.dbf"), "COD"), "001|003");
  // The meter's three stages.
  std::vector<int64_t> values;
  for (const auto& frame : meter_.frames) {
    EXPECT_EQ(frame.total, 3);
    EXPECT_EQ(frame.caption, std::string("Recuperando Informes de versión anterior "_w));
    values.push_back(frame.value);
  }
  // Five frames, all with total 3, whose values go 0, 1, 2, 3 and then repeat 3.
  EXPECT_EQ(values, (std::vector<int64_t>{0, 1, 2, 3, 3}));
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Errors(), "");
}

// In each case the comparison cannot conclude, and the previous definitions are restored anyway.
// Only the number of message boxes shown differs from case to case.
TEST_F(ReportRecoveryTest, DefinitionsAreBroughtBackWhenTheColumnsCannotBeCompared) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    size_t messages;
  };
  const Case cases[] = {
      {"the counts differ",
       [this] {
         // Dropping the last row leaves the template with two rows against three installed. The
         // difference in counts restores silently.
         std::vector<Row> fewer = kReleaseColumns;
         fewer.pop_back();
         MakeTable(kTemplate, kColumnas, fewer, kColumnasTags);
       },
       0},
      {"the template is missing", [this] { Erase(kTemplate); }, 1},
      // The decision's open, then the copy's and the reindex's opens of the missing target.
      {"the installed columns are missing",
       [this] { Erase(New("Columnas.dbf")); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case counts only its own message boxes. The recorded runtime errors are not cleared
    // between cases.
    messages_.shown.clear();
    // MakeInstallations replaces every table, so each case starts from the same two installations
    // whatever the previous case restored.
    MakeInstallations();
    c.prepare();
    ACTINFORMESMASTER();
    EXPECT_EQ(Column(New("Condicio.dbf"), "DESCRIPC"), "Condicio old");
    EXPECT_EQ(Column(New("Informes.dbf"), "DESCRIPC"), "new|Listado de Facturas Expedidas|old");
    EXPECT_EQ(Shown().size(), c.messages);
  }
}

// Only the footer tables exist here, yet COPDBFINF records no runtime error. The new 002 line is
// kept first, every new 001 line goes, and all old lines follow in old order.
TEST_F(ReportRecoveryTest, OldFooterLinesReplaceAllOfTheNewTablesLinesOfTheirCode) {
  MakeTable(New("Cabed.dbf"), kCabed,
            {Footer("001", 1, "nueva 1"), Footer("002", 1, "otra"), Footer("001", 2, "nueva 2")},
            kCabedTags);
  MakeTable(Old("Cabed.dbf"), kCabed,
            {Footer("001", 1, "Ledgora. Grupo QZ"), Footer("001", 2, "  Ledgora. QZ Grupo Talvane"),
             Footer("001", 3, "Ledgora. Grupo QZ S.A."), Footer("004", 1, "sola")},
            kCabedTags);
  COPDBFINF();
  EXPECT_EQ(Column(New("Cabed.dbf"), "COD"), "002|001|001|001|004");
  // The first two old texts become one fixed text, despite the leading spaces on the second. The
  // third text only starts like them and stays as it was.
  EXPECT_EQ(Column(New("Cabed.dbf"), "TEXTO"),
            "otra|Talvane QZ Ledgora|Talvane QZ Ledgora|Ledgora. Grupo QZ S.A.|sola");
  EXPECT_EQ(IndexProblems(New("Cabed.dbf"), 1), "");
  EXPECT_EQ(Errors(), "");
}

// The old headers and footers are brought over one by one. Adding an old line of a code never
// removes a line already brought over for that code.
TEST_F(ReportRecoveryTest, OldLinesBroughtOverNeverReplaceOneAnother) {
  // Two old headers of one code (and a footer group split in two by the old table's order)
  // all reach the new tables; only the new tables' own lines of those codes go.
  MakeTable(New("Cabeh.dbf"), kCabeh, {Header("001", "nueva")}, kCabehTags);
  // The old tables here are made without index tags.
  MakeTable(Old("Cabeh.dbf"), kCabeh, {Header("001", "vieja 1"), Header("001", "vieja 2")});
  MakeTable(New("Cabed.dbf"), kCabed, {Footer("001", 1, "nueva")}, kCabedTags);
  MakeTable(Old("Cabed.dbf"), kCabed,
            {Footer("001", 1, "a"), Footer("002", 1, "b"), Footer("001", 2, "c")});
  COPDBFINF();
  EXPECT_EQ(Column(New("Cabeh.dbf"), "TITULO"), "vieja 1|vieja 2");
  EXPECT_EQ(Column(New("Cabed.dbf"), "TEXTO"), "a|b|c");
}

// Holding the old Cabeh exclusively makes it fail to open. The new table is still packed, so its
// deleted "borrada" row disappears, and one message box names the table.
TEST_F(ReportRecoveryTest, NewHeadersArePackedWhenTheOldTableDoesNotOpen) {
  MakeInstallations();
  MakeTable(New("Cabeh.dbf"), kCabeh,
            {Header("001", "nueva"), [] {
               Row r = Header("002", "borrada");
               r["_DELETED"] = kDeleted;
               return r;
             }()},
            kCabehTags);
  MakeTable(Old("Cabeh.dbf"), kCabeh, {Header("001", "vieja")});
  db::UseOptions hold;
  hold.new_area = true;
  hold.alias = "HOLDER";
  ASSERT_TRUE(db::Areas().Use(Old("Cabeh.dbf"), hold));  // exclusive elsewhere
  COPDBFINF();
  EXPECT_EQ(Column(New("Cabeh.dbf"), "TITULO"), "nueva");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_NE(Shown()[0].find("Cabeh.dbf"), std::string::npos) << Shown()[0];
}

// In each case NCOPIAFICH returns 0 and the target keeps its new row. Only a damaged source also
// records a runtime error.
TEST_F(ReportRecoveryTest, TableCopyKeepsTheTargetWhenThereIsNothingSoundToCopy) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string source;
    bool error;
  };
  const Case cases[] = {
      {"no such table in the previous installation",
       [this] { Erase(Old("Condicio.dbf")); }, kOldInf, false},
      {"a damaged table in the previous installation",
       [this] {
         MakeTable(Old("Condicio.dbf"), kPlainDefinition,
                     {{{"INFORME", T("a")}}, {{"INFORME", T("b")}}, {{"INFORME", T("c")}}});
         // Cuts the last 60 bytes off the old table, so that reading it fails during the copy.
         std::filesystem::resize_file(LinuxPath(Old("Condicio.dbf")),
                                      std::filesystem::file_size(LinuxPath(Old("Condicio.dbf"))) - 60);
       },
       kOldInf, true},
      {"the table itself", [] {}, kNewInf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case checks only its own runtime errors.
    errors_.clear();
    MakeInstallations();
    c.prepare();
    EXPECT_EQ(NCOPIAFICH(c.source + "Condicio.dbf", New("Condicio.dbf")), 0);
    EXPECT_EQ(Column(New("Condicio.dbf"), "DESCRIPC"), "Condicio new");
    EXPECT_EQ(!Errors().empty(), c.error) << Errors();
  }
  EXPECT_TRUE(Shown().empty());
}

// A source held exclusively by another area is reported to the user in a message box. The target
// stays as it was.
TEST_F(ReportRecoveryTest, TableCopyOfAPreviousTableHeldElsewhereTellsTheUser) {
  MakeInstallations();
  db::UseOptions hold;
  hold.new_area = true;
  hold.alias = "HOLDER";
  ASSERT_TRUE(db::Areas().Use(Old("Recol.dbf"), hold));
  NCOPIAFICH(Old("Recol.dbf"), New("Recol.dbf"));
  EXPECT_EQ(Column(New("Recol.dbf"), "DESCRIPC"), "Recol new");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "Acceso denegado|Es necesario tener acceso exclusivo al fichero "
                        "Recol.dbf. Revise los procesos abiertos");
  // The denied access is shown as a message and leaves the error code at 0.
  EXPECT_EQ(framework::NERRORCODE().num(), 0);
}

// The Informes rename matches even with leading spaces, but not a longer text. It sets TITULO only
// on the row it renames.
TEST_F(ReportRecoveryTest, ListingRenamesTouchOnlyTheRowsTheyName) {
  MakeTable(New("Informes.dbf"), kInformes,
            {{{"INFORME", T("A")}, {"DESCRIPC", T("  Listado de Facturas Emitidas")}},
             {{"INFORME", T("B")}, {"DESCRIPC", T("Listado de Facturas Emitidas 2")}}},
            kInformesTags);
  MakeTable(New("Inicial.dbf"), kInicial,
            {{{"INFORME", T("LSTSUBCTA1")}, {"DESCRIPC", T("x")}, {"FUNCION", T("GSubCta1(2)")}},
             {{"INFORME", T("LSTSUBCTA1")}, {"DESCRIPC", T("x")}, {"FUNCION", T(" GSubCta1")}},
             {{"INFORME", T("LSTSUBCTA2")}, {"DESCRIPC", T("x")}, {"FUNCION", T("Otra")}},
             {{"INFORME", T("F")}, {"DESCRIPC", T("Listado de Facturas Emitidas")}}},
            kInicialTags);
  EXPECT_TRUE(TC_INF());
  EXPECT_EQ(Column(New("Informes.dbf"), "DESCRIPC"),
            "Listado de Facturas Expedidas|Listado de Facturas Emitidas 2");
  EXPECT_EQ(Column(New("Informes.dbf"), "TITULO"), "Listado de Facturas Expedidas|");
  EXPECT_EQ(IndexProblems(New("Informes.dbf"), 2), "");
  // " GSubCta1" loses its leading space and has its DESCRIPC cleared. "GSubCta1(2)", LSTSUBCTA2
  // and row F keep their FUNCION values.
  EXPECT_EQ(Column(New("Inicial.dbf"), "FUNCION"), "GSubCta1(2)|GSubCta1|Otra|");
  EXPECT_EQ(Column(New("Inicial.dbf"), "DESCRIPC"), "x||x|Listado de Facturas Expedidas");
  // After the renames the first meter stands at 3.
  EXPECT_EQ(FirstMeter().value(), 3);
}

// No report tables exist at all. TC_INF still succeeds without a message, a runtime error or an
// error code.
TEST_F(ReportRecoveryTest, ListingRenamesSkipMissingTablesWithoutAMessage) {
  EXPECT_TRUE(TC_INF());
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(framework::NERRORCODE().num(), 0);
}

// Another shared area locks record 1. TC_INF renames record 2, shows one message for the lock and
// counts one piece of skipped work.
TEST_F(ReportRecoveryTest, ListingRenameOfALockedRecordKeepsItsText) {
  MakeTable(New("Informes.dbf"), kInformes,
            {{{"INFORME", T("A")}, {"DESCRIPC", T("Listado de Facturas Emitidas")}},
             {{"INFORME", T("B")}, {"DESCRIPC", T("Listado de Facturas Emitidas")}}},
            kInformesTags);
  db::UseOptions other;
  other.new_area = true;
  other.shared = true;
  other.alias = "OTHER";
  ASSERT_TRUE(db::Areas().Use(New("Informes.dbf"), other));
  db::Areas().Current()->GoTo(1);
  ASSERT_TRUE(db::Areas().Current()->RLock());
  TC_INF();
  // The other area is closed, releasing its lock, before the table is read back.
  db::Areas().Close(db::Areas().AreaOf("OTHER"));
  EXPECT_EQ(Column(New("Informes.dbf"), "DESCRIPC"),
            "Listado de Facturas Emitidas|Listado de Facturas Expedidas");
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0],
            std::string("Acceso denegado|El registro que se intenta procesar está bloqueado"_w));
  EXPECT_EQ(update::Run().skipped_work, 1) << "the run stays unstamped: the next one renames it";
}

// A table of the renames that another program holds is left as it is, without a message, and
// the run stays unstamped so that the next run renames its rows; the other table is renamed.
TEST_F(ReportRecoveryTest, ListingRenamesOfATableHeldElsewhereWaitForTheNextRun) {
  MakeTable(New("Informes.dbf"), kInformes,
            {{{"INFORME", T("A")}, {"DESCRIPC", T("Listado de Facturas Emitidas")}}}, kInformesTags);
  MakeTable(New("Inicial.dbf"), kInicial,
            {{{"INFORME", T("F")}, {"DESCRIPC", T("Listado de Facturas Emitidas")}}}, kInicialTags);
  db::UseOptions hold;
  hold.new_area = true;
  hold.alias = "HOLDER";
  // Opened without the shared option, the holder keeps Informes.dbf from TC_INF while Inicial.dbf
  // stays free.
  ASSERT_TRUE(db::Areas().Use(New("Informes.dbf"), hold));
  EXPECT_TRUE(TC_INF());
  db::Areas().Close(db::Areas().AreaOf("HOLDER"));
  EXPECT_EQ(Column(New("Informes.dbf"), "DESCRIPC"), "Listado de Facturas Emitidas");
  EXPECT_EQ(Column(New("Inicial.dbf"), "DESCRIPC"), "Listado de Facturas Expedidas");
  EXPECT_TRUE(Shown().empty());
  // The table that could not be renamed counts as one piece of skipped work, as with the locked
  // record.
  EXPECT_EQ(update::Run().skipped_work, 1);
  EXPECT_EQ(framework::NERRORCODE().num(), 0);
}

}  // namespace
}  // namespace xb::update::testing::report
