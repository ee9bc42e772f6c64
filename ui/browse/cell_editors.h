// The editing browse's editors, each a modal dialog:
//  - MemoEdit: a memo's text in a multi-line field, "Aceptar" / "Cancelar";
//  - RunCellEditor: a borderless editor laid over one cell: a TGet2 (Up, Down, Tab and Enter
//    accept, Esc cancels), with the "Lupa" picture at its left when the column has a look-up
//    block, or a "Si" / "No" combo box for a logical value;
//  - RunRowEditor: one control per column over a whole row, made by the caller's block, with an
//    accept button "&A" that asks every control's valid block before it closes.
// Geometry is in screen pixels; the editors' dialogs start one pixel right and below the
// rectangle they are given, keeping its size.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/gui/geometry.h"
#include "platform/xbase/value.h"

namespace xb::kit {
class TFont;
}

namespace xb::ui {

class TDialog;
class TWindow;

// A get/set block over a shared value: called with a value (not nil) it stores it; it answers
// the value held.
Value SharedValueBlock(const std::shared_ptr<Value>& v);

// A borderless pop-up dialog over `r` (screen pixels), placed by its start, in the given colours
// and font (the default font when null).
std::shared_ptr<TDialog> CellPopup(const gui::Rect& r, TWindow* owner,
                                   std::shared_ptr<kit::TFont> font, int clr_text, int clr_pane);

// The memo editor: a dialog titled `title` with `text` in a multi-line field. True when the
// user accepted; `text` then holds the edited text (otherwise it is left as it was).
bool MemoEdit(Value* text, std::string_view title, TWindow* owner = nullptr);

// What RunCellEditor needs of the browse and its column.
struct CellEditor {
  gui::Rect cell;  // the cell, screen pixels
  TWindow* owner = nullptr;
  std::shared_ptr<kit::TFont> font;  // the editor's font (CellEditorFont)
  Value picture, valid, message;
  int clr_text = 0, clr_pane = 16777215;
  Value lookup;    // look-up block: the picture's click calls it with (43, NIL, editor); also
                   // the field's change block, told every typed key
  Value post_get;  // evaluated with the editor once it is built
  bool logic_drop = false;  // a logical value is chosen as "Si" / "No"
};

// Edits `value` in place over the cell. True when the edit was accepted (Enter, Up, Down, Tab,
// or an accepted "Si" / "No"), `value` then holding the result; a cancelled edit (Esc) leaves
// it unchanged. A typed text that is no value of the field's type, or a value its valid block
// refuses, is not accepted: the editor stays open (Esc leaves it).
bool RunCellEditor(const CellEditor& editor, Value* value);

// The editor's font: the face of `like` (the default GUI font without one), at least 14 pixels
// high and never lower than `like`'s text, bold when `like` is, else of weight 500.
std::shared_ptr<kit::TFont> CellEditorFont(const std::shared_ptr<kit::TFont>& like);

// What RunRowEditor needs: the first cell of the row, the width of each column that gets a control
// (and whether the user may edit it), the block that makes the controls, the dialog's valid.
struct RowEditor {
  gui::Rect first_cell;  // screen pixels
  std::vector<int> widths;
  std::vector<bool> editable;
  TWindow* owner = nullptr;
  Value make;   // evaluated with (dialog, controls, font): fills the array, one per column
  Value valid;  // the dialog's valid block
};

// The row editor. The controls of columns that may not be edited are shown disabled (their
// when block says no). A control with a change block gets a "Lupa" picture, shown only while
// the control has the focus (the control then moves right to make room for it), whose click
// calls the change block with (43, NIL, control). True when the accept button closed it, which
// it does only when every control's value is one and its valid block says yes.
bool RunRowEditor(const RowEditor& editor);

}  // namespace xb::ui
