/*
 * Chooses what the user sees beyond each window's image and how the loop waits, and keeps the
 * current display per context. The off-screen display adds nothing. The terminal display prints
 * the progress meters of shown windows and message boxes to a stream, and reads answers from an
 * input descriptor. Window code reports shows, hides, paints and destroys through the internal
 * Notify* functions, which forward them to whatever display is installed at that moment. The
 * terminal display keeps one panel per top-level window and remembers the block of bars it last
 * drew in place; a hide, destroy or other output ends that block.
 */
#include "platform/gui/display.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "platform/gui/controls_progress.h"
#include "platform/gui/message_port.h"
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/os/clock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/text.h"

namespace xb::gui {

// With the message port open, waits on the port (descriptor -1) until the deadline. Without it,
// nothing can arrive, so false when there is no deadline; otherwise sleeps the rest of the time
// and returns at once when the deadline has already passed.
bool Display::WaitForInput(std::optional<uint64_t> deadline_tick) {
  os::Clock& clock = os::CurrentClock();
  if (MessagePortIsOpen()) return internal::WaitOnPortUntil(-1, deadline_tick);
  if (!deadline_tick) return false;
  const uint64_t now = clock.TickMillis();
  if (*deadline_tick > now) clock.Sleep(*deadline_tick - now);
  return true;
}

namespace {

class OffscreenDisplay final : public Display {
 public:
  const char* Name() const override { return "offscreen"; }
};

// Captions and texts travel as Windows-1252; the terminal speaks UTF-8.
std::string ForTerminal(std::string_view cp1252) { return Utf8FromCp1252(cp1252); }

// Each '&' is dropped and the character after it kept as is: "&Sí" gives "Sí", "&&" gives "&". A
// trailing lone '&' disappears.
std::string WithoutAmpersands(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      out += caption[++i];
    } else if (caption[i] != '&') {
      out += caption[i];
    }
  }
  return out;
}

