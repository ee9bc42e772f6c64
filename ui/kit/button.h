// The kit's button controls, on the window system's "Button" class:
//  - TButton: a push button; a click (mouse, Space, Enter on it, its accelerator letter) runs
//    its action block with the button. A cancel button (lCancel) lets the focus leave a field
//    whose valid block says no, so that a dialog can be left.
//  - TCheckBox: a check box on a logical variable: a click toggles the variable, then the change
//    block runs with the new value and the control.
//  - TRadMenu and TRadio: a group of radio buttons on one numeric variable (the option, 1-based;
//    0 for none). Choosing a radio (click, arrows within the group, its letter) stores its number,
//    checks it alone and runs the change block.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/kit/control.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

class TButton : public TControl {
 public:
  // New(nRow, nCol, cCaption, oWnd, bAction, nWidth, nHeight, nHelpId, oFont, lDefault, lPixel,
  //     lDesign, cMsg, lUpdate, bWhen, bValid, lCancel).
  void New(Args args);
  // ReDefine(nId, bAction, oWnd, nHelpId, cMsg, lUpdate, bWhen, bValid, cPrompt, lCancel).
  void ReDefine(Args args);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return "Button"; }
  void Click() override;
  bool lCancelsValid() const override { return lCancel; }

  Value bAction;
  bool lDefault = false;
  bool lCancel = false;

 protected:
  bool Subclasses() const override { return true; }
};

class TCheckBox : public TControl {
 public:
  // New(nRow, nCol, cCaption, bSetGet, oWnd, nWidth, nHeight, nHelpTopic, bChange, oFont,
  //     bValid, nClrFore, nClrBack, lDesign, lPixel, cMsg, lUpdate, bWhen).
  void New(Args args);
  // ReDefine(nId, bSetGet, oWnd, nHelpId, bChange, bValid, nClrFore, nClrBack, cMsg, lUpdate,
  //          bWhen).
  void ReDefine(Args args);

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return "Button"; }
  void Default() override;
  void Refresh() override;
  void Click() override;

  bool GetCheck() const;
  void SetCheck(bool checked);
  Value VarGet() const { return EvalIf(bSetGet); }

  Value bSetGet;

 protected:
  bool Subclasses() const override { return true; }
};

class TRadMenu;

class TRadio : public TControl {
 public:
  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return "Button"; }
  void Default() override;
  void Click() override;
  bool IsChecked() const;
  void SetCheck(bool checked);

  int nPos = 0;                 // 1-based place in its menu
  TRadMenu* oRadMenu = nullptr;  // borrowed: the menu lives with its owner

 protected:
  bool Subclasses() const override { return true; }
};

class TRadMenu : public Object {
 public:
  // New(nRow, nCol, acItems, bSetGet, oWnd, nHelpId, bChange, nClrText, nClrPane, cMsg,
  //     lUpdate, bWhen, nWidth, nHeight, bValid, lDesign, l3D, lPixel): one radio per item,
  //     one under the other, each nHeight high (rows x 14 / columns x 8 unless lPixel).
  void New(Args args);
  // ReDefine(bSetGet, oWnd, nHelpId, anIds, bChange, nClrText, nClrPane, cMsg, lUpdate, bWhen,
  //          bValid): the radios of a dialog template, by their ids.
  void ReDefine(Args args);

  const ClassInfo& Class() const override;

  // Chooses option `n` (1-based; 0 unchecks all): stores it, checks that radio alone, runs the
  // change block when the option changed.
  void SetOption(int n);
  int nOption() const;
  // Shows the variable's option.
  void Refresh();

  std::vector<std::shared_ptr<TRadio>> aItems;
  Value bSetGet;
  Value bChange;

 private:
  void Adopt(const std::shared_ptr<TRadio>& radio, int pos, ControlOwner* owner);
};

// Registers TBUTTON, TCHECKBOX, TRADIO and TRADMENU.
void RegisterButtonFunctions(FunctionTable& table);

}  // namespace xb::ui
