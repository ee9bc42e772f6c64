/*
 * Registers this folder's look controls by name in the function table. TSAY and TBITMAP are
 * registered here as makers that answer a new object of the class. Every other name comes from the
 * Register…Functions call of its own component, made in the order listed.
 */
#include "ui/look/control_functions.h"

#include <memory>

#include "platform/xbase/function_table.h"
#include "ui/look/bar.h"
#include "ui/look/bar_keys.h"
#include "ui/look/bitmap.h"
#include "ui/look/combo_tooltip.h"
#include "ui/look/qz_scrollbar.h"
#include "ui/look/qz_treeview.h"
#include "ui/look/btnbmp.h"
#include "ui/look/button_strip.h"
#include "ui/kit/say.h"
#include "ui/look/tabs.h"
#include "ui/look/tree_builder.h"

namespace xb::ui {

void RegisterLookControlFunctions(FunctionTable& table) {
  table.Register("TSAY", [](Args) -> Value { return Value::FromObject(std::make_shared<TSay>()); });
  table.Register("TBITMAP", [](Args) -> Value {
    // The bitmap class is registered on every TBITMAP call, before the object is made, so the
    // maker does not depend on any earlier registration step.
    RegisterBitmapClass();
    return Value::FromObject(std::make_shared<TBitmap>());
  });
  RegisterBitmapFunctions(table);
  RegisterQZScrollBarFunctions(table);
  RegisterQZTreeViewFunctions(table);
  RegisterTabsFunctions(table);
  RegisterComboToolTipFunctions(table);
  RegisterTreeBuilderFunctions(table);
  RegisterButtonStripFunctions(table);
  RegisterBtnBmpFunctions(table);
  RegisterBarFunctions(table);
  RegisterBarKeysFunctions(table);
}

}  // namespace xb::ui
