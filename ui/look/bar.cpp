/*
 * Implements a button bar: a child window docked to one side of its owner window, or placed at
 * given coordinates, that lays out and scrolls the TBtnBmp buttons kept in aControls. nMode gives
 * the side (1 top, 2 left, 3 right, 4 bottom, 5 float), and nLineStyle 0 selects the flat side-bar
 * look, which has a header bitmap and scroll arrows at its foot. New or NewAt creates the window
 * and records it in the owner's bar slots. GetBtnTop and GetBtnLeft give the place for the next
 * button before Add, and BtnAdjust lays all buttons out again. Adjust fits the bar to the owner's
 * client area, and Class() exposes the fields and methods by name.
 */
#include "ui/look/bar.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "framework/data/startup.h"
#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/resource.h"
#include "platform/os/cp1252.h"
#include "platform/os/ini_file.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/menu_draw.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace {

// The index of a match plus one becomes nMode, so "TOP" gives 1, "LEFT" 2, "RIGHT" 3, "BOTTOM" 4
// and "FLOAT" 5; any other text leaves nMode at 1.
constexpr std::array<std::string_view, 5> kSides = {"TOP", "LEFT", "RIGHT", "BOTTOM", "FLOAT"};
// Kept in the same order as kSides; cGenPRG takes kGenSides[nMode - 1], so a bottom bar is written
// as "DOWN".
constexpr std::array<std::string_view, 5> kGenSides = {"TOP", "LEFT", "RIGHT", "DOWN", "FLOAT"};

// The hosting product's windows that keep a top bar in the flat look (titles in UTF-8 here).
bool KeepsTopBar(std::string_view title) {
  // Converted once, on the first call. A title matches only when it is exactly equal to one of
  // these after its blanks are trimmed.
  static const std::array<std::string, 6> titles = {
      os::Cp1252FromUtf8("Gestión de asientos"),
      os::Cp1252FromUtf8("Gestión de movimientos NIC/NIIF"),
      os::Cp1252FromUtf8("Plan general contable"),
      os::Cp1252FromUtf8("PROVEEDORES por provincias"),
      os::Cp1252FromUtf8("CLIENTES por provincias"),
      os::Cp1252FromUtf8("CLIENTES por comunidades")};
  // This word matches anywhere in the untrimmed title.
  static const std::string graphs = os::Cp1252FromUtf8("Gráficos");
  const std::string_view trimmed = TrimBlanks(title);
  for (const std::string& t : titles) {
    if (trimmed == t) return true;
  }
  return title.find(graphs) != std::string_view::npos;
}

// Installed as bRClicked, so a right click on such a bar runs no action and yields true.
Value DoNothingBlock() {
  return Value::FromBlock(MakeNativeBlock([](Args) { return Value::Logical(true); }));
}

// A control without a window counts as hidden; otherwise only its own WS_VISIBLE style bit
// decides.
bool IsVisible(const TControl& c) {
  return c.hWnd != 0 && (gui::GetWindowLong(c.hWnd, gui::GWL_STYLE) & gui::WS_VISIBLE) != 0;
}

// The window rectangle of a child in its parent's client coordinates, into the control's data.
void RefreshCoords(TControl& c) {
  // nBottom and nRight are inclusive edges, one less than the rectangle's exclusive edges: a
  // window 28 pixels tall at top 0 gives nTop 0 and nBottom 27. Window 0 as the source means the
  // rectangle is mapped from screen coordinates.
  if (c.hWnd == 0) return;
  const gui::Rect r = gui::MapWindowRect(0, gui::GetParent(c.hWnd), gui::GetWindowRect(c.hWnd));
  c.nTop = r.top;
  c.nLeft = r.left;
  c.nBottom = r.bottom - 1;
  c.nRight = r.right - 1;
}

// A number is a resource id, and a text without a dot is a resource name. A text with a dot is a
// file path, resolved and then read as a BMP. Empty text, any other type, or a path that does not
// resolve all give no bitmap.
gui::BitmapPtr LoadHeader(const Value& header) {
  if (header.IsNumber()) return gui::LoadBitmap(gui::ResourceName(static_cast<int>(header.num())));
  if (!header.IsText() || header.text().empty()) return nullptr;
  if (header.text().find('.') == std::string::npos) {
    return gui::LoadBitmap(gui::ResourceName(header.text()));
  }
  const auto path = os::ResolvePath(header.text());
  return path.ok() ? gui::ReadBmpFile(path.value()).bitmap : nullptr;
}

}  // namespace

// Null unless v holds an object whose dynamic type is TBar.
TBar* BarArg(const Value& v) {
  if (!v.IsObject()) return nullptr;
  return dynamic_cast<TBar*>(v.object().get());
}

