// The product line and the link label on dialogs driven off-screen: the edition text standing on
// the product's baseline, and the link opening its text through a recording opener (or running
// its action instead), drawn in the visited colour once the mouse has left it.
#include "framework/users/link_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/env.h"
#include "platform/os/shell_open.h"
#include "ui/window/dialog.h"

namespace xb::framework::link_controls_test {
namespace {

// Records what the desktop's opener would have been handed, starting nothing.
class RecordingOpener final : public os::EnvWrapper {
 public:
  // Built over the current environment; only Spawn is replaced.
  RecordingOpener() : EnvWrapper(os::CurrentEnv()) {}
  os::Result<std::unique_ptr<os::Process>> Spawn(const std::vector<std::string>& argv) override {
    // Keeps every argument list and fails with a file-not-found error naming argv[0], so nothing
    // is started.
    opened.push_back(argv);
    return os::Status::Error(os::OsError::kFileNotFound, argv.empty() ? "" : argv[0], "recorded");
  }
  std::vector<std::vector<std::string>> opened;
};

class LinkControlsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Destroys whatever a test left open and pumps so the destroy messages are handled before the
    // next test.
    gui::DestroyAllWindows();
    driver_.Pump();
  }
  // A dialog built in memory, 300 x 80 pixels.
  std::shared_ptr<ui::TDialog> Dialog() {
    ui::TDialog::Options o;
    o.pixel = true;
    // Right minus left gives the 300 pixels, bottom minus top the 80.
    o.top = 10, o.left = 10, o.bottom = 90, o.right = 310;
    o.title = "Enlace";
    return ui::TDialog::New(o);
  }
  // The columns [from, to) of `bitmap`'s rows: the lowest row holding a pixel of `colour`.
  static int LowestRowOf(const gui::Bitmap& bitmap, gui::ColorRef colour, int from, int to) {
    int lowest = -1;
    // Scans every row and keeps the last hit, so the largest y wins; -1 means the colour never
    // occurs, and columns past the bitmap's width are skipped.
    for (int y = 0; y < bitmap.height(); ++y) {
      for (int x = from; x < to && x < bitmap.width(); ++x) {
        if (bitmap.Pixel(x, y) == colour) lowest = y;
      }
    }
    return lowest;
  }
  static bool Shows(const gui::Bitmap& bitmap, gui::ColorRef colour) {
    return LowestRowOf(bitmap, colour, 0, bitmap.width()) >= 0;
  }

  // opener_ is declared before use_opener_, so it is built first and destroyed last, outliving the
  // scope that points the environment at it.
  RecordingOpener opener_;
  os::ScopedEnv use_opener_{opener_};
  gui::TestDriver driver_;
};

TEST_F(LinkControlsTest, LinkOpensItsTextAndIsDrawnVisitedOnceTheMouseLeaves) {
  auto dialog = Dialog();
  TURLLink::Options o;
  // The caption carries a query string with two parameters, checked below to reach the opener
  // whole, as one argument.
  o.caption = "https://ledgora.example/ayuda?tema=1&x=2";
  auto link = TURLLink::New(20, 20, dialog.get(), /*pixel=*/true, false, o);
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::Hwnd h = link->hWnd;
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(link->oFont->lUnderline());
    EXPECT_TRUE(Shows(*driver_.Capture(h), TURLLink::kInit));
    // The click hands the shell opener's name and the caption as the argument list.
    driver_.Click(h);
    EXPECT_EQ(opener_.opened,
              (std::vector<std::vector<std::string>>{
                  {os::ShellOpener(), "https://ledgora.example/ayuda?tema=1&x=2"}}));
    driver_.MoveTo(h, gui::Point{2, 2});
    EXPECT_TRUE(Shows(*driver_.Capture(h), TURLLink::kInit)) << "while the mouse is on it";
    // A point outside the link: only once the mouse has left does the link repaint in kVisit, with
    // no kInit pixel left.
    driver_.MoveTo(dlg, gui::Point{250, 60});
    EXPECT_TRUE(Shows(*driver_.Capture(h), TURLLink::kVisit));
    EXPECT_FALSE(Shows(*driver_.Capture(h), TURLLink::kInit));
    // Ending the dialog lets Activate return.
    dialog->End(1);
  });
  ui::TDialog::ActivateOptions activate;
  dialog->Activate(activate);
}

TEST_F(LinkControlsTest, LinkWithAnActionRunsItAndOpensNothing) {
  auto dialog = Dialog();
  TURLLink::Options o;
  o.caption = "¿Olvidó su contraseña?";
  int runs = 0;
  // The action runs in place of the opener, and it checks that the colour was switched before it
  // was called.
  o.action = [&](TURLLink& self) {
    ++runs;
    EXPECT_EQ(self.nClrInit, TURLLink::kVisit) << "the visited colour is current first";
    return Value();
  };
  auto link = TURLLink::New(20, 20, dialog.get(), /*pixel=*/true, false, o);
  driver_.WhenWindowOpens([&](gui::Hwnd) {
    driver_.Click(link->hWnd);
    dialog->End(1);
  });
  dialog->Activate({});
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(opener_.opened.empty());
}

TEST_F(LinkControlsTest, EditionStandsOnTheProductsBaseline) {
  constexpr gui::ColorRef kRed = 255;
  auto dialog = Dialog();
  // A dialog template whose control 200 has the TProductLine class, for Redefine to take over.
  ASSERT_TRUE(dialog->SetResData(
      "1 DIALOG 0, 0, 200, 40\nSTYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\nCAPTION \"Producto\"\n"
      "FONT 8, \"MS Sans Serif\"\nBEGIN\n  CONTROL \"\", 200, \"TProductLine\", 0, 6, 6, 180, 26\n"
      "END\n"));
  const auto product_font = kit::TFont::New("Arial", 0, 28);
  const auto edition_font = kit::TFont::New("Arial", 0, 14);
  // Product text at height 28 and edition text at height 14, both in kRed, so their pixels can be
  // found by colour alone.
  auto line = TProductLine::Redefine(dialog.get(), 200, "LEDGORA", "TOVARO", product_font,
                                     edition_font, kRed, true);
  driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
    const gui::BitmapPtr picture = driver_.Capture(line->hWnd);
    const int product_width = product_font->hFont()->TextWidth("LEDGORA");
    // The product's columns end at its text width; the edition is sought from two pixels past it.
    const int product_bottom = LowestRowOf(*picture, kRed, 0, product_width);
    const int edition_bottom = LowestRowOf(*picture, kRed, product_width + 2, picture->width());
    // A bottom row above 10 shows the taller text was drawn, and bottoms within one pixel put both
    // texts on one baseline.
    EXPECT_GT(product_bottom, 10);
    EXPECT_NEAR(edition_bottom, product_bottom, 1) << "one baseline";
    dialog->End(1);
  });
  dialog->Activate({});
}

TEST(FontUnderline, CopyKeepsEverythingButTheUnderline) {
  const auto bold = kit::TFont::New("Tahoma", 7, -13, /*bold=*/true, /*italic=*/true);
  // The underlined copy must match the original's LogFont field for field, except for underline.
  const auto copy = OCREATEFONTUNDERLINE(bold);
  gui::LogFont expected = bold->hFont()->log_font();
  expected.underline = true;
  EXPECT_EQ(copy->hFont()->log_font(), expected);
  EXPECT_FALSE(bold->lUnderline()) << "the font given stays as it was";
}

}  // namespace
}  // namespace xb::framework::link_controls_test
