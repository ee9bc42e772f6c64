// Tooltips of windows and controls. One tooltip at a time for the whole program:
//  - the window (or control) under the mouse is the current one; moving onto one with a tooltip
//    closes what is shown and starts a one-shot timer of TWindow::nToolTip milliseconds, which
//    shows its tooltip if the mouse is still there; when a tooltip was shown recently the next
//    one shows at once;
//  - moving onto a window without a tooltip (other than the tooltip itself or the parent of the
//    window whose tooltip was shown) forgets "recently"; so does the mouse over a frame.
// The balloon (ShowToolTip) has a header, a body and a footer; the plain tooltip (ShowToolTip2)
// lists the text's lines in black on a pale yellow.
#include <algorithm>

#include "platform/gui/font.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace {

constexpr uintptr_t kTipTimer = 0x7E11;
constexpr gui::ColorRef kPlainBack = 14811135;
constexpr gui::ColorRef kBalloonBack = 16777215;
// The balloon's frame (the host's accent colour).
constexpr gui::ColorRef kBalloonFrame = 0x9C6A3C;
constexpr const char* kBalloonClass = "TBalloonTip";
constexpr const char* kPlainClass = "TPlainTip";

// What is needed to show the tooltip of a window or a control.
struct Subject {
  gui::Hwnd hwnd = 0;
  TWindow* window = nullptr;  // the window object (null for a control)
  Value text;                 // a text or a block
  std::string ex, foot, msg;
};

struct TipState {
  gui::Hwnd shown = 0;
  gui::Hwnd current = 0;
  std::string current_text;  // the current window's tooltip when the mouse came onto it
  gui::Hwnd current_parent = 0;
  gui::Hwnd timer_owner = 0;
  bool recent = false;
  Subject pending;
  // The balloon's texts and the plain tooltip's lines, read by their painting.
  std::string header, body, footer;
  std::vector<std::string> lines;
  int line_height = 14;
  // The balloon's colours: its pane and its frame.
  gui::ColorRef back = kBalloonBack;
  gui::ColorRef frame = kBalloonFrame;
};
constinit ContextSlot<TipState> kTipSlot("tooltips");
TipState& Tip() { return CurrentContext().Get(kTipSlot); }

std::string TextOf(const Value& v) {
  const Value r = v.IsBlock() ? EvalValue(v) : v;
  return r.IsText() ? std::string(TrimBlanks(r.text())) : std::string();
}

void CloseShown() {
  TipState& t = Tip();
  if (t.timer_owner != 0) {
    gui::KillTimer(t.timer_owner, kTipTimer);
    t.timer_owner = 0;
  }
  if (t.shown != 0) {
    const gui::Hwnd h = std::exchange(t.shown, 0);
    if (gui::IsWindow(h)) gui::DestroyWindow(h);
  }
}

gui::FontPtr PlainFont() {
  const gui::FontPtr system = gui::GetStockFont(gui::kSystemFont);
  return gui::CreateFont(system ? system->log_font().face : std::string("System"), -8);
}

gui::FontPtr BalloonFont(bool bold) { return gui::CreateFont("Tahoma", -11, bold ? gui::kFwBold : gui::kFwNormal); }

gui::LResult PlainProc(gui::Hwnd h, uint32_t msg, gui::WParam w, gui::LParam l) {
  if (msg == gui::WM_PAINT) {
    gui::PaintStruct ps;
    gui::Dc dc = gui::BeginPaint(h, &ps);
    const gui::Rect r = gui::GetClientRect(h);
    gui::FillRect(dc, r, *gui::CreateSolidBrush(kPlainBack));
    dc.SelectObject(PlainFont());
    dc.SetBkMode(gui::kTransparent);
    dc.SetTextColor(0);
    const TipState& t = Tip();
    for (size_t n = 0; n < t.lines.size(); ++n) {
      gui::TextOut(dc, 2, static_cast<int>(n) * t.line_height + 1, t.lines[n]);
    }
    gui::EndPaint(h, ps);
    return 0;
  }
  if (msg == gui::WM_NCHITTEST) return gui::HTTRANSPARENT;
  return gui::DefWindowProc(h, msg, w, l);
}

struct BalloonLayout {
  int width = 0, height = 0;
  gui::Rect header, body, footer;
};

