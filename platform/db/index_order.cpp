#include "platform/db/index_order.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/db/cdx_check.h"
#include "platform/db/db_errors.h"
#include "platform/db/index_rewrite.h"
#include "platform/db/workarea.h"
#include "platform/os/debug_check.h"
#include "platform/os/env.h"
#include "platform/os/io_counts.h"
#include "platform/os/paths.h"
#include "platform/os/write_behind.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"

namespace xb::db {

namespace index_rewrite {

std::string StructuralPathOf(const std::string& table_path) {
  std::string base = table_path;
  const std::size_t slash = base.rfind('/');
  const std::size_t dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  const std::string lower = base + ".cdx";
  if (os::CurrentEnv().FileExists(lower)) return lower;
  if (os::CurrentEnv().FileExists(base + ".CDX")) return base + ".CDX";
  auto resolved = os::ResolvePath(lower);
  if (resolved.ok() && os::CurrentEnv().FileExists(resolved.value())) return resolved.value();
  return lower;
}

Status CompileFor(const std::string& file, const std::string& tag, const char* what,
                  const std::string& text, expr::ExpressionRef* out) {
  out->reset();
  if (text.empty()) return Status::Ok();
  expr::CompileResult r = expr::Compile(text, {.restricted = true});
  if (!r.ok()) {
    return Status::Corrupt(file, "tag " + tag + ": " + what + " \"" + text + "\" does not compile: " +
                                     r.error.description);
  }
  *out = r.expression;
  return Status::Ok();
}

// The key of the current record with `key` and `cond`: nullopt when cond is not true [I2].
Result<std::optional<std::string>> EvalKey(const expr::ExpressionRef& key, const expr::ExpressionRef& cond,
                                           const KeyShape& shape, const std::string& file,
                                           const std::string& tag) {
  if (cond) {
    const Value f = cond->Eval();
    if (!f.IsLogical() || !f.logical()) return std::optional<std::string>();
  }
  const Value v = key->Eval();
  auto k = EncodeKey(v, shape);
  if (!k) {
    return Status::Make(StatusCode::kDataType, file,
                        std::string("tag ") + tag + ": key expression gave a value of type " +
                            std::string(1, v.TypeLetter()) + ", the tag holds type " +
                            std::string(1, KeyTypeLetter(shape.type)));
  }
  return std::optional<std::string>(std::move(*k));
}

// The shape of a key on a blank record (the phantom), as INDEX ON fixes it.
// `char_len` > 0: the length an existing character tag keeps.
Result<KeyShape> BlankShape(WorkArea& area, const expr::ExpressionRef& key, const std::string& file,
                            const std::string& tag, int char_len) {
  area.GoTo(static_cast<int64_t>(area.RecCount()) + 1);
  const Value v = key->Eval();
  if (v.IsText() && char_len > 0) return KeyShape{KeyType::kCharacter, char_len};
  auto shape = KeyShapeOf(v);
  if (!shape) {
    return Status::Make(StatusCode::kInvalid, file,
                        "tag " + tag + ": key expression gives no value an index can hold (type " +
                            std::string(1, v.TypeLetter()) + ")");
  }
  return *shape;
}

std::vector<std::shared_ptr<IndexBag>> BagsOf(WorkArea& area) {
  std::vector<std::shared_ptr<IndexBag>> bags;
  for (int i = 1; i <= area.OrderCount(); ++i) {
    auto* o = dynamic_cast<CdxOrder*>(area.OrderAt(i));
    if (o && std::find(bags.begin(), bags.end(), o->bag()) == bags.end()) bags.push_back(o->bag());
  }
  return bags;
}

// Replaces the area's orders by those of `bags` and makes `focus` controlling (record order when
// empty or gone). Returns the first failure; the orders that could be made stay.
Status Reattach(WorkArea& area, const std::vector<std::shared_ptr<IndexBag>>& bags, const std::string& focus) {
  area.ClearOrders();
  Status first;
  for (const auto& bag : bags) {
    if (!bag->cdx) continue;
    for (int i = 0; i < bag->cdx->TagCount(); ++i) {
      auto made = CdxOrder::Make(&area, bag, bag->cdx->Tag(i));
      if (!made.ok()) {
        if (first.ok()) first = made.status();
        continue;
      }
      area.AddOrder(std::move(made.value()));
    }
  }
  area.SetOrder(focus.empty() ? 0 : area.OrderByTag(focus));
  return first;
}

std::string FocusName(WorkArea& area) {
  Order* o = area.OrderAt(area.CurrentOrder());
  return o ? std::string(o->TagName()) : std::string();
}

// A key read straight from the record's bytes, without evaluating its expression, for the
// commonest keys of all: a numeric or a date field alone, or a chain joined with "+" of character
// fields, DTOS() of date fields and STR() of numeric fields with a width. The bytes it gives are
// those of the evaluated expression (the tests compare both for every kind).
struct KeySlice {
  enum Kind { kText, kDtos, kStr, kNumber, kDate };
  Kind kind = kText;
  uint32_t offset = 0;
  uint32_t width = 0;      // the field's
  uint32_t key_width = 0;  // bytes of the key it gives
  bool plain_str = false;  // kStr of a field without decimals as wide as STR's width
};

std::optional<std::vector<KeySlice>> RawKeyRecipe(const DbfTable& table, const TagPlan& plan) {
  if (plan.cond != nullptr) return std::nullopt;
  std::string text;
  for (char c : plan.def.key_expr) {
    if (c == '"' || c == '\'' || c == '[') return std::nullopt;
    if (c != ' ' && c != '\t') text += ToUpperAscii(c);
  }
  const KeyType type = plan.def.shape.type;
  std::vector<KeySlice> slices;
  uint32_t length = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('+', start);
    if (end == std::string::npos) end = text.size();
    std::string term = text.substr(start, end - start);
    start = end + 1;
    KeySlice slice;
    int str_width = 0;
    if (term.size() > 6 && term.compare(0, 5, "DTOS(") == 0 && term.back() == ')') {
      slice.kind = KeySlice::kDtos;
      term = term.substr(5, term.size() - 6);
    } else if (term.size() > 7 && term.compare(0, 4, "STR(") == 0 && term.back() == ')') {
      const std::size_t comma = term.find(',');
      if (comma == std::string::npos) return std::nullopt;
      const std::string digits = term.substr(comma + 1, term.size() - comma - 2);
      if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
      }
      str_width = std::stoi(digits);
      if (str_width < 1 || str_width > cdx::kMaxKeyLen) return std::nullopt;
      slice.kind = KeySlice::kStr;
      term = term.substr(4, comma - 4);
    }
    const int index = table.FieldIndex(term);
    if (index < 0) return std::nullopt;
    const FieldDesc& f = table.Field(index);
    if (f.null_bit >= 0) return std::nullopt;
    slice.offset = f.offset;
    slice.width = f.width;
    if (slice.kind == KeySlice::kText) {
      if (f.type == 'N' || f.type == 'F') {
        slice.kind = KeySlice::kNumber;
      } else if (f.type == 'D' && type != KeyType::kCharacter) {
        slice.kind = KeySlice::kDate;
      } else if (f.type != 'C') {
        return std::nullopt;
      }
    }
    switch (slice.kind) {
      case KeySlice::kText: slice.key_width = f.width; break;
      case KeySlice::kDtos:
        if (f.type != 'D') return std::nullopt;
        slice.key_width = 8;
        break;
      case KeySlice::kStr:
        if (f.type != 'N' && f.type != 'F') return std::nullopt;
        slice.key_width = static_cast<uint32_t>(str_width);
        slice.plain_str = f.decimals == 0 && f.width == slice.key_width;
        break;
      case KeySlice::kNumber:
      case KeySlice::kDate: slice.key_width = 8; break;
    }
    slices.push_back(slice);
    length += slice.key_width;
  }
  const bool single = slices.size() == 1;
  const KeySlice::Kind first = slices.front().kind;
  switch (type) {
    case KeyType::kCharacter:
      for (const KeySlice& s : slices) {
        if (s.kind == KeySlice::kNumber || s.kind == KeySlice::kDate) return std::nullopt;
      }
      break;
    case KeyType::kNumeric:
      if (!single || first != KeySlice::kNumber) return std::nullopt;
      break;
    case KeyType::kDate:
      if (!single || first != KeySlice::kDate) return std::nullopt;
      break;
    default: return std::nullopt;
  }
  if (length != static_cast<uint32_t>(plan.def.shape.length)) return std::nullopt;
  return slices;
}

