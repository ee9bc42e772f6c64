/*
 * Maps Windows-style paths onto a Linux file system through a per-process table from drive letters
 * to Linux folders, and handles names in Windows form. SetDriveRoot, DriveRoot and ClearDriveRoots
 * edit that table under g_drives_mu. ResolvePath reads it to choose a starting folder and a floor,
 * normalizes the names as Windows does, then looks up each existing name without regard to
 * Windows-1252 case through FindInFolder. WindowsPathOf goes the other way, choosing the longest
 * drive root that contains a Linux path. The remaining helpers split, join and match Windows names
 * as text only.
 */
#include "platform/os/paths.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/process_state.h"
#include "platform/os/write_behind.h"

namespace xb::os {
namespace {

// Guards every access to the drive table. Drives() itself takes no lock, so every caller holds
// this first.
std::mutex g_drives_mu;
std::map<char, std::string>& Drives() { return CurrentOsState().drive_roots; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Drive letters are stored upper-case, so 'c' and 'C' share one entry.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool HasDrive(std::string_view p) { return p.size() >= 2 && IsDriveLetter(p[0]) && p[1] == ':'; }

// Characters Windows refuses in a name.
bool IsForbidden(char c) {
  const auto b = static_cast<unsigned char>(c);
  // Separators are not refused here, and bytes of 0x80 and up pass.
  return b < 0x20 || c == '<' || c == '>' || c == '"' || c == '|' || c == '*' || c == '?' ||
         c == ':';
}

// Empty segments are dropped, so "/a//b/" gives {"a", "b"} and "/" gives nothing.
std::vector<std::string> SplitLinux(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    size_t j = i;
    while (j < path.size() && path[j] != '/') ++j;
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j;
  }
  return parts;
}

// Joins the first n parts as an absolute path: ({"a", "b"}, 1) gives "/a", and n = 0 gives "/".
std::string JoinLinux(const std::vector<std::string>& parts, size_t n) {
  if (n == 0) return "/";
  std::string out;
  for (size_t i = 0; i < n; ++i) out += "/" + parts[i];
  return out;
}

// Compares whole path components: "/data" contains "/data/x" but not "/database". "/" contains
// every path.
bool IsUnder(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// The configured drive root holding `folder` (the longest), or "/" when none does.
std::string CurrentDriveRoot(const std::string& folder) {
  // With C at "/srv" and D at "/srv/d", the folder "/srv/d/x" gives "/srv/d".
  std::lock_guard<std::mutex> lock(g_drives_mu);
  std::string best = "/";
  for (const auto& [drive, root] : Drives()) {
    if (IsUnder(folder, root) && (best == "/" || root.size() > best.size())) best = root;
  }
  return best;
}

// The name of the entry of `folder` that `name` (UTF-8) stands for: itself when it exists, else
// the first entry in byte order equal to it without regard to Windows-1252 case, a file or folder
// before anything else (a link that leads nowhere, above all, never hides a table); empty when
// none.
std::string FindInFolder(Env& env, const std::string& folder, const std::string& name) {
  WaitForRenamesLike(folder, name);  // write_behind.h [B3]
  // At the root folder this avoids a leading "//".
  const std::string exact = (folder == "/" ? "" : folder) + "/" + name;
  // An exact name wins even when a sibling differing only in case also exists.
  if (env.Stat(exact).ok()) return name;
  Result<std::vector<FolderEntry>> entries = env.ListFolder(folder);
  if (!entries.ok()) return {};
  const std::string wanted = Cp1252FromUtf8(name);
  std::string other;  // the first match that is no file or folder
  for (const FolderEntry& entry : *entries) {
    const std::string as_cp1252 = Cp1252FromUtf8(entry.name);
    // Names the code page cannot spell (or that are not UTF-8) match only exactly.
    if (Utf8FromCp1252(as_cp1252) != entry.name) continue;
    if (!Cp1252EqualsIgnoreCase(as_cp1252, wanted)) continue;
    // A file or folder match returns at once. A match of kind kOther is kept only as a fallback in
    // case nothing better follows.
    if (entry.kind != FileKind::kOther) return entry.name;
    if (other.empty()) other = entry.name;
  }
  return other;
}

}  // namespace

// Trailing slashes are trimmed but "/" stays "/", so "/srv/c///" is stored as "/srv/c". An empty
// folder removes the drive.
void SetDriveRoot(char drive, std::string folder) {
  assert(IsDriveLetter(drive));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::lock_guard<std::mutex> lock(g_drives_mu);
  if (folder.empty()) {
    Drives().erase(UpperAscii(drive));
  } else {
    assert(folder[0] == '/');
    Drives()[UpperAscii(drive)] = std::move(folder);
  }
}

// Returns an empty string for an unmapped drive; ResolvePath treats that as "no folder".
std::string DriveRoot(char drive) {
  std::lock_guard<std::mutex> lock(g_drives_mu);
  auto it = Drives().find(UpperAscii(drive));
  return it == Drives().end() ? std::string() : it->second;
}

void ClearDriveRoots() {
  std::lock_guard<std::mutex> lock(g_drives_mu);
  Drives().clear();
}

Result<std::string> ResolvePath(std::string_view windows_path) {
  const std::string original(windows_path);
  if (windows_path.empty()) return Status::Error(OsError::kPathNotFound, original, "empty path");
  Env& env = CurrentEnv();

  char drive = 0;
  std::string_view rest = windows_path;
  if (HasDrive(rest)) {
    drive = UpperAscii(rest[0]);
    rest.remove_prefix(2);
  }
  // The drive prefix is removed first, so "C:" passes while any later ':' is refused.
  for (char c : rest) {
    if (IsForbidden(c)) {
      return Status::Error(OsError::kInvalidName, original, "a name holds a character Windows refuses");
    }
  }
  const bool rooted = !rest.empty() && IsSeparator(rest[0]);
  const bool trailing_separator = !rest.empty() && IsSeparator(rest.back());

  // The folder the path starts from, and the folder ".." never climbs above.
  std::string base, floor;
  // With a drive, a relative path starts from the current folder only when that folder lies inside
  // the drive root, and from the root otherwise.
  if (drive != 0) {
    floor = DriveRoot(drive);
    if (floor.empty()) {
      return Status::Error(OsError::kPathNotFound, original,
                           std::string("drive ") + drive + ": has no folder");
    }
    base = floor;
    if (!rooted) {
      Result<std::string> cwd = env.CurrentFolder();
      if (cwd.ok() && IsUnder(*cwd, floor)) base = *cwd;
    }
  } else {
    // Without a drive the current folder must be known. The floor is the longest root containing
    // it, or "/" when none does.
    Result<std::string> cwd = env.CurrentFolder();
    if (!cwd.ok()) return cwd.status();
    floor = CurrentDriveRoot(*cwd);
    base = rooted ? floor : *cwd;
  }

  std::vector<std::string> parts = SplitLinux(base);
  const size_t floor_depth = SplitLinux(floor).size();
  // Names taken from base keep their spelling. Only the names added after it are looked up, and
  // also those added after a ".." climbs below this point.
  size_t resolve_from = parts.size();  // the names from here on need a case lookup

  // Split the Windows names, dropping what Windows drops: "." segments, a single trailing period
  // of a segment, and trailing periods and blanks of the last name (unless a separator follows).
  std::vector<std::string> names;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    if (j > i) names.emplace_back(rest.substr(i, j - i));
    i = j;
  }
  // In "a\b.\c. " the middle name loses its single dot and the last loses every dot and blank,
  // giving "a", "b" and "c". A middle "x.." stays as it is. A last "..." becomes empty and is
  // skipped below.
  for (size_t k = 0; k < names.size(); ++k) {
    std::string& name = names[k];
    if (name == "." || name == "..") continue;
    if (k + 1 == names.size() && !trailing_separator) {
      while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    } else if (name.size() >= 2 && name.back() == '.' && name[name.size() - 2] != '.') {
      name.pop_back();
    }
  }

