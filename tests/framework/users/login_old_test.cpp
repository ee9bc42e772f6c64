// The older login dialog driven off-screen: the user chosen in the browse with the keyboard, the
// mouse or the find dialog (by code and by name, typed key by key), the password typed, the
// buttons and the browse's letter keys; the rows of Usuarios and of the incident log read back.
// The users window's form of the find dialog, called by name over a browse of the users.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "framework/data/logged_user.h"
#include "framework/users/dialog_fields.h"
#include "framework/users/login.h"
#include "framework/users/login_values.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message_ids.h"
#include "platform/xbase/text.h"
#include "tests/framework/users/users_fixture.h"
#include "ui/browse/wbrowse.h"
#include "ui/window/dialog.h"

namespace xb::framework::older_login_test {
namespace {

// Control ids of the login dialog; kFindField to kFindLabel belong to the find dialog.
constexpr int kBrowse = 110, kPassword = 120, kLink = 130, kAccept = 550, kCancel = 551,
              kRelease = 602, kFind = 552;
constexpr int kFindField = 100, kByCode = 102, kByName = 103, kFindClose = 105, kFindLabel = 99;

// Texts shown by the dialogs and stored in the tables are compared in code page 1252, so accented
// UTF-8 literals go through this first.
std::string Cp(const char* utf8) { return Cp1252FromUtf8(utf8); }

// Pads to the fixed widths the fields are written with: 20 for a password, 200 for the question
// and the answer.
std::string Padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

// What the host's hooks were told.
struct LoginHooks {
  // set_user holds every code passed to SETUSER; colours counts the CARGACOLORES calls.
  std::vector<std::string> set_user;
  int colours = 0;
};

struct UserRow {
  std::string code, name, password;
  // "1" is the state rows are made with; the disabled case uses "2".
  bool active = false;
  std::string state = "1";
};

class OlderLoginTest : public testing::UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    // hooks_ is static so the capture-less functions can reach it, and it is reset so counts do
    // not carry over from the previous test.
    hooks_ = LoginHooks();
    // The login calls these by name; each one records what it was given in hooks_.
    Functions().Register("SETUSER", [](Args a) {
      hooks_.set_user.push_back(std::string(a[0].AsText()));
      return Value();
    });
    Functions().Register("CARGACOLORES", [](Args) {
      ++hooks_.colours;
      return Value();
    });
  }
  // The tables, the supervisor with the password "Clave-del-00" and a control question, and
  // `rows`.
  void MakeUsers(const std::vector<UserRow>& rows) {
    QZW_CREAUSUARIOS(/*create=*/true);
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "MAKE", true);
    // Order 0 at the top is the supervisor's row that QZW_CREAUSUARIOS creates; it gets a
    // password, no forced change, the question and the encrypted answer.
    users.SetOrder(0);
    users.GoTop();
    users.PutField(users.FieldIndex("cClave"), Value::Text(CENCRIPTA200(Padded("Clave-del-00", 20))));
    users.PutField(users.FieldIndex("CHGPASS"), Value::Logical(false));
    users.PutField(users.FieldIndex("PREGUNTA"), Value::Text(Padded("Color", 200)));
    users.PutField(users.FieldIndex("RESPUESTA"), Value::Text(CENCRIPTA200(Padded("Verde", 200))));
    for (const UserRow& u : rows) {
      ASSERT_TRUE(users.Append());
      users.PutField(users.FieldIndex("cCodigo"), Value::Text(u.code));
      users.PutField(users.FieldIndex("cNombre"), Value::Text(u.name));
      users.PutField(users.FieldIndex("ESTADO"), Value::Text(u.state));
      // Passwords are padded to 20 before CENCRIPTA200, and the supervisor test decrypts back to
      // that padded text; every row starts with 3 tries.
      users.PutField(users.FieldIndex("cClave"), Value::Text(CENCRIPTA200(Padded(u.password, 20))));
      users.PutField(users.FieldIndex("DFECHA"), TodayValue());
      users.PutField(users.FieldIndex("TRY"), Value::Int(3));
      users.PutField(users.FieldIndex("lActivo"), Value::Logical(u.active));
    }
    db::Areas().CloseCurrent();
  }
  // The field positions the tests read: 0 code, 2 cClave, 3 lActivo, 12 ESTADO, 13 CHGPASS, 20
  // TRY.
  std::vector<Value> UserRowOf(const std::string& code) {
    for (auto& row : Rows("Usuarios.dbf")) {
      if (TrimBlanks(row[0].text()) == code) return row;
    }
    ADD_FAILURE() << "no row " << code;
    // On a missing row the failure is recorded and 27 nil values come back, enough for index 20 to
    // stay inside the vector.
    return std::vector<Value>(27);
  }
  // The incident log as "CODIGO|NOMBRE|MOTIVO|FLAG".
  std::vector<std::string> Incidents() {
    std::vector<std::string> out;
    for (const auto& row : Rows("INCACC.DBF")) {
      // Fields 0, 1, 6 and 7 of the log: code, name, reason and flag.
      out.push_back(std::string(TrimBlanks(row[0].text())) + "|" +
                    std::string(TrimBlanks(row[1].text())) + "|" +
                    std::string(TrimBlanks(row[6].text())) + "|" +
                    std::to_string(static_cast<int>(row[7].num())));
    }
    return out;
  }
  ui::TWBrowse& BrowseOf(gui::Hwnd dlg) {
    auto* b = dynamic_cast<ui::TWBrowse*>(ui::TControl::FromHwnd(driver_.FindById(dlg, kBrowse)));
    EXPECT_NE(b, nullptr) << "a live browse";
    return *b;
  }
  // The code of the row the browse stands on.
  static std::string RowCode(ui::TWBrowse& browse) {
    db::WorkArea* area = browse.Area();
    // "<eof>" also covers a browse with no table, so a missing area reads as a mismatch instead of
    // a crash.
    if (area == nullptr || area->Eof()) return "<eof>";
    return std::string(TrimBlanks(area->GetField(area->FieldIndex("cCodigo")).AsText()));
  }
  // Moves the browse `n` rows down with the arrow key.
  void Down(gui::Hwnd dlg, int n) {
    // The focus goes to the browse first so the arrow keys move its rows and not another
    // control's.
    gui::SetFocus(driver_.FindById(dlg, kBrowse));
    for (int i = 0; i < n; ++i) driver_.PressKey(gui::VK_DOWN);
  }

  static inline LoginHooks hooks_;
};

