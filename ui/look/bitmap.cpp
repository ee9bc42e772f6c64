/*
 * Implements a picture control that shows a bitmap from a resource or a .bmp file, scrolls,
 * stretches or zooms it, and offers its fields and methods by name to scripts. Pictures named by a
 * resource or a file go through a process-wide cache of reference-counted entries: LoadImage first
 * gives back the current picture with DelBmp, then RegBmp shares a cached entry or loads and adds
 * a new one, and Destroy (run by the destructor) gives it back again. private_ marks a picture
 * owned by this control alone, from Define or the clipboard, which never enters or leaves the
 * cache. nX is the vertical and nY the horizontal draw offset, both zero or negative; the move and
 * scroll methods keep them in range and mirror them onto the scroll bars, and Paint draws the
 * image shifted by them.
 */
#include "ui/look/bitmap.h"

#include <algorithm>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/kit/common_dialog_calls.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/clipboard.h"

namespace xb::ui {
namespace {

// The cache lives until the process ends and is never destroyed: windows destroyed while static
// objects are torn down still give their bitmaps back to it.
std::vector<CachedBitmap>& Cache() {
  static auto* cache = new std::vector<CachedBitmap>;
  return *cache;
}

// Numbers match by value and texts match without regard to case; a number never matches a text, so
// key 5 and key "5" make two separate cache entries.
bool SameKey(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) return a.num() == b.num();
  if (a.IsText() && b.IsText()) {
    return a.text().size() == b.text().size() && ToUpper(a.text()) == ToUpper(b.text());
  }
  return false;
}

// A number becomes its integer text, a text is upper-cased and anything else becomes empty, then
// blanks are trimmed. RegBmp uses it only to turn away blank keys: "   " gives "" and loads
// nothing.
std::string TrimmedUpper(const Value& key) {
  std::string text = key.IsNumber() ? std::to_string(static_cast<int64_t>(key.num()))
                     : key.IsText() ? ToUpper(key.text())
                                    : std::string();
  return std::string(TrimBlanks(text));
}

// A blank name answers false before the path is resolved; otherwise the resolved path is checked
// in the current environment.
bool FileExists(std::string_view file) {
  if (TrimBlanks(file).empty()) return false;
  const auto path = os::ResolvePath(TrimBlanks(file));
  return path.ok() && os::CurrentEnv().FileExists(path.value());
}

// An unresolvable path gives nullptr.
gui::BitmapPtr ReadFile(std::string_view file) {
  const auto path = os::ResolvePath(TrimBlanks(file));
  if (!path.ok()) return nullptr;
  // A damaged or missing file shows nothing, as a missing resource does.
  return gui::ReadBmpFile(path.value()).bitmap;
}

// A number loads the resource with that id, a text without a dot loads the resource of that name,
// and a text with a dot is read as a file: "LOGO" is a resource, "logo.bmp" a file. RegBmp calls
// it only with a number or a non-blank text.
gui::BitmapPtr Load(const Value& key) {
  if (key.IsNumber()) return gui::LoadBitmap(gui::ResourceName(static_cast<int>(key.num())));
  const std::string& text = key.text();
  if (text.find('.') == std::string::npos) return gui::LoadBitmap(gui::ResourceName(text));
  return ReadFile(text);
}

// Every number counts, 0 included; a text counts unless it is empty, so a text of blanks still
// counts as a resource name.
bool HasResource(const Value& resource) {
  return resource.IsNumber() || (resource.IsText() && !resource.text().empty());
}

// The dialog test compares only the first seven letters: "TDIALOGEX" is a dialog too.
bool OwnerIsDialog(const ControlOwner* owner) {
  if (owner == nullptr) return false;
  const std::string_view name = owner->OwnerClassName();
  return name.size() >= 7 && name.substr(0, 7) == "TDIALOG";
}

// The names of the dialogs' background pictures, which need the dialog's brush under them.
constexpr std::string_view kBackgroundNames = "L1L2L3L4L5L6L7L8L9L10L11L12L13L14L15L16L17L18L19L20L21L22";

// Copies the image scaled into (x, y, w, h), leaving out `transparent` when asked.
void Blit(gui::Dc& dc, const gui::BitmapPtr& image, int x, int y, int w, int h, bool transparent) {
  // A memory DC compatible with the target holds the picture as the source; the source rectangle
  // is always the whole image, so it is scaled to w by h.
  gui::Dc memory = gui::Dc::CreateCompatible(&dc);
  memory.SelectObject(image);
  if (transparent) {
    // The colour left out is the image's top-left pixel.
    gui::TransparentBlt(dc, x, y, w, h, memory, 0, 0, image->width(), image->height(),
                        image->Pixel(0, 0));
  } else {
    gui::StretchBlt(dc, x, y, w, h, &memory, 0, 0, image->width(), image->height(),
                    gui::kSrcCopy);
  }
}

// Any non-number gives the fallback; a number is truncated toward zero by the cast.
int Num(const Value& v, int fallback) { return v.IsNumber() ? static_cast<int>(v.num()) : fallback; }

}  // namespace

