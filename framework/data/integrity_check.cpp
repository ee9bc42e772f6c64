/*
 * Repairs DBF headers and checks folders of tables. RepairTableInfo resolves the path, opens the
 * file exclusively and hands it to Repair. Repair reads the fixed prefix and then the whole
 * header, walks the field descriptors zeroing their reserved bytes and summing their widths,
 * validates the lengths, may lower the record count, and decides whether a rewrite is needed.
 * WriteRepaired copies the new header and the records into a file beside the table and swaps it
 * in. CHECKINTEGRITYDATA asks through the per-context warning hook, runs the repair over each
 * non-empty table of a folder, and gathers every problem into one alert.
 */
#include "framework/data/integrity_check.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/message_hook.h"
#include "platform/os/coding.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

// The header fields the repair reads (see the DBF layout in platform/db/README.md).
constexpr std::size_t kHeaderPrefix = 32;
// Offsets inside the 32-byte prefix: the record count is decoded as 32 bits, the two lengths as 16
// bits.
constexpr std::size_t kRecordCountOffset = 4;
constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kRecordLengthOffset = 10;
constexpr std::size_t kDescriptorSize = 32;
// The descriptor list ends at the first descriptor position whose first byte is this value.
constexpr char kTerminator = 0x0D;
constexpr char kEndOfFile = 0x1A;
// Within a descriptor: the type letter, width and decimals, and the reserved bytes cleaned.
constexpr std::size_t kTypeOffset = 11;
constexpr std::size_t kWidthOffset = 16;
constexpr std::size_t kDecimalsOffset = 17;
// Offsets within each 32-byte descriptor that Repair sets to zero.
constexpr std::size_t kReserved[] = {18, 19, 24, 25, 26, 27, 28, 29, 30, 31};
// Records are copied into the repaired file in pieces of this size.
constexpr std::size_t kCopyChunk = 1 << 20;

// The hook lives in a context slot, so each runtime context has its own warning. It stays empty
// until SetIntegrityWarningHook fills it.
struct IntegrityHookHeld {
  IntegrityWarningHook hook;
};
constinit ContextSlot<IntegrityHookHeld> kIntegrityHook("integrity warning hook");
IntegrityWarningHook& WarningHook() { return CurrentContext().Get(kIntegrityHook).hook; }

std::string Number(uint64_t n) { return std::to_string(n); }

std::string OsFailure(const os::Status& status) {
  return "error del sistema " + Number(status.os_code());
}

// Reads exactly `n` bytes at `offset`; false when fewer could be read.
bool ReadExactly(os::File& file, uint64_t offset, char* buffer, std::size_t n,
                 std::string* problem) {
  // A read that succeeds but returns fewer bytes is reported separately from a read that fails.
  os::Result<size_t> got = file.ReadAt(offset, buffer, n);
  if (!got.ok()) {
    *problem = "no se ha podido leer: " + OsFailure(got.status());
    return false;
  }
  if (got.value() != n) {
    *problem = "es más corto de lo que dice su cabecera"_w;
    return false;
  }
  return true;
}

// Writes the repaired table beside the original and moves it over it. `file` is the original,
// held exclusive; `header` the new header; the records are bytes [header length, records_end) of
// the original; `end_byte` adds the 0x1A.
os::Status WriteRepaired(os::File& file, const std::string& header, uint64_t old_header_length,
                         uint64_t records_end, bool end_byte) {
  os::Result<os::NewFile> created = os::CreateFileBeside(file.path());
  if (!created.ok()) return created.status();
  os::NewFile beside = std::move(created.value());
  // Closes and erases the partial file beside the table, so a failed write leaves only the
  // original table.
  auto fail = [&](const os::Status& status) {
    beside.file->Close();
    os::CurrentEnv().Erase(beside.path);
    return status;
  };
  // Records follow the header at offset header.size(), which equals the old header length because
  // Repair never resizes the header string.
  if (os::Status s = beside.file->WriteAt(0, header.data(), header.size()); !s.ok()) return fail(s);
  std::string chunk;
  uint64_t out = header.size();
  // Example: 2.5 MiB of records are copied as 1 MiB, 1 MiB and 0.5 MiB, each read at `at` in the
  // original and written at `out` in the new file.
  for (uint64_t at = old_header_length; at < records_end;) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<uint64_t>(kCopyChunk, records_end - at));
    chunk.resize(n);
    os::Result<size_t> got = file.ReadAt(at, chunk.data(), n);
    if (!got.ok()) return fail(got.status());
    // A short read becomes a read-fault status, so the new file is never shorter than the count it
    // was built for.
    if (got.value() != n) {
      return fail(os::Status::Error(os::OsError::kReadFault, file.path(), "short read"));
    }
    if (os::Status s = beside.file->WriteAt(out, chunk.data(), n); !s.ok()) return fail(s);
    at += n;
    out += n;
  }
  if (end_byte) {
    if (os::Status s = beside.file->WriteAt(out, &kEndOfFile, 1); !s.ok()) return fail(s);
  }
  // The new file is closed, and the close is checked, before it replaces the original.
  if (os::Status s = beside.file->Close(); !s.ok()) return fail(s);
  // If the swap fails, the copy beside the table is erased and the original stays as it was.
  if (os::Status s = file.ReplaceWith(beside.path); !s.ok()) {
    os::CurrentEnv().Erase(beside.path);
    return s;
  }
  return os::Status::Ok();
}

