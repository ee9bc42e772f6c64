// Value: the one dynamic type of the runtime. It holds what an xBase variable, field or
// expression result holds: nil, logical, number, text (or memo), date, array, code block, object.
//
// Numbers are doubles that carry the display width and decimals xBase keeps with them: a field
// N(10,2) yields numbers that STR() shows in 10 characters with 2 decimals; a literal 1.50 keeps its
// 2 decimals; a quotient gets SET DECIMALS. Texts are Windows-1252 bytes (see text.h). Arrays,
// code blocks and objects are shared references, as in xBase: copying the Value copies the
// reference, ACLONE() copies the array. A text is a value, but a long one (kSharedTextLength
// bytes or more: a memo, a text built by an expression) keeps its bytes in one buffer that its
// copies share, so that filling an array with it costs one reference per element; appending to
// a shared text copies it first.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace xb {

class Value;
class CodeBlock;
class Object;

// A calendar date as a Julian day number; 0 is the empty date, which sorts before every date.
class Date {
 public:
  constexpr Date() = default;
  static constexpr Date FromJulian(int32_t jd) { return Date(jd < 0 ? 0 : jd); }
  // The date of that day, or the empty date when it does not exist (31-02, month 13, year 0).
  static Date FromYmd(int year, int month, int day);

  constexpr bool empty() const { return jd_ == 0; }
  constexpr int32_t julian() const { return jd_; }
  // Year, month and day; all 0 for the empty date.
  void ToYmd(int& year, int& month, int& day) const;
  // 1 = Sunday ... 7 = Saturday, as DOW(); 0 for the empty date.
  int DayOfWeek() const;

  friend constexpr auto operator<=>(Date a, Date b) = default;

 private:
  constexpr explicit Date(int32_t jd) : jd_(jd) {}
  int32_t jd_ = 0;
};

// A number as xBase keeps it. `width` is the display width of the integer part (the digits before
// the point, sign included) and `decimals` the digits after it; STR() with no width prints
// width + (decimals ? decimals + 1 : 0) characters.
struct Number {
  double value = 0;
  int16_t width = 10;
  int16_t decimals = 0;
};

class Array {
 public:
  Array() = default;
  explicit Array(std::vector<Value> items);
  std::vector<Value> items;
};

using ArrayRef = std::shared_ptr<Array>;
using BlockRef = std::shared_ptr<CodeBlock>;
using ObjectRef = std::shared_ptr<Object>;

enum class Type : uint8_t { kNil, kLogical, kNumber, kText, kDate, kArray, kBlock, kObject };

// Texts of at least this many bytes share their bytes between copies; shorter ones (every
// character field's value among them) are copied, which costs less than sharing would.
inline constexpr std::size_t kSharedTextLength = 256;

class Value {
 public:
  Value() = default;  // nil

  static Value Logical(bool b) { return Value(b); }
  // A number with the width and decimals xBase would give a literal of that value: width 10 (20
  // beyond ten digits), as many decimals as its shortest decimal form has (1.5 has one, 2 none).
  static Value Num(double v);
  static Value Num(double v, int width, int decimals);
  static Value Int(int64_t v);
  static Value Text(std::string s) { return Value(std::move(s), false); }
  // The text is copied once, straight into the value (a field read makes one per text field).
  static Value Text(std::string_view s) { return Value(s, false); }
  static Value Text(const char* s) { return Text(std::string_view(s)); }
  static Value Memo(std::string s) { return Value(std::move(s), true); }
  static Value FromDate(Date d) { return Value(d); }
  static Value FromArray(ArrayRef a) { return Value(std::move(a)); }
  static Value NewArray(std::vector<Value> items = {});
  static Value FromBlock(BlockRef b) { return Value(std::move(b)); }
  static Value FromObject(ObjectRef o) { return Value(std::move(o)); }

  Type type() const { return kTypeOfAlternative[data_.index()]; }
  bool IsNil() const { return type() == Type::kNil; }
  bool IsLogical() const { return type() == Type::kLogical; }
  bool IsNumber() const { return type() == Type::kNumber; }
  bool IsText() const { return type() == Type::kText; }
  bool IsMemo() const {
    if (const TextData* t = std::get_if<TextData>(&data_)) return t->memo;
    if (const SharedText* t = std::get_if<SharedText>(&data_)) return t->memo;
    return false;
  }
  bool IsDate() const { return type() == Type::kDate; }
  bool IsArray() const { return type() == Type::kArray; }
  bool IsBlock() const { return type() == Type::kBlock; }
  bool IsObject() const { return type() == Type::kObject; }

