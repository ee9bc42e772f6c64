// The menu access map driven off-screen over a users browse and through the groups dialog: the
// tree of the menu table with each option's level, one option set (two options share a prompt),
// every option set, the supervisor's and the administrators' maps refused, a group's changed map
// copied to its users on "yes" only, and refused record locks that write nothing.
#include "framework/menus/access_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/menus/main_menu.h"
#include "framework/menus/user_groups.h"
#include "platform/gui/messagebox.h"
#include "tests/framework/menus/users_window_fixture.h"

namespace xb::framework {
namespace access_map_test {

constexpr int kDialog = 20045;

// An access string: `levels` for the first records, "0" for the rest.
std::string Access(const std::string& levels) { return levels + std::string(255 - levels.size(), '0'); }

// Each row of MenuWinN is one record, and record n owns character n-1 of an access string; rows
// with an empty prompt are not shown, so the map's seven rows are records 1, 2, 3, 5, 6, 7 and 9.
class AccessMapTest : public testing::UsersWindowTest {
 protected:
  void SetUp() override {
    UsersWindowTest::SetUp();
    // Records 3 and 6 are both "&Listado", in two pop-ups.
    MakeMenuTable("MenuWinN", {{0, "&Ficheros", "", ""},
                               {1, "&Clientes", "Clientes", ""},
                               {1, "&Listado", "ListadoA", ""},
                               {3, "", "", ""},
                               {0, "&Informes", "", ""},
                               {1, "&Listado", "ListadoB", ""},
                               {9, std::string("Acceso sin opción"_w), "Oculto", ""},
                               {2, "", "", ""},
                               {1, "&Usuarios", "Usuarios", ""},
                               {3, "", "", ""},
                               {4, "", "", ""}});
    // QZ_NACCESO picks which Accesos field the map reads and writes, 1 being Accesos1; it is reset
    // again in TearDown so a test that switches to 2 leaves nothing behind.
    QZ_NACCESO(Value::Int(1));
  }
  void TearDown() override {
    QZ_NACCESO(Value::Int(1));
    UsersWindowTest::TearDown();
  }

  // Moves the map's highlight to its row `index` (0 is the first) with the arrow keys.
  void SelectRowAt(gui::Hwnd dlg, int index) {
    // Control 100 holds the map's rows; Home first makes `index` count from the top whatever was
    // selected before.
    gui::SetFocus(gui::GetDlgItem(dlg, 100));
    driver_.PressKey(gui::VK_HOME);
    for (int i = 0; i < index; ++i) driver_.PressKey(gui::VK_DOWN);
  }
  // The map of the users browse's current user, driven by `drive` while it is up.
  bool MapUser(const std::string& code, std::function<void(gui::Hwnd)> drive) {
    GoToRow(*users_browse_, code);
    // Registered before MAPUSER opens the map, so `drive` runs while it is up; button 520 then
    // ends it.
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      // Control 101 shows the mapped name, which tells the map apart from other dialogs.
      EXPECT_NE(gui::GetDlgItem(dlg, 101), 0) << "the map's template";
      drive(dlg);
      driver_.Click(driver_.FindById(dlg, 520));
      EXPECT_TRUE(Ended(dlg));
    });
    // MAPUSER returns false when the map is refused, as for the supervisor.
    return MAPUSER(UsersBrowseValue(), MapKind::kUser);
  }
};

// How the map pictures it: '2' is E, '1' is R, '0' is D, and headings show H whatever their
// character; so Clientes (character 1, '2') is E and Acceso sin opción (character 6, '1') is R.
const std::string kUserAccess = Access("022002102");

