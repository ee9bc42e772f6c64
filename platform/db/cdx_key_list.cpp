#include "platform/db/cdx_key_list.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/db/cdx_internal.h"
#include "platform/os/coding.h"
#include "platform/os/file.h"
#include "platform/os/files.h"

namespace xb::db {

namespace {

// Entries a run file is read by at a time.
constexpr std::size_t kRunReadBytes = std::size_t{64} << 10;

// Entries are at least 5 bytes (a key byte and the record number) and at most 244. The helpers
// below move and compare them with a few word loads instead of calls to memcpy/memcmp: a sort
// moves each entry several times and entries are short.

struct Bytes16 {
  uint64_t a, b;
};

// Copies w bytes (sizeof(T) <= w <= 2 * sizeof(T)) as two words of type T that may overlap.
template <typename T>
inline void CopyEnds(uint8_t* to, const uint8_t* from, std::size_t w) {
  T head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + w - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + w - sizeof tail, &tail, sizeof tail);
}

// Copies an entry of w bytes; `to` and `from` are different entries.
inline void CopyEntry(uint8_t* to, const uint8_t* from, std::size_t w) {
  if (w <= 8) {
    CopyEnds<uint32_t>(to, from, w);
  } else if (w <= 16) {
    CopyEnds<uint64_t>(to, from, w);
  } else if (w <= 32) {
    CopyEnds<Bytes16>(to, from, w);
  } else {
    std::memcpy(to, from, w);
  }
}

// Compares bytes [depth, w) of two entries as unsigned bytes (<0, 0, >0), eight at a time.
inline int CompareFrom(const uint8_t* a, const uint8_t* b, std::size_t depth, std::size_t w) {
  std::size_t i = depth;
  for (; i + 8 <= w; i += 8) {
    const uint64_t x = os::DecodeBigEndian64(a + i), y = os::DecodeBigEndian64(b + i);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i == w) return 0;
  if (w >= 8) {
    // The last eight bytes: those before i are equal, so the first difference is at or past i.
    const uint64_t x = os::DecodeBigEndian64(a + w - 8), y = os::DecodeBigEndian64(b + w - 8);
    return x == y ? 0 : (x < y ? -1 : 1);
  }
  for (; i < w; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// The first byte from `depth` on at which n entries of w bytes differ (w when they are all
// equal), found eight bytes at a time in one pass per eight shared bytes. The entries share
// their bytes before `depth`.
std::size_t FirstDifference(const uint8_t* base, std::size_t n, std::size_t w, std::size_t depth) {
  while (depth < w) {
    // A window of eight bytes: from depth, or the entry's last eight (those before depth agree).
    std::size_t at = depth;
    if (at + 8 > w) {
      if (w < 8) break;
      at = w - 8;
    }
    const uint64_t first = os::DecodeFixed64(base + at);
    uint64_t diff = 0;
    for (std::size_t i = 1; i < n; ++i) diff |= os::DecodeFixed64(base + i * w + at) ^ first;
    // Little-endian loads: the byte at the lowest address is the lowest of the word.
    if (diff != 0) return at + static_cast<std::size_t>(__builtin_ctzll(diff)) / 8;
    depth = at + 8;
  }
  for (; depth < w; ++depth) {
    for (std::size_t i = 1; i < n; ++i) {
      if (base[i * w + depth] != base[depth]) return depth;
    }
  }
  return w;
}

// Whether n entries are already in order by their bytes from `depth` on.
bool InOrder(const uint8_t* base, std::size_t n, std::size_t w, std::size_t depth) {
  for (std::size_t i = 1; i < n; ++i) {
    if (CompareFrom(base + (i - 1) * w, base + i * w, depth, w) > 0) return false;
  }
  return true;
}

// Permutes n entries of w bytes at `base` into 256 buckets by their byte `depth` (count[b]
// entries have byte b), in place: each entry is carried round its cycle to its bucket's next
// slot. `tmp` holds two entries.
void Partition(uint8_t* base, std::size_t w, std::size_t depth, const std::size_t* count, uint8_t* tmp) {
  std::size_t next[256], end[256];
  std::size_t at = 0;
  for (int b = 0; b < 256; ++b) {
    next[b] = at;
    at += count[b];
    end[b] = at;
  }
  uint8_t* held = tmp;
  uint8_t* other = tmp + w;
  for (int b = 0; b < 256; ++b) {
    while (next[b] < end[b]) {
      uint8_t* slot = base + next[b] * w;
      int c = slot[depth];
      if (c == b) {
        ++next[b];
        continue;
      }
      CopyEntry(held, slot, w);
      while (c != b) {
        uint8_t* dest = base + next[c]++ * w;
        const int d = dest[depth];
        CopyEntry(other, dest, w);
        CopyEntry(dest, held, w);
        std::swap(held, other);
        c = d;
      }
      CopyEntry(slot, held, w);
      ++next[b];
    }
  }
}

// Finds the byte from `depth` on that first tells n entries apart and counts its values into
// `count`; returns it (w when the entries are all equal).
std::size_t Deciding(const uint8_t* base, std::size_t n, std::size_t w, std::size_t depth, std::size_t* count) {
  depth = FirstDifference(base, n, w, depth);
  if (depth >= w) return w;
  std::fill(count, count + 256, 0);
  for (std::size_t i = 0; i < n; ++i) ++count[base[i * w + depth]];
  return depth;
}

// Sorts a few entries (n small) by insertion. `tmp` holds one entry.
void InsertionSort(uint8_t* base, std::size_t n, std::size_t w, uint8_t* tmp) {
  for (std::size_t i = 1; i < n; ++i) {
    uint8_t* e = base + i * w;
    if (CompareFrom(e - w, e, 0, w) <= 0) continue;
    CopyEntry(tmp, e, w);
    std::size_t j = i;
    do {
      CopyEntry(base + j * w, base + (j - 1) * w, w);
      --j;
    } while (j > 0 && CompareFrom(base + (j - 1) * w, tmp, 0, w) > 0);
    CopyEntry(base + j * w, tmp, w);
  }
}

// Sorts entries by their ranks: each entry's eight bytes from the current depth as a big-endian
// number, with its place. The ranks are sorted by the bytes that vary among them (least
// significant first, each pass a stable scatter into a second array; bytes all share cost
// nothing), runs of equal ranks take the next eight bytes and are sorted again, short runs by
// insertion; then the entries are gathered into order once. Besides the entries it takes
// max(32, w + 4) bytes an entry while it runs.
struct Rank {
  uint64_t head;
  uint64_t at;
};

class RankSort {
 public:
  RankSort(uint8_t* base, std::size_t n, std::size_t w) : base_(base), n_(n), w_(w) {}

  // Bytes an entry of w bytes takes while it is sorted, besides the entry itself.
  static std::size_t RoomPerEntry(std::size_t w) { return std::max<std::size_t>(2 * sizeof(Rank), 4 + w); }

  // The entries share their bytes before `depth`.
  void Run(std::size_t depth) {
    // One block for the ranks and the scatter's second array; once the ranks are in order, it
    // holds their places (4 bytes each) and the entries gathered in that order. Not zeroed: every
    // byte is written before it is read.
    const std::size_t block_bytes = n_ * RoomPerEntry(w_);
    auto block = std::make_unique_for_overwrite<uint8_t[]>(block_bytes);
    auto* ranks = reinterpret_cast<Rank*>(block.get());
    for (std::size_t i = 0; i < n_; ++i) ranks[i] = {Head(i, depth), i};
    Sort(ranks, ranks + n_, n_, depth);
    // Each place goes to 4 bytes at 4 * i, never past the rank it is read from.
    auto* places = reinterpret_cast<uint32_t*>(block.get());
    for (std::size_t i = 0; i < n_; ++i) {
      const auto at = static_cast<uint32_t>(ranks[i].at);
      std::memcpy(places + i, &at, sizeof at);
    }
    // Gathered in order (the reads are independent of one another), then copied back.
    uint8_t* gathered = block.get() + 4 * n_;
    for (std::size_t i = 0; i < n_; ++i) CopyEntry(gathered + i * w_, base_ + std::size_t{places[i]} * w_, w_);
    std::memcpy(base_, gathered, n_ * w_);
  }

 private:
  uint64_t Head(uint64_t at, std::size_t depth) const {
    const uint8_t* e = base_ + at * w_;
    if (depth + 8 <= w_) return os::DecodeBigEndian64(e + depth);
    uint8_t bytes[8] = {};
    std::memcpy(bytes, e + depth, w_ - depth);
    return os::DecodeBigEndian64(bytes);
  }

  bool Less(const Rank& a, const Rank& b, std::size_t depth) const {
    if (a.head != b.head) return a.head < b.head;
    if (depth + 8 >= w_) return false;
    return CompareFrom(base_ + a.at * w_, base_ + b.at * w_, depth + 8, w_) < 0;
  }

  void Sort(Rank* r, Rank* t, std::size_t n, std::size_t depth) {
    for (;;) {
      if (n < 2) return;
      const uint64_t first = r[0].head;
      uint64_t diff = 0;
      for (std::size_t i = 1; i < n; ++i) diff |= r[i].head ^ first;
      if (diff == 0) {
        depth += 8;
        if (depth >= w_) return;
        for (std::size_t i = 0; i < n; ++i) r[i].head = Head(r[i].at, depth);
        continue;
      }
      if (n <= 32) {
        for (std::size_t i = 1; i < n; ++i) {
          if (!Less(r[i], r[i - 1], depth)) continue;
          const Rank held = r[i];
          std::size_t j = i;
          do {
            r[j] = r[j - 1];
            --j;
          } while (j > 0 && Less(held, r[j - 1], depth));
          r[j] = held;
        }
        return;
      }
      int shifts[8];
      int passes = 0;
      for (int shift = 0; shift < 64; shift += 8) {
        if ((diff >> shift) & 0xFF) shifts[passes++] = shift;
      }
      uint32_t count[8][256];
      for (int p = 0; p < passes; ++p) std::fill(count[p], count[p] + 256, 0);
      for (std::size_t i = 0; i < n; ++i) {
        const uint64_t h = r[i].head;
        for (int p = 0; p < passes; ++p) ++count[p][(h >> shifts[p]) & 0xFF];
      }
      Rank* from = r;
      Rank* to = t;
      for (int p = 0; p < passes; ++p) {
        uint32_t next[256];
        uint32_t at = 0;
        for (int b = 0; b < 256; ++b) {
          next[b] = at;
          at += count[p][b];
        }
        const int shift = shifts[p];
        for (std::size_t i = 0; i < n; ++i) to[next[(from[i].head >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
      }
      if (from != r) std::memcpy(r, from, n * sizeof(Rank));
      if (depth + 8 >= w_) return;
      for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && r[j].head == r[i].head) ++j;
        if (j - i > 1) {
          for (std::size_t k = i; k < j; ++k) r[k].head = Head(r[k].at, depth + 8);
          Sort(r + i, t + i, j - i, depth + 8);
        }
        i = j;
      }
      return;
    }
  }

  uint8_t* base_;
  std::size_t n_;
  std::size_t w_;
};

// Sorts n entries of w bytes that share their bytes before `depth`.
void SortRange(uint8_t* base, std::size_t n, std::size_t w, std::size_t depth, uint8_t* tmp) {
  if (n <= 24) {
    InsertionSort(base, n, w, tmp);
  } else if (!InOrder(base, n, w, depth)) {
    RankSort(base, n, w).Run(depth);
  }
}

// Sorts the entries; a large list's first deciding byte splits it (in place) into buckets that
// are sorted side by side on a few threads.
void SortAll(uint8_t* base, std::size_t n, std::size_t w) {
  constexpr std::size_t kWorthThreads = 200000;
  std::vector<uint8_t> tmp(2 * w);
  const unsigned threads = std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  if (n < kWorthThreads || threads < 2) {
    SortRange(base, n, w, 0, tmp.data());
    return;
  }
  if (InOrder(base, n, w, 0)) return;
  std::size_t count[256];
  const std::size_t depth = Deciding(base, n, w, 0, count);
  if (depth >= w) return;
  Partition(base, w, depth, count, tmp.data());
  struct Bucket {
    uint8_t* at;
    std::size_t n;
  };
  std::vector<Bucket> buckets;
  std::size_t from = 0;
  for (int b = 0; b < 256; ++b) {
    if (count[b] > 1) buckets.push_back({base + from * w, count[b]});
    from += count[b];
  }
  std::sort(buckets.begin(), buckets.end(), [](const Bucket& a, const Bucket& b) { return a.n > b.n; });
  std::atomic<std::size_t> next{0};
  std::exception_ptr failed;
  std::mutex failed_lock;
  auto work = [&] {
    std::vector<uint8_t> own(2 * w);
    try {
      for (std::size_t i; (i = next.fetch_add(1)) < buckets.size();) {
        SortRange(buckets[i].at, buckets[i].n, w, depth + 1, own.data());
      }
    } catch (...) {
      std::lock_guard<std::mutex> hold(failed_lock);
      if (!failed) failed = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  try {
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
  } catch (...) {
    // Fewer helpers than asked for: the calling thread does the rest.
  }
  work();
  for (std::thread& h : helpers) h.join();
  if (failed) std::rethrow_exception(failed);
}

// Drops entries whose key repeats the one before (the lowest record of a key comes first).
// Returns the entries kept.
std::size_t DropRepeats(uint8_t* base, std::size_t n, std::size_t w, std::size_t k) {
  std::size_t kept = n == 0 ? 0 : 1;
  for (std::size_t i = 1; i < n; ++i) {
    if (std::memcmp(base + (kept - 1) * w, base + i * w, k) == 0) continue;
    if (kept != i) std::memcpy(base + kept * w, base + i * w, w);
    ++kept;
  }
  return kept;
}

}  // namespace

// A sorted run written to a file beside the index; the file goes with the last list holding it.
struct KeyList::Run {
  std::unique_ptr<os::File> file;
  std::string path;
  std::size_t entries = 0;
  ~Run() {
    if (file) (void)file->Close();
    (void)os::EraseFile(path);
  }
};

void KeyList::Grow() {
  if (budget_ > 0 && used_ + width_ > budget_ && status_.ok()) {
    SpillRun();
    if (used_ + width_ <= capacity_) return;
  }
  std::size_t size = std::max({capacity_ * 2, used_ + width_, width_ * 1024});
  // Not past the budget, unless a run could not be written: then the entries stay in memory.
  if (budget_ > 0 && status_.ok()) size = std::min(size, std::max(budget_, used_ + width_));
  Reallocate(size);
}

void KeyList::Reallocate(std::size_t capacity) {
  auto bigger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
  if (used_ > 0) std::memcpy(bigger.get(), entries_.get(), used_);
  entries_ = std::move(bigger);
  capacity_ = capacity;
}

uint32_t KeyList::recno(std::size_t i) const { return os::DecodeBigEndian32(entries_.get() + i * width_ + key_len_); }

void KeyList::Reserve(std::size_t n) {
  std::size_t bytes = n * width_;
  if (budget_ > 0) bytes = std::min(bytes, budget_);
  if (bytes > capacity_) Reallocate(bytes);
}

void KeyList::SpillPast(std::size_t budget, std::string path) {
  // The budget holds the entries and the room RankSort takes besides them.
  const std::size_t per_entry = width_ + RankSort::RoomPerEntry(width_);
  budget_ = std::max(budget / per_entry, std::size_t{1024}) * width_;
  spill_beside_ = std::move(path);
}

void KeyList::SpillRun() {
  auto created = os::CreateFileBeside(spill_beside_);
  if (!created.ok()) {
    status_ = cdx_internal::FromOs(created.status(), spill_beside_);
    return;
  }
  auto run = std::make_shared<Run>();
  run->file = std::move(created.value().file);
  run->path = std::move(created.value().path);
  SortAll(entries_.get(), used_ / width_, width_);
  os::Status s = run->file->WriteAt(0, entries_.get(), used_);
  if (!s.ok()) {
    status_ = cdx_internal::FromOs(s, spill_beside_);
    return;
  }
  run->entries = used_ / width_;
  spilled_ += run->entries;
  runs_.push_back(std::move(run));
  used_ = 0;  // the buffer is reused for the next run
}

void KeyList::Sort(bool unique) {
  SortAll(entries_.get(), used_ / width_, width_);
  if (unique) used_ = DropRepeats(entries_.get(), used_ / width_, width_, static_cast<std::size_t>(key_len_)) * width_;
}

// ---------------------------------------------------------------------------------------------
// Reader: a merge of the sorted entries in memory and the runs.

struct KeyList::Reader::Source {
  const uint8_t* at = nullptr;  // the current entry; nullptr when the source is done
  const uint8_t* end = nullptr;
  Run* run = nullptr;  // nullptr: the entries in memory
  uint64_t offset = 0;  // of the next read in the run
  uint64_t left = 0;    // bytes of the run not read yet
  std::vector<uint8_t> buffer;
};

KeyList::Reader::Reader(const KeyList& list, bool unique) : list_(list), unique_(unique) {
  last_.resize(list.width_);
  if (list.used_ > 0) {
    Source s;
    s.at = list.entries_.get();
    s.end = s.at + list.used_;
    sources_.push_back(std::move(s));
  }
  for (const auto& run : list.runs_) {
    Source s;
    s.run = run.get();
    s.left = run->entries * list.width_;
    sources_.push_back(std::move(s));
    if (!Advance(sources_.back())) sources_.pop_back();
  }
}

KeyList::Reader::~Reader() = default;

// Reads the next block of a run; false when it is done or failed.
bool KeyList::Reader::Advance(Source& s) {
  if (s.run == nullptr || s.left == 0) return false;
  const std::size_t per_read = std::max<std::size_t>(1, kRunReadBytes / list_.width_) * list_.width_;
  const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(s.left, per_read));
  s.buffer.resize(n);
  auto r = s.run->file->ReadAt(s.offset, s.buffer.data(), n);
  if (!r.ok() || r.value() != n) {
    status_ = r.ok() ? Status::Corrupt(s.run->path, "sorted run cut short") : cdx_internal::FromOs(r.status(), s.run->path);
    return false;
  }
  s.offset += n;
  s.left -= n;
  s.at = s.buffer.data();
  s.end = s.at + n;
  return true;
}

bool KeyList::Reader::Next(const uint8_t** key, uint32_t* recno) {
  const std::size_t w = list_.width_;
  const auto k = static_cast<std::size_t>(list_.key_len_);
  for (;;) {
    if (!status_.ok()) return false;
    Source* best = nullptr;
    for (Source& s : sources_) {
      if (s.at == nullptr) continue;
      if (best == nullptr || std::memcmp(s.at, best->at, w) < 0) best = &s;
    }
    if (best == nullptr) return false;
    const uint8_t* entry = best->at;
    const bool repeat = unique_ && have_last_ && std::memcmp(last_.data(), entry, k) == 0;
    std::memcpy(last_.data(), entry, w);
    have_last_ = true;
    best->at += w;
    if (best->at == best->end) {
      best->at = nullptr;
      if (best->run != nullptr) Advance(*best);
    }
    if (repeat) continue;
    *key = last_.data();
    *recno = os::DecodeBigEndian32(last_.data() + k);
    return true;
  }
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
