// The run state of the update tool: what MAIN finds out before the driver runs and what every
// step reads for the whole run. One per process, module-level as the tool keeps it.
//
//   - the data root (as given to MAIN, without trailing backslash) and the previous data root
//     (the old installation's folder, "" until read from the version table);
//   - the version table's file name ("Versiont.dbf", "Versionn.dbf", "Versionk.dbf");
//   - the edition: exactly one of top (Tovaro), middle (Nistral), basic (Kudrel) once detected;
//   - ten release flags (release 1 to 10 of 2011), at most one true;
//   - the two meters, the done flag and the progress dialog.
//
// The release predicates read the flags:
//   R02: release 1          R05: releases 1 to 4
//   R03: releases 1, 2      R06: releases 1 to 5
//   R04: releases 1 to 3    R09: releases 1 to 5, 7 and 8 (release 6 is not included)
// Releases 6, 9 and 10 feed no predicate.
//
// Single-threaded. ResetRun() is MAIN's clearing step; tests call it between cases.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"
#include "update/progress.h"

namespace xb {
class FunctionTable;
}

namespace xb::update {

class ProgressDialog;

inline constexpr int kReleaseCount = 10;

// The alias under which the company list is open for the whole run.
inline constexpr std::string_view kCompanyAlias = "Empresa";

enum class Edition { kNone, kTop, kMiddle, kBasic };

struct RunState {
  std::string root;           // data root, without trailing backslash
  std::string previous_root;  // previous installation's root, upper case; "" when unknown
  std::string version_table;  // file name of the version table in root + "\emp\"; "" until known
  bool top = false;           // Tovaro
  bool middle = false;        // Nistral
  bool basic = false;         // Kudrel
  std::array<bool, kReleaseCount> release{};  // release[n - 1]: the data set is at release n
  bool done = false;          // the driver has finished; the progress dialog may close
  // Pieces of work a step skipped this run because something could not be opened, read, locked
  // or copied (NoteSkippedWork): the data set is then not wholly at the new release and must not
  // be stamped.
  int skipped_work = 0;
  // The version table holds a release later than this tool's (FECHA after 01-08-11): it is
  // never stamped down.
  bool later_release = false;
  ProgressDialog* dialog = nullptr;  // the dialog MAIN shows (borrowed), nullptr outside it
};

// The process-wide run state.
RunState& Run();

// Clears the run state: no edition, no release, empty names and roots, both meters at value 0
// and total 0 with no caption (their displays stay bound), done false.
void ResetRun();

// Counts a piece of work a step skipped (a table not opened or not readable, a record lock
// refused, a file copy that failed): the run leaves the data set unstamped.
void NoteSkippedWork();

// Sets exactly the edition flag of `edition` (kNone clears all three).
void SetEdition(Edition edition);
Edition CurrentEdition();

// Release flag n (1..10); false for any other n.
bool ReleaseFlag(int n);
// Sets release flag n (1..10); other n are ignored.
void SetReleaseFlag(int n, bool on);

// "root + \emp\": the global data folder as the driver hands it on.
std::string GlobalFolder();

// The release predicates.
bool LVERSIONES_ANTERIORES_2011_R02();
bool LVERSIONES_ANTERIORES_2011_R03();
bool LVERSIONES_ANTERIORES_2011_R04();
bool LVERSIONES_ANTERIORES_2011_R05();
bool LVERSIONES_ANTERIORES_2011_R06();
bool LVERSIONES_ANTERIORES_2011_R09();

// The meters: "PROCESO TOTAL ACTUALIZACION" (companies, or the three stages of the report
// recovery) and "PROCESO PARCIAL" (records of the due-date steps). The run's total is the first
// meter's total.
UpdateMeter& FirstMeter();
UpdateMeter& SecondMeter();

// Product identity asked by the framework. Registered as "__PRODUCT" and "APPMAINEXENAME"
// (a leading double underscore is reserved to the compiler in C++, hence the C++ name).
std::string_view ProductCode();  // "LEDGORA"
std::string_view APPMAINEXENAME();  // "LEDGORAW.EXE"

// Registers the six release predicates, __PRODUCT and APPMAINEXENAME.
void RegisterRunStateFunctions(FunctionTable& table);

}  // namespace xb::update
