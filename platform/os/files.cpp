/*
 * Builds file operations over the current env: replacing a file's contents through a temporary
 * beside it, copying, bounded reads, per-user folders from the environment and wildcard searches
 * of a folder. Replacements share one path: the content goes into a new exclusive file named
 * beside the final target (after links). PublishBeside then syncs it, renames it over the target
 * and syncs the folder, either at once or queued through RunOrQueue when write-behind is on. Until
 * publishing, a failure closes and erases the temporary, so the target keeps its old file.
 * Temporary names draw on one process-wide counter.
 */
#include "platform/os/files.h"

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/os/cp1252.h"
#include "platform/os/paths.h"
#include "platform/os/write_behind.h"

namespace xb::os {
namespace {

// 64 KiB (1 << 16 = 65536 bytes) per read in ReadWholeFile and ReadUpTo.
constexpr size_t kCopyChunk = 1 << 16;

// Puts the complete new file `temp`, still open as `file`, in place of `target`
// (write_behind.h [B1]): its bytes synced, then renamed over the target, then the folder synced;
// at once, or queued with write-behind on. On a failure the target keeps its old file and `temp`
// is erased. `env` must outlive the queued work.
Status PublishBeside(Env& env, std::unique_ptr<File> file, const std::string& temp,
                     const std::string& target) {
  // The rename holds both names; the folder's sync follows as an item of its own, so that the
  // program's waits for the name end with the rename.
  std::shared_ptr<File> held(std::move(file));
  // Both functions below share held: the first syncs, closes and renames temp over the target; the
  // second closes and erases temp without touching the target.
  Status renamed = RunOrQueue({{target, temp},
                               {target, temp},
                               [&env, held, temp, target] {
                                 Status s = held->Sync();
                                 const Status closed = held->Close();
                                 // A sync failure is kept over a close failure; the close runs
                                 // either way, and the rename only after both succeeded.
                                 if (s.ok()) s = closed;
                                 if (s.ok()) s = env.Rename(temp, target, /*replace=*/true);
                                 // Any failed step erases temp; the target keeps its old file.
                                 if (!s.ok()) env.Erase(temp);
                                 return s;
                               },
                               [&env, held, temp] {
                                 held->Close();
                                 env.Erase(temp);
                               }});
  // The folder's sync is run or queued only when the rename step was run or queued without error.
  if (!renamed.ok()) return renamed;
  return RunOrQueue(
      {{target}, {}, [&env, target] { return env.SyncFolder(LinuxFolderOf(target)); }, {}});
}

}  // namespace

WallTime LocalWallTime(int64_t unix_micros) {
  int64_t secs = unix_micros / 1000000;
  int64_t micros = unix_micros % 1000000;
  // Division truncates toward zero: for -1 µs secs is 0 and micros -1, shifted here to secs -1 and
  // micros 999999, the last microsecond of the second before the epoch.
  if (micros < 0) {
    micros += 1000000;
    --secs;
  }
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm local{};
  localtime_r(&t, &local);
  WallTime w;
  w.year = local.tm_year + 1900;
  w.month = local.tm_mon + 1;
  w.day = local.tm_mday;
  w.micros_since_midnight = (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000000 + micros;
  return w;
}

std::string TempPathBeside(const std::string& target) {
  // One counter for every call in the process, so two temps made at once by different threads
  // differ in their last number.
  static std::atomic<unsigned> counter{0};
  // Beside the file a link leads to: the rename that follows must stay in its folder.
  Result<std::string> final_target = CurrentEnv().FinalPath(target);
  // When FinalPath fails, the path as given is used.
  const std::string& file = final_target.ok() ? *final_target : target;
  const std::string folder = LinuxFolderOf(file);
  // For target /data/a.dbf, process 42 and count 7 the name is /data/a.dbf, then kTempSuffixMark,
  // then 42_7; a file in / gets no doubled slash.
  return (folder == "/" ? "" : folder) + "/" + LinuxNameOf(file) + std::string(kTempSuffixMark) +
         std::to_string(CurrentEnv().ProcessId()) + "_" + std::to_string(++counter);
}

Result<NewFile> CreateFileBeside(const std::string& target) {
  // kCreateNew turns an existing name into an error rather than opening it, and Share::kExclusive
  // keeps every other open out while the contents are written.
  OpenOptions options{Access::kReadWrite, Share::kExclusive, Disposition::kCreateNew};
  for (int attempt = 0;; ++attempt) {
    std::string path = TempPathBeside(target);
    Result<std::unique_ptr<File>> file = CurrentEnv().Open(path, options);
    if (file.ok()) return NewFile{std::move(*file), std::move(path)};
    // A stray file of a crashed process with the same number: take the next number.
    if (file.status().code() != OsError::kFileExists || attempt >= 100) return file.status();
  }
}

Status CopyFile(const std::string& from, const std::string& link_or_file) {
  // Copies with no edit step, since an empty function tests false below.
  return CopyFile(from, link_or_file, {});
}

Status CopyFile(const std::string& from, const std::string& link_or_file,
                const std::function<Status(File&)>& edit) {
  Env& env = CurrentEnv();
  // Resolves a link so the copy replaces the file it leads to and the link itself stays.
  Result<std::string> final_to = env.FinalPath(link_or_file);
  if (!final_to.ok()) return final_to.status();
  const std::string& to = *final_to;
  Result<std::unique_ptr<File>> source =
      env.Open(from, {Access::kRead, Share::kDenyNone, Disposition::kOpenExisting});
  if (!source.ok()) return source.status();
  // The source's Stat is kept so its modification time can be set on the copy before publishing.
  Result<FileInfo> info = env.Stat(from);
  if (!info.ok()) return info.status();
  // Refuse before copying a byte when the target is busy; the rename checks again.
  XB_OS_RETURN_IF_ERROR(CheckReplaceable(to));
  Result<NewFile> temp = CreateFileBeside(to);
  if (!temp.ok()) return temp.status();
  // The temporary is new and empty, so CopyFrom, writing from offset 0, leaves an exact copy.
  Status s = temp->file->CopyFrom(**source);
  (*source)->Close();
  // edit sees the complete copy and may change it before it is published; its failure discards the
  // copy.
  if (s.ok() && edit) s = edit(*temp->file);
  if (s.ok()) s = env.SetModified(temp->path, info->modified_unix_micros);
  if (!s.ok()) {
    temp->file->Close();
    env.Erase(temp->path);
    return s;
  }
  return PublishBeside(env, std::move(temp->file), temp->path, to);
}

Status CheckReplaceable(const std::string& target) {
  Env& env = CurrentEnv();
  if (env.IsOpenElsewhere(target)) {
    return Status::Error(OsError::kSharingViolation, target, "replace: the target is open");
  }
  Result<FileInfo> info = env.Stat(target);
  // A target whose Stat fails passes both checks below; only an existing folder or read-only file
  // is refused.
  if (info.ok() && info->kind == FileKind::kFolder) {
    return Status::Error(OsError::kAccessDenied, target, "replace: the target is a folder");
  }
  if (info.ok() && info->read_only) {
    return Status::Error(OsError::kAccessDenied, target, "replace: the target is read-only");
  }
  return Status::Ok();
}

Status CopyBytes(const std::string& from, const std::string& to) {
  Env& env = CurrentEnv();
  Result<std::unique_ptr<File>> source =
      env.Open(from, {Access::kRead, Share::kDenyNone, Disposition::kOpenExisting});
  if (!source.ok()) return source.status();
  // Unlike CopyFile, this writes straight into to, emptied by kCreateAlways once the share check
  // passes: no temporary, no sync and no copied modification time.
  Result<std::unique_ptr<File>> target =
      env.Open(to, {Access::kReadWrite, Share::kExclusive, Disposition::kCreateAlways});
  if (!target.ok()) return target.status();
  return (*target)->CopyFrom(**source);
}

Status MoveFile(const std::string& from, const std::string& to) {
  return CurrentEnv().Rename(from, to, /*replace=*/false);
}

Status EraseFile(const std::string& path) { return CurrentEnv().Erase(path); }

Status CreateFolders(const std::string& path) {
  Env& env = CurrentEnv();
  std::string so_far;
  size_t i = 0;
  while (i < path.size()) {
    // Searching from i + 1 skips the slash at i: for /a/b the prefixes are /a then /a/b; for a//b
    // they are a, a/ (skipped) and a//b.
    const size_t next = path.find('/', i + 1);
    so_far = path.substr(0, next == std::string::npos ? path.size() : next);
    i = next == std::string::npos ? path.size() : next;
    if (so_far.empty() || so_far == "/" || so_far.back() == '/') continue;
    if (env.FolderExists(so_far)) continue;
    Status s = env.CreateFolder(so_far);
    // A folder made by someone else meanwhile is accepted, as long as it now exists as a folder.
    if (!s.ok() && !(s.code() == OsError::kAlreadyExists && env.FolderExists(so_far))) return s;
  }
  return Status::Ok();
}

Status ReplaceFile(const std::string& new_path, const std::string& link_or_file) {
  Env& env = CurrentEnv();
  Result<std::string> final_target = env.FinalPath(link_or_file);
  if (!final_target.ok()) return final_target.status();
  const std::string& target = *final_target;
  // Refused before anything is queued when the target is busy; the rename checks again.
  if (env.IsOpenElsewhere(target)) {
    return Status::Error(OsError::kSharingViolation, target, "replace: the target is open");
  }
  Result<std::unique_ptr<File>> file =
      env.Open(new_path, {Access::kReadWrite, Share::kExclusive, Disposition::kOpenExisting});
  if (!file.ok()) return file.status();
  if (!WriteBehindOn()) {
    // At once: the new file is synced and closed before the rename; an error returns with new_path
    // still on disk for the caller.
    XB_OS_RETURN_IF_ERROR((*file)->Sync());
    (*file)->Close();
    XB_OS_RETURN_IF_ERROR(env.Rename(new_path, target, /*replace=*/true));
    return env.SyncFolder(LinuxFolderOf(target));
  }
  // Queued, a failure has nobody left to erase the new file: the queue does.
  return PublishBeside(env, std::move(*file), new_path, target);
}

Status WriteFileAtomically(const std::string& link_or_file, std::string_view contents) {
  Env& env = CurrentEnv();
  Result<std::string> final_path = env.FinalPath(link_or_file);
  if (!final_path.ok()) return final_path.status();
  const std::string& path = *final_path;
  if (env.IsOpenElsewhere(path)) {
    return Status::Error(OsError::kSharingViolation, path, "write: the file is open");
  }
  Result<NewFile> temp = CreateFileBeside(path);
  if (!temp.ok()) return temp.status();
  // Write starts at the new handle's position 0; empty contents publish an empty file.
  Status s = temp->file->Write(contents);
  if (!s.ok()) {
    temp->file->Close();
    env.Erase(temp->path);
    return s;
  }
  return PublishBeside(env, std::move(temp->file), temp->path, path);
}

Result<std::string> ReadWholeFile(const std::string& path) {
  Result<std::unique_ptr<File>> file =
      CurrentEnv().Open(path, {Access::kRead, Share::kDenyNone, Disposition::kOpenExisting});
  if (!file.ok()) return file.status();
  std::string contents;
  std::string buffer(kCopyChunk, '\0');
  for (;;) {
    Result<size_t> got = (*file)->Read(buffer.data(), buffer.size());
    if (!got.ok()) return got.status();
    if (*got == 0) return contents;
    contents.append(buffer, 0, *got);
  }
}

namespace {

// Reads from the start of `path` until the end or until `limit` bytes are held.
Result<std::string> ReadUpTo(const std::string& path, size_t limit) {
  Result<std::unique_ptr<File>> file =
      CurrentEnv().Open(path, {Access::kRead, Share::kDenyNone, Disposition::kOpenExisting});
  if (!file.ok()) return file.status();
  std::string contents;
  std::string buffer(kCopyChunk, '\0');
  // Each read asks only for what is still missing, so contents never exceed limit: for limit 10,
  // one read asks for 10 bytes, not 65536.
  while (contents.size() < limit) {
    const size_t want = std::min(buffer.size(), limit - contents.size());
    Result<size_t> got = (*file)->Read(buffer.data(), want);
    if (!got.ok()) return got.status();
    if (*got == 0) break;
    contents.append(buffer, 0, *got);
  }
  return contents;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path, size_t max_bytes) {
  // Reads one byte past max_bytes to tell a file of exactly max_bytes from a longer one: for max
  // 10 the limit is 11, and 11 bytes read mean kFileTooLarge. npos stays as is so + 1 cannot wrap
  // to 0.
  const size_t limit = max_bytes == std::string::npos ? max_bytes : max_bytes + 1;
  Result<std::string> contents = ReadUpTo(path, limit);
  if (contents.ok() && contents->size() > max_bytes) {
    return Status::Error(OsError::kFileTooLarge, path,
                         "read: longer than " + std::to_string(max_bytes) + " bytes");
  }
  return contents;
}

Result<std::string> ReadFileHead(const std::string& path, size_t max_bytes) {
  // Longer files are cut at max_bytes without an error.
  return ReadUpTo(path, max_bytes);
}

std::string UserStateFolder(std::string_view program) {
  const char* state = std::getenv("XDG_STATE_HOME");
  // Only absolute values count: a relative or empty XDG_STATE_HOME falls back to HOME, and with
  // neither absolute the result is empty.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/" + std::string(program);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::string(home) + "/.local/state/" + std::string(program);
  }
  return {};
}

std::string UserCacheFolder(std::string_view program) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/" + std::string(program);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/" + std::string(program);
  return {};
}

Result<std::string> MakePrivateTempFolder(std::string_view prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && tmp[0] == '/') ? std::string(tmp) : std::string("/tmp");
  pattern += "/" + std::string(prefix) + "XXXXXX";
  // mkdtemp makes the folder with mode 0700 under a name nobody held.
  if (mkdtemp(pattern.data()) == nullptr) return Status::FromErrno(errno, "make folder", pattern);
  return pattern;
}

