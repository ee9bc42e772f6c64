#include "ui/look/bitmap.h"

#include "platform/gui/bmp.h"
#include "platform/gui/resource.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"

namespace xb::ui {
namespace {

// The cache lives until the process ends and is never destroyed: windows destroyed while static
// objects are torn down still give their bitmaps back to it.
std::vector<CachedBitmap>& Cache() {
  static auto* cache = new std::vector<CachedBitmap>;
  return *cache;
}

bool SameKey(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) return a.num() == b.num();
  if (a.IsText() && b.IsText()) {
    return a.text().size() == b.text().size() && ToUpper(a.text()) == ToUpper(b.text());
  }
  return false;
}

std::string TrimmedUpper(const Value& key) {
  std::string text = key.IsNumber() ? std::to_string(static_cast<int64_t>(key.num()))
                     : key.IsText() ? ToUpper(key.text())
                                    : std::string();
  return std::string(TrimBlanks(text));
}

gui::BitmapPtr Load(const Value& key) {
  if (key.IsNumber()) return gui::LoadBitmap(gui::ResourceName(static_cast<int>(key.num())));
  const std::string& text = key.text();
  if (text.find('.') == std::string::npos) return gui::LoadBitmap(gui::ResourceName(text));
  const auto path = os::ResolvePath(text);
  if (!path.ok()) return nullptr;
  // A damaged or missing file shows nothing, as a missing resource does.
  return gui::ReadBmpFile(path.value()).bitmap;
}

}  // namespace

const std::vector<CachedBitmap>& BitmapCacheEntries() { return Cache(); }

void RegisterBitmapClass() {
  if (gui::IsClassRegistered(kBitmapClass)) return;
  gui::WindowClass wc;
  wc.name = kBitmapClass;
  wc.style = gui::CS_HREDRAW | gui::CS_VREDRAW | gui::CS_GLOBALCLASS;
  wc.proc = TControl::WindowProcFor();
  gui::RegisterClass(wc);
}

std::shared_ptr<TBitmap> TBitmap::ReDefine(int id, const Value& resource, std::string_view file,
                                           ControlOwner* owner, bool scroll, bool stretch) {
  RegisterBitmapClass();
  auto control = std::make_shared<TBitmap>();
  control->nId = id;
  control->oWnd = owner;
  control->lScroll = scroll;
  control->lStretch = stretch;
  control->LoadImage(resource, file);
  if (owner != nullptr) owner->DefControl(control);
  return control;
}

TBitmap::~TBitmap() { Destroy(); }

const ClassInfo& TBitmap::Class() const {
  static const ClassInfo info = ClassInfo("TBITMAP", &TControl::ControlClass())
                                    .Bind<&TBitmap::cResName>("cResName")
                                    .Bind<&TBitmap::cBmpFile>("cBmpFile")
                                    .Bind<&TBitmap::lStretch>("lStretch")
                                    .Bind<&TBitmap::nZoom>("nZoom")
                                    .Bind<&TBitmap::nX>("nX")
                                    .Bind<&TBitmap::nY>("nY");
  return info;
}

gui::BitmapPtr TBitmap::RegBmp(const Value& key) {
  if (TrimmedUpper(key).empty()) return nullptr;
  for (CachedBitmap& entry : Cache()) {
    if (SameKey(entry.key, key)) {
      ++entry.references;
      hBitmap = entry.bitmap;
      return hBitmap;
    }
  }
  hBitmap = Load(key);
  if (hBitmap != nullptr) Cache().push_back({key, hBitmap, 1});
  return hBitmap;
}

void TBitmap::DelBmp(const gui::BitmapPtr& bitmap) {
  if (bitmap == nullptr) return;
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->bitmap != bitmap) continue;
    if (--it->references <= 0) cache.erase(it);
    return;
  }
}

bool TBitmap::LoadImage(const Value& resource, std::string_view file) {
  if (hBitmap != nullptr) {
    DelBmp(hBitmap);
    // A control whose new source loads nothing must not keep drawing what it gave back.
    hBitmap = nullptr;
  }
  const bool has_resource = (resource.IsText() && !resource.text().empty()) || resource.IsNumber();
  if (has_resource) {
    RegBmp(resource);
    cResName = resource;
    cBmpFile.clear();
    return true;
  }
  if (!file.empty()) {
    const auto path = os::ResolvePath(file);
    if (path.ok() && gui::ReadBmpFile(path.value()).ok()) {
      RegBmp(Value::Text(std::string(file)));
      cResName = Value::Text("");
      cBmpFile = std::string(file);
      return true;
    }
  }
  return false;
}

void TBitmap::Destroy() {
  DelBmp(hBitmap);
  hBitmap = nullptr;
}

int TBitmap::nImageWidth() const { return hBitmap ? hBitmap->width() * nZoom : 0; }
int TBitmap::nImageHeight() const { return hBitmap ? hBitmap->height() * nZoom : 0; }

void TBitmap::Paint(gui::Dc& dc) {
  if (hBitmap == nullptr) return;
  if (lStretch) {
    gui::Dc memory = gui::Dc::CreateCompatible(&dc);
    memory.SelectObject(hBitmap);
    const gui::Rect client = gui::GetClientRect(hWnd);
    gui::StretchBlt(dc, nY, nX, client.Width(), client.Height(), &memory, 0, 0,
                    hBitmap->width(), hBitmap->height(), gui::kSrcCopy);
    return;
  }
  if (nZoom < 1) return;
  if (nZoom == 1) {
    gui::DrawBitmap(dc, *hBitmap, nY, nX);
    return;
  }
  gui::Dc memory = gui::Dc::CreateCompatible(&dc);
  memory.SelectObject(hBitmap);
  gui::StretchBlt(dc, nY, nX, nImageWidth(), nImageHeight(), &memory, 0, 0, hBitmap->width(),
                  hBitmap->height(), gui::kSrcCopy);
}

}  // namespace xb::ui
