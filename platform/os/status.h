// Status and Result of the operating-system layer. A failure carries the Windows-style error code
// that the system's error handling expects (2 file not found, 3 folder not found, 4 too many open
// files, 5 access denied, 32 sharing violation, 33 lock violation, 80 file exists, ...), the
// errno text of the underlying Linux call and the Linux path it was about. Programmer mistakes
// are assertions, never a Status.
#pragma once

#include <cassert>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace xb::os {

// Windows error codes (GetLastError numbers) that this layer reports.
enum class OsError : int {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kNotSameDevice = 17,
  kWriteFault = 29,
  kReadFault = 30,
  kGenFailure = 31,
  kSharingViolation = 32,
  kLockViolation = 33,
  kHandleEof = 38,
  kFileExists = 80,            // creating a file that exists
  kInvalidParameter = 87,
  kDiskFull = 112,
  kInvalidName = 123,
  kNotLocked = 158,
  kDirNotEmpty = 145,
  kAlreadyExists = 183,        // renaming onto, or making a folder over, an existing name
  kFilenameTooLong = 206,
  kFileTooLarge = 223,         // a file longer than the reader takes
  kCantResolveFilename = 1921,  // symbolic links that lead round in a circle
};

class Status {
 public:
  Status() = default;  // OK
  static Status Ok() { return Status(); }
  // A failure with `code`; `path` is the Linux path concerned (may be empty), `detail` says
  // what went wrong ("open: No such file or directory").
  static Status Error(OsError code, std::string path, std::string detail);
  // The failure of a Linux call that set `err` (errno): the Windows code is derived from it
  // (ENOENT gives 2, or 3 when the folder of `path` is missing; EMFILE 4; EACCES 5; ...).
  static Status FromErrno(int err, std::string_view operation, std::string path);

  bool ok() const { return code_ == OsError::kNone; }
  OsError code() const { return code_; }
  // The Windows code as a number (0 when ok), the OSCODE of a runtime error.
  int os_code() const { return static_cast<int>(code_); }
  // The errno behind the failure, 0 when the failure did not come from a Linux call.
  int sys_errno() const { return errno_; }
  const std::string& path() const { return path_; }
  const std::string& detail() const { return detail_; }

  // "path: detail (OS error n)" for logs and test failures; "OK" when ok.
  std::string ToString() const;

 private:
  OsError code_ = OsError::kNone;
  int errno_ = 0;
  std::string path_;
  std::string detail_;
};

// Prints the code as its number ("32"), for logs and test failures.
std::ostream& operator<<(std::ostream& out, OsError code);

// The Windows code for an errno, as FromErrno derives it (without the missing-folder check).
OsError OsErrorFromErrno(int err);

// A value or the status that explains why there is none. `StatusT` is a status class with ok();
// each layer names its own: Result below over this layer's Status, xb::db::Result over the table
// engine's.
template <typename T, typename StatusT>
class BasicResult {
 public:
  BasicResult(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  BasicResult(StatusT status) : status_(std::move(status)) { assert(!status_.ok()); }  // NOLINT

  bool ok() const { return value_.has_value(); }
  const StatusT& status() const { return status_; }
  // REQUIRES: ok().
  T& value() & {
    assert(ok());
    return *value_;
  }
  const T& value() const& {
    assert(ok());
    return *value_;
  }
  T&& value() && {
    assert(ok());
    return std::move(*value_);
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

 private:
  std::optional<T> value_;
  StatusT status_;
};

template <typename T>
using Result = BasicResult<T, Status>;

}  // namespace xb::os

// Returns early from the enclosing function when `expr` yields a failed xb::os::Status.
#define XB_OS_RETURN_IF_ERROR(expr)                \
  do {                                             \
    ::xb::os::Status xb_os_status_ = (expr);       \
    if (!xb_os_status_.ok()) return xb_os_status_; \
  } while (0)
