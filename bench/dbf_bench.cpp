// Table-file throughput: APPEND of 1,000,000 records of 20 fields, a full scan reading two fields
// (exclusive and shared), and PACK; beside each, the time plain file I/O takes for the same
// bytes. The scan is meant to cost no more than 3x the plain read. Then a REPLACE ALL pass shaped
// like the update's due-date correction over as many records of a table of due dates (read two
// N(16,2), add them, write the sum to a third and a blank to a C(1)), in nanoseconds per record
// beside the plain read of the same file.
//
//   dbf-bench [records] [folder]        (defaults: 1000000, a fresh folder under /tmp)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/program.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<xb::db::FieldSpec> TwentyFields() {
  std::vector<xb::db::FieldSpec> f;
  for (int i = 0; i < 20; ++i) {
    const std::string name = "F" + std::to_string(i);
    switch (i % 5) {
      case 0: f.push_back({name, 'C', 12}); break;
      case 1: f.push_back({name, 'N', 10, 2}); break;
      case 2: f.push_back({name, 'D'}); break;
      case 3: f.push_back({name, 'L'}); break;
      default: f.push_back({name, 'N', 8, 0}); break;
    }
  }
  return f;
}

// Writes `bytes` bytes to a new file in 64 KB writes, synced; returns seconds.
double PlainWrite(const std::string& path, int64_t bytes) {
  std::vector<char> buf(1 << 16, 'x');
  auto start = Clock::now();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (int64_t done = 0; done < bytes;) {
    size_t n = static_cast<size_t>(std::min<int64_t>(buf.size(), bytes - done));
    if (::write(fd, buf.data(), n) != static_cast<ssize_t>(n)) std::abort();
    done += static_cast<int64_t>(n);
  }
  fdatasync(fd);
  ::close(fd);
  return Seconds(start);
}

// Reads the whole file in 64 KB reads; returns seconds.
double PlainRead(const std::string& path) {
  std::vector<char> buf(1 << 16);
  auto start = Clock::now();
  int fd = ::open(path.c_str(), O_RDONLY);
  int64_t sum = 0;
  ssize_t n;
  while ((n = ::read(fd, buf.data(), buf.size())) > 0) sum += buf[0];
  ::close(fd);
  volatile int64_t sink = sum;
  (void)sink;
  return Seconds(start);
}

// A table of due dates as the update corrects them: the three amounts, the charge mark and the
// rest of a realistic record around them.
std::vector<xb::db::FieldSpec> DueDateFields() {
  return {{"CODIGO", 'C', 12},         {"FECHA", 'D'},      {"IMPGASTO", 'N', 16, 2},
          {"EURO", 'N', 16, 2},        {"IMPGASTVEN", 'N', 16, 2}, {"CCARGO", 'C', 1},
          {"CONCEPTO", 'C', 30},       {"PAGADO", 'L'}};
}

// Creates the due-date table `path` with `n` records; false when it cannot be written.
bool WriteDueDates(const std::string& path, uint32_t n) {
  auto created = xb::db::DbfTable::Create(path, DueDateFields());
  if (!created.ok()) return false;
  auto& t = *created;
  std::string rec = t->BlankRecord();
  std::string block;
  for (uint32_t r = 1; r <= n; ++r) {
    t->SetValue(0, xb::Value::Text("V" + std::to_string(r)), rec);
    t->SetValue(2, xb::Value::Num((r % 100000) * 1.25 - 30000, 13, 2), rec);
    t->SetValue(3, xb::Value::Num((r % 977) * 0.01, 13, 2), rec);
    t->SetValue(5, xb::Value::Text("C"), rec);
    block += rec;
    if (block.size() >= (1u << 20) || r == n) {
      if (!t->AppendMany(block).ok()) return false;
      block.clear();
    }
  }
  return t->Close().ok();
}

void Report(const char* what, uint32_t records, double secs, double plain_secs) {
  std::printf("%-28s %10.0f records/s  %8.3f s   plain I/O of the same bytes %8.3f s  (x%.1f)\n",
              what, records / secs, secs, plain_secs, secs / plain_secs);
}

}  // namespace

