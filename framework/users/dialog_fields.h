// What the users folder's dialogs share: a text field of a template bound to a string, code blocks
// made of C++ functions, and the registration of typed secrets.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xbase/function_table.h"
#include "platform/xbase/value.h"

namespace xb::ui {
class TButton;
class TControl;
class TDialog;
class TGet;
}  // namespace xb::ui

namespace xb::framework {

// A code block running `fn`.
Value NativeBlock(std::function<Value(Args)> fn);

// Registers the value, blanks trimmed, as a secret (platform/os/secrets.h).
void RememberSecret(std::string_view value);

// The text field `id` of the template dialog bound to `*value`, which it keeps at its width (the
// string's size when the field is made). `valid` (may be empty) checks the field when it loses
// the focus; `changed` runs after every store; `picture` formats it. With `secret` every stored
// value is registered as a secret as it is typed. REQUIRES: `*value` outlives the dialog.
std::shared_ptr<ui::TGet> TextField(ui::TDialog& dialog, int id, std::string* value, bool secret,
                                    std::function<bool()> valid = {},
                                    std::function<void()> changed = {}, std::string picture = {});

// The numeric field `id` of the template dialog bound to `*value`, formatted by `picture` and
// checked by `valid` when it loses the focus. REQUIRES: `*value` outlives the dialog.
std::shared_ptr<ui::TGet> NumberField(ui::TDialog& dialog, int id, int* value, std::string picture,
                                      std::function<bool()> valid);

// Paints an entry field in the look's enabled colours (NCLRENA1 / NCLRENA2) or disabled ones
// (NCLRDISA1 / NCLRDISA2), the system's window or button-face colours while those are unset.
void PaintEntry(ui::TControl* control, bool enabled);

// Stores into its variable what a field shows and has not stored yet (a field keeps its typing
// until it loses the focus, and Enter accepts without moving it). Null fields are skipped.
void TakeTyping(const std::shared_ptr<ui::TGet>& field);

// The buttons of the folder's small dialogs: 550 runs `accept`, 551 cancels, 540 sends F1 to the
// dialog, and in touch-screen mode (LISTACTIL()) 500 opens the host's on-screen keyboard
// (SHOWTECLADO, by name, with the focused window and the dialog).
std::vector<std::shared_ptr<ui::TButton>> StandardButtons(ui::TDialog& dialog,
                                                          std::function<void()> accept);

}  // namespace xb::framework
