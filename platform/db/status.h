// Status and Result: how the table files report a failure that comes from outside the program
// (a missing file, a lock held elsewhere, damaged bytes). A failure names the file and, where it
// applies, the record and the byte offset, so the work-area layer can build the runtime error
// (GENCODE, OSCODE, FILENAME) from it. Programmer mistakes are assertions, never a Status.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/os/status.h"

namespace xb::db {

enum class StatusCode {
  kOk,
  kOsError,       // the operating system refused: os_code holds the Windows code (2, 3, 4, 5, 32)
  kLockFailed,    // a record, file or append lock is held by another handle
  kCorrupt,       // the file's bytes do not describe a valid table or memo file
  kDataWidth,     // a value does not fit its field (numeric overflow)
  kDataType,      // a value of the wrong type for its field
  kNotExclusive,  // the operation needs the table open exclusive
  kReadOnly,      // the table was opened read-only
  kInvalid,       // a bad argument coming from data (a structure with a bad field, a bad record)
  kIoError,       // a read or write failed part-way (disk full, I/O error)
};

class Status {
 public:
  Status() = default;  // OK
  Status(const Status& other) : rep_(other.rep_ ? std::make_unique<Rep>(*other.rep_) : nullptr) {}
  Status& operator=(const Status& other) {
    if (this != &other) rep_ = other.rep_ ? std::make_unique<Rep>(*other.rep_) : nullptr;
    return *this;
  }
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;

  static Status Ok() { return Status(); }
  static Status Make(StatusCode code, std::string file, std::string message) {
    Status s;
    s.rep_ = std::make_unique<Rep>();
    s.rep_->code = code;
    s.rep_->file = std::move(file);
    s.rep_->message = std::move(message);
    return s;
  }
  // A Windows-style operating-system failure (2 file not found, 3 path not found, 4 too many
  // open files, 5 access denied, 32 sharing violation).
  static Status Os(int os_code, std::string file, std::string message) {
    Status s = Make(StatusCode::kOsError, std::move(file), std::move(message));
    s.rep_->os_code = os_code;
    return s;
  }
  static Status Corrupt(std::string file, std::string message, int64_t offset = -1,
                        int64_t record = 0) {
    Status s = Make(StatusCode::kCorrupt, std::move(file), std::move(message));
    s.rep_->offset = offset;
    s.rep_->record = record;
    return s;
  }

  // An OK status is one null pointer, so the hot paths that return one cost nothing.
  bool ok() const { return rep_ == nullptr; }
  StatusCode code() const { return rep_ ? rep_->code : StatusCode::kOk; }
  int os_code() const { return rep_ ? rep_->os_code : 0; }
  const std::string& file() const { return rep_ ? rep_->file : Empty(); }
  const std::string& message() const { return rep_ ? rep_->message : Empty(); }
  int64_t record() const { return rep_ ? rep_->record : 0; }    // 0 when not about one record
  int64_t offset() const { return rep_ ? rep_->offset : -1; }   // -1 when not about one position

  // REQUIRES: !ok().
  Status& WithRecord(int64_t record) {
    assert(rep_);
    rep_->record = record;
    return *this;
  }
  Status& WithOffset(int64_t offset) {
    assert(rep_);
    rep_->offset = offset;
    return *this;
  }

  // "file: message (record r, offset o)" for logs, tools and test failures.
  std::string ToString() const {
    if (ok()) return "OK";
    std::string s = file().empty() ? message() : file() + ": " + message();
    if (os_code() != 0) s += " (OS error " + std::to_string(os_code()) + ")";
    if (record() > 0) s += " (record " + std::to_string(record()) + ")";
    if (offset() >= 0) s += " (offset " + std::to_string(offset()) + ")";
    return s;
  }

 private:
  struct Rep {
    StatusCode code = StatusCode::kOk;
    int os_code = 0;
    std::string file;
    std::string message;
    int64_t record = 0;
    int64_t offset = -1;
  };
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  std::unique_ptr<Rep> rep_;
};

// A value or the Status that explains why there is none (the same class as the OS layer's).
template <typename T>
using Result = os::BasicResult<T, Status>;

}  // namespace xb::db

// Returns early from the enclosing function when `expr` yields a failed Status.
#define XB_DB_RETURN_IF_ERROR(expr)            \
  do {                                          \
    ::xb::db::Status xb_db_status_ = (expr);    \
    if (!xb_db_status_.ok()) return xb_db_status_; \
  } while (0)
