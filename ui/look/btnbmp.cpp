/*
 * A picture button control, built in one of three ways: New gives it its own place and window,
 * NewBar places it on a TBar, and ReDefine ties it to a dialog-template control, where an id above
 * 40000 asks for unbuffered pictures. Each way loads up to three pictures through LoadBitmaps.
 * They land either in slots of the shared button-picture store (LOADBMP, drawn by PAINTMASK /
 * PDISABLE) or, when unbuffered, as the button's own bitmaps. Paint picks PaintQZ for nLineStyle 0
 * and PaintClassic otherwise; both compose the whole face in an off-screen bitmap and Blit it in
 * one copy. A captured press is tracked by LButtonDown, MouseMove and LButtonUp; the release runs
 * Click, or OpenPopup when it lands in the last 13 columns of a button with a menu.
 */
#include "ui/look/btnbmp.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "platform/gui/controls_tooltip.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/button_strip.h"

namespace xb::ui {
namespace {

// A number always counts as given; a text counts only when it is not all blanks; anything else
// does not count.
bool Filled(const Value& v) {
  if (v.IsNumber()) return true;
  return v.IsText() && !TrimBlanks(v.text()).empty();
}

std::string NameOf(const Value& v) {
  // The whole part only: 12.7 gives "12".
  if (v.IsNumber()) return std::to_string(static_cast<int64_t>(v.num()));
  return v.IsText() ? v.text() : std::string();
}

bool FileExists(const Value& file) {
  if (!file.IsText() || TrimBlanks(file.text()).empty()) return false;
  // A path that cannot be resolved counts as missing.
  const auto path = os::ResolvePath(file.text());
  return path.ok() && os::Env::Default().FileExists(path.value());
}

// The coordinates the system computes in numbers with fractions and hands to the drawing calls,
// which keep the whole part.
int Whole(double v) { return static_cast<int>(std::trunc(v)); }

void PolyRect(gui::Dc& dc, int left, int top, int right, int bottom) {
  // Five points, the last one back at the start, so the outline closes.
  const gui::Point points[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom},
                               {left, top}};
  gui::Polyline(dc, points);
}

void Line(gui::Dc& dc, int x1, int y1, int x2, int y2) {
  gui::MoveTo(dc, x1, y1);
  gui::LineTo(dc, x2, y2);
}

}  // namespace

void RegisterBtnBmpClass() {
  // No double clicks: two quick clicks are two clicks.
  TControl::RegisterKitClass(kBtnBmpClass);
}

// Light pen on the left and top edges, shadow pen on the bottom and right, then the previous pen
// is selected back in.
void WNDBOXRAISED(gui::Dc& dc, int top, int left, int bottom, int right) {
  const gui::PenPtr light = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnHighlight));
  const gui::PenPtr dark = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnShadow));
  const gui::PenPtr old = dc.SelectObject(light);
  Line(dc, left, bottom, left, top);
  Line(dc, left, top, right + 1, top);
  dc.SelectObject(dark);
  Line(dc, left, bottom, right + 1, bottom);
  Line(dc, right, top, right, bottom);
  dc.SelectObject(old);
}

namespace {

// A sunken box: the raised box's colours the other way round.
void SunkenButtonBox(gui::Dc& dc, int top, int left, int bottom, int right) {
  const gui::PenPtr light = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnHighlight));
  const gui::PenPtr dark = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnShadow));
  const gui::PenPtr old = dc.SelectObject(dark);
  Line(dc, left, bottom, left, top);
  Line(dc, left, top, right + 1, top);
  dc.SelectObject(light);
  Line(dc, left, bottom, right + 1, bottom);
  Line(dc, right, top, right, bottom);
  dc.SelectObject(old);
}

// A small arrow pointing down, five pixels wide, its top row at (x, y).
void DropDownArrow(gui::Dc& dc, int x, int y, gui::ColorRef colour) {
  const gui::BrushPtr ink = gui::CreateSolidBrush(colour);
  // Rows of 5, 3 and 1 pixels: with i = 0 the row runs x to x + 5, with i = 1 x + 1 to x + 4, with
  // i = 2 only x + 2.
  for (int i = 0; i < 3; ++i) gui::FillRect(dc, {x + i, y + i, x + 5 - i, y + i + 1}, *ink);
}

}  // namespace

// Keeps the picture's proportions inside the box less one pixel on every side (room = box - 2). A
// picture already smaller both ways keeps its own size. Example: 32 x 16 in a 20 x 20 box has room
// 18 x 18; only the width reaches it, so r = 32 / 18 and the result is 18 x 9.
gui::Size TBtnBmp::FitPicture(int w, int h, int box_w, int box_h) {
  const double room_w = box_w - 2, room_h = box_h - 2;
  double fw = w, fh = h;
  if (w < room_w && h >= room_h) {
    const double r = h / room_h;
    fw = w / r;
    fh = room_h;
  } else if (w >= room_w && h < room_h) {
    const double r = w / room_w;
    fw = room_w;
    fh = h / r;
  } else if (w >= room_w && h >= room_h) {
    const double r = std::max(h / room_h, w / room_w);
    fw = w / r;
    fh = h / r;
  }
  return {Whole(fw), Whole(fh)};
}

// -- Construction

