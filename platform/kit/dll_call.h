// The kit's dynamic library call. The framework loads a Windows library by name, looks an entry
// point up and calls it (LoadLibrary, GetProcAddress, CallDll, FreeLibrary). Here no library is
// loaded: each (library, entry point) pair is one of our own functions, kept in a table that the
// layers fill at start-up. A library with no function in the table cannot be loaded (the load
// answers 2, "file not found", which callers show as "Error code: 2 loading <name>"); calling an
// entry point the table lacks raises a runtime error naming the library and the entry point.
// Library names compare without regard to case, with or without ".dll" and a folder
// ("KERNEL32", "Kernel32.dll", "C:\WINDOWS\SYSTEM\kernel32.DLL" are one library).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb::os {
class File;
}

namespace xb::kit {

// Puts `fn` in the table as `entry` of `library` (replacing an earlier one). Arguments passed by
// reference arrive as writable slots (Args::at). Entry names compare exactly, as Windows does.
void RegisterDllFunction(std::string_view library, std::string_view entry, NativeFunction fn);

// LoadLibrary: a handle above 32 for a library with functions in the table, else 2. Each load
// counts; FreeLibrary uncounts (a handle never loaded is ignored and answers false).
int LoadLibrary(std::string_view library);
bool FreeLibrary(int handle);
// GetProcAddress: 0 for a handle that is not loaded; otherwise a number for the entry point,
// also when the table lacks it (calling that number raises the error; so a caller that does not
// test the answer still gets a clear error, not a call through nothing).
int GetProcAddress(int handle, std::string_view entry);
// Calls the entry point `proc` from GetProcAddress with `args`. An unknown entry point (or
// number) raises the runtime error "Entry point not found" (subsystem "KIT", GENCODE 12,
// operation "<library>!<entry>") and answers the handler's substitute or NIL.
Value CallDll(int proc, Args args);
// The same by names, loading the library for the call and freeing it after.
Value CallDll(std::string_view library, std::string_view entry, Args args);

// The file handles of kernel32 (CreateFileA's), which the kit's own file calls (LZCOPYFILE) take
// as well. AdoptFileHandle takes an open file into the table and answers its handle (never 0 or
// -1); FileOfHandle borrows the file of a handle (nullptr for a handle not open); CloseFileHandle
// closes it (false for a handle not open).
int AdoptFileHandle(std::unique_ptr<os::File> file);
os::File* FileOfHandle(int handle);
bool CloseFileHandle(int handle);

// The table's own entries (each answered by platform/os or the window system):
//   kernel32: GetDriveTypeA, CreateDirectoryA, CreateFileA, CloseHandle, DeleteFileA,
//             GetTickCount;
//   user32:   FindWindowA.
// and the runtime functions LOADLIBRARY, FREELIBRARY, GETPROCADDRESS (handle, name, further
// arguments describing types are ignored) and CALLDLL (proc, args...).
void RegisterDllFunctions(FunctionTable& table);

}  // namespace xb::kit
