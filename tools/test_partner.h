// The GUI test-script generator: the script of one window for the outside GUI test tool, whose
// language is Basic-like (Sub / End Sub, Dim, For / Next, Do While / Loop, If / Else / End if)
// with object statements that attach to windows and controls by application, class, caption,
// label or identifier.
//
// TTestPartner is the script of one window: New collects its rows (TTPItem), walking the window's
// controls in reading order, and GenScript writes the script. A row is a control row (a kit
// object, or the bare handle of a window the kit does not know) or a statement row (FOR, NEXT,
// IF ... made by New2). The script editor works on the same objects by name (the rows' data and
// the lists are exported data).
//
// Collecting the rows:
//  - a folder adds itself and a row for each of its pages (each page adds itself and its
//    controls); an MDI frame is replaced by its active child (itself and its children without
//    one); any other object with controls (a window, a dialog, a bar), except a combo box, adds
//    itself and collects its children; a control without children is added by the one that
//    collects it;
//  - the children are the parent's child windows with the visible style, sorted into reading
//    order: cells 18 pixels high and 12 wide starting at (-2, -2), row by row, left to right,
//    each cell's windows in window order. Every window is visited, also one whose corner lies
//    beyond the last whole cell of the client area;
//  - a static text is kept as a label (aStatics) and never becomes a row; a window whose control
//    identifier is 0 or 65535 or more never becomes a row;
//  - a control that is not visible, a push button "&Cancelar", "A&yuda" or "&Salir" and a group
//    box are rows left unmarked (lChecked false);
//  - entry fields and combo boxes get the label beside them (a static whose rectangle widened
//    50 pixels to the right meets the field's; else one above it: its left 30 pixels extended 30
//    pixels down), wrapped in single quotes when it holds a blank, "." or "/".
//
// Window data put into the script's quoted strings (labels, captions, titles, list items, test
// values) have their double quotes doubled and their line breaks dropped, and comments lose their
// line breaks, so no text of a window adds a statement to the script. Lines end with CR LF.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/window.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TFolder;
}

namespace xb::tools {

class TTestPartner;

class TTPItem : public Object {
 public:
  const ClassInfo& Class() const override;

  // A control row for `object` (a kit object, or a window handle as a number) of `owner`, which
  // collects the rows below it (see the header comment).
  static std::shared_ptr<TTPItem> New(const Value& object, TTestPartner& owner);
  // A statement row: cType, cVar, lFin, cIni, cFin, cSteps, cCondicion, nNivel; no object, not
  // marked, lBucle true, click point 0, 0.
  static std::shared_ptr<TTPItem> New2(TTestPartner& owner, std::string_view type = "FOR",
                                       std::string_view var = "i", bool fin = false,
                                       std::string_view ini = "1", std::string_view end = "10",
                                       std::string_view steps = "1",
                                       std::string_view condition = "true", int level = 1);

  // The row's statement lines (CR LF after each). `label` is replaced by the row's own label;
  // `index` serves the list-box statement (" Index=n" above 1); `blank_first` puts an empty line
  // before a statement row.
  std::string GenScript(std::string_view label = {}, int index = 0, bool blank_first = false);
  // The text the editor shows for the row (see TTestPartner::GetCaption).
  std::string GetCaption() const;
  // The label of an entry field or combo box from the owner's static texts; "" when none.
  std::string GetLabel() const;
  // The 1-based position of the control among its parent's child windows; 0 when not found.
  int GetGUIIndex() const;
  // For a field without a label: the nearest earlier row of the same class with a label, as
  // "label Index=n" (n counts the rows walked, its own included); "" when none.
  std::string GetIndexLabel() const;
  // Whether a bitmap "LUPA" of the field's window lies just left of the field.
  bool ComputeLupa() const;
  // The test value an empty variable stands for: "1" x the field's length less the picture's
  // separators for a text or number field, "01-01-01" for a date field, 200 x "1" for a
  // multi-line field, else "".
  std::string GetDefault() const;

  // The row's window (its object's, or the bare handle); 0 for a statement row.
  gui::Hwnd Handle() const;
  // The row's kit object; nullptr for a bare handle or a statement row.
  Object* KitObject() const { return oObject.IsObject() ? oObject.object().get() : nullptr; }
  // The control identifier the statements name (the kit object's nId, else the window's).
  int ControlId() const;

