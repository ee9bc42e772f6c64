// TWindow's smaller message handlers: the button releases, moves, focus loss, the frame's
// activation, palettes, the drag icon, timers, the task-bar icon, the colour and font choosers,
// the DDE conversation, socket and serial-port notices, the window's sizes; printing the
// window's picture (HardCopy); and the kit's array persistence (ASAVE, AREAD, OREAD, ATOTEXT).
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/font.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/kit/printer.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace window_events {

// The high word of the message parameter is sign-extended to 16 bits, so a point above the window
// comes out negative; for example, 0xFFF50010 gives row -11.
int Row(gui::LParam l) { return static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))); }
// The low word is sign-extended the same way; 0x0003FFFE gives column -2.
int Col(gui::LParam l) { return static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))); }

// The script block receives row, column and the key-state flags in that order; a field that holds
// no block makes the event do nothing.
void RunMouseBlock(const Value& block, int row, int col, gui::WParam keys) {
  if (block.IsBlock()) {
    EvalIf(block, {Value::Int(row), Value::Int(col), Value::Int(static_cast<int64_t>(keys))});
  }
}

// A non-numeric argument, such as a missing one, gives the fallback; numbers are truncated toward
// zero, so 3.9 gives 3.
int IntArg(const Value& v, int fallback = 0) {
  return v.IsNumber() ? static_cast<int>(v.num()) : fallback;
}

// A host printing function by name; null when the program has none.
const FunctionInfo* HostPrinting(std::string_view name) {
  // A name that is registered but carries no function pointer counts as absent, so HardCopy falls
  // back to the kit printer.
  const FunctionInfo* fn = Functions().Find(name);
  return fn != nullptr && fn->fn != nullptr ? fn : nullptr;
}

// The vector stays alive for the whole call, so the span handed to the function stays valid.
Value CallHost(const FunctionInfo* fn, std::vector<Value> args) {
  return fn->fn(Args(std::span<Value>(args)));
}

// --- ASAVE / AREAD: each value is its type letter, the length of its body, ":" and the body.
void SaveValue(const Value& v, std::string& out);

// Items are written one after another with no count; the reader finds their ends from each item's
// length prefix.
std::string SavedArray(const Value& array) {
  std::string body;
  if (array.IsArray()) {
    for (const Value& item : array.array()->items) SaveValue(item, body);
  }
  return body;
}

// For example, "abc" is written as C3:abc, .T. as L1:T, and 12.5 with width 10 and 2 decimals as
// N9:12.5;10;2; %.17g keeps enough digits to read the same double back.
void SaveValue(const Value& v, std::string& out) {
  std::string body;
  char type = 'U';
  if (v.IsText()) {
    type = 'C', body = v.text();
  } else if (v.IsNumber()) {
    char buffer[48];
    const Number& n = v.number();
    std::snprintf(buffer, sizeof buffer, "%.17g;%d;%d", n.value, n.width, n.decimals);
    type = 'N', body = buffer;
  } else if (v.IsDate()) {
    type = 'D', body = DateKey(v.date());
  } else if (v.IsLogical()) {
    type = 'L', body = v.logical() ? "T" : "F";
  } else if (v.IsArray()) {
    type = 'A', body = SavedArray(v);
  } else if (v.IsObject()) {
    // Only window objects have a text form; any other object, nil or block falls through and is
    // written as U0: with an empty body.
    if (auto* window = dynamic_cast<TWindow*>(v.object().get())) {
      type = 'O', body = window->SaveToText();
    }
  }
  // The body is built first so that its byte length can precede it, which lets bodies contain any
  // characters, including colons and letters.
  out += type;
  out += std::to_string(body.size());
  out += ':';
  out += body;
}

