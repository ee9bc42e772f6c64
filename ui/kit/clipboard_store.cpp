/*
 * Reads and writes the window system's clipboard. Text goes straight through the platform's text
 * calls with owner 0. Bitmap and clear calls hold the clipboard open through a scoped Opened for
 * the span of that one call.
 */
#include "ui/kit/clipboard_store.h"

#include <utility>

#include "platform/gui/clipboard.h"

namespace xb::ui::clipboard_store {
namespace {

// Opens the clipboard for one call and closes it whatever happens.
class Opened {
 public:
  // ok_ records whether opening worked, so the destructor closes only a clipboard this object
  // opened.
  Opened() : ok_(gui::OpenClipboard(0)) {}
  ~Opened() {
    if (ok_) gui::CloseClipboard();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

}  // namespace

std::string GetText() { return gui::ReadClipboardText(0); }

// The format is checked first, so the text is read only when the clipboard reports CF_TEXT.
bool HasText() { return gui::IsClipboardFormatAvailable(gui::CF_TEXT) && !GetText().empty(); }

bool SetText(std::string_view text) { return gui::WriteClipboardText(0, text); }

gui::BitmapPtr GetBitmap() {
  Opened board;
  if (!board.ok()) return nullptr;
  const auto data = gui::GetClipboardData(gui::CF_BITMAP);
  return data ? data->bitmap : nullptr;
}

bool SetBitmap(gui::BitmapPtr bitmap) {
  Opened board;
  // The clipboard is emptied before the bitmap is put. The first failing step makes the result
  // false, and Opened still closes the clipboard on return.
  return board.ok() && gui::EmptyClipboard() && gui::SetClipboardData(gui::CF_BITMAP, bitmap);
}

bool Clear() {
  Opened board;
  return board.ok() && gui::EmptyClipboard();
}

}  // namespace xb::ui::clipboard_store
