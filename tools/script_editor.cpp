/*
 * Shows a test script (TTestPartner) in an editor window. On the left is a browse of its rows,
 * each with a mark picture and a caption; on the right are two inspector browses listing the data
 * of the current row's control and of the row itself. Movable splitters separate the parts, and a
 * button bar and a popup menu of statement kinds sit above them. Show builds the menu and then the
 * window, and MakeWindow stores the editor in OpenEditors under its window, so the editor lives as
 * long as that window. Every block holds only a weak pointer and does nothing once the editor is
 * gone. Edits change script->aItems directly and then call RefreshRows, which rebuilds the
 * browse's row array and keeps the cursor in range. Rows can also be written in a keyed text
 * format, and the editor's functions are registered by name.
 */
#include "tools/script_editor.h"

#include <algorithm>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/kit/common_dialog_calls.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tools/dialog_controls.h"
#include "tools/row_options.h"
#include "tools/script_list.h"
#include "tools/test_partner.h"
#include "tools/test_series.h"
#include "ui/browse/browse_strip.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/menu.h"
#include "ui/kit/menu_builder.h"
#include "ui/kit/splitter.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/btnbmp.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

namespace xb::tools {
namespace script_editor {

using namespace xb::literals;

// Geometry of the window's parts, pixels.
constexpr int kListWidth = 294;
constexpr int kSplitterThickness = 6;
constexpr int kFirstInspectorHeight = 320;
constexpr int kHeadingHeight = 13;       // a click above it is on the list's heading
constexpr int kMarkColumnWidth = 20;     // the first column, the mark
// Also the right edge up to which a Shift+click shows the row's script.
constexpr int kCaptionColumnWidth = 337;
// Added to the top of the current line when placing a row's options dialog.
constexpr int kOptionDialogDrop = 14;    // a row's dialog opens this far below its cell

// Colours of the row list (Windows colour numbers).
constexpr gui::ColorRef kSelectedPane = 8421504;
// Statement rows and unmarked controls share one pane colour; block statements (FOR, IF, DO
// WHILE...) get another.
constexpr gui::ColorRef kStatementPane = 15790320;
constexpr gui::ColorRef kBlockPane = 13421772;
constexpr gui::ColorRef kUnmarkedPane = 15790320;
constexpr gui::ColorRef kUnmarkedText = 12632256;
constexpr gui::ColorRef kUnmarkedFocusPane = 14145495;

// Mouse flags (MK_*).
constexpr int kMkLButton = 0x0001, kMkShift = 0x0004;

// Pads to 12 but never cuts: "cond inicio" gets one trailing blank, and a longer key is kept
// whole.
std::string Pad12(std::string_view key) {
  std::string out(key);
  out.resize(std::max<size_t>(12, out.size()), ' ');
  return out;
}

// The xBase logical literals.
std::string Flag(bool on) { return on ? ".T." : ".F."; }

// Line("clase", "TGET") gives "clase" followed by seven blanks, then "TGET" and CR LF.
std::string Line(std::string_view key, std::string_view value) {
  return Pad12(key) + std::string(value) + "\r\n";
}

// A control row with its mark unticked is drawn greyed.
bool IsUnmarkedControl(const TTPItem& row) { return !row.lBucle && !row.lChecked; }

// The window of the editor: it lets its editor go when it is destroyed, and erases the
// temporary files the text viewer was given.
class ScriptWindow : public ui::TWindow {
 public:
  bool Destroy() override;
};

// Created on first use and never destroyed, so it is still usable while windows close during
// program exit. Each window maps to the editor it shows.
std::map<const ui::TWindow*, std::shared_ptr<ScriptEditor>>& OpenEditors() {
  static auto* editors = new std::map<const ui::TWindow*, std::shared_ptr<ScriptEditor>>();
  return *editors;
}

bool ScriptWindow::Destroy() {
  // The editor goes after this message: its controls may still be in use below.
  if (auto it = OpenEditors().find(this); it != OpenEditors().end()) {
    // Moved into a local before the entry is erased, so the map no longer holds the editor while
    // it is still alive.
    std::shared_ptr<ScriptEditor> editor = std::move(it->second);
    OpenEditors().erase(it);
  }
  EraseEditFiles();
  return TWindow::Destroy();
}

Value Block(std::function<Value(Args)> fn) { return ToolBlock(std::move(fn)); }

}  // namespace script_editor

// Writes a "[ITEM]" block with class, mark, statement flag and level. Statement rows add a
// "[BUCLE]" block with their trimmed parameters; "inicio" holds lFin. Control rows add the click
// flag and point instead.
std::string ItemFormatText(const TTPItem& row) {
  using namespace script_editor;
  std::string out = "\r\n[ITEM]\r\n";
  out += Line("clase", row.cxClassName);
  out += Line("marcado", Flag(row.lChecked));
  out += Line("bucle", Flag(row.lBucle));
  out += Line("nivel", std::to_string(row.nNivel));
  if (row.lBucle) {
    out += "\r\n[BUCLE]\r\n";
    out += Line("tipo", TrimBlanks(row.cType));
    out += Line("inicio", Flag(row.lFin));
    out += Line("cond inicio", TrimBlanks(row.cIni));
    out += Line("cond fin", TrimBlanks(row.cFin));
    out += Line("nom var", TrimBlanks(row.cVar));
    out += Line("condicion", TrimBlanks(row.cCondicion));
    out += Line("pasos", TrimBlanks(row.cSteps));
  } else {
    out += Line("Click", Flag(row.lClickear));
    out += Line("X", std::to_string(row.nXClick));
    out += Line("Y", std::to_string(row.nYClick));
  }
  return out;
}

std::string FormatFileText(const TTestPartner& script) {
  // An empty script gives an empty text.
  std::string out;
  for (const auto& row : script.aItems) out += ItemFormatText(*row);
  return out;
}

gui::ColorRef RowPane(const TTPItem& row) {
  using namespace script_editor;
  // The selection colour wins over every other one, then statement kinds, then unmarked controls;
  // marked controls are white.
  if (row.lSelected) return kSelectedPane;
  if (row.lBucle) return row.cType == "SENTENCIA" ? kStatementPane : kBlockPane;
  if (!row.lChecked) return kUnmarkedPane;
  return gui::kWhite;
}

const ClassInfo& ScriptEditor::Class() const {
  static const ClassInfo info = ClassInfo("TSCRIPTEDITOR");
  return info;
}

// ---- the window

std::shared_ptr<ScriptEditor> ScriptEditor::Show(std::shared_ptr<TTestPartner> script) {
  // The editor must be owned by a shared_ptr before the menu and window are made, since both call
  // shared_from_this.
  auto editor = std::make_shared<ScriptEditor>();
  editor->script = std::move(script);
  // The pictures of the mark column, from the browses' shared strip.
  editor->marks_ = {ui::LOADBMPBRW(Value::Text("check")), ui::LOADBMPBRW(Value::Text("nocheck")),
                    ui::LOADBMPBRW(Value::Text("lbEmpty"))};
  editor->MakeStatementMenu();
  editor->MakeWindow();
  return editor;
}

void ScriptEditor::MakeWindow() {
  using namespace script_editor;
  auto owner = std::make_shared<ScriptWindow>();
  ui::TWindow::NewOptions o;
  // Pixel coordinates, as the `pixel` option says.
  o.top = 10, o.left = 10, o.bottom = 800, o.right = 550;
  o.pixel = true;
  o.title = "Scripts";
  o.style = gui::WS_OVERLAPPED | gui::WS_CAPTION | gui::WS_SYSMENU | gui::WS_THICKFRAME |
            gui::WS_MINIMIZEBOX | gui::WS_MAXIMIZEBOX;
  // If the window can't be set up, the editor is never registered and is returned without a window
  // or list.
  if (!owner->Setup(o)) return;
  window = owner;
  // This map entry is the strong reference that keeps the editor alive while its window exists.
  OpenEditors()[owner.get()] = std::static_pointer_cast<ScriptEditor>(shared_from_this());
  // The order matters: the list starts below the bar, the inspectors start at the list's top, and
  // the splitters are measured from both.
  MakeBar(*owner);
  MakeList(*owner);
  MakeInspectors(*owner);
  // The splitters: one between the list and the inspectors, one between the two inspectors.
  ui::TSplitter::Options v;
  v.top = list->nTop, v.left = kListWidth, v.vertical = true, v.length = list->nHeight();
  v.thickness = kSplitterThickness;
  v.before = {list->hWnd};
  vertical = ui::TSplitter::New(owner.get(), v);
  ui::TSplitter::Options h;
  h.top = inspectors[0]->nBottom + 1, h.left = kListWidth + kSplitterThickness;
  h.vertical = false, h.length = inspectors[0]->nWidth(), h.thickness = kSplitterThickness;
  h.before = {inspectors[0]->hWnd};
  h.after = {inspectors[1]->hWnd};
  horizontal = ui::TSplitter::New(owner.get(), h);
  // The list is on the left; both inspectors and the horizontal splitter are on the right, so
  // dragging the vertical splitter resizes all of them.
  vertical->SetNeighbours({list->hWnd}, {inspectors[0]->hWnd, horizontal->hWnd, inspectors[1]->hWnd});
  std::weak_ptr<ScriptEditor> weak = std::static_pointer_cast<ScriptEditor>(shared_from_this());
  // Every resize lays the parts out again from the splitters' positions.
  owner->bResized = Block([weak](Args) {
    if (auto self = weak.lock()) self->Layout();
    return Value();
  });
  Layout();
  // Fills the inspectors for the starting row.
  RowChanged();
  // On top, neither moved, sized nor activated; then shown.
  gui::SetWindowPos(owner->hWnd, gui::HWND_TOP, 0, 0, 0, 0,
                    gui::SWP_NOMOVE | gui::SWP_NOSIZE | gui::SWP_NOACTIVATE);
  owner->Activate("NORMAL");
}

void ScriptEditor::MakeBar(ui::TWindow& owner) {
  using namespace script_editor;
  bar = std::make_shared<ui::TBar>();
  std::vector<Value> a(10);
  a[0] = Value::FromObject(owner.shared_from_this());
  a[1] = Value::Int(25);
  a[2] = Value::Int(27);
  bar->New(Args(std::span<Value>(a)));
  std::weak_ptr<ScriptEditor> weak = std::static_pointer_cast<ScriptEditor>(shared_from_this());
  // Each button's action runs on the editor only while it still exists. `group` starts a new group
  // of buttons on the bar, and args[7] is the bar that owns the button.
  auto add = [&](const char* picture, bool group, std::function<void(ScriptEditor&)> action,
                 bool enabled = true) {
    std::vector<Value> args(21);
    args[0] = Value::Text(picture);
    args[5] = Block([weak, action = std::move(action)](Args) {
      if (auto self = weak.lock()) action(*self);
      return Value();
    });
    args[6] = Value::Logical(group);
    args[7] = Value::FromObject(bar);
    auto button = std::make_shared<ui::TBtnBmp>();
    button->NewBar(Args(std::span<Value>(args)));
    if (!enabled && button->hWnd != 0) gui::EnableWindow(button->hWnd, false);
  };
  // Shows the generated script of the whole test in an editor.
  add("wizard", false, [](ScriptEditor& e) { (void)EDIT(e.script->GenScript(true)); });
  add("flash", false, [](ScriptEditor& e) {
    e.FlashItem();
    e.list->SetFocus();
  });
  // With an empty file name, Save asks for one first.
  add("save", true, [](ScriptEditor& e) { e.Save(e.script->cFileName); });
  add("undo", true, [](ScriptEditor&) { ui::MSGINFO(Value::Text("Cut")); }, false);
  add("redo", false, [](ScriptEditor&) { ui::MSGINFO(Value::Text("Cut")); }, false);
  add("cut", true, [](ScriptEditor&) { ui::MSGINFO(Value::Text("Cut")); });
  add("copy", false, [](ScriptEditor& e) { e.script->Copy(); });
  add("paste", false, [](ScriptEditor&) { ui::MSGINFO(Value::Text("Paste")); });
  add("TabLeft", true, [](ScriptEditor& e) { e.GoLeft(); });
  add("TabRight", false, [](ScriptEditor& e) { e.GoRight(); });
  add("Up", true, [](ScriptEditor& e) { e.GoUp(); });
  add("down", false, [](ScriptEditor& e) { e.GoDown(); });
  add("senten", true, [](ScriptEditor& e) {
    auto owner = e.window.lock();
    if (owner == nullptr || e.statements == nullptr) return;
    const std::vector<std::shared_ptr<ui::TBtnBmp>> buttons = e.bar->Buttons();
    // The popup opens at the bottom-left of the last bar button, in the window's coordinates; with
    // no buttons it opens at 0,0.
    const gui::Hwnd last = buttons.empty() ? 0 : buttons.back()->hWnd;
    const gui::Rect r = last != 0 ? gui::MapWindowRect(0, owner->hWnd, gui::GetWindowRect(last))
                                  : gui::Rect{};
    e.statements->Activate(r.bottom, r.left, owner->hWnd, owner.get(), /*end=*/false);
  });
}

void ScriptEditor::MakeStatementMenu() {
  using namespace script_editor;
  struct Item {
    const char* prompt;
    const char* picture;
    const char* kind;
  };
  static constexpr Item kItems[] = {
      {"Sentencia", "Senten", "SENTENCIA"}, {"For", "for", "FOR"},
      {"Next", "next", "NEXT"},             {"If", "if", "IF"},
      {"Else", "else", "ELSE"},             {"Endif", "endif", "ENDIF"},
      {"Do While", "dowhile", "DOWHILE"},   {"Loop", "loop", "LOOP"}};
  std::weak_ptr<ScriptEditor> weak = std::static_pointer_cast<ScriptEditor>(shared_from_this());
  // Items are added between MENUBEGIN and MENUEND, and MENUEND hands back the popup that was
  // built.
  ui::MENUBEGIN(/*popup=*/true);
  for (const Item& item : kItems) {
    std::vector<Value> args(15);
    args[0] = Value::Text(item.prompt);
    // Choosing a kind inserts that statement at the current row (see InsertLabel); the list then
    // takes the focus and is repainted.
    args[4] = Block([weak, kind = std::string(item.kind)](Args) {
      if (auto self = weak.lock()) {
        self->InsertLabel(kind);
        self->list->SetFocus();
        self->list->Refresh();
      }
      return Value();
    });
    args[6] = Value::Text(item.picture);
    ui::MENUADDITEM(Args(std::span<Value>(args)));
  }
  statements = ui::MENUEND();
}

void ScriptEditor::MakeList(ui::TWindow& owner) {
  using namespace script_editor;
  std::weak_ptr<ScriptEditor> weak = std::static_pointer_cast<ScriptEditor>(shared_from_this());
  // Wraps a member action so that it reaches the editor through the weak pointer and answers nil
  // once the editor is gone.
  auto with = [weak](std::function<Value(ScriptEditor&, Args)> fn) {
    return Block([weak, fn = std::move(fn)](Args a) {
      if (auto self = weak.lock()) return fn(*self, a);
      return Value();
    });
  };
  // The list starts just below the bar, or at 0 when there is none.
  const int top = bar != nullptr ? bar->nBottom + 1 : 0;
  std::vector<Value> a(30);
  a[0] = Value::Int(top);
  a[1] = Value::Int(0);
  a[2] = Value::Int(kListWidth);
  a[3] = Value::Int(300);
  // The line block answers the mark picture and the caption of the row at the cursor. Out of
  // range, as on the single line of an empty script, it answers the empty picture and a blank
  // caption.
  a[4] = with([](ScriptEditor& e, Args) {
    const int at = e.list != nullptr ? e.list->nAt : 0;
    const int rows = static_cast<int>(e.script->aItems.size());
    if (at < 1 || at > rows) return Value::NewArray({e.marks_[2], Value::Text("")});
    return Value::NewArray({e.GetBmp(at), Value::Text(e.script->aItems[at - 1]->GetCaption())});
  });
  a[5] = Value::NewArray({Value::Text("Selec."), Value::Text("Caption")});
  a[6] = Value::NewArray({Value::Int(kMarkColumnWidth), Value::Int(kCaptionColumnWidth)});
  a[7] = Value::FromObject(owner.shared_from_this());
  a[11] = with([](ScriptEditor& e, Args) {
    e.RowChanged();
    return Value();
  });
  a[12] = with([](ScriptEditor& e, Args) {
    e.EditOption();
    return Value();
  });
  a[21] = Value::Logical(true);
  // The block at a[25] receives a row, a column and mouse flags and passes them to SetClick.
  a[25] = with([](ScriptEditor& e, Args args) {
    e.SetClick(static_cast<int>(args[0].AsNumber(0)), static_cast<int>(args[1].AsNumber(0)),
               static_cast<int>(args[2].AsNumber(0)));
    return Value();
  });
  a[26] = Value::NewArray({with([](ScriptEditor& e, Args) {
                             e.Seleccion();
                             return Value();
                           }),
                           Value()});
  auto browse = std::make_shared<TWBrowse2>();
  ui::TWBrowse::New(Args(std::span<Value>(a)), browse);
  list = browse;
  // The rows as objects; with none, one empty line.
  list->SetArray(rows_);
  RefreshRows();
  list->bLogicLen = with([](ScriptEditor& e, Args) {
    // At least 1, so an empty script still shows one line.
    e.list->nLen = std::max<int>(1, static_cast<int>(e.script->aItems.size()));
    return Value::Int(e.list->nLen);
  });
  list->bKeyDown = with([](ScriptEditor& e, Args args) {
    return Value::Int(e.TeclasLbx(static_cast<int>(args[0].AsNumber(0)),
                                  static_cast<int>(args[1].AsNumber(0))));
  });
  list->nLineStyle = 3;  // no lines
  list->lAlterClr = false;
  list->nXClrPane = Value::Int(gui::kWhite);
  std::weak_ptr<ScriptEditor> self = weak;
  // The colours are worked out from Current(). With no row only the focus colours are set;
  // unmarked controls get grey text and their own focus pane, and selected rows get white text.
  list->row_colours = [self] {
    TWBrowse2::RowColours c;
    auto e = self.lock();
    if (e == nullptr) return c;
    const TTPItem* row = e->Current();
    c.focus_text = gui::GetSysColor(gui::kColorHighlightText);
    c.focus_pane = gui::GetSysColor(gui::kColorHighlight);
    if (row == nullptr) return c;
    c.pane = RowPane(*row);
    c.text = IsUnmarkedControl(*row) ? kUnmarkedText : row->lSelected ? gui::kWhite : gui::kBlack;
    if (IsUnmarkedControl(*row)) c.focus_pane = kUnmarkedFocusPane;
    return c;
  };
}

void ScriptEditor::MakeInspectors(ui::TWindow& owner) {
  using namespace script_editor;
  const int top = list->nTop;
  const int left = kListWidth + kSplitterThickness;
  const int heights[2] = {kFirstInspectorHeight, 200};
  // The first inspector is 320 pixels high at the list's top; the second starts one splitter below
  // it and is 200 pixels high.
  const int tops[2] = {top, top + kFirstInspectorHeight + kSplitterThickness};
  // The browses' colour setting chooses between the button face and window colours for the
  // inspectors' pane.
  const bool button_face = ui::LCOLORBRW().AsLogical(false);
  const gui::ColorRef pane =
      gui::GetSysColor(button_face ? gui::kColorBtnFace : gui::kColorWindow);
  for (int i = 0; i < 2; ++i) {
    // The inspectors show the script's aObjInfo and aObjInfo2; a non-array is replaced by an empty
    // one first.
    Value& data = i == 0 ? script->aObjInfo : script->aObjInfo2;
    if (!data.IsArray()) data = Value::NewArray();
    std::vector<Value> a(30);
    a[0] = Value::Int(tops[i]);
    a[1] = Value::Int(left);
    a[2] = Value::Int(300);
    a[3] = Value::Int(heights[i]);
    a[5] = Value::NewArray({Value::Text(" "), Value::Text("DataName"), Value::Text("Value")});
    a[6] = Value::NewArray({Value::Int(16), Value::Int(80), Value::Int(200)});
    a[7] = Value::FromObject(owner.shared_from_this());
    a[16] = Value::Int(0);
    a[17] = Value::Int(pane);
    a[21] = Value::Logical(true);
    auto browse = ui::TWBrowse::New(Args(std::span<Value>(a)));
    browse->SetArray(data);
    std::weak_ptr<ui::TWBrowse> weak = browse;
    // The line block reads through `rows`. LoadaObjInfo clears and refills the items of this same
    // array rather than assigning a new one.
    Value rows = data;
    browse->bLine = Block([weak, rows](Args) -> Value {
      auto b = weak.lock();
      const auto& items = rows.array()->items;
      // Out of range, the block answers three blanks.
      if (b == nullptr || b->nAt < 1 || b->nAt > static_cast<int>(items.size())) {
        return Value::NewArray({Value::Text(""), Value::Text(""), Value::Text("")});
      }
      const Value& row = items[static_cast<size_t>(b->nAt - 1)];
      // A row that isn't an array is treated as an empty pair, giving a blank name and a nil
      // value.
      const auto& pair = row.IsArray() ? row.array()->items : std::vector<Value>{};
      const std::string name(pair.size() > 0 ? pair[0].AsText() : std::string_view());
      const Value value = pair.size() > 1 ? pair[1] : Value();
      return Value::NewArray({Value::Text(" "), Value::Text(HUNGARA(name)),
                              Value::Text(CVALTOCHAR(value))});
    });
    // Uses the browses' common line style, or 5 when the setting isn't a number.
    browse->nLineStyle = static_cast<int>(ui::NLINESTYLE().AsNumber(5));
    browse->lAlterClr = false;
    browse->nxClrText = Value::Int(0);
    browse->nXClrPane = Value::Int(pane);
    browse->nClrPRow1 = browse->nClrPRow2 = static_cast<int>(pane);
    browse->nClrTRow1 = browse->nClrTRow2 = 0;
    browse->nClrBackFocus = static_cast<int>(gui::GetSysColor(gui::kColorHighlight));
    browse->nClrBackFocusNoFocused = browse->nClrBackFocus;
    browse->nClrForeFocus = static_cast<int>(gui::GetSysColor(gui::kColorHighlightText));
    inspectors[static_cast<size_t>(i)] = browse;
  }
}

void ScriptEditor::Layout() {
  using namespace script_editor;
  auto owner = window.lock();
  // Nothing is laid out until every part exists, for example when a resize arrives while the
  // window is still being built.
  if (owner == nullptr || owner->hWnd == 0 || list == nullptr || vertical == nullptr ||
      horizontal == nullptr) {
    return;
  }
  const gui::Rect client = gui::GetClientRect(owner->hWnd);
  const int top = bar != nullptr && bar->hWnd != 0 ? bar->nBottom + 1 : 0;
  const int height = std::max(1, client.bottom - top);
  const int split = vertical->Position();
  const int right_left = split + kSplitterThickness;
  const int right_width = std::max(1, client.right - right_left);
  list->Move(top, 0, std::max(1, split), height);
  vertical->Move(top, split, kSplitterThickness, height);
  // The horizontal splitter is held inside the client area: with the bar ending at 29 (top 30), a
  // bottom of 700 and the splitter at 900, middle becomes 693, and the second inspector is left at
  // its minimum height of 1.
  const int middle = std::clamp(horizontal->Position(), top + 1, std::max(top + 1, client.bottom - kSplitterThickness - 1));
  inspectors[0]->Move(top, right_left, right_width, std::max(1, middle - top));
  horizontal->Move(middle, right_left, right_width, kSplitterThickness);
  const int second_top = middle + kSplitterThickness;
  inspectors[1]->Move(second_top, right_left, right_width, std::max(1, client.bottom - second_top));
}

void ScriptEditor::RefreshRows() {
  auto& items = rows_.array()->items;
  items.clear();
  for (const auto& row : script->aItems) items.push_back(Value::FromObject(row));
  if (list != nullptr) {
    const int rows = static_cast<int>(script->aItems.size());
    // The cursor is kept among the rows: with 5 rows, 7 becomes 5; with none, clamp(x, 0, 0) gives
    // 0.
    list->nAt = std::clamp(list->nAt, rows > 0 ? 1 : 0, rows);
    list->nLen = std::max(1, rows);
    if (list->hWnd != 0) list->Refresh();
  }
}

// ---- the rows

int ScriptEditor::CurrentRow() const {
  // Before the list exists, the first row counts as current.
  if (list == nullptr) return script->aItems.empty() ? 0 : 1;
  const int rows = static_cast<int>(script->aItems.size());
  // 0 means no current row; the rows are 1-based.
  return list->nAt >= 1 && list->nAt <= rows ? list->nAt : 0;
}

TTPItem* ScriptEditor::Current() const {
  const int at = CurrentRow();
  return at == 0 ? nullptr : script->aItems[static_cast<size_t>(at - 1)].get();
}

Value ScriptEditor::GetBmp(int row) const {
  if (row < 1 || row > static_cast<int>(script->aItems.size())) return marks_[2];
  const TTPItem& item = *script->aItems[static_cast<size_t>(row - 1)];
  // Statement rows have no mark and show the empty picture.
  if (item.lBucle) return marks_[2];
  return item.lChecked ? marks_[0] : marks_[1];
}

void ScriptEditor::RowChanged() {
  TTPItem* row = Current();
  Value control;
  Value itself;
  if (row != nullptr) {
    // Rows whose cValtype is "N" show the row itself in the first inspector; the others show the
    // row's oObject. The second inspector always shows the row.
    control = row->cValtype == "N" ? Value::FromObject(script->aItems[static_cast<size_t>(CurrentRow() - 1)])
                                   : row->oObject;
    itself = Value::FromObject(script->aItems[static_cast<size_t>(CurrentRow() - 1)]);
  }
  LoadaObjInfo(control, 1);
  LoadaObjInfo(itself, 2);
  for (const auto& inspector : inspectors) {
    if (inspector == nullptr) continue;
    // GoTop keeps the inspector's cursor from staying past the end of a shorter new list.
    inspector->GoTop();
    if (inspector->hWnd != 0) inspector->Refresh();
  }
}

void ScriptEditor::LoadaObjInfo(const Value& value, int which) {
  // 1 selects the first inspector's data; any other number selects the second's.
  Value& data = which == 1 ? script->aObjInfo : script->aObjInfo2;
  if (!data.IsArray()) data = Value::NewArray();
  auto& items = data.array()->items;
  items.clear();
  // A non-object leaves the inspector empty.
  if (!value.IsObject()) return;
  const std::shared_ptr<Object> object = value.object();
  const std::vector<std::string> names = object->Class().DataNames();
  if (names.empty()) {
    ui::MSGALERT(Value::Text("Class no exports methods to access data"));
    return;
  }
  // The wait cursor is set only after the early returns, so every path that sets it also restores
  // it.
  const gui::Cursor previous = gui::SetCursor(gui::LoadCursor(gui::IDC_WAIT));
  for (const std::string& name : names) {
    items.push_back(Value::NewArray({Value::Text(name), object->GetData(name)}));
  }
  // The array data among the first ones whose names begin with "A" show their elements.
  for (size_t i = 0; i < items.size(); ++i) {
    const auto& pair = items[i].array()->items;
    const std::string name(pair[0].AsText());
    if (name.empty() || name[0] != 'A') break;
    if (!pair[1].IsArray()) continue;
    std::vector<Value> elements;
    for (const Value& element : pair[1].array()->items) {
      elements.push_back(Value::NewArray({Value::Text(" "), element}));
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(i + 1), elements.begin(),
                 elements.end());
    // Skips over the rows just inserted, so their blank names never end the loop.
    i += elements.size();
  }
  gui::SetCursor(previous);
}

void ScriptEditor::InsertLabel(std::string_view kind) {
  auto& rows = script->aItems;
  const int at = CurrentRow();
  if (at == 0) return;
  TTPItem& current = *rows[static_cast<size_t>(at - 1)];
  if (current.lBucle) {
    // A statement row: an open one goes (ELSE alone, any other kind with the first later row
    // that closes a block at its level, the rows between moving one level left); a closing one
    // stays.
    if (current.lFin) return;
    const size_t here = static_cast<size_t>(at - 1);
    if (kind != "ELSE") {
      size_t closing = rows.size();
      for (size_t i = here + 1; i < rows.size(); ++i) {
        if (rows[i]->lBucle && rows[i]->lFin && rows[i]->nNivel == current.nNivel) {
          closing = i;
          break;
        }
      }
      for (size_t i = here + 1; i < closing; ++i) rows[i]->nNivel = std::max(1, rows[i]->nNivel - 1);
      // The closing row is erased first, being later in the list, so `here` still points at the
      // opening row. Example: FOR(1), A(2), B(2), NEXT(1) with IF chosen on FOR leaves A(1), B(1).
      if (closing < rows.size()) rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(closing));
    }
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(here));
    RefreshRows();
    return;
  }
  // On a control row, a new statement of the chosen kind is inserted above it.
  const bool opens = kind == "FOR" || kind == "DOWHILE" || kind == "IF";
  int level = 1;
  if (opens) {
    // An opening statement takes the level of the row above it, or 1 at the top. Any other kind
    // takes one less than the current row's level (at least 1) when between the first and last
    // rows, and 1 at either end.
    level = at > 1 ? rows[static_cast<size_t>(at - 2)]->nNivel : 1;
  } else if (at > 1 && at < static_cast<int>(rows.size())) {
    level = std::max(1, current.nNivel - 1);
  }
  auto row = TTPItem::New2(*script, kind);
  row->nNivel = level;
  rows.insert(rows.begin() + (at - 1), row);
  // The rows after it move with the block: in for an opening statement, out for a closing one.
  const int shift = opens ? 1 : (kind == "NEXT" || kind == "LOOP" || kind == "ENDIF") ? -1 : 0;
  if (shift != 0) {
    for (size_t i = static_cast<size_t>(at); i < rows.size(); ++i) rows[i]->nNivel += shift;
  }
  RefreshRows();
}

