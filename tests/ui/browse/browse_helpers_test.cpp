// The browse's helpers as the framework's screens meet them, through the message loop: the
// owner's last key told by the dialog's key question, SELFON with the font dialog, SETBROWSE and
// AdjClient beside a button bar, LEDITLINE's editor over the current row (its picture saved and
// looked at), SETRSIZES by name, and EditCol's combo boxes for logical values and item lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/kit/font.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/text.h"
#include "tests/ui/browse/browse_fixture.h"
#include "ui/browse/edit_line.h"
#include "ui/kit/msgbar.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/look/bar.h"

namespace xb::ui::test {
namespace {

// A value kept outside the runtime, read and written through a block (a get's variable).
Value VariableBlock(std::shared_ptr<Value> v) {
  // A non-nil first argument is stored. Either way the block returns the current value, so one
  // block serves a get as both reader and writer.
  return Value::FromBlock(MakeNativeBlock([v](Args a) -> Value {
    if (a.size() > 0 && !a[0].IsNil()) *v = a[0];
    return *v;
  }));
}

// Maps the child's screen rectangle from screen coordinates (handle 0) into the parent's client
// coordinates.
gui::Rect ClientRectIn(gui::Hwnd child, gui::Hwnd parent) {
  return gui::MapWindowRect(0, parent, gui::GetWindowRect(child));
}

TEST_F(BrowseTest, TheDialogsKeyQuestionTellsTheOwnerItsLastKey) {
  auto b = ArrayBrowse(20);
  Focus();
  struct Step {
    const char* name;
    int key;
    int last;  // the owner's nLastKey afterwards
  };
  // Down, Up, Enter (13) and Tab (9) reach the owner as its last key. Right, Home and a letter
  // leave 0 there.
  const Step steps[] = {
      {"down", gui::VK_DOWN, gui::VK_DOWN}, {"up", gui::VK_UP, gui::VK_UP},
      {"right", gui::VK_RIGHT, 0},          {"enter", gui::VK_RETURN, 13},
      {"home", gui::VK_HOME, 0},            {"a letter", 'X', 0},
      {"tab", gui::VK_TAB, 9},
  };
  for (const Step& s : steps) {
    gui::SetFocus(b->hWnd);
    // No step expects -1, so every step proves that the key press wrote nLastKey.
    dialog_->nLastKey = -1;
    driver_.PressKey(s.key);
    EXPECT_EQ(dialog_->nLastKey, s.last) << s.name;
  }
  gui::SetFocus(b->hWnd);
  // While the owner is validating, the key question must leave nLastKey alone. The 77 is only a
  // marker.
  dialog_->lValidating = true;
  dialog_->nLastKey = 77;
  driver_.PressKey(gui::VK_DOWN);
  EXPECT_EQ(dialog_->nLastKey, 77) << "a validating owner keeps its last key";
  dialog_->lValidating = false;

  Memvars().Set("oBrw", Value::FromObject(b));
  // Asked by name through the evaluator, GetDlgCode says the browse wants all keys and still
  // records 38 as the owner's last key.
  EXPECT_EQ(expr::Evaluate("oBrw:GetDlgCode(38)").AsNumber(), gui::DLGC_WANTALLKEYS);
  EXPECT_EQ(dialog_->nLastKey, 38) << "by name";
  gui::EnableWindow(b->hWnd, false);
  // A disabled browse answers 0, yet the owner's last key is still set to VK_UP.
  EXPECT_EQ(gui::SendMessage(b->hWnd, gui::WM_GETDLGCODE, gui::VK_UP, 0), 0)
      << "a disabled browse wants no keys";
  EXPECT_EQ(dialog_->nLastKey, gui::VK_UP);
}

TEST_F(BrowseTest, SelfOnGivesTheBrowseTheFontChosenAndTheFocus) {
  auto b = ArrayBrowse(10);
  // A known face, given with a -13 height, lets the test check the dialog's first selection and
  // compare row heights afterwards.
  b->SetFont(kit::TFont::New("Tahoma", 0, -13));
  const int row_before = b->nHRow();
  const Value text_colour = b->nxClrText;
  Memvars().Set("oBrw", Value::FromObject(b));
  struct Case {
    const char* name;
    bool accept;
  };
  // Two passes. Esc must leave the face and row height as they were; Return must apply the next
  // face, bold italic and a larger size.
  for (const Case c : {Case{"cancelled", false}, Case{"accepted", true}}) {
    SCOPED_TRACE(c.name);
    gui::SetFocus(dialog_->hWnd);
    std::string offered, chosen;
    // Runs when SELFON opens the font dialog. It reads the face list's current selection by its
    // index, then drives the dialog by keys.
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      const gui::Hwnd faces = gui::GetDlgItem(dlg, gui::kFontFaceList);
      auto selected = [faces] {
        char text[256] = {};
        gui::SendMessage(faces, gui::LB_GETTEXT, gui::SendMessage(faces, gui::LB_GETCURSEL),
                         reinterpret_cast<gui::LParam>(text));
        return std::string(text);
      };
      offered = selected();
      // The next face, the last style (bold italic), three sizes up (14 points), by keys.
      gui::SetFocus(faces);
      driver_.PressKey(gui::VK_DOWN);
      chosen = selected();
      gui::SetFocus(gui::GetDlgItem(dlg, gui::kFontStyleList));
      driver_.PressKey(gui::VK_END);
      gui::SetFocus(gui::GetDlgItem(dlg, gui::kFontSizeList));
      for (int i = 0; i < 3; ++i) driver_.PressKey(gui::VK_DOWN);
      driver_.PressKey(c.accept ? gui::VK_RETURN : gui::VK_ESCAPE);
    });
    // The handler above answers the font dialog while SELFON runs, so the captured texts are
    // filled by the next line.
    expr::Evaluate("SELFON(oBrw)");
    EXPECT_EQ(offered, "Tahoma") << "the dialog starts from the browse's font";
    EXPECT_EQ(gui::GetFocus(), b->hWnd);
    if (c.accept) {
      EXPECT_EQ(b->oFont->cFaceName(), chosen);
      EXPECT_NE(chosen, "Tahoma");
      EXPECT_TRUE(b->oFont->lBold());
      EXPECT_TRUE(b->oFont->lItalic());
      EXPECT_GT(b->nHRow(), row_before) << "14 points make taller rows";
    } else {
      EXPECT_EQ(b->oFont->cFaceName(), "Tahoma");
      EXPECT_EQ(b->nHRow(), row_before);
    }
    EXPECT_EQ(b->nxClrText.AsNumber(), text_colour.AsNumber()) << "the text colour stays";
  }
  // The rows are painted at their new height: the current row's highlight fills the second
  // row's height, and the row below starts after it.
  const int h = b->nHRow();
  // y = 2h − 2 lies just above the boundary at 2h and must be highlighted. y = 2h + 2 lies just
  // past it and must not be, so the highlight spans exactly the new row height.
  EXPECT_EQ(driver_.Pixel(b->hWnd, 90, h + h - 2), 8750724u);
  EXPECT_NE(driver_.Pixel(b->hWnd, 90, 2 * h + 2), 8750724u);
}

