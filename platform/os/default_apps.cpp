/*
 * Finds the media type of a file name and the program the desktop opens that type with. Both are
 * looked up through plain environment variables and files read at each call, with nothing cached.
 * MediaTypeOf reads mime.types lists and falls back to a built-in table. DefaultApplicationForType
 * walks the mimeapps.list files in order and tries each listed desktop entry id through
 * ProgramOfEntry. ProgramOfEntry resolves the entry's Exec program through the data folders and
 * PATH. DefaultApplicationFor chains the two after checking that the file exists.
 */
#include "platform/os/default_apps.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/ini_file.h"
#include "platform/os/trim.h"

namespace xb::os {
namespace {

// 4 << 20 is 4 MiB, the size limit passed when a mime.types list is read.
constexpr std::size_t kMaxListBytes = 4 << 20;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Home() { return Variable("HOME"); }

// A colon-separated list of folders from the environment, or the default when it is unset.
std::vector<std::string> Folders(const char* name, std::string_view fallback) {
  std::string value = Variable(name);
  if (value.empty()) value = fallback;
  std::vector<std::string> out;
  std::size_t start = 0;
  // Empty pieces are skipped. "a::b:" gives {"a", "b"}. A variable that is set but holds only
  // colons gives an empty list, not the fallback.
  while (start <= value.size()) {
    const std::size_t end = std::min(value.find(':', start), value.size());
    if (end > start) out.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string OneFolder(const char* name, const std::string& fallback) {
  const std::string value = Variable(name);
  return value.empty() ? fallback : value;
}

std::vector<std::string> DataFolders() {
  std::vector<std::string> out = {OneFolder("XDG_DATA_HOME", Home() + "/.local/share")};
  for (std::string& f : Folders("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) out.push_back(f);
  return out;
}

// The user's config file comes first, then the system config folders, then the data folders, so
// the user's choice wins.
std::vector<std::string> AssociationLists() {
  std::vector<std::string> out = {OneFolder("XDG_CONFIG_HOME", Home() + "/.config") +
                                  "/mimeapps.list"};
  for (const std::string& f : Folders("XDG_CONFIG_DIRS", "/etc/xdg")) {
    out.push_back(f + "/mimeapps.list");
  }
  for (const std::string& f : DataFolders()) out.push_back(f + "/applications/mimeapps.list");
  return out;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Cp1252Lower(c);
  return out;
}

// The words of a line separated by blanks and tabs.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// Each line is "type ext ext ...". The first line that lists `extension` (already lower case)
// among its words after the first gives the type. A list that cannot be read gives "".
std::string TypeFromList(const std::string& list, const std::string& extension) {
  Result<std::string> text = ReadWholeFile(list, kMaxListBytes);
  if (!text.ok()) return "";
  std::string_view rest = text.value();
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> words = Words(line);
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (Lower(words[i]) == extension) return std::string(words[0]);
    }
  }
  return "";
}

// The program named by the Exec line of the desktop entry `id`; nullopt when the entry is not
// installed or its program cannot be found.
std::optional<std::string> ProgramOfEntry(std::string_view id) {
  // An id with a '/' could reach outside the applications folders, and an empty id names no file,
  // so both are refused.
  if (id.empty() || id.find('/') != std::string_view::npos) return std::nullopt;
  for (const std::string& folder : DataFolders()) {
    Result<IniText> entry = LoadIniFile(folder + "/applications/" + std::string(id));
    if (!entry.ok()) continue;
    const std::optional<std::string> exec = entry.value().Get("Desktop Entry", "Exec");
    // The first folder holding the entry decides. A later folder is not tried when this entry
    // lacks Exec or its program is missing.
    if (!exec) return std::nullopt;
    const std::vector<std::string_view> words = Words(*exec);
    if (words.empty()) return std::nullopt;
    std::string program(words[0]);
    // A first word wrapped in double quotes loses them: "\"vlc\"" becomes vlc. Words splits at
    // blanks first, so a quoted name with a blank in it stays cut.
    if (program.size() > 1 && program.front() == '"' && program.back() == '"') {
      program = program.substr(1, program.size() - 2);
    }
    // A path is taken as written and must be an existing non-folder. A bare name is searched in
    // each PATH folder in order.
    if (program.find('/') != std::string::npos) {
      if (CurrentEnv().FileExists(program)) return program;
      return std::nullopt;
    }
    for (const std::string& dir : Folders("PATH", "/usr/local/bin:/usr/bin:/bin")) {
      if (CurrentEnv().FileExists(dir + "/" + program)) return dir + "/" + program;
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string MediaTypeOf(std::string_view file_name) {
  const std::size_t slash = file_name.find_last_of('/');
  // Only the last name counts, so a dot in a folder name is ignored.
  const std::string_view base = file_name.substr(slash == std::string_view::npos ? 0 : slash + 1);
  const std::size_t dot = base.find_last_of('.');
  // No dot, or a name ending in a dot, has no extension. ".bashrc" yields extension "bashrc".
  if (dot == std::string_view::npos || dot + 1 == base.size()) return "";
  const std::string extension = Lower(base.substr(dot + 1));
  // ~/.mime.types is read before /etc/mime.types. "Report.PDF" is looked up as "pdf".
  for (const std::string& list : {Home() + "/.mime.types", std::string("/etc/mime.types")}) {
    if (std::string type = TypeFromList(list, extension); !type.empty()) return type;
  }
  struct Known {
    const char* extension;
    const char* type;
  };
  // Used only when neither list knows the extension.
  static constexpr Known kKnown[] = {{"html", "text/html"},
                                     {"htm", "text/html"},
                                     {"rtf", "application/rtf"},
                                     {"pdf", "application/pdf"},
                                     {"txt", "text/plain"}};
  for (const Known& k : kKnown) {
    if (extension == k.extension) return k.type;
  }
  return "";
}

Result<std::string> DefaultApplicationForType(std::string_view media_type) {
  const std::string type(media_type);
  // An empty type skips the search and goes straight to the error.
  if (!type.empty()) {
    for (const std::string& list : AssociationLists()) {
      Result<IniText> text = LoadIniFile(list);
      if (!text.ok()) continue;
      const std::optional<std::string> ids = text.value().Get("Default Applications", type);
      if (!ids) continue;
      std::string_view rest = *ids;
      // The value is a ';'-separated list of desktop entry ids. Each id is trimmed and tried in
      // turn; empty pieces fail in ProgramOfEntry.
      while (!rest.empty()) {
        const std::size_t end = std::min(rest.find(';'), rest.size());
        const std::string id(TrimSpaceAndTab(rest.substr(0, end)));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // The first id whose program is found wins. Ids that are not installed fall through to the
        // next id, then to the next list.
        if (std::optional<std::string> program = ProgramOfEntry(id)) return *program;
      }
    }
  }
  return Status::Error(OsError::kGenFailure, type, "default application: no association");
}

Result<std::string> DefaultApplicationFor(const std::string& linux_path) {
  // Checked before the lookup so a missing file gets kFileNotFound rather than kGenFailure.
  if (!CurrentEnv().FileExists(linux_path)) {
    return Status::Error(OsError::kFileNotFound, linux_path, "default application: no such file");
  }
  Result<std::string> program = DefaultApplicationForType(MediaTypeOf(linux_path));
  // Any failure is reported again with the file's path in place of the media type.
  if (!program.ok()) {
    return Status::Error(OsError::kGenFailure, linux_path, "default application: no association");
  }
  return program;
}

}  // namespace xb::os
