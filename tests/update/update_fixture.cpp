/*
 * Builds each test's world. SetUp makes a fresh temporary data root with emp, tmp and inf folders,
 * turns on SET DELETED, installs the table error contract, sends fatal runtime errors into errors_
 * and starts recording message boxes. TearDown closes every work area, drops the message recorder,
 * goes back to the saved working folder and deletes the root. The table helpers each open their
 * own work area under a fixed alias, do their work, close it and reselect the area that was
 * current, so a test's own selection survives them. WriteCompanies and WriteVersionTable shape
 * fixed tables on top of MakeTable.
 */
#include "update_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/data/data_functions.h"
#include "framework/data/error_contract.h"
#include "framework/data/startup.h"
#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/sets.h"
#include "ui/look/appearance.h"
#include "update/run_state.h"
#include "update/update_functions.h"

namespace xb::update::testing {

void UpdateTest::SetUp() {
  saved_cwd_ = std::filesystem::current_path().string();
  // mkdtemp fills the trailing XXXXXX of this array in place, so root_ takes the created folder's
  // name from the same buffer; if the call returns null, the assertion ends SetUp there.
  char pattern[] = "/tmp/ledgora-update-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  root_ = pattern;
  MakeFolder("emp");
  MakeFolder("tmp");
  MakeFolder("inf");
  Sets().deleted = true;
  framework::InstallTableErrorContract();
  // The hook copies each fatal error into errors_ instead of ending the process, which is what
  // lets tests assert on errors_.back().operation or description afterwards.
  framework::SetFatalErrorHook([this](Error& e) { errors_.push_back(e); });
  messages_ = std::make_unique<framework::ScopedMessageRecorder>();
}

void UpdateTest::TearDown() {
  // Work areas are closed before the root is removed, so no table file under it is still open
  // through the runtime when the folder goes.
  db::Areas().CloseAll();
  messages_.reset();
  // The runtime's state goes back with the context's reset before the next test.
  std::filesystem::current_path(saved_cwd_);
  std::filesystem::remove_all(root_);
}

std::string UpdateTest::Win(std::string_view relative) const {
  // Every '/' in the whole string is turned, the root's included: with root_
  // "/tmp/ledgora-update-ab12" and "emp/a.txt" the result is "\tmp\ledgora-update-ab12\emp\a.txt";
  // Win("") ends in a lone backslash.
  std::string path = root_ + "\\" + std::string(relative);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string UpdateTest::Path(std::string_view relative) const {
  return root_ + "/" + std::string(relative);
}

void UpdateTest::MakeFolder(std::string_view relative) {
  std::filesystem::create_directories(Path(relative));
}

void UpdateTest::WriteFile(std::string_view relative, std::string_view contents) {
  std::ofstream out(Path(relative), std::ios::binary);
  out << contents;
}

std::string UpdateTest::ReadFile(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool UpdateTest::Exists(std::string_view relative) const {
  return std::filesystem::exists(Path(relative));
}

// Rows are written by position, so a Record shorter than `fields` leaves the later fields
// unwritten; each entry of `deleted` is a 0-based row index, turned into a record number by adding
// one (index 1 deletes record 2).
void UpdateTest::MakeTable(std::string_view relative, const std::vector<db::FieldSpec>& fields,
                           const std::vector<Record>& rows, const std::vector<int>& deleted) {
  db::WorkAreas& areas = db::Areas();
  // Kept so the caller's current area is selected again once the fixture's FIXTURE_T area is
  // closed.
  const int previous = areas.current();
  ASSERT_TRUE(areas.Create(Path(relative), fields)) << relative;
  db::UseOptions options;
  options.new_area = true;
  options.alias = "FIXTURE_T";
  ASSERT_TRUE(areas.Use(Path(relative), options)) << relative;
  db::WorkArea* area = areas.Current();
  for (const Record& row : rows) {
    ASSERT_TRUE(area->Append());
    for (std::size_t i = 0; i < row.size(); ++i) area->PutField(static_cast<int>(i), row[i]);
  }
  for (int d : deleted) {
    area->GoTo(d + 1);
    area->Delete();
  }
  areas.CloseCurrent();
  areas.Select(previous);
}

std::vector<Record> UpdateTest::ReadTable(std::string_view relative) {
  db::WorkAreas& areas = db::Areas();
  const int previous = areas.current();
  db::UseOptions options;
  options.new_area = true;
  options.alias = "FIXTURE_R";
  // A table that cannot be opened gives an empty vector instead of a failed assertion, so callers
  // can check emptiness.
  options.shared = true;
  std::vector<Record> rows;
  if (!areas.Use(Path(relative), options)) return rows;
  db::WorkArea* area = areas.Current();
  // Records are reached by number with GoTo, from 1 to RecCount, which is how deleted records are
  // read too.
  for (uint32_t r = 1; r <= area->RecCount(); ++r) {
    area->GoTo(r);
    Record row;
    for (int f = 0; f < area->FieldCount(); ++f) row.push_back(area->GetField(f));
    rows.push_back(row);
  }
  areas.CloseCurrent();
  areas.Select(previous);
  return rows;
}

void UpdateTest::WriteCompanies(const std::vector<Company>& companies) {
  std::vector<Record> rows;
  std::vector<int> deleted;
  for (std::size_t i = 0; i < companies.size(); ++i) {
    // Every row gets the same TASACONVER 1.5 and a NOMBRE made from its code, e.g. "0001" gives
    // "Empresa 0001".
    rows.push_back({Value::Text(companies[i].cod), Value::Int(companies[i].plan),
                    Value::Num(1.5, 12, 6), Value::Text("Empresa " + companies[i].cod)});
    if (companies[i].deleted) deleted.push_back(static_cast<int>(i));
    // Every company of the list has its folder (a code that cannot name one gets none).
    const std::string& cod = companies[i].cod;
    // A code with no '\', '/' or ':' and with some character other than space or dot gets the
    // folder "Emp"+cod: "0001" gives Emp0001, while "" or "  " or "a/b" get none.
    if (cod.find_first_of("\\/:") == std::string::npos &&
        cod.find_first_not_of(" .") != std::string::npos) {
      bool present = false;
      // The root is scanned ignoring case, so a folder already there as EMP0001 or emp0001 keeps a
      // second one from being made.
      for (const auto& entry : std::filesystem::directory_iterator(root_)) {
        present |= strcasecmp(entry.path().filename().c_str(), ("Emp" + cod).c_str()) == 0;
      }
      if (!present) MakeFolder("Emp" + cod);
    }
  }
  MakeTable("emp/Empresa.dbf",
            {{"COD", 'C', 4, 0}, {"PLAN", 'N', 2, 0}, {"TASACONVER", 'N', 12, 6},
             {"NOMBRE", 'C', 20, 0}},
            rows, deleted);
}

void UpdateTest::WriteVersionTable(std::string_view name, std::string_view version, Date fecha,
                                   std::string_view release, std::string_view cpathact) {
  // The table gets one record, with FECHA stored from `fecha` and release "1" and an empty
  // CPATHACT unless given.
  MakeTable("emp/" + std::string(name),
            {{"VERSION", 'C', 20, 0}, {"FECHA", 'D', 8, 0}, {"RELEASE", 'C', 4, 0},
             {"CPATHACT", 'C', 60, 0}},
            {{Value::Text(version), Value::FromDate(fecha), Value::Text(release),
              Value::Text(cpathact)}});
}

void UpdateTest::OpenCompanies() {
  db::UseOptions options;
  options.new_area = true;
  options.alias = "Empresa";
  // Opened through Win(), the backslash form of the path, rather than Path().
  ASSERT_TRUE(db::Areas().Use(Win("emp/Empresa.dbf"), options));
  db::Areas().Current()->GoTop();
}

}  // namespace xb::update::testing
