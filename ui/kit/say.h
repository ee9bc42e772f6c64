// TSay: the label control of every window and dialog. It records the look (LCLASSIC) when it is
// made; in the flat look a label on a dialog takes no colours of its own unless a background is
// asked for, and the dialog draws it transparent over its own background. A new text makes the
// owner repaint the area under the label first, so no part of a longer old text remains.
//
// Pictures: an empty picture is no picture (the value is shown as CVALTOCHAR gives it, never
// through TRANSFORM with ""), wherever the label formats a value.
//
// Shaded, boxed and raised labels (static kinds 4, 5 and 6, or-ed when several are asked) are
// the kit's 3-D boxes: a sunken, an etched or a raised frame over the button face, without text.
//
// Mouse: a label lets the mouse through to its window (hit-test transparent) unless it is in
// design mode or wants clicks (lWantClick); then it takes the button, which runs bLClicked.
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
    bool design = false, update = false;
    bool shaded = false, boxed = false, raised = false;
  };
  static std::shared_ptr<TSay> New(ControlOwner* owner, const NewOptions& options);

  const ClassInfo& Class() const override;
  static const ClassInfo& SayClass();
  void Initiate(gui::Hwnd dlg) override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  // The font: the label's own, else its owner's.
  void Default() override;

  // Shows `value` (its text by the picture, else CVALTOCHAR).
  void SetText(const Value& value);
  // Shows the value block's value now; nothing without a window.
  void Refresh() override;
  // The value block becomes one giving `value`'s text as formatted now.
  void VarPut(const Value& value);
  // The text of a value as the label shows it.
  std::string TextOf(const Value& value) const;
  // The label as an in-memory dialog-template item of class "STATIC".
  std::string_view ItemClassName() const override { return "STATIC"; }
  gui::DialogItem cToChar(gui::Size base) const;
  // The form designer's line: CR LF " @ tt, ll SAY "text" SIZE ww, hh PIXEL OF oWnd" CR LF.
  std::string cGenPrg() const;

  ValueBlock bGet;
  std::optional<std::string> cPicture;
  bool l3D = false;
  bool lWantClick = false;
  bool lFondo = false;

 protected:
  bool Subclasses() const override { return true; }
  // ReDefine on this object (it must be owned by a shared_ptr).
  void SetupReDefine(int id, ValueBlock get, ControlOwner* owner,
                     std::optional<std::string> picture, std::optional<gui::ColorRef> text,
                     std::optional<gui::ColorRef> back, bool update,
                     std::shared_ptr<kit::TFont> font);

 private:
  void Setup(ControlOwner* owner, const NewOptions& options);
  void NewByName(Args args);
  void ReDefineByName(Args args);
  void InvalidateUnder();
  void Paint3D();
};

}  // namespace xb::ui
