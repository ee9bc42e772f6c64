// What the report-definition and global-table steps share inside the update module: paths in the
// data root, locating a row, appending a row of listed fields and the first meter's stages.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/xbase/value.h"
#include "update/company_tables.h"

namespace xb::update {

// The report-definition table `name` of the run's data root: root + "\inf\" + name.
std::string InfFile(std::string_view name);

// Whether the text of `value` without leading and trailing blanks is exactly `text` (false for a
// value that is not text).
bool TrimmedIs(const Value& value, std::string_view text);

// Whether the text of `value` begins with `prefix` (as stored, blanks included).
bool BeginsWith(const Value& value, std::string_view prefix);

// Locates a row: moves `table` to the first visible record, from its first record in its
// controlling order, for which `match` (reading the current record) is true. False, with the
// table at its end, when there is none.
bool LocateRow(StepTable& table, const std::function<bool()>& match);

// Appends a record to `table` with the listed fields set and every other field blank. Returns
// whether the record was added (a refused append has gone through the error handler).
using FieldValue = std::pair<std::string_view, Value>;
bool AppendRow(StepTable& table, std::initializer_list<FieldValue> fields);

// The table file of a Windows path given with or without extension (".dbf" added), trimmed.
std::string TableFile(std::string_view file);

// Whether every record a copy of the table `file` would read can be read: the table opens and
// each of its live records and fields (memos included) decodes. A table that does not open shows
// LNETUSE's message for the code the error handler stored (and the code is cleared); a damaged
// one raises its read error through the error handler, as the copy itself would, but before the
// caller has emptied anything. `driver` names the engine in the errors.
bool WholeTableReadable(std::string_view file, std::string_view driver);

// Sets the first meter to `value` and repaints it (the meter itself repaints from 1% of its
// total on when what it shows changes; otherwise it is repainted here).
void SetFirstMeterStage(int value);

}  // namespace xb::update
