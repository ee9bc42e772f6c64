/*
 * Builds the error dialog and the send-data, report viewer and notification dialogs, plus the
 * script functions that expose them. ShowErrorDialog is the hub. It paints a banner through
 * ErrorBanner and PINTA2, links to MOSTRARULTIMOERROR, collects mail data through SHOWDATOSEMAIL
 * and sends the report with MAPISENDMAIL, rebuilding the dialog until a send succeeds or the user
 * stops. All dialogs are modal and built from positional New calls (Make) or hand-registered
 * controls (Label, ErrorBanner), sized in pixels and laid out before RunCentred activates them. E
 * and D share one lazily built key, and RegisterErrorDialogFunctions maps script arguments onto
 * these functions.
 */
#include "ui/window/error_dialog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "framework/data/system_functions.h"
#include "platform/gui/display.h"
#include "platform/gui/gdi.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/error_object.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/window/dialog.h"
#include "ui/window/error_handler.h"
#include "ui/window/error_files.h"
#include "ui/window/error_report.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {

using error_files::LinuxPath;
using error_files::Trimmed;

namespace {

using namespace xb::literals;

// MOSTRARULTIMOERROR shows at most this much of the report.
constexpr size_t kShownReportLength = 15000;
constexpr gui::ColorRef kLinkBlue = 16711680;
// The row under the buttons that says where the report is.
constexpr int kLocationRowHeight = 36;

// ---- Small helpers.

// The plain system message box titled "Alert" whose text begins with a line break.
void WQOUT(const std::string& text) {
  gui::MessageBox(gui::GetActiveWindow(), "\r\n" + text, "Alert",
                  gui::MB_OK | gui::MB_ICONEXCLAMATION);
}

// Formats the clock as "YYYYMMDD HH:MM:SS"; for example, 45296000000 microseconds since midnight
// gives 45296 seconds, which is 12:34:56.
std::string TodayStamp() {
  const os::WallTime now = os::CurrentClock().Now();
  const int64_t seconds = now.micros_since_midnight / 1000000;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d:%02d:%02d", now.year, now.month, now.day,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
  return buf;
}

// Wraps a native function as a code-block value, so controls can call back into C++.
Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

// A text variable and its get/set block, for the entry fields.
struct TextVar {
  // Shared so that the block's lambda and this struct read and write the same value even after the
  // struct is copied.
  std::shared_ptr<Value> cell;
  Value block;
  explicit TextVar(std::string initial) : cell(std::make_shared<Value>(Value::Text(std::move(initial)))) {
    auto c = cell;
    block = Block([c](Args a) {
      // A call with no argument or a nil one is a read; any other first argument replaces the
      // value. Either way the current value is returned.
      if (a.size() > 0 && !a[0].IsNil()) *c = a[0];
      return *c;
    });
  }
  // Empty when the field's value has stopped being text.
  std::string text() const { return cell->IsText() ? cell->text() : std::string(); }
};

// Controls made with their New by position, as the framework's code makes them.
template <class T>
std::shared_ptr<T> Make(size_t size, std::initializer_list<std::pair<int, Value>> set) {
  // Slots not named in `set` stay default Values; each index is 1-based and must lie within
  // 1..size.
  std::vector<Value> args(size);
  for (const auto& [index, value] : set) args[index - 1] = value;
  auto control = std::make_shared<T>();
  control->New(Args(std::span<Value>(args)));
  return control;
}

// The cancel flag goes in the 17th constructor slot; the action ignores the block's arguments and
// returns nil.
std::shared_ptr<TButton> Button(TDialog& dialog, int row, int col, int width, int height,
                                std::string caption, std::function<void()> action,
                                bool cancel = false) {
  return Make<TButton>(17, {{1, Value::Int(row)},
                            {2, Value::Int(col)},
                            {3, Value::Text(std::move(caption))},
                            {4, Value::FromObject(dialog.shared_from_this())},
                            {5, Block([action = std::move(action)](Args) {
                               action();
                               return Value();
                             })},
                            {6, Value::Int(width)},
                            {7, Value::Int(height)},
                            {11, Value::Logical(true)},
                            {17, Value::Logical(cancel)}});
}

// A label at pixel coordinates, made and registered here so that it gets its window with the
// dialog's.
std::shared_ptr<TSay> Label(TDialog& dialog, int row, int col, int width, int height,
                            std::string text, uint32_t extra_style = 0) {
  auto say = std::make_shared<TSay>();
  // Label stores a raw pointer to the dialog; the dialog must outlive the label's use of it.
  say->oWnd = &dialog;
  // The caption is fixed at creation: the get block always returns the same text.
  say->bGet = [text = std::move(text)] { return Value::Text(text); };
  say->cCaption = say->TextOf(say->bGet());
  say->nTop = row;
  say->nLeft = col;
  // Bottom and right are inclusive edges, so row 8 with height 18 ends at row 25.
  say->nBottom = row + height - 1;
  say->nRight = col + width - 1;
  say->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::SS_LEFT | extra_style;
  say->nClrText = Value::Int(dialog.OwnerClrText());
  // Registering with the dialog is what makes it create the label's window together with its own.
  say->Register(say);
  return say;
}

// A read-only multi-line field of black text on the button face, with a horizontal bar.
std::shared_ptr<TMultiGet> ReadOnlyText(TDialog& dialog, int row, int col, int width, int height,
                                        const TextVar& var) {
  // Slots 9 and 10 carry the black text and the button-face background; the block ties the field
  // to `var`.
  return Make<TMultiGet>(20, {{1, Value::Int(row)},
                              {2, Value::Int(col)},
                              {3, var.block},
                              {4, Value::FromObject(dialog.shared_from_this())},
                              {5, Value::Int(width)},
                              {6, Value::Int(height)},
                              {8, Value::Logical(true)},
                              {9, Value::Int(gui::kBlack)},
                              {10, Value::Int(gui::GetSysColor(gui::kColorBtnFace))},
                              {12, Value::Logical(true)},
                              {18, Value::Logical(true)}});
}

// Coordinates are pixels. For example, ShowText's 254/322/681/851 gives a dialog 427 high and 529
// wide.
std::shared_ptr<TDialog> PixelDialog(int top, int left, int bottom, int right, std::string title) {
  TDialog::Options o;
  o.top = top;
  o.left = left;
  o.bottom = bottom;
  o.right = right;
  o.pixel = true;
  o.title = std::move(title);
  return TDialog::New(o);
}

// The dialog is modal, so Activate returns only after End; `init` runs once the windows exist,
// which is when FitErrorDialogRow can measure them.
void RunCentred(TDialog& dialog, bool centred = true,
                std::function<bool(TDialog&)> init = nullptr) {
  TDialog::ActivateOptions a;
  a.centered = centred;
  a.modal = true;
  a.init = std::move(init);
  dialog.Activate(a);
}

// The width of `text` (by default the control's own) on one line in the font the control draws
// with.
int TextWidthIn(gui::Hwnd control, std::string_view text) {
  gui::Dc dc = gui::GetDC(control);
  // Selecting the window's own font makes the measured extent match what the control draws.
  dc.SelectObject(gui::FontForWindow(control));
  return gui::GetTextExtentPoint32(dc, text).cx;
}
int TextWidthIn(gui::Hwnd control) { return TextWidthIn(control, gui::GetWindowText(control)); }

void MoveControl(gui::Hwnd control, int left, int top, int width, int height) {
  gui::SetWindowPos(control, 0, left, top, width, height,
                    gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
}

// The error dialog's lines as its fonts draw them: the sentence as wide as its text with the
// link one blank after it, and the two buttons wide enough for their captions (12 pixels on
// each side), "No enviar" at the right margin and the other 8 pixels before it.
void FitErrorDialogRow(gui::Hwnd dialog, gui::Hwnd sentence, gui::Hwnd link, gui::Hwnd send,
                       gui::Hwnd no_send) {
  constexpr int kMargin = 21;
  const auto rect = [dialog](gui::Hwnd h) {
    return gui::MapWindowRect(0, dialog, gui::GetWindowRect(h));
  };
  const gui::Rect s = rect(sentence);
  const int sentence_width = TextWidthIn(sentence);
  const int blank = TextWidthIn(sentence, " ");
  MoveControl(sentence, s.left, s.top, sentence_width, s.Height());
  const gui::Rect l = rect(link);
  MoveControl(link, s.left + sentence_width + blank, l.top, TextWidthIn(link) + 2, l.Height());
  // Right edge for the buttons. With a client right of 490 this is 469; a "No enviar" caption
  // measuring 50 gives max(72, 74) = 74, so that button starts at 395.
  const int right = gui::GetClientRect(dialog).right - kMargin;
  const gui::Rect n = rect(no_send);
  const int no_send_width = std::max(n.Width(), TextWidthIn(no_send) + 24);
  MoveControl(no_send, right - no_send_width, n.top, no_send_width, n.Height());
  const gui::Rect e = rect(send);
  const int send_width = std::max(e.Width(), TextWidthIn(send) + 24);
  // Continuing the example, a send button of 206 (caption 180 + 24 = 204 is smaller) starts at 469
  // - 74 - 8 - 206 = 181.
  MoveControl(send, right - no_send_width - 8 - send_width, e.top, send_width, e.Height());
}

// The viewer of MOSTRARULTIMOERROR and NOTIFICACION.
void ShowText(const std::string& title, const std::string& heading, const std::string& text,
              bool centred) {
  auto dialog = PixelDialog(254, 322, 681, 851, title);
  TextVar var(text);
  // The text field drops 20 pixels when a heading takes the top row.
  const int top = heading.empty() ? 10 : 30;
  if (!heading.empty()) Label(*dialog, 8, 10, 505, 18, heading);
  // Height 348 - top keeps the field's bottom at row 348 in both layouts, above the button at 362.
  ReadOnlyText(*dialog, top, 10, 505, 348 - top, var);
  TDialog* self = dialog.get();
  // End(1) closes the modal loop so RunCentred returns.
  Button(*dialog, 362, 435, 80, 26, "Cerrar", [self] { self->End(1); });
  RunCentred(*dialog, centred);
}

// The banner of the error dialog: a window without picture whose paint is PINTA2.
class ErrorBanner : public TControl {
 public:
  // The banner sits at the dialog's top-left; ShowErrorDialog sizes it 496 by 64 and puts the
  // separator at row 64.
  static std::shared_ptr<ErrorBanner> New(TDialog& dialog, int width, int height) {
    auto banner = std::make_shared<ErrorBanner>();
    banner->oWnd = &dialog;
    banner->nTop = 0;
    banner->nLeft = 0;
    banner->nBottom = height - 1;
    banner->nRight = width - 1;
    banner->nStyle = gui::WS_CHILD | gui::WS_VISIBLE;
    banner->Register(banner);
    return banner;
  }
  // WM_PAINT is answered by PINTA2 between BeginPaint and EndPaint; all other messages go to
  // TControl.
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override {
    if (msg == gui::WM_PAINT) {
      gui::PaintStruct ps;
      gui::Dc dc = gui::BeginPaint(hWnd, &ps);
      PINTA2(dc);
      gui::EndPaint(hWnd, ps);
      return 0;
    }
    // Returning 1 skips the default erase; PINTA2 fills the background white itself.
    if (msg == gui::WM_ERASEBKGND) return 1;
    return TControl::HandleEvent(msg, w, l);
  }

 protected:
  bool Subclasses() const override { return true; }
};

// The separator line under the banner.
void SeparatorLine(TDialog& dialog, int row, int width) {
  Label(dialog, row, 0, width, 2, "", gui::SS_ETCHEDHORZ);
}

// The send data kept across showings of the error dialog.
struct SendData {
  // The blank-filled defaults match SHOWDATOSEMAIL's; fields are passed through Trimmed before
  // sending.
  std::string to = std::string(100, ' ');
  std::string subject = std::string(500, ' ');
  std::string body;
};

// The fixed key of E and D: 260 characters of letters (ñ included), digits and apostrophes.
const std::string& CipherKey() {
  // Built once on first use, then shared by every call to E and D.
  static const std::string key = [] {
    const std::string alphabet =
        std::string("AbCdEfGhIjKlMnÑoPqRsTuVwXyZ'0123456789aBcDeFgHiJkLmNñOpQrStUvWxYz'"_w);
    std::string k;
    // Picks every 7th character of the alphabet, wrapping around, until 260 characters are
    // collected.
    for (size_t i = 0; k.size() < 260; ++i) k += alphabet[(i * 7) % alphabet.size()];
    return k;
  }();
  return key;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dialog.

std::string GETSECUREPATH() {
  // An unreadable executable folder gives an empty result rather than a path.
  auto folder = os::CurrentEnv().ExecutableFolder();
  if (!folder.ok()) return {};
  std::string path = framework::WindowsFolderOf(folder.value());
  // Guarantees the trailing backslash callers append file names to; an empty folder text becomes a
  // lone backslash.
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string LOGEND() {
  // The flag is the module's record that the log was ended; nothing reads it.
  [[maybe_unused]] static bool ended = false;
  ended = true;
  return {};
}

void PINTA2(gui::Dc& dc) {
  // Fills a fixed 600 by 200 area, larger than the 496 by 64 banner, so the whole banner turns
  // white.
  auto white = gui::CreateSolidBrush(gui::kWhite);
  gui::FillRect(dc, gui::Rect{0, 0, 600, 200}, *white);
  // The product's icon, when the folder holds it.
  const std::string icon_file = LinuxPath(GETSECUREPATH() + "ledgoraw.ico");
  if (!icon_file.empty() && os::CurrentEnv().FileExists(icon_file)) {
    // The icon is loaded by parsing a one-line resource script; the lambda answers its file
    // reference with the bytes of icon_file, whatever name is asked for.
    auto parsed = gui::ResourceModule::Parse(
        "banner", "1 ICON \"ledgoraw.ico\"\n",
        [&](std::string_view) -> std::optional<std::string> {
          // A failed read returns nullopt, so nothing is drawn when the file cannot be read.
          auto bytes = os::ReadWholeFile(icon_file);
          return bytes.ok() ? std::optional<std::string>(bytes.value()) : std::nullopt;
        });
    if (parsed.ok()) {
      if (gui::IconPtr icon = parsed.module->LoadIcon(gui::ResourceName(1))) {
        gui::DrawIcon(dc, 10, 10, *icon);
      }
    }
  }
  // Bold 12-pixel font; the DC's previous font is saved so it can be put back.
  auto font = kit::TFont::New("Ms Sans Serif", 0, -12, /*bold=*/true);
  gui::FontPtr previous = dc.SelectObject(font->hFont());
  dc.SetBkMode(gui::kTransparent);
  dc.SetTextColor(gui::kBlack);
  gui::Rect r{52, 12, 412, 90};
  gui::DrawText(dc,
                ExecutableDisplayName() + " ha detectado un problema y debe cerrarse. \r\n" +
                    "Se ha generado un informe del error que puede remitir a Talvane.",
                r, gui::kDtWordBreak);
  // Restores the DC's original font so it is left as BeginPaint gave it.
  dc.SelectObject(previous);
}

std::string LastErrorReportText() {
  const std::string path = ErrorReportPath();
  if (path.empty()) return {};
  // Reads at most the shown length; the substr below also caps whatever the read returns.
  auto bytes = os::ReadFileHead(path, kShownReportLength);
  if (!bytes.ok()) return {};
  std::string_view text(bytes.value());
  text = text.substr(0, kShownReportLength);
  text = TrimLeadingWhiteSpace(text);
  text = TrimTrailingBlanks(text);
  return std::string(text);
}

void MOSTRARULTIMOERROR() {
  ShowText(std::string("Descripción del último error sucedido"_w), "", LastErrorReportText(), true);
}

void NOTIFICACION(const std::string& text) {
  std::string shown = text;
  // Replaces each ';' with CR LF, one at a time. The inserted text has no ';', so the loop ends;
  // "a;b;c" becomes three lines.
  for (size_t at; (at = shown.find(';')) != std::string::npos;) shown.replace(at, 1, "\r\n");
  ShowText("Contenido de los informes de errores",
           std::string("Se notificará la siguiente información sobre el proceso:"_w), shown, false);
}

std::vector<std::string> SHOWDATOSEMAIL(std::string to, std::string subject, std::string body) {
  // This dialog is 429 high and 716 wide; the three fields start at column 168, to the right of
  // the 140-wide labels.
  auto dialog = PixelDialog(417, 457, 846, 1173, std::string("Datos de envío"_w));
  TextVar to_var(std::move(to)), subject_var(std::move(subject)), body_var(std::move(body));
  auto owner = Value::FromObject(dialog);
  // The labels reach to the fields, so that each shows whole in the dialog's font.
  Label(*dialog, 32, 20, 140, 24, "Para");
  Make<TGet>(29, {{1, Value::Int(32)}, {2, Value::Int(168)}, {3, to_var.block}, {4, owner},
                  {5, Value::Int(516)}, {6, Value::Int(24)}, {14, Value::Logical(true)}});
  Label(*dialog, 58, 20, 140, 24, "Asunto");
  Make<TGet>(29, {{1, Value::Int(58)}, {2, Value::Int(168)}, {3, subject_var.block}, {4, owner},
                  {5, Value::Int(516)}, {6, Value::Int(24)}, {14, Value::Logical(true)}});
  Label(*dialog, 86, 20, 140, 24, "Cuerpo del mensaje");
  Make<TMultiGet>(20, {{1, Value::Int(84)}, {2, Value::Int(168)}, {3, body_var.block}, {4, owner},
                       {5, Value::Int(516)}, {6, Value::Int(270)}, {12, Value::Logical(true)}});
  // Only the Enviar button sets this; Cancelar, Escape or closing the window leaves it false.
  bool accepted = false;
  TDialog* self = dialog.get();
  Button(*dialog, 364, 508, 86, 26, "&Enviar", [self, &accepted] {
    accepted = true;
    self->End(1);
  });
  // Ending with 2 rather than 1 does not matter for the result; only `accepted` decides it.
  Button(*dialog, 364, 600, 86, 26, "&Cancelar", [self] { self->End(2); }, /*cancel=*/true);
  RunCentred(*dialog);
  // A cancelled edit returns an empty vector, which callers take as "nothing entered".
  if (!accepted) {
    MSGINFO(Value::Text(std::string("Operación cancelada"_w)), Value::Text(std::string("Atención"_w)));
    return {};
  }
  // Always three texts, in the order recipient, subject, body.
  return {to_var.text(), subject_var.text(), body_var.text()};
}

void ShowErrorDialog(const Error& error, const std::vector<std::string>& stack_lines) {
  // The innermost call is the first stack line, blank-trimmed; with no stack it is empty.
  const std::string first_call =
      stack_lines.empty() ? std::string() : std::string(TrimBlanks(stack_lines.front()));
  // Where the report went: the program's folder may be read-only, and then it is elsewhere.
  const std::string location = ErrorReportLocationLine();
  // On the terminal nobody can work a dialog: the error is told as a stop box, which the
  // terminal prints, and the report stays in its file.
  if (std::string_view(gui::CurrentDisplay().Name()) == "terminal") {
    MSGSTOP(Value::Text(ERRORMESSAGE(error) + (first_call.empty() ? "" : "\r\n" + first_call) +
                        (location.empty() ? "" : "\r\n" + location)),
            Value::Text(ExecutableDisplayName()));
    return;
  }
  // A negative key state means Shift is held down: the marker file is erased and the last report
  // is shown before the dialog.
  if (gui::GetKeyState(gui::VK_SHIFT) < 0) {
    const std::string marker = LinuxPath(GETSECUREPATH() + "lqz.chr");
    // Erase failures are ignored.
    if (!marker.empty()) (void)os::EraseFile(marker);
    MOSTRARULTIMOERROR();
  }
  LOGEND();
  auto link_font = kit::TFont::New("Ms Sans Serif", 0, -12, false, false, /*underline=*/true);
  SendData data;
  const std::string description = std::string("Descripción del error: "_w) + ERRORMESSAGE(error) +
                                  "\r\n" + first_call;
  // Each pass builds a new dialog, because an ended dialog is not reused; `data` lives outside, so
  // typed values reappear after a failed send.
  for (;;) {
    bool pending = false;
    // The extra 36-pixel row holds the report location line when there is one, giving 240 instead
    // of 204.
    const int height = location.empty() ? 204 : 204 + kLocationRowHeight;
    // Left 423 and right 919 make the dialog 496 wide, the banner's width.
    auto dialog = PixelDialog(293, 423, 293 + height, 919, ExecutableDisplayName());
    TDialog* self = dialog.get();
    ErrorBanner::New(*dialog, 496, 64);
    SeparatorLine(*dialog, 64, 496);
    Label(*dialog, 72, 21, 450, 34, description);
    auto sentence =
        Label(*dialog, 114, 21, 335, 16, "Para ver los datos que contiene este informe de errores");
    TSayRef::RefOptions link;
    link.row = 114;
    link.col = 358;
    link.width = 80;
    link.height = 16;
    link.pixel = true;
    link.font = link_font;
    link.text = kLinkBlue;
    link.get = [] { return Value::Text("haga click"); };
    auto ref = TSayRef::New(dialog.get(), link);
    ref->bLButtonUp = Block([](Args) {
      MOSTRARULTIMOERROR();
      return Value();
    });
    auto send = Button(*dialog, 140, 170, 206, 26, std::string("Enviar por correo electrónico"_w),
           [self, &data, &pending] {
             // Passes the previous entries in, so a retry starts from what the user typed.
             std::vector<std::string> entered = SHOWDATOSEMAIL(data.to, data.subject, data.body);
             if (!entered.empty()) {
               data.to = entered[0];
               data.subject = entered[1];
               data.body = entered[2];
               pending = true;
             }
             // The dialog closes whether or not data was entered; `pending` tells the loop which
             // happened.
             self->End(1);
           });
    auto no_send =
        Button(*dialog, 140, 392, 72, 26, "No enviar", [self] { self->End(2); }, /*cancel=*/true);
    if (!location.empty()) Label(*dialog, 176, 21, 454, 30, location);
    RunCentred(*dialog, true, [&](TDialog& shown) {
      FitErrorDialogRow(shown.hWnd, sentence->hWnd, ref->hWnd, send->hWnd, no_send->hWnd);
      return true;
    });
    // Reached both through "No enviar" and through a cancelled send-data dialog.
    if (!pending) {
      WQOUT(std::string("Operación cancelada"_w));
      break;
    }
    // The recipient goes in as a name with an empty address, which MAPISENDMAIL sends to the name.
    // The report file is the only attachment, and the stamp fills the date argument.
    const int result = MAPISENDMAIL(Trimmed(data.subject), Trimmed(data.body), "", TodayStamp(),
                                    false, false, std::nullopt, {{Trimmed(data.to), ""}},
                                    {ErrorReportPath()});
    // Positive codes show their text and loop back to the dialog; -1 shows nothing and also loops.
    if (result > 0) WQOUT(GETERRORMAPI(result));
    // Only a successful send (0) leaves without the cancelled message.
    if (result == 0) break;
  }
}

// After this call, the error handler calls ShowErrorDialog.
void InstallErrorDialog() { SetInfoErrNewHook(ShowErrorDialog); }

// ---------------------------------------------------------------------------------------------
// Helpers.

bool EMAILVALIDO(const std::string& address) {
  if (address.empty()) return true;
  // Only checks that both characters appear somewhere, so ".@" passes.
  if (address.find('@') != std::string::npos && address.find('.') != std::string::npos) return true;
  MSGALERT(Value::Text(std::string("Dirección de correo no válida"_w)),
           Value::Text(std::string("Atención"_w)));
  return false;
}

gui::Hwnd GETTOPWINDOW(gui::Hwnd parent) { return gui::GetTopWindow(parent); }

std::vector<std::string> GETTASKS2() {
  std::vector<std::string> titles;
  for (gui::Hwnd h = GETTOPWINDOW(0); h != 0; h = gui::GetWindow(h, gui::GW_HWNDNEXT)) {
    const std::string title = gui::GetWindowText(h);
    // Walks the windows from the first top-level one through their successors.
    const bool repeated = std::any_of(titles.begin(), titles.end(), [&](const std::string& t) {
      // Drops a title that is the prefix of one already kept. An empty title is kept only if it
      // comes first.
      return std::string_view(t).substr(0, title.size()) == title;
    });
    if (!repeated) titles.push_back(title);
  }
  return titles;
}

std::string LFN2SFNEX(const std::string& path) {
  if (path.empty()) return {};
  const size_t slash = path.rfind('\\');
  if (slash == std::string::npos) return path;
  // Splits at the last backslash and joins the two parts again, so the text comes back as given.
  return path.substr(0, slash + 1) + path.substr(slash + 1);
}

int FINDCHAR(const std::string& text, const std::string& search, int n) {
  if (search.empty() || n < 1) return 0;
  int found = 0;
  // The next search starts one past the last match, so overlaps count: in "aaa", the second "aa"
  // is found at position 2.
  for (size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + 1)) {
    if (++found == n) return static_cast<int>(at) + 1;
  }
  return 0;
}

std::vector<std::string> _AINFO() { return {"", "", ""}; }

std::string E(const std::string& text) {
  const std::string& key = CipherKey();
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    // Byte addition wraps modulo 256: 250 plus a key byte of 10 gives 4. The key repeats every 260
    // bytes of text.
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) +
                               static_cast<unsigned char>(key[i % key.size()]));
  }
  return out;
}

