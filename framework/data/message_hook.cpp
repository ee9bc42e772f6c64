/*
 * Routes every framework message box through one hook kept in a slot of the current context.
 * ShowMessageBox calls that hook when one is set and otherwise prints a line to stderr.
 * ScopedMessageRecorder swaps in a hook that appends to its own list, and puts the previous hook
 * back when destroyed.
 */
#include "framework/data/message_hook.h"

#include <cstdio>
#include <utility>

#include "platform/os/cp1252.h"
#include "platform/xbase/context.h"

namespace xb::framework {
namespace {

void PrintToStderr(MessageBox kind, std::string_view text, std::string_view title) {
  // Example: MSGALERT with title "T" and text "x" prints "MSGALERT [T] x", both parts converted
  // from Windows-1252 to UTF-8.
  const std::string line = std::string(MessageBoxName(kind)) + " [" + os::Utf8FromCp1252(title) +
                           "] " + os::Utf8FromCp1252(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

constinit ContextSlot<MessageBoxHook> kHookSlot("framework message box hook");
MessageBoxHook& MessageHook() { return CurrentContext().Get(kHookSlot); }

}  // namespace

std::string_view MessageBoxName(MessageBox kind) {
  switch (kind) {
    case MessageBox::kInfo: return "MSGINFO";
    case MessageBox::kAlert: return "MSGALERT";
    case MessageBox::kStop: return "MSGSTOP";
  }
  // Reached only for a value outside the three enumerators.
  return "MSGINFO";
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  return std::exchange(MessageHook(), std::move(hook));
}

void ShowMessageBox(MessageBox kind, std::string_view text, std::string_view title) {
  if (MessageHook()) {
    MessageHook()(kind, text, title);
  } else {
    PrintToStderr(kind, text, title);
  }
}

ScopedMessageRecorder::ScopedMessageRecorder() {
  previous_ = SetMessageBoxHook(
      [this](MessageBox kind, std::string_view text, std::string_view title) {
        shown.push_back({kind, std::string(text), std::string(title)});
      });
}

ScopedMessageRecorder::~ScopedMessageRecorder() { SetMessageBoxHook(std::move(previous_)); }

}  // namespace xb::framework
