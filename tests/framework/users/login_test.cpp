// The login driven off-screen through its dialog: the users chosen in the list, passwords typed
// into the field, the buttons and the forgotten-password link clicked; every row of Usuarios and
// of the incident log read back afterwards. The holes the checks close: nothing offered before
// the password, three control answers a dialog, no login without the dialog unless one happened
// before, the cancelled user logged by its code.
#include "framework/users/login.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/logged_user.h"
#include "framework/users/incident_log.h"
#include "framework/users/login_values.h"
#include "framework/users/scrambler.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/gui/message_ids.h"
#include "platform/os/secrets.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/text.h"
#include "tests/framework/users/users_fixture.h"

namespace xb::framework::login_test {
namespace {

// Tests that drive LIDENTIFICA through the fake GUI driver_. Each test writes Usuarios rows with
// MakeUsers and queues message-box answers with AnswerBox. It registers WhenWindowOpens handlers
// in the order the dialogs are expected to open, then calls LIDENTIFICA. Afterwards it checks the
// boxes shown, Usuarios fields by position through UserRowOf, and the incident log through
// Incidents. today_, taken in SetUp, is the date rows are written with and compared against. These
// first ids belong to the login dialog.
constexpr int kUsers = 100, kPassword = 120, kLink = 130, kAccept = 500, kCancel = 510;
// Ids of the new-password dialogs; they repeat numbers of the login dialog (kNew equals kUsers)
// because each dialog numbers its controls on its own.
constexpr int kNew = 100, kConfirmation = 110, kQuestion = 120, kAnswer = 130;
// Accept button shared by the secondary dialogs (new password, change password, forgotten
// password, control question).
constexpr int kDialogAccept = 550;
// The answer field of the forgotten-password and question-definition dialogs; the same number as
// kQuestion and kPassword, in another dialog.
constexpr int kAnswerField = 120;

// Pads `s` with blanks to width `n`, the fixed width of the stored fields, e.g. Padded("Verde",
// 200) is 5 letters and 195 blanks; callers keep `s` no longer than `n`.
std::string Padded(const std::string& s, std::size_t n) {
  return s + std::string(n - s.size(), ' ');
}

// A user row of Usuarios, as the test writes it.
struct UserRow {
  std::string code, name, password;
  // Three blanks, the width of Grupo; tests that set a group pass "000".
  std::string group = "   ";
  bool must_change = false;
  // Written to TRY; three wrong passwords in a row take it to 0.
  int tries = 3;
  // An empty answer is stored as 200 blanks rather than encrypted, which is how the
  // supervisor-without-answer tests get a row with no answer.
  std::string question = {}, answer = {};
};

// Fixture over UsersTest, whose driver_ keeps every opened window, box and queued answer for the
// whole test, so tests looping over cases measure against counts taken before each case.
class LoginTest : public testing::UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    // Taken once, so DFECHA written by MakeUsers and the dates checked in rows and incidents all
    // come from the same value.
    today_ = TodayValue();
  }
  // Makes the tables (the supervisor's row with its blank password) and adds `rows`.
  void MakeUsers(const std::vector<UserRow>& rows) {
    // Creating the tables leaves the supervisor's row in place, which is why code "00" below is
    // overwritten, not appended.
    QZW_CREAUSUARIOS(/*create=*/true);
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "MAKE", true);
    for (const UserRow& u : rows) {
      // The supervisor's row is reached by going to the top in order 0; its name and group are
      // left as created, only the fields after the branch are written.
      if (u.code == "00") {
        users.SetOrder(0);
        users.GoTop();
      } else {
        // Appended rows start in ESTADO "1" with today as DFECHA, so no test sees an expired
        // password unless it rewrites DFECHA.
        ASSERT_TRUE(users.Append());
        users.PutField(users.FieldIndex("cCodigo"), Value::Text(u.code));
        users.PutField(users.FieldIndex("cNombre"), Value::Text(u.name));
        users.PutField(users.FieldIndex("ESTADO"), Value::Text("1"));
        users.PutField(users.FieldIndex("Grupo"), Value::Text(u.group));
        users.PutField(users.FieldIndex("DFECHA"), today_);
      }
      // The password is padded to 20 before encryption because the tests decrypt cClave and
      // compare against Padded(..., 20).
      users.PutField(users.FieldIndex("cClave"), Value::Text(CENCRIPTA200(Padded(u.password, 20))));
      users.PutField(users.FieldIndex("CHGPASS"), Value::Logical(u.must_change));
      users.PutField(users.FieldIndex("TRY"), Value::Int(u.tries));
      users.PutField(users.FieldIndex("PREGUNTA"), Value::Text(u.question));
      users.PutField(users.FieldIndex("RESPUESTA"),
                     Value::Text(u.answer.empty() ? std::string(200, ' ')
                                                  : CENCRIPTA200(Padded(u.answer, 200))));
    }
    // The table is closed so LIDENTIFICA opens Usuarios itself and sees every row written here.
    db::Areas().CloseCurrent();
  }
  // Chooses the user whose name begins with `letter` in the list, with the keyboard.
  void ChooseUser(gui::Hwnd dlg, char letter) {
    // Tabs up to eight times until the user list has focus; typing one letter then picks the first
    // entry starting with it, e.g. 'A' picks Ana or Admin rather than Supervisor.
    const gui::Hwnd combo = driver_.FindById(dlg, kUsers);
    for (int i = 0; i < 8 && !driver_.HasFocus(combo); ++i) driver_.PressKey(gui::VK_TAB);
    // An ASSERT in a void helper only leaves the helper; the test goes on and later expectations
    // report the wrong user.
    ASSERT_TRUE(driver_.HasFocus(combo));
    driver_.Type(combo, std::string(1, letter));
  }
  void TypePassword(gui::Hwnd dlg, const std::string& text) { TypeInto(dlg, kPassword, text); }
  // The incident log's rows as "CODIGO|NOMBRE|MOTIVO|FLAG|CCODEMP", each checked for the machine,
  // the date and the time.
  std::vector<std::string> Incidents() {
    // Columns read by position: 0 code, 1 name, 2 OS user, 3 computer, 4 an eight-character time,
    // 5 date, 6 motive, 7 flag, 8 CCODEMP untrimmed. The expectations below use flag 1 for a
    // correct access, 2 for a refused one, 3 for a cancel and 4 for the start.
    std::vector<std::string> out;
    for (const auto& row : Rows("INCACC.DBF")) {
      EXPECT_EQ(TrimBlanks(row[2].text()), TrimBlanks(GETUSERNAME()));
      EXPECT_EQ(TrimBlanks(row[3].text()), TrimBlanks(GETCOMPUTERNAME()));
      EXPECT_EQ(row[4].text().size(), 8u);
      EXPECT_EQ(row[5].date(), today_.date());
      out.push_back(std::string(TrimBlanks(row[0].text())) + "|" +
                    std::string(TrimBlanks(row[1].text())) + "|" +
                    std::string(TrimBlanks(row[6].text())) + "|" +
                    std::to_string(static_cast<int>(row[7].num())) + "|" + row[8].text());
    }
    return out;
  }
  // The row of `code` in Usuarios, every field.
  std::vector<Value> UserRowOf(const std::string& code) {
    for (auto& row : Rows("Usuarios.dbf")) {
      // Matches on the trimmed code in column 0; the first match wins.
      if (TrimBlanks(row[0].text()) == code) return row;
    }
    // Returns an empty row after recording a failure, so callers must not index past it.
    ADD_FAILURE() << "no row " << code;
    return {};
  }

  Value today_;
};