// The bar is handed out as a TControl for the owner's control list and bar slots. The bar must
// already be owned by a shared_ptr for shared_from_this to work.
std::shared_ptr<TControl> TBar::Self() {
  return std::static_pointer_cast<TControl>(shared_from_this());
}

// -- Construction

void TBar::New(Args args) {
  // Arguments: owner, button width and height (28 each by default), 3-D flag, side text, cursor,
  // header at [8] and a forced mode at [9].
  RegisterBarClass();
  oWnd = OwnerArg(args[0]);
  nBtnWidth = NumArg(args[1], 28);
  nBtnHeight = NumArg(args[2], 28);
  l3D = args[3].AsLogical(false);
  const std::string side = ToUpper(TextArg(args[4], "TOP"));
  if (args[5].IsObject()) oCursor = std::dynamic_pointer_cast<kit::TCursor>(args[5].object());
  const gui::Hwnd owner = oWnd != nullptr ? oWnd->OwnerHwnd() : 0;
  const gui::Rect client = owner != 0 ? gui::GetClientRect(owner) : gui::Rect{};

  nStyle = gui::WS_BORDER | gui::WS_CHILD | gui::WS_VISIBLE;
  // With a client of 800 x 600, side "LEFT", 3-D on and width 28: nTop -1, nLeft -1, nBottom 601,
  // nRight 31. The -1 and +1 push the border outside the client area.
  nTop = side == "BOTTOM" ? client.bottom - nBtnHeight : -1;
  nLeft = side == "RIGHT" ? client.right - nBtnWidth - (l3D ? 3 : 0) : -1;
  nBottom = side == "TOP" ? nBtnHeight : client.bottom + 1;
  nRight = side == "TOP" || side == "BOTTOM" ? client.right
           : side == "LEFT"                   ? nBtnWidth + (l3D ? 3 : 0)
                                              : client.right + 1;
  nGroups = 0;
  lDrag = false;

  // The overrides apply in order. A top bar on an MDI child or shell owner becomes a left bar. The
  // classic look, or a window whose title KeepsTopBar, forces a 3-D top bar. A number at args[9]
  // overrides all of them.
  nMode = 1;
  for (size_t i = 0; i < kSides.size(); ++i) {
    if (side == kSides[i]) nMode = static_cast<int>(i) + 1;
  }
  const std::string_view owner_class = oWnd != nullptr ? oWnd->OwnerClassName() : "";
  if (nMode == 1 && (owner_class == "TMDICHILD" || owner_class == "TSHELL")) nMode = 2;
  if (LCLASSIC().AsLogical(false)) {
    nMode = 1;
    l3D = true;
  }
  if (owner != 0 && KeepsTopBar(gui::GetWindowText(owner))) {
    nMode = 1;
    l3D = true;
  }
  if (args[9].IsNumber()) nMode = static_cast<int>(args[9].num());
  // Unless args[9] changes nMode, only mode 2 (left) gives nLineStyle 0, the flat side bar; top
  // gives -1, right 1 and bottom 2.
  nLineStyle = nMode - 2;
  gui::ColorRef pane = gui::GetSysColor(gui::kColorBtnFace);
  lVisible = true;
  cBmpHeader = args[8];
  lTop = lBottom = true;

  // The bar's width comes from the header bitmap, or from a constant when there is none, and the
  // buttons are 5 pixels narrower than the bar. A header 120 pixels wide with nLeft -1 gives
  // nRight 118 and nBtnWidth 115.
  if (nLineStyle == 0) {
    pane = kSideBarColor;
    cBmpHeader = Value::Int(framework::LKUDREL().AsLogical(false) ? kSideBarHeaderBasic : kSideBarHeader);
    hBmpHeader = LoadHeader(cBmpHeader);
    nHBmpHeader = hBmpHeader != nullptr ? hBmpHeader->height() : 0;
    const int width = hBmpHeader != nullptr ? hBmpHeader->width() : kSideBarWidthWithoutHeader;
    nRight = nLeft + width - 1;
    nBtnWidth = width - 5;
    nBtnHeight = 28;
  }
  SetColor(oWnd != nullptr ? oWnd->OwnerClrText() : gui::kBlack, pane);
  bRClicked = DoNothingBlock();
  // The owner's control list and slots change only when the window is created. Mode 5 maps to slot
  // -1, which SetSlot ignores.
  if (owner != 0 && Create()) {
    oWnd->AddControl(Self());
    SetSlot(kSlotBar, true);
    SetSlot(nMode == 1 ? kSlotTop : nMode == 2 ? kSlotLeft : nMode == 3 ? kSlotRight
                                     : nMode == 4 ? kSlotBottom : -1, true);
    // A side bar takes the window's height at once, not only at the next resize.
    if (nLineStyle == 0) Adjust();
  }
}

