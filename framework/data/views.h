// Views: a group of tables that a window, dialog or routine opens together and closes together.
//
//   VIEWBEGIN();                                   // empties the pending list
//   VIEWADD("Usuarios", &alias, {}, "");           // queues a table; `alias` is "Usuarios1"
//   VIEWADDTEMP("Tmp", &tmp, "1", false, {...});   // queues an empty copy of entry 1's structure
//   int view = NOPENVIEW(aliases);                 // opens the queue; 0: nothing stays open
//   ...
//   RESTOREVIEW(view);                             // closes what this view opened
//
// Every alias handed out is unique among the tables open at the same time: the table's name gets
// a number (Usuarios1, Usuarios2, ...); a number comes back when its table closes. One registry
// per process (the runtime's context) holds the pending list, the open views, the tables they
// opened or borrowed, the temporary files to erase, the path settings that decide where a table
// named without folder lives, and the count of files the views hold open against the budget
// NHANDLERS. Single-threaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// VIEWBEGIN([lQuiet]): empties the pending list and marks the next open as not failed; messages
// of failed opens are shown unless `quiet`. Always true.
bool VIEWBEGIN(bool quiet = false);

// Where VIEWADD takes a table from (its arguments after cMode).
struct ViewAddOptions {
  bool acc_data = false;        // lAccData: the accounting data folder
  bool index_from_app = false;  // lIndexFromApp: the index list the hosting product declares
  std::string path;             // cPath: folder prefix, used as given (empty: none)
  bool acc_data2 = false;       // lAccData2: the second accounting folder (implies acc_data)
  std::string driver;           // cRdd
};

// VIEWADD(cFile, @cAlias, aIndexes, cMode, ...): queues the table `file` (a name without
// extension, as a rule without folder). Its path is the first rule that applies: cPath + file;
// in company-data mode "EMP" + CCODEMP() + "\" + file + CCODEMP(); for accounting data with
// LNEWLEDGO() the accounting folder (CDBFLEDGO, or CDBFLEDGO2 for acc_data2) + file; for
// other accounting data that folder + file + the company code (CCODEMP, or CCODEMP2 for
// acc_data2); else CPATHDBF() + file. Index names get the same rule. `mode` "EXCLUSIVE" (any
// case) opens it exclusive, anything else shared. `*alias` receives the alias (file + number).
// Always true.
bool VIEWADD(std::string_view file, std::string* alias, const std::vector<std::string>& indexes,
             std::string_view mode, const ViewAddOptions& options = {});

// VIEWADDTEMP(cName, @cAlias, cSource, lKeep, aKeys, cPath, cRdd): queues a temporary table named
// cName + the current user's code, in cPath (a backslash added when missing), else
// "EMP" + CCODEMP() + "\" in company-data mode, else CPATHTMP(). It is created empty, when the
// view opens, with the structure of `source`: the alias of an open table, or the 1-based position
// of an earlier entry of the same pending list written as digits. One tag per key expression
// ("Tag" + entry position + key position) over the records not deleted. Unless `keep`, its files
// are erased when the view closes. Always true.
bool VIEWADDTEMP(std::string_view name, std::string* alias, std::string_view source,
                 bool keep = false, const std::vector<std::string>& keys = {},
                 std::string_view path = {}, std::string_view driver = {});

// NOPENVIEW([aAliases], [nView]): opens the pending list in order and empties it. `aliases`, when
// an array, receives in element i the alias of entry i (its earlier elements are kept to be put
// back by RESTOREVIEW). `reuse_view`, when an open view, lends its tables: an entry whose path
// equals one of them takes its alias instead of opening it again. Returns the new view's number,
// or 0 when an entry failed: then the tables already opened are closed, the borrowed ones put
// back, and the number is free again. Failures show their message (MSGSTOP, MSGINFO) unless the
// view is quiet; the budget refusal (more files open than NHANDLERS() - 16) always shows its
// alert. The view's first table is selected on success, the area selected before on failure.
int NOPENVIEW(const Value& aliases = {}, int reuse_view = 0);

// RESTOREVIEW(nView, [@aAliases]): closes the tables view `view` opened (erasing its temporary
// ones, giving alias numbers back), puts borrowed tables back to their record and order, and
// frees the number. `aliases`, when an array, receives the elements saved by NOPENVIEW from
// element 1 on. False, doing nothing, when the view is not open. The selected area stays.
bool RESTOREVIEW(int view, const Value& aliases = {});

// The path settings: each returns the setting, after storing `value` when one is given.
Value LLEDGORA(const Value& value = {});    // company-data mode
Value CPATHDBF(const Value& value = {});    // default data folder
Value CPATHTMP(const Value& value = {});    // temporary folder
Value CDBFLEDGO(const Value& value = {});   // accounting data folder
Value CDBFLEDGO2(const Value& value = {});  // second accounting data folder
Value CCODEMP(const Value& value = {});     // company code
Value CCODEMP2(const Value& value = {});    // second company code
Value LNEWLEDGO(const Value& value = {});   // accounting tables without company code

// NCHGFILES([nDelta]): adds `delta` to the count of files the views hold open; returns it.
int NCHGFILES(int delta = 0);
// _N_FILES(): the count of files the views hold open.
int _N_FILES();
// _A_ENTORNO(): the tables the views opened, {view, alias, full path, handles, alias number}.
Value _A_ENTORNO();
// SETALIAS([x]): stores x (read by nothing).
void SETALIAS(const Value& value = {});

// TMPERASE(cAlias): erases the first registered temporary table of that alias (any case) with
// the extensions ".Dbf", ".Ntx", ".Mdx" and ".Cdx" and forgets it; false when none matched.
bool TMPERASE(std::string_view alias);

// The index list the hosting product declares (AINDEXCHAIN, by name) for `file`: the first text
// whose beginning, over the length of the trimmed name, equals it without regard to case; the
// part after its first comma, blanks removed, split at commas. Empty without a match.
std::vector<std::string> CALLINDEX(std::string_view file);

// Registers every public function of this file under its name.
void RegisterViewFunctions(FunctionTable& table);

}  // namespace xb::framework
