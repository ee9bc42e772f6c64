/*
 * Gives the work-area tests a shared base. SetUp makes a fresh temporary folder, registers "ADS"
 * as the default driver and installs an error handler that records every error in errors_ before
 * answering. TearDown closes all areas, restores the previous handler, clears NETERR and removes
 * the folder. CreateTable makes an empty table in that folder, Open uses it in a new area,
 * WriteRecords fills numbered rows, and TableWith chains the three and then closes the area. Tests
 * set answer_ to replace the default answer.
 */
#include "tests/platform/db/workarea_fixture.h"

#include <cstdlib>
#include <filesystem>

namespace xb::db::testing {

void WorkAreaFixture::SetUp() {
  char tmpl[] = "/tmp/xb_workarea_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  ResetDrivers();
  RegisterDriver("ADS");
  SetDefaultDriver("ADS");
  // When answer_ is unset, open, create and append-lock errors also set NETERR, and every error
  // gets the default empty answer, so the failing call returns false.
  previous_ = SetErrorHandler([this](Error& e) -> ErrorAnswer {
    errors_.push_back(e);
    if (answer_) return answer_(e);
    // The system's answer for the errors it recovers from.
    if (e.gencode == kGenOpen || e.gencode == kGenCreate || e.gencode == kGenAppendLock) {
      SetNetErr(true);
    }
    return {};
  });
}

void WorkAreaFixture::TearDown() {
  Areas().CloseAll();
  SetErrorHandler(previous_);
  SetNetErr(false);
  ResetDrivers();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::vector<FieldSpec> WorkAreaFixture::Standard() {
  return {{"NUM", 'N', 5, 0}, {"NAME", 'C', 10, 0}, {"DAT", 'D', 8, 0}, {"FLAG", 'L', 1, 0},
          {"NOTE", 'M', 10, 0}};
}

std::string WorkAreaFixture::CreateTable(const std::string& name,
                                         const std::vector<FieldSpec>& structure) {
  const std::string path = Path(name);
  EXPECT_TRUE(Areas().Create(path, structure)) << name;
  return path;
}

WorkArea& WorkAreaFixture::Open(const std::string& name, const std::string& alias, bool shared) {
  UseOptions options;
  options.new_area = true;
  options.alias = alias;
  options.shared = shared;
  const bool ok = Areas().Use(Path(name), options);
  EXPECT_TRUE(ok) << "open " << name;
  if (!ok) std::abort();  // every test after this would read a null area
  return *Areas().Current();
}

// Row i gets NUM i, NAME "R" plus i, the date 2011-01-i and FLAG true for odd i, and rows listed
// in deleted are marked deleted. For example, i = 2 gives 2, "R2", 2011-01-02 and false.
void WorkAreaFixture::WriteRecords(int n, const std::vector<int>& deleted, WorkArea* area) {
  WorkArea& a = area ? *area : *Areas().Current();
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(a.Append());
    a.PutField(0, Value::Int(i));
    a.PutField(1, Value::Text("R" + std::to_string(i)));
    a.PutField(2, Value::FromDate(Date::FromYmd(2011, 1, i)));
    a.PutField(3, Value::Logical(i % 2 == 1));
    for (int d : deleted) {
      if (d == i) a.Delete();
    }
  }
  a.Commit();
}

std::string WorkAreaFixture::TableWith(const std::string& name, int n,
                                       const std::vector<int>& deleted) {
  const std::string path = CreateTable(name);
  WorkArea& area = Open(name);
  WriteRecords(n, deleted, &area);
  Areas().CloseCurrent();
  return path;
}

int Num(WorkArea& area) { return static_cast<int>(area.GetField(0).AsNumber(-1)); }

}  // namespace xb::db::testing