// A read-only view of the cache entries.
const std::vector<CachedBitmap>& BitmapCacheEntries() { return Cache(); }

void RegisterBitmapClass() {
  TControl::RegisterKitClass(kBitmapClass);
}

// ---------------------------------------------------------------------------------------------
// Making a picture.

std::shared_ptr<TBitmap> TBitmap::ReDefine(int id, const Value& resource, std::string_view file,
                                           ControlOwner* owner, bool scroll, bool stretch,
                                           bool transparent) {
  // Builds the 14-slot argument list the by-name ReDefine reads, filling only id (0), resource
  // (1), file (2), scroll (6), stretch (7) and transparent (13); every other slot stays nil.
  RegisterBitmapClass();
  auto control = std::make_shared<TBitmap>();
  std::vector<Value> args(14);
  args[0] = Value::Int(id);
  args[1] = resource;
  args[2] = Value::Text(file);
  args[6] = Value::Logical(scroll);
  args[7] = Value::Logical(stretch);
  args[13] = Value::Logical(transparent);
  // Set before ReDefine: slot 3 is nil, so ReDefine keeps this owner and then calls its
  // DefControl.
  control->oWnd = owner;
  control->ReDefine(Args(std::span<Value>(args)));
  return control;
}

// Binds this object to a control of a dialog. Slots read: 0 id, 1 resource, 2 file, 3 owner, 4 and
// 5 click blocks, 6 scroll, 7 stretch, 10 update, 11 when, 12 valid, 13 transparent; slots 8 and 9
// are not read.
void TBitmap::ReDefine(Args args) {
  RegisterBitmapClass();
  nId = Num(args[0], 0);
  const Value resource = args[1];
  const std::string file(TrimBlanks(TextArg(args[2])));
  if (args[3].IsObject()) oWnd = OwnerArg(args[3]);
  bLClicked = args[4];
  bRClicked = args[5];
  lScroll = args[6].AsLogical(false);
  lStretch = args[7].AsLogical(false);
  lUpdate = args[10].AsLogical(false);
  bWhen = args[11];
  bValid = args[12];
  lTransparent = args[13].AsLogical(false);
  // Offsets, steps and zoom are reset before loading, so a redefined control starts at the
  // top-left with unit steps.
  nX = nY = nOldX = nOldY = 0;
  nVStep = nHStep = 1;
  nZoom = 1;
  LoadImage(resource, file);
  // A transparent picture gets the null stock brush. lFondo is set when the upper-cased resource
  // name occurs within kBackgroundNames, e.g. "l3" gives "L3"; Paint then fills the dialog's brush
  // under the picture.
  if (lTransparent) {
    oBrush = gui::GetStockBrush(gui::kNullBrush);
    if (resource.IsText() && !resource.text().empty() &&
        kBackgroundNames.find(ToUpper(resource.text())) != std::string_view::npos) {
      lFondo = true;
    }
  }
  // shared_from_this needs the object to be owned by a shared_ptr, as make_shared in the static
  // ReDefine gives it; with no owner nothing is registered.
  if (oWnd != nullptr) oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

// Makes a picture object that is not placed in a window, on the default owner when none is given.
// The bitmap is loaded directly rather than through the cache, so private_ is true and Destroy
// never hands it to DelBmp. A resource wins over a file, and with neither the control holds no
// picture.
std::shared_ptr<TBitmap> TBitmap::Define(const Value& resource, std::string_view file,
                                         ControlOwner* owner) {
  auto control = std::make_shared<TBitmap>();
  control->oWnd = owner != nullptr ? owner : DefaultControlOwner();
  control->private_ = true;
  if (HasResource(resource)) {
    control->hBitmap =
        resource.IsNumber()
            ? gui::LoadBitmap(gui::ResourceName(static_cast<int>(resource.num())))
            : gui::LoadBitmap(gui::ResourceName(resource.text()));
    control->cResName = resource;
  } else if (FileExists(file)) {
    control->hBitmap = ReadFile(file);
    control->cBmpFile = std::string(TrimBlanks(file));
  }
  return control;
}

void TBitmap::New(Args args) {
  RegisterBitmapClass();
  // Slots: 0 row, 1 column, 2 width, 3 height, 4 resource, 5 file, 6 no border, 7 owner, 8 and 9
  // click blocks, 10 scroll, 11 stretch, 12 cursor, 14 update, 15 when, 16 pixel, 17 valid, 18
  // design; slot 13 is not read. An existing owner is replaced only when slot 7 holds an object.
  if (args[7].IsObject() || oWnd == nullptr) oWnd = OwnerArg(args[7]);
  const Value resource = args[4];
  const std::string file = TextArg(args[5]);
  const bool no_border = args[6].AsLogical(false);
  bLClicked = args[8];
  bRClicked = args[9];
  lScroll = args[10].AsLogical(false);
  lStretch = args[11].AsLogical(false);
  if (args[12].IsObject()) oCursor = std::dynamic_pointer_cast<kit::TCursor>(args[12].object());
  lUpdate = args[14].AsLogical(false);
  bWhen = args[15];
  const bool pixel = args[16].AsLogical(false);
  bValid = args[17];
  lDesign = args[18].AsLogical(false);
  LoadImage(resource, file);
  // cBmpFile keeps the requested name even when the file was not found or a resource won, so Paint
  // tries the file again while no picture is loaded.
  if (!file.empty()) cBmpFile = file;
  int width = Num(args[2], 0);
  int height = Num(args[3], 0);
  const bool asked = HasResource(resource) || !file.empty();
  // A zero width or height comes from the image, capped by the owner's client area; with no source
  // asked it is 100, and with a source that loaded nothing it is 0. Example: an 800x600 image in a
  // 640x480 client, width 0 and height 50, gives 640x50.
  if (width == 0 || height == 0) {
    int image_w = 100, image_h = 100;
    if (asked) {
      image_w = hBitmap ? hBitmap->width() : 0;
      image_h = hBitmap ? hBitmap->height() : 0;
      // An owner without its window yet is measured by the size it will have.
      std::optional<gui::Size> room;
      // A live owner window is measured by its client rectangle, otherwise by the client size it
      // is planned to have.
      if (oWnd != nullptr && oWnd->OwnerHwnd() != 0) {
        const gui::Rect client = gui::GetClientRect(oWnd->OwnerHwnd());
        room = gui::Size{client.Width(), client.Height()};
      } else if (oWnd != nullptr) {
        room = oWnd->OwnerPlannedClientSize();
      }
      if (room) {
        image_w = std::min(image_w, room->cx);
        image_h = std::min(image_h, room->cy);
      }
    }
    if (width == 0) width = image_w;
    if (height == 0) height = image_h;
  }
  // The pixel flag is passed on to PlaceAt with the row, column and the derived size.
  PlaceAt(Num(args[0], 0), Num(args[1], 0), width, height, pixel);
  // A border unless no_border was asked, and both scroll bars only when lScroll is set.
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_CLIPSIBLINGS | gui::WS_CLIPCHILDREN |
           gui::WS_GROUP | (no_border ? 0u : gui::WS_BORDER) |
           (lScroll ? gui::WS_VSCROLL | gui::WS_HSCROLL : 0u);
  SetColor(gui::GetSysColor(gui::kColorWindowText), gui::GetSysColor(gui::kColorBtnFace));
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

// Gives back a cached picture before the object goes.
TBitmap::~TBitmap() { Destroy(); }

// Runs once the control has its window: a window whose style already has a scroll bar turns
// lScroll on, and the bar ranges are then set from the picture.
void TBitmap::Default() {
  if (hWnd == 0) return;
  const uint32_t style = static_cast<uint32_t>(gui::GetWindowLong(hWnd, gui::GWL_STYLE));
  if (!lScroll) lScroll = (style & (gui::WS_VSCROLL | gui::WS_HSCROLL)) != 0;
  if (lScroll) ScrollAdjust();
}

void TBitmap::Initiate(gui::Hwnd dlg) {
  TControl::Initiate(dlg);  // binds, then Default
}

void TBitmap::End() {
  // Without a live window only the picture is given back; with one, the base End does the work.
  if (hWnd == 0 || !gui::IsWindow(hWnd)) {
    Destroy();
    return;
  }
  TControl::End();
}

// ---------------------------------------------------------------------------------------------
// The cache.

gui::BitmapPtr TBitmap::RegBmp(const Value& key) {
  // A blank key returns nullptr and leaves hBitmap as it was. The caller must already have given
  // back the previous picture, as LoadImage does, or its cache reference stays counted.
  if (TrimmedUpper(key).empty()) return nullptr;
  for (CachedBitmap& entry : Cache()) {
    // A hit shares the cached bitmap and adds one reference.
    if (SameKey(entry.key, key)) {
      ++entry.references;
      hBitmap = entry.bitmap;
      private_ = false;
      return hBitmap;
    }
  }
  // A miss loads the key and adds an entry with one reference; a failed load adds nothing and
  // leaves hBitmap null.
  hBitmap = Load(key);
  private_ = false;
  if (hBitmap != nullptr) Cache().push_back({key, hBitmap, 1});
  return hBitmap;
}

// Finds the first entry holding this very bitmap, drops one reference and removes the entry at
// zero. Two controls sharing "LOGO" take the count from 2 to 1 and then to 0, when the entry goes.
// A bitmap not in the cache, or null, is ignored.
void TBitmap::DelBmp(const gui::BitmapPtr& bitmap) {
  if (bitmap == nullptr) return;
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->bitmap != bitmap) continue;
    if (--it->references <= 0) cache.erase(it);
    return;
  }
}

