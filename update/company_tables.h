// What the company-table steps share: the company's folder read from the company list, a table
// opened for the length of a step (through LNETUSE, closed when the step leaves), field access by
// name with the runtime's errors, index rebuilding and the record walks of the passes.
//
// Errors: a missing field, a value that does not fit and a failed index rebuild are runtime
// errors handed to the error handler, as in every other part of the system; the helpers then give
// the failed operation's default result (blank value, nothing written) and the step goes on only
// if the handler returned.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/xbase/value.h"

namespace xb::update {

// A table a step has open. Open() goes through LNETUSE in a new work area; the table is closed by
// Close() or when the object goes. Every member selects the table's area before working on it.
class StepTable {
 public:
  // Opens `file` (a Windows path, ".dbf" added when missing) exclusive or shared under `alias`,
  // in its first order when it has an index. nullptr when the open failed: LNETUSE has shown its
  // message and nothing is open.
  static std::unique_ptr<StepTable> Open(std::string_view file, bool exclusive, double seconds,
                                         std::string_view alias);
  ~StepTable();
  StepTable(const StepTable&) = delete;
  StepTable& operator=(const StepTable&) = delete;

  // The table's area, selected.
  db::WorkArea& area();
  // The value of the named field in the current record. A name the table lacks raises
  // "Variable does not exist" and gives nil.
  Value Get(std::string_view field);
  // Writes the named field of the current record; a missing field raises as Get does, a value
  // that does not fit raises the engine's error. Returns whether the value was stored.
  bool Put(std::string_view field, const Value& value);
  // Rebuilds every tag of the table's indexes (REINDEX); a failure raises a write error.
  void RebuildIndexes();
  void Close();

 private:
  explicit StepTable(int number) : number_(number) {}
  int number_;
};

// Restores the selected work area when it goes (the company list stays current for the driver).
class KeepSelectedArea {
 public:
  KeepSelectedArea();
  ~KeepSelectedArea();
  KeepSelectedArea(const KeepSelectedArea&) = delete;
  KeepSelectedArea& operator=(const KeepSelectedArea&) = delete;

 private:
  int saved_;
};

// The record numbers of the visible records of `area` in its controlling order, from its
// current record to the end (from the first when `from_top`). The passes collect them first and
// then visit them with GOTO, so a write that moves a record in the order neither skips nor
// repeats one. The area is left at the end of the walk.
std::vector<uint32_t> VisibleRecords(db::WorkArea& area, bool from_top = true);

// The fields a pass reads and writes in every record, looked up once: Get and Put by position in
// `names` then cost no search by name. A name the table lacks goes through StepTable's Get and Put
// each time, which raise "Variable does not exist" as they do.
class FieldsOf {
 public:
  FieldsOf(db::WorkArea& area, std::initializer_list<std::string_view> names);
  Value Get(StepTable& table, std::size_t i) const;
  bool Put(StepTable& table, std::size_t i, const Value& value) const;

 private:
  db::WorkArea* area_;
  std::vector<std::string_view> names_;
  std::vector<int> indexes_;
};

// A pass that changes each visible record of `area` from its value alone: `edit` runs with each
// such record current, as over VisibleRecords from the first, and writes through Put. When the
// controlling order holds every record (no FOR condition, no scope) the records are visited in
// record order, a block of them read and written at a time (WorkArea::ReplaceAll); otherwise
// one by one in the order. The area is left at the end.
// With `from`, records before it are known to need no change: the block pass begins there.
void ReplaceEachVisibleRecord(db::WorkArea& area, const std::function<void()>& edit, uint32_t from = 1);

// COD of the current record of the company list open under `empresa_alias`, as stored (not
// trimmed). A list that is not open raises "Alias does not exist" and gives "".
std::string CompanyCode(std::string_view empresa_alias);
// The company's folder: `root` + "\Emp" + COD + "\".
std::string CompanyFolder(std::string_view root, std::string_view empresa_alias);

// Whether nothing exists at the Windows path `folder` (a missing company folder holds no table
// to update). A folder that exists, even if it cannot be read, and a file of that name are not
// missing.
bool FolderMissing(std::string_view folder);

// QZCOPYFILE(source, target) for a step: when the copy fails the user is told which file was not
// copied, the work is counted as skipped (NoteSkippedWork) and false is returned; the target
// is then as it was (the copy replaces it whole or not at all).
bool CopyForStep(std::string_view source, std::string_view target);
// CopyForStep for a table whose old index goes next (EraseIndexOfCopy): the copy's production-index
// flag is cleared before the copy takes the target's name, so that the name never reaches a table
// that announces the old index (which describes other records) nor, once it is erased, a missing
// one, whatever index the source table itself announces.
bool CopyWithoutIndexFlagForStep(std::string_view source, std::string_view target);
// What CopyForStep does with the result `copied` of a copy made otherwise; returns `copied`.
bool NoteFailedCopy(bool copied, std::string_view source, std::string_view target);

// After `dbf_file` (a Windows path) was replaced by a copy of another table: the table's
// production-index flag follows its index file, and when the index file exists its tags are
// rebuilt over the new records, so that no index describes records the table no longer holds.
// A tag whose key or FOR condition the copy cannot build (a field it lacks, an operand of another
// type) leaves the index removed and the table opening without it rather than stale; that is
// found without the error handler, and the run goes on. A table that cannot be opened has had
// LNETUSE's message, counts as skipped work and opens without the old index until a run
// rebuilds it.
void RebuildIndexOfCopy(std::string_view dbf_file, std::string_view alias);

// EMPTY() of a field value: blank text, zero, false, empty date, nil.
bool IsBlank(const Value& value);
// The text of `value` without leading and trailing blanks ("" for a value that is not text).
std::string Trimmed(const Value& value);

// Makes the production-index flag of the table `dbf_file` (a Windows path) say what is on disk:
// set when the table's structural index file exists beside it, clear when it does not. A table
// copied from a template over a company's table keeps the company's index file, which the step
// then rebuilds; and a table whose index file a step erased must open without it. Nothing
// happens when the table cannot be opened (the step's own open then reports it).
void MatchIndexFlagToIndexFile(std::string_view dbf_file);

// After `dbf_file` (a Windows path) was replaced by a copy (CopyWithoutIndexFlagForStep) whose
// records the old index does not describe: erases the table's index file and makes its
// production-index flag follow (MatchIndexFlagToIndexFile). The copy is in place first (its
// rename may still be queued, platform/os/write_behind.h): a stop in between never leaves the old
// table announcing an index file that is gone, which would keep it from opening; and the copy
// announces no index, so neither the old one nor its absence keeps it from opening.
void EraseIndexOfCopy(std::string_view dbf_file);

// Erases the file of the Windows path; a missing file is not an error. Returns whether the file
// is gone.
bool EraseWindowsFile(std::string_view windows_path);

// Waits until every change the run has made so far is on the disk (the write-behind barrier,
// platform/os/write_behind.h [B4]). When a flush or a replacement failed on the way, the user is
// told which file, the work counts as skipped (NoteSkippedWork) and false is returned: that
// file keeps what it held before the failed step, and the next run does the step again.
bool ChangesOnDisk();

}  // namespace xb::update