// Expected texts are written in UTF-8 here and converted to Windows-1252, the code page the shown
// and stored texts are compared in.
std::string Cp(const char* utf8) { return Cp1252FromUtf8(utf8); }

// The date `days` from today of the clock, as "dd/mm/yy".
std::string InDays(int days) {
  // Goes through julian day numbers so month and year boundaries are handled; InDays(5) gives the
  // expiry date of a 30-day password dated 25 days ago.
  return DateToText(Date::FromJulian(TodayValue().date().julian() + days), "dd/mm/yy");
}

// No MakeUsers: create=true lets LIDENTIFICA make the tables, so the supervisor starts with the
// blank password that triggers the first box.
TEST_F(LoginTest, SupervisorFirstLoginDefinesPasswordAndQuestionAndLogsTheStart) {
  // Queued answers and window handlers are consumed in order; this OK answers the box that comes
  // after Accept with an empty password.
  driver_.AnswerBox(gui::IDOK);  // "Usuario sin contraseña definida ..."
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp(" Identificación de usuario"));
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kUsers)), "Supervisor");
    EXPECT_TRUE(driver_.IsVisible(driver_.FindById(dlg, kLink))) << "the supervisor's link";
    EXPECT_TRUE(driver_.HasFocus(driver_.FindById(dlg, kPassword)));
    // Control 110 exists in the dialog but must stay hidden.
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 110))) << "the older login's browse";
    driver_.SavePng(dlg, Path("login.png"));
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp("Definir nueva contraseña"));
    TypeInto(dlg, kNew, "Nueva-Clave-00");
    TypeInto(dlg, kConfirmation, "Nueva-Clave-00");
    TypeInto(dlg, kQuestion, "Color favorito");
    TypeInto(dlg, kAnswer, "Verde");
    driver_.Click(driver_.FindById(dlg, kDialogAccept));
  });
  LoginOptions options;
  options.create = true;
  ASSERT_TRUE(LIDENTIFICA(options));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         Cp("Usuario sin contraseña definida o ésta no es válida. Debe definir una "
                            "nueva contraseña.")}));
  EXPECT_EQ(CCODUSER().AsText(), "00");
  EXPECT_EQ(TrimBlanks(CUSUARIO().AsText()), "Supervisor");
  // A successful login sets the logout flag that the no-dialog test below expects to stay false.
  EXPECT_TRUE(LHACERLOGOUT().AsLogical(false));

  const std::vector<Value> row = UserRowOf("00");
  // Usuarios has 27 fields; the checks below read them by position, so a change to the table
  // layout moves every index.
  ASSERT_EQ(row.size(), 27u);
  EXPECT_EQ(row[1].text(), Padded("Supervisor", 25));
  EXPECT_EQ(CDESENCRIPTA200(row[2].text()), Padded("Nueva-Clave-00", 20)) << "the stored password";
  EXPECT_TRUE(row[3].logical()) << "lActivo";
  // Fields 4 to 7 are created as 255 characters of '2'.
  for (int i = 4; i < 8; ++i) EXPECT_EQ(row[i].text(), std::string(255, '2'));
  EXPECT_TRUE(row[8].logical()) << "lLogo";
  EXPECT_EQ(row[9].text(), "   ") << "UltEmpresa";
  EXPECT_EQ(row[10].text(), "000");
  EXPECT_EQ(row[11].text(), "  ") << "UltMatriz";
  EXPECT_EQ(row[12].text(), "1");
  EXPECT_FALSE(row[13].logical()) << "CHGPASS";
  EXPECT_FALSE(row[14].logical()) << "CADUCAPAS";
  EXPECT_EQ(row[15].num(), 0);
  EXPECT_EQ(row[16].num(), 0);
  EXPECT_EQ(row[17].text(), Padded("Color favorito", 200));
  EXPECT_EQ(row[18].text(), CENCRIPTA200(Padded("Verde", 200)));
  EXPECT_EQ(row[19].date(), today_.date());
  EXPECT_EQ(row[20].num(), 3);
  EXPECT_FALSE(row[21].logical());
  EXPECT_FALSE(row[22].logical());
  for (int i = 23; i < 27; ++i) EXPECT_TRUE(row[i].logical()) << i;

  // A first login logs the start (flag 4) before the correct access (flag 1).
  EXPECT_EQ(Incidents(), (std::vector<std::string>{"00|Supervisor|PUESTAENMARCHA|4|   ",
                                                   "00|Supervisor|Acceso correcto.|1|   "}));
  // Without the dialog: taken in again, as somebody logged in already in this process.
  LoginOptions quiet;
  quiet.show = false;
  EXPECT_TRUE(LIDENTIFICA(quiet));
  // Two windows, the login and the new-password dialog; the quiet call opened none.
  EXPECT_EQ(driver_.opened().size(), 2u) << "no dialog";
}

