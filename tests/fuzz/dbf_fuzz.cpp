// Fuzz target for the table and memo file readers. The input is a table and its memo file:
// 4 bytes (little-endian) giving the table's length, the table's bytes, then the memo file's.
// Every record and every field (memos included) is read and dumped; damage must come back as a
// status, never as a crash, a hang or a huge allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/db/dbf_dump.h"
#include "platform/db/dbf_table.h"
#include "platform/os/coding.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/dbf_fuzzXXXXXX";
    const char* made = mkdtemp(tmpl);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return folder;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  size_t dbf_size = xb::os::DecodeFixed32(data);
  data += 4;
  size -= 4;
  if (dbf_size > size) dbf_size = size;
  const std::string dbf = Folder() + "/t.dbf";
  Put(dbf, data, dbf_size);
  // The same bytes serve as the FoxPro memo file and as the dBase III one.
  Put(Folder() + "/t.fpt", data + dbf_size, size - dbf_size);
  Put(Folder() + "/t.dbt", data + dbf_size, size - dbf_size);

  auto table = xb::db::DbfTable::Open(dbf, {.exclusive = true, .read_only = true});
  if (!table.ok()) return 0;
  std::string record;
  std::string line;
  const uint32_t count = (*table)->RecordCount();
  for (uint32_t r = 1; r <= count && r <= 2000; ++r) {
    if (!(*table)->ReadRecord(r, record).ok()) break;
    (void)xb::db::DumpRecordLine(**table, r, record, xb::db::DumpText::kUtf8, line);
  }
  return 0;
}
