/*
 * Keeps an INI file as a list of lines, each holding its text and line end verbatim plus a kind,
 * name and value that Classify derives, so Serialize gives back the bytes read with only edited
 * lines changed. Parse classifies line by line, noting whether a section header has been seen.
 * Lookups find the first header of a name and scan its entries up to the next header, while edits
 * rewrite one line, insert one, or rebuild the list without the removed lines. The profile
 * functions resolve a Windows path (a bare name against the process-wide Windows folder) and load
 * it with LoadIniFile; writes apply one edit and rewrite the file atomically only when the text
 * changed.
 */
#include "platform/os/ini_file.h"

#include <cerrno>
#include <cstdlib>

#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process_state.h"
#include "platform/os/trim.h"

namespace xb::os {
namespace {

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Strips one pair of matching quotes only: "'x'" gives x, "\"x'" stays as it is, and "\"\"" gives
// an empty value.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && IsQuote(v.front()) && v.back() == v.front()) {
    v.remove_prefix(1);
    v.remove_suffix(1);
  }
  return v;
}

Status Invalid(std::string detail) {
  return Status::Error(OsError::kInvalidParameter, "", std::move(detail));
}

// A value is written as given unless reading would change it.
std::string Encode(std::string_view value) {
  // For example " a" is written as "\" a\"", and "'x'" as "\"'x'\"", whose outer pair Unquote
  // removes on reading to give 'x' back; a lone quote stays bare because Unquote needs two
  // characters.
  const bool padded = !value.empty() && (IsSpaceOrTab(value.front()) || IsSpaceOrTab(value.back()));
  if (padded || Unquote(value).size() != value.size()) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

// Kept in the process state, so every caller in the process shares one Windows folder.
std::string& WindowsFolderSetting() { return CurrentOsState().ini_windows_folder; }

// Bare means no backslash, slash or colon anywhere in the name.
bool IsBareName(std::string_view path) {
  return path.find_first_of("\\/:") == std::string_view::npos;
}

}  // namespace

// The kind comes from the trimmed text; lines before the first header that are neither blank,
// comment nor header stay kOther and are only ever written back. A header's name runs to its first
// ']' or to the line end, so "[ a ] x" names "a"; an entry without '=' takes its whole text as
// name, with an empty value.
IniText::Line IniText::Classify(std::string text, std::string ending, bool in_section) {
  Line line;
  line.text = std::move(text);
  line.ending = std::move(ending);
  const std::string_view t = TrimSpaceAndTab(line.text);
  if (t.empty()) {
    line.kind = Kind::kBlank;
  } else if (t.front() == ';') {
    line.kind = Kind::kComment;
  } else if (t.front() == '[') {
    line.kind = Kind::kSection;
    std::string_view name = t.substr(1);
    const std::size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    line.name = std::string(TrimSpaceAndTab(name));
  } else if (in_section) {
    line.kind = Kind::kEntry;
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
      line.name = std::string(t);
    } else {
      line.name = std::string(TrimSpaceAndTab(t.substr(0, eq)));
      line.value = std::string(Unquote(TrimSpaceAndTab(t.substr(eq + 1))));
    }
  }
  return line;
}

// in_section becomes true at the first header and stays true. "\r\n" counts as one ending and a
// lone CR or LF as another, so "a\r\r\nb" gives "a" ending "\r", "" ending "\r\n" and "b" ending
// "". Empty input gives no lines, and "x\n" gives one line, not an empty second one.
IniText IniText::Parse(std::string_view bytes) {
  IniText ini;
  bool in_section = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    std::string ending;
    std::size_t next;
    if (end == std::string_view::npos) {
      end = bytes.size();
      next = end;
    } else if (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') {
      ending = "\r\n";
      next = end + 2;
    } else {
      ending = std::string(1, bytes[end]);
      next = end + 1;
    }
    Line line = Classify(std::string(bytes.substr(start, end - start)), std::move(ending),
                         in_section);
    if (line.kind == Kind::kSection) in_section = true;
    ini.lines_.push_back(std::move(line));
    start = next;
  }
  return ini;
}

