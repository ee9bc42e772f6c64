// The report access map driven off-screen: the tree of report categories, sub-categories and
// reports built from generated tables (entries the product leaves out hidden), levels set for
// every report, for a branch and for one report, the save read back field by field (slots
// replaced in place, appended, split at 200 characters), the access test by name, and the
// refusals.
#include "framework/menus/report_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "platform/gui/message.h"
#include "platform/xbase/expression.h"
#include "tests/framework/menus/report_rights_fixture.h"

namespace xb::framework {
namespace report_access_test {

// One row of Informes.dbf as MakeReports writes it; access1 and access2 fill ACCESO1 (200
// characters) and ACCESO2 (30), which the tests read as one run of three-character slots, each a
// two-character user code followed by its level digit.
struct Report {
  std::string code, category, subcat, title, products, access1, access2;
};

// 66 slots of other users' codes: 198 characters.
std::string OtherUsers() {
  // Slot i gets 'A' + i / 26 and 'A' + i % 26, then the level 1: i = 0 gives AA1, i = 27 gives
  // BB1, i = 65 gives CN1. No code here is made of digits, so none matches the users 00 or 07.
  std::string text;
  for (int i = 0; i < 66; ++i) {
    text += std::string(1, static_cast<char>('A' + i / 26 % 26)) +
            static_cast<char>('A' + i % 26) + "1";
  }
  // 198 characters leave two in ACCESO1's 200: room for a code but not its level, which then
  // spills into ACCESO2.
  return text;
}

// Fixture of the report access tests: the report tables go under C:\INF\, and the users window
// table holds 00 and 07.
class ReportAccessTest : public testing::ReportRightsTest {
 protected:
  void SetUp() override {
    ReportRightsTest::SetUp();
    MakeFolder("INF");
    // Inf() builds its names under the same folder given here, so the tables the tests write are
    // the ones the map and CACCESOINFORME read.
    CPATHINFORME(Value::Text("C:\\INF\\"));
    // USUARIOS1 is left on its last row, 07, which is the user the map opens for in these tests.
    MakeUsersWindowTable({"00", "07"});
  }
  static std::string Inf(const std::string& name) { return "C:\\INF\\" + name; }

  // Writes Categor.dbf from rows of code, description, INFDOC and PRODUCTOS. A category with
  // INFDOC 'D' does not appear in the map, and a PRODUCTOS condition that is false hides the
  // category.
  void MakeCategories(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::vector<Value>> values;
    for (const auto& r : rows) {
      values.push_back({Value::Text(r[0]), Value::Text(r[1]), Value::Text(r[2]), Value::Text(r[3])});
    }
    MakeTable(Inf("Categor.dbf"),
              {{"CATEGORIA", 'C', 3, 0},
               {"DESCRIPC", 'C', 30, 0},
               {"INFDOC", 'C', 1, 0},
               {"PRODUCTOS", 'C', 20, 0}},
              values);
    Index(Inf("Categor.dbf"), {{"CODIGO", "CATEGORIA"}, {"NOMBRE", "DESCRIPC"},
                               {"INFDOC", "INFDOC + CATEGORIA"}});
  }
  void MakeSubCategories(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::vector<Value>> values;
    for (const auto& r : rows) {
      values.push_back({Value::Text(r[0]), Value::Text(r[1]), Value::Text(r[2]), Value::Text(r[3])});
    }
    MakeTable(Inf("SubCat.dbf"),
              {{"CATEGORIA", 'C', 3, 0},
               {"SUBCAT", 'C', 3, 0},
               {"DESCRIPC", 'C', 30, 0},
               {"PRODUCTOS", 'C', 20, 0}},
              values);
    Index(Inf("SubCat.dbf"), {{"NOMBRE", "DESCRIPC"}, {"SUBCAT", "CATEGORIA + SUBCAT"}});
  }
  // DOCUMENTO is written as "I" for every row; only the other fields vary by test.
  void MakeReports(const std::vector<Report>& rows) {
    std::vector<std::vector<Value>> values;
    for (const Report& r : rows) {
      values.push_back({Value::Text(r.code), Value::Text(r.category), Value::Text(r.subcat),
                        Value::Text(r.title), Value::Text("I"), Value::Text(r.products),
                        Value::Text(r.access1), Value::Text(r.access2)});
    }
    MakeTable(Inf("Informes.dbf"),
              {{"INFORME", 'C', 6, 0},
               {"CATEGORIA", 'C', 3, 0},
               {"SUBCAT", 'C', 3, 0},
               {"DESCRIPC", 'C', 30, 0},
               {"DOCUMENTO", 'C', 1, 0},
               {"PRODUCTOS", 'C', 20, 0},
               {"ACCESO1", 'C', 200, 0},
               {"ACCESO2", 'C', 30, 0}},
              values);
    Index(Inf("Informes.dbf"), {{"INFORME", "INFORME"},
                                {"NOMBRE", "DESCRIPC"},
                                {"CATEG", "CATEGORIA"},
                                {"DOCUM", "DOCUMENTO"},
                                {"ARBOL", "CATEGORIA + SUBCAT + INFORME"}});
  }
  // Opens the table exclusively under INDEXING, builds each tag in the order given, then closes
  // that area. The first tag of Informes.dbf, INFORME, is the order 1 the tests select before
  // looking reports up by code.
  void Index(const std::string& table, const std::vector<std::pair<const char*, const char*>>& tags) {
    Open(table, "INDEXING", /*exclusive=*/true);
    for (const auto& [tag, key] : tags) LIB_INDEXDATA(tag, key);
    db::Areas().CloseCurrent();
  }

