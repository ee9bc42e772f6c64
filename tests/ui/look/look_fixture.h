// A window to put the maker's controls on (a ControlOwner with a real window of the window
// system), the pictures the tests' resource module holds, and arguments by position.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "ui/kit/control.h"
#include "ui/kit/menu_draw.h"
#include "ui/window/dialog.h"

namespace xb::ui::test {

// Colours of the test pictures: each is its back colour with a square of its fore colour in the
// middle half.
inline constexpr gui::ColorRef kPicBack = 0xFF00FF;  // magenta: left out by masked drawing
inline constexpr gui::ColorRef kPicFore = 0x00C000;  // green
inline constexpr gui::ColorRef kHostPane = 0xE0E0E0;

inline std::string PictureBmp(int w, int h, gui::ColorRef back, gui::ColorRef fore) {
  gui::Bitmap bitmap(w, h, back);
  for (int y = h / 4; y < h - h / 4; ++y) {
    for (int x = w / 4; x < w - w / 4; ++x) bitmap.SetPixel(x, y, fore);
  }
  const std::vector<std::uint8_t> bytes = gui::EncodeBmp(bitmap);
  return std::string(bytes.begin(), bytes.end());
}

// The resource module of the tests: "LUPA" 32 x 32, "ANCHO" 48 x 20, "PEQ" 16 x 16, "NUEVO"
// 20 x 20 (all magenta with a green middle) and the side bar's header 24001, 100 x 40 navy.
inline void InstallTestPictures(bool with_header = true) {
  std::string script =
      "LUPA BITMAP \"lupa.bmp\"\n"
      "ANCHO BITMAP \"ancho.bmp\"\n"
      "PEQ BITMAP \"peq.bmp\"\n"
      "NUEVO BITMAP \"nuevo.bmp\"\n";
  if (with_header) script += "24001 BITMAP \"header.bmp\"\n";
  auto parsed = gui::ResourceModule::Parse("look.xrc", script, [](std::string_view name) {
    if (name == "lupa.bmp") return std::optional<std::string>(PictureBmp(32, 32, kPicBack, kPicFore));
    if (name == "ancho.bmp") return std::optional<std::string>(PictureBmp(48, 20, kPicBack, kPicFore));
    if (name == "peq.bmp") return std::optional<std::string>(PictureBmp(16, 16, kPicBack, kPicFore));
    if (name == "nuevo.bmp") return std::optional<std::string>(PictureBmp(20, 20, kPicBack, kPicFore));
    return std::optional<std::string>(PictureBmp(100, 40, 0x800000, 0x800000));
  });
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  gui::SetExecutableResources(parsed.module);
}

// A top-level window of the window system that owns controls as the system's windows do.
class Host : public ControlOwner {
 public:
  Host(std::string class_name, std::string_view title, int width, int height)
      : class_name_(std::move(class_name)) {
    if (!gui::IsClassRegistered("LookTestHost")) {
      gui::WindowClass wc;
      wc.name = "LookTestHost";
      // As the system's windows do, it answers the kit's owner-drawn pop-up menus.
      wc.proc = [](gui::Hwnd h, uint32_t m, gui::WParam w, gui::LParam l) -> gui::LResult {
        if (gui::LResult r = 0; KitMenuMessage(m, w, l, &r)) return r;
        return gui::DefWindowProc(h, m, w, l);
      };
      wc.background = gui::CreateSolidBrush(kHostPane);
      gui::RegisterClass(wc);
    }
    hwnd = gui::CreateWindow("LookTestHost", title, gui::WS_POPUP | gui::WS_VISIBLE | gui::WS_CLIPCHILDREN, 20, 20,
                             width, height, 0);
  }
  ~Host() override {
    for (auto& slot : slots) slot.reset();
    controls.clear();
    if (gui::IsWindow(hwnd)) gui::DestroyWindow(hwnd);
  }

  gui::Hwnd OwnerHwnd() const override { return hwnd; }
  std::string_view OwnerClassName() const override { return class_name_; }
  gui::ColorRef OwnerClrText() const override { return gui::kBlack; }
  gui::ColorRef OwnerClrPane() const override { return kHostPane; }
  gui::BrushPtr OwnerBrush() const override { return gui::CreateSolidBrush(kHostPane); }
  std::shared_ptr<kit::TFont> OwnerFont() const override { return nullptr; }
  void DefControl(std::shared_ptr<TControl> control) override { controls.push_back(control); }
  void AddControl(std::shared_ptr<TControl> control) override { controls.push_back(control); }
  void SetMsg(std::string_view text) override { messages.emplace_back(text); }
  std::shared_ptr<TControl>* BarSlot(int side) override {
    return side >= 0 && side < 5 ? &slots[side] : nullptr;
  }
  gui::Hwnd MsgBarHwnd() const override { return msgbar; }

  gui::Hwnd hwnd = 0;
  gui::Hwnd msgbar = 0;
  std::shared_ptr<TControl> slots[5];
  std::vector<std::shared_ptr<TControl>> controls;
  std::vector<std::string> messages;

 private:
  std::string class_name_;
};

// Arguments by position: `size` nils with the given ones set (1-based, as documented).
inline std::vector<Value> Positional(size_t size, std::initializer_list<std::pair<int, Value>> set) {
  std::vector<Value> args(size);
  for (const auto& [index, value] : set) args[index - 1] = value;
  return args;
}

// A block that counts its calls and answers `answer`.
struct Counter {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  std::shared_ptr<Value> answer = std::make_shared<Value>();
  std::shared_ptr<std::function<void()>> during = std::make_shared<std::function<void()>>();
  Value block;
  Counter() {
    auto n = calls;
    auto a = answer;
    auto d = during;
    block = Value::FromBlock(MakeNativeBlock([n, a, d](Args) {
      ++*n;
      if (*d) (*d)();
      return *a;
    }));
  }
  int count() const { return *calls; }
};

// Dialogs driven by expression text as stored actions drive them: Run evaluates text (no runtime
// error may come of it; each one raised is kept in errors_), ObjectOf reads a variable's object,
// WhileOpen runs `body` inside dialog ODLG's start block and then ends it.
class ByNameDialogTest : public ::testing::Test {
 protected:
  ByNameDialogTest() {
    SetErrorHandler([this](Error& e) {
      errors_.push_back(e.description + " " + e.operation);
      return ErrorAnswer{};
    });
  }

  Value Run(std::string_view text) {
    const size_t before = errors_.size();
    const Value v = expr::Evaluate(text);
    EXPECT_EQ(errors_.size(), before) << text << ": " << (errors_.empty() ? "" : errors_.back());
    return v;
  }
  static Value Var(std::string_view name) { return Memvars().Get(name); }
  template <typename T>
  static T* ObjectOf(std::string_view name) {
    const Value v = Var(name);
    return v.IsObject() ? dynamic_cast<T*>(v.object().get()) : nullptr;
  }
  void WhileOpen(std::function<void(TDialog& d)> body) {
    auto* d = ObjectOf<TDialog>("ODLG");
    ASSERT_NE(d, nullptr);
    d->bStart = [d, body] {
      body(*d);
      d->End(1);
    };
    Run("oDlg:Activate()");
  }

  std::vector<std::string> errors_;
};

}  // namespace xb::ui::test
