// Button bars in real windows (the X11 display on a private Xvfb): a bar added to a window that
// is already on the screen shows with its buttons, without anything else repainting.
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "tests/ui/look/look_fixture.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/btnbmp.h"
#include "ui/look/button_strip.h"
#include "ui/window/window.h"
#include "tests/platform/gui/x11_probe.h"  // last: Xlib macros

namespace xb::ui {
namespace {

using gui::testing::X11Probe;

class BarX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(probe_.Open(&error)) << error;
    ForgetButtonStrip();
    test::InstallTestPictures();
  }
  void TearDown() override {
    LCLASSIC(Value());
    gui::SetExecutableResources(nullptr);
  }

  // The colour the X server shows at a client point of `hwnd`.
  gui::ColorRef OnServer(gui::Hwnd hwnd, gui::Point client) {
    const gui::Hwnd top = gui::GetAncestorRoot(hwnd);
    const gui::Point at = gui::MapWindowPoint(hwnd, top, client);
    XImage* image = XGetImage(probe_.person(), gui::X11WindowOf(top), at.x, at.y, 1, 1,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return 0xFFFFFFFF;
    const unsigned long rgb = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return gui::Rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }

  X11Probe probe_;
};

// Two windows on the screen, the first of the process and another; each is given a bar with a
// button while it is shown: the server shows the button's picture as soon as the loop has run.
TEST_F(BarX11Test, ABarAddedToAShownWindowShowsItsButtons) {
  LCLASSIC(Value::Logical(true));
  std::vector<std::shared_ptr<TWindow>> windows;
  for (int i = 0; i < 2; ++i) {
    auto w = TWindow::New(40 + 60 * i, 40 + 60 * i, 300 + 60 * i, 400 + 60 * i, "Ventana", 0,
                          true);
    ASSERT_NE(w, nullptr);
    gui::ShowWindow(w->hWnd, gui::SW_SHOW);
    ASSERT_TRUE(X11Probe::RunUntil([&] { return probe_.Viewable(w->hWnd); }));
    windows.push_back(w);
  }
  X11Probe::RunUntil([] { return false; }, 200);  // both are drawn on the server
  for (size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "the first window" : "another window");
    std::vector<Value> args(10);
    args[0] = Value::FromObject(windows[i]);
    auto bar = std::make_shared<TBar>();
    bar->New(Args(std::span<Value>(args)));
    std::vector<Value> spec(21);
    spec[0] = Value::Text("PEQ");
    spec[7] = Value::FromObject(bar);
    auto button = std::make_shared<TBtnBmp>();
    button->NewBar(Args(std::span<Value>(spec)));
    ASSERT_NE(button->hWnd, 0u);
    button->Refresh();
    const gui::Point middle{button->nWidth() / 2, button->nHeight() / 2};
    EXPECT_TRUE(X11Probe::RunUntil([&] { return OnServer(button->hWnd, middle) == test::kPicFore; },
                                   1000))
        << "the button's picture never reached the screen";
    EXPECT_EQ(OnServer(bar->hWnd, {bar->nWidth() - 20, 5}), gui::GetSysColor(gui::kColorBtnFace))
        << "the bar's own face";
  }
}

}  // namespace
}  // namespace xb::ui