// Whether an N field's bytes are the text STR() gives for their number at the field's width:
// blanks, then "0" alone, or an optional minus and digits without a leading zero.
bool PlainInteger(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  if (i == bytes.size()) return false;
  if (bytes.substr(i) == "0") return true;
  if (bytes[i] == '-') ++i;
  if (i == bytes.size() || bytes[i] < '1' || bytes[i] > '9') return false;
  for (; i < bytes.size(); ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return false;
  }
  return true;
}

// Whether the eight bytes of a date field are the digits of a real date (year 1 to 9999): then
// DTOS() gives them back unchanged, otherwise the field holds the empty date.
bool RealDateDigits(const char* p) {
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (p[i] < '0' || p[i] > '9') return false;
    v[i] = p[i] - '0';
  }
  const int year = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  const int month = v[4] * 10 + v[5];
  const int day = v[6] * 10 + v[7];
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

// Writes the key part of `slice` for `record` at `out` (slice.key_width bytes).
void PutSlice(const KeySlice& slice, const char* record, char* out) {
  const std::string_view bytes(record + slice.offset, slice.width);
  switch (slice.kind) {
    case KeySlice::kText: std::memcpy(out, bytes.data(), bytes.size()); return;
    case KeySlice::kDtos:
      if (RealDateDigits(bytes.data())) {
        std::memcpy(out, bytes.data(), 8);
      } else {
        std::memset(out, ' ', 8);
      }
      return;
    case KeySlice::kStr: {
      if (slice.plain_str && PlainInteger(bytes)) {
        std::memcpy(out, bytes.data(), bytes.size());
        return;
      }
      const std::string s = StrOf(FieldNumber(bytes), static_cast<int>(slice.key_width), 0);
      std::memcpy(out, s.data(), std::min<std::size_t>(s.size(), slice.key_width));
      if (s.size() < slice.key_width) std::memset(out + s.size(), ' ', slice.key_width - s.size());
      return;
    }
    case KeySlice::kNumber: std::memcpy(out, EncodeDouble(FieldNumber(bytes)).data(), 8); return;
    case KeySlice::kDate: std::memcpy(out, EncodeDouble(DateFromKey(bytes).julian()).data(), 8); return;
  }
}

