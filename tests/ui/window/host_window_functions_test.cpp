// The hosting product's balloon, menu-item drawing and solid fill as a program without a host has them, called
// by name as the host's code calls them.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/memvar.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/kit/menu.h"

namespace xb::ui::testing {
namespace {

// The destructor clears the memvars, so OWIN and oTip set through expressions do not carry over
// into the next test.
class HostWindowFunctionsTest : public WindowLayerTest {
 protected:
  ~HostWindowFunctionsTest() override { Memvars().Clear(); }
};

TEST_F(HostWindowFunctionsTest, TheBalloonShowsItsTextsInItsColoursBelowItsWindow) {
  auto w = ShownWindow("Globo", 300, 120);
  // The expressions refer to the window as oWin, and it is stored here under the upper-case name.
  Memvars().Set("OWIN", Value::FromObject(w));
  struct Case {
    const char* name;
    const char* texts;  // assignments before Show
    bool shown;
  };
  const Case cases[] = {
      {"header, body and footer", "oTip:cHeader := 'Cabecera', oTip:cBody := 'Texto del globo',"
                                  " oTip:cFoot := 'Pulse Alt+F'", true},
      {"a body alone", "oTip:cBody := 'Texto del globo'", true},
      {"nothing to say", "oTip:cFoot := 'Pie'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The constructor is called by name with positional arguments. 16777215 and 255 are the
    // colours the pixel checks later expect, at (3, 3) and (0, 0).
    expr::Evaluate("oTip := TC5TOOLTIP():New(0, 0, 1, 5, oWin, .F., 16777215, 255, 0, 2, 2)");
    expr::Evaluate(c.texts);
    // Show answers the balloon's handle as a number, or 0 when it shows nothing. With only a
    // footer set, the "nothing to say" case gets 0.
    const Value handle = expr::Evaluate("oTip:Show()");
    ASSERT_TRUE(handle.IsNumber());
    const gui::Hwnd tip = static_cast<gui::Hwnd>(handle.num());
    EXPECT_EQ(tip != 0, c.shown);
    // GETTOOLTIP follows the balloon just shown, and is 0 in the case that shows nothing.
    EXPECT_EQ(GETTOOLTIP(), tip) << "the tooltip shown";
    if (!c.shown) continue;
    EXPECT_TRUE(gui::IsWindowVisible(tip));
    // Below the window's client area, 7 pixels in (the defaults of the window's balloon).
    const gui::Rect at = gui::GetWindowRect(tip);
    // The expected top-left corner is 7 pixels right of the client's left and 7 below its bottom,
    // turned into screen coordinates.
    const gui::Point corner =
        gui::ClientToScreen(w->hWnd, gui::Point{7, gui::GetClientRect(w->hWnd).Height() + 7});
    EXPECT_EQ(at.left, corner.x);
    EXPECT_EQ(at.top, corner.y);
    gui::UpdateWindow(tip);
    // Only the first case saves a picture, to XB_KEEP_PNG's folder or else the test's temp folder.
    // An empty answer from SavePng means it worked.
    if (std::string_view(c.name) == "header, body and footer") {
      const char* keep = std::getenv("XB_KEEP_PNG");
      EXPECT_EQ(driver_.SavePng(tip, (keep ? std::string(keep) : ::testing::TempDir()) +
                                         "/host-balloon.png"),
                "");
    }
    // The border in the colour given, the pane in the other; the texts in black on it.
    EXPECT_EQ(driver_.Pixel(tip, 0, 0), 255u);
    EXPECT_EQ(driver_.Pixel(tip, 3, 3), 16777215u);
    const gui::Rect r = gui::GetClientRect(tip);
    // Counts the pixels inside the 1-pixel border that are dark, meaning each of the three 8-bit
    // channels is below 0x60. More than 20 such pixels means text was drawn.
    int ink = 0;
    for (int y = 1; y < r.Height() - 1; ++y) {
      for (int x = 1; x < r.Width() - 1; ++x) {
        const gui::ColorRef px = driver_.Pixel(tip, x, y);
        const bool dark = (px & 0xFF) < 0x60 && ((px >> 8) & 0xFF) < 0x60 && ((px >> 16) & 0xFF) < 0x60;
        ink += dark ? 1 : 0;
      }
    }
    EXPECT_GT(ink, 20) << "the texts are drawn, dark on the pane";
    // End destroys the balloon and clears the current tooltip.
    expr::Evaluate("oTip:End()");
    EXPECT_EQ(GETTOOLTIP(), 0u);
    EXPECT_FALSE(gui::IsWindow(tip));
  }
  // A window's own balloon afterwards has the framework's colours again.
  w->cToolTip = Value::Text("Propio");
  // The window's own balloon must not keep the 255 border left behind by the balloon above.
  w->ShowToolTip();
  ASSERT_NE(GETTOOLTIP(), 0u);
  gui::UpdateWindow(GETTOOLTIP());
  EXPECT_NE(driver_.Pixel(GETTOOLTIP(), 0, 0), 255u);
}

// The host hook calls MENUDRAWITEMBLACK by name, passing a DrawItemStruct address as a number.
// That number is taken as a record only while that very record is being drawn.
TEST_F(HostWindowFunctionsTest, MenuItemsAreDrawnByNameOnlyWhileTheyAreBeingDrawn) {
  auto w = ShownWindow("Menu", 300, 120);
  auto bar = TMenu::New(false);
  auto item = TMenuItem::New("&Abrir");
  bar->Add(item);
  w->SetMenu(bar);
  // A host's drawing that hands the record on to the function by name.
  std::vector<Value> answers;
  HostLook host;
  // The first call passes the address plus 8 and must answer false. The second passes the exact
  // address with the prompt, the popup flag and 0, and its answer is returned to say whether the
  // item was drawn.
  host.draw_menu_item = [&answers](const gui::DrawItemStruct& dis, std::string_view prompt,
                                   bool popup) {
    // Another number, even while an item is being drawn, is not taken as a record.
    answers.push_back(CallRegisteredOrNil(
        "MENUDRAWITEMBLACK",
        {Value::Int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&dis)) + 8)}));
    answers.push_back(CallRegisteredOrNil(
        "MENUDRAWITEMBLACK", {Value::Int(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&dis))),
                              Value::Text(prompt), Value::Logical(popup), Value::Int(0)}));
    return answers.back().AsLogical(false);
  };
  SetHostLook(host);
  // A black 150 x 20 bitmap serves as the item's device context, so any drawing shows as a pixel
  // that is not black at (140, 10).
  auto surface = gui::CreateBitmap(150, 20);
  gui::Dc dc = gui::Dc::CreateCompatible();
  dc.SelectObject(surface);
  gui::FillRect(dc, gui::Rect{0, 0, 150, 20}, *gui::CreateSolidBrush(gui::kBlack));
  gui::DrawItemStruct dis;
  dis.CtlType = gui::ODT_MENU;
  dis.itemID = static_cast<uint32_t>(item->nId);
  dis.itemAction = gui::ODA_DRAWENTIRE;
  dis.hwndItem = bar->hMenu;
  // hDC carries the address of the Dc object itself.
  dis.hDC = reinterpret_cast<uintptr_t>(&dc);
  dis.right = 150;
  dis.bottom = 20;
  // WM_DRAWITEM answers 1 once the hook has drawn the item.
  EXPECT_EQ(gui::SendMessage(w->hWnd, gui::WM_DRAWITEM, 0, reinterpret_cast<gui::LParam>(&dis)), 1);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_FALSE(answers[0].AsLogical(true)) << "a number that is not the record";
  EXPECT_TRUE(answers[1].AsLogical(false)) << "the record being drawn";
  EXPECT_NE(surface->Pixel(140, 10), gui::kBlack) << "the kit drew the item";
  // Outside the drawing the same address, or any other number, is not taken as a record.
  struct Case {
    const char* name;
    std::string call;
  };
  const Case cases[] = {
      {"the record after its drawing",
       "MENUDRAWITEMBLACK(" + std::to_string(reinterpret_cast<uintptr_t>(&dis)) + ", 'x', .F., 0)"},
      {"any number", "MENUDRAWITEMBLACK(4096, 'x', .F., 0)"},
      {"no address", "MENUDRAWITEMBLACK()"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(expr::Evaluate(c.call).AsLogical(true)) << c.name;
  }
  // Clearing the host look leaves later tests drawing without the hook.
  SetHostLook({});
}

