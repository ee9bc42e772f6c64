#include "tests/test_main.h"

#include "platform/kit/font.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(), kit::KitModule()};
}

}  // namespace xb::test_program
