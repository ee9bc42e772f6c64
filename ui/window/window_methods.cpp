// TWindow's ordinary methods, by role: the clipboard-style and edit blocks, drawing on the
// window, geometry and state, the kit's property lists, and the module functions of drag and
// drop and menus. Each one is reachable by name (AddRoleMethods).
#include <cmath>

#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace {

// One pending drop description per context: SETDROPINFO stores it and GETDROPINFO takes it away.
struct DropHeld {
  Value info;
};
constinit ContextSlot<DropHeld> kDropSlot("drop information");

// Passes the window object as the block's single argument. The edit methods below drop the result.
Value RunBlock(const Value& block, TWindow& w) {
  return EvalIf(block, {Value::FromObject(w.shared_from_this())});
}

int Int(const Value& v, int fallback = 0) { return v.IsNumber() ? static_cast<int>(v.num()) : fallback; }

}  // namespace

// Overwrites any description that has not been read yet.
void SETDROPINFO(const Value& info) { CurrentContext().Get(kDropSlot).info = info; }

// Read-once: the slot is emptied as it is read, so a second call returns an empty Value. DropOver
// calls this, so each drag-over event uses up the stored description.
Value GETDROPINFO() { return std::exchange(CurrentContext().Get(kDropSlot).info, Value()); }

bool ISMENUITEM(const gui::DrawItemStruct& dis) { return dis.CtlType == gui::ODT_MENU; }

// Each edit action runs the matching block with the window. MenuOperation reaches these by name,
// and AddRoleMethods exposes them to expressions.
void TWindow::Copy() { RunBlock(bCopy, *this); }
void TWindow::Cut() { RunBlock(bCut, *this); }
void TWindow::Paste() { RunBlock(bPaste, *this); }
void TWindow::Delete() { RunBlock(bDelete, *this); }
void TWindow::SelectAll() { RunBlock(bSelectAll, *this); }
void TWindow::UnDo() { RunBlock(bUnDo, *this); }
void TWindow::ReDo() { RunBlock(bReDo, *this); }
void TWindow::Find() { RunBlock(bFind, *this); }
void TWindow::FindNext() { RunBlock(bFindNext, *this); }
void TWindow::Replace() { RunBlock(bReplace, *this); }
void TWindow::Print() { RunBlock(bPrint, *this); }
void TWindow::Properties() { RunBlock(bProperties, *this); }
// bZip and bUnZip are tested as callables and called with no arguments, not evaluated as blocks.
void TWindow::Zip() {
  if (bZip) bZip();
}
void TWindow::UnZip() {
  if (bUnZip) bUnZip();
}

void TWindow::Capture() {
  if (hWnd != 0) gui::SetCapture(hWnd);
}

// Counts up the oWnd chain. With no class name, it returns the depth. With a name, it returns the
// level of the first ancestor of that kind, or 0 when none matches. For a control on a dialog
// inside a main window, ChildLevel("") is 2 and ChildLevel("TDialog") is 1. The name is
// upper-cased before IsKindOf.
int TWindow::ChildLevel(std::string_view class_name) const {
  int level = 0;
  for (const TWindow* w = oWnd; w != nullptr; w = w->oWnd) {
    ++level;
    if (!class_name.empty() && w->IsKindOf(ToUpper(class_name))) return level;
  }
  return class_name.empty() ? level : 0;
}

// The screen rectangle is mapped into the parent's client coordinates only for WS_CHILD windows
// with a parent. Bottom and right are stored inclusive: left 10 and right 110 store nLeft 10 and
// nRight 109.
void TWindow::CoorsUpdate() {
  if (hWnd == 0) return;
  gui::Rect r = gui::GetWindowRect(hWnd);
  if (const gui::Hwnd parent = gui::GetParent(hWnd); parent != 0 && (nStyle & gui::WS_CHILD)) {
    r = gui::MapWindowRect(0, parent, r);
  }
  nTop = r.top, nLeft = r.left, nBottom = r.bottom - 1, nRight = r.right - 1;
}

