/*
 * Edits a variable's value as text shaped by an xBase picture. The constructor splits the picture
 * into function letters and a template, and UpdateBuffer reads the variable through its block and
 * lets BuildMask pick the type, mask and starting text. Texts, dates and logicals are edited in
 * place in buffer_ at pos_. A number lives in whole_, fraction_ and negative_ and is redrawn into
 * buffer_ by ShowNumber after each change. Unformatted turns the buffer back into a value, Assign
 * stores it through the block, and Class exposes these members to xBase code.
 */
#include "ui/kit/get_buffer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/xbase/codeblock.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"

namespace xb::ui {
namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// X and ! are listed so they count as editable, but Accepts checks neither of them; any character
// goes there.
bool IsTemplateChar(char m) {
  switch (m) {
    case '9': case '#': case 'X': case 'A': case '!': case 'N': case 'L': case 'Y':
      return true;
    default:
      return false;
  }
}

// The date format the buffer edits: @E is dd/mm/yy, else the one in force (@D is the same).
std::string DateFormatFor(bool european) {
  return european ? std::string("dd/mm/yy") : EffectiveDateFormat();
}

}  // namespace

GetBuffer::GetBuffer(Value set_get, std::string picture)
    : bSetGet(std::move(set_get)), picture_(std::move(picture)) {
  std::string_view pic = picture_;
  // Example: "@!R 999" has its blank at 3, so functions_ is "!R" and the template is "999". "@!"
  // has no blank, so it gives functions "!" and an empty template.
  if (!pic.empty() && pic[0] == '@') {
    const size_t blank = pic.find(' ');
    functions_ = ToUpper(pic.substr(1, blank == std::string_view::npos ? pic.npos : blank - 1));
    pic = blank == std::string_view::npos ? std::string_view() : pic.substr(blank + 1);
  }
  mask_ = std::string(pic);
  UpdateBuffer();
}

const ClassInfo& GetBuffer::Class() const {
  static const ClassInfo info =
      ClassInfo("GET")
          .Bind<&GetBuffer::bSetGet>("block")
          .Data("buffer", [](Object& self) { return Value::Text(static_cast<GetBuffer&>(self).buffer_); })
          .Data("pos", [](Object& self) { return Value::Int(static_cast<GetBuffer&>(self).pos_ + 1); })
          .Data("changed", [](Object& self) { return Value::Logical(static_cast<GetBuffer&>(self).changed_); })
          .Data("type", [](Object& self) {
            return Value::Text(std::string(1, static_cast<GetBuffer&>(self).type_));
          })
          .Data("picture", [](Object& self) { return Value::Text(static_cast<GetBuffer&>(self).picture_); })
          .Method("VarGet", [](Object& self, Args) -> Value { return static_cast<GetBuffer&>(self).VarGet(); })
          .Method("VarPut",
                  [](Object& self, Args args) -> Value {
                    static_cast<GetBuffer&>(self).VarPut(args[0]);
                    return args[0];
                  })
          .Method("UpdateBuffer",
                  [](Object& self, Args) -> Value {
                    static_cast<GetBuffer&>(self).UpdateBuffer();
                    return {};
                  })
          .Method("UnTransform",
                  [](Object& self, Args) -> Value { return static_cast<GetBuffer&>(self).Unformatted(); })
          .Method("Assign", [](Object& self, Args) -> Value {
            return Value::Logical(static_cast<GetBuffer&>(self).Assign());
          });
  return info;
}

// Without a block the value is nil, which BuildMask treats as an empty text.
Value GetBuffer::VarGet() const { return bSetGet.IsBlock() ? EvalValue(bSetGet) : Value(); }

void GetBuffer::VarPut(const Value& value) {
  if (bSetGet.IsBlock()) EvalValue(bSetGet, {value});
}

