// TWBrowse: construction, the look, the stripes and the data sources.
#include "ui/browse/wbrowse.h"

#include <algorithm>
#include <cmath>

#include "platform/db/workarea.h"
#include "platform/gui/common_dialogs.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/key_range.h"
#include "ui/window/message_boxes.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace {

// Nil or any other non-number setting answers the fallback, which is how an unset appearance
// setting keeps the built-in colour.
int ColourOf(const Value& v, int fallback = 0) {
  return v.IsNumber() ? static_cast<int>(v.num()) : fallback;
}

int SysColour(int index) { return static_cast<int>(gui::GetSysColor(index)); }

// The runtime's browse skipper: n records of the area without passing its ends; the records
// really moved (negative backwards).
int SkipArea(db::WorkArea& area, int n) {
  // Forward moves go one record at a time. A step that lands on end of file is undone and the loop
  // stops, so the area stays on a real record. For example, at record 2 of 3, a skip of 5 reaches
  // record 3, then hits end of file and steps back, and the answer is 1. A step back that sets
  // begin of file is not counted. A move of 0 is still passed to the area and answers 0.
  int moved = 0;
  if (n == 0) {
    area.Skip(0);
    return 0;
  }
  if (n > 0) {
    while (moved < n && !area.Eof()) {
      area.Skip(1);
      if (area.Eof()) {
        area.Skip(-1);
        break;
      }
      ++moved;
    }
  } else {
    while (moved > n && !area.Bof()) {
      area.Skip(-1);
      if (area.Bof()) break;
      --moved;
    }
  }
  return moved;
}

}  // namespace

// Becomes true only when the window class registration reports success.
bool TWBrowse::lRegistered = false;

void RegisterBrowseClass() {
  if (TControl::RegisterKitClass(kBrowseClass,
                                 gui::CS_VREDRAW | gui::CS_HREDRAW | gui::CS_DBLCLKS |
                                     gui::CS_GLOBALCLASS)) {
    TWBrowse::lRegistered = true;
  }
}

TWBrowse::~TWBrowse() = default;

// Registration is attempted on every construction. A given `into` is reused so that a subclass
// instance built by the script keeps its identity.
std::shared_ptr<TWBrowse> TWBrowse::Make(std::shared_ptr<TWBrowse> into) {
  RegisterBrowseClass();
  CREABMPSBRW();
  return into != nullptr ? std::move(into) : std::make_shared<TWBrowse>();
}

// The block holds only a weak reference. The blocks are stored in the browse's own fields, so a
// strong one would keep the browse alive through itself. Once the browse is gone, the block
// answers nil.
Value TWBrowse::SelfBlock(Value (*fn)(TWBrowse&, Args)) {
  std::weak_ptr<Object> weak = weak_from_this();
  return Value::FromBlock(MakeNativeBlock([weak, fn](Args a) -> Value {
    const std::shared_ptr<Object> self = weak.lock();
    if (self == nullptr) return Value();
    return fn(static_cast<TWBrowse&>(*self), a);
  }));
}

// What both constructors share once their own arguments are in place.
void TWBrowse::Construct() {
  // The constructors call this after their arguments are set: SetFilter reads cAlias, cField and
  // both bounds to decide which navigation blocks to install.
  nRowPos = 1;
  nColPos = 1;
  nColAct = 1;
  nLen = 0;
  lTree = false;
  lClassic = LCLASSIC().AsLogical(false);
  SetFilter(cField, uValue1, uValue2);
  // Appending clears the kept row count, so the next LogicLen counts the table again instead of
  // answering the stale number.
  bAdd = SelfBlock([](TWBrowse& b, Args) -> Value {
    if (db::WorkArea* area = b.Area()) {
      area->Append();
      b.ForgetCount();
    }
    b.UpStable();
    return Value();
  });
  nLineStyle = 5;
  nClrBackHead = 13292503;
  nClrForeHead = 0;
  nClrBackFocus = 8750724;
  nClrForeFocus = 16777215;
  lAlterClr = true;
  nClrTRow1 = 0;
  nClrPRow1 = 16777215;
  nClrTRow2 = 0;
  nClrPRow2 = 15396845;
}

