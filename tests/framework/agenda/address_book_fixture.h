// Fixture of the address-book tests: drive C: with the start folder C:\DATA\ and the report
// folder C:\INF\, the main menu of a host with the option "Agenda" at the user's access, the
// host's MDI frame as OWND(), the program's templates and pictures, a PDF printer, and the
// address book's tables made from rows of the test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/agenda/address_book.h"
#include "framework/agenda/agenda_tables.h"
#include "framework/data/handle_budget.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/menus/main_menu.h"
#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/gui/dialog.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"
#include "tests/framework/menus/main_menu_fixture.h"
#include "ui/browse/wbrowse.h"
#include "ui/look/bar.h"
#include "ui/window/mdi_window.h"

const xb::gui::EmbeddedResources& AgendaDialogs();
const xb::gui::EmbeddedResources& AgendaLookDialogs();
const xb::gui::EmbeddedResources& AgendaTestDataDialogs();
const xb::gui::EmbeddedResources& AgendaMenusDialogs();

namespace xb::framework::testing {

// One contact, every field of the card in table order (texts in UTF-8).
struct Contact {
  std::string name, nif, street, town, province, postal, phone1, phone2, fax, key, remarks,
      subaccount, email;
  std::vector<std::string> Fields() const {
    return {name,   nif, street, town,    province,   postal, phone1,
            phone2, fax, key,    remarks, subaccount, email};
  }
};

class AddressBookTest : public MainMenuTest {
 protected:
  void SetUp() override {
    MainMenuTest::SetUp();
    MakeFolder("INF");
    MakeFolder("EMP001");
    MakeFolder("WINDOWS");
    MakeFolder("Impresos");
    os::SetWindowsFolder(Path("WINDOWS"));
    WriteFile("WINDOWS/win.ini",
              "[windows]\r\ndevice=Ledgora PDF,pdf," + Path("Impresos") + "\r\n");
    CPATHINFORME(Value::Text("C:\\INF\\"));
    LNEWLEDGO(Value::Logical(true));
    CDBFLEDGO(Value::Text("C:\\EMP001\\"));
    CPATHDBF(Value::Text("C:\\EMP001\\"));
    NHANDLERS(Value::Int(2000));
    Sets().deleted = true;
    std::vector<gui::ResourceModule::ParseResult> parts;
    for (const gui::EmbeddedResources* r :
         {&AgendaDialogs(), &AgendaLookDialogs(), &AgendaTestDataDialogs(), &AgendaMenusDialogs()}) {
      parts.push_back(gui::ResourceModule::FromEmbedded(*r));
      ASSERT_TRUE(parts.back().ok()) << parts.back().error;
    }
    auto merged = gui::ResourceModule::Merge(
        "program", {parts[0].module, parts[1].module, parts[2].module, parts[3].module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
    MakeTable("C:\\INF\\Fonts.dbf", {{"NFONT", 'N', 3, 0}, {"CNOMBRE", 'C', 25, 0}},
              {{Value::Int(1), Value::Text("Arial")}});
    MakeMenuTable("MenuWinN", {{0, "&Ficheros", "", ""},
                               {1, "&Agenda", "Agenda", "AGENDA()"},
                               {3, "", "", ""},
                               {4, "", "", ""}});
  }
  void TearDown() override {
    gui::DestroyAllWindows();
    driver_.Pump();
    main_window_.reset();
    frame_.reset();
    gui::SetExecutableResources(nullptr);
    os::SetWindowsFolder("");
    MainMenuTest::TearDown();
  }

  static std::string Data(const std::string& name) { return "C:\\DATA\\" + name; }

  // Creates the tags of `file` ({tag, key}) in its production index.
  void Index(const std::string& file, const std::vector<std::pair<std::string, std::string>>& tags) {
    Open(file, "INDEXING", /*exclusive=*/true);
    for (const auto& [tag, key] : tags) LIB_INDEXDATA(tag, key);
    db::Areas().CloseCurrent();
  }

  // The start folder's tables made as a fresh folder gets them (CREAAGENDA, by name), then
  // Agenda holding these contacts. An older Agenda without Email is made by hand before, so
  // that CREAAGENDA keeps it.
  void MakeAgenda(const std::vector<Contact>& contacts, bool with_email = true) {
    if (!with_email) {
      std::vector<db::FieldSpec> old_layout = framework::AgendaStructure();
      old_layout.erase(old_layout.begin() + 12);  // Email
      MakeTable(Data("Agenda.dbf"), old_layout, {});
    }
    expr::Evaluate("CREAAGENDA()");
    db::WorkArea& area = Open(Data("Agenda.dbf"), "FILLING", /*exclusive=*/true);
    for (const Contact& c : contacts) {
      ASSERT_TRUE(area.Append());
      std::vector<std::string> fields = c.Fields();
      if (!with_email) fields.pop_back();
      for (std::size_t i = 0; i < fields.size(); ++i)
        area.PutField(static_cast<int>(i), Value::Text(Cp1252FromUtf8(fields[i])));
    }
    db::Areas().CloseCurrent();
  }

  // Every record of Agenda in record order, every field but lSelect trimmed, in UTF-8; deleted
  // records marked by "*" in front of the name.
  std::vector<std::vector<std::string>> Stored(const std::string& table = "Agenda.dbf") {
    std::vector<std::vector<std::string>> rows;
    db::WorkArea& area = Open(Data(table), "READBACK");
    const bool deleted = Sets().deleted;
    Sets().deleted = false;
    area.SetOrder(0);
    for (area.GoTop(); !area.Eof(); area.Skip(1)) {
      std::vector<std::string> row;
      for (int i = 0; i < area.FieldCount(); ++i) {
        const Value v = area.GetField(i);
        if (!v.IsText()) continue;
        row.push_back(Utf8FromCp1252(TrimBlanks(v.text())));
      }
      if (area.Deleted()) row[0] = "*" + row[0];
      rows.push_back(std::move(row));
    }
    Sets().deleted = deleted;
    db::Areas().CloseCurrent();
    return rows;
  }

  // The host: users with access `access` to the option "Agenda" (position 2), its menu and its
  // MDI frame, shown, as OWND().
  void ShowHost(char access = '2') {
    MakeUsers(std::string(" ") + access, std::string(255, '2'));
    MenuOptions options;
    options.mdi = true;
    menu_ = OMENUINIT(options);
    frame_ = ui::TMdiFrame::New(0, 0, 560, 820, "Contabilidad", 0, menu_, true);
    ASSERT_TRUE(frame_);
    ui::TMdiFrame* frame = frame_.get();
    main_window_.emplace("OWND", [](Args) -> Value {
      return Value::FromObject(std::dynamic_pointer_cast<Object>(HostFrame()));
    });
    HostFrame() = frame_;
    frame->Activate();
    driver_.Pump();
  }
  static std::shared_ptr<ui::TMdiFrame>& HostFrame() {
    static std::shared_ptr<ui::TMdiFrame> frame;
    return frame;
  }

  // The menu's action run by name, as the menu runs it; the open book (asserted).
  AddressBook& OpenBook(const std::string& action = "AGENDA()") {
    expr::Evaluate(action);
    driver_.Pump();
    AddressBook* book = OpenAddressBook();
    EXPECT_NE(book, nullptr) << "the window opened";
    if (book == nullptr) std::abort();
    return *book;
  }

  // Runs `act` and answers the first dialog it opens with `answer` (which also reads it); the
  // dialog's title, "" when none opened. One hook waits in the driver's queue at a time: when
  // nothing opened it stays there for the next call.
  std::string WithDialog(const std::function<void()>& act,
                         const std::function<void(gui::Hwnd)>& answer) {
    std::string title;
    bool opened = false;
    answer_ = [&](gui::Hwnd dialog) {
      opened = true;
      title = gui::GetWindowText(dialog);
      answer(dialog);
    };
    if (!hook_waiting_) {
      hook_waiting_ = true;
      driver_.WhenWindowOpens([this](gui::Hwnd dialog) {
        hook_waiting_ = false;
        std::function<void(gui::Hwnd)> waiting = std::move(answer_);
        answer_ = nullptr;
        if (waiting) waiting(dialog);
      });
    }
    act();
    driver_.Pump();
    answer_ = nullptr;
    return title;
  }
  // Closes the dialog with its cancel button (or Esc when it has none enabled).
  void Cancel(gui::Hwnd dialog) {
    gui::Hwnd cancel = driver_.FindById(dialog, 551);
    if (cancel != 0 && gui::IsWindowEnabled(cancel)) {
      driver_.Click(cancel);
    } else {
      driver_.Click(driver_.FindById(dialog, 550));
    }
  }
  // Types `text` (UTF-8) over the whole field `id` of the dialog.
  void Fill(gui::Hwnd dialog, int id, const std::string& text) {
    const gui::Hwnd field = driver_.FindById(dialog, id);
    ASSERT_NE(field, 0) << id;
    driver_.Click(field);
    gui::SendMessage(field, gui::EM_SETSEL, 0, -1);
    driver_.Type(field, Cp1252FromUtf8(text));
  }
  // A key pressed on the browse.
  void Key(AddressBook& book, int vk) {
    gui::SetFocus(book.browse->hWnd);
    driver_.PressKey(vk);
  }
  void Char(AddressBook& book, char c) {
    gui::SetFocus(book.browse->hWnd);
    driver_.Type(book.browse->hWnd, std::string(1, c));
  }
  // The current contact's name, trimmed, in UTF-8.
  std::string CurrentName(AddressBook& book) {
    db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(book.agenda));
    return Utf8FromCp1252(TrimBlanks(area->GetField(0).AsText()));
  }

  // Saves the window's picture in the test's folder, and in $XB_KEEP_PNG (a folder) when set.
  void KeepPng(gui::Hwnd hwnd, const std::string& name) {
    EXPECT_EQ(driver_.SavePng(hwnd, Path(name)), "");
    if (const char* keep = std::getenv("XB_KEEP_PNG"))
      driver_.SavePng(hwnd, std::string(keep) + "/" + name);
  }

  std::shared_ptr<ui::TMenu> menu_;
  std::shared_ptr<ui::TMdiFrame> frame_;
  std::optional<ScopedFunction> main_window_;
  std::function<void(gui::Hwnd)> answer_;
  bool hook_waiting_ = false;
};

// Five contacts whose names sort García, Garrido, Gómez, López, Pérez by upper case.
inline std::vector<Contact> FiveContacts() {
  return {
      {"López Ruiz, Ana", "11111111A", "C/ Mayor 1", "Madrid", "Madrid", "28001", "910000001",
       "", "", "CLI", "", "", "ana@correo.es"},
      {"García Pinto, Luis", "22222222B", "C/ Sol 2", "Sevilla", "Sevilla", "41001", "954000002",
       "", "954999992", "PRO", "", "", ""},
      {"Pérez Gil, Eva", "33333333C", "C/ Luna 3", "Bilbao", "Vizcaya", "48001", "944000003", "",
       "", "CLI", "", "", ""},
      {"Gómez Sanz, Juan", "44444444D", "C/ Río 4", "Valencia", "Valencia", "46001",
       "963000004", "", "", "AMI", "", "", ""},
      {"Garrido Mar, Rosa", "55555555E", "C/ Mar 5", "Cádiz", "Cádiz", "11001", "956000005", "",
       "", "PRO", "", "", ""},
  };
}

}  // namespace xb::framework::testing
