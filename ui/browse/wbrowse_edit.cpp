// TWBrowse: in-cell editing. lEditCol is a modal editor laid over one cell (a get, or a combo box
// for a logical value or a list of items, with a lookup button when asked); EditCol a non-modal
// one on the browse; Edit edits a work area's field under its record lock and writes the text
// back converted to the field's type, refusing text that does not convert.
#include <algorithm>
#include <cmath>

#include "platform/db/workarea.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/cell_editors.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {
namespace wbrowse_edit {

// Gives each item's text through CVALTOCHAR. A non-array or empty list yields ".T." and ".F.", so
// texts[0] exists in every case and callers index it without a check.
std::vector<std::string> ItemTexts(const Value& items) {
  std::vector<std::string> texts;
  if (items.IsArray()) {
    for (const Value& i : items.array()->items) texts.push_back(CVALTOCHAR(i));
  }
  if (texts.empty()) texts = {".T.", ".F."};
  return texts;
}

Value ItemsValue(const std::vector<std::string>& texts) {
  std::vector<Value> v;
  for (const std::string& t : texts) v.push_back(Value::Text(t));
  return Value::NewArray(std::move(v));
}

// A colour may be a number or a block that yields one, and the block is evaluated on each call.
// Anything that is not a number gives fallback; the callers pass 0 for text and 16777215 for pane.
int Colour(const Value& v, int fallback) {
  const Value c = v.IsBlock() ? EvalValue(v) : v;
  return c.IsNumber() ? static_cast<int>(c.num()) : fallback;
}

// A number written as a number: blanks around it, a sign, digits with at most one point.
bool ParseNumber(std::string_view text, double* out) {
  // Blank text is taken as zero and accepted. " -12.5 " gives -12.5 and ".5" gives 0.5; "1.2.3"
  // fails at the second point and "1e5" fails at the letter.
  const std::string t(TrimBlanks(text));
  if (t.empty()) {
    *out = 0;
    return true;
  }
  std::size_t i = 0;
  if (t[i] == '-' || t[i] == '+') ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      digits = true;
    } else if (t[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  *out = std::stod(t);
  return true;
}

}  // namespace wbrowse_edit

using wbrowse_edit::Colour;

// The left edge is the sum of the widths of the shown columns before this one, starting at
// nColPos, and a column outside the widths gets width 0. The header takes screen row 0. Example:
// widths {40, 60, 80}, nColPos 1, column 3, row height 20 and nRowPos 2 with a header give left
// 100, right 180, top 40, bottom 60.
gui::Rect TWBrowse::CellRect(int column) {
  const std::vector<int> widths = GetColSizes();
  int left = 0;
  for (int c = nColPos; c < column && c <= static_cast<int>(widths.size()); ++c) {
    left += widths[c - 1];
  }
  const int width = column >= 1 && column <= static_cast<int>(widths.size()) ? widths[column - 1] : 0;
  const int height = nHRow();
  const int top = height * (lNoHead ? nRowPos - 1 : nRowPos);
  return gui::Rect{left, top, left + width, top + height};
}

// Runs the editor modally and returns true only when it ends with result 1. Only then is *value
// replaced, so any other ending leaves it as it was. A null value or a browse with no window
// returns false and opens nothing.
bool TWBrowse::lEditCol(int column, Value* value, const Value& picture, const Value& valid,
                        const Value& text, const Value& pane, const Value& items,
                        const Value& lookup) {
  if (value == nullptr || hWnd == 0) return false;
  if (column <= 0) column = nColAct;
  const int clr_text = Colour(text.IsNil() ? nClrText : text, 0);
  const int clr_pane = Colour(pane.IsNil() ? nClrPane : pane, 16777215);
  gui::Rect cell = CellRect(column);
  cell.top += 1;
  if (lCellStyle) {
    nColAct = column;
    Refresh();
  }
  const gui::Rect screen = gui::MapWindowRect(hWnd, 0, cell);
  auto dialog = CellPopup(screen, nullptr, oFont, clr_text, clr_pane);
  const int width = cell.Width(), height = cell.Height();
  auto edited = std::make_shared<Value>(*value);
  // A logical value always gets a combo box, with .T./.F. when no items are given. Other values
  // get one only when an items array is passed.
  const bool combo = value->IsLogical() || items.IsArray();
  const std::vector<std::string> texts = wbrowse_edit::ItemTexts(items);
  std::vector<std::shared_ptr<TControl>> keep;
  std::shared_ptr<TGet> get;
  std::shared_ptr<TComboBox> list;
  const Value owner = Value::FromObject(dialog);
  if (combo) {
    // A logical shows the first item for true and the second for false, or empty text when there
    // is only one item. Example: items {"Yes", "No"} and false show "No".
    auto shown = std::make_shared<Value>(Value::Text(
        value->IsLogical() ? (value->logical() ? texts[0] : texts.size() > 1 ? texts[1] : "")
                           : CVALTOCHAR(*value)));
    list = std::make_shared<TComboBox>();
    std::weak_ptr<TDialog> weak = dialog;
    // Any change of selection ends the dialog with result 1, so picking an item accepts it. The
    // block holds the dialog weakly, so the control keeping the block does not keep the dialog
    // alive.
    const Value on_change = Value::FromBlock(MakeNativeBlock([weak](Args) -> Value {
      if (auto d = weak.lock()) d->End(1);
      return Value();
    }));
    // Slots follow TComboBox::New's parameter order, and unset slots stay nil. The list is half
    // the cell's width but at least 40, and 50 high.
    std::vector<Value> args(23);
    args[0] = Value::Int(0);
    args[1] = Value::Int(0);
    args[2] = SharedValueBlock(shown);
    args[3] = wbrowse_edit::ItemsValue(texts);
    args[4] = Value::Int(std::max(width / 2, 40));
    args[5] = Value::Int(50);
    args[6] = owner;
    args[8] = on_change;
    args[12] = Value::Logical(true);
    list->New(Args(std::span<Value>(args)));
    keep.push_back(list);
    edited = shown;
  } else {
    get = std::make_shared<TGet>();
    std::vector<Value> args(20);
    args[0] = Value::Int(0);
    args[1] = Value::Int(0);
    args[2] = SharedValueBlock(edited);
    args[3] = owner;
    args[4] = Value::Int(lookup.IsBlock() ? width - 12 : width);
    args[5] = Value::Int(height);
    args[6] = picture;
    args[7] = valid;
    args[8] = Value::Int(clr_text);
    args[9] = Value::Int(clr_pane);
    args[13] = Value::Logical(true);
    get->New(Args(std::span<Value>(args)));
    keep.push_back(get);
    if (lookup.IsBlock()) {
      auto button = std::make_shared<TButton>();
      std::weak_ptr<TDialog> weak = dialog;
      std::weak_ptr<TGet> weak_get = get;
      // The lookup block gets the current value. Its answer goes into both the get and the shared
      // value, and then the dialog ends with result 1, so a lookup always accepts.
      const Value action = Value::FromBlock(MakeNativeBlock([weak, weak_get, lookup, edited](Args) {
        const Value found = EvalValue(lookup, {*edited});
        if (auto g = weak_get.lock()) {
          g->VarPut(found);
          g->Refresh();
        }
        *edited = found;
        if (auto d = weak.lock()) d->End(1);
        return Value();
      }));
      std::vector<Value> bargs(17);
      bargs[0] = Value::Int(0);
      bargs[1] = Value::Int(width - 12);
      bargs[2] = Value::Text("...");
      bargs[3] = owner;
      bargs[4] = action;
      bargs[5] = Value::Int(12);
      bargs[6] = Value::Int(12);
      bargs[10] = Value::Logical(true);
      button->New(Args(std::span<Value>(bargs)));
      keep.push_back(button);
    }
  }
  // A hidden default button: Enter accepts.
  auto accept = std::make_shared<TButton>();
  {
    std::weak_ptr<TDialog> weak = dialog;
    const Value action = Value::FromBlock(MakeNativeBlock([weak](Args) -> Value {
      if (auto d = weak.lock()) d->End(1);
      return Value();
    }));
    std::vector<Value> args(17);
    args[0] = Value::Int(0);
    args[1] = Value::Int(0);
    args[2] = Value::Text("");
    args[3] = owner;
    args[4] = action;
    args[5] = Value::Int(1);
    args[6] = Value::Int(1);
    args[9] = Value::Logical(true);
    args[10] = Value::Logical(true);
    accept->New(Args(std::span<Value>(args)));
    keep.push_back(accept);
  }
  TDialog::ActivateOptions a;
  // Places the dialog one pixel inside the mapped cell, at least 1 pixel wide, and hides the
  // accept button. With a lookup, keep[1] is the "..." button, since keep holds the get, the
  // button and the accept button in that order.
  a.init = [&](TDialog& d) {
    gui::MoveWindow(d.hWnd, screen.left + 1, screen.top + 1, std::max(1, width - 1), height, true);
    accept->Hide();
    if (list != nullptr) {
      list->Move(-3, -1, width + 3, 50);
    } else if (lookup.IsBlock()) {
      get->Move(-3, -1, width - 14, height + 6);
      if (keep.size() > 1) keep[1]->Move(0, width - 15, 15, height);
    } else {
      get->Move(nHLine / 2 - 1, 2, get->nWidth(), get->nHeight());
    }
    return true;
  };
  dialog->Activate(a);
  const bool accepted = dialog->nResult == 1;
  if (accepted) {
    // A logical comes back true only when the trimmed chosen text equals the first item; with
    // items {"Yes", "No"}, picking "No" gives false. Every other value takes the edited value as
    // it stands.
    if (value->IsLogical()) {
      *value = Value::Logical(edited->IsText() && TrimBlanks(edited->text()) == texts[0]);
    } else if (list != nullptr) {
      *value = *edited;
    } else {
      *value = *edited;
    }
  }
  return accepted;
}

gui::ColorRef TWBrowse::OwnerClrText() const {
  return static_cast<gui::ColorRef>(nxClrText.IsNumber() ? nxClrText.num() : 0);
}
gui::ColorRef TWBrowse::OwnerClrPane() const {
  return static_cast<gui::ColorRef>(nXClrPane.IsNumber() ? nXClrPane.num() : 16777215);
}
void TWBrowse::DefControl(std::shared_ptr<TControl> control) {
  children_.push_back(std::move(control));
}
void TWBrowse::AddControl(std::shared_ptr<TControl> control) {
  children_.push_back(std::move(control));
}
void TWBrowse::DelControl(TControl* control) {
  std::erase_if(children_, [control](const auto& c) { return c.get() == control; });
}

// Opens a non-modal editor over the cell and returns at once. The result reaches end(value, key)
// when the editor loses the focus, and oGet holds the one open editor.
void TWBrowse::EditCol(int column, const Value& value, const Value& picture, const Value& end,
                       const Value& text, const Value& pane, const Value& items) {
  if (hWnd == 0) return;
  if (oGet.IsObject()) {
    // oGet is cleared before End is sent, so the old editor's lost-focus block finds no open
    // editor and does not call its end block.
    const Value open = oGet;
    oGet = Value();
    open.object()->Send("End");
  }
  if (column <= 0) column = nColAct;
  const gui::Rect cell = CellRect(column);
  const bool logical = value.IsLogical();
  const bool combo = logical || items.IsArray();
  const std::vector<std::string> texts = wbrowse_edit::ItemTexts(items);
  // The control's variable: the value, or for a combo box the text of the item shown.
  auto stored = std::make_shared<Value>(value);
  if (logical) {
    *stored = Value::Text(value.logical() ? texts[0] : texts.size() > 1 ? texts[1] : "");
  } else if (combo) {
    *stored = Value::Text(CVALTOCHAR(value));
  }
  // Shared by both blocks. It stays 0 until Enter (13) or Esc (27) is pressed, so a focus lost
  // some other way reports key 0.
  auto last_key = std::make_shared<int>(0);
  const Value self = Value::FromObject(shared_from_this());
  std::shared_ptr<TControl> control;
  if (combo) {
    auto list = std::make_shared<TComboBox>();
    const int items_count = static_cast<int>(texts.size());
    std::vector<Value> args(23);
    args[0] = Value::Int(cell.top + 1);
    args[1] = Value::Int(cell.left + 1);
    args[2] = SharedValueBlock(stored);
    args[3] = wbrowse_edit::ItemsValue(texts);
    // A logical combo box takes the cell's width held between 50 and 100, and is 100 high. An item
    // list takes the cell's width and 25 pixels per item, but at least 200; 12 items give 300.
    args[4] = Value::Int(logical ? std::min(100, std::max(cell.Width(), 50)) : cell.Width());
    args[5] = Value::Int(logical ? 100 : std::max(200, 25 * items_count));
    args[6] = self;
    args[10] = Value::Int(Colour(text.IsNil() ? nClrText : text, 0));
    args[11] = Value::Int(Colour(pane.IsNil() ? nClrPane : pane, 16777215));
    args[12] = Value::Logical(true);
    list->New(Args(std::span<Value>(args)));
    control = list;
  } else {
    auto get = std::make_shared<TGet>();
    std::vector<Value> args(20);
    args[0] = Value::Int(cell.top + 1);
    args[1] = Value::Int(cell.left + 1);
    args[2] = SharedValueBlock(stored);
    args[3] = self;
    args[4] = Value::Int(std::max(1, cell.Width()));
    args[5] = Value::Int(std::max(1, cell.Height()));
    args[6] = picture;
    args[8] = Value::Int(Colour(text.IsNil() ? nClrText : text, 0));
    args[9] = Value::Int(Colour(pane.IsNil() ? nClrPane : pane, 16777215));
    args[13] = Value::Logical(true);
    get->New(Args(std::span<Value>(args)));
    control = get;
  }
  std::weak_ptr<Object> weak = weak_from_this();
  // Enter and Esc end the edit by handing the focus back to the browse: the editor takes them
  // before a dialog the browse lies on would.
  control->nDlgCode = gui::DLGC_WANTALLKEYS;
  // Other keys return nil and go on as usual. Enter or Esc is noted and the focus moved to the
  // browse, which runs bLostFocus below, and false is returned.
  control->bKeyDown = Value::FromBlock(MakeNativeBlock([weak, last_key](Args a) -> Value {
    const int key = NumArg(a[0], 0);
    if (key != gui::VK_RETURN && key != gui::VK_ESCAPE) return Value();
    *last_key = key == gui::VK_RETURN ? 13 : 27;
    if (auto self = std::static_pointer_cast<TWBrowse>(weak.lock())) gui::SetFocus(self->hWnd);
    return Value::Logical(false);
  }));
  const std::string first = texts[0];
  // Acts only while an editor is held in oGet, and clears it first, so a second focus loss, or one
  // that End may cause, does nothing. Esc reports nil and 27. Otherwise the value goes out with
  // the last key, and a logical is true only when its text equals the first item.
  control->bLostFocus = Value::FromBlock(
      MakeNativeBlock([weak, stored, end, last_key, logical, first](Args) -> Value {
        auto self = std::static_pointer_cast<TWBrowse>(weak.lock());
        if (self == nullptr || !self->oGet.IsObject()) return Value();
        const Value open = self->oGet;
        self->oGet = Value();
        if (*last_key == 27) {
          EvalIf(end, {Value(), Value::Int(27)});
        } else {
          const Value result =
              logical ? Value::Logical(stored->IsText() && TrimBlanks(stored->text()) == first)
                      : *stored;
          EvalIf(end, {result, Value::Int(*last_key)});
        }
        open.object()->Send("End");
        return Value();
      }));
  oGet = Value::FromObject(control);
  control->SetFocus();
}

namespace wbrowse_edit {

// The edited text as a value of the field's type; false when it does not convert (or a number
// does not fit the field).
bool Convert(const db::FieldDesc& field, const std::string& text, Value* out) {
  switch (field.type) {
    case 'N':
    case 'F': {
      double n = 0;
      if (!ParseNumber(text, &n)) return false;
      // The integer part may use the width less the decimals and their point. Example: width 8
      // with 2 decimals gives a limit of 10^5, so 99999.99 fits and 100000 is refused; width 5
      // with no decimals allows values below 100000.
      const double limit = std::pow(10.0, field.width - (field.decimals > 0 ? field.decimals + 1 : 0));
      if (std::fabs(n) >= limit) return false;
      *out = Value::Num(n, field.width, field.decimals);
      return true;
    }
    case 'D': {
      const std::string t(TrimBlanks(text));
      const Date d = DateFromText(t);
      // Only text holding something besides blanks, dashes, slashes and points is refused, so a
      // blank or empty date template stores an empty date.
      if (d.empty() && !t.empty() && t.find_first_not_of(" -/.") != std::string::npos) {
        return false;
      }
      *out = Value::FromDate(d);
      return true;
    }
    // Never refused: after trimming and upper-casing, only ".T." is true, so ".t." gives true and
    // "Y" gives false.
    case 'L': {
      std::string t(TrimBlanks(text));
      for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      *out = Value::Logical(t == ".T.");
      return true;
    }
    default:
      *out = Value::Text(text);
      return true;
  }
}

}  // namespace wbrowse_edit

// Edits cells until one is not accepted, lAutoSkip is off or the bottom is hit. Each pass locks
// the record, edits, writes back and unlocks, and the loop is bounded at 10000 passes.
void TWBrowse::Edit(int column) {
  for (int guard = 0; guard < 10000; ++guard) {
    if (column < 1) column = 1;
    db::WorkArea* area = Area();
    if (area == nullptr) {
      const std::vector<Value> values = RowValues();
      Value v = column <= static_cast<int>(values.size()) ? values[column - 1] : Value();
      lEditCol(column, &v);
      return;
    }
    // The lock comes first, and the editor starts from the record as it is stored under it.
    const uint32_t recno = area->RecNo();
    if (!area->LockRecord(recno)) {
      MSGSTOP(Value::Text("Record locked!"), Value::Text("Please, try again"));
      return;
    }
    const std::vector<Value> values = RowValues();
    const Value shown = column <= static_cast<int>(values.size()) ? values[column - 1] : Value();
    const int field = column - 1;
    // The column is written back only when field column - 1 exists and holds the same text as the
    // shown cell. Otherwise, as for a computed column, the editor opens but nothing is stored.
    const bool same = field < area->FieldCount() &&
                      CVALTOCHAR(area->GetField(field)) == CVALTOCHAR(shown);
    // The editor holds the field's whole width, so that a trimmed number can grow.
    std::string start = CVALTOCHAR(shown);
    if (same) {
      const std::size_t width = area->table().Field(field).width;
      // Example: a 10-wide field shown as "12" starts as "12" followed by 8 blanks.
      if (start.size() < width) start.append(width - start.size(), ' ');
    }
    Value text = Value::Text(start);
    const bool accepted = lEditCol(column, &text);
    if (accepted && same) {
      const db::FieldDesc& desc = area->table().Field(field);
      Value converted;
      // Text that does not convert shows a message naming the text and the field, and leaves the
      // record unchanged.
      if (wbrowse_edit::Convert(desc, std::string(text.AsText()), &converted)) {
        area->PutField(field, converted);
        area->Commit();
      } else {
        MSGSTOP(Value::Text(Cp1252FromUtf8("El valor \"") + std::string(TrimBlanks(text.AsText())) +
                            Cp1252FromUtf8("\" no es válido para el campo ") + desc.name),
                Value::Text("Valor no aceptado"));
      }
    }
    area->UnlockRecord(recno);
    DrawSelect();
    // With lAutoSkip, an accepted edit moves to the next column, and after the last one to column
    // 1 of the next row. Hitting the bottom ends the loop.
    if (!accepted || !lAutoSkip) return;
    if (column < ColumnCount()) {
      ++column;
    } else {
      column = 1;
      GoDown();
      if (lHitBottom) return;
    }
  }
}

}  // namespace xb::ui