BalloonLayout LayOutBalloon(const TipState& t) {
  gui::Dc dc = gui::GetDC(0);
  BalloonLayout lay;
  int y = 6, widest = 0;
  auto block = [&](const std::string& text, bool bold, gui::Rect& out) {
    if (text.empty()) return;
    dc.SelectObject(BalloonFont(bold));
    gui::Rect r{0, 0, 320, 0};
    gui::DrawText(dc, text, r, gui::kDtCalcRect | gui::kDtWordBreak);
    out = gui::Rect{8, y, 8 + r.Width(), y + r.Height()};
    widest = std::max(widest, r.Width());
    y += r.Height() + 6;
  };
  block(t.header, true, lay.header);
  block(t.body, false, lay.body);
  if (!t.footer.empty()) y += 4;
  block(t.footer, false, lay.footer);
  lay.width = widest + 16;
  lay.height = y;
  return lay;
}

gui::LResult BalloonProc(gui::Hwnd h, uint32_t msg, gui::WParam w, gui::LParam l) {
  if (msg == gui::WM_PAINT) {
    gui::PaintStruct ps;
    gui::Dc dc = gui::BeginPaint(h, &ps);
    const gui::Rect r = gui::GetClientRect(h);
    const TipState& t = Tip();
    gui::FillRect(dc, r, *gui::CreateSolidBrush(t.frame));
    gui::FillRect(dc, gui::Rect{1, 1, r.right - 1, r.bottom - 1}, *gui::CreateSolidBrush(t.back));
    const BalloonLayout lay = LayOutBalloon(t);
    dc.SetBkMode(gui::kTransparent);
    dc.SetTextColor(0);
    auto draw = [&](const std::string& text, bool bold, gui::Rect rect) {
      if (text.empty()) return;
      dc.SelectObject(BalloonFont(bold));
      gui::DrawText(dc, text, rect, gui::kDtWordBreak);
    };
    draw(t.header, true, lay.header);
    draw(t.body, false, lay.body);
    if (!t.footer.empty()) {
      gui::FillRect(dc, gui::Rect{6, lay.footer.top - 5, r.right - 6, lay.footer.top - 4},
                    *gui::CreateSolidBrush(t.frame));
      draw(t.footer, false, lay.footer);
    }
    gui::EndPaint(h, ps);
    return 0;
  }
  if (msg == gui::WM_NCHITTEST) return gui::HTTRANSPARENT;
  return gui::DefWindowProc(h, msg, w, l);
}

void RegisterTipClasses() {
  if (!gui::IsClassRegistered(kBalloonClass)) {
    gui::WindowClass wc;
    wc.name = kBalloonClass;
    wc.proc = BalloonProc;
    gui::RegisterClass(wc);
  }
  if (!gui::IsClassRegistered(kPlainClass)) {
    gui::WindowClass wc;
    wc.name = kPlainClass;
    wc.proc = PlainProc;
    gui::RegisterClass(wc);
  }
}

// The point below the subject (client coordinates) on the screen, kept inside its right edge.
gui::Point Placed(gui::Hwnd subject, int row, int col, int width, int margin) {
  gui::Point p = gui::ClientToScreen(subject, gui::Point{col, row});
  const int screen = gui::GetSystemMetrics(gui::SM_CXSCREEN);
  if (p.x + width > screen) p.x = screen - width - margin;
  return p;
}

int DefaultRow(gui::Hwnd subject) { return gui::GetClientRect(subject).Height() + 7; }

// Opens the balloon with the texts and colours of the tip state below `subject` (client
// coordinates `row`, `col`) and makes it the tooltip shown; 0 when it could not be made.
gui::Hwnd OpenBalloon(gui::Hwnd subject, int row, int col, const std::string& text) {
  TipState& t = Tip();
  RegisterTipClasses();
  const BalloonLayout lay = LayOutBalloon(t);
  const gui::Point at = Placed(subject, row, col, lay.width, 20);
  // The tip window holds its text as its window text, as the system's tooltips do.
  const gui::Hwnd tip = gui::CreateWindowEx(0, kBalloonClass, text, gui::WS_POPUP, at.x, at.y,
                                            lay.width, lay.height, gui::GetAncestorRoot(subject));
  if (tip != 0) t.shown = tip;
  return tip;
}

void ShowOpened(gui::Hwnd tip) {
  gui::ShowWindow(tip, gui::SW_SHOWNOACTIVATE);
  gui::UpdateWindow(tip);
  Tip().recent = true;
}

