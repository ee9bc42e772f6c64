// The update run's progress dialog as the system shows it: the dialog "DLGINS" of the tool's own
// resources (update/ledgora_update.xrc), made with TDialog, with the banner "ACTUA" on control
// 160 (TBitmap, neither scrolled nor stretched) and the two meters on controls 120 and 121
// (TMeter: pane 192,192,192, text 128,128,128, bar 0,0,255, bar text 255,255,0, percentage
// shown, the dialog's font, not updated automatically). Each UpdateMeter of the run is bound to
// its meter: a repaint of the UpdateMeter copies its caption, value and total into the meter and
// repaints it; the UpdateMeter itself then lets the pending messages run.
//
// The dialog is modal and centred, its start action runs once after its first paint, and every
// close is refused until `may_close` answers true (ProgressDialog's contract).
#pragma once

#include <memory>

#include "ui/kit/meter.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "update/progress_dialog.h"

namespace xb::update {

// Makes the tool's resources, with the appearance dialogs' templates, the executable's (once; a
// module that already holds "DLGINS" is kept). Returns "" or the resource script's error.
std::string LoadUpdateResources();

class DlginsProgressDialog : public ProgressDialog {
 public:
  explicit DlginsProgressDialog(const ProgressDialogSpec& spec);
  ~DlginsProgressDialog() override;

  void Activate(std::function<void()> start, std::function<bool()> may_close) override;
  // Ends the dialog (refused while `may_close` says no).
  void End() override;

  ui::TDialog& dialog() { return *dialog_; }
  ui::TMeter& first_meter() { return *meters_[0]; }
  ui::TMeter& second_meter() { return *meters_[1]; }
  ui::TBitmap& banner() { return *banner_; }

 private:
  // Shows an UpdateMeter on a TMeter.
  class Binding : public MeterDisplay {
   public:
    explicit Binding(ui::TMeter* meter) : meter_(meter) {}
    void Paint(const UpdateMeter& meter) override;

   private:
    ui::TMeter* meter_;
    // The percentage the meter last showed: a set that changes neither it nor the caption (so
    // neither the text nor the bar) is not painted.
    int shown_percent_ = -1;
  };

  std::shared_ptr<ui::TDialog> dialog_;
  std::shared_ptr<ui::TMeter> meters_[2];
  std::shared_ptr<ui::TBitmap> banner_;
  UpdateMeter* sources_[2];
  std::unique_ptr<Binding> bindings_[2];
};

// Makes CreateProgressDialog give the DLGINS dialog, loads the tool's resources and lets the
// meters' "dispatch pending messages" reach the window system's loop. Returns "" or the reason
// it could not (the resources did not load; the terminal dialog then stays in place).
std::string InstallDlginsProgressDialog();

}  // namespace xb::update