TEST_F(OlderLoginTest, AUserChosenInTheBrowseLogsInWithTheRightPassword) {
  MakeUsers({{"01", "Ana", "Secreto-1"}, {"02", "Luis", "Secreto-2"}});
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp(" Identificación de usuario"));
    const gui::Hwnd browse = driver_.FindById(dlg, kBrowse);
    EXPECT_TRUE(driver_.HasFocus(browse)) << "the browse takes the focus";
    // The login form hides the first set of controls and shows the second, both checked by id.
    for (int id : {100, 200, 500, 510, 501, 603})
      EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, id))) << id;
    for (int id : {771, 101, kBrowse, kPassword, kAccept, kCancel, kRelease, kFind})
      EXPECT_TRUE(driver_.IsVisible(driver_.FindById(dlg, id))) << id;
    const gui::Hwnd link = driver_.FindById(dlg, kLink);
    // The link is usable on the supervisor's row, where the browse starts; two steps down reach
    // 02, where it is hidden.
    EXPECT_TRUE(driver_.IsVisible(link) && driver_.IsEnabled(link)) << "the supervisor's row";
    EXPECT_EQ(RowCode(BrowseOf(dlg)), "00");
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_DOWN);
    EXPECT_EQ(RowCode(BrowseOf(dlg)), "02");
    EXPECT_FALSE(driver_.IsVisible(link)) << "only the supervisor's";
    driver_.SavePng(dlg, Path("login_old.png"));
    // Enter on the browse moves on to the password field instead of accepting.
    driver_.PressKey(gui::VK_RETURN);
    EXPECT_TRUE(driver_.HasFocus(driver_.FindById(dlg, kPassword))) << "Enter: the next control";
    driver_.Type(driver_.FindById(dlg, kPassword), "Secreto-2");
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  ASSERT_TRUE(LIDENTIFICAOLD());
  // After Accept the current user is 02, SETUSER was given 02, CARGACOLORES ran once, 02's row is
  // marked active with its 3 tries kept, and the supervisor's row stays inactive.
  EXPECT_EQ(CCODUSER().AsText(), "02");
  EXPECT_EQ(TrimBlanks(CUSUARIO().AsText()), "Luis");
  EXPECT_TRUE(LHACERLOGOUT().AsLogical(false));
  ASSERT_FALSE(hooks_.set_user.empty());
  EXPECT_EQ(hooks_.set_user.back(), "02") << "the host told who logged in";
  EXPECT_EQ(hooks_.colours, 1) << "the user's appearance loaded";
  const std::vector<Value> row = UserRowOf("02");
  EXPECT_TRUE(row[3].logical()) << "lActivo";
  EXPECT_EQ(row[20].num(), 3) << "TRY";
  EXPECT_EQ(UserRowOf("00")[3].logical(), false);
  // A successful login writes two log rows: the start-up one with flag 4, then the correct access
  // with flag 1.
  EXPECT_EQ(Incidents(), (std::vector<std::string>{"02|Luis|PUESTAENMARCHA|4",
                                                   "02|Luis|Acceso correcto.|1"}));
  EXPECT_TRUE(Boxes().empty());
}