  // VALTYPE(): "U", "L", "N", "C", "M", "D", "A", "B", "O".
  char TypeLetter() const;

  // Accessors. REQUIRES: the value has that type (checked by assertion).
  bool logical() const { return std::get<bool>(data_); }
  const Number& number() const { return std::get<Number>(data_); }
  double num() const { return std::get<Number>(data_).value; }
  const std::string& text() const {
    if (const TextData* t = std::get_if<TextData>(&data_)) return t->s;
    // A value moved from reads as the empty text, as a moved std::string does.
    const std::shared_ptr<std::string>& shared = std::get<SharedText>(data_).s;
    return shared != nullptr ? *shared : EmptyText();
  }
  // Appends `more` to this text in place; the values that shared its bytes keep the old text.
  // `more` may be this very text. REQUIRES: the value is a text.
  void AppendText(std::string_view more);
  Date date() const { return std::get<Date>(data_); }
  const ArrayRef& array() const { return std::get<ArrayRef>(data_); }
  const BlockRef& block() const { return std::get<BlockRef>(data_); }
  const ObjectRef& object() const { return std::get<ObjectRef>(data_); }

  // Lenient readers for function arguments: the value when it has that type, else the fallback.
  bool AsLogical(bool fallback = false) const { return IsLogical() ? logical() : fallback; }
  double AsNumber(double fallback = 0) const { return IsNumber() ? num() : fallback; }
  std::string_view AsText(std::string_view fallback = {}) const {
    return IsText() ? std::string_view(text()) : fallback;
  }

 private:
  // A text shorter than kSharedTextLength, held in the value.
  struct TextData {
    std::string s;
    bool memo = false;
  };
  // A longer one, whose bytes the value's copies share.
  struct SharedText {
    std::shared_ptr<std::string> s;
    bool memo = false;
  };
  static const std::string& EmptyText();
  using Data = std::variant<std::monostate, bool, Number, TextData, Date, ArrayRef, BlockRef,
                            ObjectRef, SharedText>;
  static constexpr Type kTypeOfAlternative[] = {
      Type::kNil,   Type::kLogical, Type::kNumber, Type::kText, Type::kDate,
      Type::kArray, Type::kBlock,   Type::kObject, Type::kText};

  // A short text is built in place (a field read makes one per text field); a long one goes
  // out of line.
  Value(std::string_view s, bool memo) : data_(std::in_place_type<TextData>) {
    if (s.size() >= kSharedTextLength) {
      ShareText(std::string(s), memo);
      return;
    }
    TextData& t = *std::get_if<TextData>(&data_);
    t.s.assign(s.data(), s.size());
    t.memo = memo;
  }
  Value(std::string&& s, bool memo) : data_(std::in_place_type<TextData>) {
    if (s.size() >= kSharedTextLength) {
      ShareText(std::move(s), memo);
      return;
    }
    TextData& t = *std::get_if<TextData>(&data_);
    t.s = std::move(s);
    t.memo = memo;
  }
  void ShareText(std::string&& s, bool memo);
  explicit Value(bool b) : data_(b) {}
  explicit Value(Number n) : data_(n) {}
  explicit Value(Date d) : data_(d) {}
  explicit Value(ArrayRef a) : data_(std::move(a)) {}
  explicit Value(BlockRef b) : data_(std::move(b)) {}
  explicit Value(ObjectRef o) : data_(std::move(o)) {}

  Data data_;
};

// A code block: {| params | expr, expr, ... } compiled from text, or one written in C++.
class CodeBlock {
 public:
  virtual ~CodeBlock() = default;
  // Evaluates the block with these arguments; the result is its last expression's value.
  virtual Value Eval(std::vector<Value> args) = 0;
  // The block's source text when it was compiled from text, else empty.
  virtual std::string_view Source() const { return {}; }
};

}  // namespace xb
