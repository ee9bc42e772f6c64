// Setting a program up: every program (the update tool, the sample generator, the tools, the
// benchmarks, each test program) lists the modules it is made of and calls SetUpProgram once,
// before anything else. A module is one part of the system with its name, the functions it
// registers in the function table, the hooks it installs (the calls through which a lower layer
// reaches it), and the modules it needs. Each layer defines its modules beside its code
// (`RuntimeModule()` here, `db::TableEngineModule()`, `ui::WindowLayerModule()`, ...).
//
// A program that leaves out a module that another one needs does not start: SetUpProgram names
// the missing module, instead of an expression failing later on an undefined function.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xb {

class FunctionTable;

struct Module {
  std::string_view name;
  // Modules that must come before this one in the program's list.
  std::vector<std::string_view> needs;
  // Registers the module's functions by name; nullptr when it has none.
  void (*register_functions)(FunctionTable& table) = nullptr;
  // Installs the module's hooks in the current context; nullptr when it has none. Runs after
  // every module's functions are registered, in list order.
  void (*install_hooks)() = nullptr;
};

// Sets the current context up with `modules`: checks that each module's needs come before it,
// then registers every module's functions and installs every module's hooks, in list order. The
// context keeps the list, so that ResetContext() sets it up the same way again. A module listed
// twice is set up once.
//
// Returns "" when set up; otherwise a message naming the missing module (`module "update" needs
// module "window layer", which this program does not set up before it`), having changed nothing.
std::string SetUpProgram(std::vector<Module> modules);

// SetUpProgram for a main: on failure prints "<program>: <message>" on stderr and ends the
// process with exit code 3.
void SetUpProgramOrExit(std::string_view program, std::vector<Module> modules);

// The runtime's own module, "runtime": values, texts, numbers, dates, arrays, SET options, errors;
// it makes an allocation that fails where nothing catches it end the program through the error
// handler's "Memory low" (memory.h).
Module RuntimeModule();

}  // namespace xb