void ScriptEditor::GoLeft() {
  const TTPItem* current = Current();
  for (const auto& row : script->aItems) {
    // Both the selected rows and the current row move left, never below level 1.
    if (row->lSelected || row.get() == current) row->nNivel = std::max(1, row->nNivel - 1);
  }
  RefreshRows();
}

void ScriptEditor::GoRight() {
  const TTPItem* current = Current();
  for (const auto& row : script->aItems) {
    // The same rows move right, with no upper limit.
    if (row->lSelected || row.get() == current) ++row->nNivel;
  }
  RefreshRows();
}

void ScriptEditor::GoUp() {
  const int at = CurrentRow();
  if (at <= 1) return;
  auto& rows = script->aItems;
  auto& upper = rows[static_cast<size_t>(at - 2)];
  auto& lower = rows[static_cast<size_t>(at - 1)];
  // Example: B at level 1 in row 2 and A at level 2 in row 3; GoUp on row 3 puts A in row 2 at
  // level 1 and B in row 3 at level 2.
  std::swap(upper->nNivel, lower->nNivel);  // the levels stay with the places
  std::swap(upper, lower);
  // The list's cursor follows the row it moved.
  if (list != nullptr) list->GoUp();
  RefreshRows();
}

void ScriptEditor::GoDown() {
  const int at = CurrentRow();
  auto& rows = script->aItems;
  if (at == 0 || at >= static_cast<int>(rows.size())) return;
  auto& upper = rows[static_cast<size_t>(at - 1)];
  auto& lower = rows[static_cast<size_t>(at)];
  std::swap(upper->nNivel, lower->nNivel);
  std::swap(upper, lower);
  if (list != nullptr) list->GoDown();
  RefreshRows();
}

