// The X11 display on a private Xvfb: what the X server shows is what the window system drew,
// and a person's mouse and keys (XTEST) and the window manager's close button reach the dialogs
// as the system's own messages.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/gui/controls.h"
#include "platform/gui/demo_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/mdi.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/xbase/text.h"
#include "tests/stand_in/stand_in.h"
#include "tests/platform/gui/x11_probe.h"
#include "tests/test_main.h"

namespace xb::gui::testing {
namespace {

using namespace xb::literals;

class X11DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(probe_.Open(&error)) << error;
  }

  // The demo's form, shown modeless; its procedure records the command that ended it.
  Hwnd OpenForm() {
    const Hwnd dlg = CreateDialogIndirect(
        DemoFormTemplate(), 0, [this](Hwnd h, uint32_t msg, WParam w, LParam) -> intptr_t {
          if (msg == WM_INITDIALOG) return 1;
          if (msg == WM_COMMAND && (LoWord(w) == IDOK || LoWord(w) == IDCANCEL)) {
            ended_with_ = LoWord(w);
            EndDialog(h, LoWord(w));
            return 1;
          }
          return 0;
        });
    ShowWindow(dlg, SW_SHOW);
    EXPECT_TRUE(X11Probe::RunUntil([&] { return probe_.Viewable(dlg); })) << "never mapped";
    EXPECT_TRUE(X11Probe::RunUntil([&] { return GetForegroundWindow() == dlg && GetFocus() != 0; }));
    return dlg;
  }

