// ledgora-sample: writes a sample data root of the accounting product (see sample/README.md).
// Exit codes: 0 written, 1 the root could not be written, 2 bad arguments.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/xbase/program.h"
#include "sample/sample_data.h"

int main(int argc, char** argv) {
  // The generator itself runs in a context of its own (sample_data.h); this is the program's.
  xb::SetUpProgramOrExit("ledgora-sample", {xb::RuntimeModule(), xb::expr::ExpressionModule(),
                                            xb::db::TableEngineModule()});
  std::vector<std::string> args(argv + 1, argv + argc);
  xb::sample::SampleOptions options;
  std::string dir, error;
  if (!xb::sample::ParseArguments(args, &options, &dir, &error)) {
    std::fprintf(stderr, "ledgora-sample: %s\n%s\n", error.c_str(),
                 std::string(xb::sample::Usage()).c_str());
    return 2;
  }
  if (!xb::sample::GenerateDataRoot(options, dir, &error)) {
    std::fprintf(stderr, "ledgora-sample: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