// FILLSOLIDRECT takes a registered DC handle, an array of {top, left, bottom, right} and a colour.
// {2, 5, 8, 15} fills columns 5..14 and rows 2..7, leaving the right and bottom edges out.
TEST_F(HostWindowFunctionsTest, FillSolidRectFillsTheRectangleOfTheDeviceContext) {
  gui::Dc memory = gui::Dc::CreateCompatible();
  memory.SelectObject(gui::CreateBitmap(20, 20));
  gui::FillRect(memory, gui::Rect{0, 0, 20, 20}, *gui::CreateSolidBrush(gui::kWhite));
  // The Dc is moved into a table and a numeric handle comes back, which script code can pass
  // around. DcFrom finds the Dc again and DeleteDc releases it.
  const gui::Hgdi dc = gui::RegisterDc(std::move(memory));
  const FunctionTable& table = Functions();
  // {top, left, bottom, right}
  std::vector<Value> args = {Value::Int(dc),
                             Value::NewArray({Value::Int(2), Value::Int(5), Value::Int(8), Value::Int(15)}),
                             Value::Int(255)};
  table.Find("FILLSOLIDRECT")->fn(Args(std::span<Value>(args)));
  gui::Dc& filled = *gui::DcFrom(dc);
  EXPECT_EQ(gui::GetPixel(filled, 5, 2), 255u) << "top-left corner";
  EXPECT_EQ(gui::GetPixel(filled, 14, 7), 255u) << "bottom-right corner, inside";
  EXPECT_EQ(gui::GetPixel(filled, 15, 7), gui::kWhite) << "right edge left out";
  EXPECT_EQ(gui::GetPixel(filled, 5, 8), gui::kWhite) << "bottom edge left out";
  EXPECT_EQ(gui::GetPixel(filled, 4, 2), gui::kWhite);
  std::vector<Value> no_dc = {Value::Int(0), args[1], args[2]};
  // Handle 0 names no device context, and the call answers nil.
  EXPECT_TRUE(table.Find("FILLSOLIDRECT")->fn(Args(std::span<Value>(no_dc))).IsNil());
  gui::DeleteDc(dc);
}

}  // namespace
}  // namespace xb::ui::testing
