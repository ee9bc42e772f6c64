// The two meters of the update run ("PROCESO TOTAL ACTUALIZACION" and "PROCESO PARCIAL") as the
// steps see them: a caption, a value and a total, set by the driver and the steps and shown by
// whatever display is bound to the meter (the progress dialog's meter control, the terminal
// display, or a recorder in tests).
//
// The meters behave as the GUI kit's meter does: setting a value that is at least 1% of the total
// repaints the meter and then dispatches the pending window messages; a smaller value is only
// stored. A set that would show what the last repaint showed (the same percentage, caption and
// total) is only stored too: a pass that moves the meter once a record then repaints and lets the
// dialog breathe about a hundred times, not once a record. Refresh() repaints without
// dispatching. The dispatch goes through the
// framework's pending-messages hook (ProcessPendingMessages in framework/data/locks.h). Totals
// and captions are shown at the next repaint.
//
// Single-threaded, like the runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xb::update {

class UpdateMeter;

// Where a meter is shown. The dialog's meter control implements it; so do the terminal display
// and the recorder below.
class MeterDisplay {
 public:
  virtual ~MeterDisplay() = default;
  // Draws `meter` as it is now.
  virtual void Paint(const UpdateMeter& meter) = 0;
};

class UpdateMeter {
 public:
  // `name` is the meter's fixed title ("PROCESO TOTAL ACTUALIZACION"), Windows-1252.
  explicit UpdateMeter(std::string name);
  UpdateMeter(const UpdateMeter&) = delete;
  UpdateMeter& operator=(const UpdateMeter&) = delete;

  const std::string& name() const { return name_; }
  int64_t value() const { return value_; }
  int64_t total() const { return total_; }
  // The line set by the running step (Windows-1252), "" until one is set.
  const std::string& caption() const { return caption_; }
  // The percentage the meter shows: value / total, 0 for a total of 0, capped to 0..100.
  int Percent() const;

  void SetTotal(int64_t total) {
    total_ = total;
    ForgetQuietRange();
  }
  // Stores `value`; when it is at least 1% of the total and changes what the meter shows,
  // repaints and dispatches pending messages. Returns whether it repainted. A value within the
  // percentage last shown, with the same total and caption, only stores it (a step advances its
  // meter once a record).
  bool SetValue(int64_t value) {
    value_ = value;
    if (value >= quiet_from_ && value < quiet_until_) return false;
    return Show();
  }
  // SetValue(value() + by).
  void Advance(int64_t by = 1) { SetValue(value_ + by); }
  void SetCaption(std::string_view caption) {
    caption_ = std::string(caption);
    ForgetQuietRange();
  }
  // Repaints the meter on its display (nothing when none is bound).
  void Refresh();

  // Binds the meter to `display` (borrowed; it must outlive the binding); nullptr unbinds. The
  // next set from 1% on repaints on it.
  void SetDisplay(MeterDisplay* display) {
    display_ = display;
    painted_percent_ = -1;
    ForgetQuietRange();
  }
  MeterDisplay* display() const { return display_; }

  // Value 0, total 0, empty caption; the display stays bound.
  void Reset();

 private:
  // What SetValue does past the quiet range: the 1% rule, the repaint when what the meter shows
  // changed, and the quiet range of the percentage now shown.
  bool Show();
  void ForgetQuietRange() {
    quiet_from_ = 0;
    quiet_until_ = 0;
  }

  std::string name_;
  std::string caption_;
  int64_t value_ = 0;
  int64_t total_ = 0;
  MeterDisplay* display_ = nullptr;
  // What the last repaint showed; painted_percent_ -1 before the first one.
  int painted_percent_ = -1;
  int64_t painted_total_ = 0;
  std::string painted_caption_;
  // Values [quiet_from_, quiet_until_) show what was last painted; empty when unknown.
  int64_t quiet_from_ = 0;
  int64_t quiet_until_ = 0;
};

// Dispatches the pending window messages of the running modal loop, through the framework's
// hook (ProcessPendingMessages in framework/data/locks.h; nothing until the window layer installs
// it). Index creation and the meters use it.
void DispatchPendingMessages();

// A display that keeps every repaint (tests).
class RecordingMeterDisplay : public MeterDisplay {
 public:
  struct Frame {
    std::string caption;
    int64_t value = 0;
    int64_t total = 0;
  };
  void Paint(const UpdateMeter& meter) override;
  std::vector<Frame> frames;
};

// Counts the dispatches of pending window messages (framework/data/locks.h, the one hook the
// window layer installs) while it lives, instead of dispatching (tests).
class ScopedPumpCounter {
 public:
  ScopedPumpCounter();
  ~ScopedPumpCounter();
  ScopedPumpCounter(const ScopedPumpCounter&) = delete;
  ScopedPumpCounter& operator=(const ScopedPumpCounter&) = delete;
  int count = 0;

 private:
  std::function<void()> previous_;
};

}  // namespace xb::update
