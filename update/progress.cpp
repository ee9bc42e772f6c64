#include "update/progress.h"

#include <limits>
#include <utility>

#include "framework/data/locks.h"

namespace xb::update {

UpdateMeter::UpdateMeter(std::string name) : name_(std::move(name)) {}

int UpdateMeter::Percent() const {
  if (total_ <= 0) return 0;
  const int64_t percent = value_ * 100 / total_;
  return static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

bool UpdateMeter::Show() {
  // The kit meter repaints and yields to the message loop only from 1% of its total on; below
  // that a set is silent, which is why a step with few records never lets the dialog breathe.
  if (value_ * 100 < total_) return false;
  const bool same = Percent() == painted_percent_ && total_ == painted_total_ && caption_ == painted_caption_;
  if (!same) {
    Refresh();
    DispatchPendingMessages();
  }
  // The values that show the same percentage: from the first whose percentage is this one to the
  // first of the next (every value from the total on shows 100%).
  const int64_t percent = painted_percent_;
  if (painted_percent_ >= 0 && total_ == painted_total_ && caption_ == painted_caption_ &&
      total_ > 0 && total_ <= std::numeric_limits<int64_t>::max() / 101 && value_ >= 0) {
    quiet_from_ = (percent * total_ + 99) / 100;
    quiet_until_ = percent >= 100 ? std::numeric_limits<int64_t>::max() : ((percent + 1) * total_ + 99) / 100;
  } else {
    ForgetQuietRange();
  }
  return !same;
}

void UpdateMeter::Refresh() {
  ForgetQuietRange();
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
  ForgetQuietRange();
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