// Reads the values of `text` into `items`; false when the text is damaged.
bool ReadValues(std::string_view text, std::vector<Value>& items, int depth) {
  // Each nested array adds one level; text nested more than 64 arrays deep is refused as a whole
  // rather than read in part.
  if (depth > 64) return false;
  size_t at = 0;
  while (at < text.size()) {
    const char type = text[at++];
    size_t length = 0;
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    const auto [stop, error] = std::from_chars(first, last, length);
    // The length must be followed directly by a colon; a missing number, text that ends after the
    // number, or another character fails the read.
    if (error != std::errc() || stop == last || *stop != ':') return false;
    at += static_cast<size_t>(stop - first) + 1;
    // The body must fit inside what is left of the text, so a length larger than the remaining
    // bytes is rejected before substr is used.
    if (length > text.size() - at) return false;
    const std::string_view body = text.substr(at, length);
    at += length;
    switch (type) {
      case 'C':
        items.push_back(Value::Text(body));
        break;
      case 'N': {
        double value = 0;
        int width = 10, decimals = 0;
        const std::string copy(body);
        // The three fields must all parse; a body such as "5" with no width and decimals fails the
        // whole read.
        if (std::sscanf(copy.c_str(), "%lf;%d;%d", &value, &width, &decimals) != 3) return false;
        items.push_back(Value::Num(value, width, decimals));
        break;
      }
      case 'D':
        items.push_back(Value::FromDate(DateFromKey(body)));
        break;
      case 'L':
        // Only a body of exactly T is true; any other body reads as false.
        items.push_back(Value::Logical(body == "T"));
        break;
      case 'A': {
        std::vector<Value> nested;
        if (!ReadValues(body, nested, depth + 1)) return false;
        items.push_back(Value::NewArray(std::move(nested)));
        break;
      }
      case 'O':
        // OREAD returns nil for a class it does not make or a window that fails to load, so such
        // an item is kept as nil and the read still succeeds.
        items.push_back(OREAD(body));
        break;
      case 'U':
        items.emplace_back();
        break;
      // An unknown type letter means the text is damaged, and the whole read fails.
      default:
        return false;
    }
  }
  return true;
}

// Gives each item in source-code form for ATOTEXT. Text goes inside double quotes, logicals become
// .T. or .F., dates become an STOD call on their date key, and arrays recurse. Nil, objects and
// blocks all give nil, and anything else, such as a number, goes through CVALTOCHAR.
std::string SourceText(const Value& v) {
  if (v.IsText()) return "\"" + v.text() + "\"";
  if (v.IsLogical()) return v.logical() ? ".T." : ".F.";
  if (v.IsDate()) return "STOD(\"" + DateKey(v.date()) + "\")";
  if (v.IsArray()) return ATOTEXT(v);
  if (v.IsNil() || v.IsObject() || v.IsBlock()) return "nil";
  return CVALTOCHAR(v);
}

// Turns a script call into a call on one of the mouse handlers: arguments 0 to 2 become row,
// column and key flags, and non-numeric ones become 0.
template <void (TWindow::*kHandler)(int, int, gui::WParam)>
Value MouseMethod(Object& self, Args a) {
  (static_cast<TWindow&>(self).*kHandler)(IntArg(a[0]), IntArg(a[1]),
                                          static_cast<gui::WParam>(IntArg(a[2])));
  return {};
}

}  // namespace window_events

using namespace window_events;

void TWindow::LButtonUp(int row, int col, gui::WParam keys) {
  RunMouseBlock(bLButtonUp, row, col, keys);
}

void TWindow::MButtonUp(int row, int col, gui::WParam keys) {
  RunMouseBlock(bMButtonUp, row, col, keys);
}

void TWindow::RButtonUp(int row, int col, gui::WParam keys) {
  RunMouseBlock(bRButtonUp, row, col, keys);
}

// CoorsUpdate runs before either block. bMoved receives the new row and column, then OnMove
// receives the window object itself.
void TWindow::Moved(int row, int col) {
  CoorsUpdate();
  if (bMoved.IsBlock()) EvalIf(bMoved, {Value::Int(row), Value::Int(col)});
  if (OnMove.IsBlock()) EvalIf(OnMove, {Value::FromObject(shared_from_this())});
}

void TWindow::KillFocus(gui::Hwnd) { LostFocus(); }

