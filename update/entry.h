// The entry of the update tool: MAIN, and the detection of the installed edition and release
// that it does before the driver runs.
//
// Data root layout (the root is given without trailing backslash; every path is built by plain
// concatenation onto it; names are found without regard to case):
//   root\emp\        global data: Empresa.dbf (company list), the version table, babeltra.dbf,
//                    Mod303.dbf, m390a.dbf, WDocum.dbf, datempre.dbf, CNF*.*
//   root\Emp<COD>\   one folder per company, COD exactly as stored
//   root\inf\        report definitions
//   root\tmp\        table templates of the new release
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"
#include "update/run_state.h"

namespace xb::update {

// The edition of the data set under `root`, decided by which version table root\emp\ holds
// (first match): "Versiont.dbf" top, "Versionn.dbf" middle, else basic with "Versionk.dbf"
// (not tested). Stores the version table's file name in *version_table.
Edition DetectEdition(std::string_view root, std::string* version_table);

// The release (1..10) a version-table record stands for: `version` must contain "2011" and
// `fecha` be the release's date (01-09-10, 01-01-11, 01-02-11, 01-03-11, 11-03-11, 04-04-11,
// 25-04-11, 12-05-11, 15-06-11, 01-08-11); 0 for none. A `version` that is not text or a `fecha`
// that is not a date gives 0.
int ReleaseOf(const Value& version, const Value& fecha);

// The previous data root from the version table's CPATHACT: upper-cased, every "\EMP\" removed,
// blanks trimmed at both ends ("c:\old\emp\" gives "C:\OLD"; "C:\OLD\EMP" stays as it is). A
// value that is not text gives "".
std::string PreviousRootOf(const Value& cpathact);

// What the first record of the version table says.
struct VersionRecord {
  bool read = false;   // the table opened (else LNETUSE has told the user)
  bool empty = false;  // it holds no record
  Value version;       // VERSION
  Value fecha;         // FECHA
};

// Opens the version table root\emp\<version table> shared through LNETUSE (3 seconds, alias
// "Version", new area), reads its first record and sets the release flag, the previous data
// root and the later-release mark of the run state; then closes it. When it cannot be opened
// LNETUSE has shown its message and nothing is set.
VersionRecord ReadVersionTable();

// The dates of releases 1 to 10 (index 0 is release 1).
Date ReleaseDate(int release);

// MAIN(cRoot): the whole update run. In this order: selects the "ESWIN" collation and the "ADS"
// driver (local server, CDX tables) with epoch 1950; clears the run state; detects the edition;
// records the root; sets LTOVARO, the flat look, runs ARRANQUE and sets LTOVARO again; reads the
// version table; opens root\emp\Empresa.dbf exclusive under "Empresa" (2 seconds) and rebuilds its
// indexes; shows the progress dialog (progress_dialog.h), whose start action runs
// ACTUALIZA(root, root + "\emp\") and which cannot be closed before the run is done; then closes
// "Empresa".
// When the company list cannot be opened LNETUSE has shown its message and MAIN returns at once:
// nothing has been changed. So it does, after saying why, when the root's name holds a character
// no file name may hold, or the version table is there but cannot be read, holds no record, or
// names no release of 2011 this tool knows (nor a later one); the run then ends with exit code 2
// and the data set unstamped. Without a text argument the first path expression raises the
// runtime's argument error for "+" (the installed handler ends the program) and MAIN returns
// before anything is opened.
void MAIN(const Value& root);

}  // namespace xb::update
