/*
 * Supplies the test program's module list, which holds only the runtime module.
 */
#include "tests/test_main.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule()};
}

}  // namespace xb::test_program
