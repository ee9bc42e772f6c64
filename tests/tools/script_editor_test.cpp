// The test-script editor on a real dialog's script: the format file byte for byte and the text
// viewer started with its whole path, the window "Scripts" driven by keys and mouse through the
// message loop, the statement rows inserted and taken away, and the dates dialog leaving the
// century setting as it found it.
#include <gtest/gtest.h>

#include <functional>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/tools/start_recorder.h"
#include "tests/tools/test_tool_fixture.h"
#include "tools/row_options.h"
#include "tools/script_editor.h"
#include "tools/script_list.h"
#include "tools/test_partner.h"
#include "ui/look/bar.h"
#include "ui/look/btnbmp.h"
#include "ui/window/message_boxes.h"

// These global-scope declarations give the embedded dialog sets that SetUp merges into the
// executable's resources.
const xb::gui::EmbeddedResources& ToolsDialogs();
const xb::gui::EmbeddedResources& ToolsTestLookDialogs();

namespace xb::tools {
namespace {

class ScriptEditorTest : public test::TestToolTest {
 protected:
  void SetUp() override {
    test::TestToolTest::SetUp();
    auto own = gui::ResourceModule::FromEmbedded(ToolsDialogs());
    auto look = gui::ResourceModule::FromEmbedded(ToolsTestLookDialogs());
    ASSERT_TRUE(own.ok()) << own.error;
    ASSERT_TRUE(look.ok()) << look.error;
    // The dialog's picture FOTO: 8 x 6, blue.
    auto photo = gui::ResourceModule::Parse("foto.xrc", "FOTO BITMAP \"foto.bmp\"\n", [](std::string_view) {
      const std::vector<uint8_t> bytes = gui::EncodeBmp(gui::Bitmap(8, 6, gui::Rgb(0, 0, 200)));
      return std::optional<std::string>(std::string(bytes.begin(), bytes.end()));
    });
    ASSERT_TRUE(photo.ok()) << photo.error;
    // One merged module holds the tool's dialogs, the look dialogs and FOTO, and it is installed
    // as the executable's resources so every dialog below can load.
    auto merged = gui::ResourceModule::Merge("tools_test", {own.module, look.module, photo.module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
    BuildClientes();
    Show();
    // The script is built from the shown dialog, one row per control, and the tests below need at
    // least four rows.
    script_ = TTestPartner::New(Value::FromObject(dialog_));
    ASSERT_GE(script_->aItems.size(), 4u);
  }
  void TearDown() override {
    // The editor was shown on the script, so it is released before the script and the fixture's
    // windows.
    editor_.reset();
    script_.reset();
    test::TestToolTest::TearDown();
  }
  void Open() {
    editor_ = ScriptEditor::Show(script_);
    // Pumping lets the editor window and its list be created, so the list has a window handle.
    driver_.Pump();
    ASSERT_NE(editor_->list, nullptr);
    ASSERT_NE(editor_->list->hWnd, 0u);
  }
  // The list's client point of row `row` (1-based), in the caption column or the mark column.
  gui::Point RowPoint(int row, bool mark = false) {
    const int h = editor_->list->nHRow();
    // Row 0 is the heading, so row n lies between n*h and n*h + h; with h = 16, row 1's point is
    // at y = 24. Column x = 8 hits the mark and x = 100 hits the caption.
    return {mark ? 8 : 100, row * h + h / 2};
  }
  // The index of the first row of class `cls` (rows.size() when none).
  size_t RowOf(std::string_view cls) const {
    size_t i = 0;
    while (i < script_->aItems.size() && script_->aItems[i]->cxClassName != cls) ++i;
    return i;
  }
  // The row's options dialog opened by Enter on the row, `in_dialog` run on it.
  void EditRow(size_t index, std::function<void(gui::Hwnd)> in_dialog) {
    // The click makes the row current; the handler is queued before Enter because Enter opens the
    // options dialog modally.
    driver_.ClickAt(editor_->list->hWnd, RowPoint(static_cast<int>(index) + 1));
    ASSERT_EQ(editor_->CurrentRow(), static_cast<int>(index) + 1);
    driver_.WhenWindowOpens(std::move(in_dialog));
    driver_.PressKey(gui::VK_RETURN);
  }
  // Whether the window shows any pixel of the colour (the fixture's pictures are blue).
  bool Shows(gui::Hwnd hwnd, gui::ColorRef colour) {
    const gui::BitmapPtr seen = driver_.Capture(hwnd);
    // Capture can return null, and then the loop never runs and the result is false.
    for (int y = 0; seen != nullptr && y < seen->height(); ++y) {
      for (int x = 0; x < seen->width(); ++x) {
        if (seen->Pixel(x, y) == colour) return true;
      }
    }
    return false;
  }
  std::shared_ptr<TTestPartner> script_;
  std::shared_ptr<ScriptEditor> editor_;
};

TEST_F(ScriptEditorTest, TheFormatFileHoldsEveryRowByteForByteAndOpensByItsWholePath) {
  Open();
  const size_t controls = script_->aItems.size();
  // With nAt = 2, InsertLabel puts the FOR at index 1, between the first control and the rest.
  editor_->list->nAt = 2;
  editor_->InsertLabel("FOR");
  auto& rows = script_->aItems;
  ASSERT_EQ(rows.size(), controls + 1);
  rows[1]->cVar = "n";
  rows[1]->cFin = "5";
  rows[0]->lChecked = false;
  rows[0]->nXClick = 3;
  rows[0]->nYClick = 7;
  rows[0]->lClickear = true;
  std::string expected;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TTPItem& r = *rows[i];
    // Each row starts with a blank line and [ITEM]; keys are padded to twelve columns and logicals
    // are written as .T. or .F. .
    expected += "\r\n[ITEM]\r\nclase       " + r.cxClassName + "\r\nmarcado     " +
                (r.lChecked ? ".T." : ".F.") + "\r\nbucle       " + (r.lBucle ? ".T." : ".F.") +
                "\r\nnivel       " + std::to_string(r.nNivel) + "\r\n";
    // Only the loop row gets a [BUCLE] section in place of the click lines; its start and end
    // values are 1 and the 5 set above, and its variable is n.
    if (i == 1) {
      expected += "\r\n[BUCLE]\r\ntipo        FOR\r\ninicio      " + std::string(r.lFin ? ".T." : ".F.") +
                  "\r\ncond inicio 1\r\ncond fin    5\r\nnom var     n\r\ncondicion   true\r\n"
                  "pasos       1\r\n";
    } else if (i == 0) {
      // Row 0 carries the click and the point set above; the other control rows keep the default
      // point 1, 1 with no click.
      expected += "Click       .T.\r\nX           3\r\nY           7\r\n";
    } else {
      expected += "Click       .F.\r\nX           1\r\nY           1\r\n";
    }
  }
  EXPECT_EQ(FormatFileText(*script_), expected);
  // An inserted statement row has no control class, which is why its class line is empty in the
  // expected text.
  EXPECT_EQ(rows[1]->cxClassName, "");

  MakeFolder("c/Formatos Nuevos");
  test::StartRecorder starter;
  // While it is in scope, the recorder takes the place of starting programs and keeps each command
  // line.
  os::ScopedEnv scoped(starter);
  ASSERT_TRUE(editor_->Save("C:\\Formatos Nuevos\\Clientes Alta.tpf"));
  const std::string file = Path("c/Formatos Nuevos/Clientes Alta.tpf");
  os::Result<std::string> written = os::ReadWholeFile(file);
  ASSERT_TRUE(written.ok());
  // The file on disk under c/ in the temp root holds exactly the text built above, so the C: path
  // was mapped there.
  EXPECT_EQ(*written, expected);
  EXPECT_EQ(script_->cFileName, "C:\\Formatos Nuevos\\Clientes Alta.tpf");
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0].back(), file) << "the whole path, in its own case, one argument";
  // The command line holds just the viewer and the path, so the space in the folder name did not
  // split the path into two arguments.
  EXPECT_EQ(starter.started[0].size(), 2u);