// The worst a login can do is let in a user whose password does not match, or a disabled one.
struct RefusalCase {
  const char* name;
  UserRow user;
  const char* typed;
  const char* box;
  std::vector<const char*> incidents;
  // state_after and tries_after are ESTADO and TRY as read back; incidents are UTF-8 and converted
  // before comparing.
  const char* state_after;
  int tries_after;
};

// gtest prints a case by its name in failure messages.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class OlderLoginRefusalTest : public OlderLoginTest,
                              public ::testing::WithParamInterface<RefusalCase> {};

// A wrong password, even one differing only in case or by one extra character, costs a try (3 to
// 2) and logs attempt 1 with flag 2; the disabled row keeps state "2" and all 3 tries despite the
// right password; each case then logs the cancel with flag 3.
const RefusalCase kRefusals[] = {
    {"WrongPassword",
     {"01", "Ana", "Secreto-1"},
     "Secreto-9",
     "La contraseña es incorrecta, vuélvalo a intentar. Tiene dos oportunidades más.",
     {"01|Ana|Acc. incorrecto. Clave errónea, Intento nº 1|2",
      "01|Ana|Acceso cancelado por el usuario..|3"},
     "1",
     2},
    {"PasswordInAnotherCase",
     {"01", "Ana", "Secreto-1"},
     "secreto-1",
     "La contraseña es incorrecta, vuélvalo a intentar. Tiene dos oportunidades más.",
     {"01|Ana|Acc. incorrecto. Clave errónea, Intento nº 1|2",
      "01|Ana|Acceso cancelado por el usuario..|3"},
     "1",
     2},
    {"PasswordWithOneMoreCharacter",
     {"01", "Ana", "Secreto-1"},
     "Secreto-12",
     "La contraseña es incorrecta, vuélvalo a intentar. Tiene dos oportunidades más.",
     {"01|Ana|Acc. incorrecto. Clave errónea, Intento nº 1|2",
      "01|Ana|Acceso cancelado por el usuario..|3"},
     "1",
     2},
    {"DisabledUserWithTheRightPassword",
     {"01", "Ana", "Secreto-1", false, "2"},
     "Secreto-1",
     "Usuario deshabilitado temporalmente, póngase en contacto con el Supervisor",
     {"01|Ana|Acc. incorrecto. Usuario deshabilitado temporalmente|2",
      "01|Ana|Acceso cancelado por el usuario..|3"},
     "2",
     3},
};

