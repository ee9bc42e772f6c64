/*
 * Runs the xBase work areas: each WorkArea owns one open DbfTable, a current record buffer
 * (record_), a copy of the stored bytes (stored_) taken at the first edit, a dirty flag, position
 * flags and a list of orders. Field edits change only record_. FlushRecord writes them back,
 * telling the orders first with the old values (reading_stored_ makes reads see stored_) and then
 * with the new ones. Bulk commands (AppendRecords, ReplaceAll, Zap, Pack) need exclusive use, mark
 * the orders once and rebuild them instead of telling them record by record. WorkAreas owns the
 * areas, numbered from 1, in a context slot reached through Areas(), and opens or creates tables
 * through retry loops that report each failure to the error handler.
 */
#include "platform/db/workarea.h"

#include <algorithm>
#include <cstring>

#include "platform/db/db_errors.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/field_host.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "platform/os/debug_check.h"

namespace xb::db {
namespace {

// Each constructed WorkArea takes the next value as its field stamp, which the field host reports
// per area; a table reopened in the same area therefore gets a different stamp.
unsigned g_next_field_stamp = 1;

// The index layer's hook (index_functions.cpp installs it).
struct IndexHook {
  ProductionIndexOpener opener;
};
// Per-context values: CurrentContext().Get returns this context's instance, so each context has
// its own work areas and opener.
constinit ContextSlot<IndexHook> kIndexHook("production index opener");
constinit ContextSlot<WorkAreas> kWorkAreas("work areas");

}  // namespace

// Use calls the stored opener after every successful open; while it is empty, tables open without
// a production index.
void SetProductionIndexOpener(ProductionIndexOpener opener) {
  CurrentContext().Get(kIndexHook).opener = std::move(opener);
}

// ---------------------------------------------------------------------------------------------
// WorkArea

WorkArea::WorkArea(int number, std::unique_ptr<DbfTable> table, std::string alias,
                   std::string driver, std::string file)
    : number_(number),
      table_(std::move(table)),
      alias_(std::move(alias)),
      driver_(std::move(driver)),
      file_(std::move(file)),
      field_stamp_(g_next_field_stamp++) {
  // A new area sits on the phantom record: a blank buffer, recno one past the last record and eof
  // set; Use moves it with GoTop.
  record_ = table_->BlankRecord();
  recno_ = table_->RecordCount() + 1;
  eof_ = true;
}

// [W5] The table's count reaches the disk before the orders close their index files.
WorkArea::~WorkArea() {
  // The table is closed while the orders still exist, so a failed close can still reach them
  // through TableCloseFailed before they are destroyed.
  if (table_ && !CloseTable().ok()) TableCloseFailed();
  orders_.clear();
}

// Uses the table's full Close as soon as any order keeps a change mark, and CloseBehind only when
// none does; the caller gets the Status either way.
Status WorkArea::CloseTable() {
  for (const auto& order : orders_) {
    if (order->KeepsChangeMark()) return table_->Close();
  }
  return table_->CloseBehind();
}

void WorkArea::TableCloseFailed() {
  for (auto& order : orders_) order->TableCloseFailed();
}

void WorkArea::RaiseStatus(int gencode, const Status& status, std::string_view operation) {
  RaiseTableError(gencode, status, driver_, operation);
}

Value WorkArea::GetField(int index) {
  XB_DCHECK(index >= 0 && index < FieldCount());
  // reading_stored_ is set only while FlushRecord calls KeyWillChange, so orders evaluating their
  // keys then see the values still on disk.
  const std::string& source = reading_stored_ ? stored_ : record_;
  // Non-memo fields are decoded straight from the buffer and cannot fail; only memo reads go
  // through GetValue and may raise a read error.
  if (!table_->Field(index).IsMemo()) return table_->PlainValue(index, source);
  Result<Value> value = table_->GetValue(index, source);
  if (!value.ok()) {
    RaiseStatus(kGenRead, value.status().ok() ? Status() : value.status(), "FIELDGET");
    return Value();
  }
  return std::move(value).value();
}

bool WorkArea::PutField(int index, const Value& value) {
  XB_DCHECK(index >= 0 && index < FieldCount());
  // On the phantom record an assignment is dropped silently and reports false.
  if (eof_) return false;  // [W4]
  if (table_->read_only()) {
    RaiseStatus(kGenReadOnly, Status::Make(StatusCode::kReadOnly, file_, "read-only"), "FIELDPUT");
    return false;
  }
  // Only the first edit of a clean record takes the snapshot, so stored_ keeps the disk image
  // across several PutField calls until the flush.
  if (!dirty_) stored_ = record_;
  Status st = table_->SetValue(index, value, record_);
  if (!st.ok()) {
    RaiseStatus(kGenWrite, st, "FIELDPUT");
    return false;
  }
  dirty_ = true;
  return true;
}

// Rows have the DBSTRUCT shape {name, type letter, width, decimals}, one per field in table order.
Value WorkArea::Struct() const {
  std::vector<Value> rows;
  for (const FieldDesc& f : table_->Fields()) {
    rows.push_back(Value::NewArray({Value::Text(f.name), Value::Text(std::string(1, f.type)),
                                    Value::Int(f.width), Value::Int(f.decimals)}));
  }
  return Value::NewArray(std::move(rows));
}

bool WorkArea::NotifyOrders(Status (Order::*hook)(uint32_t), uint32_t recno,
                            uint64_t skip) {
  // Bit i of `skip` leaves order i out (e.g. skip = 5 leaves orders 0 and 2 untold); orders from
  // index 64 on are always told. The loop stops at the first failing order, so later orders are
  // not told.
  if (orders_.empty()) return true;
  ScopedCurrent here(number_);
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    if (i < 64 && (skip >> i & 1) != 0) continue;
    Status st = ((*orders_[i]).*hook)(recno);
    if (!st.ok()) {
      RaiseStatus(kGenWrite, st, "INDEX");
      return false;
    }
  }
  return true;
}

