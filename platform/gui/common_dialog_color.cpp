// The colour dialog (ChooseColor): 48 basic colours, 16 custom colours, the red, green and blue
// of the chosen colour in three fields, and a sample. Clicking a swatch chooses its colour;
// typing in the fields makes any colour; "Agregar a los colores personalizados" puts it in the
// custom swatch last clicked (else the next one in turn).
#include <algorithm>

#include "platform/gui/common_dialog_internal.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"

namespace xb::gui {
namespace {

using namespace common_dialog;

// Swatch geometry in dialog units: eight columns of 18, rows of 14, swatches 14 by 10.
constexpr int kGridLeft = 4, kBasicTop = 14, kCustomTop = 116;
// Swatch i sits in column i % 8 and row i / 8. For example, basic swatch 10 has its left edge at 4
// + 2 x 18 = 40 and its top at 14 + 1 x 14 = 28 dialog units.
constexpr int kStepX = 18, kStepY = 14, kSwatchX = 14, kSwatchY = 10;

// The dialog works on `request_`, which is the work copy made by ChooseColor. Custom colours
// written here reach the caller only when the dialog ends with OK.
class ColorDialog {
 public:
  explicit ColorDialog(ChooseColorRequest* request) : request_(*request) {}

  bool Run() {
    // Run is true only when the dialog ends with IDOK; Cancel and other endings give false.
    return common_dialog::Run(Template("COLORDLG"), request_.owner, nullptr, 0,
                              [this](Hwnd d, uint32_t m, WParam w, LParam l) {
                                return Proc(d, m, w, l);
                              }) == IDOK;
  }

 private:
  intptr_t Proc(Hwnd dlg, uint32_t msg, WParam w, LParam l) {
    switch (msg) {
      case WM_INITDIALOG: return Init(dlg);
      // For WM_DRAWITEM, `l` carries the DrawItemStruct of the owner-drawn swatch or sample being
      // painted.
      case WM_DRAWITEM: return Draw(*reinterpret_cast<const DrawItemStruct*>(l));
      case WM_COMMAND: return Command(dlg, LoWord(w), HiWord(w));
      default: return 0;
    }
  }

  intptr_t Init(Hwnd dlg) {
    dlg_ = dlg;
    const DialogTemplate& tpl = Template("COLORDLG");
    auto make = [&](int id, int left, int top) {
      // The template converts the swatch rectangle from dialog units to pixels.
      const Rect r = tpl.ToPixels({left, top, left + kSwatchX, top + kSwatchY});
      CreateWindow(kButtonClass, "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, r.left, r.top,
                   r.Width(), r.Height(), dlg, id);
    };
    // The 48 basic buttons take consecutive ids from kColorBasicFirst, and the 16 custom buttons
    // take consecutive ids from kColorCustomFirst.
    for (int i = 0; i < 48; ++i)
      make(kColorBasicFirst + i, kGridLeft + (i % 8) * kStepX, kBasicTop + (i / 8) * kStepY);
    for (int i = 0; i < 16; ++i)
      make(kColorCustomFirst + i, kGridLeft + (i % 8) * kStepX, kCustomTop + (i / 8) * kStepY);
    // Without CC_RGBINIT the dialog opens on black. Otherwise the top byte of the given colour is
    // dropped.
    color_ = (request_.flags & CC_RGBINIT) ? request_.color & 0xFFFFFF : kBlack;
    // The colour it opens on is marked where a swatch shows it: a basic one first.
    for (int i = 0; i < 48 + 16 && chosen_swatch_ == 0; ++i) {
      const int id = i < 48 ? kColorBasicFirst + i : kColorCustomFirst + (i - 48);
      if (SwatchColor(id) != color_) continue;
      chosen_swatch_ = id;
      if (i >= 48) custom_slot_ = i - 48;
    }
    ShowFields();
    return 1;
  }

  // Any id outside the basic range is read as a custom index, so callers pass only swatch ids.
  ColorRef SwatchColor(int id) const {
    if (id >= kColorBasicFirst && id < kColorBasicFirst + 48)
      return BasicColors()[static_cast<std::size_t>(id - kColorBasicFirst)];
    return request_.custom[static_cast<std::size_t>(id - kColorCustomFirst)] & 0xFFFFFF;
  }
  // Every id from kColorBasicFirst up to kColorCustomFirst + 15 counts as a swatch.
  static bool IsSwatch(int id) { return id >= kColorBasicFirst && id < kColorCustomFirst + 16; }

  intptr_t Draw(const DrawItemStruct& dis) {
    const int id = static_cast<int>(dis.CtlID);
    // The device context is passed through `hDC` as a pointer to a Dc.
    Dc& dc = *reinterpret_cast<Dc*>(dis.hDC);
    Rect r{dis.left, dis.top, dis.right, dis.bottom};
    if (id == kColorSample) {
      FillRect(dc, r, *CreateSolidBrush(color_));
      DrawEdge(dc, r, kEdgeSunken, kBfRect);
      return 1;
    }
    if (!IsSwatch(id)) return 0;
    // The swatch is drawn as a button-face border 2 pixels wide, with the colour inside it.
    FillRect(dc, r, *CreateSolidBrush(GetSysColor(kColorBtnFace)));
    Rect inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    FillRect(dc, inner, *CreateSolidBrush(SwatchColor(id)));
    DrawEdge(dc, inner, kEdgeSunken, kBfRect);
    if (id == chosen_swatch_) {
      // Two pixels of black around the chosen swatch.
      const BrushPtr black = CreateSolidBrush(kBlack);
      FrameRect(dc, r, *black);
      // The second frame is inset by 1 pixel, which makes the black mark 2 pixels thick.
      FrameRect(dc, r.Inflate(-1, -1), *black);
    }
    return 1;
  }

