// The peer tables' indexes: read, walked in the peer's order, every key found by seek, the trees
// sound, and still right after changes and after a rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "platform/db/cdx_check.h"
#include "platform/db/cdx_file.h"
#include "platform/os/env.h"
#include "platform/os/fault_env.h"
#include "tests/platform/db/cdx_peer_fixture.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db {
namespace {

using testing::PeerTags;

// Each tag named in PeerTags that the file holds gets its key type set after opening, and absent
// tags are skipped. A failed open is recorded as a test failure and returns null, which every
// caller checks with ASSERT_TRUE.
std::unique_ptr<CdxFile> OpenPeerIndex(const std::string& path, bool read_only = true) {
  auto f = CdxFile::Open(path, {.read_only = read_only});
  EXPECT_TRUE(f.ok()) << f.status().ToString();
  if (!f.ok()) return nullptr;
  for (const auto& t : PeerTags()) {
    if (CdxTag* tag = f.value()->FindTag(t.name)) tag->SetKeyType(t.type);
  }
  return std::move(f.value());
}

// Record numbers in the tag's navigation order (reversed for DESCENDING).
std::vector<uint32_t> Walk(CdxTag* tag) {
  std::vector<uint32_t> out;
  CdxCursor c(tag);
  // A descending tag is walked from Last with Prev, and any other tag from First with Next.
  Status s = tag->descending() ? c.Last() : c.First();
  // The loop stops at the first error or when the cursor runs off the end. An error is reported by
  // the EXPECT below, and the records gathered before it are still returned.
  while (s.ok() && c.valid()) {
    out.push_back(c.recno());
    s = tag->descending() ? c.Prev() : c.Next();
  }
  EXPECT_TRUE(s.ok()) << s.ToString();
  return out;
}

class CdxPeerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CdxPeerTest, TagsWalkInThePeersOrderWithTheRecordsKeys) {
  const std::string table = GetParam();
  auto file = OpenPeerIndex(testing::PeerDir() + "/" + table + ".cdx");
  ASSERT_TRUE(file);
  const auto records = testing::ReadPeerRecords(table);
  std::vector<std::string> names;
  for (int i = 0; i < file->TagCount(); ++i) names.push_back(file->Tag(i)->name());
  // The flexmemo index holds only the first three tags. The other tables hold all six, compared
  // here in creation order.
  const std::vector<std::string> want = table == "flexmemo"
      ? std::vector<std::string>{"NAME", "QTYDATE", "AMTACT"}
      : std::vector<std::string>{"NAME", "QTYDATE", "AMTACT", "DDATE", "UNAMED", "QTYU"};
  ASSERT_EQ(names, want) << "tags in creation order";
  for (const std::string& name : names) {
    CdxTag* tag = file->FindTag(name);
    SCOPED_TRACE(table + "." + name);
    EXPECT_EQ(Walk(tag), testing::ReadPeerOrder(table, name));
    // Among the peer tags, only QTYU is UNIQUE, only UNAMED is DESCENDING and only AMTACT has a
    // FOR clause.
    EXPECT_EQ(tag->unique(), name == "QTYU");
    EXPECT_EQ(tag->descending(), name == "UNAMED");
    EXPECT_EQ(tag->for_expr(), name == "AMTACT" ? "ACTIVE" : "");

    const TagCheck check = CheckTagTree(*tag);
    // gtest evaluates the streamed message only when the expectation fails, so front() is never
    // called on an empty problem list.
    EXPECT_TRUE(check.ok()) << check.problems.front();
    std::vector<std::string> problems;
    // The expected keys are built with the tag's own unique flag, so a UNIQUE tag is compared
    // against one entry per key.
    CompareTagKeys(*tag, testing::PeerKeys(name, records, tag->unique()), &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    uint64_t count = 0;
    ASSERT_TRUE(tag->KeyCount(&count).ok());
    EXPECT_EQ(count, testing::ReadPeerOrder(table, name).size());
  }
}

TEST_P(CdxPeerTest, EveryKeyIsFoundBySeekAtItsFirstRecord) {
  const std::string table = GetParam();
  auto file = OpenPeerIndex(testing::PeerDir() + "/" + table + ".cdx");
  ASSERT_TRUE(file);
  const auto records = testing::ReadPeerRecords(table);
  for (int t = 0; t < file->TagCount(); ++t) {
    CdxTag* tag = file->Tag(t);
    const KeyList keys = testing::PeerKeys(tag->name(), records, tag->unique());
    // std::map::emplace keeps the first entry for a key. Because the list is sorted by key and
    // then record, first ends up holding each key's lowest record, which is where a seek must
    // land.
    std::map<std::string, uint32_t> first;
    for (std::size_t i = 0; i < keys.size(); ++i) first.emplace(std::string(keys.key(i)), keys.recno(i));
    CdxCursor c(tag);
    for (const auto& [key, recno] : first) {
      // Each full key is sought as a prefix. The cursor must stop on that exact key at its first
      // record, and that record's key number must lead back to the same record.
      ASSERT_TRUE(c.SeekPrefix(key).ok());
      ASSERT_TRUE(c.valid() && c.key() == key) << tag->name() << " key of record " << recno;
      EXPECT_EQ(c.recno(), recno) << tag->name();
      uint64_t n = 0;
      ASSERT_TRUE(c.KeyNo(&n).ok());
      CdxCursor d(tag);
      // A fresh cursor ensures GoToKeyNo starts from nothing and not from c's position.
      ASSERT_TRUE(d.GoToKeyNo(n).ok());
      EXPECT_EQ(d.recno(), recno) << tag->name() << " key number " << n;
    }
  }
}

TEST_P(CdxPeerTest, LeavesReencodeToThePeersBytes) {
  const std::string table = GetParam();
  const std::string path = testing::PeerDir() + "/" + table + ".cdx";
  const std::string bytes = testing::ReadBytes(path);
  auto file = OpenPeerIndex(path);
  ASSERT_TRUE(file);
  int pages = 0;
  for (int t = 0; t < file->TagCount(); ++t) {
    CdxTag* tag = file->Tag(t);
    CdxCursor c(tag);
    ASSERT_TRUE(c.First().ok());
    // An off of 0 means no leaf has been reached yet. The first pass descends from the root to the
    // leftmost leaf, and later passes follow right links.
    for (uint32_t off = 0; ; ) {
      // Follow the leaf chain from the first leaf.
      if (off == 0) {
        const cdx::Node* root = nullptr;
        ASSERT_TRUE(tag->GetNode(tag->root(), &root).ok());
        off = tag->root();
        // The walk always takes children[0] of each branch node, so it ends on the leftmost leaf.
        while (!root->leaf) {
          off = root->children[0];
          ASSERT_TRUE(tag->GetNode(off, &root).ok());
        }
      }
      const cdx::Node* leaf = nullptr;
      ASSERT_TRUE(tag->GetNode(off, &leaf).ok());
      uint8_t page[cdx::kPageSize];
      // The decoded leaf is re-encoded with the tag's pad and compared as a whole page with the
      // file's bytes at offset off.
      ASSERT_TRUE(cdx::EncodePage(*leaf, tag->pad(), page));
      EXPECT_EQ(0, std::memcmp(page, bytes.data() + off, cdx::kPageSize)) << tag->name() << " leaf at " << off;
      ++pages;
      // A right link of kNoPage marks the last leaf of the chain.
      if (leaf->right == cdx::kNoPage) break;
      off = leaf->right;
    }
  }
  EXPECT_GT(pages, 0);
}

// Each test of the suite runs once for each of these four peer tables.
INSTANTIATE_TEST_SUITE_P(Cdx, CdxPeerTest, ::testing::Values("small", "mixed", "mixed_incr", "flexmemo"));

TEST(CdxPeerRebuild, RebuiltIndexWalksInTheSameOrder) {
  testing::ScratchDir dir;
  const auto records = testing::ReadPeerRecords("mixed");
  std::vector<TagBuild> builds;
  for (const auto& t : PeerTags()) {
    TagBuild b;
    b.def = testing::PeerTagDef(t.name);
    // Keys are added in record order and Sort is never called on them, so Create itself must put
    // them in index order.
    b.keys = KeyList(b.def.shape.length);
    for (const auto& r : records) {
      if (auto k = testing::PeerKey(t.name, r)) b.keys.Add(*k, r.recno);
    }
    builds.push_back(std::move(b));
  }
  auto created = CdxFile::Create(dir.File("mixed.cdx"), std::move(builds));
  ASSERT_TRUE(created.ok()) << created.status().ToString();
  CdxFile* file = created.value().get();
  for (const auto& t : PeerTags()) file->FindTag(t.name)->SetKeyType(t.type);
  ASSERT_EQ(file->TagCount(), 6);
  for (const auto& t : PeerTags()) {
    CdxTag* tag = file->FindTag(t.name);
    ASSERT_TRUE(tag) << t.name;
    EXPECT_EQ(Walk(tag), testing::ReadPeerOrder("mixed", t.name)) << t.name;
    const TagCheck check = CheckTagTree(*tag);
    EXPECT_TRUE(check.ok()) << t.name << ": " << check.problems.front();
  }
  // The peer's own page for the same keys has the same size: full leaves, same compression.
  EXPECT_EQ(testing::FileSize(dir.File("mixed.cdx")), testing::FileSize(testing::PeerDir() + "/mixed.cdx"));
}

// Random inserts and removals on a copy of the peer's incrementally built index, checked against
// a model after every batch and after reopening.
TEST(CdxPeerChange, RandomChangesKeepEveryTagSoundAndInOrder) {
  testing::ScratchDir dir;
  const std::string path = dir.File("mixed_incr.cdx");
  // The test works on a copy, so the peer's file stays untouched.
  testing::WriteBytes(path, testing::ReadBytes(testing::PeerDir() + "/mixed_incr.cdx"));
  std::mt19937 rng(42);
  // For each changed tag, the model holds (key, recno) pairs in key-then-record order, the same
  // order ReadAll is compared in after reopening.
  std::map<std::string, std::set<std::pair<std::string, uint32_t>>> model;
  {
    auto file = OpenPeerIndex(path, false);
    ASSERT_TRUE(file);
    for (const char* name : {"NAME", "QTYDATE", "DDATE"}) {
      CdxTag* tag = file->FindTag(name);
      KeyList all(tag->key_len());
      ASSERT_TRUE(tag->ReadAll(&all).ok());
      auto& m = model[name];
      for (std::size_t i = 0; i < all.size(); ++i) m.emplace(std::string(all.key(i)), all.recno(i));
      for (int op = 0; op < 4000; ++op) {
        // About one operation in three removes a randomly chosen existing entry (when the model is
        // not empty), and the rest insert.
        if (rng() % 3 == 0 && !m.empty()) {
          auto it = m.begin();
          std::advance(it, rng() % m.size());
          bool removed = false;
          ASSERT_TRUE(tag->Remove(it->first, it->second, &removed).ok());
          EXPECT_TRUE(removed);
          m.erase(it);
        } else {
          // Each inserted key has 1 to key_len letters drawn from A, B and C, padded with blanks
          // to key_len, so keys often repeat and share long leads.
          std::string key(tag->key_len(), ' ');
          const int len = 1 + static_cast<int>(rng() % tag->key_len());
          for (int i = 0; i < len; ++i) key[i] = static_cast<char>('A' + rng() % 3);
          const uint32_t recno = 1 + rng() % 200000;
          ASSERT_TRUE(tag->Insert(key, recno).ok());
          m.emplace(key, recno);
        }
        // The tree is checked after operations 999, 1999, 2999 and 3999 of each tag.
        if (op % 1000 == 999) {
          const TagCheck check = CheckTagTree(*tag);
          ASSERT_TRUE(check.ok()) << name << " after op " << op << ": " << check.problems.front();
        }
      }
      uint64_t count = 0;
      ASSERT_TRUE(tag->KeyCount(&count).ok());
      // After all 4000 operations, the tag's key count must equal the model's size.
      EXPECT_EQ(count, m.size());
    }
    // The flush comes before the writable file goes out of scope, and the file is then reopened
    // read-only below.
    ASSERT_TRUE(file->Flush().ok());
  }
  auto file = OpenPeerIndex(path);
  ASSERT_TRUE(file);
  for (auto& [name, m] : model) {
    CdxTag* tag = file->FindTag(name);
    KeyList all(tag->key_len());
    ASSERT_TRUE(tag->ReadAll(&all).ok());
    std::vector<std::pair<std::string, uint32_t>> got;
    for (std::size_t i = 0; i < all.size(); ++i) got.emplace_back(std::string(all.key(i)), all.recno(i));
    // A std::set iterates in pair order, key then record, so want is in the order a correct
    // ReadAll returns.
    const std::vector<std::pair<std::string, uint32_t>> want(m.begin(), m.end());
    EXPECT_EQ(got, want) << name;
    const TagCheck check = CheckTagTree(*tag);
    EXPECT_TRUE(check.ok()) << name << ": " << check.problems.front();
  }
  // Untouched tags are intact.
  EXPECT_EQ(Walk(file->FindTag("QTYU")), testing::ReadPeerOrder("mixed_incr", "QTYU"));
}

}  // namespace
}  // namespace xb::db

