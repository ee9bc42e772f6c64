// The test-script generator: collecting the rows of a window and writing its script.
#include "tools/test_partner.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "platform/gui/clipboard.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/kit/button.h"
#include "ui/kit/control.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/window/dialog.h"
#include "ui/window/folder.h"
#include "ui/window/mdi_window.h"
#include "ui/window/window.h"

namespace xb::tools {
namespace test_partner {
namespace {

// Every line written into a script or a format file ends with CR LF, kept in this one constant so
// all generated lines match.
constexpr const char* kLineEnd = "\r\n";
// SortItems groups controls into cells 18 pixels high and 12 pixels wide, counted from -2. For
// example, a top of 16 is 18 pixels from the origin and falls in row 1, while a top of 15 stays in
// row 0.
constexpr int kCellHeight = 18;
constexpr int kCellWidth = 12;
constexpr int kCellOrigin = -2;

// The folder SETPATHSTORE keeps, one per context, starting as "c:\\" until a text value replaces
// it.
struct StorePath {
  std::string value = "c:\\";
};
// Reached through CurrentContext(), so each context reads and writes its own StorePath.
constinit ContextSlot<StorePath> kStorePathSlot("test tool store path");

// Five blanks for each level above 1; level 1, 0 or a negative level gives no indent. Level 3, for
// example, gives 10 blanks.
std::string Indent(int level) { return std::string(static_cast<size_t>(std::max(0, level - 1)) * 5, ' '); }

std::string Trimmed(std::string_view s) { return std::string(TrimBlanks(s)); }
std::string RTrimmed(std::string_view s) { return std::string(TrimTrailingBlanks(s)); }

// The control object of a child window: a window object (a folder's page, an MDI child), a
// control of the parent window or of the parent control (a bar's buttons), else any control
// attached to the window.
std::shared_ptr<Object> KitObjectOf(gui::Hwnd hwnd) {
  // Tried first, so a handle owned by a window object (a page, an MDI child) is never looked up as
  // a control.
  if (auto window = ui::OWNDFROMHWND(hwnd)) return window;
  const gui::Hwnd parent = gui::GetParent(hwnd);
  if (auto parent_window = ui::OWNDFROMHWND(parent)) {
    // The hWnd check keeps only a control whose own handle is this child.
    if (ui::TControl* c = parent_window->ControlOfHwnd(hwnd); c != nullptr && c->hWnd == hwnd) {
      return c->shared_from_this();
    }
  }
  // Controls that hold other controls (a bar and its buttons) list them in aControls. A match
  // there returns the stored object value itself.
  if (ui::TControl* parent_control = ui::TControl::FromHwnd(parent);
      parent_control != nullptr && parent_control->aControls.IsArray()) {
    for (const Value& v : parent_control->aControls.array()->items) {
      auto* c = v.IsObject() ? dynamic_cast<ui::TControl*>(v.object().get()) : nullptr;
      if (c != nullptr && c->hWnd == hwnd) return v.object();
    }
  }
  // The last resort is any control object attached to the handle. nullptr makes Fill store the raw
  // handle number as the row's object.
  if (ui::TControl* c = ui::TControl::FromHwnd(hwnd)) return c->shared_from_this();
  return nullptr;
}

// Decides whether TTPItem::New descends into an object. Every window counts, even one without
// controls; a control counts only when its aControls is a non-empty array.
bool ObjectHasControls(Object& o) {
  if (dynamic_cast<ui::TWindow*>(&o) != nullptr) return true;
  if (auto* c = dynamic_cast<ui::TControl*>(&o)) {
    return c->aControls.IsArray() && !c->aControls.array()->items.empty();
  }
  return false;
}

// The executable's file name without its folder.
std::string ExeName() {
  // When the path can't be read, the name is empty, and the script's Application= text is empty
  // too.
  const os::Result<std::string> path = os::CurrentEnv().ExecutablePath();
  if (!path.ok()) return "";
  // Converted from UTF-8 to code page 1252, the single-byte encoding the script's own accented
  // literals use.
  return Cp1252FromUtf8(os::LinuxNameOf(*path));
}

// {top, left, bottom, right} of an array value.
gui::Rect RectOfArray(const Value& v) {
  // A non-array gives the default Rect. Missing or non-numeric items read as 0, so {10, 20} gives
  // top 10, left 20 and zeros for bottom and right.
  gui::Rect r;
  if (!v.IsArray()) return r;
  const auto& items = v.array()->items;
  const auto at = [&](size_t i) {
    return i < items.size() ? static_cast<int>(items[i].AsNumber(0)) : 0;
  };
  return gui::Rect{at(1), at(0), at(3), at(2)};
}

// Whether `text` begins with `prefix`.
bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so text shorter than the prefix compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

// The control classes whose rows GenScript moves to level 2 before writing their lines.
bool IsLevelTwoClass(std::string_view cls) {
  static const char* const kClasses[] = {"TGET",      "TMULTIGET", "TRADIO",  "TCHECKBOX",
                                         "TLISTBOX",  "TCOMBOBOX", "TBUTTON", "TBTNBMP",
                                         "TFOLDER"};
  return std::any_of(std::begin(kClasses), std::end(kClasses),
                     [&](const char* c) { return cls == c; });
}

// The width of `text` in pixels on the screen in the default GUI font.
int TextWidthOnScreen(std::string_view text) {
  // A DC of the whole screen with the default GUI font selected; only the extent's width is used.
  gui::Dc dc = gui::GetDC(0);
  dc.SelectObject(gui::GetStockFont(gui::kDefaultGuiFont));
  return gui::GetTextExtentPoint32(dc, text).cx;
}

// `text` followed by blanks up to `pixels` wide (the kit's fill to a pixel width).
std::string PadToPixels(std::string text, int pixels) {
  while (TextWidthOnScreen(text) < pixels) text += ' ';
  // Text already at least `pixels` wide comes back unchanged; otherwise one blank was added at a
  // time, and the text was measured again after each one.
  return text;
}

// The text form of a range end (numbers without blanks, dates in the date format).
std::string RangeText(const Value& v) { return ScriptQuoted(CVALTOCHAR(v)); }

// Two nils mean no range to test. Different types always differ, so nMin nil and nMax 5 is a
// range. Numbers and dates compare by value, anything else by its text form; nMin 0 and nMax 100
// gives true.
bool RangeDiffers(const Value& min, const Value& max) {
  if (min.IsNil() && max.IsNil()) return false;
  if (min.TypeLetter() != max.TypeLetter()) return true;
  if (min.IsNumber()) return min.num() != max.num();
  if (min.IsDate()) return !(min.date() == max.date());
  return CVALTOCHAR(min) != CVALTOCHAR(max);
}

}  // namespace
}  // namespace test_partner

using namespace test_partner;

// Controls are checked before windows; any other object, or nullptr, gives handle 0.
gui::Hwnd HandleOfObject(const Object* o) {
  if (auto* c = dynamic_cast<const ui::TControl*>(o)) return c->hWnd;
  if (auto* w = dynamic_cast<const ui::TWindow*>(o)) return w->hWnd;
  return 0;
}

// The object must be a TDialog with a live handle, its parent window must be a TFolder, and one of
// that folder's aDialogs must have the same handle. Otherwise the result is nullptr.
ui::TFolder* FolderOfPage(const Object* dialog) {
  auto* page = dynamic_cast<const ui::TDialog*>(dialog);
  if (page == nullptr || page->hWnd == 0) return nullptr;
  auto* folder = dynamic_cast<ui::TFolder*>(ui::TControl::FromHwnd(gui::GetParent(page->hWnd)));
  if (folder == nullptr) return nullptr;
  for (const auto& d : folder->aDialogs) {
    if (d != nullptr && d->hWnd == page->hWnd) return folder;
  }
  return nullptr;
}

// The 1-based place of the page among the folder's aDialogs. It is also 1 when the object is no
// page or isn't found, so page 1 can't be told from no page.
int NPAGINA(const Object& dialog) {
  const ui::TFolder* folder = FolderOfPage(&dialog);
  if (folder == nullptr) return 1;
  for (size_t i = 0; i < folder->aDialogs.size(); ++i) {
    if (folder->aDialogs[i] != nullptr && folder->aDialogs[i]->hWnd == HandleOfObject(&dialog)) {
      return static_cast<int>(i) + 1;
    }
  }
  return 1;
}

// -- texts of the script

std::string ScriptQuoted(std::string_view text) {
  // Drops every CR and LF and doubles each double quote, so the text can sit inside a quoted
  // script string: a"b becomes a""b.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\r' || c == '\n') continue;
    if (c == '"') out += '"';
    out += c;
  }
  return out;
}