// The argument indexes here are 0-based, one less than the header's numbering.
std::shared_ptr<TWBrowse> TWBrowse::New(Args a, std::shared_ptr<TWBrowse> into) {
  auto b = Make(std::move(into));
  b->oWnd = OwnerArg(a[7]);
  const bool pixel = a[21].AsLogical(false);
  b->PlaceAt(NumArg(a[0], 0), NumArg(a[1], 0), NumArg(a[2], 100), NumArg(a[3], 100), pixel);
  b->bLine = a[4];
  b->aHeaders = a[5];
  b->aColSizes = a[6];
  b->cField = a[8];
  b->uValue1 = a[9];
  b->uValue2 = a[10];
  b->bChange = a[11];
  b->bLDblClick = a[12];
  b->bRClicked = a[13];
  if (const auto font = FontArg(a[14])) b->oFont = font;
  b->cMsg = TextArg(a[18]);
  b->lUpdate = a[19].AsLogical(false);
  // A non-text alias falls back to the current area's alias, and stays empty when no area is
  // current.
  b->cAlias = a[20].IsText() ? std::string(a[20].text()) : std::string();
  if (!a[20].IsText()) {
    if (db::WorkArea* current = db::Areas().Current()) b->cAlias = current->alias();
  }
  b->bWhen = a[22];
  const bool design = a[23].AsLogical(false);
  b->bValid = a[24];
  b->bLClicked = a[25];
  b->aActions = a[26];
  b->nHLine = NumArg(a[27], 5);
  b->nxClrLine = Value::Int(NumArg(a[28], 0));
  const bool no_border = a[29].AsLogical(false);
  // Without lNoBorder the browse gets a border. Design mode also clips siblings and enables
  // dragging.
  b->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::WS_VSCROLL |
              gui::WS_HSCROLL | (no_border ? 0 : gui::WS_BORDER) |
              (design ? gui::WS_CLIPSIBLINGS : 0);
  b->lDrag = design;
  b->Construct();
  // For a browse that is not a column browse, LoadLook below replaces these colours with the
  // look's own.
  b->SetColor(0, 16777215);
  b->nxClrText = Value::Int(NumArg(a[16], 0));
  b->nXClrPane = Value::Int(NumArg(a[17], 16777215));
  // Column browses keep their own colours. Only the plain browse gets the stripe counter block and
  // the appearance settings.
  b->lTCB = b->IsKindOf("TQZBROWSE") || b->IsKindOf("TCBROWSE");
  if (!b->lTCB) {
    // Each evaluation answers the next paint row number, counting up from nPRow, which Default
    // sets back to 0.
    b->bSkipColor = b->SelfBlock([](TWBrowse& w, Args) -> Value { return Value::Int(++w.nPRow); });
    b->LoadLook();
  }
  b->nClrBackFocusNoFocused = 8421504;
  b->Register(b);
  return b;
}

// This path mirrors New, but takes its size and place from the dialog template's control nId. At
// the end the browse goes to the owner's DefControl instead of Register.
std::shared_ptr<TWBrowse> TWBrowse::ReDefine(Args a, std::shared_ptr<TWBrowse> into) {
  auto b = Make(std::move(into));
  b->nId = NumArg(a[0], 0);
  b->bLine = a[1];
  b->oWnd = OwnerArg(a[2]);
  b->aHeaders = a[3];
  b->aColSizes = a[4];
  b->cField = a[5];
  b->uValue1 = a[6];
  b->uValue2 = a[7];
  b->bChange = a[8];
  b->bLDblClick = a[9];
  b->bRClicked = a[10];
  if (const auto font = FontArg(a[11])) b->oFont = font;
  const int text = NumArg(a[13], 0);
  const int pane = NumArg(a[14], 16777215);
  b->cMsg = TextArg(a[15]);
  b->lUpdate = a[16].AsLogical(false);
  b->cAlias = a[17].IsText() ? std::string(a[17].text()) : std::string();
  if (!a[17].IsText()) {
    if (db::WorkArea* current = db::Areas().Current()) b->cAlias = current->alias();
  }
  b->bWhen = a[18];
  b->bValid = a[19];
  b->bLClicked = a[20];
  b->aActions = a[21];
  b->nHLine = NumArg(a[22], 5);
  b->nxClrLine = Value::Int(NumArg(a[23], 0));
  b->Construct();
  b->SetColor(text, pane);
  b->nxClrText = Value::Int(text);
  b->nXClrPane = Value::Int(pane);
  if (!b->lTCB) {
    b->bSkipColor = b->SelfBlock([](TWBrowse& w, Args) -> Value { return Value::Int(++w.nPRow); });
    b->LoadLook();
  }
  b->nClrBackFocusNoFocused = 8421504;
  // Without an owner, the browse is returned without being handed to any dialog.
  if (b->oWnd != nullptr) b->oWnd->DefControl(b);
  return b;
}

void TWBrowse::Initiate(gui::Hwnd dlg) { TControl::Initiate(dlg); }

