/*
 * Keeps a process-wide picture strip for menu items, a 4000 x 16 bitmap cut into 16-pixel slots
 * that MenuStripSlotFor fills by picture name, and draws, measures and picks owner-drawn items of
 * the kit's menus. MENUDRAWITEM lays an item out in fixed columns: a picture box from x 0 to 17,
 * the text from x 25, and the keys ending 18 pixels before the right edge. It reads the item's
 * picture back from the strip slot numbered by its nBitmap. DrawKitMenuItem, MeasureKitMenuItem
 * and KitMenuChar find the TMenuItem by command id or submenu handle across every menu, and
 * KitMenuMessage routes three window messages to them. DELBMPMNU drops the strip, so the next slot
 * request rebuilds it and numbers slots from 1 again.
 */
#include "ui/kit/menu_draw.h"

#include <algorithm>

#include "platform/gui/bmp.h"
#include "platform/gui/color.h"
#include "platform/gui/gdi_handles.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/menu.h"
#include "ui/kit/menu_builder.h"

namespace xb::ui {
namespace {

constexpr int kStripWidth = 4000;
constexpr int kSlot = 16;

struct Strip {
  gui::BitmapPtr bitmap;
  gui::BitmapPtr placeholder;
  std::vector<MenuStripSlot> slots;
};

Strip& TheStrip() {
  static auto* strip = new Strip;
  return *strip;
}

// The draw structure's hDC field holds the address of a kit Dc, not a raw handle.
gui::Dc& DcOf(const gui::DrawItemStruct& dis) { return *reinterpret_cast<gui::Dc*>(dis.hDC); }

// The kit's raised and sunken boxes: one-pixel lines on the rectangle's inclusive edges.
void Box(gui::Dc& dc, const gui::Rect& r, bool raised) {
  const gui::ColorRef light = gui::GetSysColor(gui::kColorBtnHighlight);
  const gui::ColorRef dark = gui::GetSysColor(gui::kColorBtnShadow);
  const gui::BrushPtr top_left = gui::CreateSolidBrush(raised ? light : dark);
  const gui::BrushPtr bottom_right = gui::CreateSolidBrush(raised ? dark : light);
  // Edges are inclusive: for r {0, 0, 17, 20} the bottom line is row 20 across x 0..17 and the
  // right line is column 17 across y 0..20.
  gui::FillRect(dc, {r.left, r.top, r.right, r.top + 1}, *top_left);
  gui::FillRect(dc, {r.left, r.top, r.left + 1, r.bottom}, *top_left);
  gui::FillRect(dc, {r.left, r.bottom, r.right + 1, r.bottom + 1}, *bottom_right);
  gui::FillRect(dc, {r.right, r.top, r.right + 1, r.bottom + 1}, *bottom_right);
}

}  // namespace

std::string MenuTextToDraw(std::string_view prompt) {
  std::string text(prompt);
  // Without a "-" the prompt is returned unchanged.
  if (text.find('-') == std::string::npos) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The match is case-sensitive. "Save-Alt+S" becomes "Save-\t\tAlt+S", which SplitMenuKeys then
    // splits into "Save-" and "Alt+S".
    if (text.compare(i, 3, "Alt") == 0) out += "\t\t";
    out += text[i];
  }
  return out;
}

namespace {

// The item of the kit's menus with that command or submenu handle.
std::shared_ptr<TMenuItem> FindItem(uint32_t id) {
  for (const auto& menu : TMenu::AllMenus()) {
    // The first menu in AllMenus order that holds the id wins.
    if (auto item = menu->GetMenuItem(static_cast<int>(id))) return item;
  }
  return nullptr;
}

}  // namespace

void MakeMenuStrip() {
  Strip& s = TheStrip();
  // Returns at once while a strip exists, so the strip is made only once until DELBMPMNU clears
  // it.
  if (s.bitmap != nullptr) return;
  s.bitmap = gui::CreateBitmap(kStripWidth, kSlot);
  s.bitmap->Fill(gui::Rgb(192, 192, 192));  // the light-grey stock brush
  s.placeholder = gui::CreateBitmap(16, 1);
}