  // A file that cannot be written is said, and nothing is shown.
  driver_.AnswerBox(1);
  // A folder that does not exist makes Save fail: it returns false, starts no viewer and shows one
  // message box.
  EXPECT_FALSE(editor_->Save("C:\\No existe\\x.tpf"));
  EXPECT_EQ(starter.started.size(), 1u);
  ASSERT_EQ(driver_.boxes().size(), 1u);
}

TEST_F(ScriptEditorTest, KeysAndTheMouseMarkSelectIndentAndMoveRows) {
  Open();
  const gui::Hwnd list = editor_->list->hWnd;
  auto& rows = script_->aItems;
  EXPECT_TRUE(rows[0]->lChecked);
  driver_.ClickAt(list, RowPoint(1));
  // Space toggles the current row's mark, so pressing it twice gives back the first state.
  driver_.PressKey(gui::VK_SPACE);
  EXPECT_FALSE(rows[0]->lChecked) << "Space unmarks a marked row";
  driver_.PressKey(gui::VK_SPACE);
  EXPECT_TRUE(rows[0]->lChecked);
  // A click in the mark column both toggles that row's mark and makes the row current.
  driver_.ClickAt(list, RowPoint(2, /*mark=*/true));
  EXPECT_FALSE(rows[1]->lChecked) << "a click on the mark";
  EXPECT_EQ(editor_->CurrentRow(), 2);

  // Shift+Down extends the selection from the current row to the next, so rows 2 and 3 are
  // selected and row 1 is not.
  driver_.PressKey(gui::VK_DOWN, /*shift=*/true);
  EXPECT_EQ(editor_->CurrentRow(), 3);
  EXPECT_TRUE(rows[1]->lSelected);
  EXPECT_TRUE(rows[2]->lSelected);
  EXPECT_FALSE(rows[0]->lSelected);

  // The selected rows and the current one move right, by the bar's button.
  const auto buttons = editor_->bar->Buttons();
  ASSERT_GE(buttons.size(), 13u);
  driver_.Click(buttons[9]->hWnd);  // TabRight
  // Both selected rows end one level deeper than the unselected first row.
  EXPECT_EQ(rows[1]->nNivel, rows[0]->nNivel + 1);
  EXPECT_EQ(rows[2]->nNivel, rows[0]->nNivel + 1);
  // Clicking the bar's button took the keyboard focus, so the list is clicked again before Esc.
  driver_.ClickAt(list, RowPoint(3));  // the keys go to the list again
  driver_.PressKey(gui::VK_ESCAPE);
  EXPECT_FALSE(rows[1]->lSelected) << "Esc clears the selection";
  EXPECT_FALSE(rows[1]->lChecked) << "but leaves the marks";

  // Up moves the current row with the levels staying with the places.
  const TTPItem* third = rows[2].get();
  // The levels are set apart so the test can tell whether the level moved with the row or stayed
  // with the place.
  rows[1]->nNivel = 2;
  rows[2]->nNivel = 3;
  driver_.Click(buttons[10]->hWnd);  // Up
  // Up swapped the current row (index 2) with the row above it, yet each index kept its level, and
  // the current row followed to 2.
  EXPECT_EQ(rows[1].get(), third);
  EXPECT_EQ(rows[1]->nNivel, 2);
  EXPECT_EQ(rows[2]->nNivel, 3);
  EXPECT_EQ(editor_->CurrentRow(), 2);

  // A click on the first heading unmarks every row, the next marks them again.
  driver_.ClickAt(list, {8, 4});
  for (const auto& r : rows) EXPECT_FALSE(r->lChecked);
  // Clicking a row between the two heading clicks keeps the second heading click from counting as
  // a double click.
  driver_.ClickAt(list, RowPoint(1));  // not a double click
  driver_.ClickAt(list, {8, 4});
  for (const auto& r : rows) EXPECT_TRUE(r->lChecked);
  // An empty string from SavePng means the picture of the window was written to the test temp
  // folder.
  EXPECT_EQ(driver_.SavePng(editor_->window.lock()->hWnd, testing::TempDir() + "/tools_scripts.png"), "");
}

TEST_F(ScriptEditorTest, TheStatementMenuInsertsALoopAtTheCurrentRow) {
  Open();
  auto& rows = script_->aItems;
  const size_t before = rows.size();
  driver_.ClickAt(editor_->list->hWnd, RowPoint(3));
  // The menu is modal, so its keys are queued to run once it opens; two Downs and Return pick the
  // entry that the checks below show is FOR.
  driver_.WhenWindowOpens([&](gui::Hwnd menu) {
    driver_.Pump();
    EXPECT_EQ(driver_.SavePng(menu, testing::TempDir() + "/tools_statements.png"), "");
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_RETURN);
  });
  driver_.Click(editor_->bar->Buttons().back()->hWnd);  // the statement menu's button
  driver_.Pump();
  // The FOR is inserted at the current row, index 2, so that row and the rows after it move down
  // one place.
  ASSERT_EQ(rows.size(), before + 1);
  EXPECT_EQ(rows[2]->cType, "FOR");
  EXPECT_TRUE(rows[2]->lBucle);
  EXPECT_EQ(rows[3]->nNivel, rows[2]->nNivel + 1) << "the rows after it move in";
  // After the menu closes, the keyboard focus is back on the list.
  EXPECT_EQ(gui::GetFocus(), editor_->list->hWnd);
}

