// The groups dialog driven off-screen by keys and mouse over the users window's tables: groups
// added (the code rules and the expiry rules as tables of cases), modified (the copy to the
// group's users on "yes" only, a refused lock), deleted (the administrators and a group with
// users refused), chosen for a field in select mode, and the group fields offered to the host.
#include "framework/menus/user_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/menus/main_menu.h"
#include "framework/users/scrambler.h"
#include "platform/gui/messagebox.h"
#include "tests/framework/menus/users_window_fixture.h"
#include "ui/kit/get.h"

namespace xb::framework {
namespace user_groups_test {

// The text of the box refusing the days and the warning; the expiry test compares each new box of
// a refused save against it, and expects the title "Valor no válido".
const std::string kDaysRefused("El valor introducido debe ser menor al periodo de validez."_w);

// The fixture's helpers each register a driver_.WhenWindowOpens callback before the call that
// opens a modal window, so the callback runs inside that call and its reference captures stay
// alive.
class UserGroupsTest : public testing::UsersWindowTest {
 protected:
  void SetUp() override {
    UsersWindowTest::SetUp();
    // The base SetUp runs first so the resources, the frame and OWND exist before the tables are
    // written.
    MakeMenuTable("MenuWinN", {{1, "&Usuarios", "Usuarios", ""}, {4, "", "", ""}});
    // Users 07 and 08 belong to VEN and 09 to no group, so copying VEN reaches exactly two users
    // and deleting VEN is refused. The group records are 000, COM, VEN, TMP in that order, so VEN
    // is record 3 and RowsOf index 2.
    MakeUsersAndGroups({{"00", "Supervisor", "000", std::string(255, '2')},
                        {"07", "Ana", "VEN", std::string(255, '1')},
                        {"08", "Luis", "VEN", std::string(255, '1')},
                        {"09", "Eva", "", std::string(255, '1')}},
                       {{"000", "Administradores", "", std::string(255, '2')},
                        {"COM", "Compras", "", std::string(255, '0')},
                        {"VEN", "Ventas", "", std::string(255, '2')},
                        {"TMP", "Temporal", "", std::string(255, '0')}});
  }

  // This assumes `dlg` is the groups dialog; the cast result is dereferenced without a check.
  static ui::TWBrowse& GroupsBrowse(gui::Hwnd dlg) {
    return *dynamic_cast<ui::TWBrowse*>(ui::TControl::FromHwnd(gui::GetDlgItem(dlg, 300)));
  }
  // Types into a field the way a keyboard user gets there: Tab until it has the focus.
  void TypeInto(gui::Hwnd dlg, int id, const std::string& text) {
    const gui::Hwnd field = driver_.FindById(dlg, id);
    // This stops after 12 Tabs. If the field never gets the focus, the ASSERT returns from this
    // helper only, and the caller goes on.
    for (int i = 0; i < 12 && !driver_.HasFocus(field); ++i) driver_.PressKey(gui::VK_TAB);
    ASSERT_TRUE(driver_.HasFocus(field)) << id;
    driver_.Type(field, text);
  }
  // Types over a field that has the focus: Home, the old digits deleted, the new ones.
  void Retype(gui::Hwnd dlg, int id, const std::string& text) {
    const gui::Hwnd field = driver_.FindById(dlg, id);
    ASSERT_TRUE(driver_.HasFocus(field)) << id;
    driver_.PressKey(gui::VK_HOME);
    // This clears at most three characters after the cursor; a longer old value would keep its
    // tail.
    for (int i = 0; i < 3; ++i) driver_.PressKey(gui::VK_DELETE);
    driver_.Type(field, text);
  }
  // A right click on the browse's data row `row` (1 is the first).
  void RightClickRow(ui::TWBrowse& browse, int row) {
    // The point is x 20 and y = row * nHRow + nHRow / 2, the middle of band `row`. With nHRow 20
    // and row 1, y is 30.
    const gui::Point at =
        gui::ClientToScreen(browse.hWnd, {20, browse.nHRow() * row + browse.nHRow() / 2});
    gui::InjectMouse(gui::WM_RBUTTONDOWN, at);
    gui::InjectMouse(gui::WM_RBUTTONUP, at);
    // Pumping lets the injected button messages, and any menu they open, be handled before the
    // caller continues.
    driver_.Pump();
  }
  // The groups dialog driven by `drive`, then closed with "Salir".
  void InGroupsDialog(std::function<void(gui::Hwnd)> drive) {
    // Once `drive` returns, the dialog is still open unless `drive` ended it, so the click below
    // lets GRPUSER return.
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      drive(dlg);
      if (!Ended(dlg)) driver_.Click(driver_.FindById(dlg, 206));
    });
    // Without the select-mode arguments GRPUSER returns true once its dialog is closed.
    EXPECT_TRUE(GRPUSER(UsersBrowseValue(), Value::FromObject(child_)));
  }
  // The group form opened by `open` (a click or a key in the groups dialog) and driven by `drive`.
  void InGroupForm(std::function<void()> open, std::function<void(gui::Hwnd)> drive) {
    // The callback is registered before `open()` because the form opens modally inside it. If a
    // refused save leaves the form open, the click below closes it.
    driver_.WhenWindowOpens([&](gui::Hwnd form) {
      drive(form);
      if (!Ended(form)) driver_.Click(driver_.FindById(form, 551));
    });
    open();
  }
  // Rows come in record order, so a new group is appended last and deleted ones keep their place
  // with a leading "*".
  std::vector<std::string> GroupRows() { return RowsOf("GrpUser.dbf"); }
};