gui::BitmapPtr MenuStrip() { return TheStrip().bitmap; }
gui::BitmapPtr MenuPlaceholder() { return TheStrip().placeholder; }
const std::vector<MenuStripSlot>& MenuStripSlots() { return TheStrip().slots; }

// Names are matched by a linear scan of the slots.
int MenuStripSlotFor(const std::string& name, const gui::Bitmap* picture) {
  MakeMenuStrip();
  Strip& s = TheStrip();
  auto it = std::find_if(s.slots.begin(), s.slots.end(),
                         [&](const MenuStripSlot& slot) { return slot.name == name; });
  if (it == s.slots.end()) {
    s.slots.push_back({name, 0});
    // The new slot's number is its 1-based position. The third new name gets slot 3, drawn at x =
    // 3 * 16 + 1 = 49 and spanning columns 49..64.
    const int slot = static_cast<int>(s.slots.size());
    if (picture != nullptr) {
      // Copied unchanged; past the strip's right edge nothing is kept.
      gui::Dc memory = gui::Dc::CreateCompatible();
      memory.SelectObject(s.bitmap);
      gui::DrawBitmap(memory, *picture, slot * kSlot + 1, 0);
    }
    // The iterator is taken again after push_back, because the append may have moved the slots.
    it = s.slots.end() - 1;
  }
  // The count rises both for a new name and for one already in the strip.
  ++it->count;
  return static_cast<int>(it - s.slots.begin()) + 1;
}

void DELBMPMNU() {
  Strip& s = TheStrip();
  if (s.bitmap == nullptr) return;
  s.bitmap = nullptr;
  s.placeholder = nullptr;
  // With the slots cleared, numbering restarts at 1 on the next MenuStripSlotFor call.
  s.slots.clear();
}

void PINTAMENUS() {
  const gui::BitmapPtr strip = MenuStrip();
  const auto path = os::ResolvePath("c:\\temp\\menus.bmp");
  // Failure covers three cases: no strip, a path that does not resolve, or WriteBmpFile returning
  // a non-empty error text.
  if (strip == nullptr || !path.ok() || !gui::WriteBmpFile(path.value(), *strip).empty()) {
    const FunctionInfo* box = Functions().Find("MSGINFO");
    // The message appears only if a script function named MSGINFO is registered; otherwise the
    // failure passes silently.
    if (box != nullptr && box->fn != nullptr) {
      std::vector<Value> args = {Value::Text("No se pudo crear el bitmap")};
      box->fn(Args(std::span<Value>(args)));
    }
  }
}

std::vector<Value> GETDRAWISR(const gui::DrawItemStruct& dis) {
  return {Value::Int(dis.CtlType),   Value::Int(dis.CtlID),
          Value::Int(dis.itemID),    Value::Int(dis.itemAction),
          Value::Int(dis.itemState), Value::Int(static_cast<int64_t>(dis.hwndItem)),
          Value::Int(static_cast<int64_t>(dis.hDC)), Value::Int(dis.top),
          Value::Int(dis.left),      Value::Int(dis.bottom),
          Value::Int(dis.right),     Value::Int(static_cast<int64_t>(dis.itemData))};
}

bool DRAWSTATESTRING(gui::Dc& dc, const gui::Brush* brush, std::string_view text, int x, int y,
                     int width, int height, unsigned flags) {
  return gui::DrawStateText(dc, brush, text, x, y, width, height, flags);
}

