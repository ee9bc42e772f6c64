// Work areas: the numbered slots in which tables are open, each under an alias, with a record
// pointer, a filter, a controlling order and the locks its table holds. This is the xBase view of
// the tables that the rest of the system uses (USE, SELECT, GO, SKIP, REPLACE, APPEND, ...); the
// files themselves are DbfTable's (dbf_table.h) and the indexes plug in through Order (order.h).
//
// Positioning follows xBase:
//   - a table of n records has a phantom record n + 1; at the end of the table the area sits on
//     it: RECNO() is n + 1, EOF() is true and reading a field gives the blank value of its type;
//   - GO TOP / GO BOTTOM go to the first / last visible record; with none, the area sits on the
//     phantom with BOF() and EOF() both true;
//   - SKIP n moves over n visible records (backwards for n < 0); running past the last one puts
//     the area on the phantom (EOF), running before the first one leaves it on the first visible
//     record with BOF() true; SKIP -1 from the phantom reaches the last visible record;
//   - a record is visible unless SET DELETED is ON and it is deleted, or the area's filter is set
//     and false for it. GOTO n goes to record n whether visible or not.
//
// Writing (numbered rules, cited in workarea.cpp as [Wn]):
//  [W1] Field puts change the area's record buffer; the buffer is written to the table before the
//       area moves, locks or unlocks, commits or closes, and before any index walk.
//  [W2] In shared use a record is written under its record lock or the file lock. When the caller
//       holds neither, the write takes the record's lock for the moment of the write (an
//       implicit lock); if another holder has it the write fails with "Lock required"
//       (GENCODE 38) and the change is lost from the buffer.
//  [W3] Every order of the area is told of every write as order.h rule 4 says.
//  [W4] Puts on the phantom record are ignored, as in xBase.
//  [W5] Before every write to the table (record, append, ZAP, PACK) every order whose keys it may
//       change is told first (order.h rule 7), so an index marks itself as being changed before
//       its table does (a record write that leaves an order's key inputs as they are is no
//       change of that order's index, and marks nothing); on
//       close the table is closed (its count written and synced) before its orders let go of
//       their index files, which clear the mark then (cdx_file.h [C7]); when closing the table
//       fails, the marks stay. When no order keeps a mark, the table's flush is queued instead
//       (order.h rule 8; platform/os/write_behind.h).
//
// Failures go through the runtime's error handler (db_errors.h): opens and creates raise
// kGenOpen / kGenCreate with the Windows code; a refused append lock kGenAppendLock; a damaged
// table kGenCorruption naming the file; a value that does not fit kGenDataWidth. The error
// handler's answer decides the result (false, nil, or a retry).
//
// Single-threaded, like the runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/db/order.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/value.h"

namespace xb::db {

// How USE / DBUSEAREA opens a table.
struct UseOptions {
  bool new_area = false;  // open in the lowest free area (else in the current one)
  std::string driver;     // "" = the default driver (DefaultDriver())
  std::string alias;      // "" = the file name without folder and extension
  bool shared = false;    // DBUSEAREA's lShared; callers apply !SET EXCLUSIVE for nil
  bool read_only = false;
};

// One area's lines of the error report's "tables in use" section.
struct AreaReport {
  int area = 0;
  bool current = false;
  std::string alias;
  std::string driver;
  uint32_t recno = 0;
  uint32_t reccount = 0;
  bool bof = false;
  bool eof = false;
  struct OrderLine {
    std::string key;
    std::string tag;
    bool current = false;
  };
  std::vector<OrderLine> orders;
  struct RelationLine {
    std::string expression;
    std::string child_alias;
  };
  std::vector<RelationLine> relations;
};

class WorkArea {
 public:
  WorkArea(int number, std::unique_ptr<DbfTable> table, std::string alias, std::string driver,
           std::string file);
  ~WorkArea();
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;

  int number() const { return number_; }
  const std::string& alias() const { return alias_; }    // upper case
  const std::string& driver() const { return driver_; }  // "ADS", "DBFNTX", ...
  const std::string& file() const { return file_; }      // the Windows path it was opened by
  DbfTable& table() { return *table_; }
  bool shared() const { return !table_->exclusive(); }

