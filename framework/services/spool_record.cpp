/*
 * Shared helpers of the spools. Records are declared and used only through calls by name:
 * STRUCBEGIN, STRUCMEMBER and STRUCEND in that order, then member messages. Ids are read as
 * unsigned 32-bit numbers, and a small popup shows a wait text.
 */
#include "framework/services/spool_record.h"

#include <cmath>

#include "framework/data/dialogs/by_name.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {

ObjectRef DeclareSpoolRecord(std::string_view name, const std::vector<SpoolMember>& members) {
  // Only STRUCBEGIN's result is kept; the results of the member and end calls are ignored.
  const Value record = CallRegisteredOrNil("STRUCBEGIN", {Value::Text(name)});
  for (const SpoolMember& m : members) {
    CallRegisteredOrNil("STRUCMEMBER", {Value::Text(m.name), Value::Text(m.type), m.default_value});
  }
  CallRegisteredOrNil("STRUCEND");
  return record.IsObject() ? record.object() : nullptr;
}

Value RecordGet(const ObjectRef& record, std::string_view member) {
  return record != nullptr ? record->Send(member) : Value();
}

void RecordSet(const ObjectRef& record, std::string_view member, Value value) {
  if (record == nullptr) return;
  std::vector<Value> args{std::move(value)};
  // A member is assigned by sending its name prefixed with "_", with the value as the only
  // argument: "ID" becomes "_ID".
  record->Send("_" + std::string(member), Args(std::span<Value>(args)));
}

std::optional<uint32_t> RequestIdOf(const Value& v) {
  double n = 0;
  if (v.IsNumber()) {
    n = v.num();
  } else if (v.IsText()) {
    n = ValOf(v.text()).AsNumber();
  } else {
    return std::nullopt;
  }
  // Accepts 0 to 4294967295; NaN, infinities, negatives and larger values give nullopt. The cast
  // truncates fractions, so 12.9 and the text "12.9" both give 12.
  if (!std::isfinite(n) || n < 0 || n > 4294967295.0) return std::nullopt;
  return static_cast<uint32_t>(n);
}

ObjectRef FindSpoolRecord(const std::optional<std::vector<ObjectRef>>& records,
                          std::string_view id_member, const Value& id) {
  // Unlike RequestIdOf, a text id is refused here: "42" finds nothing.
  const std::optional<uint32_t> wanted = id.IsNumber() ? RequestIdOf(id) : std::nullopt;
  if (!wanted || !records) return nullptr;
  for (const ObjectRef& r : *records) {
    // The member's value is truncated the same way, and the first matching request wins.
    if (static_cast<uint32_t>(RecordGet(r, id_member).AsNumber()) == *wanted) return r;
  }
  return nullptr;
}

Value CallbackOr(const Value& v) {
  return v.IsBlock() ? v : Value::FromBlock(MakeNativeBlock([](Args) { return Value(); }));
}

std::shared_ptr<ui::TDialog> SpoolWaitDialog(std::string_view text) {
  ui::TDialog::Options o;
  o.top = 0, o.left = 0, o.bottom = 3, o.right = 30;
  o.style = gui::WS_POPUP | gui::WS_BORDER;
  o.font = DialogFont();
  auto dialog = ui::TDialog::New(o);
  ui::TSay::NewOptions label;
  const auto& metrics = o.font->hFont()->metrics();
  label.pixel = true;
  // Font heights can be negative, hence abs. A height of -16 gives row 10 and label height 18, and
  // an average width of 7 leaves a 7-unit margin on each side of the label.
  label.row = std::abs(metrics.height) / 2 + 2;
  label.col = std::abs(metrics.ave_char_width);
  label.width = dialog->nRight - dialog->nLeft - 2 * label.col;
  label.height = std::abs(metrics.height) + 2;
  const std::string shown(text);
  label.get = [shown] { return Value::Text(shown); };
  ui::TSay::New(dialog.get(), label);
  return dialog;
}

}  // namespace xb::framework