namespace {

constexpr int kMenuTextLeft = 25;     // where the text starts (absolute x)
constexpr int kMenuArrowColumn = 18;  // the submenu arrow's column at the right; the keys end there

// A tick in the picture box, three pixels thick, in the colour.
void DrawMenuTick(gui::Dc& dc, const gui::Rect& box, gui::ColorRef colour) {
  const gui::BrushPtr ink = gui::CreateSolidBrush(colour);
  // For a box {0, 0, 17, 19}, cx = 8 and cy = 9, so the tick spans columns 5..11.
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  for (int i = 0; i < 7; ++i) {
    // Columns 0..2 step down from cy - 1 to cy + 1, and columns 3..6 climb from cy to cy - 3,
    // giving a short stroke then a long one.
    const int y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
    gui::FillRect(dc, {cx - 3 + i, y, cx - 2 + i, y + 3}, *ink);
  }
}

// The arrow of an item that opens a submenu, pointing right.
void DrawSubmenuArrow(gui::Dc& dc, const gui::DrawItemStruct& dis, gui::ColorRef colour) {
  const gui::BrushPtr ink = gui::CreateSolidBrush(colour);
  // The arrow starts 11 pixels left of the item's right edge.
  const int x = dis.right - kMenuArrowColumn / 2 - 2;
  const int cy = (dis.top + dis.bottom) / 2;
  // The four columns are 7, 5, 3 and 1 pixels tall and centred on cy, forming a triangle that
  // points right.
  for (int i = 0; i < 4; ++i) gui::FillRect(dc, {x + i, cy - 3 + i, x + i + 1, cy + 4 - i}, *ink);
}

// The text before the first tab, and what follows the tabs (the keys).
std::pair<std::string, std::string> SplitMenuKeys(const std::string& text) {
  const size_t tab = text.find('\t');
  if (tab == std::string::npos) return {text, {}};
  // The whole run of tabs is skipped, so "Save-\t\tAlt+S" gives {"Save-", "Alt+S"}; trailing tabs
  // alone leave no keys.
  const size_t keys = text.find_first_not_of('\t', tab);
  return {text.substr(0, tab), keys == std::string::npos ? std::string() : text.substr(keys)};
}

}  // namespace

