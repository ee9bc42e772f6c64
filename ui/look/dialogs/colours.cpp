/*
 * Runs the appearance dialogs. COLORES is the menu entry. It asks the host whether the option may
 * run, opens the appearance tables and checks the menu option. It then runs BRWCOLORES and
 * afterwards reloads the colours. BRWCOLORES edits the working copies of the colours and fonts,
 * which LGUARDA saves. Its browse button opens CONFIGBRW, which edits a private copy of a
 * BrowseLook and copies it back only on accept. A hook set with OnNextAppearanceDialog runs once,
 * when the next of the two dialogs starts. CONFIGBRW is also registered for script browses, whose
 * look is read and written through their data by name.
 */
#include "ui/look/dialogs/colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "framework/data/startup.h"
#include "framework/data/logged_user.h"
#include "platform/db/workarea.h"
#include "platform/gui/color.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/kit/common_dialog_calls.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_tables.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"
#include "ui/window/mdi_window.h"

namespace xb::ui {

using namespace xb::literals;

namespace {

// Resource ids of the colours dialog and the browse-look dialog. Both dialogs use the same help
// id.
constexpr int kColoursDialog = 20010;
constexpr int kBrowseLookDialog = 20011;
constexpr int kHelpId = 999000005;

// The one pending hook lives in a function-local static. RunHook empties it as it takes it, so the
// hook fires for a single dialog only.
std::function<void(gui::Hwnd)>& PendingColoursHook() {
  static std::function<void(gui::Hwnd)> hook;
  return hook;
}

// Only numbers count; nil or text gives the fallback. The cast truncates toward zero, so 3.7 gives
// 3 and -2.5 gives -2.
int Num(const Value& v, int fallback = 0) {
  return v.IsNumber() ? static_cast<int>(v.num()) : fallback;
}

// A new font is made on each call, from the framework's font name and its two sizes.
std::shared_ptr<kit::TFont> DialogFont() {
  return kit::TFont::New(framework::CFONTNAME(), framework::NFONTVSIZE(), framework::NFONTHSIZE());
}

// Redefines a resource button through the positional argument array. Slot 0 holds the control id,
// slot 1 the action block and slot 2 the owner dialog; the other slots stay nil. Callers keep the
// result in their `keep` vector while the dialog runs.
std::shared_ptr<TButton> Button(TDialog& dialog, int id, std::function<void()> action) {
  auto button = std::make_shared<TButton>();
  std::array<Value, 10> a;
  a[0] = Value::Int(id);
  a[1] = ActionBlock(std::move(action));
  a[2] = Value::FromObject(dialog.shared_from_this());
  button->ReDefine(Args(std::span<Value>(a)));
  return button;
}

// The check box's value block reads and writes *flag. A logical argument stores it, and every call
// answers the current value. So `flag` must stay alive while the dialog runs, and the callers
// point it at locals of the dialog function. Slot 4 holds the action that runs on change.
std::shared_ptr<TCheckBox> CheckBox(TDialog& dialog, int id, bool* flag,
                                    std::function<void()> change) {
  auto box = std::make_shared<TCheckBox>();
  std::array<Value, 11> a;
  a[0] = Value::Int(id);
  a[1] = Value::FromBlock(MakeNativeBlock([flag](Args args) {
    if (args.size() > 0 && args[0].IsLogical()) *flag = args[0].logical();
    return Value::Logical(*flag);
  }));
  a[2] = Value::FromObject(dialog.shared_from_this());
  a[4] = ActionBlock(std::move(change));
  box->ReDefine(Args(std::span<Value>(a)));
  return box;
}

int ChooseColour(int colour) { return kit::CHOOSECOLOR(colour); }

// An id with no such control in the dialog is skipped silently.
void SetEnabled(gui::Hwnd dialog, int id, bool on) {
  if (const gui::Hwnd c = gui::GetDlgItem(dialog, id)) gui::EnableWindow(c, on);
}

// The sample browse's window shows its look through its object when it has one; here the
// sample is repainted.
void Repaint(gui::Hwnd dialog, int id) {
  if (const gui::Hwnd c = gui::GetDlgItem(dialog, id)) gui::InvalidateRect(c, nullptr, true);
}

// The sample browse (control 300) shows `look`: ui/look's sample when the class is ours.
void ShowColoursSample(gui::Hwnd dialog, const BrowseLook& look, gui::FontPtr font,
                       int column_width, bool classic) {
  SampleBrowse sample;
  sample.look = look;
  sample.font = std::move(font);
  sample.column_width = column_width;
  sample.classic = classic;
  ShowSampleBrowse(gui::GetDlgItem(dialog, 300), sample);
}

// The font of a font description {face, width, height, bold, italic}; nullptr without one.
gui::FontPtr FontOfDescription(const Value& description) {
  // Element 1 (the width) is not used. The height comes from element 2 and is 0 when absent. Bold
  // and italic are false when missing or not logical.
  if (!description.IsArray()) return nullptr;
  const std::vector<Value>& d = description.array()->items;
  if (d.empty() || !d[0].IsText()) return nullptr;
  const int height = d.size() > 2 ? Num(d[2]) : 0;
  const bool bold = d.size() > 3 && d[3].AsLogical(false);
  const bool italic = d.size() > 4 && d[4].AsLogical(false);
  return gui::CreateFont(TrimBlanks(d[0].text()), height, bold ? gui::kFwBold : gui::kFwNormal,
                         italic);
}

// The host's item of the menu option at `position` (AGETMENU()[position]); null without one.
std::shared_ptr<Object> MenuOptionItem(int position) {
  // The position is 1-based. Position 0, which COLORES uses when the host has no LCHKMENU,
  // therefore always gives null.
  const Value menu = CallRegisteredOrNil("AGETMENU");
  if (!menu.IsArray() || position < 1 ||
      position > static_cast<int>(menu.array()->items.size())) {
    return nullptr;
  }
  const Value& item = menu.array()->items[position - 1];
  return item.IsObject() ? item.object() : nullptr;
}

void CheckMenuOption(const std::shared_ptr<Object>& item, bool on) {
  // A missing menu item is ignored. Otherwise the item is sent SetCheck with the logical.
  if (item == nullptr) return;
  std::vector<Value> args = {Value::Logical(on)};
  item->Send("SetCheck", Args(std::span<Value>(args)));
}

// The host's main window (OWND()); null without one.
std::shared_ptr<TWindow> HostMainWindow() {
  const Value main = CallRegisteredOrNil("OWND");
  return main.IsObject() ? std::dynamic_pointer_cast<TWindow>(main.object()) : nullptr;
}

void RunHook(TDialog& dialog) {
  // The slot is cleared before the hook is called. The hook therefore runs for this dialog only,
  // and a hook that registers another one leaves that one pending for the next dialog.
  if (auto hook = std::exchange(PendingColoursHook(), nullptr)) hook(dialog.hWnd);
}

}  // namespace

// Pushes each value of the look into the global browse settings through their setter functions.
// NLINESTYLE, for instance, takes l.line_style.
void LOADBROW(const BrowseLook& l) {
  NLINESTYLE(Value::Int(l.line_style));
  LALTERCLR(Value::Logical(l.alternate));
  NXCLRLINE(Value::Int(l.line_colour));
  NCLRFHDR(Value::Int(l.header_text));
  NCLRBHDR(Value::Int(l.header_back));
  NCLRFOREFOCUS(Value::Int(l.focus_text));
  NCLRBACKFOCUS(Value::Int(l.focus_back));
  NCLRPANE(Value::Int(l.pane));
  NCLRTEXT(Value::Int(l.text));
  NCLRTROW1(Value::Int(l.odd_text));
  NCLRPROW1(Value::Int(l.odd_pane));
  NCLRTROW2(Value::Int(l.even_text));
  NCLRPROW2(Value::Int(l.even_pane));
  NHLINE(Value::Int(l.extra_height));
}

// The whole sample is copied. Then the browse's own text and pane colours are replaced by the even
// rows' colours, so the plain colours follow row 2. A null browse is left alone.
void CHGBROW(const BrowseLook& sample, BrowseLook* browse) {
  if (browse == nullptr) return;
  *browse = sample;
  browse->text = sample.even_text;
  browse->pane = sample.even_pane;
}

// Builds "face, size", then "\n\r", then the style words. Bold alone adds "Negrita ", italic alone
// adds "Cursiva", and both give "Negrita Cursiva". A missing height reads as 0 before NSIZE is
// applied. A value that is not an array gives "".
std::string CFONTTITLE(const Value& description) {
  if (!description.IsArray()) return {};
  const std::vector<Value>& d = description.array()->items;
  auto at = [&](std::size_t i) { return i < d.size() ? d[i] : Value(); };
  std::string text = std::string(TrimBlanks(at(0).AsText())) + ", " +
                     std::to_string(static_cast<long>(std::trunc(NSIZE(at(2).AsNumber(0)))));
  text += "\n\r";
  if (at(3).AsLogical(false)) text += "Negrita ";
  if (at(4).AsLogical(false)) text += "Cursiva";
  return text;
}

// The entry and label colours go back to the system's colours, and the active entry's background
// becomes white. The four report fonts are set to 1 and the four report colours to 0. The browse
// look is then reset too, unless the look is classic.
void RESTCOLORS() {
  AppearanceWorkingCopies& w = WorkingCopies();
  w.desktop = Value::Int(gui::GetSysColor(gui::kColorWindow));
  w.ena1 = Value::Int(gui::GetSysColor(gui::kColorWindowText));
  w.ena2 = Value::Int(kClrWhite);
  w.disa1 = Value::Int(gui::GetSysColor(gui::kColorGrayText));
  w.disa2 = Value::Int(gui::GetSysColor(gui::kColorBtnFace));
  w.say = Value::Int(gui::GetSysColor(gui::kColorWindowText));
  for (auto* font : {NFONTTITULO, NFONTLINEA, NFONTSTOTAL, NFONTTOTAL}) font(Value::Int(1));
  for (auto* colour : {NCLRTITULO, NCLRLINEA, NCLRSTOTAL, NCLRTOTAL}) colour(Value::Int(0));
  RESTBROWSE();
}

void RESTFONT() {
  // The stored description has the same five elements that CFONTTITLE and CLR_CHOOSEFONT read:
  // face, two sizes, bold and italic.
  WorkingCopies().user_font = Value::NewArray(
      {Value::Text(framework::CFONTNAME()), Value::Int(framework::NFONTVSIZE()),
       Value::Int(framework::NFONTHSIZE()), Value::Logical(false), Value::Logical(false)});
}

void HIDEFROMLOOK07(gui::Hwnd dialog) {
  // Nothing changes unless the host's LLOOK07 answers true.
  if (!CallRegisteredOrNil("LLOOK07").AsLogical(false)) return;
  // A child's text matches a list when some entry begins with it (an empty text matches all).
  auto matches = [](const std::string& text, std::initializer_list<std::string_view> list) {
    for (std::string_view entry : list) {
      if (entry.substr(0, text.size()) == text) return true;
    }
    return false;
  };
  // Walks every child of the dialog. Children whose caption begins one of the first entries are
  // hidden, and so is control 300. Every child except the three buttons is moved right by 110
  // pixels, or by 160 for the colour and font buttons. A child with an empty caption matches every
  // list, so it is hidden and never moved.
  for (gui::Hwnd child = gui::GetWindow(dialog, gui::GW_CHILD); child != 0;
       child = gui::GetWindow(child, gui::GW_HWNDNEXT)) {
    const std::string text = gui::GetWindowText(child);
    if (matches(text, {" Estilo de listas", "Configurar", "&Líneas"_w}) ||
        gui::GetDlgCtrlID(child) == 300) {
      gui::ShowWindow(child, gui::SW_HIDE);
    }
    if (!matches(text, {"&Aceptar", "&Cancelar", "A&yuda"})) {
      // The screen rectangle is mapped into the dialog's client coordinates, so the shift is
      // applied to the child's position inside the dialog.
      gui::Rect r = gui::MapWindowRect(0, dialog, gui::GetWindowRect(child));
      int shift = 110;
      if (matches(text, {"C&olores", "&Fuentes"})) shift += 50;
      gui::SetWindowPos(child, 0, r.left + shift, r.top, 0, 0,
                        gui::SWP_NOSIZE | gui::SWP_NOZORDER | gui::SWP_NOACTIVATE);
    }
  }
}

bool CLR_CHOOSEFONT() {
  AppearanceWorkingCopies& w = WorkingCopies();
  // A user font that is not an array is first reset to the framework's font.
  if (!w.user_font.IsArray()) RESTFONT();
  std::vector<Value> items = w.user_font.array()->items;
  // Padding to five elements with nil keeps indexes 0 to 4 in range for shorter descriptions.
  items.resize(5);
  int none = 0;
  // The description is reordered into the chooser's array. It begins with the height (item 2) and
  // the width (item 1), then two zeros. The weight follows, 700 for bold or 400 otherwise, then
  // italic, then more zeros, with the face name last in slot 13.
  const Value logfont =
      Value::NewArray({items[2], items[1], Value::Int(0), Value::Int(0),
                       Value::Int(items[3].AsLogical(false) ? 700 : 400), items[4],
                       Value::Logical(false), Value::Logical(false), Value::Int(0), Value::Int(0),
                       Value::Int(0), Value::Int(0), Value::Int(0), items[0]});
  const Value chosen = kit::CHOOSEFONTH(logfont, &none, 0, 0, 1);
  // Unless the answer has at least 15 items and a true 15th item, the user font is left as it was
  // and the result is false.
  if (!chosen.IsArray() || chosen.array()->items.size() < 15 ||
      !chosen.array()->items[14].AsLogical(false)) {
    return false;
  }
  const std::vector<Value>& c = chosen.array()->items;
  // Bold only with a weight of 700 or more.
  const bool bold = Num(c[4]) >= 700;
  // Written back in description order: the face from slot 13, then slots 1 and 0, then bold and
  // italic.
  w.user_font = Value::NewArray(
      {c[13], c[1], c[0], Value::Logical(bold), Value::Logical(c[5].AsLogical(false))});
  return true;
}

void REFRESHFONT(TSay* label) {
  if (label == nullptr) return;
  label->VarPut(Value::Text(CFONTTITLE(WorkingCopies().user_font)));
  label->Refresh();
}

void REFRESHCOLORS(gui::Hwnd dialog) {
  // The ids are the two entry samples (100, 110) and the label samples (90, 96, 95) that
  // BRWCOLORES defines.
  for (int id : {100, 110, 90, 96, 95}) Repaint(dialog, id);
}

void REFRESHBROWSE(gui::Hwnd dialog) { Repaint(dialog, 300); }

void WSETFONTS(const std::vector<std::shared_ptr<TSay>>& labels) {
  // Each getter is called with nil to read the current font number. Labels are paired in order
  // (titles, lines, subtotals, totals), and any labels past the fourth are ignored.
  Value (*fonts[])(const Value&) = {NFONTTITULO, NFONTLINEA, NFONTSTOTAL, NFONTTOTAL};
  for (std::size_t i = 0; i < labels.size() && i < 4; ++i)
    SELECTFONT(fonts[i]({}), labels[i].get(), false);
}

void RESTBROWSE() {
  if (LCLASSIC().AsLogical(false)) return;  // the classic look keeps the browse look
  // The default BrowseLook is loaded into the global settings.
  LOADBROW(BrowseLook());
}

std::string CDIRINFO() { return std::string(framework::CPATHINFORME().AsText()); }

// The dialog edits the copy `sample`. Only the accept button (500) copies it back into *browse
// through CHGBROW, and the result is true only when the dialog ended with 1.
bool CONFIGBRW(BrowseLook* browse, gui::FontPtr font) {
  if (browse == nullptr) return false;
  BrowseLook sample = *browse;
  // "No lines" starts from the global line style rather than from *browse. A non-numeric global
  // counts as style 5, so lines are drawn.
  bool no_lines = Num(NLINESTYLE(), 5) == 0;
  // Line style 4 selects radio 302 (kind 1); any other style selects 303 (kind 2).
  int kind = browse->line_style == 4 ? 1 : 2;
  bool alternate = browse->alternate;
  bool classic = LCLASSIC().AsLogical(false);
  RegisterSampleBrowseClass();
  TDialog::Options options;
  options.resource = gui::ResourceName(kBrowseLookDialog);
  options.help_id = kHelpId;
  options.font = DialogFont();
  auto dialog = TDialog::New(options);
  TDialog& d = *dialog;
  std::vector<std::shared_ptr<TControl>> keep;
  const auto show_sample = [&] { ShowColoursSample(d.hWnd, sample, font, 100, classic); };
  // In the classic look all sixteen controls are disabled. Otherwise the two line radios need
  // lines, and the line colour (304) needs lines as well as kind 2. The four row-colour buttons
  // (310 to 313) need alternate rows.
  auto enable = [&] {
    const gui::Hwnd h = d.hWnd;
    for (int id : {301, 302, 303, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 315, 316, 317})
      SetEnabled(h, id, !classic);
    if (classic) return;
    SetEnabled(h, 302, !no_lines);
    SetEnabled(h, 303, !no_lines);
    SetEnabled(h, 304, !no_lines && kind == 2);
    for (int id : {310, 311, 312, 313}) SetEnabled(h, id, alternate);
  };
  // The extra row height: a spin field of 0 to 40.
  std::shared_ptr<TGet> extra_height = std::make_shared<TGet>();
  {
    std::array<Value, 20> a;
    a[0] = Value::Int(315);
    // The field's block clamps what it is given, so 55 is stored as 40 and -3 as 0.
    a[1] = Value::FromBlock(MakeNativeBlock([&sample](Args args) {
      if (args.size() > 0 && args[0].IsNumber()) {
        sample.extra_height = std::clamp(static_cast<int>(args[0].num()), 0, 40);
      }
      return Value::Int(sample.extra_height);
    }));
    a[2] = Value::FromObject(d.shared_from_this());
    a[4] = Value::Text("99");
    a[15] = Value::Logical(true);
    a[18] = Value::FromBlock(MakeNativeBlock([](Args) { return Value::Int(0); }));
    a[19] = Value::FromBlock(MakeNativeBlock([](Args) { return Value::Int(40); }));
    extra_height->ReDefine(Args(std::span<Value>(a)));
    keep.push_back(extra_height);
  }
  // Unticking "no lines" restores style 5 whatever the radios held. The global line style is
  // written at once, not on accept.
  keep.push_back(CheckBox(d, 301, &no_lines, [&] {
    sample.line_style = no_lines ? 0 : 5;
    NLINESTYLE(Value::Int(sample.line_style));
    enable();
    show_sample();
  }));
  keep.push_back(CheckBox(d, 309, &alternate, [&] {
    sample.alternate = alternate;
    enable();
    show_sample();
  }));
  // Turning classic on clears alternate rows and gives the pane and header the classic colours.
  // The header text and line become 0, the style 5 and the extra height 0. Turning it off copies
  // the odd rows' colours into text and pane and turns alternate rows on. The header gets its
  // default back colour and the extra height becomes 5.
  keep.push_back(CheckBox(d, 314, &classic, [&] {
    if (classic) {
      sample.alternate = alternate = false;
      sample.pane = sample.header_back = kClrPaneClassic;
      sample.header_text = 0;
      sample.line_colour = 0;
      sample.line_style = 5;
      sample.extra_height = 0;
    } else {
      sample.text = sample.odd_text;
      sample.pane = sample.odd_pane;
      sample.alternate = alternate = true;
      sample.header_text = 0;
      sample.header_back = kClrHeaderBack;
      sample.line_style = no_lines ? 0 : 5;
      sample.extra_height = 5;
    }
    // The spin field re-reads the block, so it shows the new extra height.
    if (extra_height) extra_height->Refresh();
    enable();
    show_sample();
  }));
  keep.push_back(Button(d, 302, [&] {
    kind = 1;
    sample.line_style = 4;
    enable();
    show_sample();
  }));
  keep.push_back(Button(d, 303, [&] {
    kind = 2;
    sample.line_style = 5;
    enable();
    show_sample();
  }));
  struct ColourButton {
    int id;
    int* colour;
    int* also;
  };
  // Each button picks one colour in `sample`. The odd-row buttons 310 and 311 also copy their
  // choice into text and pane. Buttons 307 and 308 are hidden at start, so text and pane change
  // through those two.
  const ColourButton colours[] = {
      {304, &sample.line_colour, nullptr},   {305, &sample.header_text, nullptr},
      {306, &sample.header_back, nullptr},   {307, &sample.text, nullptr},
      {308, &sample.pane, nullptr},          {316, &sample.focus_text, nullptr},
      {317, &sample.focus_back, nullptr},    {310, &sample.odd_text, &sample.text},
      {311, &sample.odd_pane, &sample.pane}, {312, &sample.even_text, nullptr},
      {313, &sample.even_pane, nullptr}};
  for (const ColourButton& c : colours) {
    // The struct is captured by value. Its pointers aim into `sample`, which lives until CONFIGBRW
    // returns.
    keep.push_back(Button(d, c.id, [c, &show_sample] {
      *c.colour = ChooseColour(*c.colour);
      if (c.also != nullptr) *c.also = *c.colour;
      show_sample();
    }));
  }
  // The help button sends the dialog the same key press as F1.
  keep.push_back(
      Button(d, 540, [&d] { gui::SendMessage(d.hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); }));
  keep.push_back(Button(d, 500, [&] {
    // The extra row height as typed (0 to 40).
    bool number = false;
    // The field's text is read once more on accept. A non-number keeps the current extra height,
    // and a number is clamped, so a typed 99 becomes 40.
    const int typed = gui::GetDlgItemInt(d.hWnd, 315, &number);
    if (number) sample.extra_height = std::clamp(typed, 0, 40);
    CHGBROW(sample, browse);
    d.End(1);
  }));
  keep.push_back(Button(d, 501, [&d] { d.End(2); }));
  d.bStart = [&] { RunHook(d); };
  TDialog::ActivateOptions activate;
  activate.centered = true;
  // The radio matching `kind` is checked, and the text and pane buttons are hidden. The enabled
  // states and the sample are set before the dialog shows.
  activate.init = [&](TDialog& dlg) {
    gui::CheckRadioButton(dlg.hWnd, 302, 303, kind == 1 ? 302 : 303);
    for (int id : {307, 308}) {
      if (const gui::Hwnd h = gui::GetDlgItem(dlg.hWnd, id)) gui::ShowWindow(h, gui::SW_HIDE);
    }
    enable();
    show_sample();
    return true;
  };
  d.Activate(activate);
  // The classic flag is stored whichever button closed the dialog.
  LCLASSIC(Value::Logical(classic));
  return d.nResult == 1;
}

// The colours dialog's accept: the user's row saved (and loaded again), the dialog closed.
// The main window's client area (an MDI frame's) takes the desktop colour.
void LGUARDA(TDialog& dialog, const std::string& colorw) {
  SAVECOLORS(colorw);
  const Value desktop = NCLRDESKTOP();
  if (auto frame = std::dynamic_pointer_cast<TMdiFrame>(HostMainWindow());
      frame != nullptr && frame->oWndClient != nullptr && desktop.IsNumber()) {
    frame->oWndClient->SetColor(frame->oWndClient->nClrText,
                                static_cast<gui::ColorRef>(desktop.num()));
    frame->oWndClient->Refresh();
  }
  dialog.End(1);
}

// The colours dialog on the tables the menu option opened.
void BRWCOLORES(const AppearanceTables& tables) {
  // The colour table is ordered by "Codigo". When the user's code is found there, that user's
  // saved colours and fonts are loaded first.
  db::WorkArea* colorw = db::Areas().At(db::Areas().AreaOf(tables.colorw()));
  colorw->SetOrder(colorw->OrderByTag("Codigo"));
  const Value user = framework::CCODUSER();
  if (!user.IsNil() && colorw->Seek(user, false)) LOADCOLORS(tables.colorw(), tables.fonts());

  // The browse sample starts from the look now in force.
  BrowseLook sample = LiveBrowseLook();
  RegisterSampleBrowseClass();
  const std::shared_ptr<TWindow> main_window = HostMainWindow();
  TDialog::Options options;
  options.resource = gui::ResourceName(kColoursDialog);
  options.owner = main_window.get();
  options.help_id = kHelpId;
  options.font = DialogFont();
  auto dialog = TDialog::New(options);
  TDialog& d = *dialog;
  std::vector<std::shared_ptr<TControl>> keep;
  AppearanceWorkingCopies& w = WorkingCopies();
  // Converts a working value to a colour, using the fallback when it is unset or not a number.
  auto colour = [](const Value& v, int fallback) {
    return static_cast<gui::ColorRef>(Num(v, fallback));
  };
  std::vector<std::shared_ptr<TSay>> says;
  // Labels are drawn without their own background. Each one is kept in `says` and in `keep`.
  auto say = [&](int id, std::string text, std::optional<gui::ColorRef> fore) {
    auto s = TSay::ReDefine(
        id, [text] { return Value::Text(text); }, &d, std::nullopt, fore);
    s->lFondo = false;
    says.push_back(s);
    keep.push_back(s);
    return s;
  };
  const auto sys = [](int index) { return static_cast<int>(gui::GetSysColor(index)); };
  // The entry samples: an active field and one that is never editable.
  std::string active_text = "Campo activo", inactive_text = "Campo inactivo";
  // Entry samples keep their text in the given string. Slot 14 holds the read-only flag.
  auto entry = [&](int id, std::string* text, bool read_only) {
    auto get = std::make_shared<TGet>();
    std::array<Value, 20> a;
    a[0] = Value::Int(id);
    a[1] = Value::FromBlock(MakeNativeBlock([text](Args args) {
      if (args.size() > 0 && args[0].IsText()) *text = std::string(args[0].text());
      return Value::Text(*text);
    }));
    a[2] = Value::FromObject(d.shared_from_this());
    a[14] = Value::Logical(read_only);
    get->ReDefine(Args(std::span<Value>(a)));
    keep.push_back(get);
    return get;
  };
  const auto active = entry(100, &active_text, false);
  const auto inactive = entry(110, &inactive_text, true);
  std::vector<std::shared_ptr<TSay>> label_samples;
  // The samples take the working colours (the system's while unset) and are repainted.
  auto refresh_samples = [&] {
    // An unset working colour falls back to the system colour. For example, w.ena2 left nil gives
    // the active field a white background.
    active->SetColor(colour(w.ena1, sys(gui::kColorWindowText)), colour(w.ena2, kClrWhite));
    inactive->SetColor(colour(w.disa1, sys(gui::kColorGrayText)),
                       colour(w.disa2, sys(gui::kColorBtnFace)));
    for (const auto& label : label_samples) {
      label->nClrText = Value::Int(colour(w.say, sys(gui::kColorWindowText)));
    }
    REFRESHCOLORS(d.hWnd);
  };
  label_samples.push_back(say(90, "Textos informativos", colour(w.say, 0)));
  label_samples.push_back(say(96, "Listados ( color y fuente )", colour(w.say, 0)));
  const int report_labels[] = {91, 92, 93, 94};
  const char* titles[] = {"Títulos de columnas", "Líneas de listado", "Subtotales de listado",
                          "Totales de listado"};
  std::vector<std::shared_ptr<TSay>> report;
  // The report labels take the default colour. Their fonts are set at start by WSETFONTS.
  for (int i = 0; i < 4; ++i)
    report.push_back(say(report_labels[i], Cp1252FromUtf8(titles[i]), {}));
  // The font label shows the user font's title. It joins the label samples, so its colour follows
  // w.say.
  auto font_label = say(95, CFONTTITLE(w.user_font), colour(w.say, 0));
  label_samples.push_back(font_label);
  // The sample is drawn in the user font at column width 50, in the current classic setting.
  const auto show_sample = [&] {
    ShowColoursSample(d.hWnd, sample, FontOfDescription(w.user_font), 50,
                      LCLASSIC().AsLogical(false));
  };
  Value (*fonts[])(const Value&) = {NFONTTITULO, NFONTLINEA, NFONTSTOTAL, NFONTTOTAL};
  Value (*report_colours[])(const Value&) = {NCLRTITULO, NCLRLINEA, NCLRSTOTAL, NCLRTOTAL};

  struct ColourButton {
    int id;
    Value* colour;
  };
  const ColourButton colour_buttons[] = {{400, &w.desktop}, {401, &w.ena1},  {402, &w.ena2},
                                         {403, &w.disa1},   {404, &w.disa2}, {405, &w.say}};
  for (const ColourButton& c : colour_buttons) {
    keep.push_back(Button(d, c.id, [c, &refresh_samples] {
      *c.colour = Value::Int(ChooseColour(Num(*c.colour)));
      refresh_samples();
    }));
  }
  for (int i = 0; i < 4; ++i) {
    // Button 406 + i edits report font i. The chosen font number is stored at once.
    keep.push_back(Button(d, 406 + i, [&, i] {
      const int chosen = SELECTFONT(fonts[i]({}), report[i].get(), /*choose=*/true);
      fonts[i](Value::Int(chosen));
      // The colour chosen with the font is the report colour from now on, so that saving maps
      // the font to this very row.
      report_colours[i](Value::Int(NGETCOLORFONT(Value::Int(chosen), DialogFontsAlias())));
    }));
  }
  // Nothing is refreshed when the font chooser gives no font.
  keep.push_back(Button(d, 410, [&] {
    if (!CLR_CHOOSEFONT()) return;
    REFRESHFONT(font_label.get());
    show_sample();
  }));
  // On accept the edited look goes to the global settings at once. The sample is redrawn either
  // way.
  keep.push_back(Button(d, 411, [&] {
    if (CONFIGBRW(&sample, FontOfDescription(w.user_font))) LOADBROW(sample);
    show_sample();
  }));
  // After RESTCOLORS (and RESTBROWSE) the sample is rebuilt from the look now in force.
  keep.push_back(Button(d, 510, [&] {
    RESTCOLORS();
    sample = LiveBrowseLook();
    refresh_samples();
    show_sample();
  }));
  keep.push_back(Button(d, 511, [&] {
    RESTFONT();
    REFRESHFONT(font_label.get());
  }));
  // Sets line style 5 with a fixed line colour and writes the style to the global setting at once.
  keep.push_back(Button(d, 512, [&] {
    sample.line_style = 5;
    sample.line_colour = 6842472;
    NLINESTYLE(Value::Int(5));
    show_sample();
  }));
  keep.push_back(
      Button(d, 540, [&d] { gui::SendMessage(d.hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); }));
  const std::string colorw_alias = tables.colorw();
  keep.push_back(Button(d, 500, [&d, colorw_alias] { LGUARDA(d, colorw_alias); }));
  keep.push_back(Button(d, 501, [&d] { d.End(2); }));
  d.bStart = [&] { RunHook(d); };
  TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](TDialog& dlg) {
    WSETFONTS(report);
    refresh_samples();
    show_sample();
    // The controls are shifted last, after their fonts, colours and sample have been set.
    HIDEFROMLOOK07(dlg.hWnd);
    return true;
  };
  d.Activate(activate);
}