TEST_F(ScriptEditorTest, ALoopInsertedAndClosedMovesTheRowsInAndOut) {
  Open();
  auto& rows = script_->aItems;
  while (rows.size() > 5) rows.pop_back();
  while (rows.size() < 5) rows.push_back(TTPItem::New(Value::FromObject(dialog_), *script_));
  for (auto& r : rows) r->nNivel = 2;
  // aItems was changed directly, so the list is told to show the new rows.
  editor_->RefreshRows();
  editor_->list->nAt = 3;
  editor_->InsertLabel("FOR");
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2]->cType, "FOR");
  EXPECT_EQ(rows[2]->nNivel, 2);
  // Every row after the inserted FOR goes one level deeper, from 2 to 3.
  for (int i : {3, 4, 5}) EXPECT_EQ(rows[static_cast<size_t>(i)]->nNivel, 3) << i;
  editor_->list->nAt = 5;
  editor_->InsertLabel("NEXT");
  ASSERT_EQ(rows.size(), 7u);
  // With nAt = 5, the NEXT goes at index 4, after rows 3 and 4 of the loop body.
  EXPECT_EQ(rows[4]->cType, "NEXT");
  EXPECT_EQ(rows[4]->nNivel, 2);
  // The NEXT and the rows after it go back to level 2, while the body row at index 3 stays at 3.
  EXPECT_EQ(rows[5]->nNivel, 2);
  EXPECT_EQ(rows[6]->nNivel, 2);
  // Inserting on the open FOR takes it away with its NEXT, the rows between moving back.
  driver_.Pump();  // the list shows the rows: their closing flags are set
  editor_->list->nAt = 3;
  // Inserting on the open FOR removes it and its NEXT: seven rows become five, and the body rows
  // go back to level 2.
  editor_->InsertLabel("IF");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2]->nNivel, 2);
  // None of the remaining rows is a loop.
  for (const auto& r : rows) EXPECT_FALSE(r->lBucle);
}