void TBtnBmp::New(Args args) {
  RegisterBtnBmpClass();
  // The shared picture store is built on first use, before any LOADBMP call in LoadBitmaps.
  if (GETHBMPBTN().empty()) CREABMPBTN();
  oWnd = OwnerArg(args[9]);
  const int width = NumArg(args[2], 20), height = NumArg(args[3], 20);
  PlaceAt(NumArg(args[0], 0), NumArg(args[1], 0), width, height, true);
  bAction = args[8];
  cMsg = TextArg(args[10], " ");
  bWhen = args[11];
  lAdjust = args[12].AsLogical(false);
  lUpdate = args[13].AsLogical(false);
  cCaption = TextArg(args[14]);
  oFont = FontArg(args[15]);
  lBorder = args[18].AsLogical(true);
  nLineStyle = NumArg(args[19], 1);
  // A button on a bar gets no tab stop and dialog code 0; anywhere else it gets a tab stop and
  // code 4.
  const bool on_bar = oWnd != nullptr && oWnd->OwnerClassName() == "TBAR";
  // The painters draw the frame (lBorder); a window border would put a black line round it and
  // cut its right and bottom edges off.
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | (on_bar ? 0u : gui::WS_TABSTOP);
  // A borderless button is a hover button: MouseMove shows the frame while the pointer is over it
  // and hides it again when the pointer leaves.
  l97Look = !lBorder;
  nDlgCode = on_bar ? 0 : 4;
  if (oWnd != nullptr) {
    SetColor(oWnd->OwnerClrText(), oWnd->OwnerClrPane());
  }
  LoadBitmaps(args[4], args[5], args[6], args[7], args[16], args[17]);
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
  AddToolTip();
}

void TBtnBmp::NewBar(Args args) {
  RegisterBtnBmpClass();
  if (GETHBMPBTN().empty()) CREABMPBTN();
  TBar* bar = BarArg(args[7]);
  cMsg = TextArg(args[4]);
  bAction = args[5];
  lGroup = args[6].AsLogical(false);
  lAdjust = args[8].AsLogical(false);
  bWhen = args[9];
  cToolTip = TextArg(args[10]);
  // A button created pressed starts toggled down and is drawn pushed in.
  lPressed = lBtnDown = args[11].AsLogical(false);
  bDropOver = args[12];
  cAction = TextArg(args[13]);
  const int position = NumArg(args[14], 0);
  cCaption = TextArg(args[15]);
  oFont = FontArg(args[16]);
  lBorder = args[19].AsLogical(true);
  l97Look = !lBorder;
  if (args[20].IsObject()) oPopup = std::dynamic_pointer_cast<TMenu>(args[20].object());
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE;  // the frame is drawn (see New)
  if (bar == nullptr) return;
  oWnd = bar;
  nLineStyle = bar->nLineStyle;
  nTop = bar->GetBtnTop(lGroup);
  // In line style 0 with a header picture on the bar, the button moves down by the header's height
  // plus 2.
  if (nLineStyle == 0 && bar->hBmpHeader != nullptr) nTop += bar->nHBmpHeader + 2;
  nLeft = bar->GetBtnLeft(lGroup, position);
  // On a 3D bar the button is 6 pixels shorter and 2 narrower than the bar's button size.
  nBottom = nTop + bar->nBtnHeight - (bar->l3D ? 6 : 0);
  nRight = nLeft + bar->nBtnWidth - (bar->l3D ? 2 : 0);
  oCursor = bar->oCursor;
  if (nLineStyle == 0) {
    // Style 0 writes its caption in white on the bar's pane colour.
    SetColor(static_cast<gui::ColorRef>(kClrWhite), bar->OwnerClrPane());
  } else {
    SetColor(bar->OwnerClrText(), bar->OwnerClrPane());
  }
  LoadBitmaps(args[0], args[1], args[2], args[3], args[17], args[18]);
  made_by_new_ = true;
  auto self = std::static_pointer_cast<TBtnBmp>(shared_from_this());
  // The window is created only when the bar already has one; the bar takes the button in either
  // case.
  if (bar->hWnd != 0) Create();
  bar->Add(self, position);
  AddToolTip();
}