// A button bar of the dialog, on `side`.
std::shared_ptr<TBar> SideBar(const std::shared_ptr<TDialog>& owner, const char* side) {
  // These are positional arguments of TBar's New: the owner first, then 30 and 26, and the side as
  // text in the fifth. The rest stay nil.
  std::vector<Value> args(10);
  args[0] = Value::FromObject(owner);
  args[1] = Value::Int(30);
  args[2] = Value::Int(26);
  args[4] = Value::Text(side);
  auto bar = std::make_shared<TBar>();
  bar->New(Args(std::span<Value>(args)));
  return bar;
}

TEST_F(BrowseTest, SetBrowseFitsTheBrowseBesideItsBar) {
  auto b = ArrayBrowse(10);
  Memvars().Set("oBrw", Value::FromObject(b));
  Memvars().Set("oDlg", Value::FromObject(dialog_));
  const gui::Rect client = gui::GetClientRect(dialog_->hWnd);
  struct Case {
    const char* name;
    const char* side;
    int mode;
  };
  const Case cases[] = {{"top", "TOP", 1},     {"left", "LEFT", 2},    {"right", "RIGHT", 3},
                        {"bottom", "BOTTOM", 4}, {"floating", "FLOAT", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bar = SideBar(dialog_, c.side);
    // nMode is set explicitly so that each case fixes the layout the switch below expects.
    bar->nMode = c.mode;
    Memvars().Set("oBar", Value::FromObject(bar));
    const int w = bar->nWidth(), h = bar->nHeight();
    // Margins: top 2, left 3, right 4, bottom 5.
    expr::Evaluate("SETBROWSE(oDlg, oBrw, oBar, 2, 3, 4, 5)");
    gui::Rect want = client;
    // Mode 1 (top) moves the browse's top down by the bar's height h: top = client.top + 2 + h.
    // Mode 3 (right) pulls its right edge in by w + 1 past the 4-pixel margin. Modes 2 to 5 start
    // from left + 2 and top + 1, not from the margins.
    switch (c.mode) {
      case 1: want = {client.left + 3, client.top + 2 + h, client.right - 4, client.bottom - 5}; break;
      case 2: want = {client.left + 3 + w - 1, client.top + 1, client.right - 4, client.bottom - 5}; break;
      case 3: want = {client.left + 2, client.top + 1, client.right - 4 - w - 1, client.bottom - 5}; break;
      case 4: want = {client.left + 2, client.top + 1, client.right - 4, client.bottom - 5 - h - 2}; break;
      default: want = {client.left + 2, client.top + 1, client.right - 4, client.bottom - 5}; break;
    }
    const gui::Rect got = ClientRectIn(b->hWnd, dialog_->hWnd);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    // SETBROWSE must also update the browse's own nTop and nLeft, not just its window.
    EXPECT_EQ(b->nTop, want.top);
    EXPECT_EQ(b->nLeft, want.left);
    // Ending each bar keeps only one bar on the dialog for the next case.
    bar->End();
  }
  const gui::Rect before = ClientRectIn(b->hWnd, dialog_->hWnd);
  expr::Evaluate("SETBROWSE(oDlg, oBrw, NIL, 2, 3, 4, 5)");
  EXPECT_EQ(ClientRectIn(b->hWnd, dialog_->hWnd).Width(), client.Width())
      << "without a bar: the whole client area, margins aside";
  (void)before;
}

TEST_F(BrowseTest, AdjClientFillsTheOwnerBelowItsBarAndAboveItsMessageBar) {
  auto b = ArrayBrowse(10);
  auto bar = SideBar(dialog_, "TOP");
  // The message bar is created and pumped so its window exists before AdjClient measures it.
  dialog_->oMsgBar = TMsgBar::New(dialog_.get(), "Listo");
  driver_.Pump();
  Memvars().Set("oBrw", Value::FromObject(b));
  expr::Evaluate("oBrw:AdjClient()");
  const gui::Rect client = gui::GetClientRect(dialog_->hWnd);
  const int message = gui::GetClientRect(dialog_->oMsgBar->hWnd).Height();
  const gui::Rect got = ClientRectIn(b->hWnd, dialog_->hWnd);
  // The browse's top is the bar's height minus 2, so it starts two pixels above the bar's bottom
  // edge.
  EXPECT_EQ(got.top, -1 + bar->nHeight() - 1);
  EXPECT_EQ(got.left, 0);
  EXPECT_EQ(got.Width(), client.Width());
  // Height = client height − (bar height + 1) − (message bar height − 4).
  EXPECT_EQ(got.Height(), client.Height() - (bar->nHeight() + 1) - (message - 4));
  // This picture is saved only for looking at; its result is not checked.
  driver_.SavePng(dialog_->hWnd, (dir_ / "adjclient.png").string());
}

// LEDITLINE over row 2 of a three-column browse, editing its first two columns.
class EditLineTest : public BrowseTest {
 protected:
  // One Down makes row 2 current. name_ and number_ hold that row's values, with "Fila 2" padded
  // to 10 characters.
  void SetUp() override {
    BrowseTest::SetUp();
    browse_ = ArrayBrowse(10);
    browse_->SetFont(kit::TFont::New("Arial", 0, -13));
    Focus();
    driver_.PressKey(gui::VK_DOWN);
    name_ = std::make_shared<Value>(Value::Text("Fila 2    "));
    number_ = std::make_shared<Value>(Value::Int(2));
  }
  // bMakeGets: one get per slot; the first refuses an empty text.
  Value MakeGets() {
    // The shared pointers are copied so the block owns them rather than reaching through this.
    auto name = name_;
    auto number = number_;
    auto gets = gets_;
    // LEDITLINE passes the editor's dialog in a[0], the array to fill with gets in a[1], and a
    // value in a[2] that goes to each get's eleventh position.
    return Value::FromBlock(MakeNativeBlock([name, number, gets](Args a) -> Value {
      std::vector<std::shared_ptr<Value>> vars = {name, number};
      for (std::size_t i = 0; i < vars.size(); ++i) {
        std::vector<Value> args(20);
        args[0] = Value::Int(0);
        args[1] = Value::Int(0);
        args[2] = VariableBlock(vars[i]);
        args[3] = a[0];
        args[4] = Value::Int(10);
        args[5] = Value::Int(10);
        if (i == 0) {
          // Only the first get has a valid block. It refuses a name that is blank after trimming.
          args[7] = Value::FromBlock(MakeNativeBlock([name](Args) {
            return Value::Logical(!TrimBlanks(name->AsText()).empty());
          }));
        }
        args[10] = a[2];
        args[13] = Value::Logical(true);
        auto get = std::make_shared<TGet>();
        get->New(Args(std::span<Value>(args)));
        // Each get goes both into LEDITLINE's slot and into gets_, so tests can reach its window
        // once the editor is shown.
        a[1].array()->items[i] = Value::FromObject(get);
        gets->push_back(get);
      }
      return Value();
    }));
  }
  // Clears gets_ so that indices 0 and 1 are this run's fields. Returns LEDITLINE's result, which
  // is true only when the editor was accepted.
  bool Run(const Value& title, const Value& valid = {}) {
    gets_->clear();
    const Value values = Value::NewArray({*name_, *number_});
    const Value headers = Value::NewArray({Value::Text("Nombre"), Value::Text("Numero")});
    return LEDITLINE(*browse_, values, MakeGets(), Value(), title, Value(), valid, headers,
                     Value(), Value());
  }
  // Selects the whole text and deletes it before typing, so the field ends holding exactly `text`.
  void Retype(gui::Hwnd field, const std::string& text) {
    gui::SetFocus(field);
    gui::SendMessage(field, gui::EM_SETSEL, 0, -1);
    driver_.PressKey(gui::VK_DELETE);
    driver_.Type(field, text);
  }

  std::shared_ptr<Value> name_, number_;
  // The fields made, in column order (their windows exist once the editor is shown).
  std::shared_ptr<std::vector<std::shared_ptr<TGet>>> gets_ =
      std::make_shared<std::vector<std::shared_ptr<TGet>>>();
};

TEST_F(EditLineTest, TheEditorLiesOverTheRowOneFieldPerColumnAndAcceptsWithItsButton) {
  // The current row's first cell in screen coordinates is the reference for the editor's position.
  const gui::Rect cell = gui::MapWindowRect(browse_->hWnd, 0, browse_->CellRect(1));
  gui::Rect window, first, second, button;
  std::string png;
  // The measuring is done in this handler, while the editor is open, because Run returns only
  // after it closes.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    window = gui::GetWindowRect(dlg);
    ASSERT_EQ(gets_->size(), 2u);
    first = ClientRectIn((*gets_)[0]->hWnd, dlg);
    second = ClientRectIn((*gets_)[1]->hWnd, dlg);
    const gui::Hwnd accept = driver_.FindByCaption(dlg, "&A");
    ASSERT_NE(accept, 0u);
    button = ClientRectIn(accept, dlg);
    png = driver_.SavePng(dlg, (dir_ / "editline.png").string());
    Retype((*gets_)[0]->hWnd, "Cambiada");
    driver_.Click(accept);
  });
  EXPECT_TRUE(Run(Value::Text("Editar fila")));
  EXPECT_EQ(png, "");
  const int row = cell.Height();
  // The header line's height comes from a 13-pixel Ms Sans Serif font. The fields sit 5 pixels
  // below it.
  const int header = kit::TFont::New("Ms Sans Serif", 0, 13)->nHeight();
  const int offset = header + 5;
  EXPECT_EQ(window.left, cell.left);
  EXPECT_EQ(window.top, cell.top - 4);
  // The width is the two column widths (100 + 100) plus 43 for the button and frame.
  EXPECT_EQ(window.Width(), 100 + 100 + 43);
  EXPECT_EQ(window.Height(),
            row + 19 + offset + gui::GetSystemMetrics(gui::SM_CYCAPTION) - 1);
  EXPECT_EQ(first.top, offset);
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.Width(), 100);
  EXPECT_EQ(first.Height(), row + 8);
  EXPECT_EQ(second.left, 102) << "each column after the widths before it, 2 pixels apart";
  EXPECT_EQ(button.left, 200 + 13);
  EXPECT_EQ(button.Width(), 20);
  EXPECT_EQ(TrimBlanks(name_->AsText()), "Cambiada");
}

