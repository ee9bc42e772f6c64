// The hosting product's side of the framework. The framework runs inside a product of the family
// and asks it questions through hooks; this program answers them neutrally. The framework reaches
// these functions by name through the function table (it sits below this folder), so each one is
// registered under the name the framework calls.
#pragma once

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::update {

// Hooks answered here.
Value AINDEXCHAIN();                                  // nil: no host index chains
Value LSWLOGO(const Value& first, const Value& second);  // nil: no host logo window to reset
Value QZ_ACONFIG();                                   // nil: no extra user configuration fields
Value WL_AWLIST();                                    // {}: no listing windows to close
Value CCODEMPRES();                                   // nil; no caller
Value CNOMEMPRES();                                   // nil; no caller
Value QZ_USERCON();                                   // nil; no caller
Value DICTREINDE();                                   // nil; no caller
Value PTS2EUROS();                                    // nil; no caller

// Host functions, in the neutral version a program without a hosting product gives.
Value OWND();                  // nil: there is no main window of a host
Value LLOOK07();               // false
Value LLOOK10();               // false
Value OPANELLEFT();            // nil
Value OSPLIT();                // nil
Value IMPRESORA();             // nil: no host printer object
Value SETUSER(const Value& user_code);  // nil; the host is told nothing
Value CCODEMPRESA();           // "": no company selected by a host
Value FLAGFILE();              // false
Value QZFLAGC();               // nil; there is no signal to hand back
Value NDESTINOLISTADO();       // 0
Value NPAGINAL();              // 0
// FILLSOLIDRECT(hDC, {nTop, nLeft, nBottom, nRight}, nColor): fills the rectangle of the device
// context (a handle of platform/gui/gdi_handles.h) with the solid colour; nil. A handle that names
// no device context or a rectangle of fewer than four numbers fills nothing.
Value FILLSOLIDRECT(const Value& dc, const Value& rect, const Value& colour);
// TI_LVALTOL and TI_NVALTON turn a chooser's answer into a logical and a number: the value when
// it has that type, else false / 0.
Value TI_LVALTOL(const Value& value);
Value TI_NVALTON(const Value& value);

// Registers every hook and host function of this file under its name.
void RegisterHostHookFunctions(FunctionTable& table);

}  // namespace xb::update