// A resource wins over a file, and a file is used only if it exists. True means a source was
// named, not that a picture loaded, since RegBmp's result is not checked. False leaves hBitmap
// null and cResName and cBmpFile unchanged.
bool TBitmap::LoadImage(const Value& resource, std::string_view file) {
  if (hBitmap != nullptr) {
    if (!private_) DelBmp(hBitmap);
    // A control whose new source loads nothing must not keep drawing what it gave back.
    hBitmap = nullptr;
    private_ = false;
  }
  if (HasResource(resource)) {
    RegBmp(resource);
    cResName = resource;
    cBmpFile.clear();
    return true;
  }
  if (FileExists(file)) {
    const std::string path(TrimBlanks(file));
    // The key is the trimmed path as text; its dot makes Load read it as a file.
    RegBmp(Value::Text(path));
    cResName = Value::Text("");
    cBmpFile = path;
    return true;
  }
  return false;
}

// Only a successful load of a control with a live window resets the offsets to the top-left,
// recomputes the bars and repaints everything.
bool TBitmap::ReLoad(const Value& resource, std::string_view file) {
  if (!LoadImage(resource, file)) return false;
  if (hWnd != 0 && gui::IsWindow(hWnd)) {
    nX = nY = nOldX = nOldY = 0;
    ScrollAdjust();
    gui::InvalidateRect(hWnd, nullptr, true);
  }
  return true;
}