TEST_P(OlderLoginRefusalTest, IsRefused) {
  const RefusalCase& c = GetParam();
  MakeUsers({c.user});
  // One OK is queued for the single box a refusal shows.
  driver_.AnswerBox(gui::IDOK);
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    Down(dlg, 1);
    ASSERT_EQ(RowCode(BrowseOf(dlg)), "01");
    TypeInto(dlg, kPassword, c.typed);
    driver_.Click(driver_.FindById(dlg, kAccept));
    ASSERT_TRUE(gui::IsWindow(dlg)) << "the dialog stays";
    // After a refusal the password field is blanked across its 20 columns.
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kPassword)), std::string(20, ' '));
    // C on the browse cancels.
    gui::SetFocus(driver_.FindById(dlg, kBrowse));
    driver_.PressKey('c');
  });
  EXPECT_FALSE(LIDENTIFICAOLD());
  EXPECT_FALSE(LHACERLOGOUT().AsLogical(false));
  EXPECT_EQ(std::count(hooks_.set_user.begin(), hooks_.set_user.end(), "01"), 0)
      << "the host never told of Ana";
  // The code stays 00, not the refused user's, and no appearance is loaded.
  EXPECT_EQ(CCODUSER().AsText(), "00");
  EXPECT_EQ(hooks_.colours, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{Cp(c.box)});
  const std::vector<Value> row = UserRowOf("01");
  EXPECT_FALSE(row[3].logical()) << "lActivo";
  EXPECT_EQ(row[12].text(), c.state_after);
  EXPECT_EQ(row[20].num(), c.tries_after);
  std::vector<std::string> incidents;
  for (const char* i : c.incidents) incidents.push_back(Cp(i));
  EXPECT_EQ(Incidents(), incidents);
}

INSTANTIATE_TEST_SUITE_P(Cases, OlderLoginRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& row) {
                           return std::string(row.param.name);
                         });

// The dialog ends when the failures reach the attempts the row had before the password was
// tried: after two wrong passwords of a full row, then after the one its row has left.
TEST_F(OlderLoginTest, WrongPasswordsEndTheDialogWhenTheFailuresReachTheRowsAttempts) {
  MakeUsers({{"01", "Ana", "Secreto-1"}});
  // Three OKs, one for each wrong password over both runs.
  for (int i = 0; i < 3; ++i) driver_.AnswerBox(gui::IDOK);
  const auto wrong_passwords = [&](int n) {
    // n is captured by value because the handler runs inside LIDENTIFICAOLD, after wrong_passwords
    // has returned.
    driver_.WhenWindowOpens([&, n](gui::Hwnd dlg) {
      Down(dlg, 1);
      for (int i = 0; i < n; ++i) {
        TypeInto(dlg, kPassword, "Secreto-9");
        // The letter a typed on the browse tries the password typed, as Accept would.
        driver_.Type(driver_.FindById(dlg, kBrowse), "a");
      }
    });
  };
  wrong_passwords(2);
  EXPECT_FALSE(LIDENTIFICAOLD());
  // Run one: from 3 tries, two failures leave 1, and the dialog ends by itself, logging the cancel
  // with flag 3.
  EXPECT_EQ(UserRowOf("01")[20].num(), 1) << "TRY";
  EXPECT_EQ(Incidents().back(), "01|Ana|Acceso cancelado por el usuario..|3")
      << "two failures: the dialog ended";
  // Run two starts with 1 try: one failure logs attempt 3, then the user is disabled (ESTADO "2",
  // TRY 0) and the maximum-tries row follows, all three with flag 2.
  wrong_passwords(1);
  EXPECT_FALSE(LIDENTIFICAOLD());
  const std::vector<Value> row = UserRowOf("01");
  EXPECT_EQ(row[12].text(), "2") << "ESTADO";
  EXPECT_EQ(row[20].num(), 0) << "TRY";
  EXPECT_EQ(Incidents(),
            (std::vector<std::string>{
                Cp("01|Ana|Acc. incorrecto. Clave errónea, Intento nº 1|2"),
                Cp("01|Ana|Acc. incorrecto. Clave errónea, Intento nº 2|2"),
                "01|Ana|Acceso cancelado por el usuario..|3",
                Cp("01|Ana|Acc. incorrecto. Clave errónea, Intento nº 3|2"),
                "01|Ana|Acc. incorrecto. Usuario deshabilitado temporalmente|2",
                Cp("01|Ana|Acc. incorrecto. Superado nº máximo de intentos.|2")}));
  // Two boxes come from the first run and one from the second.
  EXPECT_EQ(Boxes().size(), 3u);
  EXPECT_FALSE(LHACERLOGOUT().AsLogical(false));
}

