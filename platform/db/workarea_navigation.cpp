// A work area's positioning: the record count seen by the area, loading a record, relations,
// the filter and deleted records, GO TOP / BOTTOM / GOTO, SKIP, SEEK, LOCATE and CONTINUE.
#include "platform/db/workarea.h"

#include "platform/db/db_errors.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb::db {

uint32_t WorkArea::LastRecord() {
  // [T5] of the table: in shared use another holder may have appended since we last looked.
  if (shared()) {
    Status st = table_->RefreshRecordCount();
    if (!st.ok()) RaiseStatus(kGenRead, st, "RECCOUNT");
  }
  return table_->RecordCount();
}

uint32_t WorkArea::RecCount() {
  SetLastEngineError(kEngineOk);
  return LastRecord();
}

void WorkArea::GoPhantom() {
  recno_ = table_->RecordCount() + 1;
  record_ = table_->BlankRecord();
  eof_ = true;
  FollowRelations();
}

bool WorkArea::Load(uint32_t recno, bool fresh) {
  // An order may lead to a record another handle appended since the count was last read [T5].
  if (recno > table_->RecordCount() && shared()) LastRecord();
  if (recno == 0 || recno > table_->RecordCount()) {
    GoPhantom();
    return true;
  }
  Status st = table_->ReadRecord(recno, record_, fresh && shared());
  if (!st.ok()) {
    GoPhantom();
    RaiseStatus(kGenRead, st, "READ");
    return false;
  }
  recno_ = recno;
  eof_ = false;
  FollowRelations();
  return true;
}

bool WorkArea::SetRelation(int child, BlockRef key, std::string text) {
  if (child == number_ || !key || relations_.size() >= kMaxRelations) return false;
  relations_.push_back({std::move(key), std::move(text), child});
  FollowRelations();
  return true;
}

void WorkArea::FollowRelations() {
  if (relations_.empty() || following_) return;
  following_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{following_};
  for (const Relation& relation : relations_) {
    WorkArea* child = Areas().At(relation.child);
    if (child == nullptr) continue;
    if (eof_) {
      child->GoTo(0);
      continue;
    }
    Value key;
    {
      ScopedCurrent here(number_);
      key = relation.key->Eval({});
    }
    if (child->OrderAt(child->CurrentOrder()) != nullptr) {
      child->Seek(key, /*soft=*/false);
    } else {
      child->GoTo(key.IsNumber() ? static_cast<int64_t>(key.num()) : 0);
    }
  }
}

bool WorkArea::EvalFilter() {
  if (!filter_block_ && !filter_expr_) return true;
  ScopedCurrent here(number_);
  Value v = filter_block_ ? filter_block_->Eval({}) : filter_expr_->Eval();
  return IsTrue(v);
}

bool WorkArea::Visible() {
  if (eof_) return false;
  if (Sets().deleted && Deleted()) return false;
  return EvalFilter();
}

uint32_t WorkArea::FirstInOrder(int direction) {
  if (Order* order = OrderAt(current_order_)) {
    ScopedCurrent here(number_);
    return direction > 0 ? order->First() : order->Last();
  }
  const uint32_t count = LastRecord();
  if (count == 0) return 0;
  return direction > 0 ? 1 : count;
}

uint32_t WorkArea::Step(int direction) {
  if (Order* order = OrderAt(current_order_)) {
    ScopedCurrent here(number_);
    return order->Skip(recno_, direction);
  }
  if (direction > 0) {
    // The count is refreshed from the file only at the end of what this handle knows of.
    if (recno_ < table_->RecordCount()) return recno_ + 1;
    return recno_ < LastRecord() ? recno_ + 1 : 0;
  }
  return recno_ > 1 ? recno_ - 1 : 0;
}

bool WorkArea::SettleVisible(int direction) {
  while (!eof_) {
    if (Visible()) return true;
    const uint32_t next = Step(direction);
    if (next == 0) return false;
    if (!Load(next)) return false;
  }
  return false;
}

void WorkArea::GoTop() {
  SetLastEngineError(kEngineOk);
  FlushRecord();
  found_ = false;
  const uint32_t first = FirstInOrder(+1);
  if (first != 0 && Load(first) && SettleVisible(+1)) {
    bof_ = eof_ = false;
    return;
  }
  GoPhantom();
  bof_ = eof_ = true;
}

