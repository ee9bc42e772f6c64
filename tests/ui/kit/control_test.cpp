// TControl's device context (hDC while painting, GetDC / ReleaseDC outside it) and its design
// mode (the mouse moves and sizes the control; dots show the mode).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gui/gdi_handles.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "tests/ui/kit/bare_owner.h"
#include "ui/kit/control.h"

namespace xb::ui {
namespace {

// TProbe's window class name; SetUp registers it and the host class together, guarded only by this
// name, since classes outlive TearDown, which destroys windows but registers nothing.
constexpr const char* kProbeClass = "TKitProbe";
constexpr const char* kProbeHostClass = "TKitProbeHost";

using ProbeOwner = test::BareOwner;

// A kit control that paints itself green through the device context the kit code would use.
class TProbe : public TControl {
 public:
  // Returns the class registered in SetUp, whose procedure is TControl::WindowProcFor(), so the
  // probe's messages reach the kit's handlers.
  std::string_view WndClassName() const override { return kProbeClass; }
  // Ignores its Dc argument and reads the "hDC" data instead, so the test sees the handle kit code
  // would use; hdc_in_paint keeps it for checks after the paint is over.
  void Paint(gui::Dc&) override {
    ++paints;
    hdc_in_paint = static_cast<gui::Hgdi>(GetData("hDC").num());
    // DcFrom yields null for a handle that is no DC; then nothing is drawn and the green pixel
    // check in the first test fails.
    if (gui::Dc* dc = gui::DcFrom(hdc_in_paint)) {
      gui::FillRect(*dc, gui::GetClientRect(hWnd), *gui::CreateSolidBrush(gui::Rgb(0, 160, 0)));
    }
  }
  int paints = 0;
  gui::Hgdi hdc_in_paint = 0;
};

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration happens on the first test only; both classes are registered under this single
    // check.
    if (!gui::IsClassRegistered(kProbeClass)) {
      gui::WindowClass wc;
      wc.name = kProbeClass;
      wc.proc = TControl::WindowProcFor();
      gui::RegisterClass(wc);
      gui::WindowClass host;
      host.name = kProbeHostClass;
      host.background = gui::CreateSolidBrush(gui::kWhite);
      // The host only defers to DefWindowProc; its white background gives a plain backdrop around
      // the probe.
      host.proc = [](gui::Hwnd h, uint32_t m, gui::WParam w, gui::LParam l) {
        return gui::DefWindowProc(h, m, w, l);
      };
      gui::RegisterClass(host);
    }
    // A visible 300 x 200 popup is the owner; probes sit at (50,40) in its client area.
    owner_.hwnd = gui::CreateWindow(kProbeHostClass, "", gui::WS_POPUP | gui::WS_VISIBLE, 0, 0, 300,
                                    200, 0, 0);
    ASSERT_NE(owner_.hwnd, 0u);
  }
  // The probe is dropped before its window is destroyed, and Pump drains the messages destruction
  // leaves so the next test starts empty.
  void TearDown() override {
    probe_.reset();
    gui::DestroyAllWindows();
    driver_.Pump();
  }

  // Bounds are inclusive: nBottom 40+60-1 = 99 and nRight 50+80-1 = 129 make an 80 x 60 control
  // whose rect in the owner is {50,40,130,100}, the last design row's expectation; lDrag turns
  // design mode on.
  std::shared_ptr<TProbe> MakeProbe(bool design) {
    probe_ = std::make_shared<TProbe>();
    probe_->oWnd = &owner_;
    probe_->nTop = 40;
    probe_->nLeft = 50;
    probe_->nBottom = 40 + 60 - 1;
    probe_->nRight = 50 + 80 - 1;
    probe_->nStyle = gui::WS_VISIBLE;
    probe_->lDrag = design;
    // Pump after Create lets the creation messages, the first paint among them, run before the
    // test looks.
    EXPECT_TRUE(probe_->Create());
    driver_.Pump();
    return probe_;
  }

  // Maps the window rect from screen coordinates (window 0) into the owner's client area, the
  // frame nLeft and nTop use.
  gui::Rect Place() {
    return gui::MapWindowRect(0, owner_.hwnd, gui::GetWindowRect(probe_->hWnd));
  }

  gui::TestDriver driver_;
  ProbeOwner owner_;
  std::shared_ptr<TProbe> probe_;
};

