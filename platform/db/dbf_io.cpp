/*
 * Wraps an os::File opened through the current Env and reports its failures as the engine's
 * Status: FromOs keeps the OS code for open and copy failures and reports reads, writes, syncs and
 * replaces as kIoError, adding the offset where one applies. Open and Create build the handle.
 * WriteAt, Truncate and Create set unsynced_, and Sync, SyncBehind, CommitBehind and ReplaceWith
 * clear it only on success, so a failed flush is tried again by the next call. CommitBehind gives
 * the file to a queued item through a shared pointer, so the handle may close first; WaitForCommit
 * and SyncNow wait on that queue by the file's name. The static helpers work on paths, without a
 * handle.
 */
#include "platform/db/dbf_io.h"

#include <strings.h>

#include <vector>

#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/files.h"
#include "platform/os/write_behind.h"

namespace xb::db {

namespace {

// The OS layer's own path wins when it has one, else the caller's path is used; only kOsError
// carries the OS error code forward, rebuilt from the made status's file and message.
Status FromOs(const os::Status& s, StatusCode code, const std::string& path) {
  Status out = Status::Make(code, s.path().empty() ? path : s.path(), s.detail());
  if (code == StatusCode::kOsError) return Status::Os(s.os_code(), out.file(), out.message());
  return out;
}

}  // namespace

// Examples: "a/b.dbf" gives "a", "/b.dbf" gives "/" because the slash is at index 0, and "b.dbf"
// gives ".".
std::string DbfIo::FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

Status DbfIo::CopyFile(const std::string& from, const std::string& to) {
  os::Status s = os::CopyFile(from, to);
  if (!s.ok()) return FromOs(s, StatusCode::kOsError, to);
  return Status::Ok();
}

DbfIo::DbfIo(std::string path, std::unique_ptr<os::File> file)
    : path_(std::move(path)), file_(std::move(file)) {}

DbfIo::~DbfIo() = default;

Result<std::unique_ptr<DbfIo>> DbfIo::Open(const std::string& path, bool writable,
                                           bool exclusive) {
  os::OpenOptions o;
  o.access = writable ? os::Access::kReadWrite : os::Access::kRead;
  o.share = exclusive ? os::Share::kExclusive : os::Share::kDenyNone;
  o.disposition = os::Disposition::kOpenExisting;
  auto f = os::CurrentEnv().Open(path, o);
  if (!f.ok()) return FromOs(f.status(), StatusCode::kOsError, path);
  return std::unique_ptr<DbfIo>(new DbfIo(path, std::move(f).value()));
}

Result<std::unique_ptr<DbfIo>> DbfIo::Create(const std::string& path) {
  os::OpenOptions o;
  o.access = os::Access::kReadWrite;
  o.share = os::Share::kExclusive;
  o.disposition = os::Disposition::kCreateAlways;
  auto f = os::CurrentEnv().Open(path, o);
  if (!f.ok()) return FromOs(f.status(), StatusCode::kOsError, path);
  auto io = std::unique_ptr<DbfIo>(new DbfIo(path, std::move(f).value()));
  io->unsynced_ = true;  // emptied or made: a change of the file
  return io;
}

Status DbfIo::ReadAt(int64_t offset, char* buf, size_t n, size_t& got) {
  // got is zeroed first, so a failed read reports that nothing was read.
  got = 0;
  auto r = file_->ReadAt(static_cast<uint64_t>(offset), buf, n);
  if (!r.ok()) return FromOs(r.status(), StatusCode::kIoError, path_).WithOffset(offset);
  got = *r;
  return Status::Ok();
}

Status DbfIo::WriteAt(int64_t offset, const char* buf, size_t n) {
  // The flag is set before the write, so even a failed write counts as a change that the next Sync
  // flushes.
  unsynced_ = true;
  os::Status s = file_->WriteAt(static_cast<uint64_t>(offset), buf, n);
  if (!s.ok()) return FromOs(s, StatusCode::kIoError, path_).WithOffset(offset);
  return Status::Ok();
}

Result<int64_t> DbfIo::Size() {
  auto r = file_->Size();
  if (!r.ok()) return FromOs(r.status(), StatusCode::kIoError, path_);
  return static_cast<int64_t>(*r);
}

Status DbfIo::Truncate(int64_t size) {
  unsynced_ = true;
  os::Status s = file_->Truncate(static_cast<uint64_t>(size));
  if (!s.ok()) return FromOs(s, StatusCode::kIoError, path_).WithOffset(size);
  return Status::Ok();
}

Status DbfIo::Sync() {
  if (!unsynced_) return Status::Ok();
  os::Status s = file_->Sync();
  if (!s.ok()) return FromOs(s, StatusCode::kIoError, path_);
  unsynced_ = false;
  return Status::Ok();
}

Status DbfIo::SyncBehind() {
  if (!unsynced_) return Status::Ok();
  os::Status s = file_->SyncBehind();
  if (!s.ok()) return FromOs(s, StatusCode::kIoError, path_);
  unsynced_ = false;
  return Status::Ok();
}

Status DbfIo::CommitBehind(DbfIo* first, int64_t offset, std::string bytes) {
  // What the item holds: released by the item itself, so that the files are closed (when their
  // handles are) before an open waiting for the name goes on.
  struct Held {
    std::shared_ptr<os::File> first, file;
    void Release() { first.reset(), file.reset(); }
  };
  // Both flags are read now because they are cleared below, while the item may run later; first is
  // flushed only if it was written since its last sync.
  const bool first_written = first != nullptr && first->unsynced_;
  const bool written = unsynced_;
  // Held shares ownership of the os::File objects with the handles; both callbacks call Release,
  // so the files can close once the item finishes or is dropped, even after the handles are gone.
  auto held = std::make_shared<Held>(Held{first_written ? first->file_ : nullptr, file_});
  // Both files' names go in the first list, so the item is ordered after work queued on either
  // file; the second list names only this file.
  std::vector<std::string> names = {path_};
  if (first != nullptr) names.push_back(first->path_);
  os::Status s = os::RunOrQueue(
      {std::move(names), {path_},
       [held, written, offset, bytes = std::move(bytes)] {
         os::Status st;
         if (held->first) st = held->first->Sync();
         if (st.ok() && written) st = held->file->Sync();
         // The order is flush first, flush this file, write, flush again, and each step runs only
         // if the one before succeeded; Release runs whatever the result.
         if (st.ok()) st = held->file->WriteAt(static_cast<uint64_t>(offset), bytes.data(), bytes.size());
         if (st.ok()) st = held->file->Sync();
         held->Release();
         return st;
       },
       [held] { held->Release(); }});
  if (!s.ok()) return FromOs(s, StatusCode::kIoError, path_);
  // The flags clear as soon as RunOrQueue accepts the item, so a later Sync makes no call even
  // though the flush may still be queued; SyncNow waits for the queue first.
  if (first_written) first->unsynced_ = false;
  unsynced_ = false;
  return Status::Ok();
}

void DbfIo::WaitForCommit() { os::WaitForRenames(path_); }

Status DbfIo::SyncNow() {
  os::WaitForRenames(path_, /*flushes_too=*/true);
  return Sync();
}

bool DbfIo::TryLock(int64_t offset, int64_t length, bool exclusive) {
  // The last argument false keeps the lock non-blocking; any failure, not only a conflicting lock,
  // comes back as false.
  return file_
      ->LockRange(static_cast<uint64_t>(offset), static_cast<uint64_t>(length),
                  exclusive ? os::LockKind::kExclusive : os::LockKind::kShared, false)
      .ok();
}

void DbfIo::Unlock(int64_t offset, int64_t length) {
  file_->UnlockRange(static_cast<uint64_t>(offset), static_cast<uint64_t>(length));
}

Status DbfIo::ReplaceWith(const std::string& new_path) {
  os::Status s = file_->ReplaceWith(new_path);  // syncs the new file before the rename
  if (!s.ok()) return FromOs(s, StatusCode::kIoError, path_);
  unsynced_ = false;
  return Status::Ok();
}

Status DbfIo::ReplaceFile(const std::string& new_path, const std::string& target) {
  os::Status s = os::ReplaceFile(new_path, target);
  if (!s.ok()) return FromOs(s, StatusCode::kIoError, target);
  return Status::Ok();
}

Status DbfIo::WriteSmallFile(const std::string& path, const std::string& contents) {
  auto io = Create(path);
  if (!io.ok()) return io.status();
  XB_DB_RETURN_IF_ERROR((*io)->WriteAt(0, contents.data(), contents.size()));
  XB_DB_RETURN_IF_ERROR((*io)->Sync());
  // The handle is closed before the folder is synced, so the new directory entry reaches the disk
  // along with the contents.
  io->reset();
  os::Status s = os::CurrentEnv().SyncFolder(FolderOf(path));
  if (!s.ok()) return FromOs(s, StatusCode::kIoError, path);
  return Status::Ok();
}

Result<std::string> DbfIo::ReadSmallFile(const std::string& path) {
  auto io = Open(path, false, false);
  if (!io.ok()) return io.status();
  auto size = (*io)->Size();
  if (!size.ok()) return size.status();
  // At most 1 << 20 bytes (1 MiB) are read, so a larger file returns only its first MiB; resizing
  // to got trims the string if the file shrank in between.
  std::string text(static_cast<size_t>(std::min<int64_t>(*size, 1 << 20)), '\0');
  size_t got = 0;
  XB_DB_RETURN_IF_ERROR((*io)->ReadAt(0, text.data(), text.size(), got));
  text.resize(got);
  return text;
}

bool DbfIo::Exists(const std::string& path) { return os::CurrentEnv().FileExists(path); }

std::string DbfIo::FinalPath(const std::string& path) {
  os::Result<std::string> final_path = os::CurrentEnv().FinalPath(path);
  // If the Env cannot resolve the path, the path is returned unchanged.
  return final_path.ok() ? *final_path : path;
}

void DbfIo::Remove(const std::string& path) {
  if (Exists(path)) os::CurrentEnv().Erase(path);
}

std::string DbfIo::FindCaseInsensitive(const std::string& path) {
  const std::string folder = FolderOf(path);
  size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  os::WaitForRenamesLike(folder, name);  // a file being renamed into place is found
  if (Exists(path)) return path;
  auto entries = os::CurrentEnv().ListFolder(folder);
  if (!entries.ok()) return path;
  for (const auto& e : *entries) {
    // Only regular files match, and the first match in listing order wins; the folder prefix keeps
    // the caller's form, so "data/Orders.DBF" with an entry "orders.dbf" gives "data/orders.dbf".
    if (e.kind == os::FileKind::kFile && strcasecmp(e.name.c_str(), name.c_str()) == 0) {
      return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + e.name;
    }
  }
  return path;
}

}  // namespace xb::db
