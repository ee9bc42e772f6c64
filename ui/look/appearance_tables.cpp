/*
 * Opens the per-user ColorW table and the Fonts table of numbered report fonts, loads a user's row
 * into the look accessors, and writes those accessors back into the row. AppearanceTables opens
 * both tables under free aliases and checks their structure. When it is made for a dialog, it
 * publishes the aliases in per-context state and puts back the earlier ones when it is destroyed.
 * LOADCOLORS reads the current ColorW row through per-field validators and fills working copies,
 * which SAVECOLORS later writes back together with the live settings. Report fonts are Fonts
 * numbers: NGETCOLORFONT reads a number's colour, USETCOLORFONT finds or appends the number for a
 * face and colour pair, and SELECTFONT lets the user pick a font and shows a sample of it on a
 * label.
 */
#include "ui/look/appearance_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/data/logged_user.h"
#include "platform/db/index_order.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/kit/common_dialog_calls.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "ui/kit/control.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace {

using namespace xb::literals;

// Per-context state: the working copies that LOADCOLORS fills and WriteSettings stores, and the
// aliases of the tables a dialog has open (empty when none). SAVECOLORS, USETCOLORFONT and
// SELECTFONT fall back to fonts_alias when they get no alias.
struct TablesState {
  AppearanceWorkingCopies working;
  std::string colorw_alias, fonts_alias;
};
constinit ContextSlot<TablesState> kTablesState("appearance tables");
TablesState& State() { return CurrentContext().Get(kTablesState); }

// Width of the face part of the order-2 seek key that FaceKey builds; longer faces are cut to this
// width and shorter ones padded with blanks.
constexpr int kFaceKeyWidth = 25;
constexpr int kFontsFields = 7;  // NFONT CFACENAME LBOLD LITALIC NWIDTH NHEIGHT NCOLOR

// The field order is also the layout of SELECTFONT's record array: index 1 is the face, 4 and 5
// the width and height, 6 the colour.
const db::FieldSpec kFontsStructure[kFontsFields] = {
    {"NFONT", 'N', 3, 0},  {"CFACENAME", 'C', 32, 0}, {"LBOLD", 'L', 1, 0},
    {"LITALIC", 'L', 1, 0}, {"NWIDTH", 'N', 4, 0},    {"NHEIGHT", 'N', 4, 0},
    {"NCOLOR", 'N', 10, 0}};

// Answers nullptr both for an empty alias and for an alias that no area has open, so callers test
// a single case.
db::WorkArea* AreaOf(std::string_view alias) {
  if (alias.empty()) return nullptr;
  const int n = db::Areas().AreaOf(alias);
  return n == 0 ? nullptr : db::Areas().At(n);
}

// Makes an area current for the time of a call, as `(cAlias)->(...)` does.
class SelectedFor {
 public:
  // Keeps what Select answers and selects it again at scope end, so that the net helpers, which
  // work on the current area, act on this area while the caller's selection survives early
  // returns.
  explicit SelectedFor(const db::WorkArea& area) : previous_(db::Areas().Select(area.number())) {}
  ~SelectedFor() { db::Areas().Select(previous_); }
  SelectedFor(const SelectedFor&) = delete;
  SelectedFor& operator=(const SelectedFor&) = delete;

 private:
  int previous_;
};

// Keeps an area's order and record and puts them back.
class KeepPosition {
 public:
  // NGETCOLORFONT and USETCOLORFONT seek and append inside this scope; the destructor then
  // restores the caller's order and record, even after an append.
  explicit KeepPosition(db::WorkArea& area)
      : area_(area), order_(area.CurrentOrder()), recno_(area.RecNo()) {}
  ~KeepPosition() {
    area_.SetOrder(order_);
    area_.GoTo(recno_);
  }
  KeepPosition(const KeepPosition&) = delete;
  KeepPosition& operator=(const KeepPosition&) = delete;

 private:
  db::WorkArea& area_;
  int order_;
  uint32_t recno_;
};

// A missing field reads as nil, and Put skips both missing fields and nil values, so a table with
// fewer fields still loads and saves the rest.
Value Field(db::WorkArea& area, std::string_view name) {
  const int i = area.FieldIndex(name);
  return i < 0 ? Value() : area.GetField(i);
}
void Put(db::WorkArea& area, std::string_view name, const Value& value) {
  const int i = area.FieldIndex(name);
  if (i >= 0 && !value.IsNil()) area.PutField(i, value);
}
// Num counts any non-number as 0; Int truncates toward zero, so 14.9 gives 14 and -14.9 gives -14.
double Num(const Value& v) { return v.IsNumber() ? v.num() : 0; }
Value Int(double v) { return Value::Int(static_cast<int64_t>(v)); }
Value Sys(int index) { return Value::Int(gui::GetSysColor(index)); }

// Adds a backslash unless the trimmed folder is empty or ends in a backslash or colon: "C:\App "
// gives "C:\App\ColorW", while "C:" gives "C:ColorW".
std::string JoinPath(std::string folder, std::string_view name) {
  folder = std::string(TrimBlanks(folder));
  if (!folder.empty() && folder.back() != '\\' && folder.back() != ':') folder += '\\';
  return folder + std::string(name);
}

// Tries base, then base2, base3, and so on until no area uses the alias, so a second open set of
// tables does not clash with the first.
std::string FreeAlias(std::string_view base) {
  std::string alias(base);
  for (int n = 2; db::Areas().AreaOf(alias) != 0; ++n) alias = std::string(base) + std::to_string(n);
  return alias;
}

