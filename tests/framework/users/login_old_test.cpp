// The older login dialog driven off-screen: the user chosen in the browse with the keyboard or
// by a double click, the password typed, the browse's letter keys (A accepts, L releases the
// user, C cancels); the rows of Usuarios and of the incident log read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/logged_user.h"
#include "framework/users/login.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_tables.h"
#include "platform/gui/message_ids.h"
#include "platform/xbase/text.h"
#include "tests/framework/users/users_fixture.h"
#include "ui/browse/wbrowse.h"

namespace xb::framework::older_login_test {
namespace {

constexpr int kBrowse = 110, kPassword = 120, kAccept = 550, kRelease = 602;

class OlderLoginTest : public testing::UsersTest {
 protected:
  // The tables with the supervisor's password and the users {code, name, password, active}.
  void MakeUsers(const std::vector<std::tuple<std::string, std::string, std::string, bool>>& rows) {
    QZW_CREAUSUARIOS(/*create=*/true);
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "MAKE", true);
    users.SetOrder(0);
    users.GoTop();
    users.PutField(users.FieldIndex("cClave"), Value::Text(CENCRIPTA200(Pad("Clave-del-00", 20))));
    users.PutField(users.FieldIndex("PREGUNTA"), Value::Text(Pad("Color", 200)));
    users.PutField(users.FieldIndex("RESPUESTA"), Value::Text(CENCRIPTA200(Pad("Verde", 200))));
    for (const auto& [code, name, password, active] : rows) {
      ASSERT_TRUE(users.Append());
      users.PutField(users.FieldIndex("cCodigo"), Value::Text(code));
      users.PutField(users.FieldIndex("cNombre"), Value::Text(name));
      users.PutField(users.FieldIndex("ESTADO"), Value::Text("1"));
      users.PutField(users.FieldIndex("cClave"), Value::Text(CENCRIPTA200(Pad(password, 20))));
      users.PutField(users.FieldIndex("TRY"), Value::Int(3));
      users.PutField(users.FieldIndex("lActivo"), Value::Logical(active));
    }
    db::Areas().CloseCurrent();
  }
  static std::string Pad(const std::string& s, std::size_t n) {
    return s + std::string(n - s.size(), ' ');
  }
  // The row of `code`: {lActivo, TRY}.
  std::pair<bool, int> StateOf(const std::string& code) {
    for (auto& row : Rows("Usuarios.dbf")) {
      if (TrimBlanks(row[0].text()) == code) return {row[3].logical(), static_cast<int>(row[20].num())};
    }
    ADD_FAILURE() << "no row " << code;
    return {};
  }
  std::vector<std::string> Reasons() {
    std::vector<std::string> out;
    for (const auto& row : Rows("INCACC.DBF"))
      out.push_back(std::string(TrimBlanks(row[0].text())) + "|" + std::string(TrimBlanks(row[6].text())));
    return out;
  }
  ui::TWBrowse& BrowseOf(gui::Hwnd dlg) {
    auto* b = dynamic_cast<ui::TWBrowse*>(ui::TControl::FromHwnd(driver_.FindById(dlg, kBrowse)));
    EXPECT_NE(b, nullptr);
    return *b;
  }
};

TEST_F(OlderLoginTest, AUserChosenInTheBrowseLogsInWithThePasswordAndTheAcceptButton) {
  MakeUsers({{"01", "Ana", "Secreto-1", false}, {"02", "Luis", "Secreto-2", false}});
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::Hwnd browse = driver_.FindById(dlg, kBrowse);
    EXPECT_TRUE(driver_.IsVisible(browse));
    EXPECT_TRUE(driver_.HasFocus(browse)) << "the browse takes the focus";
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 100))) << "the newer login's list";
    EXPECT_TRUE(driver_.IsVisible(driver_.FindById(dlg, 130))) << "the supervisor's link";
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_DOWN);
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 130))) << "only the supervisor's";
    driver_.SavePng(dlg, Path("login_old.png"));
    TypeInto(dlg, kPassword, "Secreto-2");
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  ASSERT_TRUE(LIDENTIFICAOLD());
  EXPECT_EQ(CCODUSER().AsText(), "02");
  EXPECT_EQ(StateOf("02"), (std::pair<bool, int>{true, 3}));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"02|PUESTAENMARCHA", "02|Acceso correcto."}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(OlderLoginTest, TheBrowsesLettersReleaseTryAndCancel) {
  MakeUsers({{"01", "Ana", "Secreto-1", true}});
  driver_.AnswerBox(gui::IDOK);  // the wrong password's box
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    ui::TWBrowse& browse = BrowseOf(dlg);
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey('l');  // released: the row of Ana, which was active
    EXPECT_EQ(StateOf("01").first, false);
    TypeInto(dlg, kPassword, "Secreto-9");
    browse.SetFocus();
    driver_.Pump();
    driver_.PressKey('A');  // a wrong password: two chances left
    EXPECT_EQ(StateOf("01").second, 2);
    browse.SetFocus();
    driver_.Pump();
    driver_.PressKey('c');
  });
  EXPECT_FALSE(LIDENTIFICAOLD());
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"01|Intento fallido 1.", "01|Salida sin entrar."}))
      << "each outcome logged for the user of the browse's row";
}

TEST_F(OlderLoginTest, ADoubleClickTriesTheRowAndTheReleaseButtonFreesIt) {
  MakeUsers({{"01", "Ana", "Secreto-1", true}});
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    ui::TWBrowse& browse = BrowseOf(dlg);
    driver_.PressKey(gui::VK_DOWN);
    driver_.Click(driver_.FindById(dlg, kRelease));
    EXPECT_EQ(StateOf("01").first, false);
    TypeInto(dlg, kPassword, "Secreto-1");
    driver_.DoubleClickAt(browse.hWnd, {60, browse.nHRow() * 2 + 2});
  });
  EXPECT_TRUE(LIDENTIFICAOLD());
  EXPECT_EQ(CCODUSER().AsText(), "01");
}

}  // namespace
}  // namespace xb::framework::older_login_test