void TBtnBmp::ReDefine(Args args) {
  RegisterBtnBmpClass();
  if (GETHBMPBTN().empty()) CREABMPBTN();
  int id = NumArg(args[0], 0);
  // For example 40105 gives control 105 with its pictures loaded unbuffered, as the button's own
  // bitmaps instead of store slots.
  const bool unbuffered = id > 40000;
  if (unbuffered) id -= 40000;
  nId = id;
  cMsg = TextArg(args[5]);
  bAction = args[6];
  oWnd = OwnerArg(args[7]);
  lAdjust = args[8].AsLogical(false);
  bWhen = args[9];
  lUpdate = args[10].AsLogical(false);
  cToolTip = TextArg(args[11]);
  cCaption = TextArg(args[12]);
  oFont = FontArg(args[13]);
  lBorder = args[16].AsLogical(true);
  l97Look = !lBorder;
  // Template buttons always use the classic painter.
  nLineStyle = 1;
  nDlgCode = 4;
  if (oWnd != nullptr) SetColor(oWnd->OwnerClrText(), oWnd->OwnerClrPane());
  LoadBitmaps(args[1], args[2], args[3], args[4], args[14], args[15], unbuffered);
  if (oWnd != nullptr) oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

void TBtnBmp::Initiate(gui::Hwnd dlg) {
  // The colours are applied again before the base Initiate. The tooltip follows it, because
  // AddToolTip needs the window that Initiate attaches.
  if (nClrText.IsNumber() && nClrPane.IsNumber()) {
    SetColor(static_cast<gui::ColorRef>(nClrText.num()), static_cast<gui::ColorRef>(nClrPane.num()));
  }
  TControl::Initiate(dlg);
  AddToolTip();
}

void TBtnBmp::AddToolTip() {
  // Runs at most once per button: the call returns when there is no window or no tooltip text, or
  // when a tooltip already exists. The tooltip window is owned by the top-level ancestor.
  if (hWnd == 0 || cToolTip.empty() || tooltip_ != 0) return;
  const gui::Hwnd top = gui::GetAncestorRoot(hWnd);
  tooltip_ = gui::CreateWindowEx(0, gui::kToolTipClass, "", gui::WS_POPUP | gui::TTS_ALWAYSTIP, 0,
                                 0, 0, 0, top, 0);
  if (tooltip_ == 0) return;
  gui::ToolInfo info;
  // With TTF_IDISHWND and uId set to the button's handle, the whole button is the tool;
  // TTF_SUBCLASS lets the tooltip see the button's mouse messages itself.
  info.uFlags = gui::TTF_IDISHWND | gui::TTF_SUBCLASS;
  info.hwnd = hWnd;
  info.uId = static_cast<uintptr_t>(hWnd);
  info.lpszText = cToolTip.data();
  gui::SendMessage(tooltip_, gui::TTM_ADDTOOL, 0, reinterpret_cast<gui::LParam>(&info));
}

// -- Pictures

void TBtnBmp::LoadBitmaps(const Value& res1, const Value& res2, const Value& file1,
                          const Value& file2, const Value& res3, const Value& file3,
                          bool unbuffered) {
  // Parallel tables, so slot i takes resource i and then file i, for i from 0 to 2.
  int* slots[] = {&hBmpPal1, &hBmpPal2, &hBmpPal3};
  std::string* res_names[] = {&cResName1, &cResName2, &cResName3};
  std::string* file_names[] = {&cBmpFile1, &cBmpFile2, &cBmpFile3};
  const Value* resources[] = {&res1, &res2, &res3};
  const Value* files[] = {&file1, &file2, &file3};
  auto take = [&](int i, const Value& key) {
    if (unbuffered) {
      unbuffered_[i] = LoadBmpRaw(key);
      *slots[i] = static_cast<int>(gui::HandleOf(unbuffered_[i]));
    } else {
      *slots[i] = LOADBMP(key);
    }
  };
  // Resources load first and files second, so a file that exists replaces the resource's picture
  // in the same slot. Both names stay recorded: with res1 "OPEN" and an existing file1 "open.bmp",
  // cResName1 and cBmpFile1 are both set and slot 1 shows the file.
  for (int i = 0; i < 3; ++i) {
    if (!Filled(*resources[i])) continue;
    *res_names[i] = NameOf(*resources[i]);
    take(i, *resources[i]);
  }
  for (int i = 0; i < 3; ++i) {
    if (!FileExists(*files[i])) continue;
    *file_names[i] = files[i]->text();
    take(i, *files[i]);
  }
  // Only a picture in slot 1 decides the mode; when there is none, lBuffer keeps its previous
  // value.
  if (hBmpPal1 != 0) lBuffer = !unbuffered;
}

// Only the button's own unbuffered bitmaps are deleted. Store slots are just cleared to 0.
void TBtnBmp::FreeBitmaps() {
  for (gui::BitmapPtr& bitmap : unbuffered_) {
    if (bitmap != nullptr) gui::DeleteObject(gui::HandleOf(bitmap));
    bitmap = nullptr;
  }
  hBmpPal1 = hBmpPal2 = hBmpPal3 = 0;
}

void TBtnBmp::SetFile(const Value& file1, const Value& file2) {
  FreeBitmaps();
  // Keeps the current mode (unbuffered stays unbuffered). Resources are passed as nil, so only
  // files that exist are loaded.
  LoadBitmaps(Value(), Value(), file1, file2, Value(), Value(), !lBuffer);
  Refresh();
}

void TBtnBmp::Toggle() {
  // lPressed follows lBtnDown, so the face drawn matches the toggled state.
  lBtnDown = !lBtnDown;
  lPressed = lBtnDown;
  Refresh();
}

void TBtnBmp::GoUp() {
  lPressed = lBtnDown = false;
  Refresh();
}

// -- Painting

std::shared_ptr<kit::TFont> TBtnBmp::PaintFont() {
  // Looked up once and then stored in oFont, so later paints reuse it.
  if (oFont == nullptr && oWnd != nullptr) {
    oFont = oWnd->OwnerFont();
    if (oFont == nullptr) {
      // The owner's owner: a bar's window.
      if (auto* bar = dynamic_cast<TBar*>(oWnd); bar != nullptr && bar->oWnd != nullptr) {
        oFont = bar->oWnd->OwnerFont();
      }
    }
  }
  return oFont;
}

void TBtnBmp::Paint(gui::Dc& dc) {
  PaintFont();
  if (nLineStyle != 0) {
    PaintClassic(dc);
  } else {
    PaintQZ(dc);
  }
}

int TBtnBmp::Display() {
  // Returns 0 in every case; without a window nothing is painted.
  if (hWnd == 0) return 0;
  gui::PaintStruct ps;
  gui::Dc dc = gui::BeginPaint(hWnd, &ps);
  Paint(dc);
  gui::EndPaint(hWnd, ps);
  return 0;
}

void TBtnBmp::Blit(gui::Dc& dc, const gui::BitmapPtr& image) {
  // Copies the image from 0, 0 at its own size; both painters make the image the size of the
  // control.
  gui::Dc memory = gui::Dc::CreateCompatible(&dc);
  memory.SelectObject(image);
  gui::BitBlt(dc, 0, 0, image->width(), image->height(), &memory, 0, 0, gui::kSrcCopy);
}

// left_mid and top_mid are twice the centre point: left = left_mid / 2 - fit.cx / 2. Example:
// PaintQZ with h = 24 passes 24 for everything; a 16 x 16 picture fits a room of 22 x 22
// unchanged, so it lands at 4, 4, centred in the 24 x 24 square.
void TBtnBmp::DrawPicture(gui::Dc& dc, int box_w, int box_h, int left_mid, int top_mid,
                          bool classic) {
  // Without a window the button counts as enabled.
  const bool disabled = hWnd != 0 && !gui::IsWindowEnabled(hWnd);
  // The owner's brush first, else a solid brush of the owner's pane colour, else the button's own
  // oBrush.
  const gui::BrushPtr owner_brush =
      oWnd != nullptr && oWnd->OwnerBrush() != nullptr ? oWnd->OwnerBrush()
      : oWnd != nullptr                                 ? gui::CreateSolidBrush(oWnd->OwnerClrPane())
                                                        : oBrush;
  // Only the first unbuffered picture is drawn. A press shifts it by one pixel, and a disabled one
  // is drawn at 0, 0.
  if (!lBuffer) {
    // Unbuffered pictures are drawn at their own size; a disabled one embossed.
    const gui::BitmapPtr& picture = unbuffered_[0];
    if (picture == nullptr) return;
    const int at = lPressed ? 1 : 0;
    if (disabled) {
      gui::DrawStateBitmap(dc, owner_brush.get(), *picture, 0, 0, 0, 0,
                           gui::kDstBitmap | gui::kDssDisabled);
    } else {
      gui::DrawBitmap(dc, *picture, at, at);
    }
    return;
  }
  const auto& slots = GETACBTNS();
  // hBmpPal1 is a 1-based index into the store. Outside its range the last known nWBmp1 / nHBmp1
  // are used.
  if (hBmpPal1 >= 1 && hBmpPal1 <= static_cast<int>(slots.size())) {
    nWBmp1 = slots[hBmpPal1 - 1].width;
    nHBmp1 = slots[hBmpPal1 - 1].height;
  }
  const gui::Size fit = FitPicture(nWBmp1, nHBmp1, box_w, box_h);
  const int left = Whole(left_mid / 2.0 - fit.cx / 2.0);
  const int top = Whole(top_mid / 2.0 - fit.cy / 2.0);
  // A press moves the picture one pixel down and to the right, and a pressed button is drawn as
  // pressed even when disabled.
  if (lPressed) {
    PAINTMASK(dc, hBmpPal1, top + 1, left + 1, fit.cx, fit.cy);
  } else if (disabled) {
    PDISABLE(dc, hBmpPal1, top, left, fit.cx, fit.cy, owner_brush.get());
  } else {
    PAINTMASK(dc, hBmpPal1, top, left, fit.cx, fit.cy);
  }
  (void)classic;
}

void TBtnBmp::PaintQZ(gui::Dc& target) {
  const int w = nWidth(), h = nHeight();
  const int p = lPressed ? 1 : 0;
  auto image = gui::CreateBitmap(w, h);
  gui::Dc dc = gui::Dc::CreateCompatible(&target);
  dc.SelectObject(image);
  // An empty caption takes the tooltip's text, and keeps it in cCaption from then on.
  if (cCaption.empty()) cCaption = cToolTip;
  const gui::BrushPtr owner_brush =
      oWnd != nullptr && oWnd->OwnerBrush() != nullptr ? oWnd->OwnerBrush()
      : gui::CreateSolidBrush(oWnd != nullptr ? oWnd->OwnerClrPane() : gui::kWhite);
  // The owner's brush, or a solid brush of its pane colour, white when there is no owner.
  gui::FillRect(dc, gui::Rect{0, 0, w, h}, *owner_brush);
  if (lPressed) {
    // Pressed or toggled down: a darker face, so that the state shows at a glance.
    const gui::ColorRef pane = oWnd != nullptr ? oWnd->OwnerClrPane() : gui::kWhite;
    gui::FillRect(dc, gui::Rect{0, 0, w, h},
                  *gui::CreateSolidBrush(gui::HalfwayColor(pane, gui::kBlack)));
  }
  if (lBorder) {
    // A black outline all round with a white line inside it: on the top and left at rest (raised),
    // on the bottom and right while pressed (sunken). Every side is two pixels.
    dc.SelectObject(gui::GetStockPen(gui::kBlackPen));
    PolyRect(dc, 0, 0, w - 1, h - 1);
    dc.SelectObject(gui::GetStockPen(gui::kWhitePen));
    if (lPressed) {
      Line(dc, 1, h - 2, w - 2, h - 2);
      Line(dc, w - 2, 1, w - 2, h - 1);
    } else {
      Line(dc, 1, h - 2, 1, 1);
      Line(dc, 1, 1, w - 1, 1);
    }
  }
  // The picture sits in an h x h square at the left edge, which is why the caption starts at
  // column 28.
  if (hBmpPal1 != 0) DrawPicture(dc, h, h, h, h, false);

  const bool disabled = hWnd != 0 && !gui::IsWindowEnabled(hWnd);
  const auto font = oFont;
  if (font != nullptr) dc.SelectObject(font->hFont());
  const int font_height = font != nullptr ? font->nHeight() : gui::GetTextMetrics(dc).height;
  dc.SetTextColor(disabled ? gui::GetSysColor(gui::kColorGrayText)
                           : static_cast<gui::ColorRef>(nClrText.AsNumber(0)));
  dc.SetBkMode(gui::kTransparent);
  // AdjText shortens the caption to the button's width less 32.
  const std::string text = AdjText(cCaption);
  // Centred and raised 2 pixels: with h = 24 and a 14-pixel font the row is 12 - 7 - 2 = 3.
  const int row = Whole(h / 2.0 - font_height / 2.0 - 2);
  if (disabled) {
    gui::DrawStateText(dc, oBrush.get(), text, 28, row, w - 28, h,
                       gui::kDstText | gui::kDssDisabled);
  } else {
    gui::TextOut(dc, 28 + p, row + p, text);
  }
  // The separator at columns w - 13 and w - 12 sits at the start of the 13 columns that LButtonUp
  // treats as the menu zone.
  if (oPopup != nullptr && lBorder) {
    dc.SelectObject(gui::GetStockPen(gui::kBlackPen));
    Line(dc, w - 12 + p, 2 + p, w - 12 + p, h - 3 + p);
    dc.SelectObject(gui::GetStockPen(gui::kWhitePen));
    Line(dc, w - 13 + p, 2 + p, w - 13 + p, h - 3 + p);
    // The arrow of the drop-down zone, white, in the middle of the zone's 11 columns.
    DropDownArrow(dc, w - 9 + p, Whole(h / 2.0 - 1) + p, gui::kWhite);
  }
  Blit(target, image);
}

void TBtnBmp::PaintClassic(gui::Dc& target) {
  const int w = nWidth(), h = nHeight();
  const int p = lPressed ? 1 : 0;
  auto image = gui::CreateBitmap(w, h);
  gui::Dc dc = gui::Dc::CreateCompatible(&target);
  dc.SelectObject(image);
  // The button's own brush, else the system button face.
  const gui::BrushPtr brush =
      oBrush != nullptr ? oBrush : gui::GetSysColorBrush(gui::kColorBtnFace);
  gui::FillRect(dc, gui::Rect{0, 0, w, h}, *brush);
  // Only toggled-down buttons (both flags set) get the lighter face; a plain press does not.
  if (lPressed && lBtnDown) {
    // Toggled down: the lighter face of a button that stays in.
    const auto face =
        static_cast<gui::ColorRef>(nClrPane.AsNumber(gui::GetSysColor(gui::kColorBtnFace)));
    gui::FillRect(dc, gui::Rect{1, 1, w - 1, h - 1},
                  *gui::CreateSolidBrush(gui::HalfwayColor(face, gui::kWhite)));
  }
  // A drop-down menu takes the last 13 columns, a line and an arrow, on a button wide enough to
  // spare them; a bar's narrow button keeps its picture whole beside a small arrow.
  const bool split = oPopup != nullptr && w >= 40;
  const int room = split ? w - 13 : oPopup != nullptr ? w - 6 : w;
  const int fit_width = oPopup != nullptr && !split ? w : room;
  const auto font = oFont;
  if (font != nullptr) dc.SelectObject(font->hFont());
  const int text_width = cCaption.empty() ? 0 : gui::GetTextExtentPoint32(dc, cCaption).cx;
  int text_left = Whole(room / 2.0 - text_width / 2.0);
  bool show_caption = !cCaption.empty();
  if (hBmpPal1 != 0) {
    // The sizes are set to 16 although the unbuffered draw in DrawPicture uses the picture's own
    // size.
    if (!lBuffer) {
      nWBmp1 = nHBmp1 = 16;
      DrawPicture(dc, w, h, w, h, true);
    } else {
      // A caption that fits beside the picture follows it; one that does not is left out (the
      // tooltip still tells it) rather than written over the picture.
      const gui::Size fit = FitPicture(nWBmp1, nHBmp1, fit_width, h);
      // Picture, a 4-pixel gap and the text are centred together. Example: room 100, picture 16,
      // text 50 gives 16 + 50 + 12 = 78 ≤ 100, so block = 70 and picture_left = 50 - 35 = 15.
      // DrawPicture receives 46 and computes 23 - 8 = 15, and the text starts at 15 + 16 + 4 = 35.
      if (show_caption && fit.cx + text_width + 12 <= room) {
        const int block = fit.cx + 4 + text_width;
        const int picture_left = Whole(room / 2.0 - block / 2.0);
        DrawPicture(dc, fit_width, h, 2 * picture_left + fit.cx, h, true);
        text_left = picture_left + fit.cx + 4;
      } else {
        // The picture is centred in the whole room and the caption is dropped.
        DrawPicture(dc, fit_width, h, room, h, true);
        show_caption = false;
      }
    }
  }
  if (show_caption) {
    const int font_height = font != nullptr ? font->nHeight() : gui::GetTextMetrics(dc).height;
    dc.SetBkMode(gui::kTransparent);
    dc.SetTextColor(static_cast<gui::ColorRef>(nClrText.AsNumber(0)));
    gui::TextOut(dc, text_left + p, Whole(h / 2.0 - font_height / 2.0) + p, cCaption);
  }
  if (oPopup != nullptr && !split) {
    DropDownArrow(dc, room + p, Whole(h / 2.0 - 1) + p, gui::GetSysColor(gui::kColorBtnText));
  } else if (oPopup != nullptr) {
    const gui::PenPtr shadow = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnShadow));
    const gui::PenPtr light = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnHighlight));
    const gui::PenPtr old = dc.SelectObject(shadow);
    Line(dc, room, 3, room, h - 3);
    dc.SelectObject(light);
    Line(dc, room + 1, 3, room + 1, h - 3);
    dc.SelectObject(old);
    DropDownArrow(dc, room + 4 + p, Whole(h / 2.0 - 1) + p, gui::GetSysColor(gui::kColorBtnText));
  }
  // The frame: raised at rest, sunken while pressed or toggled down.
  if (lBorder && (hBmpPal1 == 0 || lBuffer)) {
    if (lPressed) {
      SunkenButtonBox(dc, 0, 0, h - 1, w - 1);
    } else {
      WNDBOXRAISED(dc, 0, 0, h - 1, w - 1);
    }
  }
  Blit(target, image);
}