std::string FileNameOf(const db::WorkArea& area) { return area.file(); }

// The first thing a table lacks for these functions ("" when nothing): a field of another type
// or a missing one.
std::string MissingField(db::WorkArea& area, const db::FieldSpec* fields, std::size_t n) {
  // Checks each spec field in order and reports the first one the table lacks or holds with
  // another type letter, taken from column 1 of the table's Struct row. Only the type is checked,
  // not the width.
  const Value structure = area.Struct();
  for (std::size_t i = 0; i < n; ++i) {
    const int index = area.FieldIndex(fields[i].name);
    if (index < 0) return fields[i].name;
    const std::vector<Value>& row = structure.array()->items[index].array()->items;
    const std::string type = row.size() > 1 ? std::string(row[1].AsText()) : std::string();
    if (type.empty() || type[0] != fields[i].type) return fields[i].name;
  }
  return {};
}

// Shows the message and answers false, so that the checks can return its result directly.
bool Refuse(db::WorkArea& area, const std::string& what) {
  framework::MSGSTOP(std::string("La tabla "_w) + FileNameOf(area) +
                         std::string(" no tiene la estructura esperada: falta "_w) + std::string(what) + ".",
                     "Colores"_w);
  return false;
}

// Also requires the Codigo tag, because SeekUser orders by it; an OrderByTag answer of 0 or less
// means the tag is absent.
bool CheckColorW(db::WorkArea& area) {
  const std::vector<db::FieldSpec> fields = ColorWStructure();
  if (std::string m = MissingField(area, fields.data(), fields.size()); !m.empty())
    return Refuse(area, "el campo " + m);
  if (area.OrderByTag("Codigo") <= 0) return Refuse(area, std::string("el índice Codigo"_w));
  return true;
}

// At least two orders are required because font numbers are sought in order 1 and FaceKey texts in
// order 2.
bool CheckFonts(db::WorkArea& area) {
  if (std::string m = MissingField(area, kFontsStructure, kFontsFields); !m.empty())
    return Refuse(area, "el campo " + m);
  if (area.OrderCount() < 2) return Refuse(area, std::string("el segundo índice"_w));
  return true;
}

// Example: face "Arial" with colour 255 gives "ARIAL" padded to 25 characters, followed by "
// 255" (the colour in ten characters).
std::string FaceKey(std::string_view face, double color) {
  std::string key = ToUpper(face.substr(0, std::min<std::size_t>(face.size(), kFaceKeyWidth)));
  key.resize(kFaceKeyWidth, ' ');
  return key + StrOf(color, 10, 0);
}

// The number a new Fonts row takes: the last in order 1 plus one, 1 in an empty table.
int NextFontNumber(db::WorkArea& fonts) {
  // Leaves Fonts in order 1 at its bottom record. If the last NFONT is 12 the answer is 13; an
  // empty table hits Eof and gives 1.
  fonts.SetOrder(1);
  fonts.GoBottom();
  return fonts.Eof() ? 1 : static_cast<int>(Num(Field(fonts, "NFONT"))) + 1;
}

// LNETRECADD and LNETRECLOCK act on the current area, so the area is selected only for the
// duration of the call.
bool AppendLocked(db::WorkArea& area) {
  SelectedFor selected(area);
  return framework::LNETRECADD();
}
bool LockRecord(db::WorkArea& area) {
  SelectedFor selected(area);
  return framework::LNETRECLOCK();
}

// A nil user means the logged-in user's code.
Value UserOr(const Value& user) {
  return user.IsNil() ? framework::CCODUSER() : user;
}

// What a stored setting may be; loading takes the field's new-row value for anything else.
bool IsColour(const Value& v) { return v.IsNumber() && v.num() >= 0 && v.num() <= kClrWhite; }
// The validators match the field widths: font numbers 1 to 999 fit NFONT's three digits, and row
// heights 0 to 40 fit nHLine's two. A face must hold more than blanks, and a font height must not
// be zero.
bool IsFontNumber(const Value& v) { return v.IsNumber() && v.num() >= 1 && v.num() <= 999; }
bool IsRowHeight(const Value& v) { return v.IsNumber() && v.num() >= 0 && v.num() <= 40; }
bool IsFace(const Value& v) { return v.IsText() && !TrimBlanks(v.text()).empty(); }
bool IsFontHeight(const Value& v) { return v.IsNumber() && v.num() != 0; }

