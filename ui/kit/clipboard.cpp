/*
 * Gives scripts a clipboard object whose static members forward each call to clipboard_store, so
 * the object itself holds no clipboard data. Class() describes the object to scripts: nFormat and
 * lOpen are bound fields, and the methods wrap the static calls in Values. Open, Close and End
 * only change lOpen. The store opens and closes the clipboard on its own for each bitmap and clear
 * call, so script calls do not depend on Open having run. RegisterClipboardFunctions adds a
 * TCLIPBOARD constructor, and New is then called on the object it returns.
 */
#include "ui/kit/clipboard.h"

#include "platform/xbase/function_table.h"
#include "ui/kit/clipboard_store.h"

namespace xb::ui {

std::string TClipboard::GetText() { return clipboard_store::GetText(); }

bool TClipboard::SetText(std::string_view text) { return clipboard_store::SetText(text); }

gui::BitmapPtr TClipboard::GetBitmap() { return clipboard_store::GetBitmap(); }

bool TClipboard::SetBitmap(gui::BitmapPtr bitmap) {
  return clipboard_store::SetBitmap(std::move(bitmap));
}

bool TClipboard::Clear() { return clipboard_store::Clear(); }

const ClassInfo& TClipboard::Class() const {
  // Built once on first call, and then shared by every TClipboard.
  static const ClassInfo info =
      ClassInfo("TCLIPBOARD")
          .Bind<&TClipboard::nFormat>("nFormat")
          .Bind<&TClipboard::lOpen>("lOpen")
          // New(nFormat, oWnd)
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    auto& clip = static_cast<TClipboard&>(self);
                    // A non-number first argument (for example NIL) gives kCfText. A number is
                    // truncated, so 2.9 becomes 2, which is kCfBitmap. No other argument is read.
                    clip.nFormat = args[0].IsNumber() ? static_cast<int>(args[0].num()) : kCfText;
                    // Returns the object itself, so a script can chain a call after New.
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("Open",
                  [](Object& self, Args) -> Value {
                    // Only a flag: the store's helpers do not look at lOpen.
                    static_cast<TClipboard&>(self).lOpen = true;
                    return Value::Logical(true);
                  })
          .Method("Close",
                  [](Object& self, Args) -> Value {
                    static_cast<TClipboard&>(self).lOpen = false;
                    return {};
                  })
          .Method("End",
                  [](Object& self, Args) -> Value {
                    static_cast<TClipboard&>(self).lOpen = false;
                    return {};
                  })
          .Method("Clear", [](Object&, Args) -> Value { return Value::Logical(Clear()); })
          .Method("Empty", [](Object&, Args) -> Value { return Value::Logical(Clear()); })
          .Method("SetText",
                  [](Object&, Args args) -> Value {
                    // A non-text argument writes an empty string instead of raising an error.
                    return Value::Logical(SetText(args[0].IsText() ? args[0].text() : ""));
                  })
          .Method("GetText", [](Object&, Args) -> Value { return Value::Text(GetText()); });
  return info;
}

void RegisterClipboardFunctions(FunctionTable& table) {
  // Each call makes a fresh object with nFormat kCfText and lOpen false until New sets it.
  table.Register("TCLIPBOARD",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TClipboard>()); });
}

}  // namespace xb::ui