// Whether writing record_ over stored_ leaves every byte that `order`'s keys read as it was.
bool WorkArea::KeyInputsUnchanged(const Order& order) const {
  const auto& inputs = order.Inputs();
  // An order whose inputs are unknown is treated as reading everything, so it is always told and
  // marked.
  if (!inputs) return false;
  // Byte 0 of a record is its deleted flag; it counts only when the order's keys read that flag.
  if (inputs->deleted_flag && record_[0] != stored_[0]) return false;
  for (int index : inputs->fields) {
    const FieldDesc& f = table_->Field(index);
    // Compares each input field's byte range at its offset in both buffers; any difference means
    // the key may change.
    if (record_.compare(f.offset, f.width, stored_, f.offset, f.width) != 0) return false;
  }
  return true;
}

bool WorkArea::PrepareOrdersForWrite(uint64_t unchanged) {
  for (std::size_t i = 0; i < orders_.size(); ++i) {
    // With the default mask of 0 every order is marked; a set bit spares the order at that index
    // (only the first 64 can be spared).
    if (i < 64 && (unchanged & (uint64_t{1} << i)) != 0) continue;
    Status st = orders_[i]->WillWrite();
    if (!st.ok()) {
      RaiseStatus(kGenWrite, st, "INDEX");
      return false;
    }
  }
  return true;
}

bool WorkArea::FlushRecord() {
  if (!dirty_) return true;
  // dirty_ is cleared before anything else, so a write that fails here is not tried again by the
  // next call.
  dirty_ = false;
  // Nothing is written on the phantom record or on a record number past the table's current count.
  if (eof_ || recno_ > table_->RecordCount()) return true;
  // [W2] a write in shared use without the caller's lock takes the record's lock for itself.
  const bool implicit_lock =
      shared() && !table_->HoldsFileLock() && !table_->HoldsRecordLock(recno_);
  if (implicit_lock) {
    Status st = table_->LockRecord(recno_);
    // When the implicit lock is refused, the pending change is thrown away by restoring record_
    // from the snapshot.
    if (!st.ok()) {
      SetLastEngineError(kEngineLockedElsewhere);
      record_ = stored_;
      RaiseStatus(kGenUnlocked, st, "WRITE");
      return false;
    }
  }
  // [W5] then [W3]: the orders see the stored values first, then the new ones; an order whose
  // keys read nothing the write changes is not told, nor marked: its index stays right whatever
  // becomes of the write.
  uint64_t unchanged = 0;
  // Bit i is set when order i reads no changed byte; such orders are neither prepared nor told
  // before or after the write.
  for (std::size_t i = 0; i < orders_.size() && i < 64; ++i) {
    if (KeyInputsUnchanged(*orders_[i])) unchanged |= uint64_t{1} << i;
  }
  bool ok = PrepareOrdersForWrite(unchanged);
  if (ok) {
    reading_stored_ = true;
    // KeyWillChange runs with GetField and Deleted reading stored_, so each order can find the
    // record's old key.
    ok = NotifyOrders(&Order::KeyWillChange, recno_, unchanged);
    reading_stored_ = false;
  }
  // Order rule 9: other handles learn of a changed deleted flag before it is written.
  Order* witness = ok && shared() && record_[0] != stored_[0] ? DeletionWitness() : nullptr;
  if (witness != nullptr) {
    Status st = witness->BeginDeletionChange();
    if (!st.ok()) {
      RaiseStatus(kGenWrite, st, "WRITE");
      ok = false;
      witness = nullptr;
    }
  }
  if (ok) {
    Status st = table_->WriteRecord(recno_, record_);
    if (!st.ok()) {
      RaiseStatus(kGenWrite, st, "WRITE");
      ok = false;
    }
  }
  // Runs after a successful BeginDeletionChange whether or not the write succeeded.
  if (witness != nullptr) witness->EndDeletionChange();
  if (ok) ok = NotifyOrders(&Order::KeyChanged, recno_, unchanged);
  // The record lock taken for this write is released on every path that took it.
  if (implicit_lock) table_->UnlockRecord(recno_);
  return ok;
}

