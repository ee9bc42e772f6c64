// The report preview window: the pages a preview printer (TPrinter with lPreview) kept, shown one
// at a time on screen. A strip of buttons goes to the first, previous, next and last page, turns
// the zoom between the whole page and its real size (100 %), prints the pages and closes; the
// page number shows beside them. Keys: PgUp/PgDn previous and next page, Home/End first and last,
// Esc closes. At 100 % the page moves under the window's scroll bars, the arrow keys, the mouse
// wheel and a drag of the page with the left button. Modal: ShowPreview returns when the window is closed.
#pragma once

#include "platform/gui/window.h"
#include "platform/kit/printer.h"

namespace xb::ui {

// Control ids of the preview window.
inline constexpr int kPreviewFirst = 101;
inline constexpr int kPreviewPrevious = 102;
inline constexpr int kPreviewNext = 103;
inline constexpr int kPreviewLast = 104;
inline constexpr int kPreviewZoom = 105;
inline constexpr int kPreviewPrint = 106;
inline constexpr int kPreviewPage = 110;  // "Página 2 de 3"
// Close is IDCANCEL.

// Shows the ended pages of `printer`'s device (nothing when it has none or no page). Print sends
// them to the machine's printer as a new document named after the preview's; true when the
// pages were printed.
bool ShowPreview(kit::TPrinter& printer, gui::Hwnd owner = 0);

// Makes TPrinter with lPreview show this window at End (installed at start-up by the kit's
// module in ui/kit).
void InstallPreview();

}  // namespace xb::ui
