/*
 * Parses resource scripts in the style of Windows .rc files into ResourceModules of dialogs,
 * menus, bitmaps, icons, string tables and raw data, and answers lookups through the module that
 * is current in this context. A Lexer turns the UTF-8 script into tokens, and ScriptParser fills
 * the module's maps by recursive descent, stopping at the first error, which is reported with its
 * line. File references go through a FileReader: LoadLibrary binds it to the script's folder and
 * FromEmbedded to a table of embedded files. Merge joins modules and refuses a name defined in two
 * of them. The free functions look in the resource library when one is set, and otherwise in the
 * executable's module.
 */
#include "platform/gui/resource.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "platform/gui/bmp.h"
#include "platform/gui/font.h"
#include "platform/gui/gdi.h"
#include "platform/os/coding.h"
#include "platform/os/files.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::gui {

// ---------------------------------------------------------------------------------------------
// Names and dialog units.

ResourceName::ResourceName(std::string_view text) {
  // A "#" followed only by digits, under 10 characters in all, is a number: "#12" gives id 12, and
  // the limit of eight digits keeps atoi within int. Anything else, "#12a" included, is a name
  // stored in upper case, so names match in any case.
  if (text.size() > 1 && text[0] == '#') {
    bool digits = true;
    for (char c : text.substr(1)) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits && text.size() < 10) {
      id = std::atoi(std::string(text.substr(1)).c_str());
      return;
    }
  }
  name = xb::ToUpper(text);
}

std::string ResourceName::ToString() const { return is_number() ? std::to_string(id) : name; }

// Rounds a*b/c to the nearest integer, halves away from zero, with the product in 64 bits.
// MulDiv(9, 6, 4) is (54 + 2) / 4 = 14, and MulDiv(-9, 6, 4) is -14. A divisor of 0 gives -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long half = (c > 0 ? c : -c) / 2;
  const long long q = (p >= 0) == (c > 0) ? (p + (p >= 0 ? half : -half)) / c
                                          : (p + (p >= 0 ? half : -half)) / c;
  return static_cast<int>(q);
}

// A dialog unit is a quarter of the base width or an eighth of the base height. With base {8, 16},
// x 10 becomes MulDiv(10, 8, 4) = 20 and y 10 becomes MulDiv(10, 16, 8) = 20.
Rect MapDialogRect(const Rect& r, Size base) {
  return {MulDiv(r.left, base.cx, 4), MulDiv(r.top, base.cy, 8), MulDiv(r.right, base.cx, 4),
          MulDiv(r.bottom, base.cy, 8)};
}

// Points become pixels at 96 per inch, negated: 8 points give -MulDiv(8, 96, 72) = -11, since
// 10.67 rounds to 11.
int DialogTemplate::FontHeight() const { return -MulDiv(font_points, 96, 72); }

Size DialogTemplate::BaseUnits() const {
  // Without a face or a positive size, the system's dialog base units apply. Otherwise the
  // template's font is created and measured on every call.
  if (font_face.empty() || font_points <= 0) return GetDialogBaseUnits();
  const FontPtr font = CreateFont(font_face, FontHeight(), font_weight, font_italic);
  return DialogBaseUnits(*font);
}

Rect DialogTemplate::ToPixels(const Rect& dialog_units) const {
  return MapDialogRect(dialog_units, BaseUnits());
}

// ---------------------------------------------------------------------------------------------
// The script parser.

