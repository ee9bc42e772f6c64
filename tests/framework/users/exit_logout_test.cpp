// Leaving: the logout releases only the logged-out user's row (also while another process logs
// out another user), the company in-use counter never goes below 0 with two processes releasing
// it, the restore of the company table, the backup tool started by its path, and the exit
// question with the backup offer driven through their dialogs.
#include "framework/users/exit_logout.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/data/message_hook.h"
#include "framework/users/exit_dialogs.h"
#include "framework/users/users_tables.h"
#include "platform/gui/test_driver.h"
#include "platform/xbase/text.h"
#include "tests/framework/users/users_fixture.h"

namespace xb::framework {
namespace {

// Runs `work` in a child process and returns its exit code.
int InChild(const std::function<int()>& work) {
  // After fork the child works on the same files on disk, so its table changes are seen by the
  // parent's later reads. _exit ends the child without running the parent's exit handlers, and a
  // child ended by a signal gives -1.
  const pid_t pid = fork();
  if (pid == 0) _exit(work());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ExitLogoutTest : public testing::UsersTest {
 protected:
  void SetUp() override {
    UsersTest::SetUp();
    // Marks the first row (user "00") active and appends "01" as active, so every test starts with
    // two users at work. Field 0 holds the code.
    QZW_CREAUSUARIOS(/*create=*/true);
    // Users "00" and "01", both at work.
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "U", true);
    users.GoTop();
    users.PutField(users.FieldIndex("lActivo"), Value::Logical(true));
    ASSERT_TRUE(users.Append());
    users.PutField(0, Value::Text("01"));
    users.PutField(users.FieldIndex("lActivo"), Value::Logical(true));
    db::Areas().CloseCurrent();
  }
  bool Active(int recno) { return FieldOf("Usuarios.dbf", recno, "lActivo").logical(); }
  // Sets both user-code values and marks a logout as due, which is the state LOGOUT expects after
  // a login.
  void LoggedIn(const char* code) {
    CCODUSER(Value::Text(code));
    CCODUSUARIO(Value::Text(code));
    SETLHACERLOGOUT();
  }
  // Companies "001" and "002" with their in-use counts, indexed on COD, which the restore test
  // relies on finding stale.
  void MakeCompanies(double uso_a, double uso_b) {
    MakeTable(Data("Empresa.dbf"), {{"COD", 'C', 3, 0}, {"USO", 'N', 3, 0}},
              {{Value::Text("001"), Value::Int(static_cast<int64_t>(uso_a))},
               {Value::Text("002"), Value::Int(static_cast<int64_t>(uso_b))}});
    db::WorkArea& e = Open(Data("Empresa.dbf"), "E", true);
    db::IndexOnSpec spec;
    spec.tag = spec.key = "COD";
    ASSERT_TRUE(db::IndexOn(e, spec).ok());
    db::Areas().CloseCurrent();
  }
  double Uso(int recno) { return FieldOf("Empresa.dbf", recno, "USO").num(); }
};

// No logout is due without SETLHACERLOGOUT, so LOGOUT answers false and both rows stay active.
TEST_F(ExitLogoutTest, LogoutBeforeAnyLoginTouchesNothing) {
  EXPECT_FALSE(LOGOUT());
  EXPECT_TRUE(Active(1));
  EXPECT_TRUE(Active(2));
}

TEST_F(ExitLogoutTest, LogoutReleasesOnlyTheLoggedOutUsersRow) {
  // One round without and one with the network setting. Each round ends by re-activating row 2 so
  // the next starts the same.
  for (const bool network : {false, true}) {
    SCOPED_TRACE(network ? "network" : "single");
    LTOVARO(Value::Logical(network));
    LoggedIn("01");
    EXPECT_TRUE(LOGOUT());
    EXPECT_TRUE(Active(1)) << "the supervisor still works elsewhere";
    EXPECT_FALSE(Active(2));
    EXPECT_FALSE(LHACERLOGOUT().logical());
    EXPECT_FALSE(LOGOUT()) << "no logout is due any more";
    EXPECT_TRUE(QZ_LPRIMERO().logical()) << "the guard is free again";
    // Back at work for the next round.
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "U", true);
    users.GoTo(2);
    users.PutField(users.FieldIndex("lActivo"), Value::Logical(true));
    db::Areas().CloseCurrent();
  }
}

// While another holder keeps the users table exclusive, LOGOUT fails, shows a box and stays due.
// The same call succeeds once the table is released.
TEST_F(ExitLogoutTest, LogoutThatCannotReachTheUsersTableStaysDue) {
  LoggedIn("01");
  ScopedMessageRecorder boxes;
  {
    testing::ExclusiveHolder other(Path("DATA/Usuarios.dbf"));
    ASSERT_TRUE(other.holding());
    EXPECT_FALSE(LOGOUT());
    EXPECT_TRUE(LHACERLOGOUT().logical()) << "the logout is still to be done";
    EXPECT_FALSE(boxes.shown.empty()) << "the opener tells why";
  }
  EXPECT_TRUE(Active(2));
  EXPECT_TRUE(LOGOUT()) << "once the table is free";
  EXPECT_FALSE(Active(2));
  EXPECT_FALSE(LHACERLOGOUT().logical());
}

TEST_F(ExitLogoutTest, TwoProcessesLogOutTheirOwnUsers) {
  // The child logs out "01" in its own process, and "00" stays active until the parent logs out.
  LoggedIn("00");
  EXPECT_EQ(InChild([] {
              CCODUSER(Value::Text("01"));
              SETLHACERLOGOUT();
              return LOGOUT() ? 0 : 1;
            }),
            0);
  EXPECT_TRUE(Active(1));
  EXPECT_FALSE(Active(2));
  EXPECT_TRUE(LOGOUT());
  EXPECT_FALSE(Active(1));
}

TEST_F(ExitLogoutTest, InUseCounterWithTwoProcessesNeverGoesBelowZero) {
  // The count of "001" starts at 2. The child's call and the parent's first call bring it to 0,
  // and a third call leaves it there. With no argument the current company set through CEMPCODIGO
  // is used.
  MakeCompanies(2, 0);
  EXPECT_EQ(InChild([] { return EMPRESET(Value::Text("001")) ? 0 : 1; }), 0);
  EXPECT_TRUE(EMPRESET(Value::Text("001")));
  EXPECT_EQ(Uso(1), 0);
  EXPECT_TRUE(EMPRESET(Value::Text("001")));
  EXPECT_EQ(Uso(1), 0) << "never below 0";
  CEMPCODIGO(Value::Text("002"));
  EXPECT_TRUE(EMPRESET());
  EXPECT_EQ(Uso(2), 0);
  EXPECT_FALSE(EMPRESET(Value::Text("009"))) << "no such company";
  EXPECT_TRUE(QZ_LPRIMERO().logical());
}

// Empresa.seg serves as the copy to restore from. With Empresa.dbf gone, EMPRESET restores it
// first: "002" is then not found although the stale index still lists it, and "001" drops from the
// copy's 3 to 2.
TEST_F(ExitLogoutTest, MissingCompanyTableIsRestoredBeforeTheDecrement) {
  // The copy is older than the table lost: company "002" was not there yet.
  MakeTable(Data("Old.dbf"), {{"COD", 'C', 3, 0}, {"USO", 'N', 3, 0}},
            {{Value::Text("001"), Value::Int(3)}});
  std::filesystem::rename(Path("DATA/Old.dbf"), Path("DATA/Empresa.seg"));
  MakeCompanies(3, 1);
  std::filesystem::remove(Path("DATA/Empresa.dbf"));  // its index, with "002" in it, stays
  EXPECT_FALSE(EMPRESET(Value::Text("002"))) << "not in the restored table";
  EXPECT_TRUE(EMPRESET(Value::Text("001")));
  EXPECT_EQ(Rows("Empresa.dbf").size(), 1u);
  EXPECT_EQ(Uso(1), 2);

  // With table and index both gone, the restore starts again from the copy's 3, hence 2 again.
  std::filesystem::remove(Path("DATA/Empresa.dbf"));
  std::filesystem::remove(Path("DATA/Empresa.cdx"));
  EXPECT_TRUE(EMPRESET(Value::Text("001"))) << "restored without an index";
  EXPECT_EQ(Uso(1), 2);
}

TEST_F(ExitLogoutTest, BackupToolIsStartedByItsPathWhenChosen) {
  MakeFolder("PROG");
  ExecutableIn("PROG");
  const std::string marker = Path("started");
  // The script writes its argument count to a .part file and renames it, so the marker only
  // appears complete. CIERRE starts the tool without waiting for it, hence the poll of up to 200 ×
  // 10 ms.
  WriteFile(std::string("PROG/") + kBackupToolName,
            "#!/bin/sh\necho \"$#\" > '" + marker + ".part' && mv '" + marker + ".part' '" +
                marker + "'\n");  // the marker appears with its line in it
  std::filesystem::permissions(Path(std::string("PROG/") + kBackupToolName),
                               std::filesystem::perms::owner_all);
  ScopedMessageRecorder boxes;
  CIERRE();
  EXPECT_FALSE(Exists("started")) << "not chosen: not started";
  SetBackupChosen(true);
  CIERRE();
  for (int i = 0; i < 200 && !Exists("started"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(Exists("started"));
  EXPECT_EQ(ReadFile("started"), "0\n") << "no arguments";
  EXPECT_TRUE(boxes.shown.empty());

  // With the tool removed, CIERRE can only report the failure in one box.
  std::filesystem::remove(Path(std::string("PROG/") + kBackupToolName));
  CIERRE();
  ASSERT_EQ(boxes.shown.size(), 1u) << "a tool that cannot be started is told";
  EXPECT_EQ(boxes.shown[0].text, "No se ha podido iniciar la copia de seguridad.");
}

// Id 553 answers no and 552 yes. On yes the backup dialog follows; ticking 102 there stores
// NOCOPIAS in the user's row, so later exits skip the offer. The stub counts calls of the global
// logout function.
TEST_F(ExitLogoutTest, ExitQuestionOffersTheBackupAndStoresTheChoice) {
  LoggedIn("00");
  static int online_logouts = 0;
  online_logouts = 0;
  testing::ScopedFunction online("QUORVIA_GLOBAL_LOGOUT", [](Args) {
    ++online_logouts;
    return Value();
  });
  // No: nothing else happens.
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, 90)), Cp1252FromUtf8(" ¿ Desea finalizar la ejecución ? "));
    driver_.SavePng(dlg, Path("exit.png"));
    driver_.Click(driver_.FindById(dlg, 553));
  });
  EXPECT_FALSE(LTERMINAR());
  EXPECT_EQ(online_logouts, 0);
  // Yes, then the backup with "do not offer it again".
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, 552)); });
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) {
    EXPECT_FALSE(driver_.IsChecked(driver_.FindById(dlg, 102)));
    driver_.Click(driver_.FindById(dlg, 102));
    driver_.SavePng(dlg, Path("copies.png"));
    driver_.Click(driver_.FindById(dlg, 550));
  });
  EXPECT_TRUE(LTERMINAR());
  EXPECT_EQ(online_logouts, 1);
  EXPECT_TRUE(BackupChosen());
  EXPECT_TRUE(FieldOf("Usuarios.dbf", 1, "NOCOPIAS").logical());
  EXPECT_FALSE(LMOSTRARCOPIAS());
  // Yes again: the backup is not offered any more.
  SetBackupChosen(false);
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, 552)); });
  EXPECT_TRUE(LTERMINAR());
  // Four windows in all: one for the first question, two for the second exit and one for this
  // exit.
  EXPECT_EQ(driver_.opened().size(), 4u) << "the exit question alone";
  EXPECT_FALSE(BackupChosen());
  EXPECT_TRUE(LTERMINAR(/*ask=*/false));
  // Without asking, no dialog opens and the global logout still runs, making three calls.
  EXPECT_EQ(online_logouts, 3);
}

}  // namespace
}  // namespace xb::framework