TEST_F(AccessMapTest, AnOptionSetToReadOnlyChangesOneCharacterAtItsOwnRecord) {
  MakeUsersAndGroups({{"00", "Supervisor", "000", std::string(255, '2')},
                      {"07", "Ana", "", kUserAccess},
                      {"08", "Luis", "", kUserAccess}},
                     {{"000", "Administradores", "", std::string(255, '2')}});
  OpenWindowTables();
  UsersBrowse();
  EXPECT_TRUE(MapUser("07", [&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(dlg), "Mapa de accesos");
    EXPECT_EQ(driver_.Text(gui::GetDlgItem(dlg, 101)), "Ana");
    EXPECT_EQ(TreePictures(dlg),
              "Ficheros=H Clientes=E Listado=E Informes=H Listado=E Acceso sin opción=R "
              "Usuarios=E"_w);
    KeepPng(dlg, "access_map.png");
    SelectRowAt(dlg, 4);  // the second "Listado", record 6
    // Button 125 sets the selected option to '1', R; for record 6 that is character 5 of Accesos1.
    driver_.Click(driver_.FindById(dlg, 125));
    EXPECT_EQ(TreePictures(dlg),
              "Ficheros=H Clientes=E Listado=E Informes=H Listado=R Acceso sin opción=R "
              "Usuarios=E"_w);
    SelectRowAt(dlg, 3);  // a heading: nothing to set
    // Button 120 on a heading changes neither picture nor field: only character 5 differs in the
    // check below.
    driver_.Click(driver_.FindById(dlg, 120));
  }));
  std::string expected = kUserAccess;
  expected[5] = '1';
  EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos1"), expected);
  // The other access fields are left as they were.
  EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos2"), std::string(255, '2'));
  EXPECT_EQ(FieldOf("Usuarios.dbf", "08", "Accesos1"), kUserAccess) << "another user";

  // The access set of the menu chooses the field.
  QZ_NACCESO(Value::Int(2));
  EXPECT_TRUE(MapUser("08", [&](gui::Hwnd dlg) {
    EXPECT_EQ(TreePictures(dlg),
              "Ficheros=H Clientes=E Listado=E Informes=H Listado=E Acceso sin opción=E "
              "Usuarios=E"_w);
    SelectRowAt(dlg, 1);  // "Clientes", record 2
    // Under set 2, button 120 writes '0' at character 1 of Accesos2 only.
    driver_.Click(driver_.FindById(dlg, 120));
  }));
  std::string second(255, '2');
  second[1] = '0';
  EXPECT_EQ(FieldOf("Usuarios.dbf", "08", "Accesos2"), second);
  EXPECT_EQ(FieldOf("Usuarios.dbf", "08", "Accesos1"), kUserAccess);
  EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos1"), expected);
  // Neither map raised a message box.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AccessMapTest, EveryOptionIsSetAtOnce) {
  MakeUsersAndGroups({{"07", "Ana", "", kUserAccess}}, {});
  OpenWindowTables();
  UsersBrowse();
  MapUser("07", [&](gui::Hwnd dlg) {
    // Buttons 135, 140 and 130 write all 255 characters at once, as '1', '0' and '2', before the
    // dialog closes; the reads inside `drive` see each write.
    driver_.Click(driver_.FindById(dlg, 135));
    EXPECT_EQ(TreePictures(dlg),
              "Ficheros=H Clientes=R Listado=R Informes=H Listado=R Acceso sin opción=R "
              "Usuarios=R"_w);
    EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos1"), std::string(255, '1'));
    driver_.Click(driver_.FindById(dlg, 140));
    EXPECT_EQ(TreePictures(dlg),
              "Ficheros=H Clientes=D Listado=D Informes=H Listado=D Acceso sin opción=D "
              "Usuarios=D"_w);
    EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos1"), std::string(255, '0'));
    driver_.Click(driver_.FindById(dlg, 130));
  });
  EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos1"), std::string(255, '2'));
  EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos3"), std::string(255, '1'));
}