// Turns inclusive corners back into a size: left 10 and right 109 give a width of 100.
void TWindow::SetCoors(int top, int left, int bottom, int right) {
  Move(top, left, right - left + 1, bottom - top + 1);
}

// Keeps the stored nTop and nLeft, which match the screen only after CoorsUpdate or a Move.
void TWindow::SetSize(int width, int height) { Move(nTop, nLeft, width, height); }

gui::Rect TWindow::GetCliRect() const { return hWnd != 0 ? gui::GetClientRect(hWnd) : gui::Rect{}; }

gui::Rect TWindow::GetRect() const { return hWnd != 0 ? gui::GetWindowRect(hWnd) : gui::Rect{}; }

// Selects the window's font first, so the width matches what Say would draw.
int TWindow::GetWidth(std::string_view text) {
  gui::Dc dc = gui::GetDC(hWnd);
  if (auto font = GetFont()) dc.SelectObject(font->hFont());
  return gui::GetTextExtentPoint32(dc, text).cx;
}

// Also stores the height in nChrHeight.
int TWindow::nGetChrHeight() {
  gui::Dc dc = gui::GetDC(hWnd);
  if (auto font = GetFont()) dc.SelectObject(font->hFont());
  nChrHeight = gui::GetTextMetrics(dc).height;
  return nChrHeight;
}

// GoTop, Iconize, Maximize, Normal and Update do nothing until the window has a handle.
void TWindow::GoTop() {
  if (hWnd != 0) gui::BringWindowToTop(hWnd);
}
void TWindow::Iconize() {
  if (hWnd != 0) gui::ShowWindow(hWnd, gui::SW_SHOWMINIMIZED);
}
void TWindow::Maximize() {
  if (hWnd != 0) gui::ShowWindow(hWnd, gui::SW_SHOWMAXIMIZED);
}
void TWindow::Normal() {
  if (hWnd != 0) gui::ShowWindow(hWnd, gui::SW_SHOWNORMAL);
}
void TWindow::Update() {
  if (hWnd != 0) gui::UpdateWindow(hWnd);
}

// ORs the bit into the current extended style, keeping the bits already set.
void TWindow::ToolWindow() {
  if (hWnd == 0) return;
  gui::SetWindowLong(hWnd, gui::GWL_EXSTYLE,
                     gui::GetWindowLong(hWnd, gui::GWL_EXSTYLE) | gui::WS_EX_TOOLWINDOW);
}

void TWindow::ClientEdge() {
  if (hWnd == 0) return;
  gui::SetWindowLong(hWnd, gui::GWL_EXSTYLE,
                     gui::GetWindowLong(hWnd, gui::GWL_EXSTYLE) | gui::WS_EX_CLIENTEDGE);
}

// Returns 1 when the message was queued and 0 otherwise. SendMsg returns the handler's own result,
// or 0 without a handle.
gui::LResult TWindow::PostMsg(uint32_t msg, gui::WParam w, gui::LParam l) {
  return hWnd != 0 && gui::PostMessage(hWnd, msg, w, l) ? 1 : 0;
}

gui::LResult TWindow::SendMsg(uint32_t msg, gui::WParam w, gui::LParam l) {
  return hWnd != 0 ? gui::SendMessage(hWnd, msg, w, l) : 0;
}

// Stores the brush and repaints at once through Refresh.
void TWindow::SetBrush(gui::BrushPtr brush) {
  oBrush = std::move(brush);
  Refresh();
}

// Before the window has a handle, the icon is only stored, and AttachHandle applies it later.
void TWindow::SetIcon(gui::IconPtr icon) {
  oIcon = std::move(icon);
  if (hWnd != 0) gui::SetWindowIcon(hWnd, oIcon);
}

// The row is the y coordinate and the column the x coordinate, hence TextOut(col, row). Missing
// colours fall back to nClrText and nClrPane, drawn with an opaque background.
void TWindow::Say(int row, int col, std::string_view text, std::optional<gui::ColorRef> fore,
                  std::optional<gui::ColorRef> back) {
  if (hWnd == 0) return;
  gui::Dc dc = gui::GetDC(hWnd);
  if (auto font = GetFont()) dc.SelectObject(font->hFont());
  dc.SetTextColor(fore.value_or(nClrText));
  dc.SetBkColor(back.value_or(nClrPane));
  dc.SetBkMode(gui::kOpaque);
  gui::TextOut(dc, col, row, text);
}

