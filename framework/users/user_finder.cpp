/*
 * Runs a modal find dialog over an open users table and registers it as the script function
 * UDBLUSER. The dialog has a text field, a pair of radios that switch between the code and name
 * orders, and a close button. The field's change block seeks each typed prefix in the table, and
 * the radios' blocks change the order. These blocks share the local order, the users area and the
 * field by reference. Each successful seek repaints the optional browse so that it shows the row
 * found.
 */
#include "framework/users/user_finder.h"

#include <utility>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/logged_user.h"
#include "framework/users/dialog_fields.h"
#include "platform/db/workarea.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/get_buffer.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace user_finder {

using namespace xb::literals;

constexpr int kFinderDialog = 20076, kOlderFinderDialog = 20018;
constexpr int kOrderLabel = 99, kTextField = 100, kByCode = 102, kByName = 103, kClose = 105;
constexpr std::size_t kFieldWidth = 30, kCodeWidth = 2, kNameWidth = 25;
constexpr int kByCodeOrder = 1, kByNameOrder = 2;

// Any order other than the name order counts as the code order here, giving width 2.
std::size_t KeyWidth(int order) { return order == kByNameOrder ? kNameWidth : kCodeWidth; }

// Only ASCII a to z are raised; accented and other bytes stay as they are.
std::string UpperLetters(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The older login's title: "Búsqueda de usuario por " + "código " or "nombre".
std::string OlderTitle(int order) {
  return Cp1252FromUtf8(order == kByNameOrder ? "Búsqueda de usuario por nombre"
                                              : "Búsqueda de usuario por código ");
}

void ShowRow(const std::shared_ptr<ui::TWBrowse>& browse) {
  // The next paint puts the current record on the browse's current row.
  if (browse != nullptr && browse->hWnd != 0) browse->Refresh();
}

}  // namespace user_finder