  for (const std::string& name : names) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // Never climbs below floor_depth, so "C:\..\.." stays at the drive root.
      if (parts.size() > floor_depth) parts.pop_back();
      if (parts.size() < resolve_from) resolve_from = parts.size();
      continue;
    }
    // Names are converted from Windows-1252 bytes to UTF-8 for Linux.
    parts.push_back(Utf8FromCp1252(name));
  }

  // Find each existing name without regard to case; stop at the first missing one.
  for (size_t k = resolve_from; k < parts.size(); ++k) {
    const std::string found = FindInFolder(env, JoinLinux(parts, k), parts[k]);
    if (found.empty()) break;
    parts[k] = found;
  }
  return JoinLinux(parts, parts.size());
}

// Keeps the trailing separator: "C:\a\b.txt" gives "C:\a\", "C:x" gives "C:", and a bare name
// gives an empty string.
std::string FolderOf(std::string_view windows_path) {
  const size_t sep = windows_path.find_last_of("\\/");
  if (sep != std::string_view::npos) return std::string(windows_path.substr(0, sep + 1));
  if (HasDrive(windows_path)) return std::string(windows_path.substr(0, 2));
  return {};
}

std::string FileNameOf(std::string_view windows_path) {
  return std::string(windows_path.substr(FolderOf(windows_path).size()));
}

