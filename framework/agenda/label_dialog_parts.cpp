/*
 * Builds the controls of template dialogs by filling positional argument vectors and handing them
 * to each kit class's ReDefine, with native code blocks standing in for the script blocks those
 * methods take. Cell shares one Value between its owner and its get/set block, so an entry field
 * writes straight into the variable the caller reads afterwards. Every helper binds its control to
 * the dialog through shared_from_this, so the dialog must already be held by a shared_ptr, as
 * TDialog::New gives it, and callers keep the returned controls alive until the dialog closes.
 */
#include "framework/agenda/label_dialog_parts.h"

#include <span>
#include <utility>

#include "framework/data/dialogs/by_name.h"
#include "platform/gui/color.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/look/appearance.h"
#include "ui/look/bitmap.h"
#include "ui/look/bar_keys.h"
#include "ui/window/dialog.h"

namespace xb::framework::label_dialogs {

Value Block(std::function<Value(Args)> fn) { return Value::FromBlock(MakeNativeBlock(std::move(fn))); }

// The lambda holds its own copy of the shared_ptr, so the block stays valid when the Cell itself
// is moved, as happens while a vector<Cell> grows.
Cell::Cell(Value initial) : value(std::make_shared<Value>(std::move(initial))) {
  block = Block([v = value](Args a) {
    // Get/set convention: a call with a non-nil first argument stores it, and every call answers
    // the current value, so a call with no arguments only reads.
    if (a.size() > 0 && !a[0].IsNil()) *v = a[0];
    return *v;
  });
}

std::string Cell::Text() const { return std::string(value->AsText()); }

std::shared_ptr<ui::TGet> TemplateGet(ui::TDialog& dialog, int id, Cell& cell,
                                      std::string_view picture, std::function<bool()> valid) {
  auto get = std::make_shared<ui::TGet>();
  // Slots are ReDefine's positional parameters: 0 the control id, 1 the get/set block, 2 the
  // dialog, 4 the picture, 5 the check block; the rest stay nil.
  std::vector<Value> args(20);
  args[0] = Value::Int(id);
  args[1] = cell.block;
  args[2] = Value::FromObject(dialog.shared_from_this());
  if (!picture.empty()) args[4] = Value::Text(picture);
  if (valid) {
    // The check's bool comes back as a Logical, because the field reads the block's result as a
    // script value.
    args[5] = Block([valid = std::move(valid)](Args) { return Value::Logical(valid()); });
  }
  get->ReDefine(Args(std::span<Value>(args)));
  return get;
}

ui::TDialog::Options TemplateOptions(int resource, std::string title, ui::TWindow* owner,
                                     int help_id) {
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(resource);
  o.title = std::move(title);
  o.owner = owner;
  o.font = DialogFont();
  o.help_id = help_id;
  return o;
}

std::shared_ptr<ui::TControl> Picture(ui::TDialog& dialog, int id, const char* name) {
  return ui::TBitmap::ReDefine(id, Value::Text(name), "", &dialog, /*scroll=*/false,
                               /*stretch=*/false, /*transparent=*/true);
}

std::shared_ptr<ui::TButton> MessageButton(ui::TDialog& dialog, int id, std::function<void()> action,
                                           std::string_view message, bool cancels) {
  auto button = std::make_shared<ui::TButton>();
  std::vector<Value> args(10);
  args[0] = Value::Int(id);
  args[1] = Block([action = std::move(action)](Args) {
    action();
    return Value();
  });
  args[2] = Value::FromObject(dialog.shared_from_this());
  if (!message.empty()) args[4] = Value::Text(message);
  args[9] = Value::Logical(cancels);
  button->ReDefine(Args(std::span<Value>(args)));
  return button;
}

std::shared_ptr<ui::TButton> HelpButton(ui::TDialog& dialog) {
  // A raw pointer is captured so the button's block does not own its dialog; pressing the button
  // sends F1 to the dialog window, so the dialog's own help handling runs.
  ui::TDialog* dlg = &dialog;
  return MessageButton(
      dialog, 540, [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); }, "",
      /*cancels=*/true);
}

std::shared_ptr<ui::TWBrowse> TemplateBrowse(ui::TDialog& dialog, int id, db::WorkArea& area,
                                             std::function<Value()> line,
                                             const std::vector<std::string>& headers,
                                             const std::vector<int>& widths,
                                             std::function<void()> double_click,
                                             const Value& buttons, std::string letters) {
  auto browse = std::make_shared<ui::TWBrowse>();
  std::vector<Value> head, sizes;
  for (const std::string& h : headers) head.push_back(Value::Text(h));
  for (const int w : widths) sizes.push_back(Value::Int(w));
  // Slots used: 0 id, 1 row block, 2 dialog, 3 headers, 4 widths, 9 double-click block, 11 font,
  // 17 the work area's alias; the browse is also passed as ReDefine's second argument.
  std::vector<Value> args(24);
  args[0] = Value::Int(id);
  args[1] = Block([line = std::move(line)](Args) { return line(); });
  args[2] = Value::FromObject(dialog.shared_from_this());
  args[3] = Value::NewArray(head);
  args[4] = Value::NewArray(sizes);
  if (double_click) {
    args[9] = Block([double_click = std::move(double_click)](Args) {
      double_click();
      return Value();
    });
  }
  args[11] = ui::OUSERFONT();
  args[17] = Value::Text(area.alias());
  browse->ReDefine(Args(std::span<Value>(args)), browse);
  // System colour indexes 14 and 13 give the selected row's text and background.
  browse->nClrForeFocus = static_cast<int>(gui::GetSysColor(14));
  browse->nClrBackFocus = static_cast<int>(gui::GetSysColor(13));
  // NLINESTYLE's value, or 5 when it is not a number.
  browse->nLineStyle = static_cast<int>(ui::NLINESTYLE().AsNumber(5));
  // The typed key goes to ACTKEYS with the button array and the letters string, which callers
  // supply in matching order: FORMATOS pairs "AMECFS" with add, modify, delete, select, fonts and
  // exit.
  browse->bKeyDown = Block([buttons, letters = std::move(letters)](Args a) {
    if (a.size() > 0) ui::ACTKEYS(static_cast<int>(a[0].AsNumber(0)), buttons, letters, "");
    return Value();
  });
  // The browse starts on the area's first record in its current order.
  area.GoTop();
  return browse;
}

}  // namespace xb::framework::label_dialogs
