#include "update/progress.h"

#include <utility>

#include "framework/data/locks.h"

namespace xb::update {

UpdateMeter::UpdateMeter(std::string name) : name_(std::move(name)) {}

int UpdateMeter::Percent() const {
  if (total_ <= 0) return 0;
  const int64_t percent = value_ * 100 / total_;
  return static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

bool UpdateMeter::SetValue(int64_t value) {
  value_ = value;
  // The kit meter repaints and yields to the message loop only from 1% of its total on; below
  // that a set is silent, which is why a step with few records never lets the dialog breathe.
  if (value_ * 100 < total_) return false;
  if (Percent() == painted_percent_ && total_ == painted_total_ && caption_ == painted_caption_) {
    return false;
  }
  Refresh();
  DispatchPendingMessages();
  return true;
}

void UpdateMeter::Refresh() {
  painted_percent_ = Percent();
  painted_total_ = total_;
  painted_caption_ = caption_;
  if (display_ != nullptr) display_->Paint(*this);
}

void UpdateMeter::Reset() {
  value_ = 0;
  total_ = 0;
  caption_.clear();
  painted_percent_ = -1;
  painted_total_ = 0;
  painted_caption_.clear();
}

void DispatchPendingMessages() { framework::ProcessPendingMessages(); }

void RecordingMeterDisplay::Paint(const UpdateMeter& meter) {
  frames.push_back({meter.caption(), meter.value(), meter.total()});
}

ScopedPumpCounter::ScopedPumpCounter() {
  previous_ = framework::SetPendingMessagesHook([this] { ++count; });
}

ScopedPumpCounter::~ScopedPumpCounter() {
  framework::SetPendingMessagesHook(std::move(previous_));
}

}  // namespace xb::update
