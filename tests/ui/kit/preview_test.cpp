// The report preview: a preview printer shows its pages at End; the page keys and buttons move
// through them, the zoom switches between the whole page and its real size, and Print sends the
// pages to the machine's printer as a new document.
#include "ui/kit/preview.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/dialog.h"
#include "platform/gui/test_driver.h"
#include "platform/kit/font.h"
#include "platform/os/clock.h"
#include "platform/os/ini_file.h"
#include "platform/xbase/text.h"
#include "tests/platform/kit/pdf_tools.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::ui {
namespace {

using gui::Hwnd;

class PreviewTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    // The device line names a PDF printer whose output folder is Impresos; Print writes its file
    // there.
    MakeFolder("WINDOWS");
    MakeFolder("Impresos");
    os::SetWindowsFolder(Path("WINDOWS"));
    WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Ledgora PDF,pdf," + Path("Impresos") + "\r\n");
  }
  void TearDown() override {
    gui::DestroyAllWindows();
    // Clears the Windows folder so later tests don't read win.ini from this temporary folder.
    os::SetWindowsFolder("");
    TempFolderTest::TearDown();
  }
  // A preview printer with `pages` pages, each with "Página n" at its top left.
  std::shared_ptr<kit::TPrinter> ThreePages() {
    // The document is named Listado, which Print later writes as Listado.pdf.
    auto printer = kit::TPrinter::New("Listado", false, true);
    for (int p = 1; p <= 3; ++p) {
      printer->StartPage();
      // Printer text is in code page 1252; PageLabel converts it back to UTF-8 for comparison.
      printer->Say(300, 300, Cp1252FromUtf8("Página ") + std::to_string(p));
      printer->Box(600, 300, 1200, 3000);
      printer->EndPage();
    }
    return printer;
  }
  std::string PageLabel(Hwnd dlg) { return Utf8FromCp1252(gui::GetDlgItemText(dlg, kPreviewPage)); }
  // The width of the white page along the middle row of the window.
  int PageWidth(Hwnd dlg) {
    // Counts the white pixels on the middle row; the desk is grey, so the count is the paper's
    // width there.
    const gui::Rect client = gui::GetClientRect(dlg);
    int white = 0;
    for (int x = 0; x < client.right; ++x)
      white += driver_.Pixel(dlg, x, client.bottom / 2) == gui::kWhite;
    return white;
  }

  os::ManualClock clock_;
  os::ScopedClock clock_guard_{clock_};
  gui::TestDriver driver_;
};

TEST_F(PreviewTest, EndShowsThePagesAndTheKeysMoveThroughThem) {
  auto printer = ThreePages();
  bool shown = false;
  // Runs while End shows the preview; End returns once Escape has closed it.
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    shown = true;
    struct Step {
      const char* name;
      int key;          // 0: a button
      int button;
      const char* label;
    } steps[] = {
        {"opens on the first page", 0, 0, "Página 1 de 3"},
        {"PgDn", gui::VK_NEXT, 0, "Página 2 de 3"},
        {"End", gui::VK_END, 0, "Página 3 de 3"},
        {"PgDn at the last page stays", gui::VK_NEXT, 0, "Página 3 de 3"},
        {"PgUp", gui::VK_PRIOR, 0, "Página 2 de 3"},
        {"Home", gui::VK_HOME, 0, "Página 1 de 3"},
        {"last button", 0, kPreviewLast, "Página 3 de 3"},
        {"previous button", 0, kPreviewPrevious, "Página 2 de 3"},
        {"keys after a button", gui::VK_HOME, 0, "Página 1 de 3"},
    };
    for (const Step& s : steps) {
      // A step with key 0 clicks its button instead.
      if (s.key != 0) driver_.PressKey(s.key);
      if (s.button != 0) driver_.Click(gui::GetDlgItem(dlg, s.button));
      EXPECT_EQ(PageLabel(dlg), s.label) << s.name;
    }
    // On the first page, Previous is disabled.
    EXPECT_FALSE(driver_.IsEnabled(gui::GetDlgItem(dlg, kPreviewPrevious))) << "first page";
    // The page is drawn on a grey desk: paper at the page's middle, grey at the margin.
    const gui::Rect client = gui::GetClientRect(dlg);
    EXPECT_EQ(driver_.Pixel(dlg, client.right / 2, client.bottom / 2), gui::kWhite);
    EXPECT_EQ(driver_.Pixel(dlg, 2, client.bottom - 2), gui::Rgb(128, 128, 128));
    const int fit = PageWidth(dlg);
    // Zoom switches between the fitted page and its real size; the second click brings back the
    // fitted width.
    driver_.Click(gui::GetDlgItem(dlg, kPreviewZoom));
    const int real = PageWidth(dlg);
    EXPECT_LT(fit, client.Width()) << "the whole page fits";
    EXPECT_GT(real, fit) << "100 % is larger than the fitted page";
    driver_.Click(gui::GetDlgItem(dlg, kPreviewZoom));
    EXPECT_EQ(PageWidth(dlg), fit);
    driver_.SavePng(dlg, Path("preview.png"));
    // XB_KEEP_PNG, when set, names an extra path for the picture.
    if (const char* keep = std::getenv("XB_KEEP_PNG")) driver_.SavePng(dlg, keep);
    driver_.PressKey(gui::VK_ESCAPE);
  });
  // End returns true after showing the preview; nothing is written to the output folder unless
  // Print is pressed.
  EXPECT_TRUE(printer->End());
  EXPECT_TRUE(shown);
  EXPECT_TRUE(std::filesystem::is_empty(Path("Impresos"))) << "a preview prints nothing by itself";
}

