// What the display tests need of a real X server: a private Xvfb started once per test program,
// the X11 display installed on it, a way to start one of our programs on it, and a second
// connection (the "person") that reads pixels back, moves the mouse, presses keys through the
// XTEST extension and presses a window's close button as a window manager would.
// Include it after every other header.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/gui/display.h"
#include "platform/gui/display_x11.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/gui/xvfb_server.h"
#include "platform/os/clock.h"

// Last: Xlib's macros (None, Bool, Status...) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace xb::gui::testing {

// The server of this test program; a failure to start it is reported by every test.
inline XvfbServer* SharedXvfb(std::string* error) {
  static std::string why;
  static std::unique_ptr<XvfbServer> server = XvfbServer::Start(&why);
  *error = why;
  return server.get();
}

// Starts the program at `path` with `args` as a child process showing its windows on `server`,
// its error stream written to the file `said_file`; the child's process id, or -1.
inline pid_t StartOnServer(const XvfbServer& server, const std::string& path,
                           const std::vector<std::string>& args, const std::string& said_file) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::vector<char*> argv{const_cast<char*>(name.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int err = open(said_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0) _exit(126);
    dup2(err, STDERR_FILENO);
    setenv("DISPLAY", server.display_name().c_str(), 1);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

class X11Probe {
 public:
  // Starts (or reuses) the server and installs the X11 display on it; false with a message.
  bool Open(std::string* error) {
    XvfbServer* server = SharedXvfb(error);
    if (server == nullptr) return false;
    std::unique_ptr<Display> display = MakeX11Display(server->display_name().c_str(), error);
    if (!display) return false;
    scoped_.emplace(std::move(display));
    person_ = XOpenDisplay(server->display_name().c_str());
    if (person_ == nullptr) {
      *error = "cannot open a second connection to " + server->display_name();
      return false;
    }
    return true;
  }

  ~X11Probe() {
    DestroyAllWindows();
    Msg m;
    while (PeekMessage(&m, 0, PM_REMOVE)) {
    }
    for (int vk = 0; vk < 256; ++vk) SetKeyDown(vk, false);
    scoped_.reset();
    if (person_ != nullptr) XCloseDisplay(person_);
  }

  ::Display* person() { return person_; }

  // Lets the loop run (messages, X events, painting put on the screen) until `done` or 5 s.
  static bool RunUntil(const std::function<bool()>& done, int millis = 5000) {
    const uint64_t end = os::CurrentClock().TickMillis() + static_cast<uint64_t>(millis);
    for (;;) {
      ProcessPendingMessages();
      CurrentDisplay().Flush();
      if (done()) return true;
      const uint64_t now = os::CurrentClock().TickMillis();
      if (now >= end) return false;
      CurrentDisplay().WaitForInput(std::min(end, now + 20));
    }
  }

  bool Viewable(Hwnd top) {
    const unsigned long win = X11WindowOf(top);
    XWindowAttributes a{};
    return win != 0 && XGetWindowAttributes(person_, win, &a) != 0 && a.map_state == IsViewable;
  }

  // The root position of a point of a window's client area.
  Point OnRoot(Hwnd hwnd, Point client) {
    const Hwnd top = GetAncestorRoot(hwnd);
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(person_, X11WindowOf(top), DefaultRootWindow(person_), 0, 0, &x, &y,
                          &child);
    // The X window shows the top-level window's client area (dialogs with a caption here).
    const Point c = MapWindowPoint(hwnd, top, client);
    return {x + c.x, y + c.y};
  }

  void Click(Hwnd hwnd, Point client) {
    const Point p = OnRoot(hwnd, client);
    XTestFakeMotionEvent(person_, -1, p.x, p.y, 0);
    XTestFakeButtonEvent(person_, 1, True, 0);
    XTestFakeButtonEvent(person_, 1, False, 0);
    XFlush(person_);
  }

  void Key(KeySym sym, bool shift = false) {
    const KeyCode shift_code = XKeysymToKeycode(person_, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(person_, sym);
    if (shift) XTestFakeKeyEvent(person_, shift_code, True, 0);
    XTestFakeKeyEvent(person_, code, True, 0);
    XTestFakeKeyEvent(person_, code, False, 0);
    if (shift) XTestFakeKeyEvent(person_, shift_code, False, 0);
    XFlush(person_);
  }

  // What a window manager sends when its close button is pressed.
  void PressCloseButton(Hwnd top) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = X11WindowOf(top);
    ev.xclient.message_type = XInternAtom(person_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(person_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(person_, X11WindowOf(top), False, NoEventMask, &ev);
    XFlush(person_);
  }

 private:
  std::optional<ScopedDisplay> scoped_;
  ::Display* person_ = nullptr;
};

}  // namespace xb::gui::testing
