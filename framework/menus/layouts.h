// Window and browse layouts kept per user: where each window was left (its rectangle, iconic or
// maximised) and, for each browse of it, the column widths, the font and the text colour. Two
// tables per user in CPATHSTART(), keyed by the window's title:
//
//   CnfBrw<user>  tag "cTitulo" on cTitulo:   one row per window
//     cTitulo C 64 (the title's first 64 characters), nTop, nLeft, nBottom, nRight N 4 (the
//     window rectangle in screen pixels, bottom and right minus one), lIconic L, lZoomed L,
//     nListBox N 2 (browses saved for the window).
//   CnfLbx<user>  tag "cTitWndLB" on cTitWndLB: one row per browse of a window
//     cTitWndLB C 66 (trimmed title + the browse's number in 2 characters, right-aligned),
//     nCol1 .. nCol50 N 4 (column widths; 0 for one above 32767), cFaceName C 32, nWidth N 12,6
//     and nHeight N 4 (stored as minus their absolute values), nEscapemen, nOrientati, nWeight
//     N 4, lBold (bold and weight above 400), lItalic, lUnderline, lStrikeOut L, nCharSet,
//     nOutPrecis, nClipPreci, nQuality N 4, nPitchFami N 12, nColor N 12 (0: no colour).
//
// A window is looked up by its whole title, padded to the key's width: a window titled
// "Clientes" never takes the row of "Clientes y proveedores".
//
// Reading is quiet: missing or unreadable tables leave the caller's rectangle, widths and font.
// Saving creates missing tables, rebuilds missing indexes, and reports a table it cannot open or
// that lacks a field or tag (nothing is written then); a record whose lock is refused is skipped
// after the lock message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TWindow;
class TWBrowse;
}  // namespace xb::ui

namespace xb::framework {

// The key widths and the most column widths a browse row keeps.
inline constexpr int kLayoutTitleWidth = 64;
inline constexpr int kLayoutBrowseKeyWidth = 66;
inline constexpr int kLayoutColumns = 50;
// The host's two fixed windows whose rectangles are remembered rather than applied.
inline constexpr const char* kEntriesWindowTitle = "Gesti\xF3n de asientos";
inline constexpr const char* kChartWindowTitle = "PLAN GENERAL CONTABLE";

std::vector<db::FieldSpec> CnfBrwStructure();
std::vector<db::FieldSpec> CnfLbxStructure();
// The current user's tables: CPATHSTART() + "CnfBrw"/"CnfLbx" + CCODUSER() + ".Dbf".
std::string CnfBrwFile(const Value& user = {});
std::string CnfLbxFile(const Value& user = {});

// LEERCONFBROWSE(cTitle, aRect, nStep, aFont, oRefWindow).
// Window step (1): looks the title up; when found, `rect` (an array {top, left, bottom, right})
// receives the saved rectangle (converted to client coordinates of `ref_window` when given),
// unless the window was iconic or maximised or is one of the two fixed windows (whose rectangle
// is remembered for NCOORASIEN / NCOORPGC instead); the title is remembered for the browse step.
// Browse step (2): `rect` is the column-width array: its elements receive the saved widths of the
// next browse of the window looked up last, and `font` receives {face, width, height, bold,
// escapement, orientation, weight, italic, underline, strike-out, charset, out precision, clip
// precision, quality, pitch and family, colour}. Returns whether a row was found.
bool LEERCONFBROWSE(std::string_view title, const Value& rect, int step, const Value& font = {},
                    const Value& ref_window = {});
// Whether the last window step found its window, and whether it was iconic / maximised.
bool LayoutFound();
bool LayoutIconic();
bool LayoutZoomed();
// Whether the last window found is one of the two fixed windows.
bool LayoutIsFixedWindow();

// GUARDARDATOS: writes the layout of `window` and its browses (numbered 1.. in order) into the
// open tables `windows` (order cTitulo) and `browses` (order cTitWndLB). Nothing when the
// window's top lies above the screen (a minimised window off screen).
void GUARDARDATOS(ui::TWindow& window, const std::vector<ui::TWBrowse*>& browses,
                  db::WorkArea& windows, db::WorkArea& browses_table);

// CONFBROWSE(oWnd, oBrw | aBrw): saves the layout of a closing window (creating missing tables,
// rebuilding missing indexes), gives the buttons of its first bar the hand cursor and detaches
// each browse from its table (cAlias := ""). False when nothing could be saved (after a message).
bool CONFBROWSE(ui::TWindow& window, const std::vector<ui::TWBrowse*>& browses);

// CREARBASEDEDATOS(): creates whichever of the current user's two tables is missing (a table that
// exists keeps its rows) and builds the indexes. False when a table could not be made.
bool CREARBASEDEDATOS();
// NTXCONFBRW(): when both tables exist, opens them exclusive (quietly) and builds their tags.
bool NTXCONFBRW();
// DELCONFBRW(cUser): erases both tables of the user (".dbf" and index) and forgets the two
// remembered rectangles.
void DELCONFBRW(const Value& user);
// NCOORASIEN(aRect), NCOORPGC(aRect): 0 when no rectangle of that fixed window is known; 2 (only
// NCOORASIEN) when the last window looked up was saved iconic or maximised; else aRect receives
// {top, left, width + 1, height + 1} and the answer is 1.
int NCOORASIEN(const Value& rect);
int NCOORPGC(const Value& rect);

void RegisterLayoutFunctions(FunctionTable& table);

}  // namespace xb::framework