std::shared_ptr<TWBrowse> TWBrowse::OnWindow(gui::Hwnd hwnd) {
  // A window of another class, or one that already has a control object (for example one claimed
  // by ReDefine), answers nullptr. This way one window never gets two browses.
  if (!gui::IsWindow(hwnd) || gui::GetClassName(hwnd) != std::string(kBrowseClass)) return nullptr;
  if (TControl::FromHwnd(hwnd) != nullptr) return nullptr;
  auto b = Make(nullptr);
  b->nId = gui::GetDlgCtrlID(hwnd);
  b->Construct();
  b->bSkipColor = b->SelfBlock([](TWBrowse& w, Args) -> Value { return Value::Int(++w.nPRow); });
  b->LoadLook();
  b->nClrBackFocusNoFocused = 8421504;
  b->Initiate(gui::GetParent(hwnd));
  return b;
}

// ---- data sources

db::WorkArea* TWBrowse::Area() const {
  // An array, a tree or an empty alias has no work area. An alias that names no open area also
  // answers nullptr, because AreaOf gives 0 for it.
  if (cAlias == kArrayAlias || lTree) return nullptr;
  if (cAlias.empty()) return nullptr;
  const int n = db::Areas().AreaOf(cAlias);
  return n > 0 ? db::Areas().At(n) : nullptr;
}

bool TWBrowse::IsWorkArea() const { return Area() != nullptr; }

TWBrowse::Place TWBrowse::SavePlace() const {
  // The record position is saved only when a work area exists. nAt, the tree node and Cargo are
  // saved in every case, so one Place serves all three sources.
  Place place;
  if (db::WorkArea* area = Area()) {
    const db::WorkArea::Position p = area->Save();
    place.area = true;
    place.recno = p.recno;
    place.bof = p.bof;
    place.eof = p.eof;
    place.found = p.found;
  }
  place.at = nAt;
  place.node = node_;
  place.cargo = Cargo;
  return place;
}

void TWBrowse::RestorePlace(const Place& place) {
  // The area position is restored only if one was saved and the area can still be found.
  if (place.area) {
    if (db::WorkArea* area = Area()) {
      area->Restore({place.recno, place.bof, place.eof, place.found});
    }
  }
  nAt = place.at;
  node_ = place.node;
  Cargo = place.cargo;
}

void TWBrowse::PlainAreaBlocks() {
  // Each block looks the area up again on every call, so a changed alias is followed. A nil skip
  // argument means one row.
  bGoTop = SelfBlock([](TWBrowse& b, Args) -> Value {
    if (db::WorkArea* area = b.Area()) area->GoTop();
    return Value();
  });
  bGoBottom = SelfBlock([](TWBrowse& b, Args) -> Value {
    if (db::WorkArea* area = b.Area()) area->GoBottom();
    return Value();
  });
  bSkip = SelfBlock([](TWBrowse& b, Args a) -> Value {
    db::WorkArea* area = b.Area();
    return Value::Int(area != nullptr ? SkipArea(*area, NumArg(a[0], 1)) : 0);
  });
  bLogicLen = SelfBlock([](TWBrowse& b, Args) -> Value { return Value::Int(b.CountRows()); });
}

// The row count of a work area, kept while the area shows the same rows: the same table, order
// and filter and the same number of records in the file (CountArea counts).
int TWBrowse::CountRows() {
  // The kept count is reused only while the area number, order, filter text and record count all
  // match. An append, a new order or a changed filter all force a new count. SetFilter, SetArray,
  // SetTree and ForgetCount also clear count_valid_.
  db::WorkArea* area = Area();
  if (area == nullptr) return 0;
  CountKey key;
  key.area = area->number();
  key.order = area->CurrentOrder();
  key.filter = area->FilterText();
  key.last_record = area->RecCount();
  if (count_valid_ && key == count_key_) return count_;
  count_ = CountArea(*area);
  count_key_ = key;
  count_valid_ = true;
  return count_;
}