  void ShowFields() {
    // SetDlgItemInt raises EN_CHANGE for each field. Without this flag, ReadFields would run after
    // red was written and rebuild `color_` from the new red and the old green and blue.
    updating_ = true;
    SetDlgItemInt(dlg_, kColorRed, RedOf(color_));
    SetDlgItemInt(dlg_, kColorGreen, GreenOf(color_));
    SetDlgItemInt(dlg_, kColorBlue, BlueOf(color_));
    updating_ = false;
    InvalidateRect(GetDlgItem(dlg_, kColorSample), nullptr, true);
  }

  void ReadFields() {
    // Typed values are clamped: 300 becomes 255 and -5 becomes 0.
    auto channel = [&](int id) { return std::clamp(GetDlgItemInt(dlg_, id), 0, 255); };
    color_ = Rgb(channel(kColorRed), channel(kColorGreen), channel(kColorBlue));
    InvalidateRect(GetDlgItem(dlg_, kColorSample), nullptr, true);
  }

  void Choose(int id) {
    const int before = chosen_swatch_;
    chosen_swatch_ = id;
    if (id >= kColorCustomFirst) custom_slot_ = id - kColorCustomFirst;
    // The previous swatch and the new one are both repainted so the black frame moves. Clicking a
    // basic swatch keeps the last custom slot.
    if (before != 0) InvalidateRect(GetDlgItem(dlg_, before), nullptr, true);
    InvalidateRect(GetDlgItem(dlg_, id), nullptr, true);
    color_ = SwatchColor(id);
    ShowFields();
  }

  intptr_t Command(Hwnd dlg, int id, int code) {
    // The comma operator runs Choose and then returns 1.
    if (IsSwatch(id) && code == BN_CLICKED) return Choose(id), 1;
    if ((id == kColorRed || id == kColorGreen || id == kColorBlue) && code == EN_CHANGE) {
      if (!updating_) ReadFields();
      return 1;
    }
    switch (id) {
      case kColorAddCustom: {
        // The colour goes into the custom swatch last clicked or matched. Otherwise slots are used
        // in turn, wrapping after 15: the third add with no custom click fills slot 2. A clicked
        // slot stays chosen, so repeated adds overwrite it.
        const int slot = custom_slot_ >= 0 ? custom_slot_ : next_custom_++ % 16;
        request_.custom[static_cast<std::size_t>(slot)] = color_;
        InvalidateRect(GetDlgItem(dlg, kColorCustomFirst + slot), nullptr, true);
        return 1;
      }
      case IDOK:
        // The fields are read again before storing, so the values typed last are what OK returns.
        ReadFields();
        request_.color = color_;
        EndDialog(dlg, IDOK);
        return 1;
      case IDCANCEL: EndDialog(dlg, IDCANCEL); return 1;
      default: return 0;
    }
  }

  ChooseColorRequest& request_;
  Hwnd dlg_ = 0;
  ColorRef color_ = 0;
  int chosen_swatch_ = 0;
  int custom_slot_ = -1;
  int next_custom_ = 0;
  bool updating_ = false;
};

}  // namespace

// The 48 colours are listed row by row, in the order of the basic swatch ids.
const std::array<ColorRef, 48>& BasicColors() {
  static const std::array<ColorRef, 48> kBasic = {
      Rgb(255, 128, 128), Rgb(255, 255, 128), Rgb(128, 255, 128), Rgb(0, 255, 128),
      Rgb(128, 255, 255), Rgb(0, 128, 255),   Rgb(255, 128, 192), Rgb(255, 128, 255),
      Rgb(255, 0, 0),     Rgb(255, 255, 0),   Rgb(128, 255, 0),   Rgb(0, 255, 64),
      Rgb(0, 255, 255),   Rgb(0, 128, 192),   Rgb(128, 128, 192), Rgb(255, 0, 255),
      Rgb(128, 64, 64),   Rgb(255, 128, 64),  Rgb(0, 255, 0),     Rgb(0, 128, 128),
      Rgb(0, 64, 128),    Rgb(128, 128, 255), Rgb(128, 0, 64),    Rgb(255, 0, 128),
      Rgb(128, 0, 0),     Rgb(255, 128, 0),   Rgb(0, 128, 0),     Rgb(0, 128, 64),
      Rgb(0, 0, 255),     Rgb(0, 0, 160),     Rgb(128, 0, 128),   Rgb(128, 0, 255),
      Rgb(64, 0, 0),      Rgb(128, 64, 0),    Rgb(0, 64, 0),      Rgb(0, 64, 64),
      Rgb(0, 0, 128),     Rgb(0, 0, 64),      Rgb(64, 0, 64),     Rgb(64, 0, 128),
      Rgb(0, 0, 0),       Rgb(128, 128, 0),   Rgb(128, 128, 64),  Rgb(128, 128, 128),
      Rgb(64, 128, 128),  Rgb(192, 192, 192), Rgb(64, 0, 64),     Rgb(255, 255, 255),
  };
  return kBasic;
}

bool ChooseColor(ChooseColorRequest* request) {
  if (request == nullptr) return false;
  // The dialog changes only `work`.
  ChooseColorRequest work = *request;  // cancelled: the caller's request stays as it was
  if (!ColorDialog(&work).Run()) return false;
  *request = work;
  return true;
}

}  // namespace xb::gui
