/*
 * Builds the progress meter control. The window class is registered on first use, together with a
 * progress reader that gives the displays the range, position, caption and colours of the TMeter
 * behind a window. Percent turns nActual and nTotal into a whole 0..100 figure, which Paint,
 * ShownText and the reader all use. Set stores a value and may repaint at once and pump messages.
 * The file also registers the kit's script functions and describes the module.
 */
#include "ui/kit/meter.h"
#include "ui/kit/menu.h"

#include <algorithm>

#include "platform/gui/color.h"
#include "platform/gui/controls_progress.h"
#include "platform/gui/message.h"
#include "platform/xbase/function_table.h"
#include "ui/kit/button.h"
#include "ui/kit/clipboard.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/kit/msgbar.h"
#include "ui/kit/preview.h"
#include "ui/kit/scrollbar.h"
#include "ui/kit/timer.h"

namespace xb::ui {

void RegisterMeterClass() {
  // Only the first successful registration installs the reader, so the repeated calls from
  // ReDefine and TMETER do not add it again.
  if (!TControl::RegisterKitClass(kMeterClass)) return;
  // The displays show a meter as a progress bar: they read it through its object.
  gui::RegisterProgressReader(kMeterClass, [](gui::Hwnd hwnd, gui::ProgressInfo* info) {
    // A window of this class whose object is not a TMeter yields false, and the display gets no
    // progress data from it.
    const auto* meter = dynamic_cast<const TMeter*>(TControl::FromHwnd(hwnd));
    if (meter == nullptr) return false;
    info->min = 0;
    info->max = 100;
    // The range is fixed at 0..100, so the position is Percent() and not the raw nActual.
    info->pos = meter->Percent();
    info->caption = meter->cText;
    info->show_percent = meter->lPercentage;
    info->colors = {meter->colors.pane, meter->colors.text, meter->colors.bar,
                    meter->colors.bar_text};
    return true;
  });
}

std::shared_ptr<TMeter> TMeter::ReDefine(int id, ControlOwner* owner, std::string_view caption,
                                         int64_t total, const Colors& colors, bool percentage,
                                         std::shared_ptr<kit::TFont> font) {
  // The class is registered before the meter exists, so the owner can create its window under this
  // class later.
  RegisterMeterClass();
  auto meter = std::make_shared<TMeter>();
  meter->nId = id;
  meter->oWnd = owner;
  meter->cText = std::string(caption);
  meter->nTotal = total;
  meter->colors = colors;
  meter->lPercentage = percentage;
  meter->oFont = std::move(font);
  // The control's own colours take the text and pane entries; Paint reads the bar colours from
  // `colors`.
  meter->SetColor(colors.text, colors.pane);
  // Without an owner, the returned pointer is the meter's only keeper.
  if (owner != nullptr) owner->DefControl(meter);
  return meter;
}

const ClassInfo& TMeter::Class() const {
  // The ClassInfo is built once, on the first call. nActual gets only a getter, so scripts change
  // it through Set, which may repaint.
  static const ClassInfo info =
      ClassInfo("TMETER", &TControl::ControlClass())
          .Bind<&TMeter::cText>("cText")
          .Bind<&TMeter::lPercentage>("lPercentage")
          .Data("nTotal", [](Object& self) { return Value::Int(static_cast<TMeter&>(self).nTotal); },
                [](Object& self, const Value& v) {
                  static_cast<TMeter&>(self).nTotal = static_cast<int64_t>(v.AsNumber(0));
                })
          .Data("nActual",
                [](Object& self) { return Value::Int(static_cast<TMeter&>(self).nActual); })
          .Method("Set",
                  [](Object& self, Args args) -> Value {
                    // A missing or non-numeric argument becomes 0.
                    static_cast<TMeter&>(self).Set(static_cast<int64_t>(args[0].AsNumber(0)));
                    return {};
                  })
          .Method("SetTotal",
                  [](Object& self, Args args) -> Value {
                    static_cast<TMeter&>(self).SetTotal(static_cast<int64_t>(args[0].AsNumber(0)));
                    return {};
                  });
  return info;
}

void TMeter::Initiate(gui::Hwnd dlg) {
  TControl::Initiate(dlg);
  // A meter made without a font takes the owner's font when its window is bound.
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
}

int TMeter::Percent() const {
  if (nTotal <= 0) return 0;
  // Integer division truncates: 45 of 200 gives 4500 / 200 = 22. Values above the total give 100,
  // and negative values give 0.
  return static_cast<int>(std::clamp<int64_t>(nActual * 100 / nTotal, 0, 100));
}

std::string TMeter::ShownText() const {
  if (!lPercentage) return cText;
  std::string text = cText;
  // An empty caption leaves only the figure, as "22%", with no leading space.
  if (!text.empty()) text += ' ';
  return text + std::to_string(Percent()) + "%";
}

void TMeter::Set(int64_t value) {
  nActual = value;
  // Below 1% of the total a set is silent: a job that sets the value on every record yields to
  // the loop about a hundred times, not once a record.
  if (nActual * 100 >= nTotal) {
    // Once the value reaches 1% of the total, every later set repaints. With a total of 0, any
    // value of 0 or more repaints.
    Refresh();
    gui::ProcessPendingMessages();
  }
}

void TMeter::Paint(gui::Dc& dc) {
  const gui::Rect client = gui::GetClientRect(hWnd);
  // A client 200 pixels wide at 22% gives a bar 44 pixels wide, starting at the left edge.
  const int bar_right = client.left + client.Width() * Percent() / 100;
  const gui::Rect bar{client.left, client.top, bar_right, client.bottom};
  const gui::Rect rest{bar_right, client.top, client.right, client.bottom};
  // The pane is filled only to the right of the bar, so the two fills never overlap.
  gui::FillRect(dc, rest, *gui::CreateSolidBrush(colors.pane));
  gui::FillRect(dc, bar, *gui::CreateSolidBrush(colors.bar));

  const std::string text = ShownText();
  if (text.empty()) return;
  if (oFont != nullptr) dc.SelectObject(oFont->hFont());
  dc.SetBkMode(gui::kTransparent);
  constexpr unsigned kFlags = gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine |
                              gui::kDtNoPrefix;
  // The text in two halves: over the pane in the text colour, over the bar in the bar text
  // colour, so that it stays readable where the bar passes under it; a colour too close to what
  // it is written over gives way to black or white.
  dc.SaveDc();
  // The save/restore pair bounds each clip, so the second pass is not confined to the pane's part.
  dc.IntersectClipRect(rest);
  dc.SetTextColor(gui::ReadableTextColor(colors.text, colors.pane));
  gui::Rect r = client;
  gui::DrawText(dc, text, r, kFlags);
  dc.RestoreDc();
  // At 0% the bar has no width, and the second pass is skipped.
  if (bar.IsEmpty()) return;
  dc.SaveDc();
  dc.IntersectClipRect(bar);
  dc.SetTextColor(gui::ReadableTextColor(colors.bar_text, colors.bar));
  // The rectangle is reset from client so that both passes lay the text out in the same place and
  // the two halves line up.
  r = client;
  gui::DrawText(dc, text, r, kFlags);
  dc.RestoreDc();
}

void RegisterUiKitFunctions(FunctionTable& table) {
  RegisterMenuFunctions(table);
  table.Register("TMETER", [](Args) -> Value {
    RegisterMeterClass();
    // A script-made meter has no owner, id or window yet.
    return Value::FromObject(std::make_shared<TMeter>());
  });
  RegisterGetFunctions(table);
  RegisterButtonFunctions(table);
  RegisterListFunctions(table);
  RegisterScrollBarFunctions(table);
  RegisterMsgBarFunctions(table);
  RegisterTimerFunctions(table);
  RegisterClipboardFunctions(table);
}

Module UiKitModule() {
  // The print preview hook comes in through the module's install step, not through function
  // registration.
  return {.name = "ui kit", .needs = {"runtime"}, .register_functions = RegisterUiKitFunctions,
          .install_hooks = InstallPreview};
}

}  // namespace xb::ui
