// Windows: handles, creation and destruction, relations, geometry, focus, capture, key state.
#include <set>

#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

using WindowTest = GuiTest;

// Makes 50 popups and requires their handles to differ in the low 16 bits. It then destroys one of
// them. A dead handle must stay dead even after many later creations, so every query, send and
// post on it comes back empty or failing.
TEST_F(WindowTest, HandlesAreUniqueInTheirLow16BitsAndStaleHandlesStayDead) {
  std::vector<Hwnd> made;
  std::set<uint32_t> low;
  for (int i = 0; i < 50; ++i) {
    const Hwnd h = MakeWindow(nullptr, WS_POPUP);
    ASSERT_NE(h, 0u);
    // insert(...).second is false when the low 16 bits are already in the set, so any collision
    // fails here, and the index names the window that collided.
    EXPECT_TRUE(low.insert(h & 0xFFFF).second) << "window " << i;
    made.push_back(h);
  }
  const Hwnd old = made[10];
  ASSERT_TRUE(DestroyWindow(old));
  EXPECT_FALSE(IsWindow(old));
  // Reusing the slot must not revive the old handle.
  for (int i = 0; i < 60; ++i) MakeWindow(nullptr, WS_POPUP);
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(GetClassName(old), "");
  EXPECT_EQ(SendMessage(old, WM_GETTEXTLENGTH), 0);
  EXPECT_FALSE(PostMessage(old, WM_USER));
}

// log_ records each message that MakeLogged's procedure sees, as "name:number"; only the first
// five entries are checked, so later messages do not break the test.
TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndAProcedureCanRefuse) {
  const Hwnd h = MakeLogged("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(h, 0u);
  ASSERT_GE(log_.size(), 5u);
  EXPECT_EQ(log_[0], "w:" + std::to_string(WM_NCCREATE));
  EXPECT_EQ(log_[1], "w:" + std::to_string(WM_CREATE));
  EXPECT_EQ(log_[2], "w:" + std::to_string(WM_SIZE));
  EXPECT_EQ(log_[3], "w:" + std::to_string(WM_MOVE));
  EXPECT_EQ(log_[4], "w:" + std::to_string(WM_SHOWWINDOW));
  EXPECT_TRUE(IsWindowVisible(h));

  // Returning -1 from WM_CREATE must abort creation: the call yields 0 and the live window count
  // is unchanged, so nothing half-made is left behind.
  const int before = WindowCount();
  const Hwnd refused = MakeWindow([](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_CREATE) return -1;
    return std::nullopt;
  });
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(WindowCount(), before);
  EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, 0), 0u);
  // WS_CHILD with parent 0 must fail like an unknown class does.
  EXPECT_EQ(CreateWindow(kClass, "", WS_CHILD, 0, 0, 10, 10, 0), 0u) << "a child needs a parent";
}