TEST_F(EditLineTest, AnInvalidFieldOrAValidClauseThatRefusesAcceptsNothing) {
  // An empty name: the accept button leaves the editor open; Esc then closes it.
  bool still_open = false;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    Retype((*gets_)[0]->hWnd, "");
    driver_.Click(driver_.FindByCaption(dlg, "&A"));
    still_open = gui::IsWindowVisible(dlg);
    driver_.PressKey(gui::VK_ESCAPE);
  });
  // An editor ended by Esc makes LEDITLINE return false.
  EXPECT_FALSE(Run(Value()));
  EXPECT_TRUE(still_open);

  // With every field valid, the editor's valid clause refuses the first close (the accept
  // button), then lets Esc close.
  *name_ = Value::Text("Fila 2    ");
  int asked = 0;
  // False on the first call and true after it, so asked ends at 2: once for the button and once
  // for Esc.
  const Value valid = Value::FromBlock(MakeNativeBlock([&asked](Args) {
    return Value::Logical(++asked > 1);
  }));
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindByCaption(dlg, "&A"));
    still_open = gui::IsWindowVisible(dlg);
    driver_.PressKey(gui::VK_ESCAPE);
  });
  EXPECT_FALSE(Run(Value(), valid)) << "closed by Esc, not by its accept button";
  EXPECT_TRUE(still_open);
  EXPECT_EQ(asked, 2);
}

