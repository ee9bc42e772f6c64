// Views: aliases numbered per name and given back at close, every folder rule, temporary tables
// with their tags (and a numbered one passed over while another process holds it), tables lent
// by another view and put back, the open-file budget, and the rollback of a view that fails
// half-way with the view's own messages.
#include "framework/data/views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/data/handle_budget.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "platform/db/index_order.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/views_fixture.h"

namespace xb::framework::testing {
namespace {

using namespace xb::literals;

// These helpers open views the way application code does and read back what the views recorded.
class Views : public ViewsTest {
 protected:
  // VIEWBEGIN, one VIEWADD per name (shared, default folder), NOPENVIEW.
  int OpenView(const std::vector<std::string>& names, std::vector<std::string>* aliases = nullptr,
               int reuse = 0, bool quiet = false) {
    // A quiet view shows no messages when it fails.
    VIEWBEGIN(quiet);
    std::string alias;
    for (const std::string& name : names) {
      // VIEWADD rewrites the same alias string on each call, so it is copied after every entry.
      VIEWADD(name, &alias, {}, "");
      if (aliases != nullptr) aliases->push_back(alias);
    }
    // No alias array is passed. reuse names an open view whose tables this view borrows instead of
    // opening them again.
    return NOPENVIEW({}, reuse);
  }
  // The full path the views recorded for `alias` ("" when none of them opened it).
  static std::string PathOf(const std::string& alias) {
    // Each row of the opened-tables list holds the alias in column 1 and the path without its
    // extension in column 2.
    const Value opened = _A_ENTORNO();
    for (const Value& row : opened.array()->items) {
      if (row.array()->items[1].text() == alias) return row.array()->items[2].text();
    }
    return "";
  }
  // AreaOf answers 0 when no work area carries the alias.
  static bool IsOpen(const std::string& alias) { return db::Areas().AreaOf(alias) != 0; }
  // Whether the file of drive C: exists, its name in any letter case ("TMP/Orden.cdx").
  static bool Exists(std::string relative) {
    // Slashes become backslashes so the check goes through the same drive-C: path mapping as the
    // code under test.
    for (char& ch : relative) {
      if (ch == '/') ch = '\\';
    }
    return WindowsFileExists("C:\\" + relative);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& m : messages_.shown) out.push_back(m.text);
    return out;
  }
};

// The suffix counts per table name: the second Usuarios gets 2 while the first still holds 1.
TEST_F(Views, AliasNumbersArePerNameAndComeBackWhenTheirTableCloses) {
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  std::vector<std::string> first, second, third;
  const int a = OpenView({"Usuarios"}, &first);
  const int b = OpenView({"Usuarios"}, &second);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_EQ(first[0], "Usuarios1");
  EXPECT_EQ(second[0], "Usuarios2");
  EXPECT_NE(a, b);
  EXPECT_TRUE(IsOpen("Usuarios1"));
  EXPECT_TRUE(IsOpen("Usuarios2"));
  // _N_FILES counts the files opened through views, here one table per view.
  EXPECT_EQ(_N_FILES(), 2);

  ASSERT_TRUE(RESTOREVIEW(a));
  EXPECT_FALSE(IsOpen("Usuarios1"));
  EXPECT_EQ(_N_FILES(), 1);
  // Closing view a gave back both its view number and suffix 1.
  const int c = OpenView({"usuarios"}, &third);
  EXPECT_EQ(third[0], "usuarios1") << "the number comes back, the new argument's letter case";
  EXPECT_EQ(c, a) << "the oldest free view number is taken first";
  std::vector<std::string> fourth;
  // Suffix 1 now belongs to view c and 2 to view b, so the next number is 3.
  const int d = OpenView({"Usuarios"}, &fourth);
  ASSERT_NE(d, 0);
  EXPECT_EQ(fourth[0], "Usuarios3") << "a number given back is taken once";
  EXPECT_TRUE(RESTOREVIEW(d));
  EXPECT_TRUE(RESTOREVIEW(b));
  EXPECT_TRUE(RESTOREVIEW(c));
  EXPECT_EQ(_N_FILES(), 0);
}

// 0, -1 and a number never opened are all refused, and so is closing the same number twice.
TEST_F(Views, RestoreRefusesAViewThatIsNotOpen) {
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  const int view = OpenView({"Usuarios"});
  ASSERT_EQ(view, 1);
  EXPECT_FALSE(RESTOREVIEW(0));
  EXPECT_FALSE(RESTOREVIEW(-1));
  EXPECT_FALSE(RESTOREVIEW(7));
  EXPECT_TRUE(IsOpen("Usuarios1")) << "a refused close changes nothing";
  EXPECT_TRUE(RESTOREVIEW(view));
  EXPECT_FALSE(RESTOREVIEW(view)) << "a second close of the same number";
  // This calls the function the way a stored expression would. With no argument the answer is
  // false.
  const Value registered = Functions().Find("RESTOREVIEW")->fn(Args({}));
  EXPECT_FALSE(registered.logical()) << "no argument";
}

// Precedence, case by case: a folder argument comes first, then company-data mode (folder EMP01
// with the company code). Next come the accounting flags: the second accounting folder wins when
// acc2 is set, even together with acc. LNEWLEDGO drops the 01/02 code suffix. Otherwise the
// default data folder is used.
TEST_F(Views, EveryFolderRuleAndTablesFromTwoFoldersInOneView) {
  struct Case {
    const char* name;
    bool company_mode, acc, acc2, new_ledgo;
    const char* path_arg;
    const char* expected;  // the table's path without extension
  };
  const Case cases[] = {
      {"a folder argument wins", true, true, false, false, "C:\\OTRA\\", "C:\\OTRA\\Clientes"},
      {"company-data mode", true, true, false, false, "", "EMP01\\Clientes01"},
      {"accounting data without codes", false, true, false, true, "", "C:\\CONTA\\Clientes"},
      {"second accounting data without codes", false, false, true, true, "",
       "C:\\CONTA2\\Clientes"},
      {"accounting data with the company code", false, true, false, false, "",
       "C:\\CONTA\\Clientes01"},
      {"second accounting data with its code", false, true, true, false, "",
       "C:\\CONTA2\\Clientes02"},
      {"the default data folder", false, false, false, false, "", "C:\\DATA\\Clientes"},
  };
  StartIn("");
  CDBFLEDGO(Value::Text("C:\\CONTA\\"));
  CDBFLEDGO2(Value::Text("C:\\CONTA2\\"));
  CCODEMP(Value::Text("01"));
  CCODEMP2(Value::Text("02"));
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  MakeCompanies("C:\\EMP01\\USUARIOS01.DBF", {{"0001", "Ana"}});
  for (const Case& c : cases) {
    const std::string expected = c.expected;
    const std::string file =
        expected.rfind("C:", 0) == 0 ? expected + ".DBF" : "C:\\" + expected + ".DBF";
    MakeCompanies(file, {{"0001", c.name}});
    LLEDGORA(Value::Logical(c.company_mode));
    LNEWLEDGO(Value::Logical(c.new_ledgo));
    VIEWBEGIN();
    std::string users, clients;
    VIEWADD("Usuarios", &users, {}, "");
    ViewAddOptions options;
    options.acc_data = c.acc;
    options.acc_data2 = c.acc2;
    options.path = c.path_arg;
    VIEWADD("Clientes", &clients, {}, "", options);
    const int view = NOPENVIEW();
    ASSERT_NE(view, 0) << c.name << ": " << (Texts().empty() ? "" : Texts().back());
    EXPECT_EQ(PathOf(clients), expected) << c.name;
    // In company mode Usuarios also moves to EMP01, so its path is checked only outside that mode.
    if (!c.company_mode) {
      EXPECT_EQ(PathOf(users), "C:\\DATA\\Usuarios") << c.name;
    }
    // After the open, the first entry's table is selected. Aliases are compared in upper case.
    EXPECT_EQ(db::Areas().Current()->alias(), ToUpper(users)) << c.name << ": first table selected";
    EXPECT_TRUE(RESTOREVIEW(view));
  }
  EXPECT_TRUE(messages_.shown.empty());
}

// A temporary table is named from its entry name, the user code 00 and QZ0, and its alias gets a
// three-digit number. Orden copies the structure of entry 1 (Usuarios), gets one tag per key
// (TAG31, TAG32), both filtered on .NOT. DELETED(), and is opened exclusive. Plano names its
// source by alias and has no keys. Guarda is kept.
TEST_F(Views, TemporaryTablesGetTheirTagsAndAreErasedUnlessKept) {
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  MakeCompanies("C:\\DATA\\GRUPOS.DBF", {{"0001", "Todos"}});
  Value aliases = Value::NewArray(
      {Value::Text("a"), Value::Text("b"), Value::Text("c"), Value::Text("d"), Value::Text("e")});
  VIEWBEGIN();
  std::string users, groups, sorted, plain, kept;
  VIEWADD("Usuarios", &users, {}, "");
  VIEWADD("Grupos", &groups, {}, "");
  VIEWADDTEMP("Orden", &sorted, "1", false, {"CODIGO", "Upper(NOMBRE)"});
  VIEWADDTEMP("Plano", &plain, "Grupos1", false, {}, "C:\\TMP");
  VIEWADDTEMP("Guarda", &kept, "2", /*keep=*/true);
  // The temporary alias is already known after VIEWADDTEMP, before the view opens.
  EXPECT_EQ(sorted, "Orden001");
  const int view = NOPENVIEW(aliases);
  ASSERT_NE(view, 0) << (Texts().empty() ? "" : Texts().back());
  EXPECT_EQ(aliases.array()->items[2].text(), "Orden001");
  EXPECT_EQ(PathOf("Orden001"), "C:\\TMP\\Orden00QZ0");

  db::WorkArea* area = db::Areas().At(db::Areas().AreaOf("Orden001"));
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->shared());
  ASSERT_EQ(area->OrderCount(), 2);
  EXPECT_EQ(area->OrderAt(1)->TagName(), "TAG31");
  EXPECT_EQ(area->OrderAt(2)->TagName(), "TAG32");
  EXPECT_EQ(area->OrderAt(1)->ForExpression(), ".NOT. DELETED()");
  EXPECT_EQ(area->CurrentOrder(), 1);
  EXPECT_EQ(area->FieldCount(), 5) << "the structure of the first entry's table";
  EXPECT_EQ(db::Areas().At(db::Areas().AreaOf("Plano001"))->OrderCount(), 0);
  // Usuarios, Grupos, Orden (table and index), Plano, Guarda.
  EXPECT_EQ(_N_FILES(), 6);
  EXPECT_TRUE(Exists("TMP/Orden00QZ0.cdx"));

