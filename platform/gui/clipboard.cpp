// The clipboard's formats in a slot of the runtime's context.
#include "platform/gui/clipboard.h"

#include <map>

#include "platform/gui/display.h"
#include "platform/xbase/context.h"

namespace xb::gui {
namespace {

// Who holds the clipboard open (`open`, `opener`) is kept apart from who owns it (`owner`), so
// ownership lasts after it is closed. `emptied_by_opener` records whether EmptyClipboard ran
// during the current opening. `formats` maps a format number to what it holds.
struct ClipboardState {
  bool open = false;
  Hwnd opener = 0;
  Hwnd owner = 0;
  bool emptied_by_opener = false;
  std::map<uint32_t, ClipboardData> formats;
};

constinit ContextSlot<ClipboardState> kClipboardSlot("clipboard");
// Each call looks the state up again in the current context, so every context keeps its own
// clipboard.
ClipboardState& Clipboard() { return CurrentContext().Get(kClipboardSlot); }

}  // namespace

bool OpenClipboard(Hwnd owner) {
  ClipboardState& c = Clipboard();
  // A second open by the same window succeeds and leaves `emptied_by_opener` as it was, so an
  // Empty made before the reopen is still published on close.
  if (c.open) return c.opener == owner;
  c.open = true;
  c.opener = owner;
  c.emptied_by_opener = false;
  return true;
}

bool CloseClipboard() {
  ClipboardState& c = Clipboard();
  if (!c.open) return false;
  c.open = false;
  if (c.emptied_by_opener) {
    // What the opener put there is the clipboard's now: the display offers it to the desktop.
    const auto text = c.formats.find(CF_TEXT);
    // When the opener emptied the clipboard but set only a picture, the display is told nullopt
    // (no text).
    CurrentDisplay().ClipboardTextChanged(
        text != c.formats.end() ? std::optional<std::string>(text->second.text) : std::nullopt);
  }
  c.emptied_by_opener = false;
  return true;
}

bool EmptyClipboard() {
  ClipboardState& c = Clipboard();
  if (!c.open) return false;
  c.formats.clear();
  // The owner stays after CloseClipboard; an opener of 0 makes the owner 0.
  c.owner = c.opener;
  c.emptied_by_opener = true;
  return true;
}

bool SetClipboardData(uint32_t format, std::string text) {
  ClipboardState& c = Clipboard();
  if (!c.open || format != CF_TEXT) return false;
  const size_t nul = text.find('\0');
  // The text is cut at its first NUL: "ab\0cd" is kept as "ab".
  if (nul != std::string::npos) text.resize(nul);
  c.formats[format] = ClipboardData{std::move(text), nullptr};
  return true;
}

bool SetClipboardData(uint32_t format, const BitmapPtr& bitmap) {
  ClipboardState& c = Clipboard();
  if (!c.open || format != CF_BITMAP || !bitmap) return false;
  // The clipboard stores the result of Clone rather than the caller's pointer.
  c.formats[format] = ClipboardData{std::string(), bitmap->Clone()};
  return true;
}

std::optional<ClipboardData> GetClipboardData(uint32_t format) {
  ClipboardState& c = Clipboard();
  if (!c.open) return std::nullopt;
  auto it = c.formats.find(format);
  if (it == c.formats.end()) return std::nullopt;
  return it->second;
}

// This works whether or not the clipboard is open.
bool IsClipboardFormatAvailable(uint32_t format) { return Clipboard().formats.count(format) != 0; }

Hwnd GetClipboardOwner() { return Clipboard().owner; }

std::string ReadClipboardText(Hwnd reader) {
  if (!OpenClipboard(reader)) return {};
  std::optional<ClipboardData> data = GetClipboardData(CF_TEXT);
  CloseClipboard();
  return data ? data->text : std::string();
}

bool WriteClipboardText(Hwnd owner, std::string_view text) {
  if (!OpenClipboard(owner)) return false;
  // EmptyClipboard makes `owner` the owner and sets the flag that makes CloseClipboard hand the
  // new text to the display.
  EmptyClipboard();
  SetClipboardData(CF_TEXT, std::string(text));
  CloseClipboard();
  return true;
}

}  // namespace xb::gui