TEST_F(AccessMapTest, TheSupervisorsAndTheAdministratorsMapsAreRefused) {
  MakeUsersAndGroups({{"00", "Supervisor", "000", std::string(255, '2')},
                      {"07", "Ana", "000", kUserAccess}},
                     {{"000", "Administradores", "", std::string(255, '2')},
                      {"VEN", "Ventas", "", kUserAccess}});
  OpenWindowTables();
  UsersBrowse();
  GoToRow(*users_browse_, "00");
  // The supervisor's map is refused without opening: MAPUSER returns false and the first box is
  // raised.
  EXPECT_FALSE(MAPUSER(UsersBrowseValue(), MapKind::kUser));
  // The groups dialog's "Mapa" on the administrators' group.
  driver_.WhenWindowOpens([&](gui::Hwnd groups) {
    // Control 300 is the groups browse; 204 is pressed before 206, the map button.
    GoToRow(*dynamic_cast<ui::TWBrowse*>(ui::TControl::FromHwnd(gui::GetDlgItem(groups, 300))),
            "000");
    driver_.Click(driver_.FindById(groups, 204));
    // The second box comes from this button on group 000; no window opened carries control 101,
    // the map's name field.
    driver_.Click(driver_.FindById(groups, 206));
  });
  GRPUSER(UsersBrowseValue(), Value::FromObject(child_));
  ASSERT_EQ(driver_.boxes().size(), 2u);
  EXPECT_EQ(driver_.boxes()[0].text, "El Supervisor no es configurable");
  EXPECT_EQ(driver_.boxes()[0].title, "Acceso denegado");
  EXPECT_EQ(driver_.boxes()[1].text, "El grupo Administradores no es configurable");
  EXPECT_EQ(driver_.boxes()[1].title, "Acceso denegado");
  for (gui::Hwnd opened : driver_.opened()) {
    EXPECT_EQ(gui::GetDlgItem(opened, 101), 0) << "no map was shown";
  }
  EXPECT_EQ(FieldOf("GrpUser.dbf", "000", "ACCESOS1"), std::string(255, '2'));
}

// The groups dialog over VEN, its "Mapa" driven by `drive`; then the dialog closes.
class GroupMapTest : public AccessMapTest {
 protected:
  void SetUp() override {
    AccessMapTest::SetUp();
    // Luis's group code is in lower case, yet the copy reaches him too, so group codes match
    // regardless of case.
    MakeUsersAndGroups({{"07", "Ana", "VEN", std::string(255, '1')},
                        {"08", "Luis", "ven", std::string(255, '1')},
                        {"09", "Eva", "COM", std::string(255, '1')}},
                       {{"000", "Administradores", "", std::string(255, '2')},
                        {"COM", "Compras", "", std::string(255, '2')},
                        {"VEN", "Ventas", "", std::string(255, '2')}});
  }
  void MapGroup(std::function<void(gui::Hwnd)> drive) {
    // The inner handler is set before the clicks so the map opened by button 206 gets `drive` and
    // then closes through 520.
    driver_.WhenWindowOpens([&](gui::Hwnd groups) {
      GoToRow(*dynamic_cast<ui::TWBrowse*>(ui::TControl::FromHwnd(gui::GetDlgItem(groups, 300))),
              "VEN");
      driver_.WhenWindowOpens([&](gui::Hwnd map) {
        EXPECT_EQ(driver_.Text(gui::GetDlgItem(map, 101)), "Ventas");
        drive(map);
        driver_.Click(driver_.FindById(map, 520));
      });
      driver_.Click(driver_.FindById(groups, 204));
      driver_.Click(driver_.FindById(groups, 206));
    });
    EXPECT_TRUE(GRPUSER(UsersBrowseValue(), Value::FromObject(child_)));
  }
  // Accesos1 of the three users, in code order.
  std::vector<std::string> UsersAccess() {
    return {FieldOf("Usuarios.dbf", "07", "Accesos1"), FieldOf("Usuarios.dbf", "08", "Accesos1"),
            FieldOf("Usuarios.dbf", "09", "Accesos1")};
  }
};

