#include "framework/users/dialog_fields.h"

#include <vector>

#include "platform/os/secrets.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "framework/users/scrambler.h"
#include "ui/kit/get.h"
#include "ui/window/dialog.h"

namespace xb::framework {

Value NativeBlock(std::function<Value(Args)> fn) {
  return Value::FromBlock(MakeNativeBlock(std::move(fn)));
}

void RememberSecret(std::string_view value) { os::RegisterSecret(TrimBlanks(value)); }

std::shared_ptr<ui::TGet> TextField(ui::TDialog& dialog, int id, std::string* value, bool secret,
                                    std::function<bool()> valid, std::function<void()> changed,
                                    std::string picture) {
  auto get = std::make_shared<ui::TGet>();
  std::vector<Value> args(14);
  args[0] = Value::Int(id);
  const std::size_t width = value->size();
  args[1] = NativeBlock([value, width, secret, changed = std::move(changed)](Args a) {
    if (a.size() > 0 && a[0].IsText()) {
      *value = PadTo(a[0].text(), width);
      if (secret) RememberSecret(*value);
      if (changed) changed();
    }
    return Value::Text(*value);
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  if (!picture.empty()) args[4] = Value::Text(std::move(picture));
  if (valid) {
    args[5] = NativeBlock([valid = std::move(valid)](Args) { return Value::Logical(valid()); });
  }
  get->ReDefine(Args(args));
  return get;
}

void TakeTyping(const std::shared_ptr<ui::TGet>& field) {
  if (field && field->oGet->changed()) field->oGet->Assign();
}

}  // namespace xb::framework
