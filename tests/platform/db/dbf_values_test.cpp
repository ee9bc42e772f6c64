// Values in and out of fields: every field type round-trips in the table versions that have it,
// numbers keep the field's width and decimals, and a value that does not fit is refused without
// touching the record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/coding.h"
#include "platform/db/dbf_table.h"
#include "platform/db/fpt_file.h"
#include "platform/xbase/text.h"
#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

// A single round-trip case: the value written into a one-record table holding `field` plus a guard
// field, and the value expected on reading it back.
struct RoundTrip {
  const char* name;
  FieldSpec field;
  Value value;
  Value expected;  // nil: same as value
};

// Values are equal only when their types match and so does the payload. Numbers compare by num()
// alone, ignoring width and decimals. Texts must also agree on IsMemo, so Text("plain") differs
// from Memo("plain"). A type outside the five listed never compares equal, even to itself.
bool SameValue(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Type::kNil: return true;
    case Type::kLogical: return a.logical() == b.logical();
    case Type::kNumber: return a.num() == b.num();
    case Type::kText: return a.text() == b.text() && a.IsMemo() == b.IsMemo();
    case Type::kDate: return a.date() == b.date();
    default: return false;
  }
}

// These cases run in all three versions. Text is padded or cut to the field's width: Ana in C(10)
// comes back with seven blanks. 2.675 with two decimals comes back as 2.68. Nil reads back as the
// field's blank value: 0, the empty date or false. For M_exact_block, each memo takes 8 bytes
// beyond its text (in the in-place test, 120 bytes fit two 64-byte blocks and 121 do not), so 56
// bytes fill one 64-byte block exactly.
std::vector<RoundTrip> CommonCases() {
  return {
      {"C_padded", {"NAME", 'C', 10}, Value::Text("Ana"), Value::Text("Ana       ")},
      {"C_cut_to_width", {"NAME", 'C', 4}, Value::Text("Atención"), Value::Text("Aten")},
      {"C_cp1252", {"NAME", 'C', 5}, Value::Text("\xD1\xE9\x81xy"), {}},
      {"N_int", {"QTY", 'N', 6}, Value::Num(-48, 6, 0), {}},
      {"N_decimals", {"AMT", 'N', 12, 2}, Value::Num(160788.68, 9, 2), {}},
      {"N_rounds_half_away", {"AMT", 'N', 8, 2}, Value::Num(2.675, 5, 2), Value::Num(2.68, 5, 2)},
      {"N_blank_reads_zero", {"AMT", 'N', 8, 2}, Value(), Value::Num(0, 5, 2)},
      {"F_float", {"RATE", 'F', 10, 4}, Value::Num(-3.1416, 5, 4), {}},
      {"D_date", {"DDATE", 'D'}, Value::FromDate(Date::FromYmd(2024, 2, 29)), {}},
      {"D_empty", {"DDATE", 'D'}, Value::FromDate(Date()), {}},
      {"D_nil_is_empty", {"DDATE", 'D'}, Value(), Value::FromDate(Date())},
      {"L_true", {"OK", 'L'}, Value::Logical(true), {}},
      {"L_false", {"OK", 'L'}, Value::Logical(false), {}},
      {"L_blank_is_false", {"OK", 'L'}, Value(), Value::Logical(false)},
      {"M_text", {"NOTES", 'M'}, Value::Memo("line 1\r\nline 2\t|\\ \xF1"), {}},
      {"M_empty", {"NOTES", 'M'}, Value::Memo(""), {}},
      {"M_exact_block", {"NOTES", 'M'}, Value::Memo(std::string(56, 'x')), {}},
      {"M_big", {"NOTES", 'M'}, Value::Memo(std::string(100000, 'q')), {}},
      {"M_from_text", {"NOTES", 'M'}, Value::Text("plain"), Value::Memo("plain")},
  };
}

