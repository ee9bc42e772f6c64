// Seeks in a tag against a sorted list of the same entries: keys whose pages share long leading
// bytes, keys equal in their first 8 or 16 bytes, one key held by many records, keys shorter
// than 8 bytes and keys of the longest length; prefixes of every length, with and without
// `after`; before and after inserts and removals, and after another handle changed the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/cdx_file.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db {
namespace {

using Entry = std::pair<std::string, uint32_t>;

struct KeyCase {
  std::string_view name;
  int key_len;
  std::string_view lead;      // the first bytes of every key
  std::string_view alphabet;  // the remaining bytes are drawn from these
};

// The alphabets hold the blank (the pad byte leaves compress away) and bytes above 0x7F.
const KeyCase kCases[] = {
    {"LongSharedLead", 20, "CUSTOMER-000", "AB \xE9"},
    {"First16BytesEqual", 24, "0123456789ABCDEF", "01"},
    {"First8BytesEqual", 18, "   -1234", "0123456789"},
    {"OneKeyManyRecords", 10, "SAME", ""},
    {"KeysShorterThanAWord", 3, "", "\x01 \x7F\x80\xFF"},
    {"WordLongKeys", 8, "", "AZ\xFF"},
    {"LongestKeys", cdx::kMaxKeyLen, "", "xy"},
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

std::string MakeKey(const KeyCase& c, std::mt19937& rng) {
  std::string key(c.lead);
  while (key.size() < static_cast<std::size_t>(c.key_len)) {
    key += c.alphabet.empty() ? ' ' : c.alphabet[rng() % c.alphabet.size()];
  }
  // Long keys: vary a few bytes near the end only, so that pages share nearly all of them.
  if (c.key_len == cdx::kMaxKeyLen) std::fill(key.begin(), key.end() - 6, 'k');
  return key;
}

class CdxSeekTest : public ::testing::TestWithParam<KeyCase> {
 protected:
  // Creates the index with `count` entries of the case's keys and keeps the same entries sorted.
  void Build(uint32_t count) {
    const KeyCase& c = GetParam();
    TagBuild build;
    build.def = {"T", "KEY", "", {KeyType::kCharacter, c.key_len}, false, false};
    build.keys = KeyList(c.key_len);
    for (uint32_t r = 1; r <= count; ++r) {
      const std::string key = MakeKey(c, rng_);
      build.keys.Add(key, r);
      entries_.emplace_back(key, r);
    }
    next_recno_ = count + 1;
    std::sort(entries_.begin(), entries_.end());
    std::vector<TagBuild> builds;
    builds.push_back(std::move(build));
    auto file = CdxFile::Create(path_, std::move(builds));
    ASSERT_TRUE(file.ok()) << file.status().ToString();
    file_ = std::move(file.value());
  }

  // What SeekPrefix(prefix, after) must find: the first entry whose first bytes are >= prefix
  // (> with `after`); nullptr when none.
  const Entry* Expected(std::string_view prefix, bool after) const {
    const std::size_t n = std::min(prefix.size(), static_cast<std::size_t>(GetParam().key_len));
    const auto it = std::partition_point(entries_.begin(), entries_.end(), [&](const Entry& e) {
      const int c = std::string_view(e.first).substr(0, n).compare(prefix.substr(0, n));
      return after ? c <= 0 : c < 0;
    });
    return it == entries_.end() ? nullptr : &*it;
  }

  void ExpectSeek(CdxCursor& cursor, std::string_view prefix, bool after) {
    ASSERT_TRUE(cursor.SeekPrefix(prefix, after).ok());
    const Entry* want = Expected(prefix, after);
    const std::string shown = "prefix of " + std::to_string(prefix.size()) + " bytes \"" + std::string(prefix) +
                              "\"" + (after ? " after" : "");
    ASSERT_EQ(cursor.valid(), want != nullptr) << shown;
    if (want == nullptr) return;
    ASSERT_EQ(cursor.key(), want->first) << shown;
    ASSERT_EQ(cursor.recno(), want->second) << shown;
  }

  // Seeks every 5th key, every prefix of some keys, keys one byte off, and entries by record.
  void CheckSeeks() {
    CdxTag* tag = file_->Tag(0);
    CdxCursor cursor(tag);
    for (std::size_t i = 0; i < entries_.size(); i += 5) {
      const std::string& key = entries_[i].first;
      for (bool after : {false, true}) {
        ASSERT_NO_FATAL_FAILURE(ExpectSeek(cursor, key, after));
        if (i % 45 == 0) {
          for (std::size_t n = 0; n < key.size(); ++n) {
            ASSERT_NO_FATAL_FAILURE(ExpectSeek(cursor, key.substr(0, n), after));
          }
        }
        for (int delta : {-1, 1}) {
          std::string off = key;
          off.back() = static_cast<char>(static_cast<uint8_t>(off.back()) + delta);
          ASSERT_NO_FATAL_FAILURE(ExpectSeek(cursor, off, after));
        }
      }
      for (uint32_t recno : {entries_[i].second, entries_[i].second + 1}) {
        ASSERT_TRUE(cursor.SeekEntry(key, recno).ok());
        const auto want = std::lower_bound(entries_.begin(), entries_.end(), Entry(key, recno));
        ASSERT_EQ(cursor.valid(), want != entries_.end()) << "entry " << recno;
        if (want == entries_.end()) continue;
        EXPECT_EQ(cursor.key(), want->first) << "entry " << recno;
        EXPECT_EQ(cursor.recno(), want->second) << "entry " << recno;
      }
    }
    // Below and above every key.
    ASSERT_NO_FATAL_FAILURE(ExpectSeek(cursor, std::string(GetParam().key_len, '\0'), false));
    ASSERT_NO_FATAL_FAILURE(ExpectSeek(cursor, std::string(GetParam().key_len, '\xFF'), false));
  }

  testing::ScratchDir dir_;
  std::string path_ = dir_.File("seek.cdx");
  std::mt19937 rng_{7};
  std::vector<Entry> entries_;
  uint32_t next_recno_ = 1;
  std::unique_ptr<CdxFile> file_;
};

TEST_P(CdxSeekTest, SeeksFindWhatTheSortedEntriesSay) {
  ASSERT_NO_FATAL_FAILURE(Build(3000));
  ASSERT_NO_FATAL_FAILURE(CheckSeeks());
}

TEST_P(CdxSeekTest, SeeksStayRightThroughInsertsAndRemovals) {
  ASSERT_NO_FATAL_FAILURE(Build(2000));
  CdxTag* tag = file_->Tag(0);
  ASSERT_NO_FATAL_FAILURE(CheckSeeks());  // every page decoded and searched once before changing
  for (int round = 0; round < 3; ++round) {
    // Remove every 3rd entry (emptying and merging pages), then add as many new ones (splitting).
    std::vector<Entry> kept;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (i % 3 != static_cast<std::size_t>(round)) {
        kept.push_back(entries_[i]);
        continue;
      }
      bool removed = false;
      ASSERT_TRUE(tag->Remove(entries_[i].first, entries_[i].second, &removed).ok());
      ASSERT_TRUE(removed);
    }
    const std::size_t added = entries_.size() - kept.size();
    entries_ = std::move(kept);
    for (std::size_t i = 0; i < added; ++i) {
      const std::string key = MakeKey(GetParam(), rng_);
      ASSERT_TRUE(tag->Insert(key, next_recno_).ok());
      entries_.emplace_back(key, next_recno_++);
    }
    std::sort(entries_.begin(), entries_.end());
    ASSERT_NO_FATAL_FAILURE(CheckSeeks()) << "round " << round;
  }
}

TEST_P(CdxSeekTest, SeeksSeeChangesMadeThroughAnotherHandle) {
  ASSERT_NO_FATAL_FAILURE(Build(1500));
  file_.reset();
  auto mine = CdxFile::Open(path_, {.shared = true});
  auto theirs = CdxFile::Open(path_, {.shared = true});
  ASSERT_TRUE(mine.ok() && theirs.ok());
  file_ = std::move(mine.value());
  ASSERT_NO_FATAL_FAILURE(CheckSeeks());
  CdxTag* other = theirs.value()->Tag(0);
  for (std::size_t i = 0; i < entries_.size(); i += 2) {
    ASSERT_TRUE(other->Remove(entries_[i].first, entries_[i].second).ok());
  }
  std::vector<Entry> kept;
  for (std::size_t i = 1; i < entries_.size(); i += 2) kept.push_back(entries_[i]);
  entries_ = std::move(kept);
  for (int i = 0; i < 500; ++i) {
    const std::string key = MakeKey(GetParam(), rng_);
    ASSERT_TRUE(other->Insert(key, next_recno_).ok());
    entries_.emplace_back(key, next_recno_++);
  }
  std::sort(entries_.begin(), entries_.end());
  ASSERT_NO_FATAL_FAILURE(CheckSeeks());
}

INSTANTIATE_TEST_SUITE_P(Keys, CdxSeekTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

// A damaged free-page list that hands out a page the tree still uses: the split that would
// overwrite it stops with a damage report instead.
TEST(CdxFreeList, AFreeListPointingAtALivePageIsDamageNotACrash) {
  testing::ScratchDir dir;
  const std::string path = dir.File("t.cdx");
  uint32_t root = 0;
  {
    TagBuild build;
    build.def = {"TAG", "NAME", "", {KeyType::kCharacter, 10}, false, false};
    build.keys = KeyList(10);
    for (uint32_t r = 1; r <= 20; ++r) build.keys.Add("K" + std::string(8 - std::to_string(r).size(), '0') + std::to_string(r) + " ", r);
    std::vector<TagBuild> builds;
    builds.push_back(std::move(build));
    auto file = CdxFile::Create(path, std::move(builds));
    ASSERT_TRUE(file.ok()) << file.status().ToString();
    root = file.value()->Tag(0)->root();
  }
  testing::SetLe32(path, 4, root);  // the compound header's free-list head
  auto file = CdxFile::Open(path);
  ASSERT_TRUE(file.ok()) << file.status().ToString();
  CdxTag* tag = file.value()->Tag(0);
  CdxCursor c(tag);
  ASSERT_TRUE(c.First().ok());
  Status s;
  for (uint32_t r = 100; r < 2000 && s.ok(); ++r) {
    const std::string n = std::to_string(r);
    s = tag->Insert("N" + std::string(9 - n.size(), '0') + n, r);
  }
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.code(), StatusCode::kCorrupt) << s.ToString();
  EXPECT_NE(s.ToString().find("free-page list"), std::string::npos) << s.ToString();
}

}  // namespace
}  // namespace xb::db