TEST_F(UserGroupsTest, ANewGroupsCodeHasThreeCharactersNoneBlankAndIsNotInUse) {
  struct Case {
    const char* name;
    std::string typed;
    bool added;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"new, typed in lower case", "nue", true, {}},
      {"in use", "com", false, {"Grupo ya existe"}},
      {"in use, administrators", "000", false, {"Grupo ya existe"}},
      {"two characters", "AB", false, {}},
      {"empty", "", false, {}},
      {"a blank inside", "A B", false, {}},
      {"a blank first", " AB", false, {}},
  };
  // The tables and the users browse are made once. Each case opens and closes its own groups
  // dialog, so groups added by earlier cases stay in the table.
  OpenWindowTables();
  UsersBrowse();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The snapshot is taken before each case, so a refused case expects the table unchanged.
    const std::vector<std::string> before = GroupRows();
    // Only boxes shown after this index belong to the current case.
    const std::size_t boxes_before = messages_.shown.size();
    bool closed = false;
    InGroupsDialog([&](gui::Hwnd groups) {
      InGroupForm([&] { driver_.Click(driver_.FindById(groups, 201)); },
                  [&](gui::Hwnd form) {
                    EXPECT_EQ(driver_.Text(form), "Añadir grupo de usuarios"_w);
                    TypeInto(form, 100, c.typed);
                    driver_.Click(driver_.FindById(form, 550));
                    // The form ends only on a successful save, so `closed` is what `added` states.
                    closed = Ended(form);
                  });
    });
    EXPECT_EQ(closed, c.added);
    std::vector<std::string> boxes;
    // Refusals for length or blanks show no box; only a code in use does, always titled "Valor no
    // aceptado".
    for (std::size_t i = boxes_before; i < messages_.shown.size(); ++i) {
      boxes.push_back(messages_.shown[i].text);
      EXPECT_EQ(messages_.shown[i].title, "Valor no aceptado");
    }
    EXPECT_EQ(boxes, c.boxes);
    std::vector<std::string> expected = before;
    if (c.added) {
      // "nue" is stored upper case, with an empty description. The four access strings are cut by
      // RowsOf to 12 characters of '0', followed by the defaults F|30|7.
      expected.push_back("NUE||" + std::string(12, '0') + "|" + std::string(12, '0') + "|" +
                         std::string(12, '0') + "|" + std::string(12, '0') + "|F|30|7");
    }
    EXPECT_EQ(GroupRows(), expected);
  }
}