  ASSERT_TRUE(RESTOREVIEW(view, aliases));
  EXPECT_EQ(aliases.array()->items[2].text(), "c") << "the caller's array is put back";
  EXPECT_FALSE(Exists("TMP/Orden00QZ0.dbf"));
  EXPECT_FALSE(Exists("TMP/Orden00QZ0.cdx"));
  EXPECT_FALSE(Exists("TMP/Plano00QZ0.dbf"));
  EXPECT_TRUE(Exists("TMP/Guarda00QZ0.dbf")) << "a kept temporary table stays";
  EXPECT_EQ(_N_FILES(), 0);
}

// With LTOVARO on, a name whose file another process holds is passed over. The next number, 1, is
// used, and its leftover table is erased and built anew, so it comes up empty.
TEST_F(Views, TopEditionPassesOverATemporaryTableAnotherProcessHolds) {
  LTOVARO(Value::Logical(true));
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  MakeCompanies("C:\\TMP\\LISTA00QZ0.DBF", {{"0001", "held"}});
  MakeCompanies("C:\\TMP\\LISTA00QZ1.DBF", {{"0001", "left over"}, {"0002", "left over"}});
  ExclusiveHolder holder(Path("TMP/LISTA00QZ0.DBF"));
  ASSERT_TRUE(holder.holding());
  VIEWBEGIN();
  std::string users, list;
  VIEWADD("Usuarios", &users, {}, "");
  VIEWADDTEMP("Lista", &list, "1");
  const int view = NOPENVIEW(Value::NewArray({Value(), Value()}));
  ASSERT_NE(view, 0) << (Texts().empty() ? "" : Texts().back());
  EXPECT_EQ(PathOf(list), "C:\\TMP\\Lista00QZ1");
  EXPECT_EQ(db::Areas().At(db::Areas().AreaOf(list))->RecCount(), 0u)
      << "the leftover of number 1 was erased and the table made anew";
  EXPECT_TRUE(Exists("TMP/LISTA00QZ0.DBF")) << "the held table is left alone";
  EXPECT_TRUE(RESTOREVIEW(view));
}

