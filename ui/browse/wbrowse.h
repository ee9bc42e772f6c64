// TWBrowse: the data browse. A child window (class "TWBrowse") that shows the records of a work
// area, the elements of an array or the nodes of a tree as a grid: a header row, one line per
// row, a highlighted current row, the window's own scroll bars. It paints every line itself in
// the user's look (ui/look's appearance settings): stripes that alternate between two colour
// sets and stay with their records while the list scrolls, the focus colours of the focused and
// the unfocused browse, a one-pixel grid or dotted frames, cell images from the browse strip
// (browse_strip.h) and an extra row height; or, in the classic look, the button face without
// grid lines or stripes.
//
// The data are reached only through the blocks bLine (the row's values), bSkip (moves n rows,
// answers how many it moved), bGoTop, bGoBottom, bLogicLen (the row count) and bChange (told the
// browse after every move). Over a work area the default blocks are the area's own navigation;
// the default row count is the area's visible-key count, kept until the data or the range change
// (RecAdd, UpStable, SetFilter, another order or filter, a table that grew or shrank), so moving
// and painting never count the table again.
//
// Geometry: the row height is the font's text height + 1 + nHLine (nHRow); row 0 is the header,
// data row n lies at y = n * row height (one row higher with lNoHead). nRowCount is the number of
// whole rows in the client area below the header.
//
// Moving: keys (arrows, Home, End, PgUp, PgDn, Ctrl+PgUp/PgDn, Ctrl+R, Ctrl+C), the mouse (a
// click on a row, a header click running the column's action, a column edge dragged to resize),
// the wheel (rows; columns over the bottom fifth) and the scroll bars (the thumb's 32-bit
// position). A one-row move at the first or last row scrolls the client area by one row
// (ScrollWindowEx) and paints only the two rows involved; the stripe pattern (cColor) moves with
// it, so every record keeps its colour set.
//
// Editing: lEditCol (a modal editor over one cell), EditCol (a non-modal one), Edit (a work
// area's field: the record locked, the text converted to the field's type; text that does not
// convert is refused with a message and the field is left as it was).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/control.h"
#include "ui/kit/tree_item.h"

namespace xb {
class FunctionTable;
namespace db {
class WorkArea;
}
}  // namespace xb

namespace xb::ui {

class KeyRange;

inline constexpr const char* kBrowseClass = "TWBrowse";
// The alias of an array source.
inline constexpr const char* kArrayAlias = "ARRAY";

class TWBrowse : public TControl, public ControlOwner {
 public:
  // The arguments of New, by position as the kit takes them (nil: the default).
  //  1 nRow, 2 nCol, 3 nWidth (100), 4 nHeight (100), 5 bLine, 6 aHeaders, 7 aColSizes, 8 oWnd,
  //  9 cField, 10 uVal1, 11 uVal2, 12 bChange, 13 bLDblClick, 14 bRClick, 15 oFont, 16 oCursor,
  //  17 nClrFore (0), 18 nClrBack (16777215), 19 cMsg, 20 lUpdate, 21 cAlias (the current
  //  alias), 22 lPixel (rows x 14, columns x 8 unless set), 23 bWhen, 24 lDesign, 25 bValid,
  //  26 bLClicked, 27 aActions, 28 nHLine (5), 29 nxClrLine (0), 30 lNoBorder.
  static std::shared_ptr<TWBrowse> New(Args args, std::shared_ptr<TWBrowse> into = nullptr);
  // ReDefine: a browse of a dialog template.
  //  1 nId, 2 bLine, 3 oDlg, 4 aHeaders, 5 aColSizes, 6 cField, 7 uVal1, 8 uVal2, 9 bChange,
  //  10 bLDblClick, 11 bRClick, 12 oFont, 13 oCursor, 14 nClrFore (0), 15 nClrBack (16777215),
  //  16 cMsg, 17 lUpdate, 18 cAlias, 19 bWhen, 20 bValid, 21 bLClicked, 22 aActions, 23 nHLine
  //  (5), 24 nxClrLine (0).
  static std::shared_ptr<TWBrowse> ReDefine(Args args, std::shared_ptr<TWBrowse> into = nullptr);
  // A browse bound to an existing window of its class (a dialog template's control that no
  // ReDefine claimed: the appearance dialogs' sample); nullptr when it is no such window.
  static std::shared_ptr<TWBrowse> OnWindow(gui::Hwnd hwnd);
  ~TWBrowse() override;

  const ClassInfo& Class() const override;
  static const ClassInfo& BrowseClass();
  std::string_view WndClassName() const override { return kBrowseClass; }
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  void Initiate(gui::Hwnd dlg) override;

