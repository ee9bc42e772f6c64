// The kit's calls on the common dialogs, through the function table as the framework calls
// them: the font chooser's 15-value array, the file mask, and the printer set-up that later
// printers follow.
#include "platform/kit/common_dialog_calls.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/test_driver.h"
#include "platform/kit/printer.h"
#include "platform/os/clock.h"
#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::kit {
namespace {

// Each test gets a temporary folder that serves as drive C, with a WINDOWS folder inside it, so
// any win.ini the test writes is read from there. The manual clock and the test driver replace the
// real ones for as long as the fixture lives.
class CommonDialogCallsTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // Drive C maps to the temporary root, so "C:\\" in the arguments names this folder. The
    // WINDOWS folder is created before it is set as the Windows folder.
    os::SetDriveRoot('C', Path(""));
    MakeFolder("WINDOWS");
    os::SetWindowsFolder(Path("WINDOWS"));
  }
  // Windows go first, while the folders they may use still exist. The chosen printer is then
  // cleared, so a choice made in one test does not reach the next. The folder mappings are emptied
  // before the temporary folder is removed.
  void TearDown() override {
    gui::DestroyAllWindows();
    SetChosenPrinter(std::nullopt);
    os::SetWindowsFolder("");
    os::SetDriveRoot('C', "");
    TempFolderTest::TearDown();
  }
  // The function is looked up by name in the table and called as the framework calls it. `args` is
  // taken by reference, so values the function writes back into its arguments, such as the font
  // colour, can be read afterwards. An unknown name records a failure and gives an empty Value.
  Value Call(std::string_view name, std::vector<Value>& args) {
    const FunctionInfo* f = Functions().Find(name);
    EXPECT_NE(f, nullptr) << name;
    return f == nullptr ? Value() : f->fn(Args(args));
  }
  // This builds 14 values: the height first, the weight fifth, three logicals at positions 6 to 8,
  // and the face last (index 13). The chooser's answer adds a fifteenth value, the confirmed flag.
  static std::vector<Value> FontArray(std::string face, int height, int weight) {
    return {Value::Int(height), Value::Int(0), Value::Int(0), Value::Int(0), Value::Int(weight),
            Value::Logical(false), Value::Logical(false), Value::Logical(false), Value::Int(0),
            Value::Int(0), Value::Int(0), Value::Int(0), Value::Int(0), Value::Text(face)};
  }

  os::ManualClock clock_;
  // This is declared after `clock_`, so the guard installs a clock that already exists and is
  // destroyed before it.
  os::ScopedClock clock_guard_{clock_};
  gui::TestDriver driver_;
};

TEST_F(CommonDialogCallsTest, FontChooserAnswersFifteenValues) {
  struct Case {
    const char* name;
    std::vector<Value> args;
    bool accept;
    std::string face;      // element 14 of the answer
    int height;            // element 1
    bool confirmed;        // element 15
    bool effects_shown;
    int color_after;       // the colour argument afterwards (-1: not passed)
  } cases[] = {
      {"no arguments, cancelled", {}, false, "", 0, false, false, -1},
      {"array, cancelled", {Value::NewArray(FontArray("Courier New", -13, 0)), Value::Int(255)},
       false, "Courier New", -13, false, false, 255},
      {"array and colour, accepted", {Value::NewArray(FontArray("Courier New", -13, 0)), Value::Int(255)},
       true, "Courier New", -13, true, false, 255},
      {"five arguments: effects",
       {Value::NewArray(FontArray("Arial", -16, 700)), Value::Int(0), Value::Int(0), Value::Int(0),
        Value::Logical(true)},
       true, "Arial", -16, true, true, 0x0000FF},
  };
  // For each case, the handler runs when the dialog opens. It records whether the colour list is
  // visible, which happens only with the fifth argument. When the list is visible it selects index
  // 9, then accepts or cancels. Cancelling still answers 15 values and keeps the face and height
  // that were passed in.
  for (Case& c : cases) {
    bool effects = false;
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      effects = driver_.IsVisible(gui::GetDlgItem(dlg, gui::kFontColorList));
      if (effects) {  // "Rojo" is the tenth colour
        gui::SendDlgItemMessage(dlg, gui::kFontColorList, gui::CB_SETCURSEL, 9);
      }
      driver_.PressKey(c.accept ? gui::VK_RETURN : gui::VK_ESCAPE);
    });
    // Even with no arguments the answer is an array of 15 values.
    const Value r = Call("CHOOSEFONTH", c.args);
    ASSERT_TRUE(r.IsArray()) << c.name;
    const auto& items = r.array()->items;
    ASSERT_EQ(items.size(), 15u) << c.name;
    EXPECT_EQ(items[13].AsText(), c.face) << c.name;
    EXPECT_EQ(items[0].AsNumber(), c.height) << c.name;
    EXPECT_EQ(items[14].AsLogical(), c.confirmed) << c.name;
    EXPECT_EQ(effects, c.effects_shown) << c.name;
    // A value of -1 marks the case with no colour argument. In the accepted effects case the
    // colour argument changes from 0 to 0x0000FF, the selected entry.
    if (c.color_after >= 0) {
      EXPECT_EQ(c.args[1].AsNumber(), c.color_after) << c.name;
    }
  }
}