void GetBuffer::BuildMask(const Value& value) {
  // Only the template part is used here; the function letters were split off once in the
  // constructor.
  const std::string given = [&] {
    std::string_view pic = picture_;
    if (!pic.empty() && pic[0] == '@') {
      const size_t blank = pic.find(' ');
      return blank == std::string_view::npos ? std::string() : std::string(pic.substr(blank + 1));
    }
    return std::string(pic);
  }();
  tail_.clear();
  if (value.IsNumber()) {
    type_ = 'N';
    width_ = value.number().width;
    decimals_ = value.number().decimals;
    if (given.empty()) {
      // Without a template, width 5 and 2 decimals give "99999.99"; a width of 0 still gives one
      // "9".
      mask_ = std::string(std::max(1, static_cast<int>(width_)), '9');
      if (decimals_ > 0) mask_ += "." + std::string(decimals_, '9');
    } else {
      mask_ = given;
      const size_t point = mask_.find('.');
      // The decimals come from the template, not the value: "999.99" gives 2, and a template with
      // no point gives 0.
      decimals_ = point == std::string::npos
                      ? 0
                      : static_cast<int>(std::count_if(mask_.begin() + point, mask_.end(),
                                                       [](char m) { return m == '9' || m == '#'; }));
    }
    NumberFromValue(value);
    return;
  }
  if (value.IsDate()) {
    type_ = 'D';
    date_format_ = DateFormatFor(HasFunction('E'));
    mask_.clear();
    // Letters of the date format become digit places and the separators stay fixed, so "dd/mm/yy"
    // becomes "99/99/99".
    for (char f : date_format_) mask_ += IsAlpha(f) ? '9' : f;
    buffer_ = DateToText(value.date(), date_format_);
    return;
  }
  if (value.IsLogical()) {
    type_ = 'L';
    // Yes/no mode is chosen by a Y or y anywhere in the template or by @Y; otherwise the field
    // shows T or F.
    const bool yes_no = given.find_first_of("Yy") != std::string::npos || HasFunction('Y');
    mask_ = yes_no ? "Y" : "L";
    buffer_ = yes_no ? (value.logical() ? "Y" : "N") : (value.logical() ? "T" : "F");
    return;
  }
  type_ = 'C';
  const std::string text = value.IsText() ? value.text() : std::string();
  const bool upper = HasFunction('!');
  if (given.empty()) {
    mask_ = std::string(text.size(), upper ? '!' : 'X');
  } else {
    mask_ = given;
  }
  buffer_.assign(mask_.size(), ' ');
  size_t taken = 0;
  // Example with template "(999)" and text "12345". Without R the fixed parentheses use up value
  // characters and the buffer is "(234)". With R they do not, so the buffer is "(123)" and tail_
  // becomes "45".
  for (size_t i = 0; i < mask_.size(); ++i) {
    if (IsTemplateChar(mask_[i])) {
      if (taken < text.size()) buffer_[i] = text[taken];
      ++taken;
    } else {
      buffer_[i] = mask_[i];
      // Without R the fixed character takes the place of the value's character there.
      if (!HasFunction('R')) ++taken;
    }
  }
  if (taken < text.size()) tail_ = text.substr(taken);
  if (upper) {
    for (size_t i = 0; i < buffer_.size(); ++i) {
      if (IsTemplateChar(mask_[i])) buffer_[i] = ToUpper(buffer_[i]);
    }
  }
}

void GetBuffer::UpdateBuffer() {
  BuildMask(VarGet());
  // A number is typed at its right end, so its cursor starts past the last character; other types
  // start at the first editable place.
  pos_ = type_ == 'N' ? static_cast<int>(buffer_.size()) : NextEditable(0);
  changed_ = false;
  // @K is armed again each time the variable is read.
  clear_pending_ = HasFunction('K');
  in_fraction_ = false;
}

bool GetBuffer::Editable(int i) const {
  return i >= 0 && i < static_cast<int>(mask_.size()) && IsTemplateChar(mask_[i]);
}

