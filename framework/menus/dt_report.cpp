/*
 * Implements the xBase report class TDTREPORT on top of TReport and registers the menus module.
 * Setup turns NewOptions into a device (HTML, a given printer, the host's or machine's printer, a
 * preview, or a text file), fonts and pens scaled to the device's resolution, and an output
 * wrapped in ProgressOutput. Activate fills the code blocks not already set, fits the columns with
 * DTStabilize and prints from inside a progress dialog whose cancel button stops the run. A screen
 * report is previewed after the dialog closes, and PrintSelfCheck uses the same path for the
 * self-check listing.
 */
#include "framework/menus/dt_report.h"
#include "framework/menus/access_map.h"
#include "framework/menus/help_actions.h"
#include "framework/menus/layout_windows.h"
#include "framework/menus/layouts.h"
#include "framework/menus/main_menu.h"
#include "framework/menus/web_report.h"
#include "framework/menus/report_access.h"
#include "framework/menus/report_tree.h"
#include "framework/menus/user_groups.h"
#include "framework/menus/users_window.h"

#include <algorithm>
#include <utility>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/self_check.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/kit/font.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/preview.h"
#include "ui/window/dialog.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// The output the report draws on, told of each new page: the progress dialog shows its number
// and lets the user's cancel through.
class ProgressOutput final : public kit::ReportOutput {
 public:
  // Owns the real output. Every drawing and measuring call is forwarded unchanged, and only
  // StartPage adds work.
  explicit ProgressOutput(std::unique_ptr<kit::ReportOutput> inner) : inner_(std::move(inner)) {}
  // Zero stops the page-label updates. Activate sets the handle when the dialog starts and clears
  // it once the dialog has closed.
  void Watch(gui::Hwnd dialog) { dialog_ = dialog; }

  int Dpi() const override { return inner_->Dpi(); }
  int PageWidth() const override { return inner_->PageWidth(); }
  int PageHeight() const override { return inner_->PageHeight(); }
  bool Landscape() const override { return inner_->Landscape(); }
  void SetLandscape(bool landscape) override { inner_->SetLandscape(landscape); }
  void FitWidth(int width) override { inner_->FitWidth(width); }
  int TextWidth(std::string_view text, const gui::Font& font) const override {
    return inner_->TextWidth(text, font);
  }
  int LineHeight(const gui::Font& font) const override { return inner_->LineHeight(font); }
  void StartPage() override {
    inner_->StartPage();
    // Pages are counted from 1 for the whole run, so the label shows the number of the page just
    // begun.
    ++pages_;
    if (dialog_ != 0 && gui::IsWindow(dialog_)) {
      gui::SetDlgItemText(dialog_, kReportPageLabel, std::string("Página "_w) + std::to_string(pages_));
      // Pumping pending messages here is what lets a click on cancel reach the dialog's valid
      // check while Print is still running.
      gui::ProcessPendingMessages();
    }
  }
  void EndPage() override { inner_->EndPage(); }
  void Text(int x, int y, std::string_view text, const gui::Font& font) override {
    inner_->Text(x, y, text, font);
  }
  void Rule(int x1, int x2, int y, const gui::Font& font) override { inner_->Rule(x1, x2, y, font); }
  void RuleWithPen(int x1, int x2, int y, const gui::Font& font, const gui::Pen& pen) override {
    inner_->RuleWithPen(x1, x2, y, font, pen);
  }
  os::Status End() override { return inner_->End(); }

 private:
  std::unique_ptr<kit::ReportOutput> inner_;
  gui::Hwnd dialog_ = 0;
  int pages_ = 0;
};

int AlignmentOf(std::string_view text, int other) {
  // The match ignores case, so "centered" and "Center" both give kAlignCenter. Any other text,
  // empty included, gives the caller's default.
  const std::string upper = ToUpper(text);
  if (upper == "LEFT") return kit::kAlignLeft;
  if (upper == "RIGHT") return kit::kAlignRight;
  if (upper == "CENTER" || upper == "CENTERED") return kit::kAlignCenter;
  return other;
}

// The host's printer when it gives one (_TPRINTER), else the machine's.
std::shared_ptr<kit::TPrinter> HostPrinter(const std::string& name, bool preview) {
  // When the host function is registered, it gets the name, false and the preview flag. A result
  // that is not a TPrinter object falls back to the machine's printer.
  if (const auto hosted = CallIfRegistered(
          "_TPRINTER", {Value::Text(name), Value::Logical(false), Value::Logical(preview)})) {
    if (hosted->IsObject()) {
      if (auto printer = std::dynamic_pointer_cast<kit::TPrinter>(hosted->object())) return printer;
    }
  }
  return kit::TPrinter::New(name, /*user=*/false, preview);
}

