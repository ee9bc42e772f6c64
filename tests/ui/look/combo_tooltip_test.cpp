// The combo box whose dropped list shows a tip with an item's full text: shown only for texts
// wider than the list, moved off the screen's right edge, hidden when the mouse leaves or the
// list closes, and the wrapped list and its tip reused at the next drop.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"
#include "ui/look/combo_tooltip.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace combo_tooltip {

using namespace xb::literals;

class ComboToolTipTest : public ::testing::Test {
 protected:
  void TearDown() override { gui::DestroyAllWindows(); }

  // A dialog with a drop-down list combo 80 pixels wide holding a short and a long item.
  void Run(const std::function<void(TDialog&, TComboBoxEx&)>& body,
           std::string long_item =
               std::string("Acreedores por operaciones de tráfico a largo plazo"_w)) {
    TDialog::Options options;
    options.pixel = true;
    options.width = 300;
    options.height = 200;
    options.title = "Prueba";
    auto dialog = TDialog::New(options);
    auto combo = std::make_shared<TComboBoxEx>();
    Value chosen = Value::Text("Caja");
    std::array<Value, 23> a;
    a[0] = Value::Int(10);
    a[1] = Value::Int(10);
    a[2] = Value::FromBlock(MakeNativeBlock([&chosen](Args args) {
      if (args.size() > 0 && !args[0].IsNil()) chosen = args[0];
      return chosen;
    }));
    a[3] = Value::NewArray({Value::Text("Caja"),
                            Value::Text(long_item),
                            Value::Text("Bancos")});
    a[4] = Value::Int(80);
    a[5] = Value::Int(100);
    a[6] = Value::FromObject(dialog);
    a[12] = Value::Logical(true);
    combo->New(Args(std::span<Value>(a)));
    dialog->bStart = [&] {
      body(*dialog, *combo);
      dialog->End(1);
    };
    dialog->Activate({});
  }

