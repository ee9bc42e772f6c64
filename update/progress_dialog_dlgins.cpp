/*
 * Shows the update run's progress in the DLGINS dialog of the tool's resources and installs it as
 * what CreateProgressDialog makes. LoadUpdateResources makes the embedded resources the
 * executable's. The dialog's constructor builds the TDialog, its banner and two TMeter controls,
 * and binds each given UpdateMeter to a Binding, so every repaint of an UpdateMeter reaches its
 * TMeter. InstallDlginsProgressDialog must run before CreateProgressDialog for this dialog to be
 * made.
 */
#include "update/progress_dialog_dlgins.h"

#include <utility>

#include "framework/data/locks.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"

// Generated from ledgora_update.xrc and ui/look/dialogs.xrc by xb_embed_resources.
const xb::gui::EmbeddedResources& LedgoraUpdateResources();
const xb::gui::EmbeddedResources& UpdateLookDialogsResources();

namespace xb::update {
namespace {

constexpr int kFirstMeterId = 120;
constexpr int kSecondMeterId = 121;
constexpr int kBannerId = 160;

const ui::TMeter::Colors kMeterColors{gui::Rgb(192, 192, 192), gui::Rgb(128, 128, 128),
                                      gui::Rgb(0, 0, 255), gui::Rgb(255, 255, 0)};

}  // namespace

std::string LoadUpdateResources() {
  // A module that already holds DLGINS is kept, so a second call loads nothing and returns "".
  if (gui::CurrentResourceModule().FindDialog("DLGINS") != nullptr) return "";
  auto own = gui::ResourceModule::FromEmbedded(LedgoraUpdateResources());
  if (!own.ok()) return own.error;
  auto look = gui::ResourceModule::FromEmbedded(UpdateLookDialogsResources());
  if (!look.ok()) return look.error;
  // The tool's own module comes first in the merge, then the appearance dialogs' templates; any
  // failing stage returns its error before the executable's resources are set.
  auto merged = gui::ResourceModule::Merge("ledgora_update", {own.module, look.module});
  if (!merged.ok()) return merged.error;
  gui::SetExecutableResources(merged.module);
  return "";
}

void DlginsProgressDialog::Binding::Paint(const UpdateMeter& meter) {
  // An UpdateMeter with no caption yet shows its fixed name on the control.
  const std::string& caption = meter.caption().empty() ? meter.name() : meter.caption();
  meter_->nTotal = meter.total();
  meter_->nActual = meter.value();
  // Value and total are copied even when nothing is repainted, so the control always holds the
  // latest numbers.
  const int percent = meter_->Percent();
  if (percent == shown_percent_ && caption == meter_->cText) return;
  meter_->cText = caption;
  shown_percent_ = percent;
  meter_->Refresh();
}

DlginsProgressDialog::DlginsProgressDialog(const ProgressDialogSpec& spec)
    : sources_{spec.first_meter, spec.second_meter} {
  auto font = kit::TFont::New(spec.font_name, spec.font_width, spec.font_height);
  ui::TDialog::Options options;
  options.resource = gui::ResourceName("DLGINS");
  options.font = font;
  dialog_ = ui::TDialog::New(options);
  banner_ = ui::TBitmap::ReDefine(kBannerId, Value::Text("ACTUA"), "", dialog_.get());
  const int ids[2] = {kFirstMeterId, kSecondMeterId};
  for (int i = 0; i < 2; ++i) {
    UpdateMeter* source = sources_[i];
    const std::string caption = source == nullptr ? std::string()
                                : source->caption().empty() ? source->name()
                                                            : source->caption();
    // The control starts from the source's current caption and total; a missing source gives an
    // empty caption and a total of 0, and no Binding.
    meters_[i] = ui::TMeter::ReDefine(ids[i], dialog_.get(), caption,
                                      source ? source->total() : 0, kMeterColors, true, font);
    meters_[i]->lUpdate = false;
    if (source != nullptr) {
      meters_[i]->nActual = source->value();
      bindings_[i] = std::make_unique<Binding>(meters_[i].get());
      // SetDisplay forgets the meter's last paint, so its next set from 1% on repaints through
      // this Binding.
      source->SetDisplay(bindings_[i].get());
    }
  }
}

DlginsProgressDialog::~DlginsProgressDialog() {
  for (int i = 0; i < 2; ++i) {
    // A meter is unbound only while it is still bound to this dialog's Binding, before the
    // Bindings are destroyed with the members.
    if (sources_[i] != nullptr && sources_[i]->display() == bindings_[i].get()) {
      sources_[i]->SetDisplay(nullptr);
    }
  }
}

void DlginsProgressDialog::Activate(std::function<void()> start,
                                    std::function<bool()> may_close) {
  dialog_->bStart = std::move(start);
  ui::TDialog::ActivateOptions options;
  options.centered = true;
  options.modal = true;
  options.valid = std::move(may_close);
  dialog_->Activate(options);
}

void DlginsProgressDialog::End() { dialog_->End(); }

std::string InstallDlginsProgressDialog() {
  if (std::string error = LoadUpdateResources(); !error.empty()) return error;
  // Reached only when the resources loaded: on failure neither the hook nor the factory changes,
  // and the terminal dialog stays in place.
  framework::SetPendingMessagesHook([] { gui::ProcessPendingMessages(); });
  SetProgressDialogFactory([](const ProgressDialogSpec& spec) -> std::unique_ptr<ProgressDialog> {
    return std::make_unique<DlginsProgressDialog>(spec);
  });
  return "";
}

}  // namespace xb::update
