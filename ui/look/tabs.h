// TTabs: a row of tab captions ("&" marks the accelerator letter). Clicking a tab, or Alt with its
// letter (the keyboard-menu command reaches SysCommand: from the strip itself when it has the
// focus, else from its window when no other control of the window marks that letter), selects it
// and evaluates the action block with its number. Two looks, fixed when the control is made: the
// flat look in the user's browse colours (NCLRBACKFOCUS / NCLRFOREFOCUS for the selected tab,
// NCLRBHDR / NCLRTEXT for the others) and the classic 3-D look. When the tabs, as the look draws
// them, do not all fit, a pair of arrow buttons (a TQZScrllBar, child of the strip) at its right
// end scrolls the strip one tab at a time; the tabs then keep left of the arrows. A tab that would
// reach the arrows or pass the control's right edge is neither drawn nor selectable, and nor are
// the ones after it. lBottom is true while the last tab is wholly shown: the right arrow then does
// nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/control.h"
#include "ui/look/qz_scrollbar.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr const char* kTabsClass = "TTabs";

class TTabs : public TControl, public ControlOwner {
 public:
  struct NewOptions {
    int row = 0, col = 0;
    std::vector<std::string> prompts = {"&One", "&Two", "T&hree"};
    Value action;
    int option = 1;
    Value clr_text;  // nil: the owner's text colour
    Value clr_pane;  // nil: system colour 15
    bool pixel = false, design = false;
    int width = 200, height = 21;
    std::string msg;
  };
  // A strip made in code on `owner`: rows x 15 and columns x 6 unless in pixels. `into`: the
  // object to set up (TTABS():New(...) from an expression), else a new one.
  static std::shared_ptr<TTabs> New(ControlOwner* owner, const NewOptions& options,
                                    std::shared_ptr<TTabs> into = nullptr);
  // The strip of a dialog template's control `id`.
  static std::shared_ptr<TTabs> ReDefine(int id, std::vector<std::string> prompts,
                                         const Value& action, ControlOwner* owner, int option = 1,
                                         const Value& clr_text = {}, const Value& clr_pane = {},
                                         std::shared_ptr<TTabs> into = nullptr);
  ~TTabs() override;

  const ClassInfo& Class() const override;
  std::string_view WndClassName() const override { return kTabsClass; }
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override;
  void Initiate(gui::Hwnd dlg) override;

  // Layout: caption widths, the arrows made once, shown only while the captions do not fit.
  void Default() override;
  void Paint(gui::Dc& dc) override;
  void PaintQZ(gui::Dc& dc);
  void PaintClassic(gui::Dc& dc);
  bool LButtonDown(int row, int col, gui::WParam keys) override;
  void ReSize(int width, int height) override;
  void Destroy() override;

  void AddItem(std::string_view prompt);
  // Removes the selected tab's caption; the only one is replaced by "No Defined".
  void DelItem();
  void SetTabs(std::vector<std::string> prompts = {"&One", "&Two", "T&hree"}, int option = 1);
  // Selects tab n (1-based) when it is not the selected one: repaints, evaluates bAction with n.
  void SetOption(int n);
  // The first tab whose accelerator letter is `key` (any case); 0 when none.
  int GetHotPos(int key) const;
  // The keyboard-menu system command (61696) with a tab's accelerator selects it and answers
  // true; anything else answers false (the default handling applies).
  bool SysCommand(int type, int low, int high) override;
  // Inspect(cData): for "aPrompts" a block that runs EditPrompts; nil for anything else.
  Value Inspect(std::string_view data);
  // The design-time prompt editor: a modal dialog "Edit prompts" (300 x 178 pixels) with one
  // caption per line and "&Ok" / "&Cancel". On "&Ok" the trimmed lines become the captions (blank
  // lines dropped; nothing left keeps the captions as they were) with tab 1 selected, and the
  // strip is laid out and repainted. True when the captions were replaced.
  bool EditPrompts();

  // ControlOwner, for the arrows.
  gui::Hwnd OwnerHwnd() const override { return hWnd; }
  std::string_view OwnerClassName() const override { return "TTABS"; }
  gui::ColorRef OwnerClrText() const override;
  gui::ColorRef OwnerClrPane() const override;
  gui::BrushPtr OwnerBrush() const override { return oBrush; }
  std::shared_ptr<kit::TFont> OwnerFont() const override { return oFont; }
  void DefControl(std::shared_ptr<TControl> control) override;
  void AddControl(std::shared_ptr<TControl> control) override;

  std::vector<std::string> aPrompts;
  std::vector<int> aSizes;
  int nOption = 1;
  Value bAction;
  int nLineStyle = 0;  // 0 flat look, 1 classic look
  std::shared_ptr<kit::TFont> oFont2;
  std::shared_ptr<TQZScrllBar> oBtns;
  int nFirst = 1;
  int nMargen = 4;
  bool lBottom = false;
  static bool lRegistered;

 private:
  static std::shared_ptr<TTabs> Make(ControlOwner* owner, std::vector<std::string> prompts,
                                     const Value& action, int option,
                                     std::shared_ptr<TTabs> into);
  // Step 4 of the layout for a control `width` wide; sets lBottom.
  void PlaceArrows(int width);
  // The right end of a tab `size` wide whose box starts at x, as the look draws it.
  int TabRight(int x, int size) const;
  // The last tab wholly left of column `limit` when the strip starts at tab `first` (first - 1
  // when none is).
  int LastShown(int first, int limit) const;
  // The captions do not all fit in `width` from the first tab: the arrows show.
  bool NeedsArrows(int width) const;
  // The first column no tab may reach: the strip's width, or the arrows' left less a gap.
  int TabLimit(int width) const;
  // The last tab shown from nFirst in the strip as it is; sets lBottom.
  int ShownThrough();
  void Scroll(int step);
  std::vector<std::shared_ptr<TControl>> children_;
};

// The prompt editor's parts, as it lays them out (control ids of its dialog).
inline constexpr int kEditPromptsField = 101;
inline constexpr int kEditPromptsWidth = 300;
inline constexpr int kEditPromptsHeight = 178;

// The window class "TTabs" (once).
void RegisterTabsClass();
// Registers TTABS (an object to send New / ReDefine to).
void RegisterTabsFunctions(FunctionTable& table);

}  // namespace xb::ui
