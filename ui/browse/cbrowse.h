// TCBrowse: the column browse. A TWBrowse (window class "TCBrowse") built from column objects
// (TCColumn, tccolumn.h): each column carries its heading, data block, picture, alignment, width,
// colours, edit flags, order tag and footing. Every cell is painted by the cell painter
// (cell_paint.h); the browse never adds extra row height (nHLine is 0 whenever it paints or
// measures).
//
// Columns: the first nFreeze columns stay at the left whatever the horizontal scroll; the other
// columns are shown from nColPos on (nColPos never points into the frozen ones). The last shown
// column reaches the right edge.
// Rows: the header (row 0), the data rows, and with lFooting a footer row under them.
// Cell mode (lCellBrw): one cell of the current row, nCell, is current; Left and Right move it
// (scrolling the columns that are not frozen into view), a click selects it, Enter edits it.
// Incremental seek: over a work area, when a column's order tag is active (nColOrder), typed
// characters build the seek text cSeek and each one seeks it softly in that order; a text that
// finds no key beginning with it sounds a tone, drops its last character and leaves the record.
// Mouse: a header press within 2 pixels of a column edge drags the edge (the column's width when
// released); elsewhere on the header it drags the column (released over another header, the two
// columns change places); a double click on a header activates that column's order.
// Editing: a double click on the current row (or Enter in cell mode) edits an editable cell. Over
// a work area the record is locked before the editor opens (a refused lock: MSGSTOP "Record in
// use", "Please, try again", no editor); the value the editor starts from is read under that
// lock; an accepted value is stored through the column's data block and committed; the lock is
// released in every case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/browse/tccolumn.h"
#include "ui/browse/wbrowse.h"

namespace xb::ui {

struct CellPaint;

inline constexpr const char* kColumnBrowseClass = "TCBrowse";

class TCBrowse : public TWBrowse {
 public:
  // New: the first 25 arguments of TWBrowse::New (widths default to an empty list), then 26
  // lCellBrw (false).
  static std::shared_ptr<TCBrowse> New(Args args, std::shared_ptr<TCBrowse> into = nullptr);
  // ReDefine: the first 20 arguments of TWBrowse::ReDefine (widths default to an empty list),
  // then 21 lCellBrw (false).
  static std::shared_ptr<TCBrowse> ReDefine(Args args, std::shared_ptr<TCBrowse> into = nullptr);

  const ClassInfo& Class() const override;
  static const ClassInfo& ColumnBrowseClass();
  std::string_view WndClassName() const override { return kColumnBrowseClass; }
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;

  // ---- columns
  // Appends a column (and its width); returns it.
  std::shared_ptr<TCColumn> AddColumn(std::shared_ptr<TCColumn> column);
  // Inserts a column at `at` (bounded to 1..count + 1); its order tag becomes the active order.
  void InsColumn(int at, std::shared_ptr<TCColumn> column);
  // Removes the column at `at` (bounded to the columns) unless it is the only one; the removed
  // column, or nullptr.
  std::shared_ptr<TCColumn> DelColumn(int at);
  // The column at `at`, bounded to the columns; nullptr without columns.
  std::shared_ptr<TCColumn> GetColumn(int at);
  int ColumnCount() override;
  // Swaps two columns that are not frozen, with their widths; the active order follows.
  void SwitchCols(int a, int b);
  // SwitchCols, then a repaint and the focus.
  void Exchange(int a, int b);
  // One editable column per field of the work area: heading the field's name, data a get/set
  // block on the field, numbers right-aligned.
  void LoadFields();

  // ---- sources
  void SetArray(const Value& array) override;
  // A database object as the source (alias "DBFOBJECT"): the browse moves and counts through its
  // messages GoTop, GoBottom, Skip(n), Eof, Bof and RecCount.
  void SetoDBF(const Value& object);
  // Completion once the window exists (widths, colours, footers, the first order, bars, font).
  void Default() override;

  // ---- painting
  void Paint(gui::Dc& dc) override;
  void DrawHeaders();
  void DrawLine(int row = 0) override;
  void DrawSelect() override;
  // The current cell painted as current (cell mode).
  void HiliteCell();
  int nRowCount() override;

  // ---- moving
  void GoUp(bool draw = true) override;
  void GoDown(bool draw = true) override;
  void GoLeft() override;
  void GoRight() override;
  void GoTop() override;
  void GoBottom() override;
  void PageUp(int lines = 0) override;
  void PageDown(int lines = 0) override;
  void HScroll(int code, int pos) override;
  bool KeyDown(int key, gui::LParam flags) override;
  bool KeyChar(int key, gui::LParam flags) override;
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  bool LButtonUp(int row, int col, gui::WParam keys) override;
  bool MouseMove(int row, int col, gui::WParam keys) override;
  bool LDblClick(int row, int col, gui::WParam keys) override;
  void GotFocus(gui::Hwnd previous) override;
  void LostFocus(gui::Hwnd next) override;
  // The column under the client x: the frozen columns first, then those from nColPos on; the
  // last shown column when x lies right of every column.
  int nAtCol(int x) override;
  bool IsColVisible(int column) override;
  // Row 1 and the first column current, the vertical bar's range renewed, a repaint.
  void Reset();
  // The vertical bar on the current record's place: its key number in the active order (the
  // record number without one), the array index for an array.
  void ResetBarPos();