void ScriptEditor::ToggleCurrentMark() {
  // Statement rows can be toggled too, though their mark shows no picture.
  if (TTPItem* row = Current()) row->lChecked = !row->lChecked;
  RefreshRows();
}

void ScriptEditor::SetClick(int row, int col, int flags, int mode) {
  using namespace script_editor;
  const bool shift = gui::GetKeyState(gui::VK_SHIFT) < 0;
  // Key moves call this with row -1. With Shift held, both the row left behind and the new current
  // row are selected, using the key TeclasLbx stored just before the call.
  if (shift && row < 0) {
    // Shift+Up / Shift+Down: the row left behind (below after Up, above after Down) and the new
    // current row become selected.
    const int at = CurrentRow();
    auto& rows = script->aItems;
    const int left = last_key_ == gui::VK_UP ? at + 1 : at - 1;
    if (left >= 1 && left <= static_cast<int>(rows.size())) rows[static_cast<size_t>(left - 1)]->lSelected = true;
    if (at >= 1) rows[static_cast<size_t>(at - 1)]->lSelected = true;
    RefreshRows();
    return;
  }
  // Without Shift, a key move stops here while an arrow key is still down, so moving the cursor
  // changes nothing.
  if (gui::GetKeyState(gui::VK_UP) < 0 || gui::GetKeyState(gui::VK_DOWN) < 0) return;
  if (mode == 1) {
    ToggleCurrentMark();
    return;
  }
  if (row < 0 || row < kHeadingHeight) return;
  // A click in the first column toggles the mark; a click above the list's heading height has
  // already been ignored.
  if (col < kMarkColumnWidth) {
    ToggleCurrentMark();
    return;
  }
  // Shift with a left click on the caption shows the script that this row alone generates, with
  // the label and count of the last block above it.
  if (flags == (kMkLButton | kMkShift) && col < kCaptionColumnWidth) {
    TTPItem* current = Current();
    if (current == nullptr) return;
    int count = 0;
    const std::string label = script->GetLastLabel(CurrentRow(), count);
    ui::MSGINFO(Value::Text(current->GenScript(label, count)), Value::Text("Script"));
  }
}