// An empty resource makes LoadImage take the file.
bool TBitmap::LoadBMP(std::string_view file) { return ReLoad(Value::Text(""), TrimBlanks(file)); }

// The clipboard gets a clone, so the shared cached bitmap stays untouched.
bool TBitmap::CopyToClipboard() const {
  if (hBitmap == nullptr) return false;
  return TClipboard::SetBitmap(hBitmap->Clone());
}

bool TBitmap::LoadFromClipboard() {
  // The clipboard picture belongs to this control alone; the cached picture it replaces is given
  // back first, and the view returns to the top-left.
  gui::BitmapPtr taken = TClipboard::GetBitmap();
  if (taken == nullptr) return false;
  if (hBitmap != nullptr && !private_) DelBmp(hBitmap);
  hBitmap = std::move(taken);
  private_ = true;
  nX = nY = nOldX = nOldY = 0;
  if (hWnd != 0 && gui::IsWindow(hWnd)) {
    ScrollAdjust();
    gui::InvalidateRect(hWnd, nullptr, true);
  }
  return true;
}

// A private picture is just dropped; a cached one is given back. A second call finds null and does
// nothing.
void TBitmap::Destroy() {
  if (!private_) DelBmp(hBitmap);
  hBitmap = nullptr;
  private_ = false;
}

// ---------------------------------------------------------------------------------------------
// Sizes.

int TBitmap::Zoom(int factor) {
  // Only stores the factor: there is no repaint. A factor below 1 makes Paint draw nothing unless
  // stretching.
  nZoom = factor;
  return nZoom;
}

// Image size times zoom, or 0 with no picture.
int TBitmap::nImageWidth() const { return hBitmap ? hBitmap->width() * nZoom : 0; }
int TBitmap::nImageHeight() const { return hBitmap ? hBitmap->height() * nZoom : 0; }
// How far the image's height (nXExtra) or width (nYExtra) exceeds the control, plus one: a
// 300-pixel-high image in a 200-pixel-high control gives 101. nXExtra goes with the vertical
// offset nX.
int TBitmap::nXExtra() const { return nImageHeight() - nHeight() + 1; }
int TBitmap::nYExtra() const { return nImageWidth() - nWidth() + 1; }

void TBitmap::Center() {
  if (oWnd == nullptr || oWnd->OwnerHwnd() == 0) return;
  const gui::Rect client = gui::GetClientRect(oWnd->OwnerHwnd());
  // Centres the image in the owner's client area, clamped to 0 so a larger image sits at the
  // top-left: a 400-high client and a 100-high image give top 150.
  const int top = std::max(0, (client.bottom - nImageHeight()) / 2);
  const int left = std::max(0, (client.right - nImageWidth()) / 2);
  Move(top, left);
}

