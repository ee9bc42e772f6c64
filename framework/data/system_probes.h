// The probes behind the self-check: Windows version, processor, Windows folder, drives and their
// space, environment strings, free resources. The facts come from one replaceable source
// (SystemProbeSource); the default one reads Linux (statfs of each drive's configured folder,
// the process environment, /proc/meminfo) and reports the platform as a Windows NT 5.1 system on
// a Pentium-class processor. Several probes answer the fixed values of the 32-bit platform.
//
// GETDOSENV masks the environment strings as the error report is masked (platform/os/secrets.h):
// a name that looks secret gives "NAME=********", and any other value has the secrets it holds
// (registered ones, the values of secret variables, credentials inside an address) masked, so a
// printed or shown self-check never carries a password.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// Operating-system drive types (GetDriveType).
enum DriveType {
  kDriveUnknown = 0,
  kDriveNoRoot = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

// Windows platform ids of the extended version information.
enum WindowsPlatform { kPlatformWin32s = 0, kPlatformWin95 = 1, kPlatformNt = 2 };

struct WindowsVersion {
  int platform = kPlatformNt;
  int major = 5;
  int minor = 1;
};

// Where the probes' facts come from.
class SystemProbeSource {
 public:
  virtual ~SystemProbeSource() = default;
  virtual WindowsVersion Version() = 0;
  // 386, 486, 586 (Pentium) or another processor type number.
  virtual int ProcessorType() = 0;
  // The Windows folder in Windows form ("C:\WINDOWS"), "" when none is configured.
  virtual std::string WindowsFolder() = 0;
  // The type of drive `letter` ('A'..'Z').
  virtual int DriveType(char letter) = 0;
  // {free bytes, total bytes} of drive `letter`; {0, 0} when unknown.
  virtual std::pair<double, double> DriveBytes(char letter) = 0;
  // The media type of the diskette in drive `letter` (1, 2, 5, 6 as the device geometry says),
  // nullopt when the drive does not answer.
  virtual std::optional<int> DisketteMedia(char letter) = 0;
  // The environment strings NAME=value, unmasked.
  virtual std::vector<std::string> Environment() = 0;
  // The largest free block of memory, in bytes.
  virtual double LargestFreeBlock() = 0;
};

// The source in use (the Linux one until replaced).
SystemProbeSource& SystemProbes();
// Replaces the source while it lives (tests).
class ScopedSystemProbes {
 public:
  explicit ScopedSystemProbes(SystemProbeSource& source);
  ~ScopedSystemProbes();
  ScopedSystemProbes(const ScopedSystemProbes&) = delete;
  ScopedSystemProbes& operator=(const ScopedSystemProbes&) = delete;

 private:
  SystemProbeSource* previous_;
};

// VERSIONES(aValues, nWinSlot, nDosSlot): writes the Windows version "major.minor" into
// aValues[nWinSlot] and "7.0" into aValues[nDosSlot] (1-based slots; a slot outside the array is
// left alone).
void VERSIONES(const Value& values, int win_slot, int dos_slot);
// "major.minor" of the running Windows.
std::string WindowsVersionText();
// WINDOWSFLAGS(): 3, 4 or 5 for a 386, 486 or Pentium processor; 65535 for any other.
int WINDOWSFLAGS();
// DIRWINDOWS(): the Windows folder, at most 145 characters.
std::string DIRWINDOWS();
// TIPODISCO(nDrive): the drive type of drive nDrive (0 = A:); 0 outside 0..25.
int TIPODISCO(int drive);
// BYTESDISCO(nDrive): {free bytes, total bytes}.
std::pair<double, double> BYTESDISCO(int drive);
// TIPODISKETTE(nDrive): the diskette format text ("3 1/2\" 1,44 MBytes", ...) or "Desconocida".
std::string TIPODISKETTE(int drive);
// GETDOSENV(): the environment strings, at most the first 128, secrets masked.
std::vector<std::string> GETDOSENV();
// GETFREERES(nKind): 75. GETNTAREAS(): 1. CPUTYPE(): 5.
int GETFREERES(int kind);
double GETFREEBLOCK();
int GETNTAREAS();
int CPUTYPE();
// GETDRVT32(cPath): the drive type of the drive cPath names ("C:", "C:\..."); 0 for a path
// without a drive letter.
int GETDRVT32(std::string_view path);
// ISCDR32(cText) / LISCDROM(cText): the trimmed text names a CD-ROM drive.
bool ISCDR32(std::string_view text);
bool LISCDROM(std::string_view text);
// LIS32BIT(): a major version of 3 or more with a minor above 51, or the NT family.
bool LIS32BIT();

// The Windows family of the running system: 0 Win32s or NT 3, 1/2/3 Windows 95/98/Me, 4 NT 4,
// 5 Windows 2000, 6 Windows XP; nullopt for any other version (later ones included).
std::optional<int> NWINVERSION();
bool LISWIN9X();    // 1 to 3
bool LISWINNT4();   // 4
bool LISWIN2000();  // 5
bool LISWINXP();    // 6 or 7

// Registers every probe above by name (GETDRVT32, ISCDR32, LISCDROM, LIS32BIT, VERSIONES, ...).
void RegisterSystemProbeFunctions(FunctionTable& table);

}  // namespace xb::framework