// Always answers 0. The key is remembered first so that SetClick can tell Up from Down, and
// nOldRow is updated after any key.
int ScriptEditor::TeclasLbx(int key, int flags) {
  last_key_ = key;
  switch (key) {
    case gui::VK_SPACE:
      ToggleCurrentMark();
      break;
    case gui::VK_UP:
    case gui::VK_DOWN:
      SetClick(-1, -1, flags);
      break;
    case gui::VK_ESCAPE:
      // Escape clears the selection of every row.
      for (const auto& row : script->aItems) row->lSelected = false;
      RefreshRows();
      break;
    case gui::VK_RETURN:
      EditOption();
      break;
    default:
      break;
  }
  if (list != nullptr) list->nOldRow = CurrentRow();
  return 0;
}

void ScriptEditor::Seleccion() {
  if (list == nullptr) return;
  // The list's flag switches on every call, and every row's mark is set to it, so all rows become
  // marked or all unmarked.
  list->lSelected = !list->lSelected;
  for (const auto& row : script->aItems) row->lChecked = list->lSelected;
  RefreshRows();
}

void ScriptEditor::EditOption() {
  using namespace script_editor;
  TTPItem* row = Current();
  if (row == nullptr) return;
  std::optional<gui::Point> corner;
  if (list != nullptr && list->hWnd != 0) {
    // The current line's top is its screen position times the row height, for example 3 × 18 = 54,
    // plus the 14-pixel drop gives 68 pixels down in the list. The result is turned into a screen
    // point; without a list window the dialog is centred.
    const int top = list->nRowPos * list->nHRow();
    corner = gui::ClientToScreen(list->hWnd, {0, top + kOptionDialogDrop});
  }
  // The list is repainted only when the dialog was accepted.
  if (EditRowOption(*row, corner)) RefreshRows();
}

