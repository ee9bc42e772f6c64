// The options of one row of a test script, each in a modal dialog of the tools' templates placed
// just below the row: the parameters of a statement row ("D1"), the click of a bitmap, a bitmap
// button or a push button ("D2", "D3", "D4"), the test values and checks of an entry field by
// its type ("D9" texts, "D7" numbers, "D10" dates) and the keys of a browse ("D11"). Values are
// stored in the row only when the dialog is accepted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/geometry.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::tools {

class TTPItem;

// TTPItem:EditOption: the dialog of the row's kind with its top-left corner at `corner` (a
// screen point; none: centred). True when it was accepted; rows of kinds without options open
// nothing and answer false.
bool EditRowOption(TTPItem& row, std::optional<gui::Point> corner = std::nullopt);

// The keys a browse row may be sent ("Enter", "Abajo", ... "Pg Down").
const std::vector<std::string>& BrowseKeys();
// GETSERIE (oRow, aKeys): the row's keys emptied, then `keys` appended.
void GETSERIE(TTPItem& row, const std::vector<std::string>& keys);

// DUPLICATEBMP (hBitmap): a new bitmap of the same size with a copy of the picture; null for a
// handle that is no bitmap.
gui::BitmapPtr DUPLICATEBMP(const gui::BitmapPtr& bitmap);

// Registers DUPLICATEBMP by name (a numbered bitmap handle in, a new one out; 0 for none).
void RegisterRowOptionFunctions(FunctionTable& table);

}  // namespace xb::tools
