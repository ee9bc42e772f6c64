// The test-script editor on a real dialog's script: the format file byte for byte and the text
// viewer started with its whole path, the window "Scripts" driven by keys and mouse through the
// message loop, the statement rows inserted and taken away, and the dates dialog leaving the
// century setting as it found it.
#include <gtest/gtest.h>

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
    auto merged = gui::ResourceModule::Merge("tools_test", {own.module, look.module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
    BuildClientes();
    Show();
    script_ = TTestPartner::New(Value::FromObject(dialog_));
    ASSERT_GE(script_->aItems.size(), 4u);
  }
  void TearDown() override {
    editor_.reset();
    script_.reset();
    test::TestToolTest::TearDown();
  }
  void Open() {
    editor_ = ScriptEditor::Show(script_);
    driver_.Pump();
    ASSERT_NE(editor_->list, nullptr);
    ASSERT_NE(editor_->list->hWnd, 0u);
  }
  // The list's client point of row `row` (1-based), in the caption column or the mark column.
  gui::Point RowPoint(int row, bool mark = false) {
    const int h = editor_->list->nHRow();
    return {mark ? 8 : 100, row * h + h / 2};
  }
  std::shared_ptr<TTestPartner> script_;
  std::shared_ptr<ScriptEditor> editor_;
};

TEST_F(ScriptEditorTest, TheFormatFileHoldsEveryRowByteForByteAndOpensByItsWholePath) {
  Open();
  const size_t controls = script_->aItems.size();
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
    expected += "\r\n[ITEM]\r\nclase       " + r.cxClassName + "\r\nmarcado     " +
                (r.lChecked ? ".T." : ".F.") + "\r\nbucle       " + (r.lBucle ? ".T." : ".F.") +
                "\r\nnivel       " + std::to_string(r.nNivel) + "\r\n";
    if (i == 1) {
      expected += "\r\n[BUCLE]\r\ntipo        FOR\r\ninicio      " + std::string(r.lFin ? ".T." : ".F.") +
                  "\r\ncond inicio 1\r\ncond fin    5\r\nnom var     n\r\ncondicion   true\r\n"
                  "pasos       1\r\n";
    } else if (i == 0) {
      expected += "Click       .T.\r\nX           3\r\nY           7\r\n";
    } else {
      expected += "Click       .F.\r\nX           1\r\nY           1\r\n";
    }
  }
  EXPECT_EQ(FormatFileText(*script_), expected);
  EXPECT_EQ(rows[1]->cxClassName, "");

  MakeFolder("c/Formatos Nuevos");
  test::StartRecorder starter;
  os::ScopedEnv scoped(starter);
  ASSERT_TRUE(editor_->Save("C:\\Formatos Nuevos\\Clientes Alta.tpf"));
  const std::string file = Path("c/Formatos Nuevos/Clientes Alta.tpf");
  os::Result<std::string> written = os::ReadWholeFile(file);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, expected);
  EXPECT_EQ(script_->cFileName, "C:\\Formatos Nuevos\\Clientes Alta.tpf");
  ASSERT_EQ(starter.started.size(), 1u);
  EXPECT_EQ(starter.started[0].back(), file) << "the whole path, in its own case, one argument";
  EXPECT_EQ(starter.started[0].size(), 2u);

  // A file that cannot be written is said, and nothing is shown.
  driver_.AnswerBox(1);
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
  driver_.PressKey(gui::VK_SPACE);
  EXPECT_FALSE(rows[0]->lChecked) << "Space unmarks a marked row";
  driver_.PressKey(gui::VK_SPACE);
  EXPECT_TRUE(rows[0]->lChecked);
  driver_.ClickAt(list, RowPoint(2, /*mark=*/true));
  EXPECT_FALSE(rows[1]->lChecked) << "a click on the mark";
  EXPECT_EQ(editor_->CurrentRow(), 2);

  driver_.PressKey(gui::VK_DOWN, /*shift=*/true);
  EXPECT_EQ(editor_->CurrentRow(), 3);
  EXPECT_TRUE(rows[1]->lSelected);
  EXPECT_TRUE(rows[2]->lSelected);
  EXPECT_FALSE(rows[0]->lSelected);

  // The selected rows and the current one move right, by the bar's button.
  const auto buttons = editor_->bar->Buttons();
  ASSERT_GE(buttons.size(), 13u);
  driver_.Click(buttons[9]->hWnd);  // TabRight
  EXPECT_EQ(rows[1]->nNivel, rows[0]->nNivel + 1);
  EXPECT_EQ(rows[2]->nNivel, rows[0]->nNivel + 1);
  driver_.ClickAt(list, RowPoint(3));  // the keys go to the list again
  driver_.PressKey(gui::VK_ESCAPE);
  EXPECT_FALSE(rows[1]->lSelected) << "Esc clears the selection";
  EXPECT_FALSE(rows[1]->lChecked) << "but leaves the marks";

  // Up moves the current row with the levels staying with the places.
  const TTPItem* third = rows[2].get();
  rows[1]->nNivel = 2;
  rows[2]->nNivel = 3;
  driver_.Click(buttons[10]->hWnd);  // Up
  EXPECT_EQ(rows[1].get(), third);
  EXPECT_EQ(rows[1]->nNivel, 2);
  EXPECT_EQ(rows[2]->nNivel, 3);
  EXPECT_EQ(editor_->CurrentRow(), 2);

  // A click on the first heading unmarks every row, the next marks them again.
  driver_.ClickAt(list, {8, 4});
  for (const auto& r : rows) EXPECT_FALSE(r->lChecked);
  driver_.ClickAt(list, RowPoint(1));  // not a double click
  driver_.ClickAt(list, {8, 4});
  for (const auto& r : rows) EXPECT_TRUE(r->lChecked);
  EXPECT_EQ(driver_.SavePng(editor_->window.lock()->hWnd, testing::TempDir() + "/tools_scripts.png"), "");
}

