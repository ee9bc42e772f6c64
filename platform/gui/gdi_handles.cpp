/*
 * Maps numbered handles to shared drawing objects and owned device contexts, in one table per
 * current context. HandleOf registers an object the first time it is seen and uses the reverse
 * map, so asking again gives the same handle. The lookup functions turn a handle back into its
 * object only when the variant holds the asked-for kind. DeleteObject and DeleteDc drop entries,
 * but handles marked as stock stay. SelectObject turns both handles into objects, selects through
 * the Dc, and turns the object it replaces back into a handle, registering that object if it had
 * none.
 */
#include "platform/gui/gdi_handles.h"

#include <map>
#include <memory>
#include <variant>

#include "platform/xbase/context.h"

namespace xb::gui {
namespace {

using Entry = std::variant<BrushPtr, PenPtr, FontPtr, BitmapPtr, std::unique_ptr<Dc>>;

// entries holds a reference to each object, keyed by handle; by_object maps an object's address
// back to its handle so one object is never registered twice; stock marks handles that
// DeleteObject must keep.
struct Table {
  std::map<Hgdi, Entry> entries;
  std::map<const void*, Hgdi> by_object;
  // Handles start at 0x1000 and step by 4 (0x1000, 0x1004, ...), so 0 is never issued and a handle
  // is not handed out twice.
  Hgdi next = 0x1000;
  std::map<Hgdi, bool> stock;

  Hgdi Add(Entry entry, const void* object) {
    const Hgdi h = next;
    next += 4;  // Windows' handles are multiples of 4; keep the habit for readers of logs
    entries.emplace(h, std::move(entry));
    if (object != nullptr) by_object.emplace(object, h);
    return h;
  }
  template <typename Ptr>
  Hgdi Handle(const Ptr& p) {
    // A known address returns its existing handle; otherwise a copy of the shared pointer goes
    // into the table, which keeps the object alive until deletion.
    if (p == nullptr) return 0;
    auto it = by_object.find(p.get());
    if (it != by_object.end()) return it->second;
    return Add(Entry(p), p.get());
  }
  const Entry* Find(Hgdi h) const {
    auto it = entries.find(h);
    return it == entries.end() ? nullptr : &it->second;
  }
};

// TheTable fetches this slot from CurrentContext, so each context numbers its objects separately.
constinit ContextSlot<Table> kGdiHandlesSlot("GDI handles");

Table& TheTable() { return CurrentContext().Get(kGdiHandlesSlot); }

template <typename Ptr>
Ptr From(Hgdi h) {
  const Entry* e = TheTable().Find(h);
  if (e == nullptr) return nullptr;
  const Ptr* p = std::get_if<Ptr>(e);
  return p == nullptr ? nullptr : *p;
}

}  // namespace

Hgdi HandleOf(const BrushPtr& brush) { return TheTable().Handle(brush); }
Hgdi HandleOf(const PenPtr& pen) { return TheTable().Handle(pen); }
Hgdi HandleOf(const FontPtr& font) { return TheTable().Handle(font); }
Hgdi HandleOf(const BitmapPtr& bitmap) { return TheTable().Handle(bitmap); }

Hgdi RegisterDc(Dc dc) {
  auto owned = std::make_unique<Dc>(std::move(dc));
  const void* key = owned.get();
  return TheTable().Add(Entry(std::move(owned)), key);
}

GdiKind KindOf(Hgdi handle) {
  const Entry* e = TheTable().Find(handle);
  if (e == nullptr) return GdiKind::kNone;
  // The case numbers follow the order of Entry's alternatives: brush, pen, font, bitmap, and Dc at
  // index 4.
  switch (e->index()) {
    case 0: return GdiKind::kBrush;
    case 1: return GdiKind::kPen;
    case 2: return GdiKind::kFont;
    case 3: return GdiKind::kBitmap;
    default: return GdiKind::kDc;
  }
}

BrushPtr BrushFrom(Hgdi h) { return From<BrushPtr>(h); }
PenPtr PenFrom(Hgdi h) { return From<PenPtr>(h); }
FontPtr FontFrom(Hgdi h) { return From<FontPtr>(h); }
BitmapPtr BitmapFrom(Hgdi h) { return From<BitmapPtr>(h); }

Dc* DcFrom(Hgdi h) {
  const Entry* e = TheTable().Find(h);
  if (e == nullptr) return nullptr;
  const auto* p = std::get_if<std::unique_ptr<Dc>>(e);
  return p == nullptr ? nullptr : p->get();
}

Hgdi GetStockObject(int object) {
  Hgdi h = 0;
  // The brush, pen and font lookups are tried in that order, and the first non-null one supplies
  // the handle.
  if (BrushPtr b = GetStockBrush(object)) h = HandleOf(b);
  else if (PenPtr p = GetStockPen(object)) h = HandleOf(p);
  else if (FontPtr f = GetStockFont(object)) h = HandleOf(f);
  if (h != 0) TheTable().stock[h] = true;
  return h;
}

bool DeleteObject(Hgdi handle) {
  Table& t = TheTable();
  auto it = t.entries.find(handle);
  // Index 4 is the Dc alternative; device contexts are removed only through DeleteDc.
  if (it == t.entries.end() || it->second.index() == 4) return false;
  if (t.stock.count(handle) != 0) return true;
  // by_object is keyed by address, not handle, so the reverse entry is found by a linear scan.
  for (auto o = t.by_object.begin(); o != t.by_object.end(); ++o) {
    if (o->second == handle) {
      t.by_object.erase(o);
      break;
    }
  }
  t.entries.erase(it);
  return true;
}

bool DeleteDc(Hgdi handle) {
  Table& t = TheTable();
  auto it = t.entries.find(handle);
  if (it == t.entries.end() || it->second.index() != 4) return false;
  // RegisterDc used the owned Dc's address as the reverse key, so that address erases it.
  t.by_object.erase(std::get<4>(it->second).get());
  t.entries.erase(it);
  return true;
}

Hgdi SelectObject(Hgdi dc_handle, Hgdi object) {
  Dc* dc = DcFrom(dc_handle);
  if (dc == nullptr) return 0;
  switch (KindOf(object)) {
    // The object that Dc::SelectObject replaces is numbered here, so it gets a handle even if it
    // never had one.
    case GdiKind::kBrush: return HandleOf(dc->SelectObject(BrushFrom(object)));
    case GdiKind::kPen: return HandleOf(dc->SelectObject(PenFrom(object)));
    case GdiKind::kFont: return HandleOf(dc->SelectObject(FontFrom(object)));
    case GdiKind::kBitmap: return HandleOf(dc->SelectObject(BitmapFrom(object)));
    default: return 0;
  }
}

}  // namespace xb::gui
