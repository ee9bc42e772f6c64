/*
 * Implements TTabs, a row of tabs painted in one of two looks. nLineStyle 0 gives flat, rounded
 * tabs; 1 gives classic trapezoids; Make picks it from LCLASSIC. Default measures each caption
 * into aSizes. Layout starts at nFirst with x = 5 and advances size + 10 per tab, stopping before
 * a limit. When not every tab fits, a TQZScrllBar pair of arrows at the right edge scrolls nFirst.
 * A click, or Alt with a hot letter, goes through SetOption, which repaints and evaluates bAction
 * with the new number. EditPrompts offers a modal editor for the captions, and Class exposes
 * everything to scripts.
 */
#include "ui/look/tabs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numeric>
#include <utility>

#include "framework/data/startup.h"
#include "platform/gui/color.h"
#include "platform/gui/controls.h"
#include "platform/gui/dialog.h"
#include "platform/gui/font.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/look/appearance.h"

namespace xb::ui {
namespace {

// Compared against wParam after HandleEvent masks off its low four bits.
constexpr int kKeyMenu = 61696;     // SC_KEYMENU
constexpr int kArrowsWidth = 32;
constexpr int kArrowsHeight = 16;
constexpr int kArrowsGap = 2;  // between the last tab shown and the arrows, as between tabs
// Flat tabs span y = 1 to 18; LButtonDown ignores clicks below this row.
constexpr int kFlatTabBottom = 18;
constexpr int kFirstTabLeft = 5;

// Strips '&' marks so widths measure only the visible text: "T&hree" becomes "Three". A doubled
// "&&" is stripped entirely.
std::string WithoutMarks(std::string_view caption) {
  std::string out;
  for (char c : caption) {
    if (c != '&') out += c;
  }
  return out;
}

gui::ColorRef Colour(const Value& v, gui::ColorRef fallback) {
  return v.IsNumber() ? static_cast<gui::ColorRef>(v.num()) : fallback;
}

// Built from the framework's startup font name and sizes.
std::shared_ptr<kit::TFont> DialogFont(bool bold) {
  return kit::TFont::New(framework::CFONTNAME(), framework::NFONTVSIZE(), framework::NFONTHSIZE(),
                         bold);
}

// The prompt editor's text: one caption per line, as the multi-line field shows them.
std::string PromptLines(const std::vector<std::string>& prompts) {
  // Lines are joined with "\r\n", the line break the multi-line edit field expects.
  std::string text;
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += prompts[i];
  }
  return text;
}

// The field's lines trimmed; blank lines are no captions.
std::vector<std::string> PromptsOfLines(std::string_view text) {
  std::vector<std::string> prompts;
  std::size_t start = 0;
  // The <= lets a last line without a newline through. Example: "A\r\n\r\n B " gives "A" and "B",
  // and an empty text gives no captions.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimBlanks(line);
    if (!line.empty()) prompts.emplace_back(line);
    start = end + 1;
  }
  return prompts;
}

}  // namespace

// Set only when the kit registration in RegisterTabsClass reports success.
bool TTabs::lRegistered = false;

void RegisterTabsClass() {
  if (TControl::RegisterKitClass(kTabsClass)) TTabs::lRegistered = true;
}

std::shared_ptr<TTabs> TTabs::Make(ControlOwner* owner, std::vector<std::string> prompts,
                                   const Value& action, int option, std::shared_ptr<TTabs> into) {
  RegisterTabsClass();
  // Reusing into lets an object made by a script's TTABS() call be filled in place, so the script
  // keeps the same object.
  auto tabs = into != nullptr ? std::move(into) : std::make_shared<TTabs>();
  tabs->oWnd = owner;
  tabs->aPrompts = std::move(prompts);
  tabs->bAction = action;
  tabs->nOption = option;
  // nMargen feeds both TabRight and the flat widths in Default.
  tabs->nMargen = 4;
  // The classic look gives 1 and the flat look 0.
  tabs->nLineStyle = LCLASSIC().AsLogical(false) ? 1 : 0;
  return tabs;
}