bool WorkArea::AppendRecord(const std::string& record, bool unlock_others) {
  SetLastEngineError(kEngineOk);
  SetNetErr(false);
  if (!FlushRecord()) return false;
  if (table_->read_only()) {
    RaiseStatus(kGenReadOnly, Status::Make(StatusCode::kReadOnly, file_, "read-only"), "APPEND");
    return false;
  }
  // All orders are marked before the table grows, as no key of a new record can be compared with
  // an old one.
  if (!PrepareOrdersForWrite()) return false;  // [W5]
  // DBAPPEND gives up the area's record locks; a file lock stays, as it covers the new record.
  const bool file_locked = table_->HoldsFileLock();
  // With unlock_others, record locks held in shared use are dropped first; a held file lock keeps
  // them all.
  if (shared() && unlock_others && !file_locked) table_->UnlockAll();
  for (;;) {
    Result<uint32_t> added = table_->AppendRecord(record);
    if (added.ok()) {
      recno_ = added.value();
      record_ = record;
      bof_ = eof_ = found_ = false;
      // In shared use without a file lock the new record ends up locked by this area.
      if (shared() && !file_locked) table_->LockRecord(recno_);
      return NotifyOrders(&Order::RecordAppended, recno_);
    }
    // Only a refused lock keeps the retry that TableError offers; any other failure is raised
    // without retry, and the loop appends again only when the handler answers retry.
    const bool lock_refused = added.status().code() == StatusCode::kLockFailed;
    if (lock_refused) SetLastEngineError(kEngineLockedElsewhere);
    Error e = TableError(lock_refused ? kGenAppendLock : kGenWrite, added.status(), driver_,
                         "APPEND");
    e.filename = file_;
    if (!lock_refused) e.can_retry = false;
    ++e.tries;
    ErrorAnswer answer = RaiseError(e);
    if (answer.kind != ErrorAnswer::kRetry || !e.can_retry) return false;
  }
}

// Appends a blank record from the table's template.
bool WorkArea::Append(bool unlock_others) { return AppendRecord(table_->BlankRecord(), unlock_others); }

// Delete and Recall change only the flag byte and flush at once, so the change reaches the disk
// before the call returns.
void WorkArea::Delete() {
  if (eof_) return;
  if (!dirty_) stored_ = record_;
  DbfTable::SetDeleted(record_, true);
  dirty_ = true;
  FlushRecord();
}

void WorkArea::Recall() {
  if (eof_) return;
  if (!dirty_) stored_ = record_;
  DbfTable::SetDeleted(record_, false);
  dirty_ = true;
  FlushRecord();
}

bool WorkArea::Deleted() const {
  return DbfTable::IsDeleted(reading_stored_ ? stored_ : record_);
}

void WorkArea::Commit() {
  SetLastEngineError(kEngineOk);
  if (!FlushRecord()) return;
  if (table_->read_only()) return;
  Status st = table_->Flush();
  if (!st.ok()) RaiseStatus(kGenWrite, st, "COMMIT");
}

bool WorkArea::LockNow(uint32_t recno) {
  Status st = table_->LockRecord(recno);
  if (!st.ok()) {
    SetLastEngineError(kEngineLockedElsewhere);
    return false;
  }
  // A record read under its lock is read as stored now (another holder may have changed it).
  if (recno == recno_ && !eof_) {
    Status rd = table_->ReadRecord(recno_, record_, /*fresh=*/true);
    if (!rd.ok()) RaiseStatus(kGenRead, rd, "RLOCK");
  }
  return true;
}

bool WorkArea::RLock() {
  SetLastEngineError(kEngineOk);
  if (!FlushRecord()) return false;
  // In exclusive use no lock is needed and true comes back; in shared use all earlier locks are
  // dropped before the current record is locked.
  if (!shared()) return true;
  table_->UnlockAll();
  if (eof_) return true;
  return LockNow(recno_);
}

bool WorkArea::LockRecord(uint32_t recno) {
  SetLastEngineError(kEngineOk);
  if (!FlushRecord()) return false;
  // recno 0 means the current record; a number past the last record, or one already locked,
  // returns true without taking or rereading anything.
  if (recno == 0) recno = recno_;
  if (!shared()) return true;
  if (recno > LastRecord()) return true;
  if (table_->HoldsRecordLock(recno)) return true;
  return LockNow(recno);
}

bool WorkArea::FLock() {
  SetLastEngineError(kEngineOk);
  if (!FlushRecord()) return false;
  if (!shared()) return true;
  // Record locks are dropped before the file lock is asked for; on success the current record is
  // reread fresh.
  table_->UnlockAll();
  Status st = table_->LockFile();
  if (!st.ok()) {
    SetLastEngineError(kEngineLockedElsewhere);
    return false;
  }
  if (!eof_) {
    Status rd = table_->ReadRecord(recno_, record_, /*fresh=*/true);
    if (!rd.ok()) RaiseStatus(kGenRead, rd, "FLOCK");
  }
  return true;
}

void WorkArea::UnlockRecord(uint32_t recno) {
  FlushRecord();
  if (!shared()) return;
  // recno 0 releases every lock the table holds; any other number releases just that record.
  if (recno == 0) {
    table_->UnlockAll();
  } else {
    table_->UnlockRecord(recno);
  }
}