// Records read at once by a rebuild.
constexpr std::size_t kScanBytes = std::size_t{1} << 20;

// Fills the keys of the plans that have a raw recipe straight from the table's records, read in
// blocks of about 1 MiB into one buffer.
Status AddRawKeys(DbfTable& table, const std::vector<std::optional<std::vector<KeySlice>>>& recipes,
                  std::vector<TagBuild>& builds) {
  std::string block;
  const uint32_t n = table.RecordCount();
  const uint32_t length = table.record_length();
  const auto per_read = static_cast<uint32_t>(std::max<std::size_t>(1, kScanBytes / length));
  for (uint32_t first = 1; first <= n; first += per_read) {
    const uint32_t count = std::min(per_read, n - first + 1);
    XB_DB_RETURN_IF_ERROR(table.ReadRecords(first, count, block));
    for (std::size_t i = 0; i < recipes.size(); ++i) {
      if (!recipes[i]) continue;
      KeyList& keys = builds[i].keys;
      const std::vector<KeySlice>& slices = *recipes[i];
      for (uint32_t j = 0; j < count; ++j) {
        const char* record = block.data() + std::size_t{j} * length;
        char* out = reinterpret_cast<char*>(keys.AddEntry(first + j));
        for (const KeySlice& slice : slices) {
          PutSlice(slice, record, out);
          out += slice.key_width;
        }
      }
    }
  }
  return Status::Ok();
}

// Memory the keys of one rebuild and the room to sort them may take before sorted runs go to disk
// (KeyList::SpillPast): enough for the three tags of 20-byte keys of a table of about 75,000
// records to be sorted in memory; small enough that a process rebuilding the indexes of ever
// larger tables keeps about the same peak (a run costs one write and one read of its keys, a few
// milliseconds per million keys).
constexpr std::size_t kBuildBudget = std::size_t{12} << 20;

