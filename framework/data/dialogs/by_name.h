// Calls on modules that sit beside or above this one (the menus' access checks, the host's
// main window, the logged user, the destination chooser), made by name through the function
// table, so that a program without that module still runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/color.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb::kit {
class TFont;
}
namespace xb::ui {
class TButton;
class TCheckBox;
class TDialog;
class TWindow;
}

namespace xb::framework {

// The main window (OWND), nullptr when the program has none.
std::shared_ptr<ui::TWindow> MainWindow();

// The framework's dialog font: CFONTNAME at NFONTVSIZE x NFONTHSIZE; with `bold_smaller`, bold
// and two units lower.
std::shared_ptr<kit::TFont> DialogFont(bool bold_smaller = false);

// The push button `id` of a template dialog running `action`. A `cancels` button (cancel, help)
// may be clicked while the field that has the focus would not pass its check.
std::shared_ptr<ui::TButton> ActionButton(ui::TDialog& dialog, int id, std::function<void()> action,
                                          bool cancels = false);

// The check box `id` of a template dialog bound to `*value` (read when it is drawn, written when
// it is clicked). `value` must outlive the dialog.
std::shared_ptr<ui::TCheckBox> BoundCheckBox(ui::TDialog& dialog, int id, bool* value);

// The dark blue of the dialogs' explanatory texts.
constexpr gui::ColorRef kDarkBlue = gui::Rgb(0, 0, 128);

// Dynamic records (TExStruct, whose class lives above the framework), declared and used by name.
// A member of a record's declaration: name, type and default (nil: the type's).
struct RecordMember {
  std::string_view name;
  std::string_view type;
  Value default_value;
};
// STRUCBEGIN(name), one STRUCMEMBER per member, STRUCEND(): the new record (nullptr when the
// records' module is missing).
ObjectRef DeclareRecord(std::string_view name, const std::vector<RecordMember>& members);
// Reads and assigns a member by message, as expressions do.
Value RecordGet(const ObjectRef& record, std::string_view member);
void RecordSet(const ObjectRef& record, std::string_view member, Value value);

}  // namespace xb::framework
