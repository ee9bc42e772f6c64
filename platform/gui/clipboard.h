// The clipboard: one per process (kept in the runtime's context), holding a text (CF_TEXT,
// Windows-1252) and a picture (CF_BITMAP), with Windows' rules: a window opens it
// (OpenClipboard fails while another has it open), EmptyClipboard makes the opener its owner and
// drops what it held, SetClipboardData and GetClipboardData need it open,
// IsClipboardFormatAvailable and GetClipboardOwner do not.
// When the opener that emptied it closes it, the current display is told its text
// (Display::ClipboardTextChanged): on X11 the program then owns the desktop's CLIPBOARD selection
// and other programs read that text; off-screen and on the terminal it stays in the process
// (Display::SharesClipboard says which). Nothing is read from the desktop's clipboard. GUI thread
// only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gui/bitmap.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

inline constexpr uint32_t CF_TEXT = 1;
inline constexpr uint32_t CF_BITMAP = 2;

// What a format holds: the text for CF_TEXT, the picture for CF_BITMAP.
struct ClipboardData {
  std::string text;
  BitmapPtr bitmap;
};

// Opens it for `owner` (0: for the program itself); false while another window has it open.
// Opening it again from the same window succeeds.
bool OpenClipboard(Hwnd owner);
// False when it is not open.
bool CloseClipboard();
// Drops every format; the opener becomes the owner. False when it is not open.
bool EmptyClipboard();
// Keeps a text (up to its first NUL) for CF_TEXT; false when it is not open or the format is
// neither CF_TEXT nor CF_BITMAP (for which the overload below takes the picture).
bool SetClipboardData(uint32_t format, std::string text);
// Keeps a copy of the picture for CF_BITMAP.
bool SetClipboardData(uint32_t format, const BitmapPtr& bitmap);
// What the format holds; nullopt when it is not open or the format is not there. The picture is
// the clipboard's own: the caller copies it to change it.
std::optional<ClipboardData> GetClipboardData(uint32_t format);
bool IsClipboardFormatAvailable(uint32_t format);
Hwnd GetClipboardOwner();

// The text on the clipboard in one call (open, read, close); "" when there is none or it is
// held open elsewhere.
std::string ReadClipboardText(Hwnd reader);
// Puts a text on the clipboard in one call (open, empty, set, close); false when it is held
// open elsewhere.
bool WriteClipboardText(Hwnd owner, std::string_view text);

}  // namespace xb::gui
