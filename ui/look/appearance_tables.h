// The per-user appearance settings in their tables: ColorW (one row per user, in the framework's
// start path, production index "ColorW" with the tag "Codigo" on cCodigo) and the report font
// table Fonts (in the report path; order 1 by NFONT, order 2 by the upper-cased face padded to
// 25 characters followed by STR(NCOLOR, 10)). Loading sets every accessor of appearance.h from
// the user's row; saving writes the row back under its record lock.
//
// Tables that do not have the fields or orders these functions read are refused with a message
// box naming the file and what is missing; nothing is read from or written into them. A record
// lock refused shows the lock message (LNETRECLOCK) and leaves the row as it was.
//
// The module also keeps the working copies the colours dialog edits (desktop, entry and label
// colours, the user-font description) and the aliases of the ColorW and Fonts tables it opened.
// Loading a row refreshes the working copies, so a save without the dialog writes back what was
// loaded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dbf_table.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TControl;

// The fields of ColorW, in order, as the users tables' creator makes it.
std::vector<db::FieldSpec> ColorWStructure();
// Creates the table `file` (a Windows path, ".Dbf" added when missing) with ColorWStructure()
// and its production index tag "Codigo" on cCodigo. False (after the runtime error) when it
// cannot be made; an existing table is never overwritten (false too).
bool CreateColorWTable(std::string_view file);

// The two tables opened together, shared, under free aliases; closed when this goes. While it is
// open and `for_dialog` is set, its aliases are the ones SAVECOLORS, SELECTFONT and
// USETCOLORFONT use by default.
class AppearanceTables {
 public:
  explicit AppearanceTables(bool for_dialog = false);
  ~AppearanceTables();
  AppearanceTables(const AppearanceTables&) = delete;
  AppearanceTables& operator=(const AppearanceTables&) = delete;
  // Both tables open and of the expected shape (a refusal has been shown otherwise).
  bool ok() const { return ok_; }
  const std::string& colorw() const { return colorw_; }
  const std::string& fonts() const { return fonts_; }

 private:
  bool ok_ = false;
  bool for_dialog_ = false;
  std::string colorw_, fonts_;
  std::string previous_colorw_, previous_fonts_;
};

// CARGACOLORES(): loads the current user's (CCODUSER()) settings at login, creating the user's
// row with the new-row values first when there is none. Returns true, also when the tables
// cannot be opened (nothing is loaded then).
bool CARGACOLORES();

// SAVECOLORS(cAlias, lNew = .F., cUser = CCODUSER(), cFontsAlias): with lNew appends the user's
// row with the new-row values; otherwise writes the working copies and the live settings into
// the user's existing row (the four report font numbers first mapped to a Fonts row of their
// face in their report colour, USETCOLORFONT). Then loads every setting from the row. A missing
// row, a refused lock or a failed append leave the table unchanged and load nothing.
void SAVECOLORS(std::string_view colorw, bool new_row = false, const Value& user = {},
                std::string_view fonts = {});

// DELCOLORES(cUser, cAlias): deletes the user's row (under its record lock).
void DELCOLORES(const Value& user, std::string_view colorw);

// RESTAURAFONTS([cUser = CCODUSER()]): reopens both tables and reloads every setting from the
// user's row. A user without a row loads nothing (the settings stay as they are).
void RESTAURAFONTS(const Value& user = {});

// SELECTFONT([nFont = 1], [oSay], [lChoose = .F.]): the Fonts number of the font shown or chosen,
// in the colours dialog's Fonts table. Starts from nFont, else font 1, else a new "Arial" row
// (width 5, height 14). With lChoose the font chooser runs; a choice equal in face, colour,
// style and absolute sizes to an existing row takes that row, anything else is appended. With a
// label, its text becomes the font's description ("Arial,  12 Negrita"), drawn in that font (made
// smaller when a line of it would not fit the label) and in the font's colour. The chooser offers
// the colour list, as the font settings ask it to.
// Without an open Fonts table it returns nFont and does nothing.
int SELECTFONT(const Value& font = {}, TControl* label = nullptr, bool choose = false);

// LOADCOLORS(cAlias, cFontsAlias): every setting from the current ColorW row.
void LOADCOLORS(std::string_view colorw, std::string_view fonts);
// NGETCOLORFONT(nFont, cFontsAlias): NCOLOR of that font, 0 when absent; the Fonts record and
// order are left as they were.
int NGETCOLORFONT(const Value& font, std::string_view fonts);
// USETCOLORFONT(@nFont, nColor): the first row of the same face as font *font in colour `color`
// (appended when there is none) becomes *font. An unknown font keeps its number. `fonts` empty:
// the colours dialog's Fonts table.
void USETCOLORFONT(Value* font, const Value& color, std::string_view fonts = {});
// MAKEARRAY(cAlias): {face (trimmed), -|width|, -|height|, bold, italic} of the current row.
Value MAKEARRAY(std::string_view colorw);
// LCOMPARE(a, b): texts trimmed and upper-cased; a number and a text through VAL / STR of the
// number; anything else by plain equality.
bool LCOMPARE(const Value& a, const Value& b);

// The colours dialog's working copies.
struct AppearanceWorkingCopies {
  Value desktop, ena1, ena2, disa1, disa2, say;
  Value user_font;  // {face, width, height, bold, italic}
};
AppearanceWorkingCopies& WorkingCopies();
// The aliases the colours dialog opened ("" when it is not open).
const std::string& DialogColorWAlias();
const std::string& DialogFontsAlias();

// Registers the functions above by name.
void RegisterAppearanceTableFunctions(FunctionTable& table);

}  // namespace xb::ui
