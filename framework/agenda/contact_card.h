// The contact card (template 20002): a contact added, modified or shown in full. Fields by control
// id: 101 cApellidos ... 111 cObserva and 117 Email, entry fields that show their title while
// empty (TGetTitle); 112 cSubCta, a plain field with the code search ("+" or the magnifier 60),
// shown only when the address book was opened from subaccounts, where it must be empty or an
// existing subaccount; 550 accepts, 551 cancels, 540 help. The address-book window is disabled
// while a card is open and gets the focus on its browse back when it closes.
#pragma once

namespace xb::framework {

struct AddressBook;

// ADDFICHA: " Añadir ficha" from a blank contact; accepted, a record is appended (a locked
// append) and written only when the append succeeded; the browse shows it. True when written.
bool ADDFICHA(AddressBook& book);
// MODFICHA: " Modificar ficha" on the current contact. Its record lock is taken before the card
// opens (refused: the lock message, no card, nothing written) and released when the card closes;
// accepted, the fields are written. True when written.
bool MODFICHA(AddressBook& book);
// ZOOFICHA: " Datos completos de la ficha": the current contact with every control disabled; 550
// only closes, 551 is never enabled. Writes nothing.
void ZOOFICHA(AddressBook& book);

}  // namespace xb::framework
