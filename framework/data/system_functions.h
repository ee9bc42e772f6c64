// System and file functions: file copy with overwrite, short path names, the default GUI font,
// system metrics, the file-handle request, and the Windows form of the folders the process is in.
// Paths are the system's Windows paths (Windows-1252); the OS layer maps them
// (platform/os/paths.h).
// No function here reports an error to the user: a failure shows in the result.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/os/file.h"
#include "platform/os/status.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// Copies the file `source` onto `target`, replacing an existing target. Only the file named is
// copied (a table's index and memo files stay as they are). Returns false, leaving the target as
// it was, when the source is missing, the target's folder is missing, or the target is open in
// another program (any share mode) or read-only.
bool QZCOPYFILE(std::string_view source, std::string_view target);
// The same, with `edit` run on the complete copy before it takes the target's name (os::CopyFile).
bool QZCOPYFILE(std::string_view source, std::string_view target,
                const std::function<os::Status(os::File&)>& edit);

// The short (8.3) form of `path`, or "" when the path does not exist or its form does not fit
// in 260 characters. Our file systems have no 8.3 names, so an existing path comes back as given.
std::string PATHCORTO(std::string_view path);

// The face name and the height (LOGFONT height, negative: character height in logical units) of
// the default GUI font.
std::string GETDEFAULTFONTNAME();
int GETDEFAULTFONTHEIGHT();

// GetSystemMetrics(index): callers ask 4 (caption height), 7 and 8 (dialog frame width and
// height). 0 for an index the window system does not know.
int NSYSSIZE(int index);

// The window system answers the two questions above. Until it installs its own answers (at
// start-up), the defaults are the window system's: "MS Sans Serif", -11, and its metrics of the
// 1024 x 768 virtual screen.
struct GuiFacts {
  std::string default_font_name;
  int default_font_height = 0;
  std::function<int(int index)> system_metrics;
};
// Installs `facts`; a member left empty keeps the default for it.
void SetGuiFacts(GuiFacts facts);

// Asks for `wanted` file handles for the process (SetHandleCount) and returns the number granted.
// On our platform that is the open-file limit (RLIMIT_NOFILE): its soft limit is raised towards
// `wanted` as far as the hard limit allows, and the answer is the soft limit capped at `wanted`.
int GrantFileHandles(int wanted);

// The Windows form of a Linux folder: "C:\PROG" when it lies under the folder of drive C
// (the longest such drive root wins), "C:\" for the drive's root itself; a folder under no drive
// root is read from "/": "\home\ana" ("\" for "/"). Names come out in Windows-1252.
std::string WindowsFolderOf(const std::string& linux_folder);

// The current folder as the runtime reports it (CURDIR): without drive letter and without
// leading or trailing backslash ("WORK" for C:\WORK, "" for the root of a drive). "" when the
// current folder cannot be read.
std::string CurrentFolderWithoutDrive();

// Registers QZCOPYFILE, PATHCORTO, GETDEFAULTFONTNAME, GETDEFAULTFONTHEIGHT and NSYSSIZE.
void RegisterSystemFunctions(FunctionTable& table);

}  // namespace xb::framework
