// The printer set-up dialog (PrintDlg with PD_PRINTSETUP): the installed printers of the Windows
// profile, the chosen one's port, the orientation and the number of copies.
#include <algorithm>

#include "platform/gui/common_dialog_internal.h"
#include "platform/gui/dialog.h"
#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using namespace common_dialog;

std::string Field(std::string_view s, std::size_t* pos) {
  const std::size_t comma = s.find(',', *pos);
  std::string_view f = s.substr(*pos, comma == std::string_view::npos ? s.size() - *pos
                                                                      : comma - *pos);
  *pos = comma == std::string_view::npos ? s.size() : comma + 1;
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  return std::string(f);
}

class PrintDialog {
 public:
  PrintDialog(PrintDialogRequest* request, std::vector<PrinterEntry> printers)
      : request_(*request), printers_(std::move(printers)) {}

  bool Run() {
    return common_dialog::Run(Template("PRINTDLG"), request_.owner, nullptr, 0,
                              [this](Hwnd d, uint32_t m, WParam w, LParam l) -> intptr_t {
                                (void)l;
                                if (m == WM_INITDIALOG) return Init(d);
                                if (m == WM_COMMAND) return Command(d, LoWord(w), HiWord(w));
                                return 0;
                              }) == IDOK;
  }

 private:
  intptr_t Init(Hwnd dlg) {
    std::vector<std::string> names;
    int start = 0;
    for (std::size_t i = 0; i < printers_.size(); ++i) {
      names.push_back(printers_[i].name);
      if (xb::ToUpper(printers_[i].name) == xb::ToUpper(request_.printer.name))
        start = static_cast<int>(i);
    }
    AddItems(dlg, kPrintPrinterList, names, true);
    Select(dlg, kPrintPrinterList, start, true);
    ShowPort(dlg);
    CheckRadioButton(dlg, kPrintPortrait, kPrintLandscape,
                     request_.orientation == 2 ? kPrintLandscape : kPrintPortrait);
    SetDlgItemInt(dlg, kPrintCopies, std::max(1, request_.copies));
    return 1;
  }
  // A port that names a device ("LPT1:", "FILE:") is shown as the port; one that names a path
  // is the folder the printer writes its documents into, shown as a Windows path.
  void ShowPort(Hwnd dlg) {
    const int sel = std::max(0, Selection(dlg, kPrintPrinterList, true));
    const std::string& port = printers_[static_cast<std::size_t>(sel)].port;
    const bool path = port.find_first_of("\\/") != std::string::npos;
    SetDlgItemText(dlg, kPrintPortLabel, path ? "Carpeta:" : "Puerto:");
    SetDlgItemText(dlg, kPrintPort, !port.empty() && port.front() == '/' ? os::WindowsPathOf(port)
                                                                         : port);
  }
  intptr_t Command(Hwnd dlg, int id, int code) {
    switch (id) {
      case kPrintPrinterList:
        if (code == CBN_SELCHANGE) ShowPort(dlg);
        return 1;
      case IDOK: {
        const int sel = std::max(0, Selection(dlg, kPrintPrinterList, true));
        request_.printer = printers_[static_cast<std::size_t>(sel)];
        request_.orientation = IsDlgButtonChecked(dlg, kPrintLandscape) == 1 ? 2 : 1;
        bool ok = false;
        const int copies = GetDlgItemInt(dlg, kPrintCopies, &ok);
        request_.copies = ok ? std::clamp(copies, 1, 9999) : 1;
        EndDialog(dlg, IDOK);
        return 1;
      }
      case IDCANCEL: EndDialog(dlg, IDCANCEL); return 1;
      default: return 0;
    }
  }

  PrintDialogRequest& request_;
  std::vector<PrinterEntry> printers_;
};

}  // namespace

std::vector<PrinterEntry> InstalledPrinters() {
  std::vector<PrinterEntry> printers;
  auto add = [&](PrinterEntry p) {
    if (p.name.empty()) return;
    for (const PrinterEntry& q : printers)
      if (xb::ToUpper(q.name) == xb::ToUpper(p.name)) return;
    printers.push_back(std::move(p));
  };
  const std::string device = os::GetProfileString("windows", "device", "");
  std::size_t pos = 0;
  PrinterEntry def;
  def.name = Field(device, &pos);
  def.driver = Field(device, &pos);
  def.port = Field(device, &pos);
  add(def);
  for (const std::string& name : os::GetPrivateProfileKeys("devices", "win.ini")) {
    const std::string value = os::GetPrivateProfileString("devices", name, "", "win.ini");
    std::size_t at = 0;
    PrinterEntry p;
    p.name = name;
    p.driver = Field(value, &at);
    p.port = Field(value, &at);
    add(std::move(p));
  }
  return printers;
}

bool PrintDlg(PrintDialogRequest* request) {
  if (request == nullptr) return false;
  std::vector<PrinterEntry> printers = InstalledPrinters();
  if (printers.empty()) return false;
  PrintDialogRequest work = *request;
  if (request->flags & PD_RETURNDEFAULT) {
    work.printer = printers.front();
  } else if (!PrintDialog(&work, std::move(printers)).Run()) {
    return false;
  }
  *request = std::move(work);
  return true;
}

}  // namespace xb::gui
