// The font dialog (ChooseFont): faces of our font engine, four styles, the usual point sizes,
// and with CF_EFFECTS strike-out, underline and one of the sixteen standard colours; a sample
// shows the choice as it is made.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gui/common_dialog_internal.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi.h"
#include "platform/xbase/text.h"

namespace xb::gui {
namespace {

using namespace common_dialog;

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
const char* const kStyles[] = {"Normal", "Cursiva", "Negrita", "Negrita cursiva"};

struct NamedColor {
  const char* name;  // UTF-8
  ColorRef color;
};
constexpr NamedColor kColors[] = {
    {"Negro", Rgb(0, 0, 0)},           {"Granate", Rgb(128, 0, 0)},
    {"Verde", Rgb(0, 128, 0)},         {"Aceituna", Rgb(128, 128, 0)},
    {"Azul marino", Rgb(0, 0, 128)},   {"Púrpura", Rgb(128, 0, 128)},
    {"Verde azulado", Rgb(0, 128, 128)}, {"Gris", Rgb(128, 128, 128)},
    {"Plateado", Rgb(192, 192, 192)},  {"Rojo", Rgb(255, 0, 0)},
    {"Verde limón", Rgb(0, 255, 0)},   {"Amarillo", Rgb(255, 255, 0)},
    {"Azul", Rgb(0, 0, 255)},          {"Fucsia", Rgb(255, 0, 255)},
    {"Aguamarina", Rgb(0, 255, 255)},  {"Blanco", Rgb(255, 255, 255)},
};

constexpr int kScreenDpi = 96;

class FontDialog {
 public:
  // `callers` is the caller's own request, whose address the hook gets.
  FontDialog(ChooseFontRequest* request, const ChooseFontRequest* callers)
      : request_(*request), callers_(callers) {}

  bool Run() {
    return common_dialog::Run(Template("FONTDLG"), request_.owner,
                              (request_.flags & CF_ENABLEHOOK) ? request_.hook : nullptr,
                              reinterpret_cast<LParam>(callers_),
                              [this](Hwnd d, uint32_t m, WParam w, LParam l) {
                                return Proc(d, m, w, l);
                              }) == IDOK;
  }

 private:
  intptr_t Proc(Hwnd dlg, uint32_t msg, WParam w, LParam l) {
    switch (msg) {
      case WM_INITDIALOG: return Init(dlg);
      case WM_DRAWITEM: return DrawSample(*reinterpret_cast<const DrawItemStruct*>(l));
      case WM_COMMAND: return Command(dlg, LoWord(w), HiWord(w));
      default: return 0;
    }
  }

  intptr_t Init(Hwnd dlg) {
    dlg_ = dlg;
    faces_ = FontFaceNames();
    AddItems(dlg, kFontFaceList, faces_);
    std::vector<std::string> styles(std::begin(kStyles), std::end(kStyles));
    AddItems(dlg, kFontStyleList, styles);
    std::vector<std::string> sizes;
    for (int s : kSizes) sizes.push_back(std::to_string(s));
    AddItems(dlg, kFontSizeList, sizes);
    std::vector<std::string> colors;
    for (const NamedColor& c : kColors) colors.push_back(xb::Cp1252FromUtf8(c.name));
    AddItems(dlg, kFontColorList, colors, true);

    LogFont start;
    start.face = "Arial";
    start.height = -MulDiv(10, kScreenDpi, 72);
    if (request_.flags & CF_INITTOLOGFONTSTRUCT) start = request_.log_font;
    int face = 0;
    for (std::size_t i = 0; i < faces_.size(); ++i)
      if (xb::ToUpper(faces_[i]) == xb::ToUpper(start.face)) face = static_cast<int>(i);
    Select(dlg, kFontFaceList, face);
    Select(dlg, kFontStyleList, (start.weight >= kFwBold ? 2 : 0) + (start.italic ? 1 : 0));
    Select(dlg, kFontSizeList, NearestSize(PointsOf(start)));
    CheckDlgButton(dlg, kFontStrikeOut, start.strike_out ? 1 : 0);
    CheckDlgButton(dlg, kFontUnderline, start.underline ? 1 : 0);
    int color = 0;
    for (std::size_t i = 0; i < std::size(kColors); ++i)
      if (kColors[i].color == (request_.color & 0xFFFFFF)) color = static_cast<int>(i);
    Select(dlg, kFontColorList, color, true);
    if (!(request_.flags & CF_EFFECTS)) {
      for (int id : {1072, kFontStrikeOut, kFontUnderline, 1091, kFontColorList})
        ShowWindow(GetDlgItem(dlg, id), SW_HIDE);
    }
    return 1;
  }

