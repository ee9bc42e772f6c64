/*
 * Stands in for Windows library loading with a per-context table of native functions keyed by
 * upper-cased library name and exact entry name. State installs the built-in kernel32 and user32
 * entries the first time it is used, and Library gives each new key a fixed handle. LoadLibrary
 * and FreeLibrary only count loads per key; GetProcAddress turns a loaded (library, entry) pair
 * into a stable number, and CallDll turns that number back into a table lookup, raising "Entry
 * point not found" when the entry is missing. Kernel32 file handles live in the same state.
 */
#include "platform/kit/dll_call.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/os/env.h"
#include "platform/os/file.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/text.h"

namespace xb::kit {
namespace {

// Handles step by 16 from here: KERNEL32 gets 0x1000 and USER32 0x1010, in the order
// InstallBuiltins first names them.
constexpr int kFirstLibraryHandle = 0x1000;   // above 32: a successful load
// File handles count up from 256, so they never equal 0 or -1.
constexpr int kFirstFileHandle = 0x100;
constexpr int kInvalidHandleValue = -1;       // CreateFile's INVALID_HANDLE_VALUE

// "C:\WINDOWS\SYSTEM\Kernel32.DLL" -> "KERNEL32".
std::string LibraryKey(std::string_view name) {
  const std::size_t slash = name.find_last_of("\\/");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string key = ToUpper(name);
  while (!key.empty() && (key.back() == ' ' || key.back() == '.')) key.pop_back();
  // Example: "C:\WINDOWS\SYSTEM\Kernel32.DLL " loses the folder, becomes "KERNEL32.DLL" once
  // upper-cased and trimmed, then "KERNEL32". A bare ".DLL" keeps its suffix because of the length
  // test.
  if (key.size() > 4 && key.compare(key.size() - 4, 4, ".DLL") == 0) key.resize(key.size() - 4);
  return key;
}

struct Proc {
  std::string library;  // the key
  std::string entry;
};

struct DllState {
  std::map<std::string, std::map<std::string, NativeFunction>> table;  // library key -> entries
  std::map<std::string, int> handles;                                  // library key -> handle
  std::map<std::string, int> loads;                                    // library key -> count
  std::vector<Proc> procs;                                             // proc number - 1
  std::map<int, std::unique_ptr<os::File>> files;
  int next_file = kFirstFileHandle;
  int next_library = kFirstLibraryHandle;
  bool builtins = false;