void TWBrowse::SetFilter(const Value& field, const Value& from, const Value& to) {
  cField = field;
  uValue1 = from;
  // A nil upper bound makes the range a single key. For example, ("CITY", "Rome") sets both bounds
  // to "Rome".
  uValue2 = to.IsNil() ? from : to;
  count_valid_ = false;
  range_.reset();
  // Array and tree sources keep their own blocks, so only the bounds are stored for them.
  if (cAlias == kArrayAlias || lTree) return;
  if (cAlias.empty()) {
    // With no alias the row count is 0, and own_skip_ is cleared so GoToRow refuses to act.
    bLogicLen = SelfBlock([](TWBrowse&, Args) -> Value { return Value::Int(0); });
    own_skip_ = Value();
    return;
  }
  PlainAreaBlocks();
  db::WorkArea* area = Area();
  // A range is built only with a lower bound, a non-empty text field and an open area. A type
  // mismatch is reported, but the range is kept.
  if (!from.IsNil() && field.IsText() && !field.text().empty() && area != nullptr) {
    range_ = KeyRange::Make(*area, std::string(field.text()), uValue1, uValue2);
    if (range_->mismatch()) MSGALERT(Value::Text(kRangeTypeAlert));
    bGoTop = SelfBlock([](TWBrowse& b, Args) -> Value {
      if (db::WorkArea* a = b.Area(); a != nullptr && b.range_ != nullptr) b.range_->GoTop(*a);
      return Value();
    });
    bGoBottom = SelfBlock([](TWBrowse& b, Args) -> Value {
      if (db::WorkArea* a = b.Area(); a != nullptr && b.range_ != nullptr) b.range_->GoBottom(*a);
      return Value();
    });
    bSkip = SelfBlock([](TWBrowse& b, Args n) -> Value {
      db::WorkArea* a = b.Area();
      if (a == nullptr || b.range_ == nullptr) return Value::Int(0);
      return Value::Int(b.range_->Skip(*a, NumArg(n[0], 1)));
    });
  }
  // Recording the installed skip block lets GoToRow tell when bSkip was later replaced by another
  // one.
  own_skip_ = bSkip;
  // The length is recounted and the hit flags cleared only once the window exists. The browse goes
  // to the top only when a lower bound was given.
  if (hWnd != 0) {
    nLen = LogicLen();
    lHitTop = lHitBottom = false;
    if (!from.IsNil()) GoTop();
  }
}

int TWBrowse::CountArea(db::WorkArea& area) {
  // With a range, its count is capped by nMaxFilter (0 when that is not a number). Without one,
  // the order's visible key count is clamped to the int range so the cast cannot turn negative.
  if (range_ != nullptr) return range_->Count(area, NumArg(nMaxFilter, 0));
  return static_cast<int>(std::min<uint32_t>(area.KeyCount(true), 0x7FFFFFFF));
}

bool TWBrowse::RangeHolds(db::WorkArea& area) const {
  return range_ == nullptr || range_->Holds(area);
}

int TWBrowse::RecCount(const Value& from) {
  db::WorkArea* area = Area();
  // A new, temporary range from `from` is counted. range_ stays as it was.
  if (area == nullptr || range_ == nullptr || from.IsNil()) return LogicLen();
  const auto range =
      KeyRange::Make(*area, std::string(cField.text()), from, uValue2.IsNil() ? from : uValue2);
  return range->Count(*area, NumArg(nMaxFilter, 0));
}

bool TWBrowse::GoToRow(int pos, int lo, int hi) {
  // The jump works by key positions, so it is refused unless bSkip is still the very block
  // SetFilter installed.
  if (!bSkip.IsBlock() || !own_skip_.IsBlock() || bSkip.block() != own_skip_.block()) return false;
  db::WorkArea* area = Area();
  if (area == nullptr) return false;
  uint32_t first = 1, last = 0;
  if (range_ != nullptr) {
    const auto span = range_->KeySpan(*area);
    if (!span) return false;
    first = span->first;
    last = span->second;
  } else {
    last = area->KeyCount(true);
    if (last == 0) return false;
  }
  // The bar position becomes a fraction of lo..hi and then a key number between first and last.
  // For example, pos 50 in 1..100 over keys 1..1000 gives f = 49/99, about 0.495, and a target of
  // 1 + llround(494.45) = 495. When hi is not above lo, the result is the first key.
  const double f = hi > lo ? std::clamp(static_cast<double>(pos - lo) / (hi - lo), 0.0, 1.0) : 0.0;
  const auto target = first + static_cast<uint32_t>(std::llround(f * (last - first)));
  return area->GoToKeyNo(target);
}

int TWBrowse::LogicLen() {
  // The clamp before the cast keeps a huge or negative block answer inside int. A non-number
  // answer counts as 0 rows.
  const Value v = EvalIf(bLogicLen, {Value::FromObject(shared_from_this())});
  return v.IsNumber() ? static_cast<int>(std::clamp(v.num(), -2147483647.0, 2147483647.0)) : 0;
}

int TWBrowse::Skip(int n) {
  // An installed block always takes precedence. A non-number answer counts as no movement.
  if (bSkip.IsBlock()) {
    const Value v = EvalValue(bSkip, {Value::Int(n)});
    return v.IsNumber() ? static_cast<int>(v.num()) : 0;
  }
  db::WorkArea* area = Area();
  return area != nullptr ? SkipArea(*area, n) : 0;
}

