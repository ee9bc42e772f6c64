// Fixture of the access map and groups dialog tests: the rights editors' fixture with the dialog
// templates and pictures of the users and the data layer added to the program's resources, an MDI frame as the host's main window, the users, groups and menu tables of the
// start folder written from rows of the test and opened as the users window opens them, and a
// users browse in a child window, made through the layout wrappers as the window makes its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/data/handle_budget.h"
#include "framework/data/record_arrays.h"
#include "framework/data/views.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/user_dialog.h"
#include "framework/users/users_tables.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resource.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "tests/framework/menus/report_rights_fixture.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/tree_item.h"
#include "ui/window/mdi_window.h"

const xb::gui::EmbeddedResources& UsersDialogs();
const xb::gui::EmbeddedResources& UsersTestDataDialogs();

namespace xb::framework::testing {

// A row of Usuarios or GrpUser: its code, name or description, group (users only) and first
// access string; the other fields blank.
struct AccessRow {
  std::string code, name, group, access1;
};

class UsersWindowTest : public ReportRightsTest {
 protected:
  void SetUp() override {
    ReportRightsTest::SetUp();
    std::vector<std::shared_ptr<const gui::ResourceModule>> modules;
    for (const gui::EmbeddedResources* embedded :
         {&MenusDialogs(), &LookDialogs(), &UsersDialogs(), &UsersTestDataDialogs()}) {
      auto parsed = gui::ResourceModule::FromEmbedded(*embedded);
      ASSERT_TRUE(parsed.ok()) << parsed.error;
      modules.push_back(parsed.module);
    }
    auto merged = gui::ResourceModule::Merge("program", modules);
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
    HostFrame() = ui::TMdiFrame::New(0, 0, 700, 900, "Contabilidad", 0, nullptr, true);
    ASSERT_TRUE(HostFrame());
    gui::ShowWindow(HostFrame()->hWnd, gui::SW_SHOW);
    main_window_.emplace("OWND", [](Args) { return Value::FromObject(HostFrame()); });
  }
  void TearDown() override {
    gui::DestroyAllWindows();  // before the tables they show go
    driver_.Pump();
    users_browse_.reset();
    child_.reset();
    if (view_ != 0) RESTOREVIEW(view_);
    SetUsersWindowTables({});
    ReportRightsTest::TearDown();
    main_window_.reset();
    HostFrame().reset();
  }

  // The host's main window (OWND()).
  static std::shared_ptr<ui::TMdiFrame>& HostFrame() {
    static std::shared_ptr<ui::TMdiFrame> frame;
    return frame;
  }

