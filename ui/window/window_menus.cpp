// The window's menus and the dark look: the menu bar and its commands, the selected item's
// message, the pop-ups' when blocks, owner-drawn menu items (the host's drawing or the kit's), the
// dark look with its menu-bar colour (SETCOLORMENUBAR, RESETMENUMETRICS, LBLACKLOOK, _SETLOOK).
#include <utility>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/menu.h"
#include "platform/gui/message.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "ui/kit/menu_draw.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace {

constinit ContextSlot<HostLook> kHostLookSlot("host look");
HostLook& Host() { return CurrentContext().Get(kHostLookSlot); }

struct DarkLookFlag {
  bool on = false;
};
constinit ContextSlot<DarkLookFlag> kDarkLookSlot("dark look");
DarkLookFlag& DarkLook() { return CurrentContext().Get(kDarkLookSlot); }

// The menu item a window is drawing now (WM_DRAWITEM of a menu), the only record that
// MENUDRAWITEMBLACK by name may be given: a number from an expression is never taken as an address.
struct MenuItemDrawing {
  const gui::DrawItemStruct* record = nullptr;
};
constinit ContextSlot<MenuItemDrawing> kMenuItemDrawingSlot("menu item drawing");
MenuItemDrawing& Drawing() { return CurrentContext().Get(kMenuItemDrawingSlot); }

}  // namespace

bool MENUDRAWITEMBLACK(gui::LParam draw_item) {
  const gui::DrawItemStruct* record = Drawing().record;
  if (record == nullptr || draw_item != reinterpret_cast<gui::LParam>(record)) return false;
  return DrawKitMenuItem(*record);
}

Value FILLSOLIDRECT(const Value& dc, const Value& rect, const Value& colour) {
  const auto whole = [](const Value& v) { return v.IsNumber() ? static_cast<int>(v.num()) : 0; };
  gui::Dc* target = gui::DcFrom(static_cast<gui::Hgdi>(whole(dc)));
  if (target == nullptr || !rect.IsArray() || rect.array()->items.size() < 4) return Value();
  const auto& r = rect.array()->items;
  gui::FillRect(*target, gui::Rect{whole(r[1]), whole(r[0]), whole(r[3]), whole(r[2])},
                *gui::CreateSolidBrush(static_cast<gui::ColorRef>(whole(colour))));
  return Value();
}

HostLook SetHostLook(HostLook host) { return std::exchange(Host(), std::move(host)); }

void TWindow::SetMenu(std::shared_ptr<TMenu> menu) {
  if (oMenu && oMenu != menu) oMenu->oWnd = nullptr;
  oMenu = std::move(menu);
  if (oMenu) {
    oMenu->SetTo(this);
  } else if (hWnd != 0) {
    gui::SetMenu(hWnd, 0);
  }
}

void TWindow::MenuOperation(std::string_view name) {
  using Operation = void (TWindow::*)();
  static constexpr std::pair<std::string_view, Operation> kOperations[] = {
      {"UnDo", &TWindow::UnDo},     {"ReDo", &TWindow::ReDo},
      {"Cut", &TWindow::Cut},       {"Copy", &TWindow::Copy},
      {"Paste", &TWindow::Paste},   {"Delete", &TWindow::Delete},
      {"SelectAll", &TWindow::SelectAll}, {"Find", &TWindow::Find},
      {"FindNext", &TWindow::FindNext},   {"Replace", &TWindow::Replace},
      {"Properties", &TWindow::Properties}, {"Print", &TWindow::Print}};
  if (name == "End") {
    End();
    return;
  }
  for (const auto& [operation, method] : kOperations) {
    if (operation == name) {
      (this->*method)();
      return;
    }
  }
}

void TWindow::MenuSelect(int id, uint32_t flags, gui::Hmenu menu) {
  cMsg.clear();
  oMItemSelect = Value();
  if (!(flags == 0xFFFF && menu == 0)) {  // else the menu closed
    for (TMenu* m : {oMenu.get(), oPopup.get()}) {
      if (m == nullptr) continue;
      const int key = (flags & gui::MF_POPUP) ? static_cast<int>(gui::GetSubMenu(menu, id)) : id;
      if (auto item = m->GetMenuItem(key)) {
        cMsg = item->cMsg;
        oMItemSelect = Value::FromObject(item);
        break;
      }
    }
  }
  SetMsg(cMsg);
}

void TWindow::InitMenuPopup(gui::Hmenu popup) {
  for (TMenu* m : {oMenu.get(), oPopup.get()}) {
    if (m == nullptr) continue;
    if (m->hMenu == popup) {
      m->Initiate();
      return;
    }
    if (auto item = m->GetMenuItem(static_cast<int>(popup))) {
      if (auto sub = item->SubMenu()) sub->Initiate();
      return;
    }
  }
}

