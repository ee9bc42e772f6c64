// Fixture of the planning calendar's tests: the main-menu fixture with an MDI frame as the host's
// main window, a menu holding the option "PlannWin", the agenda's, look's and data layer's
// templates and pictures as the program's resources, and helpers that find the editor's grid
// cells, read the stored plannings and drive the editor from inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/agenda/planning.h"
#include "framework/data/handle_budget.h"
#include "framework/data/message_hook.h"
#include "framework/menus/main_menu.h"
#include "platform/gui/dialog.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "tests/framework/menus/main_menu_fixture.h"
#include "ui/window/mdi_window.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"

const xb::gui::EmbeddedResources& AgendaDialogs();
const xb::gui::EmbeddedResources& AgendaLookDialogs();
const xb::gui::EmbeddedResources& AgendaTestDataDialogs();

namespace xb::framework::testing {

inline std::shared_ptr<ui::TMdiFrame>& PlanningFrame() {
  static std::shared_ptr<ui::TMdiFrame> frame;
  return frame;
}

// Every field of one PlannWin row.
struct StoredPlanning {
  std::string title, year;
  std::vector<std::string> months;
  bool deleted = false;
};

class PlanningTest : public MainMenuTest {
 protected:
  static constexpr int kOptionRecord = 2;  // the option's record in the menu table

