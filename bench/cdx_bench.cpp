// Compound index figures on 1,000,000 keys: building a tag (sort + bottom-up pages + atomic write)
// against std::sort of the same keys in memory, 1,000,000 random seeks, and a walk of the whole
// order, for a 20-character key and for the key of "STR( n, 10 ) + DTOS( d )".
// Prints one line per figure (`cdx-bench keys`: the key figures only); exits 1 when building takes longer than the in-memory sort or the
// seeks take longer than 0.5 s.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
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
  if (seek_seconds[1] > 0.5) {
    std::printf("  FAIL: 1,000,000 seeks took longer than 0.5 s\n");
    ok = false;
  }
  if (found != kRecords || walked != kRecords) {
    std::printf("  FAIL: keys lost\n");
    ok = false;
  }
  unlink(path.c_str());
  return ok;
}

// The same through a work area: a table of 1,000,000 records, INDEX ON with the key expressions
// compiled and evaluated per record, a walk of the order with SKIP, and seeks with SEEK.
bool RunTable(const std::string& folder) {
  using namespace xb;
  using namespace xb::db;
  constexpr uint32_t kRecords = 1000000;
  const std::string path = folder + "/big.dbf";
  {
    auto table = DbfTable::Create(path, {{"N", 'N', 10, 0}, {"D", 'D', 8, 0}, {"NAME", 'C', 20, 0}});
    if (!table.ok()) return false;
    std::mt19937 rng(5);
    std::string record;
    for (uint32_t i = 0; i < kRecords; ++i) {
      record = table.value()->BlankRecord();
      (void)table.value()->SetValue(0, Value::Int(static_cast<int>(rng() % 2000000) - 1000000), record);
      (void)table.value()->SetValue(1, Value::FromDate(Date::FromYmd(1990 + static_cast<int>(rng() % 40),
                                                                       1 + static_cast<int>(rng() % 12),
                                                                       1 + static_cast<int>(rng() % 28))),
                                    record);
      (void)table.value()->SetValue(2, Value::Text(RandomName(rng)), record);
      if (!table.value()->AppendRecord(record).ok()) return false;
    }
    if (!table.value()->Close().ok()) return false;
  }
  SetUpProgramOrExit("cdx-bench", {RuntimeModule(), expr::ExpressionModule(), TableEngineModule()});
  UseOptions options;
  options.new_area = true;
  if (!Areas().Use(path, options)) return false;
  WorkArea& area = *Areas().Current();
  auto t = Clock::now();
  Status s = IndexOn(area, {"ND", "STR( N, 10 ) + DTOS( D )", "", false, false, ""});
  const double nd_seconds = Since(t);
  t = Clock::now();
  if (s.ok()) s = IndexOn(area, {"NAME", "NAME", "", false, false, ""});
  const double name_seconds = Since(t);
  if (!s.ok()) {
    std::fprintf(stderr, "INDEX ON: %s\n", s.ToString().c_str());
    return false;
  }
  t = Clock::now();
  uint64_t walked = 0;
  for (area.GoTop(); !area.Eof(); area.Skip(1)) ++walked;
  const double walk_seconds = Since(t);
  std::mt19937 rng(9);
  uint64_t found = 0;
  constexpr int kSeeks = 100000;
  t = Clock::now();
  for (int i = 0; i < kSeeks; ++i) {
    area.GoTo(1 + rng() % kRecords);
    const Value name = area.GetField(2);
    if (area.Seek(name, false)) ++found;
  }
  const double seek_seconds = Since(t);
  std::printf("work area, %u records: INDEX ON STR( N, 10 ) + DTOS( D ) %.3f s | INDEX ON NAME %.3f s | "
              "SKIP over %llu records %.3f s | %d GOTO + SEEK %.3f s (%llu found)\n",
              kRecords, nd_seconds, name_seconds, static_cast<unsigned long long>(walked), walk_seconds, kSeeks,
              seek_seconds, static_cast<unsigned long long>(found));
  Areas().CloseAll();
  unlink(path.c_str());
  unlink((folder + "/big.cdx").c_str());
  return walked == kRecords && found == kSeeks;
}

}  // namespace

// With the argument "keys" only the first two figures are run.
int main(int argc, char** argv) {
  const bool keys_only = argc > 1 && std::string(argv[1]) == "keys";
  char tmpl[] = "/tmp/cdx_benchXXXXXX";
  const char* folder = mkdtemp(tmpl);
  if (folder == nullptr) return 1;
  bool ok = Run("20-character key", 20, RandomName, folder);
  ok = Run("STR( n, 10 ) + DTOS( d )", 18, StrDtos, folder) && ok;
  if (!keys_only) ok = RunTable(folder) && ok;
  rmdir(folder);
  return ok ? 0 : 1;
}
