// Where TClipboard keeps what it holds: the window system's clipboard (text and bitmaps).
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/bitmap.h"

namespace xb::ui::clipboard_store {

std::string GetText();
// The clipboard holds a text that is not empty (what a paste would insert).
bool HasText();
bool SetText(std::string_view text);
gui::BitmapPtr GetBitmap();
bool SetBitmap(gui::BitmapPtr bitmap);
bool Clear();

}  // namespace xb::ui::clipboard_store
