// The access-incident report driven through its dialog off-screen, over the tables the users
// window holds: the defaults it opens with, the user codes checked against the users table (also
// when Accept is pressed without leaving a field), the date range, and the listing that reaches a
// text file through the neutral listing engine and the framework's destination dialog.
#include "framework/users/incident_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/message_hook.h"
#include "framework/users/incident_log.h"
#include "framework/users/users_tables.h"
#include "platform/gui/message_ids.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/users/users_fixture.h"
#include "ui/look/appearance.h"

namespace xb::framework {
namespace incident_report_test {

using namespace xb::literals;
using ui::LCLASSIC;

constexpr int kByDate = 91, kByUser = 92, kAll = 93, kRefused = 95;
constexpr int kNameFrom = 88, kNameTo = 89;
constexpr int kCodeFrom = 101, kCodeTo = 102, kDateFrom = 103, kDateTo = 104;
constexpr int kAccept = 550, kCancel = 551;

// Counts d days through the julian number, so an offset can pass a month end; the log rows below
// fall on Day(1) to Day(5), and those two days become the dialog's default date range.
Value Day(int d) {
  return Value::FromDate(Date::FromJulian(Date::FromYmd(2011, 7, 29).julian() + d));
}

class IncidentReportTest : public testing::UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    Sets().epoch = 1920;  // as the start-up sets it: "11" is 2011
    // The created users table already holds code 00 named Supervisor, which the dialog later shows
    // as its first code, ahead of the two rows appended here.
    QZW_CREAUSUARIOS(/*create=*/true);
    {
      db::WorkArea& users = Open(Data("Usuarios.dbf"), "MAKE", true);
      // Fields 0 and 1 are the code and the name; appending 01 and 02 makes 02 the table's last
      // code and so the dialog's default upper bound.
      for (const auto& [code, name] : {std::pair{"01", "Ana"}, {"02", "Luis"}}) {
        ASSERT_TRUE(users.Append());
        users.PutField(0, Value::Text(code));
        users.PutField(1, Value::Text(name));
      }
      db::Areas().CloseCurrent();
    }
    LCHECKINCACCTABLES();
    {
      db::WorkArea& log = Open(Data("INCACC.DBF"), "MAKE", true);
      struct Row {
        const char* code;
        const char* name;
        int day;  // after 29-07-11
        int flag;
        std::string_view reason;
      };
      // The rows are not in date order, so the listing's day 2 line coming before its day 5 line
      // does not simply follow from insertion order; the two rows with flag 2 are the only ones
      // the refused-accesses choice lists.
      const Row rows[] = {
          {"02", "Luis", 5, 2, "Acc. incorrecto. Superado nº máximo de intentos."_w},
          {"00", "Supervisor", 1, 1, "Acceso correcto."},
          {"01", "Ana", 2, 2, "Acc. incorrecto. Clave errónea, Intento nº 1"_w},
          {"02", "Luis", 3, 3, "Acceso cancelado por el usuario.."},
          {"01", "Ana", 4, 1, "Acceso correcto."},
      };
      for (const auto& [code, name, day, flag, reason] : rows) {
        ASSERT_TRUE(log.Append());
        log.PutField(0, Value::Text(code));
        log.PutField(1, Value::Text(name));
        // Field 2 stays empty; every row gets the same station and the same time, and that time is
        // what DataLines picks the listing's data lines by.
        log.PutField(3, Value::Text("PUESTO-7"));
        log.PutField(4, Value::Text("10:15:00"));
        log.PutField(5, Day(day));
        log.PutField(6, Value::Text(std::string(reason)));
        log.PutField(7, Value::Int(flag));
        log.PutField(8, Value::Text("007"));
      }
      db::Areas().CloseCurrent();
    }
    // The work table gets the log's structure and no rows; the range test checks it is still empty
    // when validation stops the report.
    MakeTable(Data("TUsr.dbf"), IncAccStructure(), {});
    // The users window's tables: the users table on its second row.
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "USUARIOS1", true);
    // Record 2 under order 1 is not the top row, so the later check that the report leaves the
    // users table on record 1 means something.
    users.SetOrder(1);
    users.GoTo(2);
    Open(Data("INCACC.DBF"), "INCACC1", true);
    Open(Data("TUsr.dbf"), "TUSR1", true);
    // The aliases in the order the report takes them: users, log, work table.
    tables_ = {"USUARIOS1", "INCACC1", "TUSR1"};
  }
  void TearDown() override {
    // The first test switches the classic look on, so it is reset here for the tests that follow.
    LCLASSIC(Value::Logical(false));
    UsersTest::TearDown();
  }
  db::WorkArea& Area(const char* alias) { return *db::Areas().At(db::Areas().AreaOf(alias)); }
  gui::Hwnd Item(gui::Hwnd dlg, int id) { return driver_.FindById(dlg, id); }
  // Types into a field the way a keyboard user gets there: Tab until it has the focus, the old
  // text selected and typed over.
  void TypeInto(gui::Hwnd dlg, int id, const std::string& text) {
    const gui::Hwnd field = Item(dlg, id);
    // At most 16 Tabs; if the field never gets the focus, the ASSERT fails and returns from this
    // helper only, and the caller carries on.
    for (int i = 0; i < 16 && !driver_.HasFocus(field); ++i) driver_.PressKey(gui::VK_TAB);
    ASSERT_TRUE(driver_.HasFocus(field)) << id;
    driver_.PressKey(gui::VK_HOME);
    driver_.Type(field, text);
  }
  // Answers the framework's destination dialog with the file `file`.
  void ChooseFile(const std::string& file) {
    // The handler is registered for the next window to open, so it must be set before the click
    // that leads to the destination dialog.
    driver_.WhenWindowOpens([this, file](gui::Hwnd dlg) {
      EXPECT_EQ(driver_.Text(dlg), "Destino del listado");
      driver_.Click(driver_.FindByCaption(dlg, "&Fichero:"));
      const gui::Hwnd field = driver_.FindByClass(dlg, "Edit");
      driver_.Click(field);
      driver_.PressKey(gui::VK_HOME);
      // The 40 trailing blanks overwrite any longer text the field held before.
      driver_.Type(field, file + std::string(40, ' '));
      driver_.Click(driver_.FindByCaption(dlg, "&Aceptar"));
    });
  }
  std::string ReadBack(const std::string& relative) {
    // Binary mode keeps the bytes as the listing wrote them, with no line-end translation.
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The listing's data lines: those that hold a time.
  std::vector<std::string> DataLines(const std::string& listing) {
    std::vector<std::string> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
      // Titles and column headings hold no time, so only lines built from log rows match.
      if (line.find("10:15:00") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  IncidentReportTables tables_;
};

TEST_F(IncidentReportTest, DefaultsThenRefusedAccessesByUserListedToAFile) {
  // Each look runs the whole report; the file is removed and the users table put back on record 2
  // so the second pass cannot pass on what the first left behind.
  for (const bool classic : {false, true}) {
    SCOPED_TRACE(classic ? "classic look" : "flat look");
    LCLASSIC(Value::Logical(classic));
    std::filesystem::remove(Path("DATA/INCIDEN.TXT"));
    Area("USUARIOS1").GoTo(2);
    // The users window's browse is what is selected when the report is asked for.
    db::Areas().Select(Area("USUARIOS1").number());
    std::vector<std::string> shown;
    // Every field is read before anything is touched, so shown holds the defaults the dialog
    // opened with.
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      for (int id : {kCodeFrom, kCodeTo, kDateFrom, kDateTo, kNameFrom, kNameTo}) {
        shown.push_back(driver_.Text(Item(dlg, id)));
      }
      EXPECT_TRUE(driver_.IsChecked(Item(dlg, kByDate)));
      EXPECT_TRUE(driver_.IsChecked(Item(dlg, kAll)));
      // kRefused is clicked before kByUser, so the checks show that a choice in one pair leaves
      // the other pair's choice alone while unchecking its own partner.
      driver_.Click(Item(dlg, kRefused));
      driver_.Click(Item(dlg, kByUser));
      EXPECT_TRUE(driver_.IsChecked(Item(dlg, kRefused))) << "the two choices are apart";
      EXPECT_FALSE(driver_.IsChecked(Item(dlg, kAll)));
      EXPECT_FALSE(driver_.IsChecked(Item(dlg, kByDate)));
      // Tab leaves the code field, which runs its check and fills the name beside it.
      TypeInto(dlg, kCodeFrom, "01");
      driver_.PressKey(gui::VK_TAB);
      EXPECT_EQ(driver_.Text(Item(dlg, kNameFrom)), "Ana") << "the name of the code typed";
      const std::string png = classic ? "/incidents_classic.png" : "/incidents.png";
      EXPECT_EQ(driver_.SavePng(dlg, ::testing::TempDir() + png), "");
      // The destination handler is queued from inside this one, before Accept opens that dialog;
      // the drive-qualified name is read back below as DATA/INCIDEN.TXT through Path.
      ChooseFile("C:\\DATA\\INCIDEN.TXT");
      driver_.Click(Item(dlg, kAccept));
    });
    // True here because the report ran to the end; the range test sees false when the dialog is
    // cancelled.
    EXPECT_TRUE(REPORTINCACCESO(tables_));
    // The names shown are those of the two default codes, 00 and 02.
    EXPECT_EQ(shown, (std::vector<std::string>{"00", "02", "30-07-11", "03-08-11", "Supervisor",
                                               "Luis"}))
        << "the log's first and last dates, the users table's first and last codes";
    EXPECT_EQ(Area("USUARIOS1").RecNo(), 1u) << "the users table ends at its top";
    const std::string listing = ReadBack("DATA/INCIDEN.TXT");
    EXPECT_NE(listing.find("Informe de Incidencias de Acceso"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Nombre de Máquina"_w), std::string::npos) << listing;
    const std::vector<std::string> lines = DataLines(listing);
    // Of the five log rows only the two with flag 2 are listed; starting the users at 01 still
    // lets 02 through, since the upper code stays 02.
    ASSERT_EQ(lines.size(), 2u) << listing;
    // The name column is padded to a fixed width, and the match stops before the reason's accented
    // letter so it does not depend on how that letter is encoded.
    EXPECT_NE(lines[0].find("31-07-11 10:15:00 Ana             Acc. incorrecto. Clave err"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("PUESTO-7"), std::string::npos);
    EXPECT_NE(lines[1].find("03-08-11 10:15:00 Luis            Acc. incorrecto. Superado "),
              std::string::npos)
        << lines[1];
    // No message box may appear anywhere on the way through.
    EXPECT_TRUE(messages_.shown.empty()) << messages_.shown.front().text;
  }
}

TEST_F(IncidentReportTest, RangesOfUsersAndDatesAreCheckedBeforeTheReportRuns) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> typed;  // in this order
    bool enter;  // then Enter accepts from the field typed last, else Tab and a click on Accept
    const char* box;                                 // "" none
    int focus;                                       // the field that has the focus afterwards
  };
  // In both date cases no box appears and the focus lands on the last date, even when the first
  // date was the field typed into.
  const Case cases[] = {
      {"first user unknown", {{kCodeFrom, "99"}}, false, "Usuario no existe", kCodeFrom},
      {"last user unknown, Enter at once", {{kCodeTo, "x9"}}, true, "Usuario no existe",
       kCodeTo},
      {"last date before the first", {{kDateTo, "29-07-11"}}, false, "", kDateTo},
      {"first date moved past the last", {{kDateFrom, "04-08-11"}}, false, "",
       kDateTo},
      {"last date before the first, Enter at once", {{kDateTo, "29-07-11"}}, true, "", kDateTo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    bool focus_right = false, open_after = false;
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      // Enter from the field typed last checks it without leaving it, while the other path Tabs
      // out of it first and then clicks Accept.
      for (const auto& [id, text] : c.typed) TypeInto(dlg, id, text);
      if (c.enter) {
        driver_.PressKey(gui::VK_RETURN);
      } else {
        driver_.PressKey(gui::VK_TAB);
        driver_.Click(Item(dlg, kAccept));
      }
      // Both are read before Cancel, which is what finally ends the dialog and makes the call
      // below return false.
      open_after = gui::IsWindow(dlg) && driver_.IsEnabled(dlg);
      focus_right = driver_.HasFocus(Item(dlg, c.focus));
      driver_.Click(Item(dlg, kCancel));
    });
    EXPECT_FALSE(REPORTINCACCESO(tables_));
    EXPECT_TRUE(open_after) << "the dialog stays to be corrected";
    EXPECT_TRUE(focus_right);
    // Fails when a box was expected and none came; with box "" the loop below then fails on any
    // box that did come.
    ASSERT_FALSE(messages_.shown.empty() && *c.box) << "the box of the unknown user";
    for (const auto& shown : messages_.shown) {
      EXPECT_EQ(shown.text, c.box);
      EXPECT_EQ(shown.kind, MessageBox::kStop);
    }
    EXPECT_EQ(Area("TUSR1").RecCount(), 0u) << "no report ran";
  }
}

TEST_F(IncidentReportTest, ByNameWithTheWindowsAliases) {
  // Escape closes the dialog at once, so the call returns without running the report.
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) { driver_.PressKey(gui::VK_ESCAPE); });
  // Called through its registered name, with a nil first argument and the three aliases as text.
  const Value ran = CallRegisteredOrNil(
      "REPORTINCACCESO", {Value(), Value::Text("USUARIOS1"), Value::Text("INCACC1"),
                          Value::Text("TUSR1")});
  EXPECT_EQ(driver_.opened().size(), 1u) << "the dialog opened";
  ASSERT_TRUE(ran.IsLogical());
  EXPECT_FALSE(ran.logical());
  // NOTOPEN is no open alias, so the report stops before any dialog and the count stays at one.
  EXPECT_FALSE(REPORTINCACCESO({"USUARIOS1", "NOTOPEN", "TUSR1"}))
      << "no dialog without the log";
  EXPECT_EQ(driver_.opened().size(), 1u);
}

}  // namespace incident_report_test
}  // namespace xb::framework
