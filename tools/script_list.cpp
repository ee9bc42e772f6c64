#include "tools/script_list.h"

#include <utility>

namespace xb::tools {

bool TWBrowse2::lRegistered = false;

const ClassInfo& TWBrowse2::Class() const {
  static const ClassInfo info = ClassInfo("TWBROWSE2", &ui::TWBrowse::BrowseClass())
                                    .Bind<&TWBrowse2::lSelected>("lSelected")
                                    .Bind<&TWBrowse2::nOldRow>("nOldRow");
  return info;
}

bool TWBrowse2::KeyDown(int key, gui::LParam flags) {
  // The browse's own keys pass the key action on for the keys they do not take: it runs here
  // instead, once, for every key.
  Value action = std::exchange(bKeyDown, Value());
  ui::TWBrowse::KeyDown(key, flags);
  if (bKeyDown.IsNil()) bKeyDown = action;
  ui::EvalIf(bKeyDown, {Value::Int(key), Value::Int(flags), Value::FromObject(shared_from_this())});
  return true;
}

void TWBrowse2::DrawLine(int row) {
  if (row_colours) {
    const RowColours c = row_colours();
    lAlterClr = false;
    nClrPane = Value::Int(c.pane);
    nxClrText = Value::Int(c.text);
  }
  ui::TWBrowse::DrawLine(row);
}

void TWBrowse2::DrawSelect() {
  if (row_colours) {
    const RowColours c = row_colours();
    lAlterClr = false;
    nClrBackFocus = static_cast<int>(c.focus_pane);
    nClrBackFocusNoFocused = static_cast<int>(c.focus_pane);
    nClrForeFocus = static_cast<int>(c.focus_text);
  }
  ui::TWBrowse::DrawSelect();
}

}  // namespace xb::tools