void TWindow::NcActivate(bool active) {
  // On deactivation, the tooltip is destroyed only if its parent is this window; a tooltip owned
  // by another window is left alone.
  if (!active && GETTOOLTIP() != 0 && hWnd != 0 && gui::GetParent(GETTOOLTIP()) == hWnd) {
    DestroyToolTip();
  }
}

gui::LResult TWindow::PaletteChanged(gui::Hwnd) { return 0; }

gui::LResult TWindow::QueryNewPalette() { return 0; }

gui::LResult TWindow::QueryDragIcon() {
  // The icon object's address is handed back as the message result; a window without an icon
  // answers 0.
  return oIcon != nullptr ? reinterpret_cast<gui::LResult>(oIcon.get()) : 0;
}

gui::LResult TWindow::Timer(uintptr_t) { return 0; }

void TWindow::TaskBar(gui::WParam w, gui::LParam l) {
  if (bTaskBar.IsBlock()) {
    EvalIf(bTaskBar, {Value::Int(static_cast<int64_t>(w)), Value::Int(static_cast<int64_t>(l))});
  }
}

// The chooser opens on the current text or pane colour. Cancelling leaves both colours as they
// were and returns false; otherwise only the chosen one is replaced and the window is redrawn.
bool TWindow::SelColor(bool fore) {
  gui::ChooseColorRequest request;
  request.owner = hWnd;
  request.color = fore ? nClrText : nClrPane;
  if (!gui::ChooseColor(&request)) return false;
  if (fore) SetColor(request.color, nClrPane);
  else SetColor(nClrText, request.color);
  Refresh();
  return true;
}

bool TWindow::SelFont() {
  gui::ChooseFontRequest request;
  request.owner = hWnd;
  request.flags = gui::CF_SCREENFONTS;
  // When the window has a font, the chooser starts from that font's description; otherwise it
  // opens without one.
  if (auto font = GetFont(); font != nullptr && font->hFont() != nullptr) {
    request.log_font = font->hFont()->log_font();
    request.flags |= gui::CF_INITTOLOGFONTSTRUCT;
  }
  if (!gui::ChooseFont(&request)) return false;
  SetFont(kit::TFont::FromFont(gui::CreateFont(request.log_font)));
  Refresh();
  return true;
}

// The height is kept while the width changes; _nHeight below does the reverse.
void TWindow::_nWidth(int width) { SetSize(width, nHeight()); }

void TWindow::_nHeight(int height) { SetSize(nWidth(), height); }

gui::LResult TWindow::DdeInitiate(gui::Hwnd client, gui::LParam l) {
  // Without a bDdeInit block, no conversation is acknowledged.
  if (!bDdeInit.IsBlock()) return 0;
  // The block receives the client handle and the two words of the parameter as unsigned 16-bit
  // values; Col sign-extends and the mask undoes it, so 0xFFFE stays 65534.
  const Value answer =
      EvalIf(bDdeInit, {Value::Int(static_cast<int64_t>(client)), Value::Int(Col(l) & 0xFFFF),
                        Value::Int(Row(l) & 0xFFFF)});
  // Only an explicit .F. refuses the conversation; nil or any other answer lets the
  // acknowledgement go out.
  if (answer.IsLogical() && !answer.logical()) return 0;
  DdeAck(client, l);
  return 0;
}

void TWindow::DdeAck(gui::Hwnd to, gui::LParam l) {
  if (to != 0 && hWnd != 0) {
    // The acknowledgement is sent, so it is handled before DdeAck returns.
    gui::SendMessage(to, kWmDdeAck, static_cast<gui::WParam>(hWnd), l);
  }
}

gui::LResult TWindow::DdeExecute(gui::Hwnd client, gui::LParam l) {
  Value command;
  // A nonzero parameter is read as the address of a zero-terminated command string; a zero
  // parameter gives the block nil.
  if (l != 0) command = Value::Text(reinterpret_cast<const char*>(l));
  if (bDdeExecute.IsBlock()) EvalIf(bDdeExecute, {Value::Int(static_cast<int64_t>(client)), command});
  // The client is acknowledged after the block runs, whatever the block returned, and the message
  // is posted rather than sent.
  if (client != 0 && hWnd != 0) {
    gui::PostMessage(client, kWmDdeAck, static_cast<gui::WParam>(hWnd), l);
  }
  return 0;
}

