// The editing browse's editors, driven through the message loop: the cell editor (its place over
// the cell, the keys that accept and cancel, the "Si" / "No" choice, the look-up picture, a
// refused value), the memo editor and the row editor (its check of every control).
#include <gtest/gtest.h>

#include "framework/data/startup.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resource.h"
#include "platform/kit/font.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "tests/ui/browse/browse_fixture.h"
#include "ui/browse/cell_editors.h"
#include "ui/browse/get2.h"
#include "ui/kit/get.h"
#include "ui/look/bitmap.h"

// Embedded resources of the program; Editor() parses them into the module that the look-up picture
// ("Lupa") is loaded from.
const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::ui::test {
namespace {

// Wraps a C++ callable as a code-block Value, so the tests can give the editors their valid,
// lookup, post_get and make blocks.
Value Block(std::function<Value(Args)> f) {
  return Value::FromBlock(MakeNativeBlock(std::move(f)));
}

// Each Editor() call sets the resources, shows the fixture's dialog and builds a CellEditor over
// one fixed cell, which the tests then adjust and run through Run().
class CellEditorTest : public BrowseTest {
 protected:
  // A cell 120 x 20 at (40, 30) of the shown dialog's client area, in screen pixels.
  CellEditor Editor() {
    // The look's pictures ("Lupa") come from the program's resources.
    auto parsed = gui::ResourceModule::FromEmbedded(LookDialogs());
    // EXPECT rather than ASSERT because this method returns a value; a failed parse is reported
    // and the editor is still built.
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    // Set before the editor runs, so that the picture shown with a look-up block can be loaded.
    gui::SetExecutableResources(parsed.module);
    Show();
    CellEditor e;
    // Mapping from the dialog to window 0 turns client coordinates into screen pixels; the
    // geometry test compares this rectangle with GetWindowRect, which is also in screen terms.
    e.cell = gui::MapWindowRect(dialog_->hWnd, 0, gui::Rect{30, 40, 150, 60});
    e.owner = dialog_.get();
    e.font = CellEditorFont(nullptr);
    return e;
  }
  // Runs the editor over `value`; `act` works the editor's dialog once it shows.
  bool Run(const CellEditor& e, Value* value, std::function<void(gui::Hwnd)> act) {
    // The callback is queued before RunCellEditor because that call runs the editor's loop and
    // returns only when the editor closes; `act` therefore runs inside that loop, and the bool
    // returned tells whether the edit was accepted.
    driver_.WhenWindowOpens(std::move(act));
    return RunCellEditor(e, value);
  }
  // Clears the field, types `text`.
  void Retype(gui::Hwnd editor, const std::string& text) {
    const gui::Hwnd get = driver_.FindByClass(editor, "Edit");
    ASSERT_NE(get, 0u);
    gui::SetFocus(get);
    // The selection from 0 to -1 covers the whole text, so the Delete that follows empties the
    // field; without it the typed text would be mixed into the old value.
    gui::SendMessage(get, gui::EM_SETSEL, 0, -1);
    driver_.PressKey(gui::VK_DELETE);
    driver_.Type(get, text);
  }
};

// Each case starts from a fresh padded "Cobro" and types "Pago"; the four accepting keys write
// "Pago" back, while Esc leaves "Cobro". Both are compared after trimming because the value keeps
// its blanks.
TEST_F(CellEditorTest, UpDownTabAndEnterAcceptTheEditEscCancelsIt) {
  const CellEditor e = Editor();
  struct Case {
    const char* name;
    int key;
    bool accepted;
  };
  const Case cases[] = {{"Enter", gui::VK_RETURN, true},
                        {"Down", gui::VK_DOWN, true},
                        {"Up", gui::VK_UP, true},
                        {"Tab", gui::VK_TAB, true},
                        {"Esc", gui::VK_ESCAPE, false}};
  for (const Case& c : cases) {
    Value value = Value::Text("Cobro     ");
    const bool accepted = Run(e, &value, [&](gui::Hwnd editor) {
      Retype(editor, "Pago");
      driver_.PressKey(c.key);
    });
    EXPECT_EQ(accepted, c.accepted) << c.name;
    EXPECT_EQ(std::string(TrimBlanks(value.AsText())), c.accepted ? "Pago" : "Cobro") << c.name;
  }
  EXPECT_TRUE(driver_.starved_loops().empty());
}

TEST_F(CellEditorTest, TheEditorLiesOnePixelInsideTheCellWithItsSize) {
  CellEditor e = Editor();
  struct Case {
    const char* name;
    bool lookup;
    gui::Rect get;  // client coordinates of the editor's dialog
  };
  // With the cell from Editor(), w = 120 and h = 20.
  const int w = e.cell.Width(), h = e.cell.Height();
  // A look-up moves the field right by one square of the row's height: plain {0, 0, 120, 20}, with
  // look-up {20, 0, 120, 20}.
  const Case cases[] = {{"plain", false, {0, 0, w, h}}, {"with look-up", true, {h, 0, w, h}}};
  for (const Case& c : cases) {
    // Only the presence of a look-up block matters here, so the block just returns nil.
    e.lookup = c.lookup ? Block([](Args) { return Value(); }) : Value();
    Value value = Value::Text("Cobro");
    gui::Rect window, get, picture;
    bool picture_shown = false, picture_drawn = false;
    Run(e, &value, [&](gui::Hwnd editor) {
      KeepPng(editor, std::string("cell_editor_") + (c.lookup ? "lookup" : "plain"));
      window = gui::GetWindowRect(editor);
      // The field's screen rectangle is mapped back into the editor's client coordinates so that
      // it can be compared with c.get.
      get = gui::MapWindowRect(0, editor, gui::GetWindowRect(driver_.FindByClass(editor, "Edit")));
      const gui::Hwnd p = driver_.FindByClass(editor, kBitmapClass);
      if (p != 0) {
        picture_shown = driver_.IsVisible(p);
        picture = gui::MapWindowRect(0, editor, gui::GetWindowRect(p));
        // The top-left pixel is taken as the background; the scan stops at the first pixel that
        // differs, so an empty picture window leaves picture_drawn false.
        const gui::ColorRef ground = driver_.Pixel(p, 0, 0);
        for (int y = 0; y < picture.Height() && !picture_drawn; ++y) {
          for (int x = 0; x < picture.Width() && !picture_drawn; ++x) {
            picture_drawn = driver_.Pixel(p, x, y) != ground;
          }
        }
      }
      // Esc closes the editor so that Run returns; these cases only measure and never change the
      // value.
      driver_.PressKey(gui::VK_ESCAPE);
    });
    // The window sits one pixel right and below the cell's corner and keeps the cell's 120 x 20
    // size.
    EXPECT_EQ(window.left, e.cell.left + 1) << c.name;
    EXPECT_EQ(window.top, e.cell.top + 1) << c.name;
    EXPECT_EQ(window.Width(), w) << c.name;
    EXPECT_EQ(window.Height(), h) << c.name;
    EXPECT_EQ(get.left, c.get.left) << c.name;
    EXPECT_EQ(get.top, c.get.top) << c.name;
    EXPECT_EQ(get.right, c.get.right) << c.name;
    EXPECT_EQ(get.bottom, c.get.bottom) << c.name;
    EXPECT_EQ(picture_shown, c.lookup) << c.name;
    EXPECT_EQ(picture_drawn, c.lookup) << c.name << ": the magnifier shows";
    if (c.lookup) {
      EXPECT_EQ(picture.left, 0);
      EXPECT_EQ(picture.top, 0);
      // The picture is a square two pixels smaller than the row: 18 x 18 at the client origin.
      EXPECT_EQ(picture.Width(), h - 2);
      EXPECT_EQ(picture.Height(), h - 2);
    }
  }
}

TEST_F(CellEditorTest, ALogicalIsChosenAsSiOrNo) {
  CellEditor e = Editor();
  // Makes a logical value edited as a combo box offering "Si" and "No".
  e.logic_drop = true;
  struct Case {
    const char* name;
    bool start;
    std::vector<int> keys;
    bool accepted, result;
    std::string shown;
  };
  // `shown` is the combo's text before any key is pressed, so it follows the starting value. Down
  // then Enter turns true into false, and Esc after Down keeps true and reports no acceptance.
  const Case cases[] = {
      {"true shows Si and stays", true, {gui::VK_RETURN}, true, true, "Si"},
      {"Si to No", true, {gui::VK_DOWN, gui::VK_RETURN}, true, false, "Si"},
      {"No to Si", false, {gui::VK_UP, gui::VK_RETURN}, true, true, "No"},
      {"a cancelled choice changes nothing",
       true,
       {gui::VK_DOWN, gui::VK_ESCAPE},
       false,
       true,
       "Si"},
  };
  for (const Case& c : cases) {
    Value value = Value::Logical(c.start);
    std::string shown;
    const bool accepted = Run(e, &value, [&](gui::Hwnd editor) {
      const gui::Hwnd combo = driver_.FindByClass(editor, "ComboBox");
      ASSERT_NE(combo, 0u);
      shown = driver_.Text(combo);
      // Only the single-key case saves the picture, so it is kept once.
      if (c.keys.size() == 1) KeepPng(editor, "cell_editor_si_no");
      for (int key : c.keys) driver_.PressKey(key);
    });
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(accepted, c.accepted) << c.name;
    // Checked before logical() is read, because the editor must give back a logical and not text.
    ASSERT_TRUE(value.IsLogical()) << c.name;
    EXPECT_EQ(value.logical(), c.result) << c.name;
  }
}

TEST_F(CellEditorTest, TheLookupPictureRunsTheLookupWithPlusAndTheEditor) {
  CellEditor e = Editor();
  std::vector<Value> told;
  // Records every argument, and through a TGet passed third it writes the code that the editor
  // must then give back.
  e.lookup = Block([&](Args a) -> Value {
    told.assign(a.all().begin(), a.all().end());
    if (a.size() > 2 && a[2].IsObject()) {
      auto* get = dynamic_cast<TGet*>(a[2].object().get());
      if (get != nullptr) get->SetValue(Value::Text("4300001   "));
    }
    return Value();
  });
  // Ten blanks, as wide as the "4300001   " written by the block.
  Value value = Value::Text("          ");
  const bool accepted = Run(e, &value, [&](gui::Hwnd editor) {
    driver_.Click(driver_.FindByClass(editor, kBitmapClass));
    driver_.PressKey(gui::VK_RETURN);
  });
  // A click on the picture runs the block as if '+' (43) had been pressed, with nil second and the
  // editor's TGet2 third.
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].num(), 43);
  EXPECT_TRUE(told[1].IsNil());
  EXPECT_NE(dynamic_cast<TGet2*>(told[2].object().get()), nullptr) << "the editor is a TGet2";
  EXPECT_TRUE(accepted);
  EXPECT_EQ(std::string(TrimBlanks(value.AsText())), "4300001");
}

