// The common dialogs driven as a user drives them: choices made with the mouse and the keyboard
// come back in the request, Esc leaves it as it was, and the file dialogs' checks ask before a
// file is overwritten or a missing one is taken.
#include "platform/gui/common_dialogs.h"

#include <filesystem>

#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"
#include "tests/platform/gui/window_fixture.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::gui::testing {
namespace {

// A temporary folder for the file dialogs (the fixture's helpers, made usable from a member).
struct Folder : os::testing::TempFolderTest {
  using TempFolderTest::MakeFolder;
  using TempFolderTest::Path;
  using TempFolderTest::SetUp;
  using TempFolderTest::TearDown;
  using TempFolderTest::WriteFile;
  // Left empty because gtest makes TestBody pure; Folder is used only for its helpers, and its
  // SetUp and TearDown are called by hand from the fixture.
  void TestBody() override {}
};

// A filter of description and pattern pairs with their NULs, as Windows takes it.
template <std::size_t N>
std::string Filter(const char (&pairs)[N]) {
  // N counts the literal's closing NUL, so N - 1 drops only that one and keeps every embedded NUL,
  // including the one ending the last pair: "A\0*.a\0" has N = 7 and keeps 6 bytes.
  return std::string(pairs, N - 1);
}

class CommonDialogsTest : public GuiTest {
 protected:
  void SetUp() override {
    // Runs first, because Path and every write below need the folder to exist.
    folder_.SetUp();
    os::SetDriveRoot('C', folder_.Path(""));
    folder_.MakeFolder("Datos");
    folder_.WriteFile("a.txt", "a");
    folder_.WriteFile("b.dbf", "b");
    folder_.WriteFile("Datos/c.txt", "c");
    folder_.MakeFolder("WINDOWS");
    os::SetWindowsFolder(folder_.Path("WINDOWS"));
  }
  // Undoes SetUp in reverse order: the GUI fixture first, then the two mappings, and the folder
  // last.
  void TearDown() override {
    GuiTest::TearDown();
    os::SetWindowsFolder("");
    os::SetDriveRoot('C', "");
    folder_.TearDown();
  }

  // Every item of a list box of the dialog.
  static std::vector<std::string> Items(Hwnd dlg, int id) {
    std::vector<std::string> items;
    // Asks for the count first, then reads each item in turn into a zeroed 512-byte buffer.
    const int n = static_cast<int>(SendDlgItemMessage(dlg, id, LB_GETCOUNT));
    for (int i = 0; i < n; ++i) {
      char text[512] = {};
      SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(text));
      items.emplace_back(text);
    }
    return items;
  }
  // Double-clicks the item of a list box that shows `text`.
  void DoubleClickItem(Hwnd dlg, int id, std::string_view text) {
    const Hwnd list = GetDlgItem(dlg, id);
    // A start index of -1 searches from the top; the temporary string lives until the end of this
    // full expression, so its pointer stays valid during the call.
    const LResult index = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WParam>(-1),
                                      reinterpret_cast<LParam>(std::string(text).c_str()));
    // A negative index means no item shows the text, and the test stops before any click.
    ASSERT_GE(index, 0) << text;
    Rect r;
    SendMessage(list, LB_GETITEMRECT, static_cast<WParam>(index), reinterpret_cast<LParam>(&r));
    // Aims 4 pixels in from the item's left edge at its vertical middle, which lands on the item
    // whatever its width.
    driver_.DoubleClickAt(list, {r.left + 4, (r.top + r.bottom) / 2});
  }
  // Replaces the text of an edit field by typing.
  void Retype(Hwnd dlg, int id, std::string_view text) {
    const Hwnd edit = GetDlgItem(dlg, id);
    // The click gives the field focus so the typed keys go to it.
    driver_.Click(edit);
    // Selecting 0 to -1 selects everything, so the typed text replaces the old text instead of
    // being inserted into it.
    SendMessage(edit, EM_SETSEL, 0, -1);
    driver_.Type(edit, text);
  }

  Folder folder_;
};