// The fields of a user's ColorW row after cCodigo: the value a new row takes, and what a stored
// value may be (none: anything the field holds).
struct ColorWField {
  // new_row is called at each use, so system colours, framework font defaults and LCLASSIC are
  // read at that moment. A null valid accepts any stored value.
  const char* name;
  Value (*new_row)();
  bool (*valid)(const Value&);
};
// Follows ColorWStructure after cCodigo. FillNewRow writes every entry, and Loaded finds an entry
// by case-insensitive name.
const ColorWField kColorWFields[] = {
    {"DeskTop", [] { return Value::Int(kClrPaneClassic); }, IsColour},
    {"Enable1", [] { return Sys(gui::kColorWindowText); }, IsColour},
    {"Enable2", [] { return Value::Int(kClrWhite); }, IsColour},
    {"Disable1", [] { return Sys(gui::kColorGrayText); }, IsColour},
    {"Disable2", [] { return Sys(gui::kColorBtnFace); }, IsColour},
    {"Say", [] { return Sys(gui::kColorWindowText); }, IsColour},
    {"Titulo", [] { return Value::Int(1); }, IsFontNumber},
    {"Linea", [] { return Value::Int(1); }, IsFontNumber},
    {"STotal", [] { return Value::Int(1); }, IsFontNumber},
    {"Total", [] { return Value::Int(1); }, IsFontNumber},
    {"cFaceName", [] { return Value::Text(framework::CFONTNAME()); }, IsFace},
    {"nWidth", [] { return Value::Int(framework::NFONTVSIZE()); }, nullptr},
    {"nHeight", [] { return Value::Int(framework::NFONTHSIZE()); }, IsFontHeight},
    {"lBold", [] { return Value::Logical(false); }, nullptr},
    {"lItalic", [] { return Value::Logical(false); }, nullptr},
    {"LineStyle", [] { return Value::Int(5); }, nullptr},
    {"ColorBrw", [] { return Value::Logical(false); }, nullptr},
    {"nClrLine", [] { return Value::Int(6842472); }, IsColour},
    {"nClrForeHD", [] { return Value::Int(0); }, IsColour},
    {"nClrBackHD", [] { return Value::Int(kClrHeaderBack); }, IsColour},
    {"nClrText", [] { return Value::Int(0); }, IsColour},
    {"nClrPane", [] { return Value::Int(kClrWhite); }, IsColour},
    {"nClrTRow1", [] { return Value::Int(0); }, IsColour},
    {"nClrPRow1", [] { return Value::Int(kClrWhite); }, IsColour},
    {"nClrTRow2", [] { return Value::Int(0); }, IsColour},
    {"nClrPRow2", [] { return Value::Int(kClrPaneFlat); }, IsColour},
    {"lAlterClr", [] { return Value::Logical(true); }, nullptr},
    {"nHLine", [] { return Value::Int(5); }, IsRowHeight},
    {"nClrPFocus", [] { return Value::Int(kClrFocusBack); }, IsColour},
    {"nClrTFocus", [] { return Value::Int(kClrWhite); }, IsColour},
    {"lClassLook", [] { return LCLASSIC(); }, nullptr},
};

// A setting as loading takes it from the current row: the stored value when the setting can be
// that, else the field's new-row value (a damaged or hand-edited row loads a usable look).
Value Loaded(db::WorkArea& area, std::string_view name) {
  // A missing field reads nil, which every validator rejects, so the new-row value is used; a
  // field without a validator passes nil or any stored value through. A name with no entry, such
  // as cCodigo, is returned as stored. Example: a stored nHLine of 55 fails IsRowHeight and loads
  // as 5.
  const Value stored = Field(area, name);
  for (const ColorWField& f : kColorWFields) {
    if (ToUpper(f.name) == ToUpper(name)) return f.valid != nullptr && !f.valid(stored) ? f.new_row() : stored;
  }
  return stored;
}

// Writes the new-row values of the user into the current (freshly appended) ColorW row.
void FillNewRow(db::WorkArea& area, const Value& user) {
  Put(area, "cCodigo", user);
  for (const ColorWField& f : kColorWFields) Put(area, f.name, f.new_row());
}

// Whether `value` can be stored in field `index` as it is: a text no longer than the field, a
// number that STR writes in the field's width (a longer text would be cut, a wider number is
// refused).
bool FitsField(db::WorkArea& area, int index, const Value& value) {
  // STR convention: a number too wide for its width comes out as asterisks, so with nHLine's width
  // of 2, the value 100 gives "**" and is refused. Other type pairs, logicals for example, always
  // count as fitting.
  const db::FieldDesc& f = area.table().Fields()[static_cast<std::size_t>(index)];
  if (value.IsText() && (f.type == 'C')) return value.text().size() <= f.width;
  if (value.IsNumber() && (f.type == 'N' || f.type == 'F')) {
    return StrOf(value.num(), f.width, f.decimals).find('*') == std::string::npos;
  }
  return true;
}

// Puts what fits; what does not is named in `refused` ("nHLine (100)") and the field keeps its
// stored value.
void PutOrRefuse(db::WorkArea& area, std::string_view name, const Value& value,
                 std::vector<std::string>& refused) {
  // A missing field or a nil value is skipped silently and does not appear in the refused list.
  const int i = area.FieldIndex(name);
  if (i < 0 || value.IsNil()) return;
  if (!FitsField(area, i, value)) {
    refused.push_back(std::string(name) + " (" + CVALTOCHAR(value) + ")");
    return;
  }
  area.PutField(i, value);
}

