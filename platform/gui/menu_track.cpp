// The menu loop: a window's bar entered by the mouse or the keyboard, pop-up menus tracked at a
// point, and the system menu. One loop runs at a time. While it runs, every key and mouse
// message of the process goes to it (RouteThroughMenu, called by every message loop before
// anything else), as Windows' menu loop takes the input; other messages are dispatched as usual.
//
// The loop's state is a stack of levels: the bar (when the loop started from one) and the shown
// pop-ups, each with its selected item. Keys act on the deepest level; the mouse on the level
// under it.
#include <algorithm>

#include "platform/gui/menu_internal.h"
#include "platform/os/clock.h"
#include "platform/gui/window_internal.h"
#include "platform/xbase/context.h"

namespace xb::gui {

namespace {

using internal::FindMenu;
using internal::MenuItemRecord;
using internal::MenuRecord;

// Pop-up menu windows are created with this class name, which EnsurePopupClass registers on first
// use.
constexpr const char* kPopupClass = "#32768";
// A press on the system-menu icon within this many milliseconds of the menu opening counts as a
// double click and chooses SC_CLOSE (see OnMouse).
constexpr uint64_t kDoubleClickMs = 500;

// One shown pop-up: its menu, its window, the layout taken when it opened and its selected item
// (-1 none). The layout's rectangles, in client coordinates, serve both painting and hit testing,
// and are not recomputed while the level is shown.
struct Level {
  Hmenu menu = 0;
  Hwnd window = 0;
  internal::PopupLayout layout;
  int sel = -1;
};

// The running loop's state, one per context. Begin resets all of it, so after RunLoop only the
// choice fields (chosen, cmd, sys_target, by_mouse, mouse_at) still matter, and Deliver reads
// them.
struct TrackState {
  // Cleared to stop the loop by Cancel, FinishWith, EndMenu, a quit message or the owner's
  // destruction; RunLoop checks it after each message.
  bool running = false;
  Hwnd owner = 0;
  Hmenu bar = 0;  // the owner's bar, when the loop started there
  // The bar item shown selected; -1 until SelectBarItem picks one, and again after RunLoop ends.
  int bar_sel = -1;
  // levels[0] is the outermost pop-up (the bar item's pop-up, the tracked menu or the system
  // menu); back() is the deepest.
  std::vector<Level> levels;
  uint32_t flags = 0;  // TPM_*
  // False under TPM_NONOTIFY: then no menu notifications at all are sent to the owner.
  bool notify = true;
  bool cancel_pending = false;
  // The choice.
  bool chosen = false;
  // The chosen item's id; for a system menu this is an SC_ command.
  uint32_t cmd = 0;
  Hwnd sys_target = 0;  // WM_SYSCOMMAND goes there instead of WM_COMMAND to the owner
  // Set when a mouse release chose the item; Deliver then puts mouse_at into WM_SYSCOMMAND's
  // lParam.
  bool by_mouse = false;
  Point mouse_at;
  // The system menu opened from the caption's icon: the icon on the screen and when.
  Rect sys_icon;
  // The clock's milliseconds at the moment RunSystemMenu opened the menu.
  uint64_t opened_tick = 0;
};

constinit ContextSlot<TrackState> kTrackSlot("menu loop");
// Each context has its own TrackState, so the one-loop-at-a-time rule holds per context.
TrackState& Track() { return CurrentContext().Get(kTrackSlot); }

// ---------------------------------------------------------------------------------------------
// The pop-up window class.

LResult PopupProc(Hwnd hwnd, uint32_t msg, WParam w, LParam l) {
  switch (msg) {
    case WM_PAINT: {
      PaintStruct ps;
      Dc dc = BeginPaint(hwnd, &ps);
      // The window paints the level that owns it. A window found in no level paints nothing, but
      // BeginPaint and EndPaint still validate it.
      for (const Level& lv : Track().levels) {
        if (lv.window == hwnd) {
          internal::PaintPopup(dc, lv.menu, Track().owner, lv.layout, lv.sel);
          break;
        }
      }
      EndPaint(hwnd, ps);
      return 0;
    }
    // Clicking a pop-up never activates it, so activation stays with the owner; OpenLevel also
    // shows it with SW_SHOWNA.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // Background erasing is skipped; all drawing happens in WM_PAINT through PaintPopup.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(hwnd, msg, w, l);
  }
}

void EnsurePopupClass() {
  // Registered once; every later call returns here.
  if (IsClassRegistered(kPopupClass)) return;
  WindowClass wc;
  wc.name = kPopupClass;
  wc.style = CS_GLOBALCLASS;
  wc.proc = PopupProc;
  RegisterClass(wc);
}

// ---------------------------------------------------------------------------------------------
// Notifications.

void SendMenuSelect(Hmenu menu, int index) {
  TrackState& t = Track();
  if (!t.notify) return;
  const MenuRecord* m = FindMenu(menu);
  if (m == nullptr || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuItemRecord& it = m->items[index];
  // Only the low 16 bits of the item flags fit in wParam's high word. MF_HILITE is removed here
  // and added back on the send, so it is always set.
  uint32_t flags = it.flags & 0xFFFF & ~MF_HILITE;
  if (m->system_of != 0) flags |= MF_SYSMENU;
  // An item with a submenu reports its position, not its id. For example, the third item opening a
  // submenu sends 2.
  const uint16_t id = it.sub != 0 ? static_cast<uint16_t>(index) : static_cast<uint16_t>(it.id);
  SendMessage(t.owner, WM_MENUSELECT, MakeWParam(id, static_cast<uint16_t>(flags | MF_HILITE)),
              static_cast<LParam>(menu));
}

// The standard system menu's items follow the window's state.
void RefreshSystemMenu(Hmenu menu) {
  const MenuRecord* m = FindMenu(menu);
  // Only a menu made as a window's system menu (system_of set) is changed; any other menu is left
  // as it is.
  if (m == nullptr || m->system_of == 0) return;
  const Hwnd w = m->system_of;
  const uint32_t style = static_cast<uint32_t>(GetWindowLong(w, GWL_STYLE));
  const bool min = IsIconic(w);
  const bool max = IsZoomed(w);
  auto enable = [&](uint32_t cmd, bool on) {
    EnableMenuItem(menu, cmd, on ? MF_ENABLED : MF_GRAYED);
  };
  // Example: a maximised window with WS_THICKFRAME gets Restore enabled and Move, Size and
  // Maximize grayed; Minimize is enabled when it has WS_MINIMIZEBOX.
  enable(SC_RESTORE, min || max);
  enable(SC_MOVE, !max);
  enable(SC_SIZE, (style & WS_THICKFRAME) && !min && !max);
  enable(SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !min);
  enable(SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !max);
}

// ---------------------------------------------------------------------------------------------
// Levels.

void Repaint(Hwnd popup) { InvalidateRect(popup, nullptr, false); }

// Redraws the owner's bar so that bar_sel shows. There is nothing to redraw for a tracked pop-up
// or a system menu loop.
void RepaintBar() {
  TrackState& t = Track();
  if (t.bar != 0) DrawMenuBar(t.owner);
}

// Closes levels from the deepest up to and including `first`, destroying each window and sending
// WM_UNINITMENUPOPUP. CloseLevelsFrom(0) closes every pop-up.
void CloseLevelsFrom(size_t first) {
  TrackState& t = Track();
  while (t.levels.size() > first) {
    // The level is copied and popped before DestroyWindow and the message, so code run by them
    // already sees the shorter stack.
    const Level lv = t.levels.back();
    t.levels.pop_back();
    DestroyWindow(lv.window);
    if (t.notify) SendMessage(t.owner, WM_UNINITMENUPOPUP, lv.menu, 0);
  }
}

// Shows `menu` as a new level. `anchor` is the screen rectangle it opens from: below it for the
// bar, beside it for a submenu, at its top-left corner for a tracked pop-up.
enum class Place { kBelow, kBeside, kAtPoint };

Point PlacePopup(Size size, const Rect& anchor, Place place, uint32_t flags) {
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  Point p{anchor.left, anchor.bottom};
  if (place == Place::kBeside) {
    // The 3-pixel shifts match the 3-pixel frame per side that OpenLevel adds, so the submenu's
    // client top lines up with the parent item's top.
    p = {anchor.right - 3, anchor.top - 3};
    // With no room on the right, the submenu flips to the left of the parent. Example: screen
    // 1024, anchor.right 900, width 200: 897+200>1024, so x = anchor.left-200+3.
    if (p.x + size.cx > sw) p.x = anchor.left - size.cx + 3;
  } else if (place == Place::kAtPoint) {
    p = {anchor.left, anchor.top};
    if (flags & TPM_CENTERALIGN) p.x -= size.cx / 2;
    if (flags & TPM_RIGHTALIGN) p.x -= size.cx;
    if (flags & TPM_VCENTERALIGN) p.y -= size.cy / 2;
    if (flags & TPM_BOTTOMALIGN) p.y -= size.cy;
    // After alignment, a menu that would cross the right or bottom edge moves back by its full
    // width or height. Example: x 950, width 200, screen 1024 gives x 750.
    if (p.x + size.cx > sw) p.x -= size.cx;
    if (p.y + size.cy > sh) p.y -= size.cy;
  } else if (p.y + size.cy > sh) {
    p.y = anchor.top - size.cy;
  }
  // The final clamp keeps the pop-up on screen; one wider than the screen is pinned at 0.
  p.x = std::clamp(p.x, 0, std::max(0, sw - size.cx));
  p.y = std::clamp(p.y, 0, std::max(0, sh - size.cy));
  return p;
}

// Returns false without pushing a level when the menu is unknown, the owner ended the loop or
// destroyed the menu in WM_INITMENUPOPUP, the menu has no items, or the window can't be created.
bool OpenLevel(Hmenu menu, int index_in_parent, const Rect& anchor, Place place) {
  TrackState& t = Track();
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return false;
  // The system menu's items are refreshed before WM_INITMENUPOPUP, so the owner sees the current
  // enabled states and can change them.
  RefreshSystemMenu(menu);
  if (t.notify) {
    SendMessage(t.owner, WM_INITMENUPOPUP, menu,
                MakeLParam(index_in_parent, m->system_of != 0 ? 1 : 0));
  }
  // The owner may have called EndMenu or destroyed the menu while handling WM_INITMENUPOPUP, so
  // both are checked again.
  if (!t.running || FindMenu(menu) == nullptr) return false;
  Level lv;
  lv.menu = menu;
  // Laid out after WM_INITMENUPOPUP, so items the owner added or changed there are included.
  lv.layout = internal::LayOutPopup(menu, t.owner);
  if (lv.layout.items.empty()) return false;
  // The 6 adds a 3-pixel frame on each side of the client.
  const Size size{lv.layout.client.cx + 6, lv.layout.client.cy + 6};
  const Point at = PlacePopup(size, anchor, place, t.flags);
  EnsurePopupClass();
  lv.window = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, "",
                             WS_POPUP | WS_DLGFRAME, at.x, at.y, size.cx, size.cy, t.owner);
  if (lv.window == 0) return false;
  t.levels.push_back(lv);
  // Shown without being activated, so the owner keeps the focus.
  ShowWindow(lv.window, SW_SHOWNA);
  return true;
}

// The item of a level that can be selected from `from` going `step` (separators are skipped).
int NextSelectable(const Level& lv, int from, int step) {
  const MenuRecord* m = FindMenu(lv.menu);
  if (m == nullptr || m->items.empty()) return -1;
  const int n = static_cast<int>(m->items.size());
  int i = from;
  // At most n steps, so a menu of only separators returns -1 instead of looping. Grayed items can
  // still be selected.
  for (int k = 0; k < n; ++k) {
    // Wraps both ways. Example: n 5, i 0, step -1 gives ((-1)%5+5)%5 = 4. Starting at -1 with step
    // 1 reaches item 0, which is how callers ask for the first item.
    i = ((i + step) % n + n) % n;
    if (!m->items[i].IsSeparator()) return i;
  }
  return -1;
}

// An unchanged selection sends nothing. Otherwise the pop-up repaints and WM_MENUSELECT goes out;
// for index -1 SendMenuSelect sends nothing.
void SelectInLevel(size_t level, int index) {
  TrackState& t = Track();
  if (level >= t.levels.size()) return;
  Level& lv = t.levels[level];
  if (lv.sel == index) return;
  lv.sel = index;
  const Hwnd win = lv.window;
  const Hmenu menu = lv.menu;
  Repaint(win);
  SendMenuSelect(menu, index);
}

// Layout rectangles are in client coordinates, so they are offset by the client origin on the
// screen. An index out of range gives an empty rectangle.
Rect ItemScreenRect(const Level& lv, int index) {
  if (index < 0 || index >= static_cast<int>(lv.layout.items.size())) return {};
  const Point o = ClientToScreen(lv.window, {0, 0});
  return lv.layout.items[index].Offset(o.x, o.y);
}

// Opens the submenu of the selected item of `level` (selecting its first item when asked).
void OpenSubmenu(size_t level, bool select_first) {
  TrackState& t = Track();
  if (level >= t.levels.size()) return;
  // Copied, because closing and opening levels changes the vector.
  const Level lv = t.levels[level];
  const MenuRecord* m = FindMenu(lv.menu);
  if (m == nullptr || lv.sel < 0) return;
  const MenuItemRecord& it = m->items[lv.sel];
  if (it.sub == 0 || it.IsGrayed()) return;
  // Deeper levels, such as another submenu already shown, close before the new one opens at
  // level+1.
  CloseLevelsFrom(level + 1);
  if (OpenLevel(it.sub, lv.sel, ItemScreenRect(lv, lv.sel), Place::kBeside) && select_first) {
    SelectInLevel(t.levels.size() - 1, NextSelectable(t.levels.back(), -1, 1));
  }
}

// BarItemRects gives window coordinates; adding the window's top-left corner turns them into
// screen coordinates.
std::vector<Rect> BarRectsOnScreen() {
  TrackState& t = Track();
  std::vector<Rect> rects = internal::BarItemRects(t.owner);
  const Rect wr = GetWindowRect(t.owner);
  for (Rect& r : rects) r = r.Offset(wr.left, wr.top);
  return rects;
}

// Selects a bar item; with `open`, shows its pop-up (selecting the pop-up's first item when
// `select_first`).
void SelectBarItem(int index, bool open, bool select_first) {
  TrackState& t = Track();
  const MenuRecord* bar = FindMenu(t.bar);
  if (bar == nullptr || index < 0 || index >= static_cast<int>(bar->items.size())) return;
  // All pop-ups close first, even when the same bar item is selected again, so a reopened pop-up
  // always starts fresh.
  CloseLevelsFrom(0);
  if (t.bar_sel != index) {
    t.bar_sel = index;
    RepaintBar();
    SendMenuSelect(t.bar, index);
  }
  const MenuItemRecord it = bar->items[index];
  if (!open || it.sub == 0 || it.IsGrayed()) return;
  const std::vector<Rect> rects = BarRectsOnScreen();
  // The layout can hold fewer rectangles than the bar has items; an item without a rectangle does
  // not open.
  if (index >= static_cast<int>(rects.size())) return;
  if (OpenLevel(it.sub, index, rects[index], Place::kBelow) && select_first) {
    SelectInLevel(0, NextSelectable(t.levels[0], -1, 1));
  }
}

int BarItemCount() {
  const MenuRecord* bar = FindMenu(Track().bar);
  return bar == nullptr ? 0 : static_cast<int>(bar->items.size());
}

// Records the choice and stops the loop; Deliver posts it once RunLoop has returned.
void FinishWith(Hmenu menu, int index) {
  TrackState& t = Track();
  const MenuRecord* m = FindMenu(menu);
  if (m == nullptr || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuItemRecord& it = m->items[index];
  t.chosen = true;
  t.cmd = it.id;
  // A choice in a system menu goes as WM_SYSCOMMAND to that menu's window.
  if (m->system_of != 0) {
    t.sys_target = m->system_of;
  } else if ((it.flags & MF_BITMAP) && it.bitmap >= HBMMENU_MBAR_RESTORE &&
             it.bitmap <= HBMMENU_MBAR_CLOSE && IsWindow(static_cast<Hwnd>(it.data))) {
    t.sys_target = static_cast<Hwnd>(it.data);  // a maximised MDI child's button
  }
  t.running = false;
}

// Chooses the item: a submenu opens, a grayed item or a separator does nothing.
void Choose(Hmenu menu, int level, int index) {
  const MenuRecord* m = FindMenu(menu);
  if (m == nullptr || index < 0 || index >= static_cast<int>(m->items.size())) return;
  const MenuItemRecord& it = m->items[index];
  if (it.IsSeparator() || it.IsGrayed()) return;
  if (it.sub != 0) {
    // Level -1 means the bar: its pop-up opens below the item, with the first entry selected.
    // Otherwise the submenu opens beside the item at that level.
    if (level < 0) {
      SelectBarItem(index, true, true);
    } else {
      OpenSubmenu(static_cast<size_t>(level), true);
    }
    return;
  }
  FinishWith(menu, index);
}

// Stops the loop with no choice; RunLoop then closes the pop-ups.
void Cancel() { Track().running = false; }

// ---------------------------------------------------------------------------------------------
// Keys.

// The deepest level: a pop-up, or the bar (-1).
int CurrentLevel() { return static_cast<int>(Track().levels.size()) - 1; }

// With a bar, Esc closes the deepest pop-up and leaves the bar item selected, and cancels only
// when no pop-up is left. Without a bar, level 0 is the menu itself, so Esc ends the loop once one
// level is left.
void KeyEscape() {
  TrackState& t = Track();
  const size_t keep = t.bar != 0 ? 0 : 1;
  if (t.levels.size() > keep) {
    CloseLevelsFrom(t.levels.size() - 1);
  } else {
    Cancel();
  }
}

// With no pop-up shown but a bar item selected, Up or Down opens that item's pop-up with its first
// item selected.
void KeyVertical(int step) {
  TrackState& t = Track();
  if (t.levels.empty()) {
    if (t.bar != 0 && t.bar_sel >= 0) SelectBarItem(t.bar_sel, true, true);
    return;
  }
  const size_t level = t.levels.size() - 1;
  SelectInLevel(level, NextSelectable(t.levels[level], t.levels[level].sel, step));
}

// Right on an enabled submenu item opens it. Left with two or more pop-ups closes the deepest.
// Otherwise both keys move along the bar, wrapping, and the new item's pop-up opens only if one
// was open before.
void KeyHorizontal(int step) {
  TrackState& t = Track();
  if (step > 0 && !t.levels.empty()) {
    const Level& lv = t.levels.back();
    const MenuRecord* m = FindMenu(lv.menu);
    if (m != nullptr && lv.sel >= 0 && m->items[lv.sel].sub != 0 && !m->items[lv.sel].IsGrayed()) {
      OpenSubmenu(t.levels.size() - 1, true);
      return;
    }
  }
  if (step < 0 && t.levels.size() >= 2) {
    CloseLevelsFrom(t.levels.size() - 1);
    return;
  }
  const int n = BarItemCount();
  if (t.bar == 0 || n == 0) return;
  const bool was_open = !t.levels.empty();
  // Example: 4 bar items and bar_sel 0; Left gives ((0-1)%4+4)%4 = 3.
  SelectBarItem(((t.bar_sel + step) % n + n) % n, was_open, true);
}

// With nothing open, Enter chooses the selected bar item, which opens its pop-up if it has one.
void KeyEnter() {
  TrackState& t = Track();
  if (t.levels.empty()) {
    if (t.bar != 0) Choose(t.bar, -1, t.bar_sel);
    return;
  }
  const Level& lv = t.levels.back();
  Choose(lv.menu, CurrentLevel(), lv.sel);
}

// A character: the item with that mnemonic in the deepest level, else the owner's WM_MENUCHAR.
void KeyChar(unsigned char ch) {
  TrackState& t = Track();
  const int level = CurrentLevel();
  const Hmenu menu = level < 0 ? t.bar : t.levels[level].menu;
  const MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return;
  // Only A–Z are folded to lower case, to match MnemonicOf.
  const char want = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  std::vector<int> matches;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!m->items[i].IsSeparator() && internal::MnemonicOf(m->items[i].text) == want) {
      matches.push_back(static_cast<int>(i));
    }
  }
  const int current = level < 0 ? t.bar_sel : t.levels[level].sel;
  // A single match is selected and chosen at once: a submenu opens, a command ends the loop.
  if (matches.size() == 1) {
    if (level < 0) {
      SelectBarItem(matches[0], false, false);
    } else {
      SelectInLevel(level, matches[0]);
    }
    Choose(menu, level, matches[0]);
    return;
  }
  if (matches.size() > 1) {
    // Several items share the letter: each press selects the next one.
    int next = matches[0];
    // Takes the first match after the current item, wrapping to the first match. Example: matches
    // {1,4}; current 1 gives 4, current 4 gives 1.
    for (int i : matches) {
      if (i > current) {
        next = i;
        break;
      }
    }
    if (level < 0) {
      SelectBarItem(next, false, false);
    } else {
      SelectInLevel(level, next);
    }
    return;
  }
  // No match: the owner's WM_MENUCHAR decides. Its wParam carries the character and whether it
  // came from a pop-up and from the system menu.
  uint32_t kind = level < 0 ? 0 : MF_POPUP;
  if (m->system_of != 0) kind |= MF_SYSMENU;
  const LResult answer = SendMessage(t.owner, WM_MENUCHAR, MakeWParam(ch, static_cast<uint16_t>(kind)),
                                     static_cast<LParam>(menu));
  // The answer's low word is an item position and its high word the action.
  const int index = LoWord(static_cast<uintptr_t>(answer));
  switch (HiWord(static_cast<uintptr_t>(answer))) {
    case MNC_CLOSE: Cancel(); break;
    case MNC_EXECUTE:
      if (level >= 0) SelectInLevel(level, index);
      Choose(menu, level, index);
      break;
    case MNC_SELECT:
      if (level < 0) {
        SelectBarItem(index, false, false);
      } else {
        SelectInLevel(level, index);
      }
      break;
    // MNC_IGNORE and any unknown answer only beep.
    default: MessageBeep(0); break;
  }
}

// Every key down is taken by the loop; returning true keeps it from the windows.
bool OnKeyDown(const Msg& msg) {
  switch (static_cast<int>(msg.wParam)) {
    case VK_ESCAPE: KeyEscape(); return true;
    case VK_UP: KeyVertical(-1); return true;
    case VK_DOWN: KeyVertical(1); return true;
    case VK_LEFT: KeyHorizontal(-1); return true;
    case VK_RIGHT: KeyHorizontal(1); return true;
    case VK_RETURN: KeyEnter(); return true;
    case VK_MENU:
    // Alt or F10 leaves the menu without a choice.
    case VK_F10: Cancel(); return true;
    case VK_SHIFT:
    case VK_CONTROL: return true;
    default:
      TranslateMessage(msg);  // the character comes next as WM_CHAR / WM_SYSCHAR
      return true;
  }
}

// ---------------------------------------------------------------------------------------------
// The mouse.

struct Spot {
  int level = -2;  // a pop-up's level, -1 the bar, -2 nowhere of ours
  int item = -1;
};

// Pop-ups are tested deepest first, since a submenu may overlap its parent. A point inside a
// pop-up's window but on no item, its frame for example, gives item -1.
Spot SpotAt(Point screen) {
  TrackState& t = Track();
  for (int k = static_cast<int>(t.levels.size()) - 1; k >= 0; --k) {
    const Level& lv = t.levels[k];
    if (!GetWindowRect(lv.window).Contains(screen)) continue;
    const Point c = ScreenToClient(lv.window, screen);
    for (size_t i = 0; i < lv.layout.items.size(); ++i) {
      if (lv.layout.items[i].Contains(c)) return {k, static_cast<int>(i)};
    }
    return {k, -1};
  }
  // The bar is tested only after every pop-up, and only in a loop started from the bar.
  if (t.bar != 0) {
    const std::vector<Rect> rects = BarRectsOnScreen();
    for (size_t i = 0; i < rects.size(); ++i) {
      if (rects[i].Contains(screen)) return {-1, static_cast<int>(i)};
    }
  }
  return {};
}

// Hovering an item closes deeper levels, selects the item and opens its submenu without selecting
// inside it. Hovering the item already selected does nothing, so its open submenu stays.
void MouseOverPopup(const Spot& s) {
  TrackState& t = Track();
  const size_t level = static_cast<size_t>(s.level);
  if (t.levels[level].sel == s.item) return;
  CloseLevelsFrom(level + 1);
  SelectInLevel(level, s.item);
  OpenSubmenu(level, false);
}

void OnMouse(uint32_t message, Point screen) {
  TrackState& t = Track();
  const Spot s = SpotAt(screen);
  t.mouse_at = screen;
  // With TPM_RIGHTBUTTON, a right-button release can also choose.
  const bool right = (t.flags & TPM_RIGHTBUTTON) != 0;
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (s.level >= 0 && s.item >= 0) {
        MouseOverPopup(s);
      } else if (s.level == -1 && !t.levels.empty() && s.item != t.bar_sel) {
        SelectBarItem(s.item, true, false);
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (s.level == -2 && !t.sys_icon.IsEmpty() && t.sys_icon.Contains(screen)) {
        // The icon again: soon after it opened the menu this is a double click, which closes.
        if (message != WM_RBUTTONDOWN &&
            os::CurrentClock().TickMillis() - t.opened_tick <= kDoubleClickMs) {
          t.chosen = true;
          t.cmd = SC_CLOSE;
          t.sys_target = t.owner;
        }
        Cancel();
      } else if (s.level == -2) {
        Cancel();
      } else if (s.level == -1) {
        // Pressing the bar item whose pop-up is open closes the menu, so a second click toggles it
        // off.
        if (s.item == t.bar_sel && !t.levels.empty()) {
          Cancel();
        } else {
          SelectBarItem(s.item, true, false);
        }
      } else if (s.item >= 0) {
        MouseOverPopup(s);
      }
      return;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_RBUTTONUP:
      // Without TPM_RIGHTBUTTON, a right-button release is ignored.
      if (message == WM_RBUTTONUP && !right) return;
      if (s.level >= 0 && s.item >= 0) {
        const Level lv = t.levels[s.level];
        const MenuRecord* m = FindMenu(lv.menu);
        // A release on a submenu item chooses nothing, since the submenu opened on the press or
        // hover; Choose also ignores separators and grayed items.
        if (m != nullptr && m->items[s.item].sub == 0) {
          t.by_mouse = true;
          Choose(lv.menu, s.level, s.item);
        }
      } else if (s.level == -1 && s.item == t.bar_sel) {
        const MenuRecord* bar = FindMenu(t.bar);
        if (bar != nullptr && bar->items[s.item].sub == 0) {
          t.by_mouse = true;
          Choose(t.bar, -1, s.item);
        }
      }
      return;
    default: return;
  }
}

// Relies on the client and non-client mouse messages each forming a contiguous range.
bool IsMouseMessage(uint32_t m) {
  return (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) ||
         (m >= WM_NCMOUSEMOVE && m <= WM_NCLBUTTONDBLCLK);
}

// ---------------------------------------------------------------------------------------------
// The loop.

bool Begin(Hwnd owner, Hmenu bar, uint32_t flags, Hmenu first_menu) {
  // Only one loop runs per context: Begin fails while one runs or when the owner is gone. On
  // success the whole state is reset.
  TrackState& t = Track();
  if (t.running || !IsWindow(owner)) return false;
  t = TrackState{};
  t.running = true;
  t.owner = owner;
  t.bar = bar;
  t.flags = flags;
  t.notify = !(flags & TPM_NONOTIFY);
  // Clears the lone-Alt flag, so an Alt release while the loop runs isn't taken as Alt pressed
  // alone.
  internal::MenuTable().alt_alone = false;
  if (t.notify) {
    // wParam 1 marks a loop without a bar (a tracked pop-up or the system menu).
    SendMessage(owner, WM_ENTERMENULOOP, bar == 0 ? 1 : 0, 0);
    SendMessage(owner, WM_INITMENU, first_menu, 0);
  }
  // The owner may have ended the loop (EndMenu) while handling these messages; Begin then reports
  // failure.
  return t.running;
}

// Runs until a choice or a cancel; then closes everything and tells the owner.
void RunLoop() {
  TrackState& t = Track();
  const Hwnd owner = t.owner;
  internal::PushLoop(owner);
  Msg msg;
  while (t.running) {
    // Waits for a message or for the loop to stop. False means WM_QUIT, which is posted again so
    // the outer loop ends too.
    if (!internal::GetMessageUntil(&msg, 0, [] { return !Track().running; })) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      t.running = false;
      break;
    }
    // A null message without a window only wakes the wait and is not dispatched.
    if (msg.message == WM_NULL && msg.hwnd == 0) continue;
    if (!internal::RouteThroughMenu(msg) && !internal::RouteThroughDialog(msg)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
    // Destroying the owner ends the loop.
    if (!IsWindow(owner)) t.running = false;
  }
  internal::PopLoop();
  CloseLevelsFrom(0);
  // Cleared before RepaintBar, so the bar draws with no item selected.
  t.bar_sel = -1;
  if (IsWindow(owner)) {
    RepaintBar();
    if (t.notify) {
      // Flags 0xFFFF with a zero menu tell the owner the menu has closed.
      SendMessage(owner, WM_MENUSELECT, MakeWParam(0, 0xFFFF), 0);
      SendMessage(owner, WM_EXITMENULOOP, t.bar == 0 ? 1 : 0, 0);
    }
  }
}

// Hands the choice to its window (posted, as Windows does).
void Deliver(const TrackState& t) {
  if (!t.chosen) return;
  // The mouse position is sent only when the choice came from the mouse; otherwise it is 0.
  const LParam at = t.by_mouse ? MakeLParam(t.mouse_at.x, t.mouse_at.y) : 0;
  if (t.sys_target != 0) {
    // Posted after the loop ended, so the command runs from the ordinary message loop.
    PostMessage(t.sys_target, WM_SYSCOMMAND, t.cmd, at);
  } else {
    // The id is cut to 16 bits; a high word of 0 marks a menu command.
    PostMessage(t.owner, WM_COMMAND, MakeWParam(static_cast<uint16_t>(t.cmd), 0), 0);
  }
}

void RunBar(Hwnd hwnd, int index, bool open, bool select_first) {
  const Hmenu bar = GetMenu(hwnd);
  if (bar == 0 || !Begin(hwnd, bar, 0, bar)) return;
  // A negative index becomes 0.
  SelectBarItem(std::max(0, index), open, select_first);
  RunLoop();
  Deliver(Track());
}

// The system menu of `hwnd` under the left end of its caption; `icon` is the caption's icon on
// the screen when a press there opened it.
void RunSystemMenu(Hwnd hwnd, Rect icon = {}) {
  const Hmenu sys = GetSystemMenu(hwnd, false);
  if (sys == 0 || !Begin(hwnd, 0, 0, sys)) return;
  Track().sys_icon = icon;
  Track().opened_tick = os::CurrentClock().TickMillis();
  const Rect wr = GetWindowRect(hwnd);
  const Rect client = GetClientRect(hwnd);
  const Point origin = ClientToScreen(hwnd, {0, 0});
  const int top = origin.y - GetMenuBarHeight(hwnd);
  (void)client;
  // A zero-width anchor 3 pixels in from the window's left edge, at the top of the bar area (the
  // client top minus the bar height), so the menu drops just below the caption.
  const Rect anchor{wr.left + 3, top, wr.left + 3, top};
  // If the menu can't open, RunLoop is skipped; Deliver then finds chosen false, since Begin reset
  // the state.
  if (OpenLevel(sys, 0, anchor, Place::kBelow)) {
    SelectInLevel(0, NextSelectable(Track().levels[0], -1, 1));
    RunLoop();
  } else {
    Track().running = false;
  }
  Deliver(Track());
}

}  // namespace