TEST_F(UserGroupsTest, ANewGroupsExpiryFollowsItsRules) {
  struct Case {
    const char* name;
    int ticks;           // clicks on "Caduca la contraseña"
    std::string days;    // typed into the days ("": left)
    std::string warning; // typed into the warning ("": left)
    std::string fix;     // typed into the days after a refusal ("": none)
    int refusals;        // DIASAVISONOVALIDOS shown
    std::string stored;  // CADUCAPAS|DIASVIGEN|PREAVISO
  };
  const Case cases[] = {
      {"not expiring: the defaults", 0, "", "", "", 0, "F|30|7"},
      {"expiring: 30 and 7", 1, "", "", "", 0, "T|30|7"},
      {"expiring then not: 0 and 0", 2, "", "", "", 0, "F|0|0"},
      {"a warning below the days", 1, "20", "19", "", 0, "T|20|19"},
      {"a warning equal to the days becomes 0", 1, "10", "10", "", 1, "T|10|0"},
      {"days not above the warning", 1, "5", "", "50", 1, "T|50|7"},
      {"no days", 1, "0", "", "8", 1, "T|8|7"},
  };
  OpenWindowTables();
  UsersBrowse();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The codes are E10, E11 and so on. `n` is already incremented here, so it is 1 inside the
    // form of the first case.
    const std::string code = "E" + std::to_string(10 + n++);
    const std::size_t boxes_before = driver_.boxes().size();
    InGroupsDialog([&](gui::Hwnd groups) {
      InGroupForm([&] { driver_.Click(driver_.FindById(groups, 201)); },
                  [&](gui::Hwnd form) {
                    // The days stay disabled until the expiry box is ticked.
                    EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(form, 130)));
                    TypeInto(form, 100, code);
                    TypeInto(form, 110, "Grupo " + code);
                    // One click enables days and warning, and a second click disables them again.
                    // The "expiring then not" case shows that unticking stores 0 for both.
                    for (int i = 0; i < c.ticks; ++i) driver_.Click(driver_.FindById(form, 120));
                    EXPECT_EQ(driver_.IsEnabled(driver_.FindById(form, 130)), c.ticks == 1);
                    EXPECT_EQ(driver_.IsEnabled(driver_.FindById(form, 140)), c.ticks == 1);
                    if (!c.days.empty()) TypeInto(form, 130, c.days);
                    if (!c.warning.empty()) TypeInto(form, 140, c.warning);
                    // This keeps a picture of the first case's form only.
                    if (n == 1) KeepPng(form, "group_form.png");
                    driver_.Click(driver_.FindById(form, 550));
                    // A refusal keeps the form open. The fix is retyped into the days, which
                    // Retype asserts have the focus, and saved again. With days 10 and warning 10,
                    // the second save stores warning 0; with days 5 and warning 7, the fix 50
                    // gives T|50|7.
                    if (c.refusals > 0) {
                      EXPECT_FALSE(Ended(form));
                      if (!c.fix.empty()) Retype(form, 130, c.fix);
                      driver_.Click(driver_.FindById(form, 550));
                    }
                    EXPECT_TRUE(Ended(form));
                  });
    });
    // Exactly one box is expected per refusal.
    EXPECT_EQ(driver_.boxes().size() - boxes_before, static_cast<std::size_t>(c.refusals));
    for (std::size_t i = boxes_before; i < driver_.boxes().size(); ++i) {
      EXPECT_EQ(driver_.boxes()[i].text, kDaysRefused);
      EXPECT_EQ(driver_.boxes()[i].title, "Valor no válido"_w);
    }
    // FieldOf does not trim text, so the description is compared padded to its width of 25.
    EXPECT_EQ(FieldOf("GrpUser.dbf", code, "DESCRIPC"), PadTo("Grupo " + code, 25));
    // The case's "T|20|19" becomes ".T.|20|19" to match FieldOf's format for logical values.
    EXPECT_EQ(FieldOf("GrpUser.dbf", code, "CADUCAPAS") + "|" +
                  FieldOf("GrpUser.dbf", code, "DIASVIGEN") + "|" +
                  FieldOf("GrpUser.dbf", code, "PREAVISO"),
              std::string(c.stored[0] == 'T' ? ".T." : ".F.") + c.stored.substr(1));
  }
}