// The repair itself, on the open file.
void Repair(os::File& file, TableInfoRepair& result) {
  os::Result<uint64_t> size_read = file.Size();
  if (!size_read.ok()) {
    result.problems.push_back("no se ha podido medir: " + OsFailure(size_read.status()));
    return;
  }
  const uint64_t size = size_read.value();
  // Recorded before any refusal, so even a refused repair reports the length the file had.
  result.length_before = static_cast<int64_t>(size);
  char prefix[kHeaderPrefix];
  std::string problem;
  if (!ReadExactly(file, 0, prefix, kHeaderPrefix, &problem)) {
    result.problems.push_back(problem);
    return;
  }
  const uint32_t records = os::DecodeFixed32(prefix + kRecordCountOffset);
  const uint16_t header_length = os::DecodeFixed16(prefix + kHeaderLengthOffset);
  const uint16_t record_length = os::DecodeFixed16(prefix + kRecordLengthOffset);
  result.records = records;
  result.record_length = record_length;
  // Example: a header length of 97 and 10 records of 20 bytes give 297. This value is overwritten
  // later when the count is lowered.
  result.expected_length = header_length + uint64_t{records} * record_length;
  if (header_length == 0) {
    result.problems.push_back("su cabecera declara una longitud de cabecera 0");
    return;
  }
  if (record_length == 0) {
    result.problems.push_back("su cabecera declara una longitud de registro 0");
    return;
  }
  // The header must hold the prefix plus at least the terminator byte, so a declared length of 32
  // or less is refused, as is one longer than the file.
  if (header_length < kHeaderPrefix + 1 || header_length > size) {
    result.problems.push_back("su cabecera declara una longitud de cabecera de " +
                              Number(header_length) + " bytes y el fichero mide " + Number(size));
    return;
  }
  std::string header(header_length, '\0');
  if (!ReadExactly(file, 0, header.data(), header.size(), &problem)) {
    result.problems.push_back(problem);
    return;
  }
  // Kept so that an unchanged header can be told from one whose reserved bytes or count were
  // altered.
  const std::string old_header = header;

  // The descriptors, never past the header.
  int descriptors = 0;
  uint64_t widths = 0, wide_widths = 0;
  std::size_t at = kHeaderPrefix;
  // Stops at the terminator or at the end of the header. The next check refuses a descriptor that
  // would run past it.
  while (at < header.size() && header[at] != kTerminator) {
    if (at + kDescriptorSize > header.size()) {
      result.problems.push_back("un descriptor de campo se sale de la cabecera");
      return;
    }
    const auto width = static_cast<unsigned char>(header[at + kWidthOffset]);
    const auto decimals = static_cast<unsigned char>(header[at + kDecimalsOffset]);
    widths += width;
    // Character fields wider than 255 keep the high byte of their width in the decimals.
    wide_widths += header[at + kTypeOffset] == 'C' ? width + 256u * decimals : width;
    for (std::size_t r : kReserved) header[at + r] = '\0';
    ++descriptors;
    at += kDescriptorSize;
  }
  if (descriptors == 0) {
    result.problems.push_back("no tiene descriptores de campos");
    return;
  }
  // Either sum may match; the record length is one byte more than the fields (the record's flag
  // byte in the DBF layout).
  if (widths + 1 != record_length && wide_widths + 1 != record_length) {
    result.problems.push_back("sus campos miden " + Number(widths + 1) +
                              " bytes y su cabecera dice que el registro mide " +
                              Number(record_length));
    return;
  }

  // The length: a count past the end comes down to the whole records present; whole records
  // past the count stay, and so does the file.
  const uint64_t whole = (size - header_length) / record_length;
  uint32_t count = records;
  if (count > whole) {
    count = static_cast<uint32_t>(whole);
    // Only the in-memory header changes here; it reaches the disk through WriteRepaired.
    os::EncodeFixed32(header.data() + kRecordCountOffset, count);
  }
  const uint64_t expected = header_length + uint64_t{count} * record_length;
  result.expected_length = expected;
  bool last_is_end = false;
  if (size > expected) {
    char last = 0;
    if (!ReadExactly(file, size - 1, &last, 1, &problem)) {
      result.problems.push_back(problem);
      return;
    }
    last_is_end = last == kEndOfFile;
    // Example: with expected length 297 and records of 20, a 320-byte file ending in 0x1A has a
    // tail of 22 and is refused. A 310-byte file has a tail of 13 or less, and those bytes are
    // dropped.
    const uint64_t tail = size - expected - (last_is_end ? 1 : 0);
    if (tail >= record_length) {
      result.problems.push_back("guarda " + Number(tail / record_length) +
                                " registros completos tras los que cuenta su cabecera");
      return;
    }
  }
  // A file exactly as long as its records gets no end byte; any other length is set to the
  // records and the end byte.
  const bool end_byte = size != expected;
  // A file that already ends in a single 0x1A after its records counts as the right length even
  // though end_byte is true.
  const bool same_length = size == expected || (size == expected + 1 && last_is_end);
  // Nothing is written when the header bytes did not change and the length already fits.
  if (header == old_header && same_length) {
    result.descriptors_written = true;
    return;
  }
  // Copying up to `expected` leaves out partial record bytes and any old end byte.
  if (os::Status s = WriteRepaired(file, header, header_length, expected, end_byte); !s.ok()) {
    result.problems.push_back("no se ha podido reescribir: " + OsFailure(s));
    return;
  }
  result.descriptors_written = true;
  result.changed = true;
}