std::string D(const std::string& text) {
  const std::string& key = CipherKey();
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    // Subtracts the same key byte at the same position, so D(E(x)) returns x; for example, 4 minus
    // 10 wraps back to 250.
    out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) -
                               static_cast<unsigned char>(key[i % key.size()]));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Functions by name.

namespace {

std::string TextArg(Args a, size_t i, std::string fallback = {}) {
  // Missing and non-text arguments both give the fallback.
  return i < a.size() && a[i].IsText() ? a[i].text() : fallback;
}

std::vector<Value> ItemsOf(const Value& v) {
  // A non-array value or a null array gives no items, so optional array arguments may be omitted.
  if (!v.IsArray() || !v.array()) return {};
  return v.array()->items;
}

Value TextArray(const std::vector<std::string>& texts) {
  std::vector<Value> items;
  for (const std::string& t : texts) items.push_back(Value::Text(t));
  return Value::NewArray(std::move(items));
}

Value MapiSendMailFn(Args a) {
  std::optional<MapiRecipient> origin;
  // Script positions are 0 subject, 1 note, 2 type, 3 date, 5 receipt, 6 dialog, 7 origin, 8
  // recipients and 9 files; position 4 is not read.
  const std::vector<Value> from = ItemsOf(a.size() > 7 ? a[7] : Value());
  if (!from.empty()) {
    origin = MapiRecipient{from[0].IsText() ? from[0].text() : "",
                           from.size() > 1 && from[1].IsText() ? from[1].text() : ""};
  }
  std::vector<MapiRecipient> recipients;
  // Recipient entries that are not non-empty arrays are skipped, and a non-text name or address
  // becomes empty.
  for (const Value& r : ItemsOf(a.size() > 8 ? a[8] : Value())) {
    const std::vector<Value> parts = ItemsOf(r);
    if (parts.empty()) continue;
    recipients.push_back({parts[0].IsText() ? parts[0].text() : "",
                          parts.size() > 1 && parts[1].IsText() ? parts[1].text() : ""});
  }
  std::vector<std::string> files;
  for (const Value& f : ItemsOf(a.size() > 9 ? a[9] : Value())) {
    // Each file entry is an array whose first item is the path; other entries are skipped.
    const std::vector<Value> parts = ItemsOf(f);
    if (!parts.empty() && parts[0].IsText()) files.push_back(parts[0].text());
  }
  return Value::Int(MAPISENDMAIL(TextArg(a, 0), TextArg(a, 1), TextArg(a, 2), TextArg(a, 3),
                                 a.size() > 5 && a[5].AsLogical(false),
                                 a.size() > 6 && a[6].AsLogical(false), origin, recipients, files));
}

}  // namespace