std::string TBtnBmp::AdjText(std::string_view text) {
  // Text narrower than width - 32 is returned unchanged. Otherwise characters come off the end
  // until the text plus "..." fits, 12 pixels less when there is a menu. At 32 pixels or narrower
  // even empty text does not fit, and "..." is returned.
  const int room = nWidth() - 32;
  const auto measure = [&](std::string_view t) {
    // With no font of its own, the text is measured in a fresh compatible context.
    if (oFont != nullptr) return oFont->TextWidth(t);
    gui::Dc dc = gui::Dc::CreateCompatible();
    return gui::GetTextExtentPoint32(dc, t).cx;
  };
  if (measure(text) < room) return std::string(text);
  const int limit = room - (oPopup != nullptr ? 12 : 0);
  std::string cut(text);
  while (!cut.empty()) {
    cut.pop_back();
    if (measure(cut + "...") <= limit) return cut + "...";
  }
  return "...";
}

std::string TBtnBmp::cGenPRG() const {
  // The same fixed source line whatever the button's state.
  return "\r\n\r\n DEFINE BTNBMP OF oBar ACTION MsgInfo( \"Not defined yet\" )";
}

// -- Mouse and keyboard

bool TBtnBmp::Inside(int row, int col) const {
  if (hWnd == 0) return false;
  const gui::Rect client = gui::GetClientRect(hWnd);
  // Client coordinates; the right and bottom edges count as outside.
  return col >= client.left && col < client.right && row >= client.top && row < client.bottom;
}