TEST_F(CellEditorTest, TheLookupBlockIsTheFieldsChangeBlockAndPostGetSeesTheEditor) {
  CellEditor e = Editor();
  std::vector<int> keys;
  // Gets one call per typed key, with the key's code first.
  e.lookup = Block([&](Args a) -> Value {
    keys.push_back(static_cast<int>(a[0].num()));
    return Value();
  });
  Value seen;
  e.post_get = Block([&](Args a) -> Value {
    seen = a[0];
    return Value();
  });
  Value value = Value::Text("    ");
  Run(e, &value, [&](gui::Hwnd editor) {
    // Typing "a+" gives the codes {97, 43}; Esc then cancels, yet post_get has still been handed
    // the editor.
    driver_.Type(driver_.FindByClass(editor, "Edit"), "a+");
    driver_.PressKey(gui::VK_ESCAPE);
  });
  EXPECT_EQ(keys, (std::vector<int>{'a', '+'}));
  ASSERT_TRUE(seen.IsObject());
  EXPECT_NE(dynamic_cast<TGet2*>(seen.object().get()), nullptr);
}

TEST_F(CellEditorTest, ARefusedValueKeepsTheEditorOpenAndTheValue) {
  // Set before Editor() so that the date case reads "31-02-11" as day-month-year.
  Sets().date_format = "dd-mm-yy";
  CellEditor e = Editor();
  const Value below_100 = Block([](Args a) -> Value {
    auto* get = dynamic_cast<TGet*>(a[0].object().get());
    // Accepts only while the get's value is below 100, so the typed 500 is refused.
    return Value::Logical(get != nullptr && get->VarGet().num() < 100);
  });
  struct Case {
    const char* name;
    Value start, valid;
    std::string typed;
  };
  const Case cases[] = {
      {"the valid block says no to what was typed", Value::Num(10, 5, 0), below_100, "500"},
      {"a day that does not exist", Value::FromDate(Date::FromYmd(2011, 3, 1)), Value(),
       "31-02-11"},
  };
  for (const Case& c : cases) {
    e.valid = c.valid;
    Value value = c.start;
    bool still_open = false;
    const bool accepted = Run(e, &value, [&](gui::Hwnd editor) {
      Retype(editor, c.typed);
      driver_.PressKey(gui::VK_RETURN);
      still_open = !gui::DialogEnded(editor);
      // Esc is sent only when Enter left the editor open, so that no stray key reaches the loop
      // after a wrong close.
      if (still_open) driver_.PressKey(gui::VK_ESCAPE);
    });
    EXPECT_TRUE(still_open) << c.name;
    EXPECT_FALSE(accepted) << c.name;
    // Compared as text, because the start values are a number and a date.
    EXPECT_EQ(CVALTOCHAR(value), CVALTOCHAR(c.start)) << c.name;
  }
}

