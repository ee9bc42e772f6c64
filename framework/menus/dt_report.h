// TDTReport: the framework's columnar report, the kit's report engine (TReport) with the
// framework's devices, progress dialogs and preview. The browse listing, the self-check report
// and the address labels make it.
//
// The device: the one given (a preview printer makes a screen report), else the host's printer
// (`_TPRINTER`, when the host program gives one; else the machine's printer, platform/kit's
// TPrinter, printing PDF pages), its preview printer for lScreen, or the host's file device
// (`TQZRFILE`; else a text file) for cFile. A machine without a printer gives no report: New
// answers nullptr and the caller tells the user (`NoPrinterMessage`).
//
// Activate lays the report out (turning the device to landscape when the report is wider than a
// portrait page, asking with the texts 22205 and 22206 when it is wider than even that), then
// prints under the progress dialog 20102 (printer or file: the page number in label 101, button 2
// cancels) or, for the screen, builds the pages under 20100 and shows them in the preview
// (`QZ_RPREVIEW` when the host gives one, else the kit's preview window).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kit/brush.h"
#include "platform/kit/printer.h"
#include "platform/kit/report.h"
#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb::ui {
class TDialog;
class TWindow;
}  // namespace xb::ui

namespace xb::framework {

class TQZWeb;

// The report's default name.
inline constexpr const char* kDefaultReportName = "Listado QZ";
// The progress dialogs' templates and controls.
inline constexpr int kReportPrintDialog = 20102;
inline constexpr int kReportScreenDialog = 20100;
inline constexpr int kReportPageLabel = 101;
inline constexpr int kReportCancelButton = 2;

class TDTReport : public kit::TReport {
 public:
  struct NewOptions {
    std::vector<Value> title{Value::Text("")};
    std::vector<Value> header{Value::Text("")};
    std::vector<Value> footer{Value::Text("")};
    std::vector<std::shared_ptr<kit::TFont>> fonts;  // in points of 72 per inch; none: Arial 10
    std::vector<std::shared_ptr<kit::TPen>> pens;    // widths in points; none: solid, 1, black
    bool summary = false;
    std::string rpt_file;  // cRptFile and cResName: kept on the report (cRptFile, cResName);
    std::string res_name;  // no report definition is read from them
    bool printer = false;
    bool screen = false;
    std::string file;                         // the text file device (a Windows path)
    std::shared_ptr<kit::TPrinter> device;    // oDevice
    // The HTML output: the report's pages go into its work table (then oWeb:Activate(oReport)
    // writes them as pages).
    std::shared_ptr<TQZWeb> web;
    std::string name;
    std::string title_align = "CENTER";
    std::string header_align = "LEFT";
    std::string footer_align = "LEFT";
  };
  // The report, or nullptr when its device has no device context (no printer installed).
  static std::shared_ptr<TDTReport> New(const NewOptions& options);
  // New on this object (TDTREPORT():New(...) by name answers nil when this is false).
  bool Setup(const NewOptions& options);
  // New's arguments by position: aTitle, aHeader, aFooter, aFonts, aPens, lSummary, cRptFile,
  // cResName, lPrinter, lScreen, cFile, oDevice, cName, cTitleAlign, cHeaderAlign, cFooterAlign.
  static NewOptions OptionsFrom(Args args);

  const ClassInfo& Class() const override;

  // Blocks the report does not have yet are taken from here (nil: none). Activate by name takes
  // them in the order bFor, bWhile, bInit, bEnd, bStartPage, bEndPage, bStartGroup, bEndGroup,
  // bStartLine, bEndLine, bChange, bPostEnd, bPostPage, bPostGroup.
  struct Blocks {
    Value bFor, bWhile, bInit, bEnd, bStartPage, bEndPage, bStartLine, bEndLine;
    Value bStartGroup, bEndGroup, bChange, bPostEnd, bPostPage, bPostGroup;
  };
  // Lays out and prints (or previews). False when nothing was printed: a report without columns,
  // one too wide that the user did not want, a cancelled one, or a device that failed (the
  // status says why).
  bool Activate(const Blocks& blocks = {});
  // The kit's layout with the framework's question for a report wider than the page: true when
  // stable.
  bool DTStabilize();
  // Ends the device when the report never got to print (the device is ended by printing).
  void End();

  // The report's own preview owner (the preview window's owner), may be null.
  ui::TWindow* owner = nullptr;

  std::shared_ptr<ui::TDialog> oDlg;
  std::shared_ptr<kit::TPrinter> oDevice;
  std::string cName;
  std::string cFile;   // the text file a file report writes
  std::string cRptFile;
  std::string cResName;
  bool lScreen = false;
  bool lCancel = true;      // the user may cancel
  bool lCancelled = false;
  bool lCreated = false;

 private:
  bool Print();
  bool ended_ = false;
};

// "No hay impresora instalada.": what a caller shows when New gives no report.
std::string NoPrinterMessage();

// QZ_RPREVIEW(oDevice, oReport): the hosting product's preview as a program without a host has it:
// the preview window of the printer's pages, owned by the report's preview owner; whether it
// showed. False when oDevice is not a printer.
Value QZ_RPREVIEW(const Value& device, const Value& report);

// Registers TDTREPORT, QZ_RPREVIEW and TQZRFILE (nil: the report writes its file pages itself and
// asks no host for a file device).
void RegisterReportClassFunctions(FunctionTable& table);
// The module "menus": TDTREPORT and the self-check's report.
Module MenusModule();

}  // namespace xb::framework
