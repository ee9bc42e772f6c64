/*
 * Keeps per-context copies of bitmaps under numeric handles so a bitmap's pixels can be taken at
 * one moment and written to a .bmp file later. DibFromBitmap stores a clone under the next handle,
 * DibWrite finds a handle and writes it, and DibFree removes it. The registered runtime functions
 * convert arguments and map results to the callers' conventions.
 */
#include "platform/kit/dib.h"

#include <map>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi_handles.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"

namespace xb::kit {
namespace {

struct DibTable {
  // Numbered from 1 and only counting up, so 0 never names a DIB and freed handles are not given
  // out again.
  std::map<Hdib, gui::BitmapPtr> dibs;
  Hdib next = 1;
};

constinit ContextSlot<DibTable> kDibTableSlot("DIBs");

DibTable& Dibs() { return CurrentContext().Get(kDibTableSlot); }

// A non-numeric argument becomes 0, which never matches a stored DIB.
Hdib DibArg(const Value& v) { return v.IsNumber() ? static_cast<Hdib>(v.AsNumber()) : 0; }

}  // namespace

Hdib DibFromBitmap(const gui::BitmapPtr& bitmap) {
  if (bitmap == nullptr) return 0;
  DibTable& table = Dibs();
  const Hdib dib = table.next++;
  // Cloned so that later drawing into the bitmap does not reach the stored copy.
  table.dibs[dib] = bitmap->Clone();
  return dib;
}

std::string DibWrite(const std::string& path, Hdib dib) {
  const DibTable& table = Dibs();
  const auto it = table.dibs.find(dib);
  if (it == table.dibs.end()) return "no such DIB";
  return gui::WriteBmpFile(path, *it->second);
}

bool DibFree(Hdib dib) { return Dibs().dibs.erase(dib) > 0; }

void RegisterDibFunctions(FunctionTable& table) {
  table.Register("DIBFROMBITMAP", [](Args a) {
    const auto handle = static_cast<gui::Hgdi>(a[0].IsNumber() ? a[0].AsNumber() : 0);
    return Value::Int(DibFromBitmap(gui::BitmapFrom(handle)));
  });
  table.Register("DIBWRITE", [](Args a) {
    const auto path = os::ResolvePath(a[0].IsText() ? std::string(a[0].text()) : std::string());
    // Writing succeeds only when the path resolves and DibWrite answers an empty text.
    return Value::Logical(path.ok() && DibWrite(*path, DibArg(a[1])).empty());
  });
  table.Register("GLOBALFREE", [](Args a) {
    const Hdib dib = DibArg(a[0]);
    // Answers 0 on success and the handle itself when nothing was freed.
    return Value::Int(DibFree(dib) ? 0 : dib);
  });
}

}  // namespace xb::kit
