#include "ui/kit/control.h"

#include <unordered_map>

#include "platform/gui/dialog.h"

namespace xb::ui {
namespace {

// Handle -> object of the kit classes' windows. A window handle is unique among live windows,
// and Detach runs before a control object goes, so no entry outlives its object.
std::unordered_map<gui::Hwnd, TControl*>& Attached() {
  static std::unordered_map<gui::Hwnd, TControl*> map;
  return map;
}

}  // namespace

TControl::~TControl() { Detach(); }

const ClassInfo& TControl::ControlClass() {
  static const ClassInfo info = ClassInfo("TCONTROL")
                                    .Bind<&TControl::nId>("nId")
                                    .Bind<&TControl::nTop>("nTop")
                                    .Bind<&TControl::nLeft>("nLeft")
                                    .Bind<&TControl::nBottom>("nBottom")
                                    .Bind<&TControl::nRight>("nRight")
                                    .Bind<&TControl::nClrText>("nClrText")
                                    .Bind<&TControl::nClrPane>("nClrPane")
                                    .Bind<&TControl::cCaption>("cCaption")
                                    .Bind<&TControl::lClassic>("lClassic")
                                    .Bind<&TControl::lUpdate>("lUpdate")
                                    .Method("Refresh", [](Object& self, Args) -> Value {
                                      static_cast<TControl&>(self).Refresh();
                                      return {};
                                    });
  return info;
}

const ClassInfo& TControl::Class() const { return ControlClass(); }

void TControl::Initiate(gui::Hwnd dlg) {
  hWnd = gui::GetDlgItem(dlg, nId);
  if (hWnd == 0) return;
  const gui::Rect r = gui::MapWindowRect(0, dlg, gui::GetWindowRect(hWnd));
  nTop = r.top;
  nLeft = r.left;
  nBottom = r.bottom - 1;
  nRight = r.right - 1;
  Attach();
}

gui::LResult TControl::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  if (msg == gui::WM_PAINT) {
    gui::PaintStruct ps;
    gui::Dc dc = gui::BeginPaint(hWnd, &ps);
    Paint(dc);
    gui::EndPaint(hWnd, ps);
    return 0;
  }
  if (msg == gui::WM_ERASEBKGND) return 1;  // Paint covers the whole control
  return gui::DefWindowProc(hWnd, msg, w, l);
}

void TControl::Refresh() {
  if (hWnd == 0 || !gui::IsWindow(hWnd)) return;
  gui::InvalidateRect(hWnd, nullptr, false);
  gui::UpdateWindow(hWnd);
}

void TControl::SetColor(gui::ColorRef text, gui::ColorRef pane) {
  nClrText = Value::Int(text);
  nClrPane = Value::Int(pane);
  oBrush = gui::CreateSolidBrush(pane);
}

TControl* TControl::FromHwnd(gui::Hwnd hwnd) {
  auto it = Attached().find(hwnd);
  return it == Attached().end() ? nullptr : it->second;
}

gui::WndProc TControl::WindowProcFor() {
  return [](gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) -> gui::LResult {
    TControl* control = FromHwnd(hwnd);
    if (msg == gui::WM_NCDESTROY && control != nullptr) {
      control->Detach();
      control->hWnd = 0;
      return gui::DefWindowProc(hwnd, msg, w, l);
    }
    if (control == nullptr) {
      // Before Initiate (the template made the window) the control paints nothing of its own.
      if (msg == gui::WM_PAINT) {
        gui::PaintStruct ps;
        gui::BeginPaint(hwnd, &ps);
        gui::EndPaint(hwnd, ps);
        return 0;
      }
      return gui::DefWindowProc(hwnd, msg, w, l);
    }
    return control->HandleEvent(msg, w, l);
  };
}

void TControl::Attach() {
  if (hWnd != 0) Attached()[hWnd] = this;
}

void TControl::Detach() {
  for (auto it = Attached().begin(); it != Attached().end();) {
    it = it->second == this ? Attached().erase(it) : std::next(it);
  }
}

}  // namespace xb::ui
