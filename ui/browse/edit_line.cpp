// LEDITLINE: a one-row editor laid over a browse's current row, one field per column, with the
// columns' headers above when given and an accept button at the right; SETRSIZES lays it out.
#include "ui/browse/edit_line.h"

#include <algorithm>

#include "framework/data/startup.h"
#include "framework/data/validators.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"

namespace xb::ui {

void SETRSIZES(const EditLineLayout& l) {
  // Nothing moves until the dialog has a window handle, so LEDITLINE calls this from the dialog's
  // init.
  if (l.dialog == nullptr || l.dialog->hWnd == 0) return;
  // Without headers the fields sit at y 1; otherwise they sit 5 pixels below the headers, so a
  // header height of 13 gives 18.
  const int offset = l.headers.empty() ? 1 : l.header_height + 5;
  // Example: row height 16 without headers gives 16 + 19 + 1 = 36. A caption adds its height minus
  // 1.
  int height = l.row_height + 19 + offset;
  if (l.titled) height += gui::GetSystemMetrics(gui::SM_CYCAPTION) - 1;
  int top = l.top;
  // Raising the dialog by its height less 4 puts it above the row: top 200 and height 36 give 168,
  // and the move below subtracts 4 more, giving 164. The width is the summed columns plus 43 for
  // the button.
  if (l.above) top -= height - 4;
  gui::MoveWindow(l.dialog->hWnd, l.left, top - 4, l.width + 43, height, true);
  int x = 0;
  for (std::size_t i = 0; i < l.widths.size(); ++i) {
    if (i < l.headers.size() && l.headers[i] != nullptr) {
      l.headers[i]->Move(1, x, l.widths[i], l.header_height);
    }
    if (i < l.fields.size() && l.fields[i] != nullptr) {
      l.fields[i]->Move(offset, x, l.widths[i], l.row_height + 8);
    }
    // Each column is followed by a 2-pixel gap: the first control is at 0, the next at widths[0] +
    // 2.
    x += l.widths[i] + 2;
  }
  if (l.button != nullptr) l.button->Move(offset, l.width + 13, 20, l.row_height + 8);
}

bool LEDITLINE(TWBrowse& browse, const Value& values, const Value& make_gets,
               const Value& make_gets_alt, const Value& title, const Value& when,
               const Value& valid, const Value& headers, const Value& top, const Value& above) {
  // A when block answering false returns before any dialog is built; a non-logical answer counts
  // as yes.
  if (when.IsBlock() && !EvalValue(when).AsLogical(true)) return false;
  // The values give only the column count; their contents are not read here.
  const int count = values.IsArray() ? static_cast<int>(values.array()->items.size()) : 0;
  // The current cell's rectangle, mapped from the browse's client area to the screen, gives the
  // row height and the editor's place.
  const gui::Rect cell = gui::MapWindowRect(browse.hWnd, 0, browse.CellRect(browse.nColPos));
  const int row_height = cell.Height();
  const std::vector<int> widths_all = browse.GetColSizes();
  std::vector<int> widths;
  int width = 0;
  for (int i = 0; i < count; ++i) {
    // Columns beyond the browse's sizes get width 0.
    const int w = i < static_cast<int>(widths_all.size()) ? widths_all[i] : 0;
    widths.push_back(w);
    width += w;
  }
  const bool titled = title.IsText() && !title.text().empty();
  TDialog::Options o;
  o.pixel = true;
  o.top = top.IsNumber() ? static_cast<int>(top.num()) : cell.top;
  o.left = cell.left;
  o.bottom = o.top + row_height;
  o.right = o.left + width;
  o.title = titled ? std::string(title.text()) : std::string();
  o.style = gui::DS_MODALFRAME | gui::WS_VISIBLE | gui::WS_POPUP |
            (titled ? gui::WS_CAPTION | gui::WS_SYSMENU : gui::WS_DLGFRAME);
  auto dialog = TDialog::New(o);
  const auto button_font =
      kit::TFont::New("Ms Sans Serif", framework::NFONTVSIZE(), framework::NFONTHSIZE());
  const std::shared_ptr<kit::TFont> browse_font = browse.oFont;
  // Without a browse font, the field font has width 0 and height NFONTHSIZE, and is not bold.
  const auto field_font = kit::TFont::New(
      "Ms Sans Serif", browse_font != nullptr ? browse_font->nWidth() : 0,
      browse_font != nullptr ? -browse_font->nHeight() : framework::NFONTHSIZE(),
      browse_font != nullptr && browse_font->lBold());
  EditLineLayout layout;
  layout.dialog = dialog.get();
  layout.widths = widths;
  layout.row_height = row_height;
  layout.top = o.top;
  layout.left = o.left;
  layout.width = width;
  layout.titled = titled;
  layout.above = above.AsLogical(false);
  layout.header_height = field_font->nHeight();
  std::vector<std::shared_ptr<TSay>> says;
  if (headers.IsArray()) {
    for (const Value& h : headers.array()->items) {
      TSay::NewOptions so;
      const Value text = h;
      so.get = [text] { return text; };
      so.pixel = true;
      so.font = field_font;
      so.text = 8388608;
      auto say = TSay::New(dialog.get(), so);
      says.push_back(say);
      layout.headers.push_back(say.get());
    }
  }
  // An array of count nils that the make block fills with controls; LCHKVALID checks the same
  // array when the button is pressed.
  const Value gets = Value::NewArray(std::vector<Value>(count));
  // make_gets_alt is used only when make_gets is not a block.
  const Value maker = make_gets.IsBlock() ? make_gets : make_gets_alt;
  EvalIf(maker, {Value::FromObject(dialog), gets, Value::FromObject(field_font)});
  for (const Value& g : gets.array()->items) {
    // Entries that are not controls stay null, and SETRSIZES skips them.
    layout.fields.push_back(g.IsObject() ? dynamic_cast<TControl*>(g.object().get()) : nullptr);
  }
  // Shared so that the button's block and this function see one flag.
  auto accepted = std::make_shared<bool>(false);
  auto button = std::make_shared<TButton>();
  // Held weakly so the block does not keep the dialog alive; once the dialog is gone, a press does
  // nothing.
  std::weak_ptr<TDialog> weak = dialog;
  const Value action = Value::FromBlock(MakeNativeBlock([weak, gets, accepted](Args) -> Value {
    auto d = weak.lock();
    if (d == nullptr) return Value();
    // LCHKVALID ends the dialog when every field is valid; the dialog's own valid clause may
    // still keep it open, and then this press accepted nothing.
    constexpr int kStillOpen = -1;
    d->nResult = kStillOpen;
    const bool valid = framework::LCHKVALID(gets, Value::FromObject(d));
    *accepted = valid && d->nResult != kStillOpen;
    return Value();
  }));
  // The button is placed at y 0, x width + 13, size 20 by row height + 8; SETRSIZES then moves it
  // to the fields' row.
  std::vector<Value> args(17);
  args[0] = Value::Int(0);
  args[1] = Value::Int(width + 13);
  args[2] = Value::Text("&A");
  args[3] = Value::FromObject(dialog);
  args[4] = action;
  args[5] = Value::Int(20);
  args[6] = Value::Int(row_height + 8);
  args[8] = Value::FromObject(button_font);
  args[10] = Value::Logical(true);
  button->New(Args(std::span<Value>(args)));
  layout.button = button.get();
  TDialog::ActivateOptions a;
  a.centered = false;
  // The dialog's valid clause; a non-logical answer counts as yes.
  if (valid.IsBlock()) a.valid = [valid] { return EvalValue(valid).AsLogical(true); };
  // The layout is captured by reference, so init must run inside Activate, while this frame is
  // alive.
  a.init = [&layout](TDialog&) {
    SETRSIZES(layout);
    return true;
  };
  dialog->Activate(a);
  // False when the dialog closed any way other than an accepted press.
  return *accepted;
}

namespace {

TControl* ControlOf(const Value& v) {
  // A non-object, or an object that is not a control, gives null.
  return v.IsObject() ? dynamic_cast<TControl*>(v.object().get()) : nullptr;
}

std::vector<TControl*> ControlsOf(const Value& list) {
  std::vector<TControl*> controls;
  if (list.IsArray()) {
    for (const Value& v : list.array()->items) controls.push_back(ControlOf(v));
  }
  return controls;
}

// SETRSIZES(oDlg, aGets, aSays, oBtn, aWidths, nRowHeight, nTop, nLeft, lTitled, lAbove,
// nHeaderHeight): the editor's width is the sum of aWidths; aSays empty or NIL: no headers.
Value SetRSizesFn(Args a) {
  EditLineLayout l;
  l.dialog = a[0].IsObject() ? dynamic_cast<TDialog*>(a[0].object().get()) : nullptr;
  l.fields = ControlsOf(a[1]);
  l.headers = ControlsOf(a[2]);
  l.button = ControlOf(a[3]);
  if (a[4].IsArray()) {
    for (const Value& w : a[4].array()->items) {
      l.widths.push_back(w.IsNumber() ? static_cast<int>(w.num()) : 0);
      // Unlike LEDITLINE's layout, this width is summed from the widths alone, without gaps.
      l.width += l.widths.back();
    }
  }
  // Any non-number argument counts as 0.
  auto number = [](const Value& v) { return v.IsNumber() ? static_cast<int>(v.num()) : 0; };
  l.row_height = number(a[5]);
  l.top = number(a[6]);
  l.left = number(a[7]);
  l.titled = a[8].AsLogical(false);
  l.above = a[9].AsLogical(false);
  l.header_height = number(a[10]);
  SETRSIZES(l);
  return Value();
}

}  // namespace

void RegisterEditLineFunctions(FunctionTable& table) {
  table.Register("SETRSIZES", SetRSizesFn);
  table.Register("LEDITLINE", [](Args a) -> Value {
    // A first argument that is not a TWBrowse answers false without opening anything.
    TWBrowse* b = a[0].IsObject() ? dynamic_cast<TWBrowse*>(a[0].object().get()) : nullptr;
    if (b == nullptr) return Value::Logical(false);
    return Value::Logical(LEDITLINE(*b, a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9]));
  });
}

}  // namespace xb::ui