// The accelerator letter of a caption ("&Sí" -> 's'), else its first letter, lower case.
char AcceleratorOf(std::string_view caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] == '&' && caption[i + 1] != '&') return ToLower(caption[i + 1]);
  }
  // With no accelerator the first visible character is used; an empty caption gives '\0'.
  const std::string plain = WithoutAmpersands(caption);
  return plain.empty() ? '\0' : ToLower(plain[0]);
}

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(std::FILE* out, bool out_tty, int in_fd, bool in_tty)
      : out_(out), out_tty_(out_tty), in_fd_(in_fd), in_tty_(in_tty) {}

  const char* Name() const override { return "terminal"; }

  // Only a progress control's paint triggers output, and it redraws every visible meter of its
  // top-level window at once.
  void WindowPainted(Hwnd hwnd) override {
    if (!IsProgressControl(hwnd)) return;
    const Hwnd root = GetAncestorRoot(hwnd);
    if (IsWindowVisible(hwnd)) Render(root);
  }

  void WindowHidden(Hwnd top) override { Finish(top); }
  void WindowDestroyed(Hwnd hwnd) override { Finish(hwnd); }

  std::optional<int> AnswerMessageBox(const MessageBoxRequest& box) override {
    BreakBars();
    std::fprintf(out_, "\n== %s ==\n", ForTerminal(box.title).c_str());
    std::string text = box.text;
    std::string line;
    for (size_t i = 0; i <= text.size(); ++i) {
      const char c = i < text.size() ? text[i] : '\n';
      if (c == '\r') continue;
      if (c == '\n') {
        std::fprintf(out_, "%s\n", ForTerminal(line).c_str());
        line.clear();
      } else {
        line += c;
      }
    }
    std::string row;
    for (size_t i = 0; i < box.buttons.size(); ++i) {
      if (!row.empty()) row += "  ";
      row += "[" + WithoutAmpersands(box.buttons[i]) + "]";
    }
    // Clamps the default index into the buttons: 5 with three buttons gives 2, and a negative
    // index gives 0. With no results the default answer falls back to cancel_result.
    const size_t def = std::min<size_t>(static_cast<size_t>(std::max(0, box.default_button)),
                                        box.buttons.empty() ? 0 : box.buttons.size() - 1);
    const int default_result = box.results.empty() ? box.cancel_result : box.results[def];
    std::fprintf(out_, "%s\n", ForTerminal(row).c_str());
    // A box with a time-out and no one to type waits out the whole time, then answers
    // cancel_result.
    if (box.timeout_millis && (!in_tty_ || in_fd_ < 0)) {
      // A box with a time-out stays up until it runs out, as on the screen.
      std::fflush(out_);
      os::CurrentClock().Sleep(*box.timeout_millis);
      return box.cancel_result;
    }
    // With no buttons there is nothing to choose, so the default answer is returned without
    // reading.
    if (box.buttons.empty()) {
      std::fflush(out_);
      return default_result;
    }
    // Nobody can answer: the box is closed as with Esc, never answered with a button it did
    // not get (a question must not say yes on its own).
    if (!in_tty_ || in_fd_ < 0) return Unanswered(box, "la entrada no es un terminal");
    for (;;) {
      std::fprintf(out_, "> ");
      std::fflush(out_);
      std::string answer;
      char c = 0;
      ssize_t n = 0;
      if (box.timeout_millis && answer.empty()) {
        // Each new prompt gets the full time-out again; poll returning 0 means it ran out.
        pollfd pfd{in_fd_, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(*box.timeout_millis)) == 0) {
          std::fprintf(out_, "\n");
          return box.cancel_result;  // no answer before the time-out
        }
      }
      while ((n = ::read(in_fd_, &c, 1)) == 1 && c != '\n') answer += c;
      if (n <= 0 && answer.empty()) {
        std::fprintf(out_, "\n");
        return Unanswered(box, "la entrada se ha cerrado");
      }
      const std::string wanted = Cp1252FromUtf8(answer);
      // A bare Enter picks the default button.
      if (wanted.empty()) return default_result;
      const char key = ToLower(wanted[0]);
      // Digits 1 to 9 pick a button by position ("2" gives results[1]). Otherwise an accelerator
      // letter is matched, and an unknown key prompts again.
      if (key >= '1' && key <= '9' && static_cast<size_t>(key - '1') < box.buttons.size()) {
        return box.results[static_cast<size_t>(key - '1')];
      }
      for (size_t i = 0; i < box.buttons.size(); ++i) {
        if (AcceleratorOf(box.buttons[i]) == key) return box.results[i];
      }
    }
  }

 private:
  // Closes a box nobody can answer with its Esc answer, saying so and why.
  int Unanswered(const MessageBoxRequest& box, std::string_view why) {
    std::string line = "-> Sin respuesta (" + std::string(why) + "): se cierra como con Esc";
    // Names the first button whose answer equals the Esc answer, so the line shows which button
    // the answer stands for.
    for (size_t i = 0; i < box.results.size() && i < box.buttons.size(); ++i) {
      if (box.results[i] == box.cancel_result) {
        line += " [" + ForTerminal(WithoutAmpersands(box.buttons[i])) + "]";
        break;
      }
    }
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
    return box.cancel_result;
  }

  // The caption and percent last printed for a meter in plain-line mode.
  struct Shown {
    std::string caption;
    int percent = -1;
  };
  struct Panel {
    std::vector<Hwnd> meters;
    std::map<Hwnd, Shown> shown;
    bool header_done = false;
  };

  std::vector<Hwnd> MetersOf(Hwnd root) {
    std::vector<Hwnd> meters;
    EnumChildWindows(root, [&](Hwnd h) {
      if (IsProgressControl(h) && IsWindowVisible(h)) meters.push_back(h);
      return true;
    });
    return meters;
  }

  // The window title, or else the texts of its visible Static children joined by spaces.
  std::string Header(Hwnd root) {
    std::string title = GetWindowText(root);
    if (!title.empty()) return title;
    std::string texts;
    EnumChildWindows(root, [&](Hwnd h) {
      if (GetClassName(h) == "Static" && IsWindowVisible(h)) {
        const std::string t = GetWindowText(h);
        if (!t.empty()) texts += (texts.empty() ? "" : " ") + t;
      }
      return true;
    });
    return texts;
  }

  // For 45% over 30 columns: 45*30/100 = 13 '#' and 17 '-'. The clamp keeps the counts within
  // 0..width.
  static std::string Bar(int percent, int width) {
    const int filled = std::clamp(percent, 0, 100) * width / 100;
    return std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(width - filled), '-');
  }

  void Render(Hwnd root) {
    Panel& panel = panels_[root];
    // The header is printed once per panel, and again only after Finish erases the panel.
    if (!panel.header_done) {
      panel.header_done = true;
      BreakBars();
      const std::string header = Header(root);
      if (!header.empty()) std::fprintf(out_, "%s\n", ForTerminal(header).c_str());
    }
    const std::vector<Hwnd> meters = MetersOf(root);
    if (out_tty_) {
      // When this window drew the last block, the cursor moves up that many lines so the bars
      // overwrite themselves; any other block starts below.
      if (bars_root_ == root && bars_lines_ > 0) {
        std::fprintf(out_, "\x1b[%dA", bars_lines_);
      } else {
        BreakBars();
      }
      for (Hwnd m : meters) {
        const ProgressInfo info = GetProgressInfo(m);
        std::string caption = ForTerminal(WithoutAmpersands(info.caption));
        // Each line is cleared first ("\r" and erase line), so a shorter caption leaves no
        // leftovers.
        std::fprintf(out_, "\r\x1b[2K%-34s [%s] %3d%%\n", caption.c_str(),
                     Bar(ProgressPercent(info), 30).c_str(), ProgressPercent(info));
      }
      bars_root_ = root;
      bars_lines_ = static_cast<int>(meters.size());
    } else {
      for (Hwnd m : meters) {
        const ProgressInfo info = GetProgressInfo(m);
        const int percent = ProgressPercent(info);
        Shown& last = panel.shown[m];
        const bool new_caption = info.caption != last.caption;
        // A plain line appears only on a new caption, a new tens step or reaching 100. After 38,
        // 41 prints (4 vs 3) and 45 does not.
        const bool new_step = percent / 10 != last.percent / 10 ||
                              (percent == 100 && last.percent != 100);
        if (!new_caption && !new_step) continue;
        last.caption = info.caption;
        last.percent = percent;
        std::fprintf(out_, "%s: %d%%\n", ForTerminal(WithoutAmpersands(info.caption)).c_str(),
                     percent);
      }
    }
    std::fflush(out_);
  }

  // Ends the block of bars being redrawn, so that other output goes below it.
  void BreakBars() {
    // Prints nothing; forgetting the block only makes the next Render start a fresh one below.
    bars_root_ = 0;
    bars_lines_ = 0;
  }

  void Finish(Hwnd hwnd) {
    // Erases the panel, so a window shown again gets its header and lines anew.
    if (bars_root_ == hwnd) BreakBars();
    panels_.erase(hwnd);
  }

  std::FILE* out_;
  bool out_tty_;
  int in_fd_;
  bool in_tty_;
  std::map<Hwnd, Panel> panels_;
  Hwnd bars_root_ = 0;
  int bars_lines_ = 0;
};

