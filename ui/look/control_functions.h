// The maker's controls of this folder by name: TSAY() and TBITMAP() answer an object of the class
// (for expressions that send it messages), and the bitmap helpers of bitmap.h by name.
#pragma once

namespace xb {
class FunctionTable;
}

namespace xb::ui {

void RegisterLookControlFunctions(FunctionTable& table);

}  // namespace xb::ui
