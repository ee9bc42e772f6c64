// TSay: the label control of every window and dialog. It records the look (LCLASSIC) when it is
// made; in the flat look a label on a dialog takes no colours of its own unless a background is
// asked for, and the dialog draws it transparent over its own background. A new text makes the
// owner repaint the area under the label first, so no part of a longer old text remains.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/color.h"
#include "platform/xbase/value.h"
#include "ui/kit/control.h"

namespace xb::ui {

class TSay : public TControl {
 public:
  using ValueBlock = std::function<Value()>;

  // A label of a dialog template: control `id` of `owner`. `get` gives the value shown (null:
  // the template's text is kept); `picture` formats it with TRANSFORM; `text` defaults to the
  // owner's text colour; `back` is the background colour asked for (nullopt: none).
  static std::shared_ptr<TSay> ReDefine(int id, ValueBlock get, ControlOwner* owner,
                                        std::optional<std::string> picture = {},
                                        std::optional<gui::ColorRef> text = {},
                                        std::optional<gui::ColorRef> back = {},
                                        bool update = false,
                                        std::shared_ptr<kit::TFont> font = nullptr);

  // A label made in code at `row`, `col` (rows x font height + 2 and columns x font width, 15 and
  // 6 without a font, unless `pixel`) on `owner`: created at once when the owner has a window,
  // else registered for its dialog. `width` 0: the font width (6) x the text's length - 4;
  // `height` 0: the font height (15).
  struct NewOptions {
    int row = 0, col = 0;
    ValueBlock get;
    std::optional<std::string> picture;
    std::shared_ptr<kit::TFont> font;
    bool centered = false, right = false, border = false, pixel = false;
    std::optional<gui::ColorRef> text;  // default: the owner's text colour
    std::optional<gui::ColorRef> back;
    int width = 0, height = 0;
  };
  static std::shared_ptr<TSay> New(ControlOwner* owner, const NewOptions& options);

  const ClassInfo& Class() const override;
  void Initiate(gui::Hwnd dlg) override;

  // Shows `value` (its text by the picture, else CVALTOCHAR).
  void SetText(const Value& value);
  // Shows the value block's value now; nothing without a window.
  void Refresh();
  // The value block becomes one giving `value`'s text as formatted now.
  void VarPut(const Value& value);
  // The text of a value as the label shows it.
  std::string TextOf(const Value& value) const;

  ValueBlock bGet;
  std::optional<std::string> cPicture;
  bool l3D = false;
  bool lWantClick = false;
  bool lFondo = false;

 private:
  void InvalidateUnder();
};

}  // namespace xb::ui
