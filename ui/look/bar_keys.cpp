/*
 * Turns a bar's buttons, or a plain list of controls, into letter shortcuts and a popup menu.
 * ButtonsOf gives the controls in order and keeps a null wherever an entry is not a control, so
 * the i-th character of a letters string always belongs to the i-th entry. ACTKEYS turns a key
 * into a letter and clicks the button at that letter's position. ButtonsMenu builds one item per
 * control, with that same letter marked, and POPUPMENU shows the menu at a window. Both are
 * registered as the script functions ACTKEYS and POPUPMENU.
 */
#include "ui/look/bar_keys.h"

#include <memory>

#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/menu.h"
#include "ui/look/bar.h"
#include "ui/look/btnbmp.h"

namespace xb::ui {
namespace {

// The buttons a bar (its controls) or a list gives, in order; a slot that holds no control is
// null and keeps its place.
std::vector<std::shared_ptr<TControl>> ButtonsOf(const Value& buttons) {
  // An object must be a TControl, and its aControls array is used. Any other object, and any value
  // that is not an array, yields an empty list.
  std::vector<std::shared_ptr<TControl>> out;
  const Value* list = &buttons;
  if (buttons.IsObject()) {
    auto* control = dynamic_cast<TControl*>(buttons.object().get());
    if (control == nullptr) return out;
    list = &control->aControls;
  }
  if (!list->IsArray()) return out;
  for (const Value& v : list->array()->items) {
    out.push_back(v.IsObject() ? std::dynamic_pointer_cast<TControl>(v.object()) : nullptr);
  }
  return out;
}

// ASCII letters only; every other byte comes back unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The control's action block (the kit's picture and push buttons have one).
Value ActionOf(const TControl& control) {
  // TBtnBmp is tested before TButton. Any other control yields nil, and its menu item then gets no
  // action.
  if (const auto* b = dynamic_cast<const TBtnBmp*>(&control)) return b->bAction;
  if (const auto* b = dynamic_cast<const TButton*>(&control)) return b->bAction;
  return {};
}

std::string WithoutAmpersands(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '&') out += c;
  }
  return out;
}

}  // namespace

// Puts an ampersand before the first character that matches the letter, ignoring case: "Save" with
// 'a' gives "S&ave". A zero letter, or a letter that does not occur, leaves the text as it is.
std::string MarkLetter(std::string_view text, char letter) {
  if (letter == 0) return std::string(text);
  const char wanted = Upper(letter);
  for (size_t i = 0; i < text.size(); ++i) {
    if (Upper(text[i]) == wanted) {
      return std::string(text.substr(0, i)) + "&" + std::string(text.substr(i));
    }
  }
  return std::string(text);
}

// The key becomes an upper-case letter: '+' gives 'A', '-' gives 'E', Enter (13) gives the first
// character of enter_letter, and any other key from 1 to 255 gives itself. With letters "NOE", a
// key of 'e' finds 'E' at index 2 and so clicks the third button. Because the looked-up letter is
// always upper case, a lower-case character in letters never matches.
void ACTKEYS(int key, const Value& buttons, std::string_view letters,
             std::string_view enter_letter) {
  if (letters.empty()) return;
  char letter = 0;
  if (key == '+') {
    letter = 'A';
  } else if (key == '-') {
    letter = 'E';
  } else if (key == 13) {
    letter = enter_letter.empty() ? 0 : Upper(enter_letter[0]);
  } else if (key > 0 && key < 256) {
    letter = Upper(static_cast<char>(key));
  }
  if (letter == 0) return;
  const size_t at = letters.find(letter);
  if (at == std::string_view::npos) return;
  const auto list = ButtonsOf(buttons);
  // A letter whose index lies past the list, or at a slot that holds no control, does nothing. The
  // button is clicked only while its lWhen holds.
  if (at >= list.size() || list[at] == nullptr) return;
  const std::shared_ptr<TControl> button = list[at];
  if (button->lWhen()) button->Click();
}

