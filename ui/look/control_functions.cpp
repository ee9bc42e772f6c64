#include "ui/look/control_functions.h"

#include <memory>

#include "platform/xbase/function_table.h"
#include "ui/look/bar.h"
#include "ui/look/bar_keys.h"
#include "ui/look/bitmap.h"
#include "ui/look/btnbmp.h"
#include "ui/look/button_strip.h"
#include "ui/look/say.h"

namespace xb::ui {

void RegisterLookControlFunctions(FunctionTable& table) {
  table.Register("TSAY", [](Args) -> Value { return Value::FromObject(std::make_shared<TSay>()); });
  table.Register("TBITMAP", [](Args) -> Value {
    RegisterBitmapClass();
    return Value::FromObject(std::make_shared<TBitmap>());
  });
  RegisterBitmapFunctions(table);
  RegisterButtonStripFunctions(table);
  RegisterBtnBmpFunctions(table);
  RegisterBarFunctions(table);
  RegisterBarKeysFunctions(table);
}

}  // namespace xb::ui