TEST_F(LoginTest, NoLoginWithoutTheDialogBeforeOneWithIt) {
  MakeUsers({});
  // Setting the user code directly is not enough: a quiet call is refused until a login with the
  // dialog has happened in the process.
  CCODUSER(Value::Text("00"));  // a code set by somebody, not by a login
  LoginOptions quiet;
  quiet.show = false;
  EXPECT_FALSE(LIDENTIFICA(quiet));
  EXPECT_FALSE(LHACERLOGOUT().AsLogical(false));
  EXPECT_TRUE(driver_.opened().empty());
}

TEST_F(LoginTest, ThreeWrongPasswordsDisableAnOrdinaryUser) {
  MakeUsers({{"00", "Supervisor", "Clave-del-00"}, {"01", "Ana", "Secreto-1"}});
  // One OK for each of the three boxes: two wrong-password warnings, then the disabled-user box.
  for (int i = 0; i < 3; ++i) driver_.AnswerBox(gui::IDOK);
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    ChooseUser(dlg, 'A');
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kUsers)), "Ana");
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, kLink))) << "only the supervisor's";
    for (int i = 0; i < 3; ++i) {
      TypePassword(dlg, "Secreto-9");
      driver_.Click(driver_.FindById(dlg, kAccept));
      // The dialog stays open after each wrong try, so the same window takes the next password.
      ASSERT_TRUE(gui::IsWindow(dlg)) << "the dialog stays";
      EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kPassword)), std::string(20, ' '))
          << "the field is blanked";
    }
    // After the third try the user is disabled, and only Cancel ends the dialog.
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  EXPECT_FALSE(LIDENTIFICA());
  EXPECT_EQ(
      Boxes(),
      (std::vector<std::string>{
          Cp("La contraseña es incorrecta, vuélvalo a intentar. Tiene dos oportunidades más."),
          Cp("La contraseña es incorrecta, vuélvalo a intentar. Tiene una oportunidad más."),
          Cp("Usuario deshabilitado temporalmente, póngase en contacto con el Supervisor")}));
  const std::vector<Value> row = UserRowOf("01");
  // ESTADO "2", TRY 0 and lActivo false mark the disabled user; the password itself is kept.
  EXPECT_EQ(row[12].text(), "2") << "ESTADO";
  EXPECT_EQ(row[20].num(), 0) << "TRY";
  EXPECT_FALSE(row[3].logical()) << "lActivo";
  EXPECT_EQ(CDESENCRIPTA200(row[2].text()), Padded("Secreto-1", 20));
  // Five rows for three tries: each wrong password, then the disabling and the maximum-tries rows.
  EXPECT_EQ(Incidents(), (std::vector<std::string>{
                             Cp("01|Ana|Acc. incorrecto. Clave errónea, Intento nº 1|2|   "),
                             Cp("01|Ana|Acc. incorrecto. Clave errónea, Intento nº 2|2|   "),
                             Cp("01|Ana|Acc. incorrecto. Clave errónea, Intento nº 3|2|   "),
                             "01|Ana|Acc. incorrecto. Usuario deshabilitado temporalmente|2|   ",
                             Cp("01|Ana|Acc. incorrecto. Superado nº máximo de intentos.|2|   ")}));
  EXPECT_FALSE(LHACERLOGOUT().AsLogical(false)) << "nobody logged in";
}

