/*
 * Reads the peer folder's text dumps and derives, from the dumped records, the keys each peer tag
 * should hold. Lines() keeps the non-empty lines that don't start with '#', SplitLine() turns one
 * of them into unescaped fields, and ReadPeerRecords and ReadPeerOrder map those fields onto
 * PeerRecord values and record-number lists. PeerKey encodes one record's key for a tag name, and
 * PeerKeys gathers these into a KeyList whose length comes from PeerTagDef and sorts it.
 * PeerTagDef also supplies the definitions that a rebuild of a whole index needs.
 */
#include "tests/platform/db/cdx_peer_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/platform/db/dbf_table_fixture.h"

namespace xb::db::testing {
namespace {

// Splits a dump line on unescaped '|' and undoes the escapes (\\, \|, \t, \n, \r, \xHH).
std::vector<std::string> SplitLine(const std::string& line) {
  // out starts with one empty field, so a line with no '|' yields one field and each '|' opens the
  // next: "a|b|" gives {"a", "b", ""}.
  std::vector<std::string> out(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '|') {
      out.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      switch (e) {
        case 't': out.back() += '\t'; break;
        case 'n': out.back() += '\n'; break;
        case 'r': out.back() += '\r'; break;
        case 'x':
          // The two characters after the x are read as hex, so "\x41" appends 'A', and i skips
          // them so the loop goes on after the digits.
          out.back() += static_cast<char>(std::strtol(line.substr(i + 1, 2).c_str(), nullptr, 16));
          i += 2;
          break;
        default: out.back() += e;
      }
    } else {
      out.back() += c;
    }
  }
  return out;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // A '\r' left by a CRLF line ending stays on the line, because std::getline only strips the
    // '\n'.
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

}  // namespace

std::vector<PeerRecord> ReadPeerRecords(const std::string& table) {
  std::vector<PeerRecord> out;
  for (const std::string& line : Lines(PeerDir() + "/" + table + ".records.txt")) {
    const auto f = SplitLine(line);
    PeerRecord r;
    // Fields are read by position: 0 is the record number, 1 is '*' when deleted, 3 the name, 4
    // the amount, 5 qty, 6 the date, 7 "T" when active. Field 2 is never read, and f.at throws on
    // a line with too few fields.
    r.recno = static_cast<uint32_t>(std::stoul(f.at(0)));
    r.deleted = f.at(1) == "*";
    r.name = f.at(3);
    r.amount = std::strtod(f.at(4).c_str(), nullptr);
    r.qty = std::atoi(f.at(5).c_str());
    r.ddate = f.at(6);
    r.active = f.at(7) == "T";
    out.push_back(r);
  }
  return out;
}

std::vector<uint32_t> ReadPeerOrder(const std::string& table, const std::string& tag) {
  std::vector<uint32_t> out;
  for (const std::string& line : Lines(PeerDir() + "/" + table + ".order-" + tag + ".txt")) {
    // Only the text before the first '|' is used, and it is read as the record number.
    out.push_back(static_cast<uint32_t>(std::stoul(line.substr(0, line.find('|')))));
  }
  return out;
}

const std::vector<PeerTag>& PeerTags() {
  static const std::vector<PeerTag> tags = {
      {"NAME", KeyType::kCharacter, false},   {"QTYDATE", KeyType::kCharacter, false},
      {"AMTACT", KeyType::kNumeric, false},   {"DDATE", KeyType::kDate, false},
      {"UNAMED", KeyType::kCharacter, true},  {"QTYU", KeyType::kNumeric, false},
  };
  return tags;
}

std::optional<std::string> PeerKey(const std::string& tag, const PeerRecord& r) {
  Date date;
  // With an empty date, date stays default-constructed, and the DDATE branch encodes that value's
  // julian number.
  if (!r.ddate.empty()) {
    date = Date::FromYmd(std::stoi(r.ddate.substr(0, 4)), std::stoi(r.ddate.substr(4, 2)),
                         std::stoi(r.ddate.substr(6, 2)));
  }
  if (tag == "NAME") return EncodeCharacter(r.name, 30);
  if (tag == "UNAMED") {
    std::string up = r.name;
    for (char& c : up) {
      // Only ASCII a-z are upper-cased. Any other byte of the name is left as it is.
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return EncodeCharacter(up, 30);
  }
  if (tag == "QTYDATE") {
    char buf[32];
    // The quantity is right-aligned in 10 columns and followed by the 8 date characters, or 8
    // blanks when there is no date. For example, qty 42 with no date gives "        42" plus eight
    // blanks, 18 bytes, the length PeerTagDef gives QTYDATE.
    std::snprintf(buf, sizeof buf, "%10d", r.qty);
    return std::string(buf) + (r.ddate.empty() ? std::string(8, ' ') : r.ddate);
  }
  if (tag == "AMTACT") {
    // An inactive record has no AMTACT key, matching the ACTIVE filter in that tag's definition.
    if (!r.active) return std::nullopt;
    return EncodeDouble(r.amount);
  }
  if (tag == "DDATE") return EncodeDouble(date.julian());
  if (tag == "QTYU") return EncodeDouble(r.qty);
  return std::nullopt;
}

KeyList PeerKeys(const std::string& tag, const std::vector<PeerRecord>& records, bool unique) {
  // The key length comes from PeerTagDef, so a tag name it doesn't know gets the length of a
  // default TagDef shape.
  KeyList keys(PeerTagDef(tag).shape.length);
  for (const PeerRecord& r : records) {
    if (auto k = PeerKey(tag, r)) keys.Add(*k, r.recno);
  }
  keys.Sort(unique);
  return keys;
}

TagDef PeerTagDef(const std::string& tag) {
  TagDef d;
  // For an unknown name, only the name is set. Each known name replaces the whole TagDef through
  // aggregate assignment.
  d.name = tag;
  if (tag == "NAME") d = {tag, "NAME", "", {KeyType::kCharacter, 30}, false, false};
  if (tag == "QTYDATE") d = {tag, "Str( QTY, 10 ) + DToS( DDATE )", "", {KeyType::kCharacter, 18}, false, false};
  if (tag == "AMTACT") d = {tag, "AMOUNT", "ACTIVE", {KeyType::kNumeric, 8}, false, false};
  if (tag == "DDATE") d = {tag, "DDATE", "", {KeyType::kDate, 8}, false, false};
  if (tag == "UNAMED") d = {tag, "Upper( NAME )", "", {KeyType::kCharacter, 30}, false, true};
  if (tag == "QTYU") d = {tag, "QTY", "", {KeyType::kNumeric, 8}, true, false};
  return d;
}

}  // namespace xb::db::testing