namespace internal {

namespace {

// The keyboard move or size loop's state.
struct MoveState {
  Hwnd hwnd = 0;
  bool size = false;
  Rect start;
  bool running = false;
};
constinit ContextSlot<MoveState> kMoveSlot("keyboard move");

// While a keyboard move runs, key releases, characters and mouse messages are swallowed, key downs
// move or size the window, and other messages pass on.
bool RouteThroughMove(const Msg& msg) {
  MoveState& m = CurrentContext().Get(kMoveSlot);
  if (!m.running) return false;
  if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR ||
      msg.message == WM_SYSCHAR) {
    return true;
  }
  if (msg.message == WM_COMMAND && msg.hwnd == m.hwnd && LoWord(msg.wParam) == IDCANCEL) {
    m.running = false;  // a starved loop
    return true;
  }
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return IsMouseMessage(msg.message);
  // The rectangle is read again for each key. For a child it is converted into the parent's client
  // coordinates, as MoveWindow takes them.
  Rect r = GetWindowRect(m.hwnd);
  if (GetWindowLong(m.hwnd, GWL_STYLE) & WS_CHILD) {
    r = MapWindowRect(0, GetParent(m.hwnd), r);
  }
  int dx = 0, dy = 0;
  switch (static_cast<int>(msg.wParam)) {
    case VK_LEFT: dx = -8; break;
    case VK_RIGHT: dx = 8; break;
    case VK_UP: dy = -8; break;
    case VK_DOWN: dy = 8; break;
    case VK_RETURN: m.running = false; return true;
    case VK_ESCAPE:
      // Esc restores the rectangle saved when the move began.
      MoveWindow(m.hwnd, m.start.left, m.start.top, m.start.Width(), m.start.Height());
      m.running = false;
      return true;
    // Any other key is swallowed without effect.
    default: return true;
  }
  if (m.size) {
    // Sizing moves only the right and bottom edges, and each side stays at least 16 pixels.
    // Example: width 20 with Left gives max(16, 12) = 16.
    MoveWindow(m.hwnd, r.left, r.top, std::max(16, r.Width() + dx), std::max(16, r.Height() + dy));
  } else {
    MoveWindow(m.hwnd, r.left + dx, r.top + dy, r.Width(), r.Height());
  }
  return true;
}

}  // namespace