std::string ResourceText(int id, std::string_view fallback) {
  const std::optional<std::string> text = gui::LoadString(id);
  // A missing or empty resource string gives the fallback text.
  return text && !text->empty() ? *text : std::string(fallback);
}

void TakeIfNone(Value& mine, const Value& given) {
  // A block already set on the report is kept, and only a nil one takes the block passed to
  // Activate.
  if (mine.IsNil()) mine = given;
}

}  // namespace

std::string NoPrinterMessage() { return "No hay impresora instalada."; }

std::shared_ptr<TDTReport> TDTReport::New(const NewOptions& o) {
  // Null when Setup fails, for example when no printer is installed or a web output is not ready.
  auto report = std::make_shared<TDTReport>();
  return report->Setup(o) ? report : nullptr;
}

bool TDTReport::Setup(const NewOptions& o) {
  TDTReport* report = this;
  report->aTitle = o.title;
  report->aHeader = o.header;
  report->aFooter = o.footer;
  report->lSummary = o.summary;
  report->nTitleAlign = AlignmentOf(o.title_align, kit::kAlignCenter);
  report->nHeaderAlign = AlignmentOf(o.header_align, kit::kAlignLeft);
  report->nFooterAlign = AlignmentOf(o.footer_align, kit::kAlignLeft);
  std::shared_ptr<kit::TPrinter> device;
  // The first option set wins: web, then a given device, then printer, then screen. With none of
  // these and no file name the printer is used; with only a file name the device stays null and a
  // text file is written.
  if (o.web != nullptr) {
    // No device: the pages go to the HTML output.
  } else if (o.device != nullptr) {
    device = o.device;
    // A given device decides lScreen through its lMeta().
    report->lScreen = device->lMeta();
  } else if (o.printer) {
    device = HostPrinter(o.name, false);
  } else if (o.screen) {
    device = HostPrinter(o.name, true);
    report->lScreen = true;
  } else if (o.file.empty()) {
    device = HostPrinter(o.name, false);
  }
  // The name given, else the device's document name, else kDefaultReportName.
  report->cName = !o.name.empty()                        ? o.name
                  : device && !device->cDocument().empty() ? device->cDocument()
                                                           : std::string(kDefaultReportName);
  std::unique_ptr<kit::ReportOutput> output;
  // 72 stays for the text file, so its fonts and pens are scaled by 1.
  int dpi = 72;
  if (o.web != nullptr) {
    if (!o.web->Ok()) return false;
    output = o.web->MakeReportOutput();
    dpi = output->Dpi();
  } else if (device == nullptr) {
    // The file device: the text of the pages in the file named.
    const auto path = os::ResolvePath(o.file);
    // A path that cannot be resolved is used as given.
    report->cFile = path.ok() ? path.value() : o.file;
    output = kit::MakeTextFileOutput(report->cFile);
  } else {
    if (device->hDC() == 0) return false;  // no printer installed
    dpi = device->nLogPixelY();
    output = kit::MakePrinterOutput(*device);
  }
  report->oDevice = device;
  // The fonts at the device's resolution (their sizes are points of 72 to the inch).
  auto scaled = [dpi](const kit::TFont& f) {
    return kit::TFont::New(f.cFaceName(), f.nWidth() * dpi / 72, f.nHeight() * dpi / 72,
                           f.lBold(), f.lItalic(), f.lUnderline());
  };
  if (o.fonts.empty()) {
    report->aFont = {scaled(*kit::TFont::New("Arial", 0, -10))};
  } else {
    // A null entry stays null in its place, so the font numbers the columns use keep pointing at
    // the same entries.
    for (const auto& f : o.fonts) report->aFont.push_back(f ? scaled(*f) : nullptr);
  }
  // The pens likewise (their widths are points).
  auto scaled_pen = [dpi](const kit::TPen& p) {
    // Example: a 1-point pen at 600 dpi gets width 600 / 72 = 8.
    return kit::TPen::New(p.nStyle(), p.nWidth() * dpi / 72, p.nColor());
  };
  if (o.pens.empty()) {
    report->aPen = {scaled_pen(*kit::TPen::New(gui::kPsSolid, 1, 0))};
  } else {
    for (const auto& p : o.pens) report->aPen.push_back(p ? scaled_pen(*p) : nullptr);
  }
  report->cRptFile = o.rpt_file;
  report->cResName = o.res_name;
  // Every output, whether HTML, text file or printer, is wrapped, so Activate can always cast
  // output() to ProgressOutput.
  report->SetOutput(std::make_unique<ProgressOutput>(std::move(output)));
  // Activate refuses to run unless Setup reached this point.
  report->lCreated = true;
  return true;
}

