// The progress dialog of the update run ("DLGINS": the banner "ACTUA", the title "Proceso de
// Revisión" and the two meters) behind a small seam, so that MAIN does not depend on how the
// dialog is shown. The window layer puts its dialog in place with SetProgressDialogFactory; until
// then (and when the tool runs from a shell) the terminal dialog below is used.
//
// The contract every dialog keeps:
//   1. Activate() shows the dialog modally and centred and returns only when it has ended.
//   2. The start action runs exactly once, on the first paint, after painting; the dialog clears
//      it before running it (a repaint during the start action does not start it again).
//   3. Every attempt to close the dialog (Escape, Alt+F4) asks `may_close` and is refused while
//      it answers false.
//   4. End() (called by the driver, usually from inside the start action) ends the dialog; a
//      modal loop returns once the start action has returned.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "update/progress.h"

namespace xb::update {

// What MAIN builds the dialog with.
struct ProgressDialogSpec {
  std::string font_name;  // the framework's dialog font (CFONTNAME)
  int font_width = 0;     // NFONTVSIZE
  int font_height = 0;    // NFONTHSIZE
  UpdateMeter* first_meter = nullptr;   // control 120, "PROCESO TOTAL ACTUALIZACION"
  UpdateMeter* second_meter = nullptr;  // control 121, "PROCESO PARCIAL"
};

class ProgressDialog {
 public:
  virtual ~ProgressDialog() = default;
  virtual void Activate(std::function<void()> start, std::function<bool()> may_close) = 0;
  virtual void End() = 0;
};

// Makes the dialog. The meters of the spec stay bound to the dialog's display until the dialog is
// destroyed.
using ProgressDialogFactory =
    std::function<std::unique_ptr<ProgressDialog>(const ProgressDialogSpec& spec)>;
// Installs `factory` and returns the previous one; an empty function restores the terminal one.
ProgressDialogFactory SetProgressDialogFactory(ProgressDialogFactory factory);
std::unique_ptr<ProgressDialog> CreateProgressDialog(const ProgressDialogSpec& spec);

// Shows a meter as lines on a stream (UTF-8): its name, its percentage and its caption, when the
// caption has changed or the percentage has reached the next multiple of ten since the last line.
class TerminalMeterDisplay : public MeterDisplay {
 public:
  explicit TerminalMeterDisplay(std::FILE* out) : out_(out) {}
  void Paint(const UpdateMeter& meter) override;

 private:
  std::FILE* out_;
  int last_tenth_ = -1;
  std::string last_caption_;
};

// The dialog as a shell sees it: the title line "Proceso de Revisión", then the meters' lines on
// `out` (stderr by default). No key is read: nothing can try to close it, so Activate runs the
// start action and returns.
class TerminalProgressDialog : public ProgressDialog {
 public:
  explicit TerminalProgressDialog(const ProgressDialogSpec& spec, std::FILE* out = stderr);
  ~TerminalProgressDialog() override;
  void Activate(std::function<void()> start, std::function<bool()> may_close) override;
  void End() override { ended_ = true; }
  bool ended() const { return ended_; }

 private:
  std::FILE* out_;
  UpdateMeter* first_;
  UpdateMeter* second_;
  TerminalMeterDisplay first_display_;
  TerminalMeterDisplay second_display_;
  bool ended_ = false;
};

}  // namespace xb::update