// The user code CCODUSUARIO answers in the case being run.
std::string& UserCodeOfTheCase() {
  static std::string code;
  return code;
}

// A temporary table that cannot be made fails its view, which closes what it had opened: the
// message for a folder that is missing, the access message for a file another process holds
// (not the end of the program), and a refusal for a name that holds a folder separator or a
// character no file name holds (a user code like "\..\..\x" would put the table outside its
// folder). Quiet views show nothing.
TEST_F(Views, ATemporaryTableThatCannotBeMadeFailsItsViewWithItsMessage) {
  // With LTOVARO off, the held QZ0 is not passed over, so the view fails with the access message.
  LTOVARO(Value::Logical(false));
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  MakeCompanies("C:\\TMP\\LISTA00QZ0.DBF", {{"0001", "held"}});
  ExclusiveHolder holder(Path("TMP/LISTA00QZ0.DBF"));
  ASSERT_TRUE(holder.holding());
  // All three refusals of the user code end with this text, after the temporary table's name,
  // which is the entry name followed by the raw code.
  const std::string refused_end =
      std::string(" no es válido: no puede llevar separadores de carpeta ni caracteres que no "
                  "admite el nombre de un fichero.\n\rRevise el código del usuario."_w);
  struct Case {
    const char* name;
    const char* user_code;
    const char* folder;  // VIEWADDTEMP's cPath
    MessageBox kind;
    std::string text, title;
  };
  const Case cases[] = {
      {"held by another process", "00", "", MessageBox::kInfo,
       "Error en la apertura de ficheros.\n\rRevise los procesos abiertos", "Acceso denegado"},
      {"a folder that is missing", "00", "C:\\NOHAY", MessageBox::kStop,
       std::string("El directorio :C:\\NOHAY\\ no existe o no es accesible.\n\rCompruebe los "
                   "directorios de la aplicación"_w),
       std::string("Atención"_w)},
      {"a user code that climbs out of the folder", "\\..\\..\\x", "", MessageBox::kStop,
       "El nombre de la tabla temporal Lista\\..\\..\\x" + refused_end, std::string("Atención"_w)},
      {"a user code with a slash", "../x", "", MessageBox::kStop,
       "El nombre de la tabla temporal Lista../x" + refused_end, std::string("Atención"_w)},
      {"a user code naming a drive", "C:x", "", MessageBox::kStop,
       "El nombre de la tabla temporal ListaC:x" + refused_end, std::string("Atención"_w)},
  };
  for (const Case& c : cases) {
    for (const bool quiet : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (quiet ? ", quiet" : ""));
      messages_.shown.clear();
      UserCodeOfTheCase() = c.user_code;
      ScopedFunction user("CCODUSUARIO", [](Args) { return Value::Text(UserCodeOfTheCase()); });
      VIEWBEGIN(quiet);
      std::string users, list;
      VIEWADD("Usuarios", &users, {}, "");
      VIEWADDTEMP("Lista", &list, "1", false, {}, c.folder);
      EXPECT_EQ(NOPENVIEW(), 0);
      EXPECT_TRUE(fatal_.empty());
      EXPECT_EQ(NERRORCODE().AsNumber(-1), 0);
      EXPECT_TRUE(db::Areas().InUse().empty());
      EXPECT_EQ(_N_FILES(), 0);
      if (quiet) {
        EXPECT_TRUE(messages_.shown.empty());
      } else {
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].kind, c.kind);
        EXPECT_EQ(messages_.shown[0].text, c.text);
        EXPECT_EQ(messages_.shown[0].title, c.title);
      }
      fatal_.clear();
    }
  }
  // Nothing was made anywhere but the held table, which is left as it was.
  std::vector<std::string> files;
  // The whole drive-C folder is walked: the failed views left behind no table, index or folder.
  for (const auto& e : std::filesystem::recursive_directory_iterator(Path(""))) {
    if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), Path("")));
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"DATA/USUARIOS.DBF", "TMP/LISTA00QZ0.DBF"}));
}

