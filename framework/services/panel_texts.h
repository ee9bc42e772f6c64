// The text helpers of the panel link's records: escaping of parameters, address lists and
// attachment lists as the panel reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb::framework {

// Every character that is not an ASCII letter becomes "%" and two upper-case hexadecimal digits
// of its code ("Informe 1.pdf" -> "Informe%20%31%2Epdf").
std::string QZCC_ESCAPE(std::string_view text);
// "%" and two hexadecimal digits (either case) become that character, any other character is
// copied (a "%" not followed by two such digits too), and then every "+" becomes a blank.
std::string QZCC_UNESCAPE(std::string_view text);

// The tokens of `text` between the separators, in order; empty tokens (and tokens of blanks) are
// skipped, so "a,,b" gives both "a" and "b".
std::vector<std::string> STRING2ARRAY(std::string_view text, std::string_view separator);

// The items of an address or attachment array: a single element holding commas is split at them.
std::vector<std::string> LinkListItems(const Value& items);
// The items, each trimmed, joined with `separator` and trimmed: ARRAY2STRING before its width.
std::string JoinedItems(const Value& items, std::string_view separator = ";");
// JoinedItems blank-padded or cut to exactly `width` characters; an empty array gives "".
std::string ARRAY2STRING(const Value& items, int width = 512, std::string_view separator = ";");
// The attachments grouped by folder in order of first appearance:
// "<DIR C:\DOCS\>A.PDF;B.PDF</DIR><DIR D:\>C.TXT</DIR>"; an empty array gives "".
std::string ARRAY2XML(const Value& files);

void RegisterPanelTextFunctions(FunctionTable& table);

}  // namespace xb::framework
