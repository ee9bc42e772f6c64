// TSayRef: a label that acts as a link (the error dialog's "haga click"): a click opens its target
// (cHRef, "MAILTO:" first with lMailTo) with the desktop's opener; the hand cursor while over it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/xbase/value.h"
#include "ui/look/say.h"

namespace xb::ui {

class TSayRef : public TSay {
 public:
  struct RefOptions {
    int row = 0, col = 0;
    ValueBlock get;
    std::string href;
    bool mail_to = false;
    std::shared_ptr<kit::TFont> font;
    bool centered = false, right = false, pixel = false;
    std::optional<gui::ColorRef> text, back;
    int width = 0, height = 0;
    bool update = false;
  };
  // A label made in code (as TSay::New with no picture and no border).
  static std::shared_ptr<TSayRef> New(ControlOwner* owner, const RefOptions& options);
  // New on this object (TSAYREF():New(...) by name): nRow, nCol, bText, oWnd, cHRef, lMailTo,
  // oFont, lCentered, lRight, lPixel, nClrText, nClrBack, nWidth, nHeight, lDesign, lUpdate.
  void Setup(ControlOwner* owner, const RefOptions& options);
  // A label of a dialog template, control `id`.
  static std::shared_ptr<TSayRef> ReDefine(int id, ValueBlock get, ControlOwner* owner,
                                           std::string href, bool mail_to,
                                           std::optional<gui::ColorRef> text = {},
                                           std::optional<gui::ColorRef> back = {},
                                           bool update = false,
                                           std::shared_ptr<kit::TFont> font = nullptr);
  // ReDefine on this object: a TSay ReDefine without picture, with the link's target.
  void SetupRef(int id, ValueBlock get, ControlOwner* owner, std::string href, bool mail_to,
                std::optional<gui::ColorRef> text, std::optional<gui::ColorRef> back, bool update,
                std::shared_ptr<kit::TFont> font);

  const ClassInfo& Class() const override;
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  bool LButtonUp(int row, int col, gui::WParam keys) override;
  bool LDblClick(int row, int col, gui::WParam keys) override;
  bool RButtonDown(int row, int col, gui::WParam keys) override;
  virtual bool RButtonUp(int row, int col, gui::WParam keys);
  bool MouseMove(int row, int col, gui::WParam keys) override;

  // The target the label opens: "MAILTO:" + cHRef when lMailTo.
  std::string Target() const;

  std::string cHRef;
  bool lMailTo = false;
  Value bRButtonUp;

 protected:
  bool Subclasses() const override { return true; }

 private:
  void ShowHand();
};

}  // namespace xb::ui