namespace xb::db {
namespace {

// A rewrite interrupted at any write, sync or rename (and nothing after it reaching the disk)
// leaves the old index or the new one, each whole.
TEST(CdxRewrite, CrashAtAnyStepLeavesTheOldOrTheNewIndex) {
  testing::ScratchDir dir;
  const std::string path = dir.File("small.cdx");
  const std::string original = testing::ReadBytes(testing::PeerDir() + "/small.cdx");
  // Write, sync and rename each fail at their 1st through 8th occurrence, giving 24 runs, each on
  // a fresh copy of the original.
  for (os::FaultOp op : {os::FaultOp::kWrite, os::FaultOp::kSync, os::FaultOp::kRename}) {
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE("fault op " + std::to_string(static_cast<int>(op)) + " #" + std::to_string(n));
      testing::WriteBytes(path, original);
      bool fired = false;
      {
        os::FaultInjectionEnv faults(os::Env::Default());
        // While use is alive, file operations go through faults. It ends with the block, so the
        // reopen below uses the default environment.
        os::ScopedEnv use(faults);
        auto file = OpenPeerIndex(path, false);
        ASSERT_TRUE(file);
        // The new index: every tag but QTYU, keys read from the old one.
        std::vector<TagBuild> builds;
        for (int i = 0; i < file->TagCount(); ++i) {
          CdxTag* t = file->Tag(i);
          if (t->name() == "QTYU") continue;
          TagBuild b;
          b.def = testing::PeerTagDef(t->name());
          ASSERT_TRUE(t->ReadAll(&b.keys).ok());
          // Keys read out of an existing tag are marked sorted, so the build takes them as they
          // are.
          b.keys_sorted = true;
          builds.push_back(std::move(b));
        }
        // The fault is armed only after the old keys are read, so the occurrence count covers only
        // what Rewrite does.
        faults.FailNth(op, n, os::OsError::kWriteFault, true);
        (void)file->Rewrite(std::move(builds));
        // If Rewrite performs fewer than n of this operation, nothing fails and the new five-tag
        // index must be in place.
        fired = faults.Fired();
      }
      auto reopened = OpenPeerIndex(path);
      ASSERT_TRUE(reopened);
      const int tags = reopened->TagCount();
      // Six tags means the old index survived, and five means the new one, which lacks QTYU.
      EXPECT_TRUE(tags == 6 || tags == 5) << tags;
      if (!fired) {
        EXPECT_EQ(tags, 5);
      }
      for (int i = 0; i < tags; ++i) {
        CdxTag* t = reopened->Tag(i);
        // Either way, every tag present must walk in the peer's order, since the new tags were
        // built from the old keys.
        EXPECT_EQ(Walk(t), testing::ReadPeerOrder("small", t->name())) << t->name();
      }
    }
  }
}

}  // namespace
}  // namespace xb::db

