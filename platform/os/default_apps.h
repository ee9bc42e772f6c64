// The program the desktop opens a file with, as the freedesktop.org conventions record it (there
// is no registry of associations on Linux):
//   1. the file's media type from its extension: the first "type ext ..." line of ~/.mime.types
//      or /etc/mime.types that lists it (compared without case), else a few built-in types
//      (html, htm, rtf, pdf, txt);
//   2. the type's default application: the first desktop entry named for the type in the
//      [Default Applications] section of the mimeapps.list files, read in this order:
//      $XDG_CONFIG_HOME (~/.config), each of $XDG_CONFIG_DIRS (/etc/xdg), then
//      $XDG_DATA_HOME/applications (~/.local/share/applications) and each of
//      $XDG_DATA_DIRS/applications (/usr/local/share, /usr/share), whose entry is installed;
//   3. the desktop entry (the same data folders, "applications/<id>"): the first word of its
//      Exec line, looked up in PATH unless it holds a '/'.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/status.h"

namespace xb::os {

// The media type of a file name's extension; "" when it is not known.
std::string MediaTypeOf(std::string_view file_name);

// The absolute path of the program recorded for the media type ("text/plain"): steps 2 and 3.
// Fails with 31 (no association) when none is installed.
Result<std::string> DefaultApplicationForType(std::string_view media_type);

// The absolute path of the program that opens `linux_path`. Fails with 2 when the file does not
// exist and with 31 (no association) when no installed program is recorded for its type.
Result<std::string> DefaultApplicationFor(const std::string& linux_path);

}  // namespace xb::os
