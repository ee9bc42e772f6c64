// The browse's key range (key_range.h).
#include "ui/browse/key_range.h"

#include <algorithm>
#include <cctype>

#include "platform/db/order.h"
#include "platform/db/workarea.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"

namespace xb::ui {
namespace key_range {
namespace {

// The expression as compared with an order's key: upper case, without blanks.
std::string Normalised(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Space and tab are dropped and every other byte is upper-cased through unsigned char, so "
    // nombre + codigo" becomes "NOMBRE+CODIGO"; other whitespace stays.
    if (c != ' ' && c != '\t') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// Whether `expression` is the order's key or its leading part ("NOMBRE" of "NOMBRE+CODIGO").
bool LeadsKey(std::string_view expression, std::string_view key) {
  const std::string e = Normalised(expression);
  const std::string k = Normalised(key);
  // An empty expression leads nothing. Past the shared prefix the key must end or go on with '+',
  // so "NOMBRE" leads "NOMBRE+CODIGO" but "NOM" does not, because the next byte is 'B'.
  if (e.empty() || k.compare(0, e.size(), e) != 0) return false;
  return k.size() == e.size() || k[e.size()] == '+';
}

Value EvalIn(db::WorkArea& area, const BlockRef& block) {
  // The area is selected while the block runs, so the expression's fields are read from `area`
  // rather than from whichever area was current.
  const db::ScopedCurrent current(area.number());
  return block->Eval({});
}

// -1, 0 or 1: `v` against the bound, texts byte by byte over at most `limit` bytes of `v`.
int CompareWith(const Value& v, const Value& bound, bool upper) {
  if (v.IsText()) {
    const std::string_view s = v.text();
    const std::string_view b = bound.text();
    // Only the upper bound cuts `v` to the bound's length. Between "MA" and "MU", "MUÑOZ" is cut
    // to "MU", equal to the upper bound, so it is inside; "MZ" is cut to "MZ", which is past "MU",
    // so it is outside. Against the lower bound the whole text counts.
    const std::string_view head = upper ? s.substr(0, std::min(s.size(), b.size())) : s;
    const int c = head.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (v.IsNumber()) return v.num() < bound.num() ? -1 : (v.num() > bound.num() ? 1 : 0);
  if (v.IsDate()) {
    const auto a = v.date().julian(), b = bound.date().julian();
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  if (v.IsLogical()) {
    // As 0 and 1, false sorts before true.
    const int a = v.logical() ? 1 : 0, b = bound.logical() ? 1 : 0;
    return a - b;
  }
  // Any other type compares equal to the bound.
  return 0;
}

// The phantom record is one past the last record, so an empty range leaves the area at its end.
void GoPhantom(db::WorkArea& area) { area.GoTo(static_cast<int64_t>(area.RecCount()) + 1); }

bool Comparable(const Value& v) { return v.IsText() || v.IsNumber() || v.IsDate() || v.IsLogical(); }

}  // namespace
}  // namespace key_range

using namespace key_range;

std::shared_ptr<KeyRange> KeyRange::Make(db::WorkArea& area, const std::string& expression,
                                         const Value& from, const Value& to) {
  auto range = std::make_shared<KeyRange>();
  range->expression_ = expression;
  range->from_ = from;
  // A nil upper bound repeats the lower one, so from "MU" alone holds exactly the keys that begin
  // with "MU".
  range->to_ = to.IsNil() ? from : to;
  range->key_ = expr::CompileBlock(expression);
  if (range->key_ == nullptr) {
    range->mismatch_ = true;
    return range;
  }
  // The expression's value on the current record gives its type. Both bounds must have that type.
  // When the controlling order's key compiles, its value must have it too; with no order only the
  // expression is checked.
  const Value value = EvalIn(area, range->key_);
  bool same = Comparable(value) && value.type() == range->from_.type() &&
              value.type() == range->to_.type();
  if (db::Order* order = area.OrderAt(area.CurrentOrder())) {
    const BlockRef order_key = expr::CompileBlock(order->KeyExpression());
    if (order_key != nullptr) {
      const Value key = EvalIn(area, order_key);
      same = same && key.type() == value.type();
    }
  }
  range->mismatch_ = !same;
  return range;
}

bool KeyRange::Holds(db::WorkArea& area) const {
  if (mismatch_ || area.Eof()) return false;
  const Value v = EvalIn(area, key_);
  // A record whose key has another type than the bounds is outside.
  if (v.type() != from_.type()) return false;
  return CompareWith(v, from_, false) >= 0 && CompareWith(v, to_, true) <= 0;
}

void KeyRange::GoTop(db::WorkArea& area) const {
  if (mismatch_) {
    GoPhantom(area);
    return;
  }
  // A soft seek stops on the first key not below the lower bound, which may already lie past the
  // range; Holds tells.
  area.Seek(from_, /*soft=*/true);
}

void KeyRange::GoBottom(db::WorkArea& area) const {
  if (mismatch_) {
    GoPhantom(area);
    return;
  }
  BRWGOBOTTOM(area, to_);
}

int KeyRange::Skip(db::WorkArea& area, int n) const {
  if (mismatch_) return 0;
  return BRWGOTO(area, n, [this, &area] { return Holds(area); });
}

std::optional<std::pair<uint32_t, uint32_t>> KeyRange::KeySpan(db::WorkArea& area) const {
  if (mismatch_) return std::nullopt;
  // Key positions stand for the range's records only in an order on its expression.
  const db::Order* order = area.OrderAt(area.CurrentOrder());
  if (order == nullptr || !LeadsKey(expression_, order->KeyExpression())) return std::nullopt;
  // The walk below moves the record pointer, so the position is saved and restored whatever the
  // outcome.
  const db::WorkArea::Position saved = area.Save();
  std::optional<std::pair<uint32_t, uint32_t>> span;
  GoTop(area);
  if (Holds(area)) {
    const uint32_t first = area.KeyNo(true);
    GoBottom(area);
    if (Holds(area)) {
      const uint32_t last = area.KeyNo(true);
      // A zero position, or a last position before the first, gives no span, and Count then walks
      // instead.
      if (first > 0 && last >= first) span = std::make_pair(first, last);
    }
  }
  area.Restore(saved);
  return span;
}

int KeyRange::Count(db::WorkArea& area, int cap) const {
  if (mismatch_) return 0;
  int count = 0;
  if (const auto span = KeySpan(area)) {
    // Positions 5 and 9 give 5 records; the clamp keeps the difference inside an int.
    count = static_cast<int>(std::min<uint32_t>(span->second - span->first + 1, 0x7FFFFFFF));
  } else {
    const db::WorkArea::Position saved = area.Save();
    GoTop(area);
    if (Holds(area)) {
      count = 1;
      while ((cap <= 0 || count < cap) && Skip(area, 1) == 1) ++count;
    }
    area.Restore(saved);
  }
  // The cap also limits the answer taken from key positions.
  return cap > 0 ? std::min(count, cap) : count;
}

int BRWGOTO(db::WorkArea& area, int n, const std::function<bool()>& condition) {
  int moved = 0;
  const int step = n > 0 ? 1 : -1;
  // The loop stops when n is reached, the condition fails, or the area hits either end. Then one
  // correction is made. With A and B inside and C outside, n = 3 from A moves to C (moved 2), C
  // fails, and one step back leaves B with 1.
  while (moved != n && condition() && !area.Eof() && !area.Bof()) {
    area.Skip(step);
    moved += step;
  }
  if (area.Eof()) {
    area.Skip(-1);
    moved -= step;
  } else if (area.Bof()) {
    // Past the top, the area goes to the first record and counts one step forward, whatever the
    // direction was.
    area.GoTop();
    moved += 1;
  } else if (!condition()) {
    area.Skip(-step);
    moved -= step;
  }
  return moved;
}

void BRWGOBOTTOM(db::WorkArea& area, const Value& upper) {
  // The last key that matches the bound (for a text, the last that begins with it); else the
  // key before the first one past it.
  if (!area.Seek(upper, /*soft=*/true, /*last=*/true)) area.Skip(-1);
}

Value BUILDSKIP(const std::string& alias, const std::string& expression, const Value& from,
                const Value& to) {
  const std::string name = alias;
  std::shared_ptr<KeyRange> range;
  const int n = db::Areas().AreaOf(name);
  // The range is built once, against the area that is open under the alias now. When the alias is
  // not open, the block answers 0 on every call.
  if (db::WorkArea* area = n > 0 ? db::Areas().At(n) : nullptr) {
    range = KeyRange::Make(*area, expression, from, to);
  }
  return Value::FromBlock(MakeNativeBlock([name, range](Args a) -> Value {
    // The area is looked up by name on each call, so the block answers 0 once the alias is closed.
    const int number = db::Areas().AreaOf(name);
    db::WorkArea* area = number > 0 ? db::Areas().At(number) : nullptr;
    if (area == nullptr || range == nullptr) return Value::Int(0);
    const db::ScopedCurrent current(area->number());
    // n defaults to 1.
    return Value::Int(range->Skip(*area, NumArg(a[0], 1)));
  }));
}

void RegisterKeyRangeFunctions(FunctionTable& table) {
  table.Register("BRWGOTO", [](Args a) -> Value {
    db::WorkArea* area = db::Areas().Current();
    if (area == nullptr) return Value::Int(0);
    const Value condition = a[1];
    return Value::Int(BRWGOTO(*area, NumArg(a[0], 1), [&condition] {
      // A condition that is no block always holds. A block's result goes through AsLogical with
      // false as the fallback.
      return !condition.IsBlock() || EvalValue(condition).AsLogical(false);
    }));
  });
  table.Register("BRWGOBOTTOM", [](Args a) -> Value {
    if (db::WorkArea* area = db::Areas().Current()) BRWGOBOTTOM(*area, a[0]);
    return Value();
  });
  table.Register("BUILDSKIP", [](Args a) -> Value {
    // An alias or an expression that is not text is passed on as empty.
    return BUILDSKIP(a[0].IsText() ? std::string(a[0].text()) : std::string(),
                     a[1].IsText() ? std::string(a[1].text()) : std::string(), a[2], a[3]);
  });
}

}  // namespace xb::ui