  // Category 003 is hidden by its false PRODUCTOS, sub-category 001 B by .F., D01 is a document
  // category, and 004 has no reports. BAL starts with blanks among its slots, and ZON has 66 other
  // slots before any of 07's. OCU and FAC both carry 07 at level 2 while staying out of the map.
  void MakeStandardTables() {
    MakeCategories({{"001", "Contabilidad", "I", ""},
                    {"002", "Ventas", "I", ""},
                    {"003", "Oculta", "I", "1 = 2"},
                    {"004", "Vacia", "I", ""},
                    {"D01", "Documentos", "D", ""}});
    MakeSubCategories({{"001", "A", "Anuales", ""},
                       {"001", "B", "Ocultos", ".F."},
                       {"002", "Z", "Zonas", ""}});
    MakeReports({{"BAL", "001", "", "Balance", "", "0120 7 2", ""},
                 {"DIA", "001", "", "Diario", ".f.", "071", ""},
                 {"CAN", "001", "A", "Cuentas anuales", "", "", ""},
                 {"OCU", "001", "B", "Oculto", "", "072", ""},
                 {"FAC", "002", "", "Facturas", "1 = 2", "072", ""},
                 {"ZON", "002", "Z", "Por zona", "", OtherUsers(), ""},
                 {"OCC", "003", "", "De oculta", "", "", ""},
                 {"DOC", "D01", "", "Documento", "", "", ""}});
  }
};

TEST_F(ReportAccessTest, TheMapSetsLevelsByReportBranchAndAllAndSavesThem) {
  MakeStandardTables();
  // The handler runs when USRINFORMES below opens the map, so every click happens before that call
  // returns.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(ReportMapUser(), "07");
    // Hidden: a category or sub-category the product leaves out with its reports, a report
    // whose condition is false; shown: a report whose condition reads .F. (here "Diario").
    EXPECT_EQ(TreePictures(dlg),
              "Contabilidad=H Balance=E Diario=R Anuales=H Cuentas anuales=D Ventas=H Zonas=H "
              "Por zona=D Vacia=H");
    KeepPng(dlg, "report_access.png");
    SelectRow(dlg, "Anuales");
    driver_.Click(driver_.FindById(dlg, 403));  // the sub-category: full
    EXPECT_EQ(TreePictures(dlg),
              "Contabilidad=H Balance=E Diario=R Anuales=H Cuentas anuales=E Ventas=H Zonas=H "
              "Por zona=D Vacia=H");
    SelectRow(dlg, "Diario");
    driver_.Click(driver_.FindById(dlg, 405));  // a report outside sub-categories: its category
    EXPECT_EQ(TreePictures(dlg),
              "Contabilidad=H Balance=D Diario=D Anuales=H Cuentas anuales=D Ventas=H Zonas=H "
              "Por zona=D Vacia=H");
    // Balance is first set to none by its category's button, then raised to read only by its own;
    // the click on the heading must leave every picture unchanged, which the next check confirms.
    SelectRow(dlg, "Balance");
    driver_.Click(driver_.FindById(dlg, 407));  // this report: read only
    SelectRow(dlg, "Zonas");
    driver_.Click(driver_.FindById(dlg, 406));  // a heading: nothing
    SelectRow(dlg, "Por zona");
    driver_.Click(driver_.FindById(dlg, 404));  // a report in a sub-category: that sub-category
    EXPECT_EQ(TreePictures(dlg),
              "Contabilidad=H Balance=R Diario=D Anuales=H Cuentas anuales=D Ventas=H Zonas=H "
              "Por zona=R Vacia=H");
    // 510 saves and ends the dialog; the rows read back below show what was written.
    driver_.Click(driver_.FindById(dlg, 510));
    EXPECT_TRUE(Ended(dlg));
  });
  EXPECT_TRUE(USRINFORMES({}, "USUARIOS1"));
  const std::string others = OtherUsers();
  // BAL's "0120 7 2" loses its blanks to "012072", and 07's slot becomes "071" where it stood. CAN
  // had no slot and gets "070". In ZON, 198 other characters plus "07" fill ACCESO1, so the level
  // "1" lands in ACCESO2. OCC and DOC, outside the map and without a slot, also get "070", while
  // OCU and FAC keep "072".
  EXPECT_EQ(Rows(Inf("Informes.dbf")),
            (std::vector<std::string>{
                "BAL|001||Balance|I||012071|",  // blanks gone, the slot replaced in place
                "DIA|001||Diario|I|.f.|070|",
                "CAN|001|A|Cuentas anuales|I||070|",  // "0" written as a slot too
                "OCU|001|B|Oculto|I||072|",           // not in the map: kept
                "FAC|002||Facturas|I|1 = 2|072|",
                "ZON|002|Z|Por zona|I||" + others + "07|1",  // ACCESO1 holds the first 200
                "OCC|003||De oculta|I||070|",
                "DOC|D01||Documento|I||070|"}));
  EXPECT_EQ(db::Areas().AreaOf("INFORMES1"), 0) << "the view is closed";