  // The point size of a request: a negative height is the character height, a positive one the
  // cell height (the character height is then the cell less the internal leading).
  static int PointsOf(const LogFont& f) {
    if (f.height == 0) return 10;
    int pixels = std::abs(f.height);
    if (f.height > 0) pixels = static_cast<int>(std::lround(CreateFont(f)->em_pixels()));
    return MulDiv(pixels, 72, kScreenDpi);
  }
  static int NearestSize(int points) {
    int best = 0;
    for (int i = 0; i < static_cast<int>(std::size(kSizes)); ++i)
      if (std::abs(kSizes[i] - points) < std::abs(kSizes[best] - points)) best = i;
    return best;
  }

  // The font as the controls now describe it.
  LogFont Chosen(int* points) const {
    LogFont f = (request_.flags & CF_INITTOLOGFONTSTRUCT) ? request_.log_font : LogFont{};
    const int face = std::max(0, Selection(dlg_, kFontFaceList));
    const int style = std::max(0, Selection(dlg_, kFontStyleList));
    *points = kSizes[std::max(0, Selection(dlg_, kFontSizeList))];
    f.face = faces_.empty() ? "Arial" : faces_[static_cast<std::size_t>(face)];
    f.height = -MulDiv(*points, kScreenDpi, 72);
    f.width = 0;
    f.weight = style >= 2 ? kFwBold : kFwNormal;
    f.italic = style % 2 == 1;
    if (request_.flags & CF_EFFECTS) {
      f.strike_out = IsDlgButtonChecked(dlg_, kFontStrikeOut) == 1;
      f.underline = IsDlgButtonChecked(dlg_, kFontUnderline) == 1;
    }
    return f;
  }
  ColorRef ChosenColor() const {
    const int i = Selection(dlg_, kFontColorList, true);
    return i >= 0 && i < static_cast<int>(std::size(kColors)) ? kColors[i].color : request_.color;
  }

  intptr_t DrawSample(const DrawItemStruct& dis) {
    if (dis.CtlID != static_cast<uint32_t>(kFontSample)) return 0;
    Dc& dc = *reinterpret_cast<Dc*>(dis.hDC);
    Rect r{dis.left, dis.top, dis.right, dis.bottom};
    FillRect(dc, r, *CreateSolidBrush(GetSysColor(kColorBtnFace)));
    int points = 0;
    const FontPtr old = dc.SelectObject(CreateFont(Chosen(&points)));
    dc.SetBkMode(kTransparent);
    dc.SetTextColor((request_.flags & CF_EFFECTS) ? ChosenColor() : kBlack);
    DrawText(dc, "AaBbYyZz", r, kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix);
    dc.SelectObject(old);
    return 1;
  }

  intptr_t Command(Hwnd dlg, int id, int code) {
    switch (id) {
      case IDOK: {
        int points = 0;
        request_.log_font = Chosen(&points);
        request_.point_size = points * 10;
        if (request_.flags & CF_EFFECTS) request_.color = ChosenColor();
        EndDialog(dlg, IDOK);
        return 1;
      }
      case IDCANCEL: EndDialog(dlg, IDCANCEL); return 1;
      case kFontFaceList:
      case kFontStyleList:
      case kFontSizeList:
      case kFontColorList:
      case kFontStrikeOut:
      case kFontUnderline:
        (void)code;
        InvalidateRect(GetDlgItem(dlg, kFontSample), nullptr, true);
        return 1;
      default: return 0;
    }
  }

  ChooseFontRequest& request_;
  const ChooseFontRequest* callers_;
  Hwnd dlg_ = 0;
  std::vector<std::string> faces_;
};

}  // namespace

std::vector<std::string> FontFaceNames() {
  return {"Arial", "Courier New", "Lucida Console", "MS Sans Serif", "Tahoma", "Times New Roman",
          "Verdana"};
}

bool ChooseFont(ChooseFontRequest* request) {
  if (request == nullptr) return false;
  ChooseFontRequest work = *request;  // a cancelled dialog leaves the caller's request as it was
  if (!FontDialog(&work, request).Run()) return false;
  *request = std::move(work);
  return true;
}

}  // namespace xb::gui