// Top window 300x200 at (100,50). A 3-pixel frame on each side leaves 294 wide; the 19-pixel
// caption and two frames leave 175 high. The client origin is therefore (100+3, 50+3+19) =
// (103,72).
TEST_F(WindowTest, ClientAndScreenCoordinatesAccountForFramesAndCaptions) {
  const Hwnd top = MakeWindow(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, {100, 50, 400, 250});
  const Rect wr = GetWindowRect(top);
  EXPECT_EQ(wr, (Rect{100, 50, 400, 250}));
  const Rect cr = GetClientRect(top);
  // A caption (19) and a 3-pixel dialog frame.
  EXPECT_EQ(cr.Width(), 300 - 6);
  EXPECT_EQ(cr.Height(), 200 - 6 - 19);
  EXPECT_EQ(ClientToScreen(top, {0, 0}), (Point{103, 72}));

  // The child's rectangle is in the parent's client coordinates. Its screen rectangle is that
  // offset by (103,72), and its one-pixel WS_BORDER shrinks the client by 2 each way and moves the
  // origin to (114,93).
  const Hwnd child = MakeWindow(nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, top, {10, 20, 110, 70});
  EXPECT_EQ(GetWindowRect(child), (Rect{113, 92, 213, 142}));
  EXPECT_EQ(GetClientRect(child), (Rect{0, 0, 98, 48}));
  EXPECT_EQ(ClientToScreen(child, {0, 0}), (Point{114, 93}));
  EXPECT_EQ(ScreenToClient(child, {114, 93}), (Point{0, 0}));
  // (114,93) minus the parent's client origin (103,72) gives (11,21).
  EXPECT_EQ(MapWindowPoint(child, top, {0, 0}), (Point{11, 21}));
  EXPECT_EQ(WindowFromPoint({150, 100}), child);
  // (105,200) lies inside top but below the child's bottom edge at 142, so the hit falls to top.
  EXPECT_EQ(WindowFromPoint({105, 200}), top);

  // The inverse of the client calculation: 294+6 = 300 and 175+6+19 = 200.
  const Rect adjusted = AdjustWindowRectEx({0, 0, 294, 175}, WS_POPUP | WS_CAPTION, 0);
  EXPECT_EQ(adjusted.Width(), 300);
  EXPECT_EQ(adjusted.Height(), 200);

  // The size given to MoveWindow is the window size, so the one-pixel border again takes 2 off
  // each dimension.
  ASSERT_TRUE(MoveWindow(child, 0, 0, 50, 30));
  EXPECT_EQ(GetClientRect(child), (Rect{0, 0, 48, 28}));
}

TEST_F(WindowTest, DestroyingAParentDestroysChildrenAndOwnedWindows) {
  const Hwnd top = MakeLogged("top");
  const Hwnd child = MakeLogged("child", WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10});
  const Hwnd owned = MakeLogged("owned", WS_POPUP | WS_VISIBLE, top);
  // Creation messages are cleared so that only those from the destruction are filtered below.
  log_.clear();
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(owned));
  std::vector<std::string> destroys;
  for (const std::string& e : log_) {
    if (e.ends_with(":" + std::to_string(WM_DESTROY)) ||
        e.ends_with(":" + std::to_string(WM_NCDESTROY))) {
      destroys.push_back(e);
    }
  }
  // The owned window is destroyed completely first. The parent then gets WM_DESTROY before its
  // child, and its WM_NCDESTROY comes only after the child's.
  const std::vector<std::string> expected = {
      "owned:" + std::to_string(WM_DESTROY), "owned:" + std::to_string(WM_NCDESTROY),
      "top:" + std::to_string(WM_DESTROY),   "child:" + std::to_string(WM_DESTROY),
      "child:" + std::to_string(WM_NCDESTROY), "top:" + std::to_string(WM_NCDESTROY)};
  EXPECT_EQ(destroys, expected);
}

// other, made last, starts in front. Bringing main forward must also lift its owned tool window,
// placed just above main, so tool wins the hit test where the three overlap.
TEST_F(WindowTest, OwnedWindowsStayInFrontOfTheirOwner) {
  const Hwnd main = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, 0, {0, 0, 300, 200});
  const Hwnd tool = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, main, {50, 50, 150, 150});
  const Hwnd other = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, 0, {0, 0, 300, 200});
  EXPECT_EQ(GetTopWindow(0), other);
  BringWindowToTop(main);
  EXPECT_EQ(GetTopWindow(0), tool);
  EXPECT_EQ(GetWindow(tool, GW_HWNDNEXT), main);
  EXPECT_EQ(WindowFromPoint({100, 100}), tool);
}

