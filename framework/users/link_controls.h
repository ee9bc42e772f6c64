// The two small controls of the login and about dialogs:
//  - TProductLine (window class "TProductLine"): a product name and an edition text in two fonts,
//    both standing on one baseline, in one text colour, over whatever lies under it (its
//    background is never erased);
//  - TURLLink: a label that looks and acts as a link (underlined, coloured, the hand cursor): a
//    click turns its colour to the visited one (drawn once the mouse has left it) and runs its
//    action, or without one opens its text with the desktop's opener (platform/os/shell_open.h),
//    the text handed over as one argument, never through a shell.
// Also BASETEXT (a font's height and descent) and OCREATEFONTUNDERLINE (an underlined copy of a
// font).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/gui/color.h"
#include "platform/gui/gdi.h"
#include "platform/xbase/value.h"
#include "ui/kit/say.h"

namespace xb {
class FunctionTable;
}

namespace xb::kit {
class TFont;
}

namespace xb::framework {

inline constexpr const char* kProductLineClass = "TProductLine";

// BASETEXT(hDC, hFont): {tmHeight, tmDescent} of `font` as selected into `dc` (the DC's font is
// put back).
struct BaseText {
  int height = 0, descent = 0;
};
BaseText BASETEXT(gui::Dc& dc, const gui::FontPtr& font);

// OCREATEFONTUNDERLINE([oFont]): a new font equal to `font` (face, width, height, weight,
// escapement, orientation, italic, strike-out, character set, precisions, quality, pitch and
// family) but underlined; without one, of the framework's dialog font (CFONTNAME, NFONTVSIZE,
// NFONTHSIZE).
std::shared_ptr<kit::TFont> OCREATEFONTUNDERLINE(const std::shared_ptr<kit::TFont>& font = nullptr);

// Registers the window class "TProductLine" (a template that holds one builds without a Redefine).
void RegisterProductLineClass();

class TProductLine : public ui::TControl {
 public:
  // Redefine(oWnd, nId, cProducto, cLinea, oFontProducto, oFontLinea, [nClrText = 0],
  // [lTransparent = .T.]): control `id` of `owner`'s template. The fonts stay the caller's.
  static std::shared_ptr<TProductLine> Redefine(ui::ControlOwner* owner, int id,
                                                std::string producto, std::string linea,
                                                std::shared_ptr<kit::TFont> font_producto,
                                                std::shared_ptr<kit::TFont> font_linea,
                                                gui::ColorRef text = 0, bool transparent = true);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kProductLineClass; }
  // The background is never erased (WM_ERASEBKGND answers 1); the rest goes to TControl.
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  // The product at the client area's top-left corner; the edition after it and a blank, moved
  // down by the difference of the two fonts' ascents, so both share the product's baseline.
  void Paint(gui::Dc& dc) override;

  std::string cProducto, cLinea;
  std::shared_ptr<kit::TFont> oFontProducto, oFontLinea;
  bool lTransparente = true;
};

class TURLLink : public ui::TSay {
 public:
  static constexpr gui::ColorRef kInit = 16711680;  // blue
  static constexpr gui::ColorRef kOver = 255;       // red
  static constexpr gui::ColorRef kVisit = 8388736;  // purple

  struct Options {
    std::optional<std::string> caption;  // the link's text and target; none: the template's
    std::shared_ptr<kit::TFont> font;    // none: an underlined copy of the owner's font
    std::string msg, tooltip;
    gui::ColorRef init = kInit, over = kOver, visit = kVisit;
    std::function<Value(TURLLink&)> action;  // none: the text is opened
    bool transparent = false;
  };
  // ReDefine(nId, oWnd, ...): control `id` of `owner`'s template.
  static std::shared_ptr<TURLLink> ReDefine(int id, ui::ControlOwner* owner, Options options);
  // New(nRow, nCol, oWnd, lPixel, lDesign, ...): a link made in code at row x 15, column x 6
  // pixels (or the pixels given), as wide as its text.
  static std::shared_ptr<TURLLink> New(int row, int col, ui::ControlOwner* owner, bool pixel,
                                       bool design, Options options);

  const ClassInfo& Class() const override;
  void Initiate(gui::Hwnd dlg) override;
  // The font: the link's own, else an underlined copy of the owner's.
  void Default() override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  // The click: the visited colour becomes the current one; the action runs, else cURL opens.
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  bool MouseMove(int row, int col, gui::WParam keys) override;
  // The mouse left the link: it is drawn in the current colour (the visited one after a click).
  void MouseLeave();
  // The window text becomes the caption again.
  void Refresh() override;

  std::string cURL;
  gui::ColorRef nClrInit = kInit, nClrOver = kOver, nClrVisit = kVisit;
  std::function<Value(TURLLink&)> bAction;

 private:
  void Apply(ui::ControlOwner* owner, Options options);
  bool hovering_ = false;
};

// Registers OCREATEFONTUNDERLINE, TPRODUCTLINE and TURLLINK (objects to send Redefine, New and
// ReDefine to).
void RegisterLinkControlFunctions(FunctionTable& table);

}  // namespace xb::framework
