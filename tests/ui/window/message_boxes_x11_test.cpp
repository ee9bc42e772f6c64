// The message boxes in real windows (the X11 display on a private Xvfb): closing a box with the
// window manager's close button and letting a timed box run out give the answers the boxes
// promise.
#include <string>

#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value.h"
#include "ui/window/message_boxes.h"
#include "tests/platform/gui/x11_probe.h"  // last: Xlib macros

namespace xb::ui {
namespace {

using gui::testing::X11Probe;
using namespace xb::literals;

class MessageBoxX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(probe_.Open(&error)) << error;
  }

  // Presses the close button of the box once it is on the screen.
  void CloseTheBoxWhenShown() {
    gui::SetTimer(0, 0, 50, [this](gui::Hwnd, uintptr_t id, uint64_t) {
      const gui::Hwnd box = gui::GetActiveWindow();
      if (box == 0 || !probe_.Viewable(box)) return;
      gui::KillTimer(0, id);
      probe_.PressCloseButton(box);
    });
  }

  X11Probe probe_;
};

TEST_F(MessageBoxX11Test, TheCloseButtonAnswersAsClosingTheBox) {
  struct Row {
    const char* name;
    std::function<int()> ask;
    int answer;
  };
  const Row rows[] = {
      {"yes-no", [] { return int(MSGYESNO(Value::Text("¿Seguir?"_w))); }, 0},
      {"no-yes", [] { return int(MSGNOYES(Value::Text("¿Borrar?"_w))); }, 0},
      {"stop", [] { return MSGSTOP(Value::Text("Parada")); }, 0},
      {"retry-cancel", [] { return int(MSGRETRYCANCEL(Value::Text("Reintentar"))); }, 0},
  };
  for (const Row& row : rows) {
    CloseTheBoxWhenShown();
    EXPECT_EQ(row.ask(), row.answer) << row.name;
  }
}

TEST_F(MessageBoxX11Test, ATimedBoxClosesItselfOnTime) {
  const uint64_t start = os::CurrentClock().TickMillis();
  EXPECT_EQ(ALERT(Value::Text("Se cierra sola"), Value::Int(1)), 0);
  const uint64_t took = os::CurrentClock().TickMillis() - start;
  EXPECT_GE(took, 1000u);
  EXPECT_LT(took, 4000u);
}

}  // namespace
}  // namespace xb::ui