TEST_F(UserGroupsTest, AModifiedGroupGoesToItsUsersOnYesOnly) {
  OpenWindowTables();
  UsersBrowse();
  // Each call reopens the dialog, moves to VEN and opens its form with Enter. The form must show
  // the modify title and a disabled code.
  const auto modify_ventas = [&](std::function<void(gui::Hwnd)> drive) {
    InGroupsDialog([&](gui::Hwnd groups) {
      GoToRow(GroupsBrowse(groups), "VEN");
      // Enter in the browse modifies.
      InGroupForm([&] { driver_.PressKey(gui::VK_RETURN); }, [&](gui::Hwnd form) {
        EXPECT_EQ(driver_.Text(form), "Modificar grupo de usuarios");
        EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(form, 100))) << "the code is kept";
        drive(form);
      });
    });
  };
  // The answer is set before the save that asks the question about the users.
  driver_.AnswerBox("No");
  modify_ventas([&](gui::Hwnd form) {
    TypeInto(form, 110, "Ventas y pedidos");
    driver_.Click(driver_.FindById(form, 120));
    driver_.Click(driver_.FindById(form, 550));
  });
  // The new description is 16 characters, padded with 9 blanks to 25.
  EXPECT_EQ(FieldOf("GrpUser.dbf", "VEN", "DESCRIPC"), std::string("Ventas y pedidos") + std::string(9, ' '));
  EXPECT_EQ(FieldOf("GrpUser.dbf", "VEN", "CADUCAPAS"), ".T.");
  // After "No" the group row is written but user 07 keeps its own expiry and access strings.
  EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "CADUCAPAS"), ".F.") << "answered no";
  EXPECT_EQ(FieldOf("Usuarios.dbf", "07", "Accesos1"), std::string(255, '1'));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], std::string("Se ha cambiado la configuración del Grupo de Usuarios. ¿desea "
                                    "reflejar estos cambios en los usuarios pertenecientes a este "
                                    "grupo?"_w));

  // Saving without changes asks nothing, so the box count stays 1.
  modify_ventas([&](gui::Hwnd form) { driver_.Click(driver_.FindById(form, 550)); });
  EXPECT_EQ(Boxes().size(), 1u) << "nothing changed, nothing asked";

  driver_.AnswerBox("Sí"_w);
  modify_ventas([&](gui::Hwnd form) {
    // The days can be typed because the first save left the group expiring.
    TypeInto(form, 130, "60");
    driver_.Click(driver_.FindById(form, 550));
  });
  // Index 2 is VEN. After "VEN|" is dropped, the find skips the description. Accesos1 and Accesos2
  // are '2', and Accesos3 and Accesos4 are '1'.
  const std::string ventas = RowsOf("GrpUser.dbf")[2].substr(4);  // after "VEN|"
  EXPECT_EQ(ventas.substr(ventas.find('|') + 1),
            std::string(12, '2') + "|" + std::string(12, '2') + "|" + std::string(12, '1') + "|" +
                std::string(12, '1') + "|T|60|7");
  for (const char* user : {"07", "08"}) {
    SCOPED_TRACE(user);
    // User 07 had Accesos1 of '1' before; after "Sí" both members carry the group's access strings
    // and expiry.
    EXPECT_EQ(FieldOf("Usuarios.dbf", user, "Accesos1"), std::string(255, '2'));
    EXPECT_EQ(FieldOf("Usuarios.dbf", user, "Accesos2"), std::string(255, '2'));
    EXPECT_EQ(FieldOf("Usuarios.dbf", user, "Accesos3"), std::string(255, '1'));
    EXPECT_EQ(FieldOf("Usuarios.dbf", user, "CADUCAPAS"), ".T.");
    EXPECT_EQ(FieldOf("Usuarios.dbf", user, "DIASVIGEN"), "60");
    EXPECT_EQ(FieldOf("Usuarios.dbf", user, "PREAVISO"), "7");
  }
  // User 09, with no group, keeps its access strings and DIASVIGEN 0.
  EXPECT_EQ(FieldOf("Usuarios.dbf", "09", "Accesos1"), std::string(255, '1')) << "no group";
  EXPECT_EQ(FieldOf("Usuarios.dbf", "09", "DIASVIGEN"), "0");

  // The administrators' expiry stays as it is.
  InGroupsDialog([&](gui::Hwnd groups) {
    GoToRow(GroupsBrowse(groups), "000");
    InGroupForm([&] { driver_.Click(driver_.FindById(groups, 202)); }, [&](gui::Hwnd form) {
      // For the administrators only the description can be edited; the code, the expiry box, the
      // days and the warning cannot.
      for (int id : {100, 120, 130, 140}) EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(form, id))) << id;
      EXPECT_TRUE(driver_.IsEnabled(driver_.FindById(form, 110)));
    });
  });
}