  void SetUp() override {
    MainMenuTest::SetUp();
    NHANDLERS(Value::Int(2000));
    auto agenda = gui::ResourceModule::FromEmbedded(AgendaDialogs());
    auto look = gui::ResourceModule::FromEmbedded(AgendaLookDialogs());
    auto data = gui::ResourceModule::FromEmbedded(AgendaTestDataDialogs());
    ASSERT_TRUE(agenda.ok()) << agenda.error;
    ASSERT_TRUE(look.ok()) << look.error;
    ASSERT_TRUE(data.ok()) << data.error;
    auto merged = gui::ResourceModule::Merge("program", {agenda.module, look.module, data.module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
    PlanningFrame() = ui::TMdiFrame::New(0, 0, 700, 1000, "Contabilidad", 0, nullptr, true);
    ASSERT_TRUE(PlanningFrame());
    gui::ShowWindow(PlanningFrame()->hWnd, gui::SW_SHOW);
    main_window_.emplace("OWND", [](Args) { return Value::FromObject(PlanningFrame()); });
    // The data layer's messages as the program shows them: real boxes, which take the focus.
    previous_hook_ = SetMessageBoxHook([](MessageBox kind, std::string_view text,
                                          std::string_view title) {
      const Value t = Value::Text(std::string(text)), c = Value::Text(std::string(title));
      if (kind == MessageBox::kInfo) ui::MSGINFO(t, c);
      if (kind == MessageBox::kAlert) ui::MSGALERT(t, c);
      if (kind == MessageBox::kStop) ui::MSGSTOP(t, c);
    });
  }
  void TearDown() override {
    SetMessageBoxHook(previous_hook_);
    gui::DestroyAllWindows();
    driver_.Pump();
    main_window_.reset();
    PlanningFrame().reset();
    gui::SetExecutableResources(nullptr);
    MainMenuTest::TearDown();
  }

  // The menu with the option "PlannWin" at access `access` ("2" full, "1" read only).
  void MakeMenu(char access) {
    std::string access1(255, '0');
    access1[0] = '2';
    access1[kOptionRecord - 1] = access;
    MakeUsers(access1);
    MakeMenuTable("MenuWin", {{0, "&Agenda", "", ""},
                              {1, "&Planning", "PlannWin", "PLANNWIN()"},
                              {3, "", "", ""},
                              {4, "", "", ""}});
    OMENUINIT({.mdi = true});
  }

  ui::TMenuItem* OptionItem() { return MenuItemAt(MenuOptionPosition("PlannWin")); }

  // The MDI child " Planning", 0 when none is open.
  gui::Hwnd PlanningWindow() const {
    return driver_.FindByCaption(PlanningFrame()->oWndClient->hWnd, " Planning");
  }

  // The editor's grid as the dialog places it: control 300 less its right and bottom frame.
  struct Grid {
    gui::Rect rect;  // client coordinates of the dialog
    double cell_width = 0, cell_height = 0;
    // A point well inside the cell (away from its letter and its lines).
    gui::Point Inside(int month, int day) const {
      return {rect.left + static_cast<int>((day - 1) * cell_width) + 3,
              rect.top + static_cast<int>((month - 1) * cell_height) + 3};
    }
    gui::Point Centre(int month, int day) const {
      return {rect.left + static_cast<int>((day - 0.5) * cell_width),
              rect.top + static_cast<int>((month - 0.5) * cell_height)};
    }
  };
  Grid GridOf(gui::Hwnd dialog) const {
    const gui::Hwnd control = driver_.FindById(dialog, 300);
    const gui::Rect r = gui::MapWindowRect(0, dialog, gui::GetWindowRect(control));
    Grid g;
    g.rect = {r.left, r.top, r.right - 2, r.bottom - 1};
    g.cell_width = g.rect.Width() / 31.0;
    g.cell_height = g.rect.Height() / 12.0;
    return g;
  }

  void ClickCell(gui::Hwnd dialog, int month, int day, bool shift = false) {
    // Each click a second after the last: two quick clicks at one place are a double click.
    driver_.AdvanceClock(1000);
    if (shift) driver_.HoldKey(gui::VK_SHIFT, true);
    driver_.ClickAt(dialog, GridOf(dialog).Centre(month, day));
    if (shift) driver_.HoldKey(gui::VK_SHIFT, false);
  }

  gui::ColorRef CellColour(gui::Hwnd dialog, int month, int day) {
    const gui::Point p = GridOf(dialog).Inside(month, day);
    return driver_.Pixel(dialog, p.x, p.y);
  }

  // Every row of PlannWin, deleted ones included, in record order.
  std::vector<StoredPlanning> Plannings() {
    std::vector<StoredPlanning> rows;
    const int selected = db::Areas().current();
    db::WorkArea& area = Open("C:\\DATA\\PlannWin.dbf", "READBACK");
    area.SetOrder(0);
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
      StoredPlanning p;
      p.title = std::string(area.GetField(area.FieldIndex("cTitulo")).AsText());
      p.year = std::string(area.GetField(area.FieldIndex("cAnio")).AsText());
      for (int m = 1; m <= 12; ++m)
        p.months.emplace_back(area.GetField(area.FieldIndex("Mes" + std::to_string(m))).AsText());
      p.deleted = area.Deleted();
      rows.push_back(std::move(p));
    }
    db::Areas().CloseCurrent();
    db::Areas().Select(selected);
    return rows;
  }

  // A planning row written as another program would: appended, every field set, committed.
  void AddPlanningAsAnotherUser(const std::string& title, int year) {
    const int selected = db::Areas().current();
    db::WorkArea& area = Open("C:\\DATA\\PlannWin.dbf", "OTHERUSER");
    ASSERT_TRUE(area.Append());
    area.PutField(area.FieldIndex("cTitulo"), Value::Text(title));
    area.PutField(area.FieldIndex("cAnio"), Value::Text(std::to_string(year)));
    const auto months = CREACAL(year);
    for (int m = 1; m <= 12; ++m)
      area.PutField(area.FieldIndex("Mes" + std::to_string(m)), Value::Text(months[m - 1]));
    area.Commit();
    area.Unlock();
    db::Areas().CloseCurrent();
    db::Areas().Select(selected);
  }

  // Opens the window, then presses `letter` on its browse; `in_editor` runs inside the editor's
  // modal loop (the editor's window handle given) and must close it.
  void WithEditor(char letter, const std::function<void(gui::Hwnd)>& in_editor) {
    if (PlanningWindow() == 0) PLANNWIN();
    driver_.Pump();
    bool ran = false;
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      ran = true;
      in_editor(dlg);
    });
    const gui::Hwnd browse = driver_.FindByClass(PlanningWindow(), "TWBrowse");
    ASSERT_NE(browse, 0u);
    gui::SetFocus(browse);
    driver_.PressKey(letter);
    EXPECT_TRUE(ran) << "no editor for " << letter;
  }

  // A click into the field `id`, Home, and `text` typed over what it holds.
  void TypeInto(gui::Hwnd dlg, int id, const std::string& text) {
    driver_.Click(driver_.FindById(dlg, id));
    driver_.PressKey(gui::VK_HOME);
    driver_.Type(driver_.FindById(dlg, id), text);
  }
  // Types the title and the year of a new planning and leaves the year field.
  void TypeNewPlanning(gui::Hwnd dlg, const std::string& title, const std::string& year) {
    TypeInto(dlg, 103, title);
    TypeInto(dlg, 102, year);
    driver_.PressKey(gui::VK_TAB);
  }

  void KeepPng(gui::Hwnd hwnd, const std::string& name) {
    if (const char* keep = std::getenv("XB_KEEP_PNG"))
      driver_.SavePng(hwnd, std::string(keep) + "/" + name);
  }

  std::optional<ScopedFunction> main_window_;
  MessageBoxHook previous_hook_;
};

}  // namespace xb::framework::testing
