// TWindow's class table (class "TWINDOW": its data and methods by name, with those of the other
// files added by AddRoleMethods, AddEventMethods and AddNamedMethods), and the methods and data of
// TWindow and TDialog that stored expressions reach by name beyond the ones declared with their
// classes: making and running a window (New, Activate with its blocks),
// the window's state (Enable, Disable, SetFocus, GetText, SetText), its message entries
// (HandleEvent, Command, KeyChar, KeyDown, SysCommand, Paint, EraseBkGnd, GotFocus), its font
// and controls (SetFont, DefControl), the blocks a program sets before Activate (bInit,
// bKeyDown, bKeyChar, bPainted, bResized, bLDblClick, bWhen, bDropFiles), nId and the window's
// own scroll bars; and the dialog's Close, Initiate, Display, Help, cToChar and QueryEndSession.
#include <cstdio>
#include <utility>

#include "platform/gui/dialog.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/value_helpers.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace window_by_name {

// Precondition for both casts: self's dynamic type must be TWindow (or TDialog for Dlg) or a class
// derived from it, because static_cast does no runtime check.
TWindow& Win(Object& self) { return static_cast<TWindow&>(self); }
TDialog& Dlg(Object& self) { return static_cast<TDialog&>(self); }

// The scroll bar's blocks from Activate's arguments, those given.
void GiveBlocks(TScrollBar* bar, const std::array<Value, 4>& blocks) {
  // A null bar means the window has no scroll bar on that side, so there is nothing to receive the
  // blocks.
  if (bar == nullptr) return;
  // The slot order matches the order of the array Activate fills: index 0 up, 1 down, 2 page up, 3
  // page down. For the vertical bar, a[8] (bUp) therefore lands in bGoUp.
  Value* slots[] = {&bar->bGoUp, &bar->bGoDown, &bar->bPageUp, &bar->bPageDown};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    // A nil entry leaves the block already on the bar untouched. For example, blocks {nil, b, nil,
    // nil} replaces only bGoDown.
    if (!blocks[i].IsNil()) *slots[i] = blocks[i];
  }
}

// TWINDOW():New(nTop, nLeft, nBottom, nRight, cTitle, nStyle, oMenu, oBrush, oIcon, oWnd,
// lVScroll, lHScroll, nClrFore, nClrBack, oCursor, cBorder, lSysMenu, lCaption, lMin, lMax,
// lPixel).
Value NewByName(Object& self, Args a) {
  // The coordinates fall back to 2, 2, 20, 70 (top, left, bottom, right), the second arguments
  // given to NumArg.
  TWindow::NewOptions o;
  o.top = NumArg(a[0], 2);
  o.left = NumArg(a[1], 2);
  o.bottom = NumArg(a[2], 20);
  o.right = NumArg(a[3], 70);
  // Without a text argument, the title keeps whatever NewOptions starts with.
  if (a[4].IsText()) o.title = a[4].text();
  o.style = static_cast<uint32_t>(NumArg(a[5], 0));
  // dynamic_pointer_cast yields null for an object that is not a TMenu, so a wrong object leaves
  // the window without a menu.
  if (a[6].IsObject()) o.menu = std::dynamic_pointer_cast<TMenu>(a[6].object());
  // Only a TWindow is taken as owner, through dynamic_cast. The option holds a raw pointer taken
  // from the shared object, not a share of it.
  if (a[9].IsObject()) o.owner = dynamic_cast<TWindow*>(a[9].object().get());
  // The scroll bars and lPixel default to false, while the system menu, caption, minimize and
  // maximize flags default to true.
  o.vscroll = a[10].AsLogical(false);
  o.hscroll = a[11].AsLogical(false);
  // The colours are set only from numbers; otherwise the NewOptions defaults stay.
  if (a[12].IsNumber()) o.clr_text = static_cast<gui::ColorRef>(a[12].num());
  if (a[13].IsNumber()) o.clr_pane = static_cast<gui::ColorRef>(a[13].num());
  if (a[15].IsText()) o.border = a[15].text();
  o.sysmenu = a[16].AsLogical(true);
  o.caption = a[17].AsLogical(true);
  o.minimize = a[18].AsLogical(true);
  o.maximize = a[19].AsLogical(true);
  o.pixel = a[20].AsLogical(false);
  // When Setup fails, the caller gets nil instead of the window, so a failed New can be tested for
  // nil.
  if (!Win(self).Setup(o)) return {};
  // Returning self lets the expression chain further calls; shared_from_this requires that self is
  // already held by a shared pointer.
  return Value::FromObject(self.shared_from_this());
}