// These types and NULL handling run in kVfp alone. A fifth FieldSpec member set to true makes the
// field nullable. Nil then reads back as nil rather than blank, and a written value such as abc
// reads back as itself.
std::vector<RoundTrip> VfpCases() {
  return {
      {"I_int", {"N", 'I'}, Value::Num(-2147483647, 10, 0), {}},
      {"B_double", {"D", 'B', 8, 3}, Value::Num(1234.5678, 10, 3), {}},
      {"Y_currency", {"Y", 'Y'}, Value::Num(-12345.6789, 10, 4), {}},
      {"T_datetime", {"T", 'T'}, Value::Text("20240229134530"), {}},
      {"T_blank", {"T", 'T'}, Value(), Value::Text("")},
      {"NULL_char", {"C", 'C', 5, 0, true}, Value(), Value()},
      {"NULL_number", {"N", 'N', 5, 0, true}, Value(), Value()},
      {"NULL_cleared", {"C", 'C', 3, 0, true}, Value::Text("abc"), {}},
  };
}

// Writes one record, closes the table and reads record 1 from a fresh open, so what is compared is
// what reached the files. A failed ASSERT returns from this helper only, and the next case still
// runs.
void CheckRoundTrip(const RoundTrip& c, TableVersion version) {
  SCOPED_TRACE(c.name);
  ScratchDir dir;
  const std::string path = dir.File("t.dbf");
  // A second field after the one under test catches writes past the field's width.
  std::vector<FieldSpec> fields{c.field, {"GUARD", 'C', 3}};
  {
    auto t = DbfTable::Create(path, fields, {.version = version});
    ASSERT_TRUE(t.ok()) << t.status().ToString();
    std::string rec = (*t)->BlankRecord();
    // GUARD is filled before the tested field is written, so any byte written past the field's
    // width would change GGG, which is checked at the end.
    ASSERT_TRUE((*t)->SetValue(1, Value::Text("GGG"), rec).ok());
    Status st = (*t)->SetValue(0, c.value, rec);
    ASSERT_TRUE(st.ok()) << st.ToString();
    ASSERT_TRUE((*t)->AppendRecord(rec).ok());
    ASSERT_TRUE((*t)->Close().ok());
  }
  auto t = OpenOrDie(path);
  ASSERT_NE(t, nullptr);
  std::string rec;
  ASSERT_TRUE(t->ReadRecord(1, rec).ok());
  auto v = t->GetValue(0, rec);
  ASSERT_TRUE(v.ok()) << v.status().ToString();
  // A nil expected value means the written value itself, unless that is nil too. NULL_char thus
  // expects nil back, while D_nil_is_empty names the empty date explicitly.
  const Value& want = c.expected.IsNil() && !c.value.IsNil() ? c.value : c.expected;
  EXPECT_TRUE(SameValue(*v, want)) << "type " << v->TypeLetter();
  EXPECT_EQ(t->GetValue(1, rec)->text(), "GGG");
}

TEST(DbfValues, RoundTripInEveryVersion) {
  for (TableVersion v : {TableVersion::kFoxPro2, TableVersion::kDbase3Memo, TableVersion::kVfp}) {
    // The trace shows the version as its enum number, since the case names are shared across
    // versions.
    SCOPED_TRACE(static_cast<int>(v));
    for (const RoundTrip& c : CommonCases()) CheckRoundTrip(c, v);
  }
  for (const RoundTrip& c : VfpCases()) CheckRoundTrip(c, TableVersion::kVfp);
}

TEST(DbfValues, NumbersCarryTheFieldsWidthAndDecimals) {
  ScratchDir dir;
  auto t = DbfTable::Create(dir.File("n.dbf"), {{"A", 'N', 10, 2}, {"B", 'N', 6, 0}, {"C", 'F', 20, 5}});
  ASSERT_TRUE(t.ok());
  std::string rec = (*t)->BlankRecord();
  // A blank record's numbers report the width of the integer part: the field width minus the
  // decimals and the point. N(10,2) gives 7, N(6,0) gives 6 and F(20,5) gives 14.
  struct Row { int field; int width; int decimals; } rows[] = {{0, 7, 2}, {1, 6, 0}, {2, 14, 5}};
  for (const Row& r : rows) {
    auto v = (*t)->GetValue(r.field, rec);
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v->number().width, r.width) << "field " << r.field;
    EXPECT_EQ(v->number().decimals, r.decimals) << "field " << r.field;
  }
}