// Each line's text is kept unaltered, so a Parse followed by Serialize reproduces the input byte
// for byte.
std::string IniText::Serialize() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += line.ending;
  }
  return out;
}

std::string IniText::NewLineEnding() const {
  // New lines follow the file's own convention (its first line end), CR LF for a new file.
  for (const Line& line : lines_) {
    if (!line.ending.empty()) return line.ending;
  }
  return "\r\n";
}

std::size_t IniText::FindSection(std::string_view section) const {
  const std::string_view wanted = TrimSpaceAndTab(section);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kSection && Cp1252EqualsIgnoreCase(lines_[i].name, wanted)) {
      return i;
    }
  }
  return std::string::npos;
}

// Blank, comment and other lines up to the next header count as part of the section.
std::size_t IniText::SectionEnd(std::size_t header) const {
  std::size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

// Only the first section of the name is searched, and the first matching entry in it wins, whereas
// KeyNames gathers entries from every section of that name.
std::optional<std::string> IniText::Get(std::string_view section, std::string_view key) const {
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return std::nullopt;
  const std::string_view wanted = TrimSpaceAndTab(key);
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    if (lines_[i].kind == Kind::kEntry && Cp1252EqualsIgnoreCase(lines_[i].name, wanted)) {
      return lines_[i].value;
    }
  }
  return std::nullopt;
}

bool IniText::HasSection(std::string_view section) const {
  return FindSection(section) != std::string::npos;
}

// Deduplicates by a linear scan of the names kept so far, so the first spelling of a name
// survives.
std::vector<std::string> IniText::SectionNames() const {
  std::vector<std::string> names;
  for (const Line& line : lines_) {
    if (line.kind != Kind::kSection) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || Cp1252EqualsIgnoreCase(n, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

// inside is recomputed at every header, so the entries of each section of the name are gathered,
// in file order.
std::vector<std::string> IniText::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const std::string_view wanted = TrimSpaceAndTab(section);
  bool inside = false;
  for (const Line& line : lines_) {
    if (line.kind == Kind::kSection) inside = Cp1252EqualsIgnoreCase(line.name, wanted);
    if (!inside || line.kind != Kind::kEntry) continue;
    bool seen = false;
    for (const std::string& n : names) seen = seen || Cp1252EqualsIgnoreCase(n, line.name);
    if (!seen) names.push_back(line.name);
  }
  return names;
}

Status IniText::Set(std::string_view section, std::string_view key, std::string_view value,
                    bool* changed) {
  // All names and the value are checked before any line changes, so a failure leaves the text and
  // *changed untouched after this reset.
  if (changed != nullptr) *changed = false;
  const std::string_view s = TrimSpaceAndTab(section);
  const std::string_view k = TrimSpaceAndTab(key);
  if (s.empty() || s.find(']') != std::string_view::npos || HasLineBreak(s)) {
    return Invalid("section name not usable in an INI file");
  }
  if (k.empty() || k.find('=') != std::string_view::npos || HasLineBreak(k) || k.front() == '[' ||
      k.front() == ';') {
    return Invalid("key name not usable in an INI file");
  }
  if (HasLineBreak(value)) return Invalid("a value of an INI file cannot hold a line break");

  // The key is written trimmed; the value goes through Encode so that Get returns it exactly.
  const std::string entry = std::string(k) + "=" + Encode(value);
  std::size_t header = FindSection(s);
  if (header == std::string::npos) {
    // A last line without a line end gets one first, so the new header begins its own line; for a
    // text with no ending at all that is CR LF.
    if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = NewLineEnding();
    const std::string ending = NewLineEnding();
    lines_.push_back(Classify("[" + std::string(s) + "]", ending, false));
    lines_.push_back(Classify(entry, ending, true));
    if (changed != nullptr) *changed = true;
    return Status::Ok();
  }
  const std::size_t end = SectionEnd(header);
  // Starting at the header puts a new key directly under a section that has no entries yet.
  std::size_t last_entry = header;
  for (std::size_t i = header + 1; i < end; ++i) {
    Line& line = lines_[i];
    if (line.kind != Kind::kEntry) continue;
    last_entry = i;
    if (!Cp1252EqualsIgnoreCase(line.name, k)) continue;
    // An equal value on a line that already has '=' is no change, so changed stays false and the
    // file is not rewritten; a key written without '=' is rewritten even for an empty value.
    if (line.value == value && line.text.find('=') != std::string::npos) return Status::Ok();
    // The key keeps the spelling it has in the file.
    line = Classify(line.name + "=" + Encode(value), std::move(line.ending), true);
    if (changed != nullptr) *changed = true;
    return Status::Ok();
  }
  // Blank lines and comments after the last entry stay below the inserted entry; the line before
  // gets an ending if it was the file's last line without one.
  Line& before = lines_[last_entry];
  if (before.ending.empty()) before.ending = NewLineEnding();
  const std::string ending = NewLineEnding();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last_entry + 1),
                Classify(entry, ending, true));
  if (changed != nullptr) *changed = true;
  return Status::Ok();
}