  // ---- completion and data sources
  // Once the window exists: headers, widths, justification, the scroll bars, the font; the
  // first bChange; the stripe pattern.
  void Default() override;
  // The window's scroll bars made again, then GoTop.
  void RecuperaScrollBar();
  // An array source: nAt walks the elements.
  virtual void SetArray(const Value& array);
  // Columns from value blocks (headers and widths replaced when given).
  void SetCols(const Value& blocks, const Value& headers, const Value& widths);
  // SetFilter(cField, uVal1, uVal2 = uVal1): the key range of a work area (records whose cField
  // lies between the bounds, in the controlling order); no lower bound removes it.
  // The range's navigation is key_range.h's; its row count is kept as the table's is (CountArea).
  void SetFilter(const Value& field, const Value& from, const Value& to);
  // The rows of the work area: the range's records (capped by nMaxFilter), else the order's
  // visible keys.
  virtual int CountArea(db::WorkArea& area);
  // RecCount(uFrom): the records of the range counted from `from` (nil: the whole range).
  int RecCount(const Value& from);
  // The source on the row at the scroll bar's `pos` in lo..hi, by the order's key positions
  // (nothing read on the way); false when the browse's own navigation is not in place (another
  // skip block, an array, a tree, a range off the order's key): the caller skips instead.
  bool GoToRow(int pos, int lo, int hi);
  // A tree: its shown nodes are the rows (tree mode).
  void SetTree(const std::shared_ptr<TLinkList>& tree);
  // Moves n rows through bSkip (else the work area, without passing its ends); the rows moved.
  int Skip(int n);
  // The row count (bLogicLen evaluated with the browse).
  int LogicLen();
  // Forgets the kept row count of a work area (the data changed).
  void ForgetCount() { count_valid_ = false; }
  // Where the source stands (a work area's record, an array's element, a tree's node), to come
  // back to it after a walk over the source.
  struct Place {
    bool area = false;
    uint32_t recno = 0;
    bool bof = false, eof = false, found = false;
    int at = 0;
    std::shared_ptr<TTreeItem> node;
    Value cargo;
  };
  Place SavePlace() const;
  void RestorePlace(const Place& place);

  // ---- listing
  // Report(cTitle, lPreview): the browse's rows printed through the report preview
  // (browse_listing.h); the title defaults to the owner's, the listing always goes to the
  // screen.
  virtual void Report(const Value& title = {});

  // ---- look
  void LoadLook();
  void lWClassic(bool repaint = false);
  Value nClrLine(const Value& colour = {});
  virtual void SelFont();
  void ResetColor();
  void DC();
  void UC();
  Value GetPColor(const Value& pane_row, const Value& text_row);

  // ---- painting
  void Paint(gui::Dc& dc) override;
  virtual void DrawLine(int row = 0);
  virtual void DrawSelect();
  void DrawIcons();
  void DrawIcon(int n, bool focused);
  int nAtIcon(int row, int col);
  // wBrwLineEx's work on a DC (see the source for the argument list).
  struct LineArgs {
    int row = 0;
    std::vector<Value> values;
    std::vector<int> widths;
    int first_col = 1;
    Value text, pane;
    bool tree = false;
    int pressed = 0;
    int hline = 0;
    Value line_colour;
    Value skip_color;
    bool header = false;
  };
  void PaintLine(gui::Dc& dc, LineArgs a);
  // The header row's line: the headings in the header's colours.
  LineArgs HeaderLine();
  int nHRow();
  virtual int nRowCount();
  // The font the browse paints with: oFont, else the owner's, else the window's.
  gui::FontPtr PaintFont() const;
  std::vector<int> GetColSizes();

  // ---- moving
  virtual void GoUp(bool draw = true);
  virtual void GoDown(bool draw = true);
  virtual void GoLeft();
  virtual void GoRight();
  virtual void GoTop();
  virtual void GoBottom();
  virtual void PageUp(int lines = 0);
  virtual void PageDown(int lines = 0);
  void UpStable();
  bool KeyDown(int key, gui::LParam flags) override;
  bool KeyChar(int key, gui::LParam flags) override;
  // GetDlgCode(nKey): unless the owner window is validating, Up, Down, Enter or Tab become its
  // last key (nLastKey) and any other key 0; the browse wants every key while it is enabled.
  // The dialog's question (WM_GETDLGCODE) carries the key.
  gui::LResult GetDlgCode(gui::LResult own) override;
  void NoteOwnersLastKey(int key);
  void VScroll(int code, int pos) override;
  void HScroll(int code, int pos) override;
  void MouseWheel(int keys, int delta, int x, int y);
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  bool LButtonUp(int row, int col, gui::WParam keys) override;
  bool MouseMove(int row, int col, gui::WParam keys) override;
  bool LDblClick(int row, int col, gui::WParam keys) override;
  void GotFocus(gui::Hwnd previous) override;
  void LostFocus(gui::Hwnd next) override;
  void ReSize(int width, int height) override;
  // VertLine: with a column starts a resize at x; with only x moves the guide; without
  // arguments ends the resize.
  void VertLineStart(int x, int column);
  void VertLineMove(int x);
  virtual void VertLineEnd();
  virtual int nAtCol(int x);
  // The column whose right edge lies within one pixel of x; 0 for none.
  int EdgeAt(int x);
  // The row under the client y (0 = the header).
  int RowAt(int y);
  // The header painted with column `pressed` pushed in (0: none).
  void PaintHeader(int pressed);
  virtual bool IsColVisible(int column);
  void AdjClient();

