// The printer-driver notice shown after a login, and the product-name table of the login caption.
//
// The notice: when the hosting product signals that its printer driver misbehaved (FLAGFILE), or
// the user's key in ".\InitPrn.QZ" (section "INFO", "SHOW" + CCODUSER()) says "SI", a dialog tells
// the user; the signal makes the key "SI", so the notice comes back at every login until the user
// ticks "do not show again", which makes it "NO". A missing key counts as "NO".
#pragma once

#include <string>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// The notice's INI file, relative to the current folder.
inline constexpr const char* kPrinterNoticeFile = ".\\InitPrn.QZ";

// INITPRNMSG(): the notice when due (FLAGFILE() then QZFLAGC() asked of the host first, by name;
// a host without them signals nothing). Always true.
bool INITPRNMSG();

// GETAPRODUCTOS([n]): the name of product n (1 to 25) of the family, "" for another number; the
// whole table (a copy) without n. The rows are ProductName's (framework/users/product_info.h).
Value GETAPRODUCTOS(const Value& n = {});

// Registers INITPRNMSG and GETAPRODUCTOS.
void RegisterPrinterNoticeFunctions(FunctionTable& table);

}  // namespace xb::framework
