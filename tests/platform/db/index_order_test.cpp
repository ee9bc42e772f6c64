// Orders over compound indexes in work areas: INDEX ON for every key type, navigation, SEEK,
// scopes, key count and number, maintenance on every write, shared use, REINDEX and damage.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/db/cdx_file.h"
#include "platform/db/index_order.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "tests/platform/db/dbf_table_fixture.h"
#include "tests/platform/db/index_fixture.h"
#include "tests/platform/db/workarea_fixture.h"

namespace xb::db {
namespace {

class IndexTest : public testing::IndexFixture {
 protected:
  // A standard table of `n` records (NUM = i, NAME = names[i-1] or "R"+i, ...), open exclusive.
  WorkArea& Table(int n, const std::vector<std::string>& names = {}, bool shared = false) {
    TableWith("t.dbf", n);
    WorkArea& a = Open("t.dbf", "T", shared);
    for (std::size_t i = 0; i < names.size(); ++i) {
      a.GoTo(static_cast<int64_t>(i + 1));
      a.PutField(1, Value::Text(names[i]));
    }
    a.Commit();
    return a;
  }

  // NUM of every visible record in the controlling order, from the top.
  std::vector<int> Walk(WorkArea& a) {
    std::vector<int> out;
    for (a.GoTop(); !a.Eof(); a.Skip(1)) out.push_back(testing::Num(a));
    return out;
  }
  std::vector<int> WalkBack(WorkArea& a) {
    std::vector<int> out;
    for (a.GoBottom(); !a.Bof() && !a.Eof(); a.Skip(-1)) out.push_back(testing::Num(a));
    return out;
  }
};

TEST_F(IndexTest, EveryKeyTypeOrdersTheRecords) {
  WorkArea& a = Table(6, {"pear", "Apple", "fig", "apple", "", "Fig"});
  // Dates: 2011-01-i; make record 3 the earliest and record 5 empty.
  a.GoTo(3);
  a.PutField(2, Value::FromDate(Date::FromYmd(1999, 5, 5)));
  a.GoTo(5);
  a.PutField(2, Value::FromDate(Date()));
  a.GoTo(4);
  a.PutField(0, Value::Int(-7));
  a.Commit();
  struct Row {
    const char* name;
    const char* key;
    std::vector<int> order;  // NUM values (record 4 holds -7)
  } rows[] = {
      {"character", "NAME", {5, 2, 6, -7, 3, 1}},
      {"upper", "UPPER(NAME)", {5, 2, -7, 3, 6, 1}},
      {"numeric", "NUM", {-7, 1, 2, 3, 5, 6}},
      {"date", "DAT", {5, 3, 1, 2, -7, 6}},
      {"logical", "FLAG", {2, -7, 6, 1, 3, 5}},
      // Texts of numbers: "   -7" sorts after "    1" (blank before "-").
      {"compound", "STR(NUM,5)+DTOS(DAT)", {1, 2, 3, 5, 6, -7}},
  };
  for (const Row& r : rows) {
    Index(a, std::string(r.name).substr(0, 10), r.key);
    EXPECT_EQ(Walk(a), r.order) << r.name;
    std::vector<int> back(r.order.rbegin(), r.order.rend());
    EXPECT_EQ(WalkBack(a), back) << r.name;
  }
  EXPECT_EQ(a.OrderCount(), 6);
  ExpectConsistent(a, "after building");
}

TEST_F(IndexTest, ForUniqueAndDescendingTags) {
  WorkArea& a = Table(8, {"b", "a", "b", "c", "a", "d", "c", "b"});
  Index(a, "ODD", "NAME", "FLAG");  // FLAG = record number odd
  EXPECT_EQ(Walk(a), (std::vector<int>{5, 1, 3, 7}));
  Index(a, "UNI", "NAME", "", true);
  EXPECT_EQ(Walk(a), (std::vector<int>{2, 1, 4, 6}));
  // The record holding "a" takes another key: the next record with "a" takes its place.
  a.GoTo(2);
  a.PutField(1, Value::Text("e"));
  a.Commit();
  EXPECT_EQ(Walk(a), (std::vector<int>{5, 1, 4, 6, 2}));
  a.GoTo(2);
  a.PutField(1, Value::Text("a"));
  a.Commit();
  EXPECT_EQ(Walk(a), (std::vector<int>{2, 1, 4, 6}));
  Index(a, "DESC", "NAME", "", false, true);
  // Equal keys in descending record order.
  EXPECT_EQ(Walk(a), (std::vector<int>{6, 7, 4, 8, 3, 1, 5, 2}));
  EXPECT_EQ(a.KeyCount(false), 8u);
  a.GoTo(4);
  EXPECT_EQ(a.KeyNo(false), 3u);
  ExpectConsistent(a, "built");
}

TEST_F(IndexTest, SeekExactSoftLastAndPrefix) {
  WorkArea& a = Table(6, {"ANA", "ANTONIO", "BEA", "ANA", "CARLOS", "BEATRIZ"});
  Index(a, "NAME", "NAME");
  struct Row {
    const char* name;
    const char* key;
    bool soft, last, exact_set;
    bool found;
    int num;  // 0 = end of file
  } rows[] = {
      {"exact", "BEA", false, false, false, true, 3},
      {"prefix", "AN", false, false, false, true, 1},
      {"prefix_last", "AN", false, true, false, true, 2},
      {"equal_keys_last", "ANA", false, true, false, true, 4},
      {"miss", "B0", false, false, false, false, 0},
      {"soft_miss", "B0", true, false, false, false, 3},
      {"soft_past_end", "ZZ", true, false, false, false, 0},
      {"exact_on_no_prefix", "AN", false, false, true, false, 0},
      {"exact_on_full", "BEA", false, false, true, true, 3},
  };
  for (const Row& r : rows) {
    Sets().exact = r.exact_set;
    EXPECT_EQ(a.Seek(Value::Text(r.key), r.soft, r.last), r.found) << r.name;
    if (r.num == 0) {
      EXPECT_TRUE(a.Eof()) << r.name;
    } else {
      EXPECT_EQ(testing::Num(a), r.num) << r.name;
    }
  }
  Sets().exact = false;
  // Numeric and date keys.
  Index(a, "NUM", "NUM", "", false, true);
  EXPECT_TRUE(a.Seek(Value::Int(4), false));
  EXPECT_EQ(testing::Num(a), 4);
  EXPECT_FALSE(a.Seek(Value::Num(3.5), true));  // descending: the next key down is 3
  EXPECT_EQ(testing::Num(a), 3);
  Index(a, "DAT", "DAT");
  EXPECT_TRUE(a.Seek(Value::FromDate(Date::FromYmd(2011, 1, 5)), false));
  EXPECT_EQ(testing::Num(a), 5);
}

TEST_F(IndexTest, SeekSkipsInvisibleRecordsAndHonoursSetDeleted) {
  WorkArea& a = Table(4, {"X", "X", "Y", "Z"});
  Index(a, "NAME", "NAME");
  a.GoTo(1);
  a.Delete();
  Sets().deleted = true;
  EXPECT_TRUE(a.Seek(Value::Text("X"), false));
  EXPECT_EQ(testing::Num(a), 2);
  a.GoTo(2);
  a.Delete();
  EXPECT_FALSE(a.Seek(Value::Text("X"), true));
  EXPECT_EQ(testing::Num(a), 3);
  EXPECT_EQ(Walk(a), (std::vector<int>{3, 4}));
}

TEST_F(IndexTest, ScopesLimitNavigationCountAndKeyNumber) {
  WorkArea& a = Table(10, {"A1", "B1", "B2", "C1", "B3", "A2", "C2", "B4", "D1", "B5"});
  Index(a, "NAME", "NAME");
  CdxOrder* o = ControllingCdxOrder(a);
  ASSERT_TRUE(o);
  ASSERT_TRUE(o->SetScope(true, Value::Text("B")));
  ASSERT_TRUE(o->SetScope(false, Value::Text("B")));
  EXPECT_EQ(Walk(a), (std::vector<int>{2, 3, 5, 8, 10}));
  EXPECT_EQ(a.KeyCount(false), 5u);
  a.GoTo(5);
  EXPECT_EQ(a.KeyNo(false), 3u);
  EXPECT_FALSE(a.Seek(Value::Text("C1"), false));
  o->SetScope(false, Value());
  EXPECT_EQ(a.KeyCount(false), 8u);
  EXPECT_FALSE(o->SetScope(true, Value::Int(3)));  // wrong type
}

TEST_F(IndexTest, EveryWriteKeepsEveryTagRight) {
  WorkArea& a = Table(5);
  Index(a, "NAME", "NAME");
  Index(a, "LIVE", "NUM", ".NOT. DELETED()");
  Index(a, "UP", "UPPER(NAME)", "", false, true);
  // Append, change a key, delete, recall.
  ASSERT_TRUE(a.Append());
  a.PutField(0, Value::Int(6));
  a.PutField(1, Value::Text("A6"));
  a.GoTo(3);
  a.PutField(1, Value::Text("ZZ"));
  a.GoTo(2);
  a.Delete();
  a.Commit();
  ExpectConsistent(a, "after the changes");
  a.SetOrder(a.OrderByTag("LIVE"));
  EXPECT_EQ(Walk(a), (std::vector<int>{1, 3, 4, 5, 6}));  // record 2 left the tag
  a.GoTo(2);
  a.Recall();
  EXPECT_EQ(Walk(a), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  a.SetOrder(a.OrderByTag("NAME"));
  EXPECT_EQ(Walk(a), (std::vector<int>{6, 1, 2, 4, 5, 3}));
  ExpectConsistent(a, "after recall");
  // SKIP after a key change moves from the record's new place in the order.
  a.GoTop();
  a.Skip(1);
  ASSERT_EQ(testing::Num(a), 1);
  a.PutField(1, Value::Text("R45"));
  a.Skip(1);
  EXPECT_EQ(testing::Num(a), 5);
  a.Skip(-2);
  EXPECT_EQ(testing::Num(a), 4);

  // Reopened, the structural index comes with the table.
  Areas().CloseAll();
  WorkArea& b = Open("t.dbf");
  ASSERT_EQ(b.OrderCount(), 3);
  b.SetOrder(1);
  EXPECT_EQ(Walk(b), (std::vector<int>{6, 2, 4, 1, 5, 3}));
  ExpectConsistent(b, "reopened");
}

TEST_F(IndexTest, ManyWritesSplitPagesAndStayConsistent) {
  WorkArea& a = Table(0);
  Index(a, "NAME", "NAME");
  Index(a, "NUM", "NUM", "", false, true);
  for (int i = 1; i <= 3000; ++i) {
    ASSERT_TRUE(a.Append());
    a.PutField(0, Value::Int((i * 7919) % 3001));
    a.PutField(1, Value::Text("K" + std::to_string((i * 31) % 997)));
  }
  for (int i = 1; i <= 3000; i += 3) {
    a.GoTo(i);
    a.PutField(1, Value::Text("M" + std::to_string(i)));
  }
  a.Commit();
  ExpectConsistent(a, "after 3000 appends and 1000 changes");
  EXPECT_EQ(a.KeyCount(false), 3000u);
}

TEST_F(IndexTest, ReindexAndDestroyAndSeparateBags) {
  WorkArea& a = Table(20);
  Index(a, "NAME", "NAME");
  Index(a, "NUM", "NUM", "", false, true);
  Index(a, "OTHER", "DAT", "", false, false, Path("other.cdx"));
  EXPECT_EQ(a.OrderCount(), 3);
  ASSERT_TRUE(Reindex(a).ok());
  EXPECT_EQ(a.OrderCount(), 3);
  EXPECT_EQ(a.CurrentOrder(), 3);
  ExpectConsistent(a, "after reindex");
  ASSERT_TRUE(DestroyOrder(a, "name").ok());
  EXPECT_EQ(a.OrderCount(), 2);
  EXPECT_EQ(a.OrderByTag("NAME"), 0);
  ASSERT_TRUE(ClearIndexBags(a).ok());
  EXPECT_EQ(a.OrderCount(), 1);  // the structural one stays
  ASSERT_TRUE(AddIndexBag(a, Path("other.cdx")).ok());
  EXPECT_EQ(a.OrderByTag("other"), 2);
  ExpectConsistent(a, "after destroy and re-add");
}

TEST_F(IndexTest, ChangesInOneHandleAreSeenByAnother) {
  TableWith("s.dbf", 3);
  {
    WorkArea& a = Open("s.dbf");
    Index(a, "NAME", "NAME");
    Areas().CloseAll();
  }
  WorkArea& one = Open("s.dbf", "ONE", true);
  WorkArea& two = Open("s.dbf", "TWO", true);
  one.SetOrder(1);
  two.SetOrder(1);
  Areas().Select(one.number());
  one.GoTo(1);
  ASSERT_TRUE(one.RLock());
  one.PutField(1, Value::Text("ZZZ"));
  one.Commit();
  one.Unlock();
  Areas().Select(two.number());
  EXPECT_EQ(Walk(two), (std::vector<int>{2, 3, 1}));
  EXPECT_TRUE(two.Seek(Value::Text("ZZZ"), false));
  ExpectConsistent(two, "seen from the second handle");
}

TEST_F(IndexTest, DamageIsReportedNamingFileAndTag) {
  TableWith("d.dbf", 10);
  {
    WorkArea& a = Open("d.dbf");
    Index(a, "NAME", "NAME");
    Index(a, "NUM", "NUM");
    Areas().CloseAll();
  }
  const std::string cdx = Path("d.cdx");
  const std::string good = testing::ReadBytes(cdx);

  // Missing index of a table that says it has one.
  std::filesystem::rename(cdx, Path("d.keep"));
  errors_.clear();
  UseOptions o;
  o.new_area = true;
  EXPECT_FALSE(Areas().Use(Path("d.dbf"), o));
  ASSERT_FALSE(errors_.empty());
  EXPECT_NE(errors_.back().filename.find("d.cdx"), std::string::npos) << errors_.back().filename;
  std::filesystem::rename(Path("d.keep"), cdx);

  // A key expression that does not compile: the NAME tag's expression becomes "NAME(".
  {
    auto f = CdxFile::Open(cdx, {.read_only = true});
    ASSERT_TRUE(f.ok());
    const uint32_t header = f.value()->FindTag("NAME")->header_offset();
    f.value().reset();
    std::string bytes = good;
    bytes.replace(header + 512, 6, "NAME((");
    testing::WriteBytes(cdx, bytes);
  }
  errors_.clear();
  EXPECT_FALSE(Areas().Use(Path("d.dbf"), o));
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(errors_.back().gencode, kGenCorruption);
  EXPECT_NE(errors_.back().filename.find("d.cdx"), std::string::npos) << errors_.back().filename;

  // A damaged leaf: navigation reports it, and the repair rebuilds from the definitions.
  {
    std::string bytes = good;
    testing::WriteBytes(cdx, good);
    auto f = CdxFile::Open(cdx, {.read_only = true});
    ASSERT_TRUE(f.ok()) << f.status().ToString();
    ASSERT_TRUE(f.value()->FindTag("NUM"));
    const uint32_t root = f.value()->FindTag("NUM")->root();
    f.value().reset();
    ASSERT_LT(root + 23u, bytes.size());
    bytes[root + 23] = 0;  // entry size 0
    testing::WriteBytes(cdx, bytes);
  }
  errors_.clear();
  WorkArea& a = Open("d.dbf");
  a.SetOrder(a.OrderByTag("NUM"));
  a.GoTop();
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(errors_.back().gencode, kGenCorruption);
  EXPECT_NE(errors_.back().filename.find("d.cdx"), std::string::npos) << errors_.back().filename;
  EXPECT_EQ(errors_.back().operation, "NUM");
  EXPECT_FALSE(CheckIndexes(a).empty());
  Areas().CloseAll();
  Status repaired = RepairIndex(Path("d.dbf"), cdx);
  ASSERT_TRUE(repaired.ok()) << repaired.ToString();
  WorkArea& b = Open("d.dbf");
  b.SetOrder(b.OrderByTag("NUM"));
  EXPECT_EQ(Walk(b), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  ExpectConsistent(b, "repaired");
}

TEST_F(IndexTest, FunctionsByName) {
  WorkArea& a = Table(4, {"d", "c", "b", "a"});
  auto call = [](const char* name, std::vector<Value> args) {
    return Functions().Find(name)->fn(Args(std::span<Value>(args)));
  };
  call("ORDCONDSET", {Value::Text("NUM > 1"), Value(), Value(), Value(), Value(), Value(), Value(), Value(),
                      Value(), Value(), Value::Logical(true)});
  call("ORDCREATE", {Value(), Value::Text("Name"), Value::Text("NAME"), Value(), Value::Logical(false)});
  EXPECT_EQ(call("ORDNUMBER", {Value::Text("name")}).num(), 1);
  EXPECT_EQ(call("ORDFOR", {Value::Int(1)}).text(), "NUM > 1");
  EXPECT_EQ(call("ORDBAGNAME", {Value::Int(1)}).text(), "t.cdx");
  CdxOrder* o = ControllingCdxOrder(a);
  ASSERT_TRUE(o);
  EXPECT_TRUE(o->descending());
  EXPECT_EQ(a.KeyCount(false), 3u);
  EXPECT_EQ(Walk(a), (std::vector<int>{2, 3, 4}));  // descending, FOR NUM > 1
  call("ORDSCOPE", {Value::Int(0), Value::Text("c")});
  EXPECT_EQ(Walk(a), (std::vector<int>{2}));  // keys from "c" up: only "c" passes the FOR
  call("ORDDESTROY", {Value::Text("NAME")});
  EXPECT_EQ(a.OrderCount(), 0);
}

}  // namespace
}  // namespace xb::db

namespace xb::db {
namespace {

// xbase-check: 0 when every tag is right, 1 when a key disagrees with its record, 2 when the
// table cannot be opened.
TEST_F(IndexTest, CheckCommandExitCodes) {
  const char* bin = std::getenv("XB_BIN");
  const std::string tool = std::string(bin ? bin : "") + "/xbase-check";
  if (!bin || !std::filesystem::exists(tool)) GTEST_SKIP() << "xbase-check not built";
  WorkArea& a = Table(30);
  Index(a, "NAME", "UPPER(NAME)", "NUM > 3");
  Index(a, "NUM", "NUM", "", true, true);
  Areas().CloseAll();
  auto run = [&](const std::string& table) {
    const int status = std::system((tool + " " + table + " > /dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run(Path("t.dbf")), 0);
  // Change record 5's NAME behind the index's back.
  std::string bytes = testing::ReadBytes(Path("t.dbf"));
  const std::size_t at = bytes.find("R5 ");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'Q';
  testing::WriteBytes(Path("t.dbf"), bytes);
  EXPECT_EQ(run(Path("t.dbf")), 1);
  EXPECT_EQ(run(Path("missing.dbf")), 2);
}

}  // namespace
}  // namespace xb::db

#include "tests/platform/db/cdx_peer_fixture.h"

namespace xb::db {
namespace {

// The peer tables opened in a work area: their structural index comes with them, every order
// walks as the peer wrote it, every key is found by SEEK, and after changes and a REINDEX every tag
// still agrees with the records.
TEST_F(IndexTest, PeerTablesInAWorkArea) {
  for (const char* table : {"small", "flexmemo", "mixed_incr"}) {
    SCOPED_TRACE(table);
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
      testing::WriteBytes(Path(std::string(table) + ext),
                          testing::ReadBytes(testing::PeerDir() + "/" + table + ext));
    }
    WorkArea& a = Open(std::string(table) + ".dbf");
    ASSERT_GE(a.OrderCount(), 3);
    for (int n = 1; n <= a.OrderCount(); ++n) {
      a.SetOrder(n);
      const std::string tag(a.OrderAt(n)->TagName());
      std::vector<uint32_t> walked;
      for (a.GoTop(); !a.Eof(); a.Skip(1)) walked.push_back(a.RecNo());
      EXPECT_EQ(walked, testing::ReadPeerOrder(table, tag)) << tag;
    }
    // Every NAME is found, at the first record holding it.
    a.SetOrder(a.OrderByTag("NAME"));
    for (uint32_t r : testing::ReadPeerOrder(table, "NAME")) {
      a.GoTo(r);
      const Value name = a.GetField(1);
      ASSERT_TRUE(a.Seek(name, false)) << "record " << r;
      a.GoTo(a.RecNo());
      EXPECT_EQ(a.GetField(1).text(), name.text());
    }
    // Changes through the area keep every tag right (the peer's UNAMED keys were made with an
    // upper-casing that leaves accented letters alone: REINDEX first makes them ours).
    ASSERT_TRUE(Reindex(a).ok());
    ExpectConsistent(a, "after reindex");
    for (uint32_t r = 3; r <= a.RecCount(); r += 7) {
      a.GoTo(r);
      a.PutField(1, Value::Text("Changed " + std::to_string(r % 13)));
      a.PutField(3, Value::Int(static_cast<int64_t>(r % 50) - 25));
      a.PutField(5, Value::Logical(r % 2 == 0));
      if (r % 3 == 0) a.Delete();
    }
    ASSERT_TRUE(a.Append());
    a.PutField(1, Value::Text("Appended"));
    a.Commit();
    ExpectConsistent(a, "after changes");
    Areas().CloseAll();
  }
}

}  // namespace
}  // namespace xb::db

#include <unistd.h>

namespace xb::db {
namespace {

// Another process changes and appends records of a table this process has open shared with its
// index: this process's orders see the new keys (its cached pages are dropped).
TEST_F(IndexTest, ChangesByAnotherProcessAreSeen) {
  TableWith("p.dbf", 5);
  {
    WorkArea& a = Open("p.dbf");
    Index(a, "NAME", "NAME");
    Areas().CloseAll();
  }
  WorkArea& mine = Open("p.dbf", "MINE", true);
  mine.SetOrder(1);
  EXPECT_EQ(Walk(mine), (std::vector<int>{1, 2, 3, 4, 5}));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child: its own handles on the same files.
    UseOptions o;
    o.new_area = true;
    o.shared = true;
    bool ok = Areas().Use(Path("p.dbf"), o);
    WorkArea* other = ok ? Areas().Current() : nullptr;
    if (other) {
      other->GoTo(2);
      ok = other->RLock() && other->PutField(1, Value::Text("ZZ"));
      other->Commit();
      other->Unlock();
      ok = ok && other->Append() && other->PutField(0, Value::Int(6)) && other->PutField(1, Value::Text("A0"));
      other->Commit();
      other->Unlock();
    }
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(mine.RecCount(), 6u);  // the area learns of the appended record
  EXPECT_EQ(Walk(mine), (std::vector<int>{6, 1, 3, 4, 5, 2}));
  EXPECT_TRUE(mine.Seek(Value::Text("ZZ"), false));
  EXPECT_EQ(testing::Num(mine), 2);
  ExpectConsistent(mine, "after the other process");
}

}  // namespace
}  // namespace xb::db

namespace xb::db {
namespace {

TEST_F(IndexTest, PackAndZapRebuildEveryTag) {
  WorkArea& a = Table(12, {"l", "k", "j", "i", "h", "g", "f", "e", "d", "c", "b", "a"});
  Index(a, "NAME", "NAME");
  Index(a, "NUM", "NUM", "", false, true);
  Index(a, "OTHER", "NAME", "NUM > 6", false, false, Path("other.cdx"));
  for (int r : {2, 5, 11}) {
    a.GoTo(r);
    a.Delete();
  }
  ASSERT_TRUE(a.Pack());
  EXPECT_EQ(a.RecCount(), 9u);
  ExpectConsistent(a, "after pack");
  a.SetOrder(a.OrderByTag("NAME"));
  EXPECT_EQ(Walk(a), (std::vector<int>{12, 10, 9, 8, 7, 6, 4, 3, 1}));
  ASSERT_TRUE(a.Zap());
  EXPECT_EQ(a.KeyCount(false), 0u);
  a.SetOrder(a.OrderByTag("OTHER"));
  EXPECT_EQ(a.KeyCount(false), 0u);
  ExpectConsistent(a, "after zap");
}

}  // namespace
}  // namespace xb::db
