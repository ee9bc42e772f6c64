// Fixture of the report tree and report access tests: the main-menu fixture with the menus' and
// the look's dialog templates and pictures as the program's resources, a listing catalogue
// written from rows of the test, a users table as the users window holds it, and readers of the
// rights browse's rows and of the catalogue's fields.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/data/handle_budget.h"
#include "framework/data/record_arrays.h"
#include "platform/gui/color.h"
#include "platform/gui/resource.h"
#include "platform/xbase/text.h"
#include "tests/framework/menus/main_menu_fixture.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/tree_item.h"
#include "platform/gui/dialog.h"

const xb::gui::EmbeddedResources& MenusDialogs();
const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::framework::testing {

// One record of a listing catalogue.
struct CatalogueRow {
  std::string pos;  // the tree order (order 1)
  std::string code, first, second, title, visible, action, access;
};

class ReportRightsTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    NHANDLERS(Value::Int(2000));  // as the start-up sets it: the views count their files
    auto menus = gui::ResourceModule::FromEmbedded(MenusDialogs());
    auto look = gui::ResourceModule::FromEmbedded(LookDialogs());
    ASSERT_TRUE(menus.ok()) << menus.error;
    ASSERT_TRUE(look.ok()) << look.error;
    auto merged = gui::ResourceModule::Merge("program", {menus.module, look.module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
  }
  void TearDown() override {
    MainMenuTest::TearDown();
    gui::SetExecutableResources(nullptr);
  }

  static std::string Data(const std::string& name) { return "C:\\DATA\\" + name; }

  // Saves the window's picture in the test's folder, and in $XB_KEEP_PNG (a folder) when set.
  void KeepPng(gui::Hwnd hwnd, const std::string& name) {
    EXPECT_EQ(driver_.SavePng(hwnd, Path(name)), "");
    if (const char* keep = std::getenv("XB_KEEP_PNG")) driver_.SavePng(hwnd, std::string(keep) + "/" + name);
  }

  // C:\DATA\Listados.dbf with its tags "ARBOL" (order 1, on POS) and "CODIGO" (order 2).
  void MakeCatalogue(const std::vector<CatalogueRow>& rows, int access_width = 40) {
    std::vector<std::vector<Value>> values;
    for (const CatalogueRow& r : rows) {
      values.push_back({Value::Text(r.pos), Value::Text(r.code), Value::Text(r.first),
                        Value::Text(r.second), Value::Text(r.title), Value::Text(r.visible),
                        Value::Text(r.action), Value::Text(r.access)});
    }
    MakeTable(Data("Listados.dbf"),
              {{"POS", 'C', 3, 0},
               {"CODIGO", 'C', 4, 0},
               {"NIVEL1", 'C', 20, 0},
               {"NIVEL2", 'C', 20, 0},
               {"TITULO", 'C', 30, 0},
               {"VISIBLE", 'C', 20, 0},
               {"FUNCION", 'C', 40, 0},
               {"ACCESOS", 'C', access_width, 0}},
              values);
    Open(Data("Listados.dbf"), "INDEXING", /*exclusive=*/true);
    LIB_INDEXDATA("ARBOL", "POS");
    LIB_INDEXDATA("CODIGO", "CODIGO");
    db::Areas().CloseCurrent();
  }

  // Every row of a table in record order, its fields trimmed and joined by "|".
  std::vector<std::string> CatalogueRows() { return Rows(Data("Listados.dbf")); }
  std::vector<std::string> Rows(const std::string& table) {
    std::vector<std::string> rows;
    db::WorkArea& area = Open(table, "READBACK");
    for (uint32_t r = 1; r <= area.RecCount(); ++r) {
      area.GoTo(r);
      std::string row;
      for (int f = 0; f < area.FieldCount(); ++f) {
        if (f > 0) row += "|";
        row += std::string(TrimBlanks(area.GetField(f).AsText()));
      }
      rows.push_back(row);
    }
    db::Areas().CloseCurrent();
    return rows;
  }
  std::vector<std::string> AccessColumn() {
    std::vector<std::string> column;
    for (const std::string& row : CatalogueRows()) column.push_back(row.substr(row.rfind('|') + 1));
    return column;
  }

  // The users table of the users window, open as "USUARIOS1" on its last row.
  void MakeUsersWindowTable(const std::vector<std::string>& codes) {
    std::vector<std::vector<Value>> values;
    for (const std::string& c : codes) values.push_back({Value::Text(c), Value::Text("Nombre " + c)});
    MakeTable(Data("UsrWin.dbf"), {{"CCODIGO", 'C', 2, 0}, {"CNOMBRE", 'C', 25, 0}}, values);
    Open(Data("UsrWin.dbf"), "USUARIOS1").GoBottom();
  }

  // Whether the dialog has been ended (it goes when its loop next runs).
  static bool Ended(gui::Hwnd dlg) { return !gui::IsWindow(dlg) || gui::DialogEnded(dlg); }

  // The rights browse of the dialog that is up.
  static ui::TWBrowse* RightsBrowse(gui::Hwnd dlg) {
    return dynamic_cast<ui::TWBrowse*>(ui::TControl::FromHwnd(gui::GetDlgItem(dlg, 100)));
  }
  static ui::TTreeItem* CurrentNode(gui::Hwnd dlg) {
    ui::TWBrowse* b = RightsBrowse(dlg);
    return b != nullptr && b->Cargo.IsObject() ? dynamic_cast<ui::TTreeItem*>(b->Cargo.object().get())
                                               : nullptr;
  }
  static std::string CurrentPrompt(gui::Hwnd dlg) {
    ui::TTreeItem* node = CurrentNode(dlg);
    return node != nullptr ? node->cPrompt : "";
  }
  // What a node's picture shows: E full access (green tick), R read only (yellow pencil), D no
  // access (red cross), H a heading (a node with a sub-list, or without a level's picture), ? no
  // picture.
  static char PictureOf(const ui::TTreeItem& node) {
    if (node.oTree != nullptr) return 'H';
    const gui::BitmapPtr& p = node.hBmpClose;
    if (p == nullptr) return '?';
    if (p->Pixel(8, 9) == gui::Rgb(210, 30, 30)) return 'D';
    if (p->Pixel(8, 9) == gui::Rgb(240, 200, 30)) return 'R';
    if (p->Pixel(6, 12) == gui::Rgb(20, 150, 40)) return 'E';
    return 'H';
  }
  // The shown rows of the dialog's tree as "prompt=picture", separated by blanks.
  static std::string TreePictures(gui::Hwnd dlg) {
    ui::TTreeItem* node = CurrentNode(dlg);
    if (node == nullptr) return "";
    std::shared_ptr<ui::TTreeItem> at = std::static_pointer_cast<ui::TTreeItem>(node->shared_from_this());
    while (auto prev = at->GetPrev()) at = prev;
    std::string out;
    for (; at != nullptr; at = at->GetNext()) {
      if (!out.empty()) out += " ";
      out += at->cPrompt + "=" + PictureOf(*at);
    }
    return out;
  }
  // Moves the browse's highlight to the row `prompt` with the arrow keys.
  void SelectRow(gui::Hwnd dlg, const std::string& prompt) {
    const gui::Hwnd browse = gui::GetDlgItem(dlg, 100);
    gui::SetFocus(browse);
    driver_.PressKey(gui::VK_HOME);
    for (int i = 0; i < 30 && CurrentPrompt(dlg) != prompt; ++i) driver_.PressKey(gui::VK_DOWN);
    ASSERT_EQ(CurrentPrompt(dlg), prompt);
  }
};

}  // namespace xb::framework::testing
