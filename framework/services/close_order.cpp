// The panel's close order: a countdown note, then the host's main window is ended.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/data/dialogs/by_name.h"
#include "framework/services/panel_link.h"
#include "platform/gui/message.h"
#include "platform/gui/timer.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/look/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// The countdown timer on the dialog's window; it is killed by this id once the dialog has closed.
constexpr uintptr_t kCountdownTimerId = 1;
// The first tick shows this count, each later tick one less, and the tick that reaches 0 closes
// the dialog.
constexpr int kCountdownSeconds = 10;

}  // namespace

void QZCC_CLOSEAPP() {
  ui::TDialog::Options o;
  o.top = 0, o.left = 0, o.bottom = 6, o.right = 50;
  o.title = std::string("Atención"_w);
  o.font = DialogFont();
  auto dialog = ui::TDialog::New(o);
  ui::TDialog* dlg = dialog.get();
  const Value self = Value::FromObject(dialog);
  // The button's action, the timer and the valid check all share this flag. The dialog closes only
  // once it is set.
  auto closing = std::make_shared<bool>(false);

  const auto& metrics = o.font->hFont()->metrics();
  ui::TSay::NewOptions label;
  label.row = 1;
  label.col = 1;
  label.font = o.font;
  const std::string notice(
      "Se ha detectado un Error Grave y la aplicación se cerrará en 10 Seg."_w);
  label.get = [notice] { return Value::Text(notice); };
  // Four more than the notice's measured width, so the label does not clip it.
  label.width = o.font->hFont()->TextWidth(notice) + 4;

  auto button = std::make_shared<ui::TButton>();
  {
    std::vector<Value> args(17);
    args[0] = Value::Int(30);
    args[1] = Value::Int(135);
    args[2] = Value::Text("Cerrar en ...");
    args[3] = self;
    // The button closes the dialog before the countdown ends. The flag is set first so the valid
    // check lets End through.
    args[4] = ActionBlock([dlg, closing] {
      *closing = true;
      dlg->End(1);
    });
    // At least 60 by 10 pixels, and as large as its longest caption needs.
    const int caption_width = o.font->hFont()->TextWidth("Cerrando en 10 s.") + 16;
    args[5] = Value::Int(std::max(60, caption_width));
    // The font height can be negative, hence abs: a height of -13 gives max(10, 21) = 21.
    args[6] = Value::Int(std::max(10, std::abs(metrics.height) + 8));
    args[10] = Value::Logical(true);  // pixels
    button->New(Args(std::span<Value>(args)));
  }
  ui::TButton* countdown_button = button.get();
  // Stays -1 until the first tick; the timer starts only when the dialog is first shown.
  auto count = std::make_shared<int>(-1);
  dlg->bStart = [dlg, closing, count, countdown_button] {
    gui::SetTimer(dlg->hWnd, kCountdownTimerId, kCloseOrderTickMillis,
                  [dlg, closing, count, countdown_button](gui::Hwnd, uintptr_t, uint64_t) {
                    *count = *count < 0 ? kCountdownSeconds : *count - 1;
                    // Ticks 1 to 10 show 10 down to 1; tick 11 reaches 0 and closes the dialog.
                    if (*count > 0) {
                      countdown_button->SetText("Cerrando en " + std::to_string(*count) + " s.");
                    } else if (!*closing) {
                      *closing = true;
                      dlg->End(1);
                      return;
                    }
                    gui::ProcessPendingMessages();
                  });
  };
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  show.valid = [closing] { return *closing; };
  // The label is made on the live dialog, as dialogs built in memory make theirs.
  show.init = [label](ui::TDialog& live) {
    ui::TSay::New(&live, label);
    return true;
  };
  dialog->Activate(show);
  // The timer is stopped after the close, and only when the window handle is not 0.
  if (dialog->hWnd != 0) gui::KillTimer(dialog->hWnd, kCountdownTimerId);
  if (const auto main = MainWindow()) {
    // The main window's valid check is replaced so that its End cannot be refused.
    main->bValid = [] { return true; };
    main->End();
  }
}

}  // namespace xb::framework