// Word-wraps the text inside r over a transparent background.
void TWindow::SayRect(gui::Rect r, std::string_view text) {
  if (hWnd == 0) return;
  gui::Dc dc = gui::GetDC(hWnd);
  if (auto font = GetFont()) dc.SelectObject(font->hFont());
  dc.SetTextColor(nClrText);
  dc.SetBkMode(gui::kTransparent);
  gui::DrawText(dc, text, r, gui::kDtWordBreak);
}

void TWindow::SayBitmap(int row, int col, const gui::Bitmap& bitmap) {
  if (hWnd == 0) return;
  gui::Dc dc = gui::GetDC(hWnd);
  gui::DrawBitmap(dc, bitmap, col, row);
}

// Draws from (left, top) to (right, bottom) with a one-pixel pen of style 0.
void TWindow::Line(int top, int left, int bottom, int right, gui::ColorRef colour) {
  if (hWnd == 0) return;
  gui::Dc dc = gui::GetDC(hWnd);
  dc.SelectObject(gui::CreatePen(0, 1, colour));
  gui::MoveTo(dc, left, top);
  gui::LineTo(dc, right, bottom);
}

// Traces the four edges: top, right, bottom, then left.
void TWindow::Box(int top, int left, int bottom, int right, gui::ColorRef colour) {
  Line(top, left, top, right, colour);
  Line(top, right, bottom, right, colour);
  Line(bottom, right, bottom, left, colour);
  Line(bottom, left, top, left, colour);
}

// The width is the diameter, and the null brush leaves the inside unfilled. Row 10, column 20 and
// width 50 give the box from x 20 to 70 and y 10 to 60.
void TWindow::Circle(int row, int col, int width, gui::ColorRef colour) {
  if (hWnd == 0) return;
  gui::Dc dc = gui::GetDC(hWnd);
  dc.SelectObject(gui::CreatePen(0, 1, colour));
  dc.SelectObject(gui::GetStockBrush(gui::kNullBrush));
  gui::Ellipse(dc, col, row, col + width, row + width);
}

void TWindow::SetPixel(int x, int y, gui::ColorRef colour) {
  if (hWnd == 0) return;
  gui::Dc dc = gui::GetDC(hWnd);
  gui::SetPixel(dc, x, y, colour);
}

// Fills outward from (col, row) until the border colour stops it.
void TWindow::FloodFill(int row, int col, gui::ColorRef border, gui::ColorRef fill) {
  if (hWnd == 0) return;
  gui::Dc dc = gui::GetDC(hWnd);
  dc.SelectObject(gui::CreateSolidBrush(fill));
  gui::FloodFill(dc, col, row, border);
}

// These give the screen's size, not the window's.
int TWindow::nVertRes() const { return gui::GetSystemMetrics(gui::SM_CYSCREEN); }
int TWindow::nHorzRes() const { return gui::GetSystemMetrics(gui::SM_CXSCREEN); }

// Enables or disables each control that has a handle, as its lWhen answers.
void TWindow::AEvalWhen() {
  for (const auto& control : aControls) {
    if (control != nullptr && control->hWnd != 0) gui::EnableWindow(control->hWnd, control->lWhen());
  }
}

// Order matters: the Property method indexes this list from 1.
std::vector<std::string> TWindow::aProperties() {
  return {"cTitle", "cVarName", "nClrText", "nClrPane", "nTop", "nLeft",
          "nWidth", "nHeight",  "Cargo",    "oMenu",    "oFont"};
}

// The first entry of each list is the event's name, and the rest are its argument names.
std::vector<std::vector<std::string>> TWindow::aEvents() {
  return {{"OnClick", "nRow", "nCol"}, {"OnMouseMove", "nRow", "nCol", "nKeyFlags"},
          {"OnKeyDown", "nKey", "nFlags"}, {"OnMove"}, {"OnPaint"}, {"OnResize"}};
}

