#include "platform/db/cdx_key_list.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>

namespace xb::db {

void KeyList::Add(std::string_view key, uint32_t recno) {
  bytes_.insert(bytes_.end(), key.begin(), key.end());
  recnos_.push_back(recno);
}

void KeyList::Reserve(std::size_t n) {
  bytes_.reserve(n * static_cast<std::size_t>(key_len_));
  recnos_.reserve(n);
}

void KeyList::Sort(bool unique) {
  const std::size_t n = recnos_.size();
  const auto k = static_cast<std::size_t>(key_len_);
  const uint8_t* base = bytes_.data();
  // Sorting (first 24 key bytes as three numbers, position, record) items keeps nearly every
  // comparison inside one small array; only keys that share their first 24 bytes look at the rest.
  struct Item {
    uint64_t word[3];
    uint32_t index;
    uint32_t recno;
  };
  auto word = [&](const uint8_t* key, std::size_t from) {
    uint64_t h = 0;
    for (std::size_t b = from; b < from + 8; ++b) h = (h << 8) | (b < k ? key[b] : 0);
    return h;
  };
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* key = base + i * k;
    items[i] = {{word(key, 0), word(key, 8), word(key, 16)}, static_cast<uint32_t>(i), recnos_[i]};
  }
  auto less = [&](const Item& a, const Item& b) {
    if (a.word[0] != b.word[0]) return a.word[0] < b.word[0];
    if (a.word[1] != b.word[1]) return a.word[1] < b.word[1];
    if (a.word[2] != b.word[2]) return a.word[2] < b.word[2];
    if (k > 24) {
      const int c = std::memcmp(base + a.index * k + 24, base + b.index * k + 24, k - 24);
      if (c != 0) return c < 0;
    }
    return a.recno < b.recno;
  };
  // Keys added in record order (as every rebuild adds them) are sorted by radix passes of 16 bits
  // over their first 24 bytes, least significant first; the passes are stable, so equal keys keep
  // their record order, and a pass in which every item has the same digit is left out (keys often
  // share whole stretches of bytes). What the 24 bytes leave equal, and keys added in any other
  // order, are sorted by comparison.
  bool in_record_order = true;
  for (std::size_t i = 1; i < n && in_record_order; ++i) in_record_order = recnos_[i - 1] < recnos_[i];
  if (in_record_order && n > 1) {
    std::vector<Item> spare(n);
    std::vector<uint32_t> count(1 << 16);
    for (int w = 2; w >= 0; --w) {
      for (int shift = 0; shift < 64; shift += 16) {
        auto digit = [&](const Item& item) { return static_cast<uint32_t>(item.word[w] >> shift) & 0xFFFF; };
        std::fill(count.begin(), count.end(), 0);
        for (const Item& item : items) ++count[digit(item)];
        if (count[digit(items[0])] == n) continue;
        uint32_t at = 0;
        for (uint32_t& c : count) {
          const uint32_t here = c;
          c = at;
          at += here;
        }
        for (const Item& item : items) spare[count[digit(item)]++] = item;
        items.swap(spare);
      }
    }
    if (k > 24) {
      auto same_prefix = [](const Item& a, const Item& b) {
        return a.word[0] == b.word[0] && a.word[1] == b.word[1] && a.word[2] == b.word[2];
      };
      for (std::size_t run = 0; run < n;) {
        std::size_t end = run + 1;
        while (end < n && same_prefix(items[end], items[run])) ++end;
        if (end - run > 1) {
          std::sort(items.begin() + static_cast<std::ptrdiff_t>(run), items.begin() + static_cast<std::ptrdiff_t>(end), less);
        }
        run = end;
      }
    }
  } else {
    std::sort(items.begin(), items.end(), less);
  }
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> recnos;
  bytes.resize(bytes_.size());
  recnos.reserve(n);
  uint8_t* out = bytes.data();
  const uint8_t* last = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* key = base + items[i].index * k;
    if (unique && last != nullptr && std::memcmp(last, key, k) == 0) continue;
    std::memcpy(out, key, k);
    last = out;
    out += k;
    recnos.push_back(items[i].recno);
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  bytes_ = std::move(bytes);
  recnos_ = std::move(recnos);
}

// Sorts the key lists of the tags that are not sorted yet. Large ones are sorted side by side,
// each on a thread of its own: a list is its own data and sorting it touches nothing else.
void SortKeyLists(std::vector<TagBuild>& tags) {
  constexpr std::size_t kWorthAThread = 20000;
  std::vector<TagBuild*> large;
  for (TagBuild& t : tags) {
    if (t.keys_sorted) continue;
    if (t.keys.size() >= kWorthAThread) {
      large.push_back(&t);
    } else {
      t.keys.Sort(t.def.unique);
      t.keys_sorted = true;
    }
  }
  if (large.size() < 2) {
    for (TagBuild* t : large) t->keys.Sort(t->def.unique);
  } else {
    std::vector<std::exception_ptr> failed(large.size());
    std::vector<std::thread> sorters;
    for (std::size_t i = 1; i < large.size(); ++i) {
      sorters.emplace_back([t = large[i], &failure = failed[i]] {
        try {
          t->keys.Sort(t->def.unique);
        } catch (...) {
          failure = std::current_exception();
        }
      });
    }
    try {
      large[0]->keys.Sort(large[0]->def.unique);
    } catch (...) {
      failed[0] = std::current_exception();
    }
    for (std::thread& sorter : sorters) sorter.join();
    for (const std::exception_ptr& failure : failed) {
      if (failure) std::rethrow_exception(failure);
    }
  }
  for (TagBuild* t : large) t->keys_sorted = true;
}

}  // namespace xb::db