void TBitmap::Display() {
  if (hWnd == 0) return;
  gui::PaintStruct ps;
  // BeginPaint and EndPaint pair up around the paint, which validates the window's update region.
  gui::Dc dc = gui::BeginPaint(hWnd, &ps);
  Paint(dc);
  gui::EndPaint(hWnd, ps);
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void TBitmap::RunPaintBlock(gui::Dc& dc) {
  // The block gets a fresh DC of the window, registered for scripts, and the control; the DC is
  // deleted once the block returns.
  if (!bPainted.IsBlock() || hWnd == 0) return;
  (void)dc;
  const gui::Hgdi hdc = gui::RegisterDc(gui::GetDC(hWnd));
  EvalIf(bPainted, {Value::Int(static_cast<int64_t>(hdc)), Value::FromObject(shared_from_this())});
  gui::DeleteDc(hdc);
}

void TBitmap::Paint(gui::Dc& dc) {
  // Order: reload a file that failed before, fill the background, draw by mode, then run the paint
  // block.
  if (hBitmap == nullptr && !cBmpFile.empty()) {
    // Not ReLoad: its repaint would bring this paint back for as long as the file stays bad.
    LoadImage(Value::Text(""), cBmpFile);
    if (hBitmap != nullptr && lScroll) ScrollAdjust();
  }
  // With no picture only the paint block runs.
  if (hBitmap == nullptr) {
    RunPaintBlock(dc);
    return;
  }
  // Without a window the control's own size stands in for the client rectangle.
  const gui::Rect client = hWnd != 0 ? gui::GetClientRect(hWnd)
                                     : gui::Rect{0, 0, nWidth(), nHeight()};
  // An opaque picture gets its background filled first when a brush is set.
  if (!lTransparent && oBrush != nullptr) gui::FillRect(dc, client, *oBrush);
  // Stretching fills the client area; ScrollAdjust keeps both offsets at 0 then, so the image
  // starts at the corner.
  if (lStretch) {
    Blit(dc, hBitmap, nY, nX, client.Width(), client.Height(), lTransparent);
  } else if (nZoom == 1 && lTransparent && OwnerIsDialog(oWnd)) {
    // An unzoomed transparent picture in a dialog is drawn at 0,0 without the scroll offsets, over
    // the dialog's brush when lFondo is set.
    if (lFondo && oWnd->OwnerBrush() != nullptr) {
      gui::FillRect(dc, {0, 0, nWidth(), nHeight()}, *oWnd->OwnerBrush());
    }
    gui::DrawBitmapTransparent(dc, *hBitmap, 0, 0, hBitmap->Pixel(0, 0));
  } else if (nZoom >= 1) {
    // The image is drawn at its offsets in its zoomed size: nX of -50 starts it 50 pixels above
    // the top edge.
    Blit(dc, hBitmap, nY, nX, nImageWidth(), nImageHeight(), lTransparent);
  }
  // The paint block runs after drawing.
  RunPaintBlock(dc);
}

gui::LResult TBitmap::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  switch (msg) {
    // Scroll messages carry the code in the low word and the thumb position in the high word.
    case gui::WM_VSCROLL:
      VScroll(gui::LoWord(static_cast<uintptr_t>(w)), gui::HiWord(static_cast<uintptr_t>(w)));
      return 0;
    case gui::WM_HSCROLL:
      HScroll(gui::LoWord(static_cast<uintptr_t>(w)), gui::HiWord(static_cast<uintptr_t>(w)));
      return 0;
    case gui::WM_COMMAND:
      // A click notification of a child goes on to the child as the kit's click.
      if (l != 0) gui::SendMessage(static_cast<gui::Hwnd>(l), kKitClick, 0, 0);
      return 0;
    // A click gives a scrolling control the focus, so its arrow and page keys reach KeyDown.
    case gui::WM_LBUTTONDOWN:
    case gui::WM_RBUTTONDOWN:
    case gui::WM_LBUTTONUP:
      if (gui::GetFocus() != hWnd && lScroll) gui::SetFocus(hWnd);
      break;
    default:
      break;
  }
  return TControl::HandleEvent(msg, w, l);
}

void TBitmap::GotFocus(gui::Hwnd previous) {
  TControl::GotFocus(previous);
  // The palette is realised by the window system itself: every picture is true colour.
}

void TBitmap::ReSize(int width, int height) {
  // The visible area changed, so the bar ranges are recomputed.
  TControl::ReSize(width, height);
  if (lScroll) ScrollAdjust();
}

// ---------------------------------------------------------------------------------------------
// Scrolling.

int TBitmap::HBarHeight() const {
  int min = 0, max = 0;
  // The bar's thickness counts only when its range is non-empty, as ScrollAdjust sets it when the
  // bar is needed; without a window it is 0.
  if (hWnd == 0 || !gui::GetScrollRange(hWnd, gui::SB_HORZ, &min, &max) || max <= min) return 0;
  return gui::GetSystemMetrics(gui::SM_CYHSCROLL);
}

int TBitmap::VBarWidth() const {
  int min = 0, max = 0;
  if (hWnd == 0 || !gui::GetScrollRange(hWnd, gui::SB_VERT, &min, &max) || max <= min) return 0;
  return gui::GetSystemMetrics(gui::SM_CXVSCROLL);
}

// Ranges are counted in steps. When both bars are needed each range grows by the other bar's
// thickness, as that bar covers part of the view: vertical extra 101, bar height 17, step 1 give a
// range of 118. A bar not needed gets range 0 and its offset returns to 0.
void TBitmap::ScrollAdjust() {
  if (hWnd == 0) return;
  const int v_extra = nXExtra();
  const int h_extra = nYExtra();
  const bool v_needed = !lStretch && hBitmap != nullptr && v_extra > 0;
  const bool h_needed = !lStretch && hBitmap != nullptr && h_extra > 0;
  if (v_needed) {
    const int range = (v_extra + (h_needed ? gui::GetSystemMetrics(gui::SM_CYHSCROLL) : 0)) /
                      std::max(1, nVStep);
    gui::SetScrollRange(hWnd, gui::SB_VERT, 0, range, false);
  } else {
    gui::SetScrollRange(hWnd, gui::SB_VERT, 0, 0, false);
    nX = 0;
  }
  if (h_needed) {
    const int range = (h_extra + (v_needed ? gui::GetSystemMetrics(gui::SM_CXVSCROLL) : 0)) /
                      std::max(1, nHStep);
    gui::SetScrollRange(hWnd, gui::SB_HORZ, 0, range, false);
  } else {
    gui::SetScrollRange(hWnd, gui::SB_HORZ, 0, 0, false);
    nY = 0;
  }
  // Positions are reset only for offsets at 0; other positions are left as they were.
  if (nX == 0) gui::SetScrollPos(hWnd, gui::SB_VERT, 0, true);
  if (nY == 0) gui::SetScrollPos(hWnd, gui::SB_HORZ, 0, true);
}

