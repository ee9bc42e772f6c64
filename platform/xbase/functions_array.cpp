// Array functions: AADD ASIZE ASCAN ASORT AEVAL ACLONE AINS ADEL AFILL.
//
// Arrays are shared: these functions change the array the caller passed, and a block they call
// may change it too (grow it, shrink it), so every loop re-reads the size before touching an item.
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/xbase/collation.h"
#include "platform/xbase/functions_internal.h"
#include "platform/xbase/memory.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/runtime_functions.h"

namespace xb {
namespace {

using runtime_internal::ArgError;
using runtime_internal::IntArg;
using runtime_internal::IntResult;

// The 0-based range [begin, end) that nStart (1-based, default 1) and nCount (default: to the end)
// pick out of an array of `size` items.
void Range(Args a, std::size_t start_arg, std::size_t size, std::size_t& begin, std::size_t& end) {
  int64_t start = a[start_arg].IsNumber() ? IntArg(a[start_arg], 1) : 1;
  if (start < 1) start = 1;
  begin = static_cast<std::size_t>(start - 1);
  if (begin > size) begin = size;
  end = size;
  if (a[start_arg + 1].IsNumber()) {
    const int64_t count = IntArg(a[start_arg + 1], 0);
    end = count <= 0 ? begin : std::min(size, begin + static_cast<std::size_t>(count));
  }
}

Value Aadd(Args a) {
  if (!a[0].IsArray()) return ArgError("AADD", 1123, a);
  auto& items = a[0].array()->items;
  if (items.size() >= kMaxArrayLength) return runtime_internal::SizeError("AADD", true, a);
  if (!MemoryAvailable(ArrayBytes(1))) return MemoryError("AADD");
  items.push_back(a[1]);
  return a[1];
}

Value Asize(Args a) {
  if (!a[0].IsArray() || !a[1].IsNumber()) return ArgError("ASIZE", 2023, a);
  int64_t n = IntArg(a[1], 0);
  if (n < 0) n = 0;
  if (static_cast<uint64_t>(n) > kMaxArrayLength) return runtime_internal::SizeError("ASIZE", true, a);
  const std::size_t size = a[0].array()->items.size();
  if (static_cast<std::size_t>(n) > size &&
      !MemoryAvailable(ArrayBytes(static_cast<std::size_t>(n) - size))) {
    return MemoryError("ASIZE");
  }
  a[0].array()->items.resize(static_cast<std::size_t>(n));
  return a[0];
}

// Whether an item matches a searched value: the = rule for values of one comparable type; items
// of other types never match and raise nothing.
bool Matches(const Value& item, const Value& target) {
  if (item.type() != target.type()) return false;
  switch (item.type()) {
    case Type::kNil: return true;
    case Type::kArray: return item.array() == target.array();
    case Type::kBlock: return item.block() == target.block();
    case Type::kObject: return item.object() == target.object();
    default: return Equal(item, target);
  }
}

// ASCAN(aArray, xValue | bCondition, [nStart], [nCount]): the position of the first match, or 0.
// A block is called with the item and its position and matches when it returns .T..
Value Ascan(Args a) {
  if (!a[0].IsArray()) return IntResult(0);
  const ArrayRef arr = a[0].array();
  std::size_t begin = 0, end = 0;
  Range(a, 2, arr->items.size(), begin, end);
  for (std::size_t i = begin; i < end && i < arr->items.size(); ++i) {
    if (a[1].IsBlock()) {
      const Value r = a[1].block()->Eval({arr->items[i], IntResult(static_cast<double>(i + 1))});
      if (r.IsLogical() && r.logical()) return IntResult(static_cast<double>(i + 1));
    } else if (Matches(arr->items[i], a[1])) {
      return IntResult(static_cast<double>(i + 1));
    }
  }
  return IntResult(0);
}

int TypeRank(const Value& v) {
  switch (v.type()) {
    case Type::kNil: return 0;
    case Type::kLogical: return 1;
    case Type::kNumber: return 2;
    case Type::kText: return 3;
    case Type::kDate: return 4;
    default: return 5;
  }
}

bool DefaultBefore(const Value& x, const Value& y) {
  const int rx = TypeRank(x);
  const int ry = TypeRank(y);
  if (rx != ry) return rx < ry;
  switch (x.type()) {
    case Type::kLogical: return !x.logical() && y.logical();
    case Type::kNumber: return x.num() < y.num();
    case Type::kText: return CollateTexts(x.text(), y.text()) < 0;
    case Type::kDate: return x.date() < y.date();
    default: return false;
  }
}

// A merge sort that stays sound whatever the ordering block answers (a block that is not a
// strict order would make std::sort read out of bounds).
template <typename Before>
void MergeSort(std::vector<Value>& v, Before before) {
  std::vector<Value> tmp(v.size());
  for (std::size_t width = 1; width < v.size(); width *= 2) {
    for (std::size_t lo = 0; lo < v.size(); lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, v.size());
      const std::size_t hi = std::min(lo + 2 * width, v.size());
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) tmp[k++] = before(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) tmp[k++] = v[i++];
      while (j < hi) tmp[k++] = v[j++];
    }
    v.swap(tmp);
  }
}