  // A row of `structure` with the values given by field name, the others blank.
  static std::vector<Value> RowOf(const std::vector<db::FieldSpec>& structure,
                                  const std::vector<std::pair<std::string, Value>>& named) {
    std::vector<Value> row;
    for (const db::FieldSpec& f : structure) {
      Value v = f.type == 'L' ? Value::Logical(false)
                : f.type == 'N' ? Value::Int(0)
                                : Value::Text(std::string(f.width, ' '));
      for (const auto& [name, value] : named) {
        if (ToUpper(name) == ToUpper(f.name)) v = value;
      }
      row.push_back(v);
    }
    return row;
  }
  // Usuarios and GrpUser of the start folder with these rows and their tags; the other access
  // strings of every row are 255 "2" (Accesos2) and 255 "1" (Accesos3, Accesos4).
  void MakeUsersAndGroups(const std::vector<AccessRow>& users, const std::vector<AccessRow>& groups) {
    const auto others = [](std::vector<std::pair<std::string, Value>> named) {
      named.push_back({"Accesos2", Value::Text(std::string(255, '2'))});
      named.push_back({"Accesos3", Value::Text(std::string(255, '1'))});
      named.push_back({"Accesos4", Value::Text(std::string(255, '1'))});
      return named;
    };
    std::vector<std::vector<Value>> rows;
    for (const AccessRow& u : users) {
      rows.push_back(RowOf(UsuariosStructure(),
                           others({{"cCodigo", Value::Text(u.code)},
                                   {"cNombre", Value::Text(u.name)},
                                   {"Grupo", Value::Text(u.group)},
                                   {"Accesos1", Value::Text(u.access1)},
                                   {"ESTADO", Value::Text("1")},
                                   {"DIASVIGEN", Value::Int(0)}})));
    }
    MakeTable(Data("Usuarios.dbf"), UsuariosStructure(), rows);
    Open(Data("Usuarios.dbf"), "INDEXING", /*exclusive=*/true);
    LIB_INDEXDATA("Codigo", "cCodigo");
    LIB_INDEXDATA("Nombre", "UPPER( cNombre )");
    LIB_INDEXDATA("Grupo", "UPPER( Grupo )");
    db::Areas().CloseCurrent();
    rows.clear();
    for (const AccessRow& g : groups) {
      rows.push_back(RowOf(GrpUserStructure(), others({{"CODIGO", Value::Text(g.code)},
                                                       {"DESCRIPC", Value::Text(g.name)},
                                                       {"ACCESOS1", Value::Text(g.access1)},
                                                       {"DIASVIGEN", Value::Int(30)},
                                                       {"PREAVISO", Value::Int(7)}})));
    }
    MakeTable(Data("GrpUser.dbf"), GrpUserStructure(), rows);
    Open(Data("GrpUser.dbf"), "INDEXING", /*exclusive=*/true);
    LIB_INDEXDATA("Codigo", "UPPER( Codigo )");
    db::Areas().CloseCurrent();
  }

  // The users window's tables opened as its view opens them (Usuarios, GrpUser, the menu table
  // MenuWinN), the users table exclusive or shared.
  void OpenWindowTables(bool exclusive = true) {
    const ViewAddOptions start = ViewAddOptions{.path = "C:\\DATA\\"};
    VIEWBEGIN();
    VIEWADD("Usuarios", &users_alias_, {}, exclusive ? "EXCLUSIVE" : "", start);
    VIEWADD("GrpUser", &groups_alias_, {}, exclusive ? "EXCLUSIVE" : "", start);
    VIEWADD("MenuWinN", &menu_alias_, {}, "", start);
    view_ = NOPENVIEW();
    ASSERT_NE(view_, 0);
    SetUsersWindowTables({.users = users_alias_, .menu = menu_alias_, .groups = groups_alias_});
    Area(users_alias_).SetOrder(1);
    Area(groups_alias_).SetOrder(1);
  }
  static db::WorkArea& Area(const std::string& alias) {
    return *db::Areas().At(db::Areas().AreaOf(alias));
  }

  // The users window's browse (code and name) over its users table in a child of the frame.
  ui::TWBrowse& UsersBrowse() {
    LayoutChildOptions c;
    c.top = 10, c.left = 10, c.bottom = 400, c.right = 500;
    c.title = " Usuarios";
    c.pixel = true;
    child_ = CONFMDICHILDNEW(c);
    EXPECT_TRUE(child_);
    db::WorkArea* users = &Area(users_alias_);
    std::vector<Value> args(26);
    args[2] = Value::Int(450);
    args[3] = Value::Int(300);
    args[4] = Value::FromBlock(MakeNativeBlock([users](Args) {
      return Value::NewArray({users->GetField(users->FieldIndex("CCODIGO")),
                              users->GetField(users->FieldIndex("CNOMBRE"))});
    }));
    args[5] = Value::NewArray({Value::Text("Cód."_w), Value::Text("Nombre")});
    args[6] = Value::NewArray({Value::Int(30), Value::Int(300)});
    args[7] = Value::FromObject(child_);
    args[20] = Value::Text(users_alias_);
    args[21] = Value::Logical(true);
    users_browse_ = CONFBRWNEW(Args(std::span<Value>(args)));
    EXPECT_TRUE(users_browse_);
    CONFACTIVMDICHILD(*child_, "NORMAL");
    driver_.Pump();
    return *users_browse_;
  }
  Value UsersBrowseValue() { return Value::FromObject(users_browse_); }

