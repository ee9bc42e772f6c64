/*
 * Supplies the kit test program's modules: the runtime and the UI kit.
 */
#include "tests/test_main.h"

#include "ui/kit/meter.h"

namespace xb::test_program {

std::vector<Module> TestProgramModules() {
  return {RuntimeModule(), ui::UiKitModule()};
}

}  // namespace xb::test_program
