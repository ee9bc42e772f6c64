/*
 * Provides what the users dialogs share: code blocks that wrap C++ functions, text and numeric
 * fields whose get/set blocks read and write a caller's variable, the colouring of entry fields,
 * and the standard row of buttons. Each field is built by filling a 14-slot argument array and
 * passing it to ReDefine, so it binds to a control already in the dialog's template and is not
 * created anew. The bound variables are captured by pointer, so they must outlive the dialog. Call
 * TakeTyping before reading a variable when the dialog can close while its field still has the
 * focus.
 */
#include "framework/users/dialog_fields.h"

#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/logged_user.h"
#include "framework/users/scrambler.h"
#include "platform/gui/color.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/os/secrets.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/look/appearance.h"
#include "ui/window/dialog.h"

namespace xb::framework {

Value NativeBlock(std::function<Value(Args)> fn) {
  return Value::FromBlock(MakeNativeBlock(std::move(fn)));
}

// Trimming first means a value padded to the field's width registers the typed characters, not the
// blanks after them.
void RememberSecret(std::string_view value) { os::RegisterSecret(TrimBlanks(value)); }

std::shared_ptr<ui::TGet> TextField(ui::TDialog& dialog, int id, std::string* value, bool secret,
                                    std::function<bool()> valid, std::function<void()> changed,
                                    std::string picture) {
  auto get = std::make_shared<ui::TGet>();
  // Slots left unset stay nil: slot 0 is the control id, 1 the get/set block, 2 the owning dialog,
  // 4 the picture and 5 the valid block.
  std::vector<Value> args(14);
  args[0] = Value::Int(id);
  // The width is taken once, here: a string of size 10 when the field is made pads every later
  // store to 10 characters.
  const std::size_t width = value->size();
  // Called with a text argument the block stores it (set); called with anything else it only
  // returns the current value (get).
  args[1] = NativeBlock([value, width, secret, changed = std::move(changed)](Args a) {
    if (a.size() > 0 && a[0].IsText()) {
      *value = PadTo(a[0].text(), width);
      if (secret) RememberSecret(*value);
      if (changed) changed();
    }
    return Value::Text(*value);
  });
  // The dialog must already be held by a shared_ptr, or shared_from_this cannot produce one.
  args[2] = Value::FromObject(dialog.shared_from_this());
  if (!picture.empty()) args[4] = Value::Text(std::move(picture));
  if (valid) {
    args[5] = NativeBlock([valid = std::move(valid)](Args) { return Value::Logical(valid()); });
  }
  get->ReDefine(Args(args));
  return get;
}

std::shared_ptr<ui::TGet> NumberField(ui::TDialog& dialog, int id, int* value, std::string picture,
                                      std::function<bool()> valid) {
  auto get = std::make_shared<ui::TGet>();
  std::vector<Value> args(14);
  args[0] = Value::Int(id);
  args[1] = NativeBlock([value](Args a) {
    // The cast truncates toward zero, so a typed 3.9 is stored as 3. A non-numeric argument leaves
    // the variable unchanged.
    if (a.size() > 0 && a[0].IsNumber()) *value = static_cast<int>(a[0].AsNumber());
    return Value::Int(*value);
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  args[4] = Value::Text(std::move(picture));
  args[5] = NativeBlock([valid = std::move(valid)](Args) { return Value::Logical(valid()); });
  get->ReDefine(Args(args));
  return get;
}

namespace dialog_fields {

gui::ColorRef ColourOr(const Value& v, int system_index) {
  // A number in the look's setting is used as the colour; any other value, such as nil while the
  // setting is unset, falls back to the system colour of that index.
  return v.IsNumber() ? static_cast<gui::ColorRef>(v.AsNumber()) : gui::GetSysColor(system_index);
}

}  // namespace dialog_fields

void PaintEntry(ui::TControl* control, bool enabled) {
  using dialog_fields::ColourOr;
  if (control == nullptr) return;
  if (enabled) {
    control->SetColor(ColourOr(ui::NCLRENA1(), 8), ColourOr(ui::NCLRENA2(), 5));
  } else {
    control->SetColor(ColourOr(ui::NCLRDISA1(), 17), ColourOr(ui::NCLRDISA2(), 15));
  }
}

void TakeTyping(const std::shared_ptr<ui::TGet>& field) {
  // changed() reports text in the edit that has not yet been stored; Assign pushes it through the
  // field's block into the bound variable.
  if (field && field->oGet->changed()) field->oGet->Assign();
}

std::vector<std::shared_ptr<ui::TButton>> StandardButtons(ui::TDialog& dialog,
                                                          std::function<void()> accept) {
  constexpr int kKeyboard = 500, kAccept = 550, kCancel = 551, kHelp = 540;
  // The actions capture a raw pointer, so they keep no shared reference to the dialog.
  ui::TDialog* dlg = &dialog;
  std::vector<std::shared_ptr<ui::TButton>> buttons;
  buttons.push_back(ActionButton(dialog, kAccept, std::move(accept)));
  buttons.push_back(ActionButton(
      dialog, kCancel, [dlg] { dlg->End(2); }, /*cancels=*/true));
  buttons.push_back(ActionButton(
      dialog, kHelp, [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); },
      /*cancels=*/true));
  // An unset touch-screen setting counts as off, so the keyboard button is added only when the
  // setting is explicitly true.
  if (LISTACTIL().AsLogical(false)) {
    buttons.push_back(ActionButton(dialog, kKeyboard, [dlg] {
      CallIfRegistered("SHOWTECLADO", {Value::Int(static_cast<int64_t>(gui::GetFocus())),
                                       Value::FromObject(dlg->shared_from_this())});
    }));
  }
  return buttons;
}

}  // namespace xb::framework
