/*
 * Small helpers shared by the users folder: paths under the start folder, areas found by alias,
 * and a guard that restores an area's order and position. There is also a guard that opens
 * Usuarios on one user's row, field access by name, and the clock's date and time.
 */
#include "framework/users/users_files.h"

#include <cstdio>

#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "platform/db/workarea.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace xb::framework {

std::string StartFile(std::string_view name) {
  return std::string(CPATHSTART().AsText()) + std::string(name);
}

ViewAddOptions InFolder(const Value& folder) {
  ViewAddOptions options;
  options.path = std::string(folder.AsText());
  return options;
}

void EraseStartFile(const std::string& windows_path) {
  const os::Result<std::string> path = os::ResolvePath(windows_path);
  if (path.ok()) os::EraseFile(path.value());
}

bool HasIndexFile(const std::string& table) { return WindowsFileExists(IndexFileOf(table)); }

// An empty alias gives nullptr without asking the area list.
db::WorkArea* AreaNamed(std::string_view alias) {
  if (alias.empty()) return nullptr;
  return db::Areas().At(db::Areas().AreaOf(alias));
}

KeepPlace::KeepPlace(db::WorkArea& area)
    : area_(area), order_(area.CurrentOrder()), place_(area.Save()) {}
// The order is set back before the place, so the restored record and flags are the last thing
// changed.
KeepPlace::~KeepPlace() {
  area_.SetOrder(order_);
  area_.Restore(place_);
}

// The selected area is recorded before LNETUSE changes it. If the file is missing or the open
// fails, area_ stays null and the destructor only reselects.
UsersTableForOneRow::UsersTableForOneRow(const Value& code) : selected_(db::Areas().current()) {
  const std::string table = StartFile("Usuarios.Dbf");
  if (!WindowsFileExists(table)) return;
  if (!LNETUSE(table, /*exclusive=*/false, /*wait=*/3, "_Usuarios")) return;
  area_ = db::Areas().Current();
  area_->SetOrder(1);
  // Order 1 is the code order.
  found_ = area_->Seek(code, /*soft=*/false);
}

UsersTableForOneRow::~UsersTableForOneRow() {
  if (area_ != nullptr) {
    area_->Unlock();
    db::Areas().Close(area_->number());
  }
  db::Areas().Select(selected_);
}

bool UserFlag(const Value& code, std::string_view name) {
  UsersTableForOneRow users(code);
  // Short-circuits, so the field is read only with the table open and the row found; a missing
  // field is nil, which reads as false.
  return users.ok() && users.found() && FieldNamed(users.area(), name).AsLogical(false);
}

Value FieldNamed(db::WorkArea& area, std::string_view name) {
  const int i = area.FieldIndex(name);
  return i < 0 ? Value() : area.GetField(i);
}

void PutNamed(db::WorkArea& area, std::string_view name, const Value& value) {
  const int i = area.FieldIndex(name);
  if (i >= 0) area.PutField(i, value);
}

Value TodayValue() {
  const os::WallTime now = os::CurrentClock().Now();
  return Value::FromDate(Date::FromYmd(now.year, now.month, now.day));
}

std::string TimeOfDayText() {
  // Example: 45296000000 microseconds since midnight is 45296 seconds, printed as "12:34:56".
  const int64_t seconds = os::CurrentClock().Now().micros_since_midnight / 1000000;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

}  // namespace xb::framework