bool IniText::DeleteKey(std::string_view section, std::string_view key) {
  const std::string_view k = TrimSpaceAndTab(key);
  // Every entry of the key in every section of that name goes, not only the first.
  return RemoveInSections(section, [k](const Line& line) {
    return line.kind == Kind::kEntry && Cp1252EqualsIgnoreCase(line.name, k);
  });
}

bool IniText::DeleteSection(std::string_view section) {
  // Every line from each matching header up to the next header of another name goes, comments and
  // blank lines included.
  return RemoveInSections(section, [](const Line&) { return true; });
}

// Rebuilds the list instead of erasing in place; the header line itself is offered to `doomed`,
// and lines before the first header are never inside any section.
bool IniText::RemoveInSections(std::string_view section,
                               const std::function<bool(const Line&)>& doomed) {
  const std::string_view s = TrimSpaceAndTab(section);
  bool inside = false;
  bool removed = false;
  std::vector<Line> kept;
  kept.reserve(lines_.size());
  for (Line& line : lines_) {
    if (line.kind == Kind::kSection) inside = Cp1252EqualsIgnoreCase(line.name, s);
    if (inside && doomed(line)) {
      removed = true;
      continue;
    }
    kept.push_back(std::move(line));
  }
  lines_ = std::move(kept);
  return removed;
}

// ---------------------------------------------------------------------------------------------

void SetWindowsFolder(std::string linux_folder) {
  while (linux_folder.size() > 1 && linux_folder.back() == '/') linux_folder.pop_back();
  // Trailing slashes were stripped above, keeping a lone "/", so "/win//" is stored as "/win".
  WindowsFolderSetting() = std::move(linux_folder);
}

const std::string& WindowsFolder() { return WindowsFolderSetting(); }

// An empty name fails as a missing path; any name with a folder part goes straight to ResolvePath.
Result<std::string> ResolveIniPath(std::string_view windows_path) {
  if (windows_path.empty()) return Status::Error(OsError::kPathNotFound, "", "empty INI file name");
  if (IsBareName(windows_path)) {
    if (WindowsFolder().empty()) {
      return Status::Error(OsError::kPathNotFound, std::string(windows_path),
                           "no Windows folder set for a bare INI file name");
    }
    // The name is resolved against the Windows folder as any other path, so its case is found.
    std::string joined = WindowsFolder() + "/" + std::string(windows_path);
    Result<std::string> resolved = ResolvePath(joined);
    return resolved;
  }
  return ResolvePath(windows_path);
}