TEST_F(ScriptEditorTest, EnterOpensTheRowsOptionsAndAcceptStoresThem) {
  Open();
  const gui::Hwnd list = editor_->list->hWnd;
  auto& rows = script_->aItems;
  driver_.ClickAt(list, RowPoint(2));
  // After the click, InsertLabel puts the FOR at the current row, row 2, which is index 1.
  editor_->InsertLabel("FOR");
  ASSERT_EQ(editor_->CurrentRow(), 2);
  ASSERT_EQ(rows[1]->cType, "FOR");
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // Control 105 is hidden for a loop row.
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 105))) << "a loop has no condition";
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d1.png"), "");
    const gui::Hwnd var = driver_.FindById(dlg, 101);
    driver_.Click(var);
    driver_.PressKey(gui::VK_HOME);
    // Home then Delete takes out the first character of the variable field before "k" is typed;
    // 106 accepts.
    driver_.PressKey(gui::VK_DELETE);
    driver_.Type(var, "k");
    driver_.Click(driver_.FindById(dlg, 106));
  });
  driver_.PressKey(gui::VK_RETURN);
  EXPECT_EQ(rows[1]->cVar, "k");

  // The name field's row: values typed and added; an empty list is refused first.
  size_t field = 0;
  while (field < rows.size() && !(rows[field]->cxClassName == "TGET" && rows[field]->cLabel == "Nombre:")) ++field;
  ASSERT_LT(field, rows.size());
  driver_.ClickAt(list, RowPoint(static_cast<int>(field) + 1));
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // Control 119 shows the proposed variable name, which starts with cNombre for the Nombre:
    // field.
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, 119)).substr(0, 7), "cNombre");
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d9.png"), "");
    // The box's answer is queued before accepting with an empty list, which is refused with a
    // message box and leaves the dialog open.
    driver_.AnswerBox(1);
    driver_.Click(driver_.FindById(dlg, 113));
    const gui::Hwnd value = driver_.FindById(dlg, 103);
    driver_.Click(value);
    driver_.PressKey(gui::VK_HOME);
    driver_.Type(value, "Ana");
    // 104 adds the typed value, 110 is checked, and the second 113 accept now succeeds.
    driver_.Click(driver_.FindById(dlg, 104));
    driver_.Click(driver_.FindById(dlg, 110));  // upper case checked
    driver_.Click(driver_.FindById(dlg, 113));
  });
  driver_.PressKey(gui::VK_RETURN);
  // Only the first accept showed a box; the second went through.
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text, "Debe introducir un valor, por lo menos");
  EXPECT_EQ(rows[field]->aSerie, std::vector<std::string>({"Ana"}));
  EXPECT_TRUE(rows[field]->lMay);
  EXPECT_EQ(std::string(TrimBlanks(rows[field]->cVarName)), "cNombre");
}

