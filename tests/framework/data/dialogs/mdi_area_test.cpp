// The MDI client rectangle of the main window, and 0 without one.
#include "framework/data/dialogs/mdi_area.h"

#include <gtest/gtest.h>

#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "tests/framework/data/dialogs/dialogs_fixture.h"
#include "ui/window/mdi_window.h"

namespace xb::framework::testing {
namespace {

std::weak_ptr<ui::TMdiFrame>& Frame() {
  static std::weak_ptr<ui::TMdiFrame> frame;
  return frame;
}

TEST_F(DataWindowTest, MdiClientRectangleOfTheMainWindow) {
  // This check runs before OWND is registered below, so no main window is found and the right edge
  // is 0.
  EXPECT_EQ(NMDIRIGHT(), 0) << "no main window";
  auto frame = ui::TMdiFrame::New(0, 0, 400, 600, "Contabilidad", 0, nullptr, true);
  ASSERT_NE(frame, nullptr);
  Frame() = frame;
  // The fixture's TearDown registers OWND again afterwards with a nil answer.
  Functions().Register("OWND", [](Args) -> Value {
    auto main = Frame().lock();
    return main ? Value::FromObject(main) : Value();
  });
  // Each of the four NMDI functions must match one side of the client rectangle of the frame's MDI
  // client window.
  const gui::Rect client = gui::GetClientRect(frame->oWndClient->hWnd);
  EXPECT_EQ(NMDITOP(), client.top);
  EXPECT_EQ(NMDILEFT(), client.left);
  EXPECT_EQ(NMDIBOTTOM(), client.bottom);
  EXPECT_EQ(NMDIRIGHT(), client.right);
  EXPECT_GT(NMDIRIGHT(), 500);
  EXPECT_GT(NMDIBOTTOM(), 300);
  Frame().reset();
}

}  // namespace
}  // namespace xb::framework::testing
