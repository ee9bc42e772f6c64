// The index layer: orders of a work area over the tags of compound index files (.cdx). Each tag
// becomes one Order (order.h) whose keys are computed from the area's records with the tag's key
// and FOR expressions, compiled once per tag in the runtime's restricted mode.
//
// Index files of an area ("bags"): the structural index (the table's name with ".cdx"), opened
// with the table when its header says it has one, and any others added with ORDLISTADD. Orders are
// numbered across the bags in the order the bags were opened and, within a bag, in tag creation
// order; names are found without regard to case.
//
// Rules (cited in index_order.cpp as [In]):
//  [I1] Keys are computed only with the owning area current and positioned on the record
//       (order.h rule 1); building a tag walks the table with GOTO and puts the area back.
//  [I2] A record's key is stored when its FOR condition is true; a FOR condition that does not
//       give a logical value counts as false. A key whose value changed type is refused with an
//       error naming the tag, and the index is left as it was.
//  [I3] INDEX ON and REINDEX sort every key (in memory, in sorted runs on disk past a budget) and
//       rewrite the whole index file bottom-up beside the old one, then move it into place
//       (cdx_file.h [C3]).
//  [I4] A UNIQUE tag holds, for each key, the lowest record with that key. When that record's key
//       changes or it leaves the tag, the table is searched for the next record with the key,
//       which takes its place (engines of this family often forget this and lose the key until
//       the next REINDEX).
//  [I5] A scope limits the controlling order to keys between the top and bottom values (texts
//       compared on the scope's length); First, Last, Skip, Seek, KeyCount, KeyNo and the counts
//       and positions without hidden records honour it.
//  [I6] An index file marks itself as being changed before its table's first write of a session
//       that may change one of its keys (WillWrite, order.h rule 7; cdx_file.h [C7]). An index file found left by a writer that
//       stopped in the middle of a session is rebuilt whole from its tag definitions when it is
//       opened for writing (with the table, by ORDLISTADD, or by INDEX ON into it); opened
//       read-only it is used as it is (xbase-check reports it). A whole-file rewrite first
//       writes the table's count, so the new file (which has no mark) never holds keys of
//       records the table does not count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/cdx_file.h"
#include "platform/db/order.h"
#include "platform/db/status.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"

namespace xb::db {

class WorkArea;

// One open index file of an area.
struct IndexBag {
  std::string path;  // Linux path
  bool structural = false;
  std::unique_ptr<CdxFile> cdx;
  uint64_t rewrites = 0;  // bumped by every whole-file rewrite (tags are then found again)
};

class CdxOrder : public Order {
 public:
  // Compiles the tag's expressions. Fails (kCorrupt naming file and tag) when the key or FOR
  // expression does not compile in restricted mode or the key's value is not C, N, D or L.
  static Result<std::unique_ptr<CdxOrder>> Make(WorkArea* area, std::shared_ptr<IndexBag> bag,
                                                CdxTag* tag);

  std::string_view TagName() const override { return name_; }
  std::string_view KeyExpression() const override { return key_text_; }
  std::string_view ForExpression() const override { return for_text_; }

  uint32_t First() override;
  uint32_t Last() override;
  uint32_t Skip(uint32_t recno, int64_t n) override;
  SeekResult Seek(const Value& key, bool soft, bool last, const Visible& visible) override;
  uint32_t KeyNo(uint32_t recno) override;
  std::optional<uint32_t> LowestRecordFrom(const Value& key) override;
  uint32_t KeyCount() override;
  std::optional<uint32_t> KeyCountWithout(const RecordSet* hidden) override;
  std::optional<uint32_t> KeyNoWithout(uint32_t recno, const RecordSet* hidden) override;
  std::optional<uint32_t> RecordAtKeyNo(uint32_t n, const RecordSet* hidden) override;
  bool WitnessesDeletions() const override { return bag_->structural && bag_->cdx != nullptr; }
  Status BeginDeletionChange() override { return bag_->cdx->BeginTableChange(); }
  void EndDeletionChange() override { bag_->cdx->EndTableChange(); }
  Status BeginDeletionLook(uint64_t* stamp) override;
  void EndDeletionLook() override { bag_->cdx->EndRead(); }
  Status WillWrite() override;
  void TableCloseFailed() override;
  bool KeepsChangeMark() const override;
  Status KeyWillChange(uint32_t recno) override;
  Status KeyChanged(uint32_t recno) override;
  Status RecordAppended(uint32_t recno) override;
  Status Rebuild() override;
  const std::optional<KeyInputs>& Inputs() const override { return inputs_; }

  // Scopes [I5]: nil clears. Returns false when the value's type does not fit the key.
  bool SetScope(bool top, const Value& value);
  Value Scope(bool top) const;

  // The key of the area's current record (nullopt when its FOR condition is false) [I1][I2].
  Result<std::optional<std::string>> CurrentKey();

  const std::shared_ptr<IndexBag>& bag() const { return bag_; }
  bool unique() const { return unique_; }
  bool descending() const { return descending_; }
  const KeyShape& shape() const { return shape_; }
  // The tag (found again after a rewrite); nullptr when it is gone.
  CdxTag* tag();
  // The last failure of a navigation call (they answer 0 on failure), ok when none.
  const Status& last_error() const { return last_error_; }