// Each case opens a dialog with one field preset. A run returns true if the dialog returned true
// or changed that field, so EXPECT_FALSE checks both that Esc cancels and that the request is left
// as it was.
TEST_F(CommonDialogsTest, EscapeCancelsEveryDialogAndLeavesTheRequest) {
  // A default printer is written so that the print dialog opens at all; with no profile it returns
  // false without showing a window.
  folder_.WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Laser,pdf,C:\\spool\r\n");
  struct Case {
    const char* name;
    std::function<bool()> run;
  } cases[] = {
      {"font", [] { ChooseFontRequest r; r.log_font.face = "Keep"; return ChooseFont(&r) || r.log_font.face != "Keep"; }},
      {"colour", [] { ChooseColorRequest r; r.color = 0x123456; return ChooseColor(&r) || r.color != 0x123456; }},
      {"open", [] { OpenFileRequest r; r.file = "x"; return GetOpenFileName(&r) || r.file != "x"; }},
      {"save", [] { OpenFileRequest r; r.file = "x"; return GetSaveFileName(&r) || r.file != "x"; }},
      {"folder", [] { return BrowseForFolder({}).has_value(); }},
      {"printer", [] { PrintDialogRequest r; r.copies = 7; return PrintDlg(&r) || r.copies != 7; }},
  };
  for (const Case& c : cases) {
    bool opened = false;
    // The callback runs when the dialog's window appears. `opened` shows that the false result
    // came from Esc and not from a dialog that never opened.
    driver_.WhenWindowOpens([&](Hwnd) {
      opened = true;
      driver_.PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(c.run()) << c.name;
    EXPECT_TRUE(opened) << c.name;
  }
}

// The face, given in lower case, and height -16 must select the listed face, the Bold style and
// size 12. Typing T moves the face list to Tahoma, and the result keeps size, weight and colour
// while adding underline.
TEST_F(CommonDialogsTest, FontDialogStartsOnTheFontAndReturnsTheChoice) {
  ChooseFontRequest request;
  // Start from log_font, show the effects controls, and send the dialog's messages to hook.
  request.flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_ENABLEHOOK;
  request.log_font.face = "courier new";
  request.log_font.height = -16;  // 12 points
  request.log_font.weight = kFwBold;
  request.color = Rgb(255, 0, 0);
  std::vector<uint32_t> hooked;
  LParam init_param = 0;
  // Records each message's id; returning 0 leaves the dialog's own handling in place.
  request.hook = [&](Hwnd, uint32_t m, WParam, LParam l) -> uintptr_t {
    hooked.push_back(m);
    // Kept so the test can check that WM_INITDIALOG carries the request's address.
    if (m == WM_INITDIALOG) init_param = l;
    return 0;
  };
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    EXPECT_EQ(GetWindowText(dlg), "Fuente");
    auto selected = [&](int id) {
      char text[64] = {};
      const LResult i = SendDlgItemMessage(dlg, id, LB_GETCURSEL);
      SendDlgItemMessage(dlg, id, LB_GETTEXT, static_cast<WParam>(i), reinterpret_cast<LParam>(text));
      return std::string(text);
    };
    EXPECT_EQ(selected(kFontFaceList), "Courier New");
    EXPECT_EQ(selected(kFontStyleList), "Negrita");
    EXPECT_EQ(selected(kFontSizeList), "12");
    EXPECT_TRUE(driver_.IsVisible(GetDlgItem(dlg, kFontUnderline))) << "effects shown";
    // The sample shows red text on the face colour.
    const Hwnd sample = GetDlgItem(dlg, kFontSample);
    Rect box = GetClientRect(sample);
    int red = 0;
    // Counts strongly red pixels; more than 20 shows the sample is drawn in request.color.
    for (int y = 0; y < box.bottom; ++y)
      for (int x = 0; x < box.right; ++x) {
        const ColorRef c = driver_.Pixel(sample, x, y);
        red += RedOf(c) > 200 && GreenOf(c) < 80 && BlueOf(c) < 80;
      }
    EXPECT_GT(red, 20) << "red ink in the sample";
    // Typing a letter in the face list jumps to the first face that starts with it.
    driver_.Type(GetDlgItem(dlg, kFontFaceList), "T");
    driver_.Click(GetDlgItem(dlg, kFontUnderline));
    driver_.PressKey(VK_RETURN);
  });
  ASSERT_TRUE(ChooseFont(&request));
  EXPECT_EQ(request.log_font.face, "Tahoma");
  EXPECT_EQ(request.log_font.height, -16);
  EXPECT_EQ(request.log_font.weight, kFwBold);
  EXPECT_TRUE(request.log_font.underline);
  EXPECT_FALSE(request.log_font.strike_out);
  // point_size is in tenths of a point, so 12 points gives 120.
  EXPECT_EQ(request.point_size, 120);
  EXPECT_EQ(request.color, Rgb(255, 0, 0));
  ASSERT_FALSE(hooked.empty());
  // WM_INITDIALOG reaches the hook exactly once.
  EXPECT_EQ(std::count(hooked.begin(), hooked.end(), WM_INITDIALOG), 1);
  EXPECT_EQ(init_param, reinterpret_cast<LParam>(&request)) << "the hook gets the request's address";
}

