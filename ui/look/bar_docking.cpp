// The button bar's docking and floating: the sides it docks at, the small floating tool window
// (its window class, registered with the bar's, and its system menu), and the mouse that drags
// the bar to a side or opens the docking menu.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/xbase/codeblock.h"
#include "ui/kit/menu.h"
#include "ui/kit/menu_draw.h"
#include "ui/look/bar.h"

namespace xb::ui {
namespace {

// A floating bar's window.
constexpr const char* kFloatClass = "TBarFloat";

// The docking items of a floating bar's system menu: commands below the system's own (SC_*), a
// multiple of 16 each, as Windows wants of added system commands.
constexpr uint32_t kFloatDockCommand = 0x0F10;  // + 16 x side (1 top ... 4 bottom)

// Windows uses the low four bits of system command values itself, so they are masked off first.
// The match gives the side: 0x0F10 + 16 × 2 = 0x0F30 gives 2 (left). Any other command gives 0.
int FloatSideOfCommand(uint32_t command) {
  const uint32_t c = command & 0xFFF0;
  for (int side = 1; side <= 4; ++side) {
    if (c == kFloatDockCommand + 16u * static_cast<uint32_t>(side)) return side;
  }
  return 0;
}

// The kit menu sees each message first. Then the bar pointer stored in the "TBar" property routes
// the system menu's dock commands to EndFloat, right clicks to the docking menu, and background
// erasing to a fill in the bar's pane colour. Until that property is set, the bar is null and the
// window is handled as a plain one.
gui::LResult FloatProc(gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) {
  if (gui::LResult r = 0; KitMenuMessage(msg, w, l, &r)) return r;
  auto* bar = reinterpret_cast<TBar*>(gui::GetProp(hwnd, "TBar"));
  if (bar != nullptr && msg == gui::WM_SYSCOMMAND) {
    if (const int side = FloatSideOfCommand(static_cast<uint32_t>(w)); side != 0) {
      bar->EndFloat(side);
      return 0;
    }
  }
  if (bar != nullptr && msg == gui::WM_RBUTTONDOWN) {
    // lParam carries x in its low word and y in its high word. The signed 16-bit casts keep
    // negative coordinates negative, and FloatClick takes the row (y) first.
    bar->FloatClick(static_cast<int16_t>(gui::HiWord(static_cast<uintptr_t>(l))),
                    static_cast<int16_t>(gui::LoWord(static_cast<uintptr_t>(l))));
    return 0;
  }
  if (bar != nullptr && msg == gui::WM_ERASEBKGND && w != 0) {
    // The paint's own DC: it leaves the buttons on the window alone.
    gui::Dc& dc = *reinterpret_cast<gui::Dc*>(w);
    gui::FillRect(dc, gui::GetClientRect(hwnd), *gui::CreateSolidBrush(bar->OwnerClrPane()));
    return 1;
  }
  return gui::DefWindowProc(hwnd, msg, w, l);
}

}  // namespace

// The float class is registered only when it is not registered yet, so a repeated call adds
// nothing.
void RegisterBarClass() {
  TControl::RegisterKitClass(kBarClass);
  if (!gui::IsClassRegistered(kFloatClass)) {
    gui::WindowClass wc;
    wc.name = kFloatClass;
    wc.proc = FloatProc;
    gui::RegisterClass(wc);
  }
}

// -- Docking

// Takes the bar out of the owner's slots of the side it is docked at (nothing when floating).
void TBar::LeaveSide() {
  // A top bar holds two slots, top and the general bar slot, so both are cleared. A floating bar
  // (mode 5) holds none.
  switch (nMode) {
    case 1:
      SetSlot(kSlotTop, false);
      SetSlot(kSlotBar, false);
      break;
    case 2:
      SetSlot(kSlotLeft, false);
      break;
    case 3:
      SetSlot(kSlotRight, false);
      break;
    case 4:
      SetSlot(kSlotBottom, false);
      break;
    default:
      break;
  }
}

// Returns at once when the bar is already at that mode or has no owner. The thickness across is
// the button height plus 1 (plus 2 in 3-D): a height of 28 gives 29 or 30. The width of a side bar
// is the button width plus 3 (plus 6 in 3-D): 28 gives 31 or 34. The bar starts at -1 and spans
// the client size plus 2, so its outer one-pixel edge lies outside the client area.
void TBar::Dock(int mode) {
  if (nMode == mode || oWnd == nullptr) return;
  LeaveSide();
  nMode = mode;
  const gui::Hwnd owner = oWnd->OwnerHwnd();
  const gui::Rect client = owner != 0 ? gui::GetClientRect(owner) : gui::Rect{};
  const int across = nBtnHeight + (l3D ? 2 : 1);
  const int wide = nBtnWidth + (l3D ? 6 : 3);
  switch (mode) {
    case 1:
      SetSlot(kSlotTop, true);
      SetSlot(kSlotBar, true);
      Move(-1, -1, client.right + 2, across);
      break;
    case 2:
      SetSlot(kSlotLeft, true);
      Move(-1, -1, wide, client.bottom + 2);
      break;
    case 3:
      SetSlot(kSlotRight, true);
      // With a client width of 600 and a bar width of 31, the left edge is 570, and the bar ends
      // at 601, one pixel past the client edge.
      Move(-1, client.right - wide + 1, wide, client.bottom + 2);
      break;
    case 4:
      SetSlot(kSlotBottom, true);
      // With a client bottom of 400 and a thickness of 29, the top is 372.
      Move(client.bottom - across + 1, -1, client.right + 2, across);
      break;
    default:
      break;
  }
  if (owner != 0) {
    // The owner is sent a resize at its unchanged size, so it answers the change of slots as it
    // answers a resize.
    gui::SendMessage(owner, gui::WM_SIZE, 0, gui::MakeLParam(client.right, client.bottom));
    gui::InvalidateRect(owner, nullptr, true);
  }
  BtnAdjust();
}

void TBar::GoTop() {
  // Read before Dock changes nMode, so the bar refreshes only when it actually moved.
  const bool moved = nMode != 1;
  Dock(1);
  if (moved) Refresh();
}
void TBar::GoLeft() { Dock(2); }
void TBar::GoRight() { Dock(3); }
void TBar::GoDown() { Dock(4); }

void TBar::Float() {
  if (nMode == 5 || oWnd == nullptr || oWnd->OwnerHwnd() == 0) return;
  LeaveSide();
  nMode = 5;
  const auto buttons = Buttons();
  // Two buttons per row, rounded up: 5 buttons give 3 rows, 4 give 2, none give 0. With 28-pixel
  // buttons and no 3-D, the width is 2 × 28 + 2 = 58.
  const int rows = (static_cast<int>(buttons.size()) + 1) / 2;
  const int caption = gui::GetSystemMetrics(gui::SM_CYCAPTION);
  const int width = 2 * nBtnWidth + (l3D ? -2 : 2);
  const int height = caption + 1 + rows * (nBtnHeight + (l3D ? -5 : 1)) + 10;
  // Those are the sizes of a window with a one-pixel frame: the client area they leave is kept
  // whatever frame and caption the tool window really has (and grown below if a column needs
  // more).
  constexpr uint32_t kFloatStyle =
      gui::WS_CHILD | gui::WS_CAPTION | gui::WS_SYSMENU | gui::WS_CLIPSIBLINGS | gui::WS_CLIPCHILDREN;
  // The one-pixel frame comes off each side, and the caption and two frame pixels come off the
  // height. AdjustWindowRectEx then adds the tool window's real frame and caption back around that
  // client size.
  const gui::Rect outer = gui::AdjustWindowRectEx(
      gui::Rect{0, 0, width - 2, height - caption - 2}, kFloatStyle, gui::WS_EX_TOOLWINDOW);
  float_window_ = gui::CreateWindowEx(gui::WS_EX_TOOLWINDOW, kFloatClass, "", kFloatStyle, 30, 90,
                                      outer.Width(), outer.Height(), oWnd->OwnerHwnd());
  if (float_window_ == 0) return;
  // FloatProc finds the bar through this property.
  gui::SetProp(float_window_, "TBar", reinterpret_cast<intptr_t>(this));
  // Its system menu docks the bar again.
  if (const gui::Hmenu sys = gui::GetSystemMenu(float_window_, false); sys != 0) {
    gui::AppendMenu(sys, gui::MF_SEPARATOR, 0);
    // Each command is kFloatDockCommand + 16 × side, which FloatSideOfCommand maps back to the
    // side.
    const std::pair<const char*, int> sides[] = {{"&Top", 1}, {"&Bottom", 4}, {"&Left", 2},
                                                 {"&Right", 3}};
    for (const auto& [prompt, side] : sides) {
      gui::AppendMenu(sys, gui::MF_STRING, kFloatDockCommand + 16u * static_cast<uint32_t>(side),
                      prompt);
    }
  }
  for (const auto& b : buttons) {
    // The existing button windows are moved under the floating window, and they stay the bar's
    // controls. EndFloat moves them back.
    if (b->hWnd != 0) gui::SetParent(b->hWnd, float_window_);
  }
  // The bar is hidden, not destroyed, so EndFloat can show it again.
  Hide();
  const gui::Rect client = gui::GetClientRect(oWnd->OwnerHwnd());
  gui::SendMessage(oWnd->OwnerHwnd(), gui::WM_SIZE, 0, gui::MakeLParam(client.right, client.bottom));
  gui::ShowWindow(float_window_, gui::SW_SHOW);
  gui::SetFocus(float_window_);
  // By now nMode is 5 and the buttons sit on the floating window, so BtnAdjust places them there.
  BtnAdjust();
  // The client area holds the two columns whole, however wide the buttons are.
  gui::Rect holds = gui::GetClientRect(float_window_);
  // The client area is only ever grown, to the right and bottom edges of every button in the
  // floating window's client coordinates.
  for (const auto& b : buttons) {
    if (b->hWnd == 0) continue;
    const gui::Rect r = gui::MapWindowRect(0, float_window_, gui::GetWindowRect(b->hWnd));
    holds.right = std::max(holds.right, r.right);
    holds.bottom = std::max(holds.bottom, r.bottom);
  }
  const gui::Rect fitted = gui::AdjustWindowRectEx(holds, kFloatStyle, gui::WS_EX_TOOLWINDOW);
  gui::SetWindowPos(float_window_, 0, 0, 0, fitted.Width(), fitted.Height(),
                    gui::SWP_NOMOVE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
  // The buttons came from another window: once the owner has repainted its client area, the
  // floating window and its buttons are drawn afresh on top of it.
  gui::UpdateWindow(oWnd->OwnerHwnd());
  gui::RedrawWindow(float_window_);
}

// Each item's block only records its side in chosen, which it captures by reference. The choice is
// read after Activate and End, and EndFloat runs outside the menu. When nothing is chosen, the bar
// stays afloat.
void TBar::FloatClick(int row, int col) {
  if (float_window_ == 0) return;
  auto menu = TMenu::New(true);
  int chosen = 0;
  const int sides[] = {1, 2, 3, 4};
  const char* prompts[] = {"&Top", "&Left", "&Right", "&Bottom"};
  std::vector<int> ids;
  for (int i = 0; i < 4; ++i) {
    const int side = sides[i];
    auto item = TMenuItem::New(prompts[i], "", false, true,
                               Value::FromBlock(MakeNativeBlock([&chosen, side](Args) {
                                 chosen = side;
                                 return Value();
                               })));
    menu->Add(item);
  }
  menu->Activate(row, col, float_window_);
  menu->End();
  if (chosen != 0) EndFloat(chosen);
}

void TBar::EndFloat(int mode) {
  if (float_window_ == 0) return;
  // The buttons go back to the bar before the floating window is destroyed; destroying a window
  // also destroys its child windows.
  for (const auto& b : Buttons()) {
    if (b->hWnd != 0) gui::SetParent(b->hWnd, hWnd);
  }
  const gui::Hwnd tool = float_window_;
  // Cleared before destruction, so any call that reaches EndFloat or FloatClick meanwhile returns
  // at once.
  float_window_ = 0;
  gui::DestroyWindow(tool);
  Show();
  // nMode is still 5 here, so for sides 1 to 4 Dock docks the bar unless it has no owner.
  Dock(mode);
  Refresh();
}

void BARINVERT(gui::Hwnd window, const gui::Rect& r) {
  if (window == 0 || r.Width() <= 0 || r.Height() <= 0) return;
  gui::Dc dc = gui::GetDC(window);
  // The strips are t = min(3, width, height) thick: a top strip, then a bottom strip and the two
  // side strips only where the rectangle leaves room for them. Inverting is its own inverse, so a
  // repeat call with the same rectangle restores the pixels.
  const int t = std::min({kBarOutline, r.Width(), r.Height()});
  gui::InvertRect(dc, {r.left, r.top, r.right, r.top + t});
  if (r.Height() > t) gui::InvertRect(dc, {r.left, r.bottom - t, r.right, r.bottom});
  if (r.Height() > 2 * t) {
    gui::InvertRect(dc, {r.left, r.top + t, r.left + t, r.bottom - t});
    if (r.Width() > t) gui::InvertRect(dc, {r.right - t, r.top + t, r.right, r.bottom - t});
  }
}

// -- Mouse

bool TBar::LButtonDown(int row, int col, gui::WParam keys) {
  // Style 0 is the side bar, which never drags. Only clicks in the bottom 16 pixels act: with a
  // height of 400 and a width of 130, a click at row 390, column 10 is in the left half and calls
  // Down.
  if (nLineStyle == 0) {
    if (row > nHeight() - 16) {
      if (col < nWidth() / 2) {
        Down();
      } else {
        Up();
      }
    }
    return true;
  }
  TControl::LButtonDown(row, col, keys);
  if (hWnd != 0) gui::UpdateWindow(hWnd);
  // Without a left-click block, a press starts a drag. The capture keeps moves and the release
  // coming to the bar even outside it. The grip is in bar coordinates, and the start rectangle and
  // outline are in the owner's client coordinates.
  if (!bLClicked.IsBlock() && hWnd != 0) {
    gui::SetCapture(hWnd);
    lCaptured = true;
    const gui::Hwnd owner = gui::GetParent(hWnd);
    if (owner != 0) {
      drag_ = Drag{owner, gui::Point{col, row}, gui::MapWindowRect(0, owner, gui::GetWindowRect(hWnd)), {}};
      drag_->outline = drag_->start;
      BARINVERT(owner, drag_->outline);
    }
  }
  return true;
}

bool TBar::LButtonUp(int row, int col, gui::WParam keys) {
  if (!bLClicked.IsBlock() && hWnd != 0 && gui::GetCapture() == hWnd) {
    // The outline is erased with the same rectangle it was drawn with before the bar docks
    // anywhere.
    std::optional<Drag> drag = std::move(drag_);
    drag_.reset();
    if (drag) BARINVERT(drag->owner, drag->outline);
    gui::ReleaseCapture();
    lCaptured = false;
    if (drag) DropAt(*drag, row, col);
  }
  return TControl::LButtonUp(row, col, keys);
}

// A bar dragged by more than a few pixels and let go near a side of its window that is free
// docks there; anywhere else it stays where it was.
void TBar::DropAt(const Drag& drag, int row, int col) {
  constexpr int kDragSlack = 4;
  // A release within 4 pixels of the grip on both axes counts as no drag: a grip at (10,5) and a
  // release at (13,8) leave the bar alone.
  if (std::abs(row - drag.grip.y) <= kDragSlack && std::abs(col - drag.grip.x) <= kDragSlack) return;
  if (oWnd == nullptr || hWnd == 0) return;
  const gui::Point at = gui::MapWindowPoint(hWnd, drag.owner, gui::Point{col, row});
  const gui::Rect client = gui::GetClientRect(drag.owner);
  if (!client.Contains(at)) return;
  const int band = std::max(nBtnHeight, nBtnWidth);
  // The pairs compare by distance first, then by side, so a tie goes to the lower side. In a
  // 600×400 client, the point (20,380) is 380 from the top, 20 from the left, 579 from the right
  // and 19 from the bottom. The bottom wins, and 19 is within a band of 28, so the bar goes to the
  // bottom.
  const std::pair<int, int> distances[] = {{at.y - client.top, 1},
                                           {at.x - client.left, 2},
                                           {client.right - 1 - at.x, 3},
                                           {client.bottom - 1 - at.y, 4}};
  const auto nearest = *std::min_element(std::begin(distances), std::end(distances));
  if (nearest.first > band || nearest.second == nMode) return;
  // A slot counts as free when the owner has no such slot, when it is empty, or when it already
  // holds this bar.
  const auto free = [&](int side) {
    std::shared_ptr<TControl>* slot = oWnd->BarSlot(side);
    return slot == nullptr || *slot == nullptr || slot->get() == this;
  };
  switch (nearest.second) {
    case 1:
      if (free(kSlotTop) && free(kSlotBar)) GoTop();
      break;
    case 2:
      if (free(kSlotLeft)) GoLeft();
      break;
    case 3:
      if (free(kSlotRight)) GoRight();
      break;
    case 4:
      // The bottom also needs the owner to have no message bar.
      if (free(kSlotBottom) && oWnd->MsgBarHwnd() == 0) GoDown();
      break;
    default:
      break;
  }
}

bool TBar::MouseMove(int row, int col, gui::WParam keys) {
  // The old outline is inverted away, and the new one is the start rectangle shifted by how far
  // the mouse has moved from the grip. The bar itself stays put while it is dragged, so its client
  // coordinates measure that shift directly.
  if (drag_ && lCaptured) {
    BARINVERT(drag_->owner, drag_->outline);
    const int dy = row - drag_->grip.y;
    const int dx = col - drag_->grip.x;
    const gui::Rect& s = drag_->start;
    drag_->outline = gui::Rect{s.left + dx, s.top + dy, s.right + dx, s.bottom + dy};
    BARINVERT(drag_->owner, drag_->outline);
  }
  TControl::MouseMove(row, col, keys);
  if (oWnd != nullptr) oWnd->SetMsg(cMsg);
  return true;
}

bool TBar::RButtonDown(int row, int col, gui::WParam keys) {
  if (bRClicked.IsBlock()) {
    // A right-click block replaces the docking menu entirely.
    EvalIf(bRClicked, {Value::Int(row), Value::Int(col), Value::Int(keys)});
    return true;
  }
  const auto slot_empty = [&](int side) {
    std::shared_ptr<TControl>* slot = oWnd != nullptr ? oWnd->BarSlot(side) : nullptr;
    return slot == nullptr || *slot == nullptr;
  };
  auto menu = TMenu::New(true);
  int chosen = 0;
  auto item = [&](const char* prompt, int choice, bool active) {
    menu->Add(TMenuItem::New(prompt, "", false, active,
                             Value::FromBlock(MakeNativeBlock([&chosen, choice](Args) {
                               chosen = choice;
                               return Value();
                             }))));
  };
  const bool no_msgbar = oWnd == nullptr || oWnd->MsgBarHwnd() == 0;
  // Every side but the current one is listed. A side is enabled only when its slots are empty, and
  // the bottom also needs no message bar. Float is always enabled.
  if (nMode != 1) item("&Top", 1, slot_empty(kSlotTop) && slot_empty(kSlotBar));
  if (nMode != 2) item("&Left", 2, slot_empty(kSlotLeft));
  if (nMode != 3) item("&Right", 3, slot_empty(kSlotRight));
  if (nMode != 4) item("&Bottom", 4, slot_empty(kSlotBottom) && no_msgbar);
  // An item with an empty prompt separates the sides from Float.
  menu->Add(TMenuItem::New(""));
  item("&Float", 5, true);
  menu->Activate(row, col, hWnd);
  menu->End();
  switch (chosen) {
    case 1: GoTop(); break;
    case 2: GoLeft(); break;
    case 3: GoRight(); break;
    case 4: GoDown(); break;
    case 5: Float(); break;
    default: break;
  }
  return true;
}

}  // namespace xb::ui
