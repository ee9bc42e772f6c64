// Small helpers on work areas that the whole framework shares: a record as an array of field
// values, lookup of a record by key into such an array, saving and restoring an area's position,
// field access by name or number, index creation over the live records, and the repair of a
// table whose structural index file is missing.
//
// A record array has one element per field, in field order, the values as the fields give them
// (character fields padded to their width). The writers take no locks: callers hold the record
// or table lock (locks.h) or the table exclusive. Every helper leaves the selected area as it
// found it, except GETSTATUS, which moves the named area.
#pragma once

#include <string_view>

#include "platform/os/file.h"
#include "platform/os/status.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// ACAMPOSLEE(): the record array of the current record of the current area ({} without a table).
Value ACAMPOSLEE();

// ACAMPOSGRABA(aFields): writes element i into field i of the current record, for every element
// that has a field; elements beyond the table's fields are ignored, fields beyond the array keep
// their values. Returns true. A value that does not fit its field raises its runtime error.
bool ACAMPOSGRABA(const Value& fields);

// ACAMPOSBLANK(): the record array of blank values of the current area (UVALBLANK of each field).
Value ACAMPOSBLANK();

// RECCOPY(cAlias): copies the current record of the area cAlias into the current record of the
// current area, field by position (field i to field i, as far as both tables have fields).
// Returns true; an alias that is not open raises "Alias does not exist" and returns false.
bool RECCOPY(std::string_view source_alias);

// AGETFIELD(xKey, nOrder, cAlias): the record array of the record found by xKey (exact seek) in
// order nOrder of cAlias, or its blank record array when not found. The alias's order and record
// are restored afterwards.
Value AGETFIELD(const Value& key, const Value& order, std::string_view alias);

// ASETSTATUS(cAlias): the position {record number, order} of cAlias (of the current area when
// cAlias is empty).
Value ASETSTATUS(std::string_view alias);

// GETSTATUS(cAlias, aPosition): selects the saved order of cAlias, then goes to the saved record
// (a record beyond the end leaves the area at end of table). Returns nil.
void GETSTATUS(std::string_view alias, const Value& position);

// UPUTCAMPO(xField, xValue): writes xValue into the field given by name (blanks trimmed) or by
// number of the current area; any other kind of field argument does nothing. A name the table
// does not have raises "Variable does not exist".
void UPUTCAMPO(const Value& field, const Value& value);

// UGETCAMPO(xField): the value of the field given by name (trimmed) or number; nil for any other
// argument (a name the table does not have raises "Variable does not exist" and gives nil).
Value UGETCAMPO(const Value& field);

// LIB_INDEXDATA(cTag, cTable, cKey, lUnique = .F.): creates the tag cTag in the structural index
// of the current area over the key compiled from cKey, for the records that are not deleted
// (FOR ".NOT. DELETED()"), unique when lUnique; cTable is not used. The new tag becomes the
// controlling order. The wait cursor shows while it builds. A failure raises its runtime error (a
// create error).
void LIB_INDEXDATA(std::string_view tag, std::string_view key, bool unique = false);

// CHECKMDX(cFile): when the index extension is not ".NTX" and the table cFile has no index file
// (IndexFileOf), clears the production-index flag of the table's ".dbf" (DELDBFMDX) so that it
// opens without the index. Nothing happens when the table itself cannot be opened.
void CHECKMDX(std::string_view table_file);

// DELDBFMDX(cDbf): clears the production-index flag (bit 0x01 of header byte 28) of a DBF file
// and flushes the file when it changed it, so that a caller may erase the index file next.
// Returns whether the flag is clear on the disk (true also when it was already).
bool DELDBFMDX(std::string_view dbf_file);
// Clears the production-index flag in the header of the DBF file open as `file` (no flush);
// writes nothing when it is clear. `changed`, when given, says whether it wrote.
os::Status ClearIndexFlagIn(os::File& file, bool* changed = nullptr);

// Registers every function above under its upper-case name.
void RegisterRecordArrayFunctions(FunctionTable& table);

}  // namespace xb::framework