namespace {

struct Constant {
  std::string_view name;
  std::uint32_t value;
};

// Window, dialog and control style names a script may use, with Windows' numbers.
constexpr Constant kConstants[] = {
    {"WS_OVERLAPPED", 0x00000000}, {"WS_POPUP", 0x80000000}, {"WS_CHILD", 0x40000000},
    {"WS_MINIMIZE", 0x20000000}, {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000},
    {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000}, {"WS_BORDER", 0x00800000},
    {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000}, {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000}, {"WS_GROUP", 0x00020000},
    {"WS_TABSTOP", 0x00010000}, {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
    {"WS_POPUPWINDOW", 0x80880000},
    {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_TOPMOST", 0x8}, {"WS_EX_TRANSPARENT", 0x20},
    {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_WINDOWEDGE", 0x100}, {"WS_EX_CLIENTEDGE", 0x200},
    {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_STATICEDGE", 0x20000},
    {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_SETFONT", 0x40},
    {"DS_MODALFRAME", 0x80}, {"DS_NOIDLEMSG", 0x100}, {"DS_CENTER", 0x800},
    {"SS_LEFT", 0x0}, {"SS_CENTER", 0x1}, {"SS_RIGHT", 0x2}, {"SS_ICON", 0x3},
    {"SS_BLACKRECT", 0x4}, {"SS_GRAYRECT", 0x5}, {"SS_WHITERECT", 0x6},
    {"SS_BLACKFRAME", 0x7}, {"SS_GRAYFRAME", 0x8}, {"SS_WHITEFRAME", 0x9},
    {"SS_SIMPLE", 0xB}, {"SS_LEFTNOWORDWRAP", 0xC}, {"SS_BITMAP", 0xE},
    {"SS_ETCHEDHORZ", 0x10}, {"SS_ETCHEDVERT", 0x11}, {"SS_ETCHEDFRAME", 0x12},
    {"SS_NOPREFIX", 0x80}, {"SS_NOTIFY", 0x100}, {"SS_CENTERIMAGE", 0x200},
    {"SS_SUNKEN", 0x1000},
    {"BS_PUSHBUTTON", 0x0}, {"BS_DEFPUSHBUTTON", 0x1}, {"BS_CHECKBOX", 0x2},
    {"BS_AUTOCHECKBOX", 0x3}, {"BS_RADIOBUTTON", 0x4}, {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6}, {"BS_GROUPBOX", 0x7}, {"BS_AUTORADIOBUTTON", 0x9},
    {"BS_OWNERDRAW", 0xB}, {"BS_LEFTTEXT", 0x20}, {"BS_BITMAP", 0x80},
    {"BS_MULTILINE", 0x2000}, {"BS_FLAT", 0x8000},
    {"ES_LEFT", 0x0}, {"ES_CENTER", 0x1}, {"ES_RIGHT", 0x2}, {"ES_MULTILINE", 0x4},
    {"ES_UPPERCASE", 0x8}, {"ES_LOWERCASE", 0x10}, {"ES_PASSWORD", 0x20},
    {"ES_AUTOVSCROLL", 0x40}, {"ES_AUTOHSCROLL", 0x80}, {"ES_NOHIDESEL", 0x100},
    {"ES_READONLY", 0x800}, {"ES_WANTRETURN", 0x1000}, {"ES_NUMBER", 0x2000},
    {"CBS_SIMPLE", 0x1}, {"CBS_DROPDOWN", 0x2}, {"CBS_DROPDOWNLIST", 0x3},
    {"CBS_OWNERDRAWFIXED", 0x10}, {"CBS_AUTOHSCROLL", 0x40}, {"CBS_SORT", 0x100},
    {"CBS_HASSTRINGS", 0x200}, {"CBS_NOINTEGRALHEIGHT", 0x400},
    {"LBS_NOTIFY", 0x1}, {"LBS_SORT", 0x2}, {"LBS_MULTIPLESEL", 0x8},
    {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_HASSTRINGS", 0x40}, {"LBS_USETABSTOPS", 0x80},
    {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_EXTENDEDSEL", 0x800},
    {"LBS_STANDARD", 0xA00003},
    {"SBS_HORZ", 0x0}, {"SBS_VERT", 0x1}, {"PBS_SMOOTH", 0x1},
    {"TVS_HASBUTTONS", 0x1}, {"TVS_HASLINES", 0x2}, {"TVS_LINESATROOT", 0x4},
    {"TVS_EDITLABELS", 0x8}, {"TVS_DISABLEDRAGDROP", 0x10}, {"TVS_SHOWSELALWAYS", 0x20},
    {"TVS_NOHSCROLL", 0x8000},
    {"TCS_FOCUSONBUTTONDOWN", 0x1000}, {"TCS_FOCUSNEVER", 0x8000},
};

// Statements that declare a control with its class and default style (WS_CHILD | WS_VISIBLE
// are added to every control).
struct ControlKind {
  std::string_view keyword;
  std::string_view class_name;
  std::uint32_t style;
  bool has_text;
};
// Control looks these up by keyword. The style is a default that the script's style expression can
// add to or clear bits from.
constexpr ControlKind kControlKinds[] = {
    {"LTEXT", "STATIC", 0x00020000, true},         // SS_LEFT | WS_GROUP
    {"RTEXT", "STATIC", 0x00020002, true},         // SS_RIGHT | WS_GROUP
    {"CTEXT", "STATIC", 0x00020001, true},         // SS_CENTER | WS_GROUP
    {"PUSHBUTTON", "BUTTON", 0x00010000, true},    // BS_PUSHBUTTON | WS_TABSTOP
    {"DEFPUSHBUTTON", "BUTTON", 0x00010001, true},
    {"CHECKBOX", "BUTTON", 0x00010002, true},
    {"AUTOCHECKBOX", "BUTTON", 0x00010003, true},
    {"RADIOBUTTON", "BUTTON", 0x00000004, true},
    {"AUTORADIOBUTTON", "BUTTON", 0x00000009, true},
    {"GROUPBOX", "BUTTON", 0x00000007, true},
    {"EDITTEXT", "EDIT", 0x00810000, false},       // ES_LEFT | WS_BORDER | WS_TABSTOP
    {"COMBOBOX", "COMBOBOX", 0x00010001, false},   // CBS_SIMPLE | WS_TABSTOP
    {"LISTBOX", "LISTBOX", 0x00800001, false},     // LBS_NOTIFY | WS_BORDER
    {"SCROLLBAR", "SCROLLBAR", 0x00000000, false},
    {"ICON", "STATIC", 0x00000003, true},          // SS_ICON
};

// WS_CHILD | WS_VISIBLE (0x40000000 | 0x10000000), the base of every control's style.
constexpr std::uint32_t kChildVisible = 0x50000000;

}  // namespace

// The script's tokens; named (not file-local) because ScriptParser, a friend of ResourceModule,
// holds them.
namespace resource_script {

// BEGIN and END come out as kBegin and kEndBlock, the same as braces. kOther marks the token
// returned with a lexing error.
enum class Tok { kEnd, kNumber, kString, kWord, kComma, kBar, kBegin, kEndBlock, kOther };

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;  // word (upper case), string (UTF-8 as written, escapes resolved)
  // The value of a kNumber token, as strtoll read it.
  std::int64_t number = 0;
  // The line the token starts on, counted from 1; the parser reports errors at this line.
  int line = 0;
};

class Lexer {
 public:
  // Holds only a view of the script, so the script must outlive the lexer.
  explicit Lexer(std::string_view s) : s_(s) {}

  // Token := number | "string" | word | , | '|' | { | } ; comments // ... and /* ... */
  Token Next(std::string* error) {
    // Blanks and comments are skipped first, so the token's line is the line of its first
    // character.
    SkipBlanks();
    Token t;
    t.line = line_;
    // At the end of the script, every further call returns a kEnd token.
    if (p_ >= s_.size()) return t;
    const char c = s_[p_];
    if (c == ',') return ++p_, t.kind = Tok::kComma, t;
    if (c == '|') return ++p_, t.kind = Tok::kBar, t;
    if (c == '{') return ++p_, t.kind = Tok::kBegin, t;
    if (c == '}') return ++p_, t.kind = Tok::kEndBlock, t;
    if (c == '"') return String(error);
    // A number starts with a digit, or with a minus directly before one, and runs over all letters
    // and digits, so hex such as 0x1F is one token. A trailing L is dropped, and strtoll with base
    // 0 reads the rest, so "010" is 8. Any text left unread, as in "12AB", is an error.
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && p_ + 1 < s_.size() &&
                                                        std::isdigit(static_cast<unsigned char>(s_[p_ + 1])))) {
      std::size_t end = p_ + 1;
      while (end < s_.size() && std::isalnum(static_cast<unsigned char>(s_[end]))) ++end;
      std::string digits(s_.substr(p_, end - p_));
      if (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l')) digits.pop_back();
      char* stop = nullptr;
      t.number = std::strtoll(digits.c_str(), &stop, 0);
      if (stop == nullptr || *stop != '\0') {
        *error = "bad number \"" + digits + "\"";
        t.kind = Tok::kOther;
      } else {
        t.kind = Tok::kNumber;
      }
      p_ = end;
      return t;
    }
    // Words may contain letters, digits, '_' and '.', and are upper-cased, so keywords and style
    // names match in any case.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t end = p_;
      while (end < s_.size() &&
             (std::isalnum(static_cast<unsigned char>(s_[end])) || s_[end] == '_' || s_[end] == '.'))
        ++end;
      t.text = xb::ToUpper(s_.substr(p_, end - p_));
      t.kind = t.text == "BEGIN" ? Tok::kBegin : t.text == "END" ? Tok::kEndBlock : Tok::kWord;
      p_ = end;
      return t;
    }
    *error = std::string("unexpected character '") + c + "'";
    ++p_;
    t.kind = Tok::kOther;
    return t;
  }

 private:
  void SkipBlanks() {
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '\n') {
        ++line_, ++p_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++p_;
      } else if (s_.substr(p_, 2) == "//" || c == '#') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
      } else if (s_.substr(p_, 2) == "/*") {
        p_ += 2;
        while (p_ < s_.size() && s_.substr(p_, 2) != "*/") line_ += s_[p_++] == '\n';
        p_ = std::min(s_.size(), p_ + 2);
      } else {
        return;
      }
    }
  }

  // "text": "" is a quote; \n \r \t \\ \" are escapes.
  Token String(std::string* error) {
    Token t;
    t.line = line_;
    t.kind = Tok::kString;
    // Steps past the opening quote.
    ++p_;
    while (true) {
      // A text must close on its own line; reaching a newline or the end first is an error.
      if (p_ >= s_.size() || s_[p_] == '\n') {
        *error = "text not closed";
        t.kind = Tok::kOther;
        return t;
      }
      const char c = s_[p_++];
      if (c == '"') {
        // A doubled quote inside the text stands for one quote and does not close the text.
        if (p_ < s_.size() && s_[p_] == '"') {
          t.text.push_back('"');
          ++p_;
          continue;
        }
        return t;
      }
      if (c == '\\' && p_ < s_.size()) {
        const char e = s_[p_++];
        t.text.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e);
        continue;
      }
      t.text.push_back(c);
    }
  }

  std::string_view s_;
  std::size_t p_ = 0;
  // Lines are counted from 1.
  int line_ = 1;
};

}  // namespace resource_script