int GetBuffer::NextEditable(int from) const {
  for (int i = std::max(0, from); i < static_cast<int>(buffer_.size()); ++i) {
    if (Editable(i)) return i;
  }
  return static_cast<int>(buffer_.size());
}

int GetBuffer::PrevEditable(int before) const {
  // A `before` beyond the buffer is clamped, so the search starts at the last position.
  for (int i = std::min(before, static_cast<int>(buffer_.size())) - 1; i >= 0; --i) {
    if (Editable(i)) return i;
  }
  return -1;
}

// `c` may be rewritten: L and Y answer upper case and return at once, while other template
// characters are raised to upper case under ! or @!.
bool GetBuffer::Accepts(int i, unsigned char& c) const {
  const char m = mask_[i];
  const bool upper = HasFunction('!') || m == '!';
  switch (m) {
    case '9':
      if (!IsDigit(c) && !(type_ == 'N' && (c == '-' || c == '+'))) return false;
      break;
    case '#':
      if (!IsDigit(c) && c != ' ' && c != '-' && c != '+') return false;
      break;
    case 'A':
      if (!IsAlpha(static_cast<char>(c))) return false;
      break;
    case 'N':
      if (!IsAlpha(static_cast<char>(c)) && !IsDigit(c)) return false;
      break;
    case 'L': {
      const char u = ToUpper(static_cast<char>(c));
      if (u != 'T' && u != 'F' && u != 'Y' && u != 'N') return false;
      c = static_cast<unsigned char>(u);
      return true;
    }
    case 'Y': {
      const char u = ToUpper(static_cast<char>(c));
      if (u != 'Y' && u != 'N') return false;
      c = static_cast<unsigned char>(u);
      return true;
    }
    default:
      break;
  }
  if (upper) c = static_cast<unsigned char>(ToUpper(static_cast<char>(c)));
  return true;
}

bool GetBuffer::Type(unsigned char c) {
  // Under @K the first key wipes the field before it is itself typed.
  if (clear_pending_) {
    clear_pending_ = false;
    Clear();
  }
  if (type_ == 'N') {
    if (IsDigit(c)) {
      if (in_fraction_) {
        if (static_cast<int>(fraction_.size()) >= MaxDecimals()) return false;
        fraction_ += static_cast<char>(c);
      } else {
        // So "007" keeps whole_ as "7".
        if (whole_.empty() && c == '0') {
          // A leading zero adds nothing to the whole part.
        } else if (static_cast<int>(whole_.size()) >= MaxWholeDigits()) {
          return false;
        } else {
          whole_ += static_cast<char>(c);
        }
      }
    } else if (c == '.' || c == ',') {
      // Typing the point again restarts the decimals, because the fraction is cleared.
      if (MaxDecimals() == 0) return false;
      in_fraction_ = true;
      fraction_.clear();
    } else if (c == '-') {
      // Turning negative needs a free place for the sign; turning back to positive always works.
      if (!negative_ && static_cast<int>(whole_.size()) >= MaxWholeDigits()) return false;
      negative_ = !negative_;
    } else if (c == '+') {
      negative_ = false;
    } else {
      return false;
    }
    // Every accepted key redraws the whole field and puts the cursor back at its end.
    changed_ = true;
    ShowNumber();
    return true;
  }
  if (pos_ >= static_cast<int>(buffer_.size())) return false;
  if (!Accepts(pos_, c)) return false;
  // Insert mode shifts only texts; dates and logicals always overwrite.
  if (insert_ && type_ == 'C') {
    // The editable characters from the cursor on move one editable place right; the last goes.
    int last = PrevEditable(static_cast<int>(buffer_.size()));
    // Example: "AB-CD" with mask "XX-XX", Z typed at position 0 in insert mode. The loop copies
    // over the editable places only, skipping the fixed '-', so D drops off and the result is
    // "ZA-BC".
    for (int i = last; i > pos_;) {
      const int prev = PrevEditable(i);
      buffer_[i] = buffer_[prev];
      i = prev;
    }
  }
  buffer_[pos_] = static_cast<char>(c);
  pos_ = NextEditable(pos_ + 1);
  changed_ = true;
  return true;
}