TEST_F(PreviewTest, AtItsRealSizeThePageScrollsByItsBarsAndPansWithTheMouse) {
  auto printer = ThreePages();
  struct Probe {
    const char* name;
    gui::ColorRef bottom;  // the middle of the window's last row
    gui::ColorRef above;   // 12 rows higher: paper when the page's end stands at the margin
    int bar_pos;           // the vertical bar's position
  };
  std::vector<Probe> probes;
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    const gui::Rect client = gui::GetClientRect(dlg);
    // The client rectangle is read again each time, because the scroll bars take room once the
    // page is shown at its real size.
    auto probe = [&](const char* name) {
      // The room shrinks when the bars come.
      const gui::Rect room = gui::GetClientRect(dlg);
      gui::ScrollInfo info;
      info.fMask = gui::SIF_ALL;
      gui::GetScrollInfo(dlg, gui::SB_VERT, &info);
      probes.push_back({name, driver_.Pixel(dlg, room.right / 2, room.bottom - 1),
                        driver_.Pixel(dlg, room.right / 2, room.bottom - 13), info.nPos});
    };
    probe("whole page: the desk under it");
    driver_.Click(gui::GetDlgItem(dlg, kPreviewZoom));
    probe("100 %: paper to the bottom");
    gui::SendMessage(dlg, gui::WM_VSCROLL, gui::SB_BOTTOM, 0);
    probe("bar to the bottom: the desk under the page's end");
    // A hundred line-ups are enough to bring the bar back to 0 from the bottom.
    for (int i = 0; i < 100; ++i) gui::SendMessage(dlg, gui::WM_VSCROLL, gui::SB_LINEUP, 0);
    probe("bar's arrow up to the top");
    // The page taken near the bottom and pulled to the top: its lower part comes into view.
    driver_.PressAt(dlg, {client.right / 2, client.bottom - 30});
    driver_.MoveTo(dlg, {client.right / 2, 40});
    driver_.ReleaseAt(dlg, {client.right / 2, 40});
    probe("dragged up");
    if (const char* keep = std::getenv("XB_KEEP_PNG")) driver_.SavePng(dlg, keep);
    driver_.PressKey(gui::VK_ESCAPE);
  });
  EXPECT_TRUE(printer->End());
  ASSERT_EQ(probes.size(), 5u);
  const gui::ColorRef desk = gui::Rgb(128, 128, 128);
  EXPECT_EQ(probes[0].bottom, desk) << probes[0].name;
  EXPECT_EQ(probes[1].bottom, gui::kWhite) << probes[1].name;
  EXPECT_EQ(probes[1].bar_pos, 0) << probes[1].name;
  EXPECT_EQ(probes[2].bottom, desk) << probes[2].name;
  EXPECT_GT(probes[2].bar_pos, 0) << probes[2].name;
  EXPECT_EQ(probes[2].above, gui::kWhite) << probes[2].name << ": scrolled no further than the page";
  EXPECT_EQ(probes[3].bottom, gui::kWhite) << probes[3].name;
  EXPECT_EQ(probes[3].bar_pos, 0) << probes[3].name;
  const int dragged = probes[4].bar_pos;
  EXPECT_GT(dragged, 0) << probes[4].name;
  EXPECT_EQ(probes[4].bottom, desk) << probes[4].name << ": the page's end pulled into view";
  EXPECT_EQ(probes[4].above, gui::kWhite) << probes[4].name << ": and no further";
}