std::string ScriptCaption(std::string_view text) {
  // Trailing blanks are trimmed and quotes doubled first. A caption holding a blank, a dot or a
  // slash is then wrapped in single quotes, so "Save as" becomes 'Save as'.
  std::string caption = ScriptQuoted(TrimTrailingBlanks(text));
  if (caption.find_first_of(" ./") != std::string::npos) caption = "'" + caption + "'";
  return caption;
}

std::string SETPATHSTORE(const Value& path) {
  // A text argument replaces the stored folder; any other value only reads it. Either way the
  // folder now stored is returned.
  std::string& store = CurrentContext().Get(kStorePathSlot).value;
  if (path.IsText()) store = path.text();
  return store;
}

// True when the rectangles share a non-empty area; whether touching edges count follows
// Rect::IsEmpty.
bool INTERSECTRECT(const gui::Rect& a, const gui::Rect& b) { return !a.Intersect(b).IsEmpty(); }

// `row` is the y coordinate and `col` the x coordinate of the point.
bool PTINRECT(int row, int col, const gui::Rect& rect) { return rect.Contains(gui::Point{col, row}); }

// A handle that is no window, or a window with no width or height, is left alone.
void FLASH(gui::Hwnd hwnd) {
  if (!gui::IsWindow(hwnd)) return;
  const gui::Rect r = gui::GetWindowRect(hwnd);
  const int w = r.Width();
  const int h = r.Height();
  if (w <= 0 || h <= 0) return;
  // The window DC spans the whole window, frame included, so the strips are drawn from (0, 0) in
  // window coordinates.
  gui::Dc dc = gui::GetWindowDC(hwnd);
  constexpr int kFrame = 3;
  constexpr uint32_t kDstInvert = 0x00550009;
  // The top strip is up to 3 rows high. The bottom strip is drawn only below it and shrinks so the
  // two never overlap: with h = 5 the top covers rows 0 to 2 and the bottom rows 3 and 4.
  gui::PatBlt(dc, 0, 0, w, std::min(kFrame, h), kDstInvert);
  if (h > kFrame) gui::PatBlt(dc, 0, h - std::min(kFrame, h - kFrame), w, std::min(kFrame, h - kFrame), kDstInvert);
  // The side strips fill only the rows between the top and bottom strips. With h = 100 they cover
  // rows 3 to 96; with h of 6 or less, none are drawn.
  const int inner = std::max(0, h - 2 * kFrame);
  if (inner > 0) {
    gui::PatBlt(dc, 0, kFrame, std::min(kFrame, w), inner, kDstInvert);
    if (w > kFrame) gui::PatBlt(dc, w - std::min(kFrame, w - kFrame), kFrame, std::min(kFrame, w - kFrame), inner, kDstInvert);
  }
}

// -- TTPItem

std::shared_ptr<TTPItem> TTPItem::New(const Value& object, TTestPartner& owner) {
  // Every row points back at its script through a raw pointer; the script's aItems holds the
  // shared ownership.
  auto item = std::make_shared<TTPItem>();
  item->oTestPartner = &owner;
  item->oObject = object;
  Object* o = item->KitObject();
  // "O" marks a row with a kit object and "N" a row holding only a window handle number.
  // GetLastLabel relies on this letter.
  item->cValtype = o != nullptr ? "O" : "N";
  item->cxClassName = o != nullptr ? std::string(o->ClassName()) : std::string();
  const gui::Hwnd hwnd = item->Handle();
  if (hwnd != 0) {
    const gui::Hwnd parent = gui::GetParent(hwnd);
    // The window's position mapped into its parent's client coordinates, which is where the format
    // file's X and Y come from.
    const gui::Rect r = gui::MapWindowRect(0, parent, gui::GetWindowRect(hwnd));
    // Rows without a kit object store their top 6 pixels higher than the mapped rectangle.
    item->nTop = o != nullptr ? r.top : r.top - 6;
    item->nLeft = r.left;
  }
  const std::string& cls = item->cxClassName;
  if (o != nullptr) {
    // Rows start marked unless one of these rules clears lChecked. Hidden windows, buttons with
    // these captions and group boxes start unmarked, so GenScript skips them until marked.
    if (hwnd != 0 && !gui::IsWindowVisible(hwnd)) item->lChecked = false;
    if (cls == "TBUTTON") {
      const std::string title = gui::GetWindowText(hwnd);
      if (title == "&Cancelar" || title == "A&yuda" || title == "&Salir") item->lChecked = false;
    }
    if (cls == "TGROUP") item->lChecked = false;
    // Only entry fields look for a neighbouring "LUPA" bitmap; the result picks the Busqueda form
    // in ControlLines.
    if (cls == "TGET") item->lTieneLupa = item->ComputeLupa();

    // The folder's row goes into aItems before its pages. Each page, a dialog and so a window,
    // then adds itself and fills its own controls through the last branch. added_ keeps Fill from
    // adding the row a second time.
    if (cls == "TFOLDER" || cls == "TPAGE") {
      owner.aItems.push_back(item);
      if (auto* folder = dynamic_cast<ui::TFolder*>(o)) {
        for (const auto& page : folder->aDialogs) {
          if (page != nullptr) New(Value::FromObject(page), owner);
        }
      }
      item->added_ = true;
    } else if (auto* frame = dynamic_cast<ui::TMdiFrame*>(o); frame != nullptr && cls == "TMDIFRAME") {
      std::shared_ptr<ui::TWindow> active;
      if (frame->oWndClient != nullptr && frame->oWndClient->hWnd != 0) {
        const gui::Hwnd child = static_cast<gui::Hwnd>(
            gui::SendMessage(frame->oWndClient->hWnd, gui::WM_MDIGETACTIVE, 0, 0));
        if (child != 0) active = ui::OWNDFROMHWND(child);
      }
      if (active != nullptr) return New(Value::FromObject(active), owner);
      owner.aItems.push_back(item);
      item->added_ = true;
      if (frame->oWndClient != nullptr) owner.Fill(frame->oWndClient->hWnd);
    } else if (ObjectHasControls(*o) && !StartsWith(cls, "TCOMBOBOX")) {
      owner.aItems.push_back(item);
      item->added_ = true;
      owner.Fill(hwnd);
    }
  }
  // A row that isn't a container is not yet in aItems (added_ stays false); Fill appends it.
  return item;
}