  // ---- Navigation. Each writes the pending record first [W1] and clears FOUND(). ----
  void GoTop();
  void GoBottom();
  // GOTO and SKIP 0 read the record as stored now, also in shared use.
  void GoTo(int64_t recno);
  void Skip(int64_t n = 1);
  // SEEK in the controlling order. Without an order the area goes to the phantom and FOUND() is
  // false. Returns FOUND().
  bool Seek(const Value& key, bool soft, bool last = false);
  // LOCATE FOR `condition` from the first visible record; CONTINUE goes on from the record after
  // the current one. Both return FOUND() and leave the area on the phantom when nothing matches.
  bool Locate(const BlockRef& condition);
  bool Continue();

  uint32_t RecNo() const { return recno_; }
  uint32_t RecCount();  // LASTREC(): every record, deleted ones included
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool Found() const { return found_; }
  bool Deleted() const;

  // ---- Filter. ----
  // DBSETFILTER: `block` is evaluated with this area current; `text` is kept for DBFILTER().
  // With no block, `text` is compiled in restricted mode (a text that does not compile raises
  // its error and leaves no filter). The area does not move.
  void SetFilter(BlockRef block, std::string text);
  void ClearFilter();
  const std::string& FilterText() const { return filter_text_; }
  // Whether the current record is visible (SET DELETED and filter).
  bool Visible();

  // ---- Fields. Index is 0-based here; the registered functions take 1-based positions. ----
  int FieldCount() const { return table_->FieldCount(); }
  int FieldIndex(std::string_view name) const { return table_->FieldIndex(name); }
  // The value of field `index` in the current record (blank on the phantom). A damaged memo
  // raises kGenCorruption and gives nil.
  Value GetField(int index);
  // The bytes field `index` holds in the current record, unconverted (a pass can skip records by
  // them before converting anything).
  std::string_view FieldBytes(int index) const { return table_->FieldBytes(index, record_); }
  // Puts `value` into field `index` [W1][W4]. A value of the wrong type raises kGenDataType, a
  // number that does not fit kGenDataWidth; a read-only table kGenReadOnly. Returns whether the
  // value was stored.
  bool PutField(int index, const Value& value);
  // DBSTRUCT(): { {name, type, len, dec}, ... }.
  Value Struct() const;

  // ---- Records. ----
  // APPEND BLANK: clears NETERR, appends a blank record, locks it in shared use (releasing the
  // area's other locks) and goes to it. A refused append lock raises kGenAppendLock (the handler
  // sets NETERR) and the area stays where it was. Returns whether a record was added.
  bool Append(bool unlock_others = true);
  // Appends `record` (bytes laid out for this table, as BlankRecord() and DbfTable::SetValue make
  // them) as Append does; APPEND FROM and COPY TO use it to write each record once.
  bool AppendRecord(const std::string& record, bool unlock_others = true);
  // Bulk loading into a table open exclusive: AppendRecords writes whole records (a multiple of
  // the record length) with one write and does not tell the orders; RebuildOrders then builds
  // every order of the area anew from the table. Between the two the orders lack the new
  // records, so callers make them one step (APPEND FROM does). The area stays where it was.
  bool AppendRecords(std::string_view records);
  // Runs `edit` on each of `records` (whole records, as for AppendRecords) that the area shows,
  // with the area on it as the record it becomes when appended next (record number RecCount() + 1
  // + its place), and keeps in `records` what `edit` puts in its fields. Nothing is written; the
  // area is left past the last record. REQUIRES: the table is open exclusive.
  void EditRecordsToAppend(std::string& records, const std::function<void()>& edit);
  bool RebuildOrders();
  // REPLACE ALL in a table open exclusive, block by block: every record that SET DELETED and the
  // filter leave visible becomes the current record in turn, in record order (the controlling
  // order, its FOR condition and scopes play no part), and `edit` changes it with PutField. The
  // records are read about 1 MiB at a time and each block that changed is written back with one
  // write. `edit` must not move the area. Orders whose keys read nothing that changed are left as
  // they are; otherwise every order is built anew once at the end. The area ends on the phantom.
  // Returns false when a read or write failed (raised) or the table is not exclusive. With `from`
  // the pass begins at that record (REPLACE REST from it).
  bool ReplaceAll(const std::function<void()>& edit, uint32_t from = 1);
  // The lowest record number among the keys of the controlling order from `key`'s place on (see
  // Order::LowestRecordFrom); nullopt without a controlling order or when it cannot tell.
  std::optional<uint32_t> LowestRecordFrom(const Value& key);
  // Marks the current record deleted or live (written at once). Nothing on the phantom.
  void Delete();
  void Recall();
  // Writes the pending record and the header, and flushes the files [W1].
  void Commit();

