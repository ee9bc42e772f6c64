// The tables of the users window that the access maps and the groups dialog reach beside the
// browse they are handed: the users table, the groups table and the menu table. The window's view
// holds them open; they are found among the open work areas by their files, and a table that is
// not open (a map or groups dialog called from elsewhere) is opened for the call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xb::db {
class WorkArea;
}

namespace xb::framework {

// The table `name` of CPATHSTART() ("Usuarios", "GrpUser") as some work area holds it: for
// "Usuarios" the users window's table (UsersWindowAlias()) first; else the first area, in number
// order, whose file is that table. nullptr when none is open.
db::WorkArea* OpenStartTable(std::string_view name);

// A menu table of CPATHSTART() open in some work area: the first area of that folder whose table
// has the fields TIPOMENU and ITEM. nullptr when none is open.
db::WorkArea* OpenMenuTable();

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
