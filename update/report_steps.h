// The report-definition steps' own functions, beside the steps the driver calls (steps.h). The
// report definitions are the tables in root + "\inf\" that describe the listings of the product's
// report generator: the listings (Informes, Inicial), their columns (Columnas, dInfo3, Cnfcolum,
// Recol, Condicio), the field catalogue (campos) with its value labels (campores), categories,
// fonts, and the header and footer lines (Cabeh, Cabed).
//
// The steps live in report_steps_*.cpp, one component per file:
//   - report_steps_recovery.cpp  the previous installation's definitions brought back when the
//                                new release's installation replaced them (ACTINFORMESMASTER,
//                                COPDBFINF, NCOPIAFICH, the header and footer merges, TC_INF);
//   - report_steps_campos.cpp    rows added to and corrected in the field catalogue;
//   - report_steps_campores.cpp  the value labels of the company list's plan and the charged party;
//   - report_steps_columnas.cpp  the amortisation columns retitled.
//
// Every step takes the data root and the previous data root from the run state (run_state.h),
// opens its tables through LNETUSE (a failed open shows LNETUSE's message and the step does no
// further work on that table) exclusive in a new work area, rebuilds their indexes and closes them
// before it returns, and leaves the selected work area as it found it. Texts are compared without
// leading and trailing blanks and exactly. Runtime errors (a field a table lacks, a value that
// does not fit) go to the error handler.
#pragma once

#include <string_view>
#include <vector>

namespace xb::update {

// COPDBFINF(): brings back the previous installation's definitions: replaces the records of
// Informes, Condicio, Columnas, Recol, Cnfcolum, Inicial, Categor, Fonts and SubCat by the old
// ones (NCOPIAFICH) and rebuilds their indexes, then merges the old header (Cabeh) and footer
// (Cabed) lines into the new tables: an old code's lines replace the new table's own lines of
// that code; codes only the new table has keep their lines. Moves the first meter to 1, then 2.
void COPDBFINF();

// NCOPIAFICH(cSource, cTarget, x): opens the table `target` exclusive (alias "Destin") and, when
// the table `source` exists, replaces the target's records by the source's visible records,
// fields taken by name. The target is emptied only once the whole source has been read without
// fault: a source that cannot be opened shows LNETUSE's message for its code, a damaged one
// raises its read error; either way the target keeps its records and the work counts as skipped
// (the data set is left unstamped). A missing source leaves the target as it is. The third
// argument has no effect. Returns 0.
// With `key_fields`, the target's rows whose key (those fields) the source does not have are
// kept after the source's rows: a report, column or start row that only the new release has
// survives the restore. The source's rows are appended first and the target's replaced rows
// removed after (then packed), so that a run stopped anywhere in between gives the same tables
// once run again.
int NCOPIAFICH(std::string_view source, std::string_view target,
               const std::vector<std::string_view>& key_fields = {});

// TC_INF(): the invoice listing renamed "Listado de Facturas Expedidas" in Informes (DESCRIPC
// and TITULO) and Inicial (DESCRIPC), and the subaccount listing of Inicial pointed at the
// function "GSubCta1". Both tables are opened shared with the runtime's open, without a message
// when that fails, and each record is changed under its record lock (LNETRECLOCK: a record that
// stays locked keeps its text after the lock's message). A missing table is skipped. Moves the
// first meter to 3. Returns true.
bool TC_INF();

// DELETETAGS(): nothing; called before a merged table is changed. Returns nil.
void DELETETAGS();

// ACTUALIZATEXTOPIE(cAlias): the footer line of the current record of `alias` that still names
// the old company ("Ledgora. Grupo QZ", "Ledgora. QZ Grupo Talvane") is set to
// "Talvane QZ Ledgora"; any other line stays.
void ACTUALIZATEXTOPIE(std::string_view alias);

// UPDATEINFORMEEMPRESASTOVARO(): the value labels of campores for the company list's chart-of-
// accounts plan (EMPRESA/PLAN "1" to "8") and the due dates' charged party (VENCI/CCARGO "E",
// "C", "P", blank): the labels of plans 1, 2 and 4 are set when their row exists; every other
// label is appended when its row is missing and left as it is otherwise.
void UPDATEINFORMEEMPRESASTOVARO();

}  // namespace xb::update