  // ---- Locks (shared use; in exclusive use every lock succeeds and holds nothing). ----
  // RLOCK(): releases the area's locks, then locks the current record.
  bool RLock();
  // DBRLOCK(n): locks record n (0 = current) and keeps the area's other locks.
  bool LockRecord(uint32_t recno);
  // FLOCK(): releases the area's record locks, then locks the whole table.
  bool FLock();
  // DBRUNLOCK(n): releases record n's lock (0 = every lock); DBUNLOCK(): every lock of the area.
  void UnlockRecord(uint32_t recno);
  void Unlock();
  bool HoldsRecordLock(uint32_t recno) const { return table_->HoldsRecordLock(recno); }
  bool HoldsFileLock() const { return table_->HoldsFileLock(); }

  // ---- Whole-table operations (exclusive use; else kGenShared "Exclusive required"). ----
  // ZAP and PACK rebuild every order and leave the area at the top. Return success.
  bool Zap();
  bool Pack();

  // ---- Relations (SET RELATION). ----
  // At most kMaxRelations child areas follow this area: after every move of this area (each
  // record it reads, and its phantom) `key` is evaluated with this area current, and the child
  // seeks it in its controlling order, or goes to it as a record number when it has no order; on
  // this area's phantom the child goes to its phantom too. A child that is itself a parent moves
  // its own children in turn; a chain that comes back to an area already moving stops there.
  static constexpr int kMaxRelations = 8;
  struct Relation {
    BlockRef key;
    std::string text;  // the key expression as given (DBRELATION())
    int child = 0;     // the child's area number
  };
  // Adds a relation and positions the child at once. False when kMaxRelations are set already or
  // `child` is this area.
  bool SetRelation(int child, BlockRef key, std::string text);
  void ClearRelations() { relations_.clear(); }
  const std::vector<Relation>& relations() const { return relations_; }

  // ---- Orders. ----
  // Takes `order` as the area's next order (numbers from 1) and returns its number.
  int AddOrder(std::unique_ptr<Order> order);
  // Drops every order (the area goes to record order).
  void ClearOrders();
  int OrderCount() const { return static_cast<int>(orders_.size()); }
  // Order `n` (1-based); nullptr when there is none.
  Order* OrderAt(int n) const;
  // The controlling order's number, 0 for record order.
  int CurrentOrder() const { return current_order_; }
  // Makes order `n` controlling (0 = record order; a number beyond the orders also gives 0).
  // The area does not move. Returns the previous number.
  int SetOrder(int n);
  // The order whose tag name is `tag` (without regard to case), 0 when none.
  int OrderByTag(std::string_view tag) const;
  // ADSKEYCOUNT: with `respect_filters` the visible records of the controlling order (or of the
  // table), else every key (every record).
  uint32_t KeyCount(bool respect_filters);
  // ADSKEYNO: the current record's position in the controlling order, its record number in
  // record order; with `respect_filters` counted over visible records only. 0 on the phantom
  // and on a record hidden from the count.
  uint32_t KeyNo(bool respect_filters);
  // ORDKEYGOTO: goes to the record at position `n` (1-based) as KeyNo(true) counts it. False,
  // with the area where it was, when there is none.
  // KeyCount, KeyNo and GoToKeyNo read no record when nothing is hidden, or when only SET
  // DELETED hides records and the table knows its deleted records (DbfTable::DeletedRecords:
  // open exclusive, or shared with a structural index, read again after another handle's
  // change): the order answers from its keys (Order::KeyCountWithout). A filter, or a shared
  // table without a structural index, makes them walk the visible records from the top.
  bool GoToKeyNo(uint32_t n);

  AreaReport Report(bool current);

  // A saved position (record, BOF, EOF, FOUND) for walks that must leave the area as it was.
  struct Position {
    uint32_t recno = 0;
    bool bof = false;
    bool eof = false;
    bool found = false;
  };
  Position Save() const;
  void Restore(const Position& position);

  // ---- Field host support. ----
  unsigned field_stamp() const { return field_stamp_; }
  // Writes the pending record [W1]. Returns false when the write failed (already raised).
  bool FlushRecord();

 private:
  friend class WorkAreas;

