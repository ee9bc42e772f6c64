// The keyboard and mouse as the loop has seen them: key states, the cursor's position and shape,
// and the last beep asked for.
#include "platform/gui/window.h"
#include "platform/gui/window_internal.h"
#include "platform/xbase/context.h"

namespace xb::gui {

using internal::InputDevices;

namespace internal {
// Each context keeps its own key table, cursor and beeps through this slot.
constinit ContextSlot<InputState> kInputDevicesSlot("keyboard and mouse state");
InputState& InputDevices() { return CurrentContext().Get(kInputDevicesSlot); }
}  // namespace internal

int16_t GetKeyState(int vk) {
  // The key is masked to its low 8 bits (0x141 reads entry 0x41). Bit 7 maps to the result's sign
  // bit and bit 0 stays the toggle, so k = 0x81 gives 0x8001, a negative int16_t.
  const uint8_t k = InputDevices().keys[vk & 0xFF];
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

int16_t GetAsyncKeyState(int vk) {
  // Reports only whether the key is down, never the toggle.
  return static_cast<int16_t>((InputDevices().keys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

void SetKeyDown(int vk, bool down) {
  uint8_t& k = InputDevices().keys[vk & 0xFF];
  if (down) {
    // The toggle flips only when an up key goes down, so repeated downs without a release leave it
    // unchanged.
    if (!(k & 0x80)) k ^= 0x01;
    k |= 0x80;
  } else {
    // A release clears only the down bit and keeps the toggle.
    k &= static_cast<uint8_t>(~0x80);
  }
}

Point GetCursorPos() { return InputDevices().cursor_pos; }

bool SetCursorPos(int x, int y) {
  InputDevices().cursor_pos = {x, y};
  return true;
}

// Returns the cursor that was set before.
Cursor SetCursor(Cursor cursor) {
  const Cursor old = InputDevices().cursor;
  InputDevices().cursor = cursor;
  return old;
}

Cursor GetCursor() { return InputDevices().cursor; }
// The id itself serves as the cursor.
Cursor LoadCursor(int id) { return id; }

// Only recorded for LastMessageBeep to read back; no sound is produced.
bool MessageBeep(uint32_t type) {
  InputDevices().last_beep = type;
  return true;
}

uint32_t LastMessageBeep() { return InputDevices().last_beep; }

bool Beep(uint32_t frequency, uint32_t duration_ms) {
  // Only recorded for LastBeep to read back.
  InputDevices().last_tone = Tone{frequency, duration_ms};
  return true;
}

Tone LastBeep() { return InputDevices().last_tone; }

}  // namespace xb::gui
