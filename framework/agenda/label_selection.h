// Which contacts get a label: the mark lSelect of Agenda, set by hand in the selection dialog
// (LABELFILTER) or computed by the filter dialog (LFILTRO). The mark is stored, so it stays
// between uses of the window and another user's marks are seen. Every mark is written under the
// contact's record lock, with the usual timed retry and its message.
#pragma once

#include <string>

#include "platform/db/workarea.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TWindow;
}

namespace xb::framework {

// The filter dialog's fields: the key range and the texts each contact must contain.
struct LabelFilter {
  std::string key_from, key_to;  // cClave bounds, compared upper-cased (blank: no bound)
  std::string name, address, town, province, postal, nif, subaccount;  // blank: any
};

// Whether the current contact passes `filter`: its upper-cased key not below key_from nor above
// key_to (each when given), and for each text given, the upper-cased trimmed text inside the
// upper-cased trimmed field (cApellidos, cDomicilio, cPoblacion, cProvincia, cCodPostal, cNif,
// cSubCta).
bool PassesLabelFilter(db::WorkArea& contacts, const LabelFilter& filter);

// The filter's recomputation: for every contact from the first, lSelect becomes whether it passes,
// under its record lock (LNETRECLOCK, one second). A contact whose lock is refused keeps its mark,
// after the lock message, and the pass goes on. The area is left at its first contact. Returns how
// many contacts kept their mark for a refused lock.
int ApplyLabelFilter(db::WorkArea& contacts, const LabelFilter& filter);

// Turns the current contact's mark over under its record lock; false (after the lock message, the
// mark as it was) when the lock is refused.
bool ToggleLabelMark(db::WorkArea& contacts);

// LFILTRO(oBrw): the filter dialog (template 20050, help 999100101) over the contacts of `contacts`:
// key from (101; leaving it copies it into key to), key to (102; refused when below key from), the
// texts 103 to 109. Accept (718) recomputes the marks (ApplyLabelFilter) with the wait cursor.
// True when accepted.
bool LFILTRO(db::WorkArea& contacts, ui::TWindow* owner);

// LABELFILTER(oBrw): the selection dialog " Selección de registros" (template 20005, help
// 999100101): the contacts from the first with their mark ("S."), key and name; 300 (and a double
// click) marks or unmarks the current one, 301 the filter dialog, 302 the browse's font, 303 closes.
// Keys C, R, F and S press them.
void LABELFILTER(db::WorkArea& contacts, ui::TWindow* owner);

void RegisterLabelSelectionFunctions(FunctionTable& table);

}  // namespace xb::framework
