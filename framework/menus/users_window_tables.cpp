#include "framework/menus/users_window_tables.h"

#include <algorithm>

#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace users_window_tables {

// A Windows path as tables are compared by it: upper case, backslashes, no ".DBF".
std::string Normalized(std::string_view path) {
  std::string text = ToUpper(TrimBlanks(path));
  std::replace(text.begin(), text.end(), '/', '\\');
  if (text.size() > 4 && text.ends_with(".DBF")) text.resize(text.size() - 4);
  return text;
}

std::string StartFolder() { return std::string(CPATHSTART().AsText()); }

}  // namespace users_window_tables

db::WorkArea* OpenStartTable(std::string_view name) {
  using namespace users_window_tables;
  if (ToUpper(name) == "USUARIOS") {
    if (db::WorkArea* users = AreaNamed(UsersWindowAlias())) return users;
  }
  const std::string wanted = Normalized(StartFolder() + std::string(name));
  for (db::WorkArea* area : db::Areas().InUse()) {
    if (Normalized(area->file()) == wanted) return area;
  }
  return nullptr;
}

db::WorkArea* OpenMenuTable() {
  using namespace users_window_tables;
  const std::string folder = Normalized(StartFolder());
  for (db::WorkArea* area : db::Areas().InUse()) {
    const std::string file = Normalized(area->file());
    if (file.starts_with(folder) && file.find('\\', folder.size()) == std::string::npos &&
        area->FieldIndex("TIPOMENU") >= 0 && area->FieldIndex("ITEM") >= 0) {
      return area;
    }
  }
  return nullptr;
}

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
  if (view_ != 0) RESTOREVIEW(view_);
  db::Areas().Select(selected_);
}

std::vector<uint32_t> UsersOfGroup(db::WorkArea& users, std::string_view code) {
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
