// TGet: the entry field. It edits a variable (through its get/set block) by an xBase picture with
// the edit buffer `oGet` (get_buffer.h), on a window of the "Edit" class whose keys it takes:
// the edit control only shows the buffer and its caret. The variable receives the buffer's value
// when the field loses the focus, and whenever its valid block is asked (lValid; a dialog's
// button pressed by a key leaves the focus where it is). A valid block that says no takes the
// focus back (control.h), and so does a date that names no real day. The change block sees every
// printable key first (nKey, nFlags, oGet) and may refuse it by answering false.
// Keys: arrows, Home, End move; Up and Down go to the previous and next control (a spinner
// counts instead); Insert switches insert mode; Shift+Insert and Ctrl+V paste, Ctrl+X cuts,
// Ctrl+C and Ctrl+Insert copy (through the window system's clipboard); Delete and Backspace
// erase; a key typed over the whole field selected starts it afresh.
//
// Password fields show '*' for each character. A spinner field has up and down arrows at its
// right edge (its own vertical scroll bar): they and the Up / Down keys run bUp / bDown when given, else add or take 1 (a
// number, a day of a date), kept within bMin .. bMax when those blocks are given.
//
// TMultiGet: a multi-line text on the edit control's multi-line mode; the edit control does the
// typing, the variable receives the text when the field loses the focus. Shift+Insert and Ctrl+V
// paste, Ctrl+X cuts and Delete erases through KeyDown / KeyChar, so a subclass can refuse them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/kit/control.h"
#include "ui/kit/get_buffer.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TGet : public TControl {
 public:
  TGet() : oGet(std::make_shared<GetBuffer>(Value(), std::string())) {}

  // New(nRow, nCol, bSetGet, oWnd, nWidth, nHeight, cPict, bValid, nClrFore, nClrBack, oFont,
  //     lDesign, oCursor, lPixel, cMsg, lUpdate, bWhen, lCenter, lRight, bChanged,
  //     [lReadOnly, lPassword, lNoBorder, nHelpId, lSpinner, bUp, bDown, bMin, bMax]).
  // Rows and columns are x 14 / x 8 unless lPixel; the width defaults to the picture's
  // (or value's) length in characters of the font, the height to the font's line + 8.
  void New(Args args);
  // ReDefine(nId, bSetGet, oWnd, nHelpId, cPict, bValid, nClrFore, nClrBack, oFont, oCursor,
  //          cMsg, lUpdate, bWhen, bChanged, [lReadOnly, lSpinner, bUp, bDown, bMin, bMax]).
  void ReDefine(Args args);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return "Edit"; }
  void Initiate(gui::Hwnd dlg) override;
  void Default() override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  void Refresh() override;

  void GotFocus(gui::Hwnd previous) override;
  void LostFocus(gui::Hwnd next) override;
  bool KeyDown(int key, gui::LParam flags) override;
  bool KeyChar(int key, gui::LParam flags) override;
  bool LButtonUp(int row, int col, gui::WParam keys) override;
  gui::LResult GetDlgCode(gui::LResult own) override;
  bool lValid() override;

  Value VarGet() const { return oGet->VarGet(); }
  void VarPut(const Value& value) { oGet->VarPut(value); }
  // The text shown.
  std::string cText() const;
  // Puts `value` into the variable and shows it.
  void SetValue(const Value& value);
  bool lChanged() const { return oGet->changed(); }
  // The spinner's steps.
  void Up();
  void Down();
  // Selects the whole text.
  void SelectAll();
  void Paste(std::string_view text);
  // Copies the selection (all of it when none) to the clipboard; Cut also clears the field.
  void Copy();
  void Cut();

  std::shared_ptr<GetBuffer> oGet;
  std::string cPicture;
  bool lReadOnly = false;
  bool lPassword = false;
  bool lSpinner = false;
  bool lRight = false;
  bool lCenter = false;
  Value bUp, bDown, bMin, bMax;
  gui::Hwnd hSpinner = 0;  // the window whose vertical scroll bar is the spinner

 protected:
  bool Subclasses() const override { return true; }
  // Shows the buffer and puts the caret at its position; without the focus, shows the display
  // text from its first character.
  void ShowBuffer();
  void Step(int direction);
  void Setup(const Value& set_get, const Value& picture);

 private:
  bool all_selected_ = false;
};

class TMultiGet : public TControl {
 public:
  // New(nRow, nCol, bSetGet, oWnd, nWidth, nHeight, oFont, lHScroll, nClrFore, nClrBack,
  //     oCursor, lPixel, cMsg, lUpdate, bWhen, lCenter, bChanged, lReadOnly, bValid, lDesign).
  void New(Args args);
  // ReDefine(nId, bSetGet, oWnd, nHelpId, oFont, oCursor, cMsg, lUpdate, bWhen, bChanged,
  //          lReadOnly, bValid).
  void ReDefine(Args args);

  const ClassInfo& Class() const override;
  static const ClassInfo& MultiGetClass();
  std::string_view WndClassName() const override { return "Edit"; }
  void Default() override;
  void Refresh() override;
  void LostFocus(gui::Hwnd next) override;
  bool KeyDown(int key, gui::LParam flags) override;
  bool KeyChar(int key, gui::LParam flags) override;

  Value VarGet() const;
  void VarPut(const Value& value);
  // Pastes the clipboard's text at the caret; Cut copies the selection and removes it; Erase
  // removes the selection (or the character at the caret).
  void Paste();
  void Cut();
  void Erase();

  Value bSetGet;
  bool lReadOnly = false;

 protected:
  bool Subclasses() const override { return true; }
};

// Registers TGET and TMULTIGET (objects to send New / ReDefine to).
void RegisterGetFunctions(FunctionTable& table);

}  // namespace xb::ui
