// The dialogs of the framework's record handling and table upkeep: the lock question, the delete
// confirmation and the integrity-check warning. Their templates are framework/data's
// (dialogs.xrc: 20048, 20013/20014, 20200); the texts are put in by the code.
#pragma once

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// LGOQUESTION(aTexts): the lock question (template 20048, centred, modal, in the dialog font).
// Up to three texts go to labels 100, 110 and 120 in dark red (an element that is nil leaves its
// label empty; more than three are not shown); picture 600 shows "BMP_STOP". Button 555 keeps
// trying (false), 556 gives up (true); closing otherwise keeps trying.
bool LGOQUESTION(const Value& texts);

// LNETQSTLOCK(aTexts): locks the current record of the current area; while the lock is refused,
// asks LGOQUESTION(aTexts) and tries again until it is obtained (true) or the user gives up
// (false). Without a table in the current area raises "Workarea not in use" and gives false.
bool LNETQSTLOCK(const Value& texts);

// LDELRECORD([oBrw], [lDelete = .T.]): asks for confirmation (template 20013, or 20014 on a touch
// screen (LISTACTIL()), help id 999100000; 552 confirms, 553 closes) and, when confirmed and
// `lDelete`, marks the current record deleted (no lock is taken: the caller holds it) and moves
// to a neighbour: the next record, else the previous one, else the first; with a browse that
// has a key range (its cField and uValue1 set) the move stays inside uValue1..uValue2. The work
// area is the browse's cAlias, or the current one without a browse. A browse is then
// re-synchronised (UpStable) and repainted (Refresh(.T.)). True when the user confirmed.
bool LDELRECORD(const Value& browse = {}, bool delete_record = true);

// The integrity-check warning (template 20200): the six paragraphs in labels 90-95 in dark red, in
// a bold dialog font two points smaller; 400 accepts (true), 401 or any other close cancels.
bool IntegrityWarningDialog();

// Installs the integrity warning and the wait and arrow cursors behind framework/data's hooks.
void InstallRecordDialogHooks();

// Registers LGOQUESTION, LNETQSTLOCK and LDELRECORD.
void RegisterRecordDialogFunctions(FunctionTable& table);

}  // namespace xb::framework
