// The test-script editor: the window "Scripts" over the rows of one window's test script
// (TTestPartner's rows: controls and statement rows). It shows the rows in a list (TWBrowse2)
// with their marks, lets the developer mark, select, indent and move rows, insert statement rows
// from a menu, open each row's options, inspect the data of the row's control and of the row in
// two lists, save the format file ".tpf", see the script in the text viewer or copy it to the
// clipboard. Two splitters share the window between the list and the inspectors.
//
// Format file: text, lines ended by CR LF. For each row: an empty line, "[ITEM]", and the keys
// "clase", "marcado", "bucle", "nivel" (each padded with blanks to 12 characters, the value
// right after it); a statement row goes on with an empty line, "[BUCLE]" and "tipo", "inicio",
// "cond inicio", "cond fin", "nom var", "condicion", "pasos"; a control row with "Click", "X",
// "Y". Nothing reads the file back.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/color.h"
#include "platform/xbase/object.h"
#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TBar;
class TMenu;
class TSplitter;
class TWBrowse;
class TWindow;
}  // namespace xb::ui

namespace xb::tools {

class TTestPartner;
class TTPItem;
class TWBrowse2;

// The row's part of the format file (TTPItem:Save).
std::string ItemFormatText(const TTPItem& row);
// The whole format file of the script.
std::string FormatFileText(const TTestPartner& script);

// The background of a row in the list (SetColorLbx): 8421504 selected; 15790320 a SENTENCIA row
// and 13421772 another statement row; 15790320 an unmarked control row; else white.
gui::ColorRef RowPane(const TTPItem& row);

class ScriptEditor : public Object {
 public:
  const ClassInfo& Class() const override;

  // Show: the window of `script`'s rows, put on top without being activated, then shown.
  static std::shared_ptr<ScriptEditor> Show(std::shared_ptr<TTestPartner> script);

  // The current row (1-based; 0 without rows) and its row.
  int CurrentRow() const;
  TTPItem* Current() const;

  // InsertLabel: a statement row of `kind` ("SENTENCIA", "FOR", "NEXT", "IF", "ELSE", "ENDIF",
  // "DOWHILE", "LOOP") before the current control row, or the current open statement (and the
  // row closing it) taken away.
  void InsertLabel(std::string_view kind);
  // EditOption of the current row, its dialog placed 14 pixels below its cell.
  void EditOption();
  // The selected rows and the current row one level left / right; the current row changes
  // places with the row above / below (the levels stay with the places).
  void GoLeft();
  void GoRight();
  void GoUp();
  void GoDown();
  // SetClick (nRow, nCol, nFlags, nMode): a click at client point (row, col) of the list with
  // the mouse flags, or (row < 0) the Up or Down key after the list moved; mode 1 is the Space
  // key.
  void SetClick(int row, int col, int flags, int mode = 0);
  // TeclasLbx: Space marks, Shift+Up/Down select, Esc clears the selection, Enter opens the
  // row's options. Returns 0.
  int TeclasLbx(int key, int flags);
  // SELECCION: every row marked or unmarked, by turns.
  void Seleccion();
  // Save: the format file to `file` (asked for when empty), then shown in the text viewer by its
  // whole path. False when it was not written (cancelled, or the file could not be written: the
  // user is told).
  bool Save(std::string file);
  // LoadaObjInfo: inspector `list` (1 or 2) filled with the exported data of `value`.
  void LoadaObjInfo(const Value& value, int list);
  // FlashItem: the current row's window flashed four times, 0.1 seconds apart.
  void FlashItem();
  // GETBMP: the mark picture's reference of row `row` (1-based).
  Value GetBmp(int row) const;

  // The window's parts laid out on the window's client area (bar, list, splitters, inspectors).
  void Layout();
  // The list and the inspectors repainted with the rows as they are now.
  void RefreshRows();

  std::shared_ptr<TTestPartner> script;
  std::weak_ptr<ui::TWindow> window;
  std::shared_ptr<ui::TBar> bar;
  std::shared_ptr<TWBrowse2> list;
  std::array<std::shared_ptr<ui::TWBrowse>, 2> inspectors;
  std::shared_ptr<ui::TSplitter> vertical, horizontal;
  std::shared_ptr<ui::TMenu> statements;

 private:
  void MakeWindow();
  void MakeBar(ui::TWindow& owner);
  void MakeStatementMenu();
  void MakeList(ui::TWindow& owner);
  void MakeInspectors(ui::TWindow& owner);
  void RowChanged();
  void ToggleCurrentMark();

  Value rows_ = Value::NewArray();  // the rows as objects, mirroring script->aItems
  std::array<Value, 3> marks_;      // the strip references of "check", "nocheck", "lbEmpty"
  int last_key_ = 0;                // the key TeclasLbx was given last
};

// Registers by name SCRIPTEDITOR (the window of a TTestPartner, as the test tool's SCRIPT opens
// it), SELECCION, GETBMP, GENSCRIPT, GETSERIE, DUPLICATEBMP, GENSERIES and EDIT.
void RegisterScriptEditorFunctions(FunctionTable& table);

// The module "script editor" (needs "window layer"): the functions above.
Module ScriptEditorModule();

}  // namespace xb::tools