// :Activate(cShow, bLClicked, bRClicked, bMoved, bResized, bPainted, bKeyDown, bInit, bUp,
// bDown, bPgUp, bPgDn, bLeft, bRight, bPgLeft, bPgRight, bValid, bDropFiles, bLButtonUp).
Value ActivateByName(Object& self, Args a) {
  // Argument positions read: 0 cShow, 2 bRClicked, 5 bPainted, 8 to 11 the vertical blocks, 12 to
  // 15 the horizontal blocks, 16 bValid and 17 bDropFiles.
  TWindow::ActivateOptions o;
  if (a[0].IsText()) o.show = a[0].text();
  o.r_clicked = a[2];
  o.painted = a[5];
  // Each pass fills one vertical and one horizontal slot. With i = 0 that is a[8] (bUp) and a[12]
  // (bLeft); with i = 3 it is a[11] (bPgDn) and a[15] (bPgRight).
  for (std::size_t i = 0; i < 4; ++i) {
    o.vscroll[i] = a[8 + i];
    o.hscroll[i] = a[12 + i];
  }
  // A non-block bValid becomes an empty callback.
  o.valid = LogicalCallback(a[16]);
  o.drop_files = a[17];
  // For a top-level window this call only returns once its message loop ends, so the nil result
  // comes after the window is closed.
  Win(self).Activate(o);
  return {};
}

// A numbered device context (hDC) of an expression; null when the number names none.
gui::Dc* DcArg(const Value& v) { return gui::DcFrom(static_cast<gui::Hgdi>(NumArg(v, 0))); }

// The paint structure of a paint asked for by name: the whole client area.
gui::PaintStruct ClientPaint(const TWindow& w) {
  // Without a window handle, rcPaint keeps the default value of a fresh PaintStruct.
  gui::PaintStruct ps;
  if (w.hWnd != 0) ps.rcPaint = gui::GetClientRect(w.hWnd);
  return ps;
}

// A text of a resource script: quotes doubled, backslashes escaped.
std::string Quoted(std::string_view text) {
  // Example: the text a"b\c becomes "a""b\\c", with its outer quotes included.
  std::string out = "\"";
  for (char c : text) {
    // The extra backslash is written before the character and the extra quote after it, and either
    // way the character itself is written once.
    if (c == '\\') out += '\\';
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Writes eight uppercase hex digits after 0x, so 255 becomes 0x000000FF. The 11 bytes needed fit
// in the 16-byte buffer.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Gives left and top followed by width and height, not right and bottom. A rect at 10, 20 whose
// Width() is 100 and Height() is 50 gives "10, 20, 100, 50".
std::string Box(const gui::Rect& r) {
  return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.Width()) +
         ", " + std::to_string(r.Height());
}

// The in-memory template as a resource script writes it (what cResData takes back).
std::string ScriptOf(const gui::DialogTemplate& t) {
  // The dialog's resource id is always written as 1, and every line ends with CRLF.
  std::string s = "1 DIALOG " + Box(t.rect) + "\r\nSTYLE " + Hex(t.style) + "\r\n";
  // An empty caption leaves out the CAPTION line entirely.
  if (!t.caption.empty()) s += "CAPTION " + Quoted(t.caption) + "\r\n";
  s += "BEGIN\r\n";
  for (const gui::DialogItem& item : t.items) {
    // Each control is written as text, id, class, style and box, in that order.
    s += "  CONTROL " + Quoted(item.caption) + ", " + std::to_string(item.id) + ", " +
         Quoted(item.class_name) + ", " + Hex(item.style) + ", " + Box(item.rect);
    // The extended style is appended only when nonzero, so a zero extended style leaves the line
    // one field shorter.
    if (item.ex_style != 0) s += ", " + Hex(item.ex_style);
    s += "\r\n";
  }
  return s + "END\r\n";
}

// A block kept as the C++ callback of a window (each member its own arguments).
template <typename Fn>
void Keep(std::function<Fn>& slot, const Value& block, std::function<Fn> callback) {
  // Anything but a block empties the slot, so assigning nil removes an earlier callback; the
  // callback given has captured the block itself.
  slot = block.IsBlock() ? std::move(callback) : nullptr;
}

}  // namespace window_by_name