  // Handles stay the same for the whole run, whatever is registered later.
  std::map<std::string, NativeFunction>& Library(const std::string& key) {
    // Handles are never removed, so a library's handle stays the same for the whole run.
    if (handles.find(key) == handles.end()) {
      handles[key] = next_library;
      next_library += 16;
    }
    return table[key];
  }
};

// Declared here because the helpers above State's definition already use it.
DllState& State();

int LibraryHandle(const std::string& key) {
  auto it = State().handles.find(key);
  return it == State().handles.end() ? 0 : it->second;
}

const std::string* LibraryOfHandle(int handle) {
  for (const auto& [name, h] : State().handles) {
    if (h == handle) return &name;
  }
  return nullptr;
}

Value EntryNotFound(std::string_view library, std::string_view entry, Args args) {
  Error e;
  e.gencode = kGenNoFunc;
  e.subsystem = "KIT";
  e.subcode = 1;
  e.description = "Entry point not found";
  e.operation = std::string(library) + "!" + std::string(entry);
  e.severity = kSevError;
  // The arguments are copied into the error so a handler can substitute the call's result.
  return RaiseSubstitutable(e, std::vector<Value>(args.all().begin(), args.all().end()));
}

std::string TextOf(const Value& v) { return v.IsText() ? std::string(v.text()) : std::string(); }

// --- kernel32 --------------------------------------------------------------------------------

// GetDriveTypeA(cRoot): 3 (fixed) for a drive with a folder or a path that resolves to an
// existing folder, 1 (no root folder) otherwise. There are no removable or CD-ROM drives here.
Value GetDriveTypeA(Args args) {
  const std::string root = TextOf(args[0]);
  // An empty root is asked about as the root folder "\".
  os::Result<std::string> path = os::ResolvePath(root.empty() ? "\\" : root);
  if (path.ok() && os::CurrentEnv().FolderExists(*path)) return Value::Int(3);
  return Value::Int(1);
}

Value CreateDirectoryA(Args args) {
  os::Result<std::string> path = os::ResolvePath(TextOf(args[0]));
  if (!path.ok()) return Value::Logical(false);
  return Value::Logical(os::CurrentEnv().CreateFolder(*path).ok());
}

Value DeleteFileA(Args args) {
  os::Result<std::string> path = os::ResolvePath(TextOf(args[0]));
  if (!path.ok()) return Value::Logical(false);
  return Value::Logical(os::EraseFile(*path).ok());
}

// CreateFileA(path, access, share, security, disposition, attributes, template): a handle, or -1.
Value CreateFileA(Args args) {
  // Kept as doubles because GENERIC_READ does not fit a 32-bit int.
  constexpr double kGenericRead = 2147483648.0;
  constexpr double kGenericWrite = 1073741824.0;
  const double access_bits = args[1].AsNumber(0);
  // GENERIC_READ is subtracted when set, before testing for GENERIC_WRITE: 0xC0000000 leaves
  // 0x40000000 and asks for writing, while 0x80000000 leaves 0 and reads only.
  const bool wants_write = access_bits >= kGenericRead ? access_bits - kGenericRead >= kGenericWrite
                                                       : access_bits >= kGenericWrite;
  const int share_bits = static_cast<int>(args[2].AsNumber(0));
  os::OpenOptions options;
  options.access = wants_write ? os::Access::kReadWrite : os::Access::kRead;
  // FILE_SHARE_WRITE lets others do anything, FILE_SHARE_READ alone stops other writers, and
  // neither bit opens the file exclusively.
  options.share = (share_bits & 2) ? os::Share::kDenyNone
                  : (share_bits & 1) ? os::Share::kDenyWrite
                                     : os::Share::kExclusive;
  bool truncate = false;
  // Win32 dispositions: 1 CREATE_NEW, 2 CREATE_ALWAYS, 4 OPEN_ALWAYS, 5 TRUNCATE_EXISTING; 3 and
  // unknown values open an existing file.
  switch (static_cast<int>(args[4].AsNumber(3))) {
    case 1: options.disposition = os::Disposition::kCreateNew; break;
    case 2: options.disposition = os::Disposition::kCreateAlways; break;
    case 4: options.disposition = os::Disposition::kOpenAlways; break;
    case 5: truncate = true; options.disposition = os::Disposition::kOpenExisting; break;
    default: options.disposition = os::Disposition::kOpenExisting; break;
  }
  // Any disposition that may create or truncate needs write access, whatever access was asked for.
  if (options.disposition != os::Disposition::kOpenExisting || truncate) {
    options.access = os::Access::kReadWrite;
  }
  os::Result<std::string> path = os::ResolvePath(TextOf(args[0]));
  if (!path.ok()) return Value::Int(kInvalidHandleValue);
  os::Result<std::unique_ptr<os::File>> file = os::CurrentEnv().Open(*path, options);
  if (!file.ok()) return Value::Int(kInvalidHandleValue);
  // Truncation happens after the open, and a failure there answers -1.
  if (truncate && !(*file)->Truncate(0).ok()) return Value::Int(kInvalidHandleValue);
  return Value::Int(AdoptFileHandle(std::move(*file)));
}

Value CloseHandle(Args args) {
  // Only file handles from AdoptFileHandle close here; any other number answers false.
  return Value::Logical(CloseFileHandle(static_cast<int>(args[0].AsNumber(0))));
}

Value GetTickCount(Args) {
  // Only the low 32 bits are kept, so the count wraps like Windows' tick counter; it is returned
  // as a number because it can exceed the int range.
  return Value::Num(static_cast<double>(os::CurrentClock().TickMillis() & 0xFFFFFFFFu));
}

// --- user32 ----------------------------------------------------------------------------------

Value FindWindowA(Args args) {
  return Value::Int(static_cast<int64_t>(gui::FindWindow(TextOf(args[0]), TextOf(args[1]))));
}

void InstallBuiltins(DllState& s) {
  s.builtins = true;
  s.Library("KERNEL32")["GetDriveTypeA"] = GetDriveTypeA;
  s.Library("KERNEL32")["CreateDirectoryA"] = CreateDirectoryA;
  s.Library("KERNEL32")["CreateFileA"] = CreateFileA;
  s.Library("KERNEL32")["CloseHandle"] = CloseHandle;
  s.Library("KERNEL32")["DeleteFileA"] = DeleteFileA;
  s.Library("KERNEL32")["GetTickCount"] = GetTickCount;
  s.Library("USER32")["FindWindowA"] = FindWindowA;
}

constinit ContextSlot<DllState> kDllStateSlot("DLL functions");

DllState& State() {
  DllState& state = CurrentContext().Get(kDllStateSlot);
  // Built-ins go in on first use in each context, before any lookup, so the layers' later
  // registrations can replace them.
  if (!state.builtins) InstallBuiltins(state);
  return state;
}

// --- runtime functions -----------------------------------------------------------------------

Value LoadLibraryFn(Args args) { return Value::Int(LoadLibrary(TextOf(args[0]))); }
Value FreeLibraryFn(Args args) {
  return Value::Logical(FreeLibrary(static_cast<int>(args[0].AsNumber(0))));
}
Value GetProcAddressFn(Args args) {
  return Value::Int(GetProcAddress(static_cast<int>(args[0].AsNumber(0)), TextOf(args[1])));
}
Value CallDllFn(Args args) {
  std::span<Value> all = args.all();
  // The first argument is the proc number and the remaining arguments are passed on; no arguments
  // give an empty rest.
  std::span<Value> rest = all.empty() ? all : all.subspan(1);
  return CallDll(static_cast<int>(args[0].AsNumber(0)), Args(rest));
}

}  // namespace

void RegisterDllFunction(std::string_view library, std::string_view entry, NativeFunction fn) {
  // Registering also gives a new library its handle, so a library can be loaded once it has one
  // entry.
  State().Library(LibraryKey(library))[std::string(entry)] = fn;
}

int AdoptFileHandle(std::unique_ptr<os::File> file) {
  DllState& s = State();
  const int handle = s.next_file++;
  s.files[handle] = std::move(file);
  return handle;
}

os::File* FileOfHandle(int handle) {
  auto it = State().files.find(handle);
  return it == State().files.end() ? nullptr : it->second.get();
}

bool CloseFileHandle(int handle) { return State().files.erase(handle) > 0; }

int LoadLibrary(std::string_view library) {
  const std::string key = LibraryKey(library);
  const int handle = LibraryHandle(key);
  // An unknown library answers 2 and does not count a load.
  if (handle == 0) return 2;  // ERROR_FILE_NOT_FOUND, as a failed load reports it
  ++State().loads[key];
  return handle;
}

bool FreeLibrary(int handle) {
  const std::string* key = LibraryOfHandle(handle);
  if (key == nullptr) return false;
  int& count = State().loads[*key];
  // Answers false once every load has been freed, so the count never goes below 0.
  if (count <= 0) return false;
  --count;
  return true;
}

int GetProcAddress(int handle, std::string_view entry) {
  const std::string* key = LibraryOfHandle(handle);
  // The library must have a load outstanding.
  if (key == nullptr || State().loads[*key] <= 0) return 0;
  DllState& s = State();
  for (std::size_t i = 0; i < s.procs.size(); ++i) {
    // The same pair always gets the same number, so repeated lookups do not grow `procs`.
    if (s.procs[i].library == *key && s.procs[i].entry == entry) return static_cast<int>(i) + 1;
  }
  // Numbers are index + 1, which keeps 0 for failure; the entry need not exist yet.
  s.procs.push_back(Proc{*key, std::string(entry)});
  return static_cast<int>(s.procs.size());
}

Value CallDll(int proc, Args args) {
  DllState& s = State();
  if (proc < 1 || static_cast<std::size_t>(proc) > s.procs.size()) {
    // An unknown number is reported as library "?" and entry "#n".
    return EntryNotFound("?", "#" + std::to_string(proc), args);
  }
  const Proc& p = s.procs[static_cast<std::size_t>(proc) - 1];
  return CallDll(p.library, p.entry, args);
}

Value CallDll(std::string_view library, std::string_view entry, Args args) {
  DllState& s = State();
  const std::string key = LibraryKey(library);
  // Looks the key and entry up in the table directly; the entry name must match exactly.
  auto lib = s.table.find(key);
  if (lib != s.table.end()) {
    auto fn = lib->second.find(std::string(entry));
    if (fn != lib->second.end()) return fn->second(args);
  }
  return EntryNotFound(library, entry, args);
}

void RegisterDllFunctions(FunctionTable& table) {
  table.Register("LOADLIBRARY", LoadLibraryFn);
  table.Register("FREELIBRARY", FreeLibraryFn);
  table.Register("GETPROCADDRESS", GetProcAddressFn);
  table.Register("CALLDLL", CallDllFn);
}

}  // namespace xb::kit
