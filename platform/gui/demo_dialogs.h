// The dialogs of gui-demo, built in memory; the display tests open them too.
#pragma once

#include "platform/gui/dialog.h"

namespace xb::gui {

// The progress dialog: a caption-less frame with a title line and two meters, as the update
// tool's.
inline constexpr int kDemoTotalMeter = 120;
inline constexpr int kDemoPartialMeter = 121;
DialogTemplate DemoProgressTemplate();

// The form a person fills in before the run: "Empresa" with a company code field, a check box,
// and Aceptar (default) / Cancelar.
inline constexpr int kDemoCompanyEdit = 101;
inline constexpr int kDemoBackupCheck = 102;
DialogTemplate DemoFormTemplate();

}  // namespace xb::gui