namespace {

std::optional<IconPtr> DecodeIcon(std::string_view bytes, std::string* error);

}  // namespace

// A recursive-descent parser with one token of lookahead held in tok_. Each rule method consumes
// its own tokens and calls Fail on a mismatch. Once error_ is set, every loop ends because each
// one tests ok().
class ScriptParser {
  using Tok = resource_script::Tok;
  using Token = resource_script::Token;
  using Lexer = resource_script::Lexer;

  // Limits that keep hostile scripts from exhausting the stack or asking for absurd fonts.
  static constexpr int kMaxMenuDepth = 16;
  // Font sizes outside 1..144 points are refused in a dialog's FONT option. Menus may nest 16
  // popups below the top level before parsing fails.
  static constexpr int kMaxFontPoints = 144;

 public:
  // The first token is read at once, so tok_ holds the next unread token from the start. read_file
  // is kept by reference and must outlive the parser; Parse keeps it alive for the whole of Run.
  ScriptParser(std::string module_name, std::string_view script,
               const ResourceModule::FileReader& read_file)
      : module_name_(std::move(module_name)), lexer_(script), read_file_(read_file) {
    Advance();
  }

  // Run owns the module, and module_ is a plain pointer to it for the rule methods. On failure the
  // partial module is dropped, and the error reads "name:line: what".
  ResourceModule::ParseResult Run() {
    auto module = std::make_shared<ResourceModule>();
    module->name_ = module_name_;
    module_ = module.get();
    while (ok() && tok_.kind != Tok::kEnd) Statement();
    if (!ok()) return {nullptr, module_name_ + ":" + std::to_string(error_line_) + ": " + error_};
    return {std::move(module), {}};
  }