void WorkArea::GoBottom() {
  SetLastEngineError(kEngineOk);
  FlushRecord();
  found_ = false;
  const uint32_t last = FirstInOrder(-1);
  if (last != 0 && Load(last) && SettleVisible(-1)) {
    bof_ = eof_ = false;
    return;
  }
  GoPhantom();
  bof_ = eof_ = true;
}

void WorkArea::GoTo(int64_t recno) {
  SetLastEngineError(kEngineOk);
  FlushRecord();
  found_ = false;
  bof_ = false;
  if (recno >= 1 && recno <= static_cast<int64_t>(LastRecord())) {
    // GOTO reads the record as stored now ("GOTO RECNO()" refreshes the buffer in shared use).
    Load(static_cast<uint32_t>(recno), /*fresh=*/true);
  } else {
    GoPhantom();
  }
}

void WorkArea::Skip(int64_t n) {
  SetLastEngineError(kEngineOk);
  FlushRecord();
  found_ = false;
  if (n == 0) {
    // SKIP 0 re-reads the current record, as stored now.
    if (!eof_) Load(recno_, /*fresh=*/true);
    return;
  }
  if (n > 0) {
    bof_ = false;
    if (eof_) return;
    for (int64_t i = 0; i < n; ++i) {
      const uint32_t next = Step(+1);
      if (next == 0 || !Load(next) || !SettleVisible(+1)) {
        GoPhantom();
        return;
      }
    }
    return;
  }
  int64_t steps = -n;
  if (eof_ || recno_ > table_->RecordCount()) {
    // From the phantom, the first step back reaches the last visible record.
    const uint32_t last = FirstInOrder(-1);
    if (last == 0 || !Load(last) || !SettleVisible(-1)) {
      GoPhantom();
      bof_ = eof_ = true;
      return;
    }
    --steps;
  }
  for (int64_t i = 0; i < steps; ++i) {
    const uint32_t prev = Step(-1);
    if (prev == 0 || !Load(prev) || !SettleVisible(-1)) {
      // Before the first visible record: stay on it with BOF set.
      GoTop();
      bof_ = true;
      return;
    }
  }
  bof_ = false;
  eof_ = false;
}

bool WorkArea::Seek(const Value& key, bool soft, bool last) {
  SetLastEngineError(kEngineOk);
  FlushRecord();
  found_ = false;
  bof_ = false;
  Order* order = OrderAt(current_order_);
  if (order == nullptr) {
    GoPhantom();
    return false;
  }
  Order::SeekResult result;
  uint32_t loaded = 0;  // the record the order found visible last, loaded then
  {
    ScopedCurrent here(number_);
    result = order->Seek(key, soft, last, [this, &loaded](uint32_t recno) {
      loaded = 0;
      if (!Load(recno) || !Visible()) return false;
      loaded = recno;
      return true;
    });
  }
  // The record found was loaded when the order asked whether it is visible; it is loaded again
  // only when the order answered with another one.
  if (result.recno == 0 || (result.recno != loaded && !Load(result.recno))) {
    GoPhantom();
    return false;
  }
  found_ = result.found;
  return found_;
}

bool WorkArea::Locate(const BlockRef& condition) {
  locate_ = condition;
  GoTop();
  return ScanForLocate();
}

bool WorkArea::Continue() {
  if (!locate_) return false;
  Skip(1);
  return ScanForLocate();
}

bool WorkArea::ScanForLocate() {
  while (!eof_) {
    bool hit;
    {
      ScopedCurrent here(number_);
      hit = IsTrue(locate_->Eval({}));
    }
    if (hit) {
      found_ = true;
      return true;
    }
    Skip(1);
  }
  found_ = false;
  return false;
}

void WorkArea::SetFilter(BlockRef block, std::string text) {
  ClearFilter();
  if (block) {
    filter_block_ = std::move(block);
    filter_text_ = std::move(text);
    return;
  }
  if (TrimBlanks(text).empty()) return;
  expr::CompileResult compiled = expr::Compile(text, {.restricted = true});
  if (!compiled.ok()) {
    RaiseError(compiled.error);
    return;
  }
  filter_expr_ = std::move(compiled.expression);
  filter_text_ = std::move(text);
}

void WorkArea::ClearFilter() {
  filter_block_.reset();
  filter_expr_.reset();
  filter_text_.clear();
}

}  // namespace xb::db