// Writes the working copies and the live settings into the current ColorW row. A value its
// field cannot hold is not written (the field keeps what it had) and is named in the answer.
std::vector<std::string> WriteSettings(db::WorkArea& area, std::string_view fonts) {
  // The six entry, label and desktop colours and the user font come from the working copies a
  // dialog edits; everything else comes from the live accessors.
  std::vector<std::string> refused;
  auto put = [&](std::string_view name, const Value& value) { PutOrRefuse(area, name, value, refused); };
  const AppearanceWorkingCopies& w = State().working;
  put("DeskTop", w.desktop);
  put("Enable1", w.ena1);
  put("Enable2", w.ena2);
  put("Disable1", w.disa1);
  put("Disable2", w.disa2);
  put("Say", w.say);
  struct ReportFont {
    const char* field;
    Value (*font)(const Value&);
    Value (*color)(const Value&);
  };
  const ReportFont report_fonts[] = {{"Titulo", NFONTTITULO, NCLRTITULO},
                                     {"Linea", NFONTLINEA, NCLRLINEA},
                                     {"STotal", NFONTSTOTAL, NCLRSTOTAL},
                                     {"Total", NFONTTOTAL, NCLRTOTAL}};
  // A nil font number leaves its field as stored. Otherwise USETCOLORFONT swaps the number for the
  // Fonts row with the same face in the report colour, appending one when needed, so the stored
  // number carries the colour that LOADCOLORS reads back through NGETCOLORFONT.
  for (const ReportFont& r : report_fonts) {
    Value font = r.font({});
    if (font.IsNil()) continue;
    USETCOLORFONT(&font, r.color({}), fonts);
    put(r.field, font);
  }
  // Items are written in description order (face, width, height, bold, italic); a shorter array
  // writes only what it has.
  if (w.user_font.IsArray()) {
    const std::vector<Value>& d = w.user_font.array()->items;
    const char* names[] = {"cFaceName", "nWidth", "nHeight", "lBold", "lItalic"};
    for (std::size_t i = 0; i < 5 && i < d.size(); ++i) put(names[i], d[i]);
  }
  put("LineStyle", NLINESTYLE());
  // The stored flag, not its answer (which follows the look).
  put("ColorBrw", StoredColorBrw());
  put("lClassLook", LCLASSIC());
  put("nClrLine", NXCLRLINE());
  put("nClrForeHD", NCLRFHDR());
  put("nClrBackHD", NCLRBHDR());
  put("nClrText", NCLRTEXT());
  put("nClrPane", NCLRPANE());
  put("nClrTRow1", NCLRTROW1());
  put("nClrPRow1", NCLRPROW1());
  put("nClrTRow2", NCLRTROW2());
  put("nClrPRow2", NCLRPROW2());
  put("lAlterClr", LALTERCLR());
  put("nHLine", NHLINE());
  put("nClrPFocus", NCLRBACKFOCUS());
  put("nClrTFocus", NCLRFOREFOCUS());
  return refused;
}

// Finds the user's row; a deleted row does not count, whatever SET DELETED says (a user deleted
// and made again must not get the old row back).
bool SeekUser(db::WorkArea& area, const Value& user) {
  // Nil never matches. Seek stops on the first key match; deleted rows are skipped while the code
  // still matches, compared through LCOMPARE, which ignores padding and case. On success the
  // record stays on the live row that LOADCOLORS and WriteSettings read.
  area.SetOrder(area.OrderByTag("Codigo"));
  if (user.IsNil() || !area.Seek(user, /*soft=*/false)) return false;
  const int code = area.FieldIndex("cCodigo");
  while (!area.Eof() && area.Deleted()) {
    area.Skip(1);
    if (area.Eof() || !LCOMPARE(area.GetField(code), user)) return false;
  }
  return !area.Eof();
}

// Opens its own copy of the tables, which the destructor closes on return. When the user has no
// row, the current settings stay unchanged.
void ReloadFor(const Value& user) {
  AppearanceTables tables;
  if (!tables.ok()) return;
  db::WorkArea* colorw = AreaOf(tables.colorw());
  if (SeekUser(*colorw, user)) LOADCOLORS(tables.colorw(), tables.fonts());
}

// -- functions by name

Value CargaColoresFn(Args) { return Value::Logical(CARGACOLORES()); }
// Arguments in SAVECOLORS order: ColorW alias, new-row flag (false when not logical), user, Fonts
// alias.
Value SaveColorsFn(Args args) {
  SAVECOLORS(args[0].AsText(), args[1].AsLogical(false), args[2], args[3].AsText());
  return Value();
}
Value DelColoresFn(Args args) {
  DELCOLORES(args[0], args[1].AsText());
  return Value();
}
Value RestauraFontsFn(Args args) {
  RESTAURAFONTS(args[0]);
  return Value();
}
// The second argument counts as a label only when it is a TControl object; otherwise no label is
// updated.
Value SelectFontFn(Args args) {
  TControl* label = args[1].IsObject() ? dynamic_cast<TControl*>(args[1].object().get()) : nullptr;
  return Value::Int(SELECTFONT(args[0], label, args[2].AsLogical(false)));
}
Value LoadColorsFn(Args args) {
  LOADCOLORS(args[0].AsText(), args[1].AsText());
  return Value();
}
Value NGetColorFontFn(Args args) { return Value::Int(NGETCOLORFONT(args[0], args[1].AsText())); }
// Writes the possibly changed font number back into the first argument, so a caller passing by
// reference sees the new number.
Value USetColorFontFn(Args args) {
  Value font = args[0];
  USETCOLORFONT(&font, args[1]);
  if (args.size() > 0) args.at(0) = font;
  return Value();
}
Value MakeArrayFn(Args args) { return MAKEARRAY(args[0].AsText()); }
Value LCompareFn(Args args) { return Value::Logical(LCOMPARE(args[0], args[1])); }

}  // namespace