Result<std::vector<FoundFile>> FindFiles(std::string_view windows_pattern) {
  Env& env = CurrentEnv();
  std::string folder_part = FolderOf(windows_pattern);
  const std::string name_pattern = FileNameOf(windows_pattern);
  // A pattern without a folder searches the current folder.
  if (folder_part.empty()) folder_part = ".";
  Result<std::string> folder = ResolvePath(folder_part);
  if (!folder.ok()) return folder.status();
  WaitForRenamesIn(*folder);  // write_behind.h [B3]
  Result<std::vector<FolderEntry>> entries = env.ListFolder(*folder);
  if (!entries.ok()) return entries.status();
  std::vector<FoundFile> found;
  // An empty name pattern matches nothing, though the folder is still listed so its errors are
  // returned.
  if (name_pattern.empty()) return found;
  for (const FolderEntry& entry : *entries) {
    if (entry.kind != FileKind::kFile) continue;
    // Names are matched in CP1252; when the round trip does not give back the name on disk, the
    // raw name is matched and returned.
    std::string name = Cp1252FromUtf8(entry.name);
    if (Utf8FromCp1252(name) != entry.name) name = entry.name;  // not UTF-8 on disk
    if (!WildcardMatch(name_pattern, name)) continue;
    FoundFile file;
    // Joined without a doubled slash when the folder is the root.
    file.linux_path = (*folder == "/" ? "" : *folder) + "/" + entry.name;
    Result<FileInfo> info = env.Stat(file.linux_path);
    if (!info.ok()) continue;  // erased meanwhile
    file.name = std::move(name);
    file.info = *info;
    found.push_back(std::move(file));
  }
  return found;
}

}  // namespace xb::os