bool TBtnBmp::LButtonDown(int row, int col, gui::WParam keys) {
  if (lDrag || oDragCursor != nullptr) return TControl::LButtonDown(row, col, keys);
  // lWorking marks a press still being handled. Pending messages may deliver the button-up
  // meanwhile: LButtonUp then only records lBtnUp, and the release is replayed at the end of this
  // method.
  lWorking = true;
  lBtnUp = false;
  const gui::Hwnd me = hWnd;
  gui::SetFocus(me);
  gui::ProcessPendingMessages();
  // The pending messages may have destroyed the button; in that case no field is touched again.
  if (!gui::IsWindow(me)) return true;
  // The button captures the mouse and shows itself pressed only when it really got the focus.
  if (gui::GetFocus() == me) {
    gui::SetCapture(me);
    lCaptured = true;
    lPressed = true;
    Refresh();
  }
  lWorking = false;
  if (lBtnUp) LButtonUp(row, col, keys);
  return true;
}

bool TBtnBmp::LButtonUp(int row, int col, gui::WParam keys) {
  if (lDrag || oDragCursor != nullptr) return TControl::LButtonUp(row, col, keys);
  // The release block runs on every release, even one that arrives during the press handling.
  EvalIf(bLButtonUp, {Value::Int(row), Value::Int(col), Value::Int(keys),
                      Value::FromObject(shared_from_this())});
  lBtnUp = true;
  if (lWorking) return true;
  if (lCaptured) {
    lCaptured = false;
    if (gui::GetCapture() == hWnd) gui::ReleaseCapture();
    // The release returns the drawing to the toggled state: a toggled-down button stays pressed
    // and any other comes back up.
    if (!lPressed && lBtnDown) {
      lPressed = true;
      Refresh();
    } else if (lPressed && !lBtnDown) {
      lPressed = false;
      Refresh();
    }
    // A release outside the button does nothing more; inside, the last 13 columns open the menu
    // when there is one.
    if (Inside(row, col)) {
      if (oPopup != nullptr && col >= nWidth() - 13) {
        OpenPopup();
      } else {
        Click();
      }
    }
  }
  return true;
}