// The rectangle is taken from the arguments. With top 10, left 20, width 200 and height 28,
// nBottom becomes 37 and nRight 219.
void TBar::NewAt(Args args) {
  RegisterBarClass();
  const int top = NumArg(args[0], 0), left = NumArg(args[1], 0);
  const int width = NumArg(args[2], 0), height = NumArg(args[3], 28);
  nTop = top;
  nLeft = left;
  nBottom = top + height - 1;
  nRight = left + width - 1;
  nBtnWidth = NumArg(args[4], 28);
  nBtnHeight = NumArg(args[5], 28);
  oWnd = OwnerArg(args[6]);
  l3D = args[7].AsLogical(false);
  const std::string side = ToUpper(TextArg(args[8], "TOP"));
  if (args[9].IsObject()) oCursor = std::dynamic_pointer_cast<kit::TCursor>(args[9].object());
  nLineStyle = NumArg(args[10], 0);
  nMode = 1;
  for (size_t i = 0; i < kSides.size(); ++i) {
    if (side == kSides[i]) nMode = static_cast<int>(i) + 1;
  }
  nStyle = gui::WS_BORDER | gui::WS_CHILD | gui::WS_VISIBLE;
  // A bar that is not 3-D gets a fixed pane colour instead of the button-face colour.
  SetColor(oWnd != nullptr ? oWnd->OwnerClrText() : gui::kBlack,
           l3D ? gui::GetSysColor(gui::kColorBtnFace) : gui::ColorRef{8421504});
  if (oWnd != nullptr && oWnd->OwnerHwnd() != 0 && Create()) oWnd->AddControl(Self());
  // Runs after Create, so the window keeps the given rectangle. With the default style 0, nMode
  // and the button width set here apply only to buttons placed from now on.
  if (nLineStyle == 0) {
    nMode = 2;
    bRClicked = DoNothingBlock();
    nBtnWidth = 80;
  }
}

// Switching on makes the slot point at this bar, replacing any other bar. Switching off clears the
// slot only when it holds this bar. A negative side or a missing owner does nothing.
void TBar::SetSlot(int side, bool on) {
  if (side < 0 || oWnd == nullptr) return;
  std::shared_ptr<TControl>* slot = oWnd->BarSlot(side);
  if (slot == nullptr) return;
  if (on) {
    *slot = Self();
  } else if (slot->get() == this) {
    slot->reset();
  }
}

// -- Buttons and their places

std::vector<std::shared_ptr<TBtnBmp>> TBar::Buttons() const {
  // Returns only the TBtnBmp entries, in aControls order; other entries are skipped. ButtonCount,
  // by contrast, counts every item.
  std::vector<std::shared_ptr<TBtnBmp>> buttons;
  if (!aControls.IsArray()) return buttons;
  for (const Value& v : aControls.array()->items) {
    if (!v.IsObject()) continue;
    if (auto b = std::dynamic_pointer_cast<TBtnBmp>(v.object())) buttons.push_back(b);
  }
  return buttons;
}

int TBar::ButtonCount() const {
  return aControls.IsArray() ? static_cast<int>(aControls.array()->items.size()) : 0;
}

// Expects aControls to be an array. Position is 1-based: a position in range inserts before that
// item, and anything else (the default 0) appends. Add moves no button; places come from
// GetBtnTop, GetBtnLeft or BtnAdjust.
void TBar::Add(const std::shared_ptr<TBtnBmp>& button, int position) {
  auto& items = aControls.array()->items;
  const Value v = Value::FromObject(button);
  if (position >= 1 && position <= static_cast<int>(items.size())) {
    items.insert(items.begin() + (position - 1), v);
  } else {
    items.push_back(v);
  }
}

// Top and bottom bars use a fixed top. Side bars place the button below the existing ones, adding
// 8 pixels per group, and a new group is counted first. Three buttons 28 tall in one group give 0
// + 84 + 8 + 2 = 94 flat, or 2 + 75 + 8 + 2 = 87 in 3-D.
int TBar::GetBtnTop(bool group) {
  switch (nMode) {
    case 1:
    case 4:
      return l3D ? 3 : -1;
    case 2:
    case 3:
      if (group) ++nGroups;
      return (l3D ? 2 : 0) + ButtonCount() * (l3D ? nBtnHeight - 3 : nBtnHeight) + 8 * nGroups + 2;
    default:
      return 0;
  }
}