TEST_F(UserGroupsTest, AModifiedGroupWhoseRowIsLockedElsewhereIsNotWritten) {
  // The tables are shared so that a second area on GrpUser can hold a lock.
  OpenWindowTables(/*exclusive=*/false);
  UsersBrowse();
  // ReadBack skips the alias "OTHER", so the table is still read through the window's own area.
  db::WorkArea& other = Open(Data("GrpUser.dbf"), "OTHER");
  // Record 3 is VEN, locked before the dialog tries to write it.
  ASSERT_TRUE(other.LockRecord(3));  // VEN
  const std::vector<std::string> before = GroupRows();
  InGroupsDialog([&](gui::Hwnd groups) {
    GoToRow(GroupsBrowse(groups), "VEN");
    InGroupForm([&] { driver_.Click(driver_.FindById(groups, 202)); }, [&](gui::Hwnd form) {
      TypeInto(form, 110, "Otra");
      driver_.Click(driver_.FindById(form, 550));
    });
  });
  // The locked save writes nothing, shows one box, and asks nothing about the users.
  EXPECT_EQ(GroupRows(), before);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         std::string("El registro que se intenta procesar está bloqueado"_w)}))
      << "and no question about the users";
  // The lock is released before TearDown closes the tables.
  other.UnlockRecord(3);
}