 private:
  bool ok() const { return error_.empty(); }
  // Only the first error is kept, with the line of the token that was current at that moment;
  // later failures, often caused by the first, are ignored.
  void Fail(const std::string& what) {
    if (ok()) {
      error_ = what;
      error_line_ = tok_.line;
    }
  }
  void Advance() {
    std::string lex_error;
    // A lexing error fails the parse even though the lexer still hands back a kOther token.
    tok_ = lexer_.Next(&lex_error);
    if (!lex_error.empty()) Fail(lex_error);
  }
  bool Accept(Tok kind) {
    if (tok_.kind != kind) return false;
    Advance();
    return true;
  }
  void Expect(Tok kind, const char* what) {
    if (!Accept(kind)) Fail(std::string("expected ") + what);
  }
  bool IsWord(std::string_view w) const { return tok_.kind == Tok::kWord && tok_.text == w; }

  // The lexer keeps texts in UTF-8; captions, strings and menu texts are stored in Windows-1252.
  std::string Text() {  // a quoted text, converted to Windows-1252
    if (tok_.kind != Tok::kString) {
      Fail("expected a quoted text");
      return {};
    }
    std::string s = xb::Cp1252FromUtf8(tok_.text);
    Advance();
    return s;
  }
  std::string RawText() {  // a quoted text as written (file names)
    if (tok_.kind != Tok::kString) {
      Fail("expected a quoted file name");
      return {};
    }
    std::string s = tok_.text;
    Advance();
    return s;
  }
  int Number() {
    if (tok_.kind != Tok::kNumber) {
      Fail("expected a number");
      return 0;
    }
    const auto n = tok_.number;
    Advance();
    // Values from INT32_MIN to UINT32_MAX are accepted and kept as their 32-bit pattern:
    // 0xFFFFFFFF comes back as -1 and 0x80000000 as INT32_MIN, which Style turns back into
    // unsigned.
    if (n < INT32_MIN || n > UINT32_MAX) Fail("number out of range");
    return static_cast<int>(static_cast<std::uint32_t>(n));
  }
  // expr := term { '|' term }; term := [NOT] (number | constant)
  std::uint32_t Style(std::uint32_t base = 0) {
    // Terms are applied left to right onto base, and NOT clears a term's bits from what came
    // before. With the PUSHBUTTON base 0x50010000, "NOT WS_TABSTOP | WS_DISABLED" gives 0x50000000
    // and then 0x58000000.
    std::uint32_t value = base;
    do {
      bool negate = false;
      if (IsWord("NOT")) negate = true, Advance();
      std::uint32_t term = 0;
      if (tok_.kind == Tok::kNumber) {
        term = static_cast<std::uint32_t>(Number());
      } else if (tok_.kind == Tok::kWord) {
        bool found = false;
        for (const Constant& c : kConstants)
          if (c.name == tok_.text) term = c.value, found = true;
        // An unknown name ends the expression at once, returning the value gathered so far.
        if (!found) return Fail("unknown style name " + tok_.text), value;
        Advance();
      } else {
        return Fail("expected a style"), value;
      }
      value = negate ? value & ~term : value | term;
    } while (Accept(Tok::kBar));
    return value;
  }
  ResourceName Name() {
    ResourceName n;
    // A number gives a numeric name. A word or quoted text goes through ResourceName's text
    // constructor, so "#5" also becomes number 5.
    if (tok_.kind == Tok::kNumber) {
      n = ResourceName(Number());
    } else if (tok_.kind == Tok::kWord || tok_.kind == Tok::kString) {
      n = ResourceName(std::string_view(xb::Cp1252FromUtf8(tok_.text)));
      Advance();
    } else {
      Fail("expected a resource name or number");
    }
    return n;
  }
  // A coordinate of a box: 16 bits, as Windows keeps them in templates.
  int Coordinate() {
    // Windows templates keep boxes in 16 bits, so values outside -32768..32767 fail. After any
    // failure this returns 0.
    const int n = Number();
    if (n < -32768 || n > 32767) Fail("coordinate " + std::to_string(n) + " out of range");
    return ok() ? n : 0;
  }
  Rect Box() {  // x, y, cx, cy
    // The line is taken before the coordinates, so a negative size is reported at the start of the
    // box rather than where the parser stopped.
    const int line = tok_.line;
    const int x = Coordinate();
    Expect(Tok::kComma, "','");
    const int y = Coordinate();
    Expect(Tok::kComma, "','");
    const int cx = Coordinate();
    Expect(Tok::kComma, "','");
    const int cy = Coordinate();
    if (ok() && (cx < 0 || cy < 0)) {
      Fail("negative width or height");
      error_line_ = line;
    }
    // x, y, width, height become left, top, right, bottom: 10, 20, 50, 14 gives {10, 20, 60, 34}.
    return {x, y, x + cx, y + cy};
  }

  std::optional<std::string> File(const std::string& file) {
    // An empty reader finds no file, so every file reference then fails.
    auto bytes = read_file_ ? read_file_(file) : std::nullopt;
    if (!bytes) Fail("file \"" + file + "\" not found");
    return bytes;
  }