std::string ExtensionOf(std::string_view windows_path) {
  const std::string name = FileNameOf(windows_path);
  // Takes the last dot of the file name only: "a.tar.gz" gives ".gz", and ".profile" is all
  // extension.
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string BaseNameOf(std::string_view windows_path) {
  const std::string name = FileNameOf(windows_path);
  return name.substr(0, name.size() - ExtensionOf(name).size());
}

std::string WithExtension(std::string_view windows_path, std::string_view extension) {
  const std::string ext = ExtensionOf(windows_path);
  // Replaces the existing extension, or appends when there is none. The given extension is added
  // as is, so it carries its own dot.
  return std::string(windows_path.substr(0, windows_path.size() - ext.size())) +
         std::string(extension);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out(folder);
  // No separator is added after a separator or after a bare drive, so "C:" plus "x" stays
  // drive-relative as "C:x". Leading separators of name are dropped.
  if (!IsSeparator(out.back()) && !(out.size() == 2 && HasDrive(out))) out += '\\';
  while (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  return out + std::string(name);
}

// Iterative with one back-track point, so a long name with many '*' costs no recursion.
bool GlobMatch(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // '?' matches any one character. On a mismatch the loop retries from the last '*', letting it
    // swallow one more character. For "A*C" against "ABBC", the star takes "B", then "BB", and the
    // final "C" matches.
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match nothing, so "A*" matches "A".
  return p == pattern.size();
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  const std::string p = Cp1252UpperText(pattern);
  const std::string n = Cp1252UpperText(name);
  const bool name_has_dot = n.find('.') != std::string::npos;
  // Matching ignores case through Windows-1252 upper case. For a dotless name, "REPORT.*" matches
  // as "REPORT" would.
  if (p.size() >= 2 && p.ends_with(".*") && !name_has_dot) {
    return GlobMatch(std::string_view(p).substr(0, p.size() - 2), n);
  }
  // A pattern with one trailing '.' matches only dotless names, so "*." accepts "README" but not
  // "A.TXT".
  if (p.size() >= 2 && p.back() == '.' && p[p.size() - 2] != '.') {
    return !name_has_dot && GlobMatch(std::string_view(p).substr(0, p.size() - 1), n);
  }
  return GlobMatch(p, n);
}

bool IsPlainName(std::string_view name) {
  bool meaningful = false;
  for (const char c : name) {
    if (IsForbidden(c) || IsSeparator(c) || c == '\x7F') return false;
    // At least one character must be other than ' ' or '.', so "", ".." and " . " are not plain.
    meaningful = meaningful || (c != ' ' && c != '.');
  }
  return meaningful;
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string LinuxFolderOf(std::string_view linux_path) {
  const size_t slash = linux_path.find_last_of('/');
  // Gives "." when there is no slash, and "/" for "/x".
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? std::string("/") : std::string(linux_path.substr(0, slash));
}

std::string LinuxNameOf(std::string_view linux_path) {
  const size_t slash = linux_path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? linux_path : linux_path.substr(slash + 1));
}

namespace windows_form {

bool IsUnderRoot(std::string_view path, std::string_view root) {
  if (root == "/") return true;
  // The same component-wise containment as IsUnder.
  return path == root || (path.size() > root.size() && path.substr(0, root.size()) == root &&
                          path[root.size()] == '/');
}

}  // namespace windows_form

std::string WindowsPathOf(std::string_view linux_path) {
  char drive = 0;
  std::string best_root;
  for (char d = 'A'; d <= 'Z'; ++d) {
    std::string root = DriveRoot(d);
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty() || !windows_form::IsUnderRoot(linux_path, root)) continue;
    // The longest root wins; on a tie the earlier letter is kept.
    if (drive != 0 && root.size() <= best_root.size()) continue;  // the longest root wins
    drive = d;
    best_root = root;
  }
  // With C at "/srv/c", "/srv/c/data/a.txt" skips 7 characters and becomes "C:\data\a.txt". With
  // no containing root, "/x/y" becomes "\x\y", with no drive.
  const std::size_t skip = drive == 0 || best_root == "/" ? 1 : best_root.size() + 1;
  std::string_view rest = linux_path.size() > skip ? linux_path.substr(skip) : "";
  while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string out;
  if (drive != 0) out = std::string(1, drive) + ":";
  std::string tail = Cp1252FromUtf8(rest);
  std::replace(tail.begin(), tail.end(), '/', '\\');
  return out + "\\" + tail;
}

}  // namespace xb::os