void TBtnBmp::OpenPopup() {
  // The host: the bar's window for a bar button, else the window the button lives on.
  ControlOwner* owner = oWnd;
  if (auto* bar = dynamic_cast<TBar*>(oWnd); bar != nullptr && bar->oWnd != nullptr) {
    owner = bar->oWnd;
  }
  gui::Hwnd host = owner != nullptr ? owner->OwnerHwnd() : gui::GetParent(hWnd);
  const gui::Hwnd parent = gui::GetParent(hWnd);
  // Compared without regard to case: a parent whose class does not start with "TBAR" and that is
  // not the host becomes the host.
  if (ToUpper(gui::GetClassName(parent)).rfind("TBAR", 0) != 0 && parent != host) {
    host = parent;
    owner = dynamic_cast<ControlOwner*>(TControl::FromHwnd(parent));
  }
  if (host == 0) return;
  // The host keeps the menu as its oPopup while it is open (a window object answers its
  // owner-drawn items and messages through it).
  auto* target = dynamic_cast<MenuTarget*>(owner);
  gui::SendMessage(host, gui::WM_NCMOUSEMOVE, 0, 0);
  const gui::Point at =
      gui::MapWindowPoint(parent, host, gui::Point{nLeft, nTop + nHeight()});
  auto popup = oPopup;  // the action may change the button's menu
  // Not ended after tracking: the button keeps its menu for the next time.
  popup->Activate(at.y, at.x, host, target, false);
  // The repaint happens only when the button still has a window after the menu closes.
  if (hWnd != 0) Refresh();
}

