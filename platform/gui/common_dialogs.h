// The common dialogs, drawn by our own code from our own controls: font, colour, file open and
// save, folder picker and printer set-up. Each is a modal dialog owned by `owner` that answers as
// Windows' call of the same name does: true with the request filled in when the user accepts,
// false when the user cancels (Esc, the Cancel button, the close box) or when the dialog cannot
// run, the request then left as it was. Texts are Windows-1252; captions are Spanish, as the
// system's users read them.
//
// Controls carry Windows' ids for these dialogs (cmb1 = 1136 for the face list, chx1 = 1040 for
// strike-out...), so that a hook procedure or a test finds them as it would on Windows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"

namespace xb::gui {

// --- Font (ChooseFont).
inline constexpr uint32_t CF_SCREENFONTS = 0x00000001;
inline constexpr uint32_t CF_PRINTERFONTS = 0x00000002;
inline constexpr uint32_t CF_ENABLEHOOK = 0x00000008;
inline constexpr uint32_t CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr uint32_t CF_EFFECTS = 0x00000100;

// Control ids of the font dialog.
inline constexpr int kFontFaceList = 1136;   // cmb1
inline constexpr int kFontStyleList = 1137;  // cmb2
inline constexpr int kFontSizeList = 1138;   // cmb3
inline constexpr int kFontColorList = 1139;  // cmb4
inline constexpr int kFontStrikeOut = 1040;  // chx1
inline constexpr int kFontUnderline = 1041;  // chx2
inline constexpr int kFontSample = 1092;     // stc5

// A hook sees every message of the dialog before the dialog does; a non-zero answer means it
// handled it. It gets WM_INITDIALOG with lParam = the request's address.
using CommonDialogHook = std::function<uintptr_t(Hwnd, uint32_t, WParam, LParam)>;

struct ChooseFontRequest {
  Hwnd owner = 0;
  LogFont log_font;          // in with CF_INITTOLOGFONTSTRUCT; out when accepted
  int point_size = 0;        // out: tenths of a point
  uint32_t flags = CF_SCREENFONTS;
  ColorRef color = 0;        // in and out with CF_EFFECTS
  int printer_dc = 0;        // the printer's DC number with CF_PRINTERFONTS (0: none)
  CommonDialogHook hook;     // called with CF_ENABLEHOOK
  LParam cust_data = 0;
};
bool ChooseFont(ChooseFontRequest* request);

// The faces the font dialog lists: the Windows faces our font engine draws, sorted.
std::vector<std::string> FontFaceNames();

// --- Colour (ChooseColor).
inline constexpr uint32_t CC_RGBINIT = 0x00000001;
inline constexpr uint32_t CC_FULLOPEN = 0x00000002;

// Control ids of the colour dialog: the 48 basic colours from kColorBasicFirst, the 16 custom
// colours from kColorCustomFirst (owner-drawn buttons), the red, green and blue fields, the
// sample and the "add to the custom colours" button.
inline constexpr int kColorBasicFirst = 720;
inline constexpr int kColorCustomFirst = 784;
inline constexpr int kColorRed = 706;
inline constexpr int kColorGreen = 707;
inline constexpr int kColorBlue = 708;
inline constexpr int kColorSample = 709;
inline constexpr int kColorAddCustom = 712;

struct ChooseColorRequest {
  Hwnd owner = 0;
  ColorRef color = 0;                     // in with CC_RGBINIT; out when accepted
  std::array<ColorRef, 16> custom{};      // in; out when accepted
  uint32_t flags = CC_RGBINIT;
};
bool ChooseColor(ChooseColorRequest* request);
// The 48 basic colours, row by row (six rows of eight).
const std::array<ColorRef, 48>& BasicColors();

// --- File open and save (GetOpenFileName, GetSaveFileName).
inline constexpr uint32_t OFN_READONLY = 0x00000001;
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr uint32_t OFN_NOCHANGEDIR = 0x00000008;
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr uint32_t OFN_CREATEPROMPT = 0x00002000;
inline constexpr uint32_t OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr uint32_t OFN_EXPLORER = 0x00080000;
inline constexpr uint32_t OFN_LONGNAMES = 0x00200000;

// Control ids of the file dialog.
inline constexpr int kFileFolderText = 1088;  // stc1: the folder shown
inline constexpr int kFileList = 1120;        // lst1: "[..]", "[folder]"..., then files
inline constexpr int kFileTypes = 1136;       // cmb1
inline constexpr int kFileName = 1152;        // edt1

struct OpenFileRequest {
  Hwnd owner = 0;
  // Pairs of description and pattern, each ended by a NUL, as Windows takes them:
  // std::string("Texto (*.txt)\0*.txt\0Todos (*.*)\0*.*\0", 37). A pattern may hold several
  // masks separated by ';'. Empty: every file.
  std::string filter;
  int filter_index = 1;      // 1-based; in and out
  std::string file;          // in: a name to start with; out: the chosen path (Windows path)
  std::string file_title;    // out: the chosen name without its folder
  std::string initial_dir;   // Windows path; empty: the current folder
  std::string title;         // empty: "Abrir" or "Guardar como"
  std::string def_ext;       // added (with a dot) to a name typed without an extension
  uint32_t flags = 0;
};
bool GetOpenFileName(OpenFileRequest* request);
bool GetSaveFileName(OpenFileRequest* request);

// --- Folder picker (SHBrowseForFolder).
inline constexpr uint32_t BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr uint32_t BIF_DONTGOBELOWDOMAIN = 0x0002;

inline constexpr int kFolderTitle = 14146;
inline constexpr int kFolderPath = 14147;
inline constexpr int kFolderList = 14145;

struct BrowseFolderRequest {
  Hwnd owner = 0;
  std::string title;         // shown above the list
  std::string initial_dir;   // Windows path; empty: the current folder
  uint32_t flags = BIF_RETURNONLYFSDIRS;
};
// The chosen folder (Windows path, no trailing separator unless a drive root), or nullopt when
// cancelled.
std::optional<std::string> BrowseForFolder(const BrowseFolderRequest& request);

// --- Printer set-up (PrintDlg with PD_PRINTSETUP).
inline constexpr uint32_t PD_PRINTSETUP = 0x00000040;
inline constexpr uint32_t PD_RETURNDEFAULT = 0x00000400;

inline constexpr int kPrintPrinterList = 1136;  // cmb1
inline constexpr int kPrintPort = 1094;       // the chosen printer's port (or folder)
inline constexpr int kPrintPortLabel = 1095;  // "Puerto:" or "Carpeta:"
inline constexpr int kPrintPortrait = 1056;     // rad1
inline constexpr int kPrintLandscape = 1057;    // rad2
inline constexpr int kPrintCopies = 1154;       // edt3

struct PrinterEntry {
  std::string name;
  std::string driver;
  std::string port;
};
// The printers of the Windows profile: the "device" entry of [windows] first, then the entries
// of [devices] ("name=driver,port"), each name once.
std::vector<PrinterEntry> InstalledPrinters();

struct PrintDialogRequest {
  Hwnd owner = 0;
  uint32_t flags = PD_PRINTSETUP;
  PrinterEntry printer;      // in: the printer to start on (empty: the default); out: the chosen
  int orientation = 1;       // 1 portrait, 2 landscape (DMORIENT_*); in and out
  int copies = 1;            // in and out
};
// False (nothing shown) when no printer is installed. With PD_RETURNDEFAULT nothing is shown and
// the default printer is returned.
bool PrintDlg(PrintDialogRequest* request);

}  // namespace xb::gui