// By name, as stored expressions call them: a temporary table queued in a folder with a user code
// that would leave it is refused, one with a plain code is made there and erased at the close.
TEST_F(Views, TemporaryTablesByName) {
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  MakeFolder("LISTAS");
  const char* open_text =
      "VIEWBEGIN(), VIEWADD('Usuarios', '', {}, ''), "
      "VIEWADDTEMP('Lista', '', '1', .F., {'CODIGO'}, 'C:\\LISTAS'), NOPENVIEW()";
  // Each case pairs a user code with whether the view opens: the climbing code is refused with one
  // message, while 07 makes Lista07QZ0 in C:\LISTAS.
  for (const auto& [code, opens] : {std::pair{"..\\..\\x", false}, std::pair{"07", true}}) {
    SCOPED_TRACE(code);
    messages_.shown.clear();
    UserCodeOfTheCase() = code;
    ScopedFunction user("CCODUSUARIO", [](Args) { return Value::Text(UserCodeOfTheCase()); });
    const Value view = expr::Evaluate(open_text);
    ASSERT_TRUE(view.IsNumber());
    EXPECT_EQ(view.num() != 0, opens);
    EXPECT_EQ(messages_.shown.size(), opens ? 0u : 1u);
    if (!opens) continue;
    EXPECT_TRUE(Exists("LISTAS/Lista07QZ0.dbf"));
    EXPECT_TRUE(Exists("LISTAS/Lista07QZ0.cdx"));
    // The view is closed by number from an expression. It must report success and erase the table
    // it made.
    EXPECT_TRUE(expr::Evaluate("RESTOREVIEW(" + std::to_string(static_cast<int>(view.num())) + ")")
                    .AsLogical(false));
    EXPECT_FALSE(Exists("LISTAS/Lista07QZ0.dbf"));
  }
  // Had the climbing code been used, the table would have left C:\LISTAS and landed at the drive
  // root.
  EXPECT_FALSE(Exists("x07QZ0.dbf"));
  EXPECT_FALSE(Exists("xQZ0.dbf"));
}