bool TBtnBmp::MouseMove(int row, int col, gui::WParam keys) {
  if (lDrag || oDragCursor != nullptr) return TControl::MouseMove(row, col, keys);
  TControl::MouseMove(row, col, keys);
  nRow = row;
  nCol = col;
  if (Inside(row, col)) {
    // A hover button takes the capture so that it sees the pointer leave, then shows its frame.
    if (!lCaptured && l97Look) {
      gui::SetCapture(hWnd);
      if (!lBorder) {
        lBorder = true;
        Refresh();
      }
    } else if (lCaptured && !lPressed) {
      lPressed = true;
      Refresh();
    }
  } else {
    if (!lCaptured && l97Look) {
      if (gui::GetCapture() == hWnd) gui::ReleaseCapture();
      if (lBorder) {
        lBorder = false;
        Refresh();
      }
    } else if (lCaptured && lPressed) {
      // Dragging a press off the button lifts it, and a hover button loses its frame too.
      lBorder = !l97Look;
      lPressed = false;
      Refresh();
    }
  }
  // The status message is set again on every move.
  if (oWnd != nullptr) oWnd->SetMsg(cMsg);
  return true;
}

void TBtnBmp::Click() {
  // A bWhen block that answers false refuses the click with a beep.
  if (bWhen.IsBlock() && !lWhen()) {
    gui::MessageBeep(kRefusedClickBeep);
    return;
  }
  // lProcessing blocks a second click while the action is still running.
  if (lProcessing) return;
  lProcessing = true;
  auto keep = shared_from_this();  // the action may end the button's window
  EvalIf(bAction, {Value::FromObject(keep)});
  TControl::Click();
  lProcessing = false;
}

bool TBtnBmp::KeyChar(int key, gui::LParam flags) {
  // Enter (13) and space (32) act as clicks.
  if (key == 13 || key == 32) {
    Click();
    return true;
  }
  return TControl::KeyChar(key, flags);
}

void TBtnBmp::GotFocus(gui::Hwnd previous) {
  // The focus rectangle goes only on tab-stop buttons wider than 25 pixels, inset 2 pixels, and 2
  // more at the right and bottom outside a dialog.
  if ((nStyle & gui::WS_TABSTOP) != 0 && nWidth() > 25 && hWnd != 0) {
    const bool dialog = oWnd != nullptr && oWnd->OwnerClassName() == "TDIALOG";
    gui::Dc dc = gui::GetDC(hWnd);
    gui::DrawFocusRect(dc, gui::Rect{2, 2, nWidth() - (dialog ? 2 : 4), nHeight() - (dialog ? 2 : 4)});
  }
  TControl::GotFocus(previous);
}

void TBtnBmp::LostFocus(gui::Hwnd next) {
  // A hover button drops its frame and its capture when the focus leaves.
  if (l97Look && lBorder && hWnd != 0) {
    if (gui::GetCapture() == hWnd) gui::ReleaseCapture();
    lBorder = false;
    Refresh();
  }
  // The same rectangle as GotFocus draws; drawing it a second time takes the first one away.
  if ((nStyle & gui::WS_TABSTOP) != 0 && nWidth() > 25 && hWnd != 0) {
    const bool dialog = oWnd != nullptr && oWnd->OwnerClassName() == "TDIALOG";
    gui::Dc dc = gui::GetDC(hWnd);
    gui::DrawFocusRect(dc, gui::Rect{2, 2, nWidth() - (dialog ? 2 : 4), nHeight() - (dialog ? 2 : 4)});
  }
  TControl::LostFocus(next);
}

// The sizes given are ignored. The place is read back from the window in the parent's coordinates,
// with nBottom and nRight being the last pixels inside it.
void TBtnBmp::ReSize(int, int) {
  if (hWnd == 0) return;
  const gui::Rect r = gui::MapWindowRect(0, gui::GetParent(hWnd), gui::GetWindowRect(hWnd));
  nTop = r.top;
  nLeft = r.left;
  nBottom = r.bottom - 1;
  nRight = r.right - 1;
}

void TBtnBmp::Destroy() {
  // Own bitmaps are freed, the menu is ended, and the tooltip window is destroyed once.
  FreeBitmaps();
  if (oPopup != nullptr) oPopup->End();
  if (tooltip_ != 0 && gui::IsWindow(tooltip_)) gui::DestroyWindow(tooltip_);
  tooltip_ = 0;
}

// -- By name

