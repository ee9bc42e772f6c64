// TWBrowse2: the row list of the test-script editor, a data browse whose key action (bKeyDown)
// runs after the browse's own keys for every key, the moving keys included, once a key. It
// paints each row in the colours its owner gives for it (a pane and a text colour per row, and
// the focused row's), in place of the browse's alternating stripes.
#pragma once

#include <functional>

#include "platform/gui/color.h"
#include "ui/browse/wbrowse.h"

namespace xb::tools {

class TWBrowse2 : public ui::TWBrowse {
 public:
  struct RowColours {
    gui::ColorRef pane = gui::kWhite, text = gui::kBlack;
    gui::ColorRef focus_pane = gui::kBlack, focus_text = gui::kWhite;
  };

  const ClassInfo& Class() const override;
  // The browse's KeyDown with the key action left out, then the key action with the key and its
  // flags; always handled.
  bool KeyDown(int key, gui::LParam flags) override;
  void DrawLine(int row = 0) override;
  void DrawSelect() override;

  // The colours of the row the source stands on; unset: the browse's own.
  std::function<RowColours()> row_colours;

  static bool lRegistered;    // class data of the kit, never read
  bool lSelected = true;      // what a click on the first heading applies to every row next
  int nOldRow = 0;
};

}  // namespace xb::tools