// The lender view opens Usuarios, sorted by CODIGO and placed on record 3. The borrower lists
// Usuarios again but takes the lender's area, so only Grupos is opened and no second alias is
// used.
TEST_F(Views, ABorrowedTableIsLentWithoutOpeningAndPutBackAtItsPosition) {
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0003", "Eva"}, {"0001", "Ana"}, {"0002", "Luis"}});
  {
    db::WorkArea& area = Open("C:\\DATA\\USUARIOS.DBF", "MAKING", /*exclusive=*/true);
    db::IndexOnSpec spec;
    spec.tag = spec.key = "CODIGO";
    ASSERT_TRUE(db::IndexOn(area, spec).ok());
    db::Areas().CloseCurrent();
  }
  MakeCompanies("C:\\DATA\\GRUPOS.DBF", {{"0001", "Todos"}});
  std::vector<std::string> lender_aliases;
  const int lender = OpenView({"Usuarios"}, &lender_aliases);
  ASSERT_NE(lender, 0);
  db::WorkArea* users = db::Areas().At(db::Areas().AreaOf("Usuarios1"));
  users->SetOrder(1);
  users->GoTo(3);
  const int files = _N_FILES();

  std::vector<std::string> borrower_aliases;
  const int borrower = OpenView({"Grupos", "Usuarios"}, &borrower_aliases, lender);
  ASSERT_NE(borrower, 0);
  EXPECT_EQ(_N_FILES(), files + 1) << "only Grupos was opened";
  EXPECT_EQ(PathOf("Usuarios2"), "") << "the queued alias was not used";
  // The borrowed table is moved on purpose, so that closing the borrower has a position to put
  // back: order 1, record 3.
  users->SetOrder(0);
  users->GoTo(1);

  ASSERT_TRUE(RESTOREVIEW(borrower));
  EXPECT_TRUE(IsOpen("Usuarios1")) << "the lender's table stays open";
  EXPECT_EQ(users->CurrentOrder(), 1);
  EXPECT_EQ(users->RecNo(), 3u);
  EXPECT_EQ(_N_FILES(), files);
  EXPECT_TRUE(RESTOREVIEW(lender));
}

