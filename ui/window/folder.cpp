/*
 * Draws and runs a tab control: a strip of tabs FD_Height pixels tall, with one child dialog page
 * per prompt below it, and only the chosen page shown. aPrompts, aEnable and aDialogs are parallel
 * lists read by the 1-based nOption. New builds the folder from coordinates and makes its pages in
 * memory. ReDefine binds it to a resource control whose pages come from named templates; that
 * folder is opened later, through Initiate, Default and ActivatePage. Paint picks the themed
 * drawing, the drawn newer look or the old look. Class exposes the fields and methods to scripts
 * by name.
 */
#include "ui/window/folder.h"

#include <algorithm>
#include <optional>

#include "framework/data/startup.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/resource.h"
#include "platform/gui/message.h"
#include "platform/gui/theme.h"
#include "platform/os/clock.h"
#include "platform/os/cp1252.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/window/dialog.h"

namespace xb::ui {
namespace {

using framework::CFONTNAME;
using framework::NFONTHSIZE;
using framework::NFONTVSIZE;
using os::Cp1252Lower;

// Draws with whatever pen the caller last selected into dc; this helper never chooses one.
void Line(gui::Dc& dc, int x1, int y1, int x2, int y2) {
  gui::MoveTo(dc, x1, y1);
  gui::LineTo(dc, x2, y2);
}

// A value that is not an array gives the fallback whole. An array gives each item's text in order,
// so an empty array gives an empty list, not the fallback.
std::vector<std::string> Prompts(const Value& v, std::vector<std::string> fallback) {
  if (!v.IsArray()) return fallback;
  std::vector<std::string> out;
  for (const Value& item : v.array()->items) out.emplace_back(item.AsText());
  return out;
}

// A page: a dialog living in the folder's client area, made from an in-memory or a named
// template turned into a child dialog.
class FolderPage : public TDialog {
 public:
  // Turns any template into a borderless child control. Popup, caption, modal frame and visible
  // are cleared, so the page is made hidden inside the folder whatever the template asked for.
  bool Open(gui::DialogTemplate tpl, gui::Hwnd folder) {
    tpl.style = (tpl.style | gui::WS_CHILD | gui::DS_CONTROL) &
                ~(gui::WS_POPUP | gui::WS_CAPTION | gui::DS_MODALFRAME | gui::WS_VISIBLE);
    // The procedure holds a shared pointer to the page, so the page object lives as long as its
    // dialog procedure.
    auto self = std::static_pointer_cast<FolderPage>(shared_from_this());
    gui::DlgProc proc = [self](gui::Hwnd hwnd, uint32_t msg, gui::WParam w,
                               gui::LParam l) -> intptr_t {
      // The handle is attached before WM_INITDIALOG itself is handled, so the page's init code
      // already sees hWnd.
      if (msg == gui::WM_INITDIALOG) self->AttachHandle(hwnd);
      return self->HandleEvent(msg, w, l);
    };
    lModal = false;
    lVisible = true;
    // A page never closes by itself (Esc in it): the folder ends it.
    bValid = [] { return false; };
    // True only when the system made the window.
    return gui::CreateDialogIndirect(tpl, folder, proc) != 0;
  }
  // Set by ReDefine for a non-empty name. When it is absent, ActivatePage builds an in-memory
  // template from the page's own coordinates.
  std::optional<gui::ResourceName> template_name;
};

// A page from a named template is laid out for the maker's font, as every template dialog is:
// each of its controls gets the template widening on its left and width (the folder sizes the
// page itself).
void WidenTemplatePage(gui::Hwnd page) {
  // No reordering, activation or repaint here; the folder's later MoveWindow repaints the page.
  constexpr uint32_t kQuiet = gui::SWP_NOZORDER | gui::SWP_NOACTIVATE | gui::SWP_NOREDRAW;
  for (gui::Hwnd c = gui::GetWindow(page, gui::GW_CHILD); c != 0;
       c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
    // Maps the control's screen rectangle into page coordinates. Only left and width are scaled;
    // top and height stay as they are.
    const gui::Rect r = gui::MapWindowRect(0, page, gui::GetWindowRect(c));
    gui::SetWindowPos(c, 0, static_cast<int>(r.left * kTemplateWidening), r.top,
                      static_cast<int>(r.Width() * kTemplateWidening), r.Height(), kQuiet);
  }
}

}  // namespace

// Called by New, ReDefine and the TFOLDER function before any folder window of this class is made.
void RegisterFolderClass() {
  TControl::RegisterKitClass(kFolderClass);
}

// Pumps pending messages, checks the clock after each pump and sleeps 10 ms between passes. A
// negative time counts as 0, and messages are still pumped once. For example, 0.1 gives an end 100
// ms ahead, which is about ten passes.
void SYSWAIT(double seconds) {
  os::Clock& clock = os::CurrentClock();
  const uint64_t end = clock.TickMillis() + static_cast<uint64_t>(std::max(0.0, seconds) * 1000);
  do {
    gui::ProcessPendingMessages();
    if (clock.TickMillis() >= end) break;
    clock.Sleep(10);
  } while (clock.TickMillis() < end);
}

// For example, with widths {30, 50} and width 200 the share is 100. all_width returns 100.
// Otherwise the widest width plus 40 is 90, and min(90, 100) gives 90. With no prompts the whole
// width comes back, plus one when plus_one is set.
int TFolder::TabSize(const std::vector<int>& text_widths, int width, bool all_width,
                     bool plus_one) {
  if (text_widths.empty()) return plus_one ? width + 1 : width;
  const int share = width / static_cast<int>(text_widths.size());
  if (all_width) return share;
  int widest = 0;
  for (int w : text_widths) widest = std::max(widest, w + 40);
  return std::min(widest, share);
}

// -- Construction

void TFolder::New(Args args) {
  // New reads positional arguments: 0 row, 1 col, 2 prompts, 4 owner, 5 option, 6 text colour, 7
  // pane colour, 8 pixel flag, 9 design, 10 width, 11 height, 12 message, 13 all-width, 14 page
  // font.
  RegisterFolderClass();
  oWnd = OwnerArg(args[4]);
  aPrompts = Prompts(args[2], {"&One", "&Two", "T&hree"});
  nOption = NumArg(args[5], 1);
  const gui::ColorRef text = args[6].IsNumber() ? static_cast<gui::ColorRef>(args[6].num())
                             : oWnd != nullptr  ? oWnd->OwnerClrText()
                                                : gui::kBlack;
  const gui::ColorRef pane = args[7].IsNumber() ? static_cast<gui::ColorRef>(args[7].num())
                                                : gui::GetSysColor(gui::kColorBtnFace);
  const bool pixel = args[8].AsLogical(false);
  lDesign = args[9].AsLogical(false);
  const int width = NumArg(args[10], 100), height = NumArg(args[11], 100);
  cMsg = TextArg(args[12]);
  lAllWidth = args[13].AsLogical(true);
  const auto page_font = FontArg(args[14]);
  // Without the pixel flag, rows count as 15 pixels and columns as 6. Row 2, col 10 and width 100
  // give top 30, left 60 and an inclusive right of 159.
  const int row = NumArg(args[0], 0), col = NumArg(args[1], 0);
  nTop = pixel ? row : row * 15;
  nLeft = pixel ? col : col * 6;
  nBottom = nTop + height - 1;
  nRight = nLeft + width - 1;
  nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_TABSTOP |
           (lDesign ? gui::WS_CLIPSIBLINGS : 0u);
  // New always uses the standard strip height; ReDefine can take it from its arguments.
  FD_Height = kFolderStripHeight;
  nDlgCode = gui::DLGC_WANTARROWS;  // the arrows move between the tabs
  nxClrPane = pane;
  SetColor(text, pane);
  // One enable flag per prompt, all on, keeping the lists parallel.
  aEnable.assign(aPrompts.size(), true);
  oFont = kit::TFont::New(CFONTNAME(), NFONTVSIZE(), NFONTHSIZE());
  // The second font draws the chosen tab in the old look.
  oFont2 = kit::TFont::New(CFONTNAME(), NFONTVSIZE(), NFONTHSIZE(), true);
  lWin95Look = true;  // the system reports a Windows NT: always the newer look
  // Each page fits below the strip: 5 pixels less than the remaining height and 6 less than the
  // width.
  for (size_t i = 0; i < aPrompts.size(); ++i) {
    aDialogs.push_back(MakePage(static_cast<int>(i) + 1, height - FD_Height - 5, width - 6,
                                page_font));
  }
  // Tells Initiate to skip Default for a folder built here.
  made_by_new_ = true;
  // An owner that already has a window gets the folder made and added now. Otherwise the folder is
  // only defined on the owner, to be created with it.
  if (oWnd != nullptr && oWnd->OwnerHwnd() != 0) {
    if (Create()) oWnd->AddControl(std::static_pointer_cast<TControl>(shared_from_this()));
  } else if (oWnd != nullptr) {
    oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
  }
}

// ReDefine reads arguments: 0 control id, 1 prompts, 2 template names, 3 owner, 4 option, 5 text
// colour, 6 pane colour, 7 change block, 8 all-width, 9 strip height. Unlike New, the pane colour
// here falls back to the owner's pane.
void TFolder::ReDefine(Args args) {
  RegisterFolderClass();
  nId = NumArg(args[0], 0);
  aPrompts = Prompts(args[1], {});
  oWnd = OwnerArg(args[3]);
  nOption = NumArg(args[4], 1);
  const gui::ColorRef text = args[5].IsNumber() ? static_cast<gui::ColorRef>(args[5].num())
                             : oWnd != nullptr  ? oWnd->OwnerClrText()
                                                : gui::kBlack;
  const gui::ColorRef pane = args[6].IsNumber() ? static_cast<gui::ColorRef>(args[6].num())
                             : oWnd != nullptr  ? oWnd->OwnerClrPane()
                                                : gui::GetSysColor(gui::kColorBtnFace);
  // Evaluated by SetOption with the new and the previous option.
  bChange = args[7];
  lAllWidth = args[8].AsLogical(false);
  FD_Height = NumArg(args[9], kFolderStripHeight);
  nDlgCode = gui::DLGC_WANTARROWS;
  nxClrPane = pane;
  SetColor(text, pane);
  aEnable.assign(aPrompts.size(), true);
  oFont = kit::TFont::New(CFONTNAME(), NFONTVSIZE(), NFONTHSIZE());
  oFont2 = kit::TFont::New(CFONTNAME(), NFONTVSIZE(), NFONTHSIZE(), true);
  lWin95Look = true;
  const std::vector<std::string> names = Prompts(args[2], {});
  for (size_t i = 0; i < aPrompts.size(); ++i) {
    auto page = std::make_shared<FolderPage>();
    TDialog::Options o;
    // With fewer names than prompts, the extra pages get no template and are built in memory.
    const std::string name = i < names.size() ? names[i] : std::string();
    if (!name.empty()) page->template_name = gui::ResourceName(name);
    o.style = gui::WS_CHILD;
    o.clr_text = text;
    // Pages start on white; DressPages swaps in the theme's pane colour while a theme is active.
    o.clr_pane = gui::kWhite;
    o.font = oFont;
    page->Setup(o);
    aDialogs.push_back(page);
  }
  // Only defined here; Initiate runs once the owner's dialog is initialised.
  if (oWnd != nullptr) oWnd->DefControl(std::static_pointer_cast<TControl>(shared_from_this()));
}

// Binds the handle. For a ReDefine folder it opens the pages through Default, then gives every
// page the client area less the strip: width minus 3, height minus FD_Height minus 2.
void TFolder::Initiate(gui::Hwnd dlg) {
  TControl::Initiate(dlg);
  if (hWnd == 0) return;
  if (!made_by_new_) Default();
  SizePages(nWidth() - 3, nHeight() - FD_Height - 2);
}

// Creates the page window hidden at (col, row) of the folder's client area. A named template that
// cannot be found leaves a default template to open instead.
void TFolder::ActivatePage(TDialog& dialog, int row, int col) {
  auto& page = static_cast<FolderPage&>(dialog);
  gui::DialogTemplate tpl;
  if (page.template_name) {
    if (const gui::DialogTemplate* named = gui::FindDialogTemplate(*page.template_name)) {
      tpl = *named;
    }
  } else {
    // The system font's dialog units are 2 x 2 pixels; the page is sized exactly below.
    tpl.caption = page.cCaption;
    // For example, nLeft 0 and nRight 193 give (195)/2 = 97 units, which is 194 pixels and matches
    // the inclusive span 0..193.
    tpl.rect = {0, 0, (page.nRight - page.nLeft + 2) / 2, (page.nBottom - page.nTop + 2) / 2};
  }
  // A page that fails to open keeps handle 0, and every later loop over the pages skips it.
  if (!page.Open(tpl, hWnd) || page.hWnd == 0) return;
  // Template pages are widened control by control; in-memory pages get the page font instead.
  if (page.template_name) WidenTemplatePage(page.hWnd);
  if (!page.template_name && page.oFont != nullptr) {
    gui::SetWindowFont(page.hWnd, page.oFont->hFont(), false);
  }
  // Pumps messages for about 0.1 second before the new page is moved and hidden.
  SYSWAIT(0.1);
  const gui::Rect r = gui::GetWindowRect(page.hWnd);
  // Keeps the page's size and only moves it. The page stays hidden until Default or SetOption
  // shows it.
  gui::MoveWindow(page.hWnd, col, row, r.Width(), r.Height(), true);
  gui::ShowWindow(page.hWnd, gui::SW_HIDE);
}

// Opens every page at row FD_Height, column 1, then shows only the chosen one without activating
// it. An option out of range shows none.
void TFolder::Default() {
  nTabSize = TabSize(TextWidths(), nWidth(), lAllWidth);
  for (const auto& page : aDialogs) ActivatePage(*page, FD_Height, 1);
  if (nOption >= 1 && nOption <= static_cast<int>(aDialogs.size()) &&
      aDialogs[nOption - 1]->hWnd != 0) {
    gui::ShowWindow(aDialogs[nOption - 1]->hWnd, gui::SW_SHOWNA);
  }
}

// Each page keeps its position in folder coordinates; only its size changes.
void TFolder::SizePages(int width, int height) {
  for (const auto& page : aDialogs) {
    if (page->hWnd == 0) continue;
    const gui::Rect r = gui::MapWindowRect(0, hWnd, gui::GetWindowRect(page->hWnd));
    gui::MoveWindow(page->hWnd, r.left, r.top, width, height, true);
  }
}

// -- Measuring

int TFolder::TextWidth(std::string_view text) {
  // Without a font every width is 0, so newer-look tabs shrink to their 13-pixel margin.
  return oFont != nullptr ? oFont->TextWidth(text) : 0;
}

std::vector<int> TFolder::TextWidths() {
  std::vector<int> widths;
  for (const std::string& p : aPrompts) widths.push_back(TextWidth(p));
  return widths;
}

// The tabs are laid left to right from 1-based n. For example, text widths 40 and 60 give tab 1
// from 0 to 53 and tab 2 from 53 to 126. An n out of range gives an empty rectangle.
gui::Rect TFolder::TabRect(int n) {
  int left = 0;
  for (int i = 1; i <= static_cast<int>(aPrompts.size()); ++i) {
    const int width = lWin95Look ? TextWidth(aPrompts[i - 1]) + 13 : nTabSize;
    if (i == n) return gui::Rect{left, 0, left + width, FD_Height};
    left += width;
  }
  return {};
}

// -- Choosing

bool TFolder::LButtonDown(int row, int col, gui::WParam keys) {
  // In design mode a click goes to the base control's handling, not to tab choosing.
  if (lDesign) return TControl::LButtonDown(row, col, keys);
  // Clicks below the strip are ignored but still reported as handled.
  if (row > FD_Height || aPrompts.empty()) return true;
  // Starts from the last tab, so a click past every tab picks the last one. Otherwise the first
  // tab whose right edge is at or beyond the click wins. With rights 53 and 126, col 60 picks tab
  // 2. SetOption still refuses a disabled tab.
  int chosen = static_cast<int>(aPrompts.size());
  for (int i = 1; i <= static_cast<int>(aPrompts.size()); ++i) {
    if (TabRect(i).right >= col) {
      chosen = i;
      break;
    }
  }
  SetOption(chosen);
  return true;
}

// An arrow moves to the nearest enabled tab in its direction, stops at the ends without wrapping,
// and is consumed even when nothing moves. With three tabs, option 1 and tab 2 disabled, the right
// arrow picks 3.
bool TFolder::KeyDown(int key, gui::LParam flags) {
  const int n = static_cast<int>(aPrompts.size());
  if (key == gui::VK_LEFT || key == gui::VK_RIGHT) {
    const int step = key == gui::VK_LEFT ? -1 : 1;
    for (int i = nOption + step; i >= 1 && i <= n; i += step) {
      if (aEnable[i - 1]) {
        SetOption(i);
        break;
      }
    }
    return true;
  }
  return TControl::KeyDown(key, flags);
}

gui::LResult TFolder::HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) {
  // Alt plus a prompt's hot letter selects its tab; any other letter goes to the base handling.
  if (msg == gui::WM_SYSCHAR) {
    if (const int n = GetHotPos(static_cast<char>(w)); n > 0) {
      SetOption(n);
      return 0;
    }
  }
  return TControl::HandleEvent(msg, w, l);
}