void ShowBalloon(const Subject& s, std::optional<int> row, std::optional<int> col,
                 std::optional<std::string> given) {
  TipState& t = Tip();
  if (t.shown != 0 || s.hwnd == 0) return;
  const std::string text = given ? *given : TextOf(s.text);
  if (text.empty()) return;
  t.header = text;
  t.body = s.ex;
  t.footer = !s.foot.empty() ? s.foot
             : s.msg.find("Alt") != std::string::npos ? s.msg
                                                      : std::string();
  if (s.ex.empty()) {
    t.header.clear();
    t.body = text;
  }
  t.back = kBalloonBack;
  t.frame = kBalloonFrame;
  const gui::Hwnd tip =
      OpenBalloon(s.hwnd, row.value_or(DefaultRow(s.hwnd)), col.value_or(7), text);
  if (tip == 0) return;
  if (s.window != nullptr && s.window->bToolTip) s.window->bToolTip(*s.window, tip);
  ShowOpened(tip);
}

void ShowPlain(const Subject& s, std::optional<int> row, std::optional<int> col,
               std::optional<std::string> given) {
  TipState& t = Tip();
  if (t.shown != 0 || s.hwnd == 0) return;
  const std::string text = given ? *given : TextOf(s.text);
  if (text.empty()) return;
  RegisterTipClasses();
  // The lines as counted at 254 characters, each taken at 252.
  t.lines.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 252) line.resize(252);
    t.lines.push_back(std::string(TrimBlanks(line)));
    if (end == text.size()) break;
    start = end + 1;
  }
  gui::Dc dc = gui::GetDC(0);
  dc.SelectObject(PlainFont());
  t.line_height = std::max(14, gui::GetTextMetrics(dc).height - 2);
  int widest = 0;
  for (const std::string& line : t.lines) {
    widest = std::max(widest, gui::GetTextExtentPoint32(dc, line).cx);
  }
  const int width = widest + 7;
  const int height = t.line_height * static_cast<int>(t.lines.size()) + 3;
  const gui::Point at =
      Placed(s.hwnd, row.value_or(DefaultRow(s.hwnd)), col.value_or(7), width, 3);
  const gui::Hwnd tip = gui::CreateWindowEx(0, kPlainClass, text, gui::WS_POPUP | gui::WS_BORDER,
                                            at.x, at.y, width, height, gui::GetAncestorRoot(s.hwnd));
  if (tip == 0) return;
  t.shown = tip;
  gui::ShowWindow(tip, gui::SW_SHOWNOACTIVATE);
  gui::UpdateWindow(tip);
  t.recent = true;
}

void Check(const Subject& s) {
  TipState& t = Tip();
  const std::string text = TextOf(s.text);
  if (text.empty()) {
    if (s.hwnd == t.current && !t.current_text.empty()) {
      // The tooltip of the window under the mouse went (a combo box whose list dropped).
      t.current_text.clear();
      CloseShown();
    } else if (s.hwnd != t.current_parent && s.hwnd != t.shown && s.hwnd != t.current) {
      t.recent = false;
      t.current = s.hwnd;
      t.current_text.clear();
      t.current_parent = 0;
      CloseShown();
    }
    return;
  }
  // Still on the same window: its tooltip shows (or waits) already, unless it went meanwhile.
  if (s.hwnd == t.current && !t.current_text.empty()) return;
  t.current = s.hwnd;
  t.current_text = text;
  t.current_parent = gui::GetParent(s.hwnd);
  CloseShown();
  if (t.recent) {
    ShowBalloon(s, {}, {}, {});
    return;
  }
  t.pending = s;
  t.timer_owner = s.hwnd;
  gui::SetOneShotTimer(s.hwnd, kTipTimer, static_cast<uint32_t>(TWindow::nToolTip),
                       [](gui::Hwnd h, uintptr_t, uint64_t) {
                         TipState& tip = Tip();
                         tip.timer_owner = 0;
                         if (tip.current == h && gui::IsWindow(h)) ShowBalloon(tip.pending, {}, {}, {});
                       });
}

Subject SubjectOf(TWindow& w) {
  Subject s;
  s.hwnd = w.hWnd;
  s.window = &w;
  s.text = w.cToolTip;
  s.ex = w.cToolTipEx;
  s.foot = w.cFoot;
  s.msg = w.cMsg;
  return s;
}

}  // namespace

void TWindow::CheckToolTip() { Check(SubjectOf(*this)); }

