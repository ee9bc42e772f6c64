// What the access maps and the groups dialog need of the users window beside the browse they are
// handed: its users, groups and menu tables (UsersWindowTables(), which the window's view holds
// open), a table opened for the call when the window is not open, and the users of a group.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xb::db {
class WorkArea;
}

namespace xb::framework {

// The users window's tables as its view holds them; nullptr while the window is not open.
db::WorkArea* WindowUsersTable();
db::WorkArea* WindowGroupsTable();
db::WorkArea* WindowMenuTable();

// A table for the length of a scope: `open` when given, else the table `name` of CPATHSTART()
// opened shared through a view of its own and closed with it. area() is nullptr when the table
// could not be opened (the opener has said why).
class TableForScope {
 public:
  TableForScope(db::WorkArea* open, std::string_view name);
  ~TableForScope();
  TableForScope(const TableForScope&) = delete;
  TableForScope& operator=(const TableForScope&) = delete;

  db::WorkArea* area() const { return area_; }

 private:
  db::WorkArea* area_ = nullptr;
  int view_ = 0;
  int selected_ = 0;
};

// The records of the users of group `code` in the users table `users`: rows not deleted whose
// Grupo, trimmed and in upper case, equals `code` trimmed and in upper case; in record order. The
// table keeps its order and place.
std::vector<uint32_t> UsersOfGroup(db::WorkArea& users, std::string_view code);

}  // namespace xb::framework
