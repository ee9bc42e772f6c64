// The dialog that changes the working date (DSETDATE): a date field, a calendar button and
// accept / cancel. While it is open the main window's message bar shows four-digit years.
#pragma once

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TWindow;
}

namespace xb::framework {

// DGETDATE(oWnd): the dialog, owned by oWnd (default: the main window). False, with nothing
// shown and the message bar untouched, when the user's access to the option "dGetDate"
// (CACCESOMENU by name, when the menus module is there) is "0". Otherwise the working date after
// the dialog: the date accepted, or the one before when the dialog was cancelled or the field
// emptied. The date format is "dd-mm-yy" afterwards, whatever it was before.
Value DGETDATE(ui::TWindow* owner = nullptr);

// Registers DGETDATE.
void RegisterWorkingDateDialogFunctions(FunctionTable& table);

}  // namespace xb::framework