// Rewrites `bag` with `plans` [I3]: one pass over the records computes every key to recompute.
Status RewriteBag(WorkArea& area, IndexBag& bag, std::vector<TagPlan>& plans) {
  std::vector<TagBuild> builds(plans.size());
  bool any = false;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    builds[i].def = plans[i].def;
    if (plans[i].recompute) {
      builds[i].keys = KeyList(plans[i].def.shape.length);
      any = true;
    } else {
      builds[i].keys = std::move(plans[i].held);
      builds[i].keys_sorted = true;
    }
  }
  if (any) {
    ScopedCurrent here(area.number());
    RecordWalk walk(area);
    const uint32_t n = area.RecCount();
    std::size_t recomputed = 0;
    for (const auto& b : builds) recomputed += b.keys_sorted ? 0 : 1;
    for (auto& b : builds) {
      if (b.keys_sorted) continue;
      b.keys.SpillPast(kBuildBudget / recomputed, bag.path);
      b.keys.Reserve(n);
    }
    std::vector<std::optional<std::vector<KeySlice>>> recipes(plans.size());
    bool all_raw = true;
    for (std::size_t i = 0; i < plans.size(); ++i) {
      if (plans[i].recompute) recipes[i] = RawKeyRecipe(area.table(), plans[i]);
      all_raw = all_raw && (!plans[i].recompute || recipes[i]);
    }
    if (all_raw) {
      area.FlushRecord();
      XB_DB_RETURN_IF_ERROR(AddRawKeys(area.table(), recipes, builds));
    }
    for (uint32_t r = 1; r <= n && !all_raw; ++r) {
      area.GoTo(r);
      for (std::size_t i = 0; i < plans.size(); ++i) {
        if (!plans[i].recompute) continue;
        auto k = EvalKey(plans[i].key, plans[i].cond, plans[i].def.shape, bag.path, plans[i].def.name);
        if (!k.ok()) return Status(k.status()).WithRecord(r);
        if (k.value()) builds[i].keys.Add(*k.value(), r);
      }
    }
  }
  // [I6] The rewritten file has no mark: the table counts every record it holds keys of first,
  // and its bytes reach the disk before the new index takes the index's name.
  if (!area.table().read_only()) {
    XB_DB_RETURN_IF_ERROR(area.table().FlushBehind());
    os::OrderFlushes(area.table().path(), bag.cdx ? bag.cdx->path() : bag.path);
  }
  Status s;
  if (bag.cdx) {
    s = bag.cdx->Rewrite(std::move(builds));
  } else {
    auto created = CdxFile::Create(bag.path, std::move(builds),
                                   {.read_only = false, .shared = area.shared()});
    if (created.ok()) {
      bag.cdx = std::move(created.value());
    } else {
      s = created.status();
    }
  }
  ++bag.rewrites;
  os::CountIo(os::ProcessIoCounts().index_rewrites);
  if (s.ok() && bag.cdx) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
      if (CdxTag* t = bag.cdx->FindTag(plans[i].def.name)) t->SetKeyType(plans[i].def.shape.type);
    }
  }
  return s;
}

// Plans for every tag the bag holds: definitions from the tag headers; keys recomputed
// (`recompute`) or taken from the tree.
Status PlansOf(WorkArea& area, IndexBag& bag, bool recompute, std::vector<TagPlan>* plans) {
  if (!bag.cdx) return Status::Ok();
  for (int i = 0; i < bag.cdx->TagCount(); ++i) {
    CdxTag* t = bag.cdx->Tag(i);
    TagPlan p;
    p.def.name = t->name();
    p.def.key_expr = t->key_expr();
    p.def.for_expr = t->for_expr();
    p.def.unique = t->unique();
    p.def.descending = t->descending();
    XB_DB_RETURN_IF_ERROR(CompileFor(bag.path, t->name(), "key expression", t->key_expr(), &p.key));
    XB_DB_RETURN_IF_ERROR(CompileFor(bag.path, t->name(), "FOR condition", t->for_expr(), &p.cond));
    {
      ScopedCurrent here(area.number());
      RecordWalk walk(area);
      // A character key keeps the length the tag was created with.
      auto shape = BlankShape(area, p.key, bag.path, t->name(), t->key_len());
      if (!shape.ok()) return shape.status();
      p.def.shape = shape.value();
    }
    p.recompute = recompute;
    if (!recompute) {
      t->SetKeyType(p.def.shape.type);
      XB_DB_RETURN_IF_ERROR(t->ReadAll(&p.held));
    }
    plans->push_back(std::move(p));
  }
  return Status::Ok();
}

// The record bytes that key and FOR expressions read: plain fields of the table and the deleted
// flag. Memos are left out (their text can change behind an unchanged block number), and so are
// nullable fields (their NULL bit lies outside the field's bytes). Functions
// other than FIELDGET read only their arguments, the SET options or the record's position, none
// of which a write changes.
std::optional<Order::KeyInputs> KeyInputsOf(const DbfTable& table,
                                            std::initializer_list<const expr::Expression*> expressions) {
  Order::KeyInputs inputs;
  for (const expr::Expression* e : expressions) {
    if (e == nullptr) continue;
    auto reads = e->Reads();
    if (!reads) return std::nullopt;
    for (const std::string& name : reads->names) {
      const int index = table.FieldIndex(name);
      if (index < 0) return std::nullopt;  // a variable
      const FieldDesc& field = table.Field(index);
      if (field.IsMemo() || field.null_bit >= 0 || field.varlen_bit >= 0) return std::nullopt;
      inputs.fields.push_back(index);
    }
    for (const std::string& function : reads->functions) {
      if (function == "FIELDGET") return std::nullopt;
      if (function == "DELETED") inputs.deleted_flag = true;
    }
  }
  return inputs;
}

}  // namespace index_rewrite

using index_rewrite::CompileFor;
using index_rewrite::EvalKey;
using index_rewrite::KeyInputsOf;
using index_rewrite::PlansOf;
using index_rewrite::RecordWalk;
using index_rewrite::RewriteBag;
using index_rewrite::TagPlan;

