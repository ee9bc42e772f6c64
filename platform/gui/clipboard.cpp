#include "platform/gui/clipboard.h"

#include <optional>
#include <utility>

namespace xb::gui {
namespace {

struct Board {
  bool open = false;
  Hwnd opener = 0;
  Hwnd owner = 0;
  std::optional<std::string> text;
  BitmapPtr bitmap;
};

Board& TheBoard() {
  static Board board;
  return board;
}

}  // namespace

bool OpenClipboard(Hwnd owner) {
  Board& b = TheBoard();
  if (b.open) return false;
  b.open = true;
  b.opener = owner;
  return true;
}

bool CloseClipboard() {
  Board& b = TheBoard();
  if (!b.open) return false;
  b.open = false;
  b.opener = 0;
  return true;
}

bool EmptyClipboard() {
  Board& b = TheBoard();
  if (!b.open) return false;
  b.text.reset();
  b.bitmap.reset();
  b.owner = b.opener;
  return true;
}

bool SetClipboardText(std::string_view text) {
  Board& b = TheBoard();
  if (!b.open) return false;
  b.text = std::string(text);
  return true;
}

bool SetClipboardBitmap(BitmapPtr bitmap) {
  Board& b = TheBoard();
  if (!b.open || bitmap == nullptr) return false;
  b.bitmap = std::move(bitmap);
  return true;
}

std::string GetClipboardText() {
  const Board& b = TheBoard();
  return b.open && b.text ? *b.text : std::string();
}

BitmapPtr GetClipboardBitmap() {
  const Board& b = TheBoard();
  return b.open ? b.bitmap : nullptr;
}

bool IsClipboardFormatAvailable(unsigned format) {
  const Board& b = TheBoard();
  if (format == CF_TEXT) return b.text.has_value();
  if (format == CF_BITMAP) return b.bitmap != nullptr;
  return false;
}

Hwnd GetClipboardOwner() { return TheBoard().owner; }

}  // namespace xb::gui
