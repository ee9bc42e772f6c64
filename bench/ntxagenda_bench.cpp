// The address book's reindex, NTXAGENDA, over 1,000,000 contacts (every tenth one deleted, so
// the pack has work) and the seeded label-format tables: the seconds it takes, the records left,
// and the process's peak memory before and after it (the peak resident set, getrusage). Beside it
// the same over 1,000 contacts, for scale. Figures are printed, not judged.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "framework/agenda/agenda_tables.h"
#include "framework/data/data_functions.h"
#include "framework/data/error_contract.h"
#include "framework/data/startup.h"
#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/os/paths.h"
#include "platform/xbase/program.h"
#include "platform/xbase/runtime_functions.h"

namespace {

using Clock = std::chrono::steady_clock;

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Agenda.dbf of `contacts` contacts, written in blocks straight into the table (no index).
bool WriteContacts(const std::string& path, uint32_t contacts) {
  using namespace xb;
  auto table = db::DbfTable::Create(path, framework::AgendaStructure());
  if (!table.ok()) return false;
  db::DbfTable& t = *table.value();
  std::mt19937 rng(7);
  const char* const surnames[] = {"GARCIA", "LOPEZ", "MARTINEZ", "SANCHEZ", "PEREZ", "GOMEZ"};
  std::string record, block;
  for (uint32_t i = 0; i < contacts; ++i) {
    record = t.BlankRecord();
    (void)t.SetValue(0, Value::Text(std::string(surnames[rng() % 6]) + " " + std::to_string(rng())), record);
    (void)t.SetValue(5, Value::Text(std::to_string(10000 + rng() % 90000)), record);
    (void)t.SetValue(9, Value::Text("K" + std::to_string(rng() % 1000)), record);
    (void)t.SetValue(13, Value::Logical(i % 3 == 0), record);
    if (i % 10 == 9) db::DbfTable::SetDeleted(record, true);
    block += record;
    if (block.size() >= (1u << 20)) {
      if (!t.AppendMany(block).ok()) return false;
      block.clear();
    }
  }
  if (!block.empty() && !t.AppendMany(block).ok()) return false;
  return t.Close().ok();
}

bool Run(const std::string& folder, uint32_t contacts) {
  using namespace xb;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  os::SetDriveRoot('C', folder);
  framework::CPATHSTART(Value::Text("C:\\"));
  framework::CREAAGENDA();
  std::filesystem::remove(folder + "/Agenda.cdx");
  if (!WriteContacts(folder + "/Agenda.dbf", contacts)) {
    std::fprintf(stderr, "cannot write the contacts in %s\n", folder.c_str());
    return false;
  }
  const long peak_before = PeakKb();
  const auto start = Clock::now();
  framework::NTXAGENDA();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const long peak_after = PeakKb();
  auto table = db::DbfTable::Open(folder + "/Agenda.dbf", {.exclusive = false, .read_only = true});
  const uint32_t left = table.ok() ? table.value()->RecordCount() : 0;
  std::printf("NTXAGENDA over %9u contacts: %8.3f s, %9u left, peak memory %6ld MB before, %6ld MB after\n",
              contacts, seconds, left, peak_before / 1024, peak_after / 1024);
  return left == contacts - contacts / 10;
}

}  // namespace

int main() {
  using namespace xb;
  SetUpProgramOrExit("ntxagenda-bench", {RuntimeModule(), expr::ExpressionModule(),
                                         db::TableEngineModule(), framework::FrameworkDataModule()});
  framework::InstallTableErrorContract();
  // On tmpfs when there is one: the figures are of the engine, not of the disk.
  char shm[] = "/dev/shm/ntxagenda_benchXXXXXX";
  char tmp[] = "/tmp/ntxagenda_benchXXXXXX";
  const char* folder = mkdtemp(shm);
  if (folder == nullptr) folder = mkdtemp(tmp);
  if (folder == nullptr) return 1;
  bool ok = Run(std::string(folder) + "/small", 1000) && Run(std::string(folder) + "/large", 1000000);
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
