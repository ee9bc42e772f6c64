// The drawing helpers of the owner-drawn controls, on numbered handles, and LENBMPS.
#include <string>
#include <vector>

#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/xbase/function_table.h"
#include "ui/look/bitmap.h"

namespace xb::ui {
namespace {

// Arguments that are not numbers read as 0, so a missing size gives 0 and a missing handle gives
// handle 0, which is passed on to DcFrom or BitmapFrom unchanged.
int Int(const Value& v) { return v.IsNumber() ? static_cast<int>(v.num()) : 0; }
gui::Hgdi Handle(const Value& v) { return v.IsNumber() ? static_cast<gui::Hgdi>(v.num()) : 0; }
Value HandleValue(gui::Hgdi h) { return Value::Int(static_cast<int64_t>(h)); }

// COMPATDC(hDc): a memory context compatible with the context numbered by the first argument,
// registered so that it too is known by a number.
Value CompatDc(Args args) {
  return HandleValue(gui::RegisterDc(gui::Dc::CreateCompatible(gui::DcFrom(Handle(args[0])))));
}

// COMPATBMP(hDc, nWidth, nHeight): the first argument is not read; the bitmap is args[1] wide and
// args[2] high.
Value CompatBmp(Args args) {
  return HandleValue(gui::HandleOf(gui::CreateBitmap(Int(args[1]), Int(args[2]))));
}

// STRETCHBLT(hDst, nX, nY, nWidth, nHeight, hSrc, nXSrc, nYSrc, nWidthSrc, nHeightSrc, nRop):
// without a destination context the result is false and nothing is drawn; a source handle that
// names no context reaches StretchBlt as nullptr.
Value StretchBltFn(Args args) {
  gui::Dc* dst = gui::DcFrom(Handle(args[0]));
  gui::Dc* src = gui::DcFrom(Handle(args[5]));
  if (dst == nullptr) return Value::Logical(false);
  // A missing or non-number eleventh argument falls back to kSrcCopy.
  const auto rop = static_cast<std::uint32_t>(args[10].AsNumber(gui::kSrcCopy));
  return Value::Logical(gui::StretchBlt(*dst, Int(args[1]), Int(args[2]), Int(args[3]),
                                        Int(args[4]), src, Int(args[6]), Int(args[7]),
                                        Int(args[8]), Int(args[9]), rop));
}

Value SetStretchMode(Args args) {
  gui::Dc* dc = gui::DcFrom(Handle(args[0]));
  // 0 when the handle names no context, otherwise whatever SetStretchBltMode answers.
  return Value::Int(dc != nullptr ? dc->SetStretchBltMode(Int(args[1])) : 0);
}

Value CreateBmp(Args args) {
  // CREATEBMP reads width, height and the fourth argument; the third is skipped.
  return HandleValue(gui::HandleOf(gui::CreateBitmap(Int(args[0]), Int(args[1]), Int(args[3]))));
}

// SOLIDBMP(hDc, nWidth, nHeight, nColour): a bitmap filled entirely with one colour, 0 when the
// colour is missing, painted through a memory context made from hDc.
Value SolidBmp(Args args) {
  const int width = Int(args[1]);
  const int height = Int(args[2]);
  gui::BitmapPtr bitmap = gui::CreateBitmap(width, height);
  gui::Dc memory = gui::Dc::CreateCompatible(gui::DcFrom(Handle(args[0])));
  gui::BitmapPtr old = memory.SelectObject(bitmap);
  gui::FillRect(memory, {0, 0, width, height},
                *gui::CreateSolidBrush(static_cast<gui::ColorRef>(args[3].AsNumber(0))));
  // The bitmap is selected out again, so it is not left selected into the memory context when that
  // context goes.
  memory.SelectObject(old);
  return HandleValue(gui::HandleOf(bitmap));
}

Value BmpWidth(Args args) {
  const gui::BitmapPtr b = gui::BitmapFrom(Handle(args[0]));
  return Value::Int(b ? b->width() : 0);
}

Value BmpHeight(Args args) {
  const gui::BitmapPtr b = gui::BitmapFrom(Handle(args[0]));
  return Value::Int(b ? b->height() : 0);
}

Value LenBmps(Args) {
  // Shows the boxes and returns nil.
  LENBMPS();
  return {};
}

}  // namespace

void LENBMPS() {
  // The information box belongs to the windows above this folder: it is called by name.
  const FunctionInfo* info = Functions().Find("MSGINFO");
  if (info == nullptr || info->fn == nullptr) return;
  // A copy: a box's message loop may let a control give its picture back meanwhile.
  std::vector<Value> keys;
  for (const CachedBitmap& entry : BitmapCacheEntries()) keys.push_back(entry.key);
  for (const Value& key : keys) {
    std::vector<Value> args = {
        key.IsNumber() ? Value::Text(std::to_string(static_cast<int64_t>(key.num()))) : key};
    info->fn(Args(std::span<Value>(args)));
  }
}

void RegisterBitmapFunctions(FunctionTable& table) {
  table.Register("COMPATDC", CompatDc);
  table.Register("COMPATBMP", CompatBmp);
  table.Register("STRETCHBLT", StretchBltFn);
  table.Register("SETSTRETCHMODE", SetStretchMode);
  table.Register("CREATEBMP", CreateBmp);
  table.Register("SOLIDBMP", SolidBmp);
  table.Register("PBMPWIDTH", BmpWidth);
  table.Register("PBMPHEIGHT", BmpHeight);
  table.Register("LENBMPS", LenBmps);
}

}  // namespace xb::ui