void WorkArea::Unlock() { UnlockRecord(0); }

// `records` holds whole records back to back in the table's layout; the orders are marked but not
// told of the new records here.
bool WorkArea::AppendRecords(std::string_view records) {
  SetLastEngineError(kEngineOk);
  SetNetErr(false);
  if (!FlushRecord() || !RequireExclusive("APPEND") || !PrepareOrdersForWrite()) return false;  // [W5]
  Status st = table_->AppendMany(records);
  if (!st.ok()) {
    RaiseStatus(kGenWrite, st, "APPEND");
    return false;
  }
  return true;
}

void WorkArea::EditRecordsToAppend(std::string& records, const std::function<void()>& edit) {
  FlushRecord();
  const uint32_t length = table_->record_length();
  // The buffer is treated as if already appended: with 10 records and length 50, a 150-byte buffer
  // is edited as records 11, 12 and 13; a trailing partial record is skipped.
  const uint32_t first = table_->RecordCount() + 1;
  const PassHides hides = HidesInPass();
  found_ = bof_ = false;
  for (std::size_t at = 0, j = 0; at + length <= records.size(); at += length, ++j) {
    recno_ = first + static_cast<uint32_t>(j);
    record_.assign(records, at, length);
    eof_ = false;
    dirty_ = false;
    // Records the pass hides (SET DELETED or a filter) are left as they are and are not shown to
    // `edit`.
    if (!VisibleInPass(hides)) continue;
    edit();
    XB_DCHECK(recno_ == first + j && !eof_);
    // Only a record that `edit` changed is copied back into the caller's buffer.
    if (dirty_) std::memcpy(records.data() + at, record_.data(), length);
  }
  dirty_ = false;
  // After the pass the area is left on the phantom record.
  GoPhantom();
}

// Keeps rebuilding after a failure, raising one error per failing order, and returns false when
// any rebuild failed.
bool WorkArea::RebuildOrders() {
  bool ok = true;
  if (!orders_.empty()) {
    ScopedCurrent here(number_);
    for (auto& order : orders_) {
      Status st = order->Rebuild();
      if (!st.ok()) {
        RaiseStatus(kGenWrite, st, "REINDEX");
        ok = false;
      }
    }
  }
  return ok;
}

std::optional<uint32_t> WorkArea::LowestRecordFrom(const Value& key) {
  Order* order = OrderAt(current_order_);
  // No controlling order, or a pending write that fails, gives no answer.
  if (order == nullptr || !FlushRecord()) return std::nullopt;
  ScopedCurrent here(number_);
  return order->LowestRecordFrom(key);
}

// Rewrites records `from` onward in place, a block at a time, calling `edit` on each visible
// record; only exclusive use is allowed.
bool WorkArea::ReplaceAll(const std::function<void()>& edit, uint32_t from) {
  SetLastEngineError(kEngineOk);
  if (!FlushRecord() || !RequireExclusive("REPLACE")) return false;
  constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  const uint32_t count = table_->RecordCount();
  const uint32_t length = table_->record_length();
  // Block size in records: 1 MiB over the record length, at least 1; e.g. length 100 gives 10485
  // records per read.
  const auto per_read = static_cast<uint32_t>(std::max<std::size_t>(1, kBlockBytes / length));
  std::string block;
  bool ok = true, prepared = false, rebuild = false;
  const PassHides hides = HidesInPass();
  found_ = bof_ = false;
  for (uint32_t first = std::max<uint32_t>(from, 1); ok && first <= count; first += per_read) {
    // The last block is shorter: with 25000 records, per_read 10485 and first 20971, n is 4030.
    const uint32_t n = std::min(per_read, count - first + 1);
    Status st = table_->ReadRecords(first, n, block);
    if (!st.ok()) {
      RaiseStatus(kGenRead, st, "REPLACE");
      ok = false;
      break;
    }
    bool changed = false;
    for (uint32_t j = 0; j < n; ++j) {
      char* bytes = block.data() + std::size_t{j} * length;
      recno_ = first + j;
      record_.assign(bytes, length);
      eof_ = false;
      dirty_ = false;
      if (!VisibleInPass(hides)) continue;
      edit();
      XB_DCHECK(recno_ == first + j && !eof_);
      if (!dirty_) continue;
      dirty_ = false;
      // An edit that put back the same bytes is not counted as a change.
      if (record_ == stored_) continue;
      // [W3] the orders are built anew when a key changed, and [W5] marked before the first byte
      // of such a change is written; writes that change no key leave every index right.
      for (std::size_t i = 0; !rebuild && i < orders_.size(); ++i) {
        // Once any change touches any order's key inputs, rebuild stays true and the remaining
        // records skip this check.
        rebuild = !KeyInputsUnchanged(*orders_[i]);
      }
      // Orders are marked once, just before the first key-changing record is copied into the block
      // that will be written.
      if (rebuild && !prepared && !(prepared = PrepareOrdersForWrite())) {
        ok = false;
        break;
      }
      std::memcpy(bytes, record_.data(), length);
      changed = true;
    }
    if (changed) {
      // A block is written only when at least one of its records changed, and in one call.
      st = table_->WriteRecords(first, block);
      if (!st.ok()) {
        RaiseStatus(kGenWrite, st, "REPLACE");
        ok = false;
      }
    }
  }
  dirty_ = false;
  // The rebuild runs even after a failure, since earlier blocks may already be on disk; both
  // results are combined.
  if (rebuild) ok = RebuildOrders() && ok;
  GoPhantom();
  return ok;
}

