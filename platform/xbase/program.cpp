/*
 * Builds a program's module list and sets the current context up from it. SetUpProgram drops
 * repeated names and rejects a module whose needs are not already in the list. It then stores the
 * list in the context, runs every register_functions, and only afterwards runs every
 * install_hooks. SetUpProgramOrExit wraps this for a main, and RuntimeModule supplies the
 * runtime's own entry.
 */
#include "platform/xbase/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/xbase/context.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/runtime_functions.h"

namespace xb {

std::string SetUpProgram(std::vector<Module> modules) {
  std::vector<Module> list;
  for (Module& module : modules) {
    const bool listed = std::any_of(list.begin(), list.end(),
                                    [&](const Module& m) { return m.name == module.name; });
    // A repeated name is skipped whole, needs unchecked, so the first entry wins.
    if (listed) continue;
    for (std::string_view need : module.needs) {
      const bool before = std::any_of(list.begin(), list.end(),
                                      [&](const Module& m) { return m.name == need; });
      // Needs are checked only against modules accepted earlier, so a module needing itself or a
      // later one fails here, before the context changes.
      if (!before) {
        return "module \"" + std::string(module.name) + "\" needs module \"" + std::string(need) +
               "\", which this program does not set up before it";
      }
    }
    list.push_back(std::move(module));
  }
  Context& context = CurrentContext();
  context.modules_ = std::move(list);
  for (const Module& module : context.modules_) {
    if (module.register_functions != nullptr) module.register_functions(context.functions);
  }
  for (const Module& module : context.modules_) {
    if (module.install_hooks != nullptr) module.install_hooks();
  }
  return {};
}

void SetUpProgramOrExit(std::string_view program, std::vector<Module> modules) {
  const std::string error = SetUpProgram(std::move(modules));
  if (error.empty()) return;
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
               error.c_str());
  std::exit(3);
}

Module RuntimeModule() {
  return {.name = "runtime",
          .needs = {},
          .register_functions = RegisterRuntimeFunctions,
          .install_hooks = InstallOutOfMemoryEnd};
}

}  // namespace xb