void TBitmap::AdjControls() {
  // Children move by the change in nX since the last move: nX going from -10 to -30 gives -20,
  // moving each child up 20 pixels.
  const int delta = nX - nOldX;
  if (delta == 0 || !aControls.IsArray()) return;
  auto& items = aControls.array()->items;
  // Scrolling up moves the children up: the last first, so that none passes over another.
  auto move = [delta](const Value& v) {
    auto child = v.IsObject() ? std::dynamic_pointer_cast<TControl>(v.object()) : nullptr;
    if (child != nullptr) child->Move(child->nTop + delta, child->nLeft);
  };
  if (delta < 0) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) move(*it);
  } else {
    for (const Value& v : items) move(v);
  }
}

void TBitmap::MoveVertical(int new_x) {
  // nX stays between -(nXExtra + horizontal bar height) and 0, the lower bound never above 0, so
  // an image that fits cannot scroll. Image 300 high, control 200, no bar: lower is -101, and a
  // request for -150 gives -101. An unchanged value does nothing.
  const int lower = std::min(0, -nXExtra() - HBarHeight());
  new_x = std::clamp(new_x, lower, 0);
  if (new_x == nX) return;
  nOldX = nX;
  nX = new_x;
  AdjControls();
  if (hWnd != 0) {
    // The bar position is the offset in steps: nX -50 with step 10 gives 5.
    gui::SetScrollPos(hWnd, gui::SB_VERT, -nX / std::max(1, nVStep), true);
    gui::InvalidateRect(hWnd, nullptr, true);
  }
}

void TBitmap::MoveHorizontal(int new_y) {
  // The same bounds as MoveVertical, across, using nYExtra and the vertical bar's width.
  const int lower = std::min(0, -nYExtra() - VBarWidth());
  new_y = std::clamp(new_y, lower, 0);
  if (new_y == nY) return;
  const int shift = new_y < nY ? -10 : 10;
  nOldY = nY;
  nY = new_y;
  if (aControls.IsArray()) {
    for (const Value& v : aControls.array()->items) {
      auto child = v.IsObject() ? std::dynamic_pointer_cast<TControl>(v.object()) : nullptr;
      if (child != nullptr) child->Move(child->nTop, child->nLeft + shift);
    }
  }
  if (hWnd != 0) {
    gui::SetScrollPos(hWnd, gui::SB_HORZ, -nY / std::max(1, nHStep), true);
    gui::InvalidateRect(hWnd, nullptr, true);
  }
}

// Raises nX by one step toward 0, showing more of the top; MoveVertical's clamp stops it at 0.
void TBitmap::ScrollDown() { MoveVertical(nX + nVStep); }

void TBitmap::ScrollUp() {
  // Nothing happens when the image fits the height left above the horizontal bar.
  const int visible = nHeight() - HBarHeight();
  if (nImageHeight() <= visible) return;
  MoveVertical(nX - nVStep);
}

// Moves by the visible height less one pixel; the clamp, not a fit test, stops it at 0.
void TBitmap::PageUp() { MoveVertical(nX + (nHeight() - HBarHeight() - 1)); }

void TBitmap::PageDown() {
  const int visible = nHeight() - HBarHeight();
  if (nImageHeight() <= visible) return;
  MoveVertical(nX - (visible - 1));
}

// The horizontal twins of the vertical steps and pages, with nY, nHStep and the vertical bar's
// width.
void TBitmap::ScrollRight() { MoveHorizontal(nY + nHStep); }

void TBitmap::ScrollLeft() {
  const int visible = nWidth() - VBarWidth();
  if (nImageWidth() <= visible) return;
  MoveHorizontal(nY - nHStep);
}

void TBitmap::PageLeft() { MoveHorizontal(nY + (nWidth() - VBarWidth() - 1)); }

void TBitmap::PageRight() {
  const int visible = nWidth() - VBarWidth();
  if (nImageWidth() <= visible) return;
  MoveHorizontal(nY - (visible - 1));
}

void TBitmap::GoTop() { MoveVertical(0); }
// The bottom is -nXExtra; MoveVertical may lower it further by the bar height only through its
// clamp.
void TBitmap::GoBottom() { MoveVertical(-nXExtra()); }
void TBitmap::GoLeftmost() { MoveHorizontal(0); }
void TBitmap::GoRightmost() { MoveHorizontal(-nYExtra()); }

// Only a scrolling control takes Up, Down, Page Up and Page Down: Up shows more of the top through
// ScrollDown. Every other key goes to the base.
bool TBitmap::KeyDown(int key, gui::LParam flags) {
  if (lScroll) {
    switch (key) {
      case gui::VK_UP: ScrollDown(); return true;
      case gui::VK_DOWN: ScrollUp(); return true;
      case gui::VK_PRIOR: PageUp(); return true;
      case gui::VK_NEXT: PageDown(); return true;
      default: break;
    }
  }
  return TControl::KeyDown(key, flags);
}

