// What the OS layer keeps for a running program: the clock and the environment in use, the
// folders that the drive letters stand for, and the Windows folder of INI files named bare. The runtime's context (platform/xbase/context.h) owns
// one OsState and makes it current; a program that never makes one current uses a default one.
#pragma once

#include <map>
#include <string>

namespace xb::os {

class Clock;
class Env;

struct OsState {
  Clock* clock = nullptr;                      // nullptr: the system clock
  Env* env = nullptr;                          // nullptr: Env::Default()
  std::map<char, std::string> drive_roots;     // upper-case letter -> Linux folder
  std::string ini_windows_folder;              // SetWindowsFolder (ini_file.h); empty: none
};

// The current state. Never null.
OsState& CurrentOsState();

// Makes `state` current (nullptr: the default one) and returns the one that was. REQUIRES: no
// other thread is resolving paths or reading the clock; `state` outlives its time as current.
OsState* SetCurrentOsState(OsState* state);

}  // namespace xb::os
