// gui-demo: a small run of the window system on the terminal display. A caption-less dialog with a
// banner text and two meters does its work on its first paint (four "companies", each with a few
// steps of the second meter), refuses to close until the work is done, and a message box reports
// the end. Meters appear as progress bars on stderr (redrawn in place on a terminal, as lines
// otherwise); the box is printed and acknowledged (read from stdin only when it is a terminal).
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/xbase/text.h"

namespace {

using namespace xb::gui;
using namespace xb::literals;

constexpr int kTotal = 120;
constexpr int kPartial = 121;

DialogTemplate ProgressTemplate() {
  DialogTemplate t;
  t.font_face = "Arial";
  t.font_points = 8;
  t.style = WS_POPUP | DS_MODALFRAME | DS_CENTER;
  t.rect = {16, 13, 16 + 293, 13 + 85};
  auto add = [&t](const char* cls, int id, std::string caption, uint32_t style, Rect r) {
    DialogItem item;
    item.class_name = cls;
    item.id = id;
    item.caption = std::move(caption);
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.rect = r;
    t.items.push_back(std::move(item));
  };
  add("STATIC", -1, "", SS_WHITEFRAME, {3, 37, 3 + 287, 37 + 17});
  add(kProgressClass, kTotal, "PROCESO TOTAL ACTUALIZACION", 0, {6, 41, 6 + 280, 41 + 9});
  add("STATIC", -1, std::string("Proceso de Revisión"_w), SS_CENTER, {3, 24, 3 + 285, 24 + 8});
  add("STATIC", -1, "", SS_WHITEFRAME, {3, 59, 3 + 287, 59 + 17});
  add(kProgressClass, kPartial, "PROCESO PARCIAL", 0, {6, 63, 6 + 280, 63 + 9});
  return t;
}

struct Run {
  bool started = false;
  bool done = false;
  bool slow = false;  // a person watches: leave time to see the bars move
};

void Work(Hwnd dlg, Run& run) {
  const Hwnd total = GetDlgItem(dlg, kTotal);
  const Hwnd partial = GetDlgItem(dlg, kPartial);
  const char* companies[] = {"0001", "0002", "0003", "0004"};
  SendMessage(total, PBM_SETRANGE32, 0, 4);
  int n = 0;
  for (const char* code : companies) {
    SetWindowText(total, std::string("Actualizando empresa  ") + code);
    SendMessage(total, PBM_SETPOS, static_cast<WParam>(++n));
    UpdateWindow(total);
    SendMessage(partial, PBM_SETRANGE32, 0, 5);
    for (int step = 1; step <= 5; ++step) {
      SendMessage(partial, PBM_SETPOS, static_cast<WParam>(step));
      UpdateWindow(partial);
      ProcessPendingMessages();
      if (run.slow) xb::os::CurrentClock().Sleep(60);
    }
  }
  run.done = true;
  EndDialog(dlg, IDOK);
}

}  // namespace

int main() {
  SetDisplay(MakeTerminalDisplayForProcess());
  Run run;
  run.slow = ::isatty(STDERR_FILENO) != 0;
  const ProgressColors colors{Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(0, 0, 255),
                              Rgb(255, 255, 0)};
  const intptr_t r = DialogBoxIndirect(
      ProgressTemplate(), 0, [&](Hwnd dlg, uint32_t msg, WParam w, LParam) -> intptr_t {
        switch (msg) {
          case WM_INITDIALOG:
            SetProgressColors(GetDlgItem(dlg, kTotal), colors);
            SetProgressColors(GetDlgItem(dlg, kPartial), colors);
            return 1;
          case WM_PAINT: {
            PaintStruct ps;
            { Dc dc = BeginPaint(dlg, &ps); }
            EndPaint(dlg, ps);
            if (!run.started) {
              run.started = true;  // the work runs once, inside the first paint
              Work(dlg, run);
            }
            return 1;
          }
          case WM_COMMAND:
            // Closing is refused until the work is done.
            if (LoWord(w) == IDCANCEL && run.done) EndDialog(dlg, IDCANCEL);
            return 1;
          default:
            return 0;
        }
      });
  if (r != IDOK) {
    std::fprintf(stderr, "gui-demo: the progress dialog ended early (%ld)\n", static_cast<long>(r));
    return 1;
  }
  MessageBox(0, "Actualización terminada"_w, "Información"_w, MB_OK | MB_ICONINFORMATION);
  return 0;
}