TEST_F(BrowseTest, SetRSizesByNameLaysTheEditorOut) {
  TDialog::Options o;
  o.pixel = true;
  o.top = 100, o.left = 50, o.bottom = 130, o.right = 300;
  o.style = gui::WS_POPUP | gui::WS_DLGFRAME;
  auto editor = TDialog::New(o);
  std::vector<std::shared_ptr<TGet>> gets;
  auto var = std::make_shared<Value>(Value::Text("abc"));
  TDialog::ActivateOptions a;
  a.modal = false;
  editor->Activate(a);
  for (int i = 0; i < 2; ++i) {
    std::vector<Value> args(20);
    args[2] = VariableBlock(var);
    args[3] = Value::FromObject(editor);
    args[4] = Value::Int(10);
    args[5] = Value::Int(10);
    args[13] = Value::Logical(true);
    auto get = std::make_shared<TGet>();
    get->New(Args(std::span<Value>(args)));
    gets.push_back(get);
  }
  Memvars().Set("oDlg", Value::FromObject(editor));
  Memvars().Set("aGets", Value::NewArray({Value::FromObject(gets[0]), Value::FromObject(gets[1])}));
  // The widths {60, 90}, row height 17, y 200 and x 40 passed here drive every expectation below.
  expr::Evaluate("SETRSIZES(oDlg, aGets, {}, NIL, {60, 90}, 17, 200, 40, .F., .T., 0)");
  const gui::Rect window = gui::GetWindowRect(editor->hWnd);
  // 17 + 19 + 1 = 37.
  const int height = 17 + 19 + 1;
  EXPECT_EQ(window.Width(), 60 + 90 + 43);
  EXPECT_EQ(window.Height(), height);
  // 200 − 33 − 4 = 163, so the editor lies wholly above y 200.
  EXPECT_EQ(window.top, 200 - (height - 4) - 4) << "above the row";
  EXPECT_EQ(window.left, 40);
  const gui::Rect second = ClientRectIn(gets[1]->hWnd, editor->hWnd);
  // The second get starts 2 pixels after the first column's 60.
  EXPECT_EQ(second.left, 62);
  EXPECT_EQ(second.top, 1);
  EXPECT_EQ(second.Width(), 90);
  EXPECT_EQ(second.Height(), 17 + 8);
}

