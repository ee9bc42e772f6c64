// TCBrowse: construction, the columns, the sources, completion and the work area's context.
#include "ui/browse/cbrowse.h"

#include <algorithm>

#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/gdi_handles.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/browse_listing.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/cell_paint.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace cbrowse {

// The arguments of New / ReDefine that TWBrowse takes: the first `keep`, the widths (position
// `widths`) an empty list when not given, the rest nil.
std::vector<Value> BaseArgs(Args a, std::size_t keep, std::size_t size, std::size_t widths) {
  // New copies a[0] to a[24] into 30 slots and makes index 6 an empty list unless it is an array.
  // ReDefine copies a[0] to a[19] into 24 slots and does the same for index 4.
  std::vector<Value> base(size);
  for (std::size_t i = 0; i < keep && i < a.size(); ++i) base[i] = a[i];
  if (!base[widths - 1].IsArray()) base[widths - 1] = Value::NewArray();
  return base;
}

}  // namespace cbrowse

// Set when RegisterKitClass answers true. Registration is attempted on every construction.
bool TCBrowse::lRegistered = false;

void RegisterColumnBrowseClass() {
  if (TControl::RegisterKitClass(kColumnBrowseClass,
                                 gui::CS_VREDRAW | gui::CS_HREDRAW | gui::CS_DBLCLKS |
                                     gui::CS_GLOBALCLASS)) {
    TCBrowse::lRegistered = true;
  }
}

// The members as both constructors set them before the browse's own construction.
void TCBrowse::ConstructColumns(bool cell_mode) {
  aColumns = Value::NewArray();
  aArray = Value();
  lNoHScroll = lNoVScroll = false;
  lNoLiteBar = lNoGrayBar = false;
  lLogicDrop = false;
  nFreeze = 0;
  nColOrder = 0;
  cOrderType.clear();
  cSeek.clear();
  lFooting = false;
  aImages = Value::NewArray();
  aBitmaps = Value::NewArray();
  // The edit colours start from the system window text and window colours.
  nEClrFore = static_cast<int>(gui::GetSysColor(gui::kColorWindowText));
  nEClrBack = static_cast<int>(gui::GetSysColor(gui::kColorWindow));
  // nCell is the 1-based current cell; cell browsing and cell style both follow the constructor's
  // cell-mode argument.
  nCell = 1;
  lCellBrw = cell_mode;
  lCellStyle = cell_mode;
  lAutoCtx = true;
  RegisterColumnBrowseClass();
}

std::shared_ptr<TCBrowse> TCBrowse::New(Args a, std::shared_ptr<TCBrowse> into) {
  auto b = into != nullptr ? std::move(into) : std::make_shared<TCBrowse>();
  // Cell mode is the 26th argument of New (index 25) and is read before TWBrowse::New sees the
  // rest.
  b->ConstructColumns(a[25].AsLogical(false));
  std::vector<Value> base = cbrowse::BaseArgs(a, 25, 30, 7);
  // The base builds into b itself, so the result is one TCBrowse carrying both the members set
  // above and the base's.
  TWBrowse::New(Args(std::span<Value>(base)), b);
  b->lRePaint = false;
  // With the classic look, New draws raised cells; ReDefine sets the header colours instead.
  if (LCLASSIC().AsLogical(false)) b->nLineStyle = kCellRaised;
  return b;
}

std::shared_ptr<TCBrowse> TCBrowse::ReDefine(Args a, std::shared_ptr<TCBrowse> into) {
  auto b = into != nullptr ? std::move(into) : std::make_shared<TCBrowse>();
  b->ConstructColumns(a[20].AsLogical(false));
  std::vector<Value> base = cbrowse::BaseArgs(a, 20, 24, 5);
  TWBrowse::ReDefine(Args(std::span<Value>(base)), b);
  b->lRePaint = false;
  if (LCLASSIC().AsLogical(false)) {
    b->nClrForeHead = 0;
    b->nClrBackHead = 12632256;
  }
  return b;
}

// ---- columns