// With no flags, underline and the colour list stay hidden, and the face list holds
// FontFaceNames() in the same order. Accepting at once gives Arial at 10 points, that is 100
// tenths.
TEST_F(CommonDialogsTest, FontDialogWithoutEffectsHidesThemAndListsOurFaces) {
  ChooseFontRequest request;
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    EXPECT_FALSE(driver_.IsVisible(GetDlgItem(dlg, kFontUnderline)));
    EXPECT_FALSE(driver_.IsVisible(GetDlgItem(dlg, kFontColorList)));
    EXPECT_EQ(Items(dlg, kFontFaceList), FontFaceNames());
    driver_.PressKey(VK_RETURN);
  });
  ASSERT_TRUE(ChooseFont(&request));
  EXPECT_EQ(request.log_font.face, "Arial") << "the default font";
  EXPECT_EQ(request.point_size, 100);
}

// Clicking a basic swatch loads its channels and paints the sample. Retyping green repaints it at
// once, and Add Custom stores the colour in the first custom slot, which comes back in
// request.custom[0].
TEST_F(CommonDialogsTest, ColorDialogTakesASwatchTypedChannelsAndCustomColours) {
  ChooseColorRequest request;
  request.color = Rgb(0, 0, 255);
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    EXPECT_EQ(GetDlgItemInt(dlg, kColorBlue), 255) << "starts on the colour given";
    driver_.Click(GetDlgItem(dlg, kColorBasicFirst + 8));  // red, second row
    EXPECT_EQ(GetDlgItemInt(dlg, kColorRed), 255);
    EXPECT_EQ(GetDlgItemInt(dlg, kColorGreen), 0);
    const Hwnd sample = GetDlgItem(dlg, kColorSample);
    const Rect r = GetClientRect(sample);
    // The sample's centre pixel shows the current colour.
    EXPECT_EQ(driver_.Pixel(sample, r.right / 2, r.bottom / 2), Rgb(255, 0, 0));
    Retype(dlg, kColorGreen, "128");
    EXPECT_EQ(driver_.Pixel(sample, r.right / 2, r.bottom / 2), Rgb(255, 128, 0));
    driver_.Click(GetDlgItem(dlg, kColorAddCustom));
    const Hwnd custom = GetDlgItem(dlg, kColorCustomFirst);
    const Rect c = GetClientRect(custom);
    EXPECT_EQ(driver_.Pixel(custom, c.right / 2, c.bottom / 2), Rgb(255, 128, 0));
    driver_.Click(GetDlgItem(dlg, IDOK));
  });
  ASSERT_TRUE(ChooseColor(&request));
  EXPECT_EQ(request.color, Rgb(255, 128, 0));
  EXPECT_EQ(request.custom[0], Rgb(255, 128, 0));
}

