/*
 * Renders a table as text lines for the dump format. There is one header line of field
 * descriptors, then one line per record built from each field's decoded value. DumpRecordLine
 * reads every field through DbfTable::GetValue, so memos are read in full. DumpValue formats each
 * value by its runtime type, and AppendEscaped escapes text bytes under the chosen DumpText mode.
 */
#include "platform/db/dbf_dump.h"

#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"

namespace xb::db {

namespace {

// Appends each byte of s to out, escaped. Byte 0xE9 becomes its UTF-8 character under kUtf8 and
// "\xE9" under kEscaped.
void AppendEscaped(std::string_view s, DumpText text, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '|': out += "\\|"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      default: break;
    }
    const bool unassigned = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
    // Control bytes and 0x7F are escaped under both modes.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && (text == DumpText::kEscaped || unassigned))) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c >= 0x80) {
      out += Utf8FromCp1252(std::string_view(&ch, 1));
    } else {
      out += ch;
    }
  }
}

}  // namespace

std::string DumpHeaderLine(const DbfTable& table) {
  std::string out = "#recno|flag";
  for (const auto& f : table.Fields()) {
    out += "|" + f.name + ":" + std::string(1, f.type) + ":" + std::to_string(f.width) + ":" +
           std::to_string(f.decimals);
  }
  return out;
}

std::string DumpValue(const FieldDesc& field, const Value& value, DumpText text) {
  std::string out;
  switch (value.type()) {
    case Type::kNil:
      return ".NULL.";
    case Type::kLogical:
      return value.logical() ? "T" : "F";
    case Type::kNumber: {
      // The value's own decimals: the field's, but always 4 for currency (Y) fields.
      std::string s = StrOf(value.num(), 40, value.number().decimals);
      size_t i = s.find_first_not_of(' ');
      return i == std::string::npos ? s : s.substr(i);
    }
    case Type::kDate: {
      // An empty date prints as an empty value, not eight blanks.
      if (value.date().empty()) return "";
      int y, m, d;
      value.date().ToYmd(y, m, d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
      return buf;
    }
    case Type::kText: {
      std::string_view s = value.text();
      // Only C and V texts lose trailing blanks. Memo and Q bytes are dumped exactly as stored.
      if (field.type == 'C' || field.type == 'V') {
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
      }
      AppendEscaped(s, text, out);
      return out;
    }
    // Any other value type yields an empty value.
    default:
      return out;
  }
}

Status DumpRecordLine(DbfTable& table, uint32_t recno, std::string_view record, DumpText text,
                      std::string& out) {
  out = std::to_string(recno);
  // The deleted mark comes right after the record number: "7|*|..." or "7| |...".
  out += DbfTable::IsDeleted(record) ? "|*" : "| ";
  for (int i = 0; i < table.FieldCount(); ++i) {
    auto v = table.GetValue(i, record);
    // A memo read failure is returned with the record number attached, and out then holds a
    // partial line.
    if (!v.ok()) return Status(v.status()).WithRecord(recno);
    out += '|';
    out += DumpValue(table.Field(i), *v, text);
  }
  return Status::Ok();
}

}  // namespace xb::db