// Used after Zap and Pack: every order is rebuilt over the rewritten file, then the area goes to
// the top.
bool WorkArea::AfterRewrite() {
  const bool ok = RebuildOrders();
  GoTop();
  return ok;
}

bool WorkArea::RequireExclusive(const char* operation) {
  if (shared()) {
    RaiseStatus(kGenShared, Status::Make(StatusCode::kNotExclusive, file_, "exclusive required"),
                operation);
    return false;
  }
  if (table_->read_only()) {
    RaiseStatus(kGenReadOnly, Status::Make(StatusCode::kReadOnly, file_, "read-only"), operation);
    return false;
  }
  return true;
}

bool WorkArea::Zap() {
  SetLastEngineError(kEngineOk);
  // Marks all orders first, so an interrupted Zap leaves them marked; on a failed Zap the orders
  // are not rebuilt.
  if (!FlushRecord() || !RequireExclusive("ZAP") || !PrepareOrdersForWrite()) return false;
  Status st = table_->Zap();
  if (!st.ok()) {
    RaiseStatus(kGenWrite, st, "ZAP");
    GoTop();
    return false;
  }
  return AfterRewrite();
}

bool WorkArea::Pack() {
  SetLastEngineError(kEngineOk);
  if (!FlushRecord() || !RequireExclusive("PACK") || !PrepareOrdersForWrite()) return false;
  Status st = table_->Pack();
  if (!st.ok()) {
    RaiseStatus(kGenWrite, st, "PACK");
    GoTop();
    return false;
  }
  return AfterRewrite();
}

int WorkArea::AddOrder(std::unique_ptr<Order> order) {
  orders_.push_back(std::move(order));
  // Returns the new order's 1-based number.
  return static_cast<int>(orders_.size());
}

void WorkArea::ClearOrders() {
  orders_.clear();
  current_order_ = 0;
}

Order* WorkArea::OrderAt(int n) const {
  // Orders are numbered from 1; 0 or any out-of-range number gives null, which callers read as
  // record order.
  if (n < 1 || n > static_cast<int>(orders_.size())) return nullptr;
  return orders_[n - 1].get();
}

int WorkArea::SetOrder(int n) {
  FlushRecord();
  const int previous = current_order_;
  // An out-of-range number selects record order (0); the previous number is returned either way.
  current_order_ = (n >= 1 && n <= OrderCount()) ? n : 0;
  return previous;
}

int WorkArea::OrderByTag(std::string_view tag) const {
  // Tags match trimmed and without case; the result is the 1-based order number, or 0 when none
  // matches.
  const std::string wanted = ToUpper(TrimBlanks(tag));
  for (int i = 0; i < OrderCount(); ++i) {
    if (ToUpper(TrimBlanks(orders_[i]->TagName())) == wanted) return i + 1;
  }
  return 0;
}

WorkArea::Position WorkArea::Save() const { return {recno_, bof_, eof_, found_}; }

void WorkArea::Restore(const Position& p) {
  // If the pending write fails the area stays where it is.
  if (!FlushRecord()) return;  // [W1]: a pending change is written before the area moves
  Load(p.recno);
  bof_ = p.bof;
  // A saved position past the current record count comes back as eof.
  eof_ = p.eof || recno_ > table_->RecordCount();
  found_ = p.found;
}

WorkArea::PassHides WorkArea::HidesInPass() const {
  return {Sets().deleted, filter_block_ != nullptr || filter_expr_ != nullptr};
}

bool WorkArea::HidesRecords() const {
  return Sets().deleted || filter_block_ != nullptr || filter_expr_ != nullptr;
}

// The first order that witnesses deletions, or null when none does.
Order* WorkArea::DeletionWitness() const {
  for (const auto& order : orders_) {
    if (order->WitnessesDeletions()) return order.get();
  }
  return nullptr;
}

void WorkArea::CountingFor(bool respect_filters, Counting* how) {
  // kKeys with no hidden set means plain counts from the order or the record numbers are enough.
  how->path = Counting::kKeys;
  if (!respect_filters || !HidesRecords()) return;
  how->path = Counting::kWalk;
  // A filter is known only by evaluating it on each record.
  if (HidesInPass().filter) return;
  FlushRecord();  // [W1]: the set must hold the pending record's flag
  std::optional<uint64_t> witness;
  if (shared()) {
    Order* order = DeletionWitness();
    // In shared use the deleted set is read only under a look on a witness order; without one the
    // count falls back to a walk.
    if (order == nullptr) return;
    uint64_t stamp = 0;
    Status st = order->BeginDeletionLook(&stamp);
    if (!st.ok()) {
      RaiseStatus(kGenRead, st, "KEYCOUNT");
      how->path = Counting::kFailed;
      return;
    }
    how->look = order;
    witness = stamp;
  }
  Result<const RecordSet*> deleted = table_->DeletedRecords(witness);
  if (!deleted.ok()) {
    RaiseStatus(kGenRead, deleted.status(), "KEYCOUNT");
    how->path = Counting::kFailed;
    return;
  }
  // No set from the table leaves the walk path in place.
  if (deleted.value() == nullptr) return;
  how->path = Counting::kKeys;
  how->hidden = deleted.value();
}

