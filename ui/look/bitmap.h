// TBitmap: the picture control, and the process-wide cache of the bitmaps it loads. Every load
// of a picture by a TBitmap goes through the cache: controls asking for the same key (a resource
// number, a resource name, or a file path: a text holding ".") share one bitmap, counted by
// references; the bitmap goes when the last control gives it back.
//
// Cache keys: a number matches a number of the same value; a text matches a text equal without
// regard to case and of the same length (so trailing blanks make another entry); a number never
// matches a text. Entries stay in the order of their first load.
//
// Pictures that do not come from the cache (Define's private load, LoadFromClipboard) belong to
// the control alone: DelBmp leaves them alone and they go with the control.
//
// Drawing. The image is drawn at the scroll offsets (nX vertical, nY horizontal, 0 or negative),
// stretched to the control's size (lStretch) or at nZoom times its size (a zoom below 1 draws
// nothing). Transparent pictures leave out the colour of the image's top-left pixel; on a dialog
// (an owner whose class starts "TDIALOG") at zoom 1 they are drawn masked at 0, 0 without the
// offsets, after filling the control with the dialog's brush when lFondo is set. A missing file
// named by cBmpFile is tried again at every paint; without an image only the paint block runs.
//
// Keys and scroll bars (with lScroll): Up / Down move one nVStep, Page Up / Page Down one visible
// height less a pixel, never past the image's edges; the bars' codes do the same, and Home / End
// of a bar go to the first / last position. Child controls move with vertical steps.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/xbase/value.h"
#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr const char* kBitmapClass = "TBitmap";

// Registers the window class "TBitmap" (once).
void RegisterBitmapClass();

struct CachedBitmap {
  Value key;  // number or text, as first asked for
  gui::BitmapPtr bitmap;
  int references = 0;
};

// The cache's entries, in order (tests and LENBMPS).
const std::vector<CachedBitmap>& BitmapCacheEntries();

class TBitmap : public TControl {
 public:
  // A picture of a dialog template: control `id` of `owner`, showing the resource `resource`
  // (number or name; nil or empty: none) or else the file `file` (trimmed). A transparent picture
  // gets the hollow brush, and lFondo when the resource is a non-empty name whose upper-case
  // form is a piece of "L1L2...L22".
  static std::shared_ptr<TBitmap> ReDefine(int id, const Value& resource, std::string_view file,
                                           ControlOwner* owner, bool scroll = false,
                                           bool stretch = false, bool transparent = false);
  // A picture without a window, drawn by its owner: a non-empty resource is loaded (the file is
  // then ignored), else an existing file is read and recorded in cBmpFile. Not cached.
  static std::shared_ptr<TBitmap> Define(const Value& resource, std::string_view file,
                                         ControlOwner* owner = nullptr);
  // New(nTop, nLeft, nWidth, nHeight, cResName, cBmpFile, lNoBorder, oWnd, bLClicked,
  //     bRClicked, lScroll, lStretch, oCursor, cMsg, lUpdate, bWhen, lPixel, bValid, lDesign):
  //     rows x 14 and columns x 8 unless lPixel; the size defaults to the image's (within the
  //     owner's client area) when a picture is asked for, else 100 x 100.
  void New(Args args);
  // ReDefine(nId, cResName, cBmpFile, oWnd, bLClicked, bRClicked, lScroll, lStretch, oCursor,
  //          cMsg, lUpdate, bWhen, bValid, lTransparent).
  void ReDefine(Args args);
  ~TBitmap() override;

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kBitmapClass; }
  void Paint(gui::Dc& dc) override;
  void Default() override;
  void Initiate(gui::Hwnd dlg) override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  bool KeyDown(int key, gui::LParam flags) override;
  void GotFocus(gui::Hwnd previous) override;
  void VScroll(int code, int pos) override;
  void HScroll(int code, int pos) override;
  void ReSize(int width, int height) override;
  void End() override;

  // The bitmap for `key` from the cache (loading it on first use), also taken as the control's;
  // nullptr when the key is empty (the control's bitmap is then left as it was) or nothing could
  // be loaded.
  gui::BitmapPtr RegBmp(const Value& key);
  // Gives one reference of `bitmap` back to the cache; the last one frees it. A bitmap not in the
  // cache is left alone.
  static void DelBmp(const gui::BitmapPtr& bitmap);
  // Gives the current picture back and registers the resource, else a file that exists on disk.
  // True when one of the two was registered (also when its load found nothing: then the control
  // has no image). Nil arguments take cResName and cBmpFile.
  bool LoadImage(const Value& resource, std::string_view file);
  bool LoadImage() { return LoadImage(cResName, cBmpFile); }
  // LoadImage, then (when it registered something and the control has a window) the scroll bars
  // are adjusted, the offsets reset and the control repainted.
  bool ReLoad(const Value& resource, std::string_view file);
  bool SetBMP(const Value& resource) { return ReLoad(resource, ""); }
  bool LoadBMP(std::string_view file);
  // The picture onto the clipboard as a bitmap; false without a picture or when the clipboard
  // refuses.
  bool CopyToClipboard() const;
  // The clipboard's bitmap becomes the control's own picture (not cached); false when the
  // clipboard holds none (the picture then stays).
  bool LoadFromClipboard();
  // Gives the picture back (the control ends).
  void Destroy() override;

  // Zoom: the factor (set when given).
  int Zoom(int factor);
  // The image's size times the zoom; 0 without an image.
  int nImageWidth() const;
  int nImageHeight() const;
  // How much taller / wider the image is than the control: image size - control size + 1.
  int nXExtra() const;
  int nYExtra() const;
  // Places the control in the middle of the owner's client area (never above or left of it).
  void Center();
  // Begin-paint, Paint, end-paint.
  void Display();

  // Scrolling (see the header comment). Each returns nothing and repaints when it moved.
  void ScrollUp();
  void ScrollDown();
  void ScrollLeft();
  void ScrollRight();
  void PageUp();
  void PageDown();
  void PageLeft();
  void PageRight();
  void GoTop();
  void GoBottom();
  void GoLeftmost();
  void GoRightmost();
  // Each bar's range and position for the image and the control's size.
  void ScrollAdjust();
  // Moves every child control by the last vertical step (nX - nOldX).
  void AdjControls();

  gui::BitmapPtr hBitmap;
  Value cResName;
  std::string cBmpFile;
  int nX = 0, nY = 0;
  int nOldX = 0, nOldY = 0;
  int nVStep = 1, nHStep = 1;
  bool lScroll = false;
  bool lStretch = false;
  bool lTransparent = false;
  bool lFondo = false;
  int nZoom = 1;

 private:
  // The heights of the horizontal bar and widths of the vertical one while they have a range.
  int HBarHeight() const;
  int VBarWidth() const;
  // Vertical / horizontal offset change with the bounds, bars and children kept in step.
  void MoveVertical(int new_x);
  void MoveHorizontal(int new_y);
  void RunPaintBlock(gui::Dc& dc);
  bool private_ = false;  // hBitmap is the control's own (Define, clipboard), not the cache's
};

// Registers COMPATDC, COMPATBMP, STRETCHBLT, SETSTRETCHMODE, CREATEBMP, SOLIDBMP, PBMPWIDTH,
// PBMPHEIGHT and LENBMPS: drawing objects pass as numbered handles (gdi_handles.h), which the
// caller deletes.
void RegisterBitmapFunctions(FunctionTable& table);

// LENBMPS: one information box per cache entry, showing its key, in cache order.
void LENBMPS();

}  // namespace xb::ui