  // statement := STRINGTABLE BEGIN {number [,] text} END
  //            | name (DIALOG | DIALOGEX) box {option} BEGIN {control} END
  //            | name BITMAP "file" | name ICON "file"
  //            | name MENU BEGIN {item} END
  //            | name type "file"            (a type of the program's own: the file's bytes)
  void Statement() {
    if (IsWord("STRINGTABLE")) {
      // Words after STRINGTABLE (memory options) are skipped up to BEGIN.
      Advance();
      while (tok_.kind == Tok::kWord && ok()) Advance();  // memory options are ignored
      Expect(Tok::kBegin, "BEGIN");
      while (ok() && tok_.kind != Tok::kEndBlock) {
        const int id = Number();
        // The comma between the id and the text is optional.
        Accept(Tok::kComma);
        std::string s = Text();
        // String ids are unique across the module; defining an id a second time fails.
        if (ok() && !module_->strings_.emplace(id, std::move(s)).second)
          Fail("string " + std::to_string(id) + " defined twice");
      }
      Expect(Tok::kEndBlock, "END");
      return;
    }
    // Every other statement starts with a resource name, followed by its type word.
    const ResourceName name = Name();
    if (!ok()) return;
    if (tok_.kind != Tok::kWord) return Fail("expected DIALOG, BITMAP, ICON or MENU");
    const std::string kind = tok_.text;
    Advance();
    if (kind == "DIALOG" || kind == "DIALOGEX") {
      Dialog(name);
    } else if (kind == "BITMAP") {
      const std::string file = RawText();
      if (!ok()) return;
      auto bytes = File(file);
      if (!bytes) return;
      ImageResult image = DecodeBmp(*bytes);
      if (!image.ok()) return Fail(file + ": " + image.error);
      // Names are unique within each kind: a second bitmap with the same name fails, but a dialog
      // and a bitmap may share a name.
      if (!module_->bitmaps_.emplace(name, image.bitmap).second)
        Fail("bitmap " + name.ToString() + " defined twice");
    } else if (kind == "ICON") {
      const std::string file = RawText();
      if (!ok()) return;
      auto bytes = File(file);
      if (!bytes) return;
      std::string why;
      auto icon = DecodeIcon(*bytes, &why);
      if (!icon) return Fail(file + ": " + why);
      if (!module_->icons_.emplace(name, *icon).second)
        Fail("icon " + name.ToString() + " defined twice");
    } else if (kind == "MENU" || kind == "MENUEX") {
      MenuTemplate menu;
      menu.name = name;
      MenuItems(&menu.items);
      if (ok() && !module_->menus_.emplace(name, std::move(menu)).second)
        Fail("menu " + name.ToString() + " defined twice");
    } else if (tok_.kind == Tok::kString) {
      const std::string file = RawText();
      if (!ok()) return;
      auto bytes = File(file);
      if (!bytes) return;
      if (!module_->data_.emplace(std::pair(kind, name), std::move(*bytes)).second)
        Fail(kind + " " + name.ToString() + " defined twice");
    } else {
      Fail("unknown resource type " + kind);
    }
  }

  void Dialog(const ResourceName& name) {
    DialogTemplate d;
    d.name = name;
    d.style = 0x80C80080;  // WS_POPUP | WS_BORDER | WS_SYSMENU | DS_MODALFRAME, Windows' default
    d.rect = Box();
    // DIALOGEX may give a help id after the box; it is read and dropped.
    if (Accept(Tok::kComma)) Number();  // DIALOGEX help id
    // option := STYLE expr | EXSTYLE expr | CAPTION text | FONT points, face [, weight, italic
    //           [, charset]] | CLASS text | MENU name
    while (ok() && tok_.kind == Tok::kWord) {
      // Options run while the current token is a word. BEGIN lexes as kBegin, which ends them.
      const std::string option = tok_.text;
      Advance();
      if (option == "STYLE") {
        d.style = Style();
      } else if (option == "EXSTYLE") {
        d.ex_style = Style();
      } else if (option == "CAPTION") {
        d.caption = Text();
      } else if (option == "FONT") {
        // FONT needs a size and a face. Weight and italic are optional, and a fifth value, the
        // charset, is read and ignored.
        d.font_points = Number();
        if (d.font_points < 1 || d.font_points > kMaxFontPoints)
          Fail("font size " + std::to_string(d.font_points) + " out of range");
        Expect(Tok::kComma, "','");
        d.font_face = Text();
        if (Accept(Tok::kComma)) {
          d.font_weight = Number();
          if (Accept(Tok::kComma)) d.font_italic = Number() != 0;
          if (Accept(Tok::kComma)) Number();
        }
      } else if (option == "CLASS") {
        d.class_name = Text();
      } else if (option == "MENU") {
        d.menu = Name();
      } else {
        return Fail("unknown dialog option " + option);
      }
    }
    // Controls are read until END, or until the end of the script, where this Expect then fails.
    Expect(Tok::kBegin, "BEGIN");
    while (ok() && tok_.kind != Tok::kEndBlock && tok_.kind != Tok::kEnd) d.items.push_back(Control());
    Expect(Tok::kEndBlock, "END");
    if (ok() && !module_->dialogs_.emplace(name, std::move(d)).second)
      Fail("dialog " + name.ToString() + " defined twice");
  }