// Horizontal bars append 2 pixels after the last button's right edge. A position in range starts
// at the previous button's nRight and shifts that button and all later ones right by one button
// width, plus 8 for a group. Flat, with the last nRight at 55, an ungrouped append gives 57.
int TBar::GetBtnLeft(bool group, int position) {
  const auto buttons = Buttons();
  const int n = static_cast<int>(buttons.size());
  switch (nMode) {
    case 1:
    case 4: {
      int left = l3D ? 9 : 0;
      if (n > 0) {
        if (position < 1 || position > n) {
          left = buttons.back()->nRight + 2;
        } else {
          if (position > 1) left = buttons[position - 2]->nRight;
          const int shift = nBtnWidth + (group ? 8 : 0);
          for (int i = position - 1; i < n; ++i) {
            TBtnBmp& b = *buttons[i];
            b.Move(b.nTop, b.nLeft + shift);
          }
        }
      }
      if (group) {
        ++nGroups;
        left += 8;
      }
      if (l3D) left += 2;
      return left;
    }
    case 2:
    case 3:
      return l3D ? 2 : 0;
    default:
      // A floating bar gives -1 when it has no buttons or the next one would pass its width;
      // otherwise it gives n * width - 1.
      if (n == 0 || (n + 1) * nBtnWidth > nWidth()) return -1;
      return n * nBtnWidth - 1;
  }
}

// Lays out every button from scratch, and each group button adds an 8-pixel gap before itself and
// all later buttons. On a flat top bar with width 28, the buttons sit at -1 and 27, or at -1 and
// 35 when the second starts a group. A floating bar uses two columns, moving to the next row after
// each right-hand button.
void TBar::BtnAdjust() {
  const auto buttons = Buttons();
  switch (nMode) {
    case 1:
    case 4: {
      const int top = (l3D ? 4 : 0) - 1;
      int left = l3D ? 2 : -1;
      int groups = 0;
      for (const auto& b : buttons) {
        if (b->lGroup) ++groups;
        b->Move(top, left + 8 * groups);
        left += nBtnWidth;
        b->Refresh();
      }
      break;
    }
    case 2:
    case 3: {
      // On a side bar with a header, the first button starts 2 pixels below the header.
      int top = (nLineStyle == 0 && hBmpHeader != nullptr) ? nHBmpHeader + 2 : (l3D ? 2 : -1);
      const int left = (l3D ? 3 : 0) - 1;
      int groups = 0;
      for (const auto& b : buttons) {
        if (b->lGroup) ++groups;
        b->Move(top + 8 * groups, left);
        top += l3D ? nBtnHeight - 3 : nBtnHeight + 1;
        b->Refresh();
      }
      break;
    }
    default: {
      int row = 0;
      for (size_t i = 0; i < buttons.size(); ++i) {
        const bool right = i % 2 == 1;
        buttons[i]->Move(row, right ? nBtnWidth - (l3D ? 2 : 0) : 0);
        if (right) row += l3D ? nBtnHeight - 5 : nBtnHeight + 1;
        buttons[i]->Refresh();
      }
      break;
    }
  }
}

// Position is 1-based. The call is ignored when the position is out of range, on a floating bar,
// or when the button already starts a group. Otherwise that button and every later one move 8
// pixels along the bar's axis.
void TBar::AddGroup(int position) {
  const auto buttons = Buttons();
  if (position < 1 || position > static_cast<int>(buttons.size()) || nMode == 5) return;
  if (buttons[position - 1]->lGroup) return;
  for (size_t i = position - 1; i < buttons.size(); ++i) {
    TBtnBmp& b = *buttons[i];
    if (nMode == 1 || nMode == 4) {
      b.Move(b.nTop, b.nLeft + 8);
    } else {
      b.Move(b.nTop + 8, b.nLeft);
    }
  }
  buttons[position - 1]->lGroup = true;
  ++nGroups;
}

// The reverse of AddGroup: the buttons move 8 pixels back and nGroups drops by one.
void TBar::DelGroup(int position) {
  const auto buttons = Buttons();
  if (position < 1 || position > static_cast<int>(buttons.size()) || nMode == 5) return;
  if (!buttons[position - 1]->lGroup) return;
  for (size_t i = position - 1; i < buttons.size(); ++i) {
    TBtnBmp& b = *buttons[i];
    if (nMode == 1 || nMode == 4) {
      b.Move(b.nTop, b.nLeft - 8);
    } else {
      b.Move(b.nTop - 8, b.nLeft);
    }
  }
  buttons[position - 1]->lGroup = false;
  --nGroups;
}

void TBar::Del(int position) {
  auto& items = aControls.array()->items;
  const auto buttons = Buttons();
  if (position < 1 || position > static_cast<int>(items.size())) return;
  auto gone = std::dynamic_pointer_cast<TBtnBmp>(items[position - 1].object());
  // When the removed button starts a group, the button after it takes over the group flag, so the
  // gap stays.
  if (gone != nullptr && gone->lGroup && position < static_cast<int>(buttons.size())) {
    buttons[position]->lGroup = true;
  }
  // The later buttons' stored edges move back by one button step. BtnAdjust below then recomputes
  // every place from the group flags.
  for (size_t i = position; i < buttons.size(); ++i) {
    TBtnBmp& b = *buttons[i];
    if (nMode == 1 || nMode == 4) {
      b.nLeft -= nBtnWidth;
      b.nRight -= nBtnWidth;
    } else {
      b.nTop -= nBtnHeight;
      b.nBottom -= nBtnHeight;
    }
  }
  items.erase(items.begin() + (position - 1));
  // The removed button's window is ended only after it has left the list.
  if (gone != nullptr) gone->End();
  BtnAdjust();
  Refresh();
}

