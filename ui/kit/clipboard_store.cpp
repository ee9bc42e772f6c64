#include "ui/kit/clipboard_store.h"

#include <utility>

namespace xb::ui::clipboard_store {
namespace {

struct Held {
  std::string text;
  bool has_text = false;
  gui::BitmapPtr bitmap;
};

Held& Store() {
  static Held held;
  return held;
}

}  // namespace

std::string GetText() { return Store().has_text ? Store().text : std::string(); }

bool SetText(std::string_view text) {
  Store() = Held{std::string(text), true, nullptr};
  return true;
}

gui::BitmapPtr GetBitmap() { return Store().bitmap; }

bool SetBitmap(gui::BitmapPtr bitmap) {
  Store() = Held{{}, false, std::move(bitmap)};
  return true;
}

bool Clear() {
  Store() = Held{};
  return true;
}

}  // namespace xb::ui::clipboard_store