void TBitmap::VScroll(int code, int pos) {
  switch (code) {
    case gui::SB_LINEUP: ScrollDown(); break;
    case gui::SB_LINEDOWN: ScrollUp(); break;
    case gui::SB_PAGEUP: PageUp(); break;
    case gui::SB_PAGEDOWN: PageDown(); break;
    // The thumb position turns back into pixels: position 5 with step 10 gives nX -50.
    case gui::SB_THUMBTRACK: MoveVertical(-pos * std::max(1, nVStep)); break;
    case gui::SB_TOP: GoTop(); break;
    case gui::SB_BOTTOM: GoBottom(); break;
    default: break;
  }
}

void TBitmap::HScroll(int code, int pos) {
  switch (code) {
    case gui::SB_LINELEFT: ScrollRight(); break;
    case gui::SB_LINERIGHT: ScrollLeft(); break;
    case gui::SB_PAGELEFT: PageLeft(); break;
    case gui::SB_PAGERIGHT: PageRight(); break;
    // The thumb position turns back into pixels, as for the vertical bar.
    case gui::SB_THUMBTRACK: MoveHorizontal(-pos * std::max(1, nHStep)); break;
    case gui::SB_LEFT: GoLeftmost(); break;
    case gui::SB_RIGHT: GoRightmost(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// The class by name.

namespace {

// Unchecked cast: the by-name methods below expect self to be a TBitmap.
TBitmap& AsBitmap(Object& self) { return static_cast<TBitmap&>(self); }

// The block holds only a weak pointer, so it does not keep the control alive and returns nil once
// it is gone. The mask is the given filter plus "|*.bmp", or "*.bmp|*.bmp" without one; the chosen
// name is loaded and returned, an empty text when nothing was chosen.
Value InspectBlock(TBitmap& control, const Value& filter) {
  std::weak_ptr<Object> weak = control.shared_from_this();
  const std::string mask = filter.IsText() && !filter.text().empty()
                               ? filter.text() + "|*.bmp"
                               : std::string("*.bmp|*.bmp");
  return Value::FromBlock(MakeNativeBlock([weak, mask](Args) -> Value {
    auto object = weak.lock();
    if (object == nullptr) return {};
    const std::string file = kit::CGETFILE(mask, "Select a BMP file");
    if (!file.empty()) static_cast<TBitmap&>(*object).LoadBMP(file);
    return Value::Text(file);
  }));
}

}  // namespace

// Built once, on first use. Bind makes fields readable and writable by name; Data gives read-only
// values worked out at each read. nWidth and nHeight by name report the zoomed image size, not the
// control's.
const ClassInfo& TBitmap::Class() const {
  static const ClassInfo info =
      ClassInfo("TBITMAP", &TControl::ControlClass())
          .Bind<&TBitmap::cResName>("cResName")
          .Bind<&TBitmap::cBmpFile>("cBmpFile")
          .Bind<&TBitmap::lStretch>("lStretch")
          .Bind<&TBitmap::lScroll>("lScroll")
          .Bind<&TBitmap::lTransparent>("lTransparent")
          .Bind<&TBitmap::lFondo>("lFondo")
          .Bind<&TBitmap::nZoom>("nZoom")
          .Bind<&TBitmap::nX>("nX")
          .Bind<&TBitmap::nY>("nY")
          .Bind<&TBitmap::nOldX>("nOldX")
          .Bind<&TBitmap::nOldY>("nOldY")
          .Bind<&TBitmap::nVStep>("nVStep")
          .Bind<&TBitmap::nHStep>("nHStep")
          .Data("hBitmap",
                [](Object& self) {
                  return Value::Int(static_cast<int64_t>(gui::HandleOf(AsBitmap(self).hBitmap)));
                })
          .Data("hPalette", [](Object&) { return Value::Int(0); })
          .Data("hBmpPal", [](Object&) { return Value::Int(0); })
          .Data("aHotAreas", [](Object&) { return Value::NewArray(); })
          .Data("lFile", [](Object&) { return Value(); })  // declared, never set
          .Data("lRegistered",
                [](Object&) { return Value::Logical(gui::IsClassRegistered(kBitmapClass)); })
          .Data("aProperties",
                [](Object&) {
                  // A new array of these names is built at each read.
                  std::vector<Value> names;
                  for (const char* n :
                       {"cBmpFile", "lStretch", "nTop", "nLeft", "nWidth", "nHeight", "nZoom"}) {
                    names.push_back(Value::Text(n));
                  }
                  return Value::NewArray(std::move(names));
                })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    // Returns the object itself, so calls can be chained.
                    AsBitmap(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    AsBitmap(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("Define",
                  [](Object&, Args args) -> Value {
                    // Ignores self and makes a new picture object.
                    return Value::FromObject(
                        TBitmap::Define(args[0], TextArg(args[1]),
                                        args[2].IsObject() ? OwnerArg(args[2]) : nullptr));
                  })
          .Method("RegBmp",
                  [](Object& self, Args args) -> Value {
                    return Value::Int(static_cast<int64_t>(gui::HandleOf(AsBitmap(self).RegBmp(args[0]))));
                  })
          .Method("DelBmp",
                  [](Object&, Args args) -> Value {
                    // A non-number is ignored; the argument comes back unchanged.
                    if (args[0].IsNumber()) {
                      TBitmap::DelBmp(gui::BitmapFrom(static_cast<gui::Hgdi>(args[0].num())));
                    }
                    return args[0];
                  })
          .Method("LoadImage",
                  [](Object& self, Args args) -> Value {
                    TBitmap& b = AsBitmap(self);
                    // A nil or missing resource falls back to cResName and a missing or non-text
                    // file to cBmpFile, so LoadImage() with no arguments loads the current source
                    // again.
                    const Value resource = args.size() > 0 && !args[0].IsNil() ? args[0] : b.cResName;
                    const std::string file = args.size() > 1 && args[1].IsText() ? args[1].text() : b.cBmpFile;
                    return Value::Logical(b.LoadImage(resource, file));
                  })
          .Method("ReLoad",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(AsBitmap(self).ReLoad(args[0], TextArg(args[1])));
                  })
          .Method("SetBMP",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(AsBitmap(self).SetBMP(args[0]));
                  })
          .Method("LoadBMP",
                  [](Object& self, Args args) -> Value {
                    return Value::Logical(AsBitmap(self).LoadBMP(TextArg(args[0])));
                  })
          .Method("CopyToClipboard",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).CopyToClipboard();
                    return {};
                  })
          .Method("LoadFromClipboard",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).LoadFromClipboard();
                    return {};
                  })
          .Method("Zoom",
                  [](Object& self, Args args) -> Value {
                    // A number sets the zoom; anything else just reads it.
                    TBitmap& b = AsBitmap(self);
                    return Value::Int(args[0].IsNumber() ? b.Zoom(static_cast<int>(args[0].num()))
                                                         : b.nZoom);
                  })
          .Method("nWidth", [](Object& self, Args) { return Value::Int(AsBitmap(self).nImageWidth()); })
          .Method("nHeight", [](Object& self, Args) { return Value::Int(AsBitmap(self).nImageHeight()); })
          .Method("nXExtra", [](Object& self, Args) { return Value::Int(AsBitmap(self).nXExtra()); })
          .Method("nYExtra", [](Object& self, Args) { return Value::Int(AsBitmap(self).nYExtra()); })
          .Method("Center",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).Center();
                    return {};
                  })
          .Method("Display",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).Display();
                    return {};
                  })
          .Method("ScrollAdjust",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).ScrollAdjust();
                    return {};
                  })
          .Method("ScrollUp",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).ScrollUp();
                    return {};
                  })
          .Method("ScrollDown",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).ScrollDown();
                    return {};
                  })
          .Method("ScrollLeft",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).ScrollLeft();
                    return {};
                  })
          .Method("ScrollRight",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).ScrollRight();
                    return {};
                  })
          .Method("PageUp",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).PageUp();
                    return {};
                  })
          .Method("PageDown",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).PageDown();
                    return {};
                  })
          .Method("PageLeft",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).PageLeft();
                    return {};
                  })
          .Method("PageRight",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).PageRight();
                    return {};
                  })
          .Method("AdjControls",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).AdjControls();
                    return {};
                  })
          .Method("VScroll",
                  [](Object& self, Args args) -> Value {
                    AsBitmap(self).VScroll(Num(args[0], 0), Num(args[1], 0));
                    return Value::Int(0);
                  })
          .Method("HScroll",
                  [](Object& self, Args args) -> Value {
                    AsBitmap(self).HScroll(Num(args[0], 0), Num(args[1], 0));
                    return Value::Int(0);
                  })
          .Method("Command",
                  [](Object&, Args args) -> Value {
                    // The low word of the last argument names the child window clicked.
                    if (args.size() > 0 && args[args.size() - 1].IsNumber()) {
                      // A zero window is skipped.
                      const auto hwnd = static_cast<gui::Hwnd>(
                          gui::LoWord(static_cast<uintptr_t>(args[args.size() - 1].num())));
                      if (hwnd != 0) gui::SendMessage(hwnd, kKitClick, 0, 0);
                    }
                    return Value::Int(0);
                  })
          .Method("SetFore", [](Object&, Args) -> Value { return {}; })
          .Method("Inspect",
                  [](Object& self, Args args) -> Value {
                    // Only cBmpFile, in any case, has an editor block; any other name gives nil.
                    if (!args[0].IsText() || ToUpper(args[0].text()) != "CBMPFILE") return {};
                    return InspectBlock(AsBitmap(self), args[1]);
                  })
          .Method("End",
                  [](Object& self, Args) -> Value {
                    AsBitmap(self).End();
                    return {};
                  })
          .Method("Destroy", [](Object& self, Args) -> Value {
            AsBitmap(self).Destroy();
            return {};
          });
  return info;
}

}  // namespace xb::ui
