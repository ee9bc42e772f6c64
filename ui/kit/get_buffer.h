// The edit buffer of an entry field (the object a TGet keeps as `oGet`): a variable reached
// through its get/set block, the xBase picture it is edited by, the text being edited and the
// cursor. It knows nothing of windows; TGet shows its text and feeds it the user's keys.
//
// Pictures: an optional function part ("@" and letters, ended by a blank) and a template.
//  - Functions: ! every letter upper case; R the template's other characters are shown but not
//    kept in the value; K the first key typed clears the field; Z a zero number shows blank;
//    E European (point and comma swap in numbers, dates as dd/mm/yy); D dates in the SET DATE
//    format.
//  - Template characters (one per position): 9 a digit (and a sign in numbers), # a digit, blank
//    or sign, X anything, A a letter, ! anything made upper case, N a letter or digit, L a logical
//    (T, F, Y, N), Y yes or no (Y, N). Any other character is fixed: the cursor skips it.
//  - Without a template: texts take X for each character of the value (! under @!), numbers 9s
//    for the value's width with the point, dates the SET DATE format's shape, logicals "L".
//
// Texts, dates and logicals are edited in place, position by position: typing overwrites (or
// inserts, shifting the rest right, in insert mode), Backspace and Delete close the gap, Home and
// End and the arrows move among the editable positions; a character the template refuses is not
// taken. Numbers are entered right to left, as on a calculator: digits come in at the right of
// the whole part, a point or comma moves on to the decimals (filled left to right), "-" changes
// the sign, Backspace takes the last digit back; the field always shows the number formatted by
// the picture.
//
// Assign stores the buffer's value in the variable (VarPut). A date buffer that names no real day
// is not a value: Assign refuses it (false) and the variable keeps its value.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb::ui {

class GetBuffer : public Object {
 public:
  // `set_get` is the variable's block ({|u| IIF(PCOUNT() == 0, v, v := u)}); `picture` may be "".
  GetBuffer(Value set_get, std::string picture);

  const ClassInfo& Class() const override;

  // The variable's value, and storing one (the buffer is not touched).
  Value VarGet() const;
  void VarPut(const Value& value);

  // Reads the variable into the buffer (the cursor goes to the first editable position).
  void UpdateBuffer();
  // The buffer's value (nil for a date that names no real day).
  Value Unformatted() const;
  // Stores the buffer's value; false (nothing stored) when it is no value.
  bool Assign();

  // Editing. Each answers whether it changed the buffer or the cursor.
  bool Type(unsigned char c);  // a printable character
  bool BackSpace();
  bool Delete();
  bool Left();
  bool Right();
  bool Home();
  bool End();
  void ToggleInsert() { insert_ = !insert_; }
  // Puts the cursor at buffer position `pos` (a click), on the next editable position.
  void SetPos(int pos);
  // Replaces the whole buffer with `text` typed from the start (a paste).
  void Paste(std::string_view text);
  // Clears the field (blank text, zero number).
  void Clear();

  const std::string& buffer() const { return buffer_; }
  int pos() const { return pos_; }  // 0-based cursor position in buffer()
  bool insert() const { return insert_; }
  bool changed() const { return changed_; }
  void set_changed(bool changed) { changed_ = changed; }
  char type() const { return type_; }  // 'C', 'N', 'D', 'L'
  const std::string& picture() const { return picture_; }
  const std::string& mask() const { return mask_; }
  // The text shown while the field has no focus (@Z blanks a zero number).
  std::string DisplayText() const;
  // Whether the picture has the function letter `f` ('R', 'K'...).
  bool HasFunction(char f) const { return functions_.find(f) != std::string::npos; }
  // Whether the first key should clear the field (@K, until a key is typed).
  bool clear_pending() const { return clear_pending_; }

  Value bSetGet;

 private:
  void BuildMask(const Value& value);
  bool Editable(int i) const;
  int NextEditable(int from) const;  // from included; size() when none
  int PrevEditable(int before) const;  // before excluded; -1 when none
  bool Accepts(int i, unsigned char& c) const;
  // Numbers.
  void NumberFromValue(const Value& value);
  Value NumberValue() const;
  void ShowNumber();
  int MaxWholeDigits() const;
  int MaxDecimals() const;

  std::string picture_;
  std::string functions_;  // upper-case function letters
  std::string mask_;       // one template character per buffer position
  std::string buffer_;
  int pos_ = 0;
  bool insert_ = false;
  bool changed_ = false;
  bool clear_pending_ = false;
  char type_ = 'C';
  int width_ = 0;      // numbers: whole-part width (sign included)
  int decimals_ = 0;   // numbers
  // Numbers entered right to left.
  std::string whole_;  // digits of the whole part, no leading zeros
  std::string fraction_;
  bool negative_ = false;
  bool in_fraction_ = false;
  std::string tail_;         // texts: the part of the value beyond the template, kept as it was
  std::string date_format_;  // dates
};

}  // namespace xb::ui