TEST_F(GroupMapTest, AGroupsChangedMapGoesToItsUsersOnYesOnly) {
  OpenWindowTables();
  UsersBrowse();
  const std::string ones(255, '1');
  // Preset answer for the question raised when the group's map has changed.
  driver_.AnswerBox("No");
  MapGroup([&](gui::Hwnd map) {
    SelectRowAt(map, 1);
    driver_.Click(driver_.FindById(map, 120));
  });
  std::string group(255, '2');
  group[1] = '0';
  EXPECT_EQ(FieldOf("GrpUser.dbf", "VEN", "ACCESOS1"), group);
  EXPECT_EQ(UsersAccess(), (std::vector<std::string>{ones, ones, ones})) << "answered no";
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text,
            "Ha cambiado el mapa de accesos de un grupo de usuarios.\r\n¿ Desea reflejar estos "
            "cambios en el mapa de accesos de los usuarios pertenecientes a este grupo ?"_w);
  EXPECT_EQ(driver_.boxes()[0].title, " Información"_w);

  MapGroup([](gui::Hwnd) {});
  EXPECT_EQ(driver_.boxes().size(), 1u) << "a map left as it was asks nothing";

  driver_.AnswerBox("Sí"_w);
  MapGroup([&](gui::Hwnd map) {
    SelectRowAt(map, 4);
    driver_.Click(driver_.FindById(map, 125));
  });
  // Character 5 is record 6. Users 07 and 08 get the whole group string, including character 1 set
  // to '0' by the first map, not only this change; Eva, in COM, keeps hers.
  group[5] = '1';
  EXPECT_EQ(FieldOf("GrpUser.dbf", "VEN", "ACCESOS1"), group);
  EXPECT_EQ(UsersAccess(), (std::vector<std::string>{group, group, ones}));
  EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos2"), std::string(255, '2')) << "that set only";
}

TEST_F(GroupMapTest, ARefusedLockWritesNothingAndLeavesNoLockBehind) {
  // Shared opening so the OTHER area can hold a lock on user 08's record alongside the browse.
  OpenWindowTables(/*exclusive=*/false);
  UsersBrowse();
  db::WorkArea& other = Open(Data("Usuarios.dbf"), "OTHER");
  ASSERT_TRUE(other.LockRecord(2));  // user 08

  const std::string ones(255, '1');
  EXPECT_TRUE(MapUser("08", [&](gui::Hwnd map) {
    SelectRowAt(map, 1);
    // The write needs the record lock OTHER holds, so the option keeps R and a locked box is
    // raised; button 130 then raises the second.
    driver_.Click(driver_.FindById(map, 110));
    EXPECT_EQ(TreePictures(map),
              "Ficheros=H Clientes=R Listado=R Informes=H Listado=R Acceso sin opción=R "
              "Usuarios=R"_w)
        << "the picture stays";
    driver_.Click(driver_.FindById(map, 130));
  }));
  EXPECT_EQ(FieldOf("Usuarios.dbf", "08", "Accesos1"), ones);

  driver_.AnswerBox("Sí"_w);
  MapGroup([&](gui::Hwnd map) {
    SelectRowAt(map, 1);
    driver_.Click(driver_.FindById(map, 120));
  });
  // With user 08 still locked by OTHER, the copy writes none of VEN's users.
  EXPECT_EQ(UsersAccess(), (std::vector<std::string>{ones, ones, ones}))
      << "user 07, locked first, is not written either";
  const std::string locked("El registro que se intenta procesar está bloqueado"_w);
  ASSERT_EQ(Boxes().size(), 4u);  // the option, all options, the copy's question, the copy
  EXPECT_EQ(Boxes()[0], locked);
  EXPECT_EQ(Boxes()[1], locked);
  EXPECT_EQ(Boxes()[3], locked);
  db::WorkArea& users = Area(users_alias_);
  EXPECT_FALSE(users.HoldsRecordLock(1)) << "user 07's lock is given back";
  EXPECT_FALSE(Area(groups_alias_).HoldsRecordLock(3)) << "nor is the group's row kept locked";
  // Gives back the lock taken at the start.
  other.UnlockRecord(2);
}

}  // namespace access_map_test
}  // namespace xb::framework