void ScriptEditor::FlashItem() {
  const TTPItem* row = Current();
  if (row == nullptr) return;
  const gui::Hwnd hwnd = row->Handle();
  // Flashes four times, 100 ms apart; pending messages are handled between flashes so each flash
  // is painted while this loop runs.
  for (int i = 0; i < 4; ++i) {
    FLASH(hwnd);
    gui::ProcessPendingMessages();
    os::CurrentClock().Sleep(100);
  }
}

bool ScriptEditor::Save(std::string file) {
  // With a blank name the user is asked for a file; cancelling the dialog answers false.
  if (TrimBlanks(file).empty()) {
    file = kit::CGETFILE("*.tpf", "Salvar formato", 1, "", /*save=*/true);
    if (TrimBlanks(file).empty()) return false;
  }
  // The name is stored before writing, so it is kept even if the write fails.
  script->cFileName = file;
  const os::Result<std::string> path = os::ResolvePath(file);
  // A path that can't be resolved is reported like a failed write.
  os::Status written = path.ok() ? os::WriteFileAtomically(*path, FormatFileText(*script))
                                 : path.status();
  if (!written.ok()) {
    ui::MSGSTOP(Value::Text("No se ha podido grabar el formato " + file + " (" +
                            written.ToString() + ")."));
    return false;
  }
  // The file shown by its whole path, in the case it was given.
  (void)os::OpenTextViewer(*path);
  return true;
}

