/*
 * Connects the window layer to the program. RegisterWindowFunctions adds the message-box,
 * error-handler, error-dialog, window-object and folder functions to a function table.
 * InstallWindowHooks installs the error system and the error dialog, then points the framework's
 * message-box, pending-message and cursor hooks at this layer. InstallWindowLayer does both steps
 * against the program's function table. WindowLayerModule hands the same two steps to the module
 * list, marked as needing "framework data".
 */
#include "ui/window/window_layer.h"

#include "ui/window/window.h"

#include "framework/data/locks.h"
#include "framework/data/message_hook.h"
#include "framework/data/startup.h"
#include "platform/kit/brush.h"
#include "platform/gui/message.h"
#include "platform/xbase/function_table.h"
#include "ui/window/error_dialog.h"
#include "ui/window/error_handler.h"
#include "ui/window/folder.h"
#include "ui/window/message_boxes.h"

namespace xb::ui {

void RegisterWindowFunctions(FunctionTable& table) {
  RegisterMessageBoxFunctions(table);
  RegisterErrorHandlerFunctions(table);
  RegisterErrorDialogFunctions(table);
  RegisterWindowObjectFunctions(table);
  RegisterFolderFunctions(table);
}

namespace {

void InstallWindowHooks() {
  ERRORSYS();
  InstallErrorDialog();
  framework::SetMessageBoxHook(
      [](framework::MessageBox kind, std::string_view text, std::string_view title) {
        // An empty title is the caller's "none": the box's own default applies.
        const Value t = title.empty() ? Value() : Value::Text(title);
        const Value v = Value::Text(text);
        // Each framework box kind goes to its matching box function, so framework code shows the
        // same boxes as scripts.
        switch (kind) {
          case framework::MessageBox::kInfo: MSGINFO(v, t); break;
          case framework::MessageBox::kAlert: MSGALERT(v, t); break;
          case framework::MessageBox::kStop: MSGSTOP(v, t); break;
        }
      });
  // Lets framework code pump waiting GUI messages during long work without knowing the GUI layer.
  framework::SetPendingMessagesHook([] { gui::ProcessPendingMessages(); });
  // The start-up's hand cursor (OHAND) is the kit's cursor object.
  framework::SetCursorLoader([](std::string_view name) -> Value {
    return Value::FromObject(kit::TCursor::New(name));
  });
}

}  // namespace

void InstallWindowLayer() {
  InstallWindowHooks();
  RegisterWindowFunctions(Functions());
}

Module WindowLayerModule() {
  return {.name = "window layer",
          .needs = {"framework data"},
          .register_functions = RegisterWindowFunctions,
          .install_hooks = InstallWindowHooks};
}

}  // namespace xb::ui
