// The keys of a bulk build: sorted in the order of the index (key bytes, then record number), the
// repeats of a UNIQUE tag dropped, and the same whether the list stayed in memory or went to disk
// in sorted runs past its budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/cdx_key_list.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

Entries ReadAllOf(const KeyList& list, bool unique) {
  Entries out;
  KeyList::Reader reader(list, unique);
  const uint8_t* key = nullptr;
  uint32_t recno = 0;
  while (reader.Next(&key, &recno)) {
    out.emplace_back(std::string(reinterpret_cast<const char*>(key), static_cast<std::size_t>(list.key_len())), recno);
  }
  EXPECT_TRUE(reader.status().ok()) << reader.status().ToString();
  return out;
}

// What the list must give: every entry by key then record, and for UNIQUE the lowest record of
// each key.
Entries Expected(Entries all, bool unique) {
  std::sort(all.begin(), all.end());
  if (unique) {
    all.erase(std::unique(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
              all.end());
  }
  return all;
}

TEST(KeyList, SortsInIndexOrderInMemoryAndThroughRunsOnDisk) {
  ScratchDir dir;
  enum Order {
    kRecordOrder,  // random keys added by record number
    kShuffled,
    kKeysInOrder,  // already sorted
    kNearlyInOrder,  // sorted, then one entry in fifty moved a little
    kReversed,
  };
  struct Case {
    const char* name;
    int key_len;
    int alphabet;  // distinct bytes per key position: few give long shared leads and repeats
    Order order;
    bool unique;
    bool spill;
    uint32_t count = 20000;
  };
  const Case cases[] = {
      {"short keys, record order", 3, 4, kRecordOrder, false, false},
      {"short keys, shuffled, unique", 3, 4, kShuffled, true, false},
      {"long keys with long leads", 40, 2, kShuffled, false, false},
      {"runs on disk", 12, 3, kShuffled, false, true},
      {"runs on disk, unique", 12, 3, kShuffled, true, true},
      {"runs on disk, record order, unique", 2, 16, kRecordOrder, true, true},
      {"one-byte keys: ties broken by record alone", 1, 1, kShuffled, false, false},
      {"one-byte keys, unique", 1, 3, kReversed, true, false},
      {"keys already in order", 20, 3, kKeysInOrder, false, false},
      {"keys already in order, unique", 9, 2, kKeysInOrder, true, false},
      {"keys nearly in order", 20, 4, kNearlyInOrder, false, false},
      {"keys nearly in order, runs on disk", 13, 4, kNearlyInOrder, false, true},
      {"keys in reverse order", 17, 3, kReversed, false, false},
      {"keys of 29 bytes", 29, 2, kShuffled, false, false},
      {"keys of 61 bytes", 61, 2, kNearlyInOrder, true, false},
      {"keys of 240 bytes", 240, 2, kShuffled, false, false, 3000},
      {"enough keys to be sorted on threads", 10, 5, kShuffled, false, false, 250000},
      {"enough keys for threads, nearly in order", 10, 5, kNearlyInOrder, true, false, 250000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(7);
    Entries all;
    for (uint32_t r = 1; r <= c.count; ++r) {
      std::string key;
      for (int i = 0; i < c.key_len; ++i) key += static_cast<char>('a' + rng() % c.alphabet);
      all.emplace_back(key, r);
    }
    switch (c.order) {
      case kRecordOrder: break;
      case kShuffled: std::shuffle(all.begin(), all.end(), rng); break;
      case kKeysInOrder: all = Expected(all, false); break;
      case kNearlyInOrder:
        all = Expected(all, false);
        for (std::size_t i = 0; i + 5 < all.size(); i += 50) std::swap(all[i], all[i + 1 + rng() % 4]);
        break;
      case kReversed:
        all = Expected(all, false);
        std::reverse(all.begin(), all.end());
        break;
    }
    KeyList list(c.key_len);
    if (c.spill) list.SpillPast(0, dir.File("t.cdx"));  // the smallest budget: many runs
    for (const auto& [key, recno] : all) list.Add(key, recno);
    list.Sort(c.unique);
    EXPECT_EQ(list.spilled(), c.spill);
    EXPECT_EQ(ReadAllOf(list, c.unique), Expected(all, c.unique));
    if (!c.spill) {
      const Entries expected = Expected(all, c.unique);
      ASSERT_EQ(list.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); i += 997) {
        EXPECT_EQ(std::string(list.key(i)), expected[i].first);
        EXPECT_EQ(list.recno(i), expected[i].second);
      }
    }
  }
  // The runs go with the list.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 0);
}

}  // namespace
}  // namespace xb::db::testing