// The procedure destroys its own window while handling WM_USER. IsWindow is already false inside
// that call, yet the handler keeps running and returns normally. The WM_USER+1 queued behind it
// must be discarded, not delivered.
TEST_F(WindowTest, AHandlerMayDestroyItsOwnWindow) {
  int after = 0;
  Hwnd self = 0;
  self = MakeWindow([&](Hwnd h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_USER) {
      DestroyWindow(h);
      // The window is gone for everyone, but this handler is still running safely.
      EXPECT_FALSE(IsWindow(h));
      return 7;
    }
    if (m == WM_USER + 1) ++after;
    return std::nullopt;
  });
  PostMessage(self, WM_USER);
  PostMessage(self, WM_USER + 1);
  driver_.Pump();
  EXPECT_FALSE(IsWindow(self));
  EXPECT_EQ(after, 0) << "messages posted to a destroyed window are dropped";
}

// The last arguments to MakeWindow are the control ID and the window text.
TEST_F(WindowTest, RelationsEnumerationClassesAndTexts) {
  const Hwnd top = MakeWindow(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, {0, 0, 300, 200}, 0,
                              "Principal");
  const Hwnd a = MakeWindow(nullptr, WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10}, 11, "a");
  const Hwnd b = MakeWindow(nullptr, WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10}, 12, "b");
  const Hwnd a1 = MakeWindow(nullptr, WS_CHILD | WS_VISIBLE, a, {0, 0, 5, 5}, 13, "a1");
  std::vector<Hwnd> order;
  EnumChildWindows(top, [&](Hwnd h) {
    order.push_back(h);
    return true;
  });
  // Enumeration is depth first: a, then a's child a1, then b, in creation order.
  EXPECT_EQ(order, (std::vector<Hwnd>{a, a1, b}));
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
  EXPECT_EQ(GetParent(a1), a);
  EXPECT_TRUE(IsChild(top, a1));
  EXPECT_EQ(GetAncestorRoot(a1), top);
  EXPECT_EQ(GetDlgCtrlID(b), 12);
  EXPECT_EQ(GetClassName(a), kClass);
  // The title is matched regardless of case ("PRINCIPAL" finds "Principal").
  EXPECT_EQ(FindWindow("xbtestwindow", "PRINCIPAL"), top);
  // The search runs among top's children and starts after a, so it reaches b.
  EXPECT_EQ(FindWindowEx(top, a, "", "b"), b);
  EXPECT_TRUE(SetWindowText(a, "nuevo"));
  EXPECT_EQ(GetWindowText(a), "nuevo");
  EXPECT_EQ(GetWindowTextLength(a), 5);
  // Property names ignore case. RemoveProp returns the stored value, and afterwards GetProp gives
  // 0.
  SetProp(a, "Owner", 42);
  EXPECT_EQ(GetProp(a, "OWNER"), 42);
  EXPECT_EQ(RemoveProp(a, "owner"), 42);
  EXPECT_EQ(GetProp(a, "owner"), 0);
  // Reparenting a1 from a to b must succeed and be seen by GetParent.
  ASSERT_TRUE(SetParent(a1, b));
  EXPECT_EQ(GetParent(a1), b);
  EXPECT_TRUE(IsClassRegistered("BUTTON"));
  EXPECT_TRUE(IsClassRegistered("#32770"));
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocusAndLeavesHiddenOrDisabledWindows) {
  const Hwnd top = MakeWindow(nullptr);
  std::vector<std::string> events;
  // Builds a procedure that records "name+" on WM_SETFOCUS and "name-" on WM_KILLFOCUS. events is
  // captured by reference, so every tracker appends to the same list.
  auto tracker = [&](const char* name) {
    return [&events, name](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
      if (m == WM_SETFOCUS) events.push_back(std::string(name) + "+");
      if (m == WM_KILLFOCUS) events.push_back(std::string(name) + "-");
      return std::nullopt;
    };
  };
  const Hwnd a = MakeWindow(tracker("a"), WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10});
  const Hwnd b = MakeWindow(tracker("b"), WS_CHILD | WS_VISIBLE, top, {20, 0, 30, 10});
  SetFocus(a);
  EXPECT_EQ(GetFocus(), a);
  // SetFocus returns the window that held the focus before. The old holder is told it lost the
  // focus before the new one is told it gained it.
  EXPECT_EQ(SetFocus(b), a);
  EXPECT_EQ(events, (std::vector<std::string>{"a+", "a-", "b+"}));
  // Hiding the focused window must take the focus away from it.
  ShowWindow(b, SW_HIDE);
  EXPECT_NE(GetFocus(), b);
  SetFocus(a);
  EnableWindow(a, false);
  EXPECT_NE(GetFocus(), a);
  // After EnableWindow(a, false), a has lost the focus and SetFocus refuses it, returning 0. The
  // top window stays active throughout.
  EXPECT_EQ(SetFocus(a), 0u) << "a disabled window cannot take the focus";
  EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(WindowTest, CaptureSendsTheMouseToTheCapturingWindow) {
  const Hwnd top = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, 0, {0, 0, 300, 200});
  std::vector<Point> seen;
  const Hwnd a = MakeWindow(
      [&](Hwnd, uint32_t m, WParam, LParam l) -> std::optional<LResult> {
        if (m == WM_MOUSEMOVE) seen.push_back({XFromLParam(l), YFromLParam(l)});
        return std::nullopt;
      },
      WS_CHILD | WS_VISIBLE, top, {10, 10, 60, 60});
  // (200,150) is outside a's rectangle (10..60), so without capture a sees nothing.
  InjectMouse(WM_MOUSEMOVE, {200, 150});
  driver_.Pump();
  EXPECT_TRUE(seen.empty());
  SetCapture(a);
  InjectMouse(WM_MOUSEMOVE, {200, 150});
  driver_.Pump();
  ASSERT_EQ(seen.size(), 1u);
  // top is a frameless popup at the screen origin and a has no border, so a's client origin is
  // (10,10): (200,150) becomes (190,140).
  EXPECT_EQ(seen[0], (Point{190, 140})) << "client coordinates of the capturing window";
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(WindowTest, AWindowsOwnScrollBarsReportClicksAndKeepTheirPosition) {
  std::vector<std::pair<uint32_t, int>> got;
  const Hwnd h = MakeWindow(
      [&](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
        // SB_ENDSCROLL notifications are filtered out so that only the action codes are compared.
        if ((m == WM_VSCROLL || m == WM_HSCROLL) && LoWord(w) != SB_ENDSCROLL) {
          got.push_back({m, LoWord(w)});
        }
        return std::nullopt;
      },
      WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0, {0, 0, 200, 150});
  // Each scroll bar takes 16 pixels: 200-16 = 184 and 150-16 = 134.
  EXPECT_EQ(GetClientRect(h), (Rect{0, 0, 184, 134}));
  ASSERT_TRUE(SetScrollRange(h, SB_VERT, 0, 10, true));
  // 30 exceeds the range 0..10. The call returns the old position 0 and stores the clamped 10,
  // which puts the thumb at the bottom.
  EXPECT_EQ(SetScrollPos(h, SB_VERT, 30, true), 0);
  EXPECT_EQ(GetScrollPos(h, SB_VERT), 10) << "kept within the range";
  SetScrollRange(h, SB_HORZ, 0, 4, true);
  const Rect wr = GetWindowRect(h);
  // x = 192 lies in the vertical bar (184..200) and y = 142 in the horizontal bar (134..150). The
  // horizontal position stays 0, so its thumb is at the left.
  InjectMouse(WM_LBUTTONDOWN, {wr.left + 192, wr.top + 5});    // up arrow
  InjectMouse(WM_LBUTTONDOWN, {wr.left + 192, wr.top + 30});   // above the thumb (at the bottom)
  InjectMouse(WM_LBUTTONDOWN, {wr.left + 150, wr.top + 142});  // right of the thumb (at the left)
  driver_.Pump();
  const std::vector<std::pair<uint32_t, int>> expected = {
      {WM_VSCROLL, SB_LINEUP}, {WM_VSCROLL, SB_PAGEUP}, {WM_HSCROLL, SB_PAGEDOWN}};
  EXPECT_EQ(got, expected);
}

