// The clipboard of the window system: one per process, holding a text (CF_TEXT, Windows-1252)
// and / or a bitmap (CF_BITMAP) at a time, used as on Windows: OpenClipboard, EmptyClipboard (which
// clears it and makes the opener its owner), SetClipboardData / GetClipboardData, CloseClipboard.
// Only one opener at a time: OpenClipboard fails while it is open; the calls that read or change
// it fail unless it is open. Nothing is shared with other programs.
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/bitmap.h"
#include "platform/gui/message_ids.h"

namespace xb::gui {

inline constexpr unsigned CF_TEXT = 1;
inline constexpr unsigned CF_BITMAP = 2;

bool OpenClipboard(Hwnd owner);
bool CloseClipboard();
// Clears what it holds; the opener becomes its owner. False when it is not open.
bool EmptyClipboard();
// Puts a text (CF_TEXT) or a bitmap (CF_BITMAP), keeping what the other format holds. False when
// it is not open.
bool SetClipboardText(std::string_view text);
bool SetClipboardBitmap(BitmapPtr bitmap);
// What it holds ("" / null when it holds none or is not open).
std::string GetClipboardText();
BitmapPtr GetClipboardBitmap();
bool IsClipboardFormatAvailable(unsigned format);
// The window that emptied it last (0 for none).
Hwnd GetClipboardOwner();

}  // namespace xb::gui
