#include "ui/kit/clipboard_store.h"

#include <utility>

#include "platform/gui/clipboard.h"

namespace xb::ui::clipboard_store {
namespace {

// Opens the clipboard for one call and closes it whatever happens.
class Opened {
 public:
  Opened() : ok_(gui::OpenClipboard(0)) {}
  ~Opened() {
    if (ok_) gui::CloseClipboard();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace

std::string GetText() {
  Opened board;
  return board.ok() ? gui::GetClipboardText() : std::string();
}

bool SetText(std::string_view text) {
  Opened board;
  return board.ok() && gui::EmptyClipboard() && gui::SetClipboardText(text);
}

gui::BitmapPtr GetBitmap() {
  Opened board;
  return board.ok() ? gui::GetClipboardBitmap() : nullptr;
}

bool SetBitmap(gui::BitmapPtr bitmap) {
  Opened board;
  return board.ok() && gui::EmptyClipboard() && gui::SetClipboardBitmap(std::move(bitmap));
}

bool Clear() {
  Opened board;
  return board.ok() && gui::EmptyClipboard();
}

}  // namespace xb::ui::clipboard_store
