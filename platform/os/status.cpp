#include "platform/os/status.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>

namespace xb::os {

OsError OsErrorFromErrno(int err) {
  switch (err) {
    case 0: return OsError::kNone;
    case ENOENT: return OsError::kFileNotFound;
    case ENOTDIR: return OsError::kPathNotFound;
    case EMFILE:
    case ENFILE: return OsError::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return OsError::kAccessDenied;
    case EBADF: return OsError::kInvalidHandle;
    case ENOMEM: return OsError::kNotEnoughMemory;
    case EXDEV: return OsError::kNotSameDevice;
    case EAGAIN:
    case EDEADLK: return OsError::kLockViolation;
    case EEXIST: return OsError::kFileExists;
    case EINVAL: return OsError::kInvalidParameter;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return OsError::kDiskFull;
    case ENOTEMPTY: return OsError::kDirNotEmpty;
    case ENAMETOOLONG: return OsError::kFilenameTooLong;
    case EILSEQ: return OsError::kInvalidName;
    case ELOOP: return OsError::kCantResolveFilename;
    default: return OsError::kGenFailure;
  }
}

std::ostream& operator<<(std::ostream& out, OsError code) {
  return out << static_cast<int>(code);
}

Status Status::Error(OsError code, std::string path, std::string detail) {
  assert(code != OsError::kNone);
  Status s;
  s.code_ = code;
  s.path_ = std::move(path);
  s.detail_ = std::move(detail);
  return s;
}

Status Status::FromErrno(int err, std::string_view operation, std::string path) {
  OsError code = OsErrorFromErrno(err);
  if (code == OsError::kNone) code = OsError::kGenFailure;
  // Windows tells a missing file (2) from a missing folder on the way to it (3); Linux says
  // ENOENT for both, so look at the folder.
  if (err == ENOENT && !path.empty()) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
      struct stat st;
      const std::string folder = path.substr(0, slash);
      if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) code = OsError::kPathNotFound;
    }
  }
  Status s = Error(code, std::move(path), std::string(operation) + ": " + std::strerror(err));
  s.errno_ = err;
  return s;
}

std::string Status::ToString() const {
  if (ok()) return "OK";
  std::string s = path_.empty() ? detail_ : path_ + ": " + detail_;
  s += " (OS error " + std::to_string(os_code()) + ")";
  return s;
}

}  // namespace xb::os