 private:
  CdxOrder() = default;
  // Puts the cursor on `recno`'s entry; *exact false when the record holds no key (the cursor is
  // then on the next entry in ascending order, or off the end).
  Status Locate(uint32_t recno, bool* exact);
  Status Step(CdxCursor& c, bool forward);  // one key in navigation order
  bool InScope(std::string_view key) const;
  uint32_t Answer(const Status& s, const CdxCursor& c);
  // The first record in navigation order (`first`) or the last one, within the scope.
  uint32_t Edge(bool first);
  // The failure of an operation whose tag left the index file.
  Status TagGone() const;
  Status ScopeEnds(uint64_t* first, uint64_t* last);
  // *n: the key number (ascending) of `recno`'s key when it lies in the scope, 0 otherwise; then
  // *first and *last are the scope's ends.
  Status PlaceInScope(uint32_t recno, uint64_t* n, uint64_t* first, uint64_t* last);
  // How many of the keys numbered 1..k (ascending) are not hidden.
  Status CountUpTo(CdxTag* t, const RecordSet* hidden, uint64_t k, uint64_t* n);
  // How many keys that are not hidden lie before the scope (*before) and up to its end (*upto),
  // in ascending order; both 0 when the scope holds no key.
  Status VisibleAroundScope(CdxTag* t, const RecordSet* hidden, uint64_t* before, uint64_t* upto);
  // A failure of a count: raised, remembered, and answered with 0.
  uint32_t CountFailed(const Status& s);
  Status RefillUnique(const std::string& key, uint32_t except);

  WorkArea* area_ = nullptr;
  std::shared_ptr<IndexBag> bag_;
  std::string name_;
  std::string key_text_;
  std::string for_text_;
  expr::ExpressionRef key_;
  expr::ExpressionRef for_;
  KeyShape shape_;
  std::optional<KeyInputs> inputs_;
  bool unique_ = false;
  bool descending_ = false;
  CdxTag* tag_ = nullptr;
  uint64_t tag_rewrites_ = 0;
  std::unique_ptr<CdxCursor> cursor_;
  std::optional<std::string> top_, bottom_;
  Value top_value_, bottom_value_;
  // Keys read by KeyWillChange, waiting for KeyChanged.
  std::vector<std::pair<uint32_t, std::optional<std::string>>> pending_;
  Status last_error_;
};

// INDEX ON key TAG name [OF bag] [FOR cond] [UNIQUE] [DESCENDING].
struct IndexOnSpec {
  std::string tag;
  std::string key;
  std::string for_condition;
  bool unique = false;
  bool descending = false;
  std::string bag;  // Linux path of a separate index file; empty: the structural index
};

// Opens the structural index of the area's table when the table's header says it has one and adds
// its orders. Fails with kOsError 2 when the file is missing, kCorrupt when it is damaged or a
// tag's expression does not compile (the message names the file and the tag).
Status OpenProductionIndex(WorkArea& area);
// ORDLISTADD: opens the index file `path` (Linux path) and adds its orders after the others.
Status AddIndexBag(WorkArea& area, const std::string& path, bool structural = false);
// ORDLISTCLEAR: closes every index of the area except the structural one (the pending record
// and the table's count are written first [I6]).
Status ClearIndexBags(WorkArea& area);
// INDEX ON [I3]: creates (or replaces) the tag in its bag, creating the bag (and setting the
// table's structural flag) when needed, and makes it the controlling order. REQUIRES for a
// rewrite of an index others have open: nobody else has it open (else kOsError 32).
Status IndexOn(WorkArea& area, const IndexOnSpec& spec);
// REINDEX [I3]: rebuilds every tag of every bag of the area from the records.
Status Reindex(WorkArea& area);
// ORDDESTROY: removes the tag from its bag (and the order from the area).
Status DestroyOrder(WorkArea& area, std::string_view tag);
// Rebuilds the structural index `cdx_path` of the table `dbf_path` from the tag definitions it can
// still read (key, FOR, UNIQUE, DESCENDING), for an index whose pages are damaged. The table is
// opened in a new work area, exclusive, for the time of the call.
Status RepairIndex(const std::string& dbf_path, const std::string& cdx_path);

// The controlling order of the area when it is a CDX order, else nullptr.
CdxOrder* ControllingCdxOrder(WorkArea& area);

// The index files of the area that were found left by a writer that stopped while changing them
// and could not be rebuilt (opened read-only) [I6].
std::vector<std::string> IndexesLeftByStoppedWriters(WorkArea& area);

// A full check of every tag of every bag of the area: each tree (cdx_check.h) and its keys against
// the records (key values, FOR, counts). Returns the problems found, empty when all is right.
std::vector<std::string> CheckIndexes(WorkArea& area);

// Registers ORDLISTADD, ORDLISTCLEAR, ORDLISTREBUILD, DBREINDEX, ORDCREATE, ORDCONDSET,
// ORDDESTROY, ORDFOR, ORDNUMBER, ORDBAGNAME, ORDSCOPE, ADSSETSCOPE, ADSCLEARSCOPE
// (index_functions.cpp); InstallIndexEngine also installs the production-index opener in the
// work areas.
void RegisterIndexFunctions(FunctionTable& table);
void InstallIndexEngine();

}  // namespace xb::db
