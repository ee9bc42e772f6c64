// The address book's tables in CPATHSTART(): the contacts (Agenda) and the three label-format
// tables (FmtAge1 the format headers, FmtAge2 their six lines each, FmtAge3 their layouts), how a
// folder gets them (CREAAGENDA) and how the framework's reindex rebuilds them (NTXAGENDA).
//
// Each table has one structural index (".cdx" of its own name). Agenda's tags, in order: "Agenda"
// on the upper-cased name, "AgeCla" on the key, "AgePos" on the postal code; each label-format
// table has one tag of its own name on nCodFmt. Every tag covers the records not deleted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_table.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// The tables' names (the file is CPATHSTART() + name + ".dbf"; the alias the reindex opens each
// under is its name).
inline constexpr std::string_view kAgendaTable = "Agenda";
inline constexpr std::string_view kFormatHeaders = "FmtAge1";
inline constexpr std::string_view kFormatLines = "FmtAge2";
inline constexpr std::string_view kFormatLayouts = "FmtAge3";

// Lines a label format has, and the widths of the fields the labels read and write.
inline constexpr int kFormatLineCount = 6;
inline constexpr int kFormatLineWidth = 60;
inline constexpr int kFormatNameWidth = 40;

// The structures, in field order, as CREAAGENDA creates them.
std::vector<db::FieldSpec> AgendaStructure();
std::vector<db::FieldSpec> FmtAge1Structure();
std::vector<db::FieldSpec> FmtAge2Structure();
std::vector<db::FieldSpec> FmtAge3Structure();

// The Windows path of the table `name` in CPATHSTART() ("C:\DATA\Agenda.dbf").
std::string AgendaTableFile(std::string_view name);

// CREAAGENDA(): creates each of Agenda, FmtAge1, FmtAge2 and FmtAge3 whose ".dbf" is missing
// (Agenda empty; the label-format tables with format 1, "Formato Etiquetas 1": its header, its
// six lines and its layout), with its tags. A table is never left half-made: it is filled under a
// name of its own and takes its name once its rows are written. Then every one of the four whose
// index file is missing gets its tags again, its data untouched. A table that cannot be opened
// exclusive keeps its state after the opener's message (LNETUSE).
void CREAAGENDA();

// NTXAGENDA(): for Agenda, FmtAge1, FmtAge2 and FmtAge3 in this order, each only when its ".Dbf"
// exists (silently skipped otherwise): opens it exclusive (0 seconds, its name as alias), packs
// it and builds its index anew (the old index file is erased only once the table is held
// exclusive), then closes it. A table held by another program keeps its index and its data,
// after the opener's message.
void NTXAGENDA();

// Registers CREAAGENDA and NTXAGENDA by name.
void RegisterAgendaTableFunctions(FunctionTable& table);

}  // namespace xb::framework