// Does nothing, not even the change block, for an option out of range, the current option or a
// disabled tab. The steps run in order: hide the previous page, store the option, repaint the
// strip, run the change block, run the page controls' lWhen, then show and focus the page.
void TFolder::SetOption(int n) {
  if (n < 1 || n == nOption || n > static_cast<int>(aEnable.size()) || !aEnable[n - 1]) return;
  const int previous = nOption;
  if (previous >= 1 && previous <= static_cast<int>(aDialogs.size()) &&
      aDialogs[previous - 1]->hWnd != 0) {
    gui::ShowWindow(aDialogs[previous - 1]->hWnd, gui::SW_HIDE);
  }
  nOption = n;
  Refresh();
  // Prompts can outnumber pages; such a tab repaints as chosen but runs no block and shows no
  // page.
  if (n > static_cast<int>(aDialogs.size())) return;
  EvalIf(bChange, {Value::Int(n), Value::Int(previous)});
  TDialog& page = *aDialogs[n - 1];
  // Each control's lWhen runs before the page appears.
  for (const auto& control : page.aControls) control->lWhen();
  if (page.hWnd != 0) {
    gui::ShowWindow(page.hWnd, gui::SW_SHOW);
    gui::SetFocus(page.hWnd);
  }
}

// Only the first '&' of each prompt counts. The letter after it and the wanted letter are compared
// after Windows-1252 lowering, and the first match wins. 'H' finds "T&hree". An '&' at the end is
// ignored, and no match gives 0.
int TFolder::GetHotPos(char c) const {
  const char wanted = static_cast<char>(Cp1252Lower(c));
  for (size_t i = 0; i < aPrompts.size(); ++i) {
    const std::string& p = aPrompts[i];
    const size_t amp = p.find('&');
    if (amp != std::string::npos && amp + 1 < p.size() &&
        static_cast<char>(Cp1252Lower(p[amp + 1])) == wanted) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

// -- Pages

std::shared_ptr<TDialog> TFolder::MakePage(int number, int height, int width,
                                           std::shared_ptr<kit::TFont> font) {
  // The page is laid out in pixels and titled by its number, so number 2 gives "Page2". Bottom and
  // right are inclusive.
  auto page = std::make_shared<FolderPage>();
  TDialog::Options o;
  o.bottom = height - 1;
  o.right = width - 1;
  o.style = gui::WS_CHILD;
  o.pixel = true;
  o.font = std::move(font);
  o.title = "Page" + std::to_string(number);
  page->Setup(o);
  return page;
}

// The new page is opened only when the folder already has a window, then sized like ReSize's
// pages. It stays hidden until its tab is chosen, and the tab size is recomputed with the extra
// pixel.
void TFolder::AddItem(std::string_view prompt) {
  auto page = MakePage(static_cast<int>(aDialogs.size()) + 1, nHeight() - FD_Height - 5,
                       nWidth() - 6, nullptr);
  if (hWnd != 0) ActivatePage(*page, FD_Height + 2, 3);
  if (page->hWnd != 0) {
    const gui::Rect r = gui::MapWindowRect(0, hWnd, gui::GetWindowRect(page->hWnd));
    gui::MoveWindow(page->hWnd, r.left, r.top, nWidth() - 6, nHeight() - FD_Height - 5, true);
  }
  aDialogs.push_back(page);
  aPrompts.emplace_back(prompt);
  aEnable.push_back(true);
  nTabSize = TabSize(TextWidths(), nWidth(), lAllWidth, true);
  Refresh();
}

// Removes the chosen tab, clamped into range, with its flag and its page. Clearing bValid drops
// the refusal Open set up, before End closes the page.
void TFolder::DelItem() {
  if (aPrompts.size() > 1) {
    const size_t at = static_cast<size_t>(std::clamp(nOption, 1, static_cast<int>(aPrompts.size()))) - 1;
    aPrompts.erase(aPrompts.begin() + static_cast<long>(at));
    aEnable.erase(aEnable.begin() + static_cast<long>(at));
    if (at < aDialogs.size()) {
      std::shared_ptr<TDialog> page = aDialogs[at];
      page->bValid = nullptr;
      if (page->hWnd != 0) page->End();
      aDialogs.erase(aDialogs.begin() + static_cast<long>(at));
    }
  } else {
    // The last tab is never removed: its prompt becomes "No Defined", and its page stays.
    aPrompts = {"No Defined"};
    aEnable.assign(1, true);
  }
  // The option is clamped to the new count. Deleting option 2 of three keeps option 2, which now
  // names the former third page, and that page is shown.
  nOption = std::min(nOption, static_cast<int>(aPrompts.size()));
  if (nOption >= 1 && nOption <= static_cast<int>(aDialogs.size()) &&
      aDialogs[nOption - 1]->hWnd != 0) {
    gui::ShowWindow(aDialogs[nOption - 1]->hWnd, gui::SW_SHOWNA);
  }
  nTabSize = TabSize(TextWidths(), nWidth(), lAllWidth, true);
  Refresh();
}

// Invalidates only the strip and two rows below it, erasing their background; the pages are not
// repainted.
void TFolder::Refresh() {
  if (hWnd == 0) return;
  const gui::Rect strip{0, 0, nWidth(), FD_Height + 2};
  gui::InvalidateRect(hWnd, &strip, true);
}

// Refreshes the controls of every page, the hidden ones included.
void TFolder::Update() {
  for (const auto& page : aDialogs) {
    for (const auto& control : page->aControls) control->Refresh();
  }
}

// Copies the area at (left, top) of the picture whose handle the registered HFONDO function
// returns into hTabBmp, which Paint draws at the folder's origin. Nothing happens without a
// picture or when a size is below 1.
void TFolder::BmpCopy(int top, int left, int width, int height) {
  const Value fondo = CallRegisteredOrNil("HFONDO", {});
  const gui::BitmapPtr picture = gui::BitmapFrom(static_cast<gui::Hgdi>(fondo.AsNumber(0)));
  if (picture == nullptr || width < 1 || height < 1) return;
  hTabBmp = gui::CreateBitmap(width, height);
  gui::Dc source = gui::Dc::CreateCompatible();
  source.SelectObject(picture);
  gui::Dc target = gui::Dc::CreateCompatible();
  target.SelectObject(hTabBmp);
  gui::BitBlt(target, 0, 0, width, height, &source, left, top, gui::kSrcCopy);
}

// Pages get the same size as AddItem gives, 6 narrower and FD_Height + 5 shorter, before the base
// control resizes.
void TFolder::ReSize(int width, int height) {
  nTabSize = TabSize(TextWidths(), width, lAllWidth, true);
  SizePages(width - 6, height - FD_Height - 5);
  TControl::ReSize(width, height);
}

// Re-runs lWhen for the chosen page's controls whenever the folder takes focus.
void TFolder::GotFocus(gui::Hwnd previous) {
  TControl::GotFocus(previous);
  if (nOption < 1 || nOption > static_cast<int>(aDialogs.size())) return;
  TDialog& page = *aDialogs[nOption - 1];
  for (const auto& control : page.aControls) control->lWhen();
}

// Ends each page that still has a live window, after dropping its refusal to close.
void TFolder::Destroy() {
  oFont2 = nullptr;
  for (const auto& page : aDialogs) {
    page->bValid = nullptr;
    if (page->hWnd != 0 && gui::IsWindow(page->hWnd)) page->End();
  }
  hTabBmp = nullptr;
}

// -- Painting

int TFolder::Display() {
  // Paints inside BeginPaint and EndPaint and always returns 0.
  if (hWnd == 0) return 0;
  gui::PaintStruct ps;
  gui::Dc dc = gui::BeginPaint(hWnd, &ps);
  Paint(dc);
  gui::EndPaint(hWnd, ps);
  return 0;
}

// While themed, each page's own pane colour is remembered once in aPagePanes and the page takes
// the theme's pane face. Unthemed, the remembered colour comes back and the list is cleared. A
// page already in the wanted colour is skipped, so repeated paints invalidate nothing.
void TFolder::DressPages(const std::optional<gui::ThemeData>& theme) {
  const auto own_colour = [this](const TDialog* page) -> std::optional<gui::ColorRef> {
    for (const auto& [kept, colour] : aPagePanes) {
      // A page that no longer exists locks to null and matches no live page.
      if (kept.lock().get() == page) return colour;
    }
    return std::nullopt;
  };
  for (const auto& page : aDialogs) {
    const std::optional<gui::ColorRef> own = own_colour(page.get());
    gui::ColorRef wanted = page->nClrPane;
    if (theme) {
      if (!own) aPagePanes.emplace_back(page, page->nClrPane);
      wanted = gui::GetThemeFaceColor(*theme, gui::kTabPartPane, 0);
    } else if (own) {
      wanted = *own;
    }
    if (wanted == page->nClrPane) continue;
    page->SetColor(page->nClrText, wanted);
    // Painted after the folder, which paints under its pages.
    if (page->hWnd == 0) continue;
    gui::InvalidateRect(page->hWnd, nullptr, true);
    for (gui::Hwnd c = gui::GetWindow(page->hWnd, gui::GW_CHILD); c != 0;
         c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
      gui::InvalidateRect(c, nullptr, true);
    }
  }
  if (!theme) aPagePanes.clear();
}

// Draws into a memory bitmap and copies it in one BitBlt. The order is the unselected tabs, then
// the pane from row s-1 over their bottoms, then the chosen tab on top.
void TFolder::Paint2(gui::Dc& dc) {
  const int w = nWidth(), h = nHeight(), s = FD_Height;
  const std::optional<gui::ThemeData> theme = gui::OpenThemeData(hWnd, "TAB");
  if (!theme) {
    Paint(dc);
    return;
  }
  DressPages(theme);
  gui::Dc memory = gui::Dc::CreateCompatible(&dc);
  memory.SelectObject(gui::CreateBitmap(std::max(1, w), std::max(1, h)));
  const gui::ColorRef owner_pane = oWnd != nullptr ? oWnd->OwnerClrPane() : nxClrPane;
  gui::FillRect(memory, gui::Rect{0, 0, w, h}, *gui::CreateSolidBrush(owner_pane));
  memory.SelectObject(gui::GetStockFont(gui::kDefaultGuiFont));
  const unsigned flags = gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine;
  const int count = static_cast<int>(aPrompts.size());
  std::optional<gui::Rect> selected;
  int left = 0;
  for (int i = 1; i <= count; ++i) {
    // Measured with the stock GUI font selected above, plus 13 pixels.
    const int width = gui::GetTextExtentPoint32(memory, aPrompts[i - 1]).cx + 13;
    gui::Rect tab{left, i == nOption ? 0 : 2, left + width, s};
    left += width;
    if (i == nOption) {
      // With widths 50, 60, 70 and option 2, tab 2 spans 50..110 and grows to 47..113, from row 0
      // instead of 2.
      if (i > 1) tab.left -= 3;
      if (i < count) tab.right += 3;
      selected = tab;
      continue;
    }
    const int state = aEnable[i - 1] ? gui::kTabItemNormal : gui::kTabItemDisabled;
    gui::DrawThemeBackground(*theme, memory, gui::kTabPartItem, state, tab);
    gui::DrawThemeText(*theme, memory, gui::kTabPartItem, state, aPrompts[i - 1], flags, tab);
  }
  gui::DrawThemeBackground(*theme, memory, gui::kTabPartPane, 0, gui::Rect{0, s - 1, w, h});
  if (selected) {
    gui::DrawThemeBackground(*theme, memory, gui::kTabPartItem, gui::kTabItemSelected, *selected);
    gui::DrawThemeText(*theme, memory, gui::kTabPartItem, gui::kTabItemSelected,
                       aPrompts[nOption - 1], flags, *selected);
  }
  gui::BitBlt(dc, 0, 0, w, h, &memory, 0, 0, gui::kSrcCopy);
}

// Each tab is nTabSize wide and filled with the pane colour, with a raised edge on the left, top
// and right.
void TFolder::PaintOldLook(gui::Dc& dc) {
  // Tabs of the tab size side by side, the selected one raised and in bold.
  int left = 0;
  for (int i = 1; i <= static_cast<int>(aPrompts.size()); ++i) {
    const bool selected = i == nOption;
    gui::Rect tab{left, selected ? 0 : 2, left + nTabSize, FD_Height};
    gui::FillRect(dc, tab, *gui::CreateSolidBrush(nxClrPane));
    gui::Rect edge = tab;
    gui::DrawEdge(dc, edge, gui::kEdgeRaised, gui::kBfLeft | gui::kBfTop | gui::kBfRight);
    dc.SelectObject((selected ? oFont2 : oFont)->hFont());
    dc.SetTextColor(aEnable[i - 1] ? static_cast<gui::ColorRef>(nClrText.AsNumber(0))
                                   : gui::GetSysColor(gui::kColorGrayText));
    gui::DrawText(dc, aPrompts[i - 1], tab, gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine);
    left += nTabSize;
  }
}

void TFolder::Paint(gui::Dc& dc) {
  // Themed drawing takes over while the application is themed and a theme is active.
  if (gui::IsAppThemed() && gui::IsThemeActive()) {
    Paint2(dc);
    return;
  }
  DressPages(std::nullopt);
  const int w = nWidth(), h = nHeight(), s = FD_Height;
  gui::FillRect(dc, gui::Rect{0, 0, w, h}, *gui::CreateSolidBrush(nxClrPane));
  const gui::BrushPtr pane_brush = gui::CreateSolidBrush(nxClrPane);
  const gui::PenPtr pane_pen = gui::CreatePen(gui::kPsSolid, 1, nxClrPane);
  const gui::PenPtr shadow = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnShadow));
  const gui::PenPtr light = gui::CreatePen(gui::kPsSolid, 1, gui::GetSysColor(gui::kColorBtnHighlight));
  const gui::PenPtr black = gui::GetStockPen(gui::kBlackPen);
  if (hTabBmp != nullptr) gui::DrawBitmap(dc, *hTabBmp, 0, 0);
  dc.SetBkMode(gui::kTransparent);
  if (oFont != nullptr) dc.SelectObject(oFont->hFont());
  if (!lWin95Look) {
    PaintOldLook(dc);
    return;
  }
  // The page area's frame.
  dc.SelectObject(light);
  // The left edge rises to row 2 when the first tab is chosen (its top at 4 minus 2), else to row
  // 4 (6 minus 2), so it meets the first tab's corner.
  Line(dc, 0, h - 1, 0, nOption == 1 ? 2 : 4);
  dc.SelectObject(black);
  Line(dc, 0, h - 1, w, h - 1);
  Line(dc, w - 1, h - 1, w - 1, s - 2);
  dc.SelectObject(shadow);
  Line(dc, 1, h - 2, w - 2, h - 2);
  Line(dc, w - 2, h - 2, w - 2, s - 1);
  // The strip behind the tabs in the owner's colour.
  const gui::BrushPtr owner = oWnd != nullptr && oWnd->OwnerBrush() != nullptr
                                  ? oWnd->OwnerBrush()
                                  : gui::CreateSolidBrush(oWnd != nullptr ? oWnd->OwnerClrPane()
                                                                          : nxClrPane);
  // The strip above the page frame takes the owner's brush, else its pane colour, else the
  // folder's.
  gui::FillRect(dc, gui::Rect{0, 0, w, s - 1}, *owner);

  // The chosen tab's span, kept so the baseline below leaves a gap there and the tab opens into
  // the page.
  int selected_left = 0, selected_right = 0;
  int left = 0;
  for (int i = 1; i <= static_cast<int>(aPrompts.size()); ++i) {
    const bool selected = i == nOption;
    const int width = TextWidth(aPrompts[i - 1]) + 13;
    const int right = left + width;
    // The chosen tab stands 2 pixels higher than the others.
    const int top = selected ? 4 : 6;
    const int bottom = s - 1;
    dc.SelectObject(pane_brush);
    dc.SelectObject(pane_pen);
    // The outline bevels both top corners by 2 pixels.
    const gui::Point outline[] = {{left, bottom},         {left, top},        {left + 2, top - 2},
                                  {right - 3, top - 2},   {right - 1, top},   {right - 1, bottom}};
    gui::Polygon(dc, outline);
    dc.SelectObject(light);
    const gui::Point lit[] = {{left, bottom}, {left, top}, {left + 2, top - 2}, {right - 2, top - 2}};
    gui::Polyline(dc, lit);
    // The tab right of the chosen one has its left two columns and top corner redrawn in pane
    // colour, so it sits behind the chosen tab.
    if (i == nOption + 1) {
      dc.SelectObject(pane_pen);
      Line(dc, left, bottom - 1, left, top - 2);
      Line(dc, left + 1, bottom - 1, left + 1, top - 2);
      dc.SelectObject(light);
      Line(dc, left, top - 2, left + 2, top - 2);
    }
    dc.SelectObject(shadow);
    Line(dc, right - 2, top, right - 2, bottom);
    dc.SelectObject(black);
    const gui::Point dark[] = {{right - 2, top - 1}, {right - 1, top}, {right - 1, bottom}};
    gui::Polyline(dc, dark);

    gui::Rect text_box{left, top, right, bottom - 2};
    const unsigned flags = gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine;
    // Disabled text is drawn twice, once in highlight 1 pixel right and down, then in gray text
    // colour, giving an etched look.
    if (aEnable[i - 1]) {
      dc.SetTextColor(static_cast<gui::ColorRef>(nClrText.AsNumber(0)));
      gui::DrawText(dc, aPrompts[i - 1], text_box, flags);
    } else {
      gui::Rect raised{left + 1, top + 1, right + 1, bottom - 1};
      dc.SetTextColor(gui::GetSysColor(gui::kColorBtnHighlight));
      gui::DrawText(dc, aPrompts[i - 1], raised, flags);
      dc.SetTextColor(gui::GetSysColor(gui::kColorGrayText));
      gui::DrawText(dc, aPrompts[i - 1], text_box, flags);
    }
    // The chosen tab's bottom is drawn in pane colour, joining it to the page; the other tabs get
    // a light bottom line.
    if (selected) {
      dc.SelectObject(pane_pen);
      Line(dc, left + 1, bottom, right - 1, bottom);
      selected_left = left;
      selected_right = right;
    } else {
      dc.SelectObject(light);
      Line(dc, left + 1, bottom, right + 1, bottom);
    }
    left = right;
  }
  dc.SelectObject(light);
  // With no chosen tab both ends stay 0, and the two lines together cover the whole baseline.
  Line(dc, 0, s - 1, selected_left, s - 1);
  Line(dc, selected_right, s - 1, w - 1, s - 1);
}