// Uses the window's client size when the window exists, and the stored coordinates otherwise.
int TBar::ClientWidth() const { return hWnd != 0 ? gui::GetClientRect(hWnd).right : nWidth(); }
int TBar::ClientHeight() const { return hWnd != 0 ? gui::GetClientRect(hWnd).bottom : nHeight(); }

// Shows a button only when it is hidden, but always hides it.
void TBar::ShowButton(TBtnBmp& button, bool show) {
  if (show) {
    if (!IsVisible(button)) button.Show();
  } else {
    button.Hide();
  }
}

// Needs the owner's window and the bar's own window; without either it does nothing.
void TBar::Adjust() {
  if (oWnd == nullptr || oWnd->OwnerHwnd() == 0 || hWnd == 0) return;
  const gui::Rect client = gui::GetClientRect(oWnd->OwnerHwnd());
  if (nLineStyle == 0) {
    // The side bar's height is the owner's client height minus the bottom bar, or else minus the
    // message bar. With a client 600 tall and a message bar 20 tall, the height is 580.
    int below = 0;
    std::shared_ptr<TControl>* bottom = oWnd->BarSlot(kSlotBottom);
    if (bottom != nullptr && *bottom != nullptr && (*bottom)->hWnd != 0) {
      below = (*bottom)->nHeight();
    } else if (const gui::Hwnd msg = oWnd->MsgBarHwnd(); msg != 0) {
      below = gui::GetWindowRect(msg).Height();
    }
    Move(-1, -1, nWidth(), client.bottom - below);
    lTop = lBottom = true;
    // A button above the header's bottom is hidden and clears lTop. A button reaching into the
    // 15-pixel foot is hidden and clears lBottom. A cleared flag makes PaintQZ draw that arrow.
    for (const auto& b : Buttons()) {
      if (b->nTop < nHBmpHeader) {
        ShowButton(*b, false);
        lTop = false;
      } else if (b->nTop + nBtnHeight > nHeight() - 15) {
        ShowButton(*b, false);
        lBottom = false;
      } else {
        ShowButton(*b, true);
      }
    }
    // Painted with the window, not now: the window may not have painted itself yet.
    gui::InvalidateRect(hWnd, nullptr, true);
    return;
  }
  switch (nMode) {
    case 1:
      // The -1 and +2 put the borders outside the client area. A bottom bar sits above the message
      // bar when there is one.
      Move(-1, -1, client.right + 2, nHeight());
      break;
    case 4: {
      int above = client.bottom;
      if (const gui::Hwnd msg = oWnd->MsgBarHwnd(); msg != 0) above -= gui::GetWindowRect(msg).Height();
      Move(above - nHeight() + 1, -1, client.right + 2, nHeight());
      break;
    }
    case 2:
      Move(-1, -1, nWidth(), client.bottom + 2);
      break;
    case 3:
      Move(-1, client.right - nWidth() + 1, nWidth(), client.bottom + 2);
      break;
    default:
      break;
  }
}

void TBar::RepaintArrows() {
  if (hWnd == 0) return;
  // The arrow rectangles are the ones PaintQZ recorded in nL1..nB2.
  const gui::Rect one{nL1, nT1, nR1, nB1};
  const gui::Rect two{nL2, nT2, nR2, nB2};
  gui::InvalidateRect(hWnd, &one, true);
  gui::InvalidateRect(hWnd, &two, true);
  // The arrows that were not drawn before have no area yet: repaint the whole foot.
  const gui::Rect foot{0, nHeight() - 16, nWidth(), nHeight()};
  gui::InvalidateRect(hWnd, &foot, true);
}

void TBar::Up() {
  // When the first button already lies below the header there is nothing to scroll, and only lTop
  // is set and repainted. Otherwise every button moves down by the gap between the first two
  // buttons, or by the height plus 2 when there is only one, starting from the last button.
  const auto buttons = Buttons();
  if (buttons.empty()) return;
  if (buttons.front()->nTop > nHBmpHeader) {
    if (!lTop) {
      lTop = true;
      RepaintArrows();
    }
    return;
  }
  const int step = buttons.size() > 1 ? buttons[1]->nTop - buttons[0]->nTop : nBtnHeight + 2;
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    TBtnBmp& b = **it;
    b.Move(b.nTop + step, b.nLeft);
    if (b.nTop + step > nHeight() - 15) {
      ShowButton(b, false);
    } else if (b.nTop > nHBmpHeader) {
      ShowButton(b, true);
    }
  }
  lBottom = buttons.back()->nTop + step < nHeight() - 15;
  lTop = buttons.front()->nTop > nHBmpHeader;
  RepaintArrows();
}