  // All: full, then read only, and the map's access test by name for the remembered user.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // 402 then 400 leave every report at full; 401 then sets every report to read only before 510
    // saves.
    driver_.Click(driver_.FindById(dlg, 402));
    driver_.Click(driver_.FindById(dlg, 400));
    EXPECT_EQ(TreePictures(dlg),
              "Contabilidad=H Balance=E Diario=E Anuales=H Cuentas anuales=E Ventas=H Zonas=H "
              "Por zona=E Vacia=H");
    driver_.Click(driver_.FindById(dlg, 401));
    driver_.Click(driver_.FindById(dlg, 510));
  });
  USRINFORMES({}, "USUARIOS1");
  // The test opens Informes.dbf itself under INF, on order 1 (the INFORME tag), for the lookups by
  // code.
  db::WorkArea& reports = Open(Inf("Informes.dbf"), "INF");
  reports.SetOrder(1);
  // Lower-case "can" still finds CAN, whose level 1 comes from the all-read-only save. OCU keeps 2
  // because it is out of the map, and ZON reads 1 from its slot split across the two fields.
  EXPECT_EQ(expr::Evaluate("CACCESOINFORME(\"INF\", \"can\", .T., .T.)").AsText(), "1");
  EXPECT_EQ(expr::Evaluate("CACCESOINFORME(\"INF\", \"OCU\", .T., .T.)").AsText(), "2");
  EXPECT_EQ(expr::Evaluate("CACCESOINFORME(\"INF\", \"ZON\", .T., .T.)").AsText(), "1");
}

