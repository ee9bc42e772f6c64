// INI files read and written as Windows' profile calls do (GetPrivateProfileString,
// WritePrivateProfileString and their kin). The layout is told in README.md ("INI files"); the
// rules in short:
//  - a line "[name]" opens a section; a line "key=value" inside a section is an entry; a line whose
//    first non-blank character is ';' is a comment; blanks and tabs around names and values do
//    not count; a value written between matching quotes (' or ") is read without them;
//  - sections and keys are found without regard to case (Windows-1252 letters); the first of
//    two equal sections or keys is the one read and written;
//  - a file that does not exist reads as empty; a write creates it;
//  - a write keeps every other line of the file byte for byte (comments, blank lines, line ends,
//    bytes of any value) and puts the whole new file in place atomically: after a crash the file
//    is the old one or the new one;
//  - a write that changes nothing does not touch the file.
// Texts are Windows-1252 bytes; nothing is converted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/status.h"

namespace xb::os {

// The largest INI file read (larger ones fail with kNotEnoughMemory rather than filling memory).
inline constexpr std::size_t kMaxIniBytes = 16u << 20;

// The contents of one INI file, parsed, with the edits of WritePrivateProfileString.
class IniText {
 public:
  IniText() = default;
  // Never fails: any bytes make some INI text (lines are broken at CR LF, LF or CR).
  static IniText Parse(std::string_view bytes);
  // The bytes to write back: the lines as read, with the edits made.
  std::string Serialize() const;

  // The value of `key` in `section`; nullopt when either is missing.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Section names in file order, as written (trimmed), each name once (the first spelling).
  std::vector<std::string> SectionNames() const;
  // Keys of the section (every section of that name) in file order, each once; empty when the
  // section is missing.
  std::vector<std::string> KeyNames(std::string_view section) const;
  bool HasSection(std::string_view section) const;

  // Sets the value, adding the key (after the section's last entry) or the section (at the end)
  // when missing. A value that could not be read back as given (leading or trailing blanks, or
  // quotes at both ends) is written between double quotes, so Get gives back exactly `value`.
  // Fails with kInvalidParameter, changing nothing, for a section name that is empty or holds ']'
  // or a line break, a key that is empty, holds '=' or a line break or begins with '[' or ';'
  // (after blanks), and a value holding a line break: such a file would read back otherwise.
  // Returns whether the text changed through `changed` when given.
  Status Set(std::string_view section, std::string_view key, std::string_view value,
             bool* changed = nullptr);
  // Removes every entry of `key` in the section; returns whether anything was removed.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes every section of that name with its entries; returns whether anything was removed.
  bool DeleteSection(std::string_view section);

 private:
  enum class Kind { kBlank, kComment, kSection, kEntry, kOther };
  struct Line {
    std::string text;    // without its line end
    std::string ending;  // "\r\n", "\n", "\r" or "" (last line without one)
    Kind kind = Kind::kOther;
    std::string name;    // section name or key, trimmed
    std::string value;   // an entry's value as read (trimmed, quotes removed)
  };
  static Line Classify(std::string text, std::string ending, bool in_section);
  std::string NewLineEnding() const;
  // Index of the header line of the first section named `section`, or npos.
  std::size_t FindSection(std::string_view section) const;
  // One past the last line belonging to the section whose header is at `header`.
  std::size_t SectionEnd(std::size_t header) const;
  // Removes the lines of every section named `section` (its header included) for which `doomed`
  // holds; returns whether anything was removed.
  bool RemoveInSections(std::string_view section, const std::function<bool(const Line&)>& doomed);

  std::vector<Line> lines_;
};

// Where a bare file name (no folder) and the Windows profile WIN.INI live: the Linux folder
// standing for Windows' own folder. Until one is set, reads of such files give the default and
// writes fail with kPathNotFound. Process-wide.
void SetWindowsFolder(std::string linux_folder);
const std::string& WindowsFolder();

// The Linux path of an INI file named by the system's Windows path: a bare name lies in the
// Windows folder, any other path is resolved with ResolvePath.
Result<std::string> ResolveIniPath(std::string_view windows_path);

// Reads the whole file as INI text; a missing file (2) gives empty text, a missing folder (3)
// too. Other failures (a folder in its place, no permission, a file above kMaxIniBytes) fail.
Result<IniText> LoadIniFile(const std::string& linux_path);

// GetPrivateProfileString: the value of `key` in `section` of the file, or `default_value` with
// its trailing blanks removed when the key, the section or the file is missing or cannot be read.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, std::string_view windows_path);
// GetPrivateProfileInt: the value's leading decimal number (with an optional sign), `default_value`
// when the key is missing; a value that does not start with a number reads as 0.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         std::string_view windows_path);
// Section names of the file, and key names of one section (empty when missing or unreadable).
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view windows_path);
std::vector<std::string> GetPrivateProfileKeys(std::string_view section,
                                               std::string_view windows_path);

// WritePrivateProfileString: with a key and a value, sets the value; with a key and no value,
// deletes the key; with no key, deletes the section. The file (and nothing else) is created when
// a value is written to a file that does not exist; deleting from a missing file changes nothing
// and succeeds. Fails with the codes of IniText::Set, with 3 for a missing folder, 5 when the
// file cannot be written, 32 when another handle has it open; the file is then as it was.
Status WritePrivateProfileString(std::string_view section,
                                 std::optional<std::string_view> key,
                                 std::optional<std::string_view> value,
                                 std::string_view windows_path);

// The Windows profile (WIN.INI in the Windows folder): GetProfileString / WriteProfileString.
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view default_value);
Status WriteProfileString(std::string_view section, std::optional<std::string_view> key,
                          std::optional<std::string_view> value);

}  // namespace xb::os