void TWindow::DdeTerminate(gui::Hwnd client) {
  if (client != 0 && hWnd != 0) {
    gui::PostMessage(client, kWmDdeTerminate, static_cast<gui::WParam>(hWnd), 0);
  }
}

void TWindow::AsyncSelect(gui::WParam socket, gui::LParam l) {
  if (bSocket.IsBlock()) {
    // The socket block receives the socket, then the low and high words as unsigned values, with
    // the same masking as DdeInitiate.
    EvalIf(bSocket, {Value::Int(static_cast<int64_t>(socket)), Value::Int(Col(l) & 0xFFFF),
                     Value::Int(Row(l) & 0xFFFF)});
  }
}

void TWindow::CommNotify(gui::WParam port, gui::LParam l) {
  if (bCommNotify.IsBlock()) {
    // Only the low word of the parameter is passed to the port block.
    EvalIf(bCommNotify, {Value::Int(static_cast<int64_t>(port)), Value::Int(Col(l) & 0xFFFF)});
  }
}

void TWindow::GetMinMaxInfo(gui::LParam l) {
  // Nothing changes unless a structure address came in and aMinMaxInfo holds an array.
  if (l == 0 || !aMinMaxInfo.IsArray()) return;
  auto& info = *reinterpret_cast<MinMaxInfo*>(l);
  const auto& items = aMinMaxInfo.array()->items;
  gui::Point* points[] = {&info.max_size, &info.max_position, &info.min_track_size,
                          &info.max_track_size};
  // Items pair into points in order: 0 and 1 set max_size x and y, 2 and 3 max_position, 4 and 5
  // min_track_size, 6 and 7 max_track_size. Items after the eighth are ignored, and a non-numeric
  // item leaves its field as it was.
  for (size_t i = 0; i < items.size() && i < 8; ++i) {
    if (!items[i].IsNumber()) continue;
    gui::Point& p = *points[i / 2];
    (i % 2 == 0 ? p.x : p.y) = static_cast<int>(items[i].num());
  }
}

bool TWindow::HardCopy(int scale, bool user) {
  if (hWnd == 0) return false;
  const gui::BitmapPtr picture = gui::CaptureWindow(hWnd);
  if (picture == nullptr) return false;
  const FunctionInfo* begin = HostPrinting("_PRINTBEGIN");
  const FunctionInfo* page_begin = HostPrinting("_PAGEBEGIN");
  const FunctionInfo* page_end = HostPrinting("_PAGEEND");
  const FunctionInfo* end = HostPrinting("_PRINTEND");
  // The host's print functions are used only when all four exist; otherwise the kit printer is
  // made directly.
  const bool host = begin != nullptr && page_begin != nullptr && page_end != nullptr &&
                    end != nullptr;
  std::shared_ptr<kit::TPrinter> printer;
  if (host) {
    const Value made = CallHost(begin, {Value::Text(cTitle()), Value::Logical(user),
                                        Value::Logical(false), Value(), Value::Logical(true)});
    if (made.IsObject()) printer = std::dynamic_pointer_cast<kit::TPrinter>(made.object());
  } else {
    printer = kit::TPrinter::New(cTitle(), user);
  }
  // A printer that could not be made or has no device context ends here. A host printer still gets
  // its end call so that the host can close what it began.
  if (printer == nullptr || printer->hDC() == 0 || printer->device() == nullptr) {
    if (host) CallHost(end, {});
    return false;
  }
  if (host) CallHost(page_begin, {});
  else printer->StartPage();
  // The picture keeps its proportions and stays within the page.
  scale = std::max(scale, 1);
  double width = static_cast<double>(picture->width()) * scale;
  double height = static_cast<double>(picture->height()) * scale;
  // The fit only ever shrinks. For example, an 800 by 600 picture at scale 3 is 2400 by 1800; on a
  // page 1200 wide and 6000 high, fit is min(1, 0.5, 3.33) = 0.5, which prints it 1200 by 900 at
  // the top-left corner.
  const double fit = std::min({1.0, printer->nHorzRes() / width, printer->nVertRes() / height});
  width *= fit, height *= fit;
  printer->device()->DrawBitmap(0, 0, static_cast<int>(width), static_cast<int>(height), *picture);
  if (host) {
    CallHost(page_end, {});
    // The end answers whether the document was written; a host that answers nothing printed it.
    return CallHost(end, {}).AsLogical(true);
  }
  printer->EndPage();
  return printer->End();
}

