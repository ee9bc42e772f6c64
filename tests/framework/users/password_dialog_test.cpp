// The password dialog driven off-screen through its controls: the rules of a new password
// (required, at least 8 characters, typed twice alike, not the one it replaces, the old one
// right), checked by Accept whichever fields the user visited; the control question of the
// supervisor; the values given back; and a password in the dialog's locals masked in the error
// report written meanwhile.
#include "framework/users/password_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/logged_user.h"
#include "framework/users/users_tables.h"
#include "platform/gui/message_ids.h"
#include "platform/os/secrets.h"
#include "platform/xbase/text.h"
#include "tests/framework/users/users_fixture.h"
#include "ui/window/error_report.h"

namespace xb::framework {
namespace {

// Control ids of the dialog's fields and buttons, as FindById takes them.
constexpr int kOld = 90, kNew = 100, kConfirmation = 110, kQuestion = 120, kAnswer = 130;
constexpr int kAccept = 550, kCancel = 551;

// Right-pads s with blanks to width n. Stored passwords are padded to 20 and the question and
// answer to 200. n must be at least the length of s.
std::string Padded(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

class PasswordDialogTest : public testing::UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    QZW_CREAUSUARIOS(/*create=*/true);
    // User "01", not an administrator, with the password "Secreto-1".
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "MAKE", true);
    ASSERT_TRUE(users.Append());
    users.PutField(0, Value::Text("01"));
    users.PutField(1, Value::Text("Ana"));
    users.PutField(2, Value::Text(CENCRIPTA200(Padded("Secreto-1", 20))));
    db::Areas().CloseCurrent();
    // Reopened as USUARIOS1 and positioned on user 01, the alias Request passes, so the dialog
    // reads the current user's row there.
    db::WorkArea& open = Open(Data("Usuarios.dbf"), "USUARIOS1");
    open.SetOrder(1);
    open.Seek(Value::Text("01"), false);
    CCODUSER(Value::Text("01"));
  }
  // Mode 2 serves the ordinary user here; the supervisor test switches to mode 1.
  DefPassRequest Request(bool ask_old) {
    DefPassRequest r;
    r.mode = 2;
    r.ask_old = ask_old;
    r.users_alias = "USUARIOS1";
    return r;
  }
};