  // ---- editing
  // lEditCol(nCol, @uVar, cPicture, bValid, nClrFore, nClrBack, aItems, bLookup): the modal
  // editor over the cell of column nCol (nColAct) on the current row; `value` changes only when
  // the edit is accepted (Enter, an item chosen, the lookup button). A logical value (or a list
  // of items) is chosen in a combo box; a logical becomes true when the first item is chosen.
  virtual bool lEditCol(int column, Value* value, const Value& picture = {},
                        const Value& valid = {}, const Value& text = {}, const Value& pane = {},
                        const Value& items = {}, const Value& lookup = {});
  // EditCol(nCol, uVar, cPicture, bEnd, nClrFore, nClrBack, aItems): an editor laid on the
  // cell: a combo box over aItems (default {".T.", ".F."}) for a logical value, MIN(100,
  // MAX(column width, 50)) wide, or for any value with aItems, as wide as the column and
  // MAX(200, 25 x items) high; else a get with the picture. When it loses the focus (Enter,
  // Esc, a click elsewhere) bEnd gets (value, last key), or (NIL, 27) after Esc, and the editor
  // goes; a logical is true when the first item was chosen, a list's value the chosen text.
  void EditCol(int column, const Value& value, const Value& picture = {}, const Value& end = {},
               const Value& text = {}, const Value& pane = {}, const Value& items = {});
  // Edit(nCol): a work area's field shown in column nCol edited under its record lock (a lock
  // refused: MSGSTOP "Record locked!", "Please, try again", nothing written); the text accepted
  // is written converted to the field's type when the column shows that field unchanged; text
  // that does not convert (letters in a number, a number too wide, a day that does not exist)
  // is refused with MSGSTOP titled "Valor no aceptado" and the field keeps its value. An array
  // source only shows the editor. With lAutoSkip an accepted edit goes on to the next cell.
  virtual void Edit(int column = 1);
  void RecAdd();
  // The client rectangle of column `column`'s cell on the current row.
  virtual gui::Rect CellRect(int column);

  // ControlOwner: the in-cell get lives on the browse.
  gui::Hwnd OwnerHwnd() const override { return hWnd; }
  std::string_view OwnerClassName() const override { return "TWBROWSE"; }
  gui::ColorRef OwnerClrText() const override;
  gui::ColorRef OwnerClrPane() const override;
  gui::BrushPtr OwnerBrush() const override { return oBrush; }
  std::shared_ptr<kit::TFont> OwnerFont() const override { return oFont; }
  void DefControl(std::shared_ptr<TControl> control) override;
  void AddControl(std::shared_ptr<TControl> control) override;
  void DelControl(TControl* control) override;

  // ---- data (names of the kit)
  std::string cAlias;
  Value cField, uValue1, uValue2;
  Value bLine, bSkip, bGoTop, bGoBottom, bLogicLen, bAdd;
  int nRowPos = 1, nColPos = 1, nLen = 0, nAt = 0, nColAct = 1;
  Value nMaxFilter;
  bool lHitTop = false, lHitBottom = false, lMChange = true;
  bool lAutoEdit = false, lAutoSkip = false, lCellStyle = false;
  Value aHeaders, aColSizes, aJustify, aActions;
  int nClrBackHead = 13292503, nClrForeHead = 0;
  int nClrBackFocus = 8750724, nClrForeFocus = 16777215;
  Value oGet;
  int nLineStyle = 5;
  bool lIconView = false;
  Value aIcons, bIconDraw, bIconText;
  int nIconPos = 0;
  int nHLine = 5;
  Value nxClrLine = Value::Int(0);
  Value nXClrPane = Value::Int(16777215), nxClrText = Value::Int(0);
  int nClrPRow1 = 16777215, nClrPRow2 = 15396845, nClrTRow1 = 0, nClrTRow2 = 0;
  bool lAlterClr = true;
  std::string cColor;
  int nPRow = 0, nTRow = 0;
  Value bSkipColor;
  bool lTree = false;
  bool lTCB = false;
  bool lDrawingSel = false;
  bool lNoHead = false;
  int nClrBackFocusNoFocused = 8421504;
  Value aBmpWidths, aBmpHeight;
  std::vector<Value> aPictures, aEditables, aMessages, abValids, acErrors, alNoHilite, acOrder,
      acFooting, abPrevEdit, abPostEdit, anEditMove, alFixLite, abChange, abWhen, abPicture;
  static bool lRegistered;

