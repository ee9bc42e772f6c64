// The control that shows a web page inside a window, and the helpers around it. This system has no
// browser to embed: the page's host window (INCRUSTA_WEB, unless the host program gives its own)
// is a child window of class "Shell Embedding" that shows the address, and the page itself opens
// in the desktop's browser through its opener (platform/os/shell_open.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/message_ids.h"
#include "platform/xbase/function_table.h"
#include "ui/kit/control.h"

namespace xb::ui {
class TWindow;
}

namespace xb::framework {

inline constexpr const char* kWebHostClass = "Shell Embedding";

class TWebPage : public ui::TControl {
 public:
  const ClassInfo& Class() const override;
  static const ClassInfo& WebPageClass();
  std::string_view WndClassName() const override { return kWebHostClass; }

  // New(nTop, nLeft, nWidth, nHeight, oWnd, cUrl, [nStyle = WS_CHILD | WS_VISIBLE]): on an owner
  // with a window the page is made at once; otherwise the owner defines it as a control of its
  // dialog, made when the dialog starts (Initiate).
  void New(int top, int left, int width, int height, ui::ControlOwner* owner, std::string url,
           std::optional<uint32_t> style = std::nullopt);
  // ReDefine(nId, oWnd, cUrl): the placeholder control `id` of a dialog resource.
  void ReDefine(int id, ui::ControlOwner* owner, std::string url);
  // Takes the placeholder's rectangle and style and puts the page in its place.
  void Initiate(gui::Hwnd dlg) override;

  std::string cUrl;
  static inline bool lRegistered = false;
};

// TACTIVEX: the hosting product's component control, as a plain program has it: the only component
// there is, the web browser "Shell.Explorer.2", is our page control.
class TActiveX : public TWebPage {
 public:
  const ClassInfo& Class() const override;
  // ReDefine(nId, oWnd, cProgId): the placeholder control `id` of a dialog resource as a page
  // control with no address yet; false (nothing defined) for any other programmatic id.
  bool ReDefineComponent(int id, ui::ControlOwner* owner, std::string_view prog_id);
  // Navigate(cUrl), also Do("Navigate", cUrl): shows the address and opens the page with the
  // desktop's opener, as the page control does when it is made.
  void Navigate(std::string url);
};

// The host's page window: the host program's INCRUSTA_WEB when it registered one, else ours (the
// "Shell Embedding" child at x, y, width, height that shows the address; the page opens with the
// desktop's opener). The child's handle, 0 when it could not be made.
gui::Hwnd INCRUSTA_WEB(gui::Hwnd parent, std::string_view url, int x, int y, int width, int height,
                       uint32_t style);
// The first child of `parent` whose class is `class_name` (FindWindowExA by class).
gui::Hwnd FINDWINDOWEX(gui::Hwnd parent, std::string_view class_name);
// Moves the window's "Shell Embedding" child to (-2, -2), 4 pixels wider and higher than the
// window's rectangle, z-order kept. 0.
int ADJUSTWEB(const ui::TWindow& window);

void RegisterWebPageFunctions(FunctionTable& table);

}  // namespace xb::framework