std::shared_ptr<TTPItem> TTPItem::New2(TTestPartner& owner, std::string_view type,
                                       std::string_view var, bool fin, std::string_view ini,
                                       std::string_view end, std::string_view steps,
                                       std::string_view condition, int level) {
  // Statement rows have no object or handle, start unmarked and carry lBucle, which GenScript and
  // GetCaption use to write them as statements.
  auto item = std::make_shared<TTPItem>();
  item->oTestPartner = &owner;
  item->cType = std::string(type);
  item->cVar = std::string(var);
  item->lFin = fin;
  item->cIni = std::string(ini);
  item->cFin = std::string(end);
  item->cSteps = std::string(steps);
  item->cCondicion = std::string(condition);
  item->nNivel = level;
  item->lChecked = false;
  item->lBucle = true;
  item->nXClick = 0;
  item->nYClick = 0;
  return item;
}

// The kit object's handle when there is one; otherwise the handle number stored in oObject; else
// 0.
gui::Hwnd TTPItem::Handle() const {
  if (Object* o = KitObject()) return HandleOfObject(o);
  if (oObject.IsNumber()) return static_cast<gui::Hwnd>(oObject.num());
  return 0;
}

int TTPItem::ControlId() const {
  // Bitmap buttons take the window id from the handle rather than the object's nId.
  if (auto* c = dynamic_cast<ui::TControl*>(KitObject()); c != nullptr && cxClassName != "TBTNBMP") {
    return c->nId;
  }
  return gui::GetDlgCtrlID(Handle());
}

std::string TTPItem::GetLabel() const {
  // Only statics Fill recorded under the same parent window are tried. The first pass widens each
  // static 50 pixels to the right, catching a label on the field's left. The second narrows it to
  // its first 30 pixels and lengthens it 30 downwards, catching a label above. The first overlap
  // in aStatics order wins.
  if (oTestPartner == nullptr) return "";
  const gui::Hwnd hwnd = Handle();
  const gui::Hwnd parent = gui::GetParent(hwnd);
  const gui::Rect field = gui::GetWindowRect(hwnd);
  const auto label_of = [](gui::Hwnd statik) {
    return ScriptCaption(gui::GetWindowText(statik));
  };
  for (const auto& [statik, statik_parent] : oTestPartner->aStatics) {
    if (statik_parent != parent) continue;
    gui::Rect r = gui::GetWindowRect(statik);
    r.right += 50;
    if (INTERSECTRECT(r, field)) return label_of(statik);
  }
  for (const auto& [statik, statik_parent] : oTestPartner->aStatics) {
    if (statik_parent != parent) continue;
    gui::Rect r = gui::GetWindowRect(statik);
    r.right = r.left + 30;
    r.bottom += 30;
    if (INTERSECTRECT(r, field)) return label_of(statik);
  }
  return "";
}

bool TTPItem::ComputeLupa() const {
  // Looks at the TBITMAP controls of the field's window whose CRESNAME, in upper case, is "LUPA".
  // One whose rectangle, widened 50 pixels to the left, overlaps the field makes the field count
  // as having one.
  auto* field = dynamic_cast<ui::TControl*>(KitObject());
  auto* window = field != nullptr ? dynamic_cast<ui::TWindow*>(field->oWnd) : nullptr;
  if (window == nullptr || field->hWnd == 0) return false;
  const gui::Rect rect = gui::GetWindowRect(field->hWnd);
  for (const auto& control : window->aControls) {
    if (control == nullptr || control->ClassName() != "TBITMAP" || control->hWnd == 0) continue;
    const ClassInfo::Entry* res = control->Class().Find("CRESNAME");
    const Value name = res != nullptr && res->get != nullptr ? res->get(*control) : Value();
    if (!name.IsText() || ToUpper(name.text()) != "LUPA") continue;
    gui::Rect bitmap = gui::GetWindowRect(control->hWnd);
    bitmap.left -= 50;
    if (INTERSECTRECT(bitmap, rect)) return true;
  }
  return false;
}

int TTPItem::GetGUIIndex() const {
  // EnumChildWindows also visits deeper descendants, so only direct children of the same parent
  // are counted. The result is the 1-based place in that order, or 0 when the handle isn't met.
  const gui::Hwnd hwnd = Handle();
  int position = 0;
  int found = 0;
  gui::EnumChildWindows(gui::GetParent(hwnd), [&](gui::Hwnd child) {
    if (gui::GetParent(child) != gui::GetParent(hwnd)) return true;
    ++position;
    if (child == hwnd) {
      found = position;
      return false;
    }
    return true;
  });
  return found;
}

std::string TTPItem::GetIndexLabel() const {
  // Walks back from this row (counted as 1) through the run of rows of the same class, stopping at
  // a different class. With TLISTBOX rows labelled "A", unlabelled, then this one, the third finds
  // "A" and gives "A Index=3".
  if (oTestPartner == nullptr) return "";
  const auto& rows = oTestPartner->aItems;
  const auto self = std::find_if(rows.begin(), rows.end(),
                                 [&](const auto& r) { return r.get() == this; });
  if (self == rows.end()) return "";
  int count = 0;
  for (auto it = std::make_reverse_iterator(self + 1); it != rows.rend(); ++it) {
    if ((*it)->cxClassName != cxClassName) break;
    ++count;
    if (!(*it)->cLabel.empty()) return (*it)->cLabel + " Index=" + std::to_string(count);
  }
  return "";
}

std::string TTPItem::GetDefault() const {
  // A multi-line field always gets 200 ones. An entry field takes its buffer length less one for
  // each of ',', '.' and ':' found in the picture, each counted once. A buffer of 10 with
  // "999,999.99" gives eight ones. Dates get a fixed text; other types and negative lengths give
  // none.
  if (cxClassName == "TMULTIGET") return std::string(200, '1');
  auto* get = dynamic_cast<ui::TGet*>(KitObject());
  if (cxClassName != "TGET" || get == nullptr) return "";
  int length = static_cast<int>(get->oGet->buffer().size());
  for (const char sep : {',', '.', ':'}) {
    if (get->cPicture.find(sep) != std::string::npos) --length;
  }
  const char type = get->VarGet().TypeLetter();
  if (type == 'D') return "01-01-01";
  if (type == 'C' || type == 'N') return std::string(static_cast<size_t>(std::max(0, length)), '1');
  return "";
}

