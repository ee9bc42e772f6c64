// Orders: the seam between a work area and its indexes.
//
// A work area navigates in record-number order (order 0) unless one of its orders is the
// controlling order; then GO TOP, GO BOTTOM, SKIP and SEEK walk that order's keys. The index layer
// implements Order (one object per tag) and hands the work area its orders with
// WorkArea::AddOrder; the work area owns them and keeps every one of them, controlling or not,
// informed of each record it writes.
//
// Visibility (SET DELETED, the area's filter) is the work area's business: an Order walks every
// key it holds, and the work area skips the records it must not show. Only Seek, which must decide
// whether a visible record still matches the key, takes the work area's visibility test.
//
// Calling rules, numbered so that the implementations can cite them:
//  1. Every call is made with the owning area current (selected) and its pending record written,
//     so an order that evaluates its key expression reads the fields of the area through the
//     ordinary field host.
//  2. Record numbers are 1-based; 0 means "no record" (an empty order, or a walk that ran off
//     either end).
//  3. Navigation calls do not move the work area: they answer a record number, and the work area
//     goes there.
//  4. Around every write of an existing record the work area calls KeyWillChange(recno) while the
//     record still reads with its stored values, then stores the record, then calls
//     KeyChanged(recno) while it reads with its new values (both are left out for an order whose
//     Inputs() the write leaves as they were). A change of the deleted flag is such a
//     write. A new record is announced once with RecordAppended(recno), after it is stored.
//  5. After the table has been rewritten as a whole (ZAP, PACK) the work area calls Rebuild().
//  6. A Status that is not ok from a hook stops the operation that wrote the record; the work
//     area raises it as a runtime error.
//  7. Before every write to its table (a record stored, a record appended, ZAP, PACK) the work
//     area calls WillWrite(), before any other hook of that write (except for a stored record
//     whose write leaves the order's Inputs() as they were: that write cannot make the order's
//     keys disagree with the table, and the order is not told); a failure stops the write
//     before the table is touched. An order whose index keeps a "being changed" mark sets it
//     there on the first call of a session (cdx_file.h [C7]); later calls must cost no system
//     call. When closing the table fails (its count may not be written), the area calls
//     TableCloseFailed() before it lets go of its orders: such an order leaves its mark set.
//  8. On close the area flushes its table at once when an order KeepsChangeMark(), and otherwise
//     hands the flush to the write-behind queue (DbfTable::CloseBehind), which nothing that
//     follows the close depends on but the next barrier.
//  9. In shared use, an order that WitnessesDeletions() (one of the structural index, which every
//     handle opens with its table) brackets every write of a record whose deleted flag changes:
//     BeginDeletionChange() before the record is written (a failure stops the write), and
//     EndDeletionChange() after. A reader that takes BeginDeletionLook() and gets the same stamp
//     as when it last read the deleted flags under it knows that no flag changed since
//     (cdx_file.h [C8]); it keeps the look until it is done with the flags.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/db/record_set.h"
#include "platform/db/status.h"
#include "platform/xbase/value.h"

namespace xb::db {

class Order {
 public:
  virtual ~Order() = default;

  // The tag's name and its key and FOR expressions as written ("Upper(Nombre)", ".NOT. DELETED()").
  virtual std::string_view TagName() const = 0;
  virtual std::string_view KeyExpression() const = 0;
  virtual std::string_view ForExpression() const { return {}; }

  // The record of the first or last key; 0 when the order holds no key.
  virtual uint32_t First() = 0;
  virtual uint32_t Last() = 0;
  // The record `n` keys after (n > 0) or before (n < 0) the key of record `recno`; 0 when the walk
  // runs off either end. REQUIRES: recno holds a key in this order (rule 1: the area is on it).
  virtual uint32_t Skip(uint32_t recno, int64_t n) = 0;

  using Visible = std::function<bool(uint32_t recno)>;
  struct SeekResult {
    uint32_t recno = 0;  // where the area goes; 0 = end of file
    bool found = false;  // FOUND()
  };
  // SEEK: the first visible record whose key matches `key` (the last one when `last`). A text key
  // shorter than the order's keys matches every key that begins with it. When no visible record
  // matches, recno is the first visible record after the key's place if `soft`, else 0.
  virtual SeekResult Seek(const Value& key, bool soft, bool last, const Visible& visible) = 0;

  // The 1-based position of record `recno`'s key among all keys, 0 when it holds none; and the
  // number of keys. Filters and SET DELETED are not applied (the work area does that).
  virtual uint32_t KeyNo(uint32_t recno) = 0;
  virtual uint32_t KeyCount() = 0;
  // The same, and the record at a position, with the keys of the records in `hidden` left out
  // (the table's deleted records under SET DELETED ON; nullptr leaves out none), in navigation
  // order and within the order's scope, answered from the keys and `hidden` alone: no record is
  // read. KeyNoWithout is 0 for a hidden record; RecordAtKeyNo is 0 when n is 0 or past the
  // last key. nullopt when the order cannot answer so (the work area then walks the records).
  // A failure is raised as for KeyCount and answers 0.
  virtual std::optional<uint32_t> KeyCountWithout(const RecordSet* hidden) { return std::nullopt; }
  virtual std::optional<uint32_t> KeyNoWithout(uint32_t recno, const RecordSet* hidden) {
    return std::nullopt;
  }
  virtual std::optional<uint32_t> RecordAtKeyNo(uint32_t n, const RecordSet* hidden) {
    return std::nullopt;
  }
  // The lowest record number among the keys from `key`'s place on in ascending order (every key,
  // whatever its record's visibility): a pass in record order from there meets every record whose
  // key is `key` or after it. 0 when there is no such key; nullopt when the order cannot tell from
  // its keys alone (a descending order, a scope, an index it cannot read).
  virtual std::optional<uint32_t> LowestRecordFrom(const Value& key) { return std::nullopt; }

  // What the order's keys are made of, when that is known: the fields they read (indexes into the
  // table's fields) and whether they read the deleted flag. The work area leaves out the calls of
  // rule 4 for a write that changes none of these bytes. nullopt: anything may change a key.
  struct KeyInputs {
    std::vector<int> fields;
    bool deleted_flag = false;
  };
  virtual const std::optional<KeyInputs>& Inputs() const {
    static const std::optional<KeyInputs> kUnknown;
    return kUnknown;
  }

  // Hooks of rule 9.
  virtual bool WitnessesDeletions() const { return false; }
  virtual Status BeginDeletionChange() { return Status::Ok(); }
  virtual void EndDeletionChange() {}
  virtual Status BeginDeletionLook(uint64_t* stamp) { return Status::Make(StatusCode::kInvalid, "", "no witness"); }
  virtual void EndDeletionLook() {}

  // Hooks of rule 7.
  virtual Status WillWrite() { return Status::Ok(); }
  virtual void TableCloseFailed() {}
  // Whether the order's index keeps a "being changed" mark that it clears when it lets go: then
  // the table's bytes must be on the disk before the area lets go of its orders (rule 8).
  virtual bool KeepsChangeMark() const { return false; }
  // Hooks of rules 4 and 5.
  virtual Status KeyWillChange(uint32_t recno) = 0;
  virtual Status KeyChanged(uint32_t recno) = 0;
  virtual Status RecordAppended(uint32_t recno) = 0;
  virtual Status Rebuild() = 0;
};

}  // namespace xb::db