Result<IniText> LoadIniFile(const std::string& linux_path) {
  // Stat comes first so that a folder or an oversized file is refused before anything is read.
  Result<FileInfo> info = CurrentEnv().Stat(linux_path);
  if (!info.ok()) {
    const OsError code = info.status().code();
    if (code == OsError::kFileNotFound || code == OsError::kPathNotFound) return IniText();
    return info.status();
  }
  if (info->kind != FileKind::kFile) {
    return Status::Error(OsError::kAccessDenied, linux_path, "an INI file name names a folder");
  }
  if (info->size > kMaxIniBytes) {
    return Status::Error(OsError::kNotEnoughMemory, linux_path, "INI file too large");
  }
  // A file erased between Stat and this read still counts as missing and reads as empty.
  Result<std::string> bytes = ReadWholeFile(linux_path);
  if (!bytes.ok()) {
    const OsError code = bytes.status().code();
    if (code == OsError::kFileNotFound || code == OsError::kPathNotFound) return IniText();
    return bytes.status();
  }
  // Checked again because the file can grow between Stat and the read.
  if (bytes->size() > kMaxIniBytes) {
    return Status::Error(OsError::kNotEnoughMemory, linux_path, "INI file too large");
  }
  return IniText::Parse(*bytes);
}

namespace {

// Any failure to resolve or load becomes nullopt, so readers fall back to their defaults instead
// of failing.
std::optional<IniText> LoadForReading(std::string_view windows_path) {
  Result<std::string> path = ResolveIniPath(windows_path);
  if (!path.ok()) return std::nullopt;
  Result<IniText> ini = LoadIniFile(*path);
  if (!ini.ok()) return std::nullopt;
  return std::move(*ini);
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::string_view windows_path) {
  std::optional<IniText> ini = LoadForReading(windows_path);
  if (ini.has_value()) {
    if (std::optional<std::string> v = ini->Get(section, key)) return *v;
  }
  // A value that is found is returned as parsed; only the default is right-trimmed.
  return std::string(TrimSpaceAndTabRight(default_value));
}

// The value was trimmed when parsed, so " -42abc " gives -42, "abc" or "" gives 0, "99999999999"
// gives 2147483647, and "-99999999999" gives -2147483647.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         std::string_view windows_path) {
  std::optional<IniText> ini = LoadForReading(windows_path);
  if (!ini.has_value()) return default_value;
  std::optional<std::string> v = ini->Get(section, key);
  if (!v.has_value()) return default_value;
  std::string_view t = *v;
  bool negative = false;
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  long long n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 0x7FFFFFFFLL) n = 0x7FFFFFFFLL;  // saturates instead of wrapping
  }
  return static_cast<int>(negative ? -n : n);
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view windows_path) {
  std::optional<IniText> ini = LoadForReading(windows_path);
  return ini.has_value() ? ini->SectionNames() : std::vector<std::string>{};
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view section,
                                               std::string_view windows_path) {
  std::optional<IniText> ini = LoadForReading(windows_path);
  return ini.has_value() ? ini->KeyNames(section) : std::vector<std::string>{};
}

Status WritePrivateProfileString(std::string_view section, std::optional<std::string_view> key,
                                 std::optional<std::string_view> value,
                                 std::string_view windows_path) {
  Result<std::string> path = ResolveIniPath(windows_path);
  if (!path.ok()) return path.status();
  Result<IniText> ini = LoadIniFile(*path);
  if (!ini.ok()) return ini.status();
  bool changed = false;
  // A missing file loads as empty text, so deleting from it changes nothing, and the check below
  // then leaves the file uncreated.
  if (!key.has_value()) {
    changed = ini->DeleteSection(section);
  } else if (!value.has_value()) {
    changed = ini->DeleteKey(section, *key);
  } else {
    XB_OS_RETURN_IF_ERROR(ini->Set(section, *key, *value, &changed));
  }
  if (!changed) return Status::Ok();
  // Reached only when the text changed; a failure of Set returned above, before any write.
  return WriteFileAtomically(*path, ini->Serialize());
}

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view default_value) {
  // The bare name "win.ini" is resolved in the Windows folder, where ResolvePath finds the file's
  // actual case.
  return GetPrivateProfileString(section, key, default_value, "win.ini");
}

Status WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                          std::optional<std::string_view> value) {
  return WritePrivateProfileString(section, key, value, "win.ini");
}

}  // namespace xb::os
