/*
 * Provides the web page control and its script functions. INCRUSTA_WEB asks a host function
 * registered under that name first. Otherwise OurWebHost creates a child of a local class that
 * paints its own title, the address, and hands that address to the shell, so the page itself opens
 * in the external browser. TWebPage makes this window at once when its owner has a window, or in
 * Initiate in place of the dialog's placeholder. TActiveX adds the Shell.Explorer.2 form and
 * navigation.
 */
#include "framework/services/web_page.h"

#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/window/window.h"

namespace xb::framework {
namespace {

// Our page window: the address on the window's background; the page itself is in the browser.
gui::LResult WebHostProc(gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) {
  if (msg == gui::WM_PAINT) {
    gui::PaintStruct ps;
    gui::Dc dc = gui::BeginPaint(hwnd, &ps);
    gui::Rect r = gui::GetClientRect(hwnd);
    gui::FillRect(dc, r, *gui::CreateSolidBrush(gui::GetSysColor(gui::kColorWindow)));
    dc.SetBkMode(gui::kTransparent);
    dc.SetTextColor(gui::GetSysColor(gui::kColorWindowText));
    r.left += 4;
    r.top += 4;
    // The window's title holds the address, set at creation and by Navigate. It wraps at word
    // breaks from a 4-pixel inset, and an "&" is drawn as is.
    gui::DrawText(dc, gui::GetWindowText(hwnd), r, gui::kDtWordBreak | gui::kDtNoPrefix);
    gui::EndPaint(hwnd, ps);
    return 0;
  }
  return gui::DefWindowProc(hwnd, msg, w, l);
}

void RegisterWebHostClass() {
  // The class is registered once; later calls return here.
  if (gui::IsClassRegistered(kWebHostClass)) return;
  gui::WindowClass wc;
  wc.name = kWebHostClass;
  // The window is redrawn whole on resize, so the address wraps again to the new width.
  wc.style = gui::CS_HREDRAW | gui::CS_VREDRAW;
  wc.proc = WebHostProc;
  gui::RegisterClass(wc);
}

gui::Hwnd OurWebHost(gui::Hwnd parent, std::string_view url, int x, int y, int width, int height,
                     uint32_t style) {
  RegisterWebHostClass();
  // WS_CHILD is always added to the given style.
  const gui::Hwnd page = gui::CreateWindowEx(0, kWebHostClass, url, style | gui::WS_CHILD, x, y,
                                             width, height, parent);
  // The shell is asked to open the address only when the window exists and the address is not
  // empty; its result is ignored.
  if (page != 0 && !url.empty()) (void)os::ShellOpen(url);
  return page;
}

gui::Hwnd HwndOf(const Value& v) {
  return v.IsNumber() ? static_cast<gui::Hwnd>(static_cast<int64_t>(v.num())) : 0;
}

}  // namespace

const ClassInfo& TWebPage::WebPageClass() {
  static const ClassInfo info = ClassInfo("TWEBPAGE", &ControlClass()).Bind<&TWebPage::cUrl>("cUrl");
  return info;
}

const ClassInfo& TWebPage::Class() const { return WebPageClass(); }

void TWebPage::New(int top, int left, int width, int height, ui::ControlOwner* owner,
                   std::string url, std::optional<uint32_t> style) {
  nTop = top;
  nLeft = left;
  // Width and height become the far edges: top 10 with height 100 gives nBottom 110.
  nBottom = top + height;
  nRight = left + width;
  nStyle = style.value_or(gui::WS_CHILD | gui::WS_VISIBLE);
  oWnd = owner;
  cUrl = std::move(url);
  RegisterWebHostClass();
  lRegistered = true;
  if (owner == nullptr) return;
  auto self = std::static_pointer_cast<ui::TControl>(shared_from_this());
  // When the owner already has a window, the page is made now. Otherwise the owner takes it
  // through DefControl and the window comes later, in Initiate.
  if (owner->OwnerHwnd() != 0) {
    hWnd = INCRUSTA_WEB(owner->OwnerHwnd(), cUrl, left, top, width, height, nStyle);
    Attach();
    owner->AddControl(self);
  } else {
    made_by_new_ = true;
    owner->DefControl(self);
  }
}

void TWebPage::ReDefine(int id, ui::ControlOwner* owner, std::string url) {
  nId = id;
  oWnd = owner;
  cUrl = std::move(url);
  RegisterWebHostClass();
  lRegistered = true;
  if (owner != nullptr) owner->DefControl(std::static_pointer_cast<ui::TControl>(shared_from_this()));
}

// When the base Initiate leaves a window in hWnd, that window serves only as a placeholder and is
// replaced by a page window with its place and size.
void TWebPage::Initiate(gui::Hwnd dlg) {
  TControl::Initiate(dlg);
  if (hWnd == 0) return;
  const gui::Hwnd placeholder = hWnd;
  // The placeholder's screen rectangle is mapped into the dialog's client coordinates, where the
  // new child is placed.
  const gui::Rect r = gui::MapWindowRect(0, dlg, gui::GetWindowRect(placeholder));
  // A style set by New wins; a zero style takes the placeholder's.
  const uint32_t style =
      nStyle != 0 ? nStyle : static_cast<uint32_t>(gui::GetWindowLong(placeholder, gui::GWL_STYLE));
  // The control lets go of the placeholder before destroying it, and is attached again to the new
  // window.
  Detach();
  gui::DestroyWindow(placeholder);
  hWnd = INCRUSTA_WEB(dlg, cUrl, r.left, r.top, r.Width(), r.Height(), style);
  Attach();
}

bool TActiveX::ReDefineComponent(int id, ui::ControlOwner* owner, std::string_view prog_id) {
  // Only that component name, in any case, is accepted. Any other returns false, which the script
  // method turns into nil.
  if (ToUpper(prog_id) != "SHELL.EXPLORER.2") return false;
  // An empty address opens nothing until Navigate is called.
  ReDefine(id, owner, "");
  return true;
}

void TActiveX::Navigate(std::string url) {
  cUrl = std::move(url);
  if (hWnd == 0) return;
  gui::SetWindowText(hWnd, cUrl);
  // The repaint shows the new address before the shell opens it.
  gui::InvalidateRect(hWnd, nullptr, true);
  if (!cUrl.empty()) (void)os::ShellOpen(cUrl);
}

const ClassInfo& TActiveX::Class() const {
  static const ClassInfo info =
      ClassInfo("TACTIVEX", &TWebPage::WebPageClass())
          .Method("ReDefine",
                  [](Object& self, Args a) -> Value {
                    const bool made = static_cast<TActiveX&>(self).ReDefineComponent(
                        ui::NumArg(a[0], 0), ui::OwnerArg(a[1]), a[2].AsText());
                    return made ? Value::FromObject(self.shared_from_this()) : Value();
                  })
          .Method("Navigate",
                  [](Object& self, Args a) -> Value {
                    static_cast<TActiveX&>(self).Navigate(std::string(a[0].AsText()));
                    return Value();
                  })
          .Method("Do", [](Object& self, Args a) -> Value {
            // Only the "NAVIGATE" verb, in any case, is handled, with the address as the second
            // argument; other verbs do nothing.
            if (ToUpper(a[0].AsText()) == "NAVIGATE") {
              static_cast<TActiveX&>(self).Navigate(std::string(a[1].AsText()));
            }
            return Value();
          });
  return info;
}

gui::Hwnd INCRUSTA_WEB(gui::Hwnd parent, std::string_view url, int x, int y, int width, int height,
                       uint32_t style) {
  const std::optional<Value> hosted = CallIfRegistered(
      "INCRUSTA_WEB", {Value::Int(parent), Value::Text(url), Value::Int(x), Value::Int(y),
                       Value::Int(width), Value::Int(height), Value::Int(style)});
  // This file's own INCRUSTA_WEB registration calls OurWebHost directly, so finding it here does
  // not recurse. A hosted result that is not a number gives 0.
  return hosted ? HwndOf(*hosted) : OurWebHost(parent, url, x, y, width, height, style);
}

gui::Hwnd FINDWINDOWEX(gui::Hwnd parent, std::string_view class_name) {
  return gui::FindWindowEx(parent, 0, class_name, "");
}

int ADJUSTWEB(const ui::TWindow& window) {
  const gui::Hwnd page = FINDWINDOWEX(window.hWnd, kWebHostClass);
  if (page != 0) {
    const gui::Rect r = gui::GetWindowRect(window.hWnd);
    // The page reaches 2 pixels beyond each edge of the window's outer rectangle: a 400 by 300
    // window gives a 404 by 304 page at (-2, -2).
    gui::SetWindowPos(page, 0, -2, -2, r.Width() + 4, r.Height() + 4, gui::SWP_NOZORDER);
  }
  return 0;
}

void RegisterWebPageFunctions(FunctionTable& table) {
  table.Register("INCRUSTA_WEB", [](Args a) {
    // Non-numeric handles give 0, and a non-numeric style defaults to a visible child.
    return Value::Int(OurWebHost(HwndOf(a[0]), a[1].AsText(), static_cast<int>(a[2].AsNumber()),
                                 static_cast<int>(a[3].AsNumber()),
                                 static_cast<int>(a[4].AsNumber()),
                                 static_cast<int>(a[5].AsNumber()),
                                 static_cast<uint32_t>(a[6].AsNumber(gui::WS_CHILD | gui::WS_VISIBLE))));
  });
  table.Register("FINDWINDOWEX", [](Args a) {
    return Value::Int(FINDWINDOWEX(HwndOf(a[0]), a[1].AsText()));
  });
  table.Register("ADJUSTWEB", [](Args a) {
    if (a[0].IsObject()) {
      // Anything but a window object gives 0.
      if (auto* w = dynamic_cast<ui::TWindow*>(a[0].object().get())) return Value::Int(ADJUSTWEB(*w));
    }
    return Value::Int(0);
  });
  table.Register("TWEBPAGE", [](Args) { return Value::FromObject(std::make_shared<TWebPage>()); });
  table.Register("TACTIVEX", [](Args) { return Value::FromObject(std::make_shared<TActiveX>()); });
}

}  // namespace xb::framework