TEST_F(LoginTest, NothingIsOfferedBeforeTheRightPassword) {
  struct Case {
    const char* name;
    bool must_change;  // the row asks for a new password
    bool active;       // the user is marked logged in elsewhere
  };
  const Case cases[] = {
      {"an administrator who must change the password", true, false},
      {"a user logged in elsewhere", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh DATA folder per case so rows and incidents of the earlier case do not carry over.
    std::filesystem::remove_all(Path("DATA"));
    MakeFolder("DATA");
    // Aggregate order: code, name, password, group, must_change; the group "000" is the one the
    // case name calls an administrator.
    UserRow admin{"01", "Admin", "Secreto-1", "000", c.must_change};
    MakeUsers({{"00", "Supervisor", "Clave-del-00"}, admin});
    if (c.active) {
      db::WorkArea& users = Open(Data("Usuarios.dbf"), "MARK", true);
      users.SetOrder(0);
      // Record 2 is Admin, appended after the supervisor's record 1.
      users.GoTo(2);
      users.PutField(users.FieldIndex("lActivo"), Value::Logical(true));
      db::Areas().CloseCurrent();
    }
    // driver_ keeps counting across cases, so the checks compare against counts taken here.
    const std::size_t boxes_before = driver_.boxes().size();
    const std::size_t windows_before = driver_.opened().size();
    driver_.AnswerBox(gui::IDOK);
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      ChooseUser(dlg, 'A');
      // A wrong password; the click on Cancel right after must end the dialog without any
      // password-change or release step having run.
      TypePassword(dlg, "Secreto-2");
      driver_.Click(driver_.FindById(dlg, kAccept));
      driver_.Click(driver_.FindById(dlg, kCancel));
    });
    EXPECT_FALSE(LIDENTIFICA());
    // Only the login dialog opened: neither the forced change nor the active-elsewhere check ran
    // before a right password.
    EXPECT_EQ(driver_.opened().size(), windows_before + 1) << "no password dialog";
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), boxes_before + 1);
    EXPECT_EQ(boxes.back(),
              Cp("La contraseña es incorrecta, vuélvalo a intentar. Tiene dos oportunidades más."))
        << "no release question either";
    const std::vector<Value> row = UserRowOf("01");
    EXPECT_EQ(CDESENCRIPTA200(row[2].text()), Padded("Secreto-1", 20));
    EXPECT_EQ(row[13].logical(), c.must_change);
    EXPECT_EQ(row[3].logical(), c.active);
    // One wrong try took TRY from 3 to 2; the cancel does not restore it.
    EXPECT_EQ(row[20].num(), 2);
    EXPECT_EQ(Incidents(), (std::vector<std::string>{
                               Cp("01|Admin|Acc. incorrecto. Clave errónea, Intento nº 1|2|   "),
                               "01|Admin|Acceso cancelado por el usuario..|3|   "}));
  }
}

