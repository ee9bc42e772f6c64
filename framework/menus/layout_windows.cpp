/*
 * Creates MDI children, dialogs and browses after first consulting the user's saved layout through
 * LEERCONFBROWSE. A saved window rectangle places the child, and a saved browse font and text
 * colour replace the constructor's own arguments. CONFMDICHILDNEW and CONFACTIVMDICHILD work as a
 * pair: the first creates the child at the saved rectangle, and the second shows it maximised or
 * iconised when the layout calls for that. ENTORNO's dialog lets the user delete the saved layout
 * and restore the fonts. RegisterLayoutWindowFunctions exposes all of these by name and rebuilds
 * their options from positional arguments.
 */
#include "framework/menus/layout_windows.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/dialogs/mdi_area.h"
#include "framework/data/startup.h"
#include "framework/data/logged_user.h"
#include "framework/menus/layouts.h"
#include "framework/menus/main_menu.h"
#include "platform/gui/color.h"
#include "platform/gui/font.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/functions_internal.h"
#include "platform/xbase/text.h"
#include "ui/browse/wbrowse.h"
#include "ui/browse/wbrowse_ex.h"
#include "ui/kit/button.h"
#include "ui/kit/menu.h"
#include "ui/kit/say.h"
#include "ui/look/appearance.h"
#include "ui/look/appearance_tables.h"
#include "ui/look/bitmap.h"
#include "ui/window/mdi_window.h"