// ASORT(aArray, [nStart], [nCount], [bOrder]): sorts in place and returns the array. bOrder is
// called with two items and answers .T. when the first belongs before the second.
Value Asort(Args a) {
  if (!a[0].IsArray()) return Value();
  const ArrayRef arr = a[0].array();
  std::size_t begin = 0, end = 0;
  Range(a, 1, arr->items.size(), begin, end);
  std::vector<Value> part(arr->items.begin() + static_cast<std::ptrdiff_t>(begin),
                          arr->items.begin() + static_cast<std::ptrdiff_t>(end));
  if (a[3].IsBlock()) {
    const BlockRef block = a[3].block();
    MergeSort(part, [&block](const Value& x, const Value& y) {
      const Value r = block->Eval({x, y});
      return r.IsLogical() && r.logical();
    });
  } else {
    MergeSort(part, DefaultBefore);
  }
  // The block may have resized the array meanwhile; write back what still has a place.
  for (std::size_t i = 0; i < part.size() && begin + i < arr->items.size(); ++i) {
    arr->items[begin + i] = std::move(part[i]);
  }
  return a[0];
}

// AEVAL(aArray, bBlock, [nStart], [nCount]): calls the block with each item and its position.
Value Aeval(Args a) {
  if (!a[0].IsArray() || !a[1].IsBlock()) return ArgError("AEVAL", 2017, a);
  const ArrayRef arr = a[0].array();
  const BlockRef block = a[1].block();
  std::size_t begin = 0, end = 0;
  Range(a, 2, arr->items.size(), begin, end);
  for (std::size_t i = begin; i < end && i < arr->items.size(); ++i) {
    block->Eval({arr->items[i], IntResult(static_cast<double>(i + 1))});
  }
  return a[0];
}

// Copies nested arrays once each: an array met twice (or one that holds itself) maps to the same
// copy, so the clone has the shape of the original and the copy ends.
Value DeepCopy(const Value& v, std::map<const Array*, ArrayRef>& copies) {
  if (!v.IsArray()) return v;
  auto found = copies.find(v.array().get());
  if (found != copies.end()) return Value::FromArray(found->second);
  if (!MemoryAvailable(ArrayBytes(v.array()->items.size()))) return MemoryError("ACLONE");
  auto copy = std::make_shared<Array>();
  copies.emplace(v.array().get(), copy);
  copy->items.reserve(v.array()->items.size());
  for (const Value& item : v.array()->items) copy->items.push_back(DeepCopy(item, copies));
  return Value::FromArray(copy);
}

// ACLONE(aArray): a copy of the array and of every array nested in it.
Value Aclone(Args a) {
  if (!a[0].IsArray()) return Value();
  std::map<const Array*, ArrayRef> copies;
  return DeepCopy(a[0], copies);
}

// AINS(aArray, nPos): moves the items from nPos one place on (the last one is lost) and puts nil
// at nPos.
Value Ains(Args a) {
  if (!a[0].IsArray()) return Value();
  auto& items = a[0].array()->items;
  const int64_t pos = IntArg(a[1], 0);
  if (pos >= 1 && static_cast<uint64_t>(pos) <= items.size()) {
    const auto at = static_cast<std::size_t>(pos - 1);
    for (std::size_t i = items.size() - 1; i > at; --i) items[i] = std::move(items[i - 1]);
    items[at] = Value();
  }
  return a[0];
}

// ADEL(aArray, nPos): removes the item at nPos, moves the rest one place back and puts nil last.
Value Adel(Args a) {
  if (!a[0].IsArray()) return Value();
  auto& items = a[0].array()->items;
  const int64_t pos = IntArg(a[1], 0);
  if (pos >= 1 && static_cast<uint64_t>(pos) <= items.size()) {
    items.erase(items.begin() + (pos - 1));
    items.emplace_back();
  }
  return a[0];
}

// AFILL(aArray, xValue, [nStart], [nCount]).
Value Afill(Args a) {
  if (!a[0].IsArray()) return Value();
  auto& items = a[0].array()->items;
  std::size_t begin = 0, end = 0;
  Range(a, 2, items.size(), begin, end);
  // Each item gets its own copy of a text: a long text copied into many items is where an
  // expression's memory would grow without bound.
  for (std::size_t i = begin; i < end && i < items.size(); ++i) {
    if (!MemoryAvailable()) return MemoryError("AFILL");
    items[i] = a[1];
  }
  return a[0];
}

}  // namespace

namespace runtime_internal {

void RegisterArrayFunctions(FunctionTable& t) {
  t.Register("AADD", Aadd, Purity::kImpure);
  t.Register("ASIZE", Asize, Purity::kImpure);
  t.Register("ASCAN", Ascan, Purity::kImpure);
  t.Register("ASORT", Asort, Purity::kImpure);
  t.Register("AEVAL", Aeval, Purity::kImpure);
  t.Register("ACLONE", Aclone, Purity::kPure);
  t.Register("AINS", Ains, Purity::kImpure);
  t.Register("ADEL", Adel, Purity::kImpure);
  t.Register("AFILL", Afill, Purity::kImpure);
}

}  // namespace runtime_internal
}  // namespace xb
