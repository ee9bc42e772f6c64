/*
 * Keeps the strip bitmap and the list of image keys together and offers them to scripts by name.
 * LOADBMPBRW finds the slot of a key or appends a new entry. It then has MakeRoom make or widen
 * the strip so every entry has a slot, loads the image and draws it into that slot. CREABMPSBRW
 * and XLOADBITMAP make the strip first. DELBMPBRW drops only the bitmap, so the entries stay and
 * their images are drawn again on their next request. PINTABRWS writes the current strip out as a
 * .bmp file.
 */
#include "ui/browse/browse_strip.h"

#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/resource.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {
namespace browse_strip {

// An image known by its text form. A width of 0 marks an image not loaded, or not yet drawn into
// the current strip.
struct Entry {
  std::string key;
  int width = 0, height = 0;
};

struct Strip {
  gui::BitmapPtr bitmap;
  std::vector<Entry> entries;  // entry n - 1 belongs to slot n
};

// Strip and entries are allocated once and never deleted, so they last until the process ends.
Strip& State() {
  static auto* strip = new Strip;
  return *strip;
}

// A number is a resource id, a text without "." a resource name, and any other text a file path
// resolved by os::ResolvePath. An empty text, another type or an unresolved path gives nullptr.
gui::BitmapPtr LoadImage(const Value& image) {
  if (image.IsNumber()) return gui::LoadBitmap(gui::ResourceName(static_cast<int>(image.num())));
  if (!image.IsText() || image.text().empty()) return nullptr;
  const std::string& text = image.text();
  if (text.find('.') == std::string::npos) return gui::LoadBitmap(gui::ResourceName(text));
  const auto path = os::ResolvePath(text);
  if (!path.ok()) return nullptr;
  return gui::ReadBmpFile(path.value()).bitmap;
}

// Whole slots only: a strip 9600 pixels wide holds 300.
int SlotsOf(const gui::Bitmap& strip) { return strip.width() / kStripSlotWidth; }

// A strip with room for at least `slots` slots: the old one copied into a wider one.
void MakeRoom(int slots) {
  Strip& s = State();
  const int have = s.bitmap != nullptr ? SlotsOf(*s.bitmap) : 0;
  if (slots <= have) return;
  // Grows in steps of 300. With no strip, room starts at 300; with 300 slots and 301 wanted, it
  // becomes 600.
  int room = have == 0 ? kStripSlots : have;
  while (room < slots) room += kStripSlots;
  auto wider = std::make_shared<gui::Bitmap>(room * kStripSlotWidth, kStripHeight, gui::kWhite);
  if (s.bitmap != nullptr) {
    // Pixels are copied at the same coordinates, so each old slot keeps its x position and every
    // reference stays valid; the added area is white.
    for (int y = 0; y < s.bitmap->height(); ++y) {
      for (int x = 0; x < s.bitmap->width(); ++x) wider->SetPixel(x, y, s.bitmap->Pixel(x, y));
    }
  }
  s.bitmap = std::move(wider);
}

// Draws `picture` into slot n: opaque for "BMPNOCHK", else with its top-left colour left out.
// A picture wider than its slot runs into the next, as the next image will cover; the strip's
// height cuts a taller one.
void DrawInto(int slot, const std::string& key, const gui::Bitmap& picture) {
  Strip& s = State();
  gui::Dc dc = gui::Dc::ForSurface(s.bitmap);
  // The +1 keeps the slot's first column white; slot 2 starts at x = 33.
  const int x = (slot - 1) * kStripSlotWidth + 1;
  if (key == "BMPNOCHK") {
    gui::DrawBitmap(dc, picture, x, 0);
  } else {
    // The picture's own top-left pixel is the colour left out.
    gui::DrawBitmapTransparent(dc, picture, x, 0, picture.Pixel(0, 0));
  }
}

}  // namespace browse_strip

using browse_strip::State;

bool CREABMPSBRW() {
  // An existing strip is left untouched; false tells that nothing was done.
  if (State().bitmap != nullptr) return false;
  browse_strip::MakeRoom(kStripSlots);
  return true;
}

gui::BitmapPtr BrowseStrip() { return State().bitmap; }