void RegisterErrorDialogFunctions(FunctionTable& table) {
  table.Register("GETSECUREPATH", [](Args) { return Value::Text(GETSECUREPATH()); });
  table.Register("INFOERRNEW", [](Args a) {
    // A missing or non-error first argument shows the dialog for a default Error.
    Error* error = a.size() > 0 ? ErrorOf(a[0]) : nullptr;
    std::vector<std::string> lines;
    for (const Value& v : ItemsOf(a.size() > 1 ? a[1] : Value())) {
      if (v.IsText()) lines.push_back(v.text());
    }
    // Non-text items of the stack array are left out.
    INFOERRNEW(error != nullptr ? *error : Error{}, lines);
    return Value();
  });
  table.Register("SHOWDATOSEMAIL", [](Args a) {
    // Omitted recipient and subject get the same blank-filled defaults as the C++ signature.
    return TextArray(SHOWDATOSEMAIL(TextArg(a, 0, std::string(100, ' ')),
                                    TextArg(a, 1, std::string(500, ' ')), TextArg(a, 2)));
  });
  table.Register("MOSTRARULTIMOERROR", [](Args) {
    MOSTRARULTIMOERROR();
    return Value();
  });
  table.Register("NOTIFICACION", [](Args a) {
    NOTIFICACION(TextArg(a, 0));
    return Value();
  });
  table.Register("MAPISENDMAIL", MapiSendMailFn);
  table.Register("MAPISENDDOCUMENTS", [](Args) { return Value::Int(MAPISENDDOCUMENTS()); });
  table.Register("GETERRORMAPI", [](Args a) {
    return Value::Text(GETERRORMAPI(a.size() > 0 ? static_cast<int>(a[0].AsNumber(0)) : 0));
  }, Purity::kPure);
  table.Register("LOGEND", [](Args) { return Value::Text(LOGEND()); });
  table.Register("EMAILVALIDO", [](Args a) { return Value::Logical(EMAILVALIDO(TextArg(a, 0))); });
  table.Register("__CPRODUCTO", [](Args) { return Value::Text(__CPRODUCTO()); });
  table.Register("_LLEDGO", [](Args) { return Value::Logical(_LLEDGO()); });
  table.Register("_LGESTION", [](Args) { return Value::Logical(_LGESTION()); });
  table.Register("_LPAYRO", [](Args) { return Value::Logical(_LPAYRO()); });
  table.Register("CUENTAINFORMESERROR", [](Args) { return Value::Text(CUENTAINFORMESERROR()); });
  table.Register("GETTASKS2", [](Args) { return TextArray(GETTASKS2()); });
  table.Register("GETTOPWINDOW", [](Args a) {
    return Value::Num(static_cast<double>(
        GETTOPWINDOW(a.size() > 0 ? static_cast<gui::Hwnd>(a[0].AsNumber(0)) : 0)));
  });
  table.Register("LFN2SFNEX", [](Args a) { return Value::Text(LFN2SFNEX(TextArg(a, 0))); }, Purity::kPure);
  // The occurrence number defaults to 1; a non-numeric value goes through AsNumber with 1 as its
  // default.
  table.Register("FINDCHAR", [](Args a) {
    return Value::Int(FINDCHAR(TextArg(a, 0), TextArg(a, 1),
                               a.size() > 2 ? static_cast<int>(a[2].AsNumber(1)) : 1));
  }, Purity::kPure);
  table.Register("_AINFO", [](Args) { return TextArray(_AINFO()); });
  table.Register("CREATEGUID", [](Args) { return Value::Text(CREATEGUID()); });
  table.Register("E", [](Args a) { return Value::Text(E(TextArg(a, 0))); }, Purity::kPure);
  table.Register("D", [](Args a) { return Value::Text(D(TextArg(a, 0))); }, Purity::kPure);
  // Gives scripts a new TSayRef object to set up themselves.
  table.Register("TSAYREF", [](Args) -> Value { return Value::FromObject(std::make_shared<TSayRef>()); });
}

}  // namespace xb::ui
