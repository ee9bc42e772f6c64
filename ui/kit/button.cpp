/*
 * Implements the push button, check box and radio group controls for the kit's scripting layer.
 * Each control reads its positional argument list in New, which sizes it from its caption and font
 * when no width or height is given, or in ReDefine, which binds it to a dialog template control by
 * id; either way it is then handed to its owner. Click handlers evaluate the script blocks: a
 * button runs its action, and a check box writes its shown state to its variable before running
 * its change block. A radio menu is a plain object that owns its radios, each of which points back
 * to it, and every radio click goes through SetOption. The Class() tables expose fields and
 * methods to scripts, and RegisterButtonFunctions maps class names to factories that return
 * unconfigured objects for New or ReDefine to fill in.
 */
#include "ui/kit/button.h"

#include <algorithm>

#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"

namespace xb::ui {
namespace {

// A caption's width in the font ("&" marks take no room), plus the box or frame.
int CaptionWidth(const std::shared_ptr<kit::TFont>& font, const std::string& caption, int extra) {
  // Accelerator marks are dropped before measuring; without a font each character counts 8 pixels,
  // so "&OK" with extra 16 gives 2*8+16 = 32.
  std::string shown;
  for (char c : caption) {
    if (c != '&') shown += c;
  }
  const int text = font != nullptr ? font->TextWidth(shown) : static_cast<int>(shown.size()) * 8;
  return text + extra;
}

// Falls back to a 14-pixel line when there is no font, matching the 14-pixel row unit used for
// radio placement.
int FontLine(const std::shared_ptr<kit::TFont>& font) {
  return font != nullptr ? font->TextHeight() : 14;
}

// Requires the object to be owned by a shared_ptr, since shared_from_this throws std::bad_weak_ptr
// otherwise.
template <class T>
Value Self(T& object) {
  return Value::FromObject(object.shared_from_this());
}

}  // namespace

// -- TButton

void TButton::New(Args args) {
  // The owner is read first so that its font can serve as the fallback below.
  oWnd = OwnerArg(args[3]);
  cCaption = TextArg(args[2]);
  bAction = args[4];
  nHelpId = NumArg(args[7], 0);
  oFont = FontArg(args[8]);
  // This must precede the default size computation, which measures with oFont.
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  lDefault = args[9].AsLogical(false);
  lDesign = args[11].AsLogical(false);
  cMsg = TextArg(args[12]);
  lUpdate = args[13].AsLogical(false);
  bWhen = args[14];
  bValid = args[15];
  lCancel = args[16].AsLogical(false);
  // Default size: caption width plus 16, and line height plus 10, e.g. 24 pixels high when there
  // is no font.
  const int width = NumArg(args[5], CaptionWidth(oFont, cCaption, 16));
  const int height = NumArg(args[6], FontLine(oFont) + 10);
  // args[10] is lPixel, passed through so PlaceAt can interpret row and column.
  PlaceAt(NumArg(args[0], 0), NumArg(args[1], 0), width, height, args[10].AsLogical(false));
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP |
           (lDefault ? gui::BS_DEFPUSHBUTTON : gui::BS_PUSHBUTTON);
  // Registered last, once geometry, style and blocks are all set.
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

// No geometry, font or style is set here: the template supplies them, and nId picks the template
// control; args[8] (cPrompt) becomes the caption.
void TButton::ReDefine(Args args) {
  nId = NumArg(args[0], 0);
  bAction = args[1];
  oWnd = OwnerArg(args[2]);
  nHelpId = NumArg(args[3], 0);
  cMsg = TextArg(args[4]);
  lUpdate = args[5].AsLogical(false);
  bWhen = args[6];
  bValid = args[7];
  cCaption = TextArg(args[8]);
  lCancel = args[9].AsLogical(false);
  // Without an owner the button is configured but never attached to a dialog.
  if (oWnd != nullptr) oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

void TButton::Click() {
  // A false when-condition suppresses the action entirely.
  if (!lWhen()) return;
  EvalIf(bAction, {Self(*this)});
}

const ClassInfo& TButton::Class() const {
  // Built once on first call (static local) and chained to the generic control class; New and
  // ReDefine return the object itself.
  static const ClassInfo info =
      ClassInfo("TBUTTON", &TControl::ControlClass())
          .Bind<&TButton::bAction>("bAction")
          .Bind<&TButton::lDefault>("lDefault")
          .Bind<&TButton::lCancel>("lCancel")
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TButton&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine", [](Object& self, Args args) -> Value {
            static_cast<TButton&>(self).ReDefine(args);
            return Value::FromObject(self.shared_from_this());
          });
  return info;
}

// -- TCheckBox

void TCheckBox::New(Args args) {
  // Argument order differs from TButton: the owner is at index 4 and the variable at 3.
  oWnd = OwnerArg(args[4]);
  cCaption = TextArg(args[2]);
  bSetGet = args[3];
  nHelpId = NumArg(args[7], 0);
  bChange = args[8];
  oFont = FontArg(args[9]);
  if (oFont == nullptr && oWnd != nullptr) oFont = oWnd->OwnerFont();
  bValid = args[10];
  lDesign = args[13].AsLogical(false);
  cMsg = TextArg(args[15]);
  lUpdate = args[16].AsLogical(false);
  bWhen = args[17];
  const int width = NumArg(args[5], CaptionWidth(oFont, cCaption, 20));
  // Check boxes default to 20 pixels beyond the caption and only line height plus 2, e.g. 16
  // without a font.
  const int height = NumArg(args[6], FontLine(oFont) + 2);
  PlaceAt(NumArg(args[0], 0), NumArg(args[1], 0), width, height, args[14].AsLogical(false));
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::BS_AUTOCHECKBOX;
  // Foreground and background come from nClrFore and nClrBack.
  ColorsFrom(args[11], args[12]);
  Register(std::static_pointer_cast<TControl>(shared_from_this()));
}

void TCheckBox::ReDefine(Args args) {
  nId = NumArg(args[0], 0);
  bSetGet = args[1];
  oWnd = OwnerArg(args[2]);
  nHelpId = NumArg(args[3], 0);
  bChange = args[4];
  bValid = args[5];
  cMsg = TextArg(args[8]);
  lUpdate = args[9].AsLogical(false);
  bWhen = args[10];
  ColorsFrom(args[6], args[7]);
  if (oWnd != nullptr) oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

bool TCheckBox::GetCheck() const {
  // Reads as unchecked until a window handle exists.
  return hWnd != 0 && gui::SendMessage(hWnd, gui::BM_GETCHECK) == gui::BST_CHECKED;
}

void TCheckBox::SetCheck(bool checked) {
  // Does nothing before the window exists, so Refresh has no visible effect until then.
  if (hWnd != 0) gui::SendMessage(hWnd, gui::BM_SETCHECK, checked ? gui::BST_CHECKED : gui::BST_UNCHECKED);
}

void TCheckBox::Default() { Refresh(); }

// The variable's value is taken as a logical, with false as the fallback.
void TCheckBox::Refresh() { SetCheck(VarGet().AsLogical(false)); }

void TCheckBox::Click() {
  // The button toggled itself; the variable follows what it shows.
  const bool checked = GetCheck();
  // The variable is written only when bSetGet is a block, and before bChange runs, so the change
  // block sees the updated variable.
  if (bSetGet.IsBlock()) EvalValue(bSetGet, {Value::Logical(checked)});
  EvalIf(bChange, {Value::Logical(checked), Self(*this)});
}

const ClassInfo& TCheckBox::Class() const {
  static const ClassInfo info =
      ClassInfo("TCHECKBOX", &TControl::ControlClass())
          .Bind<&TCheckBox::bSetGet>("bSetGet")
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TCheckBox&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TCheckBox&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("SetCheck",
                  [](Object& self, Args args) -> Value {
                    static_cast<TCheckBox&>(self).SetCheck(args[0].AsLogical(false));
                    return {};
                  })
          .Method("GetCheck", [](Object& self, Args) -> Value {
            return Value::Logical(static_cast<TCheckBox&>(self).GetCheck());
          });
  return info;
}

// -- TRadio and TRadMenu

bool TRadio::IsChecked() const {
  return hWnd != 0 && gui::SendMessage(hWnd, gui::BM_GETCHECK) == gui::BST_CHECKED;
}

void TRadio::SetCheck(bool checked) {
  if (hWnd != 0) gui::SendMessage(hWnd, gui::BM_SETCHECK, checked ? gui::BST_CHECKED : gui::BST_UNCHECKED);
}

void TRadio::Default() {
  // Checked exactly when the menu's option equals this radio's position; a radio without a menu is
  // left alone.
  if (oRadMenu != nullptr) SetCheck(oRadMenu->nOption() == nPos);
}

void TRadio::Click() {
  // Routing through the menu keeps the variable, the other radios and the change block in step.
  if (oRadMenu != nullptr) oRadMenu->SetOption(nPos);
}

const ClassInfo& TRadio::Class() const {
  static const ClassInfo info = ClassInfo("TRADIO", &TControl::ControlClass())
                                    .Bind<&TRadio::nPos>("nPos")
                                    .Method("IsChecked", [](Object& self, Args) -> Value {
                                      return Value::Logical(static_cast<TRadio&>(self).IsChecked());
                                    });
  return info;
}

// aItems owns the radios through shared_ptr, while each radio's back pointer is raw, so there is
// no ownership cycle.
void TRadMenu::Adopt(const std::shared_ptr<TRadio>& radio, int pos, ControlOwner* owner) {
  radio->nPos = pos;
  radio->oRadMenu = this;
  radio->oWnd = owner;
  aItems.push_back(radio);
}

void TRadMenu::New(Args args) {
  ControlOwner* owner = OwnerArg(args[4]);
  bSetGet = args[3];
  bChange = args[6];
  std::vector<std::string> captions;
  // A non-array item list creates no radios.
  if (args[2].IsArray()) {
    for (const Value& item : args[2].array()->items) captions.push_back(TextArg(item));
  }
  const bool pixel = args[17].AsLogical(false);
  const int row = NumArg(args[0], 0), col = NumArg(args[1], 0);
  // There is no font argument: radios always use the owner's font, or none.
  const std::shared_ptr<kit::TFont> font = owner != nullptr ? owner->OwnerFont() : nullptr;
  const int height = NumArg(args[13], FontLine(font) + 4);
  // Character units become pixels unless lPixel is set: row 2, column 3 gives top 28, left 24.
  int top = pixel ? row : row * 14;
  const int left = pixel ? col : col * 8;
  for (size_t i = 0; i < captions.size(); ++i) {
    auto radio = std::make_shared<TRadio>();
    radio->cCaption = captions[i];
    radio->oFont = font;
    radio->nHelpId = NumArg(args[5], 0);
    radio->cMsg = TextArg(args[9]);
    radio->lUpdate = args[10].AsLogical(false);
    radio->bWhen = args[11];
    radio->bValid = args[14];
    radio->lDesign = args[15].AsLogical(false);
    const int width = NumArg(args[12], CaptionWidth(font, captions[i], 20));
    radio->nTop = top;
    radio->nLeft = left;
    // Bottom and right are inclusive: top 28 and height 18 give bottom 45.
    radio->nBottom = top + height - 1;
    radio->nRight = left + width - 1;
    // Only the first radio starts a group and takes a tab stop, so the arrow keys move within the
    // set.
    radio->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::BS_AUTORADIOBUTTON |
                    (i == 0 ? gui::WS_GROUP | gui::WS_TABSTOP : 0);
    // Positions are 1-based, so option 0 matches no radio.
    Adopt(radio, static_cast<int>(i) + 1, owner);
    // Each radio is stacked directly under the previous one.
    top += height;
  }
  for (const auto& radio : aItems) {
    // Colors are applied only if either color is numeric; the text color defaults to 0 and the
    // pane to the system button face color.
    if (args[7].IsNumber() || args[8].IsNumber()) {
      radio->SetColor(static_cast<gui::ColorRef>(args[7].AsNumber(0)),
                      static_cast<gui::ColorRef>(args[8].AsNumber(gui::GetSysColor(gui::kColorBtnFace))));
    }
    // On a live window the radio exists now; otherwise when its dialog initialises.
    radio->Register(radio);
  }
  // Shows the variable's current option on the new radios.
  Refresh();
}

// Each id in anIds becomes one radio, numbered 1, 2, … in list order; a non-array list adds none.
void TRadMenu::ReDefine(Args args) {
  ControlOwner* owner = OwnerArg(args[1]);
  bSetGet = args[0];
  bChange = args[4];
  int pos = 1;
  if (args[3].IsArray()) {
    for (const Value& id : args[3].array()->items) {
      auto radio = std::make_shared<TRadio>();
      radio->nId = NumArg(id, 0);
      radio->nHelpId = NumArg(args[2], 0);
      radio->cMsg = TextArg(args[7]);
      radio->lUpdate = args[8].AsLogical(false);
      radio->bWhen = args[9];
      radio->bValid = args[10];
      if (args[5].IsNumber() || args[6].IsNumber()) {
        radio->SetColor(static_cast<gui::ColorRef>(args[5].AsNumber(0)),
                        static_cast<gui::ColorRef>(args[6].AsNumber(gui::GetSysColor(gui::kColorBtnFace))));
      }
      Adopt(radio, pos++, owner);
      // Each radio is attached individually, and only when there is an owner.
      if (owner != nullptr) owner->DefControl(radio);
    }
  }
}

int TRadMenu::nOption() const {
  const Value v = EvalIf(bSetGet);
  // A non-numeric value counts as 0, so no radio is checked.
  return v.IsNumber() ? static_cast<int>(v.num()) : 0;
}

void TRadMenu::Refresh() {
  const int option = nOption();
  for (const auto& radio : aItems) radio->SetCheck(radio->nPos == option);
}

void TRadMenu::SetOption(int n) {
  // The previous option is read before writing, so the change test compares against the old value.
  const int before = nOption();
  if (bSetGet.IsBlock()) EvalValue(bSetGet, {Value::Int(n)});
  for (const auto& radio : aItems) radio->SetCheck(radio->nPos == n);
  // bChange receives the new option and the menu, and only when the option actually differs.
  if (n != before) EvalIf(bChange, {Value::Int(n), Value::FromObject(shared_from_this())});
}

const ClassInfo& TRadMenu::Class() const {
  // There is no parent class here, since the menu is a plain object rather than a control.
  static const ClassInfo info =
      ClassInfo("TRADMENU")
          .Bind<&TRadMenu::bSetGet>("bSetGet")
          .Bind<&TRadMenu::bChange>("bChange")
          .Data("aItems",
                [](Object& self) {
                  // A fresh array is built on each read, so scripts cannot add radios through it.
                  std::vector<Value> items;
                  for (const auto& r : static_cast<TRadMenu&>(self).aItems) items.push_back(Value::FromObject(r));
                  return Value::NewArray(std::move(items));
                })
          .Data("nOption", [](Object& self) { return Value::Int(static_cast<TRadMenu&>(self).nOption()); })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    static_cast<TRadMenu&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TRadMenu&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("SetOption",
                  [](Object& self, Args args) -> Value {
                    // A non-numeric argument becomes 0, which unchecks every radio.
                    static_cast<TRadMenu&>(self).SetOption(NumArg(args[0], 0));
                    return {};
                  })
          .Method("Refresh", [](Object& self, Args) -> Value {
            static_cast<TRadMenu&>(self).Refresh();
            return {};
          });
  return info;
}

void RegisterButtonFunctions(FunctionTable& table) {
  // Each factory returns an empty object; scripts must call New or ReDefine to configure it.
  table.Register("TBUTTON", [](Args) -> Value { return Value::FromObject(std::make_shared<TButton>()); });
  table.Register("TCHECKBOX", [](Args) -> Value { return Value::FromObject(std::make_shared<TCheckBox>()); });
  table.Register("TRADIO", [](Args) -> Value { return Value::FromObject(std::make_shared<TRadio>()); });
  table.Register("TRADMENU", [](Args) -> Value { return Value::FromObject(std::make_shared<TRadMenu>()); });
}

}  // namespace xb::ui
