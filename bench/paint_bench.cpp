// Painting speed of the drawing layer: a 300 x 100 dialog with six controls painted into an
// image, as a dialog's paint does it (background brush, then each control's frame and text).
// The target is at least 2,000 paints a second on one core.
// BM_PaintDialogWindowX11 paints a real dialog on the X11 display (a private Xvfb) beside
// BM_PaintDialogWindow's off-screen figure. BM_PaintTwentyControlDialog repaints a dialog of
// twenty controls of every standard kind (goal: 2,000 a second on one core; XB_PAINT_BENCH_PNG
// names a file to save its picture in), and BM_TypeIntoMemo types into memos of ten thousand
// and a million bytes side by side: a key must cost about the same in both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/gui/controls.h"
#include "platform/gui/controls_tab.h"
#include "platform/gui/controls_treeview.h"
#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/display_x11.h"
#include "platform/gui/message.h"
#include "platform/gui/xvfb_server.h"
#include "platform/os/clock.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"

namespace xb::gui {
namespace {

constexpr ColorRef kDialogBackground = 13292503;

struct Control {
  Rect rect;
  const char* text;
  bool sunken;  // an entry field: sunken edge, white inside, text at the left
};

constexpr Control kControls[] = {
    {{10, 10, 90, 24}, "Empresa:", false},
    {{100, 10, 290, 24}, "0001 Distribuciones del Norte", true},
    {{10, 30, 90, 44}, "Ejercicio:", false},
    {{100, 30, 160, 44}, "2011", true},
    {{130, 70, 205, 92}, "&Aceptar", false},
    {{215, 70, 290, 92}, "&Cancelar", false},
};

void PaintDialog(Dc& dc, const Brush& background, const FontPtr& font) {
  FillRect(dc, {0, 0, 300, 100}, background);
  dc.SelectObject(font);
  dc.SetBkMode(kTransparent);
  for (const Control& c : kControls) {
    Rect r = c.rect;
    if (c.sunken) {
      DrawEdge(dc, r, kEdgeSunken, kBfRect | kBfAdjust);
      FillRect(dc, r, *GetSysColorBrush(kColorWindow));
      r.left += 2;
      DrawText(dc, c.text, r, kDtSingleLine | kDtVCenter | kDtLeft | kDtNoPrefix);
    } else if (c.text[0] == '&') {
      DrawEdge(dc, r, kEdgeRaised, kBfRect | kBfMiddle | kBfAdjust);
      DrawText(dc, c.text, r, kDtSingleLine | kDtVCenter | kDtCenter);
    } else {
      DrawText(dc, c.text, r, kDtSingleLine | kDtVCenter | kDtLeft);
    }
  }
}

void BM_PaintDialog(benchmark::State& state) {
  auto surface = std::make_shared<Bitmap>(300, 100);
  Dc dc = Dc::ForSurface(surface);
  const BrushPtr background = CreateSolidBrush(kDialogBackground);
  const FontPtr font = CreateFont("MS Sans Serif", -11);
  for (auto _ : state) {
    PaintDialog(dc, *background, font);
    benchmark::DoNotOptimize(surface->Row(0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintDialog);

// The same paint into a memory bitmap copied to the window's surface, as flicker-free painters do.
void BM_PaintDialogBuffered(benchmark::State& state) {
  auto surface = std::make_shared<Bitmap>(300, 100);
  Dc window = Dc::ForSurface(surface);
  Dc memory = Dc::CreateCompatible(&window);
  memory.SelectObject(CreateBitmap(300, 100));
  const BrushPtr background = CreateSolidBrush(kDialogBackground);
  const FontPtr font = CreateFont("MS Sans Serif", -11);
  for (auto _ : state) {
    PaintDialog(memory, *background, font);
    BitBlt(window, 0, 0, 300, 100, &memory, 0, 0, kSrcCopy);
    benchmark::DoNotOptimize(surface->Row(0));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaintDialogBuffered);

void BM_DrawTextWordBreak(benchmark::State& state) {
  auto surface = std::make_shared<Bitmap>(400, 200);
  Dc dc = Dc::ForSurface(surface);
  dc.SelectObject(CreateFont("MS Sans Serif", -11));
  const char* text =
      "No se ha podido abrir la tabla de asientos de la empresa porque otro usuario la tiene "
      "abierta en exclusiva; vuelva a intentarlo dentro de unos minutos.";
  for (auto _ : state) {
    Rect r{1, 1, 375, 30};
    benchmark::DoNotOptimize(DrawText(dc, text, r, kDtWordBreak | kDtCalcRect));
    r = {1, 1, 375, 200};
    DrawText(dc, text, r, kDtWordBreak);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawTextWordBreak);


// Adds a visible child control to a dialog template (box in dialog units).
void AddItem(DialogTemplate& t, const char* cls, int id, const char* text, uint32_t style, Rect r) {
  DialogItem item;
  item.class_name = cls;
  item.id = id;
  item.caption = text;
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.rect = r;
  t.items.push_back(item);
}

// A real dialog of the window system: six controls (two labels, two entry fields, two push
// buttons) made from a template.
Hwnd MakeCompanyDialog() {
  DialogTemplate t;
  t.caption = "Empresa";
  t.font_face = "MS Sans Serif";
  t.font_points = 8;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.rect = {0, 0, 200, 62};
  auto add = [&t](const char* cls, int id, const char* text, uint32_t style, Rect r) {
    AddItem(t, cls, id, text, style, r);
  };
  add("STATIC", -1, "Empresa:", SS_LEFT, {6, 6, 60, 16});
  add("EDIT", 101, "0001 Distribuciones del Norte", WS_BORDER | WS_TABSTOP, {64, 5, 194, 17});
  add("STATIC", -1, "Ejercicio:", SS_LEFT, {6, 22, 60, 32});
  add("EDIT", 102, "2011", WS_BORDER | WS_TABSTOP, {64, 21, 104, 33});
  add("BUTTON", IDOK, "&Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, {86, 42, 136, 56});
  add("BUTTON", IDCANCEL, "&Cancelar", BS_PUSHBUTTON | WS_TABSTOP, {144, 42, 194, 56});
  return CreateDialogIndirect(t, 0, [](Hwnd, uint32_t m, WParam, LParam) -> intptr_t {
    return m == WM_INITDIALOG ? 1 : 0;
  });
}

// The whole window invalidated and repainted through the message procedures (background via
// WM_CTLCOLORDLG, frame, every control's WM_PAINT) into its image.
void BM_PaintDialogWindow(benchmark::State& state) {
  const Hwnd dlg = MakeCompanyDialog();
  ShowWindow(dlg, SW_SHOW);
  UpdateWindow(dlg);
  for (auto _ : state) {
    RedrawWindow(dlg);
    benchmark::DoNotOptimize(GetWindowSurface(dlg)->Row(0));
  }
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(dlg);
}
BENCHMARK(BM_PaintDialogWindow);

// A dialog of twenty controls of every standard kind: labels, entry fields, a memo, buttons,
// check boxes, a group box, a list, a combo box, a tree, a tab control and a scroll bar.
Hwnd MakeTwentyControlDialog() {
  DialogTemplate t;
  t.caption = "Datos de la empresa";
  t.font_face = "MS Sans Serif";
  t.font_points = 8;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  t.rect = {0, 0, 320, 200};
  auto add = [&t](const char* cls, int id, const char* text, uint32_t style, Rect r) {
    AddItem(t, cls, id, text, style, r);
  };
  add("STATIC", -1, "Empresa:", SS_LEFT, {6, 6, 50, 16});
  add("EDIT", 101, "0001 Distribuciones del Norte", WS_BORDER | WS_TABSTOP, {54, 5, 190, 17});
  add("STATIC", -1, "Ejercicio:", SS_LEFT, {6, 22, 50, 32});
  add("EDIT", 102, "2011", WS_BORDER | WS_TABSTOP, {54, 21, 90, 33});
  add("STATIC", -1, "NIF:", SS_LEFT, {96, 22, 116, 32});
  add("EDIT", 103, "B12345678", WS_BORDER | WS_TABSTOP, {118, 21, 190, 33});
  add("STATIC", -1, "Notas:", SS_LEFT, {6, 38, 50, 48});
  add("EDIT", 104, "Cierre trimestral pendiente.\r\nRevisar las amortizaciones.",
      WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, {54, 37, 190, 65});
  add("BUTTON", -1, "Opciones", BS_GROUPBOX, {6, 70, 120, 116});
  add("BUTTON", 201, "&Copia de seguridad", BS_AUTOCHECKBOX | WS_TABSTOP, {12, 80, 116, 90});
  add("BUTTON", 202, "&Reindexar", BS_AUTOCHECKBOX | WS_TABSTOP, {12, 92, 116, 102});
  add("BUTTON", 203, "&Informe", BS_AUTOCHECKBOX | WS_TABSTOP, {12, 104, 116, 114});
  add("LISTBOX", 301, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP, {126, 70, 190, 116});
  add("COMBOBOX", 302, "", CBS_DROPDOWNLIST | WS_TABSTOP, {6, 122, 120, 180});
  add(kTreeViewClass, 303, "", WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
      {196, 5, 314, 90});
  add(kTabControlClass, 304, "", WS_TABSTOP, {196, 96, 314, 150});
  add("SCROLLBAR", 305, "", SBS_HORZ, {126, 122, 190, 132});
  add("BUTTON", IDOK, "&Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, {154, 180, 204, 194});
  add("BUTTON", IDCANCEL, "&Cancelar", BS_PUSHBUTTON | WS_TABSTOP, {210, 180, 260, 194});
  add("BUTTON", 9, "A&yuda", BS_PUSHBUTTON | WS_TABSTOP, {264, 180, 314, 194});
  const Hwnd dlg = CreateDialogIndirect(t, 0, [](Hwnd, uint32_t m, WParam, LParam) -> intptr_t {
    return m == WM_INITDIALOG ? 1 : 0;
  });
  for (const char* s : {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio"}) {
    SendMessage(GetDlgItem(dlg, 301), LB_ADDSTRING, 0, reinterpret_cast<LParam>(s));
    SendMessage(GetDlgItem(dlg, 302), CB_ADDSTRING, 0, reinterpret_cast<LParam>(s));
  }
  SendMessage(GetDlgItem(dlg, 301), LB_SETCURSEL, 2);
  SendMessage(GetDlgItem(dlg, 302), CB_SETCURSEL, 0);
  const Hwnd tree = GetDlgItem(dlg, 303);
  const HTreeItem reports = TreeView_InsertText(tree, TVI_ROOT, TVI_LAST, "Informes");
  for (const char* s : {"Balance", "Diario", "Mayor"}) TreeView_InsertText(tree, reports, TVI_LAST, s);
  const HTreeItem lists = TreeView_InsertText(tree, TVI_ROOT, TVI_LAST, "Listados");
  TreeView_InsertText(tree, lists, TVI_LAST, "Clientes");
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reports);
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reports);
  const Hwnd tab = GetDlgItem(dlg, 304);
  for (const char* s : {"General", "Contable", "Fiscal"}) {
    TabCtrl_InsertText(tab, static_cast<int>(SendMessage(tab, TCM_GETITEMCOUNT)), s);
  }
  ScrollInfo si;
  si.fMask = SIF_ALL;
  si.nMax = 1000000;
  si.nPage = 100000;
  si.nPos = 250000;
  SetScrollInfo(GetDlgItem(dlg, 305), SB_CTL, si, true);
  CheckDlgButton(dlg, 201, BST_CHECKED);
  return dlg;
}

// The twenty-control dialog invalidated and repainted through every control's procedure.
void BM_PaintTwentyControlDialog(benchmark::State& state) {
  const Hwnd dlg = MakeTwentyControlDialog();
  ShowWindow(dlg, SW_SHOW);
  UpdateWindow(dlg);
  if (const char* path = std::getenv("XB_PAINT_BENCH_PNG")) SaveWindowPng(dlg, path);
  for (auto _ : state) {
    RedrawWindow(dlg);
    benchmark::DoNotOptimize(GetWindowSurface(dlg)->Row(0));
  }
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(dlg);
}
BENCHMARK(BM_PaintTwentyControlDialog);

// Typing into the middle of a memo of state.range(0) bytes (lines of about sixty characters,
// wrapped), repainted after each key: the cost of a key must not grow with the text.
void BM_TypeIntoMemo(benchmark::State& state) {
  std::string text;
  for (int i = 0; static_cast<int64_t>(text.size()) < state.range(0); ++i) {
    text += "Asiento " + std::to_string(i) + " con su concepto y su importe en euros.\r\n";
  }
  const Hwnd owner = CreateWindow("Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, 0);
  const Hwnd memo = CreateWindow(kEditClass, text, WS_CHILD | WS_VISIBLE | ES_MULTILINE |
                                 ES_WANTRETURN | WS_VSCROLL, 0, 0, 400, 300, owner, 1);
  SendMessage(memo, EM_LIMITTEXT, 0);
  const auto middle = static_cast<WParam>(text.size() / 2);
  SendMessage(memo, EM_SETSEL, middle, static_cast<LParam>(middle));
  SendMessage(memo, EM_SCROLLCARET);
  int n = 0;
  for (auto _ : state) {
    SendMessage(memo, WM_CHAR, (++n % 40 == 0) ? '\r' : 'x');
    UpdateWindow(memo);
  }
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(owner);
}
BENCHMARK(BM_TypeIntoMemo)->Arg(10000)->Arg(1000000);

// The same on the X11 display (a private Xvfb): each repaint is also put into the X window and
// the server has taken it before the next one starts.
void BM_PaintDialogWindowX11(benchmark::State& state) {
  static std::string error;
  static const std::unique_ptr<XvfbServer> server = XvfbServer::Start(&error);
  std::unique_ptr<Display> x11 =
      server ? MakeX11Display(server->display_name().c_str(), &error) : nullptr;
  if (!x11) {
    state.SkipWithError(error.c_str());
    return;
  }
  ScopedDisplay scoped(std::move(x11));
  const Hwnd dlg = MakeCompanyDialog();
  ShowWindow(dlg, SW_SHOW);
  for (int i = 0; i < 20; ++i) {  // mapped and exposed before the count starts
    ProcessPendingMessages();
    CurrentDisplay().WaitForInput(os::CurrentClock().TickMillis() + 5);
  }
  for (auto _ : state) {
    RedrawWindow(dlg);
    CurrentDisplay().Flush();
  }
  state.SetItemsProcessed(state.iterations());
  DestroyWindow(dlg);
}
BENCHMARK(BM_PaintDialogWindowX11);

}  // namespace
}  // namespace xb::gui

BENCHMARK_MAIN();
