// The pieces the address labels' dialogs share: native blocks, variables with their get/set
// blocks, entry fields and browses of a dialog template, and the highlight of a browse.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/xbase/value.h"
#include "ui/window/dialog.h"

namespace xb::ui {
class TButton;
class TControl;
class TGet;
class TWBrowse;
}  // namespace xb::ui

namespace xb::framework::label_dialogs {

// A code block running `fn`.
Value Block(std::function<Value(Args)> fn);

// A variable with its get/set block, as the kit's entry fields take it.
struct Cell {
  std::shared_ptr<Value> value;
  Value block;
  explicit Cell(Value initial);
  std::string Text() const;  // the value as text
};

// The entry field `id` of a template dialog editing `cell` with `picture` ("" none), checked by
// `valid` when given (false keeps the focus in the field).
std::shared_ptr<ui::TGet> TemplateGet(ui::TDialog& dialog, int id, Cell& cell,
                                      std::string_view picture = "",
                                      std::function<bool()> valid = {});

// The options of a dialog of template `resource` with `title` (Windows-1252), owned by `owner`,
// in the framework's dialog font, with its help id.
ui::TDialog::Options TemplateOptions(int resource, std::string title, ui::TWindow* owner,
                                     int help_id);

// The help button 540 of a template dialog: F1 on the dialog.
std::shared_ptr<ui::TButton> HelpButton(ui::TDialog& dialog);

// The picture `id` of a template dialog showing the resource `name`, drawn masked over the
// dialog's colour (the picture's corner colour left out).
std::shared_ptr<ui::TControl> Picture(ui::TDialog& dialog, int id, const char* name);

// The push button `id` of a template dialog running `action`, with `message` on the status bar
// while it has the focus; a `cancels` button may be clicked while a field would not pass its check.
std::shared_ptr<ui::TButton> MessageButton(ui::TDialog& dialog, int id, std::function<void()> action,
                                           std::string_view message, bool cancels = false);

// The browse `id` of a template dialog over `area` from its first record: `line` gives a row's
// values, `headers` and `widths` the columns; a double click runs `double_click`; the keys
// typed in it press the buttons of `letters` (ACTKEYS); the user's browse font, the selected row
// in the system highlight colours.
std::shared_ptr<ui::TWBrowse> TemplateBrowse(ui::TDialog& dialog, int id, db::WorkArea& area,
                                             std::function<Value()> line,
                                             const std::vector<std::string>& headers,
                                             const std::vector<int>& widths,
                                             std::function<void()> double_click,
                                             const Value& buttons, std::string letters);

}  // namespace xb::framework::label_dialogs