TCColumn* TCBrowse::Column(int n) const {
  // Columns are 1-based. An index out of range, a non-array list or an element that is not a
  // TCColumn gives nullptr.
  if (!aColumns.IsArray() || n < 1 || n > static_cast<int>(aColumns.array()->items.size())) {
    return nullptr;
  }
  const Value& v = aColumns.array()->items[n - 1];
  return v.IsObject() ? dynamic_cast<TCColumn*>(v.object().get()) : nullptr;
}

int TCBrowse::ColumnCount() {
  return aColumns.IsArray() ? static_cast<int>(aColumns.array()->items.size()) : 0;
}

// aColSizes follows the columns' widths.
void TCBrowse::KeepWidths() {
  // A missing column counts as width 0, so aColSizes keeps one entry per position.
  std::vector<Value> widths;
  for (int c = 1; c <= ColumnCount(); ++c) {
    const TCColumn* column = Column(c);
    widths.push_back(Value::Int(column != nullptr ? column->nWidth : 0));
  }
  aColSizes = Value::NewArray(std::move(widths));
}

std::shared_ptr<TCColumn> TCBrowse::AddColumn(std::shared_ptr<TCColumn> column) {
  if (column == nullptr) return nullptr;
  if (!aColumns.IsArray()) aColumns = Value::NewArray();
  aColumns.array()->items.push_back(Value::FromObject(column));
  KeepWidths();
  return column;
}

void TCBrowse::InsColumn(int at, std::shared_ptr<TCColumn> column) {
  if (column == nullptr) return;
  if (!aColumns.IsArray()) aColumns = Value::NewArray();
  auto& items = aColumns.array()->items;
  // The position is clamped: 0 or below inserts first, and past the end appends. With 3 columns, 9
  // becomes 4.
  at = std::clamp(at, 1, static_cast<int>(items.size()) + 1);
  items.insert(items.begin() + (at - 1), Value::FromObject(column));
  // Indexes at or after the insertion point move right so they keep naming the same column. An
  // order on column 2 with an insertion at 2 moves to 3.
  if (nColOrder >= at) ++nColOrder;
  if (lCellBrw && nCell >= at) ++nCell;
  KeepWidths();
  // A column with an order text becomes the active order at once.
  if (column->cOrder.IsText() && !column->cOrder.text().empty()) SetOrder(at);
  if (hWnd != 0 && !lNoHScroll) {
    // The horizontal scroll range has one position per column.
    gui::SetScrollRange(hWnd, gui::SB_HORZ, 1, std::max(1, ColumnCount()), true);
  }
}

std::shared_ptr<TCColumn> TCBrowse::DelColumn(int at) {
  const int count = ColumnCount();
  // The last remaining column is never removed; nullptr answers that case and an empty list.
  if (count <= 1) return nullptr;
  at = std::clamp(at, 1, count);
  auto& items = aColumns.array()->items;
  auto removed = std::dynamic_pointer_cast<TCColumn>(items[at - 1].object());
  items.erase(items.begin() + (at - 1));
  // Deleting the ordered column clears the order; an order on a later column moves left.
  if (nColOrder == at) {
    nColOrder = 0;
    cOrderType.clear();
  } else if (nColOrder > at) {
    --nColOrder;
  }
  // With 4 columns, nCell 3 and column 2 deleted, nCell becomes 2. Deleting column 4 while nCell
  // is 4 clamps it to 3.
  nCell = std::clamp(nCell > at ? nCell - 1 : nCell, 1, count - 1);
  // Keeps nColPos within the remaining columns and past the frozen ones when there are enough.
  // With nFreeze 2 and 3 columns left, it is clamped to 3.
  nColPos = std::clamp(nColPos, std::min(nFreeze + 1, count - 1), count - 1);
  KeepWidths();
  return removed;
}

std::shared_ptr<TCColumn> TCBrowse::GetColumn(int at) {
  const int count = ColumnCount();
  if (count == 0) return nullptr;
  // Any index is clamped: 0 gives the first column and a too-large one the last.
  at = std::clamp(at, 1, count);
  return std::dynamic_pointer_cast<TCColumn>(aColumns.array()->items[at - 1].object());
}

