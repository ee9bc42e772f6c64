/*
 * Keeps two process-wide lists, the strip bitmaps and the slot records, and finds a slot's strip
 * and x offset by arithmetic on its number alone. LOADBMP is the only path that adds slots: it
 * looks up the key's text form, loads and shrinks the picture, appends the record, adds strips
 * until the new number fits, and then copies the picture into its cell. PAINTMASK, PDISABLE and
 * PINTABMP read a cell back through the same arithmetic. The registered wrappers turn the callers'
 * numbered handles into DCs, brushes and bitmaps before calling them.
 */
#include "ui/look/button_strip.h"

#include <algorithm>
#include <span>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/resource.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"

namespace xb::ui {
namespace {

// Both lists live for the process and are never destroyed: windows torn down at exit may still
// paint from them.
std::vector<gui::BitmapPtr>& Strips() {
  static auto* strips = new std::vector<gui::BitmapPtr>;
  return *strips;
}
std::vector<ButtonSlot>& Slots() {
  static auto* slots = new std::vector<ButtonSlot>;
  return *slots;
}

// A number is a resource id, a text without a dot is a resource name, and a text with a dot is a
// file path that is resolved and read as a BMP. Any other value, an empty text or a path that does
// not resolve gives null.
gui::BitmapPtr LoadPicture(const Value& key) {
  if (key.IsNumber()) return gui::LoadBitmap(gui::ResourceName(static_cast<int>(key.num())));
  if (!key.IsText() || key.text().empty()) return nullptr;
  const std::string& text = key.text();
  if (text.find('.') == std::string::npos) return gui::LoadBitmap(gui::ResourceName(text));
  const auto path = os::ResolvePath(text);
  if (!path.ok()) return nullptr;
  return gui::ReadBmpFile(path.value()).bitmap;
}

// Where slot n lies: its strip (null when deleted or missing) and its left edge.
struct SlotPlace {
  gui::BitmapPtr strip;
  int x = 0;
  const ButtonSlot* slot = nullptr;
};

SlotPlace PlaceOf(int n) {
  SlotPlace place;
  // Numbers outside 1 to the slot count, 0 and negatives included, return an empty place, and
  // every caller treats that as nothing to draw.
  if (n < 1 || n > static_cast<int>(Slots().size())) return place;
  // Example: n = 45 gives strip (45 + 19) / 20 = 3 and p = 45 % 20 = 5, so x = 4 * 32 + 1 = 129. n
  // = 40 gives strip 2 and p = 0, which is taken as 20, so x = 19 * 32 + 1 = 609.
  const int strip = (n + kStripSlots - 1) / kStripSlots;
  int p = n % kStripSlots;
  if (p == 0) p = kStripSlots;
  place.x = (p - 1) * kSlotSide + 1;
  place.slot = &Slots()[n - 1];
  // A strip that DELBMPBTN deleted is null, so the place's strip stays null and the slot draws
  // nothing.
  if (strip <= static_cast<int>(Strips().size())) place.strip = Strips()[strip - 1];
  return place;
}

// The slot's picture stretched to width x height in a new bitmap; null for an unknown slot.
gui::BitmapPtr Scaled(int n, int width, int height) {
  const SlotPlace place = PlaceOf(n);
  // The copy uses the slot's recorded width and height, not the full 32 x 32 cell, so only the
  // picture's own pixels are stretched and the red fill around a smaller picture stays out.
  if (place.strip == nullptr || width < 1 || height < 1) return nullptr;
  auto work = gui::CreateBitmap(width, height);
  gui::Dc source = gui::Dc::CreateCompatible();
  source.SelectObject(place.strip);
  gui::Dc target = gui::Dc::CreateCompatible();
  target.SelectObject(work);
  gui::StretchBlt(target, 0, 0, width, height, &source, place.x, 0, place.slot->width,
                  place.slot->height, gui::kSrcCopy);
  return work;
}

}  // namespace

bool CREABMPBTN() {
  Strips().push_back(std::make_shared<gui::Bitmap>(kStripWidth, kSlotSide, kStripFill));
  return true;
}

gui::BitmapPtr LoadBmpRaw(const Value& key) { return LoadPicture(key); }

int LOADBMP(const Value& key) {
  const std::string name = CVALTOCHAR(key);
  auto& slots = Slots();
  // This is a linear search by exact text, and the first match wins, so each name is loaded once
  // for the life of the process.
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].name == name) return static_cast<int>(i) + 1;
  }
  const gui::BitmapPtr picture = LoadPicture(key);
  // A picture that fails to load still gets a 0 x 0 record, so the name keeps its number and is
  // not loaded again.
  ButtonSlot slot{name, 0, 0};
  if (picture != nullptr) {
    // Each side is capped at 32 on its own, so a 48 x 16 picture is squeezed to 32 x 16 and its
    // proportions change.
    slot.width = std::min(picture->width(), kSlotSide);
    slot.height = std::min(picture->height(), kSlotSide);
  }
  slots.push_back(slot);
  const int n = static_cast<int>(slots.size());
  while (n > kStripSlots * static_cast<int>(Strips().size())) CREABMPBTN();
  const SlotPlace place = PlaceOf(n);
  // A strip nulled by DELBMPBTN still counts toward the list's size. A slot that lands in it is
  // recorded, but nothing is copied.
  if (picture != nullptr && place.strip != nullptr) {
    gui::Dc source = gui::Dc::CreateCompatible();
    source.SelectObject(picture);
    gui::Dc target = gui::Dc::CreateCompatible();
    target.SelectObject(place.strip);
    gui::StretchBlt(target, place.x, 0, slot.width, slot.height, &source, 0, 0, picture->width(),
                    picture->height(), gui::kSrcCopy);
  }
  return n;
}