TEST_F(BrowseTest, EditColOffersAComboBoxForLogicalsAndItemLists) {
  auto b = ArrayBrowse(5);
  // The first column is widened to 160 so editors sized by the column can be told apart from the
  // fixed 100-pixel combo.
  b->aColSizes = Widths({160, 100, 100});
  Focus();
  const Value items = Value::NewArray({Value::Text("A"), Value::Text("B"), Value::Text("C")});
  const Value yes_no = Value::NewArray({Value::Text("Si"), Value::Text("No")});
  struct Case {
    const char* name;
    Value value, items;
    int key;             // pressed in the editor before the last key
    int last;            // the key that ends the edit
    const char* kind;    // the editor's window class
    int width, height;   // the editor's size
    Value result;        // what the end block gets
  };
  // A logical always gets a 100 × 100 combo, with or without items. An item list gets the column's
  // width and a height of 200. A number gets a row-high Edit.
  const Case cases[] = {
      {"a logical", Value::Logical(true), Value(), gui::VK_DOWN, gui::VK_RETURN, "ComboBox", 100,
       100, Value::Logical(false)},
      {"a logical over its items", Value::Logical(false), yes_no, gui::VK_UP, gui::VK_RETURN,
       "ComboBox", 100, 100, Value::Logical(true)},
      {"a list of items", Value::Text("B"), items, gui::VK_DOWN, gui::VK_RETURN, "ComboBox", 160,
       200, Value::Text("C")},
      {"a list left with Esc", Value::Text("B"), items, gui::VK_DOWN, gui::VK_ESCAPE, "ComboBox",
       160, 200, Value()},
      {"a number: a get", Value::Int(5), Value(), 0, gui::VK_RETURN, "Edit", 160, b->nHRow(),
       Value::Int(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value got = Value::Text("not called");
    int got_key = -1;
    // Records the value and key the end block receives. "not called" stays if it never runs.
    const Value end = Value::FromBlock(MakeNativeBlock([&](Args a) -> Value {
      got = a[0];
      got_key = static_cast<int>(a[1].AsNumber());
      return Value();
    }));
    b->EditCol(1, c.value, Value(), end, Value(), Value(), c.items);
    ASSERT_TRUE(b->oGet.IsObject());
    auto* editor = dynamic_cast<TControl*>(b->oGet.object().get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(gui::GetClassName(editor->hWnd), c.kind);
    EXPECT_EQ(editor->nWidth(), c.width);
    EXPECT_EQ(editor->nHeight(), c.height);
    const gui::Rect at = ClientRectIn(editor->hWnd, b->hWnd);
    EXPECT_EQ(at.top, b->nHRow() + 1) << "on the cell, a pixel in";
    EXPECT_EQ(at.left, 1);
    EXPECT_EQ(gui::GetFocus(), editor->hWnd);
    if (c.key != 0) driver_.PressKey(c.key);
    driver_.PressKey(c.last);
    // Return reaches the end block as 13 and Esc as 27. Leaving with Esc gives a nil value.
    EXPECT_EQ(got_key, c.last == gui::VK_RETURN ? 13 : 27);
    ASSERT_EQ(got.type(), c.result.type());
    if (c.result.IsLogical()) EXPECT_EQ(got.logical(), c.result.logical());
    if (c.result.IsText()) EXPECT_EQ(got.AsText(), c.result.AsText());
    if (c.result.IsNumber()) EXPECT_EQ(got.AsNumber(), c.result.AsNumber());
    EXPECT_FALSE(b->oGet.IsObject()) << "the editor is gone";
    EXPECT_EQ(gui::GetFocus(), b->hWnd);
  }
}

}  // namespace
}  // namespace xb::ui::test
