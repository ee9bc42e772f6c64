// The hosting product's side of the framework that only this program gives: the framework's
// neutral host answers are registered with the framework's data module (framework/data/
// host_functions.h); this file adds the drawing function the browses call by name.
#pragma once

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::update {

// FILLSOLIDRECT(hDC, {nTop, nLeft, nBottom, nRight}, nColor): fills the rectangle of the device
// context (a handle of platform/gui/gdi_handles.h) with the solid colour; nil. A handle that names
// no device context or a rectangle of fewer than four numbers fills nothing.
Value FILLSOLIDRECT(const Value& dc, const Value& rect, const Value& colour);

// Registers FILLSOLIDRECT under its name.
void RegisterHostHookFunctions(FunctionTable& table);

}  // namespace xb::update
