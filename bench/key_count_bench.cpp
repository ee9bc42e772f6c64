// Key count and key position over journal-shaped tables of 1,000 and 1,000,000 records (every
// tenth record deleted and hidden by SET DELETED ON, the table open exclusive, the controlling
// tag on account + date): the time and the records read per call of the key count, the key
// position at the bottom, going to the key number at 50 % and SKIP 1000, and their ratio between
// the two tables; then the same with the tables open shared (each count takes the structural
// index's lock and reads the table's count to know that no other handle changed a deleted flag). Printed beside them, not judged: the first count, which reads every record once
// to learn the deleted ones, and a count under a filter, which reads every record each time.
// Exits 1 when a figure of the 1,000,000-record table is more than twice the 1,000-record one.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/os/io_counts.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/program.h"
#include "platform/xbase/sets.h"

namespace {

using Clock = std::chrono::steady_clock;

uint64_t RecordsRead() { return xb::os::ProcessIoCounts().records_read.load(); }

// A journal: entry number, account, date, text, debit, credit.
bool WriteJournal(const std::string& path, uint32_t records) {
  using namespace xb;
  using namespace xb::db;
  auto table = DbfTable::Create(path, {{"ASIENTO", 'N', 8, 0},
                                       {"CUENTA", 'C', 10, 0},
                                       {"FECHA", 'D', 8, 0},
                                       {"CONCEPTO", 'C', 30, 0},
                                       {"DEBE", 'N', 12, 2},
                                       {"HABER", 'N', 12, 2}});
  if (!table.ok()) return false;
  DbfTable& t = *table.value();
  std::mt19937 rng(11);
  std::string record, block;
  for (uint32_t i = 0; i < records; ++i) {
    record = t.BlankRecord();
    const double amount = static_cast<double>(rng() % 1000000) / 100;
    (void)t.SetValue(0, Value::Int(static_cast<int>(i / 4 + 1)), record);
    (void)t.SetValue(1, Value::Text("572" + std::to_string(1000000 + rng() % 2000)), record);
    (void)t.SetValue(2, Value::FromDate(Date::FromYmd(2010 + static_cast<int>(rng() % 2),
                                                      1 + static_cast<int>(rng() % 12),
                                                      1 + static_cast<int>(rng() % 28))),
                     record);
    (void)t.SetValue(3, Value::Text("Factura " + std::to_string(i)), record);
    (void)t.SetValue(i % 2 == 0 ? 4 : 5, Value::Num(amount, 12, 2), record);
    if (i % 10 == 9) DbfTable::SetDeleted(record, true);
    block += record;
    if (block.size() >= (1u << 20)) {
      if (!t.AppendMany(block).ok()) return false;
      block.clear();
    }
  }
  if (!block.empty() && !t.AppendMany(block).ok()) return false;
  return t.Close().ok();
}

struct Figure {
  double micros = 0;  // per call, the fastest of the rounds
  double reads = 0;   // records read per call
};

// Runs `call` `times` times per round, five rounds; `before` (not measured) before each call.
Figure Measure(int times, const std::function<void()>& before, const std::function<void()>& call) {
  Figure f;
  f.micros = 1e300;
  for (int round = 0; round < 5; ++round) {
    double seconds = 0;
    uint64_t reads = 0;
    for (int i = 0; i < times; ++i) {
      if (before) before();
      const uint64_t r = RecordsRead();
      const auto t = Clock::now();
      call();
      seconds += std::chrono::duration<double>(Clock::now() - t).count();
      reads += RecordsRead() - r;
    }
    f.micros = std::min(f.micros, seconds * 1e6 / times);
    f.reads = static_cast<double>(reads) / times;
  }
  return f;
}

struct Table {
  uint32_t records = 0;
  std::vector<Figure> figures;
};

const char* const kNames[] = {"key count", "key position at the bottom", "go to key number at 50 %",
                              "skip 1000"};

// Writes the journal of `records` records with its structural index at `path`.
bool WriteIndexedJournal(const std::string& path, uint32_t records) {
  using namespace xb::db;
  if (!WriteJournal(path, records)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  UseOptions options;
  options.new_area = true;
  if (!Areas().Use(path, options)) return false;
  const bool ok = IndexOn(*Areas().Current(), {"CUENTA", "CUENTA+DTOS(FECHA)", "", false, false, ""}).ok();
  Areas().CloseAll();
  return ok;
}

bool RunTable(const std::string& path, uint32_t records, bool shared, Table* out) {
  using namespace xb;
  using namespace xb::db;
  UseOptions options;
  options.new_area = true;
  options.shared = shared;
  if (!Areas().Use(path, options)) return false;
  WorkArea& area = *Areas().Current();
  area.SetOrder(1);
  Sets().deleted = true;

  std::printf("%u records (%u deleted, hidden), open %s, order CUENTA+DTOS(FECHA):\n", records, records / 10,
              shared ? "shared" : "exclusive");
  uint64_t r = RecordsRead();
  auto t = Clock::now();
  uint32_t count = area.KeyCount(true);
  std::printf("  first count (learns the deleted records)  %10.1f us  %9llu records read   (not judged)\n",
              std::chrono::duration<double>(Clock::now() - t).count() * 1e6,
              static_cast<unsigned long long>(RecordsRead() - r));
  uint32_t filtered = count;
  if (!shared) {
    area.SetFilter(nullptr, "DEBE >= 0");
    r = RecordsRead();
    t = Clock::now();
    filtered = area.KeyCount(true);
    std::printf("  count under a filter (reads every record) %10.1f us  %9llu records read   (not judged)\n",
                std::chrono::duration<double>(Clock::now() - t).count() * 1e6,
                static_cast<unsigned long long>(RecordsRead() - r));
    area.ClearFilter();
  }
  if (filtered != count || count != records - records / 10) {
    std::printf("  FAIL: counts %u and %u, expected %u\n", count, filtered, records - records / 10);
    return false;
  }

  Table& table = *out;
  table.records = records;
  constexpr int kTimes = 200;
  uint32_t answer = 0;
  table.figures.push_back(Measure(kTimes, nullptr, [&] { answer = area.KeyCount(true); }));
  bool right = answer == count;
  table.figures.push_back(Measure(kTimes, [&] { area.GoBottom(); }, [&] { answer = area.KeyNo(true); }));
  right = right && answer == count;
  table.figures.push_back(Measure(kTimes, nullptr, [&] { area.GoToKeyNo(count / 2); }));
  right = right && area.KeyNo(true) == count / 2;
  table.figures.push_back(Measure(kTimes, [&] { area.GoTop(); }, [&] { area.Skip(1000); }));
  // SKIP 1000 from the top of 900 visible records ends at the end of file.
  right = right && area.KeyNo(true) == (count > 1000 ? 1001 : 0);
  for (std::size_t i = 0; i < table.figures.size(); ++i) {
    std::printf("  %-40s %10.2f us  %9.1f records read\n", kNames[i], table.figures[i].micros,
                table.figures[i].reads);
  }
  if (!right) std::printf("  FAIL: a position is wrong\n");
  Areas().CloseAll();
  return right;
}

// The figures of the two tables side by side; false when one of the large table's is more than
// twice the small table's.
bool Compare(const char* mode, const Table& small, const Table& large) {
  std::printf("1,000,000 against 1,000 records, open %s:\n", mode);
  bool ok = true;
  for (std::size_t i = 0; i < small.figures.size(); ++i) {
    const Figure& s = small.figures[i];
    const Figure& l = large.figures[i];
    const bool slow = l.micros > 2 * s.micros;
    const bool reads = l.reads > 2 * s.reads;
    std::printf("  %-40s time x%5.2f  records read %9.1f / %-9.1f%s\n", kNames[i], l.micros / s.micros, l.reads,
                s.reads, slow || reads ? "  MORE THAN TWICE" : "");
    ok = ok && !slow && !reads;
  }
  return ok;
}

}  // namespace

int main() {
  using namespace xb;
  SetUpProgramOrExit("key-count-bench", {RuntimeModule(), expr::ExpressionModule(), db::TableEngineModule()});
  // On tmpfs when there is one: the figures are of the engine, not of the disk.
  char shm[] = "/dev/shm/key_count_benchXXXXXX";
  char tmp[] = "/tmp/key_count_benchXXXXXX";
  const char* folder = mkdtemp(shm);
  if (folder == nullptr) folder = mkdtemp(tmp);
  if (folder == nullptr) return 1;
  const std::string small_path = std::string(folder) + "/journal1000.dbf";
  const std::string large_path = std::string(folder) + "/journal1000000.dbf";
  bool ok = WriteIndexedJournal(small_path, 1000) && WriteIndexedJournal(large_path, 1000000);
  for (const bool shared : {false, true}) {
    Table small, large;
    ok = ok && RunTable(small_path, 1000, shared, &small) && RunTable(large_path, 1000000, shared, &large);
    ok = ok && Compare(shared ? "shared" : "exclusive", small, large);
  }
  for (const std::string& path : {small_path, large_path}) {
    unlink(path.c_str());
    unlink((path.substr(0, path.size() - 4) + ".cdx").c_str());
  }
  rmdir(folder);
  return ok ? 0 : 1;
}