void TCBrowse::SwitchCols(int a, int b) {
  const int count = ColumnCount();
  // Frozen columns never move and nothing may be swapped into them. Equal or out-of-range indexes
  // do nothing.
  if (a == b || a <= nFreeze || b <= nFreeze || a < 1 || b < 1 || a > count || b > count) return;
  auto& items = aColumns.array()->items;
  std::swap(items[a - 1], items[b - 1]);
  // The order follows its column to the new position.
  if (nColOrder == a) {
    nColOrder = b;
  } else if (nColOrder == b) {
    nColOrder = a;
  }
  KeepWidths();
}

void TCBrowse::Exchange(int a, int b) {
  SwitchCols(a, b);
  Refresh();
  SetFocus();
}

void TCBrowse::LoadFields() {
  // Adds one column per field of the current work area; nothing is added without an area.
  db::WorkArea* area = Area();
  if (area == nullptr) return;
  const int area_number = area->number();
  for (int i = 0; i < area->FieldCount(); ++i) {
    const db::FieldDesc& field = area->table().Field(i);
    // The block finds the area by number on each call, so an area that is gone yields nil. A
    // non-nil argument is written to the field before the field is read back.
    const Value data = Value::FromBlock(MakeNativeBlock([area_number, i](Args a) -> Value {
      db::WorkArea* w = db::Areas().At(area_number);
      if (w == nullptr) return Value();
      if (a.size() > 0 && !a[0].IsNil()) w->PutField(i, a[0]);
      return w->GetField(i);
    }));
    std::vector<Value> args(16);
    args[0] = Value::Text(field.name);
    args[1] = data;
    args[5] = Value::Int(field.type == 'N' || field.type == 'F' ? 2 : 0);
    args[8] = Value::Logical(true);
    AddColumn(TCColumn::New(Args(std::span<Value>(args))));
  }
}

// ---- sources

void TCBrowse::SetArray(const Value& array) {
  // The base's SetArray runs first, then the cursor goes to the first row, the first unfrozen
  // column and the first cell.
  TWBrowse::SetArray(array);
  aArray = array;
  nRowPos = 1;
  nColPos = nFreeze + 1;
  nCell = 1;
  lHitTop = lHitBottom = false;
  // Scroll bars and the cell hilite are touched only once the control has a window.
  if (hWnd != 0) {
    SetVScrollRange(LogicLen());
    VScrollTo(1);
    if (!lNoHScroll) HScrollTo(1);
    if (lCellBrw) HiliteCell();
  }
}

void TCBrowse::SetoDBF(const Value& object) {
  if (!object.IsObject()) return;
  oDbf = object;
  // With this alias the source does not count as an array source (kArrayAlias) anywhere it is
  // checked.
  cAlias = "DBFOBJECT";
  const auto send = [object](std::string_view message, std::vector<Value> args = {}) {
    return object.object()->Send(message, Args(std::span<Value>(args)));
  };
  bGoTop = Value::FromBlock(MakeNativeBlock([send](Args) -> Value { return send("GoTop"); }));
  bGoBottom =
      Value::FromBlock(MakeNativeBlock([send](Args) -> Value { return send("GoBottom"); }));
  bLogicLen =
      Value::FromBlock(MakeNativeBlock([send](Args) -> Value { return send("RecCount"); }));
  // One record at a time, never past either end: the records really moved.
  bSkip = Value::FromBlock(MakeNativeBlock([send](Args a) -> Value {
    // Skip(3) two records before the last moves twice, then hits Eof, steps back one and answers
    // 2. Skip(0) answers 0 without sending anything.
    const int n = NumArg(a[0], 1);
    const int step = n < 0 ? -1 : 1;
    int moved = 0;
    while (moved != n) {
      send("Skip", {Value::Int(step)});
      if (step > 0 ? send("Eof").AsLogical(false) : send("Bof").AsLogical(false)) {
        if (step > 0) send("Skip", {Value::Int(-1)});
        break;
      }
      moved += step;
    }
    return Value::Int(moved);
  }));
  ForgetCount();
  nRowPos = 1;
  lHitTop = lHitBottom = false;
  // The object is put on its top before the scroll range is set.
  EvalIf(bGoTop);
  if (hWnd != 0) {
    SetVScrollRange(LogicLen());
    VScrollTo(1);
  }
}