int TWindow::PropCount() { return static_cast<int>(aProperties().size()); }
int TWindow::EveCount() { return static_cast<int>(aEvents().size()); }

// Stores the files in hDrop before running the block. The block receives two empty Values and then
// the files.
void TWindow::DropFiles(Value files) {
  hDrop = files;
  if (bDropFiles.IsBlock()) EvalIf(bDropFiles, {Value(), Value(), std::move(files)});
}

void TWindow::DropOver(int row, int col, gui::WParam keys) {
  if (bDropOver.IsBlock()) {
    EvalIf(bDropOver, {GETDROPINFO(), Value::Int(row), Value::Int(col), Value::Int(static_cast<int64_t>(keys))});
  }
}

// Each lambda casts the object to TWindow, so these methods must only be added to a TWindow class.
// Minimize is an alias of Iconize and Restore an alias of Normal.
void TWindow::AddRoleMethods(ClassInfo& c) {
  using M = void (TWindow::*)();
  struct Named {
    const char* name;
    M fn;
  };
  c.Method("Copy", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Copy(); return {}; })
      .Method("Cut", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Cut(); return {}; })
      .Method("Paste", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Paste(); return {}; })
      .Method("Delete", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Delete(); return {}; })
      .Method("SelectAll", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).SelectAll(); return {}; })
      .Method("UnDo", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).UnDo(); return {}; })
      .Method("ReDo", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).ReDo(); return {}; })
      .Method("Find", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Find(); return {}; })
      .Method("FindNext", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).FindNext(); return {}; })
      .Method("Replace", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Replace(); return {}; })
      .Method("Print", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Print(); return {}; })
      .Method("Properties", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Properties(); return {}; })
      .Method("Zip", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Zip(); return {}; })
      .Method("UnZip", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).UnZip(); return {}; })
      .Method("Capture", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Capture(); return {}; })
      .Method("CoorsUpdate", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).CoorsUpdate(); return {}; })
      .Method("GoTop", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).GoTop(); return {}; })
      .Method("Iconize", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Iconize(); return {}; })
      .Method("Minimize", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Iconize(); return {}; })
      .Method("Maximize", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Maximize(); return {}; })
      .Method("Normal", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Normal(); return {}; })
      .Method("Restore", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Normal(); return {}; })
      .Method("Update", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).Update(); return {}; })
      .Method("ToolWindow", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).ToolWindow(); return {}; })
      .Method("ClientEdge", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).ClientEdge(); return {}; })
      .Method("AEvalWhen", [](Object& s, Args) -> Value { static_cast<TWindow&>(s).AEvalWhen(); return {}; })
      .Method("ChildLevel", [](Object& s, Args a) -> Value {
        return Value::Int(static_cast<TWindow&>(s).ChildLevel(a[0].AsText()));
      })
      .Method("SetCoors", [](Object& s, Args a) -> Value {
        // The arguments are top, left, bottom and right, and any that is not a number becomes 0.
        static_cast<TWindow&>(s).SetCoors(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]));
        return {};
      })
      .Method("SetSize", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).SetSize(Int(a[0]), Int(a[1]));
        return {};
      })
      .Method("GetWidth", [](Object& s, Args a) -> Value {
        return Value::Int(static_cast<TWindow&>(s).GetWidth(a[0].AsText()));
      })
      .Method("nGetChrHeight", [](Object& s, Args) -> Value {
        return Value::Int(static_cast<TWindow&>(s).nGetChrHeight());
      })
      .Method("PostMsg", [](Object& s, Args a) -> Value {
        // Each argument passes through Int, so it is truncated to an int before the cast to the
        // message types.
        return Value::Int(static_cast<TWindow&>(s).PostMsg(static_cast<uint32_t>(Int(a[0])),
                                                           static_cast<gui::WParam>(Int(a[1])),
                                                           static_cast<gui::LParam>(Int(a[2]))));
      })
      .Method("SendMsg", [](Object& s, Args a) -> Value {
        return Value::Int(static_cast<TWindow&>(s).SendMsg(static_cast<uint32_t>(Int(a[0])),
                                                           static_cast<gui::WParam>(Int(a[1])),
                                                           static_cast<gui::LParam>(Int(a[2]))));
      })
      .Method("Say", [](Object& s, Args a) -> Value {
        // The colours are optional: a colour that is not a number uses the window's text or pane
        // colour.
        static_cast<TWindow&>(s).Say(
            Int(a[0]), Int(a[1]), a[2].AsText(),
            a[3].IsNumber() ? std::optional<gui::ColorRef>(static_cast<gui::ColorRef>(a[3].num())) : std::nullopt,
            a[4].IsNumber() ? std::optional<gui::ColorRef>(static_cast<gui::ColorRef>(a[4].num())) : std::nullopt);
        return {};
      })
      .Method("Line", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).Line(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]),
                                      static_cast<gui::ColorRef>(Int(a[4])));
        return {};
      })
      .Method("Box", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).Box(Int(a[0]), Int(a[1]), Int(a[2]), Int(a[3]),
                                     static_cast<gui::ColorRef>(Int(a[4])));
        return {};
      })
      .Method("Circle", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).Circle(Int(a[0]), Int(a[1]), Int(a[2]),
                                        static_cast<gui::ColorRef>(Int(a[3])));
        return {};
      })
      .Method("SetPixel", [](Object& s, Args a) -> Value {
        static_cast<TWindow&>(s).SetPixel(Int(a[0]), Int(a[1]), static_cast<gui::ColorRef>(Int(a[2])));
        return {};
      })
      .Method("nVertRes", [](Object& s, Args) -> Value { return Value::Int(static_cast<TWindow&>(s).nVertRes()); })
      .Method("nHorzRes", [](Object& s, Args) -> Value { return Value::Int(static_cast<TWindow&>(s).nHorzRes()); })
      .Method("PropCount", [](Object&, Args) -> Value { return Value::Int(TWindow::PropCount()); })
      .Method("EveCount", [](Object&, Args) -> Value { return Value::Int(TWindow::EveCount()); })
      .Method("Property", [](Object&, Args a) -> Value {
        // Indexed from 1: Property(1) gives "cTitle" and Property(11) gives "oFont", while 0 or 12
        // give an empty Value.
        const auto props = TWindow::aProperties();
        const int n = Int(a[0]);
        return n >= 1 && n <= static_cast<int>(props.size()) ? Value::Text(props[static_cast<size_t>(n - 1)]) : Value();
      })
      .Method("Event", [](Object&, Args a) -> Value {
        // Gives only the event's name, without its argument names: Event(2) gives "OnMouseMove".
        const auto events = TWindow::aEvents();
        const int n = Int(a[0]);
        return n >= 1 && n <= static_cast<int>(events.size()) ? Value::Text(events[static_cast<size_t>(n - 1)][0]) : Value();
      });
  (void)sizeof(Named);
}

// Called from RegisterWindowObjectFunctions.
void RegisterWindowRoleFunctions(FunctionTable& table) {
  table.Register("SETDROPINFO", [](Args a) -> Value {
    SETDROPINFO(a[0]);
    return Value();
  });
  table.Register("GETDROPINFO", [](Args) -> Value { return GETDROPINFO(); });
  // Does the same as SETWNDDEFAULT under a second name.
  table.Register("_SETWNDDEFAUL", [](Args a) -> Value {
    SETWNDDEFAULT(a[0].IsObject() ? dynamic_cast<TWindow*>(a[0].object().get()) : nullptr);
    return Value();
  });
  // Looks up CHOOSEFONTH at each call rather than once. It gives an empty Value when that function
  // is not registered or has no body.
  table.Register("CHOOSEFONT", [](Args a) -> Value {
    const FunctionInfo* fn = Functions().Find("CHOOSEFONTH");
    if (fn == nullptr || fn->fn == nullptr) return Value();
    // Copies the arguments into a local vector so that the span passed on has storage of its own.
    std::vector<Value> args(a.all().begin(), a.all().end());
    return fn->fn(Args(std::span<Value>(args)));
  });
}

}  // namespace xb::ui