TEST_F(LoginTest, WrongControlAnswersEndTheDialogAfterThree) {
  // The supervisor's question and answer are set here so the forgotten-password link leads to its
  // dialog.
  MakeUsers({{"00", "Supervisor", "Clave-del-00", "000", false, 3, "Color favorito", "Verde"}});
  // Three wrong-answer boxes and the final "Operación cancelada".
  for (int i = 0; i < 4; ++i) driver_.AnswerBox(gui::IDOK);
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, kLink));  // the third wrong answer ends the login
  });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp("¿Olvidó su contraseña?"));
    // The question is shown in control 110 and control 130 stays hidden.
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, 110)), "Color favorito");
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 130)));
    driver_.SavePng(dlg, Path("forgot.png"));
    // The empty answer counts as one of the three wrong ones.
    for (const char* answer : {"Rojo", "", "Azul marino"}) {
      ASSERT_TRUE(gui::IsWindow(dlg));
      TypeInto(dlg, kAnswerField, answer);
      driver_.Click(driver_.FindById(dlg, kDialogAccept));
    }
  });
  EXPECT_FALSE(LIDENTIFICA());
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{Cp("La respuesta no es correcta, vuélvalo a intentar."),
                                      Cp("La respuesta no es correcta, vuélvalo a intentar."),
                                      Cp("La respuesta no es correcta, vuélvalo a intentar."),
                                      Cp("Operación cancelada")}));
  // No modal loop was left waiting for input; the forgotten-password and login dialogs both closed
  // without the test clicking Cancel.
  EXPECT_TRUE(driver_.starved_loops().empty()) << "each dialog ended by itself";
  const std::vector<Value> row = UserRowOf("00");
  EXPECT_FALSE(row[13].logical()) << "no change of password was granted";
  // Wrong control answers do not touch TRY, unlike wrong passwords.
  EXPECT_EQ(row[20].num(), 3);
  const std::string wrong =
      "00|Supervisor|Acc. incorrecto. Respuesta incorrecta a pregunta de control|2|   ";
  EXPECT_EQ(Incidents(),
            (std::vector<std::string>{
                wrong, wrong, wrong,
                Cp("00|Supervisor|Acc. incorrecto. Superado nº máximo de intentos.|2|   ")}));
}

