// TMeter: the bar and the pane by pixel, the percentage and caption it shows, what the displays
// read, and the rule that a set of at least 1% of the total repaints and lets messages run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/gui/color.h"
#include "platform/gui/controls_progress.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "tests/ui/kit/bare_owner.h"
#include "ui/kit/meter.h"

namespace xb::ui {
namespace {

constexpr int kMeterId = 120;
constexpr uint32_t kProbeMessage = gui::WM_USER + 7;

// A bare owner: the meter only needs someone to keep it.
class Owner : public test::BareOwner {
 public:
  Owner() : BareOwner("TDIALOG") {}
};

class MeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMeterClass();
    meter_ = TMeter::ReDefine(kMeterId, &owner_, "COPIA", 200, TMeter::Colors{});
    gui::DialogTemplate tpl;
    tpl.font_face = "Arial";
    tpl.font_points = 8;
    tpl.style = gui::WS_POPUP | gui::WS_DLGFRAME | gui::WS_VISIBLE;
    tpl.rect = {0, 0, 200, 40};
    gui::DialogItem item;
    item.class_name = kMeterClass;
    item.id = kMeterId;
    item.style = gui::WS_CHILD | gui::WS_VISIBLE;
    item.rect = {10, 10, 190, 22};
    tpl.items.push_back(item);
    dlg_ = gui::CreateDialogIndirect(tpl, 0, [this](gui::Hwnd, uint32_t msg, gui::WParam,
                                                     gui::LParam) -> intptr_t {
      if (msg == kProbeMessage) ++probes_;
      return msg == gui::WM_INITDIALOG ? 1 : 0;
    });
    ASSERT_NE(dlg_, 0u);
    owner_.hwnd = dlg_;
    meter_->Initiate(dlg_);
    ASSERT_NE(meter_->hWnd, 0u);
  }
  void TearDown() override { gui::DestroyAllWindows(); }

  gui::ColorRef At(int x, int y) { return driver_.Pixel(meter_->hWnd, x, y); }
  int Width() { return gui::GetClientRect(meter_->hWnd).Width(); }

  gui::TestDriver driver_;
  Owner owner_;
  std::shared_ptr<TMeter> meter_;
  gui::Hwnd dlg_ = 0;
  int probes_ = 0;
};

TEST_F(MeterTest, BarFillsUpToThePercentageOverThePane) {
  struct Case {
    std::string_view name;
    int64_t value;
    int percent;
  };
  const Case cases[] = {{"empty", 0, 0}, {"a quarter", 50, 25}, {"three quarters", 150, 75},
                        {"full", 200, 100}, {"past the total", 260, 100}};
  const gui::ColorRef bar = gui::Rgb(0, 0, 255);
  const gui::ColorRef pane = gui::Rgb(192, 192, 192);
  for (const Case& c : cases) {
    meter_->Set(c.value);
    EXPECT_EQ(meter_->Percent(), c.percent) << c.name;
    const int edge = Width() * c.percent / 100;
    // Corners stay clear of the centred text.
    if (edge > 1) {
      EXPECT_EQ(At(1, 0), bar) << c.name << ": left of the edge";
      EXPECT_EQ(At(edge - 1, 0), bar) << c.name << ": just left of the edge";
    }
    if (edge < Width() - 1) {
      EXPECT_EQ(At(edge + 1, 0), pane) << c.name << ": right of the edge";
      EXPECT_EQ(At(Width() - 1, 0), pane) << c.name << ": right end";
    }
  }
}

TEST_F(MeterTest, ShowsItsCaptionAndPercentageToTheDisplays) {
  meter_->Set(90);
  EXPECT_EQ(meter_->ShownText(), "COPIA 45%");
  const gui::ProgressInfo info = gui::GetProgressInfo(meter_->hWnd);
  EXPECT_TRUE(gui::IsProgressControl(meter_->hWnd));
  EXPECT_EQ(info.caption, "COPIA");
  EXPECT_EQ(gui::ProgressPercent(info), 45);
  EXPECT_EQ(info.colors.bar, gui::Rgb(0, 0, 255));
  EXPECT_EQ(info.colors.bar_text, gui::Rgb(255, 255, 0));
  meter_->lPercentage = false;
  EXPECT_EQ(meter_->ShownText(), "COPIA");
}

// The text can be read wherever it lies: with the update's colours, the grey text over the grey
// pane is written black, and the yellow text over the blue bar stays yellow.
TEST_F(MeterTest, ItsTextCanBeReadOverThePaneAndOverTheBar) {
  meter_->Set(100);  // half: the centred text lies over both
  const int edge = Width() / 2;
  const int height = gui::GetClientRect(meter_->hWnd).Height();
  // The text is smoothed at its edges: its darkest point over the pane is near black, and over
  // the bar some of it is near yellow (grey text would be no darker than grey 128).
  int darkest_over_pane = 255;
  bool yellow_over_bar = false;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < Width(); ++x) {
      const gui::ColorRef c = At(x, y);
      if (x > edge) darkest_over_pane = std::min(darkest_over_pane, gui::GreenOf(c));
      if (x < edge && gui::RedOf(c) > 200 && gui::GreenOf(c) > 200 && gui::BlueOf(c) < 60) {
        yellow_over_bar = true;
      }
    }
  }
  EXPECT_LT(darkest_over_pane, 64);
  EXPECT_TRUE(yellow_over_bar);
}

TEST_F(MeterTest, OnlyASetOfAtLeastOnePercentLetsMessagesRun) {
  driver_.Pump();
  struct Case {
    std::string_view name;
    int64_t total;
    int64_t value;
    bool dispatches;
  };
  const Case cases[] = {
      {"half a percent is only stored", 200, 1, false},
      {"exactly one percent", 200, 2, true},
      {"every such set, not only the first", 200, 2, true},
      {"a total of 0 counts any value", 0, 0, true},
  };
  for (const Case& c : cases) {
    probes_ = 0;
    meter_->SetTotal(c.total);
    gui::PostMessage(dlg_, kProbeMessage);
    meter_->Set(c.value);
    EXPECT_EQ(meter_->nActual, c.value) << c.name;
    EXPECT_EQ(probes_, c.dispatches ? 1 : 0) << c.name;
    driver_.Pump();
  }
}

}  // namespace
}  // namespace xb::ui
