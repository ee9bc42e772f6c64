// Helpers shared by the error dialog's files of this folder (error_dialog.cpp, error_mail.cpp);
// not for use outside it.
#pragma once

#include <string>
#include <string_view>

namespace xb::ui::error_files {

// A Windows path of the system, or a Linux path (starting with "/") as it is, as a Linux path;
// "" when it maps to none.
std::string LinuxPath(const std::string& path);

// The text without blanks at either end.
std::string Trimmed(std::string_view s);

}  // namespace xb::ui::error_files