TEST_F(ScriptEditorTest, TheDatesDialogLeavesTheCenturySettingAsItFoundIt) {
  auto date_var = std::make_shared<ui::test::Variable>(Value::FromDate(Date::FromYmd(2011, 8, 1)));
  auto field = Field(120, 90, *date_var);
  auto row = TTPItem::New(Value::FromObject(field), *script_);
  row->cxClassName = "TGET";
  // Century is turned off first so the test can see the dialog switch it on and then give it back.
  Sets().century = false;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_TRUE(Sets().century) << "on while the dialog is open";
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d10.png"), "");
    driver_.Click(driver_.FindById(dlg, 112));  // cancel
  });
  // Cancel returns false and puts century back to off.
  EXPECT_FALSE(EditRowOption(*row));
  EXPECT_FALSE(Sets().century) << "cancelled";
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // 104 adds today's date as one value and 111 accepts.
    driver_.Click(driver_.FindById(dlg, 104));  // today's date added
    driver_.Click(driver_.FindById(dlg, 111));
  });
  EXPECT_TRUE(EditRowOption(*row));
  EXPECT_EQ(row->aSerie.size(), 1u);
  EXPECT_FALSE(Sets().century) << "accepted";
}

// D2, D4: the click of a picture or a push button; the accept button stores the click (and the
// point taken on the button's copy), either close button stores nothing.
TEST_F(ScriptEditorTest, TheClickDialogsStoreTheClickAndItsPointOnlyOnAccept) {
  Open();
  auto& rows = script_->aItems;
  // Both rows come from the shown dialog; RowOf gives the size of the rows when a class is
  // missing, which the asserts below catch.
  const size_t picture = RowOf("TBITMAP"), button = RowOf("TBUTTON");
  ASSERT_LT(picture, rows.size());
  ASSERT_LT(button, rows.size());
  const gui::Hwnd button_hwnd = rows[button]->Handle();
  // 107 and 108 both close without storing: the tick and the press on the copy leave no click and
  // keep the default point 1, 1.
  for (int closer : {107, 108}) {
    SCOPED_TRACE(closer);
    EditRow(picture, [&](gui::Hwnd dlg) {
      driver_.Click(driver_.FindById(dlg, 101));
      driver_.Click(driver_.FindById(dlg, closer));
    });
    EXPECT_FALSE(rows[picture]->lClickear);
    EditRow(button, [&](gui::Hwnd dlg) {
      const gui::Hwnd copy = driver_.FindById(dlg, 102);
      // The press and release land at client point x = 9, y = 5 of the button's copy.
      driver_.PressAt(copy, {9, 5});
      driver_.ReleaseAt(copy, {9, 5});
      driver_.Click(driver_.FindById(dlg, closer));
    });
    EXPECT_FALSE(rows[button]->lClickear);
    EXPECT_EQ(rows[button]->nXClick, 1);
    EXPECT_EQ(rows[button]->nYClick, 1);
  }
  EditRow(picture, [&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d2.png"), "");
    EXPECT_TRUE(Shows(driver_.FindById(dlg, 102), gui::Rgb(0, 0, 200))) << "the picture's copy";
    driver_.Click(driver_.FindById(dlg, 101));
    driver_.Click(driver_.FindById(dlg, 106));
  });
  EXPECT_TRUE(rows[picture]->lClickear);
  EditRow(button, [&](gui::Hwnd dlg) {
    const gui::Hwnd copy = driver_.FindById(dlg, 102);
    EXPECT_EQ(driver_.Text(copy), "&Aceptar");
    // The copy is made the same size as the real button, so a point taken on it fits the real one.
    EXPECT_EQ(gui::GetWindowRect(copy).Width(), gui::GetWindowRect(button_hwnd).Width());
    EXPECT_EQ(gui::GetWindowRect(copy).Height(), gui::GetWindowRect(button_hwnd).Height());
    driver_.PressAt(copy, {9, 5});
    EXPECT_TRUE(driver_.IsChecked(driver_.FindById(dlg, 101))) << "pressing the copy ticks the click";
    driver_.ReleaseAt(copy, {9, 5});
    EXPECT_EQ(TrimBlanks(driver_.Text(driver_.FindById(dlg, 103))), "5") << "the row";
    // Control 103 shows the y (5) and control 104 the x (9), and accept stores them as nXClick 5
    // and nYClick 9.
    EXPECT_EQ(TrimBlanks(driver_.Text(driver_.FindById(dlg, 104))), "9") << "the column";
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d4.png"), "");
    driver_.Click(driver_.FindById(dlg, 106));
  });
  EXPECT_TRUE(rows[button]->lClickear);
  EXPECT_EQ(rows[button]->nXClick, 5);
  EXPECT_EQ(rows[button]->nYClick, 9);
}

