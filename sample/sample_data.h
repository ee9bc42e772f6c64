// The sample-data generator: a complete data root of the accounting product, as an installation
// of a chosen edition leaves it at a chosen 2011 release, right after the installer of release
// 10 has put its table templates in TMP\. The layout it writes is described in README.md.
//
// Deterministic: the contents come from a pseudo-random sequence seeded by the options, the
// tables' last-update dates from a fixed clock, so the same options and folder give the same
// bytes. The only text that depends on the folder is the version table's CPATHACT (the previous
// installation's EMP\ folder, written as the folder's absolute Linux path in Windows form with
// backslashes, which the OS layer maps back from "/").
//
// It runs in a runtime context of its own (platform/xbase/context.h), with its own work areas,
// clock and error handler, so the caller's state is untouched. Not thread-safe: the context it
// makes current is the process's while it runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb::sample {

enum class Edition { kTop, kMiddle, kBasic };  // Tovaro, Nistral, Kudrel

struct SampleOptions {
  Edition edition = Edition::kTop;
  int release = 10;   // 1..10; 0 = a data set that matches no release of 2011
  int companies = 2;  // 0..kMaxCompanies
  int entries = 100;  // journal entries per company, 0..kMaxEntries
};

inline constexpr int kMaxCompanies = 999;  // company codes are three digits
inline constexpr int kMaxEntries = 999999;  // entry numbers (ASIEN) are six digits

// "Versiont.dbf", "Versionn.dbf" or "Versionk.dbf".
std::string_view VersionTableName(Edition edition);
// "top", "middle", "basic".
std::string_view EditionName(Edition edition);
// The date of release n (1..10) of 2011 as the version table holds it; the empty date otherwise.
Date ReleaseDate(int release);
// The company code of the n-th company (1-based): "001", "002", ...
std::string CompanyCode(int n);

// The usage line printed on an argument error.
std::string_view Usage();

// Parses the command line (without the program name):
//   --edition top|middle|basic --release 1..10|none [--companies N] [--entries N] DIR
// Options may come in any order and as "--name=value". Returns false with `error` set on an
// unknown option, a missing or bad value, a missing or repeated DIR.
bool ParseArguments(const std::vector<std::string>& args, SampleOptions* options, std::string* dir,
                    std::string* error);

// Writes the data root into `dir` (a Linux path; made absolute), which must not exist or be an
// empty folder. Returns true on success. On failure returns false with `error` set (when given)
// and removes what it wrote (the folder too, when it created it): a root is complete or absent.
// REQUIRES: no work area is open under an alias that the generator uses ("SAMPLE").
bool GenerateDataRoot(const SampleOptions& options, const std::string& dir,
                      std::string* error = nullptr);

// The Windows form of an absolute Linux path: "/tmp/x/" gives "\tmp\x\".
std::string WindowsFormOf(std::string_view linux_path);

}  // namespace xb::sample