uint32_t WorkArea::KeyCount(bool respect_filters) {
  SetLastEngineError(kEngineOk);
  FlushRecord();
  Counting how;
  CountingFor(respect_filters, &how);
  if (how.path == Counting::kFailed) return 0;
  if (how.path == Counting::kKeys) {
    if (Order* order = OrderAt(current_order_)) {
      ScopedCurrent here(number_);
      if (how.hidden == nullptr) return order->KeyCount();
      // KeyCountWithout may give no answer, in which case the code falls through to the walk.
      if (std::optional<uint32_t> n = order->KeyCountWithout(how.hidden)) return *n;
    } else {
      if (how.hidden == nullptr) return LastRecord();
      // e.g. a set read over 100 records holding 7 deleted ones gives 93.
      return how.hidden->limit() - how.hidden->size();  // the records the set was read with
    }
  }
  how.End();
  const Position saved = Save();
  uint32_t count = 0;
  // The walk counts visible records from the top through the area's own filters, then restores the
  // position.
  for (GoTop(); !eof_; Skip(1)) ++count;
  Restore(saved);
  return count;
}

uint32_t WorkArea::KeyNo(bool respect_filters) {
  SetLastEngineError(kEngineOk);
  FlushRecord();
  // The phantom record has no position, so 0.
  if (eof_) return 0;
  Counting how;
  CountingFor(respect_filters, &how);
  if (how.path == Counting::kFailed) return 0;
  if (how.path == Counting::kKeys) {
    if (Order* order = OrderAt(current_order_)) {
      ScopedCurrent here(number_);
      if (how.hidden == nullptr) return order->KeyNo(recno_);
      if (std::optional<uint32_t> n = order->KeyNoWithout(recno_, how.hidden)) return *n;
    } else {
      if (how.hidden == nullptr) return recno_;
      if (recno_ <= how.hidden->limit()) {
        // A deleted record gives 0; otherwise its number less the deleted records below it, e.g.
        // record 50 with 3 deleted below is 47. Records past the set's limit fall to the walk.
        return how.hidden->Contains(recno_) ? 0 : recno_ - how.hidden->CountBelow(recno_);
      }
    }
  }
  how.End();
  const Position saved = Save();
  uint32_t position = 0;
  uint32_t i = 0;
  for (GoTop(); !eof_; Skip(1)) {
    ++i;
    // The walk stops at the saved record; if that record is hidden, position stays 0.
    if (recno_ == saved.recno) {
      position = i;
      break;
    }
  }
  Restore(saved);
  return position;
}

bool WorkArea::GoToKeyNo(uint32_t n) {
  SetLastEngineError(kEngineOk);
  FlushRecord();
  Counting how;
  CountingFor(/*respect_filters=*/true, &how);
  // Position 0 never exists.
  if (how.path == Counting::kFailed || n == 0) return false;
  if (how.path == Counting::kKeys) {
    std::optional<uint32_t> recno;
    if (Order* order = OrderAt(current_order_)) {
      ScopedCurrent here(number_);
      recno = order->RecordAtKeyNo(n, how.hidden);
    } else if (how.hidden != nullptr) {
      recno = how.hidden->NthAbsent(n);
    } else {
      // Without an order or hidden set, position n is record n; past the end it becomes 0 and the
      // call reports false.
      recno = n <= LastRecord() ? n : 0;
    }
    // The look ends before the area moves: a relation may write another handle of the table.
    how.End();
    // An order that cannot answer leaves recno empty and falls to the walk.
    if (recno) {
      if (*recno == 0) return false;
      GoTo(*recno);
      return !eof_;
    }
  }
  how.End();
  const Position saved = Save();
  GoTop();
  // The walk skips n - 1 visible records from the top; reaching eof restores the old position and
  // reports false.
  if (!eof_ && n > 1) Skip(static_cast<int64_t>(n) - 1);
  if (eof_) {
    Restore(saved);
    return false;
  }
  return true;
}

AreaReport WorkArea::Report(bool current) {
  AreaReport r;
  r.area = number_;
  r.current = current;
  r.alias = alias_;
  r.driver = driver_;
  r.recno = recno_;
  r.reccount = table_->RecordCount();
  r.bof = bof_;
  r.eof = eof_;
  for (int i = 0; i < OrderCount(); ++i) {
    r.orders.push_back({std::string(orders_[i]->KeyExpression()),
                        std::string(orders_[i]->TagName()), i + 1 == current_order_});
  }
  for (const Relation& relation : relations_) {
    const WorkArea* child = Areas().At(relation.child);
    // A relation whose child area is empty reports an empty alias.
    r.relations.push_back({relation.text, child != nullptr ? child->alias() : std::string()});
  }
  return r;
}

