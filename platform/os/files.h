// File operations built on the current environment (env.h): copy, move, erase, atomic whole-file
// replace, wildcard listing. Paths are Linux paths (ResolvePath in paths.h makes them from the
// system's Windows paths) except where a function says it takes a Windows path. Because each
// step goes through CurrentEnv(), a FaultInjectionEnv sees every write, sync and rename of them.
//
// The replacements (CopyFile, ReplaceFile, WriteFileAtomically) end with the new file synced,
// renamed over its target and the folder synced. With write-behind on (write_behind.h) that last
// part is queued: the call returns once the new file is written, the environment's operations on
// the target wait for the rename [B3], and a failure of the queued part (the target then keeps its
// old file, the new one is erased) comes from the next barrier.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/status.h"

namespace xb::os {

// The local date and time of a last-write time (FileInfo::modified_unix_micros), for file dates
// shown to the user.
WallTime LocalWallTime(int64_t unix_micros);

// Whole-file replacements (CopyFile, ReplaceFile, WriteFileAtomically, File::ReplaceWith) keep
// what the replaced file was: its mode, its owner and group as far as the process may give them
// (Env::Rename), and, when its name is a symbolic link, the link, whose file (Env::FinalPath)
// gets the new contents; a link that leads to nothing is not written through (2).

// Copies the file `from` onto `to`, replacing an existing `to` (CopyFile with overwrite). The
// bytes go to a temporary file in `to`'s folder, which is synced and then renamed over `to`, so a
// crash or a failure never leaves a half-copied `to`: it is the old file or the complete copy. The
// copy keeps the source's last-write time. Fails with 2/3 (missing source or target folder, a
// target that is a link to nothing), 32 (the source held exclusively by another handle, or the
// target open by any handle: the target stays as it was), 5 (a folder, a read-only target), 112
// (disk full); no temporary file is left.
Status CopyFile(const std::string& from, const std::string& to);
// The same, with `edit` run on the complete copy (beside `to`, open for reading and writing) before
// it is synced and takes `to`'s name: the name never reaches the copy as it was before the edit. A
// failure of `edit` fails the copy, leaving `to` as it was.
Status CopyFile(const std::string& from, const std::string& to,
                const std::function<Status(File&)>& edit);

// Whether a whole-file replacement may put a new file at `target` (a Linux path; the file a link
// leads to, Env::FinalPath): Ok when nothing is there; fails as CopyFile does with 32 when any
// handle has it open, 5 when it is a folder or read-only.
Status CheckReplaceable(const std::string& target);

// Writes a copy of the file `from` as `to` (made, or emptied when it exists), without a sync and
// without a rename: for a scratch file that is moved into place later by a replacement that syncs
// it first. A failure may leave `to` part written. Fails like CopyFile.
Status CopyBytes(const std::string& from, const std::string& to);

// Renames or moves `from` to `to`; fails with 183 when `to` exists, 32 when `from` is open.
Status MoveFile(const std::string& from, const std::string& to);

// Erases `path`; fails with 32 when any handle has it open, 2/3 when it does not exist.
Status EraseFile(const std::string& path);

// Makes `path` and any missing folders above it; an existing folder is not an error.
Status CreateFolders(const std::string& path);

// The name, beside `target` (same folder; beside the file it leads to when `target` is a link),
// of a temporary file for a replacement of `target`: "<name>.~<pid><count>" (kTempSuffixMark).
// Nothing is created.
std::string TempPathBeside(const std::string& target);
inline constexpr std::string_view kTempSuffixMark = ".~";

// A new empty file beside `target`, created with kCreateNew and Share::kExclusive, read-write.
struct NewFile {
  std::unique_ptr<File> file;
  std::string path;
};
Result<NewFile> CreateFileBeside(const std::string& target);

// Puts the complete file `new_path` in place of `target` for a caller that does not hold `target`
// open: syncs `new_path`, renames it over `target` (atomic: a crash leaves the old or the new file,
// never a mixture), syncs the folder. Fails with 32, leaving `target` and `new_path` as they were,
// when any handle has `target` open. A caller that holds the target open exclusively uses
// File::ReplaceWith instead.
// REQUIRES: `new_path` in the folder of Env::FinalPath(`target`) (as TempPathBeside and
// CreateFileBeside make it), not open.
Status ReplaceFile(const std::string& new_path, const std::string& target);

// Writes `contents` as the whole of `path` atomically (a temporary file beside it, synced, renamed
// over it, folder synced). On failure `path` is unchanged and no temporary file is left. Fails
// with 32 when any handle has `path` open.
Status WriteFileAtomically(const std::string& path, std::string_view contents);

// The whole contents of a file (opened for reading, sharing deny-none).
Result<std::string> ReadWholeFile(const std::string& path);
// The same for a file that may be no longer than `max_bytes`: a longer one, or a device that
// never ends (/dev/zero), fails with 223 once max_bytes + 1 bytes are read; no more is kept.
Result<std::string> ReadWholeFile(const std::string& path, size_t max_bytes);
// At most the first `max_bytes` bytes of a file (all of a shorter one).
Result<std::string> ReadFileHead(const std::string& path, size_t max_bytes);

// The folder where `program` keeps the state of the user's runs (reports of its errors, logs):
// $XDG_STATE_HOME/<program>, else $HOME/.local/state/<program>; only absolute values of either
// variable count. "" when neither gives one. Nothing is created.
std::string UserStateFolder(std::string_view program);
// The folder where `program` keeps what it makes for the user and may make again (pages it
// writes to be shown): $XDG_CACHE_HOME/<program>, else $HOME/.cache/<program>; only absolute
// values of either variable count. "" when neither gives one. Nothing is created.
std::string UserCacheFolder(std::string_view program);
// A new folder that only this user may enter (mode 0700), made in the temporary folder ($TMPDIR
// when absolute, else /tmp) under the name `prefix` followed by six random characters. A new
// name each time, so no other user can have prepared it. Fails as the folder's creation does.
Result<std::string> MakePrivateTempFolder(std::string_view prefix);

// A file found by FindFiles.
struct FoundFile {
  std::string name;        // Windows-1252, as the system sees it
  std::string linux_path;  // the full Linux path
  FileInfo info;
};

// The files (not folders) whose names match the Windows wildcard pattern of the Windows path
// `windows_pattern` ("root\EMP\CNF*.*", "*.dbf"), without regard to case (WildcardMatch in
// paths.h), in byte order of their names. The folder part is resolved with ResolvePath; when it
// does not exist the call fails with 3; no match gives an empty list. Names that are not valid
// UTF-8 on disk are returned byte for byte.
Result<std::vector<FoundFile>> FindFiles(std::string_view windows_pattern);

}  // namespace xb::os