std::function<bool()> LogicalCallback(const Value& block) {
  // An empty std::function throws std::bad_function_call if invoked, so holders of the result must
  // test it before calling.
  if (!block.IsBlock()) return {};
  // The block is captured by value and evaluated on every call, and its result is read with true
  // as AsLogical's fallback.
  return [block] { return EvalValue(block).AsLogical(true); };
}

void TWindow::Activate(const ActivateOptions& o) {
  // bValid is replaced unconditionally, so omitting it in Activate clears a bValid set earlier by
  // name. bDropFiles and bRClicked, by contrast, keep their earlier value on nil.
  bValid = o.valid;
  if (!o.drop_files.IsNil()) bDropFiles = o.drop_files;
  if (!o.r_clicked.IsNil()) bRClicked = o.r_clicked;
  // Only a block replaces bPainted; a non-block keeps the current callback, unlike assigning
  // bPainted by name, which clears it.
  if (o.painted.IsBlock()) {
    const Value block = o.painted;
    bPainted = [this, block](gui::Dc&, const gui::PaintStruct&) -> gui::LResult {
      // The block receives nil, nil and the window; the device context and paint structure are not
      // passed on.
      EvalValue(block, {Value(), Value(), Value::FromObject(shared_from_this())});
      return 0;
    };
  }
  window_by_name::GiveBlocks(oVScroll.get(), o.vscroll);
  window_by_name::GiveBlocks(oHScroll.get(), o.hscroll);
  // A window with an owner, or one activated while a loop is already running, relies on that loop,
  // so Activate returns right after showing it.
  const bool main_loop = oWnd == nullptr && gui::LoopDepth() == 0;
  // The window may end (and its last reference go) inside the loop.
  const std::shared_ptr<Object> keep = shared_from_this();
  Activate(o.show);
  // hWnd is tested after showing, so if no window handle resulted, no loop is entered.
  if (main_loop && hWnd != 0) {
    gui::RunMessageLoop();
    // Once the loop has ended the window is no longer on screen, and lVisible is set to match.
    lVisible = false;
  }
}

void TWindow::Enable() {
  // The flag is recorded even before a window handle exists; the enable state of the real window
  // is touched only when there is one.
  lActive = true;
  if (hWnd != 0) gui::EnableWindow(hWnd, true);
}

void TWindow::Disable() {
  lActive = false;
  if (hWnd != 0) gui::EnableWindow(hWnd, false);
}

void TWindow::SetFocus() {
  if (hWnd != 0) gui::SetFocus(hWnd);
}

// With a live window the text is read from it, so changes made on screen show up; before creation
// the stored caption is returned.
std::string TWindow::GetText() const { return hWnd != 0 ? gui::GetWindowText(hWnd) : cCaption; }

void TWindow::SetText(std::string_view text) {
  // The caption is cached first so that GetText still returns it while there is no window handle.
  cCaption = std::string(text);
  if (hWnd != 0) gui::SetWindowText(hWnd, text);
}

