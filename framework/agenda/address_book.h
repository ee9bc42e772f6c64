// The address book: the contact list `Agenda` of the start folder in an MDI child window with a
// browse and a button bar (add, modify, view, delete, find, print, labels, font, import, close),
// the find dialog, the printing of the contacts and the listing range dialog of the host's
// report generator.
//
// Table `Agenda` (Agenda.dbf in CPATHSTART()): cApellidos C35, cNif C15, cDomicilio C35,
// cPoblacion C30, cProvincia C30, cCodPostal C5, cTelefono1 C12, cTelefono2 C12, cFax C12,
// cClave C5, cObserva C50, cSubCta C12, Email C50, lSelect L1; production index Agenda.cdx with
// the tags "Agenda" (Upper(cApellidos)), "AgeCla" (cClave) and "AgePos" (cCodPostal). A table of
// the older layout without Email is accepted: its cards show the e-mail field disabled and empty.
//
// One address-book window at a time (the menu option "Agenda" guards it); its view stays open
// for the window's lifetime. The changing buttons need the user's full access ("2") to the
// option; a double click modifies only then.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TBar;
class TMdiChild;
class TWBrowse;
}  // namespace xb::ui

namespace xb::framework {

// One field of a contact: its name in `Agenda`, its width, the title a card shows while it is
// empty (Windows-1252) and the card's control id.
struct ContactField {
  std::string_view name;
  int width;
  std::string_view title;
  int control;
};
// The card's fields in the order of the table (lSelect, which no card shows, left out).
inline constexpr int kContactFieldCount = 13;
const std::array<ContactField, kContactFieldCount>& ContactFields();

// The open address book: its window, browse and bar, and the aliases of its view.
struct AddressBook {
  std::string agenda;                  // Agenda
  std::array<std::string, 3> formats;  // FmtAge1, FmtAge2, FmtAge3 (the labels' tables)
  std::string fonts;                   // Fonts of the report folder
  std::string source;                  // SubCta or Trabaja when opened from there, else ""
  std::string towns, provinces;        // Munici and Provinc when opened from workers
  int view = 0;
  bool from_subaccounts = false;
  bool from_workers = false;
  bool full_access = false;  // the user's access to the option is "2"
  Value import_key;          // cClave of the contacts imported from subaccounts
  int menu_position = 0;     // the option's place in the host's menu (its check mark)
  std::shared_ptr<ui::TMdiChild> window;
  std::shared_ptr<ui::TWBrowse> browse;
  std::shared_ptr<ui::TBar> bar;
  std::string letters;  // the key letters of the bar's buttons
};

// The browse shown again on its area's current record after the table changed (the row count
// counted again).
void ResyncBrowse(ui::TWBrowse& browse);

// The address book whose window is open, nullptr when none is.
AddressBook* OpenAddressBook();

// AGENDA([lFromSubCta], [aKey], [lFromWorkers]): the address-book window. Reindexes the host's
// report dictionary (DICTREINDEX), passes the menu check of "Agenda" (a window already open is
// closed by it, and nothing else happens), has CREAAGENDA (by name) make whatever of Agenda,
// FmtAge1..3 or their indexes is missing, opens the view (Agenda, FmtAge1..3, Fonts; SubCta of
// the company, or Trabaja, Munici and Provinc) and shows the window. Nothing when the view does
// not open (its message names the table).
void AGENDA(bool from_subaccounts = false, const Value& key = {}, bool from_workers = false);

// The bar's actions on the open address book (nothing without one).
// DELFICHA: the current contact deleted after the confirmation, under its record lock.
void DELFICHA();
// FINFICHA: the find dialog 20003 (by name, key or postal code).
void FINFICHA();
// SEEFICHA(nOrder, cText): seeks the trimmed text (upper case for names) in order 1 name, 2 key,
// 3 postal code. Found: the browse shows the contact and stays in that order. Not found:
// MSGINFO "Registro no localizado" / " Información", and the order and record come back.
bool SEEFICHA(int order, std::string_view text);
// IMPFICHA: the host's report generator INFORMES(CPATHINFORME(), "AGENDA1", view); then the
// browse goes to the first contact.
void IMPFICHA();

// The listing order chosen last in the listing range dialog (1 name, 2 key, 3 postal code; 1 when
// the window opens and before any window opened).
int AgendaListingOrder();
void SetAgendaListingOrder(int order);

// INIAGENDA(nView): the listing range dialog 20004 over Agenda opened in a view that shares the
// tables of view `view`. Accepted: {.T., aRanges, aFilters} (see the source for their layout);
// cancelled or closed: {.F.}.
Value INIAGENDA(int view);

// The report generator of a program without a host (INFORMES by name): "AGENDA1" asks the listing
// range and shows the contacts in it in the report preview; any other report is answered with a
// message that the program has no report module. Nil in both cases.
Value AgendaInformes(const Value& path, const Value& report, const Value& view);

// Registers AGENDA, INIAGENDA, DELFICHA, FINFICHA, SEEFICHA, IMPFICHA and the INFORMES above.
void RegisterAddressBookFunctions(FunctionTable& table);

}  // namespace xb::framework