TEST_F(WindowTest, KeyStateFollowsInputAndToggles) {
  // A negative state means the key is down, and bit 0 is the toggle. The toggle is read first
  // because the test cannot assume its starting value.
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  const int toggled = GetKeyState(VK_CONTROL) & 1;
  SetKeyDown(VK_CONTROL, true);
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  SetKeyDown(VK_CONTROL, false);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_EQ(GetKeyState(VK_CONTROL) & 1, 1 - toggled) << "one press toggles";
  MakeWindow(nullptr);
  InjectKey(VK_SHIFT, true);
  // GetAsyncKeyState reflects the injected key with no Pump in between.
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  InjectKey(VK_SHIFT, false);
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
}

TEST_F(WindowTest, PaintingFillsTheClassBackgroundAndDrawsTheFrame) {
  const Hwnd top = MakeWindow(
      [](Hwnd h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
        if (m != WM_PAINT) return std::nullopt;
        PaintStruct ps;
        Dc dc = BeginPaint(h, &ps);
        const BrushPtr red = CreateSolidBrush(Rgb(255, 0, 0));
        // FillRect takes client coordinates, like driver_.Pixel below.
        FillRect(dc, Rect{10, 10, 20, 20}, *red);
        EndPaint(h, ps);
        return 0;
      },
      WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, {0, 0, 200, 100});
  EXPECT_EQ(driver_.Pixel(top, 15, 15), Rgb(255, 0, 0));
  // Pixels the procedure left untouched show the class background, here the window system colour.
  EXPECT_EQ(driver_.Pixel(top, 50, 50), GetSysColor(kColorWindow));
  const BitmapPtr image = driver_.Capture(top);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Pixel(100, 10), GetSysColor(kColorActiveCaption)) << "the caption bar";
  // Capture covers the whole window, frame included: x = 3+10 = 13 and y = 3+19+10 = 32.
  EXPECT_EQ(image->Pixel(13, 32), Rgb(255, 0, 0)) << "client (10,10) lies at (13,32)";
}