// Appends "\r\nTercera" and closes with a button named by its caption. Accepting returns the old
// text plus the new line, cancelling returns the old text unchanged, and the title passed in shows
// on the window.
TEST_F(CellEditorTest, TheMemoEditorGivesBackTheWholeTextOnlyWhenAccepted) {
  Show();
  struct Case {
    const char* name;
    const char* button;
    bool accepted;
  };
  const Case cases[] = {{"accepted", "Aceptar", true}, {"cancelled", "Cancelar", false}};
  const std::string before = "Primera linea\r\nSegunda linea";
  for (const Case& c : cases) {
    Value memo = Value::Text(before);
    std::string title;
    driver_.WhenWindowOpens([&](gui::Hwnd editor) {
      title = gui::GetWindowText(editor);
      TypeAtEnd(editor, "\r\nTercera");
      KeepPng(editor, "memo_editor");
      driver_.Click(driver_.FindByCaption(editor, c.button));
    });
    EXPECT_EQ(MemoEdit(&memo, "Editar: Notas", dialog_.get()), c.accepted) << c.name;
    EXPECT_EQ(title, "Editar: Notas") << c.name;
    EXPECT_EQ(memo.AsText(), c.accepted ? before + "\r\nTercera" : before) << c.name;
  }
}

class RowEditorTest : public CellEditorTest {
 protected:
  // Three gets over three columns of 100, 80 and 60 pixels; the second not editable; the third
  // with a look-up (change) block, refusing an empty code.
  RowEditor Row() {
    // Called only for its side effects (resources and the shown dialog); the CellEditor it builds
    // is dropped.
    Editor();
    RowEditor r;
    // 100 x 20, matching the first column's width; the three widths sum to 240.
    r.first_cell = gui::MapWindowRect(dialog_->hWnd, 0, gui::Rect{20, 40, 120, 60});
    r.widths = {100, 80, 60};
    r.editable = {true, false, true};
    r.owner = dialog_.get();
    // Gets the dialog and an array of slots, and fills each slot with a get whose variable block
    // reads and writes values_[i].
    r.make = Block([this](Args a) -> Value {
      const Value dlg = a[0];
      auto& slots = a[1].array()->items;
      for (std::size_t i = 0; i < slots.size(); ++i) {
        const Value var = Block([this, i](Args b) -> Value {
          // A non-nil argument is stored and a nil one is only a read, so nil can never be written
          // through this block.
          if (b.size() > 0 && !b[0].IsNil()) values_[i] = b[0];
          return values_[i];
        });
        if (i != 2) {
          slots[i] = RowEditorGet(dlg, var);
          continue;
        }
        const Value valid = Block([this](Args) -> Value {
          ++checks_;
          // Counts each call and refuses the third value while it is only blanks.
          return Value::Logical(!TrimBlanks(values_[2].AsText()).empty());
        });
        const Value lookup = Block([this](Args b) -> Value {
          lookups_.push_back(b.size() > 0 ? b[0] : Value());
          return Value();
        });
        slots[i] = RowEditorGet(dlg, var, valid, lookup);
      }
      return Value();
    });
    return r;
  }
  // Blank first and third fields; the three-blank third is refused until something is typed into
  // it.
  Value values_[3] = {Value::Text("     "), Value::Text("Fijo "), Value::Text("   ")};
  int checks_ = 0;
  std::vector<Value> lookups_;
};