TEST_F(ScriptEditorTest, TheStatementMenuInsertsALoopAtTheCurrentRow) {
  Open();
  auto& rows = script_->aItems;
  const size_t before = rows.size();
  driver_.ClickAt(editor_->list->hWnd, RowPoint(3));
  driver_.WhenWindowOpens([&](gui::Hwnd menu) {
    driver_.Pump();
    EXPECT_EQ(driver_.SavePng(menu, testing::TempDir() + "/tools_statements.png"), "");
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_RETURN);
  });
  driver_.Click(editor_->bar->Buttons().back()->hWnd);  // the statement menu's button
  driver_.Pump();
  ASSERT_EQ(rows.size(), before + 1);
  EXPECT_EQ(rows[2]->cType, "FOR");
  EXPECT_TRUE(rows[2]->lBucle);
  EXPECT_EQ(rows[3]->nNivel, rows[2]->nNivel + 1) << "the rows after it move in";
  EXPECT_EQ(gui::GetFocus(), editor_->list->hWnd);
}

TEST_F(ScriptEditorTest, ALoopInsertedAndClosedMovesTheRowsInAndOut) {
  Open();
  auto& rows = script_->aItems;
  while (rows.size() > 5) rows.pop_back();
  while (rows.size() < 5) rows.push_back(TTPItem::New(Value::FromObject(dialog_), *script_));
  for (auto& r : rows) r->nNivel = 2;
  editor_->RefreshRows();
  editor_->list->nAt = 3;
  editor_->InsertLabel("FOR");
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2]->cType, "FOR");
  EXPECT_EQ(rows[2]->nNivel, 2);
  for (int i : {3, 4, 5}) EXPECT_EQ(rows[static_cast<size_t>(i)]->nNivel, 3) << i;
  editor_->list->nAt = 5;
  editor_->InsertLabel("NEXT");
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[4]->cType, "NEXT");
  EXPECT_EQ(rows[4]->nNivel, 2);
  EXPECT_EQ(rows[5]->nNivel, 2);
  EXPECT_EQ(rows[6]->nNivel, 2);
  // Inserting on the open FOR takes it away with its NEXT, the rows between moving back.
  driver_.Pump();  // the list shows the rows: their closing flags are set
  editor_->list->nAt = 3;
  editor_->InsertLabel("IF");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[2]->nNivel, 2);
  for (const auto& r : rows) EXPECT_FALSE(r->lBucle);
}

TEST_F(ScriptEditorTest, EnterOpensTheRowsOptionsAndAcceptStoresThem) {
  Open();
  const gui::Hwnd list = editor_->list->hWnd;
  auto& rows = script_->aItems;
  driver_.ClickAt(list, RowPoint(2));
  editor_->InsertLabel("FOR");
  ASSERT_EQ(editor_->CurrentRow(), 2);
  ASSERT_EQ(rows[1]->cType, "FOR");
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 105))) << "a loop has no condition";
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d1.png"), "");
    const gui::Hwnd var = driver_.FindById(dlg, 101);
    driver_.Click(var);
    driver_.PressKey(gui::VK_HOME);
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
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, 119)).substr(0, 7), "cNombre");
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d9.png"), "");
    driver_.AnswerBox(1);
    driver_.Click(driver_.FindById(dlg, 113));
    const gui::Hwnd value = driver_.FindById(dlg, 103);
    driver_.Click(value);
    driver_.PressKey(gui::VK_HOME);
    driver_.Type(value, "Ana");
    driver_.Click(driver_.FindById(dlg, 104));
    driver_.Click(driver_.FindById(dlg, 110));  // upper case checked
    driver_.Click(driver_.FindById(dlg, 113));
  });
  driver_.PressKey(gui::VK_RETURN);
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
  Sets().century = false;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_TRUE(Sets().century) << "on while the dialog is open";
    EXPECT_EQ(driver_.SavePng(dlg, testing::TempDir() + "/tools_d10.png"), "");
    driver_.Click(driver_.FindById(dlg, 112));  // cancel
  });
  EXPECT_FALSE(EditRowOption(*row));
  EXPECT_FALSE(Sets().century) << "cancelled";
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, 104));  // today's date added
    driver_.Click(driver_.FindById(dlg, 111));
  });
  EXPECT_TRUE(EditRowOption(*row));
  EXPECT_EQ(row->aSerie.size(), 1u);
  EXPECT_FALSE(Sets().century) << "accepted";
}

}  // namespace
}  // namespace xb::tools
