/*
 * Gives TQZScrllBar its construction and class record; everything else it does is TScrollBar's.
 */
#include "ui/look/qz_scrollbar.h"

#include <memory>

#include "platform/xbase/function_table.h"

namespace xb::ui {

bool TQZScrllBar::lRegistered = false;

// Makes a bar and sends it New with the caller's arguments unchanged.
std::shared_ptr<TQZScrllBar> TQZScrllBar::Make(Args args) {
  auto bar = std::make_shared<TQZScrllBar>();
  bar->New(args);
  return bar;
}

const ClassInfo& TQZScrllBar::Class() const {
  static const ClassInfo info = ClassInfo("TQZSCRLLBAR", &TScrollBar::ScrollBarClass());
  return info;
}

void RegisterQZScrollBarFunctions(FunctionTable& table) {
  table.Register("TQZSCRLLBAR",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TQZScrllBar>()); });
}

}  // namespace xb::ui