TEST_F(RowEditorTest, AcceptAsksEveryValidBlockAndClosesOnlyWhenAllSayYes) {
  RowEditor r = Row();
  bool open_after_refusal = false;
  bool second_enabled = true;
  int checks_at_refusal = 0;
  driver_.WhenWindowOpens([&](gui::Hwnd editor) {
    const gui::Hwnd accept = driver_.FindByCaption(editor, "A");
    ASSERT_NE(accept, 0u);
    const gui::Hwnd first = driver_.FindByClass(editor, "Edit");
    // The second and third fields are reached as the first Edit's next siblings.
    const gui::Hwnd second = gui::GetWindow(first, gui::GW_HWNDNEXT);
    const gui::Hwnd third = gui::GetWindow(second, gui::GW_HWNDNEXT);
    second_enabled = driver_.IsEnabled(second);
    // The focus is on the first field; the third, empty, is refused by the check alone.
    driver_.Type(first, "43000");
    // "A" must be refused because the third field is still empty; checks_ is read right away to
    // show that its valid block was asked.
    driver_.Click(accept);
    checks_at_refusal = checks_;
    open_after_refusal = !gui::DialogEnded(editor);
    driver_.Click(third);
    // Home puts the caret at the start of the blank field before "7" is typed.
    driver_.PressKey(gui::VK_HOME);
    driver_.Type(third, "7");
    driver_.PressKey('A', false, false, true);  // Alt+A: the focus stays in the field
  });
  EXPECT_TRUE(RunRowEditor(r));
  EXPECT_GE(checks_at_refusal, 1) << "the third field's valid block was asked";
  EXPECT_TRUE(open_after_refusal);
  EXPECT_FALSE(second_enabled) << "a column that may not be edited shows its control disabled";
  EXPECT_EQ(std::string(TrimBlanks(values_[0].AsText())), "43000");
  EXPECT_EQ(std::string(TrimBlanks(values_[2].AsText())), "7");
}

