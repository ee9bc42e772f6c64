// Fixture of the address labels' tests: drive C: with the start path C:\DATA\ holding the address
// book's tables as CREAAGENDA makes them (format 1 seeded), a report path C:\INF\, contacts made
// from a few fields, the agenda's and the data layer's dialog templates as the program's resources, the test driver,
// and a machine printer that writes PDF files into C:\Impresos.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/agenda/agenda_tables.h"
#include "framework/data/handle_budget.h"
#include "framework/data/startup.h"
#include "framework/data/system_functions.h"
#include "platform/db/workarea.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/ini_file.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"

const xb::gui::EmbeddedResources& AgendaDialogs();
const xb::gui::EmbeddedResources& AgendaTestDataDialogs();
const xb::gui::EmbeddedResources& AgendaLookDialogs();

namespace xb::framework::testing {

class LabelsTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    MakeFolder("DATA");
    MakeFolder("INF");
    MakeFolder("WINDOWS");
    os::SetWindowsFolder(Path("WINDOWS"));
    CPATHSTART(Value::Text("C:\\DATA\\"));
    CPATHINFORME(Value::Text("C:\\INF\\"));
    Sets().deleted = true;  // as the start-up leaves it
    NHANDLERS(Value::Int(kWantedFileHandles));
    CREAAGENDA();
    auto agenda = gui::ResourceModule::FromEmbedded(AgendaDialogs());
    auto data = gui::ResourceModule::FromEmbedded(AgendaTestDataDialogs());
    // The look's pictures: the lists' picture buttons.
    auto look = gui::ResourceModule::FromEmbedded(AgendaLookDialogs());
    ASSERT_TRUE(agenda.ok()) << agenda.error;
    ASSERT_TRUE(data.ok()) << data.error;
    ASSERT_TRUE(look.ok()) << look.error;
    auto merged = gui::ResourceModule::Merge("program", {agenda.module, data.module, look.module});
    ASSERT_TRUE(merged.ok()) << merged.error;
    gui::SetExecutableResources(merged.module);
  }
  void TearDown() override {
    gui::DestroyAllWindows();
    driver_.Pump();
    gui::SetExecutableResources(nullptr);
    os::SetWindowsFolder("");
    TableTest::TearDown();
  }

  static std::string Data(const std::string& name) { return "C:\\DATA\\" + name; }

  // The machine's printer: its PDF files go to C:\Impresos.
  void InstallPrinter() {
    MakeFolder("Impresos");
    WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Ledgora PDF,pdf," + Path("Impresos") + "\r\n");
  }

  // A contact: the fields given by name, every other one blank, lSelect as `marked`.
  struct Contact {
    std::map<std::string, std::string> fields;
    bool marked = true;
  };
  // Appends the contacts to Agenda.dbf (shared, as another user would).
  void AddContacts(const std::vector<Contact>& contacts) {
    db::WorkArea& area = Open(Data("Agenda.dbf"), "ADDING");
    for (const Contact& c : contacts) {
      ASSERT_TRUE(area.Append());
      for (const auto& [field, value] : c.fields) {
        ASSERT_GE(area.FieldIndex(field), 0) << field;
        area.PutField(area.FieldIndex(field), Value::Text(value));
      }
      area.PutField(area.FieldIndex("lSelect"), Value::Logical(c.marked));
    }
    area.Commit();
    area.Unlock();
    db::Areas().CloseCurrent();
  }
  // `n` marked contacts "Cliente 1" ... with postal codes 28001 ... and towns "Pueblo 1" ...
  void AddNumberedContacts(int n) {
    std::vector<Contact> contacts;
    for (int i = 1; i <= n; ++i) {
      contacts.push_back({{{"cApellidos", "Cliente " + std::to_string(i)},
                           {"cCodPostal", std::to_string(28000 + i)},
                           {"cPoblacion", "Pueblo " + std::to_string(i)},
                           {"cClave", "K" + std::to_string(i)}}});
    }
    AddContacts(contacts);
  }
  // The values of `field` of every row of `table` in record order (deleted rows included,
  // marked with a leading "*").
  std::vector<std::string> Column(const std::string& table, const char* field) {
    const bool deleted = std::exchange(Sets().deleted, false);
    db::WorkArea& area = Open(Data(table), "COLUMN");
    area.SetOrder(0);
    std::vector<std::string> values;
    for (area.GoTop(); !area.Eof(); area.Skip()) {
      const Value v = area.GetField(area.FieldIndex(field));
      values.push_back(std::string(area.Deleted() ? "*" : "") +
                       (v.IsNumber()    ? std::to_string(std::lround(v.num()))
                        : v.IsLogical() ? std::string(v.logical() ? "T" : "F")
                                        : std::string(TrimTrailingBlanks(v.AsText()))));
    }
    db::Areas().CloseCurrent();
    Sets().deleted = deleted;
    return values;
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& m : messages_.shown) texts.push_back(m.text);
    for (const auto& b : driver_.boxes()) texts.push_back(b.text);
    return texts;
  }

  gui::TestDriver driver_;
};

}  // namespace xb::framework::testing
