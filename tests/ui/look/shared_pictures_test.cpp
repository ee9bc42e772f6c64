// The look module's shared pictures: every name the product's bars and the kit's standard
// submenus ask for is there at its size, keyed for masked drawing and outlined so that it reads
// on both looks' backgrounds; the side bar takes its width from the module's header.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/color.h"
#include "platform/gui/resource.h"
#include "tests/ui/look/look_fixture.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"

const xb::gui::EmbeddedResources& LookDialogs();

namespace xb::ui {
namespace shared_pictures {

constexpr gui::ColorRef kMagenta = gui::Rgb(255, 0, 255);
constexpr gui::ColorRef kClassicFace = gui::Rgb(192, 192, 192);
constexpr gui::ColorRef kSideBarRed = 3292412;

// How far apart two colours are (the largest difference of a component).
int Distance(gui::ColorRef a, gui::ColorRef b) {
  return std::max({std::abs(gui::RedOf(a) - gui::RedOf(b)), std::abs(gui::GreenOf(a) - gui::GreenOf(b)),
                   std::abs(gui::BlueOf(a) - gui::BlueOf(b))});
}

TEST(SharedPictures, EveryPictureIsThereAtItsSizeKeyedAndReadableInBothLooks) {
  auto parsed = gui::ResourceModule::FromEmbedded(LookDialogs());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  struct Case {
    const char* name;
    int width, height;
  };
  std::vector<Case> cases;
  for (const char* bar : {"PBmpAdd1", "PBmpMod1", "PBmpDel1", "PBmpZoo1", "PBmpFin1", "PBmpImp1",
                          "PBmpEti1", "PBmpFon1", "PBmpPor1", "PBmpEnd1", "PBmpCon1", "Semverde",
                          "TI_Informe", "TI_RunInforme", "PBmpMap1", "GUsuario", "PBmpSel1",
                          "PBmpFil1", "PBmpAdd2", "PBmpMod2", "PBmpDel2", "PBmpSel2", "PBmpFil2",
                          "PBmpFon2", "PBmpEnd2"}) {
    cases.push_back({bar, 20, 20});
  }
  for (const char* menu : {"Lupa", "Contents", "SearchHelp", "About", "UnDo", "ReDo", "Cut", "Copy",
                           "Paste", "Delete", "Find", "Properties", "BMPVERDE", "BMPROJO"}) {
    cases.push_back({menu, 16, 16});
  }
  for (const Case& c : cases) {
    const gui::BitmapPtr picture = parsed.module->LoadBitmap(c.name);
    ASSERT_NE(picture, nullptr) << c.name;
    EXPECT_EQ(picture->width(), c.width) << c.name;
    EXPECT_EQ(picture->height(), c.height) << c.name;
    EXPECT_EQ(picture->Pixel(0, 0), kMagenta) << c.name << ": the key colour masked drawing leaves out";
    // Drawn, not only keyed; and some of it stands out from each look's background.
    int drawn = 0, on_grey = 0, on_red = 0;
    for (int y = 0; y < picture->height(); ++y) {
      for (int x = 0; x < picture->width(); ++x) {
        const gui::ColorRef px = picture->Pixel(x, y);
        if (px == kMagenta) continue;
        ++drawn;
        on_grey += Distance(px, kClassicFace) > 96;
        on_red += Distance(px, kSideBarRed) > 96;
      }
    }
    EXPECT_GT(drawn, c.width * c.height / 5) << c.name;
    EXPECT_GT(on_grey, drawn / 4) << c.name << ": reads on a classic button";
    EXPECT_GT(on_red, drawn / 4) << c.name << ": reads on the side bar";
  }
  for (const int header : {24001, 26001}) {
    const gui::BitmapPtr picture = parsed.module->LoadBitmap(header);
    ASSERT_NE(picture, nullptr) << header;
    EXPECT_EQ(picture->width(), 130) << header;
  }
}

test::Host* side_bar_host = nullptr;

TEST(SharedPictures, TheSideBarTakesItsWidthFromTheModulesHeader) {
  auto parsed = gui::ResourceModule::FromEmbedded(LookDialogs());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  gui::SetExecutableResources(parsed.module);
  LCLASSIC(Value::Logical(false));
  {
    test::Host host("TMDICHILD", "Clientes", 300, 400);
    std::vector<Value> args(10);
    side_bar_host = &host;
    SetDefaultOwnerLookup([]() -> ControlOwner* { return side_bar_host; });
    auto bar = std::make_shared<TBar>();
    bar->New(Args(std::span<Value>(args)));
    EXPECT_EQ(bar->nWidth(), 130) << "the header's width";
    EXPECT_EQ(bar->nBtnWidth, 125);
    EXPECT_EQ(bar->nHBmpHeader, 56);
  }
  SetDefaultOwnerLookup(nullptr);
  gui::DestroyAllWindows();
  gui::SetExecutableResources(nullptr);
}

}  // namespace shared_pictures
}  // namespace xb::ui
