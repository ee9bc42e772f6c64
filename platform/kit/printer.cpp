/*
 * Implements the kit's printer object. TPrinter::New picks a target: a named PDF file, the printer
 * chosen for this context, or the profile's default printer, optionally confirmed through the
 * print dialog. It then finds a free PDF path in the printer's port folder and attaches a
 * PrintDevice with a nonzero DC number. Drawing calls (Say, CmSay, Line, Box) open a page on
 * demand and do nothing without a device or after End. Context slots hold the chosen printer and
 * orientation, the preview hook that End calls for preview printers, and the current printer of
 * the _PRINTBEGIN/_PRINTEND functions. TPRINTER's ClassInfo and the registered functions map xbase
 * arguments, by position, onto these methods.
 */
#include "platform/kit/printer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/env.h"
#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/debug_output.h"
#include "platform/xbase/function_table.h"

namespace xb::kit {
namespace {

// Shared by all contexts rather than kept in a slot. It starts above zero, so a printer with a
// device never reports hDC 0, the value that means "no device".
int next_hdc = 0x5000;  // printer DC numbers, never 0, never reused

// Reads the field that starts at pos, trims blanks and tabs, and moves pos past the next comma.
// Once pos reaches the end, every further call gives "". For "A, B ,C", three calls give "A", "B"
// and "C".
std::string Field(std::string_view s, std::size_t& pos) {
  const std::size_t comma = s.find(',', pos);
  std::string_view f = s.substr(pos, comma == std::string_view::npos ? s.size() - pos : comma - pos);
  pos = comma == std::string_view::npos ? s.size() : comma + 1;
  while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
  while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
  return std::string(f);
}

// The document name as a file name: characters Windows forbids in names become '_'.
std::string FileNameFor(std::string_view document) {
  std::string name;
  for (char c : document) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes below 0x20 are control characters. The unsigned cast keeps bytes of 0x80 and up, which
    // a signed char holds as negative, rather than replacing them.
    name.push_back(u < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos
                       ? '_'
                       : c);
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  // Trailing spaces and dots were dropped above, so "Q1: sales." becomes "Q1_ sales". A name left
  // empty, such as one made only of dots, falls back to a fixed name.
  return name.empty() ? "Documento" : name;
}

// A PDF path in the printer's folder that no earlier document holds: "name.pdf", "name (2).pdf"...
os::Result<std::string> SpoolPath(const std::string& port, std::string_view document) {
  const std::string base = FileNameFor(document);
  // Probes "base.pdf", then "base (2).pdf" and so on up to "(9999)". The first path that does not
  // exist is returned without being created.
  for (int n = 1; n < 10000; ++n) {
    const std::string name = n == 1 ? base + ".pdf" : base + " (" + std::to_string(n) + ").pdf";
    os::Result<std::string> path = os::ResolvePath(os::JoinPath(port, name));
    // A port that cannot be resolved ends the search at once with that error.
    if (!path.ok()) return path;
    if (!os::CurrentEnv().FileExists(*path)) return path;
  }
  return os::Status::Error(os::OsError::kFileExists, port, "no free document name");
}

// Casts without checking, so it relies on the callbacks being bound only to TPRINTER's ClassInfo.
TPrinter& AsPrinter(Object& o) { return static_cast<TPrinter&>(o); }

// A non-object, a null object or an object that is not a TFont gives nullptr, which the drawing
// methods read as "use the default font".
const TFont* FontArg(const Value& v) {
  if (!v.IsObject() || v.object() == nullptr) return nullptr;
  return dynamic_cast<const TFont*>(v.object().get());
}

// Numbers are truncated toward zero, so 2.9 gives 2. Anything else, including NIL for an omitted
// argument, gives the fallback.
int IntArg(const Value& v, int fallback = 0) {
  return v.IsNumber() ? static_cast<int>(v.AsNumber()) : fallback;
}

// What SetChosenPrinter stored for the current context. The orientation is only read while a
// printer is set.
struct ChosenPrinter {
  std::optional<PrinterInfo> printer;
  int orientation = 1;
};
constinit ContextSlot<ChosenPrinter> kChosenPrinterSlot("chosen printer");
ChosenPrinter& Chosen() { return CurrentContext().Get(kChosenPrinterSlot); }

constinit ContextSlot<PreviewHook> kPreviewHookSlot("printer preview");

// The printer between _PRINTBEGIN and _PRINTEND.
struct PrintJob {
  std::shared_ptr<TPrinter> printer;
};
constinit ContextSlot<PrintJob> kPrintJobSlot("print job");
// Returns a reference into the current context's slot, so assigning through it replaces the
// current job.
std::shared_ptr<TPrinter>& PrintJobPrinter() { return CurrentContext().Get(kPrintJobSlot).printer; }

}  // namespace

PreviewHook SetPreviewHook(PreviewHook hook) {
  // Installs the new hook and hands back the previous one, so a caller can restore it.
  return std::exchange(CurrentContext().Get(kPreviewHookSlot), std::move(hook));
}

void SetChosenPrinter(std::optional<PrinterInfo> printer, int orientation) {
  // Any orientation other than 2 is stored as 1 (portrait).
  Chosen() = {std::move(printer), orientation == 2 ? 2 : 1};
}

std::optional<PrinterInfo> DefaultPrinter() {
  // A printer chosen in the set-up wins over the profile's key.
  if (Chosen().printer.has_value()) return Chosen().printer;
  // A missing key reads as "", which yields an empty name and so nullopt below.
  const std::string device = os::GetProfileString("windows", "device", "");
  std::size_t pos = 0;
  PrinterInfo info;
  info.name = Field(device, pos);
  info.driver = Field(device, pos);
  info.port = Field(device, pos);
  // Only the name decides whether a printer exists; the driver and port may be empty.
  if (info.name.empty()) return std::nullopt;
  return info;
}

std::shared_ptr<TPrinter> TPrinter::New(std::string_view document, bool user, bool preview,
                                        std::string_view file) {
  // The object is returned on every path. The early returns leave it without a device (hDC 0), and
  // some of them set last_status_ to explain why.
  auto printer = std::make_shared<TPrinter>();
  printer->cDocument_ = std::string(document);
  printer->lMeta_ = preview;
  // Sized for 10 points at the device's resolution: -(10*600/72) is -83 after integer division.
  printer->default_font_ = gui::CreateFont("Arial", -(10 * kPrinterDpi / 72));
  std::string pdf_path;
  // An explicit file always starts in portrait. Otherwise the chosen printer's orientation
  // applies, but only when a printer was chosen.
  int orientation = file.empty() && Chosen().printer.has_value() ? Chosen().orientation : 1;
  if (!file.empty()) {
    os::Result<std::string> path = os::ResolvePath(file);
    if (!path.ok()) {
      printer->last_status_ = path.status();
      return printer;  // no device: the file cannot even be named
    }
    pdf_path = *path;
    printer->cModel_ = "PDF";
  } else {
    std::optional<PrinterInfo> info = DefaultPrinter();
    if (!info.has_value()) return printer;  // no printer installed: no device
    if (user) {
      // The user picks the printer for this document; cancelling prints nothing.
      gui::PrintDialogRequest request;
      request.owner = gui::GetActiveWindow();
      request.printer = {info->name, info->driver, info->port};
      request.orientation = Chosen().printer.has_value() ? Chosen().orientation : 1;
      // A cancelled dialog returns without a device and with last_status_ left untouched.
      if (!gui::PrintDlg(&request)) return printer;
      // The dialog's selection applies to this printer only; Chosen() is not updated.
      info = PrinterInfo{request.printer.name, request.printer.driver, request.printer.port};
      orientation = request.orientation;
      // A copy count below 1 from the dialog becomes 1.
      printer->nCopies_ = std::max(1, request.copies);
    }
    printer->cModel_ = info->name;
    // A preview printer gets no spool path, so cFile stays "" and the device is built with an
    // empty path; its pages are meant for the preview hook.
    if (!preview) {
      os::Result<std::string> path = SpoolPath(info->port, document);
      if (!path.ok()) {
        printer->last_status_ = path.status();
        return printer;
      }
      pdf_path = *path;
    }
  }
  printer->cFile_ = pdf_path;
  // The device is created last, so every early return above leaves device_ null and hDC_ 0, the
  // state that every method checks.
  printer->device_ = std::make_unique<PrintDevice>(pdf_path, kPrinterDpi);
  if (orientation == 2) printer->device_->SetLandscape(true);
  // A DC number is taken only once a device exists.
  printer->hDC_ = next_hdc++;
  return printer;
}

void TPrinter::StartPage() {
  // Pages started after End are ignored, so nPage counts only pages started on a live device.
  if (!device_ || device_->ended()) return;
  device_->StartPage();
  ++nPage_;
}

void TPrinter::EndPage() {
  if (device_) device_->EndPage();
}

bool TPrinter::End() {
  if (!device_) return false;
  // A second End writes nothing again and repeats the outcome of the first.
  if (device_->ended()) return last_status_.ok();
  last_status_ = device_->End();
  if (!last_status_.ok()) DebugOutput("TPrinter: " + last_status_.ToString());
  // The hook runs only for preview printers whose End succeeded and that have at least one page.
  if (last_status_.ok() && lMeta_ && device_->page_count() > 0) {
    const PreviewHook hook = CurrentContext().Get(kPreviewHookSlot);  // a copy: it may be reset
    if (hook) hook(*this);
  }
  return last_status_.ok();
}

void TPrinter::SetLandscape() {
  if (device_) device_->SetLandscape(true);
}

void TPrinter::SetPortrait() {
  if (device_) device_->SetLandscape(false);
}

// Without a device this reports portrait.
int TPrinter::nOrientation() const { return device_ && device_->landscape() ? 2 : 1; }

const gui::Font& TPrinter::FontOr(const TFont* font) const {
  return font != nullptr ? *font->hFont() : *default_font_;
}

void TPrinter::Say(int row, int col, std::string_view text, const TFont* font,
                   gui::ColorRef color, int bk_mode, int pad) {
  if (!device_ || device_->ended()) return;
  // Drawing before StartPage opens a page implicitly, which also counts it in nPage.
  if (!device_->in_page()) StartPage();
  // pad 1 ends the text at col, 2 centres it on col, and any other value starts it at col.
  const TextPad p = pad == 1 ? TextPad::kRight : pad == 2 ? TextPad::kCenter : TextPad::kLeft;
  // The device takes x (col) first and y (row) second, the reverse of this method's order.
  device_->Say(col, row, text, FontOr(font), color, p,
               bk_mode == gui::kOpaque ? std::optional<gui::ColorRef>(gui::kWhite) : std::nullopt);
}

void TPrinter::CmSay(double row_cm, double col_cm, std::string_view text, const TFont* font,
                     gui::ColorRef color, int bk_mode, int pad) {
  // Device units per centimetre are 600/2.54 ≈ 236.22, so a row of 2 cm becomes lround(472.44) =
  // 472.
  const double per_cm = nLogPixelY() / 2.54;
  Say(static_cast<int>(std::lround(row_cm * per_cm)), static_cast<int>(std::lround(col_cm * per_cm)),
      text, font, color, bk_mode, pad);
}

void TPrinter::Line(int top, int left, int bottom, int right, const gui::Pen* pen) {
  if (!device_ || device_->ended()) return;
  if (!device_->in_page()) StartPage();
  // The default pen is solid, 1 unit wide and black, and is used when no pen is given.
  const gui::Pen black(gui::kPsSolid, 1, gui::kBlack);
  // The device takes (x1, y1, x2, y2), so left and top are passed first.
  device_->Line(left, top, right, bottom, pen != nullptr ? *pen : black);
}

void TPrinter::Box(int top, int left, int bottom, int right, const gui::Pen* pen) {
  if (!device_ || device_->ended()) return;
  if (!device_->in_page()) StartPage();
  const gui::Pen black(gui::kPsSolid, 1, gui::kBlack);
  device_->Box(left, top, right, bottom, pen != nullptr ? pen : &black);
}

int TPrinter::GetTextWidth(std::string_view text, const TFont* font) const {
  return FontOr(font).TextWidth(text);
}

int TPrinter::GetTextHeight(const TFont* font) const { return FontOr(font).metrics().height; }

const ClassInfo& TPrinter::Class() const {
  // Built once, on the first call. Data entries are getters; Method entries map xbase arguments,
  // by position, onto the C++ methods.
  static const ClassInfo info =
      ClassInfo("TPRINTER")
          .Data("hDC", [](Object& s) { return Value::Int(AsPrinter(s).hDC()); })
          .Data("lMeta", [](Object& s) { return Value::Logical(AsPrinter(s).lMeta()); })
          .Data("cDocument", [](Object& s) { return Value::Text(AsPrinter(s).cDocument()); })
          .Data("cModel", [](Object& s) { return Value::Text(AsPrinter(s).cModel()); })
          .Data("cFile", [](Object& s) { return Value::Text(AsPrinter(s).cFile()); })
          .Data("nPage", [](Object& s) { return Value::Int(AsPrinter(s).nPage()); })
          .Method("New",
                  [](Object&, Args a) -> Value {
                    // Reads cDocument, lUser and lPreview at positions 0 to 2 and cFile at 6;
                    // positions 3 to 5 are not read. It returns a new printer rather than
                    // initialising the receiver.
                    return Value::FromObject(TPrinter::New(a[0].AsText(), a[1].AsLogical(false),
                                                           a[2].AsLogical(false), a[6].AsText()));
                  })
          .Method("StartPage", [](Object& s, Args) -> Value { AsPrinter(s).StartPage(); return Value(); })
          .Method("EndPage", [](Object& s, Args) -> Value { AsPrinter(s).EndPage(); return Value(); })
          .Method("End", [](Object& s, Args) -> Value { return Value::Logical(AsPrinter(s).End()); })
          .Method("SetLandscape", [](Object& s, Args) -> Value { AsPrinter(s).SetLandscape(); return Value(); })
          .Method("SetPortrait", [](Object& s, Args) -> Value { AsPrinter(s).SetPortrait(); return Value(); })
          .Method("GetOrientation", [](Object& s, Args) -> Value { return Value::Int(AsPrinter(s).nOrientation()); })
          .Method("nLogPixelX", [](Object& s, Args) -> Value { return Value::Int(AsPrinter(s).nLogPixelX()); })
          .Method("nLogPixelY", [](Object& s, Args) -> Value { return Value::Int(AsPrinter(s).nLogPixelY()); })
          .Method("nHorzRes", [](Object& s, Args) -> Value { return Value::Int(AsPrinter(s).nHorzRes()); })
          .Method("nVertRes", [](Object& s, Args) -> Value { return Value::Int(AsPrinter(s).nVertRes()); })
          .Method("nHorzSize", [](Object& s, Args) -> Value { return Value::Int(AsPrinter(s).nHorzSize()); })
          .Method("nVertSize", [](Object& s, Args) -> Value { return Value::Int(AsPrinter(s).nVertSize()); })
          .Method("SetCopies", [](Object& s, Args a) -> Value { AsPrinter(s).SetCopies(IntArg(a[0], 1)); return Value(); })
          .Method("Say",
                  [](Object& s, Args a) -> Value {
                    // Follows Say(nRow, nCol, cText, oFont, nWidth, nClrText, nBkMode, nPad).
                    // Position 4 is not read, and nBkMode defaults to 1, which fills nothing
                    // behind the text.
                    AsPrinter(s).Say(IntArg(a[0]), IntArg(a[1]), a[2].AsText(), FontArg(a[3]),
                                static_cast<gui::ColorRef>(IntArg(a[5])), IntArg(a[6], 1), IntArg(a[7]));
                    return Value();
                  })
          .Method("CmSay",
                  [](Object& s, Args a) -> Value {
                    // AsNumber keeps fractions of a centimetre.
                    AsPrinter(s).CmSay(a[0].AsNumber(), a[1].AsNumber(), a[2].AsText(), FontArg(a[3]),
                                  static_cast<gui::ColorRef>(IntArg(a[5])), IntArg(a[6], 1), IntArg(a[7]));
                    return Value();
                  })
          .Method("Line",
                  [](Object& s, Args a) -> Value {
                    // Script calls to Line and Box pass no pen, so they always draw with the thin
                    // black default.
                    AsPrinter(s).Line(IntArg(a[0]), IntArg(a[1]), IntArg(a[2]), IntArg(a[3]));
                    return Value();
                  })
          .Method("Box",
                  [](Object& s, Args a) -> Value {
                    AsPrinter(s).Box(IntArg(a[0]), IntArg(a[1]), IntArg(a[2]), IntArg(a[3]));
                    return Value();
                  })
          .Method("GetTextWidth",
                  [](Object& s, Args a) -> Value {
                    return Value::Int(AsPrinter(s).GetTextWidth(a[0].AsText(), FontArg(a[1])));
                  })
          .Method("GetTextHeight", [](Object& s, Args a) -> Value {
            return Value::Int(AsPrinter(s).GetTextHeight(FontArg(a[1])));
          });
  return info;
}

std::shared_ptr<TPrinter> PRINTBEGIN(std::string_view document, bool user, bool preview) {
  // A previous current printer is replaced without End being called on it.
  PrintJobPrinter() = TPrinter::New(document, user, preview);
  return PrintJobPrinter();
}

void PAGEBEGIN() {
  if (PrintJobPrinter() != nullptr) PrintJobPrinter()->StartPage();
}

void PAGEEND() {
  if (PrintJobPrinter() != nullptr) PrintJobPrinter()->EndPage();
}

bool PRINTEND() {
  // The slot is cleared before End, so the job is forgotten whatever End returns.
  const std::shared_ptr<TPrinter> printer = std::exchange(PrintJobPrinter(), nullptr);
  if (printer == nullptr || printer->hDC() == 0) return false;
  return printer->End();
}

void RegisterPrinterFunctions(FunctionTable& table) {
  // Gives a printer with no device and no default font, used only as a receiver for New.
  table.Register("TPRINTER", [](Args) -> Value { return Value::FromObject(std::make_shared<TPrinter>()); });
  table.Register("_TPRINTER", [](Args a) -> Value {
    return Value::FromObject(TPrinter::New(a[0].AsText(), a[1].AsLogical(false), a[2].AsLogical(false)));
  });
  table.Register("_PRINTBEGIN", [](Args a) -> Value {
    return Value::FromObject(PRINTBEGIN(a[0].AsText(), a[1].AsLogical(false), a[2].AsLogical(false)));
  });
  table.Register("_PAGEBEGIN", [](Args) -> Value {
    PAGEBEGIN();
    return Value();
  });
  table.Register("_PAGEEND", [](Args) -> Value {
    PAGEEND();
    return Value();
  });
  table.Register("_PRINTEND", [](Args) -> Value { return Value::Logical(PRINTEND()); });
}

}  // namespace xb::kit