std::string TTPItem::GetCaption() const {
  // A statement row shows its own script line without the line end. GenScript isn't const because
  // StatementLines sets lFin, hence the const_cast.
  const std::string ind = Indent(nNivel);
  if (lBucle) {
    std::string line = const_cast<TTPItem*>(this)->GenScript();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
  }
  const std::string text = gui::GetWindowText(Handle());
  // Control rows show the indent, the class padded to 100 pixels, the label padded to 200 pixels
  // and the window text. Rows without a kit object have no label column.
  if (KitObject() == nullptr) return ind + PadToPixels(cxClassName, 100) + text;
  const std::string label = cLabel.empty() ? std::string() : "Label=" + cLabel;
  return ind + PadToPixels(cxClassName, 100) + PadToPixels(label, 200) + text;
}

std::string TTPItem::StatementLines(std::string_view ind) {
  // Each kind sets lFin to true for closing lines (NEXT, LOOP, ENDIF, SENTENCIA) and false for
  // opening ones. ELSE leaves it as it was. An unknown kind gives just the indent.
  std::string line(ind);
  if (cType == "SENTENCIA") {
    line += Trimmed(cCondicion);
    lFin = true;
  } else if (cType == "FOR") {
    line += "For " + Trimmed(cVar) + " = " + Trimmed(cIni) + " To " + Trimmed(cFin);
    const std::string step = Trimmed(cSteps);
    // Step is written only when it reads above 1: "2" adds " Step 2", while "1", "-1" and
    // non-numbers are left out.
    if (std::atof(step.c_str()) > 1) line += " Step " + step;
    lFin = false;
  } else if (cType == "NEXT") {
    line += "Next";
    lFin = true;
  } else if (cType == "DOWHILE") {
    line += "Do While " + Trimmed(cCondicion);
    lFin = false;
  } else if (cType == "LOOP") {
    line += "Loop";
    lFin = true;
  } else if (cType == "IF") {
    line += "If " + Trimmed(cCondicion) + " then";
    lFin = false;
  } else if (cType == "ELSE") {
    line += "Else";
  } else if (cType == "ENDIF") {
    line += "End if";
    lFin = true;
  }
  return line + kLineEnd;
}

std::string TTPItem::GetLines(std::string_view ind) {
  // The field is addressed by its own label, else by the label of an earlier row of its class with
  // an index, else by its control id.
  std::string target;
  if (!cLabel.empty()) {
    target = "EditBox(\"Label=" + cLabel + "\")";
  } else if (const std::string index_label = GetIndexLabel(); !index_label.empty()) {
    target = "EditBox(\"Label=" + index_label + "\")";
  } else {
    target = "EditBox(\"ID=" + std::to_string(ControlId()) + "\")";
  }
  struct Check {
    bool set;
    const char* value;
    const char* word;
  };
  // Each test flag is paired with the text typed in and the word of its comment line in the
  // script.
  const Check checks[] = {{lNegativos, "-1", "negativos"},
                          {lDecimales, "1.1", "decimales"},
                          {lLetras, "qwerty", "letras"},
                          {lMin, "aeiou", "min\xFAsculas"},
                          {lMay, "AEIOU", "may\xFAsculas"},
                          {lSimb, "!$%&/()=?\xBF*{}[]<>@#", "s\xEDmbolos"},
                          {lNum, "0123456789", "n\xFAmeros"}};
  // With no test flag and no range, the field gets one SetText with the script variable, or else
  // its quoted default.
  const bool range = RangeDiffers(nMin, nMax);
  const bool any = range || std::any_of(std::begin(checks), std::end(checks),
                                        [](const Check& c) { return c.set; });
  std::string out;
  if (!any) {
    // During TTestPartner::GenScript this is the unique variable name chosen there; otherwise it
    // is the trimmed cVarName.
    const std::string var = oTestPartner != nullptr ? oTestPartner->ScriptVarOf(*this) : Trimmed(cVarName);
    const std::string value = !var.empty() ? var : "\"" + ScriptQuoted(GetDefault()) + "\"";
    return std::string(ind) + target + ".SetText " + value + kLineEnd;
  }
  // For each flag set: a comment line, a SetText, then an If that compares the field's text and
  // shows a message when they differ.
  for (const Check& c : checks) {
    if (!c.set) continue;
    const std::string v = c.value;
    out += std::string("'Comprobar ") + c.word + kLineEnd;
    out += std::string(ind) + target + ".SetText \"" + v + "\"" + kLineEnd;
    out += "If " + target + ".Text <> \"" + v + "\" Then" + kLineEnd;
    // The "qwerty" test writes its message without the trailing blank the others have.
    out += v == "qwerty" ? std::string(" MsgBox \"Distinto de 'qwerty'\"") + kLineEnd
                         : " MsgBox \"Distinto de '" + v + "' \"" + kLineEnd;
    out += std::string("End If") + kLineEnd;
  }
  // The range test types the lower end, then the upper end, with no comparison after them.
  if (range) {
    out += std::string("'Comprobar rango") + kLineEnd;
    out += std::string(ind) + target + ".SetText \"" + RangeText(nMin) + "\"" + kLineEnd;
    out += std::string(ind) + target + ".SetText \"" + RangeText(nMax) + "\"" + kLineEnd;
  }
  return out + kLineEnd;
}