void TWindow::AddEventMethods(ClassInfo& c) {
  // Script-visible properties and methods. Bind exposes a field, Data exposes a read-only computed
  // value, and several handlers are no-ops that answer nil or 0.
  c.Bind<&TWindow::bLButtonUp>("bLButtonUp")
      .Bind<&TWindow::bMButtonUp>("bMButtonUp")
      .Bind<&TWindow::bRButtonUp>("bRButtonUp")
      .Bind<&TWindow::bMoved>("bMoved")
      .Bind<&TWindow::bTaskBar>("bTaskBar")
      .Bind<&TWindow::bSocket>("bSocket")
      .Bind<&TWindow::bCommNotify>("bCommNotify")
      .Bind<&TWindow::bDdeInit>("bDdeInit")
      .Bind<&TWindow::bDdeExecute>("bDdeExecute")
      .Data("nOldProc",
            [](Object& s) { return Value::Int(static_cast<int64_t>(static_cast<TWindow&>(s).nOldProc)); })
      .Bind<&TWindow::cPS>("cPS")
      .Data("hDrop", [](Object& s) { return static_cast<TWindow&>(s).hDrop; })
      .Bind<&TWindow::aMinMaxInfo>("aMinMaxInfo")
      .Data("oCtlFocus",
            [](Object& s) {
              // Answers nil when no control has had focus.
              TControl* control = static_cast<TWindow&>(s).LastFocusedControl();
              return control != nullptr ? Value::FromObject(control->shared_from_this()) : Value();
            })
      .Data("oMItemSelect", [](Object&) { return TWindow::oMItemSelect; })
      .Data("lRegistered", [](Object&) { return Value::Logical(TWindow::lRegistered); })
      .Method("LButtonUp", MouseMethod<&TWindow::LButtonUp>)
      .Method("MButtonUp", MouseMethod<&TWindow::MButtonUp>)
      .Method("RButtonUp", MouseMethod<&TWindow::RButtonUp>)
      .Method("MouseWheel", [](Object&, Args) -> Value { return {}; })
      .Method("Moved", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).Moved(IntArg(a[0]), IntArg(a[1]));
        return {};
      })
      .Method("KillFocus", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).KillFocus(static_cast<gui::Hwnd>(IntArg(a[0])));
        return {};
      })
      .Method("NcActivate", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).NcActivate(a[0].AsLogical(true));
        return {};
      })
      .Method("PaletteChanged", [](Object&, Args) -> Value { return Value::Int(0); })
      .Method("QueryNewPalette", [](Object&, Args) -> Value { return Value::Int(0); })
      .Method("QueryDragIcon", [](Object& s, Args) -> Value {
        return Value::Int(static_cast<int64_t>(static_cast<TWindow&>(s).QueryDragIcon()));
      })
      .Method("Timer", [](Object&, Args) -> Value { return Value::Int(0); })
      .Method("TaskBar", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).TaskBar(static_cast<gui::WParam>(IntArg(a[0])),
                                         static_cast<gui::LParam>(IntArg(a[1])));
        return {};
      })
      .Method("SelColor", [](Object& s, Args a) -> Value {
        return Value::Logical(static_cast<TWindow&>(s).SelColor(a[0].AsLogical(true)));
      })
      .Method("SelFont", [](Object& s, Args) -> Value {
        return Value::Logical(static_cast<TWindow&>(s).SelFont());
      })
      .Method("_cTitle", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).cTitle(a[0].AsText());
        return {};
      })
      .Method("_nWidth", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s)._nWidth(IntArg(a[0]));
        return {};
      })
      .Method("_nHeight", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s)._nHeight(IntArg(a[0]));
        return {};
      })
      .Method("xRefresh", [](Object&, Args) -> Value { return {}; })
      .Method("Inspect", [](Object&, Args) -> Value { return {}; })
      .Method("NcPaint", [](Object&, Args) -> Value { return {}; })
      .Method("AsyncSelect", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).AsyncSelect(static_cast<gui::WParam>(IntArg(a[0])),
                                             static_cast<gui::LParam>(IntArg(a[1])));
        return {};
      })
      .Method("CommNotify", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).CommNotify(static_cast<gui::WParam>(IntArg(a[0])),
                                            static_cast<gui::LParam>(IntArg(a[1])));
        return {};
      })
      .Method("DdeTerminate", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).DdeTerminate(static_cast<gui::Hwnd>(IntArg(a[0])));
        return {};
      })
      .Method("HardCopy", [](Object& s, Args a) -> Value {
        // The scale defaults to 3 and the user flag to false when the arguments are missing.
        return Value::Logical(static_cast<TWindow&>(s).HardCopy(IntArg(a[0], 3), a[1].AsLogical(false)));
      });
}

