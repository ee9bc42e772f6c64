// TBitmap: the picture control, and the process-wide cache of the bitmaps it loads. Every load
// of a picture by a TBitmap goes through the cache: controls asking for the same key (a resource
// number, a resource name, or a file path: a text holding ".") share one bitmap, counted by
// references; the bitmap goes when the last control gives it back.
//
// Cache keys: a number matches a number of the same value; a text matches a text equal without
// regard to case and of the same length (so trailing blanks make another entry); a number never
// matches a text. Entries stay in the order of their first load.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/xbase/value.h"
#include "ui/kit/control.h"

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
  // (number or name; nil or empty: none) or else the file `file`. Not transparent here.
  static std::shared_ptr<TBitmap> ReDefine(int id, const Value& resource, std::string_view file,
                                           ControlOwner* owner, bool scroll = false,
                                           bool stretch = false);
  ~TBitmap() override;

  const ClassInfo& Class() const override;
  void Paint(gui::Dc& dc) override;

  // The bitmap for `key` from the cache (loading it on first use), also taken as the control's;
  // nullptr when the key is empty (the control's bitmap is then left as it was) or nothing could
  // be loaded.
  gui::BitmapPtr RegBmp(const Value& key);
  // Gives one reference of `bitmap` back to the cache; the last one frees it. A bitmap not in the
  // cache is left alone.
  static void DelBmp(const gui::BitmapPtr& bitmap);
  // Gives the current picture back and registers the resource, else an existing file. True when
  // one of the two was registered (also when its load found nothing).
  bool LoadImage(const Value& resource, std::string_view file);
  // Gives the picture back (the control ends).
  void Destroy();

  // The image's size times the zoom; 0 without an image.
  int nImageWidth() const;
  int nImageHeight() const;

  gui::BitmapPtr hBitmap;
  Value cResName;
  std::string cBmpFile;
  int nX = 0, nY = 0;
  bool lScroll = false;
  bool lStretch = false;
  bool lTransparent = false;
  int nZoom = 1;
};

}  // namespace xb::ui