// Colour fields have 9 digits, enough for kClrWhite (8 digits). nWidth's 12.6 matches MAKEARRAY's
// number format. nHLine has 2 digits and LineStyle 1.
std::vector<db::FieldSpec> ColorWStructure() {
  return {{"cCodigo", 'C', 2, 0},    {"DeskTop", 'N', 9, 0},    {"Enable1", 'N', 9, 0},
          {"Enable2", 'N', 9, 0},    {"Disable1", 'N', 9, 0},   {"Disable2", 'N', 9, 0},
          {"Say", 'N', 9, 0},        {"Titulo", 'N', 9, 0},     {"Linea", 'N', 9, 0},
          {"STotal", 'N', 9, 0},     {"Total", 'N', 9, 0},      {"cFaceName", 'C', 32, 0},
          {"nWidth", 'N', 12, 6},    {"nHeight", 'N', 4, 0},    {"lBold", 'L', 1, 0},
          {"lItalic", 'L', 1, 0},    {"LineStyle", 'N', 1, 0},  {"ColorBrw", 'L', 1, 0},
          {"nClrLine", 'N', 9, 0},   {"nClrForeHD", 'N', 9, 0}, {"nClrBackHD", 'N', 9, 0},
          {"nClrText", 'N', 9, 0},   {"nClrPane", 'N', 9, 0},   {"nClrTRow1", 'N', 9, 0},
          {"nClrPRow1", 'N', 9, 0},  {"nClrTRow2", 'N', 9, 0},  {"nClrPRow2", 'N', 9, 0},
          {"lAlterClr", 'L', 1, 0},  {"nHLine", 'N', 2, 0},     {"nClrPFocus", 'N', 9, 0},
          {"nClrTFocus", 'N', 9, 0}, {"lClassLook", 'L', 1, 0}};
}

// A name without an extension gets ".Dbf". An existing file is left alone and false is answered.
// The new table is opened exclusively in a fresh area only to build the Codigo tag on cCodigo,
// then closed; the answer is the index status.
bool CreateColorWTable(std::string_view file) {
  std::string path(TrimBlanks(file));
  if (os::ExtensionOf(path).empty()) path += ".Dbf";
  if (framework::WindowsFileExists(path)) return false;
  if (!db::Areas().Create(path, ColorWStructure())) return false;
  db::UseOptions options;
  options.new_area = true;
  options.alias = FreeAlias("COLORWNEW");
  options.shared = false;
  if (!db::Areas().Use(path, options)) return false;
  db::WorkArea* area = db::Areas().Current();
  db::IndexOnSpec spec;
  spec.tag = "Codigo";
  spec.key = "cCodigo";
  const db::Status status = db::IndexOn(*area, spec);
  db::Areas().CloseCurrent();
  return status.ok();
}

// ColorW comes from the start path and Fonts from the report path, and Fonts is opened only when
// ColorW opened. The caller's selected area is restored after the opens.
AppearanceTables::AppearanceTables(bool for_dialog) : for_dialog_(for_dialog) {
  const int selected = db::Areas().current();
  colorw_ = FreeAlias("COLORW");
  const std::string colorw_file = JoinPath(std::string(framework::CPATHSTART().AsText()), "ColorW");
  if (!framework::LNETUSE(colorw_file, false, 1, colorw_)) {
    colorw_.clear();
  } else {
    fonts_ = FreeAlias("FONTS");
    const std::string fonts_file = JoinPath(std::string(framework::CPATHINFORME().AsText()), "Fonts");
    if (!framework::LNETUSE(fonts_file, false, 1, fonts_)) fonts_.clear();
  }
  db::Areas().Select(selected);
  // The structure checks run only when both aliases are set, and the first failing check stops the
  // chain, so at most one message appears.
  ok_ = !colorw_.empty() && !fonts_.empty() && CheckColorW(*AreaOf(colorw_)) &&
        CheckFonts(*AreaOf(fonts_));
  // Saves the earlier aliases, so that nested dialog instances restore the outer ones in turn.
  if (ok_ && for_dialog_) {
    previous_colorw_ = std::exchange(State().colorw_alias, colorw_);
    previous_fonts_ = std::exchange(State().fonts_alias, fonts_);
  }
}

// Aliases are restored first; then each area that this object opened is closed, even when ok() is
// false.
AppearanceTables::~AppearanceTables() {
  if (ok_ && for_dialog_) {
    State().colorw_alias = previous_colorw_;
    State().fonts_alias = previous_fonts_;
  }
  for (const std::string& alias : {colorw_, fonts_}) {
    if (const int n = alias.empty() ? 0 : db::Areas().AreaOf(alias); n != 0) db::Areas().Close(n);
  }
}

// Always answers true. With tables missing or no logged-in user nothing is loaded. A user without
// a row gets a new one through SAVECOLORS, which loads it; the seek that follows loads the row
// again.
bool CARGACOLORES() {
  AppearanceTables tables;
  if (!tables.ok()) return true;
  db::WorkArea* colorw = AreaOf(tables.colorw());
  const Value user = framework::CCODUSER();
  if (user.IsNil()) return true;
  if (!SeekUser(*colorw, user)) SAVECOLORS(tables.colorw(), true, user, tables.fonts());
  if (SeekUser(*colorw, user)) LOADCOLORS(tables.colorw(), tables.fonts());
  return true;
}

// The fonts alias defaults to the dialog's. The Codigo order is set before the seek or append.
void SAVECOLORS(std::string_view colorw_alias, bool new_row, const Value& user_arg,
                std::string_view fonts_arg) {
  db::WorkArea* colorw = AreaOf(colorw_alias);
  if (colorw == nullptr || !CheckColorW(*colorw)) return;
  const std::string fonts(fonts_arg.empty() ? std::string_view(State().fonts_alias) : fonts_arg);
  const Value user = UserOr(user_arg);
  colorw->SetOrder(colorw->OrderByTag("Codigo"));
  // Appends without checking for an existing row. LOADCOLORS then reads the appended row, because
  // the record pointer is on it.
  if (new_row) {
    if (!AppendLocked(*colorw)) return;
    FillNewRow(*colorw, user);
    colorw->UnlockRecord(colorw->RecNo());
    LOADCOLORS(colorw_alias, fonts);
    return;
  }
  // When the row is missing or cannot be locked, nothing is written or reloaded. The reload after
  // writing makes the live settings match the row, so refused values fall back to what was stored.
  if (!SeekUser(*colorw, user) || !LockRecord(*colorw)) return;
  const std::vector<std::string> refused = WriteSettings(*colorw, fonts);
  colorw->UnlockRecord(colorw->RecNo());
  LOADCOLORS(colorw_alias, fonts);
  if (!refused.empty()) {
    std::string list;
    for (const std::string& r : refused) list += (list.empty() ? "" : ", ") + r;
    framework::MSGSTOP("Estos valores no caben en la tabla " + FileNameOf(*colorw) +
                           " y no se han guardado: " + list + ".",
                       "Colores");
  }
}