void MoveOrSizeByKeyboard(Hwnd hwnd, bool size) {
  MoveState& m = CurrentContext().Get(kMoveSlot);
  // Nothing happens while a move already runs, or when the window is gone or maximised.
  if (m.running || !IsWindow(hwnd) || IsZoomed(hwnd)) return;
  // Sizing needs WS_THICKFRAME.
  if (size && !(GetWindowLong(hwnd, GWL_STYLE) & WS_THICKFRAME)) return;
  Rect start = GetWindowRect(hwnd);
  if (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) start = MapWindowRect(0, GetParent(hwnd), start);
  m = MoveState{hwnd, size, start, true};
  internal::PushLoop(hwnd);
  Msg msg;
  while (m.running && IsWindow(hwnd)) {
    if (!internal::GetMessageUntil(&msg, 0, [&m] { return !m.running; })) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_NULL && msg.hwnd == 0) continue;
    if (!RouteThroughMove(msg)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
    }
  }
  // Cleared on every exit, including WM_QUIT and the window's destruction.
  m.running = false;
  internal::PopLoop();
}

bool RouteThroughMenu(const Msg& msg) {
  // A keyboard move is checked first, so it takes its input ahead of the menu.
  if (RouteThroughMove(msg)) return true;
  TrackState& t = Track();
  if (!t.running) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKeyDown(msg);
    case WM_KEYUP:
    // Key releases are swallowed, so windows don't see a release without its press.
    case WM_SYSKEYUP: return true;
    case WM_CHAR:
    // Characters made by TranslateMessage in OnKeyDown arrive here.
    case WM_SYSCHAR: KeyChar(static_cast<unsigned char>(msg.wParam)); return true;
    case WM_COMMAND:
      // A starved loop is cancelled this way (message.h).
      if (msg.hwnd == t.owner && LoWord(msg.wParam) == IDCANCEL && msg.lParam == 0) {
        Cancel();
        return true;
      }
      return false;
    default: break;
  }
  if (IsMouseMessage(msg.message)) {
    OnMouse(msg.message, msg.pt);
    return true;
  }
  return false;
}