bool GetBuffer::Delete() {
  // Delete on a number empties all of it, not one digit.
  if (type_ == 'N') {
    Clear();
    changed_ = true;
    return true;
  }
  if (pos_ >= static_cast<int>(buffer_.size())) return false;
  int i = pos_;
  // Each later editable character moves one editable place left over any fixed characters, and the
  // last editable place becomes blank.
  for (int next = NextEditable(i + 1); next < static_cast<int>(buffer_.size());
       i = next, next = NextEditable(next + 1)) {
    buffer_[i] = buffer_[next];
  }
  buffer_[i] = ' ';
  changed_ = true;
  return true;
}

bool GetBuffer::BackSpace() {
  if (type_ == 'N') {
    // Backspace on a number undoes in reverse: the decimal digits first, then leaving decimal
    // mode, then the whole digits, then the sign.
    if (in_fraction_) {
      if (!fraction_.empty()) fraction_.pop_back();
      else in_fraction_ = false;
    } else if (!whole_.empty()) {
      whole_.pop_back();
    } else if (negative_) {
      negative_ = false;
    } else {
      return false;
    }
    changed_ = true;
    ShowNumber();
    return true;
  }
  // At the first editable place there is nothing before the cursor, so nothing changes and false
  // is returned.
  const int p = PrevEditable(pos_);
  if (p < 0) return false;
  pos_ = p;
  return Delete();
}

bool GetBuffer::Left() {
  if (type_ == 'N') return false;
  const int p = PrevEditable(pos_);
  if (p < 0) return false;
  pos_ = p;
  return true;
}

bool GetBuffer::Right() {
  // The cursor may stop at size(), just past the last editable place, where Type refuses keys.
  if (type_ == 'N' || pos_ >= static_cast<int>(buffer_.size())) return false;
  pos_ = NextEditable(pos_ + 1);
  return true;
}

bool GetBuffer::Home() {
  if (type_ == 'N') return false;
  const int p = NextEditable(0);
  // Answering false when the cursor does not move tells the caller nothing changed.
  if (p == pos_) return false;
  pos_ = p;
  return true;
}

bool GetBuffer::End() {
  if (type_ == 'N') return false;
  // End goes just past the last character that is not blank: "AB  " with mask "XXXX" puts the
  // cursor at 2.
  int last = -1;
  for (int i = 0; i < static_cast<int>(buffer_.size()); ++i) {
    if (Editable(i) && buffer_[i] != ' ') last = i;
  }
  const int p = last < 0 ? NextEditable(0) : NextEditable(last + 1);
  if (p == pos_) return false;
  pos_ = p;
  return true;
}

void GetBuffer::SetPos(int pos) {
  // A number's cursor stays at its end whatever was clicked.
  if (type_ == 'N') return;
  pos_ = NextEditable(std::clamp(pos, 0, static_cast<int>(buffer_.size())));
}

void GetBuffer::Clear() {
  if (type_ == 'N') {
    whole_.clear();
    fraction_.clear();
    negative_ = false;
    in_fraction_ = false;
    ShowNumber();
    return;
  }
  // Fixed template characters stay; only the editable places are blanked.
  for (int i = 0; i < static_cast<int>(buffer_.size()); ++i) {
    if (Editable(i)) buffer_[i] = ' ';
  }
  pos_ = NextEditable(0);
}

void GetBuffer::Paste(std::string_view text) {
  // Overwrite mode is forced so that pasted characters are not pushed along by insert shifting. @K
  // is dropped because the field is cleared here anyway.
  clear_pending_ = false;
  Clear();
  const bool was_insert = insert_;
  insert_ = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') break;
    if (type_ != 'N' && pos_ >= static_cast<int>(buffer_.size())) break;
    // A character the template refuses is left out; a fixed character typed where the template
    // has the same one is taken as read.
    if (type_ != 'N' && pos_ > 0 && !Editable(pos_ - 1) && mask_[pos_ - 1] == c) continue;
    Type(static_cast<unsigned char>(c));
  }
  insert_ = was_insert;
  // The field counts as changed even when nothing pasted was taken.
  changed_ = true;
}