// The user is not defaulted: a nil user finds no row. A deleted row is then skipped by SeekUser,
// so the next CARGACOLORES makes a fresh row.
void DELCOLORES(const Value& user, std::string_view colorw_alias) {
  db::WorkArea* colorw = AreaOf(colorw_alias);
  if (colorw == nullptr || !CheckColorW(*colorw)) return;
  if (!SeekUser(*colorw, user) || !LockRecord(*colorw)) return;
  colorw->Delete();
  colorw->UnlockRecord(colorw->RecNo());
}

void RESTAURAFONTS(const Value& user) { ReloadFor(UserOr(user)); }

// Performs no seek: the caller must have positioned the ColorW record (SeekUser or an append).
// Every value goes through Loaded, so report colours are looked up with font numbers that are
// already valid.
void LOADCOLORS(std::string_view colorw_alias, std::string_view fonts) {
  db::WorkArea* area = AreaOf(colorw_alias);
  if (area == nullptr) return;
  db::WorkArea& c = *area;
  NCLRDESKTOP(Loaded(c, "DeskTop"));
  NCLRENA1(Loaded(c, "Enable1"));
  NCLRENA2(Loaded(c, "Enable2"));
  NCLRDISA1(Loaded(c, "Disable1"));
  NCLRDISA2(Loaded(c, "Disable2"));
  NCLRSAY(Loaded(c, "Say"));
  // A font number missing from Fonts gives colour 0.
  NCLRTITULO(Value::Int(NGETCOLORFONT(Loaded(c, "Titulo"), fonts)));
  NCLRLINEA(Value::Int(NGETCOLORFONT(Loaded(c, "Linea"), fonts)));
  NCLRSTOTAL(Value::Int(NGETCOLORFONT(Loaded(c, "STotal"), fonts)));
  NCLRTOTAL(Value::Int(NGETCOLORFONT(Loaded(c, "Total"), fonts)));
  NFONTTITULO(Loaded(c, "Titulo"));
  NFONTLINEA(Loaded(c, "Linea"));
  NFONTSTOTAL(Loaded(c, "STotal"));
  NFONTTOTAL(Loaded(c, "Total"));
  // lCreate false stores the description and builds no font object.
  OUSERFONT(MAKEARRAY(colorw_alias), Value::Logical(false));
  NLINESTYLE(Loaded(c, "LineStyle"));
  LCOLORBRW(Loaded(c, "ColorBrw"));
  NXCLRLINE(Loaded(c, "nClrLine"));
  NCLRFHDR(Loaded(c, "nClrForeHD"));
  NCLRBHDR(Loaded(c, "nClrBackHD"));
  NCLRTEXT(Loaded(c, "nClrText"));
  NCLRPANE(Loaded(c, "nClrPane"));
  NCLRTROW1(Loaded(c, "nClrTRow1"));
  NCLRPROW1(Loaded(c, "nClrPRow1"));
  NCLRTROW2(Loaded(c, "nClrTRow2"));
  NCLRPROW2(Loaded(c, "nClrPRow2"));
  LALTERCLR(Loaded(c, "lAlterClr"));
  NHLINE(Loaded(c, "nHLine"));
  NCLRBACKFOCUS(Loaded(c, "nClrPFocus"));
  NCLRFOREFOCUS(Loaded(c, "nClrTFocus"));
  LCLASSIC(Loaded(c, "lClassLook"));
  // The working copies are read back from the accessors after storing, so they hold the loaded
  // values, or the accessor fallbacks when a loaded value was nil.
  AppearanceWorkingCopies& w = State().working;
  w.desktop = NCLRDESKTOP();
  w.ena1 = NCLRENA1();
  w.ena2 = NCLRENA2();
  w.disa1 = NCLRDISA1();
  w.disa2 = NCLRDISA2();
  w.say = NCLRSAY();
  w.user_font = MAKEARRAY(colorw_alias);
}

// Answers 0 when Fonts is not open, the font is not a number, or the number is absent.
int NGETCOLORFONT(const Value& font, std::string_view fonts_alias) {
  db::WorkArea* fonts = AreaOf(fonts_alias);
  if (fonts == nullptr || !font.IsNumber()) return 0;
  KeepPosition keep(*fonts);
  fonts->SetOrder(1);
  if (!fonts->Seek(font, /*soft=*/false)) return 0;
  return static_cast<int>(Num(Field(*fonts, "NCOLOR")));
}