TEST(DbfValues, WhatDoesNotFitIsRefusedAndTheRecordStaysAsItWas) {
  ScratchDir dir;
  auto t = DbfTable::Create(dir.File("w.dbf"), {{"A", 'N', 5, 2}, {"D", 'D'}, {"L", 'L'}, {"M", 'M'}});
  ASSERT_TRUE(t.ok());
  DbfTable& table = **t;
  std::string rec = table.BlankRecord();
  // Putting a value in the field first makes any partial write by a refused call show up as a
  // difference from before.
  ASSERT_TRUE(table.SetValue(0, Value::Num(12.5, 2, 2), rec).ok());
  const std::string before = rec;
  // N(5,2) has room for five characters including two decimals. 100 would need 100.00 and -10
  // would need -10.00, six characters each, so both are refused for width. The other rows are
  // refused for type, whatever their size.
  struct Row { const char* name; int field; Value value; StatusCode code; } rows[] = {
      {"too_big", 0, Value::Num(100, 3, 0), StatusCode::kDataWidth},
      {"too_negative", 0, Value::Num(-10, 3, 0), StatusCode::kDataWidth},
      {"text_in_number", 0, Value::Text("1"), StatusCode::kDataType},
      {"number_in_date", 1, Value::Num(1), StatusCode::kDataType},
      {"text_in_logical", 2, Value::Text("T"), StatusCode::kDataType},
      {"date_in_memo", 3, Value::FromDate(Date::FromYmd(2020, 1, 1)), StatusCode::kDataType},
  };
  for (const Row& r : rows) {
    Status st = table.SetValue(r.field, r.value, rec);
    EXPECT_EQ(st.code(), r.code) << r.name << ": " << st.ToString();
    EXPECT_EQ(rec, before) << r.name;
  }
  // -9.99 still fits N(5,2).
  EXPECT_TRUE(table.SetValue(0, Value::Num(-9.99, 2, 2), rec).ok());
  EXPECT_EQ(table.FieldBytes(0, rec), "-9.99");
}