// -- By name

const ClassInfo& TFolder::Class() const {
  // Data entries are computed on each read. aProperties is a fixed list of 11 names, and hTabBmp
  // is read as its numeric handle.
  static const ClassInfo info =
      ClassInfo("TFOLDER", &TControl::ControlClass())
          .Data("lRegistered",
                [](Object&) { return Value::Logical(gui::IsClassRegistered(kFolderClass)); })
          .Data("aProperties",
                [](Object&) {
                  std::vector<Value> names;
                  for (const char* n : {"aPrompts", "cVarName", "nClrText", "nClrPane", "nAlign",
                                        "nTop", "nLeft", "nWidth", "nHeight", "nOption", "Cargo"}) {
                    names.push_back(Value::Text(n));
                  }
                  return Value::NewArray(std::move(names));
                })
          .Data("oFont2",
                [](Object& self) {
                  const auto& f = static_cast<TFolder&>(self).oFont2;
                  return f ? Value::FromObject(f) : Value();
                })
          .Data("hTabBmp",
                [](Object& self) {
                  return Value::Int(static_cast<int64_t>(
                      gui::HandleOf(static_cast<TFolder&>(self).hTabBmp)));
                })
          .Data("aPrompts",
                [](Object& self) {
                  std::vector<Value> items;
                  for (const auto& p : static_cast<TFolder&>(self).aPrompts) {
                    items.push_back(Value::Text(p));
                  }
                  return Value::NewArray(std::move(items));
                })
          .Data("aDialogs",
                [](Object& self) {
                  std::vector<Value> items;
                  for (const auto& d : static_cast<TFolder&>(self).aDialogs) {
                    items.push_back(Value::FromObject(d));
                  }
                  return Value::NewArray(std::move(items));
                })
          .Data("aEnable",
                [](Object& self) {
                  std::vector<Value> items;
                  for (bool e : static_cast<TFolder&>(self).aEnable) items.push_back(Value::Logical(e));
                  return Value::NewArray(std::move(items));
                })
          .Bind<&TFolder::nOption>("nOption")
          .Bind<&TFolder::nTabSize>("nTabSize")
          .Bind<&TFolder::lAllWidth>("lAllWidth")
          .Bind<&TFolder::lWin95Look>("lWin95Look")
          .Bind<&TFolder::FD_Height>("FD_Height")
          .Data("nxClrPane",
                [](Object& self) { return Value::Int(static_cast<TFolder&>(self).nxClrPane); })
          .Method("New",
                  [](Object& self, Args args) -> Value {
                    // New and ReDefine return the object itself, so a script can chain calls on
                    // it.
                    static_cast<TFolder&>(self).New(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("ReDefine",
                  [](Object& self, Args args) -> Value {
                    static_cast<TFolder&>(self).ReDefine(args);
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("SetOption",
                  [](Object& self, Args args) -> Value {
                    static_cast<TFolder&>(self).SetOption(NumArg(args[0], 0));
                    return {};
                  })
          .Method("AddItem",
                  [](Object& self, Args args) -> Value {
                    static_cast<TFolder&>(self).AddItem(TextArg(args[0]));
                    return {};
                  })
          .Method("DelItem",
                  [](Object& self, Args) -> Value {
                    static_cast<TFolder&>(self).DelItem();
                    return {};
                  })
          .Method("GetHotPos",
                  [](Object& self, Args args) -> Value {
                    const std::string c = TextArg(args[0]);
                    // Only the text's first character counts; empty text passes character 0.
                    return Value::Int(static_cast<TFolder&>(self).GetHotPos(c.empty() ? 0 : c[0]));
                  })
          .Method("Refresh",
                  [](Object& self, Args) -> Value {
                    static_cast<TFolder&>(self).Refresh();
                    return {};
                  })
          .Method("Update",
                  [](Object& self, Args) -> Value {
                    static_cast<TFolder&>(self).Update();
                    return {};
                  })
          .Method("BmpCopy",
                  [](Object& self, Args args) -> Value {
                    static_cast<TFolder&>(self).BmpCopy(NumArg(args[0], 0), NumArg(args[1], 0),
                                                        NumArg(args[2], 0), NumArg(args[3], 0));
                    return {};
                  })
          .Method("Display", [](Object& self, Args) -> Value {
            return Value::Int(static_cast<TFolder&>(self).Display());
          });
  return info;
}

void RegisterFolderFunctions(FunctionTable& table) {
  table.Register("TFOLDER", [](Args) -> Value {
    RegisterFolderClass();
    return Value::FromObject(std::make_shared<TFolder>());
  });
  table.Register("SYSWAIT", [](Args args) -> Value {
    SYSWAIT(args[0].IsNumber() ? args[0].num() : 0.1);
    return {};
  });
}

}  // namespace xb::ui