  Value oObject;                       // the kit object, a window handle (number), or nil
  TTestPartner* oTestPartner = nullptr;  // borrowed: the owner holds its rows
  std::string cValtype;                // "O" object, "N" window handle, "" statement row
  std::string cxClassName;
  bool lChecked = true;
  bool lBucle = false;
  int nNivel = 1;
  std::string cVarName = std::string(15, ' ');
  std::vector<std::string> aSerie;
  std::vector<std::string> aTeclas;
  std::string cLabel;
  bool lTieneLupa = false;
  bool lClickear = false;
  int nXClick = 1, nYClick = 1;
  bool lEnter = false, lSelected = false;
  int nTop = 0, nLeft = 0;
  std::string cType, cVar, cIni, cFin, cSteps, cCondicion;
  bool lFin = false;
  bool lIni = false;
  int nRec = 0;
  Value nMin, nMax, dMin, dMax;
  bool lMay = false, lMin = false, lMax = false, lNum = false, lSimb = false,
       lNegativos = false, lDecimales = false, lLetras = false;

 private:
  std::string StatementLines(std::string_view ind);
  std::string ControlLines(std::string_view label, int index, std::string_view ind);
  std::string GetLines(std::string_view ind);

  friend class TTestPartner;
  bool added_ = false;  // New put the row into the owner's rows itself
};

class TTestPartner : public Object {
 public:
  const ClassInfo& Class() const override;

  // The script of `window` (a kit window object, or a handle as a number): its rows collected.
  static std::shared_ptr<TTestPartner> New(const Value& window);

  // Collects the rows of the child windows of `parent` (see the header comment).
  void Fill(gui::Hwnd parent);
  // The handles sorted into reading order within `parent`'s client area.
  static std::vector<gui::Hwnd> SortItems(gui::Hwnd parent, std::vector<gui::Hwnd> handles);

  // The whole script; with `full`, the Sub Main() frame and the lookup routine around it.
  std::string GenScript(bool full = true);
  // The statement that attaches to the window holding `item`'s control (with its blank line).
  std::string GenScriptDlg(const TTPItem& item);
  // The lookup routine appended to a full script.
  std::string BusquedaInc() const;
  // Walking back from row `row` (1-based): the text of the first bare "Static" row, and in
  // `count` the rows walked.
  std::string GetLastLabel(int row, int& count) const;
  // Puts GenScript's text on the clipboard; false when the clipboard is held elsewhere.
  bool Copy();
  // The row whose window is `hwnd`'s parent window (a folder page: the dialog holding the
  // folder); nullptr when none.
  TTPItem* TPGetParent(gui::Hwnd hwnd) const;
  // Whether the row scripted before row `row` (1-based) is a radio button.
  bool lAnteriorEsRadio(int row) const;

  // The window the script is made for (a kit window object or a handle as a number).
  Value oDlg;
  std::vector<std::shared_ptr<TTPItem>> aItems;
  // {static window, its parent} of every static text met.
  std::vector<std::pair<gui::Hwnd, gui::Hwnd>> aStatics;
  std::string cFileName;
  Value aObjInfo = Value::NewArray();
  Value aObjInfo2 = Value::NewArray();
  Value aObjBmps = Value::NewArray();
  bool lHayLupas = false;
  std::string cLastType;

  // The variable a row's statement names: while GenScript runs, the script's own name for it
  // (a name taken before gets 2, 3 ...); else its cVarName trimmed.
  std::string ScriptVarOf(const TTPItem& item) const;

 private:
  std::map<const TTPItem*, std::string> script_vars_;
};

// The window of a kit object (a control's or a window's); 0 for any other object.
gui::Hwnd HandleOfObject(const Object* object);
// The folder whose page `dialog` is (a TDialog laid on a TFolder); nullptr when it is none.
ui::TFolder* FolderOfPage(const Object* dialog);
// NPAGINA: the 1-based place of `dialog` among its folder's pages; 1 when not found.
int NPAGINA(const Object& dialog);

// The store path of mode 4's scripts ("c:\" until set); with a value, sets it first.
std::string SETPATHSTORE(const Value& path = Value());

// The text of `text` as it goes between double quotes in a script: double quotes doubled, line
// breaks dropped.
std::string ScriptQuoted(std::string_view text);
// A window text as a label or caption of a statement: without trailing blanks, between single
// quotes when it holds a blank, "." or "/", and quoted as above.
std::string ScriptCaption(std::string_view text);

// The tool's window helpers: {top, left, bottom, right} rectangles as arrays.
bool INTERSECTRECT(const gui::Rect& a, const gui::Rect& b);
// Whether (x = col, y = row) lies in the rectangle (left and top inside, right and bottom not).
bool PTINRECT(int row, int col, const gui::Rect& rect);
// Inverts a frame 3 pixels wide along the outer edges of the window; again restores it.
void FLASH(gui::Hwnd hwnd);

// TTESTPARTNER (New with the window), SETPATHSTORE, GETDLGCTRLID, INTERSECTRECT, PTINRECT,
// FLASH, BMPWIDTH, BMPHEIGHT, CREATECOMPATIBLEDC and CREATECOMPATIBLEBITMAP by name (handles as
// numbers; 0 or nil for a wrong one).
void RegisterTestPartnerFunctions(FunctionTable& table);

}  // namespace xb::tools