namespace xb::framework {
namespace layout_windows {

using namespace xb::literals;

constexpr int kEnvironmentDialog = 20015;
constexpr int kEnvironmentHelpId = 999000006;

// Null when the main window is not an MDI frame.
ui::TMdiFrame* MainFrame() { return dynamic_cast<ui::TMdiFrame*>(MainWindow().get()); }

// The positions of aColSizes, oFont and nClrFore in New's and ReDefine's arguments (0-based).
struct BrowseArgPositions {
  std::size_t count, widths, font, colour;
};
constexpr BrowseArgPositions kNewArgs{30, 6, 14, 16};
constexpr BrowseArgPositions kReDefineArgs{24, 4, 11, 13};

// The order of a saved font record; kFontValues is its length, 16.
enum SavedFont : std::size_t {
  kFace, kWidth, kHeight, kBold, kEscapement, kOrientation, kWeight, kItalic, kUnderline,
  kStrikeOut, kCharSet, kOutPrecision, kClipPrecision, kQuality, kPitchFamily, kColour, kFontValues
};

// A missing or non-numeric value reads as 0.
int IntOf(const std::vector<Value>& f, std::size_t i) {
  return i < f.size() && f[i].IsNumber() ? static_cast<int>(f[i].num()) : 0;
}
bool FlagOf(const std::vector<Value>& f, std::size_t i) {
  return i < f.size() && f[i].IsLogical() && f[i].logical();
}

std::shared_ptr<kit::TFont> FontFromSaved(const std::vector<Value>& f, bool with_pitch) {
  gui::LogFont lf;
  lf.face = std::string(f[kFace].AsText());
  // A negative saved width is made positive.
  lf.width = std::abs(IntOf(f, kWidth));
  lf.height = IntOf(f, kHeight);
  lf.escapement = IntOf(f, kEscapement);
  lf.orientation = IntOf(f, kOrientation);
  lf.weight = IntOf(f, kWeight);
  // A weight of 0 falls back to the bold flag, and a bold flag with a weight of normal or lighter
  // is raised to bold. For example, weight 400 with bold set gives bold.
  if (lf.weight == 0) lf.weight = FlagOf(f, kBold) ? gui::kFwBold : gui::kFwNormal;
  if (FlagOf(f, kBold) && lf.weight <= gui::kFwNormal) lf.weight = gui::kFwBold;
  lf.italic = FlagOf(f, kItalic);
  lf.underline = FlagOf(f, kUnderline);
  lf.strike_out = FlagOf(f, kStrikeOut);
  lf.char_set = IntOf(f, kCharSet);
  lf.out_precision = IntOf(f, kOutPrecision);
  lf.clip_precision = IntOf(f, kClipPrecision);
  lf.quality = IntOf(f, kQuality);
  // The pitch and family are taken only when asked for, which only the New path does.
  if (with_pitch) lf.pitch_and_family = IntOf(f, kPitchFamily);
  return kit::TFont::FromFont(gui::CreateFont(lf));
}

// The browse step applied to a copy of the constructor's arguments, then the browse made by
// `make` and given the framework's look.
std::shared_ptr<ui::TWBrowse> MakeBrowse(
    Args given, const BrowseArgPositions& at, bool with_pitch,
    const std::function<std::shared_ptr<ui::TWBrowse>(Args)>& make) {
  // Copied so the font and colour can be replaced and the list padded without touching the
  // caller's arguments.
  std::vector<Value> args(given.all().begin(), given.all().end());
  if (args.size() < at.count) args.resize(at.count);
  const Value saved = Value::NewArray();
  bool has_font = false;
  int colour = 0;
  // Mode 2 is handed the aColSizes argument and the empty array `saved`; a true answer means
  // `saved` holds a font record.
  if (LEERCONFBROWSE({}, args[at.widths], 2, saved)) {
    const std::vector<Value>& f = saved.array()->items;
    // Only a complete record with a non-blank face replaces the font and colour; otherwise the
    // constructor's own font is kept.
    if (f.size() == kFontValues && !TrimBlanks(f[kFace].AsText()).empty()) {
      has_font = true;
      args[at.font] = Value::FromObject(FontFromSaved(f, with_pitch));
      colour = IntOf(f, kColour);
      args[at.colour] = Value::Int(colour);
    }
  }
  std::shared_ptr<ui::TWBrowse> browse = make(Args(std::span<Value>(args)));
  // A browse that failed to be made is returned without the look.
  if (!browse) return browse;
  browse->nLineStyle = static_cast<int>(ui::NLINESTYLE().AsNumber());
  // LCOLORBRW chooses which system colour paints the pane.
  const int pane = ui::LCOLORBRW().AsLogical(false) ? 15 : 5;
  browse->nXClrPane = Value::Int(gui::GetSysColor(pane));
  browse->LoadLook();
  // The look has its own text colour; the one the user's browse was saved with wins.
  if (has_font && colour != 0) {
    browse->nxClrText = Value::Int(colour);
    // The browse's own pane colour is used when it is a number; otherwise the system colour chosen
    // above is used.
    const gui::ColorRef pane_colour = browse->nClrPane.IsNumber()
                                          ? static_cast<gui::ColorRef>(browse->nClrPane.num())
                                          : gui::GetSysColor(pane);
    browse->SetColor(static_cast<gui::ColorRef>(colour), pane_colour);
  }
  return browse;
}

std::shared_ptr<ui::TControl> TopBar(ui::TWindow& window) {
  return window.oBar ? window.oBar : window.oTop;
}

// A null object becomes nil.
Value ObjectOrNil(const std::shared_ptr<Object>& o) { return o ? Value::FromObject(o) : Value(); }

}  // namespace layout_windows


std::shared_ptr<ui::TMdiChild> CONFMDICHILDNEW(const LayoutChildOptions& o) {
  using namespace layout_windows;
  // A frame with no client area cannot hold children, so no child is made.
  ui::TMdiFrame* frame = o.frame != nullptr ? o.frame : MainFrame();
  if (frame == nullptr || !frame->oWndClient) return nullptr;
  const Value rect = Value::NewArray({Value::Int(o.top), Value::Int(o.left), Value::Int(o.bottom),
                                      Value::Int(o.right)});
  // The rectangle starts from the given coordinates, and whatever it holds after mode 1 is what
  // the child is created with.
  const bool found = LEERCONFBROWSE(o.title, rect, 1, {}, Value::FromObject(frame->oWndClient));
  // The saved rectangle counts as pixels only when one was found and the layout is neither iconic,
  // zoomed nor fixed. Otherwise the coordinates are pixels only if the caller said so.
  const bool placed = found && !LayoutIconic() && !LayoutZoomed() && !LayoutIsFixedWindow();
  const std::vector<Value>& r = rect.array()->items;
  auto child = ui::TMdiChild::New(static_cast<int>(r[0].num()), static_cast<int>(r[1].num()),
                                  static_cast<int>(r[2].num()), static_cast<int>(r[3].num()),
                                  o.title, o.style, o.menu, frame, o.pixel || placed);
  if (child && o.icon) child->SetIcon(o.icon);
  return child;
}

void CONFACTIVMDICHILD(ui::TMdiChild& child, std::string_view show,
                       std::function<void(ui::TWindow&)> init) {
  using namespace layout_windows;
  std::string mode(show);
  // Zoomed wins over iconic, and both override the requested mode.
  if (LayoutZoomed()) {
    mode = "MAXIMIZED";
  } else if (LayoutIconic()) {
    mode = "ICONIZED";
  }
  // A fixed window that is zoomed or iconic is first stretched over the whole MDI area.
  if (LayoutIsFixedWindow() && (LayoutZoomed() || LayoutIconic()) && child.hWnd != 0)
    gui::MoveWindow(child.hWnd, 0, 0, NMDIRIGHT(), NMDIBOTTOM());
  child.Activate(mode, std::move(init));
  // The hand cursor is set on the bar's controls after activation, when the child has a bar or top
  // control.
  if (auto bar = TopBar(child)) OCURSORHAND(bar->aControls);
}

std::shared_ptr<ui::TDialog> CONFDLGNEW(const ui::TDialog::Options& options) {
  using namespace layout_windows;
  // Applies the saved layout for this title before the dialog is created; the answer is not used.
  LEERCONFBROWSE(options.title, Value::NewArray(), 1);
  return ui::TDialog::New(options);
}

std::shared_ptr<ui::TWBrowse> CONFBRWNEW(Args args, bool extended) {
  using namespace layout_windows;
  return MakeBrowse(args, kNewArgs, /*with_pitch=*/true, [extended](Args a) {
    std::shared_ptr<ui::TWBrowse> into;
    // For the extended browse, a TWBrowseEx is handed to New to be filled in place of a plain
    // browse.
    if (extended) into = std::make_shared<ui::TWBrowseEx>();
    return ui::TWBrowse::New(a, into);
  });
}

std::shared_ptr<ui::TWBrowse> CONFBRWREDEFINE(Args args) {
  using namespace layout_windows;
  return MakeBrowse(args, kReDefineArgs, /*with_pitch=*/false,
                    [](Args a) { return ui::TWBrowse::ReDefine(a); });
}

void ENTORNO() {
  using namespace layout_windows;
  // No dialog is shown unless LFREEMENU allows it.
  if (!LFREEMENU()) return;
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kEnvironmentDialog);
  options.title = std::string(" Entorno");
  options.owner = MainWindow().get();
  options.help_id = kEnvironmentHelpId;
  options.font = DialogFont();
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  std::vector<std::shared_ptr<ui::TControl>> controls;
  controls.push_back(ui::TBitmap::ReDefine(600, Value::Text("BMP_LOGO_QZ"), "", dlg, false, false,
                                           /*transparent=*/true));
  const Value question = Value::Text(
      " ¿ Desea recuperar los valores originales de fuentes y tamaños de ventana ?"_w);
  controls.push_back(ui::TSay::ReDefine(90, [question] { return question; }, dlg));
  // Deletes the current user's saved layouts, restores the fonts, tells LSWLOGO to redraw, and
  // closes with result 1.
  controls.push_back(ActionButton(*dlg, 552, [dlg] {
    DELCONFBRW(CCODUSER());
    ui::RESTAURAFONTS();
    CallIfRegistered("LSWLOGO", {Value::Logical(false), Value::Logical(true)});
    dlg->End(1);
  }));
  controls.push_back(ActionButton(*dlg, 553, [dlg] { dlg->End(2); }));
  // Sends F1 to the dialog itself, so its help topic is opened as if the key had been pressed.
  controls.push_back(ActionButton(
      *dlg, 540, [dlg] { gui::SendMessage(dlg->hWnd, gui::WM_KEYDOWN, gui::VK_F1, 0); },
      /*cancels=*/true));
  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  dlg->Activate(activate);
}

