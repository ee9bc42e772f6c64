// The hosting product's listing engine as the users folder calls it, with the neutral versions a
// program without a host gets (a host that registers its own replaces them):
//   SELLISTAR(cAlias, cTitle, bLines): prints the table cAlias from its top, one line per record,
//     to the destination the user chooses (ChooseListingDestination: the screen, the printer, a
//     text file), through the kit's report engine. bLines(nEvent, @nRow, @nPage) writes the lines
//     with LINEALISTADO: event 17 before the run, 4 for the heading, 5 for each record.
//   LINEALISTADO(nKind, aColumns, ...): one line of {text, width, "L"|"C"|"R"} columns, each cut or
//     padded to its width and separated by a blank; kind 2 is the heading's rule (dashes).
//   IMPCAB(@nRow, @nPage, cTitle, cSubtitle), COMPRESSED(): nothing to do on the kit's pages.
#pragma once

#include <string>
#include <vector>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// The text of one listing line (LINEALISTADO's layout).
std::string ListingLineText(int kind, const Value& columns);

// Registers the neutral SELLISTAR, LINEALISTADO, IMPCAB and COMPRESSED.
void RegisterListingHookFunctions(FunctionTable& table);

}  // namespace xb::framework
