// Fixtures for the table-file tests: a scratch folder, tables built from a short description,
// and byte-level damage speaking the file's terms (SetHeaderByte, TruncateBy, ...).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dbf_table.h"

namespace xb::db::testing {

// A folder that exists for the life of the object.
class ScratchDir {
 public:
  // `in_memory`: under /dev/shm when there is one, for tests that sync a great deal.
  explicit ScratchDir(bool in_memory = false);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
void SetByte(const std::string& path, int64_t offset, uint8_t value);
void SetHeaderByte(const std::string& path, int64_t offset, uint8_t value);
void SetLe32(const std::string& path, int64_t offset, uint32_t value);
void TruncateBy(const std::string& path, int64_t bytes);
void AppendGarbage(const std::string& path, int64_t bytes);
int64_t FileSize(const std::string& path);
// The folder with the peer tables (XB_TEST_DATA/peer).
std::string PeerDir();

// The usual test structure: ID N(8,0), NAME C(20), AMOUNT N(12,2), DDATE D, ACTIVE L, NOTES M.
std::vector<FieldSpec> CustomerFields();

// The value the test tables hold in record `n` for each field of CustomerFields().
std::string NameOf(uint32_t n);
std::string NotesOf(uint32_t n);  // empty for every 5th record, long for every 7th

// Creates `path` with CustomerFields() and `n` records; every record `deleted_every`-th is
// deleted (0 = none). Returns the table open exclusive.
std::unique_ptr<DbfTable> WriteRecords(const std::string& path, uint32_t n,
                                       uint32_t deleted_every = 0,
                                       CreateOptions options = {});

// Every record of the table in the canonical dump form (header line first).
std::vector<std::string> DumpLines(DbfTable& table);
std::vector<std::string> DumpLines(const std::string& path);

std::unique_ptr<DbfTable> OpenOrDie(const std::string& path, OpenOptions options = {});

}  // namespace xb::db::testing
