// The kit's list controls, on the window system's "ListBox" and "ComboBox" classes. Both edit a
// variable through its get/set block: a text variable holds the chosen item's text, a numeric one
// its number (1-based). `nAt` is the chosen item (0: none). Items are Windows-1252 texts.
//  - TListBox: a list; a change of selection by the user stores the item and runs the change
//    block; a double click runs bLDblClick.
//  - TComboBox: a drop-down list (style 3) or a drop-down edit (style 2, whose edit part is a
//    TGet on the combo's edit window). Add, Insert, Modify, Del, Select, Set, SetItems, Reset,
//    Find / FindString, Open (drops the list). Items may carry pictures (one key per item: a
//    bitmap resource by number or name, or a .bmp file): the combo is then owner-drawn, every
//    picture drawn in an area as large as the largest one (its top-left colour left out, on
//    white) with the text at x = 36, and the items as high as the tallest picture. Pictures of
//    the same key share one slot.
//    Each picture combo keeps a picture buffer of its own (hCbxBuff, made at its first picture):
//    6400 x 25 pixels, white, 200 slots of 32 pixels; slot s holds its picture at
//    x = (s - 1) * 32 + 1 drawn with its top-left colour left out, clipped to the slot (31 x 25)
//    so that a large picture cannot spoil its neighbour. An item shows the nBmpWidth x nBmpHeight
//    area of its slot (at most the slot's size; the rest white). A 201st picture has no room and
//    shows white.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TGet;

// What a list keeps of its items and variable (shared by the list box and the combo box).
class TListControl : public TControl {
 public:
  // The item texts.
  std::vector<std::string> aItems;
  Value bSetGet;
  int nAt = 0;

  Value VarGet() const { return EvalIf(bSetGet); }
  void VarPut(const Value& value);
  int Len() const { return static_cast<int>(aItems.size()); }
  // The 1-based number of the item equal to `text` without regard to case and surrounding blanks;
  // 0 when none.
  int ItemOf(std::string_view text) const;

 protected:
  bool Subclasses() const override { return true; }
  // Stores item `n` (1-based) in the variable: its number or its text by the variable's type.
  void StoreItem(int n);
};

class TListBox : public TListControl {
 public:
  // New(nRow, nCol, bSetGet, aItems, nWidth, nHeight, bChange, oWnd, bValid, nClrFore, nClrBack,
  //     lPixel, lDesign, bLDblClick, oFont, cMsg, lUpdate, bWhen, aBitmaps, bDrawItem, lMulti,
  //     lSort).
  void New(Args args);
  // ReDefine(nId, bSetGet, aItems, bChange, oWnd, nHelpId, aBitmaps, bValid, nClrFore, nClrBack,
  //          bLDblClick, cMsg, lUpdate, bWhen, bDrawItem).
  void ReDefine(Args args);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return "ListBox"; }
  void Default() override;
  void Change() override;
  bool LDblClick(int row, int col, gui::WParam keys) override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;

  void Add(std::string_view item, int pos = 0);  // pos 0: at the end
  void Insert(std::string_view item, int pos);
  void Modify(std::string_view item, int pos);
  void Del(int pos);
  void Select(int n);
  void Reset();
  void SetItems(std::vector<std::string> items);
  std::string GetSelText() const;
};

class TComboBox : public TListControl {
 public:
  // New: 1 row, 2 column, 3 value block, 4 items, 5 width [40], 6 height [60], 7 owner, 8 help
  // id, 9 change block, 10 valid block, 11 text colour, 12 background colour, 13 pixel flag,
  // 14 font, 15 message, 16 update, 17 when block, 18 design flag, 19 pictures, 20 draw-item
  // block, 21 combo style [3], 22 picture of the edit part, 23 edit-part block.
  void New(Args args);
  // ReDefine: 1 id, 2 value block, 3 items, 4 owner, 5 help id, 6 valid block, 7 change block,
  // 8 text colour, 9 background colour, 10 message, 11 update, 12 when block, 13 pictures,
  // 14 draw-item block, 15 style [3], 16 edit picture, 17 edit block.
  void ReDefine(Args args);

  const ClassInfo& Class() const override;
  static const ClassInfo& ComboBoxClass();
  std::string_view WndClassName() const override { return "ComboBox"; }
  std::string_view ItemClassName() const override { return "COMBOBOX"; }
  void Initiate(gui::Hwnd dlg) override;
  void Default() override;
  void Refresh() override;
  void Change() override;
  void CloseUp() override;
  void LostFocus(gui::Hwnd next) override;
  bool DrawItem(const gui::DrawItemStruct& dis) override;
  bool FillMeasure(gui::MeasureItemStruct* mis) override;
  void Destroy() override;
  // The valid block evaluated with the edit part; a combo without one evaluates it with itself
  // (a drop-down list's valid block still runs).
  bool lValid() override;
  // Keeps `control` (the edit part) among the combo's controls (aControls).
  void DefControl(const std::shared_ptr<TControl>& control);

  void Add(std::string_view item, int pos = 0);
  void Insert(std::string_view item, int pos);
  void Modify(std::string_view item, int pos);
  void Del(int pos);
  void Select(int n);
  // Shows `value`: a number selects that item (0 meaning 1); a text the item equal to it without
  // regard to case and blanks; an unmatched text is stored and shown as the window text.
  void Set(const Value& value);
  void Reset();
  void SetItems(std::vector<std::string> items);
  void Open();
  // CB_FINDSTRING from `start` (1-based; 0: from the top): the item number, 0 when none.
  int FindString(std::string_view text, int start = 0) const;
  // The chosen item's text, or the window text when none is chosen.
  std::string GetText() const;
  // Pictures: one key per item.
  void SetBitmaps(const std::vector<Value>& keys);
  // Loads the picture of `key` into its slot (shared by key) and returns the slot; the slot is
  // recorded for `item` (1-based) only when the combo has that item.
  int LoadBmp(const Value& key, int item);
  // Makes the picture buffer unless the combo has one.
  void CreaBuffer();
  // Shows the tooltip (ToolTipText) under the edit part (as if the control ended at its top + the
  // text height + 8, not under the dropped list).
  void ShowToolTip();

  Value bCloseUp, bDrawItem;
  std::shared_ptr<TGet> oGet;  // the edit part of a drop-down edit combo
  int nComboStyle = 3;
  std::string cEditPicture;
  Value bEditValue;
  bool lOwnerDraw = false;
  std::vector<int> aBitmaps;            // slot (1-based) per item
  std::vector<std::string> aBmpCbx;     // the picture keys in slot order
  gui::BitmapPtr hCbxBuff;              // the picture buffer (null: none yet)
  int nBmpWidth = 0, nBmpHeight = 0;

 private:
  void FillList();
  void MakeEditPart();
  gui::Hwnd tooltip_ = 0;
};

// PINTACBXS: the module's buffer is never set (each combo keeps its own), so it shows "No se pudo
// crear el bitmap". DELBMPCBX: nothing (each combo frees its buffer when it goes).
void PINTACBXS();
void DELBMPCBX();

// Registers TLISTBOX, TCOMBOBOX, PINTACBXS and DELBMPCBX.
void RegisterListFunctions(FunctionTable& table);

}  // namespace xb::ui
