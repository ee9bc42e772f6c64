// The message boxes that the data and start-up functions show (MSGINFO, MSGALERT, MSGSTOP)
// belong to the window layer above this folder. Functions here show them through one
// replaceable hook, which the window layer installs at start-up with the real message boxes.
// Until then (and in a program without windows) the default hook writes the message to stderr
// in UTF-8 and returns. Tests record the calls with ScopedMessageRecorder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xb::framework {

enum class MessageBox { kInfo, kAlert, kStop };

// The name the system gives the box ("MSGINFO", "MSGALERT", "MSGSTOP").
std::string_view MessageBoxName(MessageBox kind);

// Shows a message box. `text` and `title` are Windows-1252; the title is the caller's (the
// window layer applies its own default when it is empty). Returns when the box is closed.
using MessageBoxHook =
    std::function<void(MessageBox kind, std::string_view text, std::string_view title)>;

// Installs `hook` and returns the previous one; an empty function restores the default.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// Shows a message box through the installed hook.
void ShowMessageBox(MessageBox kind, std::string_view text, std::string_view title);
inline void MSGINFO(std::string_view text, std::string_view title = {}) {
  ShowMessageBox(MessageBox::kInfo, text, title);
}
inline void MSGALERT(std::string_view text, std::string_view title = {}) {
  ShowMessageBox(MessageBox::kAlert, text, title);
}
inline void MSGSTOP(std::string_view text, std::string_view title = {}) {
  ShowMessageBox(MessageBox::kStop, text, title);
}

// Records every message box shown while it lives, instead of showing it (tests).
class ScopedMessageRecorder {
 public:
  struct Shown {
    MessageBox kind;
    std::string text;
    std::string title;
  };
  ScopedMessageRecorder();
  ~ScopedMessageRecorder();
  ScopedMessageRecorder(const ScopedMessageRecorder&) = delete;
  ScopedMessageRecorder& operator=(const ScopedMessageRecorder&) = delete;

  std::vector<Shown> shown;

 private:
  MessageBoxHook previous_;
};

}  // namespace xb::framework