Value GetBuffer::Unformatted() const {
  switch (type_) {
    case 'N':
      return NumberValue();
    case 'L':
      return Value::Logical(!buffer_.empty() && (buffer_[0] == 'T' || buffer_[0] == 'Y'));
    case 'D': {
      bool blank = true;
      // An all-blank date gives the empty date; a filled date that DateFromText cannot read gives
      // nil.
      for (int i = 0; i < static_cast<int>(buffer_.size()); ++i) {
        if (Editable(i) && buffer_[i] != ' ') blank = false;
      }
      if (blank) return Value::FromDate(Date());
      const Date d = DateFromText(buffer_, date_format_);
      if (d == Date()) return {};
      return Value::FromDate(d);
    }
    default: {
      std::string text;
      for (int i = 0; i < static_cast<int>(buffer_.size()); ++i) {
        // Under R only the editable places make the value, so "(123)" plus the tail "45" gives
        // "12345". Without R the fixed characters are kept too.
        if (Editable(i) || !HasFunction('R')) text += buffer_[i];
      }
      return Value::Text(text + tail_);
    }
  }
}

bool GetBuffer::Assign() {
  const Value v = Unformatted();
  // With nil nothing is stored, and the variable keeps its previous value.
  if (v.IsNil()) return false;
  VarPut(v);
  return true;
}

std::string GetBuffer::DisplayText() const {
  // The blanks keep the field's width.
  if (type_ == 'N' && HasFunction('Z') && NumberValue().num() == 0) {
    return std::string(buffer_.size(), ' ');
  }
  return buffer_;
}

void GetBuffer::NumberFromValue(const Value& value) {
  const double v = value.num();
  negative_ = v < 0;
  const std::string digits = FixedDigits(v < 0 ? -v : v, decimals_);
  const size_t point = digits.find('.');
  whole_ = digits.substr(0, point);
  // An all-zero whole part has no non-zero digit, and clamping to the size empties it. So 0.50
  // leaves whole_ empty and fraction_ as "50".
  whole_.erase(0, std::min(whole_.find_first_not_of('0'), whole_.size()));
  fraction_ = point == std::string::npos ? std::string() : digits.substr(point + 1);
  ShowNumber();
}

Value GetBuffer::NumberValue() const {
  // An empty whole part reads as 0. The value keeps the width and decimals from BuildMask, not
  // those of the digits typed.
  std::string text = whole_.empty() ? "0" : whole_;
  if (!fraction_.empty()) text += "." + fraction_;
  double v = std::strtod(text.c_str(), nullptr);
  if (negative_) v = -v;
  return Value::Num(v, width_, decimals_);
}

void GetBuffer::ShowNumber() {
  // While edited the number always shows its digits: Z (zero as blanks) waits for DisplayText.
  std::string kept;
  // Z and K are dropped, but the other function letters such as E still shape the text.
  for (char f : functions_) {
    if (f != 'Z' && f != 'K') kept += f;
  }
  const std::string fn = kept.empty() ? std::string() : "@" + kept + " ";
  buffer_ = Transform(NumberValue(), fn + mask_);
  pos_ = static_cast<int>(buffer_.size());
}

int GetBuffer::MaxWholeDigits() const {
  const size_t point = mask_.find('.');
  const int places = static_cast<int>(std::count_if(
      mask_.begin(), point == std::string::npos ? mask_.end() : mask_.begin() + point,
      [](char m) { return m == '9' || m == '#'; }));
  // While negative, one template place is given to the minus sign.
  return std::max(0, places - (negative_ ? 1 : 0));
}

int GetBuffer::MaxDecimals() const { return decimals_; }

}  // namespace xb::ui