// D3: a picture button's copy carries its picture and the tooltip; the point and the click stored.
TEST_F(ScriptEditorTest, ThePictureButtonDialogTakesThePointOnTheButtonsCopy) {
  auto picture_button = Make<ui::TBtnBmp>(test::Positional(
      20, {{1, test::Num(150)}, {2, test::Num(260)}, {3, test::Num(30)}, {4, test::Num(26)},
           {5, test::Text("FOTO")}, {10, Owner()}}));
  auto row = TTPItem::New(Value::FromObject(picture_button), *script_);
  ASSERT_EQ(row->cxClassName, "TBTNBMP");
  struct Case {
    const char* name;
    int closer;
  };
  // Only 106 accepts, so only that case stores the click and the point.
  for (const Case& c : {Case{"closed", 107}, Case{"closed by the third", 108}, Case{"accepted", 106}}) {
    SCOPED_TRACE(c.name);
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      const gui::Hwnd copy = driver_.FindById(dlg, 102);
      if (c.closer == 106) {
        EXPECT_EQ(gui::GetWindowRect(copy).Width(), gui::GetWindowRect(picture_button->hWnd).Width());
        EXPECT_EQ(gui::GetWindowRect(copy).Height(), gui::GetWindowRect(picture_button->hWnd).Height());
        EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d3.png"), "");
        EXPECT_TRUE(Shows(copy, gui::Rgb(0, 0, 200))) << "the button's picture";
      }
      driver_.PressAt(copy, {12, 7});
      driver_.ReleaseAt(copy, {12, 7});
      EXPECT_TRUE(driver_.IsChecked(driver_.FindById(dlg, 101)));
      driver_.Click(driver_.FindById(dlg, c.closer));
    });
    EXPECT_EQ(EditRowOption(*row), c.closer == 106);
    EXPECT_EQ(row->lClickear, c.closer == 106);
    // The press at x = 12, y = 7 is stored with y first: nXClick 7 and nYClick 12.
    EXPECT_EQ(row->nXClick, c.closer == 106 ? 7 : 1);
    EXPECT_EQ(row->nYClick, c.closer == 106 ? 12 : 1);
  }
}

// D7: every value of a number field's dialog stored on accept, nothing on either close button.
TEST_F(ScriptEditorTest, TheNumbersDialogStoresEveryValueOnlyOnAccept) {
  test::Variable amount{test::Num(0)};
  // The picture "99999" gives the field five characters, the size shown at the end of the dialog's
  // title below.
  auto field = Field(150, 90, amount, "99999");
  auto row = TTPItem::New(Value::FromObject(field), *script_);
  ASSERT_EQ(row->cxClassName, "TGET");
  row->cLabel = "Importe";
  const auto fill = [&](gui::Hwnd dlg) {
    // 101, 102 and 103 take the minimum, the maximum and a value; Home moves the caret to the
    // start before each text is typed.
    for (auto [id, text] : {std::pair{101, "3"}, std::pair{102, "250"}, std::pair{103, "12.5"}}) {
      const gui::Hwnd h = driver_.FindById(dlg, id);
      driver_.Click(h);
      driver_.PressKey(gui::VK_HOME);
      driver_.Type(h, text);
    }
    driver_.Click(driver_.FindById(dlg, 104));
    // The six checks 107 to 112 set the six flags that are checked after accept.
    for (int id : {107, 108, 109, 110, 111, 112}) driver_.Click(driver_.FindById(dlg, id));
  };
  for (int closer : {114, 115}) {
    SCOPED_TRACE(closer);
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      fill(dlg);
      driver_.Click(driver_.FindById(dlg, closer));
    });
    // Either closer returns false and leaves the series, the name, the minimum and every flag as
    // they were.
    EXPECT_FALSE(EditRowOption(*row));
    EXPECT_TRUE(row->aSerie.empty());
    EXPECT_EQ(std::string(TrimBlanks(row->cVarName)), "");
    EXPECT_TRUE(row->nMin.IsNil());
    EXPECT_FALSE(row->lNegativos || row->lDecimales || row->lLetras || row->lMin || row->lMay ||
                 row->lSimb);
  }
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), "N\xFAmeros - Tama\xF1o: 5");
    // Control 119 proposes the variable name, here starting with nImporte for the label Importe.
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, 119)).substr(0, 8), "nImporte");
    fill(dlg);
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d7.png"), "");
    driver_.Click(driver_.FindById(dlg, 113));
  });
  EXPECT_TRUE(EditRowOption(*row));
  // The value 12.5 is stored as text twelve characters wide with three decimals.
  EXPECT_EQ(row->aSerie, std::vector<std::string>({"      12.500"}));
  EXPECT_EQ(std::string(TrimBlanks(row->cVarName)), "nImporte");
  EXPECT_EQ(row->nMin.AsNumber(0), 3);
  EXPECT_EQ(row->nMax.AsNumber(0), 250);
  EXPECT_TRUE(row->lNegativos);
  EXPECT_TRUE(row->lDecimales);
  EXPECT_TRUE(row->lLetras);
  EXPECT_TRUE(row->lMin);
  EXPECT_TRUE(row->lMay);
  EXPECT_TRUE(row->lSimb);
  EXPECT_FALSE(row->lNum) << "the numbers dialog has no digits check";
}