// Budget 2000 allows an entry with 1984 files already open and refuses one with 1985, so an entry
// needs 16 handles left. A budget of 0 refuses everything. The alert appears even though every
// view here is quiet.
TEST_F(Views, TheBudgetRefusesAnEntryPastItsLimitWhateverTheMessageSetting) {
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  struct Case {
    const char* name;
    int budget;
    int open_before;
    bool opens;
  };
  const Case cases[] = {
      {"no budget stored", 0, 0, false},
      {"16 below the budget: still allowed", 2000, 1984, true},
      {"one more: refused", 2000, 1985, false},
  };
  for (const Case& c : cases) {
    messages_.shown.clear();
    NHANDLERS(Value::Int(c.budget));
    // NCHGFILES takes a change to the count. Passing the difference sets the count to open_before.
    NCHGFILES(c.open_before - _N_FILES());
    const int view = OpenView({"Usuarios"}, nullptr, 0, /*quiet=*/true);
    EXPECT_EQ(view != 0, c.opens) << c.name;
    if (view != 0) {
      EXPECT_TRUE(messages_.shown.empty()) << c.name;
      RESTOREVIEW(view);
      continue;
    }
    ASSERT_EQ(messages_.shown.size(), 1u) << c.name;
    EXPECT_EQ(messages_.shown[0].kind, MessageBox::kAlert) << c.name;
    EXPECT_EQ(messages_.shown[0].text,
              "Ha superado el máximo número de ficheros abiertos.\n\rDebe cerrar algún proceso "
              "activo\n\r o reconfigurar el parámetro FILES del CONFIG.SYS"_w)
        << c.name;
    EXPECT_EQ(messages_.shown[0].title, "Atención"_w) << c.name;
    EXPECT_FALSE(IsOpen("Usuarios1")) << c.name;
  }
}

// Each view opens Usuarios, borrows Lender from view 1, fails on the third entry and never reaches
// Grupos. The failure closes Usuarios, leaves only the lender's table, and restores the selection,
// the caller's array and the lent record.
TEST_F(Views, AViewThatFailsHalfWayClosesWhatItOpenedAndFreesItsNumber) {
  MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}});
  MakeCompanies("C:\\DATA\\GRUPOS.DBF", {{"0001", "Todos"}});
  MakeCompanies("C:\\DATA\\BLOQUEO.DBF", {{"0001", "held"}});
  MakeCompanies("C:\\OTRA\\LENDER.DBF", {{"0001", "lent"}});
  ExclusiveHolder holder(Path("DATA/BLOQUEO.DBF"));
  ASSERT_TRUE(holder.holding());
  struct Case {
    const char* name;
    std::string failing;  // VIEWADD's name (in C:\DATA\ unless it has a folder of its own)
    std::string path;
    MessageBox kind;
    std::string text;
    std::string title;
  };
  // The missing-folder text for a table writes "Aplicación" with a capital A, unlike the one for a
  // temporary table.
  const Case cases[] = {
      {"missing table", "Falta", "", MessageBox::kStop,
       std::string("No se ha encontrado el fichero que se intentaba abrir :Falta.dbf\n\r"
                   "Compruebe que este fichero exista en el directorio :C:\\DATA\\"),
       std::string("Atención"_w)},
      {"missing folder", "Tabla", "C:\\NOHAY\\", MessageBox::kStop,
       std::string("El directorio :C:\\NOHAY\\ no existe o no es accesible.\n\r"
                   "Compruebe los directorios de la Aplicación"_w),
       std::string("Atención"_w)},
      {"held by another process", "Bloqueo", "", MessageBox::kInfo,
       "Error en la apertura de ficheros.\n\rRevise los procesos abiertos", "Acceso denegado"},
  };
  std::vector<std::string> lender_aliases;
  CPATHDBF(Value::Text("C:\\OTRA\\"));
  const int lender = OpenView({"Lender"}, &lender_aliases);
  CPATHDBF(Value::Text("C:\\DATA\\"));
  ASSERT_EQ(lender, 1);
  db::WorkArea* lent = db::Areas().At(db::Areas().AreaOf("Lender1"));
  const int selected = db::Areas().current();
  for (const Case& c : cases) {
    for (bool quiet : {false, true}) {
      messages_.shown.clear();
      // The lent table goes back to record 1 before each attempt, so a failed view that moved it
      // would show.
      lent->GoTo(1);
      Value aliases =
          Value::NewArray({Value::Text("x"), Value::Text("y"), Value::Text("z"), Value::Text("w")});
      VIEWBEGIN(quiet);
      std::string alias;
      VIEWADD("Usuarios", &alias, {}, "");
      ViewAddOptions lend;
      lend.path = "C:\\OTRA\\";
      VIEWADD("Lender", &alias, {}, "", lend);
      ViewAddOptions where;
      where.path = c.path;
      VIEWADD(c.failing, &alias, {}, "", where);
      VIEWADD("Grupos", &alias, {}, "");
      EXPECT_EQ(NOPENVIEW(aliases, lender), 0) << c.name;
      EXPECT_EQ(NERRORCODE().AsNumber(-1), 0) << c.name;
      EXPECT_EQ(_N_FILES(), 1) << c.name << ": only the lender's table";
      EXPECT_EQ(db::Areas().InUse().size(), 1u) << c.name;
      EXPECT_EQ(db::Areas().current(), selected) << c.name;
      EXPECT_EQ(aliases.array()->items[0].text(), "x") << c.name << ": the caller's array put back";
      EXPECT_EQ(lent->RecNo(), 1u) << c.name;
      if (quiet) {
        EXPECT_TRUE(messages_.shown.empty()) << c.name;
      } else {
        ASSERT_EQ(messages_.shown.size(), 1u) << c.name;
        EXPECT_EQ(messages_.shown[0].kind, c.kind) << c.name;
        EXPECT_EQ(messages_.shown[0].text, c.text) << c.name;
        EXPECT_EQ(messages_.shown[0].title, c.title) << c.name;
      }
    }
  }
  std::vector<std::string> next;
  // View 1 is still the lender, so the next view gets 2, and Usuarios1 is free again because every
  // failed view gave back its suffix.
  EXPECT_EQ(OpenView({"Usuarios"}, &next), 2) << "the failed views' number is free again";
  EXPECT_EQ(next[0], "Usuarios1");
}