TEST_F(OlderLoginTest, ReleaseByLetterAndButtonAndADoubleClickTriesTheRow) {
  // Both rows start active, so a release shows as lActivo turning false.
  MakeUsers({{"01", "Ana", "Secreto-1", true}, {"02", "Luis", "Secreto-2", true}});
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    ui::TWBrowse& browse = BrowseOf(dlg);
    Down(dlg, 1);
    // L on the browse releases only the user of the row it stands on.
    driver_.Type(browse.hWnd, "l");
    EXPECT_FALSE(UserRowOf("01")[3].logical()) << "L released Ana";
    EXPECT_TRUE(UserRowOf("02")[3].logical()) << "only the row's user";
    driver_.PressKey(gui::VK_DOWN);
    // The button acts on the current row, 02 after one more step down, and asks nothing first.
    driver_.Click(driver_.FindById(dlg, kRelease));
    EXPECT_FALSE(UserRowOf("02")[3].logical()) << "the button released Luis";
    EXPECT_TRUE(Boxes().empty()) << "no question asked";
    // The double click tries this password on the row clicked, so 01 logs in and its lActivo is
    // set again.
    TypeInto(dlg, kPassword, "Secreto-1");
    // A double click on the second row (Ana): the header row, then the rows.
    driver_.DoubleClickAt(browse.hWnd, {60, browse.nHRow() * 2 + browse.nHRow() / 2});
  });
  ASSERT_TRUE(LIDENTIFICAOLD());
  EXPECT_EQ(CCODUSER().AsText(), "01");
  EXPECT_TRUE(UserRowOf("01")[3].logical());
}

TEST_F(OlderLoginTest, TheFindDialogFindsByCodeAndByNameKeyByKey) {
  MakeUsers({{"01", "Ana", "Secreto-1"}, {"02", "Luis", "Secreto-2"}, {"03", "Lucia", "Secreto-3"}});
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    ui::TWBrowse& browse = BrowseOf(dlg);
    // Queued inside the login handler for the find dialog that B on the browse opens below; it
    // opens searching by code, with the focus in its field.
    driver_.WhenWindowOpens([&](gui::Hwnd find) {
      EXPECT_EQ(driver_.Text(find), Cp("Búsqueda de usuario por código "));
      const gui::Hwnd field = driver_.FindById(find, kFindField);
      EXPECT_TRUE(driver_.HasFocus(field));
      // Each key seeks the text typed so far: 0 lands on the first code starting with it, 00, and
      // then 02 on 02.
      driver_.Type(field, "0");
      EXPECT_EQ(RowCode(browse), "00");
      driver_.Type(field, "2");
      EXPECT_EQ(RowCode(browse), "02") << "found: the browse shows the row";
      EXPECT_EQ(TrimBlanks(driver_.Text(field)), "02");
      // A key with no match is dropped from the field and the browse goes back to the row it stood
      // on.
      driver_.Type(field, "9");
      EXPECT_EQ(RowCode(browse), "02") << "not found: the position restored";
      EXPECT_EQ(TrimBlanks(driver_.Text(field)), "02") << "the key refused";
      // Searching by name retitles the dialog and blanks the field; name text is upper-cased, as
      // LUI shows.
      driver_.Click(driver_.FindById(find, kByName));
      EXPECT_EQ(driver_.Text(find), Cp("Búsqueda de usuario por nombre"));
      EXPECT_EQ(TrimBlanks(driver_.Text(field)), "") << "the field blanked";
      driver_.Type(field, "lu");
      EXPECT_EQ(RowCode(browse), "03") << "Lucia comes before Luis by name";
      driver_.Type(field, "i");
      EXPECT_EQ(RowCode(browse), "02");
      driver_.Type(field, "x");
      EXPECT_EQ(RowCode(browse), "02");
      EXPECT_EQ(TrimBlanks(driver_.Text(field)), "LUI");
      driver_.SavePng(find, Path("login_old_find.png"));
      driver_.Click(driver_.FindById(find, kFindClose));
    });
    // B opens the dialog handled above; closing it leaves the browse on the row found, 02, with
    // the focus back on it.
    driver_.Type(browse.hWnd, "b");
    EXPECT_EQ(RowCode(browse), "02");
    EXPECT_TRUE(driver_.HasFocus(browse.hWnd));
    // The find button opens it too: codes are sought as typed.
    driver_.WhenWindowOpens([&](gui::Hwnd find) {
      const gui::Hwnd field = driver_.FindById(find, kFindField);
      driver_.Click(driver_.FindById(find, kByCode));
      driver_.Type(field, "01");
      EXPECT_EQ(RowCode(browse), "01");
      driver_.PressKey(gui::VK_ESCAPE);
    });
    // The find button opens the second handler's dialog, which picks search by code before typing.
    driver_.Click(driver_.FindById(dlg, kFind));
    TypeInto(dlg, kPassword, "Secreto-1");
    // Logs in as 01, the row the second search left the browse on.
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  ASSERT_TRUE(LIDENTIFICAOLD());
  EXPECT_EQ(CCODUSER().AsText(), "01");
}