  // Moves the browse's highlight to the row whose first cell is `code`, with the arrow keys.
  void GoToRow(ui::TWBrowse& browse, const std::string& code) {
    gui::SetFocus(browse.hWnd);
    driver_.PressKey(gui::VK_HOME);
    for (int i = 0; i < 30 && FirstCell(browse) != code; ++i) driver_.PressKey(gui::VK_DOWN);
    ASSERT_EQ(FirstCell(browse), code);
  }
  static std::string FirstCell(ui::TWBrowse& browse) {
    const Value line = browse.bLine.IsBlock() ? browse.bLine.block()->Eval({}) : Value();
    if (!line.IsArray() || line.array()->items.empty()) return "";
    return std::string(TrimBlanks(line.array()->items[0].AsText()));
  }

  // The field `field` of the row `code` (first field) of a table of the start folder, read from
  // the file.
  std::string FieldOf(const std::string& table, const std::string& code, const std::string& field) {
    db::WorkArea& area = ReadBack(table);
    std::string value;
    for (area.GoTop(); !area.Eof(); area.Skip()) {
      if (TrimBlanks(area.GetField(0).AsText()) == code) {
        value = std::string(area.GetField(area.FieldIndex(field)).AsText());
        if (area.GetField(area.FieldIndex(field)).IsNumber()) {
          value = std::to_string(static_cast<int>(area.GetField(area.FieldIndex(field)).num()));
        } else if (area.GetField(area.FieldIndex(field)).IsLogical()) {
          value = area.GetField(area.FieldIndex(field)).logical() ? ".T." : ".F.";
        }
      }
    }
    DoneReading(area);
    return value;
  }
  // Every row of a table of the start folder, fields trimmed and joined by "|" (access strings
  // shown as their first 12 characters).
  std::vector<std::string> RowsOf(const std::string& table) {
    std::vector<std::string> rows;
    db::WorkArea& area = ReadBack(table);
    for (uint32_t r = 1; r <= area.RecCount(); ++r) {
      area.GoTo(r);
      std::string row = area.Deleted() ? "*" : "";
      for (int f = 0; f < area.FieldCount(); ++f) {
        const Value v = area.GetField(f);
        std::string text = v.IsLogical() ? (v.logical() ? "T" : "F")
                           : v.IsNumber() ? std::to_string(static_cast<int>(v.num()))
                                          : std::string(TrimBlanks(v.AsText()));
        if (text.size() > 12) text = text.substr(0, 12);
        if (f > 0) row += "|";
        row += text;
      }
      rows.push_back(row);
    }
    DoneReading(area);
    return rows;
  }

  // The table as the window holds it (its place kept), else opened for reading. The window's
  // exclusive tables are read through its own areas.
  db::WorkArea& ReadBack(const std::string& table) {
    const std::string wanted = ToUpper(Data(table));
    for (db::WorkArea* area : db::Areas().InUse()) {
      std::string file = ToUpper(area->file());
      if (!file.ends_with(".DBF")) file += ".DBF";
      if (file == wanted && area->alias() != "OTHER") {
        reading_place_ = area->Save();
        reading_order_ = area->CurrentOrder();
        area->SetOrder(0);
        return *area;
      }
    }
    reading_place_.reset();
    return Open(Data(table), "READBACK");
  }
  void DoneReading(db::WorkArea& area) {
    if (!reading_place_) {
      db::Areas().CloseCurrent();
      return;
    }
    area.SetOrder(reading_order_);
    area.Restore(*reading_place_);
  }
  std::optional<db::WorkArea::Position> reading_place_;
  int reading_order_ = 0;

  std::optional<ScopedFunction> main_window_;
  std::shared_ptr<ui::TMdiChild> child_;
  std::shared_ptr<ui::TWBrowse> users_browse_;
  std::string users_alias_, groups_alias_, menu_alias_;
  int view_ = 0;
};

}  // namespace xb::framework::testing