const ClassInfo& TBtnBmp::Class() const {
  // Fields are read by name through the bindings, lRegistered is computed on each read, and oPopup
  // is read-only, nil without a menu. New, NewBar and ReDefine return the object itself.
  static const ClassInfo info =
      ClassInfo("TBTNBMP", &TControl::ControlClass())
          .Data("lRegistered",
                [](Object&) { return Value::Logical(gui::IsClassRegistered(kBtnBmpClass)); })
          .Bind<&TBtnBmp::bAction>("bAction")
          .Bind<&TBtnBmp::cAction>("cAction")
          .Bind<&TBtnBmp::lPressed>("lPressed")
          .Bind<&TBtnBmp::lAdjust>("lAdjust")
          .Bind<&TBtnBmp::lGroup>("lGroup")
          .Bind<&TBtnBmp::lWorking>("lWorking")
          .Bind<&TBtnBmp::lBtnUp>("lBtnUp")
          .Bind<&TBtnBmp::lBtnDown>("lBtnDown")
          .Bind<&TBtnBmp::hBmpPal1>("hBmpPal1")
          .Bind<&TBtnBmp::hBmpPal2>("hBmpPal2")
          .Bind<&TBtnBmp::hBmpPal3>("hBmpPal3")
          .Bind<&TBtnBmp::cResName1>("cResName1")
          .Bind<&TBtnBmp::cResName2>("cResName2")
          .Bind<&TBtnBmp::cResName3>("cResName3")
          .Bind<&TBtnBmp::cBmpFile1>("cBmpFile1")
          .Bind<&TBtnBmp::cBmpFile2>("cBmpFile2")
          .Bind<&TBtnBmp::cBmpFile3>("cBmpFile3")
          .Bind<&TBtnBmp::lProcessing>("lProcessing")
          .Bind<&TBtnBmp::lBorder>("lBorder")
          .Bind<&TBtnBmp::nLineStyle>("nLineStyle")
          .Bind<&TBtnBmp::nRow>("nRow")
          .Bind<&TBtnBmp::nCol>("nCol")
          .Bind<&TBtnBmp::nWBmp1>("nWBmp1")
          .Bind<&TBtnBmp::nHBmp1>("nHBmp1")
          .Bind<&TBtnBmp::nWBmp2>("nWBmp2")
          .Bind<&TBtnBmp::nHBmp2>("nHBmp2")
          .Bind<&TBtnBmp::nWBmp3>("nWBmp3")
          .Bind<&TBtnBmp::nHBmp3>("nHBmp3")
          .Bind<&TBtnBmp::lBuffer>("lBuffer")
          .Data("oPopup",
                [](Object& self) -> Value {
                  const auto& menu = static_cast<TBtnBmp&>(self).oPopup;
                  return menu ? Value::FromObject(menu) : Value();
                })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBtnBmp&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("NewBar",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBtnBmp&>(self).NewBar(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBtnBmp&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("LoadBitmaps",
                  [](Object& self, Args args) -> Value {
                    // By-name order: res1, res2, file1, file2, res3, file3, then the unbuffered
                    // flag.
                    static_cast<TBtnBmp&>(self).LoadBitmaps(args[0], args[1], args[2], args[3],
                                                            args[4], args[5],
                                                            args[6].AsLogical(false));
                    return {};
                  })
          .Method("FreeBitmaps",
                  [](Object& self, Args) -> Value {
                    static_cast<TBtnBmp&>(self).FreeBitmaps();
                    return {};
                  })
          .Method("SetFile",
                  [](Object& self, Args args) -> Value {
                    static_cast<TBtnBmp&>(self).SetFile(args[0], args[1]);
                    return {};
                  })
          .Method("Toggle",
                  [](Object& self, Args) -> Value {
                    static_cast<TBtnBmp&>(self).Toggle();
                    return {};
                  })
          .Method("GoUp",
                  [](Object& self, Args) -> Value {
                    static_cast<TBtnBmp&>(self).GoUp();
                    return {};
                  })
          .Method("AdjText",
                  [](Object& self, Args args) -> Value {
                    return Value::Text(static_cast<TBtnBmp&>(self).AdjText(TextArg(args[0])));
                  })
          .Method("cGenPRG",
                  [](Object& self, Args) -> Value {
                    return Value::Text(static_cast<TBtnBmp&>(self).cGenPRG());
                  })
          .Method("Display", [](Object& self, Args) -> Value {
            return Value::Int(static_cast<TBtnBmp&>(self).Display());
          });
  return info;
}

// Builds the 17 arguments of ReDefine: id, the picture as resource 1, the pressed picture as
// resource 2 only when given, the tooltip as both message and tooltip, and the caption. The action
// becomes a block that ignores its arguments. Unset arguments stay nil, so the border is drawn.
std::shared_ptr<TBtnBmp> TemplatePictureButton(const Value& owner, int id,
                                               const TemplatePicture& look,
                                               std::function<void()> action) {
  auto button = std::make_shared<TBtnBmp>();
  std::vector<Value> args(17);
  args[0] = Value::Int(id);
  args[1] = Value::Text(std::string(look.picture));
  if (!look.pressed.empty()) args[2] = Value::Text(std::string(look.pressed));
  args[5] = Value::Text(std::string(look.tooltip));
  args[6] = Value::FromBlock(MakeNativeBlock([action = std::move(action)](Args) {
    action();
    return Value();
  }));
  args[7] = owner;
  args[11] = Value::Text(std::string(look.tooltip));
  args[12] = Value::Text(std::string(look.caption));
  button->ReDefine(Args(std::span<Value>(args)));
  return button;
}

void RegisterBtnBmpFunctions(FunctionTable& table) {
  // Only registers the window class and makes an empty object; New, NewBar or ReDefine fills it
  // in.
  table.Register("TBTNBMP", [](Args) -> Value {
    RegisterBtnBmpClass();
    return Value::FromObject(std::make_shared<TBtnBmp>());
  });
}

}  // namespace xb::ui