// The dialog frames the swatch whose colour matches the one it opens on, whether that swatch is
// basic or custom; a colour found in no swatch frames none.
TEST_F(CommonDialogsTest, ColorDialogMarksTheSwatchOfTheColourItOpensOn) {
  struct Case {
    const char* name;
    ColorRef color;
    int marked;  // the swatch framed in black; 0: none
  };
  const Case cases[] = {
      {"a basic colour", Rgb(0, 128, 128), kColorBasicFirst + 19},
      {"a custom colour", Rgb(1, 2, 3), kColorCustomFirst + 3},
      {"a colour of no swatch", Rgb(7, 7, 7), 0},
  };
  for (const Case& c : cases) {
    ChooseColorRequest request;
    request.color = c.color;
    request.custom[3] = Rgb(1, 2, 3);
    std::vector<int> framed;
    driver_.WhenWindowOpens([&](Hwnd dlg) {
      // Scans every id from the first basic swatch through the 16th custom one; an id with no
      // control gives handle 0 and is skipped.
      for (int id = kColorBasicFirst; id < kColorCustomFirst + 16; ++id) {
        const Hwnd swatch = GetDlgItem(dlg, id);
        // A swatch counts as framed when both (0,0) and (1,1) are black, so its border is at least
        // two pixels thick.
        if (swatch != 0 && driver_.Pixel(swatch, 0, 0) == kBlack &&
            driver_.Pixel(swatch, 1, 1) == kBlack) {
          framed.push_back(id);
        }
      }
      driver_.Click(GetDlgItem(dlg, IDCANCEL));
    });
    EXPECT_FALSE(ChooseColor(&request));
    // Cancelling makes ChooseColor return false; what was framed is checked either way.
    EXPECT_EQ(framed, c.marked == 0 ? std::vector<int>{} : std::vector<int>{c.marked}) << c.name;
  }
}

// Folders are listed in brackets, then the files of the current type. Choosing the second type
// filters the list again, a double click enters a folder, and a typed mask filters again. A
// missing name raises a box and keeps the dialog open, and def_ext turns c into c.txt.
TEST_F(CommonDialogsTest, OpenDialogListsByTypeGoesIntoFoldersAndAddsTheExtension) {
  OpenFileRequest request;
  request.filter = Filter("Texto (*.txt)\0*.txt\0Tablas (*.dbf)\0*.dbf\0");
  request.initial_dir = "C:\\";
  request.def_ext = "txt";
  request.flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    EXPECT_EQ(GetWindowText(dlg), "Abrir");
    EXPECT_EQ(Items(dlg, kFileList), (std::vector<std::string>{"[Datos]", "[WINDOWS]", "a.txt"}))
        << "no way up from a drive's root";
    const Hwnd types = GetDlgItem(dlg, kFileTypes);
    driver_.Click(types);
    driver_.PressKey(VK_DOWN);
    driver_.PressKey(VK_RETURN);
    EXPECT_EQ(Items(dlg, kFileList), (std::vector<std::string>{"[Datos]", "[WINDOWS]", "b.dbf"}));
    DoubleClickItem(dlg, kFileList, "[Datos]");
    EXPECT_EQ(GetDlgItemText(dlg, kFileFolderText), "C:\\Datos");
    // Datos holds only c.txt, so the *.dbf filter leaves just the way up.
    EXPECT_EQ(Items(dlg, kFileList), (std::vector<std::string>{"[..]"})) << "only tables listed";
    Retype(dlg, kFileName, "*.txt");
    driver_.PressKey(VK_RETURN);
    // A name holding a wildcard is taken as a mask and filters the list; it does not accept.
    EXPECT_EQ(Items(dlg, kFileList), (std::vector<std::string>{"[..]", "c.txt"})) << "typed mask";
    Retype(dlg, kFileName, "nada");
    driver_.PressKey(VK_RETURN);  // nada.txt does not exist: the dialog stays
    ASSERT_EQ(driver_.boxes().size(), 1u);
    // The box text starts with the typed name completed by def_ext, followed by a newline.
    EXPECT_EQ(driver_.boxes()[0].text.substr(0, 9), "nada.txt\n");
    Retype(dlg, kFileName, "c");
    // c plus def_ext names C:\Datos\c.txt, which exists, so the dialog closes.
    driver_.PressKey(VK_RETURN);
  });
  // Answers are queued before the dialog runs and used in order, one per message box; here the
  // only box is the one raised for nada.txt.
  driver_.AnswerBox(IDOK);
  ASSERT_TRUE(GetOpenFileName(&request));
  EXPECT_EQ(request.file, "C:\\Datos\\c.txt");
  EXPECT_EQ(request.file_title, "c.txt");
  // filter_index counts from 1, so the second pair, the tables, gives 2.
  EXPECT_EQ(request.filter_index, 2);
}

