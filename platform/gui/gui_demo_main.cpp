// gui-demo: a small run of the window system. A caption-less dialog with a banner text and two
// meters does its work on its first paint (four "companies", each with a few steps of the second
// meter), refuses to close until the work is done, and a message box reports the end.
//
// The display: real windows when $DISPLAY is set, else the terminal; `--display=NAME` (or
// $XB_DISPLAY) forces offscreen, terminal or x11. On X11 a form ("Empresa", a check box,
// Aceptar/Cancelar) opens first and waits for the person, who is told so on stderr; Aceptar runs
// the progress dialog, and the closing box waits to be acknowledged. `--png=FOLDER` saves each
// window there as a PNG: the form just before it closes, the progress dialog halfway, the box once
// it is drawn. On the terminal the meters appear as progress bars on stderr (redrawn in place on a
// terminal, as lines otherwise) and the box is printed and acknowledged (read from stdin only when
// it is a terminal), so it has no picture.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/demo_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/messagebox.h"
#include "platform/gui/timer.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/xbase/program.h"
#include "platform/xbase/text.h"

namespace {

using namespace xb::gui;
using namespace xb::literals;

struct Run {
  bool started = false;
  bool done = false;
  bool slow = false;  // a person watches: leave time to see the bars move
  std::string png_folder;
};

void SaveShot(const Run& run, Hwnd dlg, const char* name) {
  if (run.png_folder.empty()) return;
  const std::string path = run.png_folder + "/" + name + ".png";
  if (const std::string error = SaveWindowPng(dlg, path); !error.empty()) {
    std::fprintf(stderr, "gui-demo: %s: %s\n", path.c_str(), error.c_str());
  }
}

void Work(Hwnd dlg, Run& run) {
  const Hwnd total = GetDlgItem(dlg, kDemoTotalMeter);
  const Hwnd partial = GetDlgItem(dlg, kDemoPartialMeter);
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
      // Halfway, where each meter's text lies partly over its bar and partly over its pane.
      if (n == 2 && step == 2) SaveShot(run, dlg, "progress");
    }
  }
  run.done = true;
  EndDialog(dlg, IDOK);
}

intptr_t RunProgress(Run& run) {
  const ProgressColors colors{Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(0, 0, 255),
                              Rgb(255, 255, 0)};
  return DialogBoxIndirect(
      DemoProgressTemplate(), 0, [&](Hwnd dlg, uint32_t msg, WParam w, LParam) -> intptr_t {
        switch (msg) {
          case WM_INITDIALOG:
            SetProgressColors(GetDlgItem(dlg, kDemoTotalMeter), colors);
            SetProgressColors(GetDlgItem(dlg, kDemoPartialMeter), colors);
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
}

// The form; true when the person chose Aceptar.
bool RunForm(Run& run) {
  const intptr_t r = DialogBoxIndirect(
      DemoFormTemplate(), 0, [&](Hwnd dlg, uint32_t msg, WParam w, LParam) -> intptr_t {
        if (msg == WM_INITDIALOG) {
          SetDlgItemText(dlg, kDemoCompanyEdit, "0001");
          return 1;
        }
        if (msg == WM_COMMAND && (LoWord(w) == IDOK || LoWord(w) == IDCANCEL)) {
          SaveShot(run, dlg, "form");
          EndDialog(dlg, LoWord(w));
          return 1;
        }
        return 0;
      });
  return r == IDOK;
}

// The closing box; with --png, saved as box.png once it is drawn (a timer of the box's own loop
// finds it). A box the display answers itself (the terminal) is no window and has no picture.
void ReportTheEnd(const Run& run) {
  const std::string caption(std::string_view("Información"_w));
  if (!run.png_folder.empty()) {
    SetOneShotTimer(0, 0, 50, [&run, caption](Hwnd, uintptr_t, uint64_t) {
      if (const Hwnd box = FindWindow("", caption); box != 0) SaveShot(run, box, "box");
    });
  }
  MessageBox(0, "Actualización terminada"_w, caption, MB_OK | MB_ICONINFORMATION);
}

constexpr const char* kUsage =
    "usage: gui-demo [--display=offscreen|terminal|x11] [--png=FOLDER]\n"
    "A short run of the window system: a progress dialog whose two meters fill up, then a message\n"
    "box. With real windows (an X display) a form opens first and waits for you: Aceptar goes on,\n"
    "Cancelar ends; the box waits for Aceptar. On the terminal the meters are progress bars and\n"
    "the box is printed. --png=FOLDER saves each window there as a PNG (form.png, progress.png,\n"
    "box.png; on the terminal the box is text and has no picture).\n";

}  // namespace

int main(int argc, char** argv) {
  Run run;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg.rfind("--png=", 0) == 0 && arg.size() > 6) {
      run.png_folder = arg.substr(6);
    } else if (arg.rfind("--display=", 0) != 0) {
      std::fprintf(stderr, "gui-demo: unknown argument %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  xb::SetUpProgramOrExit("gui-demo", {xb::RuntimeModule()});
  SetDisplay(MakeDisplayForProcess(RequestedDisplay(argc, argv)));
  const bool windows = std::string(CurrentDisplay().Name()) == "x11";
  run.slow = windows || ::isatty(STDERR_FILENO) != 0;
  if (windows) {
    std::fputs("gui-demo: the form waits in its window: Aceptar goes on, Cancelar ends\n", stderr);
    if (!RunForm(run)) return 0;
  }
  const intptr_t r = RunProgress(run);
  if (r != IDOK) {
    std::fprintf(stderr, "gui-demo: the progress dialog ended early (%ld)\n", static_cast<long>(r));
    return 1;
  }
  if (windows) std::fputs("gui-demo: the message box waits for Aceptar\n", stderr);
  ReportTheEnd(run);
  return 0;
}
