// Numbered handles of drawing objects, for the system's code that passes brushes, pens, fonts,
// bitmaps and device contexts around as plain numbers (hBrush, hFont, hDC...). The table owns a
// reference to each object until DeleteObject / DeleteDc; the C++ objects stay shared, so a DC
// that still has a deleted brush selected keeps drawing with it safely.
// Handles are never 0 and never reused within a process. GUI thread only.
#pragma once

#include <cstdint>

#include "platform/gui/gdi.h"

namespace xb::gui {

using Hgdi = std::uint32_t;  // 0 = none

enum class GdiKind { kNone, kBrush, kPen, kFont, kBitmap, kDc };

// The handle of an object, registering it the first time (the same object always gives the
// same handle while registered). A null pointer gives 0.
Hgdi HandleOf(const BrushPtr& brush);
Hgdi HandleOf(const PenPtr& pen);
Hgdi HandleOf(const FontPtr& font);
Hgdi HandleOf(const BitmapPtr& bitmap);
// Takes a device context into the table (CreateCompatibleDC, GetDC for numbered callers).
Hgdi RegisterDc(Dc dc);

GdiKind KindOf(Hgdi handle);
// The object of a handle; nullptr when the handle is unknown or of another kind.
BrushPtr BrushFrom(Hgdi handle);
PenPtr PenFrom(Hgdi handle);
FontPtr FontFrom(Hgdi handle);
BitmapPtr BitmapFrom(Hgdi handle);
Dc* DcFrom(Hgdi handle);  // borrowed; valid until DeleteDc

// Windows GetStockObject: the handle of a stock brush, pen or font (0 for an unknown number).
Hgdi GetStockObject(int object);
// Drops the table's reference. False for 0, an unknown handle or a DC; stock objects stay (true).
bool DeleteObject(Hgdi handle);
bool DeleteDc(Hgdi handle);
// Selects a brush, pen, font or bitmap into a DC; returns the handle of the object it replaces,
// 0 when either handle is wrong (or a bitmap is selected into a window DC).
Hgdi SelectObject(Hgdi dc, Hgdi object);

}  // namespace xb::gui