gui::LResult TWindow::DrawItem(gui::WParam w, gui::LParam l) {
  const auto& dis = *reinterpret_cast<const gui::DrawItemStruct*>(l);
  // Only the kind tells a menu item: a control made by New has the id 0 as well.
  if (dis.CtlType == gui::ODT_MENU) {
    const gui::DrawItemStruct* outer = std::exchange(Drawing().record, &dis);
    struct Restore {
      const gui::DrawItemStruct* outer;
      ~Restore() { Drawing().record = outer; }
    } restore{outer};
    // Menu items: the pop-up menu, the system menu, then the window's menu.
    for (TMenu* m : {oPopup.get(), oSysMenu.get(), oMenu.get()}) {
      if (m == nullptr) continue;
      auto item = m->GetMenuItem(static_cast<int>(dis.itemID));
      if (item == nullptr) continue;
      if (Host().draw_menu_item) {
        return Host().draw_menu_item(dis, item->cPrompt, item->SubMenu() != nullptr) ? 1 : 0;
      }
      break;
    }
    // Without the host's drawing, the kit draws its own menu items.
    return DrawKitMenuItem(dis) ? 1 : 0;
  }
  // The control by its window first: several controls made by New share the id 0.
  TControl* control = dis.hwndItem != 0 ? ControlOfHwnd(dis.hwndItem) : nullptr;
  if (control == nullptr) control = ControlOfId(static_cast<int>(dis.CtlID));
  if (control != nullptr && control->DrawItem(dis)) return 1;
  if (control != nullptr && control->hWnd != 0) {
    return gui::SendMessage(control->hWnd, kKitCommand, w, l);
  }
  return 0;
}

gui::LResult TWindow::MeasureItem(gui::WParam, gui::LParam l) {
  auto* mis = reinterpret_cast<gui::MeasureItemStruct*>(l);
  if (mis->CtlType == gui::ODT_MENU) {
    // The host's menu items (the dark look) are measured by their prompts; else the kit's own.
    if (!Host().draw_menu_item) return MeasureKitMenuItem(mis) ? 1 : 0;
    for (TMenu* m : {oPopup.get(), oSysMenu.get(), oMenu.get()}) {
      if (m == nullptr) continue;
      auto item = m->GetMenuItem(static_cast<int>(mis->itemID));
      if (item == nullptr) continue;
      std::string plain;
      for (char c : item->cPrompt) {
        if (c != '&') plain += c;
      }
      gui::Dc dc = gui::GetDC(0);
      int width = gui::GetTextExtentPoint32(dc, plain).cx + 20;
      if (item->bAction.IsBlock()) width += 20;
      mis->itemWidth = static_cast<uint32_t>(width);
      return 1;
    }
    return 0;
  }
  TControl* control = ControlOfId(static_cast<int>(mis->CtlID));
  return control != nullptr && control->FillMeasure(mis) ? 1 : 0;
}

bool TWindow::SetBlackLook(bool on, bool force) {
  if (on == DarkLook().on && !force) return false;
  DarkLook().on = on;
  if (oMenu && oMenu->hMenu != 0) RESETMENUMETRICS(oMenu->hMenu);
  if (on) {
    SetMenuBarInfo(3487029, 32);
  } else {
    SetMenuBarInfo(16777215);
  }
  if (Host().apply) Host().apply(*this, on);
  if (hWnd != 0 && oMenu) gui::DrawMenuBar(hWnd);
  if (Host().store) Host().store(on);
  return on;
}

int TWindow::SetMenuBarInfo(gui::ColorRef colour, std::optional<int> height) {
  if (!oMenu) return 0;
  nMenuBarColor = colour;
  if (height) nMenuBarHeight = *height;
  // The bar (not its pop-ups) is filled with a brush of the colour; the previous one goes.
  if (oMenu->hMenu != 0) {
    const uint32_t brush = SETCOLORMENUBAR(hWnd, oMenu->hMenu, colour, false);
    if (menu_bar_brush_ != 0 && menu_bar_brush_ != brush) gui::DeleteObject(menu_bar_brush_);
    menu_bar_brush_ = brush;
  } else if (hWnd != 0) {
    gui::DrawMenuBar(hWnd);
  }
  return 0;
}

uint32_t SETCOLORMENUBAR(gui::Hwnd window, gui::Hmenu menu, gui::ColorRef colour, bool submenus,
                         std::string_view bitmap_file) {
  gui::BrushPtr brush;
  if (!bitmap_file.empty()) {
    if (auto path = os::ResolvePath(bitmap_file); path.ok()) {
      if (const gui::ImageResult picture = gui::ReadBmpFile(path.value()); picture.ok()) {
        brush = gui::CreatePatternBrush(*picture.bitmap);
      }
    }
  }
  if (brush == nullptr) brush = gui::CreateSolidBrush(colour);
  gui::MenuInfo info;
  info.fMask = gui::MIM_BACKGROUND | (submenus ? gui::MIM_APPLYTOSUBMENUS : 0);
  info.hbrBack = gui::HandleOf(brush);
  if (!gui::SetMenuInfo(menu, info)) {
    gui::DeleteObject(info.hbrBack);
    return 0;
  }
  if (window != 0) gui::DrawMenuBar(window);
  return info.hbrBack;
}

void RESETMENUMETRICS(gui::Hmenu menu) {
  for (int position = gui::GetMenuItemCount(menu) - 1; position >= 0; --position) {
    gui::MenuItemInfo item;
    item.fMask = gui::MIIM_BITMAP;
    const auto at = static_cast<uint32_t>(position);
    if (gui::GetMenuItemInfo(menu, at, true, &item)) gui::SetMenuItemInfo(menu, at, true, item);
  }
}

bool LBLACKLOOK() { return DarkLook().on; }

int SETLOOK(int look) {
  if (!ActivationInProgress()) {
    if (auto main = WNDMAIN()) main->SetBlackLook(look == 2);
  }
  gui::EnumWindows([](gui::Hwnd h) {
    if (gui::GetWindowText(h) == "INFORMACIONEXTENDIDA") gui::ShowWindow(h, gui::SW_HIDE);
    return true;
  });
  return 0;
}

}  // namespace xb::ui
