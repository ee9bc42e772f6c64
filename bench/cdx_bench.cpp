// Compound index figures. On 1,000,000 keys held in memory: building a tag (sort + bottom-up pages
// + atomic write) against std::sort of the same keys, 1,000,000 random seeks, and a walk of the
// whole order, for a 20-character key and for the key of "STR( n, 10 ) + DTOS( d )". Then INDEX ON
// over a table of 1,000,000 records on disk (open, read every record, compute the key, sort, write
// the pages, replace the file) for a character, a numeric, a date and a compound key, and REINDEX
// of the four tags together, each beside std::sort of the same keys in memory, with user and
// system time, page faults and peak memory. Last, REINDEX of a due-date table shaped like the
// update's (100,000 records of 184 bytes, dates rising in record order, tags "DTOS(FECHA)+COD",
// "COD+DTOS(FECHA)" and "DOCUMENTO"), fastest of five, beside std::sort of the three tags' keys.
// `cdx-bench keys` runs the first part only, `cdx-bench table` the second, `cdx-bench due` the
// third.
// Exits 1 when a build takes longer than its sort (REINDEX: than the four sorts together) or the
// seeks (their second pass) take longer than std::lower_bound of the same probes over the sorted
// keys in memory, measured beside them.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/cdx_keys.h"
#include "platform/db/dbf_table.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string RandomName(std::mt19937& rng) {
  static const char* syllables[] = {"an", "be", "ca", "do", "el", "fu", "ga", "hi", "la", "mo", "ne", "ru"};
  std::string s;
  const int n = 2 + static_cast<int>(rng() % 5);
  for (int i = 0; i < n; ++i) s += syllables[rng() % 12];
  s += ' ';
  s += std::to_string(rng() % 1000);
  return xb::db::EncodeCharacter(s, 20);
}

std::string StrDtos(std::mt19937& rng) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10d%04d%02d%02d", static_cast<int>(rng() % 2000000) - 1000000,
                1990 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 12),
                1 + static_cast<int>(rng() % 28));
  return buf;
}

