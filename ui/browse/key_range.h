// The key range of a browse over a work area: the records whose key expression lies between a
// lower and an upper bound, reached by seeking in the controlling order and by a skipper that
// does not leave the range.
//
// A record is inside when the key expression's value, evaluated in the area, is at least the
// lower bound and at most the upper one. Texts compare byte by byte, as the index orders its
// keys, and only as far as the upper bound is long, so every key that begins with the upper
// bound is inside ("MU" holds "MUÑOZ", whose "Ñ" sorts after every letter "z"). Numbers, dates
// and logicals compare by value. The bounds stay values; they never become expression text.
//
// The range's last record is found by a soft seek of the upper bound for its last matching key
// (the last key that begins with a text bound, the last key equal to a number or a date); when
// none matches, the record before the first key past the bound.
//
// Bounds of another type than the order's key (or than the key expression) make no range: the
// user is told and the range is empty.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/xbase/codeblock.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
namespace db {
class WorkArea;
}
}  // namespace xb

namespace xb::ui {

// The alert shown for bounds of the wrong type.
inline constexpr const char* kRangeTypeAlert =
    "TWBrowse SetFilter() types don't match with current Index Key type!";

class KeyRange {
 public:
  // The range of `expression` from `from` to `to` in `area`'s controlling order. The types are
  // checked against the order's key there; a mismatch (or an expression that does not compile)
  // gives an empty range and `mismatch` (the caller alerts).
  static std::shared_ptr<KeyRange> Make(db::WorkArea& area, const std::string& expression,
                                        const Value& from, const Value& to);

  // Whether the area's current record lies inside.
  bool Holds(db::WorkArea& area) const;
  // The area on the range's first record (the phantom when the range is empty).
  void GoTop(db::WorkArea& area) const;
  // The area on the range's last record (the phantom when the range is empty).
  void GoBottom(db::WorkArea& area) const;
  // Moves up to n records without leaving the range (BRWGOTO); the records moved.
  int Skip(db::WorkArea& area, int n) const;
  // The records of the range, at most `cap` when cap > 0; the area is left where it was. Answered
  // from the key positions of the order when the expression is the order's key (or its leading
  // part), else by walking the range.
  int Count(db::WorkArea& area, int cap = 0) const;
  // The key positions (KeyNo over the visible records) of the range's first and last record;
  // nullopt when the range is empty or positions cannot stand for its records (the expression is
  // not the order's key). The area is left where it was.
  std::optional<std::pair<uint32_t, uint32_t>> KeySpan(db::WorkArea& area) const;

  bool mismatch() const { return mismatch_; }

 private:
  std::string expression_;
  BlockRef key_;
  Value from_, to_;
  bool mismatch_ = false;
};

// BRWGOTO(n, bCondition): skips up to n records of the current area while the condition holds;
// the distance moved. A record that fails the condition is left by one step against the
// direction (so asked for 0 records from outside the range it moves one forward and answers 1).
int BRWGOTO(db::WorkArea& area, int n, const std::function<bool()>& condition);
// BRWGOBOTTOM(uUpper): the current area on the last record whose key does not pass the bound.
void BRWGOBOTTOM(db::WorkArea& area, const Value& upper);
// BUILDSKIP(cAlias, cField, uFrom, uTo): a block taking n that runs BRWGOTO in the alias's area
// with the range's condition and answers the records moved.
Value BUILDSKIP(const std::string& alias, const std::string& expression, const Value& from,
                const Value& to);

void RegisterKeyRangeFunctions(FunctionTable& table);

}  // namespace xb::ui
