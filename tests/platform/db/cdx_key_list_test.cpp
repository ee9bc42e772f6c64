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
  struct Case {
    const char* name;
    int key_len;
    int alphabet;  // distinct bytes per key position: few give long shared leads and repeats
    bool shuffled;
    bool unique;
    bool spill;
  };
  const Case cases[] = {
      {"short keys, record order", 3, 4, false, false, false},
      {"short keys, shuffled, unique", 3, 4, true, true, false},
      {"long keys with long leads", 40, 2, true, false, false},
      {"runs on disk", 12, 3, true, false, true},
      {"runs on disk, unique", 12, 3, true, true, true},
      {"runs on disk, record order, unique", 2, 16, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(7);
    Entries all;
    for (uint32_t r = 1; r <= 20000; ++r) {
      std::string key;
      for (int i = 0; i < c.key_len; ++i) key += static_cast<char>('a' + rng() % c.alphabet);
      all.emplace_back(key, r);
    }
    if (c.shuffled) std::shuffle(all.begin(), all.end(), rng);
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
