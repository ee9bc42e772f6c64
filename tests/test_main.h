// The main of every test program of the tree: sets the program up with the modules that the
// folder's test_modules.cpp lists, and resets the runtime's context before every test, so that
// each test starts from the state the set-up left (platform/xbase/context.h).
#pragma once

#include <string>
#include <vector>

#include "platform/xbase/program.h"

namespace xb::test_program {

// The modules of this test program, in set-up order (each test folder's test_modules.cpp).
std::vector<Module> TestProgramModules();

// The folder of the project's programs (xbase-eval, ledgora-update, ...): $XB_BIN when ctest sets
// it, else the folder of this test program, since both go to bin/.
std::string ProgramsFolder();

}  // namespace xb::test_program