const ClassInfo& TWindow::WindowClass() {
  // A function-local static is built once, thread-safely since C++11, and shared by every TWindow.
  static const ClassInfo info = [] {
    ClassInfo c =
      ClassInfo("TWINDOW")
          .Data("hWnd", [](Object& self) { return Value::Int(static_cast<TWindow&>(self).hWnd); })
          .Bind<&TWindow::nTop>("nTop")
          .Bind<&TWindow::nLeft>("nLeft")
          .Bind<&TWindow::nBottom>("nBottom")
          .Bind<&TWindow::nRight>("nRight")
          .Bind<&TWindow::cCaption>("cCaption")
          .Data("oMsgBar",
                [](Object& self) {
                  // A null bar reads back as nil.
                  const auto& bar = static_cast<TWindow&>(self).oMsgBar;
                  return bar ? Value::FromObject(bar) : Value();
                },
                [](Object& self, const Value& v) {
                  // Assigning a non-object, or an object that is not a TMsgBar, clears the message
                  // bar.
                  static_cast<TWindow&>(self).oMsgBar =
                      v.IsObject() ? std::dynamic_pointer_cast<TMsgBar>(v.object()) : nullptr;
                })
          .Data("oBar",
                [](Object& self) {
                  // oBar and the four side bars have only a getter, so they can be read but not
                  // assigned by name.
                  const auto& bar = static_cast<TWindow&>(self).oBar;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("oTop",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oTop;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("oLeft",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oLeft;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("oRight",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oRight;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("oBottom",
                [](Object& self) {
                  const auto& bar = static_cast<TWindow&>(self).oBottom;
                  return bar ? Value::FromObject(bar) : Value();
                })
          .Data("nClrText",
                [](Object& self) { return Value::Int(static_cast<TWindow&>(self).nClrText); })
          .Data("nClrPane",
                [](Object& self) { return Value::Int(static_cast<TWindow&>(self).nClrPane); })
          .Bind<&TWindow::nResult>("nResult")
          .Bind<&TWindow::nLastKey>("nLastKey")
          .Bind<&TWindow::lVisible>("lVisible")
          .Bind<&TWindow::lFocused>("lFocused")
          .Bind<&TWindow::lClassic>("lClassic")
          .Data("nMsgScript",
                [](Object& self) { return Value::Int(static_cast<TWindow&>(self).nMsgScript); })
          .Bind<&TWindow::cToolTipEx>("cToolTipEx")
          .Bind<&TWindow::cBmpLeft>("cBmpLeft")
          .Bind<&TWindow::cBmpFoot>("cBmpFoot")
          .Bind<&TWindow::cFoot>("cFoot")
          .Bind<&TWindow::cVarName>("cVarName")
          .Bind<&TWindow::cMsg>("cMsg")
          .Bind<&TWindow::nHelpId>("nHelpId")
          .Bind<&TWindow::lActive>("lActive")
          .Bind<&TWindow::lLog>("lLog")
          .Bind<&TWindow::lDashBoard>("lDashBoard")
          .Bind<&TWindow::lFullScreen>("lFullScreen")
          .Bind<&TWindow::lFondo>("lFondo")
          .Bind<&TWindow::cMsgInfo>("cMsgInfo")
          .Data("cToolTip", [](Object& self) { return static_cast<TWindow&>(self).cToolTip; },
                [](Object& self, const Value& v) { static_cast<TWindow&>(self).cToolTip = v; })
          .Data("Cargo", [](Object& self) { return static_cast<TWindow&>(self).Cargo; },
                [](Object& self, const Value& v) { static_cast<TWindow&>(self).Cargo = v; })
          .Data("bLClicked", [](Object& self) { return static_cast<TWindow&>(self).bLClicked; },
                [](Object& self, const Value& v) { static_cast<TWindow&>(self).bLClicked = v; })
          .Data("bRClicked", [](Object& self) { return static_cast<TWindow&>(self).bRClicked; },
                [](Object& self, const Value& v) { static_cast<TWindow&>(self).bRClicked = v; })
          .Data("nToolTip", [](Object&) { return Value::Int(TWindow::nToolTip); },
                [](Object&, const Value& v) {
                  // nToolTip is a static shared by all windows, so both accessors ignore self;
                  // assigning a non-number is ignored.
                  if (v.IsNumber()) TWindow::nToolTip = static_cast<int>(v.num());
                })
          .Method("End",
                  [](Object& self, Args args) -> Value {
                    // The end code defaults to 0, and End's result is returned as a logical.
                    return Value::Logical(
                        static_cast<TWindow&>(self).End(static_cast<int>(args[0].AsNumber(0))));
                  })
          .Method("cTitle",
                  [](Object& self, Args args) -> Value {
                    auto& w = static_cast<TWindow&>(self);
                    // The title is set only when a text is given; the current title is returned
                    // either way, so cTitle() with no argument just reads it.
                    if (args[0].IsText()) w.cTitle(args[0].text());
                    return Value::Text(w.cTitle());
                  })
          .Method("Refresh",
                  [](Object& self, Args args) -> Value {
                    // Refresh's argument defaults to true.
                    static_cast<TWindow&>(self).Refresh(args[0].AsLogical(true));
                    return {};
                  })
          .Method("Move",
                  [](Object& self, Args args) -> Value {
                    // Missing coordinates become 0, and the fifth argument defaults to true.
                    static_cast<TWindow&>(self).Move(
                        static_cast<int>(args[0].AsNumber(0)), static_cast<int>(args[1].AsNumber(0)),
                        static_cast<int>(args[2].AsNumber(0)), static_cast<int>(args[3].AsNumber(0)),
                        args[4].AsLogical(true));
                    return {};
                  })
          .Method("Center",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).Center();
                    return {};
                  })
          .Method("Show",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).Show();
                    return {};
                  })
          .Method("Hide",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).Hide();
                    return {};
                  })
          .Method("nWidth",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).nWidth());
                  })
          .Method("nHeight",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).nHeight());
                  })
          .Method("ShowToolTip",
                  [](Object& self, Args args) -> Value {
                    // Missing or wrongly typed arguments are passed as nullopt, leaving the choice
                    // of those values to ShowToolTip; ShowToolTip2 below is handled the same way.
                    static_cast<TWindow&>(self).ShowToolTip(
                        args[0].IsNumber() ? std::optional<int>(static_cast<int>(args[0].num())) : std::nullopt,
                        args[1].IsNumber() ? std::optional<int>(static_cast<int>(args[1].num())) : std::nullopt,
                        args[2].IsText() ? std::optional<std::string>(args[2].text()) : std::nullopt);
                    return {};
                  })
          .Method("ShowToolTip2",
                  [](Object& self, Args args) -> Value {
                    static_cast<TWindow&>(self).ShowToolTip2(
                        args[0].IsNumber() ? std::optional<int>(static_cast<int>(args[0].num())) : std::nullopt,
                        args[1].IsNumber() ? std::optional<int>(static_cast<int>(args[1].num())) : std::nullopt,
                        args[2].IsText() ? std::optional<std::string>(args[2].text()) : std::nullopt);
                    return {};
                  })
          .Method("CheckToolTip",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).CheckToolTip();
                    return {};
                  })
          .Method("DestroyToolTip",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).DestroyToolTip();
                    return {};
                  })
          .Method("GoNextCtrl",
                  [](Object& self, Args args) -> Value {
                    // The control handle defaults to 0, and the resulting handle is returned as an
                    // Int.
                    return Value::Int(static_cast<TWindow&>(self).GoNextCtrl(
                        static_cast<gui::Hwnd>(args[0].AsNumber(0))));
                  })
          .Method("GoPrevCtrl",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).GoPrevCtrl(
                        static_cast<gui::Hwnd>(args[0].AsNumber(0))));
                  })
          .Method("FirstActiveCtrl",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).FirstActiveCtrl());
                  })
          .Method("LastActiveCtrl",
                  [](Object& self, Args) -> Value {
                    return Value::Int(static_cast<TWindow&>(self).LastActiveCtrl());
                  })
          .Method("HelpTopic",
                  [](Object& self, Args) -> Value {
                    static_cast<TWindow&>(self).HelpTopic();
                    return {};
                  })
          .Method("SaveToText",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TWindow&>(self).SaveToText());
                  })
          .Method("Save",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TWindow&>(self).Save());
                  })
          .Method("Load",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TWindow&>(self).Load(args[0].AsText()));
                  })
          .Method("SaveFile",
                  [](Object& self, Args args) -> Value {
                    // The text is copied into a std::string for SaveFile; LoadFile does the same.
                    return Value::Logical(static_cast<TWindow&>(self).SaveFile(std::string(args[0].AsText())));
                  })
          .Method("LoadFile",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TWindow&>(self).LoadFile(std::string(args[0].AsText())));
                  })
          .Method("GenDbf",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TWindow&>(self).GenDbf(args[0].AsText()));
                  })
          .Method("cGenPrg",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TWindow&>(self).cGenPrg());
                  })
          .Method("SetBlackLook",
                  [](Object& self, Args args) -> Value {
                    // The first flag defaults to true and the second to false.
                    return Value::Logical(static_cast<TWindow&>(self).SetBlackLook(
                        args[0].AsLogical(true), args[1].AsLogical(false)));
                  })
          .Method("SetMenuBarInfo",
                  [](Object& self, Args args) -> Value {
                    // The colour falls back to the fixed number given here, and a non-numeric
                    // second argument is passed as nullopt.
                    return Value::Int(static_cast<TWindow&>(self).SetMenuBarInfo(
                        static_cast<gui::ColorRef>(args[0].AsNumber(3487029)),
                        args[1].IsNumber() ? std::optional<int>(static_cast<int>(args[1].num()))
                                           : std::nullopt));
                  })
          .Method("SetColor",
                  [](Object& self, Args args) -> Value {
                    auto& w = static_cast<TWindow&>(self);
                    // The defaults are the window's current colours, so an omitted colour stays as
                    // it is. SetColor(nil, 255) keeps the text colour and sets the pane to 255.
                    w.SetColor(static_cast<gui::ColorRef>(args[0].AsNumber(w.nClrText)),
                               static_cast<gui::ColorRef>(args[1].AsNumber(w.nClrPane)));
                    return {};
                  })
          .Method("SetMsg", [](Object& self, Args args) -> Value {
            static_cast<TWindow&>(self).SetMsg(args[0].AsText());
            return {};
          });
    // The three adders extend the same ClassInfo before it is stored in the static, so their names
    // belong to the single TWINDOW table.
    AddRoleMethods(c);
    AddEventMethods(c);
    AddNamedMethods(c);
    return c;
  }();
  return info;
}

