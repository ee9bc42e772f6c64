/*
 * Backs the system functions declared in the header: file copy, short path, the GUI font and
 * metrics, the file-handle request and the current folder's Windows form. The GUI facts are kept
 * in the current context through kFactsSlot. They start from the defaults in FactsHeld and are
 * read by GETDEFAULTFONTNAME, GETDEFAULTFONTHEIGHT and NSYSSIZE. SetGuiFacts overwrites only the
 * members it is given. The *Fn wrappers turn stored-expression arguments into the typed calls, and
 * RegisterSystemFunctions installs them.
 */
#include "framework/data/system_functions.h"

#include <sys/resource.h>

#include <algorithm>
#include <utility>

#include "platform/db/workarea.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb::framework {
namespace {

// GetShortPathNameA writes into a 260-character buffer, terminator included.
constexpr std::size_t kShortPathBuffer = 260;

// The window system's metrics of its virtual screen, for the indexes the framework asks.
int DefaultSystemMetrics(int index) {
  // Any index not listed falls to 0, the answer for an index the window system does not know.
  switch (index) {
    case 0: return 1024;         // SM_CXSCREEN
    case 1: return 768;          // SM_CYSCREEN
    case 2: case 3: return 16;   // SM_CXVSCROLL, SM_CYHSCROLL
    case 4: return 19;           // SM_CYCAPTION
    case 5: case 6: return 1;    // SM_CXBORDER, SM_CYBORDER
    case 7: case 8: return 3;    // SM_CXDLGFRAME, SM_CYDLGFRAME
    case 15: return 19;          // SM_CYMENU
    case 32: case 33: return 4;  // SM_CXFRAME, SM_CYFRAME
    default: return 0;
  }
}

struct FactsHeld {
  GuiFacts value{"MS Sans Serif", -11, DefaultSystemMetrics};
};
constinit ContextSlot<FactsHeld> kFactsSlot("GUI facts");
GuiFacts& Facts() { return CurrentContext().Get(kFactsSlot).value; }

// The wrappers read their arguments by position with AsText or AsNumber; the cast truncates
// NSYSSIZE's index to int.
Value CopyFileFn(Args args) {
  return Value::Logical(QZCOPYFILE(args[0].AsText(), args[1].AsText()));
}
Value PathCortoFn(Args args) { return Value::Text(PATHCORTO(args[0].AsText())); }
Value DefaultFontNameFn(Args) { return Value::Text(GETDEFAULTFONTNAME()); }
Value DefaultFontHeightFn(Args) { return Value::Int(GETDEFAULTFONTHEIGHT()); }
Value SysSizeFn(Args args) { return Value::Int(NSYSSIZE(static_cast<int>(args[0].AsNumber()))); }

}  // namespace

bool QZCOPYFILE(std::string_view source, std::string_view target) {
  return QZCOPYFILE(source, target, {});
}

bool QZCOPYFILE(std::string_view source, std::string_view target,
                const std::function<os::Status(os::File&)>& edit) {
  // Both checks run before the deferred records are written, so a rejected call writes nothing.
  if (source.empty() || target.empty()) return false;
  auto from = os::ResolvePath(source);
  auto to = os::ResolvePath(target);
  if (!from.ok() || !to.ok()) return false;
  db::WriteDeferredRecords();  // the copy holds every change made so far
  return os::CopyFile(*from, *to, edit).ok();
}

std::string PATHCORTO(std::string_view path) {
  if (path.empty()) return "";
  auto resolved = os::ResolvePath(path);
  if (!resolved.ok()) return "";
  if (!os::CurrentEnv().Stat(*resolved).ok()) return "";
  // A 259-character path fits with its terminator; one of 260 does not. The path comes back as
  // given, not in its resolved form.
  if (path.size() + 1 > kShortPathBuffer) return "";  // the buffer would not hold it
  return std::string(path);
}

std::string GETDEFAULTFONTNAME() { return Facts().default_font_name; }
int GETDEFAULTFONTHEIGHT() { return Facts().default_font_height; }

int NSYSSIZE(int index) { return Facts().system_metrics(index); }

void SetGuiFacts(GuiFacts facts) {
  GuiFacts& current = Facts();
  // An empty name, a zero height or an empty metrics function each keeps what is already there.
  if (!facts.default_font_name.empty()) {
    current.default_font_name = std::move(facts.default_font_name);
  }
  if (facts.default_font_height != 0) current.default_font_height = facts.default_font_height;
  if (facts.system_metrics) current.system_metrics = std::move(facts.system_metrics);
}

int GrantFileHandles(int wanted) {
  if (wanted <= 0) return 0;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  const auto want = static_cast<rlim_t>(wanted);
  // The soft limit is raised only when it is finite and short. For example, with soft 1024, hard
  // 4096 and wanted 2000, the soft limit becomes 2000; with hard 1500 it becomes 1500.
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < want) {
    rlimit raised = limit;
    raised.rlim_cur = (limit.rlim_max == RLIM_INFINITY) ? want : std::min(want, limit.rlim_max);
    // A refusal leaves the old limit, which is then what was granted.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  // If setrlimit refused, the soft limit is still 1024 in that example, and 1024 is returned.
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= want) return wanted;
  return static_cast<int>(limit.rlim_cur);
}

std::string WindowsFolderOf(const std::string& linux_folder) {
  return os::WindowsPathOf(linux_folder);
}

std::string CurrentFolderWithoutDrive() {
  auto folder = os::CurrentEnv().CurrentFolder();
  if (!folder.ok()) return "";
  std::string path = os::WindowsPathOf(*folder);
  const std::size_t start = path.find('\\');
  return path.substr(start + 1);
}

void RegisterSystemFunctions(FunctionTable& table) {
  table.Register("QZCOPYFILE", CopyFileFn);
  table.Register("PATHCORTO", PathCortoFn);
  table.Register("GETDEFAULTFONTNAME", DefaultFontNameFn);
  table.Register("GETDEFAULTFONTHEIGHT", DefaultFontHeightFn);
  table.Register("NSYSSIZE", SysSizeFn);
}

}  // namespace xb::framework
