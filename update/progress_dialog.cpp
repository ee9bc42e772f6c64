/*
 * Chooses how the update run's progress dialog is made and supplies the terminal fallback.
 * CreateProgressDialog calls the factory kept in the current context when one is installed, and
 * otherwise builds a TerminalProgressDialog. The terminal dialog binds each meter of the spec to
 * its own TerminalMeterDisplay for as long as the dialog lives. Each display prints a line only
 * when the caption changes or the percentage reaches a new tens digit.
 */
#include "update/progress_dialog.h"

#include <utility>

#include "platform/os/cp1252.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::update {
namespace {

constinit ContextSlot<ProgressDialogFactory> kFactorySlot("progress dialog factory");
// The factory is held per context through kFactorySlot; an empty function there means the terminal
// dialog is made.
ProgressDialogFactory& Factory() { return CurrentContext().Get(kFactorySlot); }

}  // namespace

ProgressDialogFactory SetProgressDialogFactory(ProgressDialogFactory factory) {
  return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<ProgressDialog> CreateProgressDialog(const ProgressDialogSpec& spec) {
  if (Factory()) return Factory()(spec);
  return std::make_unique<TerminalProgressDialog>(spec);
}

void TerminalMeterDisplay::Paint(const UpdateMeter& meter) {
  // A shell log wants a line per stage, not per repaint: the steps repaint on every percent.
  const int percent = meter.Percent();
  const int tenth = percent / 10;
  // E.g. 37% gives tenth 3: repaints at 38% and 39% with the same caption print nothing, and 40%
  // prints a line.
  if (tenth == last_tenth_ && meter.caption() == last_caption_) return;
  last_tenth_ = tenth;
  last_caption_ = meter.caption();
  std::fprintf(out_, "%s %3d%%  %s\n", os::Utf8FromCp1252(meter.name()).c_str(), percent,
               os::Utf8FromCp1252(meter.caption()).c_str());
  std::fflush(out_);
}

TerminalProgressDialog::TerminalProgressDialog(const ProgressDialogSpec& spec, std::FILE* out)
    : out_(out),
      first_(spec.first_meter),
      second_(spec.second_meter),
      first_display_(out),
      second_display_(out) {
  if (first_ != nullptr) first_->SetDisplay(&first_display_);
  if (second_ != nullptr) second_->SetDisplay(&second_display_);
}

TerminalProgressDialog::~TerminalProgressDialog() {
  // A meter that has been rebound to another display since construction is left bound to that
  // display.
  if (first_ != nullptr && first_->display() == &first_display_) first_->SetDisplay(nullptr);
  if (second_ != nullptr && second_->display() == &second_display_) second_->SetDisplay(nullptr);
}

void TerminalProgressDialog::Activate(std::function<void()> start, std::function<bool()>) {
  std::fprintf(out_, "%s\n", os::Utf8FromCp1252("Proceso de Revisión"_w).c_str());
  std::fflush(out_);
  // The first paint: the start action is taken out before it runs, so it runs once.
  std::function<void()> action = std::exchange(start, nullptr);
  if (action) action();
}

}  // namespace xb::update