const ClassInfo& TDTReport::Class() const {
  // Class data and methods as seen from xBase code. oDlg and oDevice read as nil while unset.
  static const ClassInfo info =
      ClassInfo("TDTREPORT", &TReport::Class())
          .Data("oDlg",
                [](Object& self) {
                  auto& r = static_cast<TDTReport&>(self);
                  return r.oDlg ? Value::FromObject(r.oDlg) : Value();
                })
          .Data("oDevice",
                [](Object& self) {
                  auto& r = static_cast<TDTReport&>(self);
                  return r.oDevice ? Value::FromObject(r.oDevice) : Value();
                })
          .Bind<&TDTReport::cName>("cName")
          .Bind<&TDTReport::lScreen>("lScreen")
          .Bind<&TDTReport::cRptFile>("cRptFile")
          .Bind<&TDTReport::cResName>("cResName")
          .Method("New",
                  [](Object& self, Args a) {
                    auto& r = static_cast<TDTReport&>(self);
                    // New sets up the object it is called on and returns it, or returns nil when
                    // Setup fails.
                    return r.Setup(OptionsFrom(a)) ? Value::FromObject(r.shared_from_this())
                                                   : Value();
                  })
          .Method("Activate",
                  [](Object& self, Args a) {
                    // The arguments are not in Blocks order: the seventh and eighth arguments go
                    // after the ninth and tenth.
                    Blocks b{a[0], a[1], a[2],  a[3],  a[4],  a[5],  a[8],
                             a[9], a[6], a[7], a[10], a[11], a[12], a[13]};
                    return Value::Logical(static_cast<TDTReport&>(self).Activate(b));
                  })
          .Method("Stabilize",
                  [](Object& self, Args) {
                    return Value::Logical(static_cast<TDTReport&>(self).DTStabilize());
                  })
          .Method("End", [](Object& self, Args) {
            static_cast<TDTReport&>(self).End();
            return Value();
          });
  return info;
}

bool TDTReport::DTStabilize() {
  // Tries at most three fits: as set, then in landscape when the report asks for it, then with
  // extra width allowed when the user agrees. Any result other than stable returns false.
  Fit fit = Stabilize();
  if (fit == Fit::kNeedsLandscape) {
    output()->SetLandscape(true);
    fit = Stabilize();
  }
  if (fit == Fit::kTooWide &&
      ui::MSGYESNO(Value::Text(ResourceText(22205, "El listado es más ancho que el papel. ¿Desea "
                                                   "imprimirlo de todos modos?"_w)),
                   Value::Text(ResourceText(22206, "Listado demasiado ancho")))) {
    // Once set, lAllowWide stays on the report for later stabilizing.
    lAllowWide = true;
    fit = Stabilize();
  }
  return fit == Fit::kStable;
}

