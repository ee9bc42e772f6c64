// ledgora-update <data root>: the update tool. Brings the data set under the data root (a
// folder; a relative one is taken from the current folder) to release 10 of 2011; progress is
// shown on stderr.
// Exit code 0 when the data set is stamped (or already carries a later release), 1 when a
// runtime error ended the run, 2 when the run left it unstamped after saying why: called without
// a data root, a root whose name the code page cannot spell, a root, company list or version table
// that could not be opened or read, a release the tool does not know, or some table that could
// not be opened (run it again once the table is free).
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/data_functions.h"
#include "framework/data/message_hook.h"
#include "framework/users/users_functions.h"
#include "platform/db/workarea.h"
#include "platform/gui/display.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/fault_env.h"
#include "platform/os/io_counts.h"
#include "platform/os/write_behind.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/program.h"
#include "platform/xbase/text.h"
#include "tools/inspection.h"
#include "ui/kit/meter.h"
#include "ui/look/appearance.h"
#include "ui/look/dialogs/date_picker.h"
#include "ui/window/window_layer.h"
#include "update/driver.h"
#include "update/entry.h"
#include "update/progress_dialog_dlgins.h"
#include "update/update_functions.h"

namespace {

using namespace xb::literals;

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

// With LEDGORA_UPDATE_COUNTS naming a file, the run's counts go there for the benchmark: files
// opened, flushes to the storage, whole-file index rewrites, and the process's peak memory (its
// resident set's high-water mark, in KiB).
void WriteRunCounts() {
  const char* file = std::getenv("LEDGORA_UPDATE_COUNTS");
  if (file == nullptr || *file == '\0') return;
  std::FILE* out = std::fopen(file, "w");
  if (out == nullptr) return;
  long long peak_kib = 0;
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "VmHWM: %lld", &peak_kib) == 1) break;
    }
    std::fclose(status);
  }
  const xb::os::IoCounts& counts = xb::os::ProcessIoCounts();
  std::fprintf(out, "opens %llu\nflushes %llu\nindex_rewrites %llu\npeak_kib %lld\n",
               static_cast<unsigned long long>(counts.opens.load()),
               static_cast<unsigned long long>(counts.syncs.load()),
               static_cast<unsigned long long>(counts.index_rewrites.load()), peak_kib);
  std::fclose(out);
}

// The data root as the tool works with it: absolute, without a trailing separator. A root given
// relative to the current folder (a Linux path) is made absolute here, since the run changes its
// current folder; a Windows path ("C:\DATA", "\\server\share") is left as it is.
std::string AbsoluteRoot(const std::string& root) {
  const bool windows_path = root.find('\\') != std::string::npos ||
                            (root.size() >= 2 && root[1] == ':');
  if (root.empty() || root.front() == '/' || windows_path) return root;
  std::error_code error;
  std::string absolute = std::filesystem::absolute(root, error).lexically_normal().string();
  if (error) return root;
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  return absolute;
}

constexpr std::string_view kUsage =
    "Uso: ledgora-update <carpeta de datos>\n\rIndique la carpeta de datos de la instalación, "
    "la que contiene EMP, INF y TMP (por ejemplo: ledgora-update /srv/ledgora/datos)."_w;

// Why a data root whose name holds characters the Windows-1252 code page lacks cannot be used: the
// system builds every path in that code page. `shown` is the root with '?' for each of them.
std::string UnspellableRootMessage(std::string_view shown) {
  return std::string("El nombre de la carpeta de datos "_w) + std::string(shown) +
         std::string(" tiene caracteres que el programa no puede representar (no están en la "
                     "página de códigos Windows-1252): no se ha actualizado nada.\n\rCambie el "
                     "nombre de la carpeta y vuelva a ejecutar la actualización."_w);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace xb;
  // Blocks of records, key lists and index pages of a few MiB come and go with every table of
  // every company. Kept by the allocator instead of going back to the kernel after each table, the
  // next table reuses their pages rather than having fresh ones faulted in (and zeroed) again;
  // the peak stays that of the largest table's buffers.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // The crash tests stop the tool at a chosen change of its files (nothing without their
  // variables).
  os::InstallCrashPointsFromEnvironment();
  // The flushes and renames that put the run's files on the disk are queued and done side by side
  // (platform/os/write_behind.h); the driver waits for them where it needs everything before on
  // the disk, and the process's exit waits for the rest.
  os::EnableWriteBehind();
  // The window layer: every runtime error goes to the system's handler (the expected open failures
  // come back to the caller, anything else writes Error.log and ends the run with exit code 1), the
  // message boxes and the dispatch of pending messages.
  SetUpProgramOrExit("ledgora-update",
                     {RuntimeModule(), expr::ExpressionModule(), db::TableEngineModule(),
                      framework::FrameworkDataModule(), kit::KitModule(), ui::UiKitModule(),
                      ui::LookModule(), ui::WindowLayerModule(), ui::LookDialogsModule(),
                      framework::FrameworkUsersModule(), update::UpdateModule(),
                      tools::TestToolModule()});
  // With an X server ($DISPLAY) the progress dialog and the message boxes are real windows; run
  // from a shell without one, the progress dialog shows in the terminal: its meters as progress
  // bars on stderr, each message box printed. "//display:NAME" (or $XB_DISPLAY) forces
  // offscreen, terminal or x11.
  gui::SetDisplay(gui::MakeDisplayForProcess(gui::RequestedDisplay(argc, argv)));
  if (const std::string error = update::InstallDlginsProgressDialog(); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }

  const std::vector<std::string> arguments = ProgramArguments(argc, argv);
  if (arguments.empty()) {
    framework::MSGSTOP(kUsage, "Atención"_w);
    SetErrorLevel(update::kIncompleteRunExitCode);
  } else if (const std::string root = AbsoluteRoot(arguments.front());
             Utf8FromCp1252(Cp1252FromUtf8(root)) != root) {
    framework::MSGSTOP(UnspellableRootMessage(Cp1252FromUtf8(root)), "Atención"_w);
    SetErrorLevel(update::kIncompleteRunExitCode);
  } else {
    update::MAIN(Value::Text(Cp1252FromUtf8(root)));
  }
  db::Areas().CloseAll();
  if (const os::Status flushed = os::WriteBehindBarrier(); !flushed.ok()) {
    std::fprintf(stderr, "ledgora-update: %s\n", flushed.ToString().c_str());
    if (ErrorLevel() == 0) SetErrorLevel(update::kIncompleteRunExitCode);
  }
  WriteRunCounts();
  // Windows go before the process's static objects, which their destructors still reach.
  gui::DestroyAllWindows();
  return ErrorLevel();
}
