/*
 * Implements the list box and combo box controls for the script runtime. Each control keeps its
 * item texts in aItems and the chosen 1-based item in nAt, and copies every change into the window
 * when one exists (hWnd nonzero). The choice moves to and from a variable through its get/set
 * block via VarGet, VarPut and StoreItem. New or ReDefine fills the fields from script arguments;
 * Default then fills the window and picks the item from the variable, while Change, LostFocus and
 * the double-click handler carry user actions back into the variable and the script blocks. A
 * combo with pictures loads each picture key once into a slot of its own buffer and draws its
 * items from those slots.
 */
#include "ui/kit/listbox.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/gui/bmp.h"
#include "platform/gui/controls.h"
#include "platform/gui/controls_tooltip.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/kit/get.h"

namespace xb::ui {
namespace {

// Turns a script array into item texts: anything but an array gives no items, and array elements
// that are not text go through CVALTOCHAR, so every element yields exactly one item.
std::vector<std::string> TextItems(const Value& v) {
  std::vector<std::string> items;
  if (!v.IsArray()) return items;
  for (const Value& item : v.array()->items) items.push_back(item.IsText() ? item.text() : CVALTOCHAR(item));
  return items;
}

// The pointer points into `s`, so it is only usable while `s` lives unchanged; callers pass
// strings held in aItems or in locals around the SendMessage call.
gui::LParam TextParam(const std::string& s) { return reinterpret_cast<gui::LParam>(s.c_str()); }

// Hands the control to its owner window when it has one. shared_from_this requires the control to
// be owned by a shared_ptr, as the constructor functions at the end of this file make it.
template <class T>
void DefineOn(T& control) {
  if (control.oWnd != nullptr) {
    control.oWnd->DefControl(std::static_pointer_cast<TControl>(control.shared_from_this()));
  }
}

}  // namespace

// -- TListControl

void TListControl::VarPut(const Value& value) {
  // Without a block the value is dropped; a combo always gets a block, even if it does nothing.
  if (bSetGet.IsBlock()) EvalValue(bSetGet, {value});
}

// Both sides are trimmed and upper-cased, so "  apple " finds the item "Apple"; the first match
// wins when items repeat.
int TListControl::ItemOf(std::string_view text) const {
  const std::string wanted = ToUpper(TrimBlanks(text));
  for (size_t i = 0; i < aItems.size(); ++i) {
    if (ToUpper(TrimBlanks(aItems[i])) == wanted) return static_cast<int>(i) + 1;
  }
  return 0;
}

// nAt is set even for an out-of-range n. A numeric variable then receives n as it is (0 when
// nothing is chosen), while a text variable is left untouched unless n names an existing item.
void TListControl::StoreItem(int n) {
  nAt = n;
  const Value old = VarGet();
  if (old.IsNumber()) {
    VarPut(Value::Int(n));
  } else if (n >= 1 && n <= Len()) {
    VarPut(Value::Text(aItems[n - 1]));
  }
}

// -- TListBox

void TListBox::New(Args args) {
  // Argument positions follow the New parameter list in the header (0: nRow, 7: oWnd, 21: lSort).
  oWnd = OwnerArg(args[7]);
  bSetGet = args[2];
  aItems = TextItems(args[3]);
  bChange = args[6];
  bValid = args[8];
  lDesign = args[12].AsLogical(false);
  bLDblClick = args[13];
  oFont = FontArg(args[14]);
  // No font argument means the owner's font is used.
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  cMsg = TextArg(args[15]);
  lUpdate = args[16].AsLogical(false);
  bWhen = args[17];
  const bool sort = args[21].AsLogical(false);
  // Width and height default to 40 when not given.
  PlaceAt(NumArg(args[0], 0), NumArg(args[1], 0), NumArg(args[4], 40), NumArg(args[5], 40),
          args[11].AsLogical(false));
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::WS_BORDER | gui::WS_VSCROLL |
           gui::LBS_NOTIFY | gui::LBS_NOINTEGRALHEIGHT | (sort ? gui::LBS_SORT : 0);
  // aItems is sorted together with the LBS_SORT style, so that its 1-based positions follow a
  // sorted list rather than the given order.
  if (sort) std::sort(aItems.begin(), aItems.end());
  ColorsFrom(args[9], args[10]);
  // Registration comes last, after every field it may read has been set.
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

void TListBox::ReDefine(Args args) {
  // Positions follow the ReDefine parameter list in the header.
  nId = NumArg(args[0], 0);
  bSetGet = args[1];
  aItems = TextItems(args[2]);
  bChange = args[3];
  oWnd = OwnerArg(args[4]);
  nHelpId = NumArg(args[5], 0);
  bValid = args[7];
  bLDblClick = args[10];
  cMsg = TextArg(args[11]);
  lUpdate = args[12].AsLogical(false);
  bWhen = args[13];
  ColorsFrom(args[8], args[9]);
  // The control exists in a dialog resource, so it is handed to its owner instead of being
  // registered for creation.
  DefineOn(*this);
}

void TListBox::Default() {
  // Before the window exists there is nothing to fill; this runs again once it is bound.
  if (hWnd == 0) return;
  gui::SendMessage(hWnd, gui::LB_RESETCONTENT);
  // The window is emptied and refilled from aItems, so window positions and aItems positions
  // agree.
  for (const std::string& item : aItems) gui::SendMessage(hWnd, gui::LB_ADDSTRING, 0, TextParam(item));
  const Value v = VarGet();
  // A numeric variable gives the position directly, a text one is matched with ItemOf, and any
  // other value selects nothing; for example, a numeric 5 with three items gives 0.
  nAt = v.IsNumber() ? static_cast<int>(v.num()) : v.IsText() ? ItemOf(v.text()) : 0;
  if (nAt < 0 || nAt > Len()) nAt = 0;
  // With nAt 0 this sends -1, which clears the list box selection.
  gui::SendMessage(hWnd, gui::LB_SETCURSEL, static_cast<gui::WParam>(nAt - 1));
}

gui::LResult TListBox::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  return TListControl::HandleEvent(msg, w, l);
}

void TListBox::Change() {
  // LB_GETCURSEL gives -1 when nothing is selected, so StoreItem then receives 0.
  const int sel = static_cast<int>(gui::SendMessage(hWnd, gui::LB_GETCURSEL));
  StoreItem(sel + 1);
  // The change block runs after the variable holds the new choice and receives the control itself.
  EvalIf(bChange, {Value::FromObject(shared_from_this())});
}

bool TListBox::LDblClick(int row, int col, gui::WParam keys) {
  // The list selects the item under the mouse first.
  CallDefault(gui::WM_LBUTTONDBLCLK, keys, gui::MakeLParam(col, row));
  // The block receives the row, the column, the key flags and the control; returning true reports
  // the double click as handled.
  EvalIf(bLDblClick, {Value::Int(row), Value::Int(col), Value::Int(keys), Value::FromObject(shared_from_this())});
  return true;
}

void TListBox::Add(std::string_view item, int pos) {
  // A position of 0, a negative one or one past the end appends; any other position inserts before
  // that item.
  if (pos <= 0 || pos > Len()) {
    aItems.emplace_back(item);
    if (hWnd != 0) gui::SendMessage(hWnd, gui::LB_ADDSTRING, 0, TextParam(aItems.back()));
    return;
  }
  Insert(item, pos);
}

void TListBox::Insert(std::string_view item, int pos) {
  // The position is clamped to 1..Len()+1, so 0 inserts first and a large number appends.
  pos = std::clamp(pos, 1, Len() + 1);
  aItems.insert(aItems.begin() + (pos - 1), std::string(item));
  if (hWnd != 0) {
    gui::SendMessage(hWnd, gui::LB_INSERTSTRING, static_cast<gui::WParam>(pos - 1),
                     TextParam(aItems[pos - 1]));
  }
  // Keeps nAt on the same item: with nAt 3, inserting at 2 moves it to 4.
  if (nAt >= pos) ++nAt;
}

void TListBox::Modify(std::string_view item, int pos) {
  // Positions outside 1..Len() change nothing.
  if (pos < 1 || pos > Len()) return;
  aItems[pos - 1] = std::string(item);
  if (hWnd != 0) {
    // The list box has no replace message, so the string is deleted and inserted again at the same
    // index; the selection is then restored, because removing the selected string removes it.
    gui::SendMessage(hWnd, gui::LB_DELETESTRING, static_cast<gui::WParam>(pos - 1));
    gui::SendMessage(hWnd, gui::LB_INSERTSTRING, static_cast<gui::WParam>(pos - 1),
                     TextParam(aItems[pos - 1]));
    if (nAt == pos) gui::SendMessage(hWnd, gui::LB_SETCURSEL, static_cast<gui::WParam>(pos - 1));
  }
}

void TListBox::Del(int pos) {
  // Positions outside 1..Len() change nothing.
  if (pos < 1 || pos > Len()) return;
  aItems.erase(aItems.begin() + (pos - 1));
  if (hWnd != 0) gui::SendMessage(hWnd, gui::LB_DELETESTRING, static_cast<gui::WParam>(pos - 1));
  // Deleting the chosen item leaves nothing chosen, and deleting one above it shifts nAt up: nAt 4
  // with Del(2) becomes 3.
  if (nAt == pos) nAt = 0;
  else if (nAt > pos) --nAt;
}

void TListBox::Select(int n) {
  // The number is clamped to 0..Len(); 0 sends -1 and clears the selection, and only a real item
  // is stored in the variable.
  nAt = std::clamp(n, 0, Len());
  if (hWnd != 0) gui::SendMessage(hWnd, gui::LB_SETCURSEL, static_cast<gui::WParam>(nAt - 1));
  if (nAt > 0) StoreItem(nAt);
}

// The variable keeps its value; only the items and the choice are cleared.
void TListBox::Reset() {
  aItems.clear();
  nAt = 0;
  if (hWnd != 0) gui::SendMessage(hWnd, gui::LB_RESETCONTENT);
}

void TListBox::SetItems(std::vector<std::string> items) {
  aItems = std::move(items);
  // Default refills the window and picks the choice again from the variable among the new items.
  Default();
}

std::string TListBox::GetSelText() const {
  // Text of the chosen item, or an empty string when nAt names no item.
  return nAt >= 1 && nAt <= Len() ? aItems[nAt - 1] : std::string();
}

const ClassInfo& TListBox::Class() const {
  // Built once on first use and shared by all list boxes; it inherits the control class's members.
  static const ClassInfo info =
      ClassInfo("TLISTBOX", &TControl::ControlClass())
          .Bind<&TListBox::nAt>("nAt")
          .Bind<&TListBox::bSetGet>("bSetGet")
          .Data("aItems",
                [](Object& self) {
                  // Scripts receive a new array of copies; changing it does not change the items.
                  std::vector<Value> items;
                  for (const auto& s : static_cast<TListBox&>(self).aItems) items.push_back(Value::Text(s));
                  return Value::NewArray(std::move(items));
                })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TListBox&>(self).New(args);
                    // New and ReDefine return the object itself, so scripts can chain them after
                    // the constructor.
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TListBox&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("Add",
                  [](Object& self, Args args) -> Value {
                    static_cast<TListBox&>(self).Add(TextArg(args[0]), NumArg(args[1], 0));
                    return {};
                  })
          .Method("Insert",
                  [](Object& self, Args args) -> Value {
                    // The script's Insert defaults to position 1, the top of the list.
                    static_cast<TListBox&>(self).Insert(TextArg(args[0]), NumArg(args[1], 1));
                    return {};
                  })
          .Method("Modify",
                  [](Object& self, Args args) -> Value {
                    static_cast<TListBox&>(self).Modify(TextArg(args[0]), NumArg(args[1], 0));
                    return {};
                  })
          .Method("Del",
                  [](Object& self, Args args) -> Value {
                    auto& list = static_cast<TListBox&>(self);
                    // Without a position, Del removes the chosen item; with nothing chosen (nAt 0)
                    // nothing is removed.
                    list.Del(NumArg(args[0], list.nAt));
                    return {};
                  })
          .Method("Select",
                  [](Object& self, Args args) -> Value {
                    static_cast<TListBox&>(self).Select(NumArg(args[0], 0));
                    return {};
                  })
          .Method("Reset",
                  [](Object& self, Args) -> Value {
                    static_cast<TListBox&>(self).Reset();
                    return {};
                  })
          .Method("SetItems",
                  [](Object& self, Args args) -> Value {
                    static_cast<TListBox&>(self).SetItems(TextItems(args[0]));
                    return {};
                  })
          .Method("GetSelText",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TListBox&>(self).GetSelText());
                  })
          .Method("GetPos", [](Object& self, Args) -> Value { return Value::Int(static_cast<TListBox&>(self).nAt); })
          .Method("Len", [](Object& self, Args) -> Value { return Value::Int(static_cast<TListBox&>(self).Len()); });
  return info;
}

