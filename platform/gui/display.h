// Displays. Every window is drawn into an image whatever the display; the display decides what
// else the user gets to see and how the loop waits:
//  - off-screen (the default, tests): nothing beyond the images;
//  - terminal (a program run from a shell): the meters (progress controls) of every shown window
//    appear as progress bars on the error stream, redrawn in place when it is a terminal and as
//    plain lines otherwise; a message box is printed with its title, text and buttons and
//    asks for its answer when the input is a terminal; when nobody can answer (the input is not
//    a terminal, or it closes) the box gets the answer of Esc and a line says so;
//  - X11 (display_x11.h): every top-level window is a real window on an X server.
// The process has one current display (off-screen until replaced); a program picks its own with
// MakeDisplayForProcess.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/message_ids.h"

namespace xb::gui {

// A message box as the user would see it; texts are Windows-1252.
struct MessageBoxRequest {
  std::string kind;   // who asked: "MessageBox", or the caller's function name ("MSGYESNO")
  std::string title;
  std::string text;   // lines separated by CR LF (or LF)
  std::vector<std::string> buttons;  // captions, "&" marking the accelerator ("&Sí")
  std::vector<int> results;          // the answer of each button (IDOK..., or 1..n)
  int default_button = 0;            // index into `buttons`
  int icon = 0;                      // IDI_* of the icon shown, 0 for none
  int cancel_result = 0;             // the answer when the box is closed without a button
  std::optional<uint64_t> timeout_millis;  // the box closes itself then, answering cancel_result
};

class Display {
 public:
  virtual ~Display() = default;
  virtual const char* Name() const = 0;

  // Window events (top-level windows for shown/hidden; any window for painted/destroyed).
  virtual void WindowShown(Hwnd top) {}
  virtual void WindowHidden(Hwnd top) {}
  virtual void WindowPainted(Hwnd hwnd) {}
  virtual void WindowDestroyed(Hwnd hwnd) {}
  // A window's frame (border, caption, its own scroll bars) was drawn again.
  virtual void WindowFramePainted(Hwnd hwnd) {}

  // Shows what was drawn since the last call (the loop calls it before it waits and after it
  // has run the pending messages).
  virtual void Flush() {}
  // Turns input that has already arrived into messages, without waiting (a look at the queue
  // that finds no posted message calls it).
  virtual void PumpInput() {}

  // A message box about to be shown: the answer when the display takes it itself (terminal:
  // the button typed, or `cancel_result` when nobody can answer), nothing when it is to be shown
  // as a window.
  virtual std::optional<int> AnswerMessageBox(const MessageBoxRequest& box) { return std::nullopt; }

  // Whether what the program puts on its clipboard reaches the other programs of the desktop
  // (X11: the program owns the CLIPBOARD selection). Off-screen and on the terminal the clipboard
  // stays in the process.
  virtual bool SharesClipboard() const { return false; }
  // The clipboard's text changed (Windows-1252; nullopt: it holds no text now). A display that
  // shares the clipboard offers it to the desktop's programs.
  virtual void ClipboardTextChanged(const std::optional<std::string>& text) {}

  // The loop has nothing to do. Waits for input or until the clock reaches `deadline_tick`
  // (the next timer); returns false when nothing can ever come (no deadline and no input).
  // The default sleeps on the process clock, which advances a manual clock instead.
  virtual bool WaitForInput(std::optional<uint64_t> deadline_tick);
};

std::unique_ptr<Display> MakeOffscreenDisplay();
// The terminal display writes to `out` (stderr in the program). `out_is_terminal` decides between
// progress bars redrawn in place and plain lines; `input_fd` is read for message-box answers only
// when `input_is_terminal` (-1: never).
std::unique_ptr<Display> MakeTerminalDisplay(std::FILE* out, bool out_is_terminal, int input_fd,
                                             bool input_is_terminal);
// The terminal display on stderr and stdin, each checked with isatty.
std::unique_ptr<Display> MakeTerminalDisplayForProcess();

// The display a program was asked to use: "--display=NAME" or "//display:NAME" among its
// arguments, else $XB_DISPLAY; NAME is offscreen, terminal or x11 (lower case). "" when none.
std::string RequestedDisplay(int argc, char** argv);
// The display for a program: the requested one; with none requested, X11 when $DISPLAY is set,
// else the terminal display. When X11 cannot be reached the terminal display is used and a line
// on stderr says why.
std::unique_ptr<Display> MakeDisplayForProcess(std::string_view requested);

// The current display; never null.
Display& CurrentDisplay();
// Replaces the display for the process; returns the previous one.
std::unique_ptr<Display> SetDisplay(std::unique_ptr<Display> display);

// Installs a display for as long as the guard lives.
class ScopedDisplay {
 public:
  explicit ScopedDisplay(std::unique_ptr<Display> display);
  ~ScopedDisplay();
  ScopedDisplay(const ScopedDisplay&) = delete;
  ScopedDisplay& operator=(const ScopedDisplay&) = delete;
  Display& display() { return CurrentDisplay(); }

 private:
  std::unique_ptr<Display> previous_;
};

}  // namespace xb::gui