// D11: the browse's two flags, its record number and the chosen keys, the keys stored before
// listed first; the close buttons store nothing.
TEST_F(ScriptEditorTest, TheBrowseDialogStoresTheFlagsTheRecordAndTheChosenKeys) {
  auto row = TTPItem::New(Value::FromObject(dialog_), *script_);
  row->cxClassName = "TWBROWSE";
  // One key is stored beforehand so the test can check that it stays first and is not lost.
  row->aTeclas = {"Enter"};
  const auto fill = [&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, 101));
    driver_.Click(driver_.FindById(dlg, 102));
    const gui::Hwnd record = driver_.FindById(dlg, 103);
    driver_.Click(record);
    driver_.PressKey(gui::VK_HOME);
    driver_.Type(record, "42");
    // The click picks the list's first entry, "Enter", and six Downs move to "Ctrl+Inicio", which
    // 105 adds.
    driver_.ClickAt(driver_.FindById(dlg, 104), {10, 4});  // "Enter"
    for (int i = 0; i < 6; ++i) driver_.PressKey(gui::VK_DOWN);  // "Ctrl+Inicio"
    driver_.Click(driver_.FindById(dlg, 105));
  };
  for (int closer : {109, 110}) {
    SCOPED_TRACE(closer);
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      fill(dlg);
      driver_.Click(driver_.FindById(dlg, closer));
    });
    // 109 and 110 close without storing: both flags stay off, the record stays 0 and the keys stay
    // as they were.
    EXPECT_FALSE(EditRowOption(*row));
    EXPECT_FALSE(row->lIni);
    EXPECT_FALSE(row->lEnter);
    EXPECT_EQ(row->nRec, 0);
    EXPECT_EQ(row->aTeclas, std::vector<std::string>({"Enter"}));
  }
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // The chosen-keys list 107 starts with the one key stored before.
    EXPECT_EQ(gui::SendMessage(driver_.FindById(dlg, 107), gui::LB_GETCOUNT), 1);
    fill(dlg);
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d11.png"), "");
    driver_.Click(driver_.FindById(dlg, 108));
  });
  EXPECT_TRUE(EditRowOption(*row));
  EXPECT_TRUE(row->lIni);
  EXPECT_TRUE(row->lEnter);
  EXPECT_EQ(row->nRec, 42);
  // The stored key stays first and the newly chosen one follows it.
  EXPECT_EQ(row->aTeclas, std::vector<std::string>({"Enter", "Ctrl+Inicio"}));
}

// Shift+click on a row's caption shows its statement lines titled "Script"; a plain click does
// not; GENSCRIPT by name shows the current row's lines in the debug box.
TEST_F(ScriptEditorTest, ShiftClickAndGenScriptShowTheRowsStatementLines) {
  Open();
  const size_t button = RowOf("TBUTTON");
  ASSERT_LT(button, script_->aItems.size());
  const gui::Hwnd list = editor_->list->hWnd;
  driver_.ClickAt(list, RowPoint(static_cast<int>(button) + 1));
  // A plain click on the caption shows no box.
  EXPECT_TRUE(driver_.boxes().empty());
  driver_.AnswerBox(1);
  // The box's answer is queued, and the 2 s gap keeps the next click from being a double click.
  driver_.AdvanceClock(2000);  // not a double click
  driver_.HoldKey(gui::VK_SHIFT, true);
  driver_.ClickAt(list, RowPoint(static_cast<int>(button) + 1));
  driver_.HoldKey(gui::VK_SHIFT, false);
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].title, "Script");
  const std::string lines = script_->aItems[button]->GenScript();
  // The box text goes through MessageBoxText, so it is compared the way the message box shows the
  // lines.
  EXPECT_EQ(driver_.boxes()[0].text, ui::MessageBoxText(lines)) << "as the message box shows text";
  EXPECT_NE(lines.find("Button(\"Caption=&Aceptar\").Click"), std::string::npos) << lines;

  driver_.AnswerBox(1);
  std::vector<Value> args = {Value::FromObject(editor_->list), Value::FromObject(script_)};
  (void)CallRegisteredOrNil("GENSCRIPT", args);
  ASSERT_EQ(driver_.boxes().size(), 2u);
  EXPECT_EQ(driver_.boxes()[1].text, ui::MessageBoxText(lines));
}

