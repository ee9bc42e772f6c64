/*
 * Gives access to the tables of the users window through the aliases stored in
 * UsersWindowTables(). TableForScope uses a table already open, or opens it as a one-table view
 * from the start folder for the guard's lifetime; either way it reselects the previously current
 * area on exit. UsersOfGroup lists the record numbers of a group's users.
 */
#include "framework/menus/users_window_tables.h"

#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/menus/user_dialog.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/xbase/text.h"

namespace xb::framework {

db::WorkArea* WindowUsersTable() { return AreaNamed(UsersWindowTables().users); }
db::WorkArea* WindowGroupsTable() { return AreaNamed(UsersWindowTables().groups); }
db::WorkArea* WindowMenuTable() { return AreaNamed(UsersWindowTables().menu); }

TableForScope::TableForScope(db::WorkArea* open, std::string_view name)
    : area_(open), selected_(db::Areas().current()) {
  if (area_ != nullptr) return;
  std::string alias;
  VIEWBEGIN();
  VIEWADD(name, &alias, {}, "", InFolder(CPATHSTART()));
  view_ = NOPENVIEW();
  if (view_ != 0) area_ = AreaNamed(alias);
}

TableForScope::~TableForScope() {
  // Only a view this guard opened is closed. The area that was current at construction is selected
  // again in every case.
  if (view_ != 0) RESTOREVIEW(view_);
  db::Areas().Select(selected_);
}

std::vector<uint32_t> UsersOfGroup(db::WorkArea& users, std::string_view code) {
  // Both sides are trimmed and upper-cased, so " abc" matches a field holding "ABC ". The scan
  // uses order 0 and skips deleted rows.
  const std::string group = ToUpper(TrimBlanks(code));
  std::vector<uint32_t> records;
  KeepPlace kept(users);
  users.SetOrder(0);
  for (users.GoTop(); !users.Eof(); users.Skip(1)) {
    if (users.Deleted()) continue;
    if (ToUpper(TrimBlanks(FieldNamed(users, "GRUPO").AsText())) == group) {
      records.push_back(users.RecNo());
    }
  }
  return records;
}

}  // namespace xb::framework