bool TDTReport::Activate(const Blocks& b) {
  TakeIfNone(bFor, b.bFor);
  TakeIfNone(bWhile, b.bWhile);
  TakeIfNone(bInit, b.bInit);
  TakeIfNone(bEnd, b.bEnd);
  TakeIfNone(bStartPage, b.bStartPage);
  TakeIfNone(bEndPage, b.bEndPage);
  TakeIfNone(bStartLine, b.bStartLine);
  TakeIfNone(bEndLine, b.bEndLine);
  TakeIfNone(bStartGroup, b.bStartGroup);
  TakeIfNone(bEndGroup, b.bEndGroup);
  TakeIfNone(bChange, b.bChange);
  TakeIfNone(bPostEnd, b.bPostEnd);
  TakeIfNone(bPostPage, b.bPostPage);
  TakeIfNone(bPostGroup, b.bPostGroup);
  // A failure here ends the report at once, before any dialog is created.
  if (!lCreated || aColumns.empty() || !DTStabilize()) {
    End();
    return false;
  }
  // A preview is shown once the progress dialog is gone: its pages are kept meanwhile.
  kit::PreviewHook previous;
  // The previous hook is kept so it can be restored after the dialog. The no-op stops the device
  // from showing its preview during printing.
  if (lScreen) previous = kit::SetPreviewHook([](kit::TPrinter&) {});
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(lScreen ? kReportScreenDialog : kReportPrintDialog);
  o.title = cName;
  o.font = DialogFont();
  oDlg = ui::TDialog::New(o);
  ui::TDialog* dialog = oDlg.get();
  bool printing = false;
  bool printed = false;
  // Printing runs inside the dialog's start, so the dialog is up and its label updates while Print
  // draws. The dialog closes itself with 1 when Print returns.
  dialog->bStart = [this, dialog, &printing, &printed] {
    // The cancel button is enabled only when the report allows cancelling.
    gui::EnableWindow(gui::GetDlgItem(dialog->hWnd, kReportCancelButton), lCancel);
    static_cast<ProgressOutput*>(output())->Watch(dialog->hWnd);
    printing = true;
    printed = Print();
    printing = false;
    dialog->End(1);
  };
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  // The cancel button (and Esc) stops the printing; the dialog closes when it has stopped.
  show.valid = [this, &printing] {
    // Closing is always allowed once printing is over. During printing, a close only raises lBreak
    // and lCancelled, which the print loop reads, and the dialog stays up until Print returns.
    if (!printing) return true;
    if (lCancel) {
      lBreak = true;
      lCancelled = true;
    }
    return false;
  };
  oDlg->Activate(show);
  // Page labels stop here, since the dialog's window is gone.
  static_cast<ProgressOutput*>(output())->Watch(0);
  if (lScreen) {
    kit::SetPreviewHook(previous);
    if (printed && oDevice != nullptr) {
      // A registered QZ_RPREVIEW gets the device and the report. Only when none is registered does
      // the built-in preview open, owned by the report's owner window if there is one.
      if (!CallIfRegistered("QZ_RPREVIEW",
                            {Value::FromObject(oDevice), Value::FromObject(shared_from_this())})) {
        ui::ShowPreview(*oDevice, owner != nullptr ? owner->hWnd : 0);
      }
    }
  }
  // Marks the report ended, so a later End returns at once and leaves oDlg in place.
  ended_ = true;
  // A cancelled run returns false even when Print returned true.
  return printed && !lCancelled;
}

bool TDTReport::Print() {
  // Play ends the device: the PDF is written, the file closed, the preview's pages kept.
  return Play();
}

void TDTReport::End() {
  if (ended_) return;
  ended_ = true;
  oDlg.reset();
}

TDTReport::NewOptions TDTReport::OptionsFrom(Args a) {
  TDTReport::NewOptions o;
  auto lines = [](const Value& v, std::vector<Value>& out) {
    // A non-array leaves the list empty.
    if (v.IsArray() && v.array() != nullptr) out = v.array()->items;
  };
  lines(a[0], o.title);
  lines(a[1], o.header);
  lines(a[2], o.footer);
  if (a[3].IsArray() && a[3].array() != nullptr) {
    for (const Value& f : a[3].array()->items) {
      // Items that are not fonts become null entries, which keeps the positions of the others.
      o.fonts.push_back(f.IsObject() ? std::dynamic_pointer_cast<kit::TFont>(f.object()) : nullptr);
    }
  }
  if (a[4].IsArray() && a[4].array() != nullptr) {
    for (const Value& p : a[4].array()->items) {
      o.pens.push_back(p.IsObject() ? std::dynamic_pointer_cast<kit::TPen>(p.object()) : nullptr);
    }
  }
  o.summary = a[5].AsLogical(false);
  o.rpt_file = a[6].IsText() ? a[6].text() : "";
  o.res_name = a[7].IsText() ? a[7].text() : "";
  o.printer = a[8].AsLogical(false);
  o.screen = a[9].AsLogical(false);
  o.file = a[10].IsText() ? a[10].text() : "";
  if (a[11].IsObject()) {
    // The same object is tried both as a printer and as an HTML output. Setup checks web first, so
    // an HTML object is never used as the device.
    o.device = std::dynamic_pointer_cast<kit::TPrinter>(a[11].object());
    o.web = std::dynamic_pointer_cast<TQZWeb>(a[11].object());
  }
  o.name = a[12].IsText() ? a[12].text() : "";
  if (a[13].IsText()) o.title_align = a[13].text();
  if (a[14].IsText()) o.header_align = a[14].text();
  if (a[15].IsText()) o.footer_align = a[15].text();
  return o;
}