TEST_F(CommonDialogCallsTest, FileMaskListsItsPatternsAndCancelGivesEmpty) {
  // Only the .dbf file passes the mask. The folder WINDOWS is listed in brackets ahead of it. The
  // list is read before the name is typed and RETURN is pressed.
  WriteFile("datos.dbf", "x");
  WriteFile("notas.txt", "x");
  std::vector<std::string> listed;
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::Hwnd list = gui::GetDlgItem(dlg, gui::kFileList);
    const int n = static_cast<int>(gui::SendMessage(list, gui::LB_GETCOUNT));
    for (int i = 0; i < n; ++i) {
      char text[256] = {};
      gui::SendMessage(list, gui::LB_GETTEXT, static_cast<gui::WParam>(i), reinterpret_cast<gui::LParam>(text));
      listed.emplace_back(text);
    }
    gui::SetDlgItemText(dlg, gui::kFileName, "datos.dbf");
    driver_.PressKey(gui::VK_RETURN);
  });
  std::vector<Value> args = {Value::Text("DBF (*.dbf)|*.dbf"), Value::Text("Tablas"), Value::Int(1),
                             Value::Text("C:\\")};
  // The answer joins the starting folder and the typed name.
  EXPECT_EQ(Call("CGETFILE", args).AsText(), "C:\\datos.dbf");
  EXPECT_EQ(listed, (std::vector<std::string>{"[WINDOWS]", "datos.dbf"}));
  // With a single argument and Escape, the answer is empty text.
  driver_.WhenWindowOpens([&](gui::Hwnd) { driver_.PressKey(gui::VK_ESCAPE); });
  std::vector<Value> one = {Value::Text("topics.dbf")};
  EXPECT_EQ(Call("CGETFILE", one).AsText(), "");

  // Saving over a file that exists asks first: "No" leaves the dialog open, "Yes" takes it.
  for (int answer : {gui::IDNO, gui::IDYES}) {
    SCOPED_TRACE(answer == gui::IDNO ? "not replaced" : "replaced");
    // `AnswerBox` sets the reply the driver gives the confirmation box. The count taken before the
    // call shows that exactly one box appeared and that its text mentions the existing file.
    driver_.AnswerBox(answer);
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      gui::SetDlgItemText(dlg, gui::kFileName, "datos.dbf");
      driver_.PressKey(gui::VK_RETURN);
      // After "No" the dialog stays open, so Escape closes it and the call answers empty text.
      if (answer == gui::IDNO) driver_.PressKey(gui::VK_ESCAPE);
    });
    const std::size_t boxes = driver_.boxes().size();
    std::vector<Value> save = {Value::Text("DBF (*.dbf)|*.dbf"), Value::Text("Guardar"),
                               Value::Int(1), Value::Text("C:\\"), Value::Logical(true)};
    EXPECT_EQ(Call("CGETFILE", save).AsText(), answer == gui::IDNO ? "" : "C:\\datos.dbf");
    ASSERT_EQ(driver_.boxes().size(), boxes + 1);
    EXPECT_NE(driver_.boxes().back().text.find("ya existe"), std::string::npos);
  }
}