std::string ASAVE(const Value& array) {
  std::string out;
  // A non-array argument is saved as an empty array, so the result always starts with A. For
  // example, {"ab", .T.} gives A9:C2:abL1:T.
  SaveValue(array.IsArray() ? array : Value::NewArray(), out);
  return out;
}

Value AREAD(std::string_view text) {
  std::vector<Value> items;
  // The text must hold exactly one top-level value, and it must be an array; damaged text or any
  // other shape gives an empty array instead of an error.
  if (!ReadValues(text, items, 0) || items.size() != 1 || !items[0].IsArray()) {
    return Value::NewArray();
  }
  return items[0];
}

Value OREAD(std::string_view text) {
  // Only the first line names the class; text without a line break is taken whole. For example,
  // "CLASS TDIALOG\r\n..." gives the class name TDIALOG, and the match is exact and
  // case-sensitive.
  const size_t end = text.find_first_of("\r\n");
  const std::string_view first = text.substr(0, end);
  if (!first.starts_with("CLASS ")) return {};
  // The text names a class; it never gets to call a function of that name (a damaged or hostile
  // text could name any function of the program). Only the window classes, whose objects Load
  // can read, are made.
  const std::string_view class_name = first.substr(6);
  std::shared_ptr<TWindow> window;
  if (class_name == "TWINDOW") window = std::make_shared<TWindow>();
  if (class_name == "TDIALOG") window = std::make_shared<TDialog>();
  // The whole text, header line included, is passed to Load; a load failure gives nil rather than
  // a half-read window.
  if (window == nullptr || !window->Load(text)) return {};
  return Value::FromObject(std::move(window));
}

std::string ATOTEXT(const Value& array) {
  // For example, an array of "a", .T. and nil gives {"a", .T., nil}; a non-array argument gives
  // {}.
  std::string out = "{";
  if (array.IsArray()) {
    const auto& items = array.array()->items;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out += ", ";
      out += SourceText(items[i]);
    }
  }
  return out + "}";
}

// Shows a fixed alert message and does nothing else.
void VBXTERM() { MSGALERT(Value::Text("Error code: 2 loading BIVBX10.DLL")); }

void RegisterWindowEventFunctions(FunctionTable& table) {
  // Makes the persistence functions and a plain TWindow constructor callable from scripts.
  table.Register("ASAVE", [](Args a) -> Value { return Value::Text(ASAVE(a[0])); });
  table.Register("AREAD", [](Args a) -> Value { return AREAD(a[0].AsText()); });
  table.Register("OREAD", [](Args a) -> Value { return OREAD(a[0].AsText()); });
  table.Register("ATOTEXT", [](Args a) -> Value { return Value::Text(ATOTEXT(a[0])); });
  table.Register("TWINDOW", [](Args) -> Value {
    return Value::FromObject(std::make_shared<TWindow>());
  });
  table.Register("VBXTERM", [](Args) -> Value {
    VBXTERM();
    return {};
  });
}

}  // namespace xb::ui
