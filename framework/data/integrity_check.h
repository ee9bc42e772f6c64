// The integrity check of a folder's tables and the repair of one DBF header.
//
// The repair cleans the reserved bytes of the field descriptors (bytes 18, 19 and 24-31 of each
// descriptor become 0) and makes the file's length agree with its header: header length +
// records x record length, then one end-of-file byte 0x1A. What it will not do, because it
// would lose or invent data:
//   - cut whole records past the header's count (they may be records whose count never reached
//     the disk): such a file is left as it is and the refusal reported;
//   - extend a file whose header counts more records than it holds: the count is lowered to the
//     whole records present instead (the bytes of a cut last record go);
//   - read a descriptor past the header length, or go on with a header whose header or record
//     length is 0, whose header runs past the file, or whose field widths do not add up to the
//     record length.
// The repair is atomic: the repaired file is written beside the table and moved over it in one
// rename (platform/os File::ReplaceWith), so a crash leaves the old table or the repaired one.
// A table that needs nothing is not written at all.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// What a repair of one table found and did.
struct TableInfoRepair {
  // The last field descriptor was written back (true for a table that needed nothing). False when
  // the file failed to open, held no descriptor, or the repair was refused or failed.
  bool descriptors_written = false;
  uint32_t records = 0;          // the header's count as read (0 when no header was read)
  uint32_t record_length = 0;    // from the header
  uint64_t expected_length = 0;  // header length + records x record length (after a lowered count)
  int64_t length_before = -1;    // the file's length before the repair; -1 when it did not open
  bool changed = false;          // the file was rewritten
  std::vector<std::string> problems;  // each refusal or failure, in words (Windows-1252)
};

// Repairs the DBF file of the Windows path `file` in place. The file is opened read-write and
// shared with nobody; a file in use anywhere is skipped (a problem says so).
TableInfoRepair RepairTableInfo(std::string_view file);

// REWRITETABLEINFO(cFile): RepairTableInfo as the array {lDescriptorsWritten, nRecords,
// nRecordLength, nExpectedLength, nLengthBefore}.
Value REWRITETABLEINFO(std::string_view file);

// The warning shown before the check: true when the user accepts. The window layer installs the
// dialog; without it the answer is false (the irreversible check is not run unasked).
using IntegrityWarningHook = std::function<bool()>;
IntegrityWarningHook SetIntegrityWarningHook(IntegrityWarningHook hook);

// LACCEPTCHECKINTEGRITYDATA(): the warning through the installed hook.
bool LACCEPTCHECKINTEGRITYDATA();

// CHECKINTEGRITYDATA(cFolder, [lNoQuestion = .F.]): unless `no_question`, asks first
// (LACCEPTCHECKINTEGRITYDATA) and returns false when the user cancels. Then repairs every
// non-empty "*.dbf" of the folder (a backslash added when missing), in name order. Tables that
// could not be repaired are named, with the reasons, in one MSGALERT at the end. True when the
// check ran.
bool CHECKINTEGRITYDATA(std::string_view folder, bool no_question = false);

// Registers REWRITETABLEINFO, LACCEPTCHECKINTEGRITYDATA, CHECKINTEGRITYDATA and
// __DUMMY_DBFREPAIR (which does nothing and returns nil).
void RegisterIntegrityCheckFunctions(FunctionTable& table);

}  // namespace xb::framework
