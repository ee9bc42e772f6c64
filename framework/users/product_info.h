// Product identification for the login caption, and the file rename offered to the hosting
// product.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// NPRODUCTFROMEXE(): the number of the family product whose executable lies in the current
// folder: 1 for the accounting product ("LEDGORAW.EXE" or one of its edition executables
// "LEDGORAT.EXE", "LEDGORAN.EXE", "LEDGORAK.EXE"); 0 when none is there.
int NPRODUCTFROMEXE();

// NLINEAFROMDBF(): the edition of the installed data set, found from the executable's folder d:
// the data folder is d + "emp\" when d + "emp\nul.txt" exists, else d less its last four
// characters + "emp\" when d + "..\emp\nul.txt" exists, else the same with "dbf\" when
// d + "..\dbf\nul.txt" exists, else d. In it the first marker table found decides:
// "Versionk.dbf" 1 (basic), "Versionn.dbf" 2 (middle), "Versiont.dbf" 3 (top), "VERSIONF.DBF" 4;
// 0 when there is none.
int NLINEAFROMDBF();

// NCLRTEXTPRODUCT(cProductName): the brand colour of a product name for captions: 2433483 for a
// name whose first five characters are "LEDGO" (any case), 6915072 for any other.
int NCLRTEXTPRODUCT(std::string_view product_name);

// The product-name table of the family: rows 1 to kProductRows; 1 the accounting product
// "Ledgora", 2 the invoicing product "Billvane", 3 "Talvane" and 4 "Nomivane". The other rows
// name no product here (""), nor does a number outside the table.
inline constexpr int kProductRows = 25;
std::string_view ProductName(int number);

// A caption's product name and edition text, as the login and the about box show them: the
// edition is dropped for "Talvane" and "Nomivane"; with the edition "Kudrel" (any case)
// "Ledgora" is shown as "Ledgo" and "Billvane" as "Billo", both without the edition. Other
// products keep both.
struct CaptionTexts {
  std::string product, edition;
};
CaptionTexts ProductCaption(std::string product, std::string edition);

// FRENAMEFILE(cOld, cNew): renames a file; 0 on success, -1 when it fails (missing file, target
// exists, file in use).
int FRENAMEFILE(std::string_view old_name, std::string_view new_name);

// Registers NPRODUCTFROMEXE, NLINEAFROMDBF, NCLRTEXTPRODUCT and FRENAMEFILE.
void RegisterProductInfoFunctions(FunctionTable& table);

}  // namespace xb::framework