// ---- by name

namespace script_editor {

std::shared_ptr<TTestPartner> ScriptArg(const Value& v) {
  // Null for anything that isn't a TTestPartner object.
  return v.IsObject() ? std::dynamic_pointer_cast<TTestPartner>(v.object()) : nullptr;
}

// The editor of the window a list belongs to.
std::shared_ptr<ScriptEditor> EditorOf(const Value& list) {
  // A linear search of the open editors for the one whose list is the given object.
  for (const auto& [window, editor] : OpenEditors()) {
    if (list.IsObject() && editor->list != nullptr && editor->list.get() == list.object().get()) {
      return editor;
    }
  }
  return nullptr;
}

void RegisterFunctions(FunctionTable& table) {
  RegisterSeriesFunctions(table);
  RegisterRowOptionFunctions(table);
  table.Register("SCRIPTEDITOR", [](Args a) -> Value {
    auto script = ScriptArg(a[0]);
    // Answers true once Show was called, even if its window couldn't be set up.
    if (script == nullptr) return Value::Logical(false);
    ScriptEditor::Show(script);
    return Value::Logical(true);
  });
  table.Register("SELECCION", [](Args a) -> Value {
    // The second argument is the list whose editor is meant.
    if (auto editor = EditorOf(a[1])) editor->Seleccion();
    return Value();
  });
  table.Register("GETBMP", [](Args a) -> Value {
    // The row number comes first and the script third; the first open editor of that script
    // answers.
    auto script = ScriptArg(a[2]);
    for (const auto& [window, editor] : OpenEditors()) {
      if (editor->script == script) return editor->GetBmp(static_cast<int>(a[0].AsNumber(0)));
    }
    return Value();
  });
  table.Register("GENSCRIPT", [](Args a) -> Value {
    auto editor = EditorOf(a[0]);
    if (editor == nullptr || editor->Current() == nullptr) return Value();
    (void)CallIfRegistered("MSGDEBUG", {Value::Text(editor->Current()->GenScript())});
    return Value();
  });
  table.Register("GETSERIE", [](Args a) -> Value {
    auto row = a[0].IsObject() ? std::dynamic_pointer_cast<TTPItem>(a[0].object()) : nullptr;
    if (row == nullptr) return Value();
    std::vector<std::string> keys;
    // A non-array second argument empties the row's keys.
    if (a[1].IsArray()) {
      for (const Value& k : a[1].array()->items) keys.emplace_back(k.AsText());
    }
    GETSERIE(*row, keys);
    return Value();
  });
}

}  // namespace script_editor

void RegisterScriptEditorFunctions(FunctionTable& table) { script_editor::RegisterFunctions(table); }

Module ScriptEditorModule() {
  // Registered after the window layer, on which it depends.
  return Module{"script editor", {"window layer"}, &RegisterScriptEditorFunctions, nullptr};
}

}  // namespace xb::tools