TEST_F(ReportAccessTest, TheLevelOfAUserIsTheFirstSlotWithHisCode) {
  struct Case {
    const char* name;
    std::string access1, access2;
    const char* level;
  };
  // Levels for user 07. "012071" gives 01 and then 07 at level 1. Blanks are dropped before
  // slicing. With two slots for 07, the first one wins. "x072" slices as "x07" and "2", so 07
  // never starts a slot. "01107" leaves "07" without a level. The last case joins 198 characters,
  // "07" and ACCESO2's "2" into the slot "072".
  const Case cases[] = {
      {"full", "072", "", "2"},
      {"after another", "012071", "", "1"},
      {"blanks inside", " 01 1 0 7 1", "", "1"},
      {"the first of two", "070071", "", "0"},
      {"no slot", "011", "", "0"},
      {"a stray character shifts the slots", "x072", "", "0"},
      {"a slot without its level", "01107", "", "0"},
      {"across the two fields", OtherUsers() + "07", "2", "2"},
  };
  std::vector<Report> rows;
  int n = 0;
  // Reports R1, R2 and so on, in case order and all in category 001.
  for (const Case& c : cases) rows.push_back({"R" + std::to_string(++n), "001", "", c.name, "", c.access1, c.access2});
  MakeReports(rows);
  db::WorkArea& reports = Open(Inf("Informes.dbf"), "INF");
  reports.SetOrder(1);
  // The calls below pass .F. as their third argument and use the user set here; their lower-case
  // codes still find R1 to R8.
  CCODUSER(Value::Text("07"));
  n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string call = "CACCESOINFORME(\"INF\", \"r" + std::to_string(++n) + "\", .F., .T.)";
    EXPECT_EQ(expr::Evaluate(call).AsText(), c.level);
  }
  CCODUSER(Value::Text("00"));
  // R5 ("011", no slot for 07) still yields 2, both for the supervisor 00 and for 07 once LKUDREL
  // is true.
  EXPECT_EQ(CACCESOINFORME("INF", Value::Text("R5"), false, true), "2") << "the supervisor";
  CCODUSER(Value::Text("07"));
  LKUDREL(Value::Logical(true));
  EXPECT_EQ(CACCESOINFORME("INF", Value::Text("R5"), false, true), "2") << "the basic edition";
  // LKUDREL is set back to false before the test ends.
  LKUDREL(Value::Logical(false));
}

TEST_F(ReportAccessTest, ASaveThatWouldNotFitIsRefusedWhole) {
  MakeCategories({{"001", "Contabilidad", "I", ""}});
  MakeSubCategories({});
  const std::string full2 = "AA1AB1AC1AD1AE1AF1AG1AH1AI1AJ1";  // ACCESO2 full: 30 characters
  // LLE's ACCESO1 is 198 other characters plus "ZZ", exactly 200, and ACCESO2 holds its full 30,
  // so no slot for 07 fits. BAL, which would fit, shows that the save is refused as a whole.
  MakeReports({{"BAL", "001", "", "Balance", "", "072", ""},
               {"LLE", "001", "", "Lleno", "", OtherUsers() + "ZZ", full2}});
  const std::vector<std::string> before = Rows(Inf("Informes.dbf"));
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // 402 gives every report a level, so the save has to add a slot to LLE. When 510 fails, the
    // dialog stays open until 520 ends it.
    driver_.Click(driver_.FindById(dlg, 402));
    driver_.Click(driver_.FindById(dlg, 510));
    EXPECT_FALSE(Ended(dlg)) << "the map stays open";
    driver_.Click(driver_.FindById(dlg, 520));
  });
  USRINFORMES({}, "USUARIOS1");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         std::string("No caben más usuarios en los accesos del informe LLE "
                                     "(Lleno). No se ha guardado ningún cambio."_w)}));
  EXPECT_EQ(Rows(Inf("Informes.dbf")), before) << "nothing written, not even the report that fits";
}

TEST_F(ReportAccessTest, TheSupervisorAndATableWithoutCategoriesOpenNoMap) {
  MakeCategories({{"D01", "Documentos", "D", ""}});
  MakeSubCategories({});
  MakeReports({});
  // The fixture left USUARIOS1 on 07; its first row is the supervisor 00, for whom USRINFORMES
  // returns false and opens no map.
  db::WorkArea& users = *db::Areas().At(db::Areas().AreaOf("USUARIOS1"));
  users.GoTop();
  EXPECT_FALSE(USRINFORMES({}, "USUARIOS1"));
  users.GoBottom();
  // For 07 the call returns true even though the only category is a document one, which leaves
  // nothing to map and shows a box instead.
  EXPECT_TRUE(USRINFORMES({}, "USUARIOS1"));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"El Supervisor no es configurable",
                                                std::string("No existen categorías."_w)}));
  EXPECT_EQ(driver_.boxes()[1].title, " Atención"_w);
  EXPECT_EQ(db::Areas().AreaOf("CATEGOR1"), 0) << "the view is closed";
}

}  // namespace report_access_test
}  // namespace xb::framework
