/*
 * Answers the framework's questions about Windows version, processor, drives, environment and
 * memory from a replaceable SystemProbeSource. LinuxProbes is the default source and reads statfs,
 * statvfs, environ and /proc/meminfo. ScopedSystemProbes swaps another source in for its lifetime
 * and then puts the previous one back. The public functions ask SystemProbes() and reshape its
 * answers: drive numbers 0 to 25 become letters, texts and lists are capped, and version facts map
 * onto NWINVERSION's numbers. RegisterSystemProbeFunctions exposes each of them to stored
 * expressions.
 */
#include "framework/data/system_probes.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "framework/data/system_functions.h"
#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/os/secrets.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

extern char** environ;

namespace xb::framework {
namespace {

constexpr std::size_t kMaxEnvironmentStrings = 128;
constexpr std::size_t kMaxWindowsFolder = 145;

// File-system magic numbers (statfs f_type) that decide a drive's type.
constexpr long kNfsMagic = 0x6969;
constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kFuseMagic = 0x65735546;
constexpr long kIsoMagic = 0x9660;
constexpr long kUdfMagic = 0x15013346;
constexpr long kTmpfsMagic = 0x01021994;
constexpr long kRamfsMagic = 0x858458F6;

class LinuxProbes final : public SystemProbeSource {
 public:
  // Returns an empty WindowsVersion; NWINVERSION, LIS32BIT and the LISWIN checks all read this
  // value.
  WindowsVersion Version() override { return {}; }
  int ProcessorType() override {
#if defined(__i386__) || defined(__x86_64__)
    // 586 makes WINDOWSFLAGS answer 5; the 0 returned on other processors makes it answer 65535.
    return 586;
#else
    return 0;
#endif
  }
  std::string WindowsFolder() override {
    const std::string& folder = os::WindowsFolder();
    // An unset Windows folder gives an empty string rather than a mapped path.
    return folder.empty() ? std::string() : WindowsFolderOf(folder);
  }
  int DriveType(char letter) override {
    const std::string root = os::DriveRoot(letter);
    // A letter with no drive root gives kDriveUnknown, a root that statfs cannot read gives
    // kDriveNoRoot, and any file-system type not listed counts as fixed.
    if (root.empty()) return kDriveUnknown;
    struct statfs info {};
    if (statfs(root.c_str(), &info) != 0) return kDriveNoRoot;
    switch (static_cast<long>(info.f_type)) {
      case kNfsMagic:
      case kSmbMagic:
      case kCifsMagic:
      case kSmb2Magic:
      case kFuseMagic: return kDriveRemote;
      case kIsoMagic:
      case kUdfMagic: return kDriveCdRom;
      case kTmpfsMagic:
      case kRamfsMagic: return kDriveRamDisk;
      default: return kDriveFixed;
    }
  }
  std::pair<double, double> DriveBytes(char letter) override {
    const std::string root = os::DriveRoot(letter);
    struct statvfs info {};
    if (root.empty() || statvfs(root.c_str(), &info) != 0) return {0, 0};
    // Free space is f_bavail, the blocks open to unprivileged users, times the fragment size: 1000
    // blocks of 4096 bytes give 4096000. The pair is {free, total}; a missing root or a failed
    // statvfs gives {0, 0}.
    const double unit = static_cast<double>(info.f_frsize);
    return {unit * static_cast<double>(info.f_bavail), unit * static_cast<double>(info.f_blocks)};
  }
  // No diskette media is ever reported, so with this source TIPODISKETTE always answers
  // "Desconocida".
  std::optional<int> DisketteMedia(char) override { return std::nullopt; }
  std::vector<std::string> Environment() override {
    std::vector<std::string> out;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
      // Each variable is converted from UTF-8 to Windows-1252, the encoding the system's texts
      // use.
      out.push_back(Cp1252FromUtf8(*e));
    }
    return out;
  }
  double LargestFreeBlock() override {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
      if (line.rfind("MemAvailable:", 0) == 0) {
        // The offset 13 skips the "MemAvailable:" label, so "MemAvailable: 2048 kB" yields 2048 *
        // 1024 = 2097152 bytes.
        std::istringstream in(line.substr(13));
        double kbytes = 0;
        in >> kbytes;
        return kbytes * 1024;
      }
    }
    // Without that line, or without the file, the result is available physical pages times page
    // size; it is 0 when sysconf fails.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? static_cast<double>(pages) * static_cast<double>(size) : 0;
  }
};

