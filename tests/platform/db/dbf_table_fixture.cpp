/*
 * Builds the scratch folders, raw byte edits and standard customer tables that the table-file
 * tests share. WriteRecords fills a table from CustomerFields with values derived from each record
 * number through NameOf and NotesOf, so a test can recompute any record's contents. DumpLines
 * turns a table into text lines to compare. Failures are reported through gtest macros, not
 * exceptions, so a helper that returns a table returns nullptr after a failure and callers must
 * check for it.
 */
#include "tests/platform/db/dbf_table_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/db/dbf_dump.h"
#include "platform/os/coding.h"
#include "platform/xbase/text.h"

namespace xb::db::testing {

// When in_memory is set but /dev/shm is not a directory, the folder goes under the system temp
// directory instead; is_directory reports errors through ec rather than throwing.
ScratchDir::ScratchDir(bool in_memory) {
  std::error_code ec;
  const bool shm = in_memory && std::filesystem::is_directory("/dev/shm", ec);
  std::string tmpl =
      ((shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
       "xbdbfXXXXXX")
          .string();
  // mkdtemp replaces the trailing XXXXXX inside tmpl's own buffer, which is why path_ is copied
  // from tmpl afterwards.
  char* made = mkdtemp(tmpl.data());
  EXPECT_NE(made, nullptr);
  path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Removes the folder with everything the test left in it; errors go to ec, so the destructor
  // never throws.
  std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void SetByte(const std::string& path, int64_t offset, uint8_t value) {
  int fd = ::open(path.c_str(), O_RDWR);
  // A failed ASSERT returns from this helper only; the calling test keeps running.
  ASSERT_GE(fd, 0) << path;
  char c = static_cast<char>(value);
  ASSERT_EQ(pwrite(fd, &c, 1, offset), 1);
  close(fd);
}

void SetHeaderByte(const std::string& path, int64_t offset, uint8_t value) {
  SetByte(path, offset, value);
}

void SetLe32(const std::string& path, int64_t offset, uint32_t value) {
  uint8_t bytes[4];
  os::EncodeFixed32(bytes, value);
  // Each encoded byte goes through its own SetByte call, in EncodeFixed32's byte order at offset
  // to offset + 3.
  for (int i = 0; i < 4; ++i) SetByte(path, offset + i, bytes[i]);
}

void TruncateBy(const std::string& path, int64_t bytes) {
  // Shrinks the file to its current size minus bytes: a 1000-byte file with bytes 3 ends at 997.
  ASSERT_EQ(::truncate(path.c_str(), FileSize(path) - bytes), 0);
}

void AppendGarbage(const std::string& path, int64_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  // Bytes cycle through the capital letters: 3 bytes append ABC, and the 27th byte is A again.
  for (int64_t i = 0; i < bytes; ++i) out.put(static_cast<char>('A' + i % 26));
}

int64_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

std::string PeerDir() {
  const char* data = std::getenv("XB_TEST_DATA");
  // Without XB_TEST_DATA the result is the relative path tests/data/peer, resolved against the
  // working directory.
  return std::string(data ? data : "tests/data") + "/peer";
}

std::vector<FieldSpec> CustomerFields() {
  // The field order is fixed: WriteRecords and the tests address fields by index, 0 for ID through
  // 5 for NOTES.
  return {{"ID", 'N', 8, 0},   {"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 12, 2},
          {"DDATE", 'D', 8, 0}, {"ACTIVE", 'L', 1, 0}, {"NOTES", 'M', 10, 0}};
}

std::string NameOf(uint32_t n) { return "Cliente " + std::to_string(n) + std::string(" Peña"_w); }

std::string NotesOf(uint32_t n) {
  // The multiple-of-5 check comes first, so 35 is empty, not long. For 7 the text is 157 copies of
  // 'h' (150 + 7 % 90 characters of 'a' + 7 % 26).
  if (n % 5 == 0) return "";
  if (n % 7 == 0) return std::string(150 + n % 90, static_cast<char>('a' + n % 26));
  return "memo of record " + std::to_string(n) + "\r\nsecond line";
}

// Record r gets AMOUNT r * 10.25 - 500 (r = 1 gives -489.75), DDATE year 2000 + r % 30, month 1 +
// r % 12, day 1 + r % 28 (r = 1 gives 2001-02-02), and ACTIVE true on even r.
std::unique_ptr<DbfTable> WriteRecords(const std::string& path, uint32_t n,
                                       uint32_t deleted_every, CreateOptions options) {
  auto t = DbfTable::Create(path, CustomerFields(), options);
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  if (!t.ok()) return nullptr;
  DbfTable& table = **t;
  for (uint32_t r = 1; r <= n; ++r) {
    std::string rec = table.BlankRecord();
    EXPECT_TRUE(table.SetValue(0, Value::Num(r, 8, 0), rec).ok());
    EXPECT_TRUE(table.SetValue(1, Value::Text(NameOf(r)), rec).ok());
    EXPECT_TRUE(table.SetValue(2, Value::Num(r * 10.25 - 500, 9, 2), rec).ok());
    EXPECT_TRUE(table.SetValue(3, Value::FromDate(Date::FromYmd(2000 + r % 30, 1 + r % 12, 1 + r % 28)), rec).ok());
    EXPECT_TRUE(table.SetValue(4, Value::Logical(r % 2 == 0), rec).ok());
    EXPECT_TRUE(table.SetValue(5, Value::Memo(NotesOf(r)), rec).ok());
    // With deleted_every 3, records 3, 6, 9, ... are marked deleted before they are appended, so
    // they still count as records.
    if (deleted_every != 0 && r % deleted_every == 0) DbfTable::SetDeleted(rec, true);
    auto recno = table.AppendRecord(rec);
    EXPECT_TRUE(recno.ok()) << recno.status().ToString();
  }
  // Flushing lets the files on disk hold every record while the returned table stays open.
  EXPECT_TRUE(table.Flush().ok());
  return std::move(t).value();
}

std::vector<std::string> DumpLines(DbfTable& table) {
  std::vector<std::string> lines{DumpHeaderLine(table)};
  std::string rec, line;
  for (uint32_t r = 1; r <= table.RecordCount(); ++r) {
    Status st = table.ReadRecord(r, rec);
    EXPECT_TRUE(st.ok()) << st.ToString();
    st = DumpRecordLine(table, r, rec, DumpText::kEscaped, line);
    EXPECT_TRUE(st.ok()) << st.ToString();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> DumpLines(const std::string& path) {
  // Opened shared and read-only. If the open fails, the result is an empty vector and the failure
  // has already been recorded by OpenOrDie.
  auto t = OpenOrDie(path, {.exclusive = false, .read_only = true});
  return t ? DumpLines(*t) : std::vector<std::string>{};
}

// Despite the name, nothing aborts here: a failed open is recorded as a non-fatal failure and
// nullptr is returned.
std::unique_ptr<DbfTable> OpenOrDie(const std::string& path, OpenOptions options) {
  auto t = DbfTable::Open(path, options);
  EXPECT_TRUE(t.ok()) << t.status().ToString();
  if (!t.ok()) return nullptr;
  return std::move(t).value();
}

}  // namespace xb::db::testing
