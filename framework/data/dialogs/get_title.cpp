/*
 * Implements an entry field that writes its title into its own text variable and paints it in the
 * title colour while that variable is blank. New and ReDefine take the three title arguments
 * first, pass only the leading base arguments to TGet, and then call PonTitulo to decide whether
 * the title shows. A printable key clears the title and restores the ordinary colour before TGet
 * handles the key. Losing focus runs PonTitulo again, so a field left empty shows its title once
 * more. The title_mode_ flag is the state these methods share with FilterTitle, which blanks the
 * variable before a caller stores it.
 */
#include "framework/data/dialogs/get_title.h"

#include <memory>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/error.h"
#include "platform/xbase/function_table.h"

namespace xb::ui {
namespace {

// System colour index used for the title when no title colour is given.
constexpr int kHighlightColor = 13;
// Excluded from the keys that end title mode.
constexpr int kBackspace = 8;

// The first `n` arguments of `args`, as the base class takes them.
std::vector<Value> FirstArgs(Args args, std::size_t n) {
  std::vector<Value> out(n);
  // Missing positions stay nil and arguments past `n` are dropped. For example, 22 arguments with
  // n = 20 yield the first 20, so the title colour and title never reach TGet.
  for (std::size_t i = 0; i < n && i < args.size(); ++i) out[i] = args[i];
  return out;
}

}  // namespace

void TGetTitle::TakeTitleArgs(const Value& fore, const Value& title_color, const Value& title) {
  // A numeric foreground becomes both the current and the ordinary text colour; otherwise the
  // system window-text colour is used.
  nClrFore = nClrText1 = fore.IsNumber() ? static_cast<int>(fore.num())
                                         : static_cast<int>(gui::GetSysColor(gui::kColorWindowText));
  nClrTitle = title_color.IsNumber() ? static_cast<int>(title_color.num())
                                     : static_cast<int>(gui::GetSysColor(kHighlightColor));
  // A non-text title becomes "", which PonTitulo pads to blanks.
  cTextoGet = title.IsText() ? title.text() : std::string();
}

void TGetTitle::New(Args args) {
  // Index 8 is TGet's foreground colour and indexes 20 and 21 are this class's extras. They are
  // read before the base call, which sees only the first 20.
  TakeTitleArgs(args[8], args[20], args[21]);
  std::vector<Value> base = FirstArgs(args, 20);
  TGet::New(Args(std::span<Value>(base)));
  PonTitulo();
}

void TGetTitle::ReDefine(Args args) {
  // ReDefine uses the same scheme with index 6 as the foreground, 14 and 15 as the extras, and 14
  // arguments for TGet.
  TakeTitleArgs(args[6], args[14], args[15]);
  std::vector<Value> base = FirstArgs(args, 14);
  TGet::ReDefine(Args(std::span<Value>(base)));
  PonTitulo();
}

int TGetTitle::Width() {
  // The width is the current length of the text variable; every title write is cut or padded to
  // it.
  const Value value = VarGet();
  if (!value.IsText()) {
    Error error;
    error.gencode = kGenArg;
    error.subcode = 1099;
    error.description = "Argument error";
    error.operation = "TGETTITLE";
    // After the substitutable argument error, -1 tells PonTitulo, KeyChar and FilterTitle to write
    // nothing.
    RaiseSubstitutable(error, {value});
    return -1;
  }
  return static_cast<int>(value.text().size());
}

void TGetTitle::Write(const std::string& text) {
  VarPut(Value::Text(text));
  // The edit buffer is made to reread the variable. The window is refreshed only once it has a
  // handle.
  oGet->UpdateBuffer();
  if (hWnd != 0) Refresh();
}

void TGetTitle::ApplyColors() {
  // The background is nClrPane when it holds a number, else the system window colour.
  SetColor(static_cast<gui::ColorRef>(nClrFore), static_cast<gui::ColorRef>(nClrPane.AsNumber(
                                                     gui::GetSysColor(gui::kColorWindow))));
}

void TGetTitle::PonTitulo() {
  const int width = Width();
  if (width < 0) return;
  const std::string value = VarGet().text();
  const bool blank = value.find_first_not_of(' ') == std::string::npos;
  // Once the title shows, the variable holds title text, which is not blank; the flag keeps
  // rewriting the title instead of treating that text as a typed value.
  if (blank || title_mode_) {
    std::string shown = cTextoGet;
    // For example, title "Nombre" at width 10 becomes "Nombre" plus four blanks, and at width 3
    // becomes "Nom".
    shown.resize(static_cast<std::size_t>(width), ' ');
    title_mode_ = true;
    nClrFore = nClrTitle;
    Write(shown);
    ApplyColors();
    // The got-focus block holds only a weak reference, so it does nothing once the field is gone.
    auto self = std::weak_ptr<TGetTitle>(std::static_pointer_cast<TGetTitle>(shared_from_this()));
    bGotFocus = Value::FromBlock(MakeNativeBlock([self](Args) {
      if (auto get = self.lock()) get->SelTodo();
      return Value();
    }));
  } else {
    nClrFore = nClrText1;
  }
}

bool TGetTitle::KeyChar(int key, gui::LParam flags) {
  // Only character codes 32..255 other than backspace end title mode.
  if (title_mode_ && key >= 32 && key <= 255 && key != kBackspace) {
    const int width = Width();
    // The variable is blanked, the cursor goes home and the selection collapses, so the typed key
    // lands at the start of an empty field.
    if (width >= 0) Write(std::string(static_cast<std::size_t>(width), ' '));
    oGet->Home();
    if (hWnd != 0) gui::SendMessage(hWnd, gui::EM_SETSEL, 0, 0);
    title_mode_ = false;
    nClrFore = nClrText1;
    ApplyColors();
  }
  // In either mode the key is always passed on to TGet.
  return TGet::KeyChar(key, flags);
}

void TGetTitle::LostFocus(gui::Hwnd next) {
  TGet::LostFocus(next);
  // The base handles the focus loss first; PonTitulo then judges the value it left.
  PonTitulo();
  Refresh();
}

void TGetTitle::SelTodo() {
  if (title_mode_) SelectAll();
}

void TGetTitle::FilterTitle() {
  if (!title_mode_) return;
  const int width = Width();
  // title_mode_ stays set, so only KeyChar leaves title mode.
  if (width >= 0) VarPut(Value::Text(std::string(static_cast<std::size_t>(width), ' ')));
}

const ClassInfo& TGetTitle::Class() const {
  // The entry field's class description, read from a field made for the purpose.
  static const ClassInfo& base = TGet().Class();
  // Built once, on the first call, with TGet's description as its parent.
  static const ClassInfo info =
      ClassInfo("TGETTITLE", &base)
          .Bind<&TGetTitle::nClrTitle>("nClrTitle")
          .Bind<&TGetTitle::nClrFore>("nClrFore")
          .Bind<&TGetTitle::nClrText1>("nClrText1")
          .Bind<&TGetTitle::cTextoGet>("cTextoGet")
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TGetTitle&>(self).New(args);
                    // New and ReDefine answer the object itself.
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TGetTitle&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("PonTitulo",
                  [](Object& self, Args) -> Value {
                    static_cast<TGetTitle&>(self).PonTitulo();
                    return {};
                  })
          .Method("SelTodo",
                  [](Object& self, Args) -> Value {
                    static_cast<TGetTitle&>(self).SelTodo();
                    return {};
                  })
          .Method("FilterTitle", [](Object& self, Args) -> Value {
            static_cast<TGetTitle&>(self).FilterTitle();
            return {};
          });
  return info;
}

void RegisterGetTitleFunctions(FunctionTable& table) {
  // Returns an unset field; New or ReDefine must be sent before it is used.
  table.Register("TGETTITLE",
                 [](Args) -> Value { return Value::FromObject(std::make_shared<TGetTitle>()); });
}

}  // namespace xb::ui