struct InstalledDisplayHeld {
  // Starts as off-screen, so CurrentDisplay has a display from the first use in each context.
  std::unique_ptr<Display> value = MakeOffscreenDisplay();
};
constinit ContextSlot<InstalledDisplayHeld> kInstalledDisplaySlot("display");
// The display lives in the current context's "display" slot, so each context has its own.
std::unique_ptr<Display>& InstalledDisplay() {
  return CurrentContext().Get(kInstalledDisplaySlot).value;
}

}  // namespace

std::unique_ptr<Display> MakeOffscreenDisplay() { return std::make_unique<OffscreenDisplay>(); }

std::unique_ptr<Display> MakeTerminalDisplay(std::FILE* out, bool out_is_terminal, int input_fd,
                                             bool input_is_terminal) {
  return std::make_unique<TerminalDisplay>(out, out_is_terminal, input_fd, input_is_terminal);
}

std::unique_ptr<Display> MakeTerminalDisplayForProcess() {
  return MakeTerminalDisplay(stderr, ::isatty(STDERR_FILENO) != 0, STDIN_FILENO,
                             ::isatty(STDIN_FILENO) != 0);
}

Display& CurrentDisplay() { return *InstalledDisplay(); }

std::unique_ptr<Display> SetDisplay(std::unique_ptr<Display> display) {
  // A null display becomes off-screen, keeping CurrentDisplay non-null.
  if (!display) display = MakeOffscreenDisplay();
  std::unique_ptr<Display> old = std::move(InstalledDisplay());
  InstalledDisplay() = std::move(display);
  return old;
}

ScopedDisplay::ScopedDisplay(std::unique_ptr<Display> display)
    : previous_(SetDisplay(std::move(display))) {}

// Puts back the display that was current when the guard was built. Guards must end in reverse
// order, or an older display is restored over a newer one.
ScopedDisplay::~ScopedDisplay() { SetDisplay(std::move(previous_)); }

namespace internal {

void NotifyShown(Hwnd top, bool shown) {
  if (shown) {
    CurrentDisplay().WindowShown(top);
  } else {
    CurrentDisplay().WindowHidden(top);
  }
}

void NotifyPainted(Hwnd hwnd) { CurrentDisplay().WindowPainted(hwnd); }
void NotifyFramePainted(Hwnd hwnd) { CurrentDisplay().WindowFramePainted(hwnd); }
void NotifyDestroyed(Hwnd hwnd) { CurrentDisplay().WindowDestroyed(hwnd); }

}  // namespace internal

}  // namespace xb::gui