  // control := CONTROL text, id, class, style, x, y, cx, cy [, exstyle]
  //          | kind [text,] id, x, y, cx, cy [, style [, exstyle]]
  DialogItem Control() {
    DialogItem item;
    if (tok_.kind != Tok::kWord) {
      Fail("expected a control");
      return item;
    }
    const std::string keyword = tok_.text;
    Advance();
    // The CONTROL form names its class and gives the style before the box. Its caption may be a
    // number, kept as its decimal text.
    if (keyword == "CONTROL") {
      item.caption = tok_.kind == Tok::kNumber ? std::to_string(Number()) : Text();
      Expect(Tok::kComma, "','");
      item.id = Number();
      Expect(Tok::kComma, "','");
      if (tok_.kind == Tok::kString || tok_.kind == Tok::kWord) {
        // A class name given as a word arrives upper case from the lexer; a quoted one keeps its
        // case unless Normalise recognises it.
        item.class_name = xb::Cp1252FromUtf8(tok_.text);
        Advance();
      } else {
        Fail("expected a class name");
      }
      Normalise(&item.class_name);
      Expect(Tok::kComma, "','");
      // The style starts from WS_CHILD | WS_VISIBLE, so a script can also remove those bits with
      // NOT.
      item.style = Style(kChildVisible);
      Expect(Tok::kComma, "','");
      item.rect = Box();
      if (Accept(Tok::kComma)) item.ex_style = Style();
      return item;
    }
    // The keyword forms take their class and default style from kControlKinds. Only the kinds with
    // text take a caption, and an optional style expression adds to or clears bits of the default.
    for (const ControlKind& kind : kControlKinds) {
      if (kind.keyword != keyword) continue;
      item.class_name = std::string(kind.class_name);
      if (kind.has_text) {
        item.caption = tok_.kind == Tok::kNumber ? std::to_string(Number()) : Text();
        Expect(Tok::kComma, "','");
      }
      item.id = Number();
      Expect(Tok::kComma, "','");
      item.rect = Box();
      item.style = kChildVisible | kind.style;
      if (Accept(Tok::kComma)) item.style = Style(kChildVisible | kind.style);
      if (Accept(Tok::kComma)) item.ex_style = Style();
      return item;
    }
    Fail("unknown control " + keyword);
    return item;
  }

  // The six standard class names are upper-cased whatever case the script used, so "Button"
  // becomes "BUTTON"; other class names stay as written.
  static void Normalise(std::string* class_name) {
    static constexpr std::string_view kStandard[] = {"BUTTON", "STATIC", "EDIT", "COMBOBOX",
                                                     "LISTBOX", "SCROLLBAR"};
    const std::string upper = xb::ToUpper(*class_name);
    for (auto s : kStandard)
      if (upper == s) *class_name = upper;
  }

  // item := MENUITEM text, id [, option {[,] option}] | MENUITEM SEPARATOR
  //       | POPUP text [, option...] BEGIN {item} END
  void MenuItems(std::vector<MenuItemTemplate>* items, int depth = 0) {
    // The top menu is depth 0 and each POPUP adds one, so the 17th nested popup fails before its
    // BEGIN is read.
    if (depth > kMaxMenuDepth) return Fail("menus nested too deep");
    Expect(Tok::kBegin, "BEGIN");
    while (ok() && tok_.kind != Tok::kEndBlock && tok_.kind != Tok::kEnd) {
      MenuItemTemplate item;
      if (IsWord("MENUITEM")) {
        Advance();
        if (IsWord("SEPARATOR")) {
          Advance();
          // A separator has no text and no id.
          item.flags = kMfSeparator;
        } else {
          item.text = Text();
          Expect(Tok::kComma, "','");
          item.id = Number();
          item.flags = MenuOptions();
        }
      } else if (IsWord("POPUP")) {
        Advance();
        item.text = Text();
        item.flags = kMfPopup | MenuOptions();
        MenuItems(&item.items, depth + 1);
      } else {
        Fail("expected MENUITEM or POPUP");
      }
      // A failed item is still added; the loop then ends on ok(), and Run discards the module.
      items->push_back(std::move(item));
    }
    Expect(Tok::kEndBlock, "END");
  }

  unsigned MenuOptions() {
    unsigned flags = 0;
    while (ok() && (tok_.kind == Tok::kComma || tok_.kind == Tok::kWord)) {
      // Commas between options are optional and are skipped.
      if (Accept(Tok::kComma)) continue;
      // A word that is not an option ends the list without being consumed: it is the next item's
      // MENUITEM or POPUP, or an error for the caller to find.
      const std::string w = tok_.text;
      if (w == "GRAYED") flags |= kMfGrayed;
      else if (w == "INACTIVE") flags |= kMfDisabled;
      else if (w == "CHECKED") flags |= kMfChecked;
      else if (w == "MENUBREAK") flags |= kMfMenuBreak;
      else if (w == "MENUBARBREAK") flags |= kMfMenuBarBreak;
      else if (w == "HELP") flags |= kMfHelp;
      else break;  // the next statement's keyword
      Advance();
    }
    return flags;
  }

  std::string module_name_;
  Lexer lexer_;
  const ResourceModule::FileReader& read_file_;
  // Points into the module that Run owns, and is valid only while Run executes.
  ResourceModule* module_ = nullptr;
  // The lookahead: the next token that no rule has consumed yet.
  Token tok_;
  std::string error_;
  // The line of the first error, used in the message.
  int error_line_ = 0;
};