std::optional<bool> MENUDRAWITEM(const gui::DrawItemStruct& dis, std::string_view prompt,
                                 bool has_submenu, const gui::BitmapPtr& item_bitmap) {
  if (dis.itemAction == gui::ODA_FOCUS) return false;
  if (dis.itemAction != gui::ODA_DRAWENTIRE && dis.itemAction != gui::ODA_SELECT) {
    return std::nullopt;
  }
  gui::Dc& dc = DcOf(dis);
  const auto [label, keys] = SplitMenuKeys(MenuTextToDraw(prompt));
  const gui::Rect item{dis.left, dis.top, dis.right, dis.bottom};
  const gui::BrushPtr menu_brush = gui::GetSysColorBrush(gui::kColorMenu);
  // The whole item is painted in the menu colour first, because the text below is drawn with a
  // transparent background.
  gui::FillRect(dc, item, *menu_brush);
  const bool selected = (dis.itemState & gui::ODS_SELECTED) != 0;
  const bool grayed = (dis.itemState & gui::ODS_GRAYED) != 0;
  const bool checked = (dis.itemState & gui::ODS_CHECKED) != 0;
  // The DC's colours and background mode are saved here and restored before returning.
  const gui::ColorRef old_back = dc.bk_color();
  const gui::ColorRef old_text = dc.text_color();
  const int old_mode = dc.SetBkMode(gui::kTransparent);
  gui::ColorRef ink = gui::GetSysColor(gui::kColorMenuText);
  if (selected && !grayed) {
    ink = gui::GetSysColor(gui::kColorHighlightText);
    dc.SetBkColor(gui::GetSysColor(gui::kColorHighlight));
    // The highlight starts at left + 19, leaving the picture column in the menu colour.
    gui::FillRect(dc, {dis.left + 19, dis.top, dis.right, dis.bottom},
                  *gui::GetSysColorBrush(gui::kColorHighlight));
  }
  dc.SetTextColor(ink);
  // The box's right edge is the fixed x 17, not an offset from left.
  const gui::Rect image{dis.left, dis.top, 17, dis.bottom - 1};
  // The raised box is drawn only for a selected, enabled, unchecked item.
  if (selected && !grayed && !checked) Box(dc, image, true);
  if (checked) {
    // Pushed in: a sunken box on a lighter ground, the picture or a tick inside it.
    Box(dc, image, false);
    // This colour lies halfway between the menu colour and white.
    const gui::ColorRef lighter = gui::HalfwayColor(gui::GetSysColor(gui::kColorMenu), gui::kWhite);
    gui::FillRect(dc, {image.left + 1, image.top + 1, image.right, image.bottom},
                  *gui::CreateSolidBrush(lighter));
  }
  bool pictured = false;
  if (item_bitmap != nullptr) {
    // item_bitmap only decides whether to look for a picture; the slot comes from the item found
    // by its id among the menus' direct items.
    const std::shared_ptr<TMenuItem> found = BUSCAITEM(static_cast<int>(dis.itemID));
    const gui::BitmapPtr strip = MenuStrip();
    if (found != nullptr && found->nBitmap > 0 && strip != nullptr) {
      auto picture = gui::CreateBitmap(16, 16);
      {
        gui::Dc from = gui::Dc::CreateCompatible();
        from.SelectObject(strip);
        gui::Dc to = gui::Dc::CreateCompatible();
        to.SelectObject(picture);
        // Slot n is read from x = n * 16 + 1, the same offset MenuStripSlotFor drew at; slot 2
        // reads columns 33..48.
        gui::BitBlt(to, 0, 0, 16, 16, &from, found->nBitmap * 16 + 1, 0, gui::kSrcCopy);
      }
      // A checked picture stays in its colours on the pushed-in ground: greyed, it would be a
      // grey square; a greyed item's picture is embossed.
      if (grayed && !checked) {
        gui::DrawStateBitmap(dc, nullptr, *picture, dis.left + 1, dis.top + 1, 0, 0,
                             gui::kDstBitmap | gui::kDssDisabled);
      } else {
        // The picture's top-left pixel colour is treated as transparent.
        gui::DrawBitmapTransparent(dc, *picture, dis.left + 1, dis.top + 1, picture->Pixel(0, 0));
      }
      pictured = true;
    }
  }
  // The tick stands in for a picture only on a checked item, and is drawn grey when the item is
  // greyed.
  if (checked && !pictured) {
    DrawMenuTick(dc, image, gui::GetSysColor(grayed ? gui::kColorGrayText : gui::kColorMenuText));
  }
  // The keys end at the arrow column, so those of all the items stand in one column.
  int keys_x = dis.right - kMenuArrowColumn;
  // With a right edge at 200 and keys 40 pixels wide, keys_x = 200 - 18 - 40 = 142.
  if (!keys.empty()) keys_x -= gui::GetTextExtentPoint32(dc, keys).cx;
  if (grayed) {
    // Greyed text is drawn embossed through DrawState, with '&' prefixes processed, starting at
    // absolute x 25.
    DRAWSTATESTRING(dc, menu_brush.get(), label, kMenuTextLeft, dis.top + 2, dis.right - kMenuTextLeft,
                    dis.right - kMenuTextLeft, gui::kDstPrefixText | gui::kDssDisabled);
    if (!keys.empty()) {
      DRAWSTATESTRING(dc, menu_brush.get(), keys, keys_x, dis.top + 2, dis.right - keys_x,
                      dis.right - keys_x, gui::kDstPrefixText | gui::kDssDisabled);
    }
  } else {
    gui::Rect r{kMenuTextLeft, dis.top + 2, dis.right, dis.bottom};
    // Enabled text is drawn in the ink chosen above, which is the highlight-text colour on a
    // selected item.
    gui::DrawText(dc, label, r, gui::kDtLeft);
    if (!keys.empty()) {
      gui::Rect k{keys_x, dis.top + 2, dis.right, dis.bottom};
      gui::DrawText(dc, keys, k, gui::kDtLeft);
    }
  }
  if (has_submenu) {
    DrawSubmenuArrow(dc, dis, grayed ? gui::GetSysColor(gui::kColorGrayText) : ink);
  }
  dc.SetBkColor(old_back);
  dc.SetTextColor(old_text);
  dc.SetBkMode(old_mode);
  // True for every drawn item, whatever was painted.
  return true;
}

bool DrawKitMenuItem(const gui::DrawItemStruct& dis) {
  // Only menu requests that carry a DC are handled; anything else is left to the caller.
  if (dis.CtlType != gui::ODT_MENU || dis.hDC == 0) return false;
  // itemID holds a command id, or a submenu handle for an item that opens a submenu; FindItem
  // accepts both.
  const std::shared_ptr<TMenuItem> item = FindItem(dis.itemID);
  if (item == nullptr) return false;
  // A nullopt result (an action other than draw or select) counts as not handled.
  return MENUDRAWITEM(dis, item->cPrompt, item->SubMenu() != nullptr, item->hBitmap)
      .value_or(false);
}