void RegisterLayoutWindowFunctions(FunctionTable& table) {
  using namespace layout_windows;
  table.Register("CONFMDICHILDNEW", [](Args a) -> Value {
    LayoutChildOptions o;
    // A missing or non-numeric coordinate or style becomes 0.
    o.top = static_cast<int>(runtime_internal::IntArg(a[0], 0));
    o.left = static_cast<int>(runtime_internal::IntArg(a[1], 0));
    o.bottom = static_cast<int>(runtime_internal::IntArg(a[2], 0));
    o.right = static_cast<int>(runtime_internal::IntArg(a[3], 0));
    if (a[4].IsText()) o.title = a[4].text();
    o.style = static_cast<uint32_t>(runtime_internal::IntArg(a[5], 0));
    if (a[6].IsObject()) o.menu = std::dynamic_pointer_cast<ui::TMenu>(a[6].object());
    if (a[7].IsObject()) o.frame = dynamic_cast<ui::TMdiFrame*>(a[7].object().get());
    if (a[8].IsText() && !a[8].text().empty())
      o.icon = gui::LoadIcon(gui::ResourceName(a[8].text()));
    // The pixel flag comes from the fifteenth argument.
    o.pixel = a[14].AsLogical(false);
    return ObjectOrNil(CONFMDICHILDNEW(o));
  });
  table.Register("CONFACTIVMDICHILD", [](Args a) -> Value {
    if (!a[0].IsObject()) return {};
    auto* child = dynamic_cast<ui::TMdiChild*>(a[0].object().get());
    if (child == nullptr) return {};
    std::function<void(ui::TWindow&)> init;
    // The block is called with the child window once activation runs the init step.
    if (a[2].IsBlock()) {
      const Value block = a[2];
      init = [block](ui::TWindow& w) {
        EvalValue(block, {Value::FromObject(w.shared_from_this())});
      };
    }
    // A non-text show mode becomes "NORMAL".
    CONFACTIVMDICHILD(*child, a[1].IsText() ? a[1].text() : std::string_view("NORMAL"), init);
    return {};
  });
  table.Register("CONFDLGNEW", [](Args a) -> Value {
    // Called by name, this reads the layout itself and then creates the dialog through the
    // registered TDIALOG class's New, with at most the first 17 arguments.
    LEERCONFBROWSE(a[4].IsText() ? a[4].text() : std::string_view(), Value::NewArray(), 1);
    const std::optional<Value> made = CallIfRegistered("TDIALOG");
    if (!made || !made->IsObject()) return {};
    std::vector<Value> args(a.all().begin(), a.all().begin() + std::min<std::size_t>(a.size(), 17));
    return made->object()->Send("New", Args(std::span<Value>(args)));
  });
  table.Register("CONFBRWNEW", [](Args a) -> Value {
    // The twenty-seventh argument chooses the extended browse, and only the first 26 are passed to
    // New, so the flag never reaches the constructor.
    const bool extended = a.size() > 26 && a[26].AsLogical(false);
    std::vector<Value> args(a.all().begin(), a.all().begin() + std::min<std::size_t>(a.size(), 26));
    return ObjectOrNil(CONFBRWNEW(Args(std::span<Value>(args)), extended));
  });
  // ReDefine gets all its arguments unchanged, before padding.
  table.Register("CONFBRWREDEFINE",
                 [](Args a) -> Value { return ObjectOrNil(CONFBRWREDEFINE(a)); });
  table.Register("ENTORNO", [](Args) -> Value {
    ENTORNO();
    return {};
  });
}

}  // namespace xb::framework
