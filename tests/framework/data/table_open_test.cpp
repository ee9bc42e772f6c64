// LNETUSE and the open-error contract end to end: the error handler's classification stores the
// code, LNETUSE shows the message for it word for word, clears it and returns false.
#include "framework/data/table_open.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/data/data_functions.h"
#include "framework/data/error_contract.h"
#include "framework/data/session.h"
#include "platform/os/fault_env.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {
namespace {

// NetUse inherits TableTest's scripted clock, recorded message boxes and installed open-error
// contract; Millis() counts only the time LNETUSE spent sleeping.
class NetUse : public TableTest {
 protected:
  // Only the tag name and key expression are set; every other field of the spec keeps its default.
  static db::IndexOnSpec Tag(const std::string& name, const std::string& key) {
    db::IndexOnSpec spec;
    spec.tag = name;
    spec.key = key;
    return spec;
  }
};

// Message lines are joined by "\n\r", LF before CR, and the expected texts must match byte for
// byte.
std::string Nl() { return "\n\r"; }

// The lower-case path comes back as the file name with a capital initial and as the upper-cased
// folder with its trailing backslash. After showing the message, LNETUSE resets NERRORCODE to 0
// and leaves no current area.
TEST_F(NetUse, MissingFileShowsCodeTwoWithNameAndUpperCaseFolder) {
  MakeFolder("DATA/EMP");
  EXPECT_FALSE(LNETUSE("c:\\data\\emp\\empresa.dbf"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].kind, MessageBox::kStop);
  EXPECT_EQ(messages_.shown[0].title, "Atención"_w);
  EXPECT_EQ(messages_.shown[0].text,
            std::string("No se ha encontrado el fichero que se intentaba abrir :Empresa.dbf."_w) +
                Nl() + std::string("Compruebe que este fichero exista en el directorio :"_w) +
                Nl() + "C:\\DATA\\EMP\\");
  EXPECT_EQ(NERRORCODE().num(), 0);
  EXPECT_EQ(db::Areas().Current(), nullptr);
  EXPECT_TRUE(fatal_.empty());
}

// Every code of the contract, forced at the operating system, gives its own message.
TEST_F(NetUse, EachForcedOpenErrorGivesItsMessage) {
  // The table exists, so only the forced operating-system error decides each case.
  MakeCompanies("C:\\DATA\\EMP\\EMPRESA.DBF", {{"0001", "Uno"}});
  const std::string folder = "C:\\DATA\\EMP\\";
  struct Case {
    const char* name;
    os::OsError code;
    MessageBox kind;
    std::string title;
    std::string text;
  };
  const Case cases[] = {
      {"file not found", os::OsError::kFileNotFound, MessageBox::kStop, std::string("Atención"_w),
       std::string("No se ha encontrado el fichero que se intentaba abrir :Empresa.dbf."_w) + Nl() +
           std::string("Compruebe que este fichero exista en el directorio :"_w) + Nl() + folder},
      {"folder not found", os::OsError::kPathNotFound, MessageBox::kStop, std::string("Atención"_w),
       "El directorio :" + folder + " no existe o no es accesible." + Nl() +
           std::string("Compruebe los directorios de la aplicación"_w)},
      {"too many open files", os::OsError::kTooManyOpenFiles, MessageBox::kStop,
       std::string("Atención"_w),
       std::string("Ha superado el máximo número de ficheros abiertos."_w) + Nl() +
           std::string("Debe cerrar algún proceso activo"_w) + Nl() +
           std::string(" o reconfigurar el parámetro FILES del CONFIG.SYS"_w)},
      {"access denied", os::OsError::kAccessDenied, MessageBox::kAlert, "Acceso denegado",
       "Es necesario tener acceso exclusivo al fichero Empresa.dbf. Revise los procesos abiertos"},
      {"sharing violation", os::OsError::kSharingViolation, MessageBox::kAlert, "Acceso denegado",
       "Es necesario tener acceso exclusivo al fichero Empresa.dbf. Revise los procesos abiertos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    // The fault layer wraps env_ and is installed only for this iteration; both objects end with
    // the loop body, so each case starts with no forced error.
    os::FaultInjectionEnv faults(env_);
    os::ScopedEnv use(faults);
    faults.ForceOpenError("*/empresa.dbf", c.code);
    // Three seconds are allowed, yet each case shows exactly one message.
    EXPECT_FALSE(LNETUSE("C:\\DATA\\EMP\\EMPRESA.DBF", false, 3));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].kind, c.kind);
    EXPECT_EQ(messages_.shown[0].title, c.title);
    EXPECT_EQ(messages_.shown[0].text, c.text);
    EXPECT_EQ(NERRORCODE().num(), 0);
    EXPECT_EQ(Millis(), 0u) << "no pause for a code of the contract";
  }
  EXPECT_TRUE(fatal_.empty());
}

