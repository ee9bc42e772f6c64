// TMdiFrame and TMdiChild: the kit's MDI frame window (class "TMDIFRAME": its MDI client in
// oWndClient, the window menu listing the children) and document window (class "TMDICHILD"), on
// the window system's MDI (platform/gui/mdi.h). The frame answers the standard "&Window" submenu
// (TMenu::AddMdi): tile, cascade, next window, arrange icons, iconize all, close all.
#pragma once

#include <memory>
#include <string_view>

#include "platform/gui/mdi.h"
#include "ui/window/window.h"

namespace xb::ui {

// The frame's MDI client window (class "MDICLIENT").
class TMdiClient : public TWindow {
 public:
  const ClassInfo& Class() const override;
  std::vector<gui::Hwnd> Children() const;
};

class TMdiFrame : public TWindow {
 public:
  const ClassInfo& Class() const override;

  // New(top, left, bottom, right, title, style, menu, pixel): the frame (rows and columns x 16,
  // x 8 unless `pixel`) with `menu` as its bar and its MDI client filling it; the window menu is
  // the bar's submenu at `window_menu_pos` (1-based; 0: the submenu whose prompt is "&Window" or
  // "&Ventana", else the last one). Null when the window cannot be made.
  static std::shared_ptr<TMdiFrame> New(int top, int left, int bottom, int right,
                                        std::string_view title, uint32_t style = 0,
                                        std::shared_ptr<TMenu> menu = nullptr, bool pixel = false,
                                        int window_menu_pos = 0);

  void Tile(bool vertical = true);
  void Cascade();
  void NextWindow();
  void ArrangeIcons();
  void IconizeAll();
  void CloseAll();
  int MdiChildCount() const override;
  void MenuOperation(std::string_view name) override;
  gui::LResult Command(gui::WParam w, gui::LParam l) override;
  // Alt with a letter goes first to the controls of the active document window.
  gui::LResult SysCommand(gui::WParam w, gui::LParam l) override;
  gui::LResult DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l) override;

  std::shared_ptr<TMdiClient> oWndClient;
};

class TMdiChild : public TWindow {
 public:
  const ClassInfo& Class() const override;

  // New(top, left, bottom, right, title, style, menu, frame, pixel): a document window of the
  // frame's client (rows and columns unless `pixel`; CW_USEDEFAULT for the system's place).
  static std::shared_ptr<TMdiChild> New(int top, int left, int bottom, int right,
                                        std::string_view title, uint32_t style,
                                        std::shared_ptr<TMenu> menu, TMdiFrame* frame,
                                        bool pixel = false);
  // Activate("NORMAL" | "ICONIZED" | "MAXIMIZED"): shown that way inside the client, made the
  // active child, then `init` and bInit run.
  void Activate(std::string_view show = "NORMAL", std::function<void(TWindow&)> init = {});
  bool End(int result = 0) override;
  gui::LResult DefaultHandling(uint32_t msg, gui::WParam w, gui::LParam l) override;

  TMdiFrame* oFrame = nullptr;  // borrowed
};

}  // namespace xb::ui