// ---------------------------------------------------------------------------------------------
// CdxOrder

Result<std::unique_ptr<CdxOrder>> CdxOrder::Make(WorkArea* area, std::shared_ptr<IndexBag> bag, CdxTag* tag) {
  std::unique_ptr<CdxOrder> o(new CdxOrder());
  o->area_ = area;
  o->bag_ = std::move(bag);
  o->name_ = tag->name();
  o->key_text_ = tag->key_expr();
  o->for_text_ = tag->for_expr();
  o->unique_ = tag->unique();
  o->descending_ = tag->descending();
  o->tag_ = tag;
  o->tag_rewrites_ = o->bag_->rewrites;
  const std::string& file = o->bag_->path;
  XB_DB_RETURN_IF_ERROR(CompileFor(file, o->name_, "key expression", o->key_text_, &o->key_));
  XB_DB_RETURN_IF_ERROR(CompileFor(file, o->name_, "FOR condition", o->for_text_, &o->for_));
  Value v;
  {
    ScopedCurrent here(area->number());
    v = o->key_->Eval();
  }
  // A character key has the length the tag was made with, whatever this record's text gives.
  auto shape = v.IsText() ? std::optional<KeyShape>(KeyShape{KeyType::kCharacter, tag->key_len()}) : KeyShapeOf(v);
  if (!shape) {
    return Status::Corrupt(file, "tag " + o->name_ + ": key expression \"" + o->key_text_ +
                                     "\" gives no value an index can hold");
  }
  if (shape->type == KeyType::kCharacter) shape->length = tag->key_len();
  if (shape->length != tag->key_len()) {
    return Status::Corrupt(file, "tag " + o->name_ + ": key length " + std::to_string(tag->key_len()) +
                                     " does not fit a key of type " + std::string(1, KeyTypeLetter(shape->type)));
  }
  o->shape_ = *shape;
  tag->SetKeyType(shape->type);
  o->inputs_ = KeyInputsOf(area->table(), {o->key_.get(), o->for_.get()});
  return o;
}

CdxTag* CdxOrder::tag() {
  if (tag_rewrites_ != bag_->rewrites) {
    tag_ = bag_->cdx ? bag_->cdx->FindTag(name_) : nullptr;
    tag_rewrites_ = bag_->rewrites;
    cursor_.reset();
    if (tag_) tag_->SetKeyType(shape_.type);
  }
  return tag_;
}

Result<std::optional<std::string>> CdxOrder::CurrentKey() {
  XB_DCHECK(Areas().Current() == area_);  // order rule 1 [I1]
  return EvalKey(key_, for_, shape_, bag_->path, name_);
}

bool CdxOrder::InScope(std::string_view key) const {
  if (top_ && key.substr(0, top_->size()) < std::string_view(*top_)) return false;
  if (bottom_ && key.substr(0, bottom_->size()) > std::string_view(*bottom_)) return false;
  return true;
}

uint32_t CdxOrder::Answer(const Status& s, const CdxCursor& c) {
  if (!s.ok()) {
    last_error_ = s;
    // The operation names the tag; FILENAME is the index file.
    RaiseTableError(kGenRead, s, area_->driver(), name_);
    return 0;
  }
  if (!c.valid() || !InScope(c.key())) return 0;
  return c.recno();
}

std::optional<uint32_t> CdxOrder::LowestRecordFrom(const Value& key) {
  CdxTag* t = tag();
  if (t == nullptr || descending_ || top_ || bottom_) return std::nullopt;
  auto search = EncodeSearchKey(key, shape_);
  if (!search) return std::nullopt;
  if (shape_.type == KeyType::kCharacter && Sets().exact) *search = EncodeCharacter(*search, shape_.length);
  CdxCursor c(t);
  uint32_t lowest = 0;
  if (!c.SeekPrefix(*search).ok() || !c.LowestRecordToEnd(&lowest).ok()) return std::nullopt;
  return lowest;
}

Status CdxOrder::Step(CdxCursor& c, bool forward) {
  return forward != descending_ ? c.Next() : c.Prev();
}

Status CdxOrder::TagGone() const {
  return Status::Corrupt(bag_->path, "tag " + name_ + " is gone");
}

uint32_t CdxOrder::Edge(bool first) {
  last_error_ = Status();
  CdxTag* t = tag();
  if (!t) return Answer(TagGone(), CdxCursor(nullptr));
  if (!cursor_) cursor_ = std::make_unique<CdxCursor>(t);
  CdxCursor& c = *cursor_;
  Status s;
  if (first != descending_) {  // the lowest key in scope
    s = top_ ? c.SeekPrefix(*top_) : c.First();
  } else if (bottom_) {
    s = c.SeekPrefix(*bottom_, true);
    if (s.ok()) s = c.Prev();
  } else {
    s = c.Last();
  }
  return Answer(s, c);
}