std::shared_ptr<TTabs> TTabs::New(ControlOwner* owner, const NewOptions& o,
                                  std::shared_ptr<TTabs> into) {
  auto tabs = Make(owner, o.prompts, o.action, o.option, std::move(into));
  tabs->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP |
                 (o.design ? gui::WS_CLIPSIBLINGS : 0);
  // Rows are 15 pixels and columns 6 unless pixel is set; bottom and right are inclusive.
  tabs->nTop = o.pixel ? o.row : o.row * 15;
  tabs->nLeft = o.pixel ? o.col : o.col * 6;
  tabs->nBottom = tabs->nTop + o.height - 1;
  tabs->nRight = tabs->nLeft + o.width - 1;
  tabs->lDesign = o.design;
  tabs->cMsg = o.msg;
  // New makes oFont bold and oFont2 regular; ReDefine assigns them the other way round. oFont
  // measures every width and draws the selected tab.
  tabs->oFont = DialogFont(true);
  tabs->oFont2 = DialogFont(false);
  const gui::ColorRef text =
      Colour(o.clr_text, owner != nullptr ? owner->OwnerClrText() : gui::GetSysColor(8));
  // New uses the header background in both looks.
  tabs->SetColor(text, kClrHeaderBack);
  tabs->oBrush = gui::CreateSolidBrush(kClrHeaderBack);
  // Registering first lets Default run before the window exists. Then it only fills aSizes and
  // returns before the arrows.
  tabs->Register(tabs);
  if (tabs->hWnd == 0) tabs->Default();
  return tabs;
}

std::shared_ptr<TTabs> TTabs::ReDefine(int id, std::vector<std::string> prompts,
                                       const Value& action, ControlOwner* owner, int option,
                                       const Value& clr_text, const Value& clr_pane,
                                       std::shared_ptr<TTabs> into) {
  auto tabs = Make(owner, std::move(prompts), action, option, std::move(into));
  tabs->nId = id;
  tabs->oFont = DialogFont(false);
  tabs->oFont2 = DialogFont(true);
  const gui::ColorRef text =
      Colour(clr_text, owner != nullptr ? owner->OwnerClrText() : gui::GetSysColor(8));
  // The flat look uses the header background. The classic look uses clr_pane, or the button face
  // colour, and also makes a brush of it.
  if (tabs->nLineStyle == 0) {
    tabs->SetColor(text, kClrHeaderBack);
  } else {
    const gui::ColorRef pane = Colour(clr_pane, gui::GetSysColor(gui::kColorBtnFace));
    tabs->SetColor(text, pane);
    tabs->oBrush = gui::CreateSolidBrush(pane);
  }
  // The window arrives later through the owner's dialog and Initiate.
  if (owner != nullptr) owner->DefControl(tabs);
  return tabs;
}

TTabs::~TTabs() = default;

// TTabs also acts as an owner for its child controls, which keep these colours. The children are
// held in children_.
gui::ColorRef TTabs::OwnerClrText() const { return Colour(nClrText, 0); }
gui::ColorRef TTabs::OwnerClrPane() const { return Colour(nClrPane, kClrHeaderBack); }
void TTabs::DefControl(std::shared_ptr<TControl> control) {
  children_.push_back(std::move(control));
}
void TTabs::AddControl(std::shared_ptr<TControl> control) {
  children_.push_back(std::move(control));
}

