/*
 * Implements the text and device helpers and their registered forms. Both millimetre/pixel
 * conversions share one resolution lookup: ResolutionOf asks the installed hook, if there is one,
 * and replaces any non-positive answer with 96 dpi. Before converting, CheckAxis sends any axis
 * other than 1 or 2 to the error handler. The hook is a function-local static that
 * SetDeviceResolutionHook swaps. The Fn wrappers convert script arguments and wrap the results
 * back into Values.
 */
#include "framework/data/text_helpers.h"

#include <cmath>

#include "platform/os/ini_file.h"
#include "platform/xbase/context.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"

namespace xb::framework {
namespace {

constexpr int kDefaultDotsPerInch = 96;
// Tenths of a millimetre in an inch: the unit of the metric mapping mode the calls use.
constexpr double kTenthsPerInch = 254.0;

DeviceResolutionHook& ResolutionHook() {
  static DeviceResolutionHook hook;
  return hook;
}

std::pair<int, int> ResolutionOf(int hdc) {
  std::pair<int, int> dpi{kDefaultDotsPerInch, kDefaultDotsPerInch};
  // Each axis is checked on its own: a hook answering {0, 300} gives {96, 300}.
  if (ResolutionHook()) dpi = ResolutionHook()(hdc);
  if (dpi.first <= 0) dpi.first = kDefaultDotsPerInch;
  if (dpi.second <= 0) dpi.second = kDefaultDotsPerInch;
  return dpi;
}

// The axis argument, 1 or 2; anything else goes to the error handler.
bool CheckAxis(const Value& axis, std::string_view operation, Value& substitute) {
  if (axis.IsNumber() && (axis.num() == 1 || axis.num() == 2)) return true;
  Error error;
  error.gencode = kGenArg;
  error.subsystem = "BASE";
  error.subcode = 1099;
  error.description = "Argument error";
  error.operation = std::string(operation);
  // The handler's substitute, possibly nil, becomes the caller's result and the conversion is
  // skipped.
  substitute = RaiseSubstitutable(error, {axis});
  return false;
}

Value TraduceFn(Args a) { return Value::Text(TRADUCE(a[0].AsText())); }
Value EvalTextoMenuFn(Args a) { return Value::Text(EVALTEXTOMENU(a[0].AsText())); }
Value Str2ArrayFn(Args a) {
  std::vector<Value> items;
  // The delimiter falls back to "," whenever argument 2 is not text.
  for (std::string& piece : ASTR2ARRAY(a[0].AsText(), a[1].IsText() ? a[1].text() : ","))
    items.push_back(Value::Text(std::move(piece)));
  return Value::NewArray(std::move(items));
}
Value GetTokensFn(Args a) {
  std::vector<Value> items;
  // A non-text argument gives an empty array.
  if (a[0].IsText()) {
    for (auto& [piece, token] : GETTOKENS(a[0].text())) {
      // Each piece becomes a two-element array {text, isToken}.
      items.push_back(Value::NewArray({Value::Text(std::move(piece)), Value::Logical(token)}));
    }
  }
  return Value::NewArray(std::move(items));
}
Value AnyPrinterFn(Args) { return Value::Logical(LISANYPRINTER()); }
Value MmPixFn(Args a) {
  return MMPIX(a[0], a[1].AsNumber(), static_cast<int>(a[2].AsNumber()));
}
Value PixMmFn(Args a) {
  return PIXMM(a[0], a[1].AsNumber(), static_cast<int>(a[2].AsNumber()));
}

}  // namespace

std::string TRADUCE(std::string_view text) { return std::string(text); }
std::string EVALTEXTOMENU(std::string_view text) { return TRADUCE(text); }

std::vector<std::string> ASTR2ARRAY(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> pieces;
  if (!delimiter.empty()) {
    for (std::size_t at = text.find(delimiter); at != std::string_view::npos;
         at = text.find(delimiter)) {
      pieces.emplace_back(text.substr(0, at));
      // For "a;;b" with ";;", the match at 1 gives "a" and leaves ";b". That holds no further
      // match, so the pieces are "a" and ";b".
      text.remove_prefix(at + 1);
    }
  }
  pieces.emplace_back(text);
  return pieces;
}

std::vector<std::pair<std::string, bool>> GETTOKENS(std::string_view text) {
  std::vector<std::pair<std::string, bool>> pieces;
  if (text.empty()) return pieces;
  std::size_t first = text.find('#');
  // With no "#", the whole text becomes one plain piece and the loop below does not run.
  if (first == std::string_view::npos) first = text.size();
  if (first > 0) pieces.emplace_back(std::string(text.substr(0, first)), false);
  std::string gathered;
  bool in_token = false;
  // For "a#b#c": "a" is emitted first. The first "#" emits an empty plain piece, the second emits
  // token "b", and "c" becomes the final piece, giving {"a",F}, {"",F}, {"b",T}, {"c",F}.
  for (std::size_t i = first; i < text.size(); ++i) {
    if (text[i] != '#') {
      gathered += text[i];
    } else if (!in_token) {
      pieces.emplace_back(std::exchange(gathered, {}), false);
      in_token = true;
    } else {
      pieces.emplace_back(std::exchange(gathered, {}), true);
      in_token = false;
    }
  }
  if (!gathered.empty()) pieces.emplace_back(std::move(gathered), false);
  return pieces;
}

bool LISANYPRINTER() {
  const std::string device = os::GetProfileString("Windows", "Device", "");
  // A value such as ",winspool,LPT1:" has an empty first field and counts as no printer.
  return !device.empty() && device[0] != ',';
}

Value MMPIX(const Value& axis, double millimetres, int hdc) {
  Value substitute;
  if (!CheckAxis(axis, "MMPIX", substitute)) return substitute;
  const auto [dpi_x, dpi_y] = ResolutionOf(hdc);
  // Millimetres become whole tenths before scaling. For example, 1.27 mm gives 12 tenths, and
  // 12*96/254 = 4.53 rounds to 5 pixels at 96 dpi.
  const double logical = std::trunc(10 * millimetres);
  const int dpi = axis.num() == 1 ? dpi_x : dpi_y;
  return Value::Int(std::lround(logical * dpi / kTenthsPerInch));
}

Value PIXMM(const Value& axis, double pixels, int hdc) {
  Value substitute;
  if (!CheckAxis(axis, "PIXMM", substitute)) return substitute;
  const auto [dpi_x, dpi_y] = ResolutionOf(hdc);
  // Pixels are divided by 10 and truncated. At 96 dpi, 960 and 969 pixels both give 96 units, and
  // 96*254/96 = 254.
  const double device = std::trunc(pixels / 10);
  const int dpi = axis.num() == 1 ? dpi_x : dpi_y;
  return Value::Int(std::lround(device * kTenthsPerInch / dpi));
}

DeviceResolutionHook SetDeviceResolutionHook(DeviceResolutionHook hook) {
  // The previous hook is returned so that a caller can put it back.
  return std::exchange(ResolutionHook(), std::move(hook));
}

void RegisterTextHelperFunctions(FunctionTable& table) {
  // Only the text functions are marked pure; the printer and device ones read the profile or the
  // resolution hook.
  table.Register("TRADUCE", TraduceFn, Purity::kPure);
  table.Register("EVALTEXTOMENU", EvalTextoMenuFn, Purity::kPure);
  table.Register("ASTR2ARRAY", Str2ArrayFn, Purity::kPure);
  table.Register("GETTOKENS", GetTokensFn, Purity::kPure);
  table.Register("LISANYPRINTER", AnyPrinterFn);
  table.Register("MMPIX", MmPixFn);
  table.Register("PIXMM", PixMmFn);
}

}  // namespace xb::framework