// Every TWindow answers with the one shared table built by WindowClass.
const ClassInfo& TWindow::Class() const { return WindowClass(); }

void TWindow::AddNamedMethods(ClassInfo& c) {
  using namespace window_by_name;
  // These five members are bound directly to the fields of the same names.
  c.Bind<&TWindow::nId>("nId")
      .Bind<&TWindow::bLDblClick>("bLDblClick")
      .Bind<&TWindow::bWhen>("bWhen")
      .Bind<&TWindow::bResized>("bResized")
      .Bind<&TWindow::bDropFiles>("bDropFiles")
      .Data("oVScroll",
            [](Object& self) {
              // The scroll bars are read-only by name, and a window without one reads nil.
              const auto& bar = Win(self).oVScroll;
              return bar != nullptr ? Value::FromObject(bar) : Value();
            })
      .Data("oHScroll",
            [](Object& self) {
              const auto& bar = Win(self).oHScroll;
              return bar != nullptr ? Value::FromObject(bar) : Value();
            })
      // The blocks the window keeps as callbacks: assigned by name, read back as nil.
      .Data(
          "bInit", [](Object&) { return Value(); },
          [](Object& self, const Value& block) {
            // The block receives the window as its only argument; reading bInit by name always
            // gives nil, even while a callback is kept.
            Keep<void(TWindow&)>(Win(self).bInit, block, [block](TWindow& w) {
              EvalValue(block, {Value::FromObject(w.shared_from_this())});
            });
          })
      .Data(
          "bKeyDown", [](Object&) { return Value(); },
          [](Object& self, const Value& block) {
            // The callback stores a raw pointer to the window and takes a shared reference only
            // when it runs.
            TWindow* w = &Win(self);
            Keep<void(int)>(w->bKeyDown, block, [block, w](int key) {
              // The block gets the key code, nil and the window; the same order is used for
              // bKeyChar.
              EvalValue(block, {Value::Int(key), Value(), Value::FromObject(w->shared_from_this())});
            });
          })
      .Data(
          "bKeyChar", [](Object&) { return Value(); },
          [](Object& self, const Value& block) {
            TWindow* w = &Win(self);
            Keep<void(int)>(w->bKeyChar, block, [block, w](int key) {
              EvalValue(block, {Value::Int(key), Value(), Value::FromObject(w->shared_from_this())});
            });
          })
      .Data(
          "bPainted", [](Object&) { return Value(); },
          [](Object& self, const Value& block) {
            TWindow* w = &Win(self);
            // Unlike Activate's bPainted argument, a non-block assigned here clears the paint
            // callback.
            Keep<gui::LResult(gui::Dc&, const gui::PaintStruct&)>(
                w->bPainted, block, [block, w](gui::Dc&, const gui::PaintStruct&) -> gui::LResult {
                  EvalValue(block, {Value(), Value(), Value::FromObject(w->shared_from_this())});
                  return 0;
                });
          })
      .Data(
          "bValid", [](Object&) { return Value(); },
          [](Object& self, const Value& block) { Win(self).bValid = LogicalCallback(block); })
      .Method("New", NewByName)
      .Method("Activate", ActivateByName)
      .Method("Enable",
              [](Object& self, Args) -> Value {
                Win(self).Enable();
                return {};
              })
      .Method("Disable",
              [](Object& self, Args) -> Value {
                Win(self).Disable();
                return {};
              })
      .Method("SetFocus",
              [](Object& self, Args) -> Value {
                Win(self).SetFocus();
                return {};
              })
      .Method("GetText", [](Object& self, Args) -> Value { return Value::Text(Win(self).GetText()); })
      .Method("SetText",
              [](Object& self, Args a) -> Value {
                // A non-text argument passes an empty string, which clears the caption.
                Win(self).SetText(a[0].IsText() ? a[0].text() : std::string());
                return {};
              })
      .Method("HandleEvent",
              [](Object& self, Args a) -> Value {
                // Message, wParam and lParam each default to 0, and the result is widened to
                // int64_t for the Int.
                return Value::Int(static_cast<int64_t>(Win(self).HandleEvent(
                    static_cast<uint32_t>(NumArg(a[0], 0)), static_cast<gui::WParam>(NumArg(a[1], 0)),
                    static_cast<gui::LParam>(NumArg(a[2], 0)))));
              })
      .Method("Command",
              [](Object& self, Args a) -> Value {
                return Value::Int(static_cast<int64_t>(Win(self).Command(
                    static_cast<gui::WParam>(NumArg(a[0], 0)), static_cast<gui::LParam>(NumArg(a[1], 0)))));
              })
      .Method("KeyChar",
              [](Object& self, Args a) -> Value {
                // The key code goes to KeyChar without a cast, while the second argument is cast
                // to LParam.
                return Value::Int(static_cast<int64_t>(
                    Win(self).KeyChar(NumArg(a[0], 0), static_cast<gui::LParam>(NumArg(a[1], 0)))));
              })
      .Method("KeyDown",
              [](Object& self, Args a) -> Value {
                return Value::Int(static_cast<int64_t>(
                    Win(self).KeyDown(NumArg(a[0], 0), static_cast<gui::LParam>(NumArg(a[1], 0)))));
              })
      .Method("SysCommand",
              [](Object& self, Args a) -> Value {
                return Value::Int(static_cast<int64_t>(Win(self).SysCommand(
                    static_cast<gui::WParam>(NumArg(a[0], 0)), static_cast<gui::LParam>(NumArg(a[1], 0)))));
              })
      // Paint(hDC) and EraseBkGnd(hDC) on a numbered device context; nothing without one.
      .Method("Paint",
              [](Object& self, Args a) -> Value {
                // Without a valid device context, Paint is not called and the result is nil; with
                // one, the paint covers the whole client area.
                gui::Dc* dc = DcArg(a[0]);
                if (dc == nullptr) return {};
                return Value::Int(static_cast<int64_t>(Win(self).Paint(*dc, ClientPaint(Win(self)))));
              })
      .Method("EraseBkGnd",
              [](Object& self, Args a) -> Value {
                gui::Dc* dc = DcArg(a[0]);
                // The && short-circuits, so without a device context EraseBkGnd is never called
                // and the result is false.
                return Value::Logical(dc != nullptr && Win(self).EraseBkGnd(*dc));
              })
      .Method("GotFocus",
              [](Object& self, Args) -> Value {
                Win(self).GotFocus();
                return {};
              })
      .Method("SetFont",
              [](Object& self, Args a) -> Value {
                // Only a font that FontArg actually yields is applied; otherwise the current font
                // stays.
                if (auto font = FontArg(a[0])) Win(self).SetFont(std::move(font));
                return {};
              })
      .Method("DefControl", [](Object& self, Args a) -> Value {
        // Non-objects and objects that are not TControl are ignored.
        if (a[0].IsObject()) {
          if (auto control = std::dynamic_pointer_cast<TControl>(a[0].object())) {
            Win(self).DefControl(std::move(control));
          }
        }
        return {};
      });
}

