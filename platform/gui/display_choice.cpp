// Which display a program gets: the one it was told to use, else real windows when there is an
// X server to show them on, else the terminal.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gui/display.h"
#include "platform/gui/display_x11.h"
#include "platform/xbase/text.h"

namespace xb::gui {

std::string RequestedDisplay(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    for (const char* prefix : {"--display=", "//display:", "//DISPLAY:"}) {
      const std::string p = prefix;
      if (arg.size() > p.size() && ToUpper(arg.substr(0, p.size())) == ToUpper(p)) {
        return ToLower(arg.substr(p.size()));
      }
    }
  }
  if (const char* env = std::getenv("XB_DISPLAY"); env != nullptr && *env != '\0') {
    return ToLower(env);
  }
  return "";
}

std::unique_ptr<Display> MakeDisplayForProcess(std::string_view requested) {
  if (requested == "offscreen") return MakeOffscreenDisplay();
  if (requested == "terminal") return MakeTerminalDisplayForProcess();
  const char* x = std::getenv("DISPLAY");
  if (requested == "x11" || (requested.empty() && x != nullptr && *x != '\0')) {
    std::string error;
    if (std::unique_ptr<Display> d = MakeX11Display(nullptr, &error)) return d;
    std::fprintf(stderr, "gui: %s; using the terminal\n", error.c_str());
  } else if (!requested.empty()) {
    std::fprintf(stderr, "gui: unknown display \"%s\" (offscreen, terminal, x11); using the "
                 "terminal\n", std::string(requested).c_str());
  }
  return MakeTerminalDisplayForProcess();
}

}  // namespace xb::gui
