// The debug-output channel (what OutputDebugString is on Windows): diagnostic lines for the
// developer, never shown to the user. By default they go to stderr as UTF-8; tests install a sink
// to read them.
#pragma once

#include <functional>
#include <string_view>

namespace xb {

using DebugSink = std::function<void(std::string_view line)>;

// Sends one line (Windows-1252) to the installed sink.
void DebugOutput(std::string_view line);

// Installs `sink` (an empty function restores the default) and returns the previous one.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace xb