TEST_F(LoginTest, RightControlAnswerLeadsStraightToANewPassword) {
  MakeUsers({{"00", "Supervisor", "Clave-del-00", "000", false, 3, "Color favorito", "Verde"}});
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, kLink)); });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // Accepted though it differs from the stored "Verde" in case and by surrounding blanks, so the
    // comparison ignores both.
    TypeInto(dlg, kAnswerField, "  verde ");
    driver_.Click(driver_.FindById(dlg, kDialogAccept));
  });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp("Cambiar contraseña"));
    // Control 90 stays hidden: after a right control answer no old password is asked.
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 90))) << "no old password";
    TypeInto(dlg, kNew, "Otra-Clave-00");
    TypeInto(dlg, kConfirmation, "Otra-Clave-00");
    driver_.Click(driver_.FindById(dlg, kDialogAccept));
  });
  EXPECT_TRUE(LIDENTIFICA());
  EXPECT_TRUE(Boxes().empty()) << ::testing::PrintToString(Boxes());
  const std::vector<Value> row = UserRowOf("00");
  EXPECT_EQ(CDESENCRIPTA200(row[2].text()), Padded("Otra-Clave-00", 20));
  EXPECT_FALSE(row[13].logical());
  EXPECT_EQ(row[20].num(), 3);
  // The right answer logs the user in, which sets lActivo.
  EXPECT_TRUE(row[3].logical());
  EXPECT_EQ(row[17].text(), Padded("Color favorito", 200)) << "the question stays";
}

TEST_F(LoginTest, SupervisorWithoutQuestionDefinesOneAfterThePassword) {
  MakeUsers({{"00", "Supervisor", "Clave-del-00"}});
  // OK for the box shown when the first Accept comes with no answer typed.
  driver_.AnswerBox(gui::IDOK);  // the empty question refused once
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    TypePassword(dlg, "Clave-del-00");
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp("Definición pregunta control"));
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 110)));
    // In this dialog id 130 is the question field and kAnswerField (120) the answer.
    TypeInto(dlg, kAnswer, "Ciudad natal");               // the question field
    // Refused with the box queued above; the dialog stays open for the answer.
    driver_.Click(driver_.FindById(dlg, kDialogAccept));  // no answer yet
    TypeInto(dlg, kAnswerField, "Soria");
    driver_.SavePng(dlg, Path("question.png"));
    driver_.Click(driver_.FindById(dlg, kDialogAccept));
  });
  EXPECT_TRUE(LIDENTIFICA());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Debe rellenar la pregunta y la respuesta"}));
  const std::vector<Value> row = UserRowOf("00");
  EXPECT_EQ(row[17].text(), Padded("Ciudad natal", 200));
  // The answer is stored encrypted after padding to 200, like the one MakeUsers writes.
  EXPECT_EQ(row[18].text(), CENCRIPTA200(Padded("Soria", 200)));
  EXPECT_TRUE(row[3].logical());
}