namespace {

// Icon files: ICONDIR (reserved 0, type 1, count), 16-byte entries (width, height, colours,
// reserved, planes, bits, size u32, offset u32), each image a DIB of twice the icon's height
// (colour rows, then the 1-bit AND mask: 1 = transparent). A .bmp may stand for an icon: the
// colour of its top-left pixel is then transparent. The largest image of an icon file is used.
std::optional<IconPtr> DecodeIcon(std::string_view bytes, std::string* error) {
  // Little-endian field readers at a byte offset; the callers check the file's size before each
  // read.
  auto u16 = [&](std::size_t at) { return unsigned{os::DecodeFixed16(bytes.data() + at)}; };
  auto u32 = [&](std::size_t at) { return os::DecodeFixed32(bytes.data() + at); };
  auto icon = std::make_shared<Icon>();
  // A file starting with "BM" is a .bmp standing in for an icon. Every pixel with the top-left
  // pixel's colour is marked white in the mask, the transparent value, and all other pixels stay
  // black, which is opaque.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    ImageResult image = DecodeBmp(bytes);
    if (!image.ok()) return *error = image.error, std::nullopt;
    icon->color = image.bitmap;
    icon->mask = std::make_shared<Bitmap>(image.bitmap->width(), image.bitmap->height(), kBlack, true);
    const ColorRef key = image.bitmap->Pixel(0, 0);
    for (int y = 0; y < image.bitmap->height(); ++y)
      for (int x = 0; x < image.bitmap->width(); ++x)
        if (image.bitmap->Pixel(x, y) == key) icon->mask->SetPixel(x, y, kWhite);
    return icon;
  }
  // An icon directory needs reserved 0, type 1 and at least one image.
  if (bytes.size() < 6 || u16(0) != 0 || u16(2) != 1 || u16(4) == 0)
    return *error = "not an icon or bitmap file", std::nullopt;
  const unsigned count = u16(4);
  // The whole directory of count 16-byte entries must lie inside the file before any entry is
  // read.
  if (bytes.size() < 6 + 16ull * count) return *error = "icon directory past the end", std::nullopt;
  std::size_t best = 0;
  unsigned best_area = 0;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16ull * i;
    // A width or height byte of 0 means 256. Images are compared by area and the first of equal
    // areas wins, so entries of 16x16, 32x32 and 32x32 pick the second.
    const unsigned w = static_cast<unsigned char>(bytes[e]) ? static_cast<unsigned char>(bytes[e]) : 256;
    const unsigned h = static_cast<unsigned char>(bytes[e + 1]) ? static_cast<unsigned char>(bytes[e + 1]) : 256;
    if (w * h > best_area) best_area = w * h, best = e;
  }
  // The chosen image's size and offset must lie inside the file. Comparing size with bytes.size()
  // - offset avoids computing offset + size, which could overflow.
  const std::size_t size = u32(best + 8), offset = u32(best + 12);
  if (offset > bytes.size() || size > bytes.size() - offset)
    return *error = "icon image past the end", std::nullopt;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset;
  std::size_t mask_at = 0;
  ImageResult image = DecodeDib({data, size}, 2, &mask_at);
  if (!image.ok()) return *error = image.error, std::nullopt;
  const int w = image.bitmap->width(), h = image.bitmap->height();
  icon->color = image.bitmap;
  icon->mask = std::make_shared<Bitmap>(w, h, kBlack, true);
  // Mask rows are padded to 4 bytes: a width of 20 gives ((20 + 31) / 32) * 4 = 4 bytes a row.
  const std::size_t stride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
  // When the mask does not fit after the colour rows, the mask stays all black and the whole image
  // is opaque.
  if (mask_at <= size && stride * static_cast<std::size_t>(h) <= size - mask_at) {
    for (int y = 0; y < h; ++y) {
      // Rows are stored bottom-up, so image row y is stored row h-1-y. Bits run from the high bit
      // of each byte, and a set bit is transparent.
      const std::uint8_t* row = data + mask_at + stride * static_cast<std::size_t>(h - 1 - y);
      for (int x = 0; x < w; ++x)
        if ((row[x / 8] >> (7 - x % 8)) & 1) icon->mask->SetPixel(x, y, kWhite);
    }
  }
  return icon;
}

}  // namespace

ResourceModule::ParseResult ResourceModule::Parse(std::string module_name,
                                                  std::string_view script_utf8,
                                                  const FileReader& read_file) {
  // The parser lives only for this call, so the reader passed in has to outlive just this call.
  return ScriptParser(std::move(module_name), script_utf8, read_file).Run();
}

ResourceModule::ParseResult ResourceModule::FromEmbedded(const EmbeddedResources& e) {
  const std::string_view script(reinterpret_cast<const char*>(e.script), e.script_size);
  // Files are looked up by exact name in the embedded table, one entry at a time. A name that is
  // not present gives nothing, and the statement that referenced it fails.
  return Parse(e.module_name, script, [&e](std::string_view file) -> std::optional<std::string> {
    for (std::size_t i = 0; i < e.file_count; ++i) {
      if (file == e.files[i].name)
        return std::string(reinterpret_cast<const char*>(e.files[i].bytes), e.files[i].size);
    }
    return std::nullopt;
  });
}

ResourceModule::ParseResult ResourceModule::LoadLibrary(const std::string& script_path) {
  auto script = os::ReadWholeFile(script_path);
  if (!script.ok()) return {nullptr, script.status().ToString()};
  const std::size_t slash = script_path.find_last_of('/');
  // File names in the script are relative to the script's folder, kept here with its trailing
  // slash; a path without a slash leaves them relative to the working directory. The module is
  // named by the script path, which prefixes its error messages.
  const std::string folder = slash == std::string::npos ? "" : script_path.substr(0, slash + 1);
  return Parse(script_path, *script, [&folder](std::string_view file) -> std::optional<std::string> {
    auto bytes = os::ReadWholeFile(folder + std::string(file));
    if (!bytes.ok()) return std::nullopt;
    return std::move(bytes).value();
  });
}