void TBar::Down() {
  const auto buttons = Buttons();
  if (buttons.empty()) return;
  // Stops once the last button fits above the foot at nHeight - nBtnHeight - 15. Otherwise every
  // button moves up by one step.
  if (buttons.back()->nTop <= nHeight() - nBtnHeight - 15) {
    if (!lBottom) {
      lBottom = true;
      RepaintArrows();
    }
    return;
  }
  lBottom = false;
  const int step = buttons.size() > 1 ? buttons[1]->nTop - buttons[0]->nTop : nBtnHeight + 2;
  for (const auto& b : buttons) {
    b->Move(b->nTop - step, b->nLeft);
    // Reads the button's real place back after the move, so the checks below use the window's
    // coordinates.
    RefreshCoords(*b);
    if (b->nTop < nHBmpHeader) {
      ShowButton(*b, false);
      lTop = false;
    } else if (b->nTop + step < nHeight() - 15) {
      ShowButton(*b, true);
    } else {
      ShowButton(*b, false);
    }
  }
  lBottom = buttons.back()->nTop + step < nHeight() - 15;
  lTop = buttons.front()->nTop > nHBmpHeader;
  RepaintArrows();
}

// The bar's size is its window's, border included (the kit's resize keeps the client size).
void TBar::ReSize(int, int) { RefreshCoords(*this); }

// -- Painting

void TBar::Paint(gui::Dc& dc) {
  // Fills the background with the bar's brush, or with the button-face brush when there is none,
  // then draws the decoration for the bar's style.
  const gui::BrushPtr brush = oBrush != nullptr ? oBrush : gui::GetSysColorBrush(gui::kColorBtnFace);
  gui::FillRect(dc, gui::GetClientRect(hWnd), *brush);
  if (nLineStyle == 0) {
    PaintQZ(dc);
  } else {
    PaintClassic(dc);
  }
}

// Paints outside of a paint message through BeginPaint and EndPaint; always returns 0.
int TBar::Display() {
  if (hWnd == 0) return 0;
  gui::PaintStruct ps;
  gui::Dc dc = gui::BeginPaint(hWnd, &ps);
  Paint(dc);
  gui::EndPaint(hWnd, ps);
  return 0;
}

void TBar::PaintQZ(gui::Dc& dc) {
  const int w = nWidth(), h = nHeight();
  const gui::BrushPtr edge = gui::CreateSolidBrush(kSideBarEdgeColor);
  const int y = h - 10;
  // The down arrow sits near one third of the width and the up arrow near two thirds, 10 pixels
  // above the bottom. A width of 120 gives down_x 37 and up_x 77.
  const int down_x = (w / 6) * 2 - 3;
  const int up_x = (w / 6) * 4 - 3;
  if (nMode == 1) gui::FillRect(dc, gui::Rect{0, 0, w, 1}, *edge);
  if (hBmpHeader != nullptr) {
    // The header is centred across the width, and the same offset is used from the top. With w 120
    // and a header 100 wide, d = 60 - 50 - 1 = 9, so it is drawn at (9, 9).
    const int d = hBmpHeader->width() < w ? w / 2 - hBmpHeader->width() / 2 - 1 : 0;
    gui::DrawBitmap(dc, *hBmpHeader, d, d);
  }
  gui::FillRect(dc, gui::Rect{w - 4, 0, w, h}, *edge);
  WNDBOXRAISED(dc, 1, w - 4, h - 1, w - 1);
  const gui::BrushPtr white = gui::GetStockBrush(gui::kWhiteBrush);
  // Each button that starts a group gets a one-pixel white separator 4 pixels before it.
  for (const auto& b : Buttons()) {
    if (!b->lGroup) continue;
    RefreshCoords(*b);
    if (nMode == 1 || nMode == 4) {
      gui::FillRect(dc, gui::Rect{b->nLeft - 4, 3, b->nLeft - 3, h - 4}, *white);
    } else {
      gui::FillRect(dc, gui::Rect{4, b->nTop - 4, w - 7, b->nTop - 3}, *white);
    }
  }
  dc.SelectObject(gui::GetStockBrush(gui::kBlackBrush));
  dc.SelectObject(gui::GetStockPen(gui::kBlackPen));
  // Each arrow points the way its click scrolls: the one in the right half, shown while buttons
  // are hidden above, up; the one in the left half, shown while buttons are hidden below, down.
  // Rows of 7, 5, 3 and 1 pixels.
  const gui::BrushPtr black = gui::GetStockBrush(gui::kBlackBrush);
  if (!lTop) {
    nT1 = y - 2, nL1 = up_x - 2, nB1 = y + 5, nR1 = up_x + 8;
    // Rows from y+3 up to y narrow from 7 pixels to 1, so the tip points up.
    for (int i = 0; i < 4; ++i) {
      gui::FillRect(dc, gui::Rect{up_x + i, y + 3 - i, up_x + 7 - i, y + 4 - i}, *black);
    }
  }
  if (!lBottom) {
    nT2 = y - 2, nL2 = down_x - 2, nB2 = y + 5, nR2 = down_x + 8;
    // Rows from y down to y+3 narrow from 7 pixels to 1, so the tip points down.
    for (int i = 0; i < 4; ++i) {
      gui::FillRect(dc, gui::Rect{down_x + i, y + i, down_x + 7 - i, y + i + 1}, *black);
    }
  }
}