TEST_F(ControlTest, HdcIsThePaintsWhilePaintingAndGetDcsOutside) {
  auto p = MakeProbe(false);
  // Invalidating with erase and then UpdateWindow paints at once, so Paint has run before the
  // checks.
  gui::InvalidateRect(p->hWnd, nullptr, true);
  gui::UpdateWindow(p->hWnd);
  ASSERT_GT(p->paints, 0);
  EXPECT_NE(p->hdc_in_paint, 0u) << "a live device context while painting";
  EXPECT_EQ(driver_.Pixel(p->hWnd, 40, 30), gui::Rgb(0, 160, 0)) << "what was drawn through it";
  EXPECT_EQ(p->GetData("hDC").num(), 0) << "none once the paint is over";
  EXPECT_EQ(gui::KindOf(p->hdc_in_paint), gui::GdiKind::kNone) << "the paint's DC was let go";

  // Both GetDC calls answer the same handle and raise nPaintCount to 2; each ReleaseDC lowers it,
  // and only the one reaching 0 clears "hDC" and frees the DC.
  const auto first = static_cast<gui::Hgdi>(p->Send("GetDC").num());
  const auto second = static_cast<gui::Hgdi>(p->Send("GetDC").num());
  EXPECT_NE(first, 0u);
  EXPECT_EQ(second, first) << "one DC, counted";
  EXPECT_EQ(p->GetData("nPaintCount").num(), 2);
  EXPECT_EQ(gui::KindOf(first), gui::GdiKind::kDc);
  // A 10 x 10 red square at the control's client origin lands at (55,45) on the owner's surface,
  // the control being at (50,40).
  gui::FillRect(*gui::DcFrom(first), gui::Rect{0, 0, 10, 10}, *gui::CreateSolidBrush(gui::Rgb(200, 0, 0)));
  EXPECT_EQ(gui::GetWindowSurface(owner_.hwnd)->Pixel(50 + 5, 40 + 5), gui::Rgb(200, 0, 0))
      << "GetDC draws on the control";
  p->Send("ReleaseDC");
  EXPECT_EQ(p->GetData("hDC").num(), static_cast<double>(first));
  p->Send("ReleaseDC");
  EXPECT_EQ(p->GetData("hDC").num(), 0);
  EXPECT_EQ(gui::KindOf(first), gui::GdiKind::kNone);
  // With the count already 0, a third release leaves it at 0 instead of going below.
  p->Send("ReleaseDC");
  EXPECT_EQ(p->GetData("nPaintCount").num(), 0) << "an extra release changes nothing";
}

TEST_F(ControlTest, InDesignModeTheMouseMovesAndSizesTheControl) {
  struct Row {
    const char* name;
    bool design;
    gui::Point press;  // client point of the control
    gui::Point by;
    gui::Rect want;    // in the owner's client area
  };
  // Move: press (20,20) dragged by (15,7) shifts {50,40,130,100} to {65,47,145,107}. Size: a press
  // near the bottom-right corner by (20,10) moves only right and bottom, to 150 and 110. Dragging
  // that corner by (-100,-100) stops width and height at 8, giving {50,40,58,48}.
  const Row rows[] = {
      {"a press inside moves it", true, {20, 20}, {15, 7}, {65, 47, 145, 107}},
      {"a press at the bottom-right corner sizes it", true, {78, 58}, {20, 10}, {50, 40, 150, 110}},
      {"sizes stay at least eight pixels", true, {78, 58}, {-100, -100}, {50, 40, 58, 48}},
      {"outside design mode the control stays", false, {20, 20}, {15, 7}, {50, 40, 130, 100}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row makes a new probe, replacing probe_, and destroys its window at the end so rows
    // share nothing.
    auto p = MakeProbe(row.design);
    driver_.PressAt(p->hWnd, row.press);
    // The move is given as its end point, press plus by, in the probe's client coordinates.
    driver_.MoveTo(p->hWnd, {row.press.x + row.by.x, row.press.y + row.by.y});
    driver_.ReleaseAt(p->hWnd, {row.press.x + row.by.x, row.press.y + row.by.y});
    EXPECT_EQ(Place(), row.want);
    EXPECT_EQ(p->nLeft, row.want.left) << "the kit's coordinates follow";
    // nBottom stays inclusive: 107 - 1 = 106 for the move row.
    EXPECT_EQ(p->nBottom, row.want.bottom - 1);
    // After release, capture is gone both in the kit's flag and in the system.
    EXPECT_FALSE(p->lCaptured);
    EXPECT_EQ(gui::GetCapture(), 0u);
    // Pixel (1,1) is a black design dot in design mode, else Paint's green.
    const gui::ColorRef corner = driver_.Pixel(p->hWnd, 1, 1);
    EXPECT_EQ(corner, row.design ? gui::Rgb(0, 0, 0) : gui::Rgb(0, 160, 0))
        << "design mode shows its dots";
    // The path is fixed, so each design row overwrites the same image.
    if (row.design) driver_.SavePng(owner_.hwnd, "/tmp/kit_design_mode.png");
    gui::DestroyWindow(p->hWnd);
  }
}

}  // namespace
}  // namespace xb::ui