bool MeasureKitMenuItem(gui::MeasureItemStruct* mis) {
  if (mis == nullptr || mis->CtlType != gui::ODT_MENU) return false;
  const std::shared_ptr<TMenuItem> item = FindItem(mis->itemID);
  if (item == nullptr) return false;
  gui::Dc dc = gui::Dc::CreateCompatible();
  // The text is measured in the default GUI font.
  dc.SelectObject(gui::GetStockFont(gui::kDefaultGuiFont));
  const auto [label, keys] = SplitMenuKeys(MenuTextToDraw(item->cPrompt));
  gui::Rect r{0, 0, 0, 0};
  // With kDtCalcRect nothing is drawn; only r takes the text's size.
  gui::DrawText(dc, label, r, gui::kDtCalcRect);
  int width = kMenuTextLeft + r.Width() + kMenuArrowColumn;
  // Keys keep at least 12 pixels from the text.
  if (!keys.empty()) width += 12 + gui::GetTextExtentPoint32(dc, keys).cx;
  mis->itemWidth = static_cast<uint32_t>(width);
  // Rows are never shorter than 19 pixels: text 13 pixels high gives 17, which is raised to 19.
  mis->itemHeight = static_cast<uint32_t>(std::max(19, r.Height() + 4));
  return true;
}

int KitMenuChar(int ch, gui::Hmenu menu) {
  const int n = gui::GetMenuItemCount(menu);
  const char wanted = ToUpper(static_cast<char>(ch));
  for (int i = 0; i < n; ++i) {
    const gui::Hmenu sub = gui::GetSubMenu(menu, i);
    // The id is looked up the same way DrawKitMenuItem does it: the submenu handle for a submenu
    // item, the command id otherwise.
    const uint32_t id = sub != 0 ? static_cast<uint32_t>(sub) : gui::GetMenuItemID(menu, i);
    const std::shared_ptr<TMenuItem> item = FindItem(id);
    // Inactive items and items the kit does not know are skipped.
    if (item == nullptr || !item->lActive) continue;
    const std::string& p = item->cPrompt;
    // Only the first single '&' counts as the mnemonic. "&&" is a literal ampersand and is stepped
    // over, so "Save && &Quit" answers to Q, and a trailing '&' is ignored.
    for (size_t k = 0; k + 1 < p.size(); ++k) {
      if (p[k] != '&') continue;
      if (p[k + 1] == '&') {
        ++k;
        continue;
      }
      // The comparison ignores case, and the first matching position is returned.
      if (ToUpper(p[k + 1]) == wanted) return i;
      break;
    }
  }
  return -1;
}

bool KitMenuMessage(uint32_t msg, gui::WParam w, gui::LParam l, gui::LResult* result) {
  switch (msg) {
    case gui::WM_MENUCHAR: {
      // The low word of w carries the typed character, and l carries the menu's handle.
      const int position = KitMenuChar(gui::LoWord(static_cast<uintptr_t>(w)),
                                       static_cast<gui::Hmenu>(l));
      if (position < 0) return false;
      *result = static_cast<gui::LResult>(
          gui::MakeWParam(static_cast<uint16_t>(position), gui::MNC_EXECUTE));
      return true;
    }
    case gui::WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const gui::DrawItemStruct*>(l);
      // l points to the draw structure, and a result of 1 reports that the item was drawn.
      if (dis == nullptr || dis->CtlType != gui::ODT_MENU || !DrawKitMenuItem(*dis)) return false;
      *result = 1;
      return true;
    }
    case gui::WM_MEASUREITEM: {
      auto* mis = reinterpret_cast<gui::MeasureItemStruct*>(l);
      // Measuring writes the size into the structure l points to, and a result of 1 reports it was
      // measured.
      if (mis == nullptr || mis->CtlType != gui::ODT_MENU || !MeasureKitMenuItem(mis)) return false;
      *result = 1;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace xb::ui