bool COLORES() {
  // The dictionary is reindexed on the information folder before anything else.
  CallRegisteredOrNil("DICTREINDEX", {Value::Text(CDIRINFO()), Value::Logical(false)});
  int option_position = 0;
  if (const FunctionInfo* check = Functions().Find("LCHKMENU");
      check != nullptr && check->fn != nullptr) {
    // LCHKMENU(cName, @nPos): the option's position in the host's menu comes back in nPos.
    std::vector<Value> args = {Value::Text("Colores"), Value::Int(0)};
    // A false answer ends the entry with no dialog. A non-logical answer counts as true. LCHKMENU
    // may write the option's position into args[1].
    if (!check->fn(Args(std::span<Value>(args))).AsLogical(true)) return true;
    option_position = Num(args[1]);
  }
  // LFREEMENU is asked only when it is registered. A false answer ends the entry.
  if (Functions().Find("LFREEMENU") != nullptr && !CallRegisteredOrNil("LFREEMENU").AsLogical(true)) {
    return true;
  }
  {
    // The tables live only within this block. Failing to open them ends the entry, and COLORES
    // still answers true. The menu option stays checked while the dialog runs.
    AppearanceTables tables(/*for_dialog=*/true);
    if (!tables.ok()) return true;
    const std::shared_ptr<Object> item = MenuOptionItem(option_position);
    CheckMenuOption(item, true);
    BRWCOLORES(tables);
    CheckMenuOption(item, false);
  }
  if (auto frame = std::dynamic_pointer_cast<TMdiFrame>(HostMainWindow());
      frame != nullptr && frame->oWndClient != nullptr) {
    frame->oWndClient->Refresh();
  }
  // The stored colours are loaded again once the dialog has closed.
  CARGACOLORES();
  return true;
}