void TWBrowse::SetArray(const Value& array) {
  array_ = array;
  nAt = 1;
  // The array alias makes Area() answer nullptr, and SetFilter leaves the array's blocks in place.
  cAlias = kArrayAlias;
  count_valid_ = false;
  auto length = [](TWBrowse& b) {
    return b.array_.IsArray() ? static_cast<int>(b.array_.array()->items.size()) : 0;
  };
  nLen = length(*this);
  // nLen is refreshed on every evaluation, so the count follows elements that are added or
  // removed.
  bLogicLen = SelfBlock([](TWBrowse& b, Args) -> Value {
    b.nLen = b.array_.IsArray() ? static_cast<int>(b.array_.array()->items.size()) : 0;
    return Value::Int(b.nLen);
  });
  bGoTop = SelfBlock([](TWBrowse& b, Args) -> Value {
    b.nAt = 1;
    return Value();
  });
  bGoBottom = SelfBlock([](TWBrowse& b, Args) -> Value {
    b.nAt = b.array_.IsArray() ? static_cast<int>(b.array_.array()->items.size()) : 0;
    return Value();
  });
  bSkip = SelfBlock([](TWBrowse& b, Args a) -> Value {
    const int len = b.array_.IsArray() ? static_cast<int>(b.array_.array()->items.size()) : 0;
    const int from = b.nAt;
    // The target is clamped to 1..max(len, 1), and the answer is the real movement. For example,
    // with 5 elements at nAt 4, a skip of 3 lands on 5 and answers 1. With an empty array, nAt
    // stays 1. The sum is done in 64 bits so a huge count cannot overflow.
    const int64_t to = std::clamp<int64_t>(static_cast<int64_t>(b.nAt) + NumArg(a[0], 1), 1,
                                           std::max(len, 1));
    b.nAt = static_cast<int>(to);
    return Value::Int(b.nAt - from);
  });
}

void TWBrowse::SetCols(const Value& blocks, const Value& headers, const Value& widths) {
  const Value list = blocks;
  // The row is rebuilt on every evaluation, from each block's current value taken in order.
  bLine = Value::FromBlock(MakeNativeBlock([list](Args) -> Value {
    std::vector<Value> values;
    if (list.IsArray()) {
      for (const Value& b : list.array()->items) values.push_back(EvalIf(b));
    }
    return Value::NewArray(std::move(values));
  }));
  if (headers.IsArray()) aHeaders = headers;
  aColSizes = widths.IsArray() ? widths : Value::NewArray();
  const int n = list.IsArray() ? static_cast<int>(list.array()->items.size()) : 0;
  // aColSizes is an array at this point. Fewer widths than blocks makes all widths be measured
  // again from the row's values.
  if (static_cast<int>(aColSizes.array()->items.size()) < n) DefaultWidths();
  std::vector<Value> justify(n, Value::Logical(false));
  aJustify = Value::NewArray(std::move(justify));
}

// ---- tree mode

void TWBrowse::SetTree(const std::shared_ptr<TLinkList>& tree) {
  tree_ = tree;
  // A null tree leaves node_ null. The navigation blocks then answer no rows and no movement.
  node_ = tree != nullptr ? tree->oFirst : nullptr;
  lTree = true;
  lMChange = false;
  count_valid_ = false;
  bLine = SelfBlock([](TWBrowse& b, Args) -> Value {
    return b.node_ != nullptr ? b.node_->GetLabel() : Value::NewArray();
  });
  // For a tree, aColSizes is a block, because each node answers its own widths.
  aColSizes = SelfBlock([](TWBrowse& b, Args) -> Value {
    return b.node_ != nullptr ? b.node_->ColSizes() : Value::NewArray();
  });
  bGoTop = SelfBlock([](TWBrowse& b, Args) -> Value {
    b.node_ = b.tree_ != nullptr ? b.tree_->oFirst : nullptr;
    b.Cargo = b.node_ != nullptr ? Value::FromObject(b.node_) : Value();
    return Value();
  });
  bGoBottom = SelfBlock([](TWBrowse& b, Args) -> Value {
    b.node_ = b.tree_ != nullptr ? b.tree_->GetLast() : nullptr;
    b.Cargo = b.node_ != nullptr ? Value::FromObject(b.node_) : Value();
    return Value();
  });
  bSkip = SelfBlock([](TWBrowse& b, Args a) -> Value {
    if (b.node_ == nullptr) return Value::Int(0);
    int moved = 0;
    b.node_ = b.node_->Skip(NumArg(a[0], 1), &moved);
    b.Cargo = Value::FromObject(b.node_);
    return Value::Int(moved);
  });
  bLogicLen = SelfBlock([](TWBrowse& b, Args) -> Value {
    b.nLen = b.tree_ != nullptr ? b.tree_->nCount() : 0;
    return Value::Int(b.nLen);
  });
  auto toggle = [](TWBrowse& b) {
    // Only a node that has children toggles. After that the tree redraws its lines and the browse
    // repaints.
    if (b.node_ != nullptr && b.node_->oTree != nullptr && b.node_->oTree->oFirst != nullptr) {
      b.node_->Toggle();
      if (b.tree_ != nullptr) b.tree_->Draw();
      b.Refresh();
    }
  };
  bLDblClick = Value::FromBlock(MakeNativeBlock(
      [weak = weak_from_this(), toggle](Args) -> Value {
        if (auto self = std::static_pointer_cast<TWBrowse>(weak.lock())) toggle(*self);
        return Value();
      }));
  bKeyChar = Value::FromBlock(MakeNativeBlock(
      [weak = weak_from_this(), toggle](Args a) -> Value {
        auto self = std::static_pointer_cast<TWBrowse>(weak.lock());
        // Enter (13) toggles the same way a double click does.
        if (self != nullptr && NumArg(a[0], 0) == 13) toggle(*self);
        return Value();
      }));
  Cargo = node_ != nullptr ? Value::FromObject(node_) : Value();
  if (hWnd != 0) {
    gui::SetScrollRange(hWnd, gui::SB_HORZ, 0, 0, true);
  }
  oHScroll = Value();
  if (tree_ != nullptr) tree_->Draw();
  nHLine = 0;
}