// A child made and painted while its new parent still waits for its first painting: the
// parent paints over it, and the child is painted again after.
TEST_F(WindowTest, AParentThatPaintsOverAChildHasItPaintedAgain) {
  const Hwnd top = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, 0, {0, 0, 200, 100});
  // Pumping paints top now, so only parent's and child's paints are still pending.
  driver_.Pump();
  const auto filler = [](ColorRef colour) {
    return [colour](Hwnd h, uint32_t m, WParam, LParam) -> std::optional<LResult> {
      if (m != WM_PAINT) return std::nullopt;
      PaintStruct ps;
      Dc dc = BeginPaint(h, &ps);
      FillRect(dc, GetClientRect(h), *CreateSolidBrush(colour));
      EndPaint(h, ps);
      return 0;
    };
  };
  const Hwnd parent = MakeWindow(filler(Rgb(0, 0, 200)), WS_CHILD | WS_VISIBLE, top,
                                 {0, 0, 200, 100});
  int child_paints = 0;
  const Hwnd child = MakeWindow(
      [&, fill = filler(Rgb(0, 160, 0))](Hwnd h, uint32_t m, WParam w, LParam l) {
        if (m == WM_PAINT) ++child_paints;
        return fill(h, m, w, l);
      },
      WS_CHILD | WS_VISIBLE, parent, {20, 20, 60, 60});
  UpdateWindow(child);  // the child first: its parent has not painted yet
  EXPECT_EQ(child_paints, 1);
  EXPECT_EQ(driver_.Pixel(parent, 5, 5), Rgb(0, 0, 200));
  EXPECT_EQ(driver_.Pixel(child, 20, 20), Rgb(0, 160, 0)) << "the child is on top";
  // Nothing runs between the two counts except the Pixel reads, so they are what let the parent's
  // pending paint cover the child and the child be painted a second time.
  EXPECT_EQ(child_paints, 2);
}

}  // namespace
}  // namespace xb::gui::testing
