// The record cache: reads in any order, across more blocks than the cache holds, give the records
// as stored; the handle's own writes and appends are read back at once; changes kept back in
// exclusive use all reach the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/os/fault_env.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

constexpr uint32_t kRecords = 3000;  // about 20 cache blocks of the test structure

std::string NameIn(DbfTable& table, uint32_t recno) {
  std::string record;
  const Status read = table.ReadRecord(recno, record);
  EXPECT_TRUE(read.ok()) << read.ToString();
  if (!read.ok()) return {};
  auto value = table.GetValue(1, record);
  return value.ok() ? value.value().text() : std::string();
}

std::string Padded(std::string text) {
  text.resize(20, ' ');
  return text;
}

// A table of kRecords test records, closed.
class DbfCache : public ::testing::Test {
 protected:
  void SetUp() override { WriteRecords(path, kRecords).reset(); }
  ScratchDir dir;
  const std::string path = dir.File("c.dbf");
};

TEST_F(DbfCache, ReadsInAnyOrderGiveTheStoredRecords) {
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    auto table = OpenOrDie(path, {.exclusive = exclusive});
    std::mt19937 rng(7);
    std::vector<uint32_t> order;
    for (uint32_t r = 1; r <= kRecords; ++r) order.push_back(r);  // forwards
    for (uint32_t r = kRecords; r >= 1; --r) order.push_back(r);  // backwards
    for (int i = 0; i < 5000; ++i) order.push_back(1 + rng() % kRecords);  // jumps
    for (uint32_t r : order) {
      ASSERT_EQ(NameIn(*table, r), Padded(NameOf(r))) << "record " << r;
    }
  }
}

TEST_F(DbfCache, OwnWritesAndAppendsAreReadBack) {
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    auto table = OpenOrDie(path, {.exclusive = exclusive});
    if (!exclusive) { ASSERT_TRUE(table->LockFile().ok()); }
    // Fill the cache with every block, then change records spread over all of them.
    for (uint32_t r = 1; r <= table->RecordCount(); ++r) NameIn(*table, r);
    std::string record;
    for (uint32_t r = 1; r <= kRecords; r += 97) {
      ASSERT_TRUE(table->ReadRecord(r, record).ok());
      ASSERT_TRUE(table->SetValue(1, Value::Text("changed " + std::to_string(r)), record).ok());
      ASSERT_TRUE(table->WriteRecord(r, record).ok());
    }
    // New records after the last block, read back with their neighbours.
    const uint32_t before = table->RecordCount();
    for (int i = 1; i <= 300; ++i) {
      record = table->BlankRecord();
      ASSERT_TRUE(table->SetValue(1, Value::Text("new " + std::to_string(i)), record).ok());
      auto added = table->AppendRecord(record);
      ASSERT_TRUE(added.ok()) << added.status().ToString();
      ASSERT_EQ(NameIn(*table, added.value()), Padded("new " + std::to_string(i)));
      ASSERT_EQ(NameIn(*table, added.value() - 1),
                i == 1 ? NameIn(*table, before) : Padded("new " + std::to_string(i - 1)));
    }
    for (uint32_t r = 1; r <= before; ++r) {
      const bool changed = (r - 1) % 97 == 0;
      ASSERT_EQ(NameIn(*table, r), Padded(changed ? "changed " + std::to_string(r) : NameOf(r))) << r;
    }
    if (!exclusive) { ASSERT_TRUE(table->UnlockFile().ok()); }
    ASSERT_TRUE(table->Close().ok());
    // What the cache showed is what the file holds.
    auto again = OpenOrDie(path);
    ASSERT_EQ(again->RecordCount(), before + 300);
    EXPECT_EQ(NameIn(*again, 1), Padded("changed 1"));
    EXPECT_EQ(NameIn(*again, before + 300), Padded("new 300"));
    ASSERT_TRUE(again->Close().ok());
    std::filesystem::remove(path);
    std::filesystem::remove(dir.File("c.fpt"));
    WriteRecords(path, kRecords).reset();
  }
}

// In exclusive use changed records wait in the cache and reach the file at the latest on close:
// changes spread over every block, in any order, all arrive, and a write that fails on the way is
// reported by the close, never taken for success.
TEST_F(DbfCache, ChangesKeptBackInExclusiveUseAllReachTheFile) {
  std::mt19937 rng(3);
  std::vector<uint32_t> changed;
  {
    auto table = OpenOrDie(path, {.exclusive = true});
    std::string record;
    for (int i = 0; i < 2000; ++i) {
      const uint32_t r = 1 + rng() % kRecords;
      ASSERT_TRUE(table->ReadRecord(r, record).ok());
      ASSERT_TRUE(table->SetValue(1, Value::Text("changed " + std::to_string(r)), record).ok());
      ASSERT_TRUE(table->WriteRecord(r, record).ok());
      changed.push_back(r);
    }
    ASSERT_TRUE(table->Close().ok());
  }
  auto again = OpenOrDie(path);
  for (uint32_t r = 1; r <= kRecords; ++r) {
    const bool was_changed = std::find(changed.begin(), changed.end(), r) != changed.end();
    ASSERT_EQ(NameIn(*again, r), Padded(was_changed ? "changed " + std::to_string(r) : NameOf(r))) << r;
  }
}

TEST_F(DbfCache, AChangeThatCannotBeWrittenFailsTheClose) {
  os::FaultInjectionEnv faults(os::Env::Default());
  os::ScopedEnv use(faults);
  auto table = OpenOrDie(path, {.exclusive = true});
  std::string record;
  ASSERT_TRUE(table->ReadRecord(7, record).ok());
  ASSERT_TRUE(table->SetValue(1, Value::Text("lost"), record).ok());
  faults.FailNth(os::FaultOp::kWrite, 1, os::OsError::kWriteFault, /*sticky=*/true);
  ASSERT_TRUE(table->WriteRecord(7, record).ok());
  EXPECT_FALSE(table->Close().ok());
  EXPECT_TRUE(faults.Fired());
}


// A flush goes to the storage only for a handle that wrote something since its last one: a table
// opened for writing and closed unchanged costs no sync, a changed one one sync at its close, and
// COMMIT after COMMIT one sync in all.
TEST_F(DbfCache, OnlyAHandleThatWroteIsFlushed) {
  os::FaultInjectionEnv faults(os::Env::Default());
  os::ScopedEnv use(faults);
  struct Case {
    const char* name;
    int changes;  // records changed before the flushes
    int flushes;  // Flush calls before the close
    int syncs;
  };
  const Case cases[] = {
      {"unchanged, closed", 0, 0, 0},
      {"unchanged, flushed and closed", 0, 2, 0},
      {"changed, closed", 3, 0, 1},
      {"changed, flushed twice and closed", 3, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faults.Reset();
    auto table = OpenOrDie(path, {.exclusive = true});
    std::string record;
    for (int i = 1; i <= c.changes; ++i) {
      ASSERT_TRUE(table->ReadRecord(static_cast<uint32_t>(i * 500), record).ok());
      ASSERT_TRUE(table->SetValue(1, Value::Text("flushed"), record).ok());
      ASSERT_TRUE(table->WriteRecord(static_cast<uint32_t>(i * 500), record).ok());
    }
    for (int i = 0; i < c.flushes; ++i) ASSERT_TRUE(table->Flush().ok());
    ASSERT_TRUE(table->Close().ok());
    EXPECT_EQ(faults.Count(os::FaultOp::kSync), c.syncs);
  }
  EXPECT_EQ(NameIn(*OpenOrDie(path, {}), 1000), Padded("flushed"));
}
}  // namespace
}  // namespace xb::db::testing