  // Where the X server shows a top-level window otherwise than it was drawn (its client area
  // when it has a caption, which the window manager draws; else the whole window): "" when
  // every pixel agrees, else the count and the first.
  std::string DifferingPixels(Hwnd top) {
    const Rect wr = GetWindowRect(top);
    Rect part{0, 0, wr.Width(), wr.Height()};
    if ((static_cast<uint32_t>(GetWindowLong(top, GWL_STYLE)) & WS_CAPTION) == WS_CAPTION) {
      const Point o = MapWindowPoint(top, 0, {0, 0});
      const Rect client = GetClientRect(top);
      part = Rect{o.x - wr.left, o.y - wr.top, o.x - wr.left + client.Width(),
                  o.y - wr.top + client.Height()};
    }
    const unsigned long win = X11WindowOf(top);
    if (win == 0) return "no X window";
    XImage* image = XGetImage(probe_.person(), win, 0, 0, static_cast<unsigned>(part.Width()),
                              static_cast<unsigned>(part.Height()), AllPlanes, ZPixmap);
    if (image == nullptr) return "no image";
    const BitmapPtr surface = GetWindowSurface(top);
    surface->Flush();
    int differ = 0;
    std::string first;
    for (int y = 0; y < part.Height(); ++y) {
      for (int x = 0; x < part.Width(); ++x) {
        const unsigned long rgb = XGetPixel(image, x, y);
        const ColorRef on_server = Rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        const ColorRef drawn = surface->Pixel(part.left + x, part.top + y);
        if (on_server != drawn && differ++ == 0) {
          first = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    XDestroyImage(image);
    return differ == 0 ? "" : std::to_string(differ) + " pixels differ, the first at " + first;
  }

  X11Probe probe_;
  int ended_with_ = 0;
};

TEST_F(X11DisplayTest, TheServerShowsTheDialogAsDrawnOffScreen) {
  const Hwnd dlg = OpenForm();
  const Rect client = GetClientRect(dlg);
  const unsigned long win = X11WindowOf(dlg);
  ASSERT_NE(win, 0u);
  XWindowAttributes a{};
  XGetWindowAttributes(probe_.person(), win, &a);
  EXPECT_EQ(a.width, client.Width());
  EXPECT_EQ(a.height, client.Height());
  char* name = nullptr;
  ASSERT_NE(XFetchName(probe_.person(), win, &name), 0);
  EXPECT_EQ(std::string(name), std::string("Actualización"_w)) << "the caption, in Latin-1";
  XFree(name);

  X11Probe::RunUntil([] { return false; }, 200);  // let every paint reach the server
  EXPECT_EQ(DifferingPixels(dlg), "");
}

// A part of a window that another X window covered and gave back (the server keeps nothing of
// it) is drawn again to its last pixel.
TEST_F(X11DisplayTest, APartUncoveredIsDrawnAgainToItsLastPixel) {
  const Hwnd dlg = OpenForm();
  X11Probe::RunUntil([] { return false; }, 200);
  ASSERT_EQ(DifferingPixels(dlg), "");
  // The person's window over the middle of the dialog, away from its edges.
  const Point at = probe_.OnRoot(dlg, {20, 15});
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = BlackPixel(probe_.person(), DefaultScreen(probe_.person()));
  const Window cover = XCreateWindow(probe_.person(), DefaultRootWindow(probe_.person()), at.x,
                                     at.y, 61, 37, 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(probe_.person(), cover);
  XSync(probe_.person(), False);
  X11Probe::RunUntil([] { return false; }, 100);
  XDestroyWindow(probe_.person(), cover);
  XSync(probe_.person(), False);
  X11Probe::RunUntil([] { return false; }, 200);
  EXPECT_EQ(DifferingPixels(dlg), "");
}

// A pop-up shown over the active window before the server has reported that window mapped
// stays in front of it when the active window gets the keyboard: the server stacks the windows
// as the window system does.
TEST_F(X11DisplayTest, APopUpShownOverTheActiveWindowStaysInFront) {
  if (!IsClassRegistered("X11PopUp")) {
    WindowClass wc;
    wc.name = "X11PopUp";
    wc.background = CreateSolidBrush(Rgb(0, 128, 0));
    wc.proc = DefWindowProc;
    RegisterClass(wc);
  }
  const Hwnd dlg = CreateDialogIndirect(DemoFormTemplate(), 0,
                                        [](Hwnd, uint32_t msg, WParam, LParam) -> intptr_t {
                                          return msg == WM_INITDIALOG ? 1 : 0;
                                        });
  ShowWindow(dlg, SW_SHOW);
  // At once, as a combo box drops its list: no event of the server has been read yet.
  const Rect wr = GetWindowRect(dlg);
  const Hwnd popup = CreateWindowEx(0, "X11PopUp", "", WS_POPUP | WS_BORDER, wr.left + 30,
                                    wr.top + 60, 120, 80, dlg);
  SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(popup, SW_SHOWNA);
  ASSERT_EQ(GetActiveWindow(), dlg);
  ASSERT_TRUE(X11Probe::RunUntil([&] { return probe_.Viewable(dlg) && probe_.Viewable(popup); }));
  X11Probe::RunUntil([] { return false; }, 300);
  // The root's children, from the bottom of the stack to the top.
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  ASSERT_NE(XQueryTree(probe_.person(), DefaultRootWindow(probe_.person()), &root, &parent,
                       &children, &count), 0);
  int dialog_place = -1, popup_place = -1;
  for (unsigned i = 0; i < count; ++i) {
    if (children[i] == X11WindowOf(dlg)) dialog_place = static_cast<int>(i);
    if (children[i] == X11WindowOf(popup)) popup_place = static_cast<int>(i);
  }
  if (children != nullptr) XFree(children);
  ASSERT_GE(dialog_place, 0);
  EXPECT_GT(popup_place, dialog_place) << "the pop-up above the dialog";
  EXPECT_EQ(DifferingPixels(popup), "") << "the pop-up shows what it drew";
}

// An MDI child's caption is drawn by the window system, not by the window manager: its
// minimise and maximise boxes answer a person's mouse on the X server.
TEST_F(X11DisplayTest, AnMdiChildsCaptionBoxesMinimiseAndMaximiseByMouse) {
  if (!IsClassRegistered("X11MdiDoc")) {
    WindowClass wc;
    wc.name = "X11MdiDoc";
    wc.background = CreateSolidBrush(GetSysColor(kColorWindow));
    wc.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) { return DefMDIChildProc(h, m, w, l); };
    RegisterClass(wc);
  }
  Hwnd client = 0;
  if (!IsClassRegistered("X11MdiFrame")) {
    WindowClass wc;
    wc.name = "X11MdiFrame";
    wc.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) {
      return DefFrameProc(h, FindWindowEx(h, 0, kMdiClientClass, ""), m, w, l);
    };
    RegisterClass(wc);
  }
  const Hwnd frame = CreateWindow("X11MdiFrame", "Ledgora", WS_OVERLAPPEDWINDOW, 40, 40, 500, 400, 0);
  ClientCreateStruct ccs{0, 500};
  const Rect area = GetClientRect(frame);
  client = CreateWindow(kMdiClientClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                        area.Width(), area.Height(), frame, 0, &ccs);
  const Hwnd child = CreateMDIWindow("X11MdiDoc", "Agenda", 0, 10, 10, 300, 200, client);
  ShowWindow(frame, SW_SHOW);
  ASSERT_TRUE(X11Probe::RunUntil([&] { return probe_.Viewable(frame); })) << "never mapped";
  // The boxes, in the client's coordinates: inside the child's 4-pixel frame, the close box 18
  // from the right, the maximise box 18 to its left, the minimise box 16 further.
  auto box_centre = [&](int from_right) {
    const Rect r = MapWindowRect(0, client, GetWindowRect(child));
    return Point{r.right - 4 - from_right + 8, r.top + 4 + 2 + 7};
  };
  probe_.Click(client, box_centre(36));
  EXPECT_TRUE(X11Probe::RunUntil([&] { return IsZoomed(child); })) << "maximise box";
  EXPECT_EQ(GetWindowText(frame), "Ledgora - [Agenda]");
  SendMessage(child, WM_SYSCOMMAND, SC_RESTORE);
  ASSERT_FALSE(IsZoomed(child));
  probe_.Click(client, box_centre(52));
  EXPECT_TRUE(X11Probe::RunUntil([&] { return IsIconic(child); })) << "minimise box";
}

TEST_F(X11DisplayTest, MouseAndKeysFillTheFormAndPressItsButtons) {
  const Hwnd dlg = OpenForm();
  const Hwnd edit = GetDlgItem(dlg, kDemoCompanyEdit);
  const Hwnd check = GetDlgItem(dlg, kDemoBackupCheck);

  probe_.Click(edit, {4, 4});
  ASSERT_TRUE(X11Probe::RunUntil([&] { return GetFocus() == edit; }))
      << "the click gave no focus: " << GetFocus() << " " << edit << " " << dlg;
  probe_.Key(XK_a, true);
  probe_.Key(XK_b);
  probe_.Key(XK_1);
  probe_.Key(XK_x);
  probe_.Key(XK_BackSpace);
  EXPECT_TRUE(X11Probe::RunUntil([&] { return GetWindowText(edit) == "Ab1"; }))
      << GetWindowText(edit);

  probe_.Key(XK_Tab);  // to the check box, which Space checks
  ASSERT_TRUE(X11Probe::RunUntil([&] { return GetFocus() == check; }));
  probe_.Key(XK_space);
  EXPECT_TRUE(X11Probe::RunUntil([&] { return IsDlgButtonChecked(dlg, kDemoBackupCheck) == 1; }));
  probe_.Key(XK_Tab, true);  // Shift+Tab: back to the field
  EXPECT_TRUE(X11Probe::RunUntil([&] { return GetFocus() == edit; }));

  const Hwnd ok = GetDlgItem(dlg, IDOK);
  const Rect r = GetClientRect(ok);
  probe_.Click(ok, {r.Width() / 2, r.Height() / 2});
  EXPECT_TRUE(X11Probe::RunUntil([&] { return ended_with_ != 0; }));
  EXPECT_EQ(ended_with_, IDOK);
}

TEST_F(X11DisplayTest, EnterAndEscapeReachTheDialogManager) {
  struct Row {
    const char* name;
    KeySym key;
    int ended_with;
  };
  for (const Row& row : {Row{"enter", XK_Return, IDOK}, Row{"escape", XK_Escape, IDCANCEL}}) {
    ended_with_ = 0;
    const Hwnd dlg = OpenForm();
    probe_.Key(row.key);
    EXPECT_TRUE(X11Probe::RunUntil([&] { return ended_with_ != 0; })) << row.name;
    EXPECT_EQ(ended_with_, row.ended_with) << row.name;
    DestroyWindow(dlg);
  }
}

TEST_F(X11DisplayTest, TheCloseButtonOfAMessageBoxGivesItsWayOut) {
  // The box runs its own modal loop; a timer of the loop plays the person.
  bool pressed = false;
  SetTimer(0, 0, 50, [&](Hwnd, uintptr_t id, uint64_t) {
    const Hwnd box = GetActiveWindow();
    if (pressed || box == 0 || !probe_.Viewable(box)) return;
    pressed = true;
    KillTimer(0, id);
    probe_.PressCloseButton(box);
  });
  EXPECT_EQ(MessageBox(0, "¿Guardar los cambios?"_w, "Pregunta", MB_OKCANCEL), IDCANCEL);
  EXPECT_TRUE(pressed);
}

// A record from another process reaches our window while the loop sits waiting on the X server
// with nothing else to wait for: the wait watches the message port too. Should it not, a person
// presses the window's close button after five seconds, which ends the loop another way.
TEST_F(X11DisplayTest, ARecordFromAnotherProcessReachesAWindowWhileTheLoopWaitsOnTheServer) {
  stand_in::PrivateRuntimeFolder runtime;
  auto panel = stand_in::StandIn::Start();
  ASSERT_NE(panel, nullptr);
  static uint32_t received_code;
  received_code = 0;
  if (!IsClassRegistered("X11PortWindow")) {
    WindowClass wc;
    wc.name = "X11PortWindow";
    wc.background = CreateSolidBrush(GetSysColor(kColorWindow));
    wc.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_COPYDATA) {
        received_code = static_cast<uint32_t>(reinterpret_cast<const CopyDataStruct*>(l)->dwData);
        PostQuitMessage(5);
        return 1;
      }
      if (m == WM_CLOSE) {
        PostQuitMessage(9);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
  }
  const Hwnd win = CreateWindow("X11PortWindow", "Espera", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, 0);
  ShowWindow(win, SW_SHOW);
  ASSERT_TRUE(X11Probe::RunUntil([&] { return probe_.Viewable(win); })) << "never mapped";
  X11Probe::RunUntil([] { return false; }, 200);  // every paint on the server: nothing left to do
  const unsigned long x_window = X11WindowOf(win);
  ::Display* person = probe_.person();
  std::atomic<bool> done{false};
  std::thread rescue([&] {
    for (int waited = 0; waited < 5000 && !done; waited += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done) return;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = x_window;
    ev.xclient.message_type = XInternAtom(person, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(person, "WM_DELETE_WINDOW", False));
    XSendEvent(person, x_window, False, NoEventMask, &ev);
    XFlush(person);
  });
  panel->SendToUsLater(win, 4711, "hola", 300);
  const auto start = std::chrono::steady_clock::now();
  const int quit = RunMessageLoop();
  const auto took = std::chrono::steady_clock::now() - start;
  done = true;
  rescue.join();
  EXPECT_EQ(quit, 5) << "the loop was not woken by the record";
  EXPECT_EQ(received_code, 4711u);
  EXPECT_GE(took, std::chrono::milliseconds(250)) << "the record came before the loop waited";
  EXPECT_LT(took, std::chrono::seconds(3));
}

TEST_F(X11DisplayTest, AWaitWithATimerBlocksUntilTheTimerAndNoLonger) {
  const Hwnd dlg = OpenForm();
  const uint64_t start = os::CurrentClock().TickMillis();
  const std::clock_t cpu_start = std::clock();
  SetOneShotTimer(dlg, 7, 300, [](Hwnd h, uintptr_t, uint64_t) { EndDialog(h, IDCANCEL); });
  ended_with_ = 0;
  RunModalDialog(dlg);
  const uint64_t took = os::CurrentClock().TickMillis() - start;
  EXPECT_GE(took, 300u);
  EXPECT_LT(took, 2000u);
  const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  EXPECT_LT(cpu_ms, static_cast<double>(took) / 2) << "the wait spun instead of blocking";
}

// The demo program on real windows, as a person meets it: it says on its error stream what its
// form and its closing box wait for, Enter answers each, and --png leaves a picture of each of its
// three windows.
TEST_F(X11DisplayTest, TheDemoSaysWhatItWaitsForAndSavesEachWindow) {
  std::string error;
  XvfbServer* server = SharedXvfb(&error);
  ASSERT_NE(server, nullptr) << error;
  const std::string demo = test_program::ProgramsFolder() + "/gui-demo";
  ASSERT_TRUE(std::filesystem::exists(demo)) << demo;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gui_demo_x11_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string said_file = (folder / "stderr.txt").string();
  const std::string png_arg = "--png=" + folder.string();
  const pid_t child = StartOnServer(*server, demo, {"--display=x11", png_arg}, said_file);
  ASSERT_GE(child, 0);
  const auto said = [&] {
    std::ifstream in(said_file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // Waits up to 10 s for `words` on the demo's error stream, then for the keyboard focus to move
  // to a window other than the one the last key went to (the new window is mapped and has it),
  // so that a key sent next cannot be lost on a busy machine.
  ::Window typed_into = None;
  const auto wait_for = [&](const std::string& words) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (said().find(words) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      usleep(20'000);
    }
    for (;;) {
      ::Window focus = None;
      int revert = 0;
      XGetInputFocus(probe_.person(), &focus, &revert);
      if (focus != None && focus != PointerRoot && focus != typed_into) {
        typed_into = focus;
        break;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      usleep(20'000);
    }
    usleep(100'000);
    return true;
  };
  EXPECT_TRUE(wait_for("the form waits in its window: Aceptar goes on, Cancelar ends")) << said();
  probe_.Key(XK_Return);
  EXPECT_TRUE(wait_for("the message box waits for Aceptar")) << said();
  probe_.Key(XK_Return);
  int status = 0;
  pid_t ended = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
    usleep(20'000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_NE(ended, 0) << "the demo still waits:\n" << said();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said();
  for (const char* picture : {"form.png", "progress.png", "box.png"}) {
    EXPECT_GT(std::filesystem::exists(folder / picture) ? std::filesystem::file_size(folder / picture)
                                                        : 0u,
              0u)
        << picture;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace xb::gui::testing
