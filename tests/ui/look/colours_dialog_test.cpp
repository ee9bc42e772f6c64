// The colours dialog and the browse-look dialog on a generated data root, driven through the test
// driver: nothing opens without the report fonts table, a cancelled dialog leaves the stored look,
// restoring in the classic look keeps the browse look, and the newer-look layout.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "tests/ui/look/appearance_fixture.h"
#include "ui/look/dialogs/colours.h"
#include "ui/window/dialog.h"

const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::ui {
namespace colours_dialog {

class ColoursDialogTest : public AppearanceTablesTest {
 protected:
  void SetUp() override {
    AppearanceTablesTest::SetUp();
    auto parsed = gui::ResourceModule::FromEmbedded(LookDialogs());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
    // The sample browse's class, as the browse layer registers it.
    if (!gui::IsClassRegistered("TWBrowse")) {
      gui::WindowClass wc;
      wc.name = "TWBrowse";
      wc.proc = gui::DefWindowProc;
      gui::RegisterClass(wc);
    }
  }
  void TearDown() override {
    OnNextAppearanceDialog(nullptr);
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
    AppearanceTablesTest::TearDown();
  }
  void Click(gui::Hwnd dialog, int id) {
    const gui::Hwnd control = gui::GetDlgItem(dialog, id);
    ASSERT_NE(control, 0) << id;
    driver_.Click(control);
  }
  gui::TestDriver driver_;
};

TEST_F(ColoursDialogTest, WithoutTheReportFontsTableNoDialogOpens) {
  std::filesystem::remove(Path("root/INF/Fonts.dbf"));
  bool opened = false;
  OnNextAppearanceDialog([&](gui::Hwnd) { opened = true; });
  EXPECT_TRUE(COLORES());
  EXPECT_FALSE(opened);
  EXPECT_FALSE(messages_.shown.empty()) << "the open failure is reported";
}

TEST_F(ColoursDialogTest, CancellingKeepsTheStoredLookWhateverTheBrowseLookDialogDid) {
  CARGACOLORES();
  ASSERT_FALSE(LCLASSIC().logical());
  bool browse_dialog_seen = false;
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    OnNextAppearanceDialog([&](gui::Hwnd look) {
      browse_dialog_seen = true;
      Click(look, 314);  // classic
      Click(look, 501);  // cancel
    });
    Click(colours, 411);
    EXPECT_TRUE(LCLASSIC().logical()) << "the classic box sets the look, accepted or not";
    Click(colours, 501);
  });
  EXPECT_TRUE(COLORES());
  EXPECT_TRUE(browse_dialog_seen);
  EXPECT_FALSE(LCLASSIC().logical()) << "reloaded after the dialog";
  EXPECT_FALSE(Rows("lClassLook")[0].second.logical());
}

TEST_F(ColoursDialogTest, RestoringInTheClassicLookKeepsTheBrowseLook) {
  LCLASSIC(Value::Logical(true));
  CARGACOLORES();
  {
    AppearanceTables tables(/*for_dialog=*/true);
    NCLRBHDR(Value::Int(4210752));
    WorkingCopies().desktop = Value::Int(255);
    SAVECOLORS(tables.colorw());
  }
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    Click(colours, 510);  // restore colours
    Click(colours, 500);  // accept
  });
  EXPECT_TRUE(COLORES());
  EXPECT_EQ(Rows("DeskTop")[0].second.num(), gui::GetSysColor(gui::kColorWindow));
  EXPECT_EQ(Rows("nClrBackHD")[0].second.num(), 4210752) << "the browse look stays";
  EXPECT_EQ(NCLRBHDR().num(), 4210752);
}

TEST_F(ColoursDialogTest, TheNewerLookHidesTheSampleAndMovesTheRest) {
  Functions().Register("LLOOK07", [](Args) { return Value::Logical(true); });
  CARGACOLORES();
  struct Seen {
    bool sample_visible = true, configure_visible = true;
    int field_left = 0, colours_left = 0, accept_left = 0;
  } seen;
  OnNextAppearanceDialog([&](gui::Hwnd colours) {
    auto left = [&](int id) {
      return gui::MapWindowRect(0, colours, gui::GetWindowRect(gui::GetDlgItem(colours, id))).left;
    };
    seen.sample_visible = gui::IsWindowVisible(gui::GetDlgItem(colours, 300));
    seen.configure_visible = gui::IsWindowVisible(gui::GetDlgItem(colours, 411));
    seen.field_left = left(100);
    seen.colours_left = left(510);
    seen.accept_left = left(500);
    Click(colours, 501);
  });
  COLORES();
  EXPECT_FALSE(seen.sample_visible);
  EXPECT_FALSE(seen.configure_visible);
  const gui::DialogTemplate* tpl = gui::FindDialogTemplate(gui::ResourceName(20010));
  ASSERT_NE(tpl, nullptr);
  auto template_left = [&](int id) {
    for (const auto& item : tpl->items) {
      if (item.id == id) return static_cast<int>(tpl->ToPixels(item.rect).left * kTemplateWidening);
    }
    return -1;
  };
  EXPECT_EQ(seen.field_left, template_left(100) + 110);
  EXPECT_EQ(seen.colours_left, template_left(510) + 160);
  EXPECT_EQ(seen.accept_left, template_left(500)) << "accept, cancel and help stay";
}

}  // namespace colours_dialog
}  // namespace xb::ui