namespace {

// Resolves a Windows path for the table layer; a path that cannot be resolved becomes the Status
// the open or create reports.
Result<std::string> ResolveTablePath(const std::string& path) {
  // A path that cannot be resolved becomes an OS Status carrying its OS code and detail, so it is
  // raised like a failed open.
  os::Result<std::string> linux_path = os::ResolvePath(path);
  if (!linux_path.ok()) {
    return Status::Os(linux_path.status().os_code(), path, linux_path.status().detail());
  }
  return std::move(linux_path).value();
}

// Raises a failed open or create; true when the handler asks for another attempt.
bool RaiseForRetry(int gencode, const Status& failure, const std::string& path,
                   std::string_view driver, std::string_view operation, int tries) {
  SetLastEngineError(EngineErrorForOsCode(failure.os_code()));
  int code = gencode;
  // A corrupt file is raised under kGenCorruption whatever gencode the caller passed.
  if (failure.code() == StatusCode::kCorrupt) code = kGenCorruption;
  Error e = TableError(code, failure, driver, operation);
  e.filename = path;
  // Only OS errors may be retried; invalid or corrupt files add the failure's message to the
  // description.
  e.can_retry = failure.code() == StatusCode::kOsError;
  e.tries = tries;
  if (failure.code() == StatusCode::kInvalid || failure.code() == StatusCode::kCorrupt) {
    e.description += ": " + failure.message();
  }
  ErrorAnswer answer = RaiseError(e);
  return answer.kind == ErrorAnswer::kRetry && e.can_retry;
}

}  // namespace

std::unique_ptr<DbfTable> OpenTableOrRaise(const std::string& path, OpenOptions options,
                                           std::string_view driver, std::string_view operation) {
  // Each attempt resolves the path again; `tries` counts attempts from 1, and null comes back once
  // the handler does not ask for a retry.
  for (int tries = 1;; ++tries) {
    Result<std::string> linux_path = ResolveTablePath(path);
    Status failure;
    if (linux_path.ok()) {
      Result<std::unique_ptr<DbfTable>> opened = DbfTable::Open(linux_path.value(), options);
      if (opened.ok()) return std::move(opened).value();
      failure = opened.status();
    } else {
      failure = linux_path.status();
    }
    // The error names the file that failed: the table, or the memo file it could not open.
    const bool other_file = linux_path.ok() && !failure.file().empty() &&
                            failure.file() != linux_path.value();
    if (!RaiseForRetry(kGenOpen, failure, other_file ? failure.file() : path, driver, operation,
                       tries)) {
      return nullptr;
    }
  }
}

std::unique_ptr<DbfTable> CreateTableOrRaise(const std::string& path,
                                             const std::vector<FieldSpec>& structure,
                                             std::string_view driver, std::string_view operation) {
  // Same retry loop as the open, but the error always names the table path.
  for (int tries = 1;; ++tries) {
    Result<std::string> linux_path = ResolveTablePath(path);
    Status failure;
    if (linux_path.ok()) {
      Result<std::unique_ptr<DbfTable>> created = DbfTable::Create(linux_path.value(), structure);
      if (created.ok()) return std::move(created).value();
      failure = created.status();
    } else {
      failure = linux_path.status();
    }
    if (!RaiseForRetry(kGenCreate, failure, path, driver, operation, tries)) return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// WorkAreas

WorkAreas::WorkAreas() = default;
// At the end of the process the runtime closes every table, writing pending records.
WorkAreas::~WorkAreas() { CloseAll(); }

WorkArea* WorkAreas::At(int n) const {
  // Areas are numbered from 1; empty or out-of-range numbers give null.
  if (n < 1 || n > static_cast<int>(areas_.size())) return nullptr;
  return areas_[n - 1].get();
}

int WorkAreas::AreaOf(std::string_view alias) const {
  const std::string wanted = ToUpper(TrimBlanks(alias));
  // Aliases are stored upper-cased by Use, so the lookup upper-cases and trims too; a blank alias
  // matches nothing.
  if (wanted.empty()) return 0;
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    if (areas_[i] && areas_[i]->alias() == wanted) return static_cast<int>(i) + 1;
  }
  return 0;
}

int WorkAreas::LowestFree() const {
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    if (!areas_[i]) return static_cast<int>(i) + 1;
  }
  // With no gap the next number past the end comes back, which may exceed kMaxAreas.
  return static_cast<int>(areas_.size()) + 1;
}

int WorkAreas::Select(int n) {
  const int previous = current_;
  // Area 0 means the lowest free area; an out-of-range number leaves the current area unchanged
  // but still returns it.
  if (n == 0) n = LowestFree();
  if (n >= 1 && n <= kMaxAreas) current_ = n;
  return previous;
}

bool WorkAreas::SelectAlias(std::string_view alias) {
  const int n = AreaOf(alias);
  if (n == 0) {
    RaiseBaseError(kGenNoAlias, 1002, "Alias does not exist", TrimBlanks(alias));
    return false;
  }
  current_ = n;
  return true;
}