// ---- completion

void TCBrowse::Default() {
  nHLine = 0;
  if (!aColSizes.IsArray()) aColSizes = Value::NewArray();
  KeepWidths();
  std::weak_ptr<Object> weak = weak_from_this();
  // bLine is replaced by a row built from each column's Data, one value per column. The browse is
  // held weakly, and once it is gone the row is empty.
  bLine = Value::FromBlock(MakeNativeBlock([weak](Args) -> Value {
    auto self = std::static_pointer_cast<TCBrowse>(weak.lock());
    std::vector<Value> values;
    if (self != nullptr) {
      for (int c = 1; c <= self->ColumnCount(); ++c) {
        const TCColumn* column = self->Column(c);
        values.push_back(column != nullptr ? column->Data() : Value());
      }
    }
    return Value::NewArray(std::move(values));
  }));
  // Only values that are not numbers get defaults. The alternative header background is chosen to
  // differ from nClrBackHead.
  if (!nOClrForeHead.IsNumber()) nOClrForeHead = Value::Int(65535);
  if (!nOClrBackHead.IsNumber()) {
    nOClrBackHead = Value::Int(nClrBackHead == 8421376 ? 8388608 : 8421376);
  }
  // Footers default to the header colours.
  if (!nClrFFoot.IsNumber()) nClrFFoot = Value::Int(nClrForeHead);
  if (!nClrBFoot.IsNumber()) nClrBFoot = Value::Int(nClrBackHead);
  // The adjusted column takes the client width less 16 and less the other columns' widths, and
  // never less than 5. A 600-pixel client with 400 used elsewhere gives 184.
  if (nAdjColumn >= 1 && nAdjColumn <= ColumnCount() && hWnd != 0) {
    int others = 0;
    for (int c = 1; c <= ColumnCount(); ++c) {
      if (c != nAdjColumn) others += Column(c)->nWidth;
    }
    Column(nAdjColumn)->nWidth =
        std::max(5, gui::GetClientRect(hWnd).Width() - 16 - others);
    KeepWidths();
  }
  // For a source that is not an array and has no order yet, the first column with an order text is
  // activated.
  if (cAlias != kArrayAlias && nColOrder == 0) {
    for (int c = 1; c <= ColumnCount(); ++c) {
      const Value& order = Column(c)->cOrder;
      if (order.IsText() && !order.text().empty()) {
        ActivateOrder(c);
        break;
      }
    }
  }
  for (int c = 1; c <= ColumnCount(); ++c) {
    // Any column with a text footing turns footers on; nothing here turns them off.
    if (Column(c)->cFooting.IsText()) lFooting = true;
  }
  // The current column starts past the frozen ones.
  nColPos = std::max(nColPos, nFreeze + 1);
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  if (hWnd != 0) {
    if (lNoVScroll) {
      gui::SetScrollRange(hWnd, gui::SB_VERT, 0, 0, true);
    } else {
      SetVScrollRange(LogicLen());
    }
    if (lNoHScroll) {
      gui::SetScrollRange(hWnd, gui::SB_HORZ, 0, 0, true);
    } else {
      gui::SetScrollRange(hWnd, gui::SB_HORZ, 1, std::max(1, ColumnCount()), true);
    }
  }
  // Saves the work area's context so GotFocus can restore it.
  if (lAutoCtx && IsWorkArea()) SaveContext();
  ResetBarPos();
  // A non-nil uValue1 sends the source to its top before bChange is told of the browse.
  if (!uValue1.IsNil()) EvalIf(bGoTop);
  EvalIf(bChange, {Value::FromObject(shared_from_this())});
  ResetColor();
  nPRow = 0;
}

// ---- context

void TCBrowse::SaveContext() {
  db::WorkArea* area = Area();
  if (area == nullptr) return;
  // Keeps the order, the record number and the seek text; only a work-area source has a context.
  context_.saved = true;
  context_.order = area->CurrentOrder();
  context_.recno = area->RecNo();
  context_.seek = cSeek;
}

