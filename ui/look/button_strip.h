// The button picture strip: the pictures of the picture buttons (TBtnBmp, the buttons of every
// button bar) are not kept one bitmap per button. Each picture name is loaded once, shrunk to at
// most 32 x 32 and drawn into a slot of a shared strip bitmap; a button keeps only the slot number.
//
// Strips are 640 x 32 bitmaps filled red (colour 255) when made, 20 slots of 32 pixels each.
// Slot n (1-based over all strips) lies in strip ceil(n / 20), at position p = n mod 20 (0 counts
// as 20), from x = (p - 1) x 32 + 1 and y = 0, with the slot's recorded width and height (so in
// position 20 the picture's 32nd column falls outside the strip). Slots are never freed or
// reused: a name keeps its first slot for the life of the process. GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr int kStripSlots = 20;
inline constexpr int kSlotSide = 32;
inline constexpr int kStripWidth = kStripSlots * kSlotSide;
inline constexpr gui::ColorRef kStripFill = 255;  // red

// One slot: the text form of the key that was loaded (CVALTOCHAR) and the picture's size, each
// side limited to 32.
struct ButtonSlot {
  std::string name;
  int width = 0;
  int height = 0;
};

// Appends one more strip (640 x 32, red); true.
bool CREABMPBTN();
// The slot of `key` (a resource number, a file path: a text holding ".", or a resource name),
// loading it into a new slot when its text form is not in the slot list yet (exact comparison:
// "LUPA" and "Lupa" are two slots). A picture that cannot be loaded still takes its slot, whose
// cell stays red. Adds a strip when the slots run out.
int LOADBMP(const Value& key);
// LOADBMP with the raw flag: a newly loaded bitmap the caller owns (null when nothing loads); no
// slot is used, even for a name the slot list holds.
gui::BitmapPtr LoadBmpRaw(const Value& key);

// The slot's picture scaled to width x height at (col, row) of `dc`, leaving out the colour of
// the scaled picture's top-left pixel. An unknown slot draws nothing.
void PAINTMASK(gui::Dc& dc, int slot, int row, int col, int width, int height);
// The slot's picture scaled to width x height at (col, row), embossed as disabled: the picture
// is put on white (its top-left colour left out), then drawn with the disabled DrawState.
void PDISABLE(gui::Dc& dc, int slot, int row, int col, int width, int height,
              const gui::Brush* brush);
// The slot's whole 32 x 32 cell (red background included), unscaled, at (col, row).
void PINTABMP(gui::Dc& dc, int slot, int row, int col);
// Windows DrawState of a bitmap: true when drawn.
bool DRAWSTATE(gui::Dc& dc, const gui::Brush* brush, const gui::Bitmap& bitmap, int x, int y,
               int width, int height, unsigned flags);

// The strip list (a deleted strip is null) and the slot list.
const std::vector<gui::BitmapPtr>& GETHBMPBTN();
const std::vector<ButtonSlot>& GETACBTNS();
// Deletes every strip bitmap; both lists keep their entries (a slot of a deleted strip draws
// nothing).
void DELBMPBTN();
// Debugging aid: writes strip i as "boton<i>.bmp" in the current folder; a strip that cannot be
// written shows "No se pudo crear el bitmap" (MSGINFO) and the next one is tried.
void PINTABTNS();

// Empties both lists (tests; the system never does it).
void ForgetButtonStrip();

// Registers CREABMPBTN, LOADBMP, PAINTMASK, PDISABLE, PINTABMP, DRAWSTATE, GETHBMPBTN,
// GETACBTNS, DELBMPBTN, PINTABTNS and HBMPTOFILE by name (bitmaps, brushes and DCs as the
// drawing layer's numbered handles).
void RegisterButtonStripFunctions(FunctionTable& table);

}  // namespace xb::ui