void TBar::PaintClassic(gui::Dc& dc) {
  // A flat bar in the classic style gets no decoration.
  if (!l3D) return;
  const int w = nWidth(), h = nHeight();
  const gui::PenPtr shadow = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnShadow));
  const gui::PenPtr light = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnHighlight));
  if (nMode == 1 || nMode == 4) {
    // The 3-D bar: a highlight line along the top, a shadow line along the bottom.
    dc.SelectObject(light);
    gui::MoveTo(dc, 0, 0);
    gui::LineTo(dc, w, 0);
    dc.SelectObject(shadow);
    gui::MoveTo(dc, 0, h - 3);
    gui::LineTo(dc, w, h - 3);
  }
  const auto buttons = Buttons();
  if (buttons.empty() || !buttons.front()->l97Look) return;
  for (const auto& b : buttons) {
    if (!b->lGroup) continue;
    dc.SelectObject(shadow);
    gui::MoveTo(dc, b->nLeft - 5, 2);
    gui::LineTo(dc, b->nLeft - 5, h - 3);
    dc.SelectObject(light);
    gui::MoveTo(dc, b->nLeft - 4, 2);
    gui::LineTo(dc, b->nLeft - 4, h - 3);
  }
}

// -- The rest

void TBar::SaveIni(std::string_view name, std::string_view ini_file) {
  // Writes nothing when there are no buttons. The "ButtonBar" key "1" gets "name,nMode". The bar's
  // section is then emptied, and Button1..ButtonN each get ten comma-separated fields, with the
  // flags written as T or F.
  const auto buttons = Buttons();
  if (buttons.empty()) return;
  const std::string section = "ButtonBar." + std::string(name);
  os::WritePrivateProfileString("ButtonBar", "1", std::string(name) + "," + std::to_string(nMode),
                                ini_file);
  os::WritePrivateProfileString(section, std::nullopt, std::nullopt, ini_file);
  const auto flag = [](bool b) { return std::string(b ? "T" : "F"); };
  for (size_t i = 0; i < buttons.size(); ++i) {
    const TBtnBmp& b = *buttons[i];
    const std::string line = b.cResName1 + "," + b.cResName2 + "," + b.cBmpFile1 + "," +
                             b.cBmpFile2 + "," + b.cMsg + "," + b.cAction + "," + flag(b.lGroup) +
                             "," + flag(b.lAdjust) + "," + b.cToolTip + "," + flag(b.lPressed);
    os::WritePrivateProfileString(section, "Button" + std::to_string(i + 1), line, ini_file);
  }
}

// A top bar, or a mode outside 1 to 5, writes no side word. Each button then appends its own code.
std::string TBar::cGenPRG() const {
  std::string code = "\r\n\r\n DEFINE BUTTONBAR oBar OF oWnd ";
  if (nMode != 1 && nMode >= 1 && nMode <= 5) code += kGenSides[nMode - 1];
  for (const auto& b : Buttons()) code += b->cGenPRG();
  return code;
}

// Releases the header bitmap and the palette handle, and destroys the floating window only while
// it still exists.
void TBar::Destroy() {
  hBmpHeader = nullptr;
  hPaletteHdr = 0;
  if (float_window_ != 0 && gui::IsWindow(float_window_)) gui::DestroyWindow(float_window_);
  float_window_ = 0;
}

gui::ColorRef TBar::OwnerClrText() const {
  // A text colour that is not a number gives 0, and a missing pane colour gives the button face.
  return static_cast<gui::ColorRef>(nClrText.AsNumber(0));
}
gui::ColorRef TBar::OwnerClrPane() const {
  return static_cast<gui::ColorRef>(nClrPane.AsNumber(gui::GetSysColor(gui::kColorBtnFace)));
}
std::shared_ptr<kit::TFont> TBar::OwnerFont() const {
  // Uses the bar's own font first, then the owner's, and null when there is no owner.
  if (oFont != nullptr) return oFont;
  return oWnd != nullptr ? oWnd->OwnerFont() : nullptr;
}
void TBar::SetMsg(std::string_view text) {
  if (oWnd != nullptr) oWnd->SetMsg(text);
}