// The link acts on the browse's row, the supervisor's: the control question (a wrong answer
// told and logged), then a new password, and the supervisor is in.
TEST_F(OlderLoginTest, TheSupervisorsLinkAsksTheQuestionThenANewPassword) {
  MakeUsers({{"01", "Ana", "Secreto-1"}});
  // One OK for the box of the wrong answer.
  driver_.AnswerBox(gui::IDOK);  // the wrong answer's box
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    ASSERT_EQ(RowCode(BrowseOf(dlg)), "00");
    driver_.Click(driver_.FindById(dlg, kLink));
  });
  // Queued after the first, this answers the question dialog the link opens; field 120 takes the
  // answer and button 550 accepts it.
  driver_.WhenWindowOpens([&](gui::Hwnd question) {
    EXPECT_EQ(driver_.Text(question), Cp("¿Olvidó su contraseña?"));
    TypeInto(question, 120, "Azul");
    driver_.Click(driver_.FindById(question, 550));
    ASSERT_TRUE(gui::IsWindow(question) && !gui::DialogEnded(question)) << "asked again";
    // The second answer is accepted although its case and leading blank differ from the stored
    // one.
    TypeInto(question, 120, " verde");
    driver_.Click(driver_.FindById(question, 550));
  });
  driver_.WhenWindowOpens([&](gui::Hwnd change) {
    EXPECT_EQ(driver_.Text(change), Cp("Cambiar contraseña"));
    // The change dialog takes the new password twice, in fields 100 and 110.
    TypeInto(change, 100, "Otra-Clave-00");
    TypeInto(change, 110, "Otra-Clave-00");
    driver_.Click(driver_.FindById(change, 550));
  });
  ASSERT_TRUE(LIDENTIFICAOLD());
  EXPECT_EQ(CCODUSER().AsText(), "00");
  EXPECT_EQ(Boxes(), std::vector<std::string>{Cp("La respuesta no es correcta, vuélvalo a intentar.")});
  const std::vector<Value> row = UserRowOf("00");
  // The stored password decrypts to the new one padded to 20; the supervisor ends active, with no
  // forced change and 3 tries.
  EXPECT_EQ(CDESENCRIPTA200(row[2].text()), Padded("Otra-Clave-00", 20));
  EXPECT_TRUE(row[3].logical()) << "lActivo";
  EXPECT_FALSE(row[13].logical()) << "CHGPASS";
  EXPECT_EQ(row[20].num(), 3) << "TRY";
  EXPECT_FALSE(UserRowOf("01")[3].logical()) << "Ana untouched";
  // The wrong answer is logged with flag 2, before the start-up and correct-access rows.
  EXPECT_EQ(Incidents(),
            (std::vector<std::string>{
                "00|Supervisor|Acc. incorrecto. Respuesta incorrecta a pregunta de control|2",
                "00|Supervisor|PUESTAENMARCHA|4", "00|Supervisor|Acceso correcto.|1"}));
}

TEST_F(OlderLoginTest, TheSupervisorsLinkWorksOnlyWithAQuestion) {
  MakeUsers({});
  {
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "MAKE", true);
    users.GoTop();
    // The question of the top row, the supervisor's, is blanked.
    users.PutField(users.FieldIndex("PREGUNTA"), Value::Text(std::string(200, ' ')));
    db::Areas().CloseCurrent();
  }
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::Hwnd link = driver_.FindById(dlg, kLink);
    EXPECT_TRUE(driver_.IsVisible(link));
    EXPECT_FALSE(driver_.IsEnabled(link)) << "no question: the link is disabled";
    // Cancelling logs only the cancel row, with flag 3.
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  EXPECT_FALSE(LIDENTIFICAOLD());
  EXPECT_EQ(Incidents(),
            (std::vector<std::string>{"00|Supervisor|Acceso cancelado por el usuario..|3"}));
}