  // ---- incremental seek
  // Feeds one typed character (Backspace removes the last one) to the seek on the active order.
  void Seek(int key);
  void ResetSeek();
  // Makes column `column`'s order tag the active order; false for a column without one.
  bool SetOrder(int column);

  // ---- editing
  // The editor over the cell of column `column` on the current row, laid on the rectangle of
  // ATCBRWPOSRECT: memo values in a memo editor titled "Editing: " and the heading, logical
  // values with lLogicDrop in a combo box of "Yes" / "No", others in a get with the column's
  // picture and valid block. `value` changes only when accepted.
  bool lEditCol(int column, Value* value, const Value& picture = {}, const Value& valid = {},
                const Value& text = {}, const Value& pane = {}, const Value& items = {},
                const Value& lookup = {}) override;
  // Edits the cell of column `column` on the current row (see the top of this file).
  void EditCell(int column);
  gui::Rect CellRect(int column) override;

  // ---- context
  void SetContext(bool keep);
  void SelFont() override;
  // Report(cTitle): the browse takes the focus and its columns are printed through the report
  // preview (browse_listing.h): headings, widths and values (through the column's picture)
  // of every column; image columns print blank. The browse stays on its record.
  void Report(const Value& title = {}) override;

  // ---- data (names of the kit)
  Value aColumns, aArray;
  bool lNoHScroll = false, lNoVScroll = false;
  bool lNoLiteBar = false, lNoGrayBar = false;
  bool lLogicDrop = false;
  int nAdjColumn = 0;
  bool lRePaint = true;
  int nFreeze = 0;
  Value oDbf, oCtx;
  bool lColDrag = false, lLineDrag = false;
  int nDragCol = 0;
  bool lAutoCtx = true;
  Value hBmpCursor;
  Value bSeekChange;
  std::string cSeek;
  int nColOrder = 0;
  std::string cOrderType;
  Value nOClrForeHead, nOClrBackHead;  // nil until Default gives them their first values
  bool lFooting = false;
  Value nClrBFoot, nClrFFoot;
  Value aImages, aBitmaps;
  int nEClrFore = 0, nEClrBack = 0;
  int nCell = 1;
  bool lCellBrw = false;
  Value hBmpBrw;
  static bool lRegistered;

  // The column at `n` (1-based), nullptr outside the columns.
  TCColumn* Column(int n) const;
  // The left x of each shown column, in painting order (frozen first); the last one reaches
  // the right edge.
  struct Shown {
    int column = 0, left = 0, width = 0;
  };
  std::vector<Shown> ShownColumns();

 protected:
  // What a data cell shows, for a browse that reads its columns another way: the column's value
  // (bData evaluated), its text (through cPicture), and a last word on each painted cell
  // (`position` counts the shown cells from 1 in painting order; `selected`: the current row
  // in the focus colours).
  virtual Value CellValue(TCColumn& column) { return column.Data(); }
  virtual std::string CellText(TCColumn& column, const Value& value) { return column.Text(value); }
  virtual void CellPainted(int position, bool selected, CellPaint* cell) {}
  gui::FontPtr CellFont() const;
  // The current record's lock, taken before an editor opens over a work area: true when it is
  // held (*taken: taken here, for the caller to release); false, after MSGSTOP(text, title), when
  // another user holds it. Without a work area true, nothing taken.
  bool LockForEdit(std::string_view text, std::string_view title, uint32_t* recno, bool* taken);

 private:
  void ConstructColumns(bool cell_mode);
  void PaintRow(gui::Dc& dc, int row, bool selected);
  void PaintCells(gui::Dc& dc, int row, bool selected, bool header, bool footer);
  void ScrollOneRow(int dir) override;
  void KeepWidths();
  void ClearSeek();
  void SeekTone();
  void ActivateOrder(int column);
  int key_length_ = 0;  // the active order's text key length
  // Drags of the mouse on the header.
  struct Drag {
    int x = 0, guide = 0, column = 0, left = 0;
  } drag_;
  void DragGuide(int x);
  // The saved place of a work area (its order, record and seek text).
  struct Context {
    bool saved = false;
    int order = 0;
    uint32_t recno = 0;
    std::string seek;
  } context_;
  void SaveContext();
  void RestoreContext();
};

// GENHEAD, GENFOOT, GENDATA (aColumns, n): blocks answering column n's heading, footing, or
// data (an empty text when the data is nil), for a listing.
Value GENHEAD(const Value& columns, int n);
Value GENFOOT(const Value& columns, int n);
Value GENDATA(const Value& columns, int n);

void RegisterColumnBrowseClass();
void RegisterColumnBrowseFunctions(FunctionTable& table);

}  // namespace xb::ui