void TDialog::AddNamedDialogMethods(ClassInfo& c) {
  using namespace window_by_name;
  c.Method("Close",
           [](Object& self, Args a) -> Value {
             // The result code defaults to gui::IDCANCEL.
             return Value::Logical(Dlg(self).Close(NumArg(a[0], gui::IDCANCEL)));
           })
      .Method("Initiate",
              [](Object& self, Args a) -> Value {
                TDialog& d = Dlg(self);
                // The handle defaults to the dialog's own. Called with no argument on a dialog
                // whose hWnd is 0, hwnd is 0, so false is returned without calling Initiate.
                const auto hwnd = static_cast<gui::Hwnd>(NumArg(a[0], static_cast<int>(d.hWnd)));
                return Value::Logical(hwnd != 0 && d.Initiate(hwnd));
              })
      .Method("Display",
              [](Object& self, Args) -> Value {
                TDialog& d = Dlg(self);
                // Display runs only when the dialog has a handle, and the result is false in both
                // cases.
                if (d.hWnd != 0) d.Display();
                return Value::Logical(false);
              })
      .Method("Help",
              [](Object& self, Args a) -> Value {
                // Both arguments default to 0.
                Dlg(self).Help(static_cast<gui::Hwnd>(NumArg(a[0], 0)), static_cast<gui::LParam>(NumArg(a[1], 0)));
                return {};
              })
      .Method("cToChar",
              [](Object& self, Args a) -> Value {
                // The template taken from the handle (default 0) is returned as resource-script
                // text through ScriptOf.
                return Value::Text(ScriptOf(Dlg(self).cToChar(static_cast<gui::Hwnd>(NumArg(a[0], 0)))));
              })
      .Method("QueryEndSession", [](Object& self, Args) -> Value {
        // QueryEndSession's answer is returned as a logical.
        return Value::Logical(Dlg(self).QueryEndSession());
      });
}

}  // namespace xb::ui