Value QZ_RPREVIEW(const Value& device, const Value& report) {
  // Returns false when the device is not a printer. The owner window is 0 when the report or its
  // owner is missing.
  auto* printer = device.IsObject() ? dynamic_cast<kit::TPrinter*>(device.object().get()) : nullptr;
  if (printer == nullptr) return Value::Logical(false);
  auto* owner_report = report.IsObject() ? dynamic_cast<TDTReport*>(report.object().get()) : nullptr;
  const gui::Hwnd owner =
      owner_report != nullptr && owner_report->owner != nullptr ? owner_report->owner->hWnd : 0;
  return Value::Logical(ui::ShowPreview(*printer, owner));
}

void RegisterReportClassFunctions(FunctionTable& table) {
  table.Register("TDTREPORT", [](Args) { return Value::FromObject(std::make_shared<TDTReport>()); });
  table.Register("QZ_RPREVIEW", [](Args a) { return QZ_RPREVIEW(a[0], a[1]); });
  // The report writes a file's pages itself (the text of each page); it asks no host for a file
  // device, so a program without a host has none to give.
  table.Register("TQZRFILE", [](Args) { return Value(); });
}

namespace {

// The self-check's report: one column of the lines (Texto), bold ones (lNegrita) in font 2.
void PrintSelfCheck(const SelfCheckReport& r) {
  TDTReport::NewOptions o;
  o.title = {Value::Text(r.title)};
  o.fonts = {kit::TFont::New("Arial", 0, -9), kit::TFont::New("Arial", 0, -9, true)};
  o.screen = r.preview;
  o.file = r.file;
  o.name = r.name;
  auto report = TDTReport::New(o);
  if (report == nullptr) {
    ui::MSGALERT(Value::Text(NoPrinterMessage()), Value::Text("Autochequeo"));
    return;
  }
  // The area of the alias the self-check filled, where field 0 is the line and field 1 its bold
  // flag.
  db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(r.alias));
  if (area == nullptr) return;
  if (r.owner.IsObject()) report->owner = dynamic_cast<ui::TWindow*>(r.owner.object().get());
  auto column = std::make_shared<kit::TRColumn>();
  column->aTitle = {Value::Text("")};
  column->aData = {Value::FromBlock(MakeNativeBlock([area](Args) { return area->GetField(0); }))};
  column->nWidth = 80;
  report->aColumns = {column};
  // Before each line the column's font is chosen: 2, the bold Arial, when field 1 is true, else 1.
  report->bStartLine = Value::FromBlock(MakeNativeBlock([area, column](Args) {
    column->nFont = area->GetField(1).AsLogical(false) ? 2 : 1;
    return Value();
  }));
  // The area is selected and rewound for the report, and the previous selection is restored after
  // it.
  const int previous = db::Areas().Select(area->number());
  area->GoTop();
  const bool printed = report->Activate();
  db::Areas().Select(previous);
  // A cancelled run gives no message. Otherwise the message names the file when one was asked for.
  if (!printed && !report->lCancelled) {
    ui::MSGALERT(Value::Text(r.file.empty() ? "No se ha podido imprimir el autochequeo."
                                            : "No se puede escribir " + r.file),
                 Value::Text("Autochequeo"));
  }
}

// Lets the data dialogs' self-check print through this report class.
void InstallMenusHooks() { SetSelfCheckReportHook(PrintSelfCheck); }

}  // namespace

Module MenusModule() {
  // The module needs the window layer and the data dialogs. Its function registrations cover the
  // reports, menus, layouts, access maps, user groups and users window, and its hook installs the
  // self-check printer.
  return {.name = "menus",
          .needs = {"window layer", "data dialogs"},
          .register_functions =
              [](FunctionTable& table) {
                RegisterReportClassFunctions(table);
                RegisterWebReportFunctions(table);
                RegisterMainMenuFunctions(table);
                RegisterHelpActionFunctions(table);
                RegisterLayoutFunctions(table);
                RegisterLayoutWindowFunctions(table);
                RegisterReportTreeFunctions(table);
                RegisterReportAccessFunctions(table);
                RegisterAccessMapFunctions(table);
                RegisterUserGroupsFunctions(table);
                RegisterUsersWindowFunctions(table);
              },
          .install_hooks = InstallMenusHooks};
}

}  // namespace xb::framework
