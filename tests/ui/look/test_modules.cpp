#include "tests/test_main.h"

#include "ui/look/appearance.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(), ui::LookModule()};
}

}  // namespace xb::test_program