// ---- completion

int TWBrowse::ColumnCount() {
  // bLine is evaluated on the current row. A result that is not an array gives 0 columns.
  const Value v = EvalIf(bLine);
  return v.IsArray() ? static_cast<int>(v.array()->items.size()) : 0;
}

void TWBrowse::DefaultWidths() {
  const Value values = EvalIf(bLine);
  if (!values.IsArray()) return;
  std::vector<Value> widths;
  gui::Dc dc = gui::GetDC(hWnd);
  if (oFont != nullptr) dc.SelectObject(oFont->hFont());
  else dc.SelectObject(gui::FontForWindow(hWnd));
  const auto& items = values.array()->items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A non-text value gets 15 pixels. A text column measures one more "B" than the longer of its
    // value and its heading. For example, "Smith" with heading "Surname" measures 8 "B"s.
    if (!items[i].IsText()) {
      widths.push_back(Value::Int(15));
      continue;
    }
    std::size_t len = items[i].text().size();
    if (aHeaders.IsArray() && i < aHeaders.array()->items.size()) {
      len = std::max(len, CVALTOCHAR(aHeaders.array()->items[i]).size());
    }
    widths.push_back(Value::Int(gui::GetTextExtentPoint32(dc, std::string(len + 1, 'B')).cx));
  }
  aColSizes = Value::NewArray(std::move(widths));
}

void TWBrowse::Default() {
  if (!aHeaders.IsArray()) aHeaders = Value::NewArray();
  if (!aColSizes.IsArray() && !aColSizes.IsBlock()) aColSizes = Value::NewArray();
  if (!bLine.IsBlock()) {
    // The default row comes from the fields, and each field's justification is true only for
    // numeric ('N') fields.
    bLine = SelfBlock([](TWBrowse& b, Args) -> Value { return _AFIELDS(b); });
    if (!aJustify.IsArray()) {
      std::vector<Value> justify;
      if (db::WorkArea* area = Area()) {
        for (int i = 0; i < area->FieldCount(); ++i) {
          justify.push_back(Value::Logical(area->table().Field(i).type == 'N'));
        }
      }
      aJustify = Value::NewArray(std::move(justify));
    }
  }
  const int values = ColumnCount();
  // A tree's rows differ in their cells (lines, picture, prompt): a heading given for it spans
  // the row and stays.
  const bool tree_heading = lTree && !aHeaders.array()->items.empty();
  // Too few headings are replaced as a whole by the field names, or by a single empty heading when
  // Cargo is set.
  if (static_cast<int>(aHeaders.array()->items.size()) < values && !tree_heading) {
    std::vector<Value> headers;
    if (Cargo.IsNil()) {
      if (db::WorkArea* area = Area()) {
        for (int i = 0; i < area->FieldCount(); ++i) {
          headers.push_back(Value::Text(area->table().Field(i).name));
        }
      }
    } else {
      headers.push_back(Value::Text(""));
    }
    aHeaders = Value::NewArray(std::move(headers));
  }
  if (aColSizes.IsArray() && static_cast<int>(aColSizes.array()->items.size()) < values) {
    DefaultWidths();
  }
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  const int length = LogicLen();
  if ((nStyle & gui::WS_VSCROLL) != 0) SetVScrollRange(length);
  // The horizontal bar runs 1..column count at nColPos only when Cargo is nil. A tree's horizontal
  // bar is then reduced to 0..0.
  if ((nStyle & gui::WS_HSCROLL) != 0 && Cargo.IsNil() && hWnd != 0) {
    gui::ScrollInfo si;
    si.fMask = gui::SIF_RANGE | gui::SIF_POS;
    si.nMin = 1;
    si.nMax = std::max(1, ColumnCount());
    si.nPos = nColPos;
    gui::SetScrollInfo(hWnd, gui::SB_HORZ, si, true);
  }
  if (lTree && hWnd != 0) gui::SetScrollRange(hWnd, gui::SB_HORZ, 0, 0, true);
  // With a key range in use, the source first moves to its first record, then bChange is told the
  // browse once.
  if (!uValue1.IsNil()) EvalIf(bGoTop);
  EvalIf(bChange, {Value::FromObject(shared_from_this())});
  ResetColor();
  nPRow = 0;
}