TEST_F(PasswordDialogTest, NewPasswordRulesAreCheckedByAcceptWhateverWasVisited) {
  struct Case {
    const char* name;
    bool touch;  // the touch form: no field checks, Accept alone decides
    bool ask_old;
    std::vector<std::pair<int, std::string>> typed;  // in this order; Accept is clicked after
    const char* refusal;                             // the box shown; "" accepted
  };
  // With ask_old, an old password left untyped is refused before anything else. Otherwise the new
  // one is checked in turn for being missing, then for its length: "Secr to7" has eight characters
  // yet is refused. Next come a missing or differing confirmation and a repeat of the stored
  // "Secreto-1".
  const Case cases[] = {
      {"Accept pressed at once", false, true, {},
       "La contraseña anterior no es correcta, verifique los datos"},
      {"Accept pressed at once, touch form", true, true, {},
       "La contraseña anterior no es correcta, verifique los datos"},
      {"nothing new", false, false, {}, "La contraseña en el usuario es obligatoria."},
      {"seven characters", false, false, {{kNew, "Secret7"}},
       "La contraseña debe contener al menos 8 caracteres."},
      {"seven characters, touch form", true, false, {{kNew, "Secret7"}, {kConfirmation, "Secret7"}},
       "La contraseña debe contener al menos 8 caracteres."},
      {"eight with a blank inside count seven", false, false, {{kNew, "Secr to7"}},
       "La contraseña debe contener al menos 8 caracteres."},
      {"confirmation missing", false, false, {{kNew, "Secreto-2"}},
       "Los dos valores indicados para la nueva contraseña no coinciden, verifique los datos."},
      {"confirmation differs in one character", false, false,
       {{kNew, "Secreto-2"}, {kConfirmation, "Secreto-3"}},
       "Los dos valores indicados para la nueva contraseña no coinciden, verifique los datos."},
      {"confirmation differs, touch form", true, false,
       {{kNew, "Secreto-2"}, {kConfirmation, "Secreto-3"}},
       "Los dos valores indicados para la nueva contraseña no coinciden, verifique los datos."},
      {"the same password again", false, false,
       {{kNew, "Secreto-1"}, {kConfirmation, "Secreto-1"}},
       "La nueva contraseña debe ser distinta de la anterior."},
      {"eight characters", false, true,
       {{kOld, "Secreto-1"}, {kNew, "Secret-8"}, {kConfirmation, "Secret-8"}}, ""},
      {"eight characters, touch form", true, true,
       {{kOld, "Secreto-1"}, {kNew, "Secret-8"}, {kConfirmation, "Secret-8"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Chooses the touch form for this case; it is turned off again after the loop.
    LISTACTIL(Value::Logical(c.touch));
    // Boxes accumulate across cases, so the count taken before marks where this case's box lands.
    const std::size_t boxes_before = driver_.boxes().size();
    const bool refused = *c.refusal != '\0';
    // A refusal shows one message box. IDOK is queued before the dialog opens so the box closes at
    // once.
    if (refused) driver_.AnswerBox(gui::IDOK);
    // Runs once the dialog exists. It types each field in the listed order through Tab, so each
    // field left passes its check, then clicks Accept. On a refusal it checks the dialog is still
    // open and cancels it so DEFPASS can return.
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      EXPECT_EQ(driver_.IsVisible(driver_.FindById(dlg, kOld)), c.ask_old);
      for (const auto& [id, text] : c.typed) TypeInto(dlg, id, text);
      driver_.Click(driver_.FindById(dlg, kAccept));
      if (refused) {
        EXPECT_TRUE(gui::IsWindow(dlg)) << "the dialog stays open";
        driver_.Click(driver_.FindById(dlg, kCancel));
      }
    });
    const Value result = DEFPASS(Request(c.ask_old));
    const std::vector<std::string> boxes = Boxes();
    if (!refused) {
      EXPECT_EQ(boxes.size(), boxes_before);
      // An accepted dialog returns four items; the first two are the new password and its
      // confirmation, each padded to 20.
      ASSERT_EQ(result.array()->items.size(), 4u);
      EXPECT_EQ(result.array()->items[0].text(), Padded("Secret-8", 20));
      EXPECT_EQ(result.array()->items[1].text(), Padded("Secret-8", 20));
    } else {
      ASSERT_EQ(boxes.size(), boxes_before + 1) << ::testing::PrintToString(boxes);
      // The expected texts are UTF-8 literals with accented letters, while the boxes hold CP1252
      // text.
      EXPECT_EQ(boxes[boxes_before], Cp1252FromUtf8(c.refusal));
      EXPECT_TRUE(result.array()->items.empty()) << "cancelled: no new password";
    }
    // DefPassResult holds a result of the same size as the one DEFPASS returned.
    EXPECT_EQ(DefPassResult().array()->items.size(), result.array()->items.size());
  }
  LISTACTIL(Value::Logical(false));
}

TEST_F(PasswordDialogTest, SupervisorDefinesThePasswordWithItsControlQuestion) {
  db::WorkArea& users = *db::Areas().At(db::Areas().AreaOf("USUARIOS1"));
  // The supervisor's row has the blank password. The first box shows that it counts as no password
  // defined.
  users.Seek(Value::Text("00"), false);
  CCODUSER(Value::Text("00"));
  DefPassRequest r = Request(/*ask_old=*/true);
  r.question = true;
  r.mode = 1;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), Cp1252FromUtf8("Definir nueva contraseña"));
    EXPECT_FALSE(driver_.IsVisible(driver_.FindById(dlg, kOld))) << "never for the supervisor";
    TypeInto(dlg, kNew, "Nuevo-del-00");
    TypeInto(dlg, kConfirmation, "Nuevo-del-00");
    // The first Accept, without question or answer, brings up the second box and leaves the dialog
    // open for the rest.
    driver_.Click(driver_.FindById(dlg, kAccept));  // no question yet
    TypeInto(dlg, kQuestion, "Nombre de  mi perro");
    TypeInto(dlg, kAnswer, "  Rex  ");
    driver_.SavePng(dlg, Path("defpass.png"));
    driver_.Click(driver_.FindById(dlg, kAccept));
  });
  // One queued answer for each of the two boxes, consumed in the order they appear.
  driver_.AnswerBox(gui::IDOK);
  driver_.AnswerBox(gui::IDOK);
  const Value result = DEFPASS(r);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
  EXPECT_EQ(boxes[0], Cp1252FromUtf8(
                          "Usuario sin contraseña definida o ésta no es válida. Debe definir una "
                          "nueva contraseña."));
  EXPECT_EQ(boxes[1], "Debe rellenar la pregunta y la respuesta");
  ASSERT_EQ(result.array()->items.size(), 4u);
  // The question keeps its inner double blank, while the answer loses the blanks on both sides;
  // both are padded to 200.
  EXPECT_EQ(result.array()->items[2].text(), Padded("Nombre de  mi perro", 200))
      << "the question keeps its blanks";
  EXPECT_EQ(result.array()->items[3].text(), Padded("Rex", 200)) << "the answer is trimmed";
}

TEST_F(PasswordDialogTest, ErrorReportWrittenWhileThePasswordIsTypedHoldsItMasked) {
  std::string tail;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    TypeInto(dlg, kNew, "Clave-Banco-77");
    // The confirmation differs, so nothing is accepted. The report tail is composed while the
    // dialog and its locals are live.
    TypeInto(dlg, kConfirmation, "Clave");
    tail = ui::ComposeErrorReportTail();
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  DEFPASS(Request(/*ask_old=*/false));
  // The tail names the DEFPASS frame and still shows the typed password in full.
  EXPECT_NE(tail.find("DEFPASS"), std::string::npos) << tail;
  EXPECT_NE(tail.find("Clave-Banco-77"), std::string::npos)
      << "the report lists the dialog's locals";
  // Makes PROG the start folder, which is where the report below is read from.
  StartIn("PROG");
  const std::string written = ui::WriteErrorReport("", tail);
  ASSERT_FALSE(written.empty());
  const std::string report = ReadFile("PROG/Error.log");
  // The written file holds neither the typed password nor the stored one; the redaction marker
  // appears instead.
  EXPECT_EQ(report.find("Clave-Banco-77"), std::string::npos);
  EXPECT_EQ(report.find("Secreto-1"), std::string::npos) << "the stored password it read";
  EXPECT_NE(report.find(std::string(os::kRedacted)), std::string::npos);
}

}  // namespace
}  // namespace xb::framework