void UDBLUSER(const std::string& users_alias, const std::shared_ptr<ui::TWBrowse>& browse,
              UserFinderForm form) {
  using namespace user_finder;
  db::WorkArea* users = AreaNamed(users_alias);
  if (users == nullptr) return;
  const bool older = form == UserFinderForm::kOlderLogin;
  // Starts from the table's own order, and folds every order other than the name order into the
  // code order.
  int order = users->CurrentOrder() == kByNameOrder ? kByNameOrder : kByCodeOrder;

  ui::TDialog::Options options;
  options.resource = gui::ResourceName(older ? kOlderFinderDialog : kFinderDialog);
  if (older) options.title = OlderTitle(order);
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();

  std::shared_ptr<ui::TSay> label;
  if (!older) {
    label = ui::TSay::ReDefine(
        kOrderLabel,
        [&order] { return Value::Text(order == kByNameOrder ? "Nombre" : Cp1252FromUtf8("Código")); },
        dlg);
  }
  std::string text(kFieldWidth, ' ');
  std::shared_ptr<ui::TGet> field = TextField(*dlg, kTextField, &text, /*secret=*/false);
  // The colours are set only when both values are numbers; otherwise the field keeps its default
  // colours.
  if (ui::NCLRENA1().IsNumber() && ui::NCLRENA2().IsNumber()) {
    field->SetColor(static_cast<gui::ColorRef>(ui::NCLRENA1().num()),
                    static_cast<gui::ColorRef>(ui::NCLRENA2().num()));
  }
  ui::TGet* get = field.get();

  // A key typed into the field: sought, and refused unless found.
  field->bChange = NativeBlock([&, get](Args a) -> Value {
    const int key = static_cast<int>(a[0].AsNumber(0));
    // Control codes (31 and below) return true at once, with no seek and no change to the table.
    if (key <= 31) return Value::Logical(true);
    // Blanks before the cursor (a field just blanked, clicked in the middle) are no text: the
    // key is then the first character.
    std::string typed = get->oGet->buffer().substr(0, static_cast<std::size_t>(get->oGet->pos()));
    const bool first = TrimBlanks(typed).empty();
    if (first) typed.clear();
    typed += static_cast<char>(key);
    // Only a code in the older form keeps its case. Example: in code order with a blank field, the
    // key 'a' is sought as "A" in the users window's form but as "a" in the older form.
    if (!older || order == kByNameOrder) typed = UpperLetters(std::move(typed));
    // On the first key the table is switched to the chosen order. The field is rebuilt with the
    // new picture and a blank value of the key width, so earlier text cannot mix into the new
    // search.
    if (first) {
      users->SetOrder(order);
      const std::string picture = order == kByNameOrder ? std::string(kNameWidth, 'X')
                                  : older                ? std::string("X!X!")
                                                         : std::string("!!");
      get->cPicture = picture;
      get->oGet = std::make_shared<ui::GetBuffer>(get->oGet->bSetGet, picture);
      get->VarPut(Value::Text(std::string(KeyWidth(order), ' ')));
      get->oGet->UpdateBuffer();
    }
    // The place is saved before the exact seek, so a miss leaves the table on the row it showed
    // before.
    const db::WorkArea::Position before = users->Save();
    if (!users->Seek(Value::Text(typed), /*soft=*/false)) {
      users->Restore(before);
      return Value::Logical(false);
    }
    ShowRow(browse);
    // The field holds the text sought, the cursor after it; the key is taken here.
    get->oGet->VarPut(Value::Text(PadTo(typed, KeyWidth(order))));
    get->oGet->UpdateBuffer();
    get->oGet->SetPos(static_cast<int>(typed.size()));
    get->oGet->set_changed(true);
    gui::SetWindowText(get->hWnd, get->oGet->buffer());
    gui::SendMessage(get->hWnd, gui::EM_SETSEL, get->oGet->pos(), get->oGet->pos());
    return Value::Logical(false);
  });

  // Switches the search to `chosen`. It blanks the field to the new key width, renames the order
  // in the title or the label, sets the table's order and repaints the browse.
  const auto choose_order = [&](int chosen) {
    order = chosen;
    field->SetValue(Value::Text(std::string(KeyWidth(order), ' ')));
    if (older) {
      gui::SetWindowText(dlg->hWnd, OlderTitle(order));
    } else if (label) {
      label->Refresh();
    }
    users->SetOrder(order);
    ShowRow(browse);
  };
  auto radios = std::make_shared<ui::TRadMenu>();
  {
    std::vector<Value> args(11);
    // Get/set block for the radios: a numeric argument stores the order, and the current order is
    // returned either way.
    args[0] = NativeBlock([&order](Args a) {
      if (a.size() > 0 && a[0].IsNumber()) order = static_cast<int>(a[0].num());
      return Value::Int(order);
    });
    args[1] = Value::FromObject(dialog);
    args[3] = Value::NewArray({Value::Int(kByCode), Value::Int(kByName)});
    // Only slots 0, 1, 3 and 4 are filled. The change block passes choose_order the order that the
    // get/set block has just stored.
    args[4] = NativeBlock([&](Args) {
      choose_order(order);
      return Value();
    });
    radios->ReDefine(Args(args));
  }
  auto close = ActionButton(*dlg, kClose, [dlg] { dlg->End(2); }, /*cancels=*/true);

  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  // The blocks above hold locals by reference; Activate runs the modal dialog here, so those
  // locals are still alive while it is up.
  activate.init = [&](ui::TDialog&) {
    field->SetFocus();
    return false;
  };
  dialog->Activate(activate);
}

void RegisterUserFinderFunctions(FunctionTable& table) {
  // A second argument that is not a browse object leaves browse null. A missing or non-logical
  // third argument selects the users window's form.
  table.Register("UDBLUSER", [](Args a) {
    std::shared_ptr<ui::TWBrowse> browse;
    if (a[1].IsObject()) browse = std::dynamic_pointer_cast<ui::TWBrowse>(a[1].object());
    UDBLUSER(std::string(a[0].AsText()), browse,
             a[2].AsLogical(false) ? UserFinderForm::kOlderLogin : UserFinderForm::kUsersWindow);
    return Value();
  });
}

}  // namespace xb::framework
