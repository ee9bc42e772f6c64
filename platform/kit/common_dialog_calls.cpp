/*
 * Turns the kit's dialog calls into requests for the window layer's common dialogs and turns the
 * answers back into runtime values. Each call fills a request owned by the active window, shows
 * the dialog and reports a neutral answer on cancel: "" for files and folders, the colour passed
 * in, or the font array passed in. CHOOSEFONTH reads and writes a 14-value LOGFONT array and adds
 * a 15th value telling whether the user confirmed. RegisterCommonDialogFunctions binds each call
 * by name; the font chooser's binding writes the chosen colour back into the caller's second
 * argument.
 */
#include "platform/kit/common_dialog_calls.h"

#include "platform/gui/common_dialogs.h"
#include "platform/gui/window.h"
#include "platform/kit/printer.h"
#include "platform/xbase/function_table.h"

namespace xb::kit {
namespace {

// "Desc|pat|Desc|pat" to Windows' "Desc\0pat\0Desc\0pat\0".
std::string FilterFromMask(std::string_view mask) {
  // An empty mask behaves as "*.*", so the dialog always has at least one filter pair.
  if (mask.empty()) mask = "*.*";
  std::string filter;
  // Without a bar the mask is both the description and the pattern: "*.tpf" gives
  // "*.tpf\0*.tpf\0".
  if (mask.find('|') == std::string_view::npos) {
    filter.append(mask).push_back('\0');
    filter.append(mask).push_back('\0');
    return filter;
  }
  std::size_t at = 0;
  int part = 0;
  // Splits at each bar: "DBF (*.dbf)|*.dbf" gives "DBF (*.dbf)" and "*.dbf" in two passes, and
  // `at` ends at 18, past the size of 17, which ends the loop. A trailing bar adds one empty part.
  while (at <= mask.size()) {
    std::size_t bar = mask.find('|', at);
    if (bar == std::string_view::npos) bar = mask.size();
    filter.append(mask.substr(at, bar - at)).push_back('\0');
    ++part;
    at = bar + 1;
  }
  // An odd count means the last description has no pattern: "A|a|B" gets "*.*" as B's pattern.
  if (part % 2 == 1) filter.append("*.*").push_back('\0');  // a description without pattern
  return filter;
}

}  // namespace

std::string CGETFILE(std::string_view mask, std::string_view title, int default_mask,
                     std::string_view init_dir, bool save) {
  gui::OpenFileRequest request;
  request.owner = gui::GetActiveWindow();
  request.filter = FilterFromMask(mask);
  // The filter index counts pairs from 1, so 0 or a negative number selects the first pair.
  request.filter_index = default_mask < 1 ? 1 : default_mask;
  request.title = std::string(title);
  request.initial_dir = std::string(init_dir);
  // The path must exist either way; saving asks before replacing a file, while opening asks for an
  // existing one.
  request.flags = gui::OFN_PATHMUSTEXIST |
                  (save ? gui::OFN_OVERWRITEPROMPT : gui::OFN_FILEMUSTEXIST);
  const bool ok = save ? gui::GetSaveFileName(&request) : gui::GetOpenFileName(&request);
  return ok ? request.file : "";
}

std::string CGETDIR(std::string_view title, std::string_view init_dir) {
  gui::BrowseFolderRequest request;
  request.owner = gui::GetActiveWindow();
  request.title = std::string(title);
  request.initial_dir = std::string(init_dir);
  request.flags = gui::BIF_RETURNONLYFSDIRS | gui::BIF_DONTGOBELOWDOMAIN;
  return gui::BrowseForFolder(request).value_or("");
}

std::string QZCGETDIR(std::string_view title) { return CGETDIR(title); }

int CHOOSECOLOR(int rgb) {
  gui::ChooseColorRequest request;
  request.owner = gui::GetActiveWindow();
  // Only the low 24 bits are offered as the start colour: 0x01FF0000 starts at 0xFF0000. A cancel
  // answers `rgb` exactly as given, high bits included.
  request.color = static_cast<gui::ColorRef>(rgb) & 0xFFFFFF;
  request.flags = gui::CC_RGBINIT;
  return gui::ChooseColor(&request) ? static_cast<int>(request.color) : rgb;
}

Value CHOOSEFONTH(const Value& font, int* color, int printer_dc, int flags, int arg_count) {
  gui::ChooseFontRequest request;
  request.owner = gui::GetActiveWindow();
  // A non-array or empty value means no font to start from; the dialog then opens without
  // CF_INITTOLOGFONTSTRUCT.
  const bool given = font.IsArray() && font.array() != nullptr;
  // Indexes past the end of a short array read as NIL rather than failing.
  auto item = [&](std::size_t i) -> Value {
    if (!given || i >= font.array()->items.size()) return Value();
    return font.array()->items[i];
  };
  gui::LogFont& lf = request.log_font;
  if (given) {
    lf.height = static_cast<int>(item(0).AsNumber());
    lf.width = static_cast<int>(item(1).AsNumber());
    lf.escapement = static_cast<int>(item(2).AsNumber());
    lf.orientation = static_cast<int>(item(3).AsNumber());
    lf.weight = static_cast<int>(item(4).AsNumber());
    // A weight of 0 is asked for as normal weight.
    if (lf.weight == 0) lf.weight = gui::kFwNormal;
    lf.italic = item(5).AsLogical();
    lf.underline = item(6).AsLogical();
    lf.strike_out = item(7).AsLogical();
    lf.char_set = static_cast<int>(item(8).AsNumber());
    lf.out_precision = static_cast<int>(item(9).AsNumber());
    lf.clip_precision = static_cast<int>(item(10).AsNumber());
    lf.quality = static_cast<int>(item(11).AsNumber());
    lf.pitch_and_family = static_cast<int>(item(12).AsNumber());
    lf.face = item(13).IsText() ? std::string(item(13).text()) : "";
  }
  uint32_t f = gui::CF_SCREENFONTS | gui::CF_ENABLEHOOK;
  if (given) f |= gui::CF_INITTOLOGFONTSTRUCT;
  if (arg_count >= 5) f |= gui::CF_EFFECTS;
  if (printer_dc != 0) f |= gui::CF_PRINTERFONTS;
  // Non-zero caller flags replace the whole computed set, including CF_ENABLEHOOK and CF_EFFECTS.
  request.flags = flags != 0 ? static_cast<uint32_t>(flags) : f;
  request.printer_dc = printer_dc;
  request.color = arg_count >= 2 && color != nullptr ? static_cast<gui::ColorRef>(*color) : 0;
  // The hook answers 0 for every message and handles nothing itself.
  request.hook = [](gui::Hwnd, uint32_t, gui::WParam, gui::LParam) -> uintptr_t { return 0; };
  // Kept so a cancel reports the values that were sent in, whatever the dialog left in the
  // request.
  const gui::LogFont before = lf;
  const bool ok = gui::ChooseFont(&request);
  const gui::LogFont& out = ok ? request.log_font : before;
  std::vector<Value> items;
  // Three outcomes: confirmed gives the dialog's font; cancelled with an array gives the input
  // back; cancelled without one gives zeros, false values and an empty face.
  if (ok || given) {
    items = {Value::Int(out.height),      Value::Int(out.width),
             Value::Int(out.escapement),  Value::Int(out.orientation),
             Value::Int(out.weight),      Value::Logical(out.italic),
             Value::Logical(out.underline), Value::Logical(out.strike_out),
             Value::Int(out.char_set),    Value::Int(out.out_precision),
             Value::Int(out.clip_precision), Value::Int(out.quality),
             Value::Int(out.pitch_and_family), Value::Text(out.face)};
    // Each element the caller gave is restored as passed, so a weight given as 0 comes back as 0,
    // not as normal weight. NIL elements keep the value that was sent to the dialog.
    if (!ok && given) {
      // Cancelled: the values of the array passed in, as they were.
      for (std::size_t i = 0; i < 14; ++i) items[i] = item(i).IsNil() ? items[i] : item(i);
    }
  } else {
    items = {Value::Int(0), Value::Int(0), Value::Int(0), Value::Int(0), Value::Int(0),
             Value::Logical(false), Value::Logical(false), Value::Logical(false), Value::Int(0),
             Value::Int(0), Value::Int(0), Value::Int(0), Value::Int(0), Value::Text("")};
  }
  // The 15th value tells whether the user confirmed.
  items.push_back(Value::Logical(ok));
  // The colour is written only when the user confirmed and at least two arguments were passed.
  if (ok && arg_count >= 2 && color != nullptr) *color = static_cast<int>(request.color);
  return Value::NewArray(std::move(items));
}

bool PRINTERSETUP() {
  gui::PrintDialogRequest request;
  request.owner = gui::GetActiveWindow();
  // Starts the dialog on the default printer when there is one.
  if (std::optional<PrinterInfo> current = DefaultPrinter()) {
    request.printer = {current->name, current->driver, current->port};
  }
  if (!gui::PrintDlg(&request)) return false;
  // Only an accepted dialog changes the printer and orientation that later printers use.
  SetChosenPrinter(PrinterInfo{request.printer.name, request.printer.driver, request.printer.port},
                   request.orientation);
  return true;
}

void RegisterCommonDialogFunctions(FunctionTable& table) {
  table.Register("CGETFILE", [](Args a) -> Value {
    // Any argument that is not text is passed as "".
    return Value::Text(CGETFILE(a[0].IsText() ? a[0].text() : "", a[1].IsText() ? a[1].text() : "",
                                static_cast<int>(a[2].AsNumber(1)),
                                a[3].IsText() ? a[3].text() : "", a[4].AsLogical()));
  });
  table.Register("CGETDIR", [](Args a) -> Value {
    return Value::Text(CGETDIR(a[0].IsText() ? a[0].text() : "", a[1].IsText() ? a[1].text() : ""));
  });
  table.Register("QZCGETDIR", [](Args a) -> Value {
    return Value::Text(QZCGETDIR(a[0].IsText() ? a[0].text() : ""));
  });
  table.Register("CHOOSECOLOR", [](Args a) -> Value {
    return Value::Int(CHOOSECOLOR(static_cast<int>(a[0].AsNumber())));
  });
  // CHOOSEFONT (the window layer's name for it) forwards to CHOOSEFONTH.
  for (const char* name : {"CHOOSEFONTH", "CHOOSEFONT"}) {
    table.Register(name, [](Args a) -> Value {
      int color = static_cast<int>(a[1].AsNumber());
      // `a.size()` becomes `arg_count`, so a call with fewer than five arguments gets no effects
      // panel and a call with one argument ignores the colour.
      Value result = CHOOSEFONTH(a[0], &color, static_cast<int>(a[2].AsNumber()),
                                 static_cast<int>(a[3].AsNumber()), static_cast<int>(a.size()));
      const bool confirmed = result.array()->items.back().AsLogical();
      // The colour goes back into the caller's second argument slot only on confirmation.
      if (confirmed && a.size() >= 2) a.at(1) = Value::Int(color);
      return result;
    });
  }
  table.Register("PRINTERSETUP", [](Args) -> Value { return Value::Logical(PRINTERSETUP()); });
}

}  // namespace xb::kit