// A function-local static pointer, so the default exists before any ScopedSystemProbes swaps it.
// Scopes must end in reverse order for each destructor to restore the right source.
SystemProbeSource*& Source() {
  static LinuxProbes linux_probes;
  static SystemProbeSource* source = &linux_probes;
  return source;
}

char DriveLetter(int drive) { return static_cast<char>('A' + drive); }
bool ValidDrive(int drive) { return drive >= 0 && drive < 26; }

// Argument i as a number, with the fallback passed to AsNumber; the cast truncates it toward zero.
int Arg(Args a, std::size_t i, int fallback = 0) {
  return static_cast<int>(a[i].AsNumber(fallback));
}
Value Logical(bool b) { return Value::Logical(b); }
Value Pair(std::pair<double, double> p) {
  return Value::NewArray({Value::Num(p.first), Value::Num(p.second)});
}

}  // namespace

SystemProbeSource& SystemProbes() { return *Source(); }

ScopedSystemProbes::ScopedSystemProbes(SystemProbeSource& source)
    : previous_(std::exchange(Source(), &source)) {}
ScopedSystemProbes::~ScopedSystemProbes() { Source() = previous_; }

std::string WindowsVersionText() {
  const WindowsVersion v = SystemProbes().Version();
  return std::to_string(v.major) + "." + std::to_string(v.minor);
}

void VERSIONES(const Value& values, int win_slot, int dos_slot) {
  if (!values.IsArray()) return;
  // The items are changed in place, so the caller's array receives the texts.
  std::vector<Value>& items = values.array()->items;
  const auto put = [&](int slot, std::string text) {
    // Slots are 1-based, and a slot outside 1..size is skipped, so slot 0 leaves the array
    // untouched.
    if (slot >= 1 && slot <= static_cast<int>(items.size())) items[slot - 1] = Value::Text(text);
  };
  put(win_slot, WindowsVersionText());
  put(dos_slot, "7.0");
}

int WINDOWSFLAGS() {
  switch (SystemProbes().ProcessorType()) {
    case 386: return 3;
    case 486: return 4;
    case 586: return 5;
    default: return 65535;
  }
}

std::string DIRWINDOWS() {
  std::string folder = SystemProbes().WindowsFolder();
  // Longer folder names are cut to their first 145 characters.
  if (folder.size() > kMaxWindowsFolder) folder.resize(kMaxWindowsFolder);
  return folder;
}

int TIPODISCO(int drive) {
  // Drive 0 is A and 2 is C; numbers outside 0..25 give kDriveUnknown without asking the source.
  return ValidDrive(drive) ? SystemProbes().DriveType(DriveLetter(drive)) : kDriveUnknown;
}

std::pair<double, double> BYTESDISCO(int drive) {
  return ValidDrive(drive) ? SystemProbes().DriveBytes(DriveLetter(drive))
                           : std::pair<double, double>{0, 0};
}

std::string TIPODISKETTE(int drive) {
  const std::optional<int> media =
      ValidDrive(drive) ? SystemProbes().DisketteMedia(DriveLetter(drive)) : std::nullopt;
  // A missing media answer counts as 0, which falls to "Desconocida".
  switch (media.value_or(0)) {
    case 1: return "5 1/4\" 1,2 MBytes";
    case 2: return "3 1/2\" 1,44 MBytes";
    case 5: return "3 1/2\" 720 kBytes";
    case 6: return "5 1/4\" 360 kBytes";
    default: return "Desconocida";
  }
}

std::vector<std::string> GETDOSENV() {
  std::vector<std::string> strings = SystemProbes().Environment();
  // Only the first 128 strings are kept, and each of them then passes through
  // os::RedactEnvironmentString.
  if (strings.size() > kMaxEnvironmentStrings) strings.resize(kMaxEnvironmentStrings);
  for (std::string& s : strings) s = os::RedactEnvironmentString(s);
  return strings;
}

// These are fixed answers that ask no source.
int GETFREERES(int) { return 75; }
double GETFREEBLOCK() { return SystemProbes().LargestFreeBlock(); }
int GETNTAREAS() { return 1; }
int CPUTYPE() { return 5; }

int GETDRVT32(std::string_view path) {
  path = TrimBlanks(path);
  // After trimming, the text must start with a letter and a colon: " c:\temp" reads drive C, while
  // "temp" or "1:" gives kDriveUnknown.
  if (path.size() < 2 || path[1] != ':') return kDriveUnknown;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  if (letter < 'A' || letter > 'Z') return kDriveUnknown;
  return SystemProbes().DriveType(letter);
}