// The message says what really stands in the way: the table's index or memo file that is missing
// (not the table, which is there), a file that is read-only (not one that needs exclusive
// access), and still the access message for a table another program holds.
TEST_F(NetUse, TheMessageNamesTheFileThatFailedAndWhy) {
  const std::string folder = "C:\\DATA\\EMP\\";
  // Plain ASCII, so no _w is needed; each case appends the failing file's name and `look`.
  const std::string missing_text = "No se ha encontrado el fichero que se intentaba abrir :";
  const std::string look = Nl() + std::string("Compruebe que este fichero exista en el directorio :"_w) +
                           Nl() + folder;
  // The read-only message names the file that is read-only, whether that is the table or its
  // index.
  auto read_only_text = [&](const std::string& file) {
    return "El fichero " + file + std::string(" es de sólo lectura: no se puede modificar."_w) +
           Nl() + std::string("Quite el atributo de sólo lectura del fichero en el directorio :"_w) +
           Nl() + folder;
  };
  struct Case {
    const char* name;
    const char* damage;  // the file of DATA/EMP it applies to
    enum { kErase, kReadOnly, kHold } what;
    bool exclusive;
    MessageBox kind;
    std::string title, text;
  };
  const Case cases[] = {
      {"the structural index is missing", "EMPRESA.cdx", Case::kErase, false, MessageBox::kStop,
       std::string("Atención"_w), missing_text + "Empresa.cdx." + look},
      {"the memo file is missing", "EMPRESA.FPT", Case::kErase, false, MessageBox::kStop,
       std::string("Atención"_w), missing_text + "Empresa.fpt." + look},
      {"the table is read-only, opened shared", "EMPRESA.DBF", Case::kReadOnly, false,
       MessageBox::kAlert, "Acceso denegado", read_only_text("Empresa.dbf")},
      {"the table is read-only, opened exclusive", "EMPRESA.DBF", Case::kReadOnly, true,
       MessageBox::kAlert, "Acceso denegado", read_only_text("Empresa.dbf")},
      {"the index is read-only", "EMPRESA.cdx", Case::kReadOnly, true, MessageBox::kAlert,
       "Acceso denegado", read_only_text("Empresa.cdx")},
      {"the table is held by another program", "EMPRESA.DBF", Case::kHold, true,
       MessageBox::kAlert, "Acceso denegado",
       "Es necesario tener acceso exclusivo al fichero Empresa.dbf. Revise los procesos abiertos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    // Each case rebuilds DATA from nothing, so damage from the previous case cannot leak into this
    // one.
    std::filesystem::remove_all(Path("DATA"));
    std::vector<db::FieldSpec> fields = Standard();
    // The memo field makes the table get an .FPT file, which the memo case erases.
    fields.push_back({"NOTAS", 'M', 10, 0});
    MakeTable("C:\\DATA\\EMP\\EMPRESA.DBF", fields,
              {{Value::Text("0001"), Value::Text("Uno")}});
    {
      // The index is built with exclusive use, and the area is closed before any damage, so this
      // process holds none of the files when LNETUSE runs.
      db::WorkArea& area = Open("C:\\DATA\\EMP\\EMPRESA.DBF", "EMPRESA", /*exclusive=*/true);
      ASSERT_TRUE(db::IndexOn(area, Tag("CODIGO", "CODIGO")).ok());
      db::Areas().CloseCurrent();
    }
    const std::string damaged = Path(std::string("DATA/EMP/") + c.damage);
    // Confirms that the extension spelling in `damage` (.cdx in lower case, .FPT in upper case)
    // names a file that was really created.
    ASSERT_TRUE(std::filesystem::exists(damaged));
    std::unique_ptr<ExclusiveHolder> holder;
    switch (c.what) {
      case Case::kErase: std::filesystem::remove(damaged); break;
      // 0444 leaves the file readable by all and writable by none.
      case Case::kReadOnly: ASSERT_EQ(chmod(damaged.c_str(), 0444), 0); break;
      // A child process keeps the table open exclusively until `holder` is reset.
      case Case::kHold: holder = std::make_unique<ExclusiveHolder>(damaged); break;
    }
    EXPECT_FALSE(LNETUSE("C:\\DATA\\EMP\\empresa.dbf", c.exclusive));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].kind, c.kind);
    EXPECT_EQ(messages_.shown[0].title, c.title);
    EXPECT_EQ(messages_.shown[0].text, c.text);
    EXPECT_EQ(NERRORCODE().num(), 0);
    // The contract's record of the failing file is emptied along with the error code.
    EXPECT_TRUE(OpenErrorFile().empty());
    EXPECT_EQ(db::Areas().Current(), nullptr);
    // Releases the other process and restores write permission before the next case rebuilds the
    // folder.
    holder.reset();
    chmod(damaged.c_str(), 0644);
  }
  EXPECT_TRUE(fatal_.empty());
}

