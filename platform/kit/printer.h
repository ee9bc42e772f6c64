// TPrinter: the kit's printer object, the device that reports and window printing draw on.
//
// The machine's printer is the default printer of the Windows profile: the "device" key of the
// "windows" section of WIN.INI (platform/os/ini_file.h), "name,driver,port". Our printers print
// to PDF files: the port names the folder (a Windows path) that receives one PDF file per
// document, named after the document. A machine without that key has no printer: a printer
// object made there has no device (hDC 0), draws nothing and writes nothing, which is what the
// framework tests for ("no printer installed"). Printing to a file (cFile) needs no printer.
//
// Coordinates are logical units of the device, 600 per inch on both axes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kit/print_device.h"
#include "platform/xbase/object.h"

namespace xb {
class FunctionTable;
}

namespace xb::kit {

class TFont;

// The default printer of the Windows profile, or nullopt when there is none (the key is missing
// or its first field is empty).
struct PrinterInfo {
  std::string name;
  std::string driver;
  std::string port;
};
// The printer chosen in the printer set-up (SetChosenPrinter), when one was, comes first.
std::optional<PrinterInfo> DefaultPrinter();
// The printer and orientation (1 portrait, 2 landscape) that the printer set-up chose for this
// process; nullopt goes back to the profile's default. Printers made afterwards use them.
void SetChosenPrinter(std::optional<PrinterInfo> printer, int orientation = 1);

inline constexpr int kPrinterDpi = 600;

class TPrinter : public Object {
 public:
  // New(cDocument, lUser, lPreview, cModel, lModal, lSelection, cFile): a printer for the
  // document `document` (the PDF's title and file name). `preview` keeps the pages in memory for
  // a preview window (lMeta); `file` (a Windows path) prints to that PDF file. `user` asks for
  // the printer, orientation and copies with the printer set-up dialog (starting on the default
  // printer); cancelled, the printer has no device (hDC 0) and prints nothing.
  static std::shared_ptr<TPrinter> New(std::string_view document, bool user = false,
                                       bool preview = false, std::string_view file = "");

  const ClassInfo& Class() const override;

  // A number that is 0 when there is no device.
  int hDC() const { return hDC_; }
  bool lMeta() const { return lMeta_; }
  const std::string& cDocument() const { return cDocument_; }
  const std::string& cModel() const { return cModel_; }
  // Pages started so far.
  int nPage() const { return nPage_; }
  // The PDF file the pages go to ("" for a preview or without a device).
  const std::string& cFile() const { return cFile_; }
  PrintDevice* device() { return device_.get(); }

  void StartPage();
  void EndPage();
  // Ends the document: the PDF is written. False when it could not be (the reason is in
  // last_status()); the pages are then lost as a failed print job is, and no partial file stays.
  bool End();
  const os::Status& last_status() const { return last_status_; }

  void SetLandscape();
  void SetPortrait();
  // 1 portrait, 2 landscape (Windows' DMORIENT_*).
  int nOrientation() const;
  int nLogPixelX() const { return device_ ? device_->dpi() : 0; }
  int nLogPixelY() const { return device_ ? device_->dpi() : 0; }
  int nHorzRes() const { return device_ ? device_->HorzRes() : 0; }
  int nVertRes() const { return device_ ? device_->VertRes() : 0; }
  int nHorzSize() const { return device_ ? device_->HorzSizeMm() : 0; }
  int nVertSize() const { return device_ ? device_->VertSizeMm() : 0; }
  void SetCopies(int copies) { nCopies_ = copies < 1 ? 1 : copies; }
  int nCopies() const { return nCopies_; }

  // Say(nRow, nCol, cText, oFont, nWidth, nClrText, nBkMode, nPad): text with its cell's top at
  // nRow; nPad 0 left of nCol, 1 ending at nCol, 2 centred on nCol; nBkMode 2 (opaque) fills
  // behind it in white. Without a font the default font of the device (Arial, 10 points).
  void Say(int row, int col, std::string_view text, const TFont* font = nullptr,
           gui::ColorRef color = gui::kBlack, int bk_mode = 1, int pad = 0);
  // CmSay: the same at centimetres from the page's top-left corner.
  void CmSay(double row_cm, double col_cm, std::string_view text, const TFont* font = nullptr,
             gui::ColorRef color = gui::kBlack, int bk_mode = 1, int pad = 0);
  void Line(int top, int left, int bottom, int right, const gui::Pen* pen = nullptr);
  void Box(int top, int left, int bottom, int right, const gui::Pen* pen = nullptr);
  int GetTextWidth(std::string_view text, const TFont* font = nullptr) const;
  int GetTextHeight(const TFont* font = nullptr) const;

 private:
  const gui::Font& FontOr(const TFont* font) const;

  int hDC_ = 0;
  bool lMeta_ = false;
  std::string cDocument_;
  std::string cModel_;
  std::string cFile_;
  int nPage_ = 0;
  int nCopies_ = 1;
  std::unique_ptr<PrintDevice> device_;
  gui::FontPtr default_font_;
  os::Status last_status_;
};

// What End does with the pages of a preview printer (lMeta): the window of the layer above shows
// them (installed at start-up); without one, End keeps them.
using PreviewHook = std::function<void(TPrinter&)>;
// Returns the hook that was installed.
PreviewHook SetPreviewHook(PreviewHook hook);

// The printing functions a hosting product may give, as a program without a host has them (the
// kit's own):
//   _TPRINTER(cDocument, lUser, lPreview): a new printer (TPrinter::New).
//   _PRINTBEGIN(cDocument, lUser, lPreview, xModel, lModal): a new printer that becomes the
//     current one (the one before it is forgotten, unended); the printer.
//   _PAGEBEGIN(), _PAGEEND(): start and end a page on the current printer; nil.
//   _PRINTEND(): ends the current printer's document and forgets the printer: whether the
//     document was written (End; a preview printer's pages go to the preview). False without a
//     current printer or when it has no device (set-up cancelled, no printer installed).
std::shared_ptr<TPrinter> PRINTBEGIN(std::string_view document, bool user, bool preview);
void PAGEBEGIN();
void PAGEEND();
bool PRINTEND();

// Registers TPRINTER (TPRINTER() answers an object to send New to) and the printing functions
// above under their names.
void RegisterPrinterFunctions(FunctionTable& table);

}  // namespace xb::kit
