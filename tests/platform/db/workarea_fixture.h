// A fixture for work-area tests: a fresh folder, tables made from a structure, records written by
// count, and an error handler that records every Error it gets and answers as the system's error
// handler does for the open-error contract (NETERR for opens, creates and append locks).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/xbase/error.h"
#include "platform/xbase/sets.h"

namespace xb::db::testing {

class WorkAreaFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The Windows-style path of `name` in the test folder (an absolute Linux path works as one).
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // The standard table: NUM N(5), NAME C(10), DAT D, FLAG L, NOTE M.
  static std::vector<FieldSpec> Standard();
  // Creates `name` with `structure` (through DBCREATE's path) and returns its path.
  std::string CreateTable(const std::string& name,
                          const std::vector<FieldSpec>& structure = Standard());
  // Opens the table in a new area; exclusive unless `shared`. Asserts that it opened.
  WorkArea& Open(const std::string& name, const std::string& alias = "", bool shared = false);
  // Appends `n` records to the standard table open under `alias` (or the current area):
  // NUM = i, NAME = "R" + i, DAT = 2011-01-i, FLAG = i odd. Records in `deleted` are deleted.
  void WriteRecords(int n, const std::vector<int>& deleted = {}, WorkArea* area = nullptr);
  // A standard table `name` with `n` records, closed.
  std::string TableWith(const std::string& name, int n, const std::vector<int>& deleted = {});

  // Errors the handler received, and a way to answer the next ones differently.
  std::vector<Error> errors_;
  std::function<ErrorAnswer(Error&)> answer_;  // empty: the system's answer
  std::string dir_;

 private:
  ErrorHandler previous_;
  ScopedSets sets_;
};

// A record's NUM, for compact expectations.
int Num(WorkArea& area);

}  // namespace xb::db::testing