void DELBMPBRW() { State().bitmap.reset(); }

Value LOADBMPBRW(const Value& image) {
  browse_strip::Strip& s = State();
  const std::string key = CVALTOCHAR(image);
  // The 1-based index of the entry with the same key, or 0 when the key is new.
  int slot = 0;
  for (std::size_t i = 0; i < s.entries.size(); ++i) {
    if (s.entries[i].key == key) {
      slot = static_cast<int>(i) + 1;
      break;
    }
  }
  // A known image answers at once; one that could not be loaded before is tried again.
  if (slot > 0 && s.entries[slot - 1].width > 0 && s.bitmap != nullptr) {
    const browse_strip::Entry& e = s.entries[slot - 1];
    return Value::NewArray({Value::Int(slot), Value::Int(e.width), Value::Int(e.height)});
  }
  if (slot == 0) {
    // A new key takes the next slot even when its image then fails to load, so a slot is never
    // given to another key.
    s.entries.push_back({key, 0, 0});
    slot = static_cast<int>(s.entries.size());
  }
  // Makes the strip when it is missing and widens it when the entries outgrow it.
  browse_strip::MakeRoom(static_cast<int>(s.entries.size()));
  if (s.bitmap != nullptr && s.entries[slot - 1].width > 0) {
    // The strip was released and made again: every known image is drawn anew as asked for.
    s.entries[slot - 1].width = s.entries[slot - 1].height = 0;
  }
  // Only a loaded picture sets the size and is drawn. A failed load leaves width and height 0, so
  // {slot, 0, 0} is answered and the next request tries again.
  if (const gui::BitmapPtr picture = browse_strip::LoadImage(image)) {
    s.entries[slot - 1].width = picture->width();
    s.entries[slot - 1].height = picture->height();
    browse_strip::DrawInto(slot, key, *picture);
  }
  const browse_strip::Entry& e = s.entries[slot - 1];
  return Value::NewArray({Value::Int(slot), Value::Int(e.width), Value::Int(e.height)});
}

Value XLOADBITMAP(const Value&, const Value& image) {
  CREABMPSBRW();
  return LOADBMPBRW(image);
}

std::string PINTABRWS() {
  const gui::BitmapPtr strip = State().bitmap;
  std::string written;
  if (strip != nullptr) {
    // Each call makes a new private folder, and kCreateNew with exclusive sharing refuses an
    // existing file, so each call writes a new file.
    const auto folder = os::MakePrivateTempFolder("ledgora-browses-");
    if (folder.ok()) {
      const std::string path = folder.value() + "/browses.bmp";
      os::OpenOptions options;
      options.access = os::Access::kWrite;
      options.share = os::Share::kExclusive;
      options.disposition = os::Disposition::kCreateNew;
      auto file = os::CurrentEnv().Open(path, options);
      if (file.ok()) {
        const std::vector<std::uint8_t> bytes = gui::EncodeBmp(*strip);
        if (file.value()->Write(bytes.data(), bytes.size()).ok()) written = path;
      }
    }
  }
  // Every failure (no strip, no folder, no file, a failed write) ends with the same message and
  // "".
  if (written.empty()) MSGINFO(Value::Text(Cp1252FromUtf8("No se pudo crear el bitmap")));
  return written;
}

void RegisterBrowseStripFunctions(FunctionTable& table) {
  table.Register("CREABMPSBRW", [](Args) -> Value { return Value::Logical(CREABMPSBRW()); });
  table.Register("LOADBMPBRW", [](Args a) -> Value { return LOADBMPBRW(a[0]); });
  table.Register("XLOADBITMAP", [](Args a) -> Value { return XLOADBITMAP(a[0], a[1]); });
  table.Register("GETBMPBRW", [](Args) -> Value {
    const gui::BitmapPtr strip = BrowseStrip();
    // Answers 0 before the strip exists and after DELBMPBRW.
    return Value::Int(strip != nullptr ? gui::HandleOf(strip) : 0);
  });
  table.Register("DELBMPBRW", [](Args) -> Value {
    DELBMPBRW();
    return Value();
  });
  table.Register("PINTABRWS", [](Args) -> Value { return Value::Text(PINTABRWS()); });
}

}  // namespace xb::ui