Value AcceptFn(Args) { return Value::Logical(LACCEPTCHECKINTEGRITYDATA()); }
Value CheckFn(Args args) {
  // A missing or non-logical second argument counts as false, so the program-level call asks
  // first.
  return Value::Logical(CHECKINTEGRITYDATA(args[0].AsText(), args[1].AsLogical(false)));
}
Value RewriteFn(Args args) { return REWRITETABLEINFO(args[0].AsText()); }
Value DummyFn(Args) { return Value(); }

}  // namespace

TableInfoRepair RepairTableInfo(std::string_view file) {
  TableInfoRepair result;
  // Blanks around the name are trimmed before the Windows path is resolved.
  const std::string windows_path(TrimBlanks(file));
  os::Result<std::string> path = os::ResolvePath(windows_path);
  if (!path.ok()) {
    result.problems.push_back("no se puede abrir: " + OsFailure(path.status()));
    return result;
  }
  os::OpenOptions options;
  options.access = os::Access::kReadWrite;
  // The open is exclusive, so a table that is open elsewhere fails here and is reported, not
  // repaired.
  options.share = os::Share::kExclusive;
  options.disposition = os::Disposition::kOpenExisting;
  os::Result<std::unique_ptr<os::File>> opened = os::CurrentEnv().Open(path.value(), options);
  if (!opened.ok()) {
    result.problems.push_back("no se puede abrir: " + OsFailure(opened.status()));
    return result;
  }
  std::unique_ptr<os::File> handle = std::move(opened.value());
  Repair(*handle, result);
  if (os::Status s = handle->Close(); !s.ok()) {
    // A failed close clears descriptors_written but leaves `changed`, which may already be true.
    result.descriptors_written = false;
    result.problems.push_back("no se ha podido cerrar: " + OsFailure(s));
  }
  return result;
}

Value REWRITETABLEINFO(std::string_view file) {
  const TableInfoRepair r = RepairTableInfo(file);
  // The array order is fixed: written flag, count, record length, expected length, length before.
  return Value::NewArray(
      {Value::Logical(r.descriptors_written), Value::Int(r.records), Value::Int(r.record_length),
       Value::Int(static_cast<int64_t>(r.expected_length)), Value::Int(r.length_before)});
}

IntegrityWarningHook SetIntegrityWarningHook(IntegrityWarningHook hook) {
  // Swaps in the new hook and returns the one it replaced.
  return std::exchange(WarningHook(), std::move(hook));
}

// With no hook installed the answer is false, so an asked check never runs.
bool LACCEPTCHECKINTEGRITYDATA() { return WarningHook() ? WarningHook()() : false; }

bool CHECKINTEGRITYDATA(std::string_view folder, bool no_question) {
  if (!no_question && !LACCEPTCHECKINTEGRITYDATA()) return false;
  std::string dir(TrimBlanks(folder));
  // Example: " C:\DATOS " becomes "C:\DATOS\"; an empty folder name becomes "\".
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  std::vector<std::string> failures;
  os::Result<std::vector<os::FoundFile>> found = os::FindFiles(dir + "*.dbf");
  // An unreadable folder is reported like a table failure, and the check still returns true.
  if (!found.ok()) {
    failures.push_back(dir + ": " + std::string("no se puede leer la carpeta ("_w) +
                       OsFailure(found.status()) + ")");
  } else {
    for (const os::FoundFile& f : found.value()) {
      // Zero-length files are skipped, so they are never reported.
      if (f.info.size == 0) continue;
      const TableInfoRepair r = RepairTableInfo(dir + f.name);
      for (const std::string& problem : r.problems) failures.push_back(f.name + ": " + problem);
    }
  }
  if (!failures.empty()) {
    std::string text = "No se han podido reparar estas tablas:";
    // Each problem line is preceded by "\n\r".
    for (const std::string& line : failures) text += "\n\r" + line;
    MSGALERT(text, "Atención"_w);
  }
  // True once the check has run, whether or not some tables failed.
  return true;
}

void RegisterIntegrityCheckFunctions(FunctionTable& table) {
  table.Register("REWRITETABLEINFO", RewriteFn);
  table.Register("LACCEPTCHECKINTEGRITYDATA", AcceptFn);
  table.Register("CHECKINTEGRITYDATA", CheckFn);
  // Registers a name that does nothing and returns nil.
  table.Register("__DUMMY_DBFREPAIR", DummyFn);
}

}  // namespace xb::framework