uint32_t CdxOrder::First() { return Edge(true); }

uint32_t CdxOrder::Last() { return Edge(false); }

Status CdxOrder::Locate(uint32_t recno, bool* exact) {
  *exact = false;
  CdxTag* t = tag();
  if (!t) return TagGone();
  if (!cursor_) cursor_ = std::make_unique<CdxCursor>(t);
  // The cursor is still on the record's entry unless the tag changed since (the record's own key
  // may have moved): then its key is computed again.
  if (cursor_->current() && cursor_->recno() == recno) {
    *exact = true;
    return Status::Ok();
  }
  // The record's key without its FOR condition places it even when the tag does not hold it.
  XB_DCHECK(Areas().Current() == area_);  // order rule 1 [I1]
  auto k = EvalKey(key_, nullptr, shape_, bag_->path, name_);
  if (!k.ok()) return k.status();
  const std::string& key = *k.value();
  XB_DB_RETURN_IF_ERROR(cursor_->SeekEntry(key, recno));
  *exact = cursor_->valid() && cursor_->recno() == recno && cursor_->key() == key;
  return Status::Ok();
}

uint32_t CdxOrder::Skip(uint32_t recno, int64_t n) {
  last_error_ = Status();
  bool exact = false;
  Status s = Locate(recno, &exact);
  if (!s.ok()) return Answer(s, CdxCursor(nullptr));
  if (n == 0) return exact ? recno : 0;
  CdxCursor& c = *cursor_;
  const bool forward = n > 0;
  uint64_t steps = static_cast<uint64_t>(forward ? n : -n);
  // Off its entry, the cursor already sits on the next key in ascending order: in that direction
  // it is the first step.
  if (!exact && forward != descending_) --steps;
  for (uint64_t i = 0; i < steps && s.ok() && c.valid(); ++i) s = Step(c, forward);
  return Answer(s, c);
}

Order::SeekResult CdxOrder::Seek(const Value& key, bool soft, bool last, const Visible& visible) {
  last_error_ = Status();
  SeekResult result;
  CdxTag* t = tag();
  if (!t) {
    Answer(TagGone(), CdxCursor(nullptr));
    return result;
  }
  auto search = EncodeSearchKey(key, shape_);
  if (!search) return result;
  if (shape_.type == KeyType::kCharacter && Sets().exact) *search = EncodeCharacter(*search, shape_.length);
  if (!cursor_) cursor_ = std::make_unique<CdxCursor>(t);
  CdxCursor& c = *cursor_;
  // The first match in navigation order (or the last one for SEEK LAST): in ascending terms the
  // first key >= search, or the last key whose prefix is <= search.
  const bool from_low = descending_ == last;
  Status s;
  if (from_low) {
    s = c.SeekPrefix(*search);
  } else {
    s = c.SeekPrefix(*search, true);
    if (s.ok()) s = c.Prev();
  }
  if (s.ok()) {
    // Matching keys are walked away from the start until a visible record.
    const bool forward = !last;
    while (s.ok() && c.valid() && c.Matches(*search) && InScope(c.key())) {
      if (visible(c.recno())) {
        result.recno = c.recno();
        result.found = true;
        return result;
      }
      s = Step(c, forward);
    }
  }
  if (!s.ok()) {
    Answer(s, c);
    return result;
  }
  if (!soft) return result;
  // Soft: the first visible record after the key's place in navigation order.
  if (last) {
    s = descending_ ? c.SeekPrefix(*search) : c.SeekPrefix(*search, true);
    if (s.ok() && descending_) s = c.Prev();
  } else if (!c.valid() && !from_low) {
    // Walked off the low end of a descending order: nothing after the key's place.
    return result;
  }
  while (s.ok() && c.valid() && InScope(c.key())) {
    if (visible(c.recno())) {
      result.recno = c.recno();
      return result;
    }
    s = Step(c, true);
  }
  if (!s.ok()) Answer(s, c);
  return result;
}

