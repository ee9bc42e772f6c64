// Key count, key number and going to a key number (ADSKEYCOUNT, ADSKEYNO, ORDKEYGOTO) against a
// walk of the visible records: deleted records hidden or shown, scopes, FOR and descending tags,
// record order, filters, and the table changed by deletes, recalls, appends, key changes, PACK
// and ZAP, and by another handle. Where only SET DELETED hides records of a table open exclusive
// the answers come from the index leaves and the table's deleted records, without reading
// records; a damaged page is an error, never a count.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_internal.h"
#include "platform/db/index_order.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/io_counts.h"
#include "platform/xbase/function_table.h"
#include "tests/platform/db/dbf_table_fixture.h"
#include "tests/platform/db/index_fixture.h"

namespace xb::db {
namespace {

uint64_t RecordsRead() { return os::ProcessIoCounts().records_read.load(); }

class KeyCountTest : public testing::IndexFixture {
 protected:
  static constexpr int kRecords = 600;  // a few dozen leaves per tag

  // The standard table of kRecords records (NAME "R1".."R600", FLAG on odd records), every
  // seventh deleted, open exclusive (or shared) with four tags; NAME controls.
  WorkArea& Journal(bool shared = false) {
    std::vector<int> deleted;
    for (int i = 7; i <= kRecords; i += 7) deleted.push_back(i);
    TableWith("t.dbf", kRecords, deleted);
    {
      WorkArea& a = Open("t.dbf", "T");
      Index(a, "NAME", "NAME");
      Index(a, "NUMDOWN", "NUM", "", false, true);
      Index(a, "ODD", "NAME", "FLAG");
      Index(a, "FLAG", "FLAG");
      Areas().CloseCurrent();
    }
    WorkArea& a = Open("t.dbf", "T", shared);
    a.SetOrder(a.OrderByTag("NAME"));
    return a;
  }

  // The visible records in navigation order, walked one by one from the top.
  static std::vector<uint32_t> Walked(WorkArea& a) {
    std::vector<uint32_t> out;
    for (a.GoTop(); !a.Eof(); a.Skip(1)) out.push_back(a.RecNo());
    return out;
  }