// AINDEXCHAIN entries read "NAME,TAG,...". The name is matched without regard to letter case and
// only over the length of the name asked, so "Clientes" matches "CLIENTESB". Tags are trimmed, and
// a name with no entry gives an empty list.
TEST_F(Views, TheHostsIndexDeclarationGivesTheIndexList) {
  ScopedFunction chain("AINDEXCHAIN", [](Args) {
    return Value::NewArray(
        {Value::Text("PROVEEDORES,PRO1"), Value::Text("CLIENTESB, CLI1 , CLI2")});
  });
  EXPECT_EQ(CALLINDEX("Clientes"), (std::vector<std::string>{"CLI1", "CLI2"}))
      << "only the length of the name is compared";
  EXPECT_EQ(CALLINDEX("proveedores"), (std::vector<std::string>{"PRO1"}));
  EXPECT_TRUE(CALLINDEX("Bancos").empty());

  MakeCompanies("C:\\DATA\\CLIENTES.DBF", {{"0002", "Luis"}, {"0001", "Ana"}});
  {
    db::WorkArea& area = Open("C:\\DATA\\CLIENTES.DBF", "MAKING", /*exclusive=*/true);
    db::IndexOnSpec spec;
    spec.tag = spec.key = "CODIGO";
    ASSERT_TRUE(db::IndexOn(area, spec).ok());
    db::Areas().CloseCurrent();
  }
  VIEWBEGIN();
  std::string alias;
  ViewAddOptions options;
  options.index_from_app = true;
  // The fourth argument "EXCLUSIVE" opens the table unshared. index_from_app takes the tags from
  // AINDEXCHAIN, and the first is selected, so the top record is 0001, record 2.
  VIEWADD("Clientes", &alias, {}, "EXCLUSIVE", options);
  const int view = NOPENVIEW();
  ASSERT_NE(view, 0);
  db::WorkArea* area = db::Areas().Current();
  EXPECT_FALSE(area->shared());
  EXPECT_EQ(area->CurrentOrder(), 1);
  EXPECT_EQ(area->RecNo(), 2u) << "first record of order 1";
  EXPECT_EQ(_N_FILES(), 2) << "table and index";
  EXPECT_TRUE(RESTOREVIEW(view));
}

}  // namespace
}  // namespace xb::framework::testing
