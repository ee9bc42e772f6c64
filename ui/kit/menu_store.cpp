// Save and Load of menus and items. An object is written as
//   "O", I2 (2 + class name length + 2 + entries' length), I2 class name length, class name,
//   I2 entry count, entries;
// an entry as I2 name length, name, value; a scalar value as its type letter ("C", "N", "L",
// "D"), I2 text length and its text (CVALTOCHAR); an array as "A", I2 (2 + elements' length),
// I2 element count and the elements. I2 is a signed 16-bit little-endian number. Only the
// properties that differ from a fresh object are written. Load reads from the entry count on;
// damaged data (a length past the end, an unknown type) is refused as a whole before anything is
// changed.
#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/kit/menu.h"

namespace xb::ui {
namespace {

void I2(std::string& out, size_t n) {
  const auto v = static_cast<uint16_t>(static_cast<int16_t>(n));
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

std::string Scalar(const Value& v) {
  const char type = v.IsNumber() ? 'N' : v.IsLogical() ? 'L' : v.IsDate() ? 'D' : 'C';
  const std::string text = CVALTOCHAR(v);
  std::string out(1, type);
  I2(out, text.size());
  return out + text;
}

std::string Entry(std::string_view name, const std::string& value) {
  std::string out;
  I2(out, name.size());
  out += name;
  return out + value;
}

std::string ObjectRecord(std::string_view class_name, const std::vector<std::string>& entries) {
  std::string body;
  for (const auto& e : entries) body += e;
  std::string out = "O";
  I2(out, 2 + class_name.size() + 2 + body.size());
  I2(out, class_name.size());
  out += class_name;
  I2(out, entries.size());
  return out + body;
}

// A parsed value: a scalar, an array, or an object (class name and its entries).
struct Parsed {
  char type = 'C';
  std::string text;
  std::vector<Parsed> elements;                           // "A"
  std::string class_name;                                 // "O"
  std::vector<std::pair<std::string, Parsed>> entries;    // "O"
};

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}
  std::optional<int> I2() {
    if (pos_ + 2 > data_.size()) return std::nullopt;
    const auto lo = static_cast<uint8_t>(data_[pos_]);
    const auto hi = static_cast<uint8_t>(data_[pos_ + 1]);
    pos_ += 2;
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
  }
  std::optional<std::string> Bytes(int n) {
    if (n < 0 || pos_ + static_cast<size_t>(n) > data_.size()) return std::nullopt;
    std::string s(data_.substr(pos_, static_cast<size_t>(n)));
    pos_ += static_cast<size_t>(n);
    return s;
  }
  std::optional<std::vector<std::pair<std::string, Parsed>>> Entries(int depth) {
    const auto count = I2();
    if (!count || *count < 0) return std::nullopt;
    std::vector<std::pair<std::string, Parsed>> entries;
    for (int i = 0; i < *count; ++i) {
      const auto len = I2();
      if (!len) return std::nullopt;
      auto name = Bytes(*len);
      if (!name) return std::nullopt;
      auto value = Value(depth);
      if (!value) return std::nullopt;
      entries.emplace_back(std::move(*name), std::move(*value));
    }
    return entries;
  }
  std::optional<Parsed> Value(int depth) {
    if (depth > 32 || pos_ >= data_.size()) return std::nullopt;
    Parsed p;
    p.type = data_[pos_++];
    if (p.type == 'A') {
      if (!I2()) return std::nullopt;
      const auto count = I2();
      if (!count || *count < 0) return std::nullopt;
      for (int i = 0; i < *count; ++i) {
        auto e = Value(depth + 1);
        if (!e) return std::nullopt;
        p.elements.push_back(std::move(*e));
      }
      return p;
    }
    if (p.type == 'O') {
      if (!I2()) return std::nullopt;
      const auto len = I2();
      if (!len) return std::nullopt;
      auto name = Bytes(*len);
      if (!name) return std::nullopt;
      p.class_name = ToUpper(*name);
      auto entries = Entries(depth + 1);
      if (!entries) return std::nullopt;
      p.entries = std::move(*entries);
      return p;
    }
    if (p.type != 'C' && p.type != 'N' && p.type != 'L' && p.type != 'D') return std::nullopt;
    const auto len = I2();
    if (!len) return std::nullopt;
    auto text = Bytes(*len);
    if (!text) return std::nullopt;
    p.text = std::move(*text);
    return p;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

bool Truth(const std::string& text) {
  // "T" as the kit writes it, and ".T." as CVALTOCHAR does, so that what Save wrote loads again.
  const std::string t = ToUpper(TrimBlanks(text));
  return t == "T" || t == ".T.";
}

int Number(const std::string& text) { return std::atoi(std::string(TrimBlanks(text)).c_str()); }

void ApplyItem(TMenuItem& item, const std::vector<std::pair<std::string, Parsed>>& entries) {
  for (const auto& [name, v] : entries) {
    const std::string key = ToUpper(name);
    if (key == "CCAPTION") item.SetPrompt(v.text);
    else if (key == "CMSG") item.cMsg = v.text;
    else if (key == "CVARNAME") item.cVarName = v.text;
    else if (key == "LACTIVE") Truth(v.text) ? item.Enable() : item.Disable();
    else if (key == "LBREAK") item.lBreak = Truth(v.text);
    else if (key == "LCHECKED") item.SetCheck(Truth(v.text));
    else if (key == "NID") item.nId = Number(v.text);
  }
}

std::shared_ptr<TMenu> MenuFrom(const Parsed& p, bool popup);

void ApplyMenu(TMenu& menu, const std::vector<std::pair<std::string, Parsed>>& entries) {
  for (const auto& [name, v] : entries) {
    const std::string key = ToUpper(name);
    if (key == "CVARNAME") {
      menu.cVarName = v.text;
    } else if (key == "AITEMS" && v.type == 'A') {
      for (const Parsed& e : v.elements) {
        if (e.type != 'O' || e.class_name != "TMENUITEM") continue;
        auto item = std::make_shared<TMenuItem>();
        ApplyItem(*item, e.entries);
        for (const auto& [n, sub] : e.entries) {
          if (sub.type == 'O' && sub.class_name == "TMENU") {
            item->bAction = Value::FromObject(MenuFrom(sub, true));
          }
        }
        menu.Add(item, !menu.lPopup);
      }
    }
  }
}

std::shared_ptr<TMenu> MenuFrom(const Parsed& p, bool popup) {
  auto menu = TMenu::New(popup);
  ApplyMenu(*menu, p.entries);
  return menu;
}

}  // namespace

std::string TMenuItem::Save() const {
  const TMenuItem fresh;
  std::vector<std::string> entries;
  if (cPrompt != fresh.cPrompt) entries.push_back(Entry("cCaption", Scalar(Value::Text(cPrompt))));
  if (cMsg != fresh.cMsg) entries.push_back(Entry("cMsg", Scalar(Value::Text(cMsg))));
  if (cVarName != fresh.cVarName) entries.push_back(Entry("cVarName", Scalar(Value::Text(cVarName))));
  if (lActive != fresh.lActive) entries.push_back(Entry("lActive", Scalar(Value::Logical(lActive))));
  if (lBreak != fresh.lBreak) entries.push_back(Entry("lBreak", Scalar(Value::Logical(lBreak))));
  if (lChecked != fresh.lChecked) entries.push_back(Entry("lChecked", Scalar(Value::Logical(lChecked))));
  if (nId != fresh.nId) entries.push_back(Entry("nId", Scalar(Value::Int(nId))));
  return ObjectRecord("TMenuItem", entries);
}

bool TMenuItem::Load(std::string_view data) {
  Reader reader(data);
  auto entries = reader.Entries(0);
  if (!entries) return false;
  ApplyItem(*this, *entries);
  return true;
}

std::string TMenu::Save() const {
  std::vector<std::string> entries;
  if (!aItems.empty()) {
    std::string elements;
    for (const auto& item : aItems) elements += item->Save();
    std::string array = "A";
    I2(array, 2 + elements.size());
    I2(array, aItems.size());
    entries.push_back(Entry("aItems", array + elements));
  }
  if (!cVarName.empty()) entries.push_back(Entry("cVarName", Scalar(Value::Text(cVarName))));
  return ObjectRecord("TMenu", entries);
}

bool TMenu::Load(std::string_view data) {
  Reader reader(data);
  auto entries = reader.Entries(0);
  if (!entries) return false;
  ApplyMenu(*this, *entries);
  return true;
}

}  // namespace xb::ui
