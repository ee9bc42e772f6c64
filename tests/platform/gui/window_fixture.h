// Shared fixture of the window-system tests: a manual clock, a test driver, and windows whose
// procedure is a lambda of the test (with a log of the messages they received).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"

namespace xb::gui::testing {

// A handler answers a message or declines (nullopt: DefWindowProc).
using Handler = std::function<std::optional<LResult>(Hwnd, uint32_t, WParam, LParam)>;

class GuiTest : public ::testing::Test {
 protected:
  GuiTest() : clock_guard_(clock_) {}
  // Runs before the test's own members go: closing windows still sends messages to handlers
  // that use them.
  void TearDown() override {
    DestroyAllWindows();
    Msg m;
    while (PeekMessage(&m, 0, PM_REMOVE)) {
    }
    for (int vk = 0; vk < 256; ++vk) SetKeyDown(vk, false);
    Handlers().clear();
  }

  static constexpr const char* kClass = "XbTestWindow";

  // A window of the test class; `handler` sees every message first.
  Hwnd MakeWindow(Handler handler, uint32_t style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  Hwnd parent = 0, Rect r = {100, 100, 400, 300}, int id = 0,
                  std::string_view text = "Ventana") {
    Register();
    Pending() = std::move(handler);
    const Hwnd h = CreateWindow(kClass, text, style, r.left, r.top, r.Width(), r.Height(),
                                parent, id);
    Pending() = nullptr;
    return h;
  }

  // A window that only logs (message names as numbers) into `log_`.
  Hwnd MakeLogged(const std::string& name, uint32_t style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  Hwnd parent = 0, Rect r = {100, 100, 400, 300}) {
    return MakeWindow(
        [this, name](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
          log_.push_back(name + ":" + std::to_string(m));
          return std::nullopt;
        },
        style, parent, r);
  }

public:
  // A dialog template in dialog units with the "MS Sans Serif" 8-point font.
  static DialogTemplate Template(std::string caption, Rect rect,
                                 uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU |
                                                  DS_MODALFRAME) {
    DialogTemplate t;
    t.caption = std::move(caption);
    t.font_face = "MS Sans Serif";
    t.font_points = 8;
    t.style = style;
    t.rect = rect;
    return t;
  }
  static void AddItem(DialogTemplate& t, std::string cls, int id, std::string caption,
                      uint32_t style, Rect rect) {
    DialogItem item;
    item.class_name = std::move(cls);
    item.id = id;
    item.caption = std::move(caption);
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.rect = rect;
    t.items.push_back(std::move(item));
  }

protected:
  os::ManualClock clock_;
  os::ScopedClock clock_guard_;
  TestDriver driver_;
  std::vector<std::string> log_;

 private:
  static Handler& Pending() {
    static Handler pending;
    return pending;
  }
  static std::map<Hwnd, Handler>& Handlers() {
    static std::map<Hwnd, Handler> handlers;
    return handlers;
  }
  static void Register() {
    if (IsClassRegistered(kClass)) return;
    WindowClass wc;
    wc.name = kClass;
    wc.background = CreateSolidBrush(GetSysColor(kColorWindow));
    wc.proc = [](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_NCCREATE && Pending()) Handlers()[h] = Pending();
      auto it = Handlers().find(h);
      if (it != Handlers().end()) {
        Handler handler = it->second;  // the handler may destroy the window
        if (std::optional<LResult> r = handler(h, m, w, l)) return *r;
      }
      if (m == WM_NCDESTROY) Handlers().erase(h);
      return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
  }
};

inline std::string Msgs(std::initializer_list<std::pair<const char*, uint32_t>> items) {
  std::string out;
  for (const auto& [name, m] : items) out += std::string(name) + ":" + std::to_string(m) + " ";
  return out;
}

}  // namespace xb::gui::testing