int main(int argc, char** argv) {
  xb::SetUpProgramOrExit("dbf-bench", {xb::RuntimeModule(), xb::expr::ExpressionModule(),
                                      xb::db::TableEngineModule()});
  const uint32_t n = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1000000;
  std::string folder;
  if (argc > 2) {
    folder = argv[2];
  } else {
    char tmpl[] = "/tmp/dbf_benchXXXXXX";
    folder = mkdtemp(tmpl);
  }
  const std::string path = folder + "/bench.dbf";
  const std::string plain = folder + "/plain.bin";

  // APPEND
  auto created = xb::db::DbfTable::Create(path, TwentyFields());
  if (!created.ok()) {
    std::fprintf(stderr, "%s\n", created.status().ToString().c_str());
    return 1;
  }
  auto table = std::move(created).value();
  auto start = Clock::now();
  std::string rec = table->BlankRecord();
  for (uint32_t r = 1; r <= n; ++r) {
    table->SetValue(0, xb::Value::Text("Nombre " + std::to_string(r)), rec);
    table->SetValue(1, xb::Value::Num(r * 0.01, 7, 2), rec);
    table->SetValue(2, xb::Value::FromDate(xb::Date::FromJulian(2450000 + r % 10000)), rec);
    if (!table->AppendRecord(rec).ok()) {
      std::fprintf(stderr, "append failed\n");
      return 1;
    }
  }
  if (!table->Close().ok()) return 1;
  const double append_secs = Seconds(start);
  const int64_t bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  const uint32_t reclen = table->record_length();
  table.reset();
  std::printf("%u records of %u bytes, 20 fields, %.1f MB\n", n, reclen, bytes / 1e6);
  Report("APPEND", n, append_secs, PlainWrite(plain, bytes));

  // Full scans reading two fields; each figure is the best of three runs, as is the plain read.
  for (bool exclusive : {true, false}) {
    auto t = xb::db::DbfTable::Open(path, {.exclusive = exclusive});
    if (!t.ok()) return 1;
    double plain_secs = 1e9;
    double secs = 1e9;
    for (int run = 0; run < 3; ++run) {
      plain_secs = std::min(plain_secs, PlainRead(path));
      start = Clock::now();
      double total = 0;
      size_t chars = 0;
      for (uint32_t r = 1; r <= (*t)->RecordCount(); ++r) {
        if (!(*t)->ReadRecord(r, rec).ok()) return 1;
        auto name = (*t)->GetValue(0, rec);
        auto amount = (*t)->GetValue(1, rec);
        chars += name->text().size();
        total += amount->num();
      }
      secs = std::min(secs, Seconds(start));
      volatile double sink = total + static_cast<double>(chars);
      (void)sink;
    }
    Report(exclusive ? "scan, 2 fields, exclusive" : "scan, 2 fields, shared", n, secs,
           plain_secs);
    if (secs > 3 * plain_secs) std::printf("  ^ more than 3x the plain read\n");
  }

  // PACK of a table with every 10th record deleted.
  {
    auto t = xb::db::DbfTable::Open(path, {.exclusive = true});
    if (!t.ok()) return 1;
    for (uint32_t r = 10; r <= n; r += 10) {
      (*t)->ReadRecord(r, rec);
      xb::db::DbfTable::SetDeleted(rec, true);
      (*t)->WriteRecord(r, rec);
    }
    if (!(*t)->Flush().ok()) return 1;
    const double plain_secs = PlainRead(path) + PlainWrite(plain, bytes * 9 / 10);
    start = Clock::now();
    if (!(*t)->Pack().ok()) return 1;
    Report("PACK", n, Seconds(start), plain_secs);
  }

  // REPLACE ALL of the due dates, the best of three passes over fresh copies of the table.
  {
    const std::string due = folder + "/due.dbf";
    if (!WriteDueDates(due, n)) return 1;
    double plain_secs = 1e9;
    double secs = 1e9;
    for (int run = 0; run < 3; ++run) {
      const std::string copy = folder + "/due_pass.dbf";
      std::filesystem::copy_file(due, copy, std::filesystem::copy_options::overwrite_existing);
      plain_secs = std::min(plain_secs, PlainRead(copy));
      if (!xb::db::Areas().Use(copy, {.new_area = true, .driver = "", .alias = "", .shared = false})) return 1;
      xb::db::WorkArea& area = *xb::db::Areas().Current();
      const int impgasto = area.FieldIndex("IMPGASTO"), euro = area.FieldIndex("EURO");
      const int impgastven = area.FieldIndex("IMPGASTVEN"), ccargo = area.FieldIndex("CCARGO");
      start = Clock::now();
      const bool ok = area.ReplaceAll([&] {
        area.PutField(impgastven, xb::Add(area.GetField(impgasto), area.GetField(euro)));
        area.PutField(ccargo, xb::Value::Text(""));
      });
      secs = std::min(secs, Seconds(start));
      xb::db::Areas().CloseCurrent();
      if (!ok) return 1;
    }
    std::printf("%-28s %10.0f ns/record  %8.3f s   plain read of the same bytes %6.0f ns/record\n",
                "REPLACE ALL, due dates", secs * 1e9 / n, secs, plain_secs * 1e9 / n);
  }
  if (argc <= 2) std::filesystem::remove_all(folder);
  return 0;
}