std::string TTPItem::ControlLines(std::string_view label, int index, std::string_view ind) {
  // Picks the lines by class; classes not listed give no text.
  const std::string& cls = cxClassName;
  const gui::Hwnd hwnd = Handle();
  const std::string id = std::to_string(ControlId());
  const std::string title = gui::GetWindowText(hwnd);
  TTestPartner* owner = oTestPartner;
  // The attach line of the control's window, built only for the classes that need it.
  const auto attach = [&]() { return owner != nullptr ? owner->GenScriptDlg(*this) : std::string(); };
  const std::string other_window =
      "'Si la pulsaci\xF3n del bot\xF3n lleva a otra ventana, incluir su script y descomentar la "
      "l\xEDnea siguiente";
  std::string out;
  // An entry field with a search bitmap: it is attached by id, a key is typed, the Busqueda sub is
  // called, and the script attaches back to the window. lHayLupas records that one was written.
  if (cls == "TGET" && lTieneLupa) {
    if (!label.empty()) out += std::string(kLineEnd) + "'Label=" + std::string(label) + kLineEnd;
    out += std::string(ind) + "EditBox(\"ID=" + id + "\").Attach" + kLineEnd;
    out += std::string(ind) + " EditBox.Type \"{N+}\"" + kLineEnd;
    out += kLineEnd;
    out += std::string(ind) + "Busqueda" + kLineEnd;
    out += attach() + kLineEnd;
    if (owner != nullptr) owner->lHayLupas = true;
  } else if (cls == "TGET") {
    out = GetLines(ind);
  } else if (cls == "TMULTIGET") {
    const std::string var = owner != nullptr ? owner->ScriptVarOf(*this) : Trimmed(cVarName);
    out = std::string(ind) + "EditBox(\"ID=" + id + "\").SetText " +
          (!var.empty() ? var : "\"" + GetDefault() + "\"") + kLineEnd;
  } else if (cls == "TRADIO") {
    out = std::string(ind) + "RadioButton(\"Caption=" + ScriptCaption(title) + "\").Click" + kLineEnd;
    // cLastType holds the class of the row GenScript wrote just before. Every radio right after
    // another radio is written as a comment, so only the first of a run clicks.
    if (owner != nullptr && owner->cLastType == "TRADIO") out = "'" + out;
  } else if (cls == "TCHECKBOX") {
    const std::string caption = ScriptCaption(title);
    // A check box is found by its caption, or by its id when the caption is empty.
    out = std::string(ind) +
          (caption.empty() ? "CheckBox(\"ID=" + id + "\")" : "CheckBox(\"Caption=" + caption + "\")") +
          ".Click" + kLineEnd;
  } else if (cls == "TLISTBOX") {
    // The list's first item is selected; "XXXXXXXX" stands when the list is empty or no TListBox.
    // Index is added only for an index above 1, and TTestPartner::GenScript always passes 0.
    std::string first = "XXXXXXXX";
    if (auto* list = dynamic_cast<ui::TListBox*>(KitObject()); list != nullptr && !list->aItems.empty()) {
      first = ScriptQuoted(list->aItems.front());
    }
    out = std::string(ind) + "ListBox(\"Label=" + std::string(label) +
          (index > 1 ? " Index=" + std::to_string(index) : std::string()) + "\").Select \"" + first +
          "\"" + kLineEnd;
  } else if (cls == "TCOMBOBOX") {
    out = std::string(ind) +
          (label.empty() ? "ComboBox(\"ID=" + id + "\")" : "ComboBox(\"Label=" + std::string(label) + "\")") +
          ".SelectIndex 1" + kLineEnd;
  } else if (cls == "TBUTTON") {
    const std::string caption = ScriptQuoted(TrimTrailingBlanks(title));
    out = std::string(ind) + "Button(\"Caption=" + caption + "\").Click" + kLineEnd + kLineEnd + kLineEnd;
    // Buttons whose caption doesn't start with "&Aceptar" are followed by a comment line and the
    // window's attach line, commented out.
    if (!StartsWith(title, "&Aceptar")) out += other_window + kLineEnd + "'" + attach() + kLineEnd;
  } else if (cls == "TBTNBMP") {
    auto* button = dynamic_cast<ui::TControl*>(KitObject());
    const std::string tip = button != nullptr ? ScriptQuoted(button->cToolTip) : std::string();
    // A bitmap button without a tooltip writes nothing; with one, all its lines are comments.
    if (!tip.empty()) {
      out += std::string(ind) + "'Bot\xF3n " + tip + kLineEnd;
      out += std::string(ind) + "'GUIObject(\"TypeName=GUIObject ID=" + id + "\").Attach" + kLineEnd;
      out += std::string(ind) + "'GUIObject.Click 3, 3" + kLineEnd + kLineEnd + kLineEnd;
      out += other_window + kLineEnd + "'" + attach() + kLineEnd;
    }
  } else if (StartsWith(cls, "TWBROWSE")) {
    out = std::string(ind) + "GUIObject(\"ClassName=TWBROWSE\").Attach" + kLineEnd;
  } else if (cls == "TFOLDER") {
    out = std::string(ind) + "GUIObject(\"ClassName=TFOLDER\").Attach" + kLineEnd;
  } else if (cls == "TDIALOG") {
    // A dialog that is a folder page selects its page by the page's prompt, with '&' removed; a
    // page past the prompts selects an empty text. Any other dialog writes its window's attach
    // line.
    if (ui::TFolder* folder = FolderOfPage(KitObject())) {
      const int page = NPAGINA(*KitObject());
      std::string prompt = static_cast<size_t>(page) <= folder->aPrompts.size()
                               ? folder->aPrompts[static_cast<size_t>(page) - 1]
                               : std::string();
      prompt.erase(std::remove(prompt.begin(), prompt.end(), '&'), prompt.end());
      out += kLineEnd;
      out += "'Solapa " + std::to_string(page) + " de la carpeta " + kLineEnd;
      out += std::string("GUIObject(\"ClassName=TFOLDER\").Attach") + kLineEnd;
      out += std::string(ind) + "GUIObject.TextSelect \"" + ScriptQuoted(Trimmed(prompt)) + "\"" + kLineEnd;
      out += kLineEnd;
    } else {
      out = attach();
    }
  } else if (cls == "TMDICHILD") {
    // The frame is attached by the executable's name in upper case and the frame's caption, then
    // the child by its own caption.
    auto* child = dynamic_cast<ui::TMdiChild*>(KitObject());
    const std::string frame_title =
        child != nullptr && child->oFrame != nullptr ? gui::GetWindowText(child->oFrame->hWnd) : "";
    out += std::string(ind) + "Window(\"Application=" + ScriptQuoted(ToUpper(ExeName())) +
           " Caption='" + ScriptQuoted(RTrimmed(frame_title)) + "'\").Attach" + kLineEnd + kLineEnd;
    out += std::string(ind) + "Window(\" Caption='" + ScriptQuoted(RTrimmed(title)) +
           "'\", tpAttachChild).Attach" + kLineEnd + kLineEnd;
  }
  // Output for a disabled window is turned into comments. The lupa form gets a quote on each line;
  // the other classes get one quote at the start of their text.
  const bool disabled = hwnd != 0 && !gui::IsWindowEnabled(hwnd);
  if (disabled && !out.empty()) {
    if (cls == "TGET" && lTieneLupa) {
      std::string commented;
      size_t start = 0;
      while (start < out.size()) {
        const size_t end = out.find('\n', start);
        const size_t stop = end == std::string::npos ? out.size() : end + 1;
        commented += "'" + out.substr(start, stop - start);
        start = stop;
      }
      out = commented;
    } else {
      out = "'" + out;
    }
  }
  return out;
}

std::string TTPItem::GenScript(std::string_view label, int index, bool blank_first) {
  (void)label;  // the row's own label is always used
  if (lBucle) {
    const std::string lines = StatementLines(Indent(nNivel));
    return blank_first ? kLineEnd + lines : lines;
  }
  // The stored level is changed, not just the written one, so GetCaption and the format file show
  // level 2 afterwards.
  if (IsLevelTwoClass(cxClassName)) nNivel = 2;
  return ControlLines(cLabel, index, Indent(nNivel));
}

// -- TTestPartner

std::shared_ptr<TTestPartner> TTestPartner::New(const Value& window) {
  // The window's own row enters aItems through TTPItem::New's container branches, followed by the
  // rows Fill collects.
  auto script = std::make_shared<TTestPartner>();
  script->oDlg = window;
  TTPItem::New(window, *script);
  return script;
}