void TWBrowse::RecuperaScrollBar() {
  SetVScrollRange(LogicLen());
  if (hWnd != 0 && Cargo.IsNil()) {
    // The horizontal bar runs 1..column count, but only while Cargo is nil.
    gui::SetScrollRange(hWnd, gui::SB_HORZ, 1, std::max(1, ColumnCount()), true);
  }
  lHitTop = false;
  GoTop();
}

Value _AFIELDS(TWBrowse& browse) {
  db::WorkArea* area = browse.Area();
  if (area == nullptr) {
    // An empty alias falls back to the current area.
    if (browse.cAlias.empty()) {
      if (db::WorkArea* current = db::Areas().Current()) area = current;
    }
  }
  if (area == nullptr) return Value::NewArray();
  const int fields = area->FieldCount();
  const std::vector<int> widths = browse.GetColSizes();
  // Without widths, the row is fields nil values.
  if (widths.empty()) return Value::NewArray(std::vector<Value>(fields));
  std::vector<Value> values(fields, Value::Text(""));
  const int width = browse.hWnd != 0 ? gui::GetClientRect(browse.hWnd).Width() : 0;
  int sum = 0;
  // Only fields from nColPos on are read, until the summed widths reach the client width. All
  // others stay "". For example, widths 50/50/50 in a 120-pixel client fill fields 1 to 3 and
  // stop. With no window the width is 0, so only the first field shown is filled.
  for (int i = std::max(1, browse.nColPos); i <= fields; ++i) {
    const Value v = area->GetField(i - 1);
    if (v.IsMemo()) {
      // An empty memo shows as "<memo>" and any other memo as "<Memo>".
      values[i - 1] = Value::Text(v.text().empty() ? "<memo>" : "<Memo>");
    } else {
      values[i - 1] = Value::Text(CVALTOCHAR(v));
    }
    if (i - 1 < static_cast<int>(widths.size())) sum += widths[i - 1];
    if (sum >= width) break;
  }
  return Value::NewArray(std::move(values));
}

int RECLOGIC() {
  db::WorkArea* area = db::Areas().Current();
  if (area == nullptr) return 0;
  // On a deleted record the area steps forward. At end of file it goes to the bottom, otherwise it
  // steps back. The record number where it ends is the answer.
  if (area->Deleted()) {
    area->Skip(1);
    if (!area->Eof()) {
      area->Skip(-1);
    } else {
      area->GoBottom();
    }
  }
  return static_cast<int>(area->RecNo());
}

// ---- look

void TWBrowse::LoadLook() {
  // The classic setting wins outright. Otherwise each setting that is not a number falls back to
  // the built-in value beside it.
  if (LCLASSIC().AsLogical(false)) {
    lWClassic();
    return;
  }
  nLineStyle = ColourOf(NLINESTYLE(), 5);
  // The pane and text settings are stored as given, possibly blocks, which GetPColor evaluates.
  // SetColor receives only their number form.
  nXClrPane = NCLRPANE();
  nxClrText = NCLRTEXT();
  SetColor(ColourOf(nxClrText), ColourOf(nXClrPane, 16777215));
  nClrForeHead = ColourOf(NCLRFHDR());
  nClrBackHead = ColourOf(NCLRBHDR(), 13292503);
  nClrBackFocus = ColourOf(NCLRBACKFOCUS(), 8750724);
  nClrForeFocus = ColourOf(NCLRFOREFOCUS(), 16777215);
  nxClrLine = Value::Int(ColourOf(NXCLRLINE()));
  nClrTRow1 = ColourOf(NCLRTROW1());
  nClrPRow1 = ColourOf(NCLRPROW1(), 16777215);
  nClrTRow2 = ColourOf(NCLRTROW2());
  nClrPRow2 = ColourOf(NCLRPROW2(), 15396845);
  lAlterClr = LALTERCLR().AsLogical(true);
  nHLine = ColourOf(NHLINE(), 5);
}

