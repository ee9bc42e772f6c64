// UDBLUSER: the find dialog over the users table, key by key. The users window's form (template
// 20076) shows the order in label 99 and upper-cases what is typed; the older login's form
// (template 20018) says the order in its title and seeks codes as they are typed.
#pragma once

#include <memory>
#include <string>

namespace xb {
class FunctionTable;
}
namespace xb::ui {
class TWBrowse;
}

namespace xb::framework {

enum class UserFinderForm { kUsersWindow, kOlderLogin };

// The modal find dialog over the users table open under `users_alias` (order 1 code, 2 name),
// showing each row found in `browse` (may be null). Field 100 (30 characters, the enabled
// colours); radios 102 code and 103 name (at first the table's order: name for order 2, code
// otherwise); 105 "(S)alir" closes. Choosing an order blanks the field to 2 or 25 characters,
// names the order and selects it. Each printable key: the field's text up to the cursor plus
// the key (upper-cased, except a code in the older login's form) is sought; found: the browse
// shows the row and the field takes the key; not found: the table goes back where it stood and
// the key is refused. The first key selects the chosen order and gives the field its picture
// (codes "!!" or, in the older login's form, "X!X!"; names 25 "X").
void UDBLUSER(const std::string& users_alias, const std::shared_ptr<ui::TWBrowse>& browse,
              UserFinderForm form = UserFinderForm::kUsersWindow);

// Registers UDBLUSER(cAlias, oBrowse, [lOlderLogin = .F.]).
void RegisterUserFinderFunctions(FunctionTable& table);

}  // namespace xb::framework