void StartKeyboardMenu(Hwnd hwnd, int key) {
  // Uses the root ancestor, so Alt in a child enters its top-level window's bar.
  const Hwnd top = GetAncestorRoot(hwnd);
  if (key == ' ') {
    if (GetWindowLong(top, GWL_STYLE) & WS_SYSMENU) RunSystemMenu(top);
    return;
  }
  const Hmenu bar = GetMenu(top);
  if (bar == 0) return;
  if (key == 0) {
    // Key 0 selects the first bar item without opening it.
    RunBar(top, 0, false, false);
    return;
  }
  // Alt+letter: the bar item of that mnemonic, opened.
  const MenuRecord* m = FindMenu(bar);
  const char want = static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key);
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (MnemonicOf(m->items[i].text) == want && !m->items[i].IsSeparator()) {
      // A mnemonic on a bar item without a submenu posts its command at once, unless it is grayed,
      // and starts no loop.
      if (m->items[i].sub == 0) {
        if (!m->items[i].IsGrayed()) {
          PostMessage(top, WM_COMMAND, MakeWParam(static_cast<uint16_t>(m->items[i].id), 0), 0);
        }
        return;
      }
      RunBar(top, static_cast<int>(i), true, true);
      return;
    }
  }
  // When no bar item has the mnemonic, the owner is asked with WM_MENUCHAR; only MNC_IGNORE beeps.
  const LResult answer =
      SendMessage(top, WM_MENUCHAR, MakeWParam(static_cast<uint16_t>(key), 0), bar);
  if (HiWord(static_cast<uintptr_t>(answer)) == MNC_IGNORE) MessageBeep(0);
}

