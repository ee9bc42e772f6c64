// The kit's persistence of a window: its plain properties as "CLASS name" and "property=type value"
// lines (SaveToText, Load, the ".ffm" files of SaveFile and LoadFile), as a table (GenDbf), and as
// the program text that makes it (cGenPrg).
#include <cstdlib>

#include "platform/db/workarea.h"
#include "platform/os/files.h"
#include "platform/xbase/value_helpers.h"
#include "ui/window/window.h"

namespace xb::ui {

namespace {

// The properties the kit saves (aProperties) that are plain values.
Value PropertyOf(const TWindow& w, std::string_view name) {
  // Only these nine names give a value; any other name gives a nil Value, and SaveToText and
  // GenDbf skip nil values.
  if (name == "cTitle") return Value::Text(w.cTitle());
  if (name == "cVarName") return Value::Text(w.cVarName);
  if (name == "nClrText") return Value::Int(w.nClrText);
  if (name == "nClrPane") return Value::Int(w.nClrPane);
  if (name == "nTop") return Value::Int(w.nTop);
  if (name == "nLeft") return Value::Int(w.nLeft);
  if (name == "nWidth") return Value::Int(w.nWidth());
  if (name == "nHeight") return Value::Int(w.nHeight());
  if (name == "Cargo") return w.Cargo;
  return Value();
}

// This order sets the order of lines in SaveToText and of records in GenDbf. A name added here
// also needs a case in PropertyOf, or it is always nil and skipped. It also needs a case in Load,
// or it is ignored when read back.
constexpr std::string_view kProperties[] = {"cTitle", "cVarName", "nClrText", "nClrPane", "nTop",
                                            "nLeft",  "nWidth",   "nHeight",  "Cargo"};

}  // namespace

std::string TWindow::SaveToText() const {
  std::string out = "CLASS " + std::string(ClassName()) + "\r\n";
  for (std::string_view name : kProperties) {
    const Value v = PropertyOf(*this, name);
    if (v.IsNil()) continue;
    // The type letter sits right after '=' and the value follows without a separator, because Load
    // splits at the first '=' and reads the single character after it.
    out += std::string(name) + "=" + std::string(1, v.TypeLetter()) + CVALTOCHAR(v) + "\r\n";
  }
  return out;
}

// Nothing is set until the first line matches "CLASS <ClassName>" exactly. After that, lines
// without '=' or with no character after it are skipped, and unknown names are ignored. Width and
// height start from the current size, so a missing one keeps its value. Both are applied in one
// Move at the end.
bool TWindow::Load(std::string_view text) {
  size_t start = 0;
  bool first = true;
  int width = nWidth(), height = nHeight();
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Dropping a trailing carriage return lets text with either CRLF or bare LF line ends load the
    // same way.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      // On a wrong header this returns false before any property has changed. Empty text never
      // enters the loop, so it reaches Move with the current values and returns false.
      if (line != "CLASS " + std::string(ClassName())) return false;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq + 1 >= line.size()) continue;
    const std::string_view name = line.substr(0, eq);
    const char type = line[eq + 1];
    // Because eq + 1 < size here, eq + 2 is at most the size, so a line with a letter but no value
    // gives an empty text.
    const std::string value(line.substr(eq + 2));
    // Only lines typed 'N' are converted, so "nTop=C12" sets nTop to 0. atoi reads only leading
    // digits, after any leading blanks.
    const int number = type == 'N' ? std::atoi(value.c_str()) : 0;
    // Each colour goes through SetColor, with the other colour taken from its current field.
    if (name == "cTitle") cTitle(value);
    else if (name == "cVarName") cVarName = value;
    else if (name == "nClrText") SetColor(static_cast<gui::ColorRef>(number), nClrPane);
    else if (name == "nClrPane") SetColor(nClrText, static_cast<gui::ColorRef>(number));
    else if (name == "nTop") nTop = number;
    else if (name == "nLeft") nLeft = number;
    else if (name == "nWidth") width = number;
    else if (name == "nHeight") height = number;
    else if (name == "Cargo") Cargo = type == 'N' ? Value::Int(number) : Value::Text(value);
  }
  Move(nTop, nLeft, width, height);
  // This is true only when at least one line was read and the header matched, because a mismatch
  // has already returned false.
  return !first;
}

bool TWindow::SaveFile(const std::string& path) const {
  std::string name = path;
  // ".ffm" is added only when the whole path has no dot. A dot in a directory name, such as
  // "a.b/win", therefore stops it being added.
  if (name.find('.') == std::string::npos) name += ".ffm";
  return os::WriteFileAtomically(name, SaveToText()).ok();
}

// Creates a table with NAME, TYPE and VALUE character fields and opens it in a new area under an
// alias. It appends one record per non-nil property, then closes the area and reselects the area
// that was current before.
bool TWindow::GenDbf(std::string_view file) const {
  db::WorkAreas& areas = db::Areas();
  const std::vector<db::FieldSpec> structure = {
      {"NAME", 'C', 10, 0}, {"TYPE", 'C', 1, 0}, {"VALUE", 'C', 254, 0}};
  // If Create fails, nothing is opened and the current selection is left untouched.
  if (!areas.Create(file, structure)) return false;
  const int previous = areas.current();
  db::UseOptions options;
  options.new_area = true;
  options.alias = "__GENDBF";
  if (!areas.Use(file, options)) {
    areas.Select(previous);
    return false;
  }
  // The new area's number is taken here so that Close can find it after writing.
  const int area_number = areas.current();
  db::WorkArea& area = *areas.Current();
  bool written = true;
  for (std::string_view name : kProperties) {
    const Value v = PropertyOf(*this, name);
    if (v.IsNil()) continue;
    // The && chain stops at the first failure, and the loop then breaks, so records written before
    // it stay in the table. VALUE is cut to the field's 254 characters.
    written = area.Append() && area.PutField(0, Value::Text(name)) &&
              area.PutField(1, Value::Text(std::string(1, v.TypeLetter()))) &&
              area.PutField(2, Value::Text(CVALTOCHAR(v).substr(0, 254)));
    if (!written) break;
  }
  areas.Close(area_number);
  areas.Select(previous);
  return written;
}

// Unlike SaveFile, this adds no ".ffm", so the path must name the file in full.
bool TWindow::LoadFile(const std::string& path) {
  auto text = os::ReadWholeFile(path);
  if (!text.ok()) return false;
  return Load(text.value());
}

std::string TWindow::cGenPrg() const {
  std::string out = "\r\n DEFINE WINDOW oWnd FROM " + std::to_string(nTop) + ", " +
                    std::to_string(nLeft) + " TO " + std::to_string(nBottom) + ", " +
                    std::to_string(nRight) + " PIXEL TITLE \"" + cTitle() + "\"\r\n";
  for (const auto& control : aControls) {
    // Only controls whose class has a CGENPRG entry add text; null slots and all other controls
    // are skipped.
    if (control != nullptr && control->Class().Find("CGENPRG") != nullptr) {
      out += control->Send("cGenPrg").AsText();
    }
  }
  out += "\r\n ACTIVATE WINDOW oWnd\r\n";
  return out;
}

}  // namespace xb::ui