void PAINTMASK(gui::Dc& dc, int slot, int row, int col, int width, int height) {
  const gui::BitmapPtr work = Scaled(slot, width, height);
  if (work == nullptr) return;
  // The colour key is the scaled picture's top-left pixel, so every pixel of that colour anywhere
  // in the picture is left out as well.
  gui::DrawBitmapTransparent(dc, *work, col, row, work->Pixel(0, 0));
}

void PDISABLE(gui::Dc& dc, int slot, int row, int col, int width, int height,
              const gui::Brush* brush) {
  const gui::BitmapPtr picture = Scaled(slot, width, height);
  if (picture == nullptr) return;
  // The picture is first keyed onto a white bitmap, so its background colour is replaced by white
  // before DrawState draws it disabled.
  auto on_white = std::make_shared<gui::Bitmap>(width, height, gui::kWhite);
  gui::Dc white = gui::Dc::CreateCompatible();
  white.SelectObject(on_white);
  gui::DrawBitmapTransparent(white, *picture, 0, 0, picture->Pixel(0, 0));
  DRAWSTATE(dc, brush, *on_white, col, row, width, height, gui::kDstBitmap | gui::kDssDisabled);
}

void PINTABMP(gui::Dc& dc, int slot, int row, int col) {
  const SlotPlace place = PlaceOf(slot);
  if (place.strip == nullptr) return;
  gui::Dc source = gui::Dc::CreateCompatible();
  source.SelectObject(place.strip);
  // The whole cell is copied whatever the slot's recorded size, so the strip's red fill shows
  // around pictures smaller than 32 x 32.
  gui::BitBlt(dc, col, row, kSlotSide, kSlotSide, &source, place.x, 0, gui::kSrcCopy);
}

bool DRAWSTATE(gui::Dc& dc, const gui::Brush* brush, const gui::Bitmap& bitmap, int x, int y,
               int width, int height, unsigned flags) {
  return gui::DrawStateBitmap(dc, brush, bitmap, x, y, width, height, flags);
}

const std::vector<gui::BitmapPtr>& GETHBMPBTN() { return Strips(); }
const std::vector<ButtonSlot>& GETACBTNS() { return Slots(); }

void DELBMPBTN() {
  // Only the bitmaps go. Both lists keep their lengths, so slot numbers stay as they were and
  // LOADBMP still returns the old numbers for names it already knows.
  for (gui::BitmapPtr& strip : Strips()) strip = nullptr;
}

void PINTABTNS() {
  const auto& strips = Strips();
  for (size_t i = 0; i < strips.size(); ++i) {
    // Strips are numbered from 1 in the file names.
    const std::string name = "boton" + std::to_string(i + 1) + ".bmp";
    const auto path = os::ResolvePath(name);
    // An empty result from WriteBmpFile counts as written. A null strip, a path that does not
    // resolve or any other result leads to the message.
    const bool written = strips[i] != nullptr && path.ok() &&
                         gui::WriteBmpFile(path.value(), *strips[i]).empty();
    if (written) continue;
    // MSGINFO is looked up by name in the function table on each failure. When it is not
    // registered, the failure passes without a message.
    const FunctionInfo* msginfo = Functions().Find("MSGINFO");
    if (msginfo != nullptr && msginfo->fn != nullptr) {
      std::vector<Value> args{Value::Text("No se pudo crear el bitmap")};
      msginfo->fn(Args(std::span<Value>(args)));
    }
  }
}