// Takes the face of the given number from order 1, then looks in order 2 for any row with that
// face and colour, whatever its bold, italic or size. Example: font 3 "Arial" asked in colour 255
// becomes 7 if row 7 holds "ARIAL" in 255; otherwise a row 13 is appended after a last number of
// 12. The appended row gets only NFONT, CFACENAME and NCOLOR. An unknown number or a failed append
// leaves *font unchanged.
void USETCOLORFONT(Value* font, const Value& color, std::string_view fonts_arg) {
  db::WorkArea* fonts = AreaOf(fonts_arg.empty() ? std::string_view(State().fonts_alias)
                                                 : fonts_arg);
  if (fonts == nullptr || font == nullptr || !font->IsNumber()) return;
  KeepPosition keep(*fonts);
  fonts->SetOrder(1);
  if (!fonts->Seek(*font, /*soft=*/false)) return;
  const Value face = Field(*fonts, "CFACENAME");
  fonts->SetOrder(2);
  if (fonts->Seek(Value::Text(FaceKey(face.AsText(), Num(color))), /*soft=*/false)) {
    *font = Int(Num(Field(*fonts, "NFONT")));
    return;
  }
  const int number = NextFontNumber(*fonts);
  if (!AppendLocked(*fonts)) return;
  Put(*fonts, "NFONT", Value::Int(number));
  Put(*fonts, "CFACENAME", face);
  Put(*fonts, "NCOLOR", Int(Num(color)));
  fonts->UnlockRecord(fonts->RecNo());
  *font = Value::Int(number);
}

// Both sizes are stored as negatives: 8 and -8 both give -8. OUSERFONT makes them positive again
// when it creates the font. Answers nil when the alias is not open.
Value MAKEARRAY(std::string_view colorw_alias) {
  db::WorkArea* c = AreaOf(colorw_alias);
  if (c == nullptr) return Value();
  return Value::NewArray({Value::Text(std::string(TrimBlanks(Loaded(*c, "cFaceName").AsText()))),
                          Value::Num(-std::fabs(Num(Loaded(*c, "nWidth"))), 12, 6),
                          Int(-std::fabs(Num(Loaded(*c, "nHeight")))),
                          Value::Logical(Loaded(*c, "lBold").AsLogical(false)),
                          Value::Logical(Loaded(*c, "lItalic").AsLogical(false))});
}

// Texts are compared trimmed and upper-cased, so "ab " equals "AB". A number against a text uses
// atof of the trimmed text, so 12 equals "12abc". Two nils are equal; every other mix of types is
// unequal.
bool LCOMPARE(const Value& a, const Value& b) {
  auto norm = [](const Value& v) { return ToUpper(TrimBlanks(v.AsText())); };
  if (a.IsText() && b.IsText()) return norm(a) == norm(b);
  if (a.IsNumber() && b.IsText()) return a.num() == std::atof(std::string(TrimBlanks(b.text())).c_str());
  if (a.IsText() && b.IsNumber()) return norm(a) == TrimBlanks(StrOf(b.number()));
  if (a.IsNumber() && b.IsNumber()) return a.num() == b.num();
  if (a.IsLogical() && b.IsLogical()) return a.logical() == b.logical();
  if (a.IsNil() && b.IsNil()) return true;
  if (a.IsDate() && b.IsDate()) return a.date() == b.date();
  return false;
}

namespace {

// The font a label shows a report font in: the font itself, or when a line of it would not fit
// the label's height, the same face and style in the largest size that fits.
std::shared_ptr<kit::TFont> SampleFontFor(TControl& label, std::string_view face, double width,
                                          double height, bool bold, bool italic) {
  // A label without a window has no room, so there is no shrinking. Otherwise the font is remade
  // at heights -room, -room+1 and so on down to -2, until its line height fits. Width 0 lets the
  // width follow the height.
  auto font = kit::TFont::New(face, static_cast<int>(width), static_cast<int>(height), bold, italic);
  const int room = label.hWnd != 0 ? gui::GetClientRect(label.hWnd).Height() : 0;
  for (int h = room; room > 0 && font->hFont()->metrics().height > room && h > 1; --h) {
    font = kit::TFont::New(face, 0, -h, bold, italic);
  }
  return font;
}

}  // namespace

