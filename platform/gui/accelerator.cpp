// Accelerator tables: keys that become commands before the focused window sees them.
#include <algorithm>

#include "platform/gui/menu.h"
#include "platform/gui/mdi.h"
#include "platform/gui/menu_internal.h"
#include "platform/gui/window.h"

namespace xb::gui {

using internal::MenuTable;

// Handles come from a counter that only grows, so a destroyed handle is never handed out again. An
// empty list gives 0, which SetWindowAccelerators treats as clearing the window's table.
Haccel CreateAcceleratorTable(const std::vector<Accel>& entries) {
  if (entries.empty()) return 0;
  internal::MenuTableState& t = MenuTable();
  const Haccel h = ++t.next_accel;
  t.accels[h] = entries;
  return h;
}

// Also unbinds the table from every top-level window that used it, so GetWindowAccelerators never
// returns a destroyed handle.
bool DestroyAcceleratorTable(Haccel table) {
  internal::MenuTableState& t = MenuTable();
  if (t.accels.erase(table) == 0) return false;
  for (auto it = t.window_accels.begin(); it != t.window_accels.end();) {
    it = it->second == table ? t.window_accels.erase(it) : std::next(it);
  }
  return true;
}

std::vector<Accel> CopyAcceleratorTable(Haccel table) {
  const auto& accels = MenuTable().accels;
  const auto it = accels.find(table);
  return it == accels.end() ? std::vector<Accel>() : it->second;
}

namespace {

// Shift, Ctrl and Alt must each match exactly: an entry with only FCONTROL does not fire for
// Ctrl+Shift. A negative GetKeyState means the key is held.
bool ModifiersMatch(uint8_t f) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  return shift == ((f & FSHIFT) != 0) && ctrl == ((f & FCONTROL) != 0) &&
         alt == ((f & FALT) != 0);
}

// The first matching entry in table order wins. Virtual-key entries match only key-down messages
// and check all three modifiers; character entries match only character messages and never look at
// Shift or Ctrl.
const Accel* Match(const std::vector<Accel>& entries, const Msg& msg) {
  const bool key = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  const bool chr = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (!key && !chr) return nullptr;
  for (const Accel& a : entries) {
    if (a.fVirt & FVIRTKEY) {
      if (key && a.key == msg.wParam && ModifiersMatch(a.fVirt)) return &a;
    } else if (chr && a.key == msg.wParam) {
      // A character entry: with FALT only as WM_SYSCHAR, without it only as WM_CHAR.
      if (((a.fVirt & FALT) != 0) == (msg.message == WM_SYSCHAR)) return &a;
    }
  }
  return nullptr;
}

}  // namespace

// Returns true whenever an entry matched, even when its menu item is disabled and nothing is sent,
// so the caller swallows the key either way.
bool TranslateAccelerator(Hwnd hwnd, Haccel table, const Msg& msg) {
  const auto& accels = MenuTable().accels;
  const auto found = accels.find(table);
  if (found == accels.end() || !IsWindow(hwnd)) return false;
  const Accel* a = Match(found->second, msg);
  if (a == nullptr) return false;
  const uint32_t cmd = a->cmd;
  // The item of the command, in the window's bar or its system menu.
  const Hmenu bar = GetMenu(hwnd);
  const uint32_t in_bar = bar != 0 ? GetMenuState(bar, cmd, MF_BYCOMMAND) : kMenuStateInvalid;
  const Hmenu sys = internal::MenuTable().systems.count(hwnd) ? GetSystemMenu(hwnd, false) : 0;
  const uint32_t in_sys = sys != 0 ? GetMenuState(sys, cmd, MF_BYCOMMAND) : kMenuStateInvalid;
  // The menu bar takes precedence; the system menu is used only when the bar has no item for the
  // command.
  if (in_bar != kMenuStateInvalid) {
    SendMessage(hwnd, WM_INITMENU, bar, 0);
    // The owner may have changed the item on WM_INITMENU.
    const uint32_t now = GetMenuState(bar, cmd, MF_BYCOMMAND);
    if (now != kMenuStateInvalid && (now & (MF_GRAYED | MF_DISABLED))) return true;
  } else if (in_sys != kMenuStateInvalid) {
    if (in_sys & (MF_GRAYED | MF_DISABLED)) return true;
    SendMessage(hwnd, WM_SYSCOMMAND, cmd, 0);
    return true;
  }
  // Also reached when neither menu holds the command. A high word of 1 marks the command as coming
  // from an accelerator.
  SendMessage(hwnd, WM_COMMAND, MakeWParam(static_cast<uint16_t>(cmd), 1), 0);
  return true;
}

void SetWindowAccelerators(Hwnd top, Haccel table) {
  internal::MenuTableState& t = MenuTable();
  if (table == 0) {
    t.window_accels.erase(top);
  } else {
    t.window_accels[top] = table;
  }
}

Haccel GetWindowAccelerators(Hwnd top) {
  const auto& m = MenuTable().window_accels;
  const auto it = m.find(top);
  return it == m.end() ? 0 : it->second;
}

namespace internal {

bool TranslateLoopAccelerators(const Msg& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN && msg.message != WM_CHAR &&
      msg.message != WM_SYSCHAR) {
    return false;
  }
  if (msg.hwnd == 0) return false;
  // Only Ctrl key-downs go to the frame's MDI client, and only while the frame is enabled.
  if (GetKeyState(VK_CONTROL) < 0 && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) {
    const Hwnd top = GetAncestorRoot(msg.hwnd);
    const Hwnd client = IsWindowEnabled(top) ? MdiClientOfFrame(top) : 0;
    if (client != 0 && TranslateMDISysAccel(client, msg)) return true;
  }
  if (MenuTable().window_accels.empty()) return false;
  // The window's own top-level window, then its owners (a modeless tool window of the frame).
  for (Hwnd top = GetAncestorRoot(msg.hwnd); top != 0; top = GetWindow(top, GW_OWNER)) {
    if (!IsWindowEnabled(top)) return false;  // a modal dialog above it takes the keys
    const Haccel table = GetWindowAccelerators(top);
    // The first window in the chain that has a table decides; owners further up are not tried even
    // when no entry matched.
    if (table != 0) return TranslateAccelerator(top, table, msg);
  }
  return false;
}

}  // namespace internal

}  // namespace xb::gui
