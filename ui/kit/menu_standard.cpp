// The standard English submenus (AddFile, AddEdit, AddMdi, AddHelp) and the about box.
#include "platform/gui/messagebox.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "ui/kit/clipboard_store.h"
#include "ui/kit/menu.h"

namespace xb::ui {

namespace {

// One row of a standard submenu, turned into an item by AddStandard.
struct StandardItem {
  const char* prompt;
  const char* message;
  const char* operation;  // nullptr: a separator; "": no action
  // The state uses the kit's flags (8 control, 16 alt), and virt_key is a character code. A key of
  // 0 means no accelerator, so the text after the tab is then only a label.
  int vk_state = 0;
  int virt_key = 0;
  const char* picture = nullptr;  // a bitmap resource of that name, when the module has one
  bool (*enabled)(MenuTarget*) = nullptr;  // its when block: enabled while this says so
};

// A block that sends the operation to the menu's window (the one it has when the item runs).
Value OperationBlock(TMenu* menu, std::string op) {
  // The block keeps a raw pointer to the menu, so the menu must outlive it. oWnd is read at each
  // run, which sends the operation to whatever window holds the menu then, and does nothing when
  // there is none.
  class Send : public CodeBlock {
   public:
    Send(TMenu* m, std::string op) : menu_(m), op_(std::move(op)) {}
    // The arguments are ignored, and the result is always nil.
    Value Eval(std::vector<Value>) override {
      if (menu_->oWnd != nullptr) menu_->oWnd->MenuOperation(op_);
      return {};
    }
   private:
    TMenu* menu_;
    std::string op_;
  };
  return Value::FromBlock(std::make_shared<Send>(menu, std::move(op)));
}

// A when block from a test of the menu's window.
Value WhenBlock(TMenu* menu, bool (*test)(MenuTarget*)) {
  class When : public CodeBlock {
   public:
    When(TMenu* m, bool (*f)(MenuTarget*)) : menu_(m), test_(f) {}
    // The test receives oWnd, which may be null, so each test must cope with a null window.
    Value Eval(std::vector<Value>) override { return Value::Logical(test_(menu_->oWnd)); }
   private:
    TMenu* menu_;
    bool (*test_)(MenuTarget*);
  };
  return Value::FromBlock(std::make_shared<When>(menu, test));
}

// Each row becomes an item of a new pop-up, and a null operation becomes a separator with an empty
// prompt. The when block comes from the row's own test, then when_many for NextWindow, then
// when_any for any other row with an operation.
void AddStandard(TMenu& menu, const char* prompt, const char* message,
                 const std::vector<StandardItem>& items, Value when_many = {},
                 Value when_any = {}) {
  auto sub = TMenu::New(true);
  for (const StandardItem& s : items) {
    if (s.operation == nullptr) {
      sub->Add(TMenuItem::New(""));
      continue;
    }
    // An empty operation gives an item with no action.
    Value action = *s.operation ? OperationBlock(&menu, s.operation) : Value();
    Value when;
    if (s.enabled != nullptr) when = WhenBlock(&menu, s.enabled);
    else if (std::string_view(s.operation) == "NextWindow") when = when_many;
    else if (!when_any.IsNil() && *s.operation) when = when_any;
    auto item = TMenuItem::New(s.prompt, s.message, false, true, action, s.vk_state, s.virt_key,
                               false, 0, when);
    // The picture is looked up as a resource by this name, and the item simply has none when the
    // resource is missing.
    if (s.picture != nullptr) item->LoadPicture("", Value::Text(s.picture));
    sub->Add(item);
  }
  // The finished submenu is added to this menu as a single pop-up item.
  menu.Add(TMenuItem::NewPopup(prompt, sub, message), !menu.lPopup);
}

}  // namespace

void TMenu::AddMdi() {
  const std::vector<StandardItem> items = {
      {"&Tile Vertical", "Vertical arranges the windows as nonoverlapping tiles", "Tile"},
      {"&Tile Horizontal", "Horizontal arranges the windows as nonoverlapping tiles",
       "TileHorizontal"},
      {"&Cascade", "Arranges the windows so they overlap", "Cascade"},
      {"&Next Window\tCtrl+F6", "Selects the next window", "NextWindow"},
      {"", "", nullptr},
      {"&Arrange Icons", "Arrange icons at the bottom of the window", "ArrangeIcons"},
      {"&Iconize All", "Iconize all open windows", "IconizeAll"},
      {"C&lose All", "Close all open windows", "CloseAll"},
  };
  // Rows with an operation are enabled once the window has at least one MDI child. Next Window is
  // enabled only with more than one.
  AddStandard(*this, "&Window", "", items,
              WhenBlock(this, [](MenuTarget* t) { return t != nullptr && t->MdiChildCount() > 1; }),
              WhenBlock(this, [](MenuTarget* t) { return t != nullptr && t->MdiChildCount() > 0; }));
}

void TMenu::AddEdit() {
  // Only Find carries a real accelerator (8, 'F'). Paste is enabled only while the clipboard store
  // holds text.
  const std::vector<StandardItem> items = {
      {"&Undo\tCtrl+Z", "Undoes the last action", "UnDo", 0, 0, "UnDo"},
      {"&Redo\tCtrl+A", "Redoes the previously undone action", "ReDo", 0, 0, "ReDo"},
      {"", "", nullptr},
      {"Cu&t\tCtrl+X", "Removes the selection and puts it on the Clipboard", "Cut", 0, 0, "Cut"},
      {"&Copy\tCtrl+C", "Copies the selection and puts it on the Clipboard", "Copy", 0, 0, "Copy"},
      {"&Paste\tCtrl+V", "Insert Clipboard contents at the insertion point", "Paste", 0, 0, "Paste",
       [](MenuTarget*) { return clipboard_store::HasText(); }},
      {"&Delete\tDel", "Erases the selection", "Delete", 0, 0, "Delete"},
      {"&Select All", "Selects the entire document", "SelectAll"},
      {"", "", nullptr},
      {"&Find...\tCtrl+F", "Finds the specified text", "Find", 8, 'F', "Find"},
      {"Find &Next\tF3", "Repeats the last find", "FindNext"},
      {"R&eplace...\tCtrl+H", "Replace specific text with different text", "Replace"},
      {"", "", nullptr},
      {"Pr&operties\tAlt+Enter", "Edits properties of the current selection", "Properties", 0, 0,
       "Properties"},
  };
  AddStandard(*this, "&Edit", "", items);
}

void TMenu::AddFile() {
  // New, Save, Save as and Save all have an empty operation, so they have no action. Exit's Alt+F4
  // is label text only.
  const std::vector<StandardItem> items = {
      {"&New...\tCtrl+N", "Creates a new file", "", 8, 'N'},
      {"&Open...\tCtrl+O", "Open an existing file", "Open", 8, 'O'},
      {"&Save\tCtrl+S", "Saves the active file", "", 8, 'S'},
      {"Save &as...\tAlt+A", "Saves the active file under a new name", "", 16, 'A'},
      {"Save al&l", "Saves all open files", ""},
      {"", "", nullptr},
      {"&Print...\tCtrl+P", "Prints the active file", "Print", 8, 'P'},
      {"P&rinter Setup...\tAlt+P", "Select and setup the printer", "PrinterSetup", 16, 'P'},
      {"", "", nullptr},
      {"&Exit...\tAlt+F4", "Quits this application", "End"},
  };
  AddStandard(*this, "&File", "", items);
}

void TMenu::AddHelp(std::string_view title, std::string_view copyright) {
  const std::vector<StandardItem> items = {
      {"&Contents", "Show the help contents", "HelpContents", 0, 0, "Contents"},
      {"&Search for Help on...\tF1", "Search the help for a specific item", "HelpSearch", 0, 0,
       "SearchHelp"},
      {"Using &help", "Show the help index", "HelpIndex"},
      {"", "", nullptr},
      {"&About...", "Displays program information and copyright", "About", 0, 0, "About"},
  };
  AddStandard(*this, "&Help", "", items);
  // The about item shows the box with this call's texts, whatever window holds the menu then.
  auto help = aItems.back()->SubMenu();
  if (help == nullptr || help->aItems.empty()) return;
  TMenu* menu = this;
  // The texts are copied because the string_views may not outlive this call.
  const std::string first(title), second(copyright);
  // The block replaces the action of the submenu's last row, About. It captures this menu's raw
  // pointer and looks up the window only when clicked.
  help->aItems.back()->bAction = Value::FromBlock(MakeNativeBlock([menu, first, second](Args) {
    ShowAboutBox(menu->oWnd != nullptr ? menu->oWnd->MenuWindow() : 0, first, second);
    return Value();
  }));
}

gui::MessageBoxRequest AboutBoxRequest(std::string_view title, std::string_view copyright) {
  gui::MessageBoxRequest box;
  box.kind = "MsgAbout";
  box.title = std::string(title);
  box.text = std::string(title) + "\r\n" + std::string(copyright);
  box.icon = gui::IDI_APPLICATION;
  box.buttons = {"Aceptar"};
  box.results = {gui::IDOK};
  // Cancelling the box gives the same IDOK as its one button.
  box.cancel_result = gui::IDOK;
  return box;
}

// The owner is 0 when the menu has no window.
void ShowAboutBox(gui::Hwnd owner, std::string_view title, std::string_view copyright) {
  gui::ShowMessageBox(owner, AboutBoxRequest(title, copyright));
}

}  // namespace xb::ui
