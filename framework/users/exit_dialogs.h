// The exit question and the backup offer.
#pragma once

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// LTERMINAR([lAsk = .T.]): with lAsk the question " ¿ Desea finalizar la ejecución ? " (template
// 20074, touch 20075), and on yes the backup offer when LMOSTRARCOPIAS(); without it the answer is
// yes. On yes the online-service session ends (QUORVIA_GLOBAL_LOGOUT). True when the program may
// end.
bool LTERMINAR(bool ask = true);

// DLGCOPIAS(): the backup offer (template 20300): its check box "do not offer it again" starts
// from the user's NOCOPIAS; "Sí" chooses the backup, "No" declines it, and either stores the check
// box (CHEQUEAFILES).
void DLGCOPIAS();

// Registers LTERMINAR and DLGCOPIAS.
void RegisterExitDialogFunctions(FunctionTable& table);

}  // namespace xb::framework