  // Loads record `recno` into the buffer (the phantom for an out-of-range number); false when the
  // read failed (raised, the area is then on the phantom). `fresh` bypasses the table's read
  // cache in shared use.
  bool Load(uint32_t recno, bool fresh = false);
  // Moves every child of the relations to follow the current record (or phantom).
  void FollowRelations();
  void GoPhantom();
  uint32_t LastRecord();  // refreshed from the file in shared use
  // The next/previous record in the walk order from the loaded one; 0 at either end.
  uint32_t Step(int direction);
  uint32_t FirstInOrder(int direction);
  // From the loaded record, moves in `direction` until a visible record; false at the end.
  bool SettleVisible(int direction);
  bool EvalFilter();
  bool LockNow(uint32_t recno);
  void RaiseStatus(int gencode, const Status& status, std::string_view operation);
  // Calls `hook` of every order but those whose bit is set in `skip` (bit i: order i + 1; orders
  // past the 64th are always called).
  bool NotifyOrders(Status (Order::*hook)(uint32_t), uint32_t recno, uint64_t skip = 0);
  bool KeyInputsUnchanged(const Order& order) const;
  // Order rule 7 before a write to the table [W5], to every order but those whose bit is set in
  // `unchanged` (bit i: order i + 1; the write leaves their keys as they are); false (raised)
  // when an order refused.
  bool PrepareOrdersForWrite(uint64_t unchanged = 0);
  // Closes the table [W5]: flushed at once when an order keeps a mark, else behind.
  Status CloseTable();
  // Order rule 7 when closing the table failed: the orders keep their indexes marked [W5].
  void TableCloseFailed();
  bool AfterRewrite();
  bool RequireExclusive(const char* operation);
  // From the current record on, the first one that satisfies the LOCATE condition.
  bool ScanForLocate();
  // Whether SET DELETED or a filter may hide records of this area.
  bool HidesRecords() const;
  // How KeyCount, KeyNo and GoToKeyNo find their answer: from the keys, leaving out `hidden`
  // (nullptr: nothing), or by walking the visible records; kFailed when the deleted records
  // could not be read (raised). In shared use the witness's look (order.h rule 9) is held for
  // as long as the Counting lives.
  struct Counting {
    enum Path { kKeys, kWalk, kFailed } path = kWalk;
    const RecordSet* hidden = nullptr;
    Order* look = nullptr;
    Counting() = default;
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
    ~Counting() { End(); }
    void End() {
      if (look != nullptr) look->EndDeletionLook();
      look = nullptr;
    }
  };
  void CountingFor(bool respect_filters, Counting* how);
  // The order that witnesses changes of the deleted flags (order.h rule 9), nullptr when none.
  Order* DeletionWitness() const;
  // What hides records from a pass over the table, looked up once for the pass.
  struct PassHides {
    bool deleted = false;  // SET DELETED ON
    bool filter = false;   // a filter is set
  };
  PassHides HidesInPass() const;
  // Visible() for the record a pass stands on (never the end of the table).
  bool VisibleInPass(const PassHides& hides) {
    return !(hides.deleted && DbfTable::IsDeleted(record_)) && (!hides.filter || EvalFilter());
  }

  int number_;
  std::unique_ptr<DbfTable> table_;
  std::string alias_;
  std::string driver_;
  std::string file_;

  std::string record_;    // the current record's bytes (a blank record on the phantom)
  std::string stored_;  // the record as stored, while record_ holds unwritten changes
  bool dirty_ = false;
  bool reading_stored_ = false;  // the orders' KeyWillChange reads the stored values
  uint32_t recno_ = 1;
  bool bof_ = false;
  bool eof_ = false;
  bool found_ = false;

  BlockRef filter_block_;
  expr::ExpressionRef filter_expr_;
  std::string filter_text_;
  BlockRef locate_;

  std::vector<std::unique_ptr<Order>> orders_;
  std::vector<Relation> relations_;
  bool following_ = false;  // FollowRelations is running (a cycle of relations stops here)
  int current_order_ = 0;
  unsigned field_stamp_;
};

// The work areas of the process, numbered from 1; one of them is current.
class WorkAreas {
 public:
  static constexpr int kMaxAreas = 65534;

