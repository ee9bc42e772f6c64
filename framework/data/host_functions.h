// The hosting product's functions, in the neutral version a program without a host gives. The
// framework runs inside a product of the family and asks it questions by name through the function
// table; every program of the framework registers these answers (with the rest of this folder), and
// a hosting product replaces any of them by registering its own under the same name after the
// framework's modules.
//
// Each answer is what a plain program would do, or what the framework's callers take as "no host":
// nil for an object, a window or a chosen value that does not exist, false for a switch that is
// off, 0 for a count or a code nobody chose. None of them reports work it did not do. The hosting
// product's controls (NEWBAR2010, THLINE, TSEPSAY, TSAYTRANSPEX) are the look layer's; its balloon
// TC5TOOLTIP and MENUDRAWITEMBLACK the window layer's; its printing functions (_TPRINTER,
// _PRINTBEGIN, ...) the kit's and the report class's (QZ_RPREVIEW, TQZRFILE); INCRUSTA_WEB and
// TACTIVEX the panel link's web page; FILLSOLIDRECT the update tool's.
#pragma once

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// Hooks the framework asks.
Value AINDEXCHAIN();                                     // nil: the host chains no indexes to views
Value LSWLOGO(const Value& first, const Value& second);  // nil: no host logo window to reset
Value QZ_ACONFIG();                                      // nil: no extra configuration fields
Value WL_AWLIST();                                       // {}: no listing windows to close
Value CCODEMPRES();                                      // nil; nothing calls it
Value CNOMEMPRES();                                      // nil; nothing calls it
Value QZ_USERCON();                                      // nil; nothing calls it
Value DICTREINDE();                                      // nil; nothing calls it
Value PTS2EUROS();                                       // nil; nothing calls it

// Windows and look.
Value OWND();             // nil: no main window of a host (dialogs have no parent)
Value LLOOK07();          // false: the host's dark look is off
Value LLOOK10();          // false: no host listing windows to look for
Value OPANELLEFT();       // nil: no left panel to hide or show
Value OSPLIT();           // nil: no splitter to hide or show
Value ACTIVATECOLOR(const Value& colour);           // nil: no host colour scheme to switch
Value DASHBOARD(const Value& first, const Value& no_child_open);  // nil: no dashboard
// OCOLOR(): the host's colour object, a fresh THOSTCOLOR each call: nClrAccP1 the accent of the
// framework's own balloon tips (10250812), lPorProducto false, nColorBase 6915072. The look
// switch writes the last two; nothing reads them back without a host.
Value OCOLOR();
// SHOWTECLADO(hFocus, oDlg): nil; there is no on-screen keyboard to show.
Value SHOWTECLADO(const Value& focus, const Value& dialog);

// Printing and listings.
Value IMPRESORA();        // nil: no host printer object
Value NDESTINOLISTADO();  // 0: no destination chosen
Value NPAGINAL();         // 0: the host's listing counted no pages
// TI_SELDESTINO(...): nil, which the framework's listings take as "show our own destination dialog".
Value TI_SELDESTINO();
// TI_NSIZE(nHeight): the font height in points for a height of the font chooser: |nHeight|
// rounded; 0 for a value that is not a number.
Value TI_NSIZE(const Value& height);
Value TI_SELECFONT();     // nil: no font chosen
Value TI_SHOWCOLORS();    // nil: no colour chosen
// TI_LVALTOL and TI_NVALTON turn a chooser's answer into a logical and a number: the value when
// it has that type, else false / 0.
Value TI_LVALTOL(const Value& value);
Value TI_NVALTON(const Value& value);
// TI_COMPARE(xCode, xRecord): whether a record's code is the given code: two texts equal once the
// blanks at their ends are dropped (exactly: "01" is not "011", and "" only matches blanks),
// other values of one type exactly equal, values of two types never. The report tree walks a
// category's rows while this holds, so the empty category must not match every row.
Value TI_COMPARE(const Value& code, const Value& record_code);
Value TI_LGRAFICOFROMDICT(const Value& closing, const Value& window);  // nil
Value INFORMES(const Value& path, const Value& report, const Value& view);  // nil: no report generator

// Users and data.
Value SETUSER(const Value& user_code);  // nil; the host is told nothing
Value QZ_USERCONFIG(const Value& alias);  // nil: no host fields to edit in the Config row
Value CCODEMPRESA();      // "": no company selected by a host
Value DICTREINDEX(const Value& path, const Value& flag);  // nil: no report dictionary to reindex
Value NTXIMPRDBF();       // nil: no printer table of the host to reindex
Value FLAGFILE();         // false: no flag file of the host
Value QZFLAGC();          // nil: no flag to clear
// CEXTRACTFILETMP(nResource, cExtension): "", no file: the product's resource module is the host's.
Value CEXTRACTFILETMP(const Value& resource, const Value& extension);
Value __NPRODUCT();       // 0: no product of the family

// Nothing calls these; nil.
Value CARGADLL();
Value DBFCDX();
Value GETDLGNAMES();

// Registers every function of this file under its name (TI_NSIZE, TI_LVALTOL, TI_NVALTON and
// TI_COMPARE as pure).
void RegisterHostFunctions(FunctionTable& table);

}  // namespace xb::framework
