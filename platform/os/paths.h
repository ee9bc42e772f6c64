// Windows-style paths on Linux. The system builds Windows paths in Windows-1252
// ("root\emp\Empresa.dbf", "C:\OLD\EMP\"); ResolvePath maps one to the Linux (UTF-8) path that
// the environment's file operations take:
//   - '\' and '/' both separate names; a run of separators counts as one;
//   - "X:" names a drive whose folder is set with SetDriveRoot; "X:\a" is under that folder and
//     "X:a" is relative to the current folder when the current folder lies under X's root,
//     else relative to X's root;
//   - a path that starts with a separator and no drive is rooted at the current drive: the
//     configured drive root holding the current folder (the longest one), or "/" when no
//     configured root holds it, so "/home/ana/data" works as given on Linux;
//   - any other path is relative to the current folder (the result is still absolute);
//   - "." is dropped and ".." removes the name before it, never climbing above the drive root
//     (or "/"), as Windows does;
//   - every name that exists is found without regard to case (ASCII and the Windows-1252 accented
//     letters), so "\emp\", "\Emp\" and "\EMP\" reach the same folder; when several entries differ
//     only in case the one spelt exactly as given wins (when it leads somewhere), else the first
//     in byte order of the UTF-8 names that is a file or folder (a symbolic link counts as what it
//     leads to; a link to nothing only when nothing else matches); names below the first missing
//     one keep the case given, so a new file keeps it;
//   - a trailing separator is dropped ("C:\OLD\EMP\" is the folder itself); as on Windows,
//     trailing periods and blanks of the last name are dropped, and one trailing period of any
//     other name ("empresa.dbf." is "empresa.dbf");
//   - UNC names have no meaning of their own ("\\server\share" reads as "\server\share").
// Names are converted from Windows-1252 to UTF-8 on the way. Folder lookups go through the current
// environment (env.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/os/status.h"

namespace xb::os {

// Sets the Linux folder that drive `drive` ('A'..'Z', either case) stands for; an empty `folder`
// removes the drive. `folder` must be absolute; a trailing '/' is ignored. Process-wide.
void SetDriveRoot(char drive, std::string folder);
// The folder set for `drive`, or the empty text when it has none.
std::string DriveRoot(char drive);
// Removes every drive (tests).
void ClearDriveRoots();

// The Linux path for a Windows path, as described above.
// Fails with kPathNotFound (3) for an empty path or a drive without a configured folder, and with
// kInvalidName (123) for a name holding a character Windows forbids in names (< > " | * ? or a
// control character, or ':' other than after the drive letter).
Result<std::string> ResolvePath(std::string_view windows_path);

// The Windows form of a Linux path: "C:\PROG\a.dbf" when it lies under the folder of drive C
// (the longest such drive root wins), "C:\" for the drive's root itself; a path under no drive
// root is read from "/": "\home\ana" ("\" for "/"). Names come out in Windows-1252.
std::string WindowsPathOf(std::string_view linux_path);

// Splitting Linux paths; nothing touches the disk. LinuxFolderOf("/data/emp/a.dbf") == "/data/emp"
// ("/" for a file of the root, "." for a bare name); LinuxNameOf(...) == "a.dbf".
std::string LinuxFolderOf(std::string_view linux_path);
std::string LinuxNameOf(std::string_view linux_path);

// Splitting and joining Windows paths. Both separators are accepted; nothing touches the disk.
// FolderOf("c:\data\emp\empresa.dbf") == "c:\data\emp\" (with its separator; "" when none, "C:"
// for "C:x.dbf").
std::string FolderOf(std::string_view windows_path);
// FileNameOf(...) == "empresa.dbf": what follows the last separator (or the drive's colon).
std::string FileNameOf(std::string_view windows_path);
// ExtensionOf(...) == ".dbf": from the last dot of the file name, "" when it has none.
std::string ExtensionOf(std::string_view windows_path);
// BaseNameOf(...) == "empresa": the file name without its extension (as ExtensionOf cuts it).
std::string BaseNameOf(std::string_view windows_path);
// The path with its extension replaced by `extension` (".cdx"; "" removes it).
std::string WithExtension(std::string_view windows_path, std::string_view extension);
// `folder` and `name` joined with one '\' between them ("" folder gives `name`).
std::string JoinPath(std::string_view folder, std::string_view name);

// Whether a Windows-1252 file name matches a Windows wildcard pattern, without regard to case:
// '*' any run of characters, '?' exactly one. As on Windows, "*.*" matches every name (also names
// without a dot), a pattern ending in ".*" matches a name without a dot when the part before the
// ".*" matches it ("CNF*.*" matches "CNF1"), and a pattern ending in "." matches only names
// without a dot ("*." matches "README"). No 8.3 short-name matching.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Whether `text` matches `pattern` byte for byte: '*' any run, '?' exactly one, over the whole
// text. No Windows rules for dots and no case folding: a caller that ignores case folds both first.
bool GlobMatch(std::string_view pattern, std::string_view text);

// Whether the Windows-1252 text `name` can be one name in a folder: it holds no separator ('\'
// or '/'), no character Windows refuses in a name (< > : " | * ? or a control byte), and something
// besides blanks and periods (which Windows drops at the end of a name, so that "..", "." and ". ."
// would name another folder or none). Text that a program puts into a path from its data (a
// company code, a user code) must pass this before it is used.
bool IsPlainName(std::string_view name);

// Whether a Windows-1252 name holds a wildcard character ('*' or '?').
bool HasWildcards(std::string_view name);

}  // namespace xb::os
