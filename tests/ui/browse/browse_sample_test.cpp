// The browse-look dialog's sample is the real browse once the browse layer is set up: the look
// being edited shows on it (header, current row, stripes, grid), and a change in the dialog
// shows at once.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/dialog.h"
#include "platform/gui/resource.h"
#include "tests/ui/browse/browse_fixture.h"
#include "ui/look/dialogs/colours.h"
#include "ui/look/sample_browse.h"

const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::ui::test {
namespace {

TEST_F(BrowseTest, TheBrowseLookDialogsSampleIsARealBrowseInTheLookBeingEdited) {
  auto parsed = gui::ResourceModule::FromEmbedded(LookDialogs());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  gui::SetExecutableResources(parsed.module);
  BrowseLook look;
  look.header_back = 0x00C0FF;
  look.focus_back = 0x800000;
  look.odd_pane = 0xE0FFE0;
  look.even_pane = 0xFFE0E0;
  look.line_colour = 0x0000C0;
  bool seen = false;
  OnNextAppearanceDialog([&](gui::Hwnd dialog) {
    const gui::Hwnd sample = gui::GetDlgItem(dialog, 300);
    TWBrowse* b = dynamic_cast<TWBrowse*>(TControl::FromHwnd(sample));
    ASSERT_NE(b, nullptr) << "the sample is a TWBrowse";
    seen = true;
    const int h = b->nHRow();
    EXPECT_EQ(driver_.Pixel(sample, 50, h / 2), 0x00C0FFu) << "header";
    EXPECT_EQ(driver_.Pixel(sample, 50, h + h / 2), 0x800000u) << "current row";
    // The rows below alternate between the two sets (the even one first, as the old sample).
    EXPECT_EQ(driver_.Pixel(sample, 50, 2 * h + h / 2), 0xFFE0E0u) << "row 2";
    EXPECT_EQ(driver_.Pixel(sample, 50, 3 * h + h / 2), 0xE0FFE0u) << "row 3";
    EXPECT_EQ(driver_.Pixel(sample, 99, 3 * h + h / 2), 0x0000C0u) << "grid line";
    driver_.Click(gui::GetDlgItem(dialog, 301));  // no lines
    EXPECT_EQ(driver_.Pixel(sample, 99, 3 * h + h / 2), driver_.Pixel(sample, 50, 3 * h + h / 2))
        << "the lines went at once";
    if (const char* folder = std::getenv("XB_LOOK_PNG")) {
      EXPECT_EQ(driver_.SavePng(dialog, std::string(folder) + "/browse_look_sample.png"), "");
    }
    driver_.Click(gui::GetDlgItem(dialog, 501));
  });
  CONFIGBRW(&look);
  EXPECT_TRUE(seen);
  OnNextAppearanceDialog(nullptr);
  gui::SetExecutableResources(nullptr);
}

}  // namespace
}  // namespace xb::ui::test