TEST(DbfValues, EachValueIsWrittenAsTheseBytes) {
  ScratchDir dir;
  auto t = DbfTable::Create(dir.File("b.dbf"), {{"AMT", 'N', 16, 2}, {"ONE", 'N', 1, 0},
                                                {"SMALL", 'N', 5, 2},  {"WIDE", 'N', 20, 4},
                                                {"RATE", 'F', 10, 4},  {"DDATE", 'D'},
                                                {"OK", 'L'},           {"MARK", 'C', 1}});
  ASSERT_TRUE(t.ok());
  DbfTable& table = **t;
  // Numbers take the field's decimals rather than the value's: 1234.5 in N(16,2) becomes 1234.50,
  // right-aligned. They round half away from zero on the decimal digits (2.675 gives 2.68) and
  // drop the sign when they round to zero. In N(16,2), thirteen integer digits fit (13 + point + 2
  // = 16). 99999999999999.9 needs 17, 9999999999999.996 rounds up to 17, and the minus sign of
  // -9999999999999.99 makes 17. In N(1,0), 9.5 rounds to 10 and -1 needs two characters. Beyond 15
  // significant digits, the digits become zeros.
  struct Row {
    const char* name;
    int field;
    Value value;
    const char* bytes;  // nullptr: refused with kDataWidth, the record left as it was
  } rows[] = {
      {"amount", 0, Value::Num(1234.5, 10, 1), "         1234.50"},
      {"negative amount", 0, Value::Num(-98765.43, 10, 2), "       -98765.43"},
      {"negative zero", 0, Value::Num(-0.0, 10, 2), "            0.00"},
      {"rounds to zero", 0, Value::Num(-0.004, 10, 3), "            0.00"},
      {"half away from zero", 0, Value::Num(-0.005, 10, 3), "           -0.01"},
      {"binary below a half", 0, Value::Num(2.675, 10, 3), "            2.68"},
      {"sum of amounts", 0, Value::Num(0.1 + 0.2, 10, 1), "            0.30"},
      {"widest that fits", 0, Value::Num(9999999999999.99, 20, 2), "9999999999999.99"},
      {"one digit too wide", 0, Value::Num(99999999999999.9, 20, 1), nullptr},
      {"too wide after rounding", 0, Value::Num(9999999999999.996, 20, 3), nullptr},
      {"sign too wide", 0, Value::Num(-9999999999999.99, 20, 2), nullptr},
      {"not a number", 0, Value::Num(std::nan(""), 10, 0), nullptr},
      {"blank", 0, Value(), "                "},
      {"one digit", 1, Value::Num(7.4, 1, 0), "7"},
      {"one digit, rounded up", 1, Value::Num(9.5, 1, 0), nullptr},
      {"one digit, negative", 1, Value::Num(-1, 1, 0), nullptr},
      {"small", 2, Value::Num(-9.99, 2, 2), "-9.99"},
      {"small, too wide", 2, Value::Num(-10, 2, 0), nullptr},
      {"15 significant digits", 3, Value::Num(123456789012345.6789, 20, 4), "123456789012346.0000"},
      {"float", 4, Value::Num(-3.14159, 5, 5), "   -3.1416"},
      {"date", 5, Value::FromDate(Date::FromYmd(2011, 1, 31)), "20110131"},
      {"first day", 5, Value::FromDate(Date::FromYmd(1, 1, 1)), "00010101"},
      {"last day", 5, Value::FromDate(Date::FromYmd(9999, 12, 31)), "99991231"},
      {"empty date", 5, Value::FromDate(Date()), "        "},
      {"true", 6, Value::Logical(true), "T"},
      {"false", 6, Value::Logical(false), "F"},
      {"blank logical", 6, Value(), " "},
      {"empty text", 7, Value::Text(""), " "},
      {"text cut", 7, Value::Text("XY"), "X"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row starts from a fresh record of '~', so bytes the write did not set stay '~' and
    // stand out.
    std::string rec(table.record_length(), '~');
    const Status st = table.SetValue(r.field, r.value, rec);
    if (r.bytes == nullptr) {
      EXPECT_EQ(st.code(), StatusCode::kDataWidth);
      EXPECT_EQ(rec, std::string(table.record_length(), '~'));
      continue;
    }
    ASSERT_TRUE(st.ok()) << st.ToString();
    EXPECT_EQ(table.FieldBytes(r.field, rec), r.bytes);
    std::string others = rec;
    // Overwriting the field's own span with '~' must give back the all-'~' record; any other
    // difference is a byte written outside the field.
    others.replace(table.Field(r.field).offset, table.Field(r.field).width, table.Field(r.field).width, '~');
    EXPECT_EQ(others, std::string(table.record_length(), '~')) << "a byte outside the field";
  }
}

TEST(DbfValues, NumbersReadAsTheirDigitsAddUp) {
  // Digits beyond what a double holds exactly round as adding them up digit by digit does.
  const auto digit_by_digit = [](std::string_view digits) {
    double v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
  };
  // Leading blanks and a plus sign are skipped, and a comma reads as the decimal point (12,5 is
  // 12.5). A leading point is allowed. Blanks alone, or a lone minus, read as 0. Reading stops at
  // a blank after digits, so 1 2 reads as 1. Fraction digits are expected to build up as an
  // integer and then be divided, as the 0.123456789012345678 row shows.
  struct Row {
    const char* bytes;
    double want;
  } rows[] = {
      {"         1234.50", 1234.5},
      {"         -987.65", -987.65},
      {"   +12", 12},
      {"999999999999999", 999999999999999.0},
      {"9999999999999999", digit_by_digit("9999999999999999")},
      {"12345678901234567890", digit_by_digit("12345678901234567890")},
      {" -98765432109876543.2", -(digit_by_digit("98765432109876543") + 0.2)},
      {"0.123456789012345678", 123456789012345678.0 / 1e18},
      {"  12,5", 12.5},
      {"    .5", 0.5},
      {"      ", 0},
      {"  -   ", 0},
      {"1 2", 1},
  };
  for (const Row& r : rows) EXPECT_EQ(FieldNumber(r.bytes), r.want) << r.bytes;
}

TEST(DbfValues, LooseBytesReadAsXbaseDoes) {
  ScratchDir dir;
  const std::string path = dir.File("loose.dbf");
  {
    auto t = DbfTable::Create(path, {{"L", 'L'}, {"N", 'N', 6, 1}, {"D", 'D'}});
    ASSERT_TRUE(t.ok());
    // A blank record is written to disk and read back, and each row then swaps its bytes into a
    // copy, giving bytes SetValue itself would never write.
    ASSERT_TRUE((*t)->AppendRecord((*t)->BlankRecord()).ok());
    ASSERT_TRUE((*t)->Close().ok());
  }
  auto t = OpenOrDie(path);
  std::string rec;
  ASSERT_TRUE(t->ReadRecord(1, rec).ok());
  // Each row's bytes match its field's width (1, 6 and 8), so the replace covers the whole field.
  // A logical field reads T, t and Y as true and ? as false. Asterisks in a numeric field read as
  // 0. A date that is not digits, or not a real day (2023 has no February 29), reads as the empty
  // date.
  struct Row { const char* name; int field; std::string bytes; Value want; } rows[] = {
      {"L_question", 0, "?", Value::Logical(false)},
      {"L_lower_t", 0, "t", Value::Logical(true)},
      {"L_y", 0, "Y", Value::Logical(true)},
      {"N_asterisks", 1, "******", Value::Num(0, 4, 1)},
      {"N_leading_blanks", 1, "  -1.5", Value::Num(-1.5, 4, 1)},
      {"D_garbage", 2, "2024AB01", Value::FromDate(Date())},
      {"D_impossible", 2, "20230229", Value::FromDate(Date())},
  };
  for (const Row& r : rows) {
    std::string copy = rec;
    copy.replace(t->Field(r.field).offset, r.bytes.size(), r.bytes);
    auto v = t->GetValue(r.field, copy);
    ASSERT_TRUE(v.ok()) << r.name;
    EXPECT_TRUE(SameValue(*v, r.want)) << r.name;
  }
}

TEST(DbfValues, CreateRefusesABadStructure) {
  ScratchDir dir;
  struct Row { const char* name; std::vector<FieldSpec> fields; TableVersion version; } rows[] = {
      {"no_fields", {}, TableVersion::kFoxPro2},
      {"twice", {{"A", 'C', 1}, {"a", 'C', 2}}, TableVersion::kFoxPro2},
      {"cut_names_collide", {{"LONGNAME_01", 'C', 1}, {"LONGNAME_02", 'C', 1}}, TableVersion::kFoxPro2},
      {"zero_width", {{"A", 'C', 0}}, TableVersion::kFoxPro2},
      {"wide_number", {{"A", 'N', 21}}, TableVersion::kFoxPro2},
      {"bad_decimals", {{"A", 'N', 4, 3}}, TableVersion::kFoxPro2},
      {"bad_type", {{"A", 'X', 1}}, TableVersion::kFoxPro2},
      {"integer_not_vfp", {{"A", 'I'}}, TableVersion::kFoxPro2},
      {"bad_name", {{"A B", 'C', 1}}, TableVersion::kFoxPro2},
  };
  for (const Row& r : rows) {
    auto t = DbfTable::Create(dir.File(std::string(r.name) + ".dbf"), r.fields, {.version = r.version});
    ASSERT_FALSE(t.ok()) << r.name;
    EXPECT_EQ(t.status().code(), StatusCode::kInvalid) << r.name;
  }
  // Names are cut to 10 characters and upper-cased.
  auto t = DbfTable::Create(dir.File("cut.dbf"), {{"Descripcion_larga", 'C', 5}});
  ASSERT_TRUE(t.ok());
  EXPECT_EQ((*t)->Field(0).name, "DESCRIPCIO");
  // FieldIndex matches regardless of case and trailing blanks, but only on the whole name: a
  // prefix gives -1.
  EXPECT_EQ((*t)->FieldIndex("descripcio"), 0);
  EXPECT_EQ((*t)->FieldIndex("DESCRIPCIO  "), 0);
  EXPECT_EQ((*t)->FieldIndex("DESCRIPC"), -1);
}

// The memo field's bytes hold its first block number as text. With 64-byte blocks after a 512-byte
// header, 100 bytes take blocks 8 and 9, and next_free becomes 10. 120 bytes still fit those two
// blocks and are rewritten there. 121 bytes need three, so they go to the end at block 10,
// next_free becomes 13, and the old blocks are not reused. An empty memo blanks the field.
TEST(DbfValues, MemoReplacedInPlaceWhenItFitsElseAppended) {
  ScratchDir dir;
  auto t = DbfTable::Create(dir.File("m.dbf"), {{"M", 'M'}});
  ASSERT_TRUE(t.ok());
  DbfTable& table = **t;
  std::string rec = table.BlankRecord();
  auto block_of = [&] { return std::stoul(std::string(table.FieldBytes(0, rec))); };
  ASSERT_TRUE(table.SetValue(0, Value::Memo(std::string(100, 'a')), rec).ok());  // 2 blocks
  const unsigned first = block_of();
  EXPECT_EQ(first, 8u);  // first block after the 512-byte header with 64-byte blocks
  EXPECT_EQ(table.memo()->next_free(), 10u);
  ASSERT_TRUE(table.SetValue(0, Value::Memo(std::string(120, 'b')), rec).ok());  // still 2
  EXPECT_EQ(block_of(), first);
  EXPECT_EQ(table.memo()->next_free(), 10u);
  ASSERT_TRUE(table.SetValue(0, Value::Memo(std::string(121, 'c')), rec).ok());  // 3 blocks
  EXPECT_EQ(block_of(), 10u);
  EXPECT_EQ(table.memo()->next_free(), 13u);
  EXPECT_EQ(table.GetValue(0, rec)->text(), std::string(121, 'c'));
  ASSERT_TRUE(table.SetValue(0, Value::Memo(""), rec).ok());
  EXPECT_EQ(table.FieldBytes(0, rec), "          ");
}

// A Visual FoxPro varchar keeps a short value's length in its last byte and marks it with its
// bit in _NullFlags; the bits are handed out in field order, a varchar's before its NULL bit.
TEST(DbfValues, VarcharLengthAndNullBitsFollowFieldOrder) {
  ScratchDir dir;
  const std::string path = dir.File("v.dbf");
  {
    auto t = DbfTable::Create(path, {{"A", 'C', 4, 0, true}, {"B", 'C', 4, 0, true}},
                              {.version = TableVersion::kVfp});
    ASSERT_TRUE(t.ok());
    std::string rec = (*t)->BlankRecord();
    ASSERT_TRUE((*t)->SetValue(0, Value::Text("full"), rec).ok());
    ASSERT_TRUE((*t)->AppendRecord(rec).ok());
    ASSERT_TRUE((*t)->Close().ok());
  }
  // The second field's descriptor follows the 32-byte header and A's 32-byte descriptor, and byte
  // 11 of a descriptor is the type letter, so this turns B into V. A is nullable and holds bit 0,
  // so B's varlength bit is 1 and its NULL bit is 2.
  SetByte(path, 32 + 32 + 11, 'V');  // B becomes a nullable varchar: varlength bit 1, NULL bit 2
  auto t = OpenOrDie(path);
  EXPECT_EQ(t->Field(1).varlen_bit, 1);
  EXPECT_EQ(t->Field(1).null_bit, 2);
  std::string rec;
  ASSERT_TRUE(t->ReadRecord(1, rec).ok());
  struct Row { const char* name; std::string b_bytes; uint8_t flags; Value want; } rows[] = {
      {"short", std::string("ab\0\x02", 4), 0x02, Value::Text("ab")},
      {"full_width", "wxyz", 0x00, Value::Text("wxyz")},
      {"null", "wxyz", 0x04, Value()},
  };
  for (const Row& r : rows) {
    std::string copy = rec;
    copy.replace(t->Field(1).offset, 4, r.b_bytes);
    // Byte 9 is the _NullFlags byte, after the deletion flag and the two 4-byte fields (1 + 4 +
    // 4). 0x02 sets bit 1, meaning B is short and its last byte gives the length. 0x04 sets bit 2,
    // meaning B is NULL.
    copy[9] = static_cast<char>(r.flags);
    auto v = t->GetValue(1, copy);
    ASSERT_TRUE(v.ok()) << r.name;
    EXPECT_TRUE(SameValue(*v, r.want)) << r.name;
    // A reads full in every row, so B's bytes and the flag byte never leak into A.
    EXPECT_EQ(t->GetValue(0, copy)->text(), "full") << r.name;
  }
  // Writing a short value sets the length byte and the bit.
  ASSERT_TRUE(t->SetValue(1, Value::Text("q"), rec).ok());
  // q is followed by zero bytes, with the length 1 in the last byte.
  EXPECT_EQ(t->FieldBytes(1, rec), std::string("q\0\0\x01", 4));
  EXPECT_EQ(rec[9] & 0x02, 0x02);
}

// DBT memos use 512-byte blocks, with the header in block 0, and each memo ends with two 0x1A
// bytes. 510 bytes plus the two end bytes fill block 1 exactly, so 511 bytes need blocks 2 and 3.
// The file is then four blocks long, with next free block 4.
TEST(DbfValues, DbaseIIIMemosLiveInADbtFile) {
  ScratchDir dir;
  auto t = DbfTable::Create(dir.File("d3.dbf"), {{"M", 'M'}}, {.version = TableVersion::kDbase3Memo});
  ASSERT_TRUE(t.ok());
  DbfTable& table = **t;
  EXPECT_EQ(table.memo()->format(), MemoFormat::kDbt);
  std::string rec = table.BlankRecord();
  ASSERT_TRUE(table.SetValue(0, Value::Memo(std::string(510, 'a')), rec).ok());  // one block
  EXPECT_EQ(table.FieldBytes(0, rec), "         1");
  ASSERT_TRUE(table.SetValue(0, Value::Memo(std::string(511, 'b')), rec).ok());  // two blocks
  EXPECT_EQ(table.FieldBytes(0, rec), "         2");
  EXPECT_EQ(table.GetValue(0, rec)->text(), std::string(511, 'b'));
  // A 0x1A would end the memo early when read back: refused, the record unchanged.
  const std::string before = rec;
  EXPECT_EQ(table.SetValue(0, Value::Memo("a\x1A" "b"), rec).code(), StatusCode::kDataType);
  EXPECT_EQ(rec, before);
  ASSERT_TRUE(table.Close().ok());
  const std::string dbt = ReadBytes(dir.File("d3.dbt"));
  ASSERT_EQ(dbt.size(), 4u * 512);
  EXPECT_EQ(dbt.substr(0, 4), std::string("\x04\0\0\0", 4));  // next free block, little-endian
  EXPECT_EQ(dbt.substr(512, 512), std::string(510, 'a') + "\x1A\x1A");
  // The 511-byte memo starts at block 2 (offset 1024), so its end bytes sit at 1024 + 511.
  EXPECT_EQ(dbt.substr(1024 + 511, 2), "\x1A\x1A");
}

TEST(DbfValues, MemoFileBlockSizeIsRespected) {
  // Block sizes from 1 to 16384, including the odd 33, must survive reopening, and every record's
  // notes (empty, long and two-line ones among the 30) must come back unchanged.
  for (uint32_t block_size : {1u, 33u, 64u, 512u, 16384u}) {
    SCOPED_TRACE(block_size);
    ScratchDir dir;
    const std::string path = dir.File("b.dbf");
    WriteRecords(path, 30, 0, {.memo_block_size = block_size});
    auto t = OpenOrDie(path);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->memo()->block_size(), block_size);
    std::string rec;
    for (uint32_t r = 1; r <= 30; ++r) {
      ASSERT_TRUE(t->ReadRecord(r, rec).ok());
      EXPECT_EQ(t->GetValue(5, rec)->text(), NotesOf(r)) << "record " << r;
    }
    const std::string fpt = ReadBytes(dir.File("b.fpt"));
    // The FPT file starts with the next free block, big-endian. The file must end exactly where
    // that block begins, so next * block_size equals its size.
    const uint32_t next = os::DecodeBigEndian32(fpt.data());
    EXPECT_EQ(uint64_t{next} * block_size, fpt.size());
  }
}

}  // namespace
}  // namespace xb::db::testing