// The win.ini names Laser as the default device and a second device, Otra, whose port is the
// folder "otra". That folder is made first so the printout has a place to go.
TEST_F(CommonDialogCallsTest, PrinterSetUpChoosesThePrinterLaterPrintersUse) {
  MakeFolder("otra");
  WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Laser,pdf,C:\\\r\n[devices]\r\nOtra=pdf,C:\\otra\r\n");
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    // Index 1 of the printer list is Otra. Landscape is clicked before OK.
    gui::SendDlgItemMessage(dlg, gui::kPrintPrinterList, gui::CB_SETCURSEL, 1);
    driver_.Click(gui::GetDlgItem(dlg, gui::kPrintLandscape));
    driver_.Click(gui::GetDlgItem(dlg, gui::IDOK));
  });
  std::vector<Value> none;
  // The printer set-up returns true and makes Otra the default printer. A TPrinter made afterwards
  // takes Otra as its model and orientation 2 (landscape). Ending it writes the document name with
  // .pdf into Otra's folder.
  EXPECT_TRUE(Call("PRINTERSETUP", none).AsLogical());
  ASSERT_TRUE(DefaultPrinter().has_value());
  EXPECT_EQ(DefaultPrinter()->name, "Otra");
  auto printer = TPrinter::New("Listado");
  EXPECT_EQ(printer->cModel(), "Otra");
  EXPECT_EQ(printer->nOrientation(), 2);
  printer->Say(100, 100, "Hola");
  ASSERT_TRUE(printer->End());
  EXPECT_TRUE(std::filesystem::exists(Path("otra/Listado.pdf")));
}

// Unlike the printer set-up, asking the user changes only this printer. When accepted it gets
// Otra, landscape and 2 copies. When cancelled it has no device, an empty model and 1 copy.
TEST_F(CommonDialogCallsTest, APrinterForTheUserAsksWhichPrinter) {
  MakeFolder("otra");
  WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Laser,pdf,C:\\\r\n[devices]\r\nOtra=pdf,C:\\otra\r\n");
  struct Case {
    const char* name;
    bool accept;
    int hdc_zero;  // 1: no device
    const char* model;
    int orientation;
    int copies;
  } cases[] = {
      {"accepted", true, 0, "Otra", 2, 2},
      {"cancelled", false, 1, "", 1, 1},
  };
  for (const Case& c : cases) {
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      gui::SendDlgItemMessage(dlg, gui::kPrintPrinterList, gui::CB_SETCURSEL, 1);
      driver_.Click(gui::GetDlgItem(dlg, gui::kPrintLandscape));
      gui::SetDlgItemText(dlg, gui::kPrintCopies, "2");
      driver_.PressKey(c.accept ? gui::VK_RETURN : gui::VK_ESCAPE);
    });
    auto printer = TPrinter::New("Listado", /*user=*/true);
    EXPECT_EQ(printer->hDC() == 0, c.hdc_zero == 1) << c.name;
    EXPECT_EQ(printer->cModel(), c.model) << c.name;
    EXPECT_EQ(printer->nCopies(), c.copies) << c.name;
    // Orientation is checked only when there is a device.
    if (printer->hDC() != 0) {
      EXPECT_EQ(printer->nOrientation(), c.orientation) << c.name;
    }
    EXPECT_FALSE(DefaultPrinter()->name != "Laser") << c.name << ": the default stays";
  }
}

}  // namespace
}  // namespace xb::kit