TEST_F(UserGroupsTest, TheAdministratorsAndAGroupWithUsersAreNotDeleted) {
  OpenWindowTables();
  UsersBrowse();
  // The users table's record and order are set here so the test can check that the delete checks
  // put them back.
  GoToRow(*users_browse_, "08");
  Area(users_alias_).SetOrder(2);
  InGroupsDialog([&](gui::Hwnd groups) {
    KeepPng(groups, "groups.png");
    ui::TWBrowse& browse = GroupsBrowse(groups);
    // The right-click menu's third item, "Eliminar", on the first row; the key E on VEN.
    driver_.WhenWindowOpens([&](gui::Hwnd) {
      for (int i = 0; i < 3; ++i) driver_.PressKey(gui::VK_DOWN);
      driver_.PressKey(gui::VK_RETURN);
    });
    RightClickRow(browse, 1);
    GoToRow(browse, "VEN");
    // The key E on VEN gives the second box, because users 07 and 08 are in VEN.
    driver_.PressKey('E');
    GoToRow(browse, "TMP");
    // The confirmation opened by the button on TMP is accepted with the control 552.
    driver_.WhenWindowOpens([&](gui::Hwnd confirm) {
      driver_.Click(driver_.FindById(confirm, 552));
    });
    driver_.Click(driver_.FindById(groups, 203));
  });
  ASSERT_EQ(driver_.boxes().size(), 2u);
  EXPECT_EQ(driver_.boxes()[0].text, "El grupo Administradores no puede eliminarse");
  EXPECT_EQ(driver_.boxes()[0].title, "Atención"_w);
  EXPECT_EQ(driver_.boxes()[1].text,
            "No es posible eliminar este grupo de usuarios.\r\nExisten usuarios asignados a este "
            "grupo");
  EXPECT_EQ(driver_.boxes()[1].title, "Atención"_w);
  const std::vector<std::string> rows = GroupRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].substr(0, 4), "000|");
  EXPECT_EQ(rows[2].substr(0, 4), "VEN|");
  // TMP is only marked deleted, so the table still has four rows.
  EXPECT_EQ(rows[3].substr(0, 5), "*TMP|") << "deleted";
  // User 08 is record 3. The position and order set earlier must survive the group deletions.
  EXPECT_EQ(Area(users_alias_).RecNo(), 3u) << "the users table keeps its place";
  EXPECT_EQ(Area(users_alias_).CurrentOrder(), 2) << "and its order";
}

// The user dialog's group field, a field of the test's child window.
class SelectModeTest : public UserGroupsTest {
 protected:
  void SetUp() override {
    UserGroupsTest::SetUp();
    OpenWindowTables();
    UsersBrowse();
    // The get's third argument is a block that stores text it receives into group_ and returns
    // group_. Its eighth counts calls in checks_ and always returns true.
    get_ = std::make_shared<ui::TGet>();
    std::vector<Value> args(21);
    args[0] = Value::Int(22);
    args[1] = Value::Int(2);
    args[2] = Value::FromBlock(MakeNativeBlock([this](Args a) {
      if (a.size() > 0 && a[0].IsText()) group_ = std::string(a[0].AsText());
      return Value::Text(group_);
    }));
    args[3] = Value::FromObject(child_);
    args[7] = Value::FromBlock(MakeNativeBlock([this](Args) {
      ++checks_;
      return Value::Logical(true);
    }));
    get_->New(Args(std::span<Value>(args)));
    driver_.Pump();
  }
  Value Get() { return Value::FromObject(get_); }

  std::shared_ptr<ui::TGet> get_;
  // The field starts as three blanks, the value expected when nothing is chosen.
  std::string group_ = "   ";
  int checks_ = 0;
};

TEST_F(SelectModeTest, AKeyOtherThanPlusOnlyGivesTheFocusBack) {
  gui::SetFocus(users_browse_->hWnd);
  // A key other than '+' makes GRPUSER return true without opening the groups dialog. No opened
  // window holds the browse id.
  EXPECT_TRUE(GRPUSER(UsersBrowseValue(), Value::FromObject(child_), true, Value::Int('A'), Get()));
  for (gui::Hwnd opened : driver_.opened()) EXPECT_EQ(gui::GetDlgItem(opened, 300), 0);
  EXPECT_TRUE(driver_.HasFocus(get_->hWnd));
  EXPECT_EQ(group_, "   ");
}