std::vector<gui::Hwnd> TTestPartner::SortItems(gui::Hwnd parent, std::vector<gui::Hwnd> handles) {
  // Row by row, left to right, in cells of 18 x 12 pixels from (-2, -2); within a cell the list's
  // order. Every corner counts, also one past the last whole cell of the client area.
  struct Placed {
    int row, col;
    size_t order;
    gui::Hwnd hwnd;
  };
  std::vector<Placed> placed;
  placed.reserve(handles.size());
  // Floor division of the distance from the origin. A top of 34 lies 36 pixels away and gives row
  // 2; a top of -5 lies -3 away and gives row -1.
  const auto cell = [](int pos, int size) {
    const int from = pos - kCellOrigin;
    return from >= 0 ? from / size : -((-from + size - 1) / size);
  };
  for (size_t i = 0; i < handles.size(); ++i) {
    // All positions are compared in the parent's client coordinates.
    const gui::Rect r = gui::MapWindowRect(0, parent, gui::GetWindowRect(handles[i]));
    placed.push_back({cell(r.top, kCellHeight), cell(r.left, kCellWidth), i, handles[i]});
  }
  // stable_sort keeps the child-list order for controls in the same cell.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });
  std::vector<gui::Hwnd> sorted;
  sorted.reserve(placed.size());
  for (const Placed& p : placed) sorted.push_back(p.hwnd);
  return sorted;
}

// The children come in the window manager's sibling order, and only those with WS_VISIBLE in their
// style are kept.
void TTestPartner::Fill(gui::Hwnd parent) {
  std::vector<gui::Hwnd> children;
  for (gui::Hwnd child = gui::GetWindow(parent, gui::GW_CHILD); child != 0;
       child = gui::GetWindow(child, gui::GW_HWNDNEXT)) {
    if ((gui::GetWindowLong(child, gui::GWL_STYLE) & gui::WS_VISIBLE) != 0) children.push_back(child);
  }
  std::vector<std::shared_ptr<TTPItem>> rows;
  for (const gui::Hwnd child : SortItems(parent, std::move(children))) {
    // Static texts become label sources for GetLabel, not rows.
    if (gui::GetClassName(child) == "Static") {
      aStatics.emplace_back(child, parent);
      continue;
    }
    const int id = gui::GetDlgCtrlID(child);
    // Only children with ids from 1 to 65534 become rows.
    if (id <= 0 || id >= 65535) continue;
    std::shared_ptr<Object> object = KitObjectOf(child);
    auto row = TTPItem::New(object != nullptr ? Value::FromObject(object)
                                              : Value::Int(static_cast<int64_t>(child)),
                            *this);
    // Containers already put themselves and their contents into aItems inside New. The plain rows
    // are appended after the loop, so they follow all containers of this parent.
    if (!row->added_) rows.push_back(row);
  }
  for (auto& row : rows) aItems.push_back(row);
  for (auto& row : rows) {
    // Labels are looked up only after the whole loop, when every static of this parent is in
    // aStatics, including statics sorted after the field.
    if (row->cxClassName == "TGET" || StartsWith(row->cxClassName, "TCOMBOBOX")) {
      row->cLabel = row->GetLabel();
    }
  }
}

// The unique name from the running GenScript, else the row's trimmed cVarName.
std::string TTestPartner::ScriptVarOf(const TTPItem& item) const {
  if (const auto it = script_vars_.find(&item); it != script_vars_.end()) return it->second;
  return Trimmed(item.cVarName);
}

std::string TTestPartner::GenScript(bool full) {
  // The variables: rows with a name and more than one value; a name already taken gets 2, 3 ...
  struct Variable {
    std::string name;
    const TTPItem* row;
  };
  std::vector<Variable> variables;
  std::set<std::string> taken;  // upper case: the script's names know no case
  script_vars_.clear();
  for (const auto& row : aItems) {
    const std::string name = Trimmed(row->cVarName);
    // Only rows with a variable name and at least two values get a variable.
    if (name.empty() || row->aSerie.size() <= 1) continue;
    std::string unique = name;
    // A name already taken, in any case, gets 2, 3 and so on: "Cod", then "COD", then "cod" give
    // Cod, COD2 and cod3.
    for (int n = 2; taken.count(ToUpper(unique)) != 0; ++n) unique = name + std::to_string(n);
    taken.insert(ToUpper(unique));
    variables.push_back({unique, row.get()});
    script_vars_[row.get()] = unique;
  }
  std::string out;
  for (const Variable& v : variables) {
    // One string array per variable, sized to its number of values.
    out += "Dim a" + v.name + "(" + std::to_string(v.row->aSerie.size()) + ") As String" + kLineEnd;
  }
  // A full script wraps the rows in Sub Main, after the array declarations.
  if (full) out += std::string(kLineEnd) + "Sub Main()" + kLineEnd + kLineEnd;
  for (const Variable& v : variables) {
    for (size_t i = 0; i < v.row->aSerie.size(); ++i) {
      // The values are assigned 1-based, with trailing blanks trimmed and quotes doubled.
      out += "a" + v.name + "(" + std::to_string(i + 1) + ") = \"" +
             ScriptQuoted(TrimTrailingBlanks(v.row->aSerie[i])) + "\"" + kLineEnd;
    }
    out += kLineEnd;
  }
  for (const Variable& v : variables) out += "Dim " + v.name + " As String" + kLineEnd;
  cLastType.clear();
  for (const auto& row : aItems) {
    // Marked control rows and all statement rows are written, in aItems order.
    if (!row->lChecked && !row->lBucle) continue;
    out += row->GenScript(row->cLabel, 0, false);
    // Kept for the radio rule in ControlLines.
    cLastType = row->cxClassName;
  }
  // A full script always ends with the Busqueda sub, whether or not lHayLupas is set.
  if (full) out += std::string(kLineEnd) + "End Sub" + BusquedaInc();
  // Cleared so ScriptVarOf outside a GenScript falls back to cVarName.
  script_vars_.clear();
  return out;
}

std::string TTestPartner::GenScriptDlg(const TTPItem& item) {
  Object* window = item.KitObject();
  const std::string& cls = item.cxClassName;
  int level = item.nNivel;
  auto* control = dynamic_cast<ui::TControl*>(window);
  auto* bar = control != nullptr ? dynamic_cast<ui::TControl*>(control->oWnd) : nullptr;
  // A control on a bar attaches to the bar's window at level 1.
  if (bar != nullptr && bar->IsKindOf("TBAR")) {
    window = dynamic_cast<Object*>(bar->oWnd);
    level = 1;
  } else if (cls == "TGET" || cls == "TBTNBMP" || cls == "TBUTTON") {
    if (TTPItem* row = TPGetParent(item.Handle())) {
      window = row->KitObject();
      level = row->nNivel;
    }
  }
  // A row without a kit object uses its own handle when no window was found; otherwise the handle
  // is 0.
  const gui::Hwnd hwnd = window != nullptr ? HandleOfObject(window)
                                           : (item.KitObject() == nullptr ? item.Handle() : 0);
  const std::string title = ScriptQuoted(RTrimmed(gui::GetWindowText(hwnd)));
  const std::string exe = ScriptQuoted(ExeName());
  const std::string ind = Indent(level);
  // MDI children attach with tpAttachChild by caption; other windows by class name and caption.
  if (window != nullptr && window->ClassName() == "TMDICHILD") {
    return ind + "Window(\"Application=" + exe + " Caption='" + title + "'\", tpAttachChild).Attach" +
           kLineEnd + kLineEnd;
  }
  return ind + "Window(\"Application=" + exe + " ClassName='" + ScriptQuoted(gui::GetClassName(hwnd)) +
         "' Caption='" + title + "'\").Attach" + kLineEnd + kLineEnd;
}