ResourceModule::ParseResult ResourceModule::Merge(
    std::string module_name, const std::vector<std::shared_ptr<const ResourceModule>>& modules) {
  auto merged = std::make_shared<ResourceModule>();
  merged->name_ = module_name;
  std::string error;
  // Copies one map of a module into the merged one. A key already present keeps its first value,
  // and only the first such clash is recorded, naming the module that brought the second copy.
  auto take = [&](auto& into, const auto& from, std::string_view kind, const ResourceModule& m,
                  auto name_of) {
    for (const auto& [key, value] : from) {
      auto [it, added] = into.emplace(key, value);
      (void)it;
      if (!added && error.empty()) {
        error = module_name + ": " + std::string(kind) + " " + name_of(key) + " in more than one " +
                "module (the second: " + m.name_ + ")";
      }
    }
  };
  auto resource_name = [](const ResourceName& n) { return n.ToString(); };
  // Null modules are skipped. Merging carries on after a clash, but any clash turns the result
  // into an error with no module.
  for (const auto& m : modules) {
    if (m == nullptr) continue;
    take(merged->dialogs_, m->dialogs_, "dialog", *m, resource_name);
    take(merged->menus_, m->menus_, "menu", *m, resource_name);
    take(merged->bitmaps_, m->bitmaps_, "bitmap", *m, resource_name);
    take(merged->icons_, m->icons_, "icon", *m, resource_name);
    take(merged->strings_, m->strings_, "string", *m, [](int id) { return std::to_string(id); });
    take(merged->data_, m->data_, "resource", *m,
         [](const auto& key) { return key.first + " " + key.second.ToString(); });
  }
  if (!error.empty()) return {nullptr, error};
  return {std::move(merged), {}};
}

const DialogTemplate* ResourceModule::FindDialog(const ResourceName& name) const {
  auto it = dialogs_.find(name);
  return it == dialogs_.end() ? nullptr : &it->second;
}

std::vector<const DialogTemplate*> ResourceModule::Dialogs() const {
  std::vector<const DialogTemplate*> all;
  all.reserve(dialogs_.size());
  for (const auto& [name, tpl] : dialogs_) all.push_back(&tpl);
  return all;
}

const MenuTemplate* ResourceModule::FindMenu(const ResourceName& name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : &it->second;
}

BitmapPtr ResourceModule::LoadBitmap(const ResourceName& name) const {
  auto it = bitmaps_.find(name);
  // Bitmaps are handed out through Clone, while icons are returned as the stored shared pointer
  // itself.
  return it == bitmaps_.end() ? nullptr : it->second->Clone();
}

IconPtr ResourceModule::LoadIcon(const ResourceName& name) const {
  auto it = icons_.find(name);
  return it == icons_.end() ? nullptr : it->second;
}

std::optional<std::string> ResourceModule::LoadData(std::string_view type,
                                                    const ResourceName& name) const {
  // The type is upper-cased to match the keys the parser stored, so LoadData("rcdata", n) finds an
  // RCDATA resource.
  auto it = data_.find(std::pair(xb::ToUpper(type), name));
  if (it == data_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ResourceModule::LoadString(int id) const {
  auto it = strings_.find(id);
  if (it == strings_.end()) return std::nullopt;
  return it->second;
}

// ---------------------------------------------------------------------------------------------
// The current resource module.

namespace {

// The two modules of a context; the library, when set, hides the executable's module entirely.
struct Modules {
  std::shared_ptr<const ResourceModule> executable;
  std::shared_ptr<const ResourceModule> library;
};

// Kept per context, like the message box hook, so each context has its own modules.
constinit ContextSlot<Modules> kResourceModulesSlot("resource modules");
Modules& ResourceModules() { return CurrentContext().Get(kResourceModulesSlot); }

}  // namespace

void SetExecutableResources(std::shared_ptr<const ResourceModule> module) {
  ResourceModules().executable = std::move(module);
}

std::shared_ptr<const ResourceModule> SetResourceLibrary(std::shared_ptr<const ResourceModule> lib) {
  // Swaps in the new library and returns the one it replaced, so a caller can put it back; passing
  // null goes back to the executable's resources.
  std::swap(lib, ResourceModules().library);
  return lib;
}

const ResourceModule& CurrentResourceModule() {
  // With neither module set, lookups run against this empty module and find nothing.
  static const ResourceModule kEmpty;
  const Modules& m = ResourceModules();
  if (m.library != nullptr) return *m.library;
  if (m.executable != nullptr) return *m.executable;
  return kEmpty;
}

const DialogTemplate* FindDialogTemplate(const ResourceName& name) {
  return CurrentResourceModule().FindDialog(name);
}
BitmapPtr LoadBitmap(const ResourceName& name) { return CurrentResourceModule().LoadBitmap(name); }
IconPtr LoadIcon(const ResourceName& name) { return CurrentResourceModule().LoadIcon(name); }
std::optional<std::string> LoadString(int id) { return CurrentResourceModule().LoadString(id); }
const MenuTemplate* FindMenuTemplate(const ResourceName& name) {
  return CurrentResourceModule().FindMenu(name);
}
std::optional<std::string> LoadResourceData(std::string_view type, const ResourceName& name) {
  return CurrentResourceModule().LoadData(type, name);
}

}  // namespace xb::gui
