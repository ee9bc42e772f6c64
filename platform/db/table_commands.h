// The table-level commands of xBase over work areas: APPEND FROM, COPY TO, COPY STRUCTURE and
// DBCREATE from a structure array. (ZAP and PACK are WorkArea::Zap and WorkArea::Pack.)
//
// Field lists name fields without regard to case; an empty list means every field. Files are
// Windows paths; ".dbf" is added to a name without extension. Every failure goes through the
// runtime's error handler (an open of the source as kGenOpen, a create of the target as
// kGenCreate, both with the Windows code) and the command returns false.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/xbase/value.h"

namespace xb::db {

// APPEND FROM `source_file`: appends to `target` one record per visible record of the source
// (deleted records are skipped under SET DELETED ON; otherwise they come over still deleted), in
// record order. Fields are matched by name; a field the source lacks stays blank; values are
// converted as xBase does between field types: numbers and texts through STR and VAL, dates
// and texts through DTOS and STOD, logicals and texts through "T"/"F"; other pairs stay blank. The source is opened
// shared and read-only for the command and closed after it. The target's pointer ends on the
// last appended record. Returns whether every record came over.
bool AppendFrom(WorkArea& target, std::string_view source_file,
                const std::vector<std::string>& fields = {});

// APPEND FROM with each new record edited before it is written: `edit` runs with `target` on each
// appended record the area shows, as REPLACE over the appended records would right after the
// command, and what it puts in the fields is what the record is written with and what the orders
// are built over (each record is written once). `start`, when given, is told first how many
// records the source holds.
struct AppendEdit {
  std::function<void(uint32_t source_records)> start;
  std::function<void()> edit;
};
bool AppendFrom(WorkArea& target, std::string_view source_file, const std::vector<std::string>& fields,
                const AppendEdit& each);

// COPY TO `dest_file`: creates the table (replacing one of that name) with the source's structure
// (only `fields`, in the source's field order, when given) and copies the visible records of
// `source` in its controlling order, from the top, deleted flags included. `source`'s position is
// kept. Returns success.
bool CopyTo(WorkArea& source, std::string_view dest_file,
            const std::vector<std::string>& fields = {});

// COPY STRUCTURE TO `dest_file` [FIELDS ...]: an empty table with `source`'s structure.
bool CopyStructure(WorkArea& source, std::string_view dest_file,
                   const std::vector<std::string>& fields = {});

// The FieldSpecs of a DBCREATE/DBSTRUCT structure array { {name, type, len, dec}, ... }: names
// trimmed (the table cuts them to 10 characters), the type's first letter upper-cased, missing
// widths and decimals 0. Returns false (with `out` incomplete) when an element is not such an
// array.
bool StructureFromArray(const Value& structure, std::vector<FieldSpec>& out);

// DBCREATE(file, structure): StructureFromArray, then WorkAreas::Create. A malformed array
// raises an argument error.
bool DbCreate(std::string_view file, const Value& structure);

}  // namespace xb::db