namespace xb::db {
namespace {

// Keys inserted one at a time split pages; removing most of them again merges sparse leaves and
// frees emptied pages, and every step leaves a sound tree.
TEST(CdxTree, InsertsSplitAndRemovalsMergePages) {
  testing::ScratchDir dir;
  TagBuild empty;
  // The tag is a single Character tag with 12-byte keys and no keys at creation.
  empty.def = {"K", "K", "", {KeyType::kCharacter, 12}, false, false};
  empty.keys = KeyList(12);
  std::vector<TagBuild> builds;
  builds.push_back(std::move(empty));
  auto file = CdxFile::Create(dir.File("t.cdx"), std::move(builds));
  ASSERT_TRUE(file.ok()) << file.status().ToString();
  CdxTag* tag = file.value()->Tag(0);
  std::mt19937 rng(1);
  std::vector<std::pair<std::string, uint32_t>> keys;
  for (uint32_t r = 1; r <= 5000; ++r) {
    // Keys are "K" plus a number below 100000, padded to 12 bytes. Over 5000 draws some keys
    // repeat, and record numbers tell them apart.
    keys.emplace_back(EncodeCharacter("K" + std::to_string(rng() % 100000), 12), r);
    ASSERT_TRUE(tag->Insert(keys.back().first, r).ok());
  }
  TagCheck full = CheckTagTree(*tag);
  ASSERT_TRUE(full.ok()) << full.problems.front();
  EXPECT_EQ(full.keys, 5000u);
  // 5000 keys need at least one level of branch pages above the leaves.
  EXPECT_GE(full.depth, 2);
  // The list is shuffled, so the 4900 removals come in random order and leave 100 keys.
  std::shuffle(keys.begin(), keys.end(), rng);
  for (std::size_t i = 0; i < 4900; ++i) {
    bool removed = false;
    ASSERT_TRUE(tag->Remove(keys[i].first, keys[i].second, &removed).ok());
    ASSERT_TRUE(removed);
  }
  TagCheck sparse = CheckTagTree(*tag);
  ASSERT_TRUE(sparse.ok()) << sparse.problems.front();
  EXPECT_EQ(sparse.keys, 100u);
  // After the removals, the tree must use fewer than a fifth of the pages the full tree used.
  EXPECT_LT(sparse.pages, full.pages / 5) << "pages " << full.pages << " -> " << sparse.pages;
  // Freed pages are used again before the file grows.
  const int64_t size = testing::FileSize(dir.File("t.cdx"));
  for (uint32_t r = 1; r <= 500; ++r) ASSERT_TRUE(tag->Insert(EncodeCharacter("N" + std::to_string(r), 12), r).ok());
  ASSERT_TRUE(file.value()->Flush().ok());
  EXPECT_EQ(testing::FileSize(dir.File("t.cdx")), size);
  EXPECT_TRUE(CheckTagTree(*tag).ok());
}

}  // namespace
}  // namespace xb::db