  // Puts the dialog's left at `left` on the screen, drops the list and rests the mouse on the long
  // item: the tip shown for it (0 when none).
  gui::Hwnd HoverLongItemFrom(int left, TDialog& dialog, TComboBoxEx& combo) {
    gui::SetWindowPos(dialog.hWnd, 0, left, 100, 0, 0,
                      gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
    driver_.Click(combo.hWnd);
    if (combo.oLbx == nullptr) return 0;
    driver_.MoveTo(combo.oLbx->hWnd, ItemPoint(combo.oLbx->hWnd, 2));
    const gui::Hwnd tip = combo.oLbx->oToolTip;
    return tip != 0 && gui::IsWindowVisible(tip) ? tip : 0;
  }

  // The middle of item n (1-based) of the dropped list, in the list's client coordinates.
  static gui::Point ItemPoint(gui::Hwnd list, int n) {
    const gui::Rect r = GETLBXITEMRECT(list, n);
    return {r.left + 5, (r.top + r.bottom) / 2};
  }

  gui::TestDriver driver_;
};

TEST_F(ComboToolTipTest, LongItemsShowATipThatGoesWhenTheMouseLeaves) {
  Run([&](TDialog&, TComboBoxEx& combo) {
    EXPECT_EQ(combo.ToolTipText(), "Caja") << "closed: the current value";
    driver_.Click(combo.hWnd);
    ASSERT_TRUE(combo.lOpenList) << "the owner sent FM_OPENUP";
    EXPECT_EQ(combo.nOpenItem, 1);
    ASSERT_NE(combo.oLbx, nullptr);
    const gui::Hwnd list = combo.oLbx->hWnd;
    ASSERT_NE(list, 0);
    ASSERT_EQ(list, HWNDCOMBOLIST(combo.hWnd));
    EXPECT_EQ(combo.ToolTipText(), "") << "nothing while the list is down";

    driver_.MoveTo(list, ItemPoint(list, 2));
    const gui::Hwnd tip = combo.oLbx->oToolTip;
    ASSERT_NE(tip, 0);
    EXPECT_TRUE(gui::IsWindowVisible(tip)) << "a text wider than the list";
    const gui::Rect item = GETLBXITEMRECT(list, 2);
    const gui::Point item_on_screen = gui::ClientToScreen(list, {item.left, item.top});
    const gui::Rect at = gui::GetWindowRect(tip);
    EXPECT_EQ(at.top, item_on_screen.y - 1);
    EXPECT_EQ(at.Height(), item.Height() + 3);
    EXPECT_EQ(driver_.Pixel(tip, at.Width() - 3, 1), static_cast<gui::ColorRef>(kTipBack));

    driver_.MoveTo(list, ItemPoint(list, 1));
    EXPECT_FALSE(gui::IsWindowVisible(tip)) << "a short item hides it";
    driver_.MoveTo(list, ItemPoint(list, 2));
    EXPECT_TRUE(gui::IsWindowVisible(tip));
    EXPECT_EQ(combo.oLbx->oToolTip, tip) << "the tip is reused";

    // The mouse goes elsewhere: the check timer hides the tip within 30 milliseconds.
    gui::SetCursorPos(5, 5);
    driver_.AdvanceClock(kTipCheckMillis);
    EXPECT_FALSE(gui::IsWindowVisible(tip));
    EXPECT_EQ(combo.oLbx->nLast, -1);

    // Closed and dropped again: the same wrapped list.
    driver_.PressKey(gui::VK_ESCAPE);
    auto first = combo.oLbx;
    driver_.Click(combo.hWnd);
    EXPECT_EQ(combo.oLbx, first);
    driver_.PressKey(gui::VK_ESCAPE);
  });
}

// The mouse resting on the closed combo shows the window's tooltip with the combo's value (its
// cToolTip, by name too); it goes while the list is down and shows the new value after.
TEST_F(ComboToolTipTest, TheClosedComboShowsItsValueAsItsTooltip) {
  os::ManualClock clock;
  os::ScopedClock use_clock(clock);
  Run([&](TDialog&, TComboBoxEx& combo) {
    const auto shown = [] {
      const gui::Hwnd tip = GETTOOLTIP();
      return tip != 0 && gui::IsWindowVisible(tip) ? gui::GetWindowText(tip) : "<none>";
    };
    driver_.MoveTo(combo.hWnd, {20, 5});
    driver_.AdvanceClock(static_cast<uint64_t>(TWindow::nToolTip));
    EXPECT_EQ(shown(), "Caja");
    EXPECT_EQ(combo.Send("cToolTip").AsText(), "Caja");

    driver_.Click(combo.hWnd);
    ASSERT_NE(combo.oLbx, nullptr);
    const gui::Hwnd list = combo.oLbx->hWnd;
    driver_.MoveTo(list, ItemPoint(list, 3));
    EXPECT_EQ(shown(), "<none>") << "the list is down";
    EXPECT_EQ(combo.Send("cToolTip").AsText(), "");
    driver_.AdvanceClock(static_cast<uint64_t>(TWindow::nToolTip));
    EXPECT_EQ(shown(), "<none>");
    driver_.ClickAt(list, ItemPoint(list, 3));
    ASSERT_FALSE(gui::IsWindowVisible(list));

    driver_.MoveTo(combo.hWnd, {22, 6});
    driver_.AdvanceClock(static_cast<uint64_t>(TWindow::nToolTip));
    EXPECT_EQ(shown(), "Bancos") << "the value chosen since";
  });
}

TEST_F(ComboToolTipTest, ATipPassingTheScreensRightEdgeEndsTwentyPixelsBeforeIt) {
  Run([&](TDialog& dialog, TComboBoxEx& combo) {
    const int screen = gui::GetSystemMetrics(gui::SM_CXSCREEN);
    const gui::Hwnd tip = HoverLongItemFrom(screen - 150, dialog, combo);
    ASSERT_NE(tip, 0);
    const gui::Hwnd list = combo.oLbx->hWnd;
    const gui::Rect item = GETLBXITEMRECT(list, 2);
    const gui::Point item_on_screen = gui::ClientToScreen(list, {item.left, item.top});
    const gui::Rect at = gui::GetWindowRect(tip);
    EXPECT_FALSE(combo.oLbx->tip_wraps) << "narrower than the screen";
    EXPECT_GT(item_on_screen.x - 1 + at.Width(), screen) << "where it would have been";
    EXPECT_EQ(at.right, screen - 20);
    EXPECT_EQ(at.top, item_on_screen.y - 1) << "only moved left";
    EXPECT_EQ(at.Height(), item.Height() + 3);
    if (const char* folder = std::getenv("XB_LOOK_PNG")) {
      EXPECT_EQ(driver_.SavePng(tip, std::string(folder) + "/combo_tip_edge.png"), "");
    }
    // The whole text shows: the tip's last columns are blank from top to bottom.
    const gui::Rect client = gui::GetClientRect(tip);
    for (int y = 0; y < client.Height(); ++y) {
      EXPECT_EQ(driver_.Pixel(tip, client.Width() - 4, y), static_cast<gui::ColorRef>(kTipBack))
          << "row " << y;
    }
    driver_.PressKey(gui::VK_ESCAPE);
  });
}

TEST_F(ComboToolTipTest, ATextWiderThanTheScreenIsWrappedInATallerTip) {
  std::string huge;
  while (huge.size() < 1200) huge += "Acreedores por operaciones de tráfico "_w;
  Run(
      [&](TDialog& dialog, TComboBoxEx& combo) {
        const int screen = gui::GetSystemMetrics(gui::SM_CXSCREEN);
        const gui::Hwnd tip = HoverLongItemFrom(screen / 2, dialog, combo);
        ASSERT_NE(tip, 0);
        const gui::Hwnd list = combo.oLbx->hWnd;
        EXPECT_TRUE(combo.oLbx->tip_wraps);
        const gui::Rect item = GETLBXITEMRECT(list, 2);
        const gui::Point item_on_screen = gui::ClientToScreen(list, {item.left, item.top});
        const gui::Rect at = gui::GetWindowRect(tip);
        EXPECT_EQ(at.left, item_on_screen.x - 1);
        EXPECT_EQ(at.top, item_on_screen.y - 1);
        EXPECT_LE(at.right, screen - 10) << "the whole text on the screen";
        EXPECT_GT(at.Height(), 3 * item.Height()) << "several lines";
        if (const char* folder = std::getenv("XB_LOOK_PNG")) {
          EXPECT_EQ(driver_.SavePng(tip, std::string(folder) + "/combo_tip_wrapped.png"), "");
        }
        // Text on the last line too: some dark pixel in the tip's lower quarter.
        const gui::Rect client = gui::GetClientRect(tip);
        bool ink = false;
        for (int y = client.Height() * 3 / 4; y < client.Height() && !ink; ++y) {
          for (int x = 0; x < client.Width() && !ink; ++x) {
            const gui::ColorRef c = driver_.Pixel(tip, x, y);
            ink = (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80;
          }
        }
        EXPECT_TRUE(ink);
        driver_.PressKey(gui::VK_ESCAPE);
      },
      huge);
}

}  // namespace combo_tooltip
}  // namespace xb::ui
