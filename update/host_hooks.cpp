/*
 * Registers FILLSOLIDRECT; its wrapper passes the first three arguments to a function that
 * resolves the handle to a device context and fills the rectangle with a solid brush.
 */
#include "update/host_hooks.h"

#include "platform/gui/gdi_handles.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/value_helpers.h"

namespace xb::update {
namespace {

Value FillSolidRectFn(Args args) { return FILLSOLIDRECT(args[0], args[1], args[2]); }

// Non-numbers count as 0; fractions truncate toward zero.
int Num(const Value& v) { return v.IsNumber() ? static_cast<int>(v.num()) : 0; }

}  // namespace

Value FILLSOLIDRECT(const Value& dc, const Value& rect, const Value& colour) {
  gui::Dc* target = gui::DcFrom(static_cast<gui::Hgdi>(Num(dc)));
  if (target == nullptr || !rect.IsArray() || rect.array()->items.size() < 4) return Value();
  const auto& r = rect.array()->items;
  // Reorders {top, left, bottom, right}: {10, 20, 30, 40} gives Rect{20, 10, 40, 30}.
  gui::FillRect(*target, gui::Rect{Num(r[1]), Num(r[0]), Num(r[3]), Num(r[2])},
                *gui::CreateSolidBrush(static_cast<gui::ColorRef>(Num(colour))));
  return Value();
}

void RegisterHostHookFunctions(FunctionTable& table) {
  table.Register("FILLSOLIDRECT", FillSolidRectFn);
}

}  // namespace xb::update
