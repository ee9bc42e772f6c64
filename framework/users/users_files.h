// Helpers the users folder's files share: the framework's shared tables in CPATHSTART(), the
// users table opened for one row, an area's place kept for a scope, fields by name, and today's
// date and time as the system's tables store them.
#pragma once

#include <string>
#include <string_view>

#include "framework/data/views.h"
#include "platform/db/workarea.h"
#include "platform/xbase/value.h"

namespace xb::framework {

// CPATHSTART() + name (the start path ends in a backslash).
std::string StartFile(std::string_view name);
// VIEWADD's options for a table of `folder` (CPATHSTART(), CPATHINFORME()).
ViewAddOptions InFolder(const Value& folder);
// Erases the file of a Windows path; a missing file or one held elsewhere stays, silently.
void EraseStartFile(const std::string& windows_path);
// Whether `table` (a Windows path of a ".dbf") has its index file beside it.
bool HasIndexFile(const std::string& table);

// The area open under `alias`, nullptr when none.
db::WorkArea* AreaNamed(std::string_view alias);

// Keeps an area's order and place (record, BOF(), EOF(), FOUND()) and puts them back.
class KeepPlace {
 public:
  explicit KeepPlace(db::WorkArea& area);
  ~KeepPlace();
  KeepPlace(const KeepPlace&) = delete;
  KeepPlace& operator=(const KeepPlace&) = delete;

 private:
  db::WorkArea& area_;
  int order_;
  db::WorkArea::Position place_;
};

// Usuarios opened shared ("_Usuarios", 3 seconds) on the row of `code` for one question or one
// write, and closed again with the selected area put back. ok() is false when the table is
// missing or could not be opened (after the opener's message).
class UsersTableForOneRow {
 public:
  explicit UsersTableForOneRow(const Value& code);
  ~UsersTableForOneRow();
  UsersTableForOneRow(const UsersTableForOneRow&) = delete;
  UsersTableForOneRow& operator=(const UsersTableForOneRow&) = delete;

  bool ok() const { return area_ != nullptr; }
  bool found() const { return found_; }
  db::WorkArea& area() { return *area_; }

 private:
  int selected_;
  db::WorkArea* area_ = nullptr;
  bool found_ = false;
};

// The logical field `name` of the row of `code` in Usuarios; false without the table or the row.
bool UserFlag(const Value& code, std::string_view name);

// The field `name` of the current record (nil when the table has no such field), and a write of
// it (nothing when it has none).
Value FieldNamed(db::WorkArea& area, std::string_view name);
void PutNamed(db::WorkArea& area, std::string_view name, const Value& value);

// Today's date of the clock (DATE()) and its time of day as "hh:mm:ss" (TIME()).
Value TodayValue();
std::string TimeOfDayText();

}  // namespace xb::framework
