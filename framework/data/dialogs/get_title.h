// TGetTitle: an entry field that shows a title (its prompt, "Apellidos") in a colour of its own
// while it is empty. The field's variable is a text of fixed width; while the title shows (title
// mode) the variable itself holds the title, cut or blank-padded to that width, so callers call
// FilterTitle on every such field before they store its value.
#pragma once

#include <string>

#include "platform/gui/color.h"
#include "ui/kit/get.h"

namespace xb::ui {

class TGetTitle : public TGet {
 public:
  // New(the 20 arguments of TGet's New, nClrTitle, cTextoGet) and ReDefine(the 14 arguments of
  // TGet's ReDefine, nClrTitle, cTextoGet): the title colour defaults to the system highlight
  // colour (system colour 13), the title to "". The variable must hold a text: any other value is
  // a runtime error ("Argument error").
  void New(Args args);
  void ReDefine(Args args);

  const ClassInfo& Class() const override;

  bool KeyChar(int key, gui::LParam flags) override;
  void LostFocus(gui::Hwnd next) override;

  // Shows the title when the variable holds only blanks (or the title already shows); otherwise
  // paints the value in the ordinary text colour. Sets the got-focus action to SelTodo.
  void PonTitulo();
  // Selects the whole text while the title shows.
  void SelTodo();
  // While the title shows, blanks of the variable's width go into the variable.
  void FilterTitle();
  bool InTitleMode() const { return title_mode_; }

  int nClrTitle = 0;
  int nClrFore = 0;   // the colour the text is painted in now
  int nClrText1 = 0;  // the ordinary text colour
  std::string cTextoGet;

 private:
  void TakeTitleArgs(const Value& fore, const Value& title_color, const Value& title);
  int Width();
  void Write(const std::string& text);
  void ApplyColors();

  // Title mode is kept as a flag rather than read from nClrFore == nClrTitle, so a field whose
  // ordinary colour is the title colour never mistakes a typed value for its title.
  bool title_mode_ = false;
};

// Registers TGETTITLE (an object to send New / ReDefine to).
void RegisterGetTitleFunctions(FunctionTable& table);

}  // namespace xb::ui