bool WorkAreas::Use(std::string_view file, const UseOptions& options) {
  SetLastEngineError(kEngineOk);
  SetNetErr(false);
  const std::string driver = options.driver.empty() ? DefaultDriver() : ToUpper(options.driver);
  std::string path(TrimBlanks(file));
  // A name without extension gets ".dbf"; the default alias is the upper-cased base name of that
  // path.
  if (os::ExtensionOf(path).empty()) path += ".dbf";
  const std::string alias = ToUpper(
      TrimBlanks(options.alias.empty() ? std::string_view(os::BaseNameOf(path)) : options.alias));

  const int target = options.new_area ? LowestFree() : current_;
  if (target > kMaxAreas) {
    RaiseBaseError(kGenLimit, 1009, "Too many work areas", "DBUSEAREA");
    return false;
  }
  // The target area becomes current and is emptied before the alias check, so reopening under the
  // same alias in the same area works.
  current_ = target;
  if (At(target) != nullptr) Close(target);

  const int holder = AreaOf(alias);
  // An alias held by another area stops the open before the file is touched.
  if (holder != 0 && holder != target) {
    Error e;
    e.gencode = kGenDupAlias;
    e.subsystem = "BASE";
    e.subcode = 1011;
    e.description = "Alias already in use";
    e.operation = alias;
    e.filename = path;
    e.can_default = true;
    RaiseError(e);
    return false;
  }

  std::unique_ptr<DbfTable> table = OpenTableOrRaise(
      path, {.exclusive = !options.shared, .read_only = options.read_only}, driver, "DBUSEAREA");
  if (!table) return false;
  // The vector grows to reach the target; skipped areas stay null.
  areas_.resize(std::max<std::size_t>(areas_.size(), target));
  areas_[target - 1] = std::make_unique<WorkArea>(target, std::move(table), alias, driver, path);
  // stamp_ changes on every open and close of an area.
  ++stamp_;
  WorkArea& area = *areas_[target - 1];
  if (const ProductionIndexOpener& opener = CurrentContext().Get(kIndexHook).opener) {
    Status st = opener(area);
    // A failing production index closes the freshly opened table again, so Use either fully opens
    // or leaves the area empty.
    if (!st.ok()) {
      area.RaiseStatus(kGenOpen, st, "DBUSEAREA");
      Close(target);
      return false;
    }
  }
  area.GoTop();
  return true;
}

bool WorkAreas::Create(std::string_view file, const std::vector<FieldSpec>& structure) {
  SetLastEngineError(kEngineOk);
  std::string path(TrimBlanks(file));
  if (os::ExtensionOf(path).empty()) path += ".dbf";
  std::unique_ptr<DbfTable> table = CreateTableOrRaise(path, structure, DefaultDriver(), "DBCREATE");
  if (!table) return false;
  // The new table is closed at once; Create leaves only the file behind and no area in use.
  Status st = table->Close();
  if (!st.ok()) {
    RaiseTableError(kGenWrite, st, DefaultDriver(), "DBCREATE");
    return false;
  }
  return true;
}

void WorkAreas::Close(int n) {
  WorkArea* area = At(n);
  if (area == nullptr) return;
  // Order matters: the pending record is written and locks released before the table closes, and
  // the area is dropped before any error is raised.
  area->FlushRecord();
  if (area->shared()) area->table().UnlockAll();
  Status st = area->CloseTable();
  // [W5] A table whose count may not be on the disk leaves its indexes marked.
  if (!st.ok()) area->TableCloseFailed();
  // The area goes whatever the close said; a failed final write is still reported.
  std::string driver = area->driver();
  areas_[n - 1].reset();
  ++stamp_;
  if (!st.ok()) RaiseTableError(kGenClose, st, driver, "DBCLOSEAREA");
}

void WorkAreas::CloseCurrent() { Close(current_); }

void WorkAreas::CloseAll() {
  // Every area is closed in number order, then the list is emptied and area 1 becomes current.
  for (std::size_t i = 0; i < areas_.size(); ++i) Close(static_cast<int>(i) + 1);
  areas_.clear();
  current_ = 1;
}

void WorkAreas::CommitAll() {
  for (WorkArea* area : InUse()) area->Commit();
}

void WorkAreas::UnlockAll() {
  for (WorkArea* area : InUse()) area->Unlock();
}

std::vector<WorkArea*> WorkAreas::InUse() const {
  std::vector<WorkArea*> out;
  for (const auto& area : areas_) {
    if (area) out.push_back(area.get());
  }
  return out;
}

std::vector<AreaReport> WorkAreas::Report() const {
  std::vector<AreaReport> out;
  for (WorkArea* area : InUse()) {
    // Areas come in number order, so the report stops at the first one numbered above 255.
    if (area->number() > 255) break;
    out.push_back(area->Report(area->number() == current_));
  }
  return out;
}

void WriteDeferredRecords() {
  // Each table's deferred writes are attempted; failures are not reported here.
  for (WorkArea* area : Areas().InUse()) (void)area->table().WriteDeferred();
}

// The current context's work areas.
WorkAreas& Areas() { return CurrentContext().Get(kWorkAreas); }

}  // namespace xb::db