void StartSystemMenuFromPress(Hwnd hwnd, Rect icon) {
  if (GetWindowLong(hwnd, GWL_STYLE) & WS_SYSMENU) RunSystemMenu(hwnd, icon);
}

// Hit tests the bar in screen coordinates, and a press on no item starts nothing. The pressed
// item's pop-up opens with nothing selected in it.
void StartMenuFromPress(Hwnd hwnd, Point screen) {
  const Rect wr = GetWindowRect(hwnd);
  const std::vector<Rect> rects = BarItemRects(hwnd);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].Offset(wr.left, wr.top).Contains(screen)) {
      RunBar(hwnd, static_cast<int>(i), true, false);
      return;
    }
  }
}

// True only for the windows of the current levels, not for every window of that class.
bool IsPopupMenuWindow(Hwnd hwnd) {
  for (const Level& lv : Track().levels) {
    if (lv.window == hwnd) return true;
  }
  return false;
}

int SelectedBarItem(Hwnd hwnd) {
  const TrackState& t = Track();
  // -1 unless a bar loop of this very window is running.
  return t.running && t.owner == hwnd && t.bar != 0 ? t.bar_sel : -1;
}

}  // namespace internal

int TrackPopupMenuEx(Hmenu menu, uint32_t flags, int x, int y, Hwnd owner, const Rect* exclude) {
  if (!IsMenu(menu) || !IsWindow(owner)) return 0;
  if (!Begin(owner, 0, flags, menu)) return 0;
  Rect anchor{x, y, x, y};
  // When the point lies inside `exclude`, the menu opens at the exclude rectangle's bottom edge,
  // at the same x.
  if (exclude != nullptr && exclude->Contains({x, y})) anchor = Rect{x, exclude->bottom, x, exclude->bottom};
  // On failure RunLoop still runs with running false; its loop body is skipped, but it pops the
  // loop and sends the exit notifications that pair with Begin's enter ones.
  if (!OpenLevel(menu, 0, anchor, Place::kAtPoint)) {
    Track().running = false;
    RunLoop();
    return 0;
  }
  RunLoop();
  const TrackState t = Track();
  // TPM_RETURNCMD returns the chosen id (0 for none) and posts nothing. Otherwise the choice is
  // posted and 1 returned.
  if (flags & TPM_RETURNCMD) return t.chosen ? static_cast<int>(t.cmd) : 0;
  Deliver(t);
  return t.chosen ? 1 : 0;
}