Status CdxOrder::ScopeEnds(uint64_t* first, uint64_t* last) {
  CdxTag* t = tag();
  if (!t) return TagGone();
  uint64_t count = 0;
  XB_DB_RETURN_IF_ERROR(t->KeyCount(&count));
  *first = 1;
  *last = count;
  CdxCursor c(t);
  if (top_) {
    XB_DB_RETURN_IF_ERROR(c.SeekPrefix(*top_));
    if (c.valid()) {
      XB_DB_RETURN_IF_ERROR(c.KeyNo(first));
    } else {
      *first = count + 1;
    }
  }
  if (bottom_) {
    XB_DB_RETURN_IF_ERROR(c.SeekPrefix(*bottom_, true));
    if (c.valid()) {
      uint64_t n = 0;
      XB_DB_RETURN_IF_ERROR(c.KeyNo(&n));
      *last = n - 1;
    }
  }
  return Status::Ok();
}

Status CdxOrder::BeginDeletionLook(uint64_t* stamp) {
  XB_DB_RETURN_IF_ERROR(bag_->cdx->BeginRead());
  *stamp = bag_->cdx->others_stamp();
  return Status::Ok();
}

uint32_t CdxOrder::CountFailed(const Status& s) {
  last_error_ = s;
  RaiseTableError(kGenRead, s, area_->driver(), name_);
  return 0;
}

uint32_t CdxOrder::KeyCount() {
  last_error_ = Status();
  uint64_t first = 0, last = 0;
  Status s = ScopeEnds(&first, &last);
  if (!s.ok()) return CountFailed(s);
  return last >= first ? static_cast<uint32_t>(last - first + 1) : 0;
}

Status CdxOrder::CountUpTo(CdxTag* t, const RecordSet* hidden, uint64_t k, uint64_t* n) {
  if (hidden == nullptr) {
    *n = k;
    return Status::Ok();
  }
  return t->VisibleKeysUpTo(*hidden, k, n);
}

Status CdxOrder::VisibleAroundScope(CdxTag* t, const RecordSet* hidden, uint64_t* before, uint64_t* upto) {
  uint64_t first = 0, last = 0;
  XB_DB_RETURN_IF_ERROR(ScopeEnds(&first, &last));
  *before = *upto = 0;
  if (last < first) return Status::Ok();
  XB_DB_RETURN_IF_ERROR(CountUpTo(t, hidden, first - 1, before));
  return CountUpTo(t, hidden, last, upto);
}

std::optional<uint32_t> CdxOrder::KeyCountWithout(const RecordSet* hidden) {
  last_error_ = Status();
  CdxTag* t = tag();
  if (!t) return CountFailed(TagGone());
  uint64_t before = 0, upto = 0;
  Status s = VisibleAroundScope(t, hidden, &before, &upto);
  if (!s.ok()) return CountFailed(s);
  return static_cast<uint32_t>(upto - before);
}

Status CdxOrder::PlaceInScope(uint32_t recno, uint64_t* n, uint64_t* first, uint64_t* last) {
  bool exact = false;
  *n = 0;
  XB_DB_RETURN_IF_ERROR(Locate(recno, &exact));
  if (!exact) return Status::Ok();
  uint64_t k = 0;
  XB_DB_RETURN_IF_ERROR(cursor_->KeyNo(&k));
  XB_DB_RETURN_IF_ERROR(ScopeEnds(first, last));
  if (k >= *first && k <= *last) *n = k;
  return Status::Ok();
}

std::optional<uint32_t> CdxOrder::KeyNoWithout(uint32_t recno, const RecordSet* hidden) {
  last_error_ = Status();
  if (hidden != nullptr && hidden->Contains(recno)) return 0;
  CdxTag* t = tag();
  if (!t) return CountFailed(TagGone());
  uint64_t n = 0, first = 0, last = 0;
  Status s = PlaceInScope(recno, &n, &first, &last);
  if (!s.ok()) return CountFailed(s);
  if (n == 0) return 0;
  // The record's own key is not hidden: count the visible keys from the start of the scope (in
  // navigation order) to it.
  uint64_t from = 0, to = 0;
  s = descending_ ? CountUpTo(t, hidden, n - 1, &from) : CountUpTo(t, hidden, first - 1, &from);
  if (s.ok()) s = CountUpTo(t, hidden, descending_ ? last : n, &to);
  if (!s.ok()) return CountFailed(s);
  return static_cast<uint32_t>(to - from);
}

std::optional<uint32_t> CdxOrder::RecordAtKeyNo(uint32_t n, const RecordSet* hidden) {
  last_error_ = Status();
  CdxTag* t = tag();
  if (!t) return CountFailed(TagGone());
  uint64_t before = 0, upto = 0;
  Status s = VisibleAroundScope(t, hidden, &before, &upto);
  if (!s.ok()) return CountFailed(s);
  if (n == 0 || n > upto - before) return 0;
  // The wanted key among the visible ones of the whole tag, in ascending order.
  const uint64_t visible = descending_ ? upto - n + 1 : before + n;
  uint64_t k = visible;
  if (hidden != nullptr) s = t->KeyNoOfVisible(*hidden, visible, &k);
  if (!cursor_) cursor_ = std::make_unique<CdxCursor>(t);
  if (s.ok()) s = cursor_->GoToKeyNo(k);
  if (s.ok() && !cursor_->valid()) s = t->CorruptAt(t->root(), "key " + std::to_string(k) + " is missing");
  if (!s.ok()) return CountFailed(s);
  return cursor_->recno();
}