TEST_F(PreviewTest, AtItsRealSizeTheArrowKeysMoveThePage) {
  auto printer = ThreePages();
  struct Step {
    const char* name;
    int key;
    int x, y;  // the bars' positions after it
  };
  // Each arrow moves its bar by 20; left at position 0 stays at 0.
  const Step steps[] = {
      {"down", gui::VK_DOWN, 0, 20},  {"down again", gui::VK_DOWN, 0, 40},
      {"right", gui::VK_RIGHT, 20, 40}, {"up", gui::VK_UP, 20, 20},
      {"left", gui::VK_LEFT, 0, 20},  {"left at the edge stays", gui::VK_LEFT, 0, 20},
  };
  std::vector<std::string> seen;
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    driver_.Click(gui::GetDlgItem(dlg, kPreviewZoom));
    auto pos = [&](int bar) {
      gui::ScrollInfo info;
      info.fMask = gui::SIF_ALL;
      gui::GetScrollInfo(dlg, bar, &info);
      return info.nPos;
    };
    for (const Step& s : steps) {
      driver_.PressKey(s.key);
      // Mismatches are collected rather than asserted, so one failure lists every wrong step.
      if (pos(gui::SB_HORZ) != s.x || pos(gui::SB_VERT) != s.y) {
        seen.push_back(std::string(s.name) + ": " + std::to_string(pos(gui::SB_HORZ)) + ", " +
                       std::to_string(pos(gui::SB_VERT)));
      }
    }
    EXPECT_EQ(PageLabel(dlg), "Página 1 de 3") << "the arrows leave the page shown";
    driver_.PressKey(gui::VK_ESCAPE);
  });
  EXPECT_TRUE(printer->End());
  EXPECT_EQ(seen, std::vector<std::string>{}) << "the bars' positions where they were wrong";
}

TEST_F(PreviewTest, PrintSendsThePagesToThePrinter) {
  auto printer = ThreePages();
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    // Print and then Cancel; End returns once the preview is closed.
    driver_.Click(gui::GetDlgItem(dlg, kPreviewPrint));
    driver_.Click(gui::GetDlgItem(dlg, gui::IDCANCEL));
  });
  EXPECT_TRUE(printer->End());
  const std::string pdf = Path("Impresos/Listado.pdf");
  // One PDF page per preview page, each starting with its own label.
  ASSERT_EQ(kit::testing::PdfPageCount(pdf), 3);
  const std::vector<std::string> pages = kit::testing::PdfPageTexts(pdf);
  ASSERT_GE(pages.size(), 3u);
  for (int p = 0; p < 3; ++p)
    EXPECT_EQ(kit::testing::FirstLine(pages[static_cast<std::size_t>(p)]), "Página " + std::to_string(p + 1));
}

TEST_F(PreviewTest, APrintThatCannotBeMadeSaysWhy) {
  struct Case {
    const char* name;
    bool printer_removed;  // the machine's printer entry is gone when Print is pressed
    const char* text;      // the start of the message
  };
  // With the printer entry gone, the message starts with a fixed text; with the folder gone, the
  // empty prefix matches any start, so the check that follows demands some text.
  const Case cases[] = {
      {"no printer installed", true, "No hay impresora instalada."},
      {"the printer's folder is gone", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto printer = ThreePages();
    driver_.WhenWindowOpens([&](Hwnd dlg) {
      if (c.printer_removed) {
        WriteFile("WINDOWS/win.ini", "[windows]\r\n");
      } else {
        std::filesystem::remove_all(Path("Impresos"));
      }
      driver_.Click(gui::GetDlgItem(dlg, kPreviewPrint));
      driver_.Click(gui::GetDlgItem(dlg, gui::IDCANCEL));
    });
    // Counts the boxes first, so exactly one new box is expected for each case.
    const std::size_t boxes = driver_.boxes().size();
    EXPECT_TRUE(printer->End()) << "the preview itself was shown";
    ASSERT_EQ(driver_.boxes().size(), boxes + 1);
    const gui::MessageBoxRequest& box = driver_.boxes().back();
    EXPECT_EQ(box.title, "Imprimir");
    EXPECT_EQ(box.text.rfind(c.text, 0), 0u) << box.text;
    EXPECT_FALSE(box.text.empty());
    // A failed print leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("Impresos/Listado.pdf")));
    // Restores the printer entry and the folder for the next case.
    WriteFile("WINDOWS/win.ini", "[windows]\r\ndevice=Ledgora PDF,pdf," + Path("Impresos") + "\r\n");
    MakeFolder("Impresos");
  }
}

}  // namespace
}  // namespace xb::ui
