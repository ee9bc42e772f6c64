// The canonical text form of a table, one line per record, as `xbase-dump` prints it and as the
// tests compare tables (the README of this folder describes the format exactly):
//   #recno|flag|NAME:TYPE:LEN:DEC|...
//   1| |value|value|...
// flag is '*' for a deleted record and a blank otherwise. Values: C (and V) without trailing
// blanks; N/F/I/B/Y the number with the field's decimals and no blanks; D YYYYMMDD or empty;
// L T or F; M/G/P/W the memo in full; T YYYYMMDDhhmmss or empty; a NULL value .NULL.
// In texts `\` is written `\\`, `|` `\|`, tab `\t`, LF `\n`, CR `\r`, any other byte below 0x20
// (and 0x7F) `\xHH`; bytes from 0x80 are written as UTF-8 of their Windows-1252 character (kUtf8)
// or as `\xHH` (kEscaped), and the five bytes Windows-1252 leaves unassigned always as `\xHH`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/db/dbf_table.h"
#include "platform/db/status.h"

namespace xb::db {

enum class DumpText { kUtf8, kEscaped };

// "#recno|flag|NAME:TYPE:LEN:DEC|..." for the table's fields.
std::string DumpHeaderLine(const DbfTable& table);

// The line of record `recno` whose bytes are `record` (without a line end). Fails only when a
// memo cannot be read (damage).
Status DumpRecordLine(DbfTable& table, uint32_t recno, std::string_view record, DumpText text,
                      std::string& out);

// The text of one value as it appears in a line (escaping included).
std::string DumpValue(const FieldDesc& field, const Value& value, DumpText text);

}  // namespace xb::db
