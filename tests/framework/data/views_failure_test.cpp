// Views whose temporary tables or index lists fail: a temporary table that cannot be created,
// a tag that cannot be built over it, a source alias that is not open, an index file of the
// "DBFNTX" list that is missing (an open failure, with the view's message). Each failure closes what the view had opened, leaves no
// temporary file behind, stores no open-error code and frees the view's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "platform/db/index_order.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/views_fixture.h"

namespace xb::framework::testing {
namespace views_failure {

using namespace xb::literals;

// Refuses, as another program holding it would (32), every open of an existing file whose
// Linux path ends with `suffix`, letter case aside; creating the file is left alone.
class ExistingFileRefused final : public os::EnvWrapper {
 public:
  ExistingFileRefused(os::Env& base, std::string suffix)
      : EnvWrapper(base), suffix_(ToUpper(suffix)) {}
  os::Result<std::unique_ptr<os::File>> Open(const std::string& path,
                                             const os::OpenOptions& options) override {
    const std::string upper = ToUpper(path);
    if (options.disposition == os::Disposition::kOpenExisting && upper.ends_with(suffix_)) {
      return os::Status::Error(os::OsError::kSharingViolation, path, "held by another program");
    }
    return EnvWrapper::Open(path, options);
  }

 private:
  std::string suffix_;
};

class ViewFailures : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    MakeCompanies("C:\\DATA\\USUARIOS.DBF", {{"0001", "Ana"}, {"0002", "Luis"}});
  }

  static bool Exists(const std::string& windows_path) { return WindowsFileExists(windows_path); }
  // What a failed view must leave: nothing open, nothing counted, no stored code, and the
  // view's number free for the next view, whose Usuarios gets `next_alias`.
  void ExpectNothingLeft(const char* name, const char* next_alias = "Usuarios1") {
    EXPECT_EQ(db::Areas().InUse().size(), 0u) << name;
    EXPECT_EQ(_N_FILES(), 0) << name;
    EXPECT_EQ(NERRORCODE().AsNumber(-1), 0) << name;
    VIEWBEGIN(true);
    std::string alias;
    VIEWADD("Usuarios", &alias, {}, "");
    const int next = NOPENVIEW();
    EXPECT_EQ(next, 1) << name << ": the failed view's number is free";
    EXPECT_EQ(alias, next_alias) << name;
    RESTOREVIEW(next);
  }
};

TEST_F(ViewFailures, ATemporaryTableThatCannotBeCreatedShowsTheFolderMessageWhenAsked) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "with messages");
    messages_.shown.clear();
    VIEWBEGIN(quiet);
    std::string users, list;
    VIEWADD("Usuarios", &users, {}, "");
    VIEWADDTEMP("Lista", &list, "1", false, {"CODIGO"}, "C:\\NOHAY");
    EXPECT_EQ(NOPENVIEW(Value::NewArray({Value(), Value()})), 0);
    if (quiet) {
      EXPECT_TRUE(messages_.shown.empty());
    } else {
      ASSERT_EQ(messages_.shown.size(), 1u);
      EXPECT_EQ(messages_.shown[0].kind, MessageBox::kStop);
      EXPECT_EQ(messages_.shown[0].text,
                "El directorio :C:\\NOHAY\\ no existe o no es accesible.\n\r"
                "Compruebe los directorios de la aplicación"_w)
          << "a temporary table's folder message has its own lower-case word";
      EXPECT_EQ(messages_.shown[0].title, "Atención"_w);
    }
    EXPECT_TRUE(fatal_.empty());
    ExpectNothingLeft(quiet ? "quiet" : "with messages");
  }
}

TEST_F(ViewFailures, ATemporaryTableMadeButNotOpenedIsErasedWithTheAccessMessage) {
  ExistingFileRefused refuse(os::CurrentEnv(), "/TMP/LISTA00QZ0.DBF");
  os::ScopedEnv use(refuse);
  VIEWBEGIN();
  std::string users, list;
  VIEWADD("Usuarios", &users, {}, "");
  VIEWADDTEMP("Lista", &list, "1");
  EXPECT_EQ(NOPENVIEW(Value::NewArray({Value(), Value()})), 0);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].kind, MessageBox::kInfo);
  EXPECT_EQ(messages_.shown[0].text, "Error en la apertura de ficheros.\n\rRevise los procesos abiertos");
  EXPECT_EQ(messages_.shown[0].title, "Acceso denegado");
  EXPECT_FALSE(Exists("C:\\TMP\\Lista00QZ0.dbf")) << "the table made for the view is erased";
  EXPECT_TRUE(fatal_.empty());
  ExpectNothingLeft("open refused");
}

TEST_F(ViewFailures, ATemporaryTableThatCannotBeIndexedOrHasNoSourceIsARuntimeError) {
  struct Case {
    const char* name;
    std::string source;
    std::string key;
    const char* operation;  // of the error handed to the handler
  };
  const Case cases[] = {
      // The key's own error comes first; the tag's creation fails after it.
      {"a key naming no field", "1", "NOSUCHFIELD", "ORDCREATE"},
      {"a source alias that is not open", "Nadie", "CODIGO", "Nadie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fatal_.clear();
    messages_.shown.clear();
    VIEWBEGIN();
    std::string users, list;
    VIEWADD("Usuarios", &users, {}, "");
    VIEWADDTEMP("Lista", &list, c.source, false, {c.key});
    EXPECT_EQ(NOPENVIEW(Value::NewArray({Value(), Value()})), 0);
    ASSERT_FALSE(fatal_.empty());
    EXPECT_EQ(fatal_.back().operation, c.operation);
    EXPECT_TRUE(messages_.shown.empty()) << "the error handler speaks, not the view";
    EXPECT_FALSE(Exists("C:\\TMP\\Lista00QZ0.dbf")) << "no temporary table is left";
    EXPECT_FALSE(Exists("C:\\TMP\\Lista00QZ0.cdx"));
    ExpectNothingLeft(c.name);
  }
}

TEST_F(ViewFailures, AnIndexListOfTheNtxDriverIsAttachedAndCountedOrTheViewFails) {
  {
    db::WorkArea& area = Open("C:\\DATA\\USUARIOS.DBF", "MAKING", /*exclusive=*/true);
    db::IndexOnSpec spec;
    spec.tag = spec.key = "NOMBRE";
    spec.bag = Path("DATA/NOMBRES.cdx");
    ASSERT_TRUE(db::IndexOn(area, spec).ok());
    db::Areas().CloseCurrent();
  }
  ViewAddOptions ntx;
  ntx.driver = "DBFNTX";
  VIEWBEGIN();
  std::string alias;
  VIEWADD("Usuarios", &alias, {"NOMBRES"}, "", ntx);
  const int view = NOPENVIEW();
  ASSERT_NE(view, 0);
  EXPECT_EQ(_N_FILES(), 2) << "the table and the one index file listed";
  EXPECT_TRUE(RESTOREVIEW(view));
  EXPECT_EQ(_N_FILES(), 0);

  VIEWBEGIN();
  VIEWADD("Usuarios", &alias, {"NOMBRES", "FALTA"}, "", ntx);
  EXPECT_EQ(NOPENVIEW(), 0);
  EXPECT_TRUE(fatal_.empty()) << "a missing file is an open failure, not a runtime error";
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].kind, MessageBox::kStop);
  // The number the failed entry took is not given back: only tables that opened return theirs.
  ExpectNothingLeft("missing index file", "Usuarios2");
}

}  // namespace views_failure
}  // namespace xb::framework::testing