void ForgetButtonStrip() {
  Strips().clear();
  Slots().clear();
}

namespace {

// The DC a numbered caller passes; null when the handle names none.
gui::Dc* DcArg(const Value& v) { return gui::DcFrom(static_cast<gui::Hgdi>(v.AsNumber(0))); }
// A missing or non-numeric argument becomes 0.
int IntArg(const Value& v) { return static_cast<int>(v.AsNumber(0)); }

Value LoadBmpFn(Args args) {
  // A true second argument returns the handle of a bitmap loaded outside the strip. Otherwise the
  // slot number is returned.
  if (args[1].AsLogical(false)) return Value::Int(gui::HandleOf(LoadBmpRaw(args[0])));
  return Value::Int(LOADBMP(args[0]));
}

Value PaintMaskFn(Args args) {
  // An argument that names no DC draws nothing and returns nil.
  if (gui::Dc* dc = DcArg(args[0])) {
    PAINTMASK(*dc, IntArg(args[1]), IntArg(args[2]), IntArg(args[3]), IntArg(args[4]),
              IntArg(args[5]));
  }
  return {};
}

Value PDisableFn(Args args) {
  if (gui::Dc* dc = DcArg(args[0])) {
    const gui::BrushPtr brush = gui::BrushFrom(static_cast<gui::Hgdi>(args[6].AsNumber(0)));
    PDISABLE(*dc, IntArg(args[1]), IntArg(args[2]), IntArg(args[3]), IntArg(args[4]),
             IntArg(args[5]), brush.get());
  }
  return {};
}

Value PintaBmpFn(Args args) {
  if (gui::Dc* dc = DcArg(args[0])) PINTABMP(*dc, IntArg(args[1]), IntArg(args[2]), IntArg(args[3]));
  return {};
}

Value DrawStateFn(Args args) {
  gui::Dc* dc = DcArg(args[0]);
  const gui::BrushPtr brush = gui::BrushFrom(static_cast<gui::Hgdi>(args[1].AsNumber(0)));
  const gui::BitmapPtr bitmap = gui::BitmapFrom(static_cast<gui::Hgdi>(args[2].AsNumber(0)));
  // A missing DC or bitmap returns false without drawing. A missing brush is passed on as null.
  if (dc == nullptr || bitmap == nullptr) return Value::Logical(false);
  return Value::Logical(DRAWSTATE(*dc, brush.get(), *bitmap, IntArg(args[3]), IntArg(args[4]),
                                  IntArg(args[5]), IntArg(args[6]),
                                  static_cast<unsigned>(IntArg(args[7]))));
}

Value StripsFn(Args) {
  std::vector<Value> handles;
  // Deleted strips come back as the handle of a null bitmap, in list order.
  for (const gui::BitmapPtr& strip : Strips()) handles.push_back(Value::Int(gui::HandleOf(strip)));
  return Value::NewArray(std::move(handles));
}

Value SlotsFn(Args) {
  std::vector<Value> rows;
  for (const ButtonSlot& slot : Slots()) {
    // Each row holds name, width and height, in slot order, so row i is slot i.
    rows.push_back(Value::NewArray(
        {Value::Text(slot.name), Value::Int(slot.width), Value::Int(slot.height)}));
  }
  return Value::NewArray(std::move(rows));
}

}  // namespace

void RegisterButtonStripFunctions(FunctionTable& table) {
  table.Register("CREABMPBTN", [](Args) -> Value { return Value::Logical(CREABMPBTN()); });
  table.Register("LOADBMP", LoadBmpFn);
  table.Register("PAINTMASK", PaintMaskFn);
  table.Register("PDISABLE", PDisableFn);
  table.Register("PINTABMP", PintaBmpFn);
  table.Register("DRAWSTATE", DrawStateFn);
  table.Register("GETHBMPBTN", StripsFn);
  table.Register("GETACBTNS", SlotsFn);
  table.Register("DELBMPBTN", [](Args) -> Value {
    DELBMPBTN();
    return {};
  });
  table.Register("PINTABTNS", [](Args) -> Value {
    PINTABTNS();
    return {};
  });
  // HBMPTOFILE is a second name for PINTABTNS.
  table.Register("HBMPTOFILE", [](Args) -> Value {
    PINTABTNS();
    return {};
  });
}

}  // namespace xb::ui
