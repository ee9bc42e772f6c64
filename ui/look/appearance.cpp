/*
 * Keeps the look layer's appearance settings (colours, fonts, line styles and flags) as
 * script-callable getter-setters, each with one slot in an array held by the current context. Each
 * function stores its argument when it is not nil and returns the stored value, or a fixed
 * fallback while nothing is stored; the fallback is never written back. OUSERFONT also turns the
 * stored font description into a font through the context's font maker, which LookModule installs
 * as MakeKitFont. RegisterUiLookFunctions publishes these functions to the script function table.
 */
#include "ui/look/appearance.h"

#include "platform/kit/font.h"
#include "platform/xbase/context.h"
#include "ui/look/appearance_tables.h"
#include "ui/look/control_functions.h"
#include "ui/look/host_controls.h"

#include <array>
#include <cmath>
#include <utility>

#include "platform/xbase/function_table.h"

namespace xb::ui {
namespace {

// Each enumerator indexes the settings array and kSettingCount sizes it, so a new setting must go
// before kSettingCount.
enum Setting {
  kClassic, kDesktop, kEna1, kEna2, kDisa1, kDisa2, kSay, kFontTitulo, kFontLinea, kFontSTotal,
  kFontTotal, kClrTitulo, kClrLinea, kClrSTotal, kClrTotal, kLineStyle, kColorBrw, kXClrLine,
  kClrFHdr, kClrBHdr, kClrText, kClrPane, kClrTRow1, kClrPRow1, kClrTRow2, kClrPRow2,
  kAlterClr, kHLine, kClrBackFocus, kClrForeFocus, kUserFont, kSettingCount
};

// Reached through the current context, so each context sees its own settings.
constinit ContextSlot<std::array<Value, kSettingCount>> kAppearanceSettings("appearance settings");
std::array<Value, kSettingCount>& AppearanceSettings() {
  return CurrentContext().Get(kAppearanceSettings);
}

constinit ContextSlot<FontMaker> kMakerSlot("font maker");
FontMaker& Maker() { return CurrentContext().Get(kMakerSlot); }

// Stores a given value; returns the stored one or `fallback` while unset.
Value Access(Setting s, const Value& value, const Value& fallback = {}) {
  Value& stored = AppearanceSettings()[s];
  // Nil means a query: only a non-nil value replaces the stored one. Example: NLINESTYLE() with
  // nothing stored returns 5 and leaves the slot nil.
  if (!value.IsNil()) stored = value;
  return stored.IsNil() ? fallback : stored;
}

Value Num(int v) { return Value::Int(v); }

template <Value (*F)(const Value&)>
Value OneArg(Args args) {
  return F(args[0]);
}

Value UserFontFn(Args args) { return OUSERFONT(args[0], args[1]); }
// Uses NSIZE's default pixels per inch.
Value SizeFn(Args args) { return Value::Num(NSIZE(args[0].AsNumber())); }

// The kit's font from a description {face, width, height, bold, italic}.
Value MakeKitFont(const Value& description) {
  if (!description.IsArray()) return Value();
  const std::vector<Value>& d = description.array()->items;
  // Missing entries read as nil Values, so a short array still reaches TFont::New.
  auto at = [&](std::size_t i) { return i < d.size() ? d[i] : Value(); };
  return Value::FromObject(kit::TFont::New(at(0).AsText(), static_cast<int>(at(1).AsNumber()),
                                           static_cast<int>(at(2).AsNumber()),
                                           at(3).AsLogical(false), at(4).AsLogical(false)));
}

}  // namespace

Value LCLASSIC(const Value& v) { return Access(kClassic, v, Value::Logical(false)); }
Value NCLRDESKTOP(const Value& v) { return Access(kDesktop, v); }
Value NCLRENA1(const Value& v) { return Access(kEna1, v); }
Value NCLRENA2(const Value& v) { return Access(kEna2, v); }
Value NCLRDISA1(const Value& v) { return Access(kDisa1, v); }
Value NCLRDISA2(const Value& v) { return Access(kDisa2, v); }
Value NCLRSAY(const Value& v) { return Access(kSay, v); }
Value NFONTTITULO(const Value& v) { return Access(kFontTitulo, v); }
Value NFONTLINEA(const Value& v) { return Access(kFontLinea, v); }
Value NFONTSTOTAL(const Value& v) { return Access(kFontSTotal, v); }
Value NFONTTOTAL(const Value& v) { return Access(kFontTotal, v); }
Value NCLRTITULO(const Value& v) { return Access(kClrTitulo, v, Num(0)); }
Value NCLRLINEA(const Value& v) { return Access(kClrLinea, v, Num(0)); }
Value NCLRSTOTAL(const Value& v) { return Access(kClrSTotal, v, Num(0)); }
Value NCLRTOTAL(const Value& v) { return Access(kClrTotal, v, Num(0)); }
Value NLINESTYLE(const Value& v) { return Access(kLineStyle, v, Num(5)); }
Value NXCLRLINE(const Value& v) { return Access(kXClrLine, v, Num(0)); }
Value NCLRFHDR(const Value& v) { return Access(kClrFHdr, v, Num(0)); }
Value NCLRBHDR(const Value& v) { return Access(kClrBHdr, v, Num(kClrHeaderBack)); }
Value NCLRTEXT(const Value& v) { return Access(kClrText, v, Num(0)); }
Value NCLRTROW1(const Value& v) { return Access(kClrTRow1, v, Num(0)); }
Value NCLRPROW1(const Value& v) { return Access(kClrPRow1, v, Num(kClrWhite)); }
Value NCLRTROW2(const Value& v) { return Access(kClrTRow2, v, Num(0)); }
Value NCLRPROW2(const Value& v) { return Access(kClrPRow2, v, Num(kClrPaneFlat)); }
Value LALTERCLR(const Value& v) { return Access(kAlterClr, v, Value::Logical(true)); }
Value NHLINE(const Value& v) { return Access(kHLine, v, Num(5)); }
Value NCLRBACKFOCUS(const Value& v) { return Access(kClrBackFocus, v, Num(kClrFocusBack)); }
Value NCLRFOREFOCUS(const Value& v) { return Access(kClrForeFocus, v, Num(kClrWhite)); }

Value NCLRPANE(const Value& v) {
  // The fallback follows the current LCLASSIC value, read on each call.
  const bool classic = LCLASSIC().AsLogical(false);
  return Access(kClrPane, v, Num(classic ? kClrPaneClassic : kClrPaneFlat));
}

Value LCOLORBRW(const Value& v) {
  // Stores the given value but answers with LCLASSIC; StoredColorBrw reads the stored value.
  Access(kColorBrw, v);
  return LCLASSIC();
}

Value StoredColorBrw() { return Access(kColorBrw, {}, Value::Logical(false)); }

Value OUSERFONT(const Value& description, const Value& create) {
  // The description is stored even when no font is made.
  Value stored = Access(kUserFont, description);
  // create defaults to true, so only an explicit false skips making the font.
  if (!create.AsLogical(true)) return Value();
  if (stored.IsArray() && stored.array() != nullptr && stored.array()->items.size() >= 3) {
    std::vector<Value>& items = stored.array()->items;
    Value& width = items[1];
    Value& height = items[2];
    // Both sizes must be negative to be flipped, and each number keeps its width and decimals.
    // Example: {face, -8, -12} becomes {face, 8, 12}.
    if (width.IsNumber() && height.IsNumber() && width.num() < 0 && height.num() < 0) {
      const Number w = width.number();
      const Number h = height.number();
      width = Value::Num(-w.value, w.width, w.decimals);
      height = Value::Num(-h.value, h.width, h.decimals);
    }
  }
  // Returns nil when nothing is stored or no maker is installed.
  if (stored.IsNil() || !Maker()) return Value();
  return Maker()(stored);
}

void ForgetAppearanceSettings() { AppearanceSettings().fill(Value()); }

// Returns the previous maker so a caller can put it back.
FontMaker SetFontMaker(FontMaker maker) { return std::exchange(Maker(), std::move(maker)); }

double NSIZE(double height, int pixels_per_inch) {
  // Converts a height in pixels at pixels_per_inch to points; a negative height gives a positive
  // size.
  const double p = (-height * 72.0) / pixels_per_inch;
  const double f = p - std::trunc(p);
  // Fractions are rounded to quarters. At 96 pixels per inch, -16 gives 12, -15 gives 11.25 and
  // then 11, and -14 gives 10.5 and then 10.75. For a positive height p and its fraction are
  // negative, so 15 gives -11.25, then |-11| = 11.
  if (f == 0.25) return std::fabs(p - 0.25);
  if (f != 0) return std::fabs(p + 0.25);
  return std::fabs(p);
}

// Any non-number becomes 0.
Value NVALTON(const Value& value) { return value.IsNumber() ? value : Value::Int(0); }
Value LVALTOL(const Value& value) { return Value::Logical(value.AsLogical(false)); }

void RegisterUiLookFunctions(FunctionTable& table) {
  struct Entry {
    const char* name;
    NativeFunction fn;
  };
  const Entry entries[] = {
      {"LCLASSIC", OneArg<LCLASSIC>},         {"NCLRDESKTOP", OneArg<NCLRDESKTOP>},
      {"NCLRENA1", OneArg<NCLRENA1>},         {"NCLRENA2", OneArg<NCLRENA2>},
      {"NCLRDISA1", OneArg<NCLRDISA1>},       {"NCLRDISA2", OneArg<NCLRDISA2>},
      {"NCLRSAY", OneArg<NCLRSAY>},           {"NFONTTITULO", OneArg<NFONTTITULO>},
      {"NFONTLINEA", OneArg<NFONTLINEA>},     {"NFONTSTOTAL", OneArg<NFONTSTOTAL>},
      {"NFONTTOTAL", OneArg<NFONTTOTAL>},     {"NCLRTITULO", OneArg<NCLRTITULO>},
      {"NCLRLINEA", OneArg<NCLRLINEA>},       {"NCLRSTOTAL", OneArg<NCLRSTOTAL>},
      {"NCLRTOTAL", OneArg<NCLRTOTAL>},       {"NLINESTYLE", OneArg<NLINESTYLE>},
      {"NXCLRLINE", OneArg<NXCLRLINE>},       {"NCLRFHDR", OneArg<NCLRFHDR>},
      {"NCLRBHDR", OneArg<NCLRBHDR>},         {"NCLRTEXT", OneArg<NCLRTEXT>},
      {"NCLRTROW1", OneArg<NCLRTROW1>},       {"NCLRPROW1", OneArg<NCLRPROW1>},
      {"NCLRTROW2", OneArg<NCLRTROW2>},       {"NCLRPROW2", OneArg<NCLRPROW2>},
      {"LALTERCLR", OneArg<LALTERCLR>},       {"NHLINE", OneArg<NHLINE>},
      {"NCLRBACKFOCUS", OneArg<NCLRBACKFOCUS>}, {"NCLRFOREFOCUS", OneArg<NCLRFOREFOCUS>},
      {"NCLRPANE", OneArg<NCLRPANE>},         {"LCOLORBRW", OneArg<LCOLORBRW>},
      {"OUSERFONT", UserFontFn},
  };
  // These use the table's default purity; the three below are registered pure, since each depends
  // only on its arguments.
  for (const Entry& e : entries) table.Register(e.name, e.fn);
  table.Register("NSIZE", SizeFn, Purity::kPure);
  table.Register("NVALTON", OneArg<NVALTON>, Purity::kPure);
  table.Register("LVALTOL", OneArg<LVALTOL>, Purity::kPure);
}

Module LookModule() {
  // Registers the four function groups when the module loads, and its install hook makes
  // MakeKitFont the font maker used by OUSERFONT.
  return {.name = "look",
          .needs = {"runtime", "framework data"},
          .register_functions =
              [](FunctionTable& table) {
                RegisterUiLookFunctions(table);
                RegisterAppearanceTableFunctions(table);
                RegisterLookControlFunctions(table);
                RegisterHostControlFunctions(table);
              },
          .install_hooks = [] { SetFontMaker(MakeKitFont); }};
}

}  // namespace xb::ui
