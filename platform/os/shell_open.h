// Opening a document or address with the desktop's opener ("xdg-open"), as the Windows shell's
// "start" would. The target is handed to the opener as one argument of its own (posix_spawnp
// through the Env), never through a shell, so no character of it is interpreted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/status.h"

namespace xb::os {

// The opener's program, looked up in PATH ("xdg-open" unless a test or the set-up changed it).
void SetShellOpener(std::string program);
std::string ShellOpener();

// Starts the opener with `target` and does not wait for it (the child is reaped in the
// background). Refuses with 87, starting nothing, an empty target, one that holds a control
// character, or one that begins with '-' (the opener would read it as an option). Fails with 2
// when the opener cannot be started.
Status ShellOpen(std::string_view target);

// Shows a text file in the desktop's text viewer, in place of the Windows editor the system's
// tools start: the program recorded for plain text ("text/plain", default_apps.h), else the
// desktop's opener, started with the file's path as one argument of its own (never a shell), the
// path absolute and in the case the file has. Does not wait. Refuses with 87, starting nothing, a
// path that is not absolute or holds a control character; fails with 2 when the file does not
// exist or no viewer can be started.
Status OpenTextViewer(const std::string& linux_path);

// Starts the program argv[0] (an absolute path, or a name looked up in PATH) with `argv` and does
// not wait for it: its end is collected in the background, also after this program has ended its
// own work. Fails with the codes of Env::Spawn.
Status StartProgram(const std::vector<std::string>& argv);

}  // namespace xb::os
