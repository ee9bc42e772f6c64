#include "platform/os/file.h"

namespace xb::os {

Result<size_t> File::Read(void* buffer, size_t n) {
  Result<size_t> r = ReadAt(position_, buffer, n);
  if (r.ok()) position_ += *r;
  return r;
}

Status File::Write(const void* data, size_t n) {
  Status s = WriteAt(position_, data, n);
  if (s.ok()) position_ += n;
  return s;
}

}  // namespace xb::os