  // KeyCount, KeyNo of every record and GoToKeyNo of every position (and one past each end)
  // agree with the walk. With `without_reading`, the first count reads each record at most once
  // (the table learns its deleted records), then counting and numbering read no record and going
  // to a position reads only the record it lands on.
  void ExpectAgreesWithWalk(WorkArea& a, const std::string& when, bool without_reading) {
    const std::vector<uint32_t> walked = Walked(a);
    std::map<uint32_t, uint32_t> position;
    for (std::size_t i = 0; i < walked.size(); ++i) position[walked[i]] = static_cast<uint32_t>(i + 1);
    errors_.clear();

    uint64_t reads = RecordsRead();
    EXPECT_EQ(a.KeyCount(true), walked.size()) << when;
    if (without_reading) EXPECT_LE(RecordsRead(), reads + a.RecCount()) << when << ": the first count";
    reads = RecordsRead();
    EXPECT_EQ(a.KeyCount(true), walked.size()) << when;
    if (without_reading) EXPECT_EQ(RecordsRead(), reads) << when << ": the count read records";

    const uint32_t last = a.RecCount();
    for (uint32_t r = 1; r <= last; ++r) {
      a.GoTo(r);
      reads = RecordsRead();
      const uint32_t n = a.KeyNo(true);
      if (without_reading) ASSERT_EQ(RecordsRead(), reads) << when << ": KeyNo of " << r << " read records";
      const auto it = position.find(r);
      ASSERT_EQ(n, it == position.end() ? 0u : it->second) << when << ": record " << r;
    }
    a.GoTo(last + 1);
    EXPECT_EQ(a.KeyNo(true), 0u) << when << ": on the phantom";

    a.GoTo(1);
    EXPECT_FALSE(a.GoToKeyNo(0)) << when;
    EXPECT_EQ(a.RecNo(), 1u) << when << ": a refused position leaves the area";
    EXPECT_FALSE(a.GoToKeyNo(static_cast<uint32_t>(walked.size() + 1))) << when;
    EXPECT_EQ(a.RecNo(), 1u) << when;
    for (std::size_t i = 0; i < walked.size(); ++i) {
      reads = RecordsRead();
      ASSERT_TRUE(a.GoToKeyNo(static_cast<uint32_t>(i + 1))) << when << ": position " << i + 1;
      if (without_reading) ASSERT_LE(RecordsRead(), reads + 1) << when << ": position " << i + 1;
      ASSERT_EQ(a.RecNo(), walked[i]) << when << ": position " << i + 1;
      ASSERT_FALSE(a.Eof()) << when;
    }
    EXPECT_TRUE(errors_.empty()) << when << ": " << errors_.front().description;
  }
};

TEST_F(KeyCountTest, FastAnswersAgreeWithTheWalk) {
  struct Row {
    const char* name;
    std::function<void(WorkArea&)> change;  // after Journal(), SET DELETED ON
    bool without_reading = true;
    bool shared = false;
  };
  const auto tag = [](const char* name) {
    return [name](WorkArea& a) { a.SetOrder(a.OrderByTag(name)); };
  };
  const auto scope = [](const char* top, const char* bottom) {
    return [top, bottom](WorkArea& a) {
      CdxOrder* o = ControllingCdxOrder(a);
      ASSERT_TRUE(o->SetScope(true, Value::Text(top)));
      ASSERT_TRUE(o->SetScope(false, Value::Text(bottom)));
    };
  };
  const Row rows[] = {
      {"every seventh deleted", [](WorkArea&) {}},
      {"SET DELETED OFF", [](WorkArea&) { Sets().deleted = false; }},
      {"descending tag", tag("NUMDOWN")},
      {"FOR tag", tag("ODD")},
      {"equal keys ordered by record", tag("FLAG")},
      {"record order", [](WorkArea& a) { a.SetOrder(0); }},
      {"scope", scope("R2", "R4")},
      {"scope on a descending tag",
       [](WorkArea& a) {
         a.SetOrder(a.OrderByTag("NUMDOWN"));
         CdxOrder* o = ControllingCdxOrder(a);
         ASSERT_TRUE(o->SetScope(true, Value::Int(150)));
         ASSERT_TRUE(o->SetScope(false, Value::Int(90)));
       }},
      {"scope with nothing in it", scope("S", "S")},
      {"deletes and recalls",
       [](WorkArea& a) {
         for (uint32_t r : {1u, 2u, 100u, 599u, 600u}) {
           a.GoTo(r);
           a.Delete();
         }
         for (uint32_t r : {7u, 14u, 301u}) {
           a.GoTo(r);
           a.Recall();
         }
       }},
      {"every record deleted",
       [](WorkArea& a) {
         for (a.GoTop(); !a.Eof(); a.GoTop()) a.Delete();
       }},
      {"a deletion waiting in the record buffer",
       [](WorkArea& a) {
         a.GoTo(5);
         a.PutField(1, Value::Text("A5"));
         a.Delete();
       }},
      {"appends, some deleted",
       [](WorkArea& a) {
         for (int i = 0; i < 40; ++i) {
           ASSERT_TRUE(a.Append());
           a.PutField(1, Value::Text("N" + std::to_string(i)));
           if (i % 3 == 0) a.Delete();
         }
       }},
      {"the key of a deleted record changed",
       [](WorkArea& a) {
         a.GoTo(14);
         a.PutField(1, Value::Text("A0"));
         a.GoTo(21);
         a.PutField(1, Value::Text("ZZ"));
         a.Commit();
       }},
      {"after PACK", [](WorkArea& a) { ASSERT_TRUE(a.Pack()); }},
      {"after ZAP and appends",
       [](WorkArea& a) {
         ASSERT_TRUE(a.Zap());
         for (int i = 0; i < 5; ++i) {
           ASSERT_TRUE(a.Append());
           a.PutField(1, Value::Text("Z" + std::to_string(i)));
           if (i == 2) a.Delete();
         }
       }},
      {"a filter is evaluated on every record",
       [](WorkArea& a) { a.SetFilter(nullptr, "NUM > 250"); }, /*without_reading=*/false},
      {"shared: deletes, recalls and appends of this handle",
       [](WorkArea& a) {
         for (uint32_t r : {1u, 300u, 600u}) {
           a.GoTo(r);
           a.Delete();
         }
         a.GoTo(7);
         a.Recall();
         ASSERT_TRUE(a.Append());
         a.PutField(1, Value::Text("A"));
         a.Delete();
         a.Unlock();
       },
       /*without_reading=*/true, /*shared=*/true},
      {"shared: a scope on a descending tag",
       [](WorkArea& a) {
         a.SetOrder(a.OrderByTag("NUMDOWN"));
         CdxOrder* o = ControllingCdxOrder(a);
         ASSERT_TRUE(o->SetScope(true, Value::Int(400)));
         ASSERT_TRUE(o->SetScope(false, Value::Int(20)));
       },
       /*without_reading=*/true, /*shared=*/true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Areas().CloseAll();
    Sets().deleted = true;
    WorkArea& a = Journal(row.shared);
    a.KeyCount(true);  // the deleted records known before the change must follow it
    row.change(a);
    ExpectAgreesWithWalk(a, row.name, row.without_reading);
    ExpectConsistent(a, row.name);
  }
}

// The count follows this handle's deletions and recalls at once, answering from the keys each
// time (the table's deleted records are read once, by the first count).
TEST_F(KeyCountTest, CountFollowsEachDeletionWithoutReadingRecords) {
  Sets().deleted = true;
  WorkArea& a = Journal();
  const uint32_t live = kRecords - kRecords / 7;
  EXPECT_EQ(a.KeyCount(true), live);
  const uint64_t reads = RecordsRead();
  a.GoTo(3);
  a.Delete();
  EXPECT_EQ(a.KeyCount(true), live - 1);
  a.Recall();
  EXPECT_EQ(a.KeyCount(true), live);
  a.GoTo(7);
  a.Recall();
  EXPECT_EQ(a.KeyCount(true), live + 1);
  EXPECT_EQ(RecordsRead(), reads + 2) << "only the two GOTOs read";
}

// Another handle of a table open shared deletes, recalls and appends: every count sees it, and
// reads the deleted flags again only once after the change.
TEST_F(KeyCountTest, AnotherHandlesChangesAreCounted) {
  Sets().deleted = true;
  WorkArea& a = Journal(/*shared=*/true);
  WorkArea& b = Open("t.dbf", "OTHER", /*shared=*/true);
  b.SetOrder(b.OrderByTag("NAME"));
  ExpectAgreesWithWalk(a, "before", true);
  for (uint32_t r : {2u, 3u, 50u}) {
    b.GoTo(r);
    ASSERT_TRUE(b.RLock());
    b.Delete();
  }
  b.GoTo(49);
  ASSERT_TRUE(b.RLock());
  b.Recall();
  ASSERT_TRUE(b.Append());
  b.PutField(1, Value::Text("A1"));
  b.Delete();
  ASSERT_TRUE(b.Append());
  b.PutField(1, Value::Text("A2"));
  b.Unlock();
  ExpectAgreesWithWalk(a, "after the other handle's changes", true);
  EXPECT_EQ(a.KeyCount(true), kRecords - kRecords / 7 - 3 + 1 + 1);
}

// A handle that tells of a table change inside a read of its own keeps the read's lock after it:
// no other handle may change the index until the read ends.
TEST_F(KeyCountTest, ATableChangeInsideAReadKeepsTheReadsLock) {
  Journal();
  Areas().CloseCurrent();
  auto reader = CdxFile::Open(Path("t.cdx"), {.shared = true});
  auto probe = os::CurrentEnv().Open(Path("t.cdx"), {});
  ASSERT_TRUE(reader.ok() && probe.ok());
  auto other_may_write = [&] {
    const bool got = probe.value()->LockRange(cdx_internal::kIndexLockByte, 1, os::LockKind::kExclusive, false).ok();
    if (got) (void)probe.value()->UnlockRange(cdx_internal::kIndexLockByte, 1);
    return got;
  };
  ASSERT_TRUE(reader.value()->BeginRead().ok());
  ASSERT_TRUE(reader.value()->BeginTableChange().ok());
  EXPECT_FALSE(other_may_write());
  reader.value()->EndTableChange();
  EXPECT_FALSE(other_may_write()) << "the read lost its lock";
  reader.value()->EndRead();
  EXPECT_TRUE(other_may_write());
}

// In another process: a deletion is counted; so is a writer that stopped after it told the
// index but before it wrote the record (the next count reads the flags again and finds none
// changed); the table's own count is not trusted over the witness.
TEST_F(KeyCountTest, AnotherProcesssChangesAreCounted) {
  Sets().deleted = true;
  WorkArea& a = Journal(/*shared=*/true);
  const uint32_t live = kRecords - kRecords / 7;
  ASSERT_EQ(a.KeyCount(true), live);
  const auto in_child = [&](const std::function<bool(WorkArea&)>& work) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UseOptions o;
      o.new_area = true;
      o.shared = true;
      o.alias = "CHILD";
      WorkArea* other = Areas().Use(Path("t.dbf"), o) ? Areas().Current() : nullptr;
      _exit(other != nullptr && work(*other) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  };
  in_child([](WorkArea& other) {
    other.GoTo(10);
    other.Delete();
    other.GoTo(14);
    other.Recall();
    return other.Deleted() == false;
  });
  uint64_t reads = RecordsRead();
  EXPECT_EQ(a.KeyCount(true), live);  // one deleted, one recalled
  EXPECT_LE(RecordsRead(), reads + kRecords);
  in_child([](WorkArea& other) {
    other.GoTo(11);
    other.Delete();
    return true;
  });
  EXPECT_EQ(a.KeyCount(true), live - 1);
  ASSERT_TRUE(a.RLock());  // a lock drops the records cached before the child's change [T6]
  a.Unlock();
  const std::vector<uint32_t> walked = Walked(a);
  a.GoTo(12);
  EXPECT_EQ(a.KeyNo(true), std::find(walked.begin(), walked.end(), 12u) - walked.begin() + 1);
  in_child([&](WorkArea&) {
    auto cdx = CdxFile::Open(Path("t.cdx"), {.shared = true});
    return cdx.ok() && cdx.value()->BeginTableChange().ok();  // and stops
  });
  reads = RecordsRead();
  EXPECT_EQ(a.KeyCount(true), live - 1);
  EXPECT_GE(RecordsRead(), reads + kRecords) << "the flags are read again";
  reads = RecordsRead();
  EXPECT_EQ(a.KeyCount(true), live - 1);
  EXPECT_EQ(RecordsRead(), reads);
}

// A table without a structural index has no witness in shared use: the count walks.
TEST_F(KeyCountTest, ASharedTableWithoutIndexIsWalked) {
  Sets().deleted = true;
  TableWith("plain.dbf", 50, {3, 4, 40});
  WorkArea& a = Open("plain.dbf", "PLAIN", /*shared=*/true);
  WorkArea& b = Open("plain.dbf", "OTHER", /*shared=*/true);
  ExpectAgreesWithWalk(a, "before", false);
  b.GoTo(5);
  b.Delete();
  EXPECT_EQ(a.KeyCount(true), 46u);
  ExpectAgreesWithWalk(a, "after", false);
}

// An order leads to a record another handle appended after this one last read the count: the
// walk reaches it instead of stopping at the end of file.
TEST_F(KeyCountTest, AnOrderReachesARecordAnotherHandleAppended) {
  WorkArea& a = Journal(/*shared=*/true);
  WorkArea& b = Open("t.dbf", "OTHER", /*shared=*/true);
  ASSERT_TRUE(b.Append());
  b.PutField(1, Value::Text("A1"));
  b.Unlock();
  a.GoTop();
  EXPECT_FALSE(a.Eof());
  EXPECT_EQ(a.RecNo(), kRecords + 1u);
  a.Skip(1);
  EXPECT_EQ(a.RecNo(), 1u);
}

TEST_F(KeyCountTest, ByNameAsTheBrowseCallsThem) {
  Sets().deleted = true;
  WorkArea& a = Journal();
  auto call = [](const char* name, std::vector<Value> args) {
    return Functions().Find(name)->fn(Args(args));
  };
  const std::vector<uint32_t> walked = Walked(a);
  const double count = static_cast<double>(walked.size());
  EXPECT_EQ(call("ADSKEYCOUNT", {Value(), Value(), Value::Int(2)}).num(), count);
  EXPECT_EQ(call("ADSKEYCOUNT", {Value(), Value(), Value::Int(1)}).num(), kRecords);
  EXPECT_EQ(call("ORDKEYCOUNT", {}).num(), count);
  // The thumb at half way, then the key number the scroll bar shows.
  EXPECT_TRUE(call("ORDKEYGOTO", {Value::Int(walked.size() / 2)}).logical());
  EXPECT_EQ(a.RecNo(), walked[walked.size() / 2 - 1]);
  EXPECT_EQ(call("ADSKEYNO", {Value::Text("NAME"), Value(), Value::Int(2)}).num(), walked.size() / 2);
  EXPECT_EQ(call("ORDKEYNO", {}).num(), walked.size() / 2);
  EXPECT_FALSE(call("ORDKEYGOTO", {Value::Int(walked.size() + 1)}).logical());
  EXPECT_FALSE(call("ORDKEYGOTO", {Value::Text("1")}).logical());
  EXPECT_EQ(a.RecNo(), walked[walked.size() / 2 - 1]);
}

// A damaged leaf met by a count is an error naming the index, and the count is 0, never a count
// of the leaves that could be read.
TEST_F(KeyCountTest, ADamagedLeafIsAnErrorNotACount) {
  Journal();
  Areas().CloseAll();
  const std::string cdx = Path("t.cdx");
  std::string bytes = testing::ReadBytes(cdx);
  {
    auto f = CdxFile::Open(cdx, {.read_only = true});
    ASSERT_TRUE(f.ok()) << f.status().ToString();
    CdxTag* t = f.value()->FindTag("NAME");
    ASSERT_TRUE(t);
    // The root is an interior page: from byte 12, per child its key, record and page (BE).
    const uint32_t root = t->root();
    ASSERT_EQ(bytes[root], 1) << "a root with leaves under it";
    const std::size_t entry = static_cast<std::size_t>(t->key_len()) + 8;
    const std::size_t at = root + 12 + entry + t->key_len() + 4;  // the second child
    const uint32_t leaf = (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
                          (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
    f.value().reset();
    ASSERT_LT(leaf + 23u, bytes.size());
    bytes[leaf + 23] = 0;  // entry size 0
  }
  testing::WriteBytes(cdx, bytes);
  struct Row {
    const char* name;
    bool deleted;
  };
  for (const Row& row : {Row{"SET DELETED ON", true}, Row{"SET DELETED OFF", false}}) {
    SCOPED_TRACE(row.name);
    Areas().CloseAll();
    Sets().deleted = row.deleted;
    WorkArea& a = Open("t.dbf", "T");
    a.SetOrder(a.OrderByTag("NAME"));
    errors_.clear();
    EXPECT_EQ(a.KeyCount(true), 0u);
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_.back().gencode, kGenCorruption);
    EXPECT_NE(errors_.back().filename.find("t.cdx"), std::string::npos) << errors_.back().filename;
    errors_.clear();
    EXPECT_FALSE(a.GoToKeyNo(kRecords / 2));
    EXPECT_FALSE(errors_.empty());
  }
}

}  // namespace
}  // namespace xb::db