  WorkAreas();
  ~WorkAreas();
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // USE / DBUSEAREA: opens the table `file` (a Windows path; ".dbf" is added when the name has no
  // extension) as `options` say and selects its area. A table already open in the target area is
  // closed first. Clears NETERR. On failure raises kGenOpen (OSCODE 2, 3, 4, 5 or 32) through the
  // handler (a kRetry answer tries again) and returns false with no table in the area; an alias
  // already in use raises kGenDupAlias.
  bool Use(std::string_view file, const UseOptions& options);
  // DBCREATE: creates `file` with `structure` (names cut to 10 characters). Raises kGenCreate on
  // an OS failure and kGenArg on a bad structure; returns success. The table is left closed.
  bool Create(std::string_view file, const std::vector<FieldSpec>& structure);

  // The current area's number (always >= 1) and its table, nullptr when none is open there.
  int current() const { return current_; }
  WorkArea* Current() const { return At(current_); }
  // The area `n`'s table, nullptr when none is open there (or n is out of range).
  WorkArea* At(int n) const;
  // The area open under `alias` (without regard to case, blanks trimmed), 0 when none.
  int AreaOf(std::string_view alias) const;
  // Selects area `n`; 0 selects the lowest free area. Returns the area that was current.
  int Select(int n);
  // Selects the area of `alias`; raises kGenNoAlias and returns false when none has it.
  bool SelectAlias(std::string_view alias);
  // The lowest area without a table.
  int LowestFree() const;

  // DBCLOSEAREA (the current area's table) and DBCLOSEALL (every table; area 1 becomes
  // current). Pending records are written and locks released.
  void CloseCurrent();
  void Close(int n);
  void CloseAll();
  // DBCOMMITALL, DBUNLOCKALL.
  void CommitAll();
  void UnlockAll();

  // Every area with a table, in number order.
  std::vector<WorkArea*> InUse() const;
  // The "tables in use" lines of the error report, areas 1 to 255.
  std::vector<AreaReport> Report() const;

  // Changes whenever a table is opened or closed anywhere.
  unsigned stamp() const { return stamp_; }

 private:
  std::vector<std::unique_ptr<WorkArea>> areas_;  // index n - 1 holds area n (or null)
  int current_ = 1;
  unsigned stamp_ = 1;
};

// Called after every successful open, with the new area, to open the table's production index
// and add its orders (the index layer installs it). A failure closes the table again and is
// raised as an open error.
using ProductionIndexOpener = std::function<Status(WorkArea&)>;
void SetProductionIndexOpener(ProductionIndexOpener opener);

// Opens (creates) the table file of the Windows path `path` for a command, outside any work
// area. Raises a failure as kGenOpen (kGenCreate) with the Windows code, or kGenCorruption for a
// damaged table, FILENAME `path`, SUBSYSTEM `driver`; a kRetry answer tries again. nullptr when
// the handler lets the operation fail. The last engine error is set as db_errors.h says.
std::unique_ptr<DbfTable> OpenTableOrRaise(const std::string& path, OpenOptions options,
                                           std::string_view driver, std::string_view operation);
std::unique_ptr<DbfTable> CreateTableOrRaise(const std::string& path,
                                             const std::vector<FieldSpec>& structure,
                                             std::string_view driver, std::string_view operation);

// The current context's work areas (platform/xbase/context.h).
WorkAreas& Areas();

// Makes an area current for as long as it lives, so that expressions evaluated on the area's
// behalf (filters, LOCATE conditions, index keys in the order hooks) read its fields.
class ScopedCurrent {
 public:
  explicit ScopedCurrent(int area) : saved_(Areas().Select(area)) {}
  ~ScopedCurrent() { Areas().Select(saved_); }
  ScopedCurrent(const ScopedCurrent&) = delete;
  ScopedCurrent& operator=(const ScopedCurrent&) = delete;

 private:
  int saved_;
};

// Writes the changed records that the tables open exclusive keep back [T6], so that a copy of
// their files made outside the engine (COPYFILE and the like) holds them. Failures are left to
// the tables' own flush, which reports them.
void WriteDeferredRecords();

// Installs the work areas as the runtime's field host (alias->field, bare field names)
// (table_engine.cpp).
void InstallFieldHost();

// Registers the table functions (USED, ALIAS, SELECT, DBUSEAREA, DBGOTOP, FIELDGET, RLOCK,
// ADSGETLASTERROR, ...) in `table` (db_functions.cpp).
void RegisterDbFunctions(FunctionTable& table);

// The module "table engine" (needs "runtime" and "expressions"): registers the table and index
// functions, installs the work areas as the field host and the production index opener
// (table_engine.cpp, above the work areas and the index layer).
Module TableEngineModule();

}  // namespace xb::db
