// The browse strip: one process-wide bitmap, 25 pixels high, that holds every small image shown
// in a browse cell, one per 32-pixel slot. An image (a resource number, a resource name, or a
// file name: any text holding ".") is loaded once, drawn into the next free slot at x =
// (slot - 1) * 32 + 1 (each slot keeps a white column at its left) and from then on named by its
// reference {slot, width, height}. Two requests are the same image when their text forms
// (CVALTOCHAR) are equal. The strip starts with room for 300 slots and grows by as many when
// more images come, keeping every slot where it was. An image that cannot be loaded takes a slot
// with width and height 0 and is tried again at its next request (the same slot).
#pragma once

#include <string>

#include "platform/gui/bitmap.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr int kStripSlotWidth = 32;
inline constexpr int kStripHeight = 25;
inline constexpr int kStripSlots = 300;

// CREABMPSBRW(): makes the strip, white; false (doing nothing) when it exists.
bool CREABMPSBRW();
// LOADBMPBRW(image): the image's reference {slot, width, height}.
Value LOADBMPBRW(const Value& image);
// XLOADBITMAP(hInst, image): the strip made when missing, then LOADBMPBRW(image).
Value XLOADBITMAP(const Value& instance, const Value& image);
// The strip (nullptr before it exists); GETBMPBRW answers its handle.
gui::BitmapPtr BrowseStrip();
// DELBMPBRW(): releases the strip (the references stay known; the next load makes it again
// and draws them anew).
void DELBMPBRW();
// PINTABRWS(): writes the strip as a .bmp into a new file in a new folder only this user may
// enter (never a fixed shared name); answers its path, or "" after MSGINFO "No se pudo crear el
// bitmap" when it could not be written.
std::string PINTABRWS();

void RegisterBrowseStripFunctions(FunctionTable& table);

}  // namespace xb::ui