void TCBrowse::RestoreContext() {
  db::WorkArea* area = Area();
  if (area == nullptr || !context_.saved) return;
  // Only what differs is changed, so an area already on the saved order and record is not moved.
  if (area->CurrentOrder() != context_.order) area->SetOrder(context_.order);
  if (area->RecNo() != context_.recno) area->GoTo(context_.recno);
  cSeek = context_.seek;
}

void TCBrowse::SetContext(bool keep) {
  lAutoCtx = keep;
  if (keep) {
    SaveContext();
  } else {
    // Turning it off also forgets the saved context, so RestoreContext does nothing until
    // SaveContext runs again.
    context_ = Context{};
  }
}

void TCBrowse::GotFocus(gui::Hwnd previous) {
  // Restored before the base's GotFocus runs and saved before its LostFocus, both only while
  // lAutoCtx is set.
  if (lAutoCtx) RestoreContext();
  TWBrowse::GotFocus(previous);
}

void TCBrowse::LostFocus(gui::Hwnd next) {
  if (lAutoCtx) SaveContext();
  TWBrowse::LostFocus(next);
}

void TCBrowse::SelFont() {
  TWBrowse::SelFont();
  // After a font change each column's bClrFore is cleared before the repaint.
  for (int c = 1; c <= ColumnCount(); ++c) Column(c)->bClrFore = Value();
  Refresh();
}

void TCBrowse::Report(const Value& title) {
  SetFocus();
  std::vector<ListingColumn> columns;
  for (int c = 1; c <= ColumnCount(); ++c) {
    std::shared_ptr<TCColumn> column = GetColumn(c);
    ListingColumn listed;
    // Headings go through CVALTOCHAR; an empty one prints as a single blank.
    const std::string heading = CVALTOCHAR(column->cHeading);
    listed.heading = Value::Text(heading.empty() ? " " : heading);
    listed.width = column->nWidth;
    listed.blank = column->lBitMap;
    // Data is read at the source's current position when called, so the line index is not used. A
    // column with a non-empty picture prints its formatted text.
    listed.value = [column](int) -> Value {
      const Value v = column->Data();
      const bool picture = column->cPicture.IsText() && !column->cPicture.text().empty();
      return picture ? Value::Text(column->Text(v)) : v;
    };
    columns.push_back(std::move(listed));
  }
  PrintBrowseListing(*this, title, std::move(columns));
}

// ---- the blocks of a listing

namespace cbrowse {

// Same 1-based rules as Column, but over any array of columns, and the answer is shared so the
// blocks below keep their column alive.
std::shared_ptr<TCColumn> ColumnOf(const Value& columns, int n) {
  if (!columns.IsArray() || n < 1 || n > static_cast<int>(columns.array()->items.size())) {
    return nullptr;
  }
  const Value& v = columns.array()->items[n - 1];
  return v.IsObject() ? std::dynamic_pointer_cast<TCColumn>(v.object()) : nullptr;
}

}  // namespace cbrowse

Value GENHEAD(const Value& columns, int n) {
  auto column = cbrowse::ColumnOf(columns, n);
  // The column is found once, when the block is made; later changes to the array do not move it,
  // and a missing column gives "".
  return Value::FromBlock(MakeNativeBlock([column](Args) -> Value {
    return column != nullptr ? column->cHeading : Value::Text("");
  }));
}

Value GENFOOT(const Value& columns, int n) {
  auto column = cbrowse::ColumnOf(columns, n);
  return Value::FromBlock(MakeNativeBlock([column](Args) -> Value {
    if (column == nullptr) return Value::Text("");
    // A block footing is evaluated on each call; any other footing is answered as it is.
    return column->cFooting.IsBlock() ? EvalValue(column->cFooting) : column->cFooting;
  }));
}

Value GENDATA(const Value& columns, int n) {
  auto column = cbrowse::ColumnOf(columns, n);
  return Value::FromBlock(MakeNativeBlock([column](Args) -> Value {
    const Value v = column != nullptr ? column->Data() : Value();
    // Nil data is answered as an empty text, so the cell always has a value.
    return v.IsNil() ? Value::Text("") : v;
  }));
}

}  // namespace xb::ui