bool ISCDR32(std::string_view text) { return GETDRVT32(TrimBlanks(text)) == kDriveCdRom; }
bool LISCDROM(std::string_view text) { return ISCDR32(text); }

bool LIS32BIT() {
  const WindowsVersion v = SystemProbes().Version();
  return (v.major >= 3 && v.minor > 51) || v.platform == kPlatformNt;
}

// Win32s gives 0. The 9x platform maps minors 0, 10 and 90 to 1, 2 and 3. NT maps major 3 to 0,
// major 4 to 4, 5.0 to 5 and 5.1 to 6. Anything else has no number and reads as nil from stored
// expressions.
std::optional<int> NWINVERSION() {
  const WindowsVersion v = SystemProbes().Version();
  switch (v.platform) {
    case kPlatformWin32s: return 0;
    case kPlatformWin95:
      if (v.minor == 0) return 1;
      if (v.minor == 10) return 2;
      if (v.minor == 90) return 3;
      return std::nullopt;
    case kPlatformNt:
      if (v.major == 3) return 0;
      if (v.major == 4) return 4;
      if (v.major == 5 && v.minor == 0) return 5;
      if (v.major == 5 && v.minor == 1) return 6;
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Only the 9x numbers 1 to 3 count; a missing number gives false.
bool LISWIN9X() {
  const std::optional<int> n = NWINVERSION();
  return n && *n >= 1 && *n <= 3;
}
bool LISWINNT4() { return NWINVERSION() == 4; }
bool LISWIN2000() { return NWINVERSION() == 5; }
bool LISWINXP() {
  const std::optional<int> n = NWINVERSION();
  return n == 6 || n == 7;
}

void RegisterSystemProbeFunctions(FunctionTable& table) {
  // VERSIONES fills its array argument in place and returns nil.
  table.Register("VERSIONES", [](Args a) -> Value {
    VERSIONES(a[0], Arg(a, 1), Arg(a, 2));
    return {};
  });
  table.Register("WINDOWSFLAGS", [](Args) -> Value { return Value::Int(WINDOWSFLAGS()); });
  table.Register("DIRWINDOWS", [](Args) -> Value { return Value::Text(DIRWINDOWS()); });
  table.Register("TIPODISCO", [](Args a) -> Value { return Value::Int(TIPODISCO(Arg(a, 0))); });
  table.Register("BYTESDISCO", [](Args a) -> Value { return Pair(BYTESDISCO(Arg(a, 0))); });
  table.Register("TIPODISKETTE",
                 [](Args a) -> Value { return Value::Text(TIPODISKETTE(Arg(a, 0))); });
  table.Register("GETDOSENV", [](Args) -> Value {
    std::vector<Value> items;
    for (std::string& s : GETDOSENV()) items.push_back(Value::Text(std::move(s)));
    return Value::NewArray(std::move(items));
  });
  table.Register("GETFREERES", [](Args a) -> Value { return Value::Int(GETFREERES(Arg(a, 0))); });
  table.Register("GETFREEBLOCK", [](Args) -> Value { return Value::Num(GETFREEBLOCK()); });
  table.Register("GETNTAREAS", [](Args) -> Value { return Value::Int(GETNTAREAS()); });
  table.Register("CPUTYPE", [](Args) -> Value { return Value::Int(CPUTYPE()); });
  table.Register("GETDRVT32", [](Args a) -> Value { return Value::Int(GETDRVT32(a[0].AsText())); });
  table.Register("ISCDR32", [](Args a) -> Value { return Logical(ISCDR32(a[0].AsText())); });
  table.Register("LISCDROM", [](Args a) -> Value { return Logical(LISCDROM(a[0].AsText())); });
  table.Register("LIS32BIT", [](Args) -> Value { return Logical(LIS32BIT()); });
  table.Register("NWINVERSION", [](Args) -> Value {
    const std::optional<int> n = NWINVERSION();
    return n ? Value::Int(*n) : Value();
  });
  table.Register("LISWIN9X", [](Args) -> Value { return Logical(LISWIN9X()); });
  table.Register("LISWINNT4", [](Args) -> Value { return Logical(LISWINNT4()); });
  table.Register("LISWIN2000", [](Args) -> Value { return Logical(LISWIN2000()); });
  table.Register("LISWINXP", [](Args) -> Value { return Logical(LISWINXP()); });
}

}  // namespace xb::framework