void TWBrowse::lWClassic(bool repaint) {
  // The classic look uses system colours, no stripes and no extra row height. Line style 3 also
  // makes nClrLine answer the button shadow colour.
  nLineStyle = 3;
  nClrForeHead = SysColour(gui::kColorBtnText);
  nClrBackHead = SysColour(gui::kColorBtnFace);
  nClrBackFocus = SysColour(gui::kColorActiveCaption);
  nClrForeFocus = SysColour(gui::kColorCaptionText);
  lAlterClr = false;
  nHLine = 0;
  nXClrPane = Value::Int(SysColour(gui::kColorBtnFace));
  nxClrText = Value::Int(SysColour(gui::kColorBtnText));
  nxClrLine = Value::Int(0);
  SetColor(ColourOf(nxClrText), ColourOf(nXClrPane));
  if (repaint) Refresh();
}

Value TWBrowse::nClrLine(const Value& colour) {
  // In line style 3 the argument is ignored and nothing is stored.
  if (nLineStyle == 3) return Value::Int(SysColour(gui::kColorBtnShadow));
  if (!colour.IsNil()) nxClrLine = colour;
  return nxClrLine;
}

void TWBrowse::SelFont() {
  gui::ChooseFontRequest request;
  request.owner = hWnd;
  if (oFont != nullptr) {
    request.log_font.face = oFont->cFaceName();
    // The height is passed negated, as LOGFONT takes it, so it means character height rather than
    // cell height.
    request.log_font.height = -oFont->nHeight();
    request.log_font.weight = oFont->lBold() ? gui::kFwBold : gui::kFwNormal;
    request.log_font.italic = oFont->lItalic();
    request.flags |= gui::CF_INITTOLOGFONTSTRUCT;
  }
  // A cancelled dialog leaves the font and the display as they were.
  if (!gui::ChooseFont(&request)) return;
  const gui::LogFont& f = request.log_font;
  SetFont(kit::TFont::New(f.face, f.width, f.height, f.weight >= gui::kFwBold, f.italic,
                          f.underline));
  // A new font changes the row height and so the row count, so the stripe pattern is rebuilt
  // before the repaint.
  ResetColor();
  Refresh();
}

// The stripe pattern: one character "1" or "2" per screen row, sized from the row count so that
// every row of a tall browse has its colour set.
void TWBrowse::ResetColor() {
  // At least 100 characters are kept. Index 0 is '2', so screen row 1 uses colour set 2. For
  // example, 120 visible rows give 124 characters.
  const int rows = std::max(100, nRowCount() + 4);
  cColor.clear();
  for (int i = 0; i < rows; ++i) cColor.push_back(i % 2 == 0 ? '2' : '1');
}

void TWBrowse::DC() {
  if (cColor.size() <= 1) return;
  const char last = cColor.back();
  // Dropping the first character and adding the opposite of the last shifts the pattern up one
  // row. This keeps the alternation, so each record keeps its set as the rows move up.
  cColor.erase(0, 1);
  cColor.push_back(last == '1' ? '2' : '1');
}

void TWBrowse::UC() {
  if (cColor.size() <= 1) return;
  const char first = cColor.front();
  // This is the mirror of DC: the opposite of the first character goes in front and the last one
  // drops, for rows moving down.
  cColor.insert(cColor.begin(), first == '1' ? '2' : '1');
  cColor.pop_back();
}

Value TWBrowse::GetPColor(const Value& pane_row, const Value& text_row) {
  // A numeric pane_row asks for a pane colour. Otherwise the text colour of text_row is asked for,
  // row 1 when nil.
  const int row = pane_row.IsNumber() ? static_cast<int>(pane_row.num())
                                      : NumArg(text_row, 1);
  // Rows past the pattern go on alternating from its last character.
  char set = '1';
  if (!cColor.empty()) {
    const int len = static_cast<int>(cColor.size());
    if (row >= 1 && row <= len) {
      set = cColor[row - 1];
    } else if (row > len) {
      const char last = cColor.back();
      // Past the pattern, rows keep alternating from its last character. For example, with 100
      // characters ending in '1', row 101 gets '2' and row 102 gets '1'. Rows below 1 take the
      // first character.
      set = (row - len) % 2 == 0 ? last : (last == '1' ? '2' : '1');
    } else {
      set = cColor.front();
    }
  }
  if (lAlterClr) {
    if (pane_row.IsNumber()) return Value::Int(set == '1' ? nClrPRow1 : nClrPRow2);
    return Value::Int(set == '1' ? nClrTRow1 : nClrTRow2);
  }
  // Without stripes, the classic look answers the button face for panes and 0 for text. Any other
  // look answers its pane or text value, evaluated when it is a block.
  if (nLineStyle == 3) {
    return Value::Int(pane_row.IsNumber() ? SysColour(gui::kColorBtnFace) : 0);
  }
  const Value& v = pane_row.IsNumber() ? nXClrPane : nxClrText;
  return v.IsBlock() ? EvalValue(v) : v;
}

}  // namespace xb::ui