// FlashItem by the bar's button: the row's window framed four times, so it ends as it was.
TEST_F(ScriptEditorTest, FlashingARowLeavesItsWindowAsItWas) {
  Open();
  const size_t button = RowOf("TBUTTON");
  ASSERT_LT(button, script_->aItems.size());
  const gui::Hwnd target = script_->aItems[button]->Handle();
  driver_.ClickAt(editor_->list->hWnd, RowPoint(static_cast<int>(button) + 1));
  // The pixel at (1, 1) is on the frame that each flash inverts.
  const gui::ColorRef edge = driver_.Pixel(target, 1, 1);
  FLASH(target);
  EXPECT_NE(driver_.Pixel(target, 1, 1), edge) << "one flash inverts the frame";
  FLASH(target);
  // Two flashes invert the frame twice and give back the first colour.
  ASSERT_EQ(driver_.Pixel(target, 1, 1), edge);
  // The bar's second button flashes the current row's window four times, an even count, so it ends
  // as it was.
  driver_.Click(editor_->bar->Buttons()[1]->hWnd);
  EXPECT_EQ(driver_.Pixel(target, 1, 1), edge) << "four flashes";
}

// DUPLICATEBMP by name: a new bitmap of the same size and picture, apart from the original.
TEST_F(ScriptEditorTest, DuplicateBmpCopiesThePictureIntoANewBitmap) {
  auto original = gui::CreateBitmap(7, 5);
  original->SetPixel(0, 0, gui::Rgb(200, 10, 10));
  original->SetPixel(6, 4, gui::Rgb(10, 10, 200));
  // The bitmap is passed to DUPLICATEBMP as its handle number.
  std::vector<Value> args = {Value::Int(static_cast<int64_t>(gui::HandleOf(original)))};
  const Value copied = CallRegisteredOrNil("DUPLICATEBMP", args);
  ASSERT_TRUE(copied.IsNumber());
  ASSERT_NE(copied.num(), 0);
  // The result is a new, nonzero handle, not the one passed in.
  ASSERT_NE(copied.num(), args[0].num());
  const gui::BitmapPtr copy = gui::BitmapFrom(static_cast<gui::Hgdi>(copied.num()));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->width(), 7);
  EXPECT_EQ(copy->height(), 5);
  EXPECT_EQ(copy->Pixel(0, 0), original->Pixel(0, 0));
  EXPECT_EQ(copy->Pixel(6, 4), original->Pixel(6, 4));
  EXPECT_EQ(copy->Pixel(0, 0), gui::Rgb(200, 10, 10));
  // Changing the copy leaves the original as it was, so the two bitmaps share no pixels.
  copy->SetPixel(0, 0, gui::Rgb(0, 0, 0));
  EXPECT_EQ(original->Pixel(0, 0), gui::Rgb(200, 10, 10)) << "apart from the original";
  std::vector<Value> none = {Value::Int(0)};
  // A zero handle returns 0, and no bitmap is made.
  EXPECT_EQ(CallRegisteredOrNil("DUPLICATEBMP", none).AsNumber(-1), 0);
  // The copy's handle is deleted to free the new bitmap.
  gui::DeleteObject(static_cast<gui::Hgdi>(copied.num()));
}

// Save without a name asks for it in the save-file dialog: the name typed is written and
// remembered; cancelling writes nothing.
TEST_F(ScriptEditorTest, SavingWithoutANameAsksForItInTheFileDialog) {
  Open();
  MakeFolder("c/formatos");
  test::StartRecorder starter;
  os::ScopedEnv scoped(starter);
  // The bar's third button saves, and it opens the file dialog when the script has no file name.
  const gui::Hwnd save = editor_->bar->Buttons()[2]->hWnd;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), "Salvar formato");
    // Esc cancels the dialog: no name is stored, no file is written and nothing is started.
    driver_.PressKey(gui::VK_ESCAPE);
  });
  driver_.Click(save);
  driver_.Pump();
  EXPECT_EQ(script_->cFileName, "");
  EXPECT_TRUE(starter.started.empty());
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // The name is put straight into the dialog's file name field, and Return accepts it.
    gui::SetDlgItemText(dlg, gui::kFileName, "C:\\formatos\\Alta.tpf");
    driver_.PressKey(gui::VK_RETURN);
  });
  driver_.Click(save);
  driver_.Pump();
  EXPECT_EQ(script_->cFileName, "C:\\formatos\\Alta.tpf");
  os::Result<std::string> written = os::ReadWholeFile(Path("c/formatos/Alta.tpf"));
  ASSERT_TRUE(written.ok());
  // The saved file holds the same text that FormatFileText builds for the script.
  EXPECT_EQ(*written, FormatFileText(*script_));
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0].back(), Path("c/formatos/Alta.tpf"));
}

}  // namespace
}  // namespace xb::tools