void TTabs::Initiate(gui::Hwnd dlg) {
  TControl::Initiate(dlg);
  // The flat look forces a height of 22. nBottom follows as nTop + 21 to keep the inclusive
  // convention.
  if (nLineStyle == 0 && hWnd != 0) {
    gui::SetWindowPos(hWnd, 0, 0, 0, nWidth(), 22,
                      gui::SWP_NOMOVE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
    nBottom = nTop + 21;
  }
}

// Flat example: x = 5, size 60, nMargen 4 gives 5 + 60 + 8 = 73. The classic value x + size + 14
// is where the classic polygon's right corner lies.
int TTabs::TabRight(int x, int size) const {
  return nLineStyle == 0 ? x + size + 2 * nMargen : x + size + 14;
}

// Returns first - 1 when nothing fits. Example, flat, sizes 60, 60, 60 with limit 200: tab 1 ends
// at 73 and tab 2 at 143; tab 3 would end at 213, so the result is 2.
int TTabs::LastShown(int first, int limit) const {
  const int count = std::min(static_cast<int>(aPrompts.size()), static_cast<int>(aSizes.size()));
  first = std::max(first, 1);
  int last = first - 1;
  int x = kFirstTabLeft;
  for (int tab = first; tab <= count; ++tab) {
    if (TabRight(x, aSizes[tab - 1]) >= limit) break;
    last = tab;
    x += aSizes[tab - 1] + 10;
  }
  return last;
}

// Always measured from tab 1 across the full width, whatever nFirst is.
bool TTabs::NeedsArrows(int width) const {
  return LastShown(1, width) < static_cast<int>(aPrompts.size());
}

// Example: width 200 with arrows leaves 200 - 32 - 2 = 166 for the tabs.
int TTabs::TabLimit(int width) const {
  return NeedsArrows(width) ? width - kArrowsWidth - kArrowsGap : width;
}

int TTabs::ShownThrough() {
  // Also sets lBottom, true when the last caption is shown. Scroll and PlaceArrows rely on that
  // side effect.
  const int last = LastShown(nFirst, TabLimit(nWidth()));
  lBottom = !aPrompts.empty() && last >= static_cast<int>(aPrompts.size());
  return last;
}

void TTabs::Scroll(int step) {
  const int count = static_cast<int>(aPrompts.size());
  // Refreshes lBottom first, so a forward step is refused once the last tab is already visible.
  ShownThrough();
  if (step < 0) {
    // Backward steps stop at tab 1, forward ones at the count.
    nFirst = std::max(nFirst - 1, 1);
  } else if (!lBottom) {
    nFirst = std::min(nFirst + 1, std::max(count, 1));
  }
  ShownThrough();
  Refresh();
}

void TTabs::Default() {
  lBottom = false;
  if (nFirst < 1) nFirst = 1;
  aSizes.clear();
  for (const std::string& prompt : aPrompts) {
    // Widths come from oFont without the '&' marks; no font gives 0. The flat look adds 7 *
    // nMargen, 28 by default.
    const int width = oFont != nullptr ? oFont->TextWidth(WithoutMarks(prompt)) : 0;
    aSizes.push_back(width + (nLineStyle == 0 ? 7 * nMargen : 0));
  }
  if (hWnd == 0) return;
  if (oBtns == nullptr) {
    // Passed positionally to TQZScrllBar::Make; unset slots stay empty values. Slot 3 is the range
    // top, the tab count or at least 1. Slots 9 and 10 are the blocks that scroll back and
    // forward.
    std::array<Value, 22> args;
    args[0] = Value::Int(-100);
    args[1] = Value::Int(-100);
    args[2] = Value::Int(1);
    args[3] = Value::Int(static_cast<int64_t>(std::max<std::size_t>(aPrompts.size(), 1)));
    args[5] = Value::Logical(false);
    args[6] = Value::FromObject(shared_from_this());
    args[7] = Value::Int(kArrowsWidth);
    args[8] = Value::Int(kArrowsHeight);
    // The blocks hold a raw pointer, so they do not keep the tabs alive.
    TTabs* self = this;
    args[9] = Value::FromBlock(MakeNativeBlock([self](Args) {
      self->Scroll(-1);
      return Value();
    }));
    args[10] = Value::FromBlock(MakeNativeBlock([self](Args) {
      self->Scroll(+1);
      return Value();
    }));
    args[14] = Value::Logical(true);
    oBtns = TQZScrllBar::Make(Args(std::span<Value>(args)));
  } else {
    // An existing bar only gets its range updated to the new count.
    oBtns->SetRange(1, static_cast<int>(std::max<std::size_t>(aPrompts.size(), 1)));
  }
  PlaceArrows(nWidth());
}

void TTabs::PlaceArrows(int width) {
  // Nothing to place without the bar's window.
  if (oBtns == nullptr || oBtns->hWnd == 0) return;
  if (NeedsArrows(width)) {
    // The arrows sit flush with the right edge, 2 pixels down.
    oBtns->Move(2, width - kArrowsWidth, kArrowsWidth, kArrowsHeight);
    oBtns->Show();
  } else {
    // When the arrows go away while the row is scrolled, the row returns to tab 1 and repaints.
    if (gui::IsWindowVisible(oBtns->hWnd) || nFirst > 1) {
      nFirst = 1;
      Refresh();
    }
    nFirst = 1;
    oBtns->Hide();
  }
  // Recomputes lBottom for the width passed in, not the stored width.
  lBottom = !aPrompts.empty() && LastShown(nFirst, TabLimit(width)) >= static_cast<int>(aPrompts.size());
}

void TTabs::ReSize(int width, int height) {
  // Arrows are placed for the new width before the base class resizes.
  PlaceArrows(width);
  TControl::ReSize(width, height);
}

void TTabs::Paint(gui::Dc& dc) {
  const gui::Rect client = gui::GetClientRect(hWnd);
  // The background is cleared with nClrPane, or the header background when it is not a number.
  gui::FillRect(dc, client, *gui::CreateSolidBrush(Colour(nClrPane, kClrHeaderBack)));
  if (nLineStyle == 0) {
    PaintQZ(dc);
  } else {
    PaintClassic(dc);
  }
}

void TTabs::PaintQZ(gui::Dc& dc) {
  // Captions changed without Default leave stale sizes, so they are rebuilt before painting.
  if (aSizes.size() != aPrompts.size()) Default();
  const gui::ColorRef focus_back = Colour(NCLRBACKFOCUS(), kClrFocusBack);
  const gui::ColorRef focus_text = Colour(NCLRFOREFOCUS(), kClrWhite);
  const gui::ColorRef header_back = Colour(NCLRBHDR(), kClrHeaderBack);
  const gui::ColorRef text = Colour(NCLRTEXT(), 0);
  const gui::BrushPtr focus_brush = gui::CreateSolidBrush(focus_back);
  const gui::BrushPtr header_brush = gui::CreateSolidBrush(header_back);
  dc.SaveDc();
  // One pen in the focus background colour outlines every tab.
  dc.SelectObject(gui::CreatePen(0, 1, focus_back));
  dc.SetBkMode(gui::kTransparent);
  const int last = ShownThrough();
  int x = kFirstTabLeft;
  constexpr int t = 1, b = kFlatTabBottom;
  for (int tab = std::max(nFirst, 1); tab <= last; ++tab) {
    const int size = aSizes[tab - 1];
    const int left = x, right = TabRight(x, size);
    const bool selected = tab == nOption;
    dc.SelectObject(selected ? focus_brush : header_brush);
    // Straight sides run from t down to b - 7, then step inwards to a bottom edge from left + 8 to
    // right - 8. Example: left 5, right 73 gives a bottom edge from 13 to 65 at y = 18.
    const gui::Point outline[] = {
        {left, t},          {left, b - 7},      {left + 1, b - 6},  {left + 1, b - 5},
        {left + 4, b - 2},  {left + 5, b - 2},  {left + 6, b - 1},  {left + 7, b - 1},
        {left + 8, b},      {right - 8, b},     {right - 7, b - 1}, {right - 6, b - 1},
        {right - 5, b - 2}, {right - 4, b - 2}, {right - 1, b - 5}, {right - 1, b - 6},
        {right, b - 7},     {right, t},         {left, t}};
    gui::Polygon(dc, outline);
    const std::shared_ptr<kit::TFont>& font = selected ? oFont : oFont2;
    if (font != nullptr) dc.SelectObject(font->hFont());
    dc.SetTextColor(selected ? focus_text : text);
    gui::Rect box{left, t, right, b};
    gui::DrawText(dc, aPrompts[tab - 1], box,
                  gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine);
    // Advances exactly as LastShown does, so painting and hit testing agree.
    x += size + 10;
  }
  dc.RestoreDc();
}

void TTabs::PaintClassic(gui::Dc& dc) {
  if (aSizes.size() != aPrompts.size()) Default();
  const gui::PenPtr shadow = gui::CreatePen(0, 1, gui::GetSysColor(gui::kColorBtnShadow));
  const gui::PenPtr face = gui::CreatePen(0, 1, gui::GetSysColor(gui::kColorBtnFace));
  const gui::PenPtr light = gui::CreatePen(0, 1, gui::GetSysColor(gui::kColorBtnHighlight));
  const gui::PenPtr black = gui::CreatePen(0, 1, 0);
  const gui::ColorRef pane = Colour(nClrPane, gui::GetSysColor(gui::kColorBtnFace));
  const gui::ColorRef other = gui::GetSysColor(gui::kColorInactiveCaption);
  const gui::BrushPtr pane_brush = gui::CreateSolidBrush(pane);
  const gui::BrushPtr other_brush = gui::CreateSolidBrush(other);
  const int width = nWidth();
  dc.SaveDc();
  dc.SetBkMode(gui::kOpaque);
  // Draws two lines across the top: the shadow colour on row 0 and black on row 1.
  dc.SelectObject(shadow);
  gui::MoveTo(dc, 0, 0);
  gui::LineTo(dc, width, 0);
  dc.SelectObject(black);
  gui::MoveTo(dc, 0, 1);
  gui::LineTo(dc, width, 1);
  const int last = ShownThrough();
  int x = kFirstTabLeft;
  for (int tab = std::max(nFirst, 1); tab <= last; ++tab) {
    const int w = aSizes[tab - 1];
    const bool selected = tab == nOption;
    // The first shown tab and the selected tab get a full trapezoid from (x, 1). The others start
    // at (x + 4, 1), which is the previous tab's top-right corner, because that tab's x + w + 14
    // equals this x + 4.
    const bool first = tab == std::max(nFirst, 1);
    dc.SelectObject(black);
    dc.SelectObject(selected ? pane_brush : other_brush);
    if (first || selected) {
      const gui::Point p[] = {{x, 1}, {x + 5, 15}, {x + 9 + w, 15}, {x + 14 + w, 1}};
      gui::Polygon(dc, p);
    } else {
      const gui::Point p[] = {{x + 2, 7}, {x + 5, 15}, {x + 9 + w, 15}, {x + 14 + w, 1},
                              {x + 4, 1}};
      gui::Polygon(dc, p);
    }
    // The selected tab uses oFont and the others oFont2.
    if (oFont2 != nullptr || oFont != nullptr)
      dc.SelectObject((selected ? oFont : oFont2)->hFont());
    if (selected) {
      // Face-colour lines over rows 0 and 1 erase the top lines above the selected tab. A light
      // left slope and a shadowed bottom and right side follow.
      dc.SelectObject(face);
      for (int row = 0; row <= 1; ++row) {
        gui::MoveTo(dc, x + 1, row);
        gui::LineTo(dc, x + 14 + w, row);
      }
      dc.SelectObject(light);
      gui::MoveTo(dc, x + 1, 2);
      gui::LineTo(dc, x + 6, 14);
      dc.SelectObject(shadow);
      gui::LineTo(dc, x + w + 8, 14);
      gui::LineTo(dc, x + w + 13, 0);
      dc.SetTextColor(Colour(nClrText, 0));
      dc.SetBkColor(pane);
      gui::Rect box{x + 4, 1, x + w + 10, 15};
      gui::DrawText(dc, aPrompts[tab - 1], box, gui::kDtCenter | gui::kDtSingleLine);
    } else {
      dc.SetTextColor(gui::GetSysColor(gui::kColorInactiveCaptionText));
      dc.SetBkColor(other);
      // The text box of an unselected tab reaches down to 19, the selected one's only to 15.
      gui::Rect box{x + 3, 2, x + w + 11, 19};
      gui::DrawText(dc, aPrompts[tab - 1], box, gui::kDtCenter | gui::kDtSingleLine);
    }
    x += w + 10;
  }
  dc.RestoreDc();
}

bool TTabs::LButtonDown(int row, int col, gui::WParam keys) {
  // In design mode the base class handles the click.
  if (lDesign) return TControl::LButtonDown(row, col, keys);
  const int count = static_cast<int>(aPrompts.size());
  // Clicks below the tabs, with no tabs or with stale sizes, are consumed without effect.
  if (row > kFlatTabBottom || count == 0 || aSizes.size() != aPrompts.size()) return true;
  int tab = std::max(nFirst, 1);
  if (tab > count) return true;
  int x = kFirstTabLeft;
  // Each tab owns its own width plus the 10-pixel gap to its right. Example, sizes 60: column 70
  // is tab 1 and column 80 is tab 2. The last tab takes every column further right.
  while (col > x + aSizes[tab - 1] + 10 && tab < count) {
    x += aSizes[tab - 1] + 10;
    ++tab;
  }
  if (tab > ShownThrough()) return true;  // not shown: under the arrows or past the edge
  SetOption(tab);
  return true;
}

void TTabs::SetOption(int n) {
  // Re-selecting the current tab neither repaints nor runs the action.
  if (n == nOption) return;
  nOption = n;
  Refresh();
  // The action receives the new 1-based tab number.
  EvalIf(bAction, {Value::Int(n)});
}

void TTabs::AddItem(std::string_view prompt) {
  aPrompts.emplace_back(prompt);
  Default();
  Refresh();
}

void TTabs::DelItem() {
  // Deleting the only tab leaves a "No Defined" placeholder. Otherwise the selected tab goes.
  // Example: three tabs with option 3 leave two, and the option is clamped to 2.
  if (aPrompts.size() <= 1) {
    aPrompts = {"No Defined"};
  } else if (nOption >= 1 && nOption <= static_cast<int>(aPrompts.size())) {
    aPrompts.erase(aPrompts.begin() + (nOption - 1));
  }
  nOption = std::clamp(nOption, 1, static_cast<int>(aPrompts.size()));
  Default();
  Refresh();
}

void TTabs::SetTabs(std::vector<std::string> prompts, int option) {
  aPrompts = std::move(prompts);
  // The option is not range-checked here.
  nOption = option;
  Default();
  Refresh();
}

int TTabs::GetHotPos(int key) const {
  // The match ignores case and uses the first '&' of each caption. Example: with "&One", "&Two",
  // "T&hree", 'H' gives 3. No match gives 0.
  const int wanted = std::tolower(static_cast<unsigned char>(key));
  for (std::size_t i = 0; i < aPrompts.size(); ++i) {
    const std::string& p = aPrompts[i];
    const std::size_t amp = p.find('&');
    if (amp != std::string::npos && amp + 1 < p.size() &&
        std::tolower(static_cast<unsigned char>(p[amp + 1])) == wanted) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool TTabs::SysCommand(int type, int low, int high) {
  // Only the keyboard-menu command, sent for Alt with a letter, is handled; anything else goes on
  // to the base class.
  if (type != kKeyMenu) return false;
  const int tab = GetHotPos(low);
  if (tab == 0) return false;
  SetOption(tab);
  return true;
}

Value TTabs::Inspect(std::string_view data) {
  // Other names return an empty value. The block holds a shared pointer, so the tabs outlive the
  // call.
  if (data != "aPrompts") return Value();
  auto self = std::static_pointer_cast<TTabs>(shared_from_this());
  return Value::FromBlock(MakeNativeBlock([self](Args) {
    self->EditPrompts();
    return Value();
  }));
}

bool TTabs::EditPrompts() {
  const gui::FontPtr font = gui::CreateFont("Ms Sans Serif", -8);
  const int screen_w = gui::GetSystemMetrics(gui::SM_CXSCREEN);
  const int screen_h = gui::GetSystemMetrics(gui::SM_CYSCREEN);
  // Centred on the screen, never at a negative position.
  const int left = std::max(0, (screen_w - kEditPromptsWidth) / 2);
  const int top = std::max(0, (screen_h - kEditPromptsHeight) / 2);
  const gui::Rect frame{left, top, left + kEditPromptsWidth, top + kEditPromptsHeight};
  const gui::Hwnd owner = hWnd != 0 ? gui::GetAncestorRoot(hWnd) : 0;
  std::string typed;
  const std::string shown = PromptLines(aPrompts);
  const gui::Hwnd dlg = gui::CreateDialogInMemory(
      "Edit prompts", gui::WS_POPUP | gui::WS_CAPTION | gui::WS_SYSMENU | gui::DS_MODALFRAME,
      frame, font, owner,
      [&](gui::Hwnd d, uint32_t msg, gui::WParam w, gui::LParam) -> intptr_t {
        if (msg == gui::WM_INITDIALOG) {
          const gui::Rect client = gui::GetClientRect(d);
          const int cw = client.Width(), ch = client.Height();
          constexpr int kGap = 8, kButtonW = 75, kButtonH = 23;
          // The field fills the client area above the buttons: height ch - 3 * 8 - 23.
          const gui::Hwnd field = gui::CreateWindow(
              gui::kEditClass, shown,
              gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::WS_BORDER | gui::WS_VSCROLL |
                  gui::ES_MULTILINE | gui::ES_WANTRETURN | gui::ES_AUTOVSCROLL,
              kGap, kGap, cw - 2 * kGap, ch - 3 * kGap - kButtonH, d, kEditPromptsField);
          const int y = ch - kGap - kButtonH;
          // OK sits at cw - 166 and Cancel at cw - 83, both 8 pixels above the bottom.
          const gui::Hwnd ok = gui::CreateWindow(
              gui::kButtonClass, "&Ok",
              gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::BS_DEFPUSHBUTTON,
              cw - 2 * (kGap + kButtonW), y, kButtonW, kButtonH, d, gui::IDOK);
          const gui::Hwnd cancel = gui::CreateWindow(
              gui::kButtonClass, "&Cancel",
              gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP | gui::BS_PUSHBUTTON,
              cw - kGap - kButtonW, y, kButtonW, kButtonH, d, gui::IDCANCEL);
          for (gui::Hwnd c : {field, ok, cancel}) gui::SetWindowFont(c, font, false);
          gui::SetFocus(field);
          return 0;
        }
        if (msg == gui::WM_COMMAND) {
          const int id = gui::LoWord(w);
          if (id == gui::IDOK) {
            // Read before EndDialog, while the field still exists.
            typed = gui::GetDlgItemText(d, kEditPromptsField);
            gui::EndDialog(d, gui::IDOK);
            return 1;
          }
          if (id == gui::IDCANCEL) {
            gui::EndDialog(d, gui::IDCANCEL);
            return 1;
          }
        }
        return 0;
      });
  if (dlg == 0) return false;
  const intptr_t result = gui::RunModalDialog(dlg);
  // RunModalDialog does not destroy the dialog, so this call does.
  gui::DestroyWindow(dlg);
  if (result != gui::IDOK) return false;
  std::vector<std::string> prompts = PromptsOfLines(typed);
  // Cancelling, or leaving only blank lines, keeps the old captions. Otherwise tab 1 becomes the
  // selected tab.
  if (prompts.empty()) return false;
  SetTabs(std::move(prompts), 1);
  return true;
}

gui::LResult TTabs::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  switch (msg) {
    case gui::WM_HSCROLL:
    case gui::WM_VSCROLL:
      // Only the arrows' own scroll messages are forwarded; the high word is read as a signed
      // 16-bit position.
      if (oBtns != nullptr && static_cast<gui::Hwnd>(l) == oBtns->hWnd) {
        oBtns->HScroll(gui::LoWord(w), static_cast<int16_t>(gui::HiWord(w)));
        return 0;
      }
      break;
    case gui::WM_SYSCOMMAND:
      // The low four bits of the command are masked off; the low word of lParam carries the
      // pressed character.
      if (SysCommand(static_cast<int>(w & 0xFFF0), static_cast<int>(gui::LoWord(l)),
                     static_cast<int>(gui::HiWord(l)))) {
        return 0;
      }
      break;
    default:
      break;
  }
  return TControl::HandleEvent(msg, w, l);
}

void TTabs::Destroy() {
  // Releases the second font before the base class tears the control down.
  oFont2.reset();
  TControl::Destroy();
}

namespace {

// The captions an expression gives ({"&Uno", "&Dos"}); none: the kit's three.
std::vector<std::string> TabPromptsArg(const Value& v) {
  // Elements are read as text, so non-text items become whatever AsText yields.
  if (!v.IsArray()) return {"&One", "&Two", "T&hree"};
  std::vector<std::string> prompts;
  for (const Value& p : v.array()->items) prompts.push_back(std::string(p.AsText()));
  return prompts;
}

std::shared_ptr<TTabs> TabsOf(Object& self) {
  // The object is assumed to be a TTabs; the cast is not checked.
  return std::static_pointer_cast<TTabs>(self.shared_from_this());
}

// New(nRow, nCol, aPrompts, bAction, oWnd, nOption, nClrFore, nClrBack, lPixel, lDesign, nWidth,
// nHeight, cMsg).
Value TabsNewByName(Object& self, Args a) {
  // Argument 4 is the owner. Missing values give option 1, width 200 and height 21.
  TTabs::NewOptions o;
  o.row = NumArg(a[0], 0);
  o.col = NumArg(a[1], 0);
  o.prompts = TabPromptsArg(a[2]);
  o.action = a[3];
  o.option = NumArg(a[5], 1);
  o.clr_text = a[6];
  o.clr_pane = a[7];
  o.pixel = a[8].AsLogical(false);
  o.design = a[9].AsLogical(false);
  o.width = NumArg(a[10], 200);
  o.height = NumArg(a[11], 21);
  o.msg = TextArg(a[12]);
  // The script's own object is passed as into, so New fills it instead of making another.
  return Value::FromObject(TTabs::New(OwnerArg(a[4]), o, TabsOf(self)));
}

// ReDefine(nId, aPrompts, bAction, oWnd, nOption, nClrFore, nClrBack).
Value TabsReDefineByName(Object& self, Args a) {
  return Value::FromObject(TTabs::ReDefine(NumArg(a[0], 0), TabPromptsArg(a[1]), a[2], OwnerArg(a[3]),
                                           NumArg(a[4], 1), a[5], a[6], TabsOf(self)));
}

}  // namespace

const ClassInfo& TTabs::Class() const {
  static const ClassInfo info =
      ClassInfo("TTABS", &TControl::ControlClass())
          .Method("New", TabsNewByName)
          .Method("ReDefine", TabsReDefineByName)
          .Method("SetTabs",
                  [](Object& self, Args args) -> Value {
                    // The option defaults to 1 when the second argument is not a number.
                    static_cast<TTabs&>(self).SetTabs(TabPromptsArg(args[0]), NumArg(args[1], 1));
                    return Value();
                  })
          .Bind<&TTabs::nOption>("nOption")
          .Bind<&TTabs::bAction>("bAction")
          .Bind<&TTabs::nLineStyle>("nLineStyle")
          .Bind<&TTabs::nFirst>("nFirst")
          .Bind<&TTabs::nMargen>("nMargen")
          .Bind<&TTabs::lBottom>("lBottom")
          .Data("aPrompts",
                [](Object& self) -> Value {
                  // Each read builds a new array of copies; changing it leaves the captions
                  // untouched.
                  std::vector<Value> items;
                  for (const auto& p : static_cast<TTabs&>(self).aPrompts)
                    items.push_back(Value::Text(p));
                  return Value::NewArray(std::move(items));
                })
          .Method("SetOption",
                  [](Object& self, Args args) -> Value {
                    static_cast<TTabs&>(self).SetOption(NumArg(args[0], 1));
                    return Value();
                  })
          .Method("AddItem",
                  [](Object& self, Args args) -> Value {
                    static_cast<TTabs&>(self).AddItem(args[0].AsText());
                    return Value();
                  })
          .Method("DelItem",
                  [](Object& self, Args) -> Value {
                    static_cast<TTabs&>(self).DelItem();
                    return Value();
                  })
          .Method("Inspect",
                  [](Object& self, Args args) -> Value {
                    return static_cast<TTabs&>(self).Inspect(args[0].AsText());
                  })
          .Method("EditPrompts",
                  [](Object& self, Args) -> Value {
                    return Value::Logical(static_cast<TTabs&>(self).EditPrompts());
                  })
          .Method("GetHotPos", [](Object& self, Args args) -> Value {
            // Takes either a text, using its first character, or a character code.
            return Value::Int(static_cast<TTabs&>(self).GetHotPos(
                args[0].IsText() && !args[0].text().empty() ? args[0].text()[0]
                                                            : NumArg(args[0], 0)));
          });
  return info;
}

void RegisterTabsFunctions(FunctionTable& table) {
  // Returns an empty TTabs; a later New or ReDefine on it fills the same object.
  table.Register("TTABS", [](Args) -> Value {
    RegisterTabsClass();
    return Value::FromObject(std::make_shared<TTabs>());
  });
}

}  // namespace xb::ui
