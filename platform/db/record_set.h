// RecordSet: a set of record numbers kept as a bitmap, for the records a count leaves out (the
// deleted records of a table, dbf_table.h). Its version changes with every change of the set and
// is never shared by two sets, so a count cached over a set knows when it has gone stale.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace xb::db {

class RecordSet {
 public:
  RecordSet() : version_(NextVersion()) {}

  // Records 1..limit() may be members; every number above it is absent.
  uint32_t limit() const { return limit_; }
  // The number of members.
  uint32_t size() const { return size_; }
  uint64_t version() const { return version_; }

  bool Contains(uint32_t recno) const {
    if (recno < 1 || recno > limit_) return false;
    const uint32_t i = recno - 1;
    return ((words_[i >> 6] >> (i & 63)) & 1) != 0;
  }
  // REQUIRES: 1 <= recno <= limit().
  void Set(uint32_t recno, bool member) {
    const uint32_t i = recno - 1;
    uint64_t& word = words_[i >> 6];
    const uint64_t bit = uint64_t{1} << (i & 63);
    if (((word & bit) != 0) == member) return;
    word ^= bit;
    size_ += member ? 1 : -1;
    version_ = NextVersion();
  }
  // Makes 1..limit the range: new numbers come absent, members above `limit` go.
  void Resize(uint32_t limit) {
    if (limit < limit_) {
      for (uint32_t r = limit + 1; r <= limit_; ++r) Set(r, false);
    }
    words_.resize((static_cast<std::size_t>(limit) + 63) / 64, 0);
    limit_ = limit;
    version_ = NextVersion();
  }
  // The number of members below `recno`.
  uint32_t CountBelow(uint32_t recno) const {
    if (recno <= 1) return 0;
    const uint32_t bits = std::min(recno - 1, limit_);
    uint32_t n = 0;
    const uint32_t whole = bits >> 6;
    for (uint32_t w = 0; w < whole; ++w) n += static_cast<uint32_t>(std::popcount(words_[w]));
    if (bits & 63) n += static_cast<uint32_t>(std::popcount(words_[whole] & ((uint64_t{1} << (bits & 63)) - 1)));
    return n;
  }
  // The `n`-th record of 1..limit() that is not a member (n >= 1); 0 when there are fewer.
  uint32_t NthAbsent(uint32_t n) const {
    if (n == 0 || n > limit_ - size_) return 0;
    uint32_t left = n;
    for (std::size_t w = 0; w < words_.size(); ++w) {
      uint64_t absent = ~words_[w];
      const uint32_t in_word = static_cast<uint32_t>(std::popcount(absent));
      if (left > in_word) {
        left -= in_word;
        continue;
      }
      while (--left > 0) absent &= absent - 1;  // drop the lowest absent bits before the one
      return static_cast<uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(absent)) + 1);
    }
    return 0;
  }

 private:
  static uint64_t NextVersion() {
    static uint64_t next = 0;
    return ++next;
  }

  std::vector<uint64_t> words_;
  uint32_t limit_ = 0;
  uint32_t size_ = 0;
  uint64_t version_;
};

}  // namespace xb::db