TEST_F(RowEditorTest, TheRowEditorsValidBlockKeepsItOpen) {
  RowEditor r = Row();
  // Already filled, so the third field's own check passes and only the row's valid block decides.
  values_[2] = Value::Text("7  ");
  int asked = 0;
  // The first call returns false (1 > 1) and the second returns true, so the first click is
  // refused and the second closes the editor.
  r.valid = Block([&](Args) -> Value { return Value::Logical(++asked > 1); });
  bool open_after_refusal = false;
  driver_.WhenWindowOpens([&](gui::Hwnd editor) {
    const gui::Hwnd accept = driver_.FindByCaption(editor, "A");
    driver_.Click(accept);
    open_after_refusal = !gui::DialogEnded(editor);
    driver_.Click(accept);
  });
  EXPECT_TRUE(RunRowEditor(r));
  EXPECT_TRUE(open_after_refusal);
  EXPECT_EQ(asked, 2);
}

TEST_F(RowEditorTest, EscLeavesTheRowEditorUnaccepted) {
  RowEditor r = Row();
  // The editor is dismissed at once, and RunRowEditor must then report false.
  driver_.WhenWindowOpens([&](gui::Hwnd) { driver_.PressKey(gui::VK_ESCAPE); });
  EXPECT_FALSE(RunRowEditor(r));
}

TEST_F(RowEditorTest, TheRowEditorLiesOverTheRowAndTheLookupPictureShowsWithTheFocus) {
  RowEditor r = Row();
  const int h = r.first_cell.Height();
  gui::Rect window, third_before, third_focused, picture;
  bool picture_before = true, picture_focused = false;
  driver_.WhenWindowOpens([&](gui::Hwnd editor) {
    window = gui::GetWindowRect(editor);
    std::vector<gui::Hwnd> gets;
    // Walks the editor's child windows in order, keeping the Edit controls.
    for (gui::Hwnd c = gui::GetWindow(editor, gui::GW_CHILD); c != 0;
         c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
      if (gui::GetClassName(c) == "Edit") gets.push_back(c);
    }
    ASSERT_EQ(gets.size(), 3u);
    const gui::Hwnd p = driver_.FindByClass(editor, kBitmapClass);
    ASSERT_NE(p, 0u);
    picture_before = driver_.IsVisible(p);
    third_before = gui::MapWindowRect(0, editor, gui::GetWindowRect(gets[2]));
    driver_.Click(gets[2]);
    picture_focused = driver_.IsVisible(p);
    picture = gui::MapWindowRect(0, editor, gui::GetWindowRect(p));
    third_focused = gui::MapWindowRect(0, editor, gui::GetWindowRect(gets[2]));
    KeepPng(editor, "row_editor");
    driver_.Click(p);
    driver_.PressKey(gui::VK_ESCAPE);
  });
  RunRowEditor(r);
  EXPECT_EQ(window.left, r.first_cell.left + 1);
  EXPECT_EQ(window.top, r.first_cell.top + 1);
  // The three columns plus one square of height h for the look-up picture: 240 + 20 with the row
  // from Row().
  EXPECT_EQ(window.Width(), 240 + h);
  EXPECT_EQ(window.Height(), h);
  // With a 20-pixel row, 181 = 100 + 80 + 1 and 58 = 60 - 2, one pixel inside each side of the
  // third column.
  EXPECT_EQ(third_before.left, 181);
  EXPECT_EQ(third_before.Width(), 58);
  EXPECT_FALSE(picture_before);
  EXPECT_TRUE(picture_focused);
  EXPECT_EQ(picture.left, 181);
  // When the third field has the focus, the picture takes its left place and the field moves right
  // by h.
  EXPECT_EQ(third_focused.left, 181 + h);
  ASSERT_EQ(lookups_.size(), 1u);
  // The click on the picture ran the look-up once, as for '+' (43).
  EXPECT_EQ(lookups_[0].num(), 43);
}

}  // namespace
}  // namespace xb::ui::test