void TWindow::ControlHovered(TControl* control) {
  if (control == nullptr || control->hWnd == 0) return;
  Subject s;
  s.hwnd = control->hWnd;
  s.text = Value::Text(control->ToolTipText());
  s.msg = control->cMsg;
  Check(s);
}

void TWindow::ShowToolTip(std::optional<int> row, std::optional<int> col,
                          std::optional<std::string> text) {
  ShowBalloon(SubjectOf(*this), row, col, std::move(text));
}

void TWindow::ShowToolTip2(std::optional<int> row, std::optional<int> col,
                           std::optional<std::string> text) {
  ShowPlain(SubjectOf(*this), row, col, std::move(text));
}

void TWindow::DestroyToolTip() {
  CloseShown();
  Tip().current = 0;
  Tip().current_parent = 0;
}

void TWindow::NcMouseMove() {
  TipState& t = Tip();
  if (t.timer_owner != 0) {
    gui::KillTimer(t.timer_owner, kTipTimer);
    t.timer_owner = 0;
  }
  t.recent = false;
}

gui::Hwnd GETTOOLTIP() { return Tip().shown; }

bool ToolTipShownRecently() { return Tip().recent; }

// The host's balloon as a plain program has it.
class TC5ToolTip : public Object {
 public:
  const ClassInfo& Class() const override {
    static const ClassInfo info =
        ClassInfo("TC5TOOLTIP")
            .Bind<&TC5ToolTip::cHeader>("cHeader")
            .Bind<&TC5ToolTip::cBody>("cBody")
            .Bind<&TC5ToolTip::cFoot>("cFoot")
            .Bind<&TC5ToolTip::oWnd>("oWnd")
            .Bind<&TC5ToolTip::nClrPane>("nClrPane")
            .Bind<&TC5ToolTip::nClrBorder>("nClrBorder")
            .Data("hWnd", [](Object& self) { return Value::Int(static_cast<TC5ToolTip&>(self).hWnd); })
            .Method("New",
                    [](Object& self, Args a) -> Value {
                      auto& tip = static_cast<TC5ToolTip&>(self);
                      tip.oWnd = a[4];
                      if (a[6].IsNumber()) tip.nClrPane = a[6];
                      if (a[7].IsNumber()) tip.nClrBorder = a[7];
                      return Value::FromObject(self.shared_from_this());
                    })
            .Method("Show",
                    [](Object& self, Args a) -> Value {
                      auto& tip = static_cast<TC5ToolTip&>(self);
                      tip.Show(a[0].IsNumber() ? std::optional<int>(static_cast<int>(a[0].num())) : std::nullopt,
                               a[1].IsNumber() ? std::optional<int>(static_cast<int>(a[1].num())) : std::nullopt);
                      return Value::Int(tip.hWnd);
                    })
            .Method("End", [](Object& self, Args) -> Value {
              static_cast<TC5ToolTip&>(self).End();
              return Value();
            });
    return info;
  }

  void Show(std::optional<int> row, std::optional<int> col) {
    auto* window = oWnd.IsObject() ? dynamic_cast<TWindow*>(oWnd.object().get()) : nullptr;
    const std::string header = TextOf(cHeader);
    const std::string body = TextOf(cBody);
    if (window == nullptr || window->hWnd == 0 || (header.empty() && body.empty())) return;
    CloseShown();
    TipState& t = Tip();
    t.header = header;
    t.body = body;
    t.footer = TextOf(cFoot);
    t.back = static_cast<gui::ColorRef>(nClrPane.AsNumber(kBalloonBack));
    t.frame = static_cast<gui::ColorRef>(nClrBorder.AsNumber(kBalloonFrame));
    hWnd = OpenBalloon(window->hWnd, row.value_or(DefaultRow(window->hWnd)), col.value_or(7),
                       header.empty() ? body : header);
    if (hWnd != 0) ShowOpened(hWnd);
  }

  void End() {
    if (hWnd != 0 && Tip().shown == hWnd) CloseShown();
    hWnd = 0;
  }

  Value cHeader = Value::Text(""), cBody = Value::Text(""), cFoot = Value::Text("");
  Value oWnd;
  Value nClrPane = Value::Int(kBalloonBack);
  Value nClrBorder = Value::Int(kBalloonFrame);
  gui::Hwnd hWnd = 0;
};

Value TC5TOOLTIP() { return Value::FromObject(std::make_shared<TC5ToolTip>()); }

}  // namespace xb::ui