// "empresa" has no extension, yet the message names Empresa.dbf. The table is held in another
// process for the whole test.
TEST_F(NetUse, ExclusiveOnATableAnotherProgramHoldsIsOneAttempt) {
  MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0001", "Uno"}});
  ExclusiveHolder other(Path("DATA/EMPRESA.DBF"));
  ASSERT_TRUE(other.holding());
  // Thirty seconds are allowed, but the access code of the contract ends the call at once.
  EXPECT_FALSE(LNETUSE("C:\\DATA\\empresa", true, 30));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].kind, MessageBox::kAlert);
  EXPECT_EQ(messages_.shown[0].text,
            "Es necesario tener acceso exclusivo al fichero Empresa.dbf. Revise los procesos "
            "abiertos");
  EXPECT_EQ(Millis(), 0u) << "no waiting, whatever the seconds say";
  EXPECT_EQ(NERRORCODE().num(), 0);
}

// The clash here comes from a shared area of this same program, not from another process.
TEST_F(NetUse, ExclusiveAgainstASecondAreaOfThisProgram) {
  MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0001", "Uno"}});
  Open("C:\\DATA\\EMPRESA.DBF", "OTRA");
  EXPECT_FALSE(LNETUSE("C:\\DATA\\EMPRESA.DBF", true));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].title, "Acceso denegado");
  // The shared open beside it works.
  messages_.shown.clear();
  EXPECT_TRUE(LNETUSE("C:\\DATA\\EMPRESA.DBF"));
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(NetUse, TableWithoutIndexFileOpensWithoutOrder) {
  MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0002", "Dos"}, {"0001", "Uno"}});
  // The arguments are: file, exclusive, seconds, alias, new area, order. Order 1 is asked for, but
  // with no index file the area opens with order 0.
  ASSERT_TRUE(LNETUSE("C:\\DATA\\EMPRESA.DBF", false, 1, "EMP", true, Value::Int(1)));
  db::WorkArea* area = db::Areas().Current();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->alias(), "EMP");
  EXPECT_EQ(area->CurrentOrder(), 0);
  EXPECT_TRUE(area->shared());
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(NetUse, TableWithIndexFileOpensInTheGivenOrder) {
  MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0002", "Beta"}, {"0001", "Alfa"}});
  {
    db::WorkArea& area = Open("C:\\DATA\\EMPRESA.DBF", "EMPRESA", /*exclusive=*/true);
    ASSERT_TRUE(db::IndexOn(area, Tag("CODIGO", "CODIGO")).ok());
    ASSERT_TRUE(db::IndexOn(area, Tag("NOMBRE", "NOMBRE")).ok());
    db::Areas().CloseCurrent();
  }
  ASSERT_TRUE(LNETUSE("C:\\DATA\\EMPRESA.DBF"));
  // No order argument is given, and the first tag, CODIGO, becomes order 1.
  EXPECT_EQ(db::Areas().Current()->CurrentOrder(), 1) << "order 1 by default";
  ASSERT_TRUE(LNETUSE("C:\\DATA\\EMPRESA.DBF", false, 1, "E2", true, Value::Int(2)));
  EXPECT_EQ(db::Areas().Current()->CurrentOrder(), 2);
  EXPECT_EQ(db::Areas().Current()->alias(), "E2");
  // The tag name is matched after trimming and regardless of case: " nombre " selects NOMBRE, the
  // second tag.
  ASSERT_TRUE(LNETUSE("C:\\DATA\\EMPRESA.DBF", false, 1, "E3", true, Value::Text(" nombre ")));
  EXPECT_EQ(db::Areas().Current()->CurrentOrder(), 2) << "an order named by its tag";
}