// Three boxes come in turn: a missing folder, answered OK, keeps the dialog open; an existing
// file, answered No, keeps it open; the same file again, answered Yes, closes it. The expected
// texts are converted to CP-1252 because the boxes hold text in that code page.
TEST_F(CommonDialogsTest, SaveDialogAsksBeforeOverwritingAndChecksTheFolder) {
  OpenFileRequest request;
  request.filter = Filter("Texto (*.txt)\0*.txt\0");
  request.initial_dir = "C:\\";
  // title replaces the dialog's default caption.
  request.title = "Salvar formato";
  request.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    EXPECT_EQ(GetWindowText(dlg), "Salvar formato");
    EXPECT_EQ(driver_.Text(GetDlgItem(dlg, IDOK)), "&Guardar");
    // NoHay does not exist under C:\, so OFN_PATHMUSTEXIST raises a box that names the folder part
    // with a trailing backslash.
    Retype(dlg, kFileName, "NoHay\\x.txt");
    driver_.PressKey(VK_RETURN);
    Retype(dlg, kFileName, "a.txt");
    driver_.PressKey(VK_RETURN);  // answered No: the dialog stays
    driver_.PressKey(VK_RETURN);  // answered Yes
  });
  driver_.AnswerBox(IDOK);
  driver_.AnswerBox(IDNO);
  driver_.AnswerBox(IDYES);
  ASSERT_TRUE(GetSaveFileName(&request));
  // A relative name is joined to the folder shown, here C:\.
  EXPECT_EQ(request.file, "C:\\a.txt");
  ASSERT_EQ(driver_.boxes().size(), 3u);
  EXPECT_EQ(driver_.boxes()[0].text,
            Cp1252FromUtf8("C:\\NoHay\\\nLa ruta de acceso no existe.\nCompruebe que la ruta de "
                           "acceso es correcta."));
  EXPECT_EQ(driver_.boxes()[1].text, Cp1252FromUtf8("C:\\a.txt ya existe.\n¿Desea reemplazarlo?"));
}

// Accepting with a sub-folder selected returns that sub-folder. Entering it and then accepting
// with nothing selected returns the folder shown. Both cases must give C:\Datos.
TEST_F(CommonDialogsTest, FolderPickerGoesDownAndReturnsTheFolder) {
  struct Case {
    const char* name;
    bool enter_first;  // double-click into "Datos" before accepting
    std::string expected;
  } cases[] = {
      {"selected sub-folder", false, "C:\\Datos"},
      {"folder shown", true, "C:\\Datos"},
  };
  for (const Case& c : cases) {
    driver_.WhenWindowOpens([&](Hwnd dlg) {
      EXPECT_EQ(GetDlgItemText(dlg, kFolderTitle), "Seleccione directorio");
      if (c.enter_first) {
        DoubleClickItem(dlg, kFolderList, "[Datos]");
        EXPECT_EQ(Items(dlg, kFolderList), std::vector<std::string>{"[..]"});
      } else {
        // Selects index 0, which the expected result shows is [Datos], the first entry at C:\.
        SendDlgItemMessage(dlg, kFolderList, LB_SETCURSEL, 0);
      }
      driver_.Click(GetDlgItem(dlg, IDOK));
    });
    BrowseFolderRequest request;
    request.title = "Seleccione directorio";
    request.initial_dir = "C:\\";
    // value_or turns a cancel into a text that cannot equal the expected path.
    EXPECT_EQ(BrowseForFolder(request).value_or("(cancelled)"), c.expected) << c.name;
  }
}