// The nullptr entry is where the search window's attach line goes. Each entry becomes one CR
// LF-ended line, the first an empty one.
std::string TTestPartner::BusquedaInc() const {
  const std::string exe = ScriptQuoted(ExeName());
  const char* const lines[] = {
      "",
      "Sub Busqueda()",
      "",
      "'Entramos en la lupa",
      nullptr,  // the window
      "",
      "EditBox(\"Index=1\").Attach",
      " EditBox.Type \"{Intro}\"",
      "",
      "RadioButton(\"ID=102\").Attach",
      "if RadioButton(\"ID=102\").Enabled then ",
      " RadioButton.Type \"{Intro}\"",
      "",
      "End if",
      "GUIObject(\"ClassName=TWBROWSE Caption=''\").Attach",
      " GUIObject.Type \"{Intro}\"",
      "",
      "End Sub",
      ""};
  std::string out;
  for (const char* line : lines) {
    out += line != nullptr ? std::string(line)
                           : "Window(\"Application=" + exe +
                                 " ClassName='#32770' Caption='  B\xFAsqueda incremental*'\").Attach";
    out += kLineEnd;
  }
  return out;
}

// Walks back from `row`, clamped to the number of rows, to row 1. Only handle-only rows of class
// Static count. `count` is the number of rows visited: from row 5 with such a row at 3, count is
// 3.
std::string TTestPartner::GetLastLabel(int row, int& count) const {
  count = 0;
  for (int i = std::min(row, static_cast<int>(aItems.size())); i >= 1; --i) {
    ++count;
    const TTPItem& item = *aItems[static_cast<size_t>(i) - 1];
    if (item.cValtype == "N" && gui::GetClassName(item.Handle()) == "Static") {
      return gui::GetWindowText(item.Handle());
    }
  }
  return "";
}

// The full script goes to the clipboard with the dialog's window as owner, or 0 when oDlg is no
// object.
bool TTestPartner::Copy() {
  const gui::Hwnd owner = oDlg.IsObject() ? HandleOfObject(oDlg.object().get()) : 0;
  return gui::WriteClipboardText(owner, GenScript(true));
}

// The first control row whose handle is the parent of `hwnd`. When that row is a folder page, the
// row of the folder's parent window is returned instead, if there is one. A parent of 0 finds
// nothing.
TTPItem* TTestPartner::TPGetParent(gui::Hwnd hwnd) const {
  const gui::Hwnd parent = gui::GetParent(hwnd);
  for (const auto& row : aItems) {
    if (row->lBucle || row->Handle() != parent || parent == 0) continue;
    if (ui::TFolder* folder = FolderOfPage(row->KitObject())) {
      const gui::Hwnd holder = gui::GetParent(folder->hWnd);
      for (const auto& r : aItems) {
        if (!r->lBucle && r->Handle() == holder) return r.get();
      }
    }
    return row.get();
  }
  return nullptr;
}

// `row` is 1-based. The nearest earlier row that is marked or a statement decides: true only when
// it is a radio button.
bool TTestPartner::lAnteriorEsRadio(int row) const {
  for (int i = row - 1; i >= 1; --i) {
    const TTPItem& item = *aItems[static_cast<size_t>(i) - 1];
    if (item.lChecked || item.lBucle) return item.cxClassName == "TRADIO";
  }
  return false;
}

// -- by name

const ClassInfo& TTPItem::Class() const {
  static const ClassInfo info = [] {
    ClassInfo c("TTPITEM");
    c.Bind<&TTPItem::oObject>("oObject")
        .Data("oTestPartner",
              [](Object& self) -> Value {
                TTestPartner* owner = static_cast<TTPItem&>(self).oTestPartner;
                return owner != nullptr ? Value::FromObject(owner->shared_from_this()) : Value();
              })
        .Bind<&TTPItem::cValtype>("cValtype")
        .Bind<&TTPItem::cxClassName>("cxClassName")
        .Bind<&TTPItem::lChecked>("lChecked")
        .Bind<&TTPItem::lBucle>("lBucle")
        .Bind<&TTPItem::nNivel>("nNivel")
        .Bind<&TTPItem::cVarName>("cVarName")
        .Data("aSerie",
              [](Object& self) {
                std::vector<Value> items;
                for (const auto& s : static_cast<TTPItem&>(self).aSerie) items.push_back(Value::Text(s));
                return Value::NewArray(std::move(items));
              },
              [](Object& self, const Value& v) {
                auto& serie = static_cast<TTPItem&>(self).aSerie;
                serie.clear();
                if (v.IsArray()) {
                  for (const Value& e : v.array()->items) serie.push_back(CVALTOCHAR(e));
                }
              })
        .Data("aTeclas",
              [](Object& self) {
                std::vector<Value> items;
                for (const auto& s : static_cast<TTPItem&>(self).aTeclas) items.push_back(Value::Text(s));
                return Value::NewArray(std::move(items));
              },
              [](Object& self, const Value& v) {
                auto& keys = static_cast<TTPItem&>(self).aTeclas;
                keys.clear();
                if (v.IsArray()) {
                  for (const Value& e : v.array()->items) keys.push_back(CVALTOCHAR(e));
                }
              })
        .Bind<&TTPItem::cLabel>("cLabel")
        .Bind<&TTPItem::lTieneLupa>("lTieneLupa")
        .Bind<&TTPItem::lClickear>("lClickear")
        .Bind<&TTPItem::nXClick>("nXClick")
        .Bind<&TTPItem::nYClick>("nYClick")
        .Bind<&TTPItem::lEnter>("lEnter")
        .Bind<&TTPItem::lSelected>("lSelected")
        .Bind<&TTPItem::nTop>("nTop")
        .Bind<&TTPItem::nLeft>("nLeft")
        .Bind<&TTPItem::cType>("cType")
        .Bind<&TTPItem::cVar>("cVar")
        .Bind<&TTPItem::cIni>("cIni")
        .Bind<&TTPItem::cFin>("cFin")
        .Bind<&TTPItem::cSteps>("cSteps")
        .Bind<&TTPItem::cCondicion>("cCondicion")
        .Bind<&TTPItem::lFin>("lFin")
        .Bind<&TTPItem::lIni>("lIni")
        .Bind<&TTPItem::nRec>("nRec")
        .Bind<&TTPItem::nMin>("nMin")
        .Bind<&TTPItem::nMax>("nMax")
        .Bind<&TTPItem::dMin>("dMin")
        .Bind<&TTPItem::dMax>("dMax")
        .Bind<&TTPItem::lMay>("lMay")
        .Bind<&TTPItem::lMin>("lMin")
        .Bind<&TTPItem::lMax>("lMax")
        .Bind<&TTPItem::lNum>("lNum")
        .Bind<&TTPItem::lSimb>("lSimb")
        .Bind<&TTPItem::lNegativos>("lNegativos")
        .Bind<&TTPItem::lDecimales>("lDecimales")
        .Bind<&TTPItem::lLetras>("lLetras")
        .Method("GenScript",
                [](Object& self, Args a) {
                  // The arguments are the label, the index (0 when missing) and whether to begin
                  // with a blank line (false when missing).
                  return Value::Text(static_cast<TTPItem&>(self).GenScript(
                      a[0].AsText(), static_cast<int>(a[1].AsNumber(0)), a[2].AsLogical(false)));
                })
        .Method("GetCaption",
                [](Object& self, Args) { return Value::Text(static_cast<TTPItem&>(self).GetCaption()); })
        .Method("GetLabel",
                [](Object& self, Args) { return Value::Text(static_cast<TTPItem&>(self).GetLabel()); })
        .Method("GetGUIIndex",
                [](Object& self, Args) { return Value::Int(static_cast<TTPItem&>(self).GetGUIIndex()); })
        .Method("GetIndexLabel",
                [](Object& self, Args) {
                  return Value::Text(static_cast<TTPItem&>(self).GetIndexLabel());
                })
        .Method("GetDefault",
                [](Object& self, Args) { return Value::Text(static_cast<TTPItem&>(self).GetDefault()); });
    return c;
  }();
  return info;
}