void OnNextAppearanceDialog(std::function<void(gui::Hwnd)> hook) {
  // Replaces any hook still pending. It is used by whichever dialog starts next, BRWCOLORES or
  // CONFIGBRW.
  PendingColoursHook() = std::move(hook);
}

namespace colours_by_name {

// The browse's data that hold its look, by the browse's names.
struct LookMember {
  const char* name;
  int BrowseLook::*field;
};
// Maps each browse data name to its BrowseLook field. The boolean lAlterClr is handled separately.
constexpr LookMember kLookMembers[] = {
    {"nLineStyle", &BrowseLook::line_style},   {"nxClrLine", &BrowseLook::line_colour},
    {"nClrForeHead", &BrowseLook::header_text}, {"nClrBackHead", &BrowseLook::header_back},
    {"nClrForeFocus", &BrowseLook::focus_text}, {"nClrBackFocus", &BrowseLook::focus_back},
    {"nxClrText", &BrowseLook::text},          {"nXClrPane", &BrowseLook::pane},
    {"nClrTRow1", &BrowseLook::odd_text},      {"nClrPRow1", &BrowseLook::odd_pane},
    {"nClrTRow2", &BrowseLook::even_text},     {"nClrPRow2", &BrowseLook::even_pane},
    {"nHLine", &BrowseLook::extra_height},
};

// Whether the object has that data (its class's, or a record's own member).
bool HasData(Object& object, std::string_view name) {
  // A record is searched for its own member by the name as given. Any other object is searched
  // through its class by the upper-cased name.
  if (auto* record = dynamic_cast<DynamicObject*>(&object)) return record->FindMember(name) != nullptr;
  return object.Class().Find(ToUpper(name)) != nullptr;
}

BrowseLook LookOf(Object& browse) {
  BrowseLook look;
  for (const LookMember& m : kLookMembers) {
    // Fields start from the default look. A data item that is missing or not a number keeps the
    // default.
    if (HasData(browse, m.name)) look.*m.field = Num(browse.GetData(m.name), look.*m.field);
  }
  if (HasData(browse, "lAlterClr")) look.alternate = browse.GetData("lAlterClr").AsLogical(look.alternate);
  return look;
}

void PutLook(const BrowseLook& look, Object& browse) {
  for (const LookMember& m : kLookMembers) {
    if (HasData(browse, m.name)) browse.SetData(m.name, Value::Int(look.*m.field));
  }
  if (HasData(browse, "lAlterClr")) browse.SetData("lAlterClr", Value::Logical(look.alternate));
  // The browse's own colours are the even rows' (CHGBROW).
  if (HasData(browse, "nClrText")) browse.SetData("nClrText", Value::Int(look.text));
  if (HasData(browse, "nClrPane")) browse.SetData("nClrPane", Value::Int(look.pane));
}

gui::FontPtr FontOf(Object& browse) {
  // Only an oFont that is a kit font gives a handle; anything else gives null.
  if (!HasData(browse, "oFont")) return nullptr;
  const Value font = browse.GetData("oFont");
  auto* kit_font = font.IsObject() ? dynamic_cast<kit::TFont*>(font.object().get()) : nullptr;
  return kit_font != nullptr ? kit_font->hFont() : nullptr;
}

// CONFIGBRW(oBrw): the dialog on the browse's look, read and written through its data by name.
Value ConfigBrwFn(Args a) {
  // A first argument that is not an object gives false. So does a cancelled dialog, and then the
  // browse is left untouched.
  if (!a[0].IsObject()) return Value::Logical(false);
  Object& browse = *a[0].object();
  BrowseLook look = LookOf(browse);
  if (!CONFIGBRW(&look, FontOf(browse))) return Value::Logical(false);
  PutLook(look, browse);
  return Value::Logical(true);
}

}  // namespace colours_by_name

void RegisterColoursFunctions(FunctionTable& table) {
  // The entry always answers true, even when the host refused or the tables failed to open.
  table.Register("COLORES", [](Args) -> Value { return Value::Logical(COLORES()); });
  table.Register("CONFIGBRW", colours_by_name::ConfigBrwFn);
}

}  // namespace xb::ui
