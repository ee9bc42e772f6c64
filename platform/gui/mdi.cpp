// MDI: the "MDICLIENT" class (its children in activation order, the window menu, arranging),
// DefFrameProc, DefMDIChildProc and TranslateMDISysAccel. The arrangement rules are in mdi.h.
#include "platform/gui/mdi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu_internal.h"
#include "platform/gui/window_internal.h"

namespace xb::gui {

namespace {

// The width of one slot in the row of minimised children that IconRect lays out.
constexpr int kIconWidth = 160;
// This is also the offset of the "more windows" entry's id, first_id + 9.
constexpr int kMaxListed = 9;  // children named in the window menu
constexpr const char* kMoreWindows = "&M\xE1s ventanas...";
constexpr const char* kChooserCaption = "Seleccionar ventana";
constexpr int kChooserList = 100;
constexpr int kScrollLine = 16;  // pixels a scroll arrow moves the children

// The state hung on each MDI client window at WM_CREATE. Calls that can run other messages
// (creating a child, the chooser dialog, setting text) look it up again afterwards, because the
// client may be gone by then.
struct ClientState : internal::WindowExtra {
  Hwnd frame = 0;
  Hmenu window_menu = 0;
  uint32_t first_id = 0;
  std::vector<Hwnd> order;    // activation order, the active child first
  std::vector<Hwnd> created;  // creation order (the window menu's order and the ids)
  Hwnd active = 0;
  bool maximized = false;     // the active child is maximised (and the frame's bar merged)
  Hmenu merged_into = 0;      // the frame menu that holds the child's system box and buttons
  std::optional<std::string> frame_title;  // the frame's own title while "Frame - [Child]" shows
  std::map<Hwnd, Rect> restore;  // a maximised or iconic child's normal place
  bool listed = false;        // the window menu holds our separator and entries
  std::vector<uint32_t> listed_ids;  // the entries' ids ("More windows" included)
  uint32_t scroll_bars = 0;   // WS_HSCROLL / WS_VSCROLL asked for at creation
  bool scrolling = false;     // the bars are being set (their own WM_SIZE must not recurse)
};

// Empty for any window that is not an MDI client; ClientOf and FindClient recognise clients by
// this.
std::shared_ptr<ClientState> ClientStateOf(Hwnd client) {
  return internal::ExtraOf<ClientState>(client);
}

// A caption plus the frame above and below it.
int IconHeight() { return GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME); }

// Drops destroyed windows from both lists and clears a dead active handle. Most operations call it
// first, so the lists never hand out a destroyed window.
void Prune(ClientState& st) {
  auto dead = [](Hwnd h) { return !IsWindow(h); };
  st.order.erase(std::remove_if(st.order.begin(), st.order.end(), dead), st.order.end());
  st.created.erase(std::remove_if(st.created.begin(), st.created.end(), dead), st.created.end());
  if (!IsWindow(st.active)) st.active = 0;
}

// The window rectangle is in screen coordinates; mapping it into the parent's client coordinates
// gives what MoveWindow takes.
Rect ChildRect(Hwnd child) { return MapWindowRect(0, GetParent(child), GetWindowRect(child)); }

void MoveChild(Hwnd child, const Rect& r) {
  MoveWindow(child, r.left, r.top, r.Width(), r.Height(), true);
}

// ---------------------------------------------------------------------------------------------
// The window menu: a separator and "&n Title" for the first nine children, the active checked.

void UnlistChildren(ClientState& st) {
  // If the entries are gone or the menu was destroyed, only the flag is cleared.
  if (!st.listed || !IsMenu(st.window_menu)) {
    st.listed = false;
    return;
  }
  for (uint32_t id : st.listed_ids) DeleteMenu(st.window_menu, id, MF_BYCOMMAND);
  st.listed_ids.clear();
  const int n = GetMenuItemCount(st.window_menu);
  // After the entries are deleted by id, our separator is the last item; it is deleted only if it
  // really is a separator.
  if (n > 0 && (GetMenuState(st.window_menu, n - 1, MF_BYPOSITION) & MF_SEPARATOR)) {
    DeleteMenu(st.window_menu, n - 1, MF_BYPOSITION);
  }
  st.listed = false;
}

// Rebuilds the list from scratch each time. Ids are renumbered to creation order, so a destroyed
// child shifts the later ones down: with first_id 100 and three children, destroying the second
// turns the third's id from 102 into 101.
void ListChildren(ClientState& st) {
  Prune(st);
  UnlistChildren(st);
  for (size_t i = 0; i < st.created.size(); ++i) {
    SetWindowLong(st.created[i], GWL_ID, static_cast<intptr_t>(st.first_id + i));
  }
  if (!IsMenu(st.window_menu) || st.created.empty()) return;
  AppendMenu(st.window_menu, MF_SEPARATOR, 0);
  // The first nine in creation order; an active child past them takes the ninth entry.
  std::vector<size_t> shown;
  for (size_t i = 0; i < st.created.size() && i < kMaxListed; ++i) shown.push_back(i);
  const auto active = std::find(st.created.begin(), st.created.end(), st.active);
  // For example, with 12 children and the active one 11th (index 10), the shown indexes are 0 to 7
  // and 10, and entry "&9" names it with id first_id + 10.
  if (active != st.created.end() && active - st.created.begin() >= kMaxListed) {
    shown.back() = static_cast<size_t>(active - st.created.begin());
  }
  for (size_t slot = 0; slot < shown.size(); ++slot) {
    const Hwnd c = st.created[shown[slot]];
    const std::string text = "&" + std::to_string(slot + 1) + " " + GetWindowText(c);
    const uint32_t id = st.first_id + static_cast<uint32_t>(shown[slot]);
    AppendMenu(st.window_menu, c == st.active ? MF_CHECKED : MF_STRING, id, text);
    st.listed_ids.push_back(id);
  }
  if (st.created.size() > kMaxListed) {
    // Its id, first_id + 9, is checked by DefFrameProc before the ids of the children.
    AppendMenu(st.window_menu, MF_STRING, st.first_id + kMaxListed, kMoreWindows);
    st.listed_ids.push_back(st.first_id + kMaxListed);
  }
  st.listed = true;
}

// ---------------------------------------------------------------------------------------------
// The maximised child's system box and buttons in the frame's bar.

// While the active child is maximised the frame's caption reads "Frame - [Child]". The frame's
// text is written past its own procedure, which keeps seeing its own title (DefFrameProc takes a
// new one as the frame's own meanwhile).
void SetFrameText(Hwnd frame, const std::string& text) {
  // Calling DefWindowProc directly skips the frame's procedure, so DefFrameProc's WM_SETTEXT
  // branch does not mistake the merged caption for a new title of the frame.
  DefWindowProc(frame, WM_SETTEXT, 0, reinterpret_cast<LParam>(text.c_str()));
}

void ShowMergedTitle(ClientState& st, Hwnd child) {
  // The frame's own title is saved only on the first merge; later merges reuse it, so the captions
  // never nest as "A - [x] - [y]".
  if (!st.frame_title) st.frame_title = GetWindowText(st.frame);
  const std::string own = GetWindowText(child);
  SetFrameText(st.frame, own.empty() ? *st.frame_title : *st.frame_title + " - [" + own + "]");
}

void ShowOwnTitle(ClientState& st) {
  if (!st.frame_title) return;
  const std::string own = *st.frame_title;
  st.frame_title.reset();
  if (IsWindow(st.frame)) SetFrameText(st.frame, own);
}

// merged_into is cleared before any checks, so a second call finds nothing and does nothing.
void Unmerge(ClientState& st) {
  ShowOwnTitle(st);
  const Hmenu m = st.merged_into;
  st.merged_into = 0;
  if (!IsMenu(m)) return;
  // Its first item is the child's system menu: removed, not destroyed (the child keeps it).
  if (GetMenuState(m, 0, MF_BYPOSITION) & MF_POPUP) {
    MenuItemInfo info;
    info.fMask = MIIM_BITMAP;
    if (GetMenuItemInfo(m, 0, true, &info) && info.hbmpItem == HBMMENU_SYSTEM) {
      RemoveMenu(m, 0, MF_BYPOSITION);
    }
  }
  // For each button, the search runs from the end, where Merge appended them. It deletes the first
  // match that carries a bitmap, so an ordinary item with the same command stays.
  for (uint32_t cmd : {SC_MINIMIZE, SC_RESTORE, SC_CLOSE}) {
    for (int i = GetMenuItemCount(m) - 1; i >= 0; --i) {
      MenuItemInfo info;
      info.fMask = MIIM_BITMAP | MIIM_ID;
      if (GetMenuItemInfo(m, i, true, &info) && info.wID == cmd && info.hbmpItem != 0) {
        DeleteMenu(m, i, MF_BYPOSITION);
        break;
      }
    }
  }
  DrawMenuBar(st.frame);
}

// Unmerging first keeps the items of only one child in the bar. The title merges even when the
// frame has no menu.
void Merge(ClientState& st, Hwnd child) {
  Unmerge(st);
  ShowMergedTitle(st, child);
  const Hmenu m = GetMenu(st.frame);
  if (m == 0) return;
  const Hmenu sys = GetSystemMenu(child, false);
  InsertMenu(m, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, sys, {}, HBMMENU_SYSTEM);
  const std::pair<uint32_t, uintptr_t> buttons[] = {{SC_MINIMIZE, HBMMENU_MBAR_MINIMIZE},
                                                     {SC_RESTORE, HBMMENU_MBAR_RESTORE},
                                                     {SC_CLOSE, HBMMENU_MBAR_CLOSE}};
  bool first = true;
  for (const auto& [cmd, bmp] : buttons) {
    // MF_HELP on the first button puts it and the buttons after it on the right end of the bar, as
    // in Windows.
    AppendMenu(m, MF_BITMAP | (first ? MF_HELP : 0), cmd, {}, bmp);
    MenuItemInfo info;
    info.fMask = MIIM_DATA;
    info.dwItemData = child;
    SetMenuItemInfo(m, GetMenuItemCount(m) - 1, true, info);
    first = false;
  }
  st.merged_into = m;
  DrawMenuBar(st.frame);
}

// ---------------------------------------------------------------------------------------------
// Sizes of one child.

Rect Area(Hwnd client) { return GetClientRect(client); }

// The client area grown by the child's frame and caption, so the child's client area fills the MDI
// client and its caption lies outside it.
Rect MaximisedRect(Hwnd client, Hwnd child) {
  return AdjustWindowRectEx(Area(client), static_cast<uint32_t>(GetWindowLong(child, GWL_STYLE)),
                            static_cast<uint32_t>(GetWindowLong(child, GWL_EXSTYLE)));
}

// Only a normal place is remembered, so minimising a maximised child keeps the place it had before
// it was maximised.
void RememberPlace(ClientState& st, Hwnd child) {
  if (!IsIconic(child) && !IsZoomed(child)) st.restore[child] = ChildRect(child);
}

// Does nothing for a child in its normal state. Bar items go only when the active child is the one
// restored.
void Restore(Hwnd client, ClientState& st, Hwnd child) {
  const bool was_max = IsZoomed(child);
  if (!IsIconic(child) && !was_max) return;
  ShowWindow(child, SW_RESTORE);
  if (was_max && st.active == child) {
    st.maximized = false;
    Unmerge(st);
  }
  const auto it = st.restore.find(child);
  if (it != st.restore.end()) MoveChild(child, it->second);
  (void)client;
}

// The place is remembered before ShowWindow changes the state. An inactive child is maximised
// without merging into the bar.
void Maximise(Hwnd client, ClientState& st, Hwnd child) {
  if (IsZoomed(child)) return;
  RememberPlace(st, child);
  ShowWindow(child, SW_MAXIMIZE);
  MoveChild(child, MaximisedRect(client, child));
  if (st.active == child) {
    st.maximized = true;
    Merge(st, child);
  }
}

// Counts the other minimised children: with two already iconic, the new icon takes slot 2, the
// third.
int IconIndexFor(ClientState& st, Hwnd child) {
  int index = 0;
  for (Hwnd c : st.created) {
    if (c != child && IsIconic(c)) ++index;
  }
  return index;
}

void Minimise(Hwnd client, ClientState& st, Hwnd child) {
  if (IsIconic(child)) return;
  if (IsZoomed(child)) {
    if (st.active == child) {
      st.maximized = false;
      Unmerge(st);
    }
  } else {
    RememberPlace(st, child);
  }
  const int index = IconIndexFor(st, child);
  ShowWindow(child, SW_MINIMIZE);
  MoveChild(child, IconRect(Area(client), index));
}

// ---------------------------------------------------------------------------------------------
// Activation.

void Activate(Hwnd client, ClientState& st, Hwnd child) {
  // Activating the child that is already active only gives it the focus.
  Prune(st);
  if (child == 0 || !IsWindow(child) || child == st.active) {
    if (child == st.active && child != 0) SetFocus(child);
    return;
  }
  const Hwnd old = st.active;
  // When the old child was maximised, the maximised state passes to the new one.
  const bool keep_max = st.maximized && old != 0 && IsZoomed(old);
  st.active = child;
  st.order.erase(std::remove(st.order.begin(), st.order.end(), child), st.order.end());
  st.order.insert(st.order.begin(), child);
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (keep_max) {
    // Restore unmerges only when the restored child is the active one.
    st.active = old;  // restore the old one as the active one, so its bar items go
    Restore(client, st, old);
    st.active = child;
    Maximise(client, st, child);
  }
  if (old != 0 && IsWindow(old)) {
    // The old child learns first that it is inactive; both children get the same (old, new) pair.
    SendMessage(old, WM_NCACTIVATE, 0, 0);
    SendMessage(old, WM_MDIACTIVATE, old, static_cast<LParam>(child));
  }
  SendMessage(child, WM_NCACTIVATE, 1, 0);
  SendMessage(child, WM_MDIACTIVATE, old, static_cast<LParam>(child));
  const Hwnd focus = GetFocus();
  // Focus moves only if it is not already inside the child, so a focused control in it keeps the
  // focus.
  if (IsWindow(child) && !IsChild(child, focus)) SetFocus(child);
  // The menu is rebuilt to move the check mark to the new active child.
  ListChildren(st);
}

// The next child to activate when `leaving` goes: the one after it in activation order.
Hwnd Successor(const ClientState& st, Hwnd leaving) {
  // Hidden children are skipped; 0 when no other child is visible.
  for (Hwnd c : st.order) {
    if (c != leaving && IsWindow(c) && IsWindowVisible(c)) return c;
  }
  return 0;
}

void UpdateScrollBars(Hwnd client, ClientState& st);

// Active and maximised are cleared before DestroyWindow, so the WM_DESTROY branch of
// DefMDIChildProc finds nothing to unmerge. A maximised active child passes its state to its
// successor.
void DestroyChild(Hwnd client, ClientState& st, Hwnd child) {
  if (!IsWindow(child)) return;
  const bool was_active = st.active == child;
  const bool was_max = was_active && st.maximized;
  if (was_max) Unmerge(st);
  if (was_active) {
    st.active = 0;
    st.maximized = false;
  }
  DestroyWindow(child);
  Prune(st);
  st.restore.erase(child);
  UpdateScrollBars(client, st);
  if (was_active) {
    const Hwnd next = Successor(st, child);
    if (next != 0) {
      Activate(client, st, next);
      if (was_max) Maximise(client, st, next);
    }
  }
  ListChildren(st);
}

// Forward: with order A B C and A active, B is activated (B A C), then A goes last (B C A), so
// repeated calls cycle A, B, C. Previous: A B C becomes C A B.
void Next(Hwnd client, ClientState& st, Hwnd from, bool previous) {
  Prune(st);
  if (st.order.size() < 2) return;
  if (from == 0) from = st.active;
  if (previous) {
    Activate(client, st, st.order.back());
    return;
  }
  // The active one goes to the back of the order and of the z-order.
  const Hwnd next = st.order.size() > 1 ? st.order[1] : 0;
  Activate(client, st, next);
  st.order.erase(std::remove(st.order.begin(), st.order.end(), from), st.order.end());
  st.order.push_back(from);
  SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------------------------
// Arranging.

// The client area less the row of icons when there are iconic children.
Rect ArrangeArea(Hwnd client, const ClientState& st) {
  // One row of icons is reserved even when the icons wrap onto more rows; the bottom never goes
  // above the top.
  Rect a = Area(client);
  for (Hwnd c : st.created) {
    if (IsIconic(c)) {
      a.bottom = std::max(a.top, a.bottom - IconHeight());
      break;
    }
  }
  return a;
}

// A maximised active child is restored first so that it can be arranged. Activation order puts the
// active child first.
std::vector<Hwnd> Arrangeable(Hwnd client, ClientState& st, bool skip_disabled) {
  Prune(st);
  if (st.maximized && st.active != 0) Restore(client, st, st.active);
  std::vector<Hwnd> out;
  for (Hwnd c : st.order) {
    if (IsIconic(c) || !IsWindowVisible(c)) continue;
    if (skip_disabled && !IsWindowEnabled(c)) continue;
    out.push_back(c);
  }
  return out;
}

// The active child gets the first rectangle. Without MDITILE_HORIZONTAL the tiles are columns.
void Tile(Hwnd client, ClientState& st, WParam how) {
  const std::vector<Hwnd> kids = Arrangeable(client, st, (how & MDITILE_SKIPDISABLED) != 0);
  const std::vector<Rect> rects =
      TileRects(ArrangeArea(client, st), static_cast<int>(kids.size()),
                (how & MDITILE_HORIZONTAL) == 0);
  for (size_t i = 0; i < kids.size(); ++i) MoveChild(kids[i], rects[i]);
}

void Cascade(Hwnd client, ClientState& st, WParam how) {
  std::vector<Hwnd> kids = Arrangeable(client, st, (how & MDITILE_SKIPDISABLED) != 0);
  std::reverse(kids.begin(), kids.end());  // the active one last, in front
  // The first rectangle is at the top-left, so after the reverse the active child takes the most
  // offset one.
  const std::vector<Rect> rects =
      CascadeRects(ArrangeArea(client, st), static_cast<int>(kids.size()));
  for (size_t i = 0; i < kids.size(); ++i) MoveChild(kids[i], rects[i]);
}

// Packs the icons in creation order with no gaps, whatever their earlier slots.
void ArrangeIcons(Hwnd client, ClientState& st) {
  Prune(st);
  int index = 0;
  for (Hwnd c : st.created) {
    if (IsIconic(c)) MoveChild(c, IconRect(Area(client), index++));
  }
}

// ---------------------------------------------------------------------------------------------
// Scroll bars: with WS_HSCROLL / WS_VSCROLL at creation the client shows a bar while a child
// lies outside its area, ranging over the children and the area; scrolling moves the children.

void UpdateScrollBars(Hwnd client, ClientState& st) {
  // The flag stops re-entry: showing a bar resizes the client, and the WM_SIZE that follows calls
  // back here and returns at once.
  if (st.scroll_bars == 0 || st.scrolling || !IsWindow(client)) return;
  st.scrolling = true;
  // Showing one bar narrows the area the other sees: a second pass settles them.
  for (int pass = 0; pass < 3; ++pass) {
    const Rect area = Area(client);
    // Starting from the area keeps the range covering the visible area.
    Rect all = area;
    bool zoomed = false;  // a maximised child covers the area: nothing to scroll to
    for (Hwnd c : st.created) {
      if (!IsWindow(c) || !IsWindowVisible(c)) continue;
      zoomed = zoomed || IsZoomed(c);
      const Rect r = ChildRect(c);
      all = Rect{std::min(all.left, r.left), std::min(all.top, r.top),
                 std::max(all.right, r.right), std::max(all.bottom, r.bottom)};
    }
    // A maximised child makes the range equal to one page, so there is nothing to scroll.
    if (zoomed) all = area;
    for (int bar : {SB_HORZ, SB_VERT}) {
      if (!(st.scroll_bars & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) continue;
      ScrollInfo si;
      si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      si.nMin = bar == SB_HORZ ? all.left : all.top;
      si.nMax = (bar == SB_HORZ ? all.right : all.bottom) - 1;
      si.nPage = static_cast<uint32_t>(bar == SB_HORZ ? area.Width() : area.Height());
      // Children are moved rather than the view, so position 0 is the client's origin. For
      // example, with an area 400 wide and a child spanning -100 to 200, the result is nMin -100,
      // nMax 399, page 400 and position 0.
      si.nPos = 0;  // the area always starts at the client's origin
      SetScrollInfo(client, bar, si, true);
    }
    if (Area(client) == area) break;
  }
  st.scrolling = false;
}

// Moves every child by (dx, dy) and sets the bars anew.
void MoveChildren(Hwnd client, ClientState& st, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  // Set during the moves so that each child's WM_MOVE does not recompute the bars; they are
  // updated once at the end.
  st.scrolling = true;
  for (Hwnd c : st.created) {
    if (!IsWindow(c)) continue;
    const Rect r = ChildRect(c);
    SetWindowPos(c, 0, r.left + dx, r.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  st.scrolling = false;
  UpdateScrollBars(client, st);
}

LResult OnClientScroll(Hwnd client, ClientState& st, int bar, WParam wp) {
  ScrollInfo si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(client, bar, &si)) return 0;
  const int page = std::max(1, static_cast<int>(si.nPage));
  // last is the highest position at which a whole page still fits.
  const int last = std::max(si.nMin, si.nMax - page + 1);
  int to = si.nPos;
  switch (LoWord(wp)) {
    case SB_LINEUP: to -= kScrollLine; break;
    case SB_LINEDOWN: to += kScrollLine; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_TOP: to = si.nMin; break;
    case SB_BOTTOM: to = last; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = si.nTrackPos; break;
    // Other codes, such as SB_ENDSCROLL, change nothing.
    default: return 0;
  }
  to = std::clamp(to, si.nMin, last);
  // Continuing the example: SB_LINEUP gives to = -16, so delta is 16 and the children move 16 to
  // the right. The child at -100 goes to -84, and the bars are set anew with position 0.
  const int delta = si.nPos - to;
  MoveChildren(client, st, bar == SB_HORZ ? delta : 0, bar == SB_VERT ? delta : 0);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// "More windows...": a dialog lists every child; the one chosen becomes active.

Hwnd ChooseChild(Hwnd client, ClientState& st) {
  Prune(st);
  DialogTemplate t;
  t.caption = kChooserCaption;
  t.font_face = "MS Sans Serif";
  t.font_points = 8;
  t.style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.rect = Rect{0, 0, 168, 118};
  t.items.push_back(DialogItem{"LISTBOX", kChooserList, "",
                               LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0,
                               Rect{7, 7, 161, 89}});
  t.items.push_back(DialogItem{"BUTTON", IDOK, "Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, 0,
                               Rect{57, 97, 107, 111}});
  t.items.push_back(DialogItem{"BUTTON", IDCANCEL, "Cancelar", BS_PUSHBUTTON | WS_TABSTOP, 0,
                               Rect{111, 97, 161, 111}});
  // The chooser runs a message loop, so the children are copied; the answer indexes this copy and
  // is checked with IsWindow.
  const std::vector<Hwnd> kids = st.created;
  const Hwnd active = st.active;
  auto proc = [&kids, active](Hwnd dlg, uint32_t msg, WParam wp, LParam) -> intptr_t {
    const Hwnd list = GetDlgItem(dlg, kChooserList);
    if (msg == WM_INITDIALOG) {
      int selected = 0;
      for (size_t i = 0; i < kids.size(); ++i) {
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(GetWindowText(kids[i]).c_str()));
        if (kids[i] == active) selected = static_cast<int>(i);
      }
      SendMessage(list, LB_SETCURSEL, static_cast<WParam>(selected));
      SetFocus(list);
      // Returning 0 keeps the focus just given to the list.
      return 0;
    }
    if (msg != WM_COMMAND) return 0;
    const bool chosen = LoWord(wp) == IDOK || (LoWord(wp) == kChooserList && HiWord(wp) == LBN_DBLCLK);
    if (chosen) {
      // The result is the index plus 1, so 0 means cancelled. LB_ERR (-1) from an empty selection
      // also becomes 0.
      EndDialog(dlg, 1 + SendMessage(list, LB_GETCURSEL));
      return 1;
    }
    if (LoWord(wp) == IDCANCEL) {
      EndDialog(dlg, 0);
      return 1;
    }
    return 0;
  };
  const intptr_t answer = DialogBoxIndirect(t, st.frame != 0 ? st.frame : client, proc);
  if (answer < 1 || answer > static_cast<intptr_t>(kids.size())) return 0;
  const Hwnd chosen = kids[static_cast<size_t>(answer - 1)];
  return IsWindow(chosen) ? chosen : 0;
}

// ---------------------------------------------------------------------------------------------
// Creating a child.

Hwnd CreateChild(Hwnd client, ClientState& st, const MdiCreateStruct& cs) {
  Prune(st);
  const Rect area = Area(client);
  // Default places step down and right per child, cycling every 8. For example, with a step of 22
  // and two children already, the new one goes at (44, 44).
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
    const int k = static_cast<int>(st.created.size()) % 8;
    x = k * step;
    y = k * step;
  }
  if (cx == CW_USEDEFAULT || cy == CW_USEDEFAULT) {
    cx = area.Width() * 3 / 4;
    cy = area.Height() * 3 / 4;
  }
  // The child is created hidden and never as a popup. Its minimised or maximised state is applied
  // only after it is listed and activated.
  const uint32_t style = (cs.style & ~(WS_POPUP | WS_MINIMIZE | WS_MAXIMIZE)) | WS_CHILD |
                         WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
                         WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // The id equals its coming index in `created`, as ListChildren numbers them.
  const uint32_t id = st.first_id + static_cast<uint32_t>(st.created.size());
  MdiCreateStruct copy = cs;
  const Hwnd child = CreateWindowEx(WS_EX_MDICHILD, cs.szClass, cs.szTitle, style & ~WS_VISIBLE,
                                    x, y, cx, cy, client, static_cast<int>(id), &copy);
  if (child == 0) return 0;
  // Creation runs the child's procedures, which may destroy the client; then the child is returned
  // without being listed.
  auto again = ClientStateOf(client);
  if (!again) return child;
  again->created.push_back(child);
  again->order.push_back(child);
  ShowWindow(child, SW_SHOWNA);
  // A new child is also maximised when the active one is maximised.
  const bool maximise = (cs.style & WS_MAXIMIZE) || again->maximized;
  Activate(client, *again, child);
  if (maximise) Maximise(client, *again, child);
  if (cs.style & WS_MINIMIZE) Minimise(client, *again, child);
  ListChildren(*again);
  UpdateScrollBars(client, *again);
  return child;
}

// ---------------------------------------------------------------------------------------------
// The client's procedure.

struct ClientCall {
  // st refers to the state that ClientProc holds alive while a handler runs.
  Hwnd hwnd;
  ClientState& st;
  WParam wp;
  LParam lp;
};

// Without a ClientCreateStruct, the window menu and first id stay 0. The scroll bars wanted come
// from the creation style, and the frame is the parent.
LResult OnClientCreate(Hwnd hwnd, LParam lp) {
  auto st = std::make_shared<ClientState>();
  const auto* cs = reinterpret_cast<const CreateStruct*>(lp);
  if (cs != nullptr && cs->lpCreateParams != nullptr) {
    const auto* ccs = static_cast<const ClientCreateStruct*>(cs->lpCreateParams);
    st->window_menu = ccs->hWindowMenu;
    st->first_id = ccs->idFirstChild;
  }
  if (cs != nullptr) st->scroll_bars = cs->style & (WS_HSCROLL | WS_VSCROLL);
  st->frame = GetParent(hwnd);
  internal::SetExtra(hwnd, st);
  UpdateScrollBars(hwnd, *st);
  return 0;
}

LResult OnMdiCreate(const ClientCall& c) {
  const auto* cs = reinterpret_cast<const MdiCreateStruct*>(c.lp);
  return cs == nullptr ? 0 : static_cast<LResult>(CreateChild(c.hwnd, c.st, *cs));
}

LResult OnMdiGetActive(const ClientCall& c) {
  Prune(c.st);
  // When lp is nonzero, it points to a bool that receives the maximised flag.
  if (c.lp != 0) *reinterpret_cast<bool*>(c.lp) = c.st.maximized;
  return static_cast<LResult>(c.st.active);
}

// A zero menu leaves that menu as it is. A merged child's bar items move to the new frame menu.
// The old frame menu is returned.
LResult OnMdiSetMenu(const ClientCall& c) {
  const Hmenu old = GetMenu(c.st.frame);
  const Hmenu frame_menu = static_cast<Hmenu>(c.wp);
  const Hmenu window_menu = static_cast<Hmenu>(c.lp);
  if (window_menu != 0 && window_menu != c.st.window_menu) {
    UnlistChildren(c.st);
    c.st.window_menu = window_menu;
  }
  if (frame_menu != 0 && frame_menu != old) {
    const bool merged = c.st.merged_into != 0;
    if (merged) Unmerge(c.st);
    SetMenu(c.st.frame, frame_menu);
    if (merged && c.st.active != 0) Merge(c.st, c.st.active);
  }
  ListChildren(c.st);
  return static_cast<LResult>(old);
}

LResult OnClientSize(const ClientCall& c) {
  Prune(c.st);
  if (c.st.maximized && c.st.active != 0) {
    // Keeps the maximised child filling the resized client.
    MoveChild(c.st.active, MaximisedRect(c.hwnd, c.st.active));
  }
  UpdateScrollBars(c.hwnd, c.st);
  return 0;
}

LResult OnClientSetFocus(const ClientCall& c) {
  if (IsWindow(c.st.active)) SetFocus(c.st.active);
  return 0;
}

LResult ClientProc(Hwnd hwnd, uint32_t msg, WParam wp, LParam lp) {
  // WM_CREATE is handled before the lookup because the state does not exist yet.
  if (msg == WM_CREATE) return OnClientCreate(hwnd, lp);
  const std::shared_ptr<ClientState> st = ClientStateOf(hwnd);
  if (!st) return DefWindowProc(hwnd, msg, wp, lp);
  const ClientCall c{hwnd, *st, wp, lp};
  switch (msg) {
    case WM_MDICREATE: return OnMdiCreate(c);
    case WM_MDIDESTROY: DestroyChild(hwnd, *st, static_cast<Hwnd>(wp)); return 0;
    case WM_MDIACTIVATE: Activate(hwnd, *st, static_cast<Hwnd>(wp)); return 0;
    case WM_MDIGETACTIVE: return OnMdiGetActive(c);
    case WM_MDINEXT: Next(hwnd, *st, static_cast<Hwnd>(wp), lp != 0); return 0;
    case WM_MDIMAXIMIZE: Maximise(hwnd, *st, static_cast<Hwnd>(wp)); return 0;
    case WM_MDIRESTORE: Restore(hwnd, *st, static_cast<Hwnd>(wp)); return 0;
    case WM_MDITILE: Tile(hwnd, *st, wp); return 1;
    case WM_MDICASCADE: Cascade(hwnd, *st, wp); return 1;
    case WM_MDIICONARRANGE: ArrangeIcons(hwnd, *st); return 0;
    case WM_MDISETMENU: return OnMdiSetMenu(c);
    // Answers the frame's current menu.
    case WM_MDIREFRESHMENU: ListChildren(*st); return static_cast<LResult>(GetMenu(st->frame));
    case WM_SIZE: return OnClientSize(c);
    case WM_SETFOCUS: return OnClientSetFocus(c);
    case WM_HSCROLL: return OnClientScroll(hwnd, *st, SB_HORZ, wp);
    case WM_VSCROLL: return OnClientScroll(hwnd, *st, SB_VERT, wp);
    default: return DefWindowProc(hwnd, msg, wp, lp);
  }
}

void EnsureClientClass() {
  if (IsClassRegistered(kMdiClientClass)) return;
  WindowClass wc;
  wc.name = kMdiClientClass;
  wc.style = CS_GLOBALCLASS;
  wc.proc = ClientProc;
  wc.background = GetSysColorBrush(kColorAppWorkspace);
  RegisterClass(wc);
}

// The parent only when it is an MDI client; otherwise 0.
Hwnd ClientOf(Hwnd child) {
  const Hwnd parent = GetParent(child);
  return ClientStateOf(parent) ? parent : 0;
}

// The frame's MDI client: its child of that class.
Hwnd FindClient(Hwnd frame) {
  // The first child window of the frame that carries client state.
  for (Hwnd h = GetWindow(frame, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
    if (ClientStateOf(h)) return h;
  }
  return 0;
}

}  // namespace

namespace internal {

void RegisterMdiClientClass() { EnsureClientClass(); }

Hwnd MdiClientOfFrame(Hwnd frame) { return FindClient(frame); }

bool IsActiveMdiChild(Hwnd child) {
  const Hwnd client = ClientOf(child);
  if (client == 0) return false;
  auto st = ClientStateOf(client);
  return st && st->active == child;
}

}  // namespace internal

// ---------------------------------------------------------------------------------------------
// Public calls.

Hwnd CreateMDIWindow(std::string_view class_name, std::string_view title, uint32_t style, int x,
                     int y, int width, int height, Hwnd client, LParam param) {
  MdiCreateStruct cs;
  cs.szClass = std::string(class_name);
  cs.szTitle = std::string(title);
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = style;
  cs.lParam = param;
  // cs lives on the stack, and SendMessage returns before it goes.
  return static_cast<Hwnd>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LParam>(&cs)));
}

LResult DefFrameProc(Hwnd frame, Hwnd client, uint32_t msg, WParam w, LParam l) {
  auto st = client != 0 ? ClientStateOf(client) : nullptr;
  switch (msg) {
    case WM_COMMAND: {
      if (!st) break;
      const uint32_t id = LoWord(w);
      Prune(*st);
      // Checked before the child ids, because with more than nine children first_id + 9 is also
      // the tenth child's id.
      if (id == st->first_id + kMaxListed && st->created.size() > kMaxListed) {
        const Hwnd chosen = ChooseChild(client, *st);
        auto again = ClientStateOf(client);
        if (chosen == 0 || !again) return 0;
        if (IsIconic(chosen)) Restore(client, *again, chosen);
        Activate(client, *again, chosen);
        return 0;
      }
      // The id minus first_id is an index into `created`, matching ListChildren's renumbering.
      if (id >= st->first_id && id < st->first_id + st->created.size()) {
        Activate(client, *st, st->created[id - st->first_id]);
        return 0;
      }
      if (st->active != 0) {
        // Ids from 0xF000 are system commands: the merged bar buttons go to the maximised child as
        // WM_SYSCOMMAND. Any other command is passed to the active child.
        if (id >= 0xF000 && st->maximized) return SendMessage(st->active, WM_SYSCOMMAND, id, 0);
        return SendMessage(st->active, WM_COMMAND, w, l);
      }
      return 0;
    }
    case WM_SIZE:
      // The client always fills the frame's client area.
      if (client != 0) {
        const Rect r = GetClientRect(frame);
        MoveWindow(client, 0, 0, r.Width(), r.Height(), true);
      }
      return 0;
    case WM_SETFOCUS:
      if (client != 0 && IsWindow(client)) SetFocus(client);
      return 0;
    case WM_SETTEXT:
      // While the merged caption shows, a new frame title becomes the saved own title and the
      // merged caption is rebuilt.
      if (st && st->frame_title && st->active != 0) {
        st->frame_title = l != 0 ? std::string(reinterpret_cast<const char*>(l)) : std::string();
        ShowMergedTitle(*st, st->active);
        return 1;
      }
      break;
    default: break;
  }
  return DefWindowProc(frame, msg, w, l);
}

// Turns a child's commands into operations of its client; a window outside an MDI client gets only
// DefWindowProc.
LResult DefMDIChildProc(Hwnd child, uint32_t msg, WParam w, LParam l) {
  const Hwnd client = ClientOf(child);
  auto st = client != 0 ? ClientStateOf(client) : nullptr;
  if (!st) return DefWindowProc(child, msg, w, l);
  switch (msg) {
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off, as in Windows.
      switch (w & 0xFFF0) {
        case SC_MAXIMIZE: Maximise(client, *st, child); return 0;
        case SC_MINIMIZE: Minimise(client, *st, child); return 0;
        case SC_RESTORE: Restore(client, *st, child); return 0;
        // Closing goes through WM_CLOSE, then WM_MDIDESTROY, so the client destroys the child and
        // activates the next one.
        case SC_CLOSE: SendMessage(child, WM_CLOSE); return 0;
        case SC_NEXTWINDOW: Next(client, *st, child, false); return 0;
        case SC_PREVWINDOW: Next(client, *st, child, true); return 0;
        // The keyboard menu belongs to the frame, whose menu bar holds the menus.
        case SC_KEYMENU: return SendMessage(st->frame, WM_SYSCOMMAND, w, l);
        default: break;
      }
      break;
    case WM_CLOSE: SendMessage(client, WM_MDIDESTROY, child); return 0;
    case WM_MOVE:
    case WM_SIZE: {
      const LResult r = DefWindowProc(child, msg, w, l);
      // The bars are updated after the default move or size is done.
      UpdateScrollBars(client, *st);
      return r;
    }
    case WM_SETFOCUS:
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Activation happens first; default processing still follows.
      if (st->active != child) Activate(client, *st, child);
      break;
    case WM_SETTEXT: {
      const LResult r = DefWindowProc(child, msg, w, l);
      if (auto again = ClientStateOf(client)) {
        ListChildren(*again);
        if (again->frame_title && again->active == child) ShowMergedTitle(*again, child);
      }
      return r;
    }
    case WM_DESTROY:
      // Fires only when the child is destroyed without going through DestroyChild, which clears
      // these first.
      if (st->active == child && st->maximized) Unmerge(*st);
      break;
    default: break;
  }
  return DefWindowProc(child, msg, w, l);
}

// Only Ctrl without Alt counts (GetKeyState is negative while a key is down). Ctrl+F4 closes,
// Ctrl+F6 goes to the next child, and Ctrl+Shift+F6 to the previous. The command is posted, so it
// runs later from the queue, and true means the key was used.
bool TranslateMDISysAccel(Hwnd client, const Msg& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
  auto st = ClientStateOf(client);
  if (!st) return false;
  Prune(*st);
  if (st->active == 0) return false;
  if (msg.wParam == static_cast<WParam>(VK_F4)) {
    PostMessage(st->active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  if (msg.wParam == static_cast<WParam>(VK_F6)) {
    const bool back = GetKeyState(VK_SHIFT) < 0;
    PostMessage(st->active, WM_SYSCOMMAND, back ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Geometry.

std::vector<Rect> CascadeRects(const Rect& area, int count) {
  std::vector<Rect> out;
  if (count <= 0) return out;
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  // Each window is the area less one step per other window, but at least half the area; one window
  // fills the area. For example, area 600 x 400, step 22, count 3: 556 x 356 at offsets 0, 22 and
  // 44.
  const int w = std::max(area.Width() / 2, area.Width() - (count - 1) * step);
  const int h = std::max(area.Height() / 2, area.Height() - (count - 1) * step);
  int k = 0;
  for (int i = 0; i < count; ++i, ++k) {
    // When the next offset would run past the area, the cascade starts again at the top-left.
    if (k * step + w > area.Width() || k * step + h > area.Height()) k = 0;
    out.push_back(Rect{area.left + k * step, area.top + k * step, area.left + k * step + w,
                       area.top + k * step + h});
  }
  return out;
}

std::vector<Rect> TileRects(const Rect& area, int count, bool vertical) {
  std::vector<Rect> out;
  if (count <= 0) return out;
  // Columns for vertical tiling (side by side), rows for horizontal; the rule is the same with x
  // and y swapped.
  const int lines = count <= 3 ? count : static_cast<int>(std::floor(std::sqrt(count)));
  const int base = count / lines;
  const int extra = count % lines;  // the last `extra` lines hold one more
  const int across = vertical ? area.Width() : area.Height();
  const int along = vertical ? area.Height() : area.Width();
  int placed = 0;
  for (int line = 0; line < lines; ++line) {
    const int n = base + (line >= lines - extra ? 1 : 0);
    const int a0 = across * line / lines;
    const int a1 = line == lines - 1 ? across : across * (line + 1) / lines;
    for (int k = 0; k < n && placed < count; ++k, ++placed) {
      const int b0 = along * k / n;
      const int b1 = k == n - 1 ? along : along * (k + 1) / n;
      out.push_back(vertical ? Rect{area.left + a0, area.top + b0, area.left + a1, area.top + b1}
                             : Rect{area.left + b0, area.top + a0, area.left + b1, area.top + a1});
    }
  }
  return out;
}

// Slots fill rows from the bottom up, at least one per row. For example, an area 500 wide has 3
// per row, so index 3 goes to row 1, column 0: left 0 to 160, two icon heights up from the bottom.
Rect IconRect(const Rect& area, int index) {
  const int per_row = std::max(1, area.Width() / kIconWidth);
  const int row = index / per_row;
  const int col = index % per_row;
  const int h = IconHeight();
  return Rect{area.left + col * kIconWidth, area.bottom - (row + 1) * h,
              area.left + (col + 1) * kIconWidth, area.bottom - row * h};
}

}  // namespace xb::gui