// The users window's form, by name over a browse of the users: label 99, letters upper-cased
// (codes hold letters too).
TEST_F(OlderLoginTest, TheUsersWindowsFindDialogByName) {
  // Code 0A holds a letter, so the finder's upper-casing can be seen.
  MakeUsers({{"01", "Ana", "Secreto-1"}, {"0A", "Luis", "Secreto-2"}});
  db::WorkArea& users = Open(Data("Usuarios.dbf"), "USR");
  // Order 1 to start; the finder switches to order 2 for names, as checked below.
  users.SetOrder(1);
  users.GoTop();
  ui::TDialog::Options options;
  options.title = "Usuarios";
  options.width = 420;
  options.height = 220;
  auto window = ui::TDialog::New(options);
  // Positional arguments, the rest left nil: 4 is a block returning the current row's code and
  // name, 5 the headings, 6 the column widths, 7 the parent window and 20 the alias.
  std::vector<Value> args(30);
  args[0] = Value::Int(0);
  args[1] = Value::Int(0);
  args[2] = Value::Int(400);
  args[3] = Value::Int(180);
  args[5] = Value::NewArray({Value::Text("Cód."), Value::Text("Nombre")});
  args[4] = NativeBlock([&users](Args) {
    return Value::NewArray({users.GetField(users.FieldIndex("cCodigo")),
                            users.GetField(users.FieldIndex("cNombre"))});
  });
  args[6] = Value::NewArray({Value::Int(40), Value::Int(250)});
  args[7] = Value::FromObject(window);
  args[20] = Value::Text("USR");
  args[21] = Value::Logical(true);
  auto browse = ui::TWBrowse::New(Args(std::span<Value>(args)));
  // Modeless, so Activate returns and the window stays up while the finder is called; Pump lets it
  // finish opening.
  ui::TDialog::ActivateOptions modeless;
  modeless.modal = false;
  window->Activate(modeless);
  driver_.Pump();

  driver_.WhenWindowOpens([&](gui::Hwnd find) {
    const gui::Hwnd field = driver_.FindById(find, kFindField);
    EXPECT_EQ(driver_.Text(driver_.FindById(find, kFindLabel)), Cp("Código"));
    // Lower-case 0a is upper-cased in the field and found as 0A.
    driver_.Type(field, "0a");
    EXPECT_EQ(RowCode(*browse), "0A") << "typed in lower case, sought in upper case";
    EXPECT_EQ(TrimBlanks(driver_.Text(field)), "0A");
    // The code field takes two characters, so a third is refused.
    driver_.Type(field, "z");
    EXPECT_EQ(TrimBlanks(driver_.Text(field)), "0A") << "no third character";
    driver_.Click(driver_.FindById(find, kByName));
    EXPECT_EQ(driver_.Text(driver_.FindById(find, kFindLabel)), "Nombre");
    driver_.Type(field, "an");
    EXPECT_EQ(RowCode(*browse), "01");
    // No name starts with ANQ, so the browse goes back to 01.
    driver_.Type(field, "q");
    EXPECT_EQ(RowCode(*browse), "01") << "not found: the position restored";
    EXPECT_EQ(users.CurrentOrder(), 2) << "the name order selected";
    driver_.SavePng(find, Path("user_finder.png"));
    driver_.Click(driver_.FindById(find, kFindClose));
  });
  // UDBLUSER is looked up in the function table and called with the alias and the browse, as a
  // caller by name would.
  const FunctionInfo* finder = Functions().Find("UDBLUSER");
  ASSERT_NE(finder, nullptr);
  std::vector<Value> call = {Value::Text("USR"), Value::FromObject(browse)};
  finder->fn(Args(std::span<Value>(call)));
  // Two windows opened: the users window and the finder.
  EXPECT_EQ(driver_.opened().size(), 2u);
  // The window is destroyed and pumped, and the current area, USR, closed.
  gui::DestroyWindow(window->hWnd);
  driver_.Pump();
  db::Areas().CloseCurrent();
}

}  // namespace
}  // namespace xb::framework::older_login_test
