/*
 * Converts between a record's raw field bytes and Values, type by type, and validates field
 * widths. Reads go through GetValue, which sends non-null memo fields to ReadMemoValue and the
 * rest to DecodeValue; PlainValue skips memos. Writes go through SetValue, which bundles the
 * field, value and record into a FieldWrite and dispatches on the type letter to one Put* handler;
 * the field's null bit is set for a blank value and cleared after a successful write. ConvertValue
 * adapts a value to what a field's type takes before it is written. CheckDescriptor validates
 * widths when a table is loaded, and SizeField sizes new fields when one is created.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/db/dbf_internal.h"
#include "platform/db/dbf_table.h"
#include "platform/db/fpt_file.h"
#include "platform/os/coding.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "platform/os/debug_check.h"

// Field values: reading and writing each field type in a record buffer, and converting values
// between fields (the table of types is in the folder's README).

namespace xb::db {

using namespace dbf_internal;

// Public entry to the same parser that N/F fields use.
double FieldNumber(std::string_view bytes) { return ParseNumber(bytes); }

// " -12.50" skips the blank, takes the sign and gives 12 + 50/100, returning -12.5. A comma also
// works as the point, so "1,5" gives 1.5. "abc", "-" or "." give 0.
double dbf_internal::ParseNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  // The first 15 digits in an integer: every value of v * 10 + digit below 10^15 is exact in a
  // double too, so the sum is the same as when it is added up in doubles all the way.
  const size_t first = i;
  uint64_t whole = 0;
  // Digits past the fifteenth go on in the double loop below.
  while (i < s.size() && i - first < 15 && s[i] >= '0' && s[i] <= '9') {
    whole = whole * 10 + static_cast<uint64_t>(s[i] - '0');
    ++i;
  }
  double v = static_cast<double>(whole);
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i] - '0');
    ++i;
  }
  // any records whether at least one digit was seen, before or after the point.
  bool any = i > first;
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    double scale = 1;
    int64_t frac = 0;
    // After 18 fraction digits the loop stops, and later digits are ignored.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && scale < 1e18) {
      frac = frac * 10 + (s[i] - '0');
      scale *= 10;
      ++i;
      any = true;
    }
    v += static_cast<double>(frac) / scale;
  }
  if (!any) return 0;
  return neg ? -v : v;
}

namespace {

// A T field's bytes (Julian day, milliseconds) as the text YYYYMMDDhhmmss; empty when blank.
Value DateTimeText(std::string_view bytes) {
  // The day number is signed, and zero or negative means a blank value.
  const int32_t jd = static_cast<int32_t>(os::DecodeFixed32(bytes.data()));
  const uint32_t ms = os::DecodeFixed32(bytes.data() + 4);
  if (jd <= 0) return Value::Text(std::string());
  int y, m, d;
  Date::FromJulian(jd).ToYmd(y, m, d);
  // Milliseconds are capped at the last second of the day. 45296000 ms is 45296 s, which prints as
  // 12:34:56.
  const uint32_t secs = std::min<uint32_t>(ms / 1000, 86399);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02u%02u%02u", y, m, d, secs / 3600, secs / 60 % 60,
                secs % 60);
  return Value::Text(std::string(buf));
}

// One field of a record buffer that SetValue writes. Each Put* handler below writes one kind of
// field, or fails leaving the buffer as it was [T9].
struct FieldWrite {
  // The field's descriptor, used for its type, width, name and bit numbers.
  const FieldDesc& f;
  const Value& value;
  std::string& record;
  char* bytes;  // the field's bytes inside `record`
  // Negative when the table has no null-flag bytes, in which case SetBit does nothing.
  int null_flags_offset;
  const std::string& path;

  bool blank() const { return value.IsNil(); }
  void SetBit(int b, bool on) const {
    if (b < 0 || null_flags_offset < 0) return;
    // Bit b lives in byte b / 8 of the flags, at bit b % 8. For b = 10 that is the second flag
    // byte, mask 0x04.
    auto& c = reinterpret_cast<unsigned char&>(record[null_flags_offset + b / 8]);
    c = on ? (c | (1u << (b % 8))) : (c & ~(1u << (b % 8)));
  }
  Status TypeError() const {
    return Status::Make(StatusCode::kDataType, path,
                        "a value of type " + std::string(1, value.TypeLetter()) +
                            " does not go in field " + f.name + " of type " + std::string(1, f.type));
  }
  Status WidthError(const std::string& shape = {}) const {
    return Status::Make(StatusCode::kDataWidth, path, "the value does not fit field " + f.name + shape);
  }
};

// Texts longer than the width are cut. C fields, and V/Q fields without a varlen bit, are padded
// with blanks. Other V/Q fields are padded with zero bytes, and a value shorter than the width
// stores its length in the last byte and sets the varlen bit. In a V(10), "abc" ends with byte 3,
// and DecodeValue reads back exactly three bytes. A full-width value clears the bit.
Status PutText(const FieldWrite& w) {
  const FieldDesc& f = w.f;
  if (!w.blank() && !w.value.IsText()) return w.TypeError();
  std::string_view s = w.blank() ? std::string_view() : std::string_view(w.value.text());
  s = s.substr(0, f.width);
  std::memcpy(w.bytes, s.data(), s.size());
  if (f.type == 'C' || f.varlen_bit < 0) {
    std::memset(w.bytes + s.size(), ' ', f.width - s.size());
  } else {
    std::memset(w.bytes + s.size(), '\0', f.width - s.size());
    const bool short_value = s.size() < f.width;
    if (short_value) w.bytes[f.width - 1] = static_cast<char>(s.size());
    w.SetBit(f.varlen_bit, short_value);
  }
  return Status::Ok();
}

// A blank value fills the field with blanks. Otherwise WriteStr lays out the number in width and
// decimals.
Status PutNumber(const FieldWrite& w) {
  const FieldDesc& f = w.f;
  if (!w.blank() && !w.value.IsNumber()) return w.TypeError();
  if (w.blank()) {
    std::memset(w.bytes, ' ', f.width);
    return Status::Ok();
  }
  if (!WriteStr(w.value.num(), f.width, f.decimals, w.bytes)) {  // [T9]: nothing written
    return w.WidthError(" N(" + std::to_string(f.width) + "," + std::to_string(f.decimals) + ")");
  }
  return Status::Ok();
}

Status PutDate(const FieldWrite& w) {
  if (!w.blank() && !w.value.IsDate()) return w.TypeError();
  // Both a nil value and an empty date are stored as eight blanks.
  if (w.blank() || w.value.date().empty()) {
    std::memset(w.bytes, ' ', 8);
    return Status::Ok();
  }
  int y, m, d;
  w.value.date().ToYmd(y, m, d);
  // Years 0..9999 are written as four digits followed by month and day, each two digits.
  if (y >= 0 && y <= 9999) {
    const int digits[8] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
    for (int i = 0; i < 8; ++i) w.bytes[i] = static_cast<char>('0' + digits[i]);
    return Status::Ok();
  }
  char buf[16];  // a day beyond the calendar's years, as printf spells it
  // Only the first 8 characters of the formatted text are stored.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  std::memcpy(w.bytes, buf, 8);
  return Status::Ok();
}

Status PutLogical(const FieldWrite& w) {
  if (!w.blank() && !w.value.IsLogical()) return w.TypeError();
  // A blank value is stored as a blank byte, which DecodeValue reads back as false.
  w.bytes[0] = w.blank() ? ' ' : (w.value.logical() ? 'T' : 'F');
  return Status::Ok();
}

// The memo is written at once (in place when it fits its blocks, else appended); the record gets
// the new block number.
Status PutMemo(const FieldWrite& w, FptFile* memo) {
  const FieldDesc& f = w.f;
  if (!w.blank() && !w.value.IsText()) return w.TypeError();
  if (memo == nullptr) return Status::Corrupt(w.path, "memo field " + f.name + " without a memo file");
  // The current pointer is read in the field's own form, 4 binary bytes or 10 characters, so Write
  // can reuse that block. A negative parse counts as block 0.
  const uint32_t old_block =
      f.width == 4 ? os::DecodeFixed32(w.bytes)
                   : static_cast<uint32_t>(std::max(0.0, ParseNumber(std::string_view(w.bytes, 10))));
  std::string_view s = w.blank() ? std::string_view() : std::string_view(w.value.text());
  // M maps to a text memo and G to an object; P and W map to a picture.
  const MemoType type = f.type == 'M' ? MemoType::kText : f.type == 'G' ? MemoType::kObject : MemoType::kPicture;
  auto block = memo->Write(s, old_block, type);
  if (!block.ok()) return block.status();
  if (f.width == 4) {
    os::EncodeFixed32(w.bytes, *block);
  } else if (*block == 0) {
    std::memset(w.bytes, ' ', 10);
  } else {
    char buf[16];
    // A nonzero block is right-aligned in 10 characters, so block 42 is stored as eight blanks
    // then "42". Block 0 is stored as ten blanks.
    std::snprintf(buf, sizeof buf, "%10u", *block);
    std::memcpy(w.bytes, buf, 10);
  }
  return Status::Ok();
}

Status PutInteger(const FieldWrite& w) {
  if (!w.blank() && !w.value.IsNumber()) return w.TypeError();
  // The number is rounded to the nearest integer, and a blank value stores 0. The range excludes
  // -2147483648, and NaN fails the check because both comparisons are false.
  const double v = w.blank() ? 0 : std::round(w.value.num());
  if (!(v >= -2147483647.0 && v <= 2147483647.0)) return w.WidthError();
  os::EncodeFixed32(w.bytes, static_cast<uint32_t>(static_cast<int32_t>(v)));
  return Status::Ok();
}

Status PutDouble(const FieldWrite& w) {
  if (!w.blank() && !w.value.IsNumber()) return w.TypeError();
  const double v = w.blank() ? 0 : w.value.num();
  // The double's own 8 bytes are copied as they are in memory.
  std::memcpy(w.bytes, &v, 8);
  return Status::Ok();
}

Status PutCurrency(const FieldWrite& w) {
  if (!w.blank() && !w.value.IsNumber()) return w.TypeError();
  // The value is scaled to ten-thousandths: 12.34567 becomes 123456.7, rounds to 123457 and reads
  // back as 12.3457. The 9.2e18 bound keeps the result inside int64, and NaN fails it.
  const double v = w.blank() ? 0 : std::round(w.value.num() * 10000.0);
  if (!(std::fabs(v) < 9.2e18)) return w.WidthError();
  os::EncodeFixed64(w.bytes, static_cast<uint64_t>(static_cast<int64_t>(v)));
  return Status::Ok();
}

// A date, or a text YYYYMMDDhhmmss (empty = blank).
Status PutDateTime(const FieldWrite& w) {
  if (w.blank()) {
    std::memset(w.bytes, 0, 8);
    return Status::Ok();
  }
  // A date is stored as its day number with midnight as the time.
  if (w.value.IsDate()) {
    os::EncodeFixed32(w.bytes, static_cast<uint32_t>(w.value.date().julian()));
    os::EncodeFixed32(w.bytes + 4, 0);
    return Status::Ok();
  }
  if (!w.value.IsText()) return w.TypeError();
  const std::string& s = w.value.text();
  if (s.empty()) {
    std::memset(w.bytes, 0, 8);
    return Status::Ok();
  }
  // The text must start with 14 digits in groups 4,2,2,2,2,2, and anything after them is ignored.
  // A non-digit or short text is a type error.
  int n[6] = {0, 0, 0, 0, 0, 0};
  const int lens[6] = {4, 2, 2, 2, 2, 2};
  size_t p = 0;
  for (int k = 0; k < 6; ++k) {
    for (int j = 0; j < lens[k]; ++j, ++p) {
      if (p >= s.size() || s[p] < '0' || s[p] > '9') return w.TypeError();
      n[k] = n[k] * 10 + (s[p] - '0');
    }
  }
  const Date d = Date::FromYmd(n[0], n[1], n[2]);
  // An empty Date from FromYmd is treated as an impossible day, so a bad month or day is refused
  // like a bad hour, minute or second.
  if (d.empty() || n[3] > 23 || n[4] > 59 || n[5] > 59) return w.TypeError();
  os::EncodeFixed32(w.bytes, static_cast<uint32_t>(d.julian()));
  os::EncodeFixed32(w.bytes + 4, static_cast<uint32_t>((n[3] * 3600 + n[4] * 60 + n[5]) * 1000));
  return Status::Ok();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values

Result<Value> DbfTable::GetValue(int index, std::string_view record) {
  XB_DCHECK(index >= 0 && index < FieldCount() && record.size() == record_length_);
  const FieldDesc& f = fields_[index];
  // A null memo field skips the memo file and comes back nil from DecodeValue.
  if (f.IsMemo() && !IsNull(f, record)) return ReadMemoValue(f, record.substr(f.offset, f.width));
  return DecodeValue(f, record);
}

// Memo fields come back nil here because the memo file is never read.
Value DbfTable::PlainValue(int index, std::string_view record) const {
  XB_DCHECK(index >= 0 && index < FieldCount() && record.size() == record_length_);
  return DecodeValue(fields_[index], record);
}

// A field without a null bit, or a table without flag bytes, is never null.
bool DbfTable::IsNull(const FieldDesc& f, std::string_view record) const {
  if (f.null_bit < 0 || null_flags_offset_ < 0) return false;
  return (static_cast<unsigned char>(record[null_flags_offset_ + f.null_bit / 8]) >>
          (f.null_bit % 8)) & 1;
}

// The hot path of a scan: no memo, no failure, no Result.
Value DbfTable::DecodeValue(const FieldDesc& f, std::string_view record) const {
  auto bit_set = [&](int b) -> bool {
    if (b < 0 || null_flags_offset_ < 0) return false;
    return (static_cast<unsigned char>(record[null_flags_offset_ + b / 8]) >> (b % 8)) & 1;
  };
  if (bit_set(f.null_bit)) return Value();
  std::string_view bytes = record.substr(f.offset, f.width);
  switch (f.type) {
    case 'C':
      return Value::Text(bytes);
    case 'V':
    case 'Q': {
      // The length in the last byte is capped at width - 1, so a damaged length cannot read past
      // the field.
      if (bit_set(f.varlen_bit)) {
        size_t len = static_cast<unsigned char>(bytes.back());
        return Value::Text(bytes.substr(0, std::min<size_t>(len, bytes.size() - 1)));
      }
      return Value::Text(bytes);
    }
    case 'N':
    case 'F':
      // The number carries its display shape: N(10,2) gives integer width 7 and 2 decimals.
      return Value::Num(ParseNumber(bytes), IntegerWidth(f.width, f.decimals), f.decimals);
    case 'D':
      return Value::FromDate(DateFromKey(bytes));
    case 'L': {
      char c = bytes[0];
      // Only T, t, Y and y read as true, so a blank or '?' is false.
      return Value::Logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    case 'M':
    case 'G':
    case 'P':
    case 'W':
      return Value();  // read by ReadMemoValue
    case 'I':
      return Value::Num(static_cast<int32_t>(os::DecodeFixed32(bytes.data())), 10, 0);
    case 'B': {
      double d;
      std::memcpy(&d, bytes.data(), 8);
      // NaN and infinities in a B field read as 0.
      if (!std::isfinite(d)) d = 0;
      return Value::Num(d, 10, f.decimals);
    }
    case 'Y':
      // The stored integer counts ten-thousandths, so the value always has 4 decimals.
      return Value::Num(static_cast<double>(static_cast<int64_t>(os::DecodeFixed64(bytes.data()))) / 10000.0, 15, 4);
    case 'T':
      return DateTimeText(bytes);
    default:
      return Value();
  }
}

Result<Value> DbfTable::ReadMemoValue(const FieldDesc& f, std::string_view bytes) {
  uint32_t block = 0;
  if (f.width == 4) {
    block = os::DecodeFixed32(bytes.data());
  } else {
    size_t i = 0;
    while (i < bytes.size() && bytes[i] == ' ') ++i;
    // Ten blanks, or a zero byte as the first non-blank, mean no memo and leave block at 0.
    if (i < bytes.size() && bytes[i] != '\0') {
      uint64_t v = 0;
      for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(bytes[i] - '0');
      }
      // Digits are summed in 64 bits so that a pointer above 32 bits can be reported rather than
      // wrapped.
      if (v > 0xFFFFFFFFu) {
        return Status::Corrupt(path_, "field " + f.name + " holds a bad memo pointer",
                               f.offset);
      }
      block = static_cast<uint32_t>(v);
    }
  }
  // Block 0 gives an empty memo even when the table has no memo file.
  if (block == 0) return Value::Memo(std::string());
  if (!memo_) return Status::Corrupt(path_, "memo field " + f.name + " without a memo file");
  auto text = memo_->Read(block);
  if (!text.ok()) {
    const Status& st = text.status();
    // The memo file's own error is kept, with the field and table names added.
    return Status::Corrupt(st.file(), st.message() + " (field " + f.name + " of " + path_ + ")",
                           st.offset());
  }
  return Value::Memo(std::move(text).value());
}

Status DbfTable::SetValue(int index, const Value& value, std::string& record) {
  XB_DCHECK(index >= 0 && index < FieldCount() && record.size() == record_length_);
  const FieldDesc& f = fields_[index];
  const FieldWrite w{f, value, record, record.data() + f.offset, null_flags_offset_, path_};
  // A blank value in a nullable field only sets the null bit, and the field's bytes keep their old
  // contents.
  if (w.blank() && f.null_bit >= 0) {
    w.SetBit(f.null_bit, true);
    return Status::Ok();
  }
  Status s;
  switch (f.type) {
    case 'C':
    case 'V':
    case 'Q': s = PutText(w); break;
    case 'N':
    case 'F': s = PutNumber(w); break;
    case 'D': s = PutDate(w); break;
    case 'L': s = PutLogical(w); break;
    case 'M':
    case 'G':
    case 'P':
    case 'W': s = PutMemo(w, memo_.get()); break;
    case 'I': s = PutInteger(w); break;
    case 'B': s = PutDouble(w); break;
    case 'Y': s = PutCurrency(w); break;
    case 'T': s = PutDateTime(w); break;
    // A field of an unknown type takes no value.
    default: s = w.TypeError(); break;
  }
  // On failure the null bit is left as it was.
  if (!s.ok()) return s;
  w.SetBit(f.null_bit, false);
  return Status::Ok();
}

// Returns the value in the form the field's type takes, or a nil Value when there is no
// conversion.
Value DbfTable::ConvertValue(int index, const Value& value) const {
  const char t = fields_[index].type;
  const bool want_memo = fields_[index].IsMemo();
  const bool want_text = t == 'C' || t == 'V' || t == 'Q' || want_memo;
  const bool want_number = t == 'N' || t == 'F' || t == 'I' || t == 'B' || t == 'Y';
  auto text = [&](std::string s) {
    return want_memo ? Value::Memo(std::move(s)) : Value::Text(std::move(s));
  };
  if (value.IsText()) {
    // A text bound for a T field stays text, because PutDateTime parses the YYYYMMDDhhmmss form
    // itself.
    if (want_text || t == 'T') return t == 'T' ? Value::Text(value.text()) : text(value.text());
    if (want_number) return ValOf(value.text());
    if (t == 'D') {
      // As STOD: "YYYYMMDD"; anything else is the empty date.
      const std::string& s = value.text();
      int ymd[3] = {0, 0, 0};
      const int lens[3] = {4, 2, 2};
      size_t p = 0;
      for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < lens[k]; ++j, ++p) {
          if (p >= s.size() || s[p] < '0' || s[p] > '9') return Value::FromDate(Date());
          ymd[k] = ymd[k] * 10 + (s[p] - '0');
        }
      }
      return Value::FromDate(Date::FromYmd(ymd[0], ymd[1], ymd[2]));
    }
    if (t == 'L') {
      // Only the first non-blank character decides, so " yes" is true and an all-blank text is
      // false.
      size_t i = value.text().find_first_not_of(' ');
      char c = i == std::string::npos ? ' ' : value.text()[i];
      return Value::Logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
    }
    return Value();
  }
  if (value.IsNumber()) {
    if (want_number) return value;
    // Numbers become text through StrOf of the value's own number.
    if (want_text) return text(StrOf(value.number()));
    return Value();
  }
  if (value.IsDate()) {
    if (t == 'D' || t == 'T') return value;
    if (want_text) {
      // An empty date becomes eight blanks, and any other date becomes YYYYMMDD.
      if (value.date().empty()) return text(std::string(8, ' '));
      int y, m, d;
      value.date().ToYmd(y, m, d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
      return text(buf);
    }
    return Value();
  }
  if (value.IsLogical()) {
    if (t == 'L') return value;
    if (want_text) return text(value.logical() ? "T" : "F");
    return Value();
  }
  return Value();
}

// ---------------------------------------------------------------------------------------------
// Field types: what each type's descriptor allows (Load) and how a new field is sized (Create)

DescriptorCheck dbf_internal::CheckDescriptor(const FieldDesc& f) {
  switch (f.type) {
    case 'C': case 'V': case 'Q': case '0': return DescriptorCheck::kOk;
    // N(5,5) is refused because the decimals must be fewer than the width.
    case 'N': case 'F': return f.width <= 20 && f.decimals < f.width ? DescriptorCheck::kOk : DescriptorCheck::kBadWidth;
    case 'D': case 'B': case 'Y': case 'T': return f.width == 8 ? DescriptorCheck::kOk : DescriptorCheck::kBadWidth;
    case 'L': return f.width == 1 ? DescriptorCheck::kOk : DescriptorCheck::kBadWidth;
    case 'M': case 'G': case 'P': return f.width == 10 || f.width == 4 ? DescriptorCheck::kOk : DescriptorCheck::kBadWidth;
    case 'W': case 'I': return f.width == 4 ? DescriptorCheck::kOk : DescriptorCheck::kBadWidth;
    default: return DescriptorCheck::kUnknownType;
  }
}

namespace {

// A character field's width is one byte of its descriptor: up to 255 (the framework's access
// strings are that wide); Visual FoxPro stops at 254.
Status SizeCharacter(const FieldSpec& s, bool vfp, FieldDesc* f) {
  // A Visual FoxPro table allows 254, while other tables allow 255.
  const int most = vfp ? 254 : 255;
  if (s.width < 1 || s.width > most) {
    return Status::Make(StatusCode::kInvalid, "", vfp ? "width must be 1..254" : "width must be 1..255");
  }
  f->width = static_cast<uint8_t>(s.width);
  return Status::Ok();
}

Status SizeNumeric(const FieldSpec& s, FieldDesc* f) {
  if (s.width < 1 || s.width > 20) return Status::Make(StatusCode::kInvalid, "", "width must be 1..20");
  // Nonzero decimals must leave at least two bytes of the width: N(5,3) is accepted and N(5,4) is
  // refused.
  if (s.decimals < 0 || (s.decimals > 0 && s.decimals > s.width - 2)) {
    return Status::Make(StatusCode::kInvalid, "", "bad decimals");
  }
  f->width = static_cast<uint8_t>(s.width);
  f->decimals = static_cast<uint8_t>(s.decimals);
  return Status::Ok();
}

// I, B, Y, T: Visual FoxPro's binary fields.
Status SizeBinary(const FieldSpec& s, bool vfp, FieldDesc* f) {
  if (!vfp) {
    return Status::Make(StatusCode::kInvalid, "", std::string("type ") + f->type + " needs a Visual FoxPro table");
  }
  f->width = f->type == 'I' ? 4 : 8;
  if (f->type == 'B') f->decimals = static_cast<uint8_t>(std::clamp(s.decimals, 0, 18));
  if (f->type == 'Y') f->decimals = 4;
  return Status::Ok();
}

}  // namespace

Status dbf_internal::SizeField(const std::string& path, const FieldSpec& spec, bool vfp, FieldDesc* f, bool* memo) {
  *memo = false;
  // Decimals start at 0 so that only N/F, B and Y set them.
  f->decimals = 0;
  Status s;
  switch (f->type) {
    case 'C': s = SizeCharacter(spec, vfp, f); break;
    case 'N':
    case 'F': s = SizeNumeric(spec, f); break;
    case 'D': f->width = 8; break;
    case 'L': f->width = 1; break;
    case 'M':
    case 'G':
      // Memo pointers are 4 binary bytes in Visual FoxPro and 10 characters otherwise.
      f->width = vfp ? 4 : 10;
      *memo = true;
      break;
    case 'I':
    case 'B':
    case 'Y':
    case 'T': s = SizeBinary(spec, vfp, f); break;
    // Any letter not listed here is refused for a new field.
    default: s = Status::Make(StatusCode::kInvalid, "", "unknown type " + std::string(1, spec.type)); break;
  }
  if (s.ok()) return s;
  // The helper's message, which has no path, gets the table path and field name added here.
  return Status::Make(StatusCode::kInvalid, path, "field " + f->name + ": " + s.message());
}

}  // namespace xb::db