TEST_F(SelectModeTest, TheChosenGroupsCodeGoesIntoTheField) {
  // The groups area is moved to its last record, yet the browse's first cell is still 000.
  Area(groups_alias_).GoBottom();  // the dialog starts at the top all the same
  driver_.WhenWindowOpens([&](gui::Hwnd groups) {
    KeepPng(groups, "groups_select.png");
    // In select mode only the button 201 of these controls is shown.
    for (int id : {202, 203, 204, 205, 206, 80, 81}) {
      EXPECT_FALSE(driver_.IsVisible(driver_.FindById(groups, id))) << id;
    }
    EXPECT_TRUE(driver_.IsVisible(driver_.FindById(groups, 201)));
    EXPECT_EQ(FirstCell(GroupsBrowse(groups)), "000");
    gui::SetFocus(GroupsBrowse(groups).hWnd);
    // One Down from 000 reaches COM, and Enter chooses it and ends the dialog.
    driver_.PressKey(gui::VK_DOWN);
    driver_.PressKey(gui::VK_RETURN);
    EXPECT_TRUE(Ended(groups));
  });
  // A choice makes GRPUSER return false. The code goes into the get through its block, and the
  // check block runs once.
  EXPECT_FALSE(GRPUSER(UsersBrowseValue(), Value::FromObject(child_), true, Value::Int('+'), Get()));
  EXPECT_EQ(group_, "COM");
  EXPECT_EQ(checks_, 1);
  EXPECT_TRUE(driver_.HasFocus(get_->hWnd));

  // The right-click menu offers "Seleccionar" alone.
  driver_.WhenWindowOpens([&](gui::Hwnd groups) {
    // This inner callback serves the right-click menu. Extra downs keep its only item chosen.
    driver_.WhenWindowOpens([&](gui::Hwnd) {
      driver_.PressKey(gui::VK_DOWN);
      driver_.PressKey(gui::VK_DOWN);  // the only item stays chosen
      driver_.PressKey(gui::VK_RETURN);
    });
    GoToRow(GroupsBrowse(groups), "VEN");
    RightClickRow(GroupsBrowse(groups), 4);
    EXPECT_TRUE(Ended(groups));
  });
  // An empty key is the magnifier call; it opens the dialog just as '+' does.
  EXPECT_FALSE(GRPUSER(UsersBrowseValue(), Value::FromObject(child_), true, {}, Get()));
  EXPECT_EQ(group_, "VEN");
  EXPECT_EQ(checks_, 2);

  // The magnifier (no key): a double click on a row chooses it.
  driver_.WhenWindowOpens([&](gui::Hwnd groups) {
    ui::TWBrowse& browse = GroupsBrowse(groups);
    driver_.DoubleClickAt(browse.hWnd, {20, browse.nHRow() * 3 + browse.nHRow() / 2});  // TMP
    EXPECT_TRUE(Ended(groups));
  });
  // Each choice runs the check block once more, so it reaches 3, and no box is shown in any of
  // these choices.
  EXPECT_FALSE(GRPUSER(UsersBrowseValue(), Value::FromObject(child_), true, {}, Get()));
  EXPECT_EQ(group_, "TMP");
  EXPECT_EQ(checks_, 3);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(UserGroupsTest, TheGroupFieldsOfferedToTheHostCheckANewCode) {
  OpenWindowTables();
  UsersBrowse();
  for (GroupMode mode : {GroupMode::kAdd, GroupMode::kModify}) {
    // MNGGRP fills this empty array with the fields it makes; two are expected, the code first.
    const Value gets = Value::NewArray({});
    const Value data = Value::NewArray({Value::Text("COM"), Value::Text("Compras")});
    MNGGRP(Value::FromObject(child_), gets, {}, data, mode);
    driver_.Pump();
    ASSERT_EQ(gets.array()->items.size(), 2u);
    auto* code = dynamic_cast<ui::TGet*>(gets.array()->items[0].object().get());
    ASSERT_NE(code, nullptr);
    // The code can be edited only when adding.
    EXPECT_EQ(driver_.IsEnabled(code->hWnd), mode == GroupMode::kAdd);
    // When adding, the code COM fails its check because it is already in use; when modifying, it
    // passes.
    EXPECT_EQ(code->lValid(), mode != GroupMode::kAdd) << "COM is in use";
  }
}

}  // namespace user_groups_test
}  // namespace xb::framework
