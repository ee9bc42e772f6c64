/*
 * Builds the position-based Read and Write and a chunked CopyFrom on the ReadAt and WriteAt that
 * each File subclass provides.
 */
#include "platform/os/file.h"

#include <string>

namespace xb::os {

Result<size_t> File::Read(void* buffer, size_t n) {
  Result<size_t> r = ReadAt(position_, buffer, n);
  if (r.ok()) position_ += *r;
  return r;
}

Status File::Write(const void* data, size_t n) {
  Status s = WriteAt(position_, data, n);
  // Advances by the full n, since WriteAt either writes all bytes or fails.
  if (s.ok()) position_ += n;
  return s;
}

Status File::CopyFrom(File& source) {
  constexpr size_t kChunk = size_t{1} << 16;
  std::string buffer;
  buffer.resize(kChunk);
  uint64_t offset = 0;
  for (;;) {
    Result<size_t> got = source.ReadAt(offset, buffer.data(), buffer.size());
    if (!got.ok()) return got.status();
    if (*got == 0) return Status::Ok();
    XB_OS_RETURN_IF_ERROR(WriteAt(offset, buffer.data(), *got));
    offset += *got;
  }
}

}  // namespace xb::os