uint32_t CdxOrder::KeyNo(uint32_t recno) {
  last_error_ = Status();
  uint64_t n = 0, first = 0, last = 0;
  if (Status s = PlaceInScope(recno, &n, &first, &last); !s.ok()) return CountFailed(s);
  if (n == 0) return 0;
  return static_cast<uint32_t>(descending_ ? last - n + 1 : n - first + 1);
}

Status CdxOrder::WillWrite() {
  // [I6] Cheap after the first call: the file remembers that its mark is set.
  return bag_->cdx ? bag_->cdx->MarkChanging() : Status::Ok();
}

void CdxOrder::TableCloseFailed() {
  if (bag_->cdx) bag_->cdx->LeaveMarkSet();
}

bool CdxOrder::KeepsChangeMark() const { return bag_->cdx && bag_->cdx->changing(); }

Status CdxOrder::KeyWillChange(uint32_t recno) {
  auto k = CurrentKey();
  if (!k.ok()) return k.status();
  for (auto& p : pending_) {
    if (p.first == recno) {
      p.second = k.value();
      return Status::Ok();
    }
  }
  pending_.emplace_back(recno, k.value());
  return Status::Ok();
}

Status CdxOrder::KeyChanged(uint32_t recno) {
  std::optional<std::string> old;
  bool known = false;
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    if (it->first == recno) {
      old = std::move(it->second);
      known = true;
      pending_.erase(it);
      break;
    }
  }
  auto k = CurrentKey();
  if (!k.ok()) return k.status();
  const std::optional<std::string>& now = k.value();
  if (known && old == now) return Status::Ok();
  CdxTag* t = tag();
  if (!t) return TagGone();
  CdxFile& f = t->file();
  XB_DB_RETURN_IF_ERROR(f.BeginWrite());
  Status s;
  bool removed = false;
  if (old) s = t->Remove(*old, recno, &removed);
  if (s.ok() && now) s = t->Insert(*now, recno);
  // [I4] The record held its key for the whole UNIQUE tag: the next record with that key takes
  // its place.
  if (s.ok() && unique_ && removed) s = RefillUnique(*old, recno);
  Status e = f.EndWrite();
  return s.ok() ? e : s;
}

Status CdxOrder::RefillUnique(const std::string& key, uint32_t except) {
  const WorkArea::Position saved = area_->Save();
  Status s;
  const uint32_t n = area_->RecCount();
  for (uint32_t r = 1; r <= n && s.ok(); ++r) {
    if (r == except) continue;
    area_->GoTo(r);
    auto k = CurrentKey();
    if (!k.ok()) {
      s = k.status();
    } else if (k.value() && *k.value() == key) {
      s = tag()->Insert(key, r);
      break;
    }
  }
  area_->Restore(saved);
  return s;
}

Status CdxOrder::RecordAppended(uint32_t recno) {
  auto k = CurrentKey();
  if (!k.ok()) return k.status();
  if (!k.value()) return Status::Ok();
  CdxTag* t = tag();
  if (!t) return TagGone();
  return t->Insert(*k.value(), recno);
}

Status CdxOrder::Rebuild() {
  // The whole bag is rebuilt once, by the first of its orders in the area.
  for (int i = 1; i <= area_->OrderCount(); ++i) {
    auto* o = dynamic_cast<CdxOrder*>(area_->OrderAt(i));
    if (o && o->bag() == bag_) {
      if (o != this) return Status::Ok();
      break;
    }
  }
  std::vector<TagPlan> plans;
  XB_DB_RETURN_IF_ERROR(PlansOf(*area_, *bag_, true, &plans));
  pending_.clear();
  return RewriteBag(*area_, *bag_, plans);
}

bool CdxOrder::SetScope(bool top, const Value& value) {
  std::optional<std::string>& slot = top ? top_ : bottom_;
  Value& kept = top ? top_value_ : bottom_value_;
  if (value.IsNil()) {
    slot.reset();
    kept = Value();
    return true;
  }
  auto k = EncodeSearchKey(value, shape_);
  if (!k) return false;
  slot = std::move(*k);
  kept = value;
  return true;
}

Value CdxOrder::Scope(bool top) const { return top ? top_value_ : bottom_value_; }

}  // namespace xb::db
