// TCBrowse: in-place editing of a cell. Over a work area the record is locked before the editor
// opens and the editor starts from the record as stored under that lock, so a change another
// user made meanwhile is never overwritten by a value read before it.
#include <algorithm>

#include "platform/db/workarea.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/value_helpers.h"
#include "ui/browse/cbrowse.h"
#include "ui/browse/cell_paint.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {
namespace cbrowse_edit {

constexpr int kMinEditorFontHeight = 14;

// A modal memo editor titled `title` over `owner`: a multi-line get on the text and the buttons
// "&Aceptar" and "&Cancelar". True with the edited text in *text when accepted.
bool EditMemo(gui::Hwnd owner, const std::string& title, std::string* text) {
  const gui::Rect at = gui::GetWindowRect(owner);
  TDialog::Options o;
  o.pixel = true;
  o.top = at.top + 10;
  o.left = at.left + 10;
  o.bottom = o.top + 260;
  o.right = o.left + 420;
  o.title = title;
  auto dialog = TDialog::New(o);
  const Value owner_value = Value::FromObject(dialog);
  auto edited = std::make_shared<Value>(Value::Text(*text));
  auto get = std::make_shared<TMultiGet>();
  {
    std::vector<Value> args(20);
    args[0] = Value::Int(8);
    args[1] = Value::Int(8);
    args[2] = Value::FromBlock(MakeNativeBlock([edited](Args a) -> Value {
      if (a.size() > 0 && !a[0].IsNil()) *edited = a[0];
      return *edited;
    }));
    args[3] = owner_value;
    args[4] = Value::Int(396);
    args[5] = Value::Int(180);
    args[11] = Value::Logical(true);
    get->New(Args(std::span<Value>(args)));
  }
  std::vector<std::shared_ptr<TButton>> buttons;
  const char* captions[] = {"&Aceptar", "&Cancelar"};
  for (int i = 0; i < 2; ++i) {
    auto button = std::make_shared<TButton>();
    std::weak_ptr<TDialog> weak = dialog;
    const int result = i == 0 ? 1 : 0;
    std::vector<Value> args(17);
    args[0] = Value::Int(196);
    args[1] = Value::Int(236 + i * 86);
    args[2] = Value::Text(captions[i]);
    args[3] = owner_value;
    args[4] = Value::FromBlock(MakeNativeBlock([weak, result](Args) -> Value {
      if (auto d = weak.lock()) d->End(result);
      return Value();
    }));
    args[5] = Value::Int(80);
    args[6] = Value::Int(24);
    args[10] = Value::Logical(true);
    args[16] = Value::Logical(i == 1);
    button->New(Args(std::span<Value>(args)));
    buttons.push_back(button);
  }
  TDialog::ActivateOptions a;
  dialog->Activate(a);
  if (dialog->nResult != 1) return false;
  *text = std::string(edited->AsText());
  return true;
}

}  // namespace cbrowse_edit

gui::Rect TCBrowse::CellRect(int column) {
  nHLine = 0;
  for (const Shown& s : ShownColumns()) {
    if (s.column != column) continue;
    const int width = s.width >= 0 ? s.width : gui::GetClientRect(hWnd).right - s.left;
    const gui::Rect screen = ATCBRWPOSRECT(hWnd, nRowPos, s.left, width, CellFont(), 0);
    const gui::Point origin = gui::ClientToScreen(hWnd, {0, 0});
    // TWBrowse's editor lays itself one pixel below the rectangle's top.
    return gui::Rect{screen.left - origin.x, screen.top - origin.y - 1, screen.right - origin.x,
                     screen.bottom - origin.y - 1};
  }
  return gui::Rect{};
}

bool TCBrowse::lEditCol(int column, Value* value, const Value& picture, const Value& valid,
                        const Value& text, const Value& pane, const Value& items,
                        const Value& lookup) {
  if (value == nullptr) return false;
  if (value->IsMemo()) {
    const TCColumn* c = Column(column);
    std::string memo(value->AsText());
    const std::string title = "Editing: " + (c != nullptr ? CVALTOCHAR(c->cHeading) : "");
    if (!cbrowse_edit::EditMemo(hWnd, title, &memo)) return false;
    *value = Value::Text(memo);
    return true;
  }
  // The editor's font: the browse's, at least 14 pixels high.
  const std::shared_ptr<kit::TFont> font = oFont;
  if (font != nullptr && font->nHeight() < cbrowse_edit::kMinEditorFontHeight) {
    oFont = kit::TFont::New(font->cFaceName(), 0, -cbrowse_edit::kMinEditorFontHeight,
                            font->lBold(), font->lItalic(), false);
  }
  const Value clr_text = text.IsNil() ? Value::Int(nEClrFore) : text;
  const Value clr_pane = pane.IsNil() ? Value::Int(nEClrBack) : pane;
  Value choices = items;
  if (value->IsLogical() && lLogicDrop && !items.IsArray()) {
    choices = Value::NewArray({Value::Text("Yes"), Value::Text("No")});
  }
  const bool accepted =
      TWBrowse::lEditCol(column, value, picture, valid, clr_text, clr_pane, choices, lookup);
  oFont = font;
  return accepted;
}

void TCBrowse::EditCell(int column) {
  TCColumn* c = Column(column);
  if (c == nullptr || !c->lEdit || hWnd == 0) return;
  const std::shared_ptr<Object> keep = shared_from_this();
  if (lCellBrw) nCell = column;
  db::WorkArea* area = Area();
  uint32_t recno = 0;
  bool locked_here = false;
  if (area != nullptr) {
    recno = area->RecNo();
    if (!area->HoldsRecordLock(recno)) {
      // The lock comes first: refused, no editor opens and nothing is written.
      if (!area->LockRecord(recno)) {
        MSGSTOP(Value::Text("Record in use"), Value::Text("Please, try again"));
        return;
      }
      locked_here = true;
    }
  }
  // Read under the lock: the editor starts from the record as it is stored now.
  Value value = c->Data();
  EvalIf(c->bPrevEdit, {value, Value::FromObject(keep)});
  const bool accepted = lEditCol(column, &value, c->cPicture, c->bValid);
  if (accepted) {
    EvalValue(c->bData, {value});
    if (area != nullptr) area->Commit();
  }
  if (locked_here) area->UnlockRecord(recno);
  if (!accepted) {
    DrawSelect();
    return;
  }
  EvalIf(c->bPostEdit, {value, Value::FromObject(keep)});
  DrawSelect();
  switch (c->nEditMove) {
    case 1: GoRight(); break;
    case 2: GoDown(); break;
    case 3: GoLeft(); break;
    case 4: GoUp(); break;
    default: break;
  }
}

}  // namespace xb::ui
