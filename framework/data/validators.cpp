/*
 * Validators for data-entry fields. LNOTEXIST and LEXIST seek a value in an area's order and show
 * MSGSTOP when the seek gives the unwanted answer; LNOTEMPTY rejects empty values, and LCHKVALID
 * asks every get of a form whether it is valid before ending the dialog. Seek does the shared
 * lookup. It saves the target area's state with ASETSTATUS, selects that area, seeks and reads the
 * requested field. It then restores the state and reselects the previously selected area, so a
 * validator leaves the screen's tables as it found them.
 */
#include "framework/data/validators.h"

#include <string>
#include <vector>

#include "framework/data/message_hook.h"
#include "framework/data/record_arrays.h"
#include "platform/db/db_errors.h"
#include "platform/db/workarea.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"

namespace xb::framework {
namespace {

constexpr std::string_view kTitleNotAccepted = "Valor no aceptado";
// Used only by LNOTEMPTY; the seek validators use kTitleNotAccepted.
constexpr std::string_view kTitleNotAcceptedEmpty = "Valor no Aceptado";

struct Lookup {
  bool area_exists = false;
  bool found = false;
  Value field;  // field `field` of the record found (nil when not asked or not found)
};

// Seeks `value` in order `order` of `alias`, reads field `field` (1-based; 0 none) of the record
// found, and puts the area back on its record and order.
Lookup Seek(const Value& value, std::string_view alias, int order, int field) {
  Lookup result;
  const std::string name(TrimBlanks(alias));
  db::WorkArea* area = nullptr;
  // An empty alias means the current area. An unknown alias is raised as a base error, and the
  // lookup then reports no area.
  if (name.empty()) {
    area = db::Areas().Current();
  } else if (const int n = db::Areas().AreaOf(name); n != 0) {
    area = db::Areas().At(n);
  } else {
    db::RaiseBaseError(kGenNoAlias, 1002, "Alias does not exist", name);
    return result;
  }
  // With no current area the validators return false without showing a message.
  if (area == nullptr) return result;
  result.area_exists = true;
  const Value position = ASETSTATUS(area->alias());
  const int previous = db::Areas().Select(area->number());
  area->SetOrder(order);
  // A soft seek is not allowed, so only an exact key match counts as found.
  result.found = area->Seek(value, /*soft=*/false);
  // A field number outside 1..FieldCount leaves the field nil.
  if (result.found && field >= 1 && field <= area->FieldCount()) {
    result.field = area->GetField(field - 1);
  }
  GETSTATUS(area->alias(), position);
  db::Areas().Select(previous);
  return result;
}

void SendIfObject(const Value& target, std::string_view message, std::vector<Value> args = {}) {
  // A target that is not a live object is ignored without error.
  if (!target.IsObject() || target.object() == nullptr) return;
  target.object()->Send(message, Args(std::span<Value>(args)));
}

Value NotExistFn(Args a) {
  // The order defaults to 1 and the message to kMsgAlreadyExists.
  return Value::Logical(LNOTEXIST(a[0], a[1].AsText(), static_cast<int>(a[2].AsNumber(1)),
                                  a[3].IsText() ? a[3].text() : std::string(kMsgAlreadyExists)));
}
Value ExistFn(Args a) {
  return Value::Logical(LEXIST(a[0], a[1].AsText(), static_cast<int>(a[2].AsNumber(1)),
                               a[3].IsText() ? a[3].text() : std::string(kMsgDoesNotExist),
                               static_cast<int>(a[4].AsNumber(0)), a[5], a[6]));
}
Value NotEmptyFn(Args a) {
  return Value::Logical(
      LNOTEMPTY(a[0], a[1].IsText() ? a[1].text() : std::string(kMsgCannotBeEmpty)));
}
Value ChkValidFn(Args a) { return Value::Logical(LCHKVALID(a[0], a[1])); }

}  // namespace

bool IsEmptyValue(const Value& value) {
  switch (value.type()) {
    case Type::kNil: return true;
    case Type::kLogical: return !value.logical();
    case Type::kNumber: return value.num() == 0;
    case Type::kText:
      for (char c : value.text()) {
        // Text made only of spaces, tabs, CR or LF counts as empty, as does "".
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      }
      return true;
    case Type::kDate: return value.date().empty();
    case Type::kArray: return value.array()->items.empty();
    // Objects and any other type are never empty.
    default: return false;
  }
}

bool LNOTEXIST(const Value& value, std::string_view alias, int order, std::string_view message) {
  const Lookup lookup = Seek(value, alias, order, 0);
  // With no area the result is false and no message is shown; any error was already raised in
  // Seek.
  if (!lookup.area_exists) return false;
  if (!lookup.found) return true;
  MSGSTOP(message, kTitleNotAccepted);
  return false;
}

bool LEXIST(const Value& value, std::string_view alias, int order, std::string_view message,
            int field, const Value& say, const Value& get) {
  const Lookup lookup = Seek(value, alias, order, field);
  if (!lookup.area_exists) return false;
  if (!lookup.found) {
    MSGSTOP(message, kTitleNotAccepted);
    return false;
  }
  if (say.IsObject()) {
    // The say receives the field as trimmed text and the get receives the raw value. When no field
    // was asked for, both are built from nil.
    SendIfObject(say, "VarPut", {Value::Text(std::string(TrimBlanks(CVALTOCHAR(lookup.field))))});
    SendIfObject(say, "Refresh");
  }
  if (get.IsObject()) {
    SendIfObject(get, "VarPut", {lookup.field});
    SendIfObject(get, "Refresh");
  }
  return true;
}

bool LNOTEMPTY(const Value& value, std::string_view message) {
  if (!IsEmptyValue(value)) return true;
  MSGSTOP(message, kTitleNotAcceptedEmpty);
  return false;
}

bool LCHKVALID(const Value& gets, const Value& dialog) {
  if (gets.IsArray()) {
    // The list is copied, so lValid calls that change the array do not disturb this loop.
    const std::vector<Value> fields = gets.array()->items;
    for (const Value& get : fields) {
      if (!get.IsObject() || get.object() == nullptr) continue;
      const Value ok = get.object()->Send("lValid");
      // Only an explicit .F. stops the check; nil or a non-logical answer counts as valid.
      if (ok.IsLogical() && !ok.logical()) return false;
    }
  }
  // The dialog is ended only when every get has passed; when gets is not an array, it is ended at
  // once.
  SendIfObject(dialog, "End");
  return true;
}

void RegisterValidatorFunctions(FunctionTable& table) {
  table.Register("LNOTEXIST", NotExistFn);
  table.Register("LEXIST", ExistFn);
  table.Register("LNOTEMPTY", NotEmptyFn);
  table.Register("LCHKVALID", ChkValidFn);
}

}  // namespace xb::framework