// -- TComboBox

void TComboBox::New(Args args) {
  oWnd = OwnerArg(args[6]);
  // A combo without a value block gets one that returns nil and ignores values, so VarGet and
  // VarPut always have a block to run.
  bSetGet = args[2].IsBlock() ? args[2] : Value::FromBlock(MakeNativeBlock([](Args) { return Value(); }));
  aItems = TextItems(args[3]);
  nHelpId = NumArg(args[7], 0);
  bChange = args[8];
  bValid = args[9];
  oFont = FontArg(args[13]);
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  cMsg = TextArg(args[14]);
  lUpdate = args[15].AsLogical(false);
  bWhen = args[16];
  lDesign = args[17].AsLogical(false);
  bDrawItem = args[19];
  // The combo style defaults to 3; Default reads its low two bits, and 2 makes an edit part.
  nComboStyle = NumArg(args[20], 3);
  cEditPicture = TextArg(args[21]);
  bEditValue = args[22];
  PlaceAt(NumArg(args[0], 0), NumArg(args[1], 0), NumArg(args[4], 40), NumArg(args[5], 60),
          args[12].AsLogical(false));
  // Only a non-empty picture array makes the combo owner-drawn.
  const bool pictures = args[18].IsArray() && !args[18].array()->items.empty();
  nStyle = static_cast<uint32_t>(nComboStyle) | gui::WS_TABSTOP | 4096 | gui::WS_CHILD |
           gui::WS_VISIBLE | gui::WS_BORDER | gui::WS_VSCROLL |
           (lDesign ? gui::WS_CLIPSIBLINGS : 0) | (pictures ? gui::CBS_OWNERDRAWFIXED : 0);
  // A numeric text colour is used with the background argument, or the window colour when that is
  // missing; otherwise both come from the system colours.
  if (args[10].IsNumber()) {
    SetColor(static_cast<gui::ColorRef>(args[10].num()),
             static_cast<gui::ColorRef>(args[11].AsNumber(gui::GetSysColor(gui::kColorWindow))));
  } else {
    SetColor(gui::GetSysColor(gui::kColorWindowText), gui::GetSysColor(gui::kColorWindow));
  }
  // Runs after aItems is set, because SetBitmaps sizes the per-item slots from the item count.
  if (pictures) SetBitmaps(args[18].array()->items);
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

void TComboBox::ReDefine(Args args) {
  nId = NumArg(args[0], 0);
  // Same no-op fallback as in New.
  bSetGet = args[1].IsBlock() ? args[1] : Value::FromBlock(MakeNativeBlock([](Args) { return Value(); }));
  aItems = TextItems(args[2]);
  oWnd = OwnerArg(args[3]);
  nHelpId = NumArg(args[4], 0);
  bValid = args[5];
  bChange = args[6];
  cMsg = TextArg(args[9]);
  lUpdate = args[10].AsLogical(false);
  bWhen = args[11];
  bDrawItem = args[13];
  nComboStyle = NumArg(args[14], 3);
  cEditPicture = TextArg(args[15]);
  bEditValue = args[16];
  if (args[7].IsNumber()) {
    SetColor(static_cast<gui::ColorRef>(args[7].num()),
             static_cast<gui::ColorRef>(args[8].AsNumber(gui::GetSysColor(gui::kColorWindow))));
  } else {
    SetColor(gui::GetSysColor(gui::kColorWindowText), gui::GetSysColor(gui::kColorWindow));
  }
  // Pictures load here after the items, for the same reason as in New.
  if (args[12].IsArray() && !args[12].array()->items.empty()) SetBitmaps(args[12].array()->items);
  DefineOn(*this);
}

void TComboBox::Initiate(gui::Hwnd dlg) {
  TListControl::Initiate(dlg);  // binds, then Default
  // Refresh shows the variable's value again after Default has picked the choice.
  Refresh();
}

void TComboBox::FillList() {
  if (hWnd == 0) return;
  gui::SendMessage(hWnd, gui::CB_RESETCONTENT);
  for (const std::string& item : aItems) gui::SendMessage(hWnd, gui::CB_ADDSTRING, 0, TextParam(item));
  // Index 0 sets the height of the list items, so each item is as tall as the tallest picture.
  if (lOwnerDraw && nBmpHeight > 0) {
    gui::SendMessage(hWnd, gui::CB_SETITEMHEIGHT, 0, nBmpHeight);
  }
}

void TComboBox::Default() {
  // The window is refilled first, so the selection set below refers to the current items.
  FillList();
  Value v = VarGet();
  // A nil or blank variable takes the first item's text, or an empty text when there are no items,
  // and the variable is written back.
  if ((v.IsText() && TrimBlanks(v.text()).empty()) || v.IsNil()) {
    v = Value::Text(aItems.empty() ? std::string() : aItems.front());
    VarPut(v);
  }
  // A number below 1 counts as 1, and a text is matched with ItemOf; with items {"a","b"} and a
  // numeric 0 this gives 1, while a numeric 5 fails the check below and gives 0.
  nAt = v.IsNumber() ? std::max(1, static_cast<int>(v.num())) : ItemOf(v.IsText() ? v.text() : "");
  if (nAt > Len()) nAt = 0;
  if (hWnd != 0) gui::SendMessage(hWnd, gui::CB_SETCURSEL, static_cast<gui::WParam>(nAt - 1));
  // Only a drop-down edit gets an edit part, made after the list is filled and the selection is
  // set.
  if ((nComboStyle & 3) == 2) MakeEditPart();
}

void TComboBox::MakeEditPart() {
  // An existing edit part or a missing window stops here, so repeated Default calls make at most
  // one edit part.
  if (oGet != nullptr || hWnd == 0) return;
  gui::ComboBoxInfo info;
  // The edit window comes from GetComboBoxInfo; without one the combo has no edit part.
  if (!gui::GetComboBoxInfo(hWnd, &info) || info.hwndItem == 0) return;
  oGet = std::make_shared<TGet>();
  // The edit part edits the edit-part block when one is given, otherwise the combo's own variable,
  // with the edit picture.
  oGet->oGet = std::make_shared<GetBuffer>(bEditValue.IsBlock() ? bEditValue : bSetGet, cEditPicture);
  oGet->nId = gui::GetDlgCtrlID(info.hwndItem);
  oGet->oWnd = oWnd;
  oGet->oFont = oFont;
  // Losing the focus: the typed text chooses the matching item, then the combo's valid block.
  std::weak_ptr<Object> weak = weak_from_this();
  // The block holds only a weak reference, because the combo owns oGet and oGet owns this block; a
  // strong capture would keep both alive forever.
  oGet->bLostFocus = Value::FromBlock(MakeNativeBlock([weak](Args) -> Value {
    auto self = std::static_pointer_cast<TComboBox>(weak.lock());
    if (self == nullptr || self->oGet == nullptr) return {};
    const std::string typed(TrimBlanks(self->oGet->oGet->buffer()));
    // FindString matches the typed text as a prefix of an item. A match moves nAt and the window
    // selection but does not write the variable.
    const int found = typed.empty() ? 0 : self->FindString(typed);
    if (found > 0) {
      self->nAt = found;
      gui::SendMessage(self->hWnd, gui::CB_SETCURSEL, static_cast<gui::WParam>(found - 1));
    }
    return {};
  }));
  oGet->bValid = bValid;
  // The combo's window is passed as the parent, since the edit window is a child of the combo.
  oGet->Initiate(hWnd);
  DefControl(oGet);
}

void TComboBox::DefControl(const std::shared_ptr<TControl>& control) {
  // Only works when aControls is an array; a null control is ignored.
  if (control == nullptr || !aControls.IsArray()) return;
  auto& items = aControls.array()->items;
  for (const Value& v : items) {
    // Each control is added at most once, matched by identity.
    if (v.IsObject() && v.object().get() == control.get()) return;
  }
  items.push_back(Value::FromObject(control));
}

bool TComboBox::lValid() {
  // Without an edit part the usual control validation applies.
  if (oGet == nullptr) return TControl::lValid();
  if (!bValid.IsBlock()) return true;
  // Without a valid block the edit part is valid. Otherwise the block receives the edit part, and
  // AsLogical is given true as its fallback.
  return EvalIf(bValid, {Value::FromObject(oGet)}).AsLogical(true);
}

void TComboBox::Refresh() {
  // Set both selects the matching item and writes it back to the variable.
  Set(VarGet());
  TControl::Refresh();
}

void TComboBox::Set(const Value& value) {
  if (value.IsNumber()) {
    // A number below 1 selects item 1.
    Select(std::max(1, static_cast<int>(value.num())));
    return;
  }
  const std::string text = value.IsText() ? value.text() : std::string();
  const int n = ItemOf(text);
  if (n > 0) {
    Select(n);
    return;
  }
  // An unmatched text stays in the variable, nothing is selected, and the text is shown in the
  // combo's edit area.
  VarPut(Value::Text(text));
  nAt = 0;
  if (hWnd != 0) {
    gui::SendMessage(hWnd, gui::CB_SETCURSEL, static_cast<gui::WParam>(-1));
    gui::SetWindowText(hWnd, text);
  }
}

void TComboBox::Change() {
  // Without a window, the current choice is taken as the selection, so the check below returns
  // early unless the variable is empty.
  const int sel = hWnd != 0 ? static_cast<int>(gui::SendMessage(hWnd, gui::CB_GETCURSEL)) + 1 : nAt;
  const Value v = VarGet();
  const bool empty = v.IsNil() || (v.IsText() && TrimBlanks(v.text()).empty());
  // Skips a change that keeps the same item while the variable holds something. After Reset on a
  // numeric variable (sel 0, nAt 0, value 0) nothing runs, but on a text variable the empty text
  // lets the change block run.
  if (sel == nAt && !empty) return;
  // The window text is read before StoreItem and passed to the change block as its second
  // argument.
  const std::string previous = hWnd != 0 ? gui::GetWindowText(hWnd) : std::string();
  StoreItem(sel);
  // The edit part shows the newly stored value.
  if (oGet != nullptr) oGet->Refresh();
  EvalIf(bChange, {Value::FromObject(shared_from_this()), Value::Text(previous)});
}

void TComboBox::CloseUp() { EvalIf(bCloseUp, {Value::FromObject(shared_from_this())}); }

void TComboBox::LostFocus(gui::Hwnd next) {
  // A selected item is stored by number or text. With nothing selected, a combo without an edit
  // part stores the typed window text instead, because no TGet does it.
  const int sel = hWnd != 0 ? static_cast<int>(gui::SendMessage(hWnd, gui::CB_GETCURSEL)) + 1 : 0;
  if (sel > 0) {
    StoreItem(sel);
  } else if (hWnd != 0 && oGet == nullptr) {
    VarPut(Value::Text(gui::GetWindowText(hWnd)));
  }
  TListControl::LostFocus(next);
}

std::string TComboBox::GetText() const {
  // Falls back to the window text for typed text, and to an empty string without a window.
  if (nAt >= 1 && nAt <= Len()) return aItems[nAt - 1];
  return hWnd != 0 ? gui::GetWindowText(hWnd) : std::string();
}

void TComboBox::Add(std::string_view item, int pos) {
  // A position of 0, a negative one or one past the end appends; any other position inserts.
  if (pos <= 0 || pos > Len()) {
    aItems.emplace_back(item);
    if (hWnd != 0) gui::SendMessage(hWnd, gui::CB_ADDSTRING, 0, TextParam(aItems.back()));
    return;
  }
  Insert(item, pos);
}

void TComboBox::Insert(std::string_view item, int pos) {
  // Clamped to 1..Len()+1; nAt shifts when the insertion is at or above it.
  pos = std::clamp(pos, 1, Len() + 1);
  aItems.insert(aItems.begin() + (pos - 1), std::string(item));
  if (hWnd != 0) {
    gui::SendMessage(hWnd, gui::CB_INSERTSTRING, static_cast<gui::WParam>(pos - 1),
                     TextParam(aItems[pos - 1]));
  }
  if (nAt >= pos) ++nAt;
}

void TComboBox::Modify(std::string_view item, int pos) {
  if (pos < 1 || pos > Len()) return;
  aItems[pos - 1] = std::string(item);
  if (hWnd != 0) {
    // Deleted and inserted again at the same index to replace the text, then reselected when it is
    // the chosen item.
    gui::SendMessage(hWnd, gui::CB_DELETESTRING, static_cast<gui::WParam>(pos - 1));
    gui::SendMessage(hWnd, gui::CB_INSERTSTRING, static_cast<gui::WParam>(pos - 1),
                     TextParam(aItems[pos - 1]));
    if (nAt == pos) gui::SendMessage(hWnd, gui::CB_SETCURSEL, static_cast<gui::WParam>(pos - 1));
  }
}

void TComboBox::Del(int pos) {
  if (pos < 1 || pos > Len()) return;
  aItems.erase(aItems.begin() + (pos - 1));
  // The item's picture slot goes with it, so the remaining slots stay aligned with their items.
  if (pos - 1 < static_cast<int>(aBitmaps.size())) aBitmaps.erase(aBitmaps.begin() + (pos - 1));
  if (hWnd != 0) gui::SendMessage(hWnd, gui::CB_DELETESTRING, static_cast<gui::WParam>(pos - 1));
  if (nAt == pos) nAt = 0;
  else if (nAt > pos) --nAt;
}

void TComboBox::Select(int n) {
  // nAt takes n as given; the window selection follows, and the variable changes only for an
  // existing item.
  nAt = n;
  if (hWnd != 0) gui::SendMessage(hWnd, gui::CB_SETCURSEL, static_cast<gui::WParam>(n - 1));
  if (n >= 1 && n <= Len()) StoreItem(n);
}

void TComboBox::Reset() {
  const Value v = VarGet();
  // A numeric variable is set to 0 and any other one to an empty text.
  VarPut(v.IsNumber() ? Value::Int(0) : Value::Text(""));
  nAt = 0;
  aItems.clear();
  if (hWnd != 0) gui::SendMessage(hWnd, gui::CB_RESETCONTENT);
  // Change then reports the emptied choice (see the early-return rule in Change).
  Change();
}

void TComboBox::SetItems(std::vector<std::string> items) {
  // Reset empties the variable first, so Default stores the first new item; with items {"x","y"}
  // and a text variable, the variable becomes "x" and nAt 1.
  Reset();
  aItems = std::move(items);
  Default();
}

void TComboBox::Open() {
  if (hWnd != 0) gui::SendMessage(hWnd, gui::CB_SHOWDROPDOWN, 1);
}

int TComboBox::FindString(std::string_view text, int start) const {
  if (hWnd != 0) {
    const std::string s(text);
    // Index start - 1 is the item the search starts after; start 0 sends -1, which searches the
    // whole list from the top.
    const auto r = gui::SendMessage(hWnd, gui::CB_FINDSTRING, static_cast<gui::WParam>(start - 1),
                                    TextParam(s));
    // CB_FINDSTRING gives a negative value when nothing matches, returned as 0; otherwise the
    // result is made 1-based.
    return r < 0 ? 0 : static_cast<int>(r) + 1;
  }
  // Without a window, items are searched in aItems for an upper-cased prefix match.
  const std::string wanted = ToUpper(text);
  for (int i = std::max(0, start); i < Len(); ++i) {
    if (ToUpper(aItems[i]).starts_with(wanted)) return i + 1;
  }
  return 0;
}

void TComboBox::SetBitmaps(const std::vector<Value>& keys) {
  // Every item starts with slot 0, meaning no picture; keys beyond the item count are ignored.
  lOwnerDraw = true;
  aBitmaps.assign(aItems.size(), 0);
  for (size_t i = 0; i < keys.size() && i < aItems.size(); ++i) LoadBmp(keys[i], static_cast<int>(i) + 1);
}

namespace {

// The buffer holds 200 slots, each 32 pixels wide and 25 high, 6400 x 25 pixels in all.
constexpr int kBufferSlots = 200;
constexpr int kBufferSlotWidth = 32;
constexpr int kBufferHeight = 25;

// Slot 1 starts at x 1, slot 2 at 33, slot 3 at 65.
int SlotLeft(int slot) { return (slot - 1) * kBufferSlotWidth + 1; }

}  // namespace

void TComboBox::CreaBuffer() {
  // The buffer is made only once and starts white.
  if (hCbxBuff != nullptr) return;
  hCbxBuff = gui::CreateBitmap(kBufferSlots * kBufferSlotWidth, kBufferHeight);
  hCbxBuff->Fill(gui::kWhite);
}

int TComboBox::LoadBmp(const Value& key, int item) {
  // The key's text is also what identifies a slot, so the same key always maps to the same slot.
  const std::string text = CVALTOCHAR(key);
  // A number is a resource by number, a text with "." a .bmp file, any other text a resource.
  gui::BitmapPtr picture;
  if (key.IsNumber()) {
    picture = gui::LoadBitmap(gui::ResourceName(static_cast<int>(key.num())));
  } else if (text.find('.') != std::string::npos) {
    // A damaged or missing file shows nothing, as a missing resource does.
    const auto path = os::ResolvePath(text);
    if (path.ok()) picture = gui::ReadBmpFile(path.value()).bitmap;
  } else if (!text.empty()) {
    picture = gui::LoadBitmap(gui::ResourceName(text));
  }
  if (picture != nullptr) {
    // The common picture size grows to the largest picture loaded, even one that gets no slot in
    // the buffer.
    nBmpWidth = std::max(nBmpWidth, picture->width());
    nBmpHeight = std::max(nBmpHeight, picture->height());
  }
  int slot = 0;
  // A key seen before reuses its slot without drawing again.
  for (size_t i = 0; i < aBmpCbx.size() && slot == 0; ++i) {
    if (aBmpCbx[i] == text) slot = static_cast<int>(i) + 1;
  }
  if (slot == 0) {
    CreaBuffer();
    // A new key gets the next slot even when its picture failed to load, so it shows white.
    aBmpCbx.push_back(text);
    slot = static_cast<int>(aBmpCbx.size());
    // Keys past slot 200 are recorded but not drawn.
    if (picture != nullptr && slot <= kBufferSlots) {
      gui::Dc memory = gui::Dc::CreateCompatible();
      memory.SelectObject(hCbxBuff);
      // Slot 3's cell covers x 65 to 96; the clip keeps a wide picture out of the neighbouring
      // slot.
      const gui::Rect cell{SlotLeft(slot), 0, SlotLeft(slot) + kBufferSlotWidth - 1, kBufferHeight};
      memory.IntersectClipRect(cell);
      // The picture's top-left pixel colour is drawn as transparent, so the white buffer shows
      // through it.
      gui::DrawBitmapTransparent(memory, *picture, cell.left, 0, picture->Pixel(0, 0));
    }
  }
  // Only an item the combo has records its slot: the number may come from a stored expression.
  if (item >= 1 && item <= Len()) {
    // The per-item list grows with zeros as needed, so it is long enough for the item.
    if (static_cast<int>(aBitmaps.size()) < item) aBitmaps.resize(static_cast<size_t>(item), 0);
    aBitmaps[static_cast<size_t>(item) - 1] = slot;
  }
  return slot;
}

bool TComboBox::FillMeasure(gui::MeasureItemStruct* mis) {
  // Returning false leaves the item height to the default handling.
  if (!lOwnerDraw || nBmpHeight <= 0) return false;
  mis->itemHeight = static_cast<uint32_t>(nBmpHeight);
  return true;
}

bool TComboBox::DrawItem(const gui::DrawItemStruct& dis) {
  if (!lOwnerDraw) return false;
  auto& dc = *reinterpret_cast<gui::Dc*>(dis.hDC);
  const gui::Rect r{dis.left, dis.top, dis.right, dis.bottom};
  const int old_mode = dc.SetBkMode(gui::kOpaque);
  // A negative item ID means there is no item to draw, so only the focus rectangle is drawn.
  if (static_cast<int32_t>(dis.itemID) < 0) {
    gui::DrawFocusRect(dc, r);
    dc.SetBkMode(old_mode);
    return true;
  }
  const bool focus = (dis.itemState & gui::ODS_FOCUS) != 0;
  if (dis.itemAction & (gui::ODA_DRAWENTIRE | gui::ODA_SELECT)) {
    // The whole row is cleared to white before a full redraw or a change of selection.
    gui::FillRect(dc, r, *gui::GetStockBrush(gui::kWhiteBrush));
    if (focus) gui::DrawFocusRect(dc, r);
  }
  const gui::ColorRef old_text = dc.text_color();
  const gui::ColorRef old_back = dc.bk_color();
  if (dis.itemState & gui::ODS_SELECTED) {
    dc.SetTextColor(gui::GetSysColor(gui::kColorHighlightText));
    dc.SetBkColor(gui::GetSysColor(gui::kColorHighlight));
    // The highlight starts at x 36, so the picture area stays white while the text area is
    // highlighted.
    gui::FillRect(dc, gui::Rect{36, r.top, r.right, r.bottom},
                  *gui::CreateSolidBrush(gui::GetSysColor(gui::kColorHighlight)));
  }
  const int item = static_cast<int>(dis.itemID) + 1;
  if (item >= 1 && item <= Len()) {
    gui::Rect text_rect{36, r.top, r.right, r.bottom};
    gui::DrawText(dc, aItems[item - 1], text_rect, gui::kDtVCenter | gui::kDtSingleLine);
    // Items without a recorded slot have slot 0 and show no picture.
    const int slot = item - 1 < static_cast<int>(aBitmaps.size()) ? aBitmaps[item - 1] : 0;
    if (slot >= 1 && hCbxBuff != nullptr) {
      // The slot's area at the common size, white background included; never the next slot.
      gui::FillRect(dc, gui::Rect{r.left, r.top, r.left + nBmpWidth, r.top + nBmpHeight},
                    *gui::GetStockBrush(gui::kWhiteBrush));
      if (slot <= kBufferSlots) {
        gui::Dc memory = gui::Dc::CreateCompatible(&dc);
        memory.SelectObject(hCbxBuff);
        // At most 31 x 25 pixels are copied from the slot, so with a common width of 40 the last 9
        // pixels stay white.
        gui::BitBlt(dc, r.left, r.top, std::min(nBmpWidth, kBufferSlotWidth - 1),
                    std::min(nBmpHeight, kBufferHeight), &memory, SlotLeft(slot), 0,
                    gui::kSrcCopy);
      }
    }
  }
  dc.SetTextColor(old_text);
  dc.SetBkColor(old_back);
  // The focus rectangle is drawn by exclusive-or: a second one takes the first away.
  if (focus) gui::DrawFocusRect(dc, r);
  dc.SetBkMode(old_mode);
  return true;
}

void TComboBox::Destroy() {
  // Releasing the buffer pointer and the sizes means a later picture builds a new buffer.
  nBmpWidth = 0;
  nBmpHeight = 0;
  hCbxBuff = nullptr;
}

void TComboBox::ShowToolTip() {
  const std::string tip = ToolTipText();
  if (hWnd == 0 || tip.empty()) return;
  const int saved_bottom = nBottom;
  // Without a font a text height of 13 is used; the absolute value is taken because a font height
  // can be negative.
  int text_height = 13;
  if (oFont != nullptr) text_height = std::abs(oFont->hFont()->metrics().height);
  // nBottom is set for the placement only and restored at the end; with nTop 10 and height 16 it
  // becomes 34, and the tip appears at y 35.
  nBottom = nTop + text_height + 8;
  const gui::Hwnd parent = gui::GetParent(hWnd);
  // The point is converted from the parent's client coordinates, or from the combo's own when it
  // has no parent.
  const gui::Point at = gui::ClientToScreen(parent != 0 ? parent : hWnd, {nLeft, nBottom + 1});
  // The tooltip window is made once and made again only when it no longer exists.
  if (tooltip_ == 0 || !gui::IsWindow(tooltip_)) {
    tooltip_ = gui::CreateWindowEx(0, gui::kToolTipClass, "", gui::WS_POPUP | gui::TTS_ALWAYSTIP,
                                   0, 0, 0, 0, hWnd, 0);
  }
  if (tooltip_ != 0) {
    gui::ToolInfo tool;
    tool.uFlags = gui::TTF_TRACK | gui::TTF_ABSOLUTE | gui::TTF_IDISHWND;
    tool.hwnd = hWnd;
    tool.uId = static_cast<uintptr_t>(hWnd);
    // The text is copied because lpszText takes a writable pointer.
    std::string text = tip;
    tool.lpszText = text.data();
    // The tool is removed before it is added, so repeated calls do not stack copies of it.
    gui::SendMessage(tooltip_, gui::TTM_DELTOOL, 0, reinterpret_cast<gui::LParam>(&tool));
    gui::SendMessage(tooltip_, gui::TTM_ADDTOOL, 0, reinterpret_cast<gui::LParam>(&tool));
    gui::SendMessage(tooltip_, gui::TTM_TRACKPOSITION, 0, gui::MakeLParam(at.x, at.y));
    // The tip is moved to its position and then turned on.
    gui::SendMessage(tooltip_, gui::TTM_TRACKACTIVATE, 1, reinterpret_cast<gui::LParam>(&tool));
  }
  nBottom = saved_bottom;
}

void PINTACBXS() {
  // Shows its message only when a script function MSGINFO is registered.
  const FunctionInfo* box = Functions().Find("MSGINFO");
  if (box == nullptr || box->fn == nullptr) return;
  std::vector<Value> args = {Value::Text("No se pudo crear el bitmap")};
  // MSGINFO receives the message text as its single argument.
  box->fn(Args(std::span<Value>(args)));
}

void DELBMPCBX() {}

const ClassInfo& TComboBox::Class() const { return ComboBoxClass(); }

const ClassInfo& TComboBox::ComboBoxClass() {
  // Built once on first use and shared by all combo boxes.
  static const ClassInfo info =
      ClassInfo("TCOMBOBOX", &TControl::ControlClass())
          .Bind<&TComboBox::nAt>("nAt")
          .Bind<&TComboBox::bSetGet>("bSetGet")
          .Bind<&TComboBox::bCloseUp>("bCloseUp")
          .Bind<&TComboBox::bDrawItem>("bDrawItem")
          .Bind<&TComboBox::lOwnerDraw>("lOwnerDraw")
          .Bind<&TComboBox::nBmpWidth>("nBmpWidth")
          .Bind<&TComboBox::nBmpHeight>("nBmpHeight")
          .Data("oGet",
                [](Object& self) {
                  const auto& g = static_cast<TComboBox&>(self).oGet;
                  // Nil when the combo has no edit part.
                  return g ? Value::FromObject(g) : Value();
                })
          .Data("aItems",
                [](Object& self) {
                  std::vector<Value> items;
                  for (const auto& s : static_cast<TComboBox&>(self).aItems) items.push_back(Value::Text(s));
                  return Value::NewArray(std::move(items));
                })
          .Data("aBmpCbx",
                [](Object& self) {
                  std::vector<Value> keys;
                  for (const auto& k : static_cast<TComboBox&>(self).aBmpCbx) keys.push_back(Value::Text(k));
                  return Value::NewArray(std::move(keys));
                })
          .Data("cError", [](Object&) { return Value(); })   // declared, not used
          .Data("hBuffer", [](Object&) { return Value(); })  // declared, not used
          .Data("aBitmaps",
                [](Object& self) {
                  std::vector<Value> items;
                  for (int s : static_cast<TComboBox&>(self).aBitmaps) items.push_back(Value::Int(s));
                  return Value::NewArray(std::move(items));
                })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TComboBox&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TComboBox&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("Add",
                  [](Object& self, Args args) -> Value {
                    static_cast<TComboBox&>(self).Add(TextArg(args[0]), NumArg(args[1], 0));
                    return {};
                  })
          .Method("Insert",
                  [](Object& self, Args args) -> Value {
                    static_cast<TComboBox&>(self).Insert(TextArg(args[0]), NumArg(args[1], 1));
                    return {};
                  })
          .Method("Modify",
                  [](Object& self, Args args) -> Value {
                    static_cast<TComboBox&>(self).Modify(TextArg(args[0]), NumArg(args[1], 0));
                    return {};
                  })
          .Method("Del",
                  [](Object& self, Args args) -> Value {
                    auto& combo = static_cast<TComboBox&>(self);
                    combo.Del(NumArg(args[0], combo.nAt));
                    return {};
                  })
          .Method("Select",
                  [](Object& self, Args args) -> Value {
                    static_cast<TComboBox&>(self).Select(NumArg(args[0], 0));
                    return {};
                  })
          .Method("Set",
                  [](Object& self, Args args) -> Value {
                    static_cast<TComboBox&>(self).Set(args[0]);
                    return {};
                  })
          .Method("Reset",
                  [](Object& self, Args) -> Value {
                    static_cast<TComboBox&>(self).Reset();
                    return {};
                  })
          .Method("SetItems",
                  [](Object& self, Args args) -> Value {
                    static_cast<TComboBox&>(self).SetItems(TextItems(args[0]));
                    return {};
                  })
          .Method("Open",
                  [](Object& self, Args) -> Value {
                    static_cast<TComboBox&>(self).Open();
                    return {};
                  })
          .Method("FindString",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TComboBox&>(self).FindString(TextArg(args[0]), NumArg(args[1], 0)));
                  })
          .Method("Find",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(static_cast<TComboBox&>(self).FindString(TextArg(args[0]), NumArg(args[1], 0)) > 0);
                  })
          .Method("VarGet",
                  [](Object& self, Args) -> Value { return Value::Text(static_cast<TComboBox&>(self).GetText()); })
          .Method("SetBitmaps",
                  [](Object& self, Args args) -> Value {
                    // A non-array argument is ignored.
                    if (args[0].IsArray()) static_cast<TComboBox&>(self).SetBitmaps(args[0].array()->items);
                    return {};
                  })
          .Data("hCbxBuff",
                [](Object& self) {
                  // The buffer is exposed as its handle number.
                  return Value::Int(static_cast<int64_t>(
                      gui::HandleOf(static_cast<TComboBox&>(self).hCbxBuff)));
                })
          .Method("DefControl",
                  [](Object& self, Args args) -> Value {
                    if (args[0].IsObject()) {
                      static_cast<TComboBox&>(self).DefControl(
                          std::dynamic_pointer_cast<TControl>(args[0].object()));
                    }
                    return {};
                  })
          .Method("CreaBuffer",
                  [](Object& self, Args) -> Value {
                    static_cast<TComboBox&>(self).CreaBuffer();
                    return {};
                  })
          .Method("ShowToolTip",
                  [](Object& self, Args) -> Value {
                    static_cast<TComboBox&>(self).ShowToolTip();
                    return {};
                  })
          .Method("LoadBmp", [](Object& self, Args args) -> Value {
            // Without an item number (0) only the slot is returned and no item records it.
            return Value::Int(static_cast<TComboBox&>(self).LoadBmp(args[0], NumArg(args[1], 0)));
          });
  return info;
}

void RegisterListFunctions(FunctionTable& table) {
  // The constructors make empty objects; New or ReDefine must then fill them.
  table.Register("TLISTBOX", [](Args) -> Value { return Value::FromObject(std::make_shared<TListBox>()); });
  table.Register("TCOMBOBOX", [](Args) -> Value { return Value::FromObject(std::make_shared<TComboBox>()); });
  table.Register("PINTACBXS", [](Args) -> Value {
    PINTACBXS();
    return {};
  });
  table.Register("DELBMPCBX", [](Args) -> Value {
    DELBMPCBX();
    return {};
  });
}

}  // namespace xb::ui
