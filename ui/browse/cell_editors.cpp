// The editing browse's editors: the memo editor, the cell editor and the row editor.
#include "ui/browse/cell_editors.h"

#include <algorithm>
#include <cstdlib>

#include "framework/data/startup.h"
#include "framework/data/validators.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "ui/browse/get2.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"

namespace xb::ui {
namespace cell_editors {

// The two choices of the logical combo; the result is true only when the trimmed choice equals
// kYes.
constexpr const char* kYes = "Si";
constexpr const char* kNo = "No";
// The look-up picture of the editors.
constexpr const char* kLookupPicture = "Lupa";
// What a click on the look-up picture tells the look-up block: the character "+".
constexpr int kLookupKey = 43;

// Creates a control and calls New with `size` positional arguments, all nil except those listed.
// The indexes are 1-based, so {3, x} sets the third argument.
template <class T>
std::shared_ptr<T> Make(std::size_t size, std::initializer_list<std::pair<int, Value>> set) {
  std::vector<Value> args(size);
  for (const auto& [index, value] : set) args[index - 1] = value;  // 1-based, as documented
  auto control = std::make_shared<T>();
  control->New(Args(std::span<Value>(args)));
  return control;
}

// Wraps a native callback as a block that ignores its arguments and returns nil; it is used as the
// buttons' action argument.
Value Action(std::function<void()> action) {
  return Value::FromBlock(MakeNativeBlock([action = std::move(action)](Args) -> Value {
    action();
    return Value();
  }));
}

// The look-up picture: transparent, borderless, `size` square at (top, left); a click calls the
// look-up block with (43, NIL, control).
std::shared_ptr<TBitmap> LookupPicture(TDialog& dialog, int top, int left, int size,
                                       const Value& lookup,
                                       const std::weak_ptr<TControl>& control) {
  // The click block holds the control weakly, so the picture does not keep it alive; once the
  // control is gone, nil is passed in its place.
  const Value click = Value::FromBlock(MakeNativeBlock([lookup, control](Args) -> Value {
    const auto c = control.lock();
    EvalIf(lookup,
           {Value::Int(kLookupKey), Value(), c != nullptr ? Value::FromObject(c) : Value()});
    return Value();
  }));
  auto picture = Make<TBitmap>(19, {{1, Value::Int(top)},
                                    {2, Value::Int(left)},
                                    {3, Value::Int(size)},
                                    {4, Value::Int(size)},
                                    {5, Value::Text(kLookupPicture)},
                                    {7, Value::Logical(true)},
                                    {8, Value::FromObject(dialog.shared_from_this())},
                                    {9, click},
                                    {17, Value::Logical(true)}});
  picture->lTransparent = true;
  return picture;
}

}  // namespace cell_editors

using cell_editors::Make;

Value SharedValueBlock(const std::shared_ptr<Value>& v) {
  // A get/set block over a shared value: a non-nil first argument stores it, and every call
  // returns the current value. The control and its caller share the same Value, so what the
  // control writes is read after the dialog closes. A nil argument cannot clear the value.
  return Value::FromBlock(MakeNativeBlock([v](Args a) -> Value {
    if (a.size() > 0 && !a[0].IsNil()) *v = a[0];
    return *v;
  }));
}

// A visible popup dialog in pixel units over r, owned by owner, with the given font and colours;
// the cell and row editors both open in it.
std::shared_ptr<TDialog> CellPopup(const gui::Rect& r, TWindow* owner,
                                   std::shared_ptr<kit::TFont> font, int clr_text, int clr_pane) {
  TDialog::Options o;
  o.pixel = true;
  o.top = r.top;
  o.left = r.left;
  o.bottom = r.bottom;
  o.right = r.right;
  o.style = gui::WS_POPUP | gui::WS_VISIBLE;
  o.owner = owner;
  o.font = std::move(font);
  o.clr_text = static_cast<gui::ColorRef>(clr_text);
  o.clr_pane = static_cast<gui::ColorRef>(clr_pane);
  return TDialog::New(o);
}

bool MemoEdit(Value* text, std::string_view title, TWindow* owner) {
  // A null target is refused, and a target that is not text starts as empty text.
  if (text == nullptr) return false;
  constexpr int kWidth = 480, kHeight = 320, kGap = 8, kButtonW = 86, kButtonH = 26;
  const int screen_w = gui::GetSystemMetrics(gui::SM_CXSCREEN);
  const int screen_h = gui::GetSystemMetrics(gui::SM_CYSCREEN);
  // The dialog is centred on the screen and clamped to 0 when the screen is smaller than the
  // dialog.
  const int left = std::max(0, (screen_w - kWidth) / 2),
            top = std::max(0, (screen_h - kHeight) / 2);
  TDialog::Options o;
  o.pixel = true;
  o.top = top;
  o.left = left;
  o.bottom = top + kHeight;
  o.right = left + kWidth;
  o.title = std::string(title);
  o.owner = owner;
  auto dialog = TDialog::New(o);
  // Edits go to a copy, and *text changes only when the dialog is accepted.
  auto edited = std::make_shared<Value>(text->IsText() ? *text : Value::Text(""));
  const Value self = Value::FromObject(dialog);
  auto field = Make<TMultiGet>(20, {{1, Value::Int(kGap)},
                                    {2, Value::Int(kGap)},
                                    {3, SharedValueBlock(edited)},
                                    {4, self},
                                    {5, Value::Int(kWidth - 2 * kGap)},
                                    {6, Value::Int(kHeight - 3 * kGap - kButtonH)},
                                    {12, Value::Logical(true)}});
  // accepted is captured by reference and takes End's result, so it stays false when the dialog
  // does not close through Ok.
  bool accepted = false;
  TDialog* d = dialog.get();
  auto ok = Make<TButton>(17, {{1, Value::Int(0)},
                               {2, Value::Int(0)},
                               {3, Value::Text("&Aceptar")},
                               {4, self},
                               {5, cell_editors::Action([d, &accepted] { accepted = d->End(1); })},
                               {6, Value::Int(kButtonW)},
                               {7, Value::Int(kButtonH)},
                               {11, Value::Logical(true)}});
  auto cancel = Make<TButton>(17, {{1, Value::Int(0)},
                                   {2, Value::Int(0)},
                                   {3, Value::Text("&Cancelar")},
                                   {4, self},
                                   {5, cell_editors::Action([d] { d->End(2); })},
                                   {6, Value::Int(kButtonW)},
                                   {7, Value::Int(kButtonH)},
                                   {11, Value::Logical(true)},
                                   {17, Value::Logical(true)}});
  TDialog::ActivateOptions a;
  a.centered = false;
  a.init = [&](TDialog& dlg) {
    // The field fills the client area above the buttons, which sit at its bottom right.
    const gui::Rect client = gui::GetClientRect(dlg.hWnd);
    const int cw = client.Width(), ch = client.Height(), y = ch - kGap - kButtonH;
    field->Move(kGap, kGap, cw - 2 * kGap, y - 2 * kGap);
    // Ok sits left of Cancel with one gap between them: for a client width of 480, Ok is at x 292
    // and Cancel at 386.
    ok->Move(y, cw - 2 * (kGap + kButtonW), kButtonW, kButtonH);
    cancel->Move(y, cw - kGap - kButtonW, kButtonW, kButtonH);
    field->SetFocus();
    return false;
  };
  dialog->Activate(a);
  if (!accepted) return false;
  *text = *edited;
  return true;
}

// Builds a new font from `like`, or from the stock GUI font when none is given, keeping its face
// and boldness. The height is at least 14, so a 12-pixel font becomes 14, and the weight is 500
// when the font is not bold.
std::shared_ptr<kit::TFont> CellEditorFont(const std::shared_ptr<kit::TFont>& like) {
  const std::shared_ptr<kit::TFont> base =
      like != nullptr ? like : kit::TFont::FromFont(gui::GetStockFont(gui::kDefaultGuiFont));
  gui::LogFont lf;
  lf.face = base->cFaceName();
  lf.height = std::max(14, base->TextHeight());  // a cell height in pixels
  lf.weight = base->lBold() ? gui::kFwBold : 500;
  return kit::TFont::FromFont(gui::CreateFont(lf));
}

bool RunCellEditor(const CellEditor& e, Value* value) {
  if (value == nullptr) return false;
  // The editor takes the whole cell rectangle.
  const int w = e.cell.Width(), h = e.cell.Height();
  auto dialog = CellPopup(e.cell, e.owner, e.font, e.clr_text, e.clr_pane);
  const Value owner = Value::FromObject(dialog);
  TDialog* d = dialog.get();
  std::shared_ptr<TControl> editor;
  std::shared_ptr<TGet2> get;
  auto edited = std::make_shared<Value>(*value);
  // Logicals with logic_drop get a combo of the two choices; every other value gets a get field.
  const bool combo = value->IsLogical() && e.logic_drop;
  std::shared_ptr<TBitmap> lookup_picture;
  // The combo edits text, so true shows kYes and false shows kNo; the text is turned back into a
  // logical on accept.
  if (combo) {
    *edited = Value::Text(value->logical() ? cell_editors::kYes : cell_editors::kNo);
    editor = Make<TComboBox>(
        23,
        {{1, Value::Int(0)},
         {2, Value::Int(0)},
         {3, SharedValueBlock(edited)},
         {4, Value::NewArray({Value::Text(cell_editors::kYes), Value::Text(cell_editors::kNo)})},
         {5, Value::Int(w)},
         {6, Value::Int(64)},
         {7, owner},
         {10, e.valid},
         {11, Value::Int(e.clr_text)},
         {12, Value::Int(e.clr_pane)},
         {13, Value::Logical(true)},
         {14, e.font ? Value::FromObject(e.font) : Value()},
         {15, e.message}});
  } else {
    const bool with_lookup = e.lookup.IsBlock();
    get = std::make_shared<TGet2>();
    // The arguments here are set by 0-based index, unlike in Make.
    std::vector<Value> args(20);
    args[0] = Value::Int(0);
    // With a look-up block, the get starts h pixels to the right, leaving a square at the left for
    // the picture: a cell 100 by 20 gives a picture of 18 and a field 80 wide at x 20. The max
    // keeps the field at least 1 wide in cells narrower than they are tall.
    args[1] = Value::Int(with_lookup ? h : 0);
    args[2] = SharedValueBlock(edited);
    args[3] = owner;
    args[4] = Value::Int(std::max(1, with_lookup ? w - h : w));
    args[5] = Value::Int(h);
    args[6] = e.picture;
    args[7] = e.valid;
    args[8] = Value::Int(e.clr_text);
    args[9] = Value::Int(e.clr_pane);
    if (e.font) args[10] = Value::FromObject(e.font);
    args[13] = Value::Logical(true);
    args[14] = e.message;
    // The look-up block is also passed to the get as its twentieth argument.
    args[19] = e.lookup;
    get->New(Args(std::span<Value>(args)));
    editor = get;
    if (with_lookup) {
      lookup_picture = cell_editors::LookupPicture(*dialog, 0, 0, std::max(1, h - 2), e.lookup,
                                                   std::weak_ptr<TControl>(get));
    }
  }
  // post_get receives the editor after it is built and before the dialog shows.
  EvalIf(e.post_get, {Value::FromObject(editor)});
  // The hidden default button: Enter (and Up, Down, Tab in the get) accepts.
  TControl* chosen = editor.get();
  auto accept = Make<TButton>(17, {{1, Value::Int(0)},
                                   {2, Value::Int(0)},
                                   {3, Value::Text("")},
                                   {4, owner},
                                   {5, cell_editors::Action([d, chosen] {
                                      // The typed text becomes the value (a text that is no
                                      // value is refused), then the valid block is asked.
                                      if (!chosen->lValid()) {
                                        chosen->SetFocus();
                                        return;
                                      }
                                      d->End(1);
                                    })},
                                   {6, Value::Int(1)},
                                   {7, Value::Int(1)},
                                   {10, Value::Logical(true)},
                                   {11, Value::Logical(true)}});
  TDialog::ActivateOptions a;
  a.centered = false;
  const gui::Rect r = e.cell;
  a.init = [&](TDialog& dlg) {
    // The popup is placed one pixel inside the cell's top left corner, with the cell's size.
    gui::MoveWindow(dlg.hWnd, r.left + 1, r.top + 1, w, h, true);
    accept->Hide();
    editor->SetFocus();
    return false;
  };
  dialog->Activate(a);
  // Any result but 1 leaves *value unchanged and returns false.
  if (dialog->nResult != 1) return false;
  if (combo) {
    *value = Value::Logical(edited->IsText() && TrimBlanks(edited->text()) == cell_editors::kYes);
  } else {
    *value = *edited;
  }
  return true;
}

bool RunRowEditor(const RowEditor& e) {
  const int h = e.first_cell.Height();
  const int count = static_cast<int>(e.widths.size());
  int total = 0;
  std::vector<int> lefts;
  // lefts holds each column's offset from the first cell: widths 40 and 60 give lefts 0 and 40,
  // and a total of 100.
  for (int w : e.widths) {
    lefts.push_back(total);
    total += w;
  }
  // The framework's default font is used here, not the browse's.
  const auto font =
      kit::TFont::New(framework::CFONTNAME(), framework::NFONTVSIZE(), framework::NFONTHSIZE());
  gui::Rect over = e.first_cell;
  over.right = over.left + total;
  // The popup spans all the columns; init widens it by h for the accept button.
  auto dialog = CellPopup(over, e.owner, font, 0, 16777215);
  const Value owner = Value::FromObject(dialog);
  const Value controls = Value::NewArray(std::vector<Value>(static_cast<std::size_t>(count)));
  // The make block fills the controls array, one slot per column; slots left nil, or holding no
  // control, are skipped.
  EvalIf(e.make, {owner, controls, Value::FromObject(font)});
  std::vector<std::shared_ptr<TControl>> made(static_cast<std::size_t>(count));
  std::vector<std::shared_ptr<TBitmap>> pictures(static_cast<std::size_t>(count));
  // A when block that is always false disables the controls of columns that may not be edited.
  const Value never = Value::FromBlock(MakeNativeBlock([](Args) { return Value::Logical(false); }));
  for (int i = 0; i < count; ++i) {
    const Value& c = controls.array()->items[static_cast<std::size_t>(i)];
    auto control = c.IsObject() ? std::dynamic_pointer_cast<TControl>(c.object()) : nullptr;
    if (control == nullptr) continue;
    made[static_cast<std::size_t>(i)] = control;
    const bool editable =
        i < static_cast<int>(e.editable.size()) && e.editable[static_cast<std::size_t>(i)];
    if (!editable) control->bWhen = never;
    // Only controls with a bChange block get a look-up picture, and that block is what the
    // picture's click calls.
    if (!control->bChange.IsBlock()) continue;
    // The look-up picture takes the control's place while it has the focus.
    const int x = lefts[static_cast<std::size_t>(i)] + 1,
              width = e.widths[static_cast<std::size_t>(i)] - 2;
    auto picture = cell_editors::LookupPicture(*dialog, 0, x, std::max(1, h - 2), control->bChange,
                                               std::weak_ptr<TControl>(control));
    pictures[static_cast<std::size_t>(i)] = picture;
    std::weak_ptr<TBitmap> weak_picture = picture;
    std::weak_ptr<TControl> weak_control = control;
    // The control's own focus blocks are kept and are still called, with the same arguments, after
    // the picture is shown or hidden.
    const Value got = control->bGotFocus, lost = control->bLostFocus;
    control->bGotFocus = Value::FromBlock(MakeNativeBlock([=](Args a) -> Value {
      if (auto p = weak_picture.lock()) {
        // On focus, the picture takes the left h pixels of the column and the control moves right
        // by h: for a column 60 wide with h 20, the picture is 18 square and the control is 38
        // wide at x + 20.
        p->Move(0, x, std::max(1, h - 2), std::max(1, h - 2));
        p->Show();
      }
      if (auto self = weak_control.lock()) self->Move(0, x + h, std::max(1, width - h), h);
      return EvalIf(got, std::vector<Value>(a.all().begin(), a.all().end()));
    }));
    control->bLostFocus = Value::FromBlock(MakeNativeBlock([=](Args a) -> Value {
      if (auto p = weak_picture.lock()) p->Hide();
      // On losing the focus, the control gets its whole column back.
      if (auto self = weak_control.lock()) self->Move(0, x, std::max(1, width), h);
      return EvalIf(lost, std::vector<Value>(a.all().begin(), a.all().end()));
    }));
  }
  bool accepted = false;
  TDialog* d = dialog.get();
  // The accept button sits right of the last column as an h-by-h square.
  auto button = Make<TButton>(17, {{1, Value::Int(0)},
                                   {2, Value::Int(total)},
                                   {3, Value::Text("&A")},
                                   {4, owner},
                                   {5, cell_editors::Action([d, controls, &accepted] {
                                      // Every control's valid block in order (the check
                                      // ends nothing: the dialog's valid block may still
                                      // keep the dialog open).
                                      accepted =
                                          framework::LCHKVALID(controls, Value()) && d->End(1);
                                    })},
                                   {6, Value::Int(h)},
                                   {7, Value::Int(h)},
                                   {9, Value::FromObject(font)},
                                   {11, Value::Logical(true)}});
  TDialog::ActivateOptions a;
  a.centered = false;
  // The dialog's valid block, when given, can keep the dialog open; a result that is not logical
  // counts as true.
  if (e.valid.IsBlock()) {
    const Value valid = e.valid;
    a.valid = [valid] { return EvalValue(valid).AsLogical(true); };
  }
  const gui::Rect r = e.first_cell;
  a.init = [&](TDialog& dlg) {
    gui::MoveWindow(dlg.hWnd, r.left + 1, r.top + 1, total + h, h, true);
    for (int i = 0; i < count; ++i) {
      const int x = lefts[static_cast<std::size_t>(i)] + 1;
      const int width = std::max(1, e.widths[static_cast<std::size_t>(i)] - 2);
      if (auto& p = pictures[static_cast<std::size_t>(i)]) {
        p->Move(0, x, std::max(1, h - 2), std::max(1, h - 2));
        // The pictures start hidden, and the focus blocks show them.
        p->Hide();
      }
      if (auto& c = made[static_cast<std::size_t>(i)]) c->Move(0, x, width, h);
    }
    button->Move(0, total, h, h);
    dlg.AEvalWhen();  // the controls of columns that may not be edited show disabled
    return true;
  };
  dialog->Activate(a);
  // accepted is true only when every control's valid check passed and the dialog closed with
  // End(1); closing any other way returns false.
  return accepted;
}

}  // namespace xb::ui