TEST_F(LoginTest, ExpiringPasswordsAskForANewOneAfterTheRightPassword) {
  struct Case {
    const char* name;
    int days_ago;  // DFECHA, with 30 days of validity and 7 of warning
    int answer;    // to the question "¿desea cambiar ahora su contraseña ?" when asked
    bool logged_in;
    std::vector<std::string> boxes;
    std::vector<std::string> incidents;
  };
  // Case 1: DFECHA 25 days ago with 30 of validity expires in 5 days, inside the 7 of warning, so
  // a question is asked and No still logs in. Case 2: 31 days ago is past validity, so a plain box
  // is shown and the new-password dialog follows.
  const Case cases[] = {
      {"in the warning days, answered no",
       25,
       gui::IDNO,
       true,
       {Cp("Su contraseña caducará el ") + InDays(5) +
        Cp(". ¿desea cambiar ahora su contraseña ?")},
       {"01|Ana|PUESTAENMARCHA|4|   ", "01|Ana|Acceso correcto.|1|   "}},
      {"expired, the new password cancelled",
       31,
       0,
       false,
       {Cp("Ha caducado su contraseña")},
       {Cp("01|Ana|Acc. incorrecto. Contraseña caducada|2|   "),
        "01|Ana|Acceso cancelado por el usuario..|3|   "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(Path("DATA"));
    MakeFolder("DATA");
    MakeUsers({{"00", "Supervisor", "Clave-del-00"}, {"01", "Ana", "Secreto-1"}});
    {
      db::WorkArea& users = Open(Data("Usuarios.dbf"), "AGE", true);
      users.SetOrder(0);
      users.GoTo(2);
      // Only Admin's record 2 is aged; the supervisor's stays without expiry.
      users.PutField(users.FieldIndex("CADUCAPAS"), Value::Logical(true));
      users.PutField(users.FieldIndex("DIASVIGEN"), Value::Int(30));
      users.PutField(users.FieldIndex("PREAVISO"), Value::Int(7));
      users.PutField(users.FieldIndex("DFECHA"),
                     Value::FromDate(Date::FromJulian(today_.date().julian() - c.days_ago)));
      db::Areas().CloseCurrent();
    }
    const std::size_t boxes_before = driver_.boxes().size();
    // An answer of 0 stands for the plain box of the expired case, which only takes OK.
    driver_.AnswerBox(c.answer != 0 ? c.answer : gui::IDOK);
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      ChooseUser(dlg, 'A');
      TypePassword(dlg, "Secreto-1");
      driver_.Click(driver_.FindById(dlg, kAccept));
      // In the expired case the login dialog is still open after the new-password dialog was
      // cancelled, so it is cancelled too.
      if (gui::IsWindow(dlg) && !c.logged_in) driver_.Click(driver_.FindById(dlg, kCancel));
    });
    if (!c.logged_in) {
      driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
        EXPECT_EQ(driver_.Text(dlg), Cp("Definir nueva contraseña"));
        // Control 551 is the new-password dialog's cancel button.
        driver_.Click(driver_.FindById(dlg, 551));
      });
    }
    EXPECT_EQ(LIDENTIFICA(), c.logged_in);
    std::vector<std::string> boxes = Boxes();
    // Drops the boxes of the earlier case, which driver_ still holds.
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(boxes_before));
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(Incidents(), c.incidents);
    // Every queued answer was used, so the expected boxes were the only ones shown.
    EXPECT_EQ(driver_.pending_answers(), 0);
  }
}

TEST_F(LoginTest, SupervisorWithoutAnAnswerCannotUseTheLink) {
  MakeUsers({{"00", "Supervisor", "Clave-del-00"}});
  // OK for the box the link shows when the supervisor has no answer.
  driver_.AnswerBox(gui::IDOK);
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    driver_.Click(driver_.FindById(dlg, kLink));
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  EXPECT_FALSE(LIDENTIFICA());
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Supervisor sin pregunta de control definida."}));
  // Only the login dialog opened: without an answer the forgotten-password dialog never appears.
  EXPECT_EQ(driver_.opened().size(), 1u) << "no question asked";
  EXPECT_FALSE(UserRowOf("00")[13].logical()) << "no new password granted";
}

