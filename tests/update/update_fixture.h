// Fixtures of the update tool's tests: a data root in a temporary folder (root\emp\, company
// folders, root\tmp\), tables written and read back by name, every runtime error recorded
// instead of ending the program, every message box recorded, and the process-wide state (run
// state, work areas, SET options, current folder, error handler) put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/message_hook.h"
#include "platform/db/dbf_table.h"
#include "platform/xbase/error.h"
#include "platform/xbase/value.h"

namespace xb::update::testing {

// A row of a table to write: values in field order.
using Record = std::vector<Value>;

struct Company {
  std::string cod;
  int plan = 1;
  bool deleted = false;
};

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The data root: a Linux absolute path, which the runtime also reads as a Windows path.
  const std::string& root() const { return root_; }
  // root + "\" + relative, with '/' in `relative` written as '\'.
  std::string Win(std::string_view relative) const;
  // The Linux path of `relative` under the root.
  std::string Path(std::string_view relative) const;

  void MakeFolder(std::string_view relative);
  void WriteFile(std::string_view relative, std::string_view contents);
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

  // Creates the table `relative` with `fields` and `rows`; rows marked in `deleted` (0-based) are
  // deleted afterwards.
  void MakeTable(std::string_view relative, const std::vector<db::FieldSpec>& fields,
                 const std::vector<Record>& rows, const std::vector<int>& deleted = {});
  // Every record of the table (deleted ones too), each as its field values.
  std::vector<Record> ReadTable(std::string_view relative);

  // emp\Empresa.dbf with COD C(4), PLAN N(2), TASACONVER N(12,6), NOMBRE C(20).
  void WriteCompanies(const std::vector<Company>& companies);
  // emp\<name> with VERSION C(20), FECHA D, RELEASE C(4), CPATHACT C(60), one record.
  void WriteVersionTable(std::string_view name, std::string_view version, Date fecha,
                         std::string_view release = "1", std::string_view cpathact = "");
  // Opens emp\Empresa.dbf exclusive under "Empresa", current, on its first record.
  void OpenCompanies();

  std::vector<Error> errors_;  // runtime errors that reached the handler as fatal
  std::unique_ptr<framework::ScopedMessageRecorder> messages_;

 private:
  std::string root_;
  std::string saved_cwd_;
};

}  // namespace xb::update::testing