TEST_F(NetUse, NewAreaFlagFalseReusesTheCurrentArea) {
  MakeCompanies("C:\\DATA\\A.DBF", {{"0001", "Uno"}});
  MakeCompanies("C:\\DATA\\B.DBF", {{"0001", "Uno"}});
  ASSERT_TRUE(LNETUSE("C:\\DATA\\A.DBF"));
  const int first = db::Areas().current();
  // An empty alias takes the file's name, so the reused area is called B.
  ASSERT_TRUE(LNETUSE("C:\\DATA\\B.DBF", false, 1, "", /*new_area=*/false));
  EXPECT_EQ(db::Areas().current(), first);
  EXPECT_EQ(db::Areas().Current()->alias(), "B");
  // AreaOf answering 0 means no area has the alias A any longer.
  EXPECT_EQ(db::Areas().AreaOf("A"), 0) << "the table of the area was closed";
}

TEST_F(NetUse, NegativeSecondsReturnFalseWithoutTrying) {
  MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0001", "Uno"}});
  // -1 seconds: no attempt is made, no message is shown, and no area is opened.
  EXPECT_FALSE(LNETUSE("C:\\DATA\\EMPRESA.DBF", false, -1));
  EXPECT_EQ(db::Areas().Current(), nullptr);
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_TRUE(LNETUSE("C:\\DATA\\EMPRESA.DBF", false, 0)) << "0 makes one attempt";
}

// A code outside the contract (only a handler other than the system's can leave one) gives no
// message and a one-second pause.
TEST_F(NetUse, OtherCodePausesOneSecondWithoutMessage) {
  // This handler leaves NETERR set and a code of its own; C:\NADA does not exist, so the open
  // fails and hits that code.
  SetErrorHandler([](Error&) {
    SetNetErr(true);
    NERRORCODE(Value::Int(99));
    return ErrorAnswer{};
  });
  EXPECT_FALSE(LNETUSE("C:\\NADA\\EMPRESA.DBF"));
  EXPECT_TRUE(messages_.shown.empty());
  // One pause of 1000 ms on the scripted clock, after which the stored code is still reset to 0.
  EXPECT_EQ(Millis(), 1000u);
  EXPECT_EQ(NERRORCODE().num(), 0);
}

TEST_F(NetUse, RegisteredFunctionsTakeTheSystemsArguments) {
  MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0001", "Uno"}});
  RegisterFrameworkDataFunctions(Functions());
  const FunctionInfo* netuse = Functions().Find("LNETUSE");
  ASSERT_NE(netuse, nullptr);
  // Through the registered function, the arguments are a file without extension, exclusive true, 3
  // seconds and alias FEMP.
  std::vector<Value> args = {Value::Text("C:\\DATA\\EMPRESA"), Value::Logical(true), Value::Int(3),
                             Value::Text("FEMP")};
  EXPECT_TRUE(netuse->fn(Args(args)).logical());
  EXPECT_EQ(db::Areas().Current()->alias(), "FEMP");
  EXPECT_FALSE(db::Areas().Current()->shared());
  const FunctionInfo* use_area = Functions().Find("_DBUSEAREA");
  ASSERT_NE(use_area, nullptr);
  // _DBUSEAREA takes the driver name as its second argument here; the table is already held
  // exclusively by FEMP in this program.
  std::vector<Value> use_args = {
      Value::Logical(true), Value::Text("DBFCDX"), Value::Text("C:\\DATA\\EMPRESA.DBF"),
      Value::Text("OTRA"),  Value::Logical(false), Value::Logical(false)};
  EXPECT_TRUE(use_area->fn(Args(use_args)).IsNil());
  EXPECT_TRUE(NetErr()) << "exclusive elsewhere: the contract raised NETERR";
  EXPECT_EQ(NERRORCODE().num(), 32);
}

TEST_F(NetUse, DriverIsTheDefaultDriversFirstThreeLetters) {
  MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0001", "Uno"}});
  // With ADSCDX as the default driver, the area is expected to report "ADS", its first three
  // letters.
  db::RegisterDriver("ADSCDX");
  db::SetDefaultDriver("ADSCDX");
  // An empty alias gives the file's name, EMPRESA.
  ASSERT_TRUE(_DBUSEAREA(true, "C:\\DATA\\EMPRESA.DBF", "", true, false));
  EXPECT_EQ(db::Areas().Current()->driver(), "ADS");
  EXPECT_EQ(db::Areas().Current()->alias(), "EMPRESA");
}

}  // namespace
}  // namespace xb::framework::testing