TEST_F(LoginTest, ChangeAskedByTheRowComesAfterATypoToo) {
  // The row asks for a new password, which must still come after a wrong try followed by the right
  // one.
  MakeUsers({{"00", "Supervisor", "Clave-del-00"},
             {"01", "Ana", "Secreto-1", "   ", /*must_change=*/true}});
  driver_.AnswerBox(gui::IDOK);  // the wrong password
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    ChooseUser(dlg, 'A');
    TypePassword(dlg, "Secreto-0");
    driver_.Click(driver_.FindById(dlg, kAccept));
    TypePassword(dlg, "Secreto-1");
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp("Definir nueva contraseña"));
    TypeInto(dlg, kNew, "Secreto-2");
    TypeInto(dlg, kConfirmation, "Secreto-2");
    driver_.Click(driver_.FindById(dlg, kDialogAccept));
  });
  EXPECT_TRUE(LIDENTIFICA());
  const std::vector<Value> row = UserRowOf("01");
  EXPECT_EQ(CDESENCRIPTA200(row[2].text()), Padded("Secreto-2", 20));
  EXPECT_FALSE(row[13].logical());
  // After the successful login TRY is 3 again, though one wrong password was typed first.
  EXPECT_EQ(row[20].num(), 3);
  EXPECT_EQ(row[19].date(), today_.date());
}

TEST_F(LoginTest, TouchFormByNameShowsTheKeyboardButton) {
  MakeUsers({{"00", "Supervisor", "Clave-del-00"}});
  // Static because the registered function is a lambda without captures; it is reset here so a
  // second run starts from 0.
  static int keyboard_calls = 0;
  keyboard_calls = 0;
  // Stands in for the host's on-screen keyboard so the keyboard button's call can be counted.
  Functions().Register("SHOWTECLADO", [](Args) {
    ++keyboard_calls;
    return Value();
  });
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::Hwnd button = driver_.FindById(dlg, 501);
    EXPECT_TRUE(driver_.IsVisible(button));
    driver_.Click(button);
    EXPECT_EQ(keyboard_calls, 1) << "the host's on-screen keyboard";
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, 603))) << "the older login's";
    // The touch template is more than 500 units wide.
    EXPECT_GT(gui::GetClientRect(dlg).Width(), 500) << "the touch template";
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  // LIDENTIFICA(lShow, nTries, cVersionFile, cBitmap, lCreate, lTouch), as a host calls it.
  std::vector<Value> args = {Value::Logical(true),  Value::Int(3),       Value(), Value(),
                             Value::Logical(false), Value::Logical(true)};
  const FunctionInfo* login = Functions().Find("LIDENTIFICA");
  ASSERT_NE(login, nullptr);
  // Called through the function table, as a host would; AsLogical(true) makes a result that is not
  // logical fail the check.
  EXPECT_FALSE(login->fn(Args(std::span<Value>(args))).AsLogical(true));
  EXPECT_TRUE(LISTACTIL().AsLogical(false));
  EXPECT_EQ(Incidents(),
            (std::vector<std::string>{"00|Supervisor|Acceso cancelado por el usuario..|3|   "}));
  // Touch mode is reset so later tests see the ordinary form.
  LISTACTIL(Value::Logical(false));
}

TEST_F(LoginTest, CancelLogsTheChosenUser) {
  MakeUsers({{"00", "Supervisor", "Clave-del-00"}, {"01", "Ana", "Secreto-1"}});
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    ChooseUser(dlg, 'A');
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  // The cancel row names Ana, the user chosen in the list, not the supervisor the list starts on.
  EXPECT_FALSE(LIDENTIFICA());
  EXPECT_EQ(Incidents(),
            (std::vector<std::string>{"01|Ana|Acceso cancelado por el usuario..|3|   "}));
}

TEST_F(LoginTest, TypedPasswordIsASecret) {
  MakeUsers({{"00", "Supervisor", "Clave-del-00"}});
  driver_.AnswerBox(gui::IDOK);
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    TypePassword(dlg, "Tecleada-77");
    driver_.Click(driver_.FindById(dlg, kAccept));
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  EXPECT_FALSE(LIDENTIFICA());
  // Passes only if both the attempt typed in the dialog and the stored password Clave-del-00 are
  // replaced by kRedacted.
  EXPECT_EQ(os::RedactSecrets("dijo Tecleada-77 y Clave-del-00"),
            "dijo " + std::string(os::kRedacted) + " y " + std::string(os::kRedacted));
}

}  // namespace
}  // namespace xb::framework::login_test