  // The work area of cAlias (the current one when empty); nullptr for an array, a tree or none.
  db::WorkArea* Area() const;
  bool IsWorkArea() const;

 protected:
  // Whether the area's record lies in the key range (true without one).
  bool RangeHolds(db::WorkArea& area) const;
  static std::shared_ptr<TWBrowse> Make(std::shared_ptr<TWBrowse> into);
  void Construct();
  // The navigation blocks of a plain work area (no range).
  void PlainAreaBlocks();
  // Moves before a key, scroll or click: the row left behind keeps its own colour set.
  void HoldRowColours();
  void PaintFullBrowse(gui::Dc& dc);
  // Painting steps the column browse shares: the scroll bars brought to the length (and, with
  // `horizontal`, to the columns); the paint's row colours (stripes unless lTCB); the data rows,
  // the current record on row nRowPos unless fewer rows lie above it (answers the rows painted).
  void PaintBars(int length, bool horizontal);
  void PaintRowColours();
  int PaintRows(int length);
  // Draws on the paint's DC while painting, else on a DC of the window.
  void WithDc(const std::function<void(gui::Dc&)>& draw);
  void DrawStripImage(gui::Dc& dc, const Value& reference, int top, int left, int bottom,
                      int right);
  int TextHeight() const;
  // Scrolls the data rows by one row (dir -1: the rows move up, +1: down).
  virtual void ScrollOneRow(int dir);
  void SetVScrollRange(int length);
  void VScrollMove(int delta);
  void VScrollTo(int pos);
  void HScrollTo(int pos);
  int VScrollPos() const;
  int VScrollMax() const;
  Value SelfBlock(Value (*fn)(TWBrowse&, Args));
  int CountRows();
  std::vector<Value> RowValues();
  bool HasVScroll() const;
  virtual int ColumnCount();
  void DefaultWidths();
  void Repaint();

  // The key range (SetFilter) and the skip block the browse installed for the work area.
  std::shared_ptr<KeyRange> range_;
  Value own_skip_;
  // The kept row count of a work area and what it was counted for.
  bool count_valid_ = false;
  int count_ = 0;
  struct CountKey {
    int area = 0;
    int order = 0;
    std::string filter;
    uint32_t last_record = 0;
    bool operator==(const CountKey&) const = default;
  } count_key_;
  std::shared_ptr<TLinkList> tree_;
  std::shared_ptr<TTreeItem> node_;
  Value array_;
  int vpos_ = 1;  // the vertical bar's position (1-based row number)
  // A column resize under way.
  struct Resize {
    int column = 0, from = 0, min = 0, guide = 0;
  } resize_;
  std::vector<std::shared_ptr<TControl>> children_;  // the in-cell gets
  gui::Dc* paint_dc_ = nullptr;  // the paint's DC while Paint runs
  int shown_length_ = -1;        // the length the vertical bar was last set for
  friend struct BrowseByName;
};

// ShowSizes' text: one line per column, its header, ": " and its width in three characters.
std::string ShowSizesText(TWBrowse& browse);
// STRTOCB(cText): the text compiled as an expression into a block that answers its value. Only
// for texts of the program, never for table data.
Value STRTOCB(std::string_view text);
// RECLOGIC(): the record to keep of the current work area (the next one when the current record
// is deleted, else the last); 0 without one.
int RECLOGIC();
// _AFIELDS(oBrw): the default row values (see the source).
Value _AFIELDS(TWBrowse& browse);
// SETBROWSE(oWnd, oBrw, oBar, nTop, nLeft, nRight, nBottom).
void SETBROWSE(gui::Hwnd window, TWBrowse& browse, const TControl* bar, int mode, int top = 0,
               int left = 0, int right = 0, int bottom = 0);
// SELFON(oBrw): the browse's font chosen by the user; the browse takes the focus.
void SELFON(TWBrowse& browse);
// WNDBOXQZ(hDC, nTop, nLeft, nBottom, nRight, hPen): four edges with the pen.
void WNDBOXQZ(gui::Dc& dc, int top, int left, int bottom, int right, const gui::PenPtr& pen);

void RegisterBrowseClass();
// Registers the class and has the appearance dialogs show their samples on real browses.
void InstallBrowseSamples();
void RegisterBrowseFunctions(FunctionTable& table);

}  // namespace xb::ui