bool Run(const char* label, int key_len, std::string (*make)(std::mt19937&), const std::string& folder) {
  using namespace xb::db;
  constexpr uint32_t kRecords = 1000000;
  std::mt19937 rng(11);
  std::vector<std::string> keys;
  keys.reserve(kRecords);
  for (uint32_t i = 0; i < kRecords; ++i) keys.push_back(make(rng));

  std::vector<std::string> sorted = keys;
  auto t = Clock::now();
  std::sort(sorted.begin(), sorted.end());
  const double sort_seconds = Since(t);

  TagBuild build;
  build.def = {"TAG", label, "", {KeyType::kCharacter, key_len}, false, false};
  build.keys = KeyList(key_len);
  build.keys.Reserve(kRecords);
  for (uint32_t i = 0; i < kRecords; ++i) build.keys.Add(keys[i], i + 1);
  std::vector<TagBuild> builds;
  builds.push_back(std::move(build));
  const std::string path = folder + "/bench.cdx";
  t = Clock::now();
  auto file = CdxFile::Create(path, std::move(builds));
  const double build_seconds = Since(t);
  if (!file.ok()) {
    std::fprintf(stderr, "%s: %s\n", label, file.status().ToString().c_str());
    return false;
  }
  CdxTag* tag = file.value()->Tag(0);

  // The keys to seek, one after another in one buffer.
  std::string probes;
  probes.reserve(static_cast<std::size_t>(kRecords) * key_len);
  for (uint32_t i = 0; i < kRecords; ++i) probes += keys[rng() % kRecords];
  CdxCursor c(tag);
  uint64_t found = 0;
  double seek_seconds[2] = {0, 0};
  // The first pass also reads and decodes every page it reaches; the second finds them decoded.
  for (double& seconds : seek_seconds) {
    found = 0;
    t = Clock::now();
    for (std::size_t at = 0; at < probes.size(); at += static_cast<std::size_t>(key_len)) {
      const std::string_view p(probes.data() + at, static_cast<std::size_t>(key_len));
      if (c.SeekPrefix(p).ok() && c.valid() && c.key() == p) ++found;
    }
    seconds = Since(t);
  }

  // For reference: the same probes with std::lower_bound over the sorted keys in memory.
  uint64_t in_memory_found = 0;
  t = Clock::now();
  for (std::size_t at = 0; at < probes.size(); at += static_cast<std::size_t>(key_len)) {
    const std::string_view p(probes.data() + at, static_cast<std::size_t>(key_len));
    auto it = std::lower_bound(sorted.begin(), sorted.end(), p,
                               [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
    if (it != sorted.end() && *it == p) ++in_memory_found;
  }
  const double lower_bound_seconds = Since(t);

  uint64_t walked = 0;
  t = Clock::now();
  for (xb::db::Status s = c.First(); s.ok() && c.valid(); s = c.Next()) ++walked;
  const double walk_seconds = Since(t);

  std::printf("%-26s std::sort %.3f s | build %.3f s | %u seeks %.3f s first, %.3f s again (%llu found)"
              " | walk %llu keys %.3f s\n",
              label, sort_seconds, build_seconds, kRecords, seek_seconds[0], seek_seconds[1],
              static_cast<unsigned long long>(found), static_cast<unsigned long long>(walked), walk_seconds);
  std::printf("%-26s (std::lower_bound over the sorted keys in memory: %.3f s)\n", "", lower_bound_seconds);
  bool ok = true;
  if (build_seconds > sort_seconds) {
    std::printf("  FAIL: building took longer than std::sort of the keys\n");
    ok = false;
  }
  if (seek_seconds[1] > lower_bound_seconds) {
    std::printf("  FAIL: 1,000,000 seeks took longer than std::lower_bound over the keys in memory\n");
    ok = false;
  }
  if (found != kRecords || walked != kRecords) {
    std::printf("  FAIL: keys lost\n");
    ok = false;
  }
  unlink(path.c_str());
  return ok;
}

// ---- INDEX ON over a table on disk ----

// What the process spent between two points: wall, user and system time, page faults, and the
// highest resident memory seen meanwhile above what was resident at the start (sampled every
// millisecond on a thread of its own).
long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Figures {
  double wall = 0, user = 0, sys = 0;
  long faults = 0, peak_mb = 0;
};

double Seconds(const timeval& a, const timeval& b) {
  return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_usec - a.tv_usec) / 1e6;
}

template <typename Fn>
Figures Measure(Fn&& fn) {
  const long start_kb = ResidentKb();
  std::atomic<bool> done{false};
  std::atomic<long> peak_kb{start_kb};
  std::thread sampler([&] {
    while (!done.load()) {
      const long kb = ResidentKb();
      if (kb > peak_kb.load()) peak_kb.store(kb);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  rusage a{}, b{};
  getrusage(RUSAGE_SELF, &a);
  const auto wall = Clock::now();
  fn();
  Figures f;
  f.wall = Since(wall);
  getrusage(RUSAGE_SELF, &b);
  done.store(true);
  sampler.join();
  f.user = Seconds(a.ru_utime, b.ru_utime);
  f.sys = Seconds(a.ru_stime, b.ru_stime);
  f.faults = (b.ru_minflt - a.ru_minflt) + (b.ru_majflt - a.ru_majflt);
  f.peak_mb = std::max(0L, peak_kb.load() - start_kb) / 1024;
  return f;
}

void PrintFigures(const char* what, const Figures& f) {
  std::printf("    %-13s %6.3f s  (user %.3f s, system %.3f s, %7ld page faults, peak +%4ld MB)\n", what, f.wall,
              f.user, f.sys, f.faults, f.peak_mb);
}

// The keys a tag holds, put back in record order, as std::string: what std::sort gets.
std::vector<std::string> KeysInRecordOrder(xb::db::CdxTag* tag, uint32_t records) {
  xb::db::KeyList held(tag->key_len());
  std::vector<std::string> keys(records);
  if (!tag->ReadAll(&held).ok()) return {};
  for (std::size_t i = 0; i < held.size(); ++i) keys[held.recno(i) - 1] = std::string(held.key(i));
  return keys;
}

Figures SortKeys(std::vector<std::string> keys) {
  return Measure([&] { std::sort(keys.begin(), keys.end()); });
}

// Writes a table of `records` records with `fields`, each filled by fill(table, i, record) from
// a blank record and appended in blocks of about 1 MiB.
template <typename Fill>
bool WriteRecords(const std::string& path, const std::vector<xb::db::FieldSpec>& fields, uint32_t records,
                  Fill&& fill) {
  auto table = xb::db::DbfTable::Create(path, fields);
  if (!table.ok()) return false;
  std::string record, block;
  for (uint32_t i = 0; i < records; ++i) {
    record = table.value()->BlankRecord();
    fill(*table.value(), i, record);
    block += record;
    if (block.size() >= (1u << 20)) {
      if (!table.value()->AppendMany(block).ok()) return false;
      block.clear();
    }
  }
  if (!block.empty() && !table.value()->AppendMany(block).ok()) return false;
  return table.value()->Close().ok();
}

// A table of `records` records: N N(10), D D, NAME C(20).
bool WriteTable(const std::string& path, uint32_t records) {
  using namespace xb;
  using namespace xb::db;
  std::mt19937 rng(5);
  return WriteRecords(path, {{"N", 'N', 10, 0}, {"D", 'D', 8, 0}, {"NAME", 'C', 20, 0}}, records,
                      [&](DbfTable& table, uint32_t, std::string& record) {
                        (void)table.SetValue(0, Value::Int(static_cast<int>(rng() % 2000000) - 1000000), record);
                        (void)table.SetValue(1, Value::FromDate(Date::FromYmd(1990 + static_cast<int>(rng() % 40),
                                                                              1 + static_cast<int>(rng() % 12),
                                                                              1 + static_cast<int>(rng() % 28))),
                                             record);
                        (void)table.SetValue(2, Value::Text(RandomName(rng)), record);
                      });
}

struct KeyKind {
  const char* label;
  const char* tag;
  const char* expr;
};
constexpr KeyKind kKinds[] = {
    {"character NAME", "NAME", "NAME"},
    {"numeric N", "N", "N"},
    {"date D", "D", "D"},
    {"STR( N, 10 ) + DTOS( D )", "ND", "STR( N, 10 ) + DTOS( D )"},
};

// Opens the table at `path`, when it was `written`, in a new work area (the program set up on the
// first call).
xb::db::WorkArea* OpenWritten(const std::string& path, bool written) {
  using namespace xb;
  using namespace xb::db;
  if (!written) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return nullptr;
  }
  static bool set_up = false;
  if (!set_up) {
    set_up = true;
    SetUpProgramOrExit("cdx-bench", {RuntimeModule(), expr::ExpressionModule(), TableEngineModule()});
  }
  UseOptions options;
  options.new_area = true;
  return Areas().Use(path, options) ? Areas().Current() : nullptr;
}

// Checks every tag of `area` against its records, closes the tables and removes the table at
// `path` with its structural index. False when a tag is wrong.
bool CheckAndClose(xb::db::WorkArea& area, const std::string& path) {
  const std::vector<std::string> problems = xb::db::CheckIndexes(area);
  if (!problems.empty()) std::printf("  FAIL: %s\n", problems.front().c_str());
  xb::db::Areas().CloseAll();
  unlink(path.c_str());
  unlink((path.substr(0, path.size() - 4) + ".cdx").c_str());
  return problems.empty();
}

// INDEX ON for each kind of key into an index file of its own, then REINDEX of the structural
// index holding the four tags; each beside std::sort of the same keys in memory.
bool RunTable(const std::string& folder) {
  using namespace xb;
  using namespace xb::db;
  constexpr uint32_t kRecords = 1000000;
  const std::string path = folder + "/big.dbf";
  WorkArea* opened = OpenWritten(path, WriteTable(path, kRecords));
  if (opened == nullptr) return false;
  WorkArea& area = *opened;
  std::printf("INDEX ON over a table of %u records on disk (%s), then std::sort of the same keys in memory:\n",
              kRecords, folder.c_str());
  bool ok = true;
  double sorts = 0;
  for (const KeyKind& kind : kKinds) {
    const std::string bag = folder + "/" + kind.tag + ".cdx";
    Status s;
    const Figures build = Measure([&] { s = IndexOn(area, {kind.tag, kind.expr, "", false, false, bag}); });
    if (!s.ok()) {
      std::fprintf(stderr, "INDEX ON %s: %s\n", kind.expr, s.ToString().c_str());
      return false;
    }
    CdxOrder* order = ControllingCdxOrder(area);
    std::vector<std::string> keys = order ? KeysInRecordOrder(order->tag(), kRecords) : std::vector<std::string>();
    if (keys.size() != kRecords) return false;
    const Figures sort = SortKeys(std::move(keys));
    sorts += sort.wall;
    std::printf("  %s (key of %d bytes)\n", kind.label, order->tag()->key_len());
    PrintFigures("INDEX ON", build);
    PrintFigures("std::sort", sort);
    std::printf("    INDEX ON / std::sort = %.2f\n", build.wall / sort.wall);
    if (build.wall > sort.wall) {
      std::printf("  FAIL: INDEX ON took longer than std::sort of its keys\n");
      ok = false;
    }
    (void)ClearIndexBags(area);
  }
  // The four tags in the structural index, rebuilt together.
  for (const KeyKind& kind : kKinds) {
    Status s = IndexOn(area, {kind.tag, kind.expr, "", false, false, ""});
    if (!s.ok()) return false;
  }
  Status s;
  const Figures reindex = Measure([&] { s = Reindex(area); });
  if (!s.ok()) {
    std::fprintf(stderr, "REINDEX: %s\n", s.ToString().c_str());
    return false;
  }
  std::printf("  REINDEX of the four tags\n");
  PrintFigures("REINDEX", reindex);
  std::printf("    %-13s %6.3f s\n", "4 x std::sort", sorts);
  std::printf("    REINDEX / the four sorts = %.2f\n", reindex.wall / sorts);
  if (reindex.wall > sorts) {
    std::printf("  FAIL: REINDEX took longer than the four sorts together\n");
    ok = false;
  }
  ok = CheckAndClose(area, path) && ok;
  for (const KeyKind& kind : kKinds) unlink((folder + "/" + kind.tag + ".cdx").c_str());
  return ok;
}

// ---- REINDEX of a due-date table ----

// A due-date table of `records` records of 184 bytes: FECHA D, COD C(12), DOCUMENTO C(10) and
// REST C(153). The dates rise with the record number (a few records a day, one in twenty a few
// days early or late), codes come from a few hundred accounts, documents are mostly numbered in
// order; a few dates are blank.
bool WriteDueTable(const std::string& path, uint32_t records) {
  using namespace xb;
  using namespace xb::db;
  std::mt19937 rng(7);
  const int64_t first_day = Date::FromYmd(2011, 1, 1).julian();
  return WriteRecords(
      path, {{"FECHA", 'D', 8, 0}, {"COD", 'C', 12, 0}, {"DOCUMENTO", 'C', 10, 0}, {"REST", 'C', 153, 0}}, records,
      [&](DbfTable& table, uint32_t i, std::string& record) {
        int64_t day = first_day + i / 40;
        if (rng() % 20 == 0) day += static_cast<int>(rng() % 7) - 3;
        const Date date = rng() % 500 == 0 ? Date() : Date::FromJulian(day);
        (void)table.SetValue(0, Value::FromDate(date), record);
        char text[32];
        std::snprintf(text, sizeof text, "%s%09u", rng() % 2 ? "430" : "400", static_cast<unsigned>(rng() % 300));
        (void)table.SetValue(1, Value::Text(text), record);
        std::snprintf(text, sizeof text, "%s-%05u", rng() % 3 ? "A" : "B", static_cast<unsigned>(i / 2 + rng() % 3));
        (void)table.SetValue(2, Value::Text(text), record);
        (void)table.SetValue(3, Value::Text("Vencimiento de la factura"), record);
      });
}

bool RunDue(const std::string& folder) {
  using namespace xb;
  using namespace xb::db;
  constexpr uint32_t kRecords = 100000;
  constexpr int kRounds = 5;
  const std::string path = folder + "/venci.dbf";
  WorkArea* opened = OpenWritten(path, WriteDueTable(path, kRecords));
  if (opened == nullptr) return false;
  WorkArea& area = *opened;
  const KeyKind tags[] = {
      {"", "FECHA", "DTOS(FECHA)+COD"}, {"", "COD", "COD+DTOS(FECHA)"}, {"", "DOCUMENTO", "DOCUMENTO"}};
  for (const KeyKind& t : tags) {
    Status s = IndexOn(area, {t.tag, t.expr, "", false, false, ""});
    if (!s.ok()) {
      std::fprintf(stderr, "INDEX ON %s: %s\n", t.expr, s.ToString().c_str());
      return false;
    }
  }
  Figures best;
  for (int round = 0; round < kRounds; ++round) {
    Status s;
    const Figures f = Measure([&] { s = Reindex(area); });
    if (!s.ok()) {
      std::fprintf(stderr, "REINDEX: %s\n", s.ToString().c_str());
      return false;
    }
    if (round == 0 || f.wall < best.wall) best = f;
  }
  double sorts = kRounds > 0 ? 1e9 : 0;
  for (int round = 0; round < kRounds; ++round) {
    double these = 0;
    for (const KeyKind& t : tags) {
      CdxOrder* order = nullptr;
      for (int i = 0; i < area.OrderCount() && order == nullptr; ++i) {
        auto* o = dynamic_cast<CdxOrder*>(area.OrderAt(i + 1));
        if (o != nullptr && o->tag()->name() == t.tag) order = o;
      }
      std::vector<std::string> keys = order ? KeysInRecordOrder(order->tag(), kRecords) : std::vector<std::string>();
      if (keys.size() != kRecords) return false;
      these += SortKeys(std::move(keys)).wall;
    }
    sorts = std::min(sorts, these);
  }
  std::printf("REINDEX of a due-date table (%u records of 184 bytes; tags DTOS(FECHA)+COD, COD+DTOS(FECHA),"
              " DOCUMENTO), fastest of %d:\n", kRecords, kRounds);
  PrintFigures("REINDEX", best);
  std::printf("    %-13s %6.3f s\n", "3 x std::sort", sorts);
  std::printf("    REINDEX / the three sorts = %.2f\n", best.wall / sorts);
  return CheckAndClose(area, path);
}

}  // namespace

// With the argument "keys" only the figures of keys held in memory are run, with "table" only
// those of the table on disk.
int main(int argc, char** argv) {
  const std::string part = argc > 1 ? argv[1] : "";
  // On tmpfs when there is one: the figures are of the engine, not of the disk.
  char shm[] = "/dev/shm/cdx_benchXXXXXX";
  char tmp[] = "/tmp/cdx_benchXXXXXX";
  const char* folder = mkdtemp(shm);
  if (folder == nullptr) folder = mkdtemp(tmp);
  if (folder == nullptr) return 1;
  bool ok = true;
  if (part.empty() || part == "keys") {
    ok = Run("20-character key", 20, RandomName, folder) && ok;
    ok = Run("STR( n, 10 ) + DTOS( d )", 18, StrDtos, folder) && ok;
  }
  if (part.empty() || part == "table") ok = RunTable(folder) && ok;
  if (part.empty() || part == "due") ok = RunDue(folder) && ok;
  rmdir(folder);
  return ok ? 0 : 1;
}