// A non-numeric argument means font 1. Only the dialog's Fonts alias is used; without it the
// wanted number comes back unchanged. When neither the wanted number nor 1 exists, the defaults
// Arial 5x14 apply and the record starts all zero.
int SELECTFONT(const Value& font_arg, TControl* label, bool choose) {
  const Value wanted = font_arg.IsNumber() ? font_arg : Value::Int(1);
  db::WorkArea* fonts = AreaOf(State().fonts_alias);
  if (fonts == nullptr) return static_cast<int>(wanted.num());
  fonts->SetOrder(1);
  bool exists = fonts->Seek(wanted, false) || fonts->Seek(Value::Int(1), false);
  // The record array, in the table's field order: NFONT CFACENAME LBOLD LITALIC NWIDTH NHEIGHT
  // NCOLOR.
  std::vector<Value> record(kFontsFields);
  int color = 0;
  std::string face = "Arial";
  double width = 5, height = 14;
  bool bold = false, italic = false;
  if (exists) {
    for (int i = 0; i < kFontsFields; ++i) record[i] = Field(*fonts, kFontsStructure[i].name);
    color = static_cast<int>(Num(record[6]));
    face = std::string(TrimBlanks(record[1].AsText()));
    bold = record[2].AsLogical(false);
    italic = record[3].AsLogical(false);
    width = Num(record[4]);
    height = Num(record[5]);
  } else {
    record = {Value::Int(0),         Value::Text(""), Value::Logical(false), Value::Logical(false),
              Value::Int(0),         Value::Int(0),   Value::Int(0)};
  }
  const int made_weight = bold ? 700 : 400;
  bool append = !exists;
  // The font's LOGFONT values, as the chooser takes them.
  std::vector<Value> logfont = {Int(height),           Int(width),           Value::Int(0),
                                Value::Int(0),         Value::Int(made_weight),
                                Value::Logical(italic), Value::Logical(false),
                                Value::Logical(false), Value::Int(0),        Value::Int(0),
                                Value::Int(0),         Value::Int(0),        Value::Int(0),
                                Value::Text(face)};
  // The chooser sets color through the pointer. Its answer replaces the LOGFONT values only when
  // it is an array of at least 14 items.
  if (choose) {
    // The five arguments of the font settings: the chooser offers the colour list too.
    const Value chosen = kit::CHOOSEFONTH(Value::NewArray(logfont), &color, 0, 0, 5);
    if (chosen.IsArray() && chosen.array()->items.size() >= 14) {
      const std::vector<Value>& c = chosen.array()->items;
      for (int i = 0; i < 14; ++i) logfont[i] = c[i];
    }
  }
  // The record is rebuilt from the LOGFONT values on both paths: bold means a weight above 400,
  // italic accepts either a logical true or a nonzero number, and sizes are truncated.
  record[1] = Value::Text(logfont[13].AsText());
  record[2] = Value::Logical(Num(logfont[4]) > 400);
  record[3] = Value::Logical(logfont[5].AsLogical(false) || Num(logfont[5]) != 0);
  record[4] = Int(Num(logfont[1]));
  record[5] = Int(Num(logfont[0]));
  record[6] = Value::Int(color);
  // A soft seek lands on the first key at or after face plus colour. The scan stops once face or
  // colour differ, and reuses a row with equal bold, italic and absolute sizes, so a height of -14
  // matches 14.
  if (choose) {
    append = true;
    fonts->SetOrder(2);
    const std::string chosen_face(TrimBlanks(record[1].AsText()));
    fonts->Seek(Value::Text(FaceKey(chosen_face, color)), /*soft=*/true);
    while (!fonts->Eof() && LCOMPARE(Field(*fonts, "CFACENAME"), record[1]) &&
           Num(Field(*fonts, "NCOLOR")) == color) {
      if (Field(*fonts, "LBOLD").AsLogical(false) == record[2].AsLogical(false) &&
          Field(*fonts, "LITALIC").AsLogical(false) == record[3].AsLogical(false) &&
          std::fabs(Num(Field(*fonts, "NWIDTH"))) == std::fabs(Num(record[4])) &&
          std::fabs(Num(Field(*fonts, "NHEIGHT"))) == std::fabs(Num(record[5]))) {
        record[0] = Field(*fonts, "NFONT");
        append = false;
        break;
      }
      fonts->Skip(1);
    }
  }
  // Runs when no row was found, or after a choice with no identical row. All seven fields are
  // written in kFontsStructure order. If the append fails, the returned number stays as it was: 0
  // for a font that did not exist.
  if (append) {
    const int number = NextFontNumber(*fonts);
    if (AppendLocked(*fonts)) {
      record[0] = Value::Int(number);
      for (int i = 0; i < kFontsFields; ++i) Put(*fonts, kFontsStructure[i].name, record[i]);
      fonts->UnlockRecord(fonts->RecNo());
    }
  }
  // The point size is rounded and written three wide: a height of -11 gives NSIZE 8 and "Arial,
  // 8".
  if (label != nullptr) {
    std::string text = std::string(TrimBlanks(record[1].AsText())) + ", " +
                       StrOf(std::round(NSIZE(Num(record[5]))), 3, 0);
    if (record[2].AsLogical(false) && made_weight > 400) text += " Negrita";
    if (record[3].AsLogical(false)) text += " Cursiva";
    // A label keeps showing the description when it is refreshed.
    if (auto* say = dynamic_cast<TSay*>(label)) {
      say->VarPut(Value::Text(text));
    } else {
      label->SetText(text);
    }
    label->SetFont(SampleFontFor(*label, TrimBlanks(record[1].AsText()), Num(record[4]),
                                 Num(record[5]), record[2].AsLogical(false),
                                 record[3].AsLogical(false)));
    // The sample keeps the label's own pane colour when it has one, else button face, and shows
    // its text in the font's colour.
    const gui::ColorRef pane = label->nClrPane.IsNumber()
                                   ? static_cast<gui::ColorRef>(label->nClrPane.num())
                                   : gui::GetSysColor(gui::kColorBtnFace);
    label->SetColor(static_cast<gui::ColorRef>(Num(record[6])), pane);
    label->Refresh();
  }
  return static_cast<int>(Num(record[0]));
}

// Give the dialog code the shared working copies and the aliases published by a dialog-mode
// AppearanceTables (empty when none).
AppearanceWorkingCopies& WorkingCopies() { return State().working; }
const std::string& DialogColorWAlias() { return State().colorw_alias; }
const std::string& DialogFontsAlias() { return State().fonts_alias; }

// Only LCOMPARE is marked pure: its answer depends on its arguments alone, while the others read
// or change tables and settings.
void RegisterAppearanceTableFunctions(FunctionTable& table) {
  table.Register("CARGACOLORES", CargaColoresFn);
  table.Register("SAVECOLORS", SaveColorsFn);
  table.Register("DELCOLORES", DelColoresFn);
  table.Register("RESTAURAFONTS", RestauraFontsFn);
  table.Register("SELECTFONT", SelectFontFn);
  table.Register("LOADCOLORS", LoadColorsFn);
  table.Register("NGETCOLORFONT", NGetColorFontFn);
  table.Register("USETCOLORFONT", USetColorFontFn);
  table.Register("MAKEARRAY", MakeArrayFn);
  table.Register("LCOMPARE", LCompareFn, Purity::kPure);
}

}  // namespace xb::ui
