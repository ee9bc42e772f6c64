// What the two spools share: their requests are dynamic records (TExStruct, reached by name,
// since the records' class lives above this folder), their small wait dialog, and the reading of
// request ids.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb::ui {
class TDialog;
}

namespace xb::framework {

// A member of a record's declaration: name, type and default (nil: the type's).
struct SpoolMember {
  std::string_view name;
  std::string_view type;
  Value default_value;
};
// STRUCBEGIN(name), one STRUCMEMBER per member, STRUCEND(): the new record (nullptr when the
// records' module is missing).
ObjectRef DeclareSpoolRecord(std::string_view name, const std::vector<SpoolMember>& members);
// Reads and assigns a member by message, as expressions do.
Value RecordGet(const ObjectRef& record, std::string_view member);
void RecordSet(const ObjectRef& record, std::string_view member, Value value);

// An id as the spools take it: a number, or a text holding one (VAL); nullopt for anything else.
std::optional<uint32_t> RequestIdOf(const Value& v);
// The request of `records` whose member `id_member` holds the number `id`; nullptr when `id` is
// no number the spools take, the list is ended, or no request holds it.
ObjectRef FindSpoolRecord(const std::optional<std::vector<ObjectRef>>& records,
                          std::string_view id_member, const Value& id);
// A request's callback: `v` when it is a block, else a block that does nothing.
Value CallbackOr(const Value& v);

// The spools' caption-less popup of 3 rows by 30 columns in the default font, with `text` at row
// 0.5, column 1. Not shown yet.
std::shared_ptr<ui::TDialog> SpoolWaitDialog(std::string_view text);

}  // namespace xb::framework