// The menu differs by source. From a bar object, combo boxes are skipped and each group start gets
// a separator before it. From a list, push buttons take their caption from the window text, or
// cCaption before the window exists, with ampersands stripped so MarkLetter's mark is the only
// one. Every other item takes the control's tooltip as its caption.
std::shared_ptr<TMenu> ButtonsMenu(const Value& buttons, std::string_view letters) {
  auto menu = TMenu::New(true);
  const bool from_bar = buttons.IsObject();
  const auto list = ButtonsOf(buttons);
  for (size_t i = 0; i < list.size(); ++i) {
    const std::shared_ptr<TControl>& control = list[i];
    if (control == nullptr) continue;
    const std::string class_name = ToUpper(control->ClassName());
    if (from_bar && class_name.rfind("TCOMBOBOX", 0) == 0) continue;
    const auto* picture = dynamic_cast<const TBtnBmp*>(control.get());
    if (from_bar && picture != nullptr && picture->lGroup) menu->Add(TMenuItem::New(""));
    std::string caption = control->cToolTip;
    if (!from_bar && class_name == "TBUTTON") {
      caption = WithoutAmpersands(control->hWnd != 0 ? gui::GetWindowText(control->hWnd)
                                                     : control->cCaption);
    }
    // The index counts the skipped and null entries too. This keeps the menu's marked letters on
    // the same buttons that ACTKEYS clicks.
    const char letter = i < letters.size() ? letters[i] : 0;
    Value action;
    const Value block = ActionOf(*control);
    if (block.IsBlock()) {
      std::weak_ptr<TControl> weak = control;
      // The control is held weakly, so the menu does not keep it alive. If the control is gone,
      // choosing the item does nothing; otherwise the block runs with the control as its argument.
      action = Value::FromBlock(MakeNativeBlock([weak, block](Args) {
        if (auto c = weak.lock()) return EvalIf(block, {Value::FromObject(c)});
        return Value();
      }));
    }
    auto item = TMenuItem::New(MarkLetter(caption, letter), control->cMsg, false, true, action,
                               0, 0, false, 0, control->bWhen);
    // A picture button lends the item its resource picture (a number names a numbered one).
    if (from_bar && picture != nullptr && !picture->cResName1.empty()) {
      const std::string& name = picture->cResName1;
      // Nine digits at most, and never empty (checked above), so stoi always fits an int:
      // 999999999 is below 2^31.
      const bool numbered =
          name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos;
      item->LoadPicture("", numbered ? Value::Int(std::stoi(name)) : Value::Text(name));
    }
    menu->Add(item);
  }
  return menu;
}

void POPUPMENU(int row, int col, gui::Hwnd window, const Value& buttons,
               std::string_view letters) {
  auto menu = ButtonsMenu(buttons, letters);
  // With no window given, a bar falls back to its owner's window, or to its own window if it has
  // no owner.
  if (window == 0 && buttons.IsObject()) {
    if (auto* bar = dynamic_cast<TControl*>(buttons.object().get()); bar != nullptr) {
      window = bar->oWnd != nullptr ? bar->oWnd->OwnerHwnd() : bar->hWnd;
    }
  }
  if (window == 0) return;
  menu->Activate(row, col, window);
  menu->End();
}

namespace {

// The arguments are key, buttons, letters and the Enter letter; the Enter letter defaults to "M".
Value ActKeysFn(Args args) {
  ACTKEYS(static_cast<int>(args[0].AsNumber(0)), args[1], TextArg(args[2]),
          TextArg(args[3], "M"));
  return {};
}

// The window of a control owner object; 0 for anything else.
gui::Hwnd OwnerHwndOf(const Value& value) {
  auto* owner = value.IsObject() ? dynamic_cast<ControlOwner*>(value.object().get()) : nullptr;
  return owner != nullptr ? owner->OwnerHwnd() : 0;
}

// POPUPMENU(nRow, nCol, oWnd, oBarOrButtons, cLetters): without a window, the program's main
// window (OWND), else the kit's default window.
Value PopupMenuFn(Args args) {
  gui::Hwnd window = OwnerHwndOf(args[2]);
  if (window == 0) window = OwnerHwndOf(CallRegisteredOrNil("OWND"));
  if (window == 0) {
    if (ControlOwner* owner = DefaultControlOwner()) window = owner->OwnerHwnd();
  }
  POPUPMENU(static_cast<int>(args[0].AsNumber(0)), static_cast<int>(args[1].AsNumber(0)), window,
            args[3], TextArg(args[4]));
  return {};
}

}  // namespace

void RegisterBarKeysFunctions(FunctionTable& table) {
  table.Register("ACTKEYS", ActKeysFn);
  table.Register("POPUPMENU", PopupMenuFn);
}

}  // namespace xb::ui