gui::LResult TBar::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // The kit's adjust message refits the bar. Menu messages go to the kit's menu handler, and the
  // rest go to TControl.
  if (msg == kKitAdjust) {
    Adjust();
    return 0;
  }
  if (gui::LResult r = 0; KitMenuMessage(msg, w, l, &r)) return r;
  return TControl::HandleEvent(msg, w, l);
}

// -- By name

const ClassInfo& TBar::Class() const {
  // The script-visible class "TBAR", derived from TControl's class. lRegistered reports whether
  // the window class is registered, and hBmpHeader gives the raw handle as a number. New and NewAt
  // return the object itself.
  static const ClassInfo info =
      ClassInfo("TBAR", &TControl::ControlClass())
          .Data("lRegistered",
                [](Object&) { return Value::Logical(gui::IsClassRegistered(kBarClass)); })
          .Bind<&TBar::nGroups>("nGroups")
          .Bind<&TBar::nMode>("nMode")
          .Bind<&TBar::nBtnWidth>("nBtnWidth")
          .Bind<&TBar::nBtnHeight>("nBtnHeight")
          .Bind<&TBar::l3D>("l3D")
          .Bind<&TBar::cBmpHeader>("cBmpHeader")
          .Data("hBmpHeader",
                [](Object& self) {
                  return Value::Int(static_cast<int64_t>(
                      gui::HandleOf(static_cast<TBar&>(self).hBmpHeader)));
                })
          .Bind<&TBar::nHBmpHeader>("nHBmpHeader")
          .Bind<&TBar::hPaletteHdr>("hPaletteHdr")
          .Bind<&TBar::nLineStyle>("nLineStyle")
          .Bind<&TBar::lTop>("lTop")
          .Bind<&TBar::lBottom>("lBottom")
          .Bind<&TBar::nT1>("nT1").Bind<&TBar::nL1>("nL1")
          .Bind<&TBar::nB1>("nB1").Bind<&TBar::nR1>("nR1")
          .Bind<&TBar::nT2>("nT2").Bind<&TBar::nL2>("nL2")
          .Bind<&TBar::nB2>("nB2").Bind<&TBar::nR2>("nR2")
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBar&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("NewAt",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBar&>(self).NewAt(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("Add",
                  [](Object& self, Args args) -> Value {
                    // Arguments that are not TBtnBmp objects are ignored. The default position 0
                    // appends.
                    if (!args[0].IsObject()) return {};
                    auto b = std::dynamic_pointer_cast<TBtnBmp>(args[0].object());
                    if (b != nullptr) static_cast<TBar&>(self).Add(b, NumArg(args[1], 0));
                    return {};
                  })
          .Method("AddGroup",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBar&>(self).AddGroup(NumArg(args[0], 0));
                    return {};
                  })
          .Method("DelGroup",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBar&>(self).DelGroup(NumArg(args[0], 0));
                    return {};
                  })
          .Method("Del",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBar&>(self).Del(NumArg(args[0], 0));
                    return {};
                  })
          .Method("GetBtnTop",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TBar&>(self).GetBtnTop(args[0].AsLogical(false)));
                  })
          .Method("GetBtnLeft",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<TBar&>(self).GetBtnLeft(
                        args[0].AsLogical(false), NumArg(args[1], 0)));
                  })
          .Method("BtnAdjust",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).BtnAdjust();
                    return {};
                  })
          .Method("Adjust",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).Adjust();
                    return {};
                  })
          .Method("Up",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).Up();
                    return {};
                  })
          .Method("Down",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).Down();
                    return {};
                  })
          .Method("GoTop",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).GoTop();
                    return {};
                  })
          .Method("GoLeft",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).GoLeft();
                    return {};
                  })
          .Method("GoRight",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).GoRight();
                    return {};
                  })
          .Method("GoDown",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).GoDown();
                    return {};
                  })
          .Method("Float",
                  [](Object& self, Args) -> Value {
                    static_cast<TBar&>(self).Float();
                    return {};
                  })
          .Method("FloatClick",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBar&>(self).FloatClick(NumArg(args[0], 0), NumArg(args[1], 0));
                    return {};
                  })
          .Method("SaveIni",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBar&>(self).SaveIni(TextArg(args[0]), TextArg(args[1]));
                    return {};
                  })
          .Method("cGenPRG",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TBar&>(self).cGenPRG());
                  })
          .Method("Display", [](Object& self, Args) -> Value {
            return Value::Int(static_cast<TBar&>(self).Display());
          });
  return info;
}

void RegisterBarFunctions(FunctionTable& table) {
  // Registers the window class and returns a bar that has no window yet; New or NewAt must be
  // called to create it.
  table.Register("TBAR", [](Args) -> Value {
    RegisterBarClass();
    return Value::FromObject(std::make_shared<TBar>());
  });
}

}  // namespace xb::ui