const ClassInfo& TTestPartner::Class() const {
  static const ClassInfo info = [] {
    ClassInfo c("TTESTPARTNER");
    c.Bind<&TTestPartner::oDlg>("oDlg")
        .Data("aItems",
              [](Object& self) {
                std::vector<Value> items;
                for (const auto& row : static_cast<TTestPartner&>(self).aItems) {
                  items.push_back(Value::FromObject(row));
                }
                return Value::NewArray(std::move(items));
              })
        .Data("aStatics",
              [](Object& self) {
                // Each static as a pair {static handle, parent handle}.
                std::vector<Value> items;
                for (const auto& [statik, parent] : static_cast<TTestPartner&>(self).aStatics) {
                  items.push_back(Value::NewArray({Value::Int(static_cast<int64_t>(statik)),
                                                   Value::Int(static_cast<int64_t>(parent))}));
                }
                return Value::NewArray(std::move(items));
              })
        .Bind<&TTestPartner::cFileName>("cFileName")
        .Bind<&TTestPartner::aObjInfo>("aObjInfo")
        .Bind<&TTestPartner::aObjInfo2>("aObjInfo2")
        .Bind<&TTestPartner::aObjBmps>("aObjBmps")
        .Bind<&TTestPartner::lHayLupas>("lHayLupas")
        .Bind<&TTestPartner::cLastType>("cLastType")
        .Method("GenScript",
                [](Object& self, Args a) {
                  // GenScript by name writes the full script unless its argument is false.
                  return Value::Text(static_cast<TTestPartner&>(self).GenScript(a[0].AsLogical(true)));
                })
        .Method("GenScriptDlg",
                [](Object& self, Args a) -> Value {
                  // Anything but a row gives an empty text.
                  auto* item = a[0].IsObject() ? dynamic_cast<TTPItem*>(a[0].object().get()) : nullptr;
                  if (item == nullptr) return Value::Text("");
                  return Value::Text(static_cast<TTestPartner&>(self).GenScriptDlg(*item));
                })
        .Method("BusquedaInc",
                [](Object& self, Args) {
                  return Value::Text(static_cast<TTestPartner&>(self).BusquedaInc());
                })
        .Method("Copy",
                [](Object& self, Args) {
                  return Value::Logical(static_cast<TTestPartner&>(self).Copy());
                })
        .Method("Destroy", [](Object&, Args) { return Value(); })
        .Method("lAnteriorEsRadio", [](Object& self, Args a) {
          return Value::Logical(
              static_cast<TTestPartner&>(self).lAnteriorEsRadio(static_cast<int>(a[0].AsNumber(0))));
        });
    return c;
  }();
  return info;
}

void RegisterTestPartnerFunctions(FunctionTable& table) {
  // A new script built from the window value passed.
  table.Register("TTESTPARTNER", [](Args a) { return Value::FromObject(TTestPartner::New(a[0])); });
  table.Register("SETPATHSTORE", [](Args a) { return Value::Text(SETPATHSTORE(a[0])); });
  table.Register("GETDLGCTRLID", [](Args a) {
    // The handle comes as a number; a non-number reads as 0.
    return Value::Int(gui::GetDlgCtrlID(static_cast<gui::Hwnd>(a[0].AsNumber(0))));
  });
  table.Register("INTERSECTRECT", [](Args a) {
    // Both rectangles are arrays in {top, left, bottom, right} order.
    return Value::Logical(INTERSECTRECT(RectOfArray(a[0]), RectOfArray(a[1])));
  });
  table.Register("PTINRECT", [](Args a) {
    return Value::Logical(PTINRECT(static_cast<int>(a[0].AsNumber(0)),
                                   static_cast<int>(a[1].AsNumber(0)), RectOfArray(a[2])));
  });
  table.Register("BMPWIDTH", [](Args a) {
    // An unknown handle gives 0 for the size.
    const gui::BitmapPtr b = gui::BitmapFrom(static_cast<gui::Hgdi>(a[0].AsNumber(0)));
    return Value::Int(b != nullptr ? b->width() : 0);
  });
  table.Register("BMPHEIGHT", [](Args a) {
    const gui::BitmapPtr b = gui::BitmapFrom(static_cast<gui::Hgdi>(a[0].AsNumber(0)));
    return Value::Int(b != nullptr ? b->height() : 0);
  });
  table.Register("CREATECOMPATIBLEDC", [](Args a) {
    const gui::Dc* like = gui::DcFrom(static_cast<gui::Hgdi>(a[0].AsNumber(0)));
    // The new DC is registered, and its handle number is what the script gets back.
    return Value::Int(gui::RegisterDc(gui::Dc::CreateCompatible(like)));
  });
  table.Register("CREATECOMPATIBLEBITMAP", [](Args a) {
    const int width = static_cast<int>(a[1].AsNumber(0));
    const int height = static_cast<int>(a[2].AsNumber(0));
    // A width or height of 0 or less gives handle 0 without creating a bitmap.
    if (width <= 0 || height <= 0) return Value::Int(0);
    return Value::Int(gui::HandleOf(gui::CreateBitmap(width, height)));
  });
  table.Register("FLASH", [](Args a) {
    FLASH(static_cast<gui::Hwnd>(a[0].AsNumber(0)));
    return Value();
  });
}

}  // namespace xb::tools