int TrackPopupMenu(Hmenu menu, uint32_t flags, int x, int y, Hwnd owner) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// Only clears running. The loop closes its pop-ups when it next checks, and no new choice is
// recorded.
bool EndMenu() {
  if (!Track().running) return false;
  Track().running = false;
  return true;
}

bool IsMenuLoopRunning() { return Track().running; }

// Listed from the outermost pop-up to the deepest.
std::vector<Hwnd> ShownPopupMenus() {
  std::vector<Hwnd> out;
  for (const Level& lv : Track().levels) out.push_back(lv.window);
  return out;
}

// A menu shown as a level is measured from its pop-up window, whatever hwnd is. Otherwise the item
// is looked up in hwnd's bar, in screen coordinates. Anything else gives an empty rectangle.
Rect GetMenuItemRect(Hwnd hwnd, Hmenu menu, int position) {
  const TrackState& t = Track();
  for (const Level& lv : t.levels) {
    if (lv.menu == menu) return ItemScreenRect(lv, position);
  }
  if (menu == GetMenu(hwnd)) {
    const std::vector<Rect> rects = internal::BarItemRects(hwnd);
    if (position < 0 || position >= static_cast<int>(rects.size())) return {};
    const Rect wr = GetWindowRect(hwnd);
    return rects[position].Offset(wr.left, wr.top);
  }
  return {};
}

}  // namespace xb::gui