// Each printer's destination is labelled by its kind: a port name under Puerto:, a folder under
// Carpeta:. A host path that lies inside the folder mapped to C: is shown through drive C.
TEST_F(CommonDialogsTest, PrinterSetUpShowsAFolderAsAWindowsFolderAndADeviceAsItsPort) {
  // Lies under the folder mapped to C:, so the dialog must show it as C:\listados.
  const std::string linux_folder = folder_.Path("listados");
  folder_.WriteFile("WINDOWS/win.ini",
                    "[windows]\r\ndevice=Matricial,epson,LPT1:\r\n[devices]\r\n"
                    "Matricial=epson,LPT1:\r\nPDF=pdf,C:\\spool\r\nLinux=pdf," +
                        linux_folder + "\r\n");
  struct Case {
    const char* printer;
    const char* label;
    const char* port;
  };
  const Case cases[] = {
      {"Matricial", "Puerto:", "LPT1:"},
      {"PDF", "Carpeta:", "C:\\spool"},
      {"Linux", "Carpeta:", "C:\\listados"},
  };
  std::vector<std::string> shown;
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    // The first pass reads the printer the dialog opens on; each later pass moves one entry down
    // the list, which follows the order of [devices].
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        driver_.Click(GetDlgItem(dlg, kPrintPrinterList));
        driver_.PressKey(VK_DOWN);
        driver_.PressKey(VK_RETURN);
      }
      shown.push_back(GetDlgItemText(dlg, kPrintPrinterList) + " " +
                      GetDlgItemText(dlg, kPrintPortLabel) + " " + GetDlgItemText(dlg, kPrintPort));
    }
    // Cancelling makes PrintDlg return false, so only what was shown is checked.
    driver_.Click(GetDlgItem(dlg, IDCANCEL));
  });
  PrintDialogRequest request;
  EXPECT_FALSE(PrintDlg(&request));
  ASSERT_EQ(shown.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shown[i], std::string(cases[i].printer) + " " + cases[i].label + " " + cases[i].port);
  }
}

// With no profile the dialog does not open. With one, the printer list comes from [devices],
// choosing another printer updates the port shown, and Landscape comes back as orientation 2.
TEST_F(CommonDialogsTest, PrinterSetUpListsTheProfilesPrinters) {
  PrintDialogRequest request;
  EXPECT_FALSE(PrintDlg(&request)) << "no printer installed: nothing shown";
  EXPECT_TRUE(driver_.opened().empty());
  folder_.WriteFile("WINDOWS/win.ini",
                    "[windows]\r\ndevice=Laser,pdf,C:\\spool\r\n[devices]\r\nLaser=pdf,C:\\spool\r\n"
                    "Otra=pdf,C:\\otra\r\n");
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    // Control 1094 shows the port of the selected printer, at first the default's.
    EXPECT_EQ(GetDlgItemText(dlg, 1094), "C:\\spool");
    driver_.Click(GetDlgItem(dlg, kPrintPrinterList));
    driver_.PressKey(VK_DOWN);
    driver_.PressKey(VK_RETURN);
    EXPECT_EQ(GetDlgItemText(dlg, 1094), "C:\\otra");
    driver_.Click(GetDlgItem(dlg, kPrintLandscape));
    Retype(dlg, kPrintCopies, "3");
    driver_.Click(GetDlgItem(dlg, IDOK));
  });
  ASSERT_TRUE(PrintDlg(&request));
  EXPECT_EQ(request.printer.name, "Otra");
  EXPECT_EQ(request.printer.port, "C:\\otra");
  EXPECT_EQ(request.orientation, 2);
  EXPECT_EQ(request.copies, 3);
}

}  // namespace
}  // namespace xb::gui::testing
