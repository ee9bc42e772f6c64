// ledgora-update <data root>: the update tool. Brings the data set under the data root (an
// absolute path, without trailing separator) to release 10 of 2011; progress is shown on stderr.
// Exit code 0 when the run ends (also when the company list could not be opened), 1 when a
// runtime error ended it.
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/data_functions.h"
#include "framework/data/error_contract.h"
#include "framework/users/users_functions.h"
#include "platform/db/workarea.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/runtime_functions.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"
#include "update/entry.h"
#include "update/update_functions.h"

namespace {

// The runtime splits its command line at blanks: quotes mean nothing and a run of blanks
// separates once. Arguments beginning with "//" are runtime switches and are not passed on.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  std::vector<std::string> arguments;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) {
      std::string word = line.substr(at, end - at);
      if (word.rfind("//", 0) != 0) arguments.push_back(std::move(word));
    }
    at = end + 1;
  }
  return arguments;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace xb;
  // Every module's functions, in module order.
  RegisterRuntimeFunctions(Functions());
  db::InitTableEngine();
  framework::RegisterFrameworkDataFunctions(Functions());
  framework::RegisterFrameworkUsersFunctions(Functions());
  ui::RegisterUiLookFunctions(Functions());
  update::RegisterUpdateFunctions(Functions());
  // Every runtime error goes to the system's handler: the expected open failures come back to the
  // caller, anything else ends the run with exit code 1.
  framework::InstallTableErrorContract();

  const std::vector<std::string> arguments = ProgramArguments(argc, argv);
  update::MAIN(arguments.empty() ? Value() : Value::Text(Cp1252FromUtf8(arguments.front())));
  db::Areas().CloseAll();
  return ErrorLevel();
}
