// The list box and the combo box: their item messages, the keyboard and the mouse through the
// test driver, what reaches the parent, and what they draw (pixel probes).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/gui/png.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

// Fixture that owns a visible popup parent and records what its child controls send it: WM_COMMAND
// notifications in notes_, owner-draw item numbers in drawn_, and the identity fields of
// WM_MEASUREITEM and WM_DRAWITEM in asked_. Tests create controls with Make, act through driver_
// or messages, and read these records back.
class ListComboTest : public GuiTest {
 protected:
  ListComboTest() {
    // Notifications are only recorded and fall through to the nullopt return, while measure and
    // draw requests are answered here with 1.
    parent_ = MakeWindow([this](Hwnd, uint32_t m, WParam w, LParam l) -> std::optional<LResult> {
      // The low word of wParam is the control id and the high word the notification code.
      if (m == WM_COMMAND) notes_.push_back({LoWord(w), HiWord(w)});
      if (m == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MeasureItemStruct*>(l);
        asked_.push_back({w, mis->CtlType, mis->CtlID, 0});
        // Every owner-drawn item is made 20 pixels tall; tests check row positions against this.
        mis->itemHeight = 20;
        return 1;
      }
      if (m == WM_DRAWITEM) {
        const auto* dis = reinterpret_cast<const DrawItemStruct*>(l);
        drawn_.push_back(static_cast<int>(dis->itemID));
        asked_.push_back({w, dis->CtlType, dis->CtlID, dis->hwndItem});
        // hDC carries a pointer to the library's Dc, so it is cast back to draw with FillRect.
        Dc* dc = reinterpret_cast<Dc*>(dis->hDC);
        // Item data holds the colour the test passed to LB_ADDSTRING or CB_ADDSTRING, so each row
        // is painted solid in its own colour and pixel probes can tell the rows apart.
        const BrushPtr b = CreateSolidBrush(static_cast<ColorRef>(dis->itemData));
        FillRect(*dc, Rect{dis->left, dis->top, dis->right, dis->bottom}, *b);
        return 1;
      }
      // Returning no value leaves the message unanswered by this procedure.
      return std::nullopt;
    }, WS_POPUP | WS_VISIBLE, 0, {50, 50, 450, 350});
  }

  // Creates a visible child of parent_ with the given id and sets the 11-pixel MS Sans Serif font,
  // so sizes derived from the font are the same in every test.
  Hwnd Make(const char* cls, uint32_t style, Rect r, int id) {
    const Hwnd h = CreateWindow(cls, "", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.Width(),
                                r.Height(), parent_, id);
    SetWindowFont(h, CreateFont("MS Sans Serif", -11), false);
    return h;
  }

  // One add message per string, with the pointer passed as lParam.
  static void Add(Hwnd h, uint32_t msg, std::initializer_list<const char*> texts) {
    for (const char* t : texts) SendMessage(h, msg, 0, reinterpret_cast<LParam>(t));
  }

  // The zeroed 256-byte buffer gives an empty string when the message writes nothing, such as for
  // an index out of range.
  static std::string TextOf(Hwnd h, uint32_t msg, int index) {
    char buf[256] = {};
    SendMessage(h, msg, static_cast<WParam>(index), reinterpret_cast<LParam>(buf));
    return buf;
  }

  // The notification codes the parent got from control `id`, in order.
  std::vector<int> Codes(int id) const {
    std::vector<int> out;
    for (const auto& n : notes_) {
      if (n.id == id) out.push_back(n.code);
    }
    return out;
  }

  // Relies on the combo box's dropped list being the window FindWindow returns for the list-box
  // class with an empty title.
  static Hwnd DroppedList() { return FindWindow(kListBoxClass, ""); }

  struct Note {
    int id;
    int code;
  };
  // What an owner-drawn control said of itself in WM_MEASUREITEM / WM_DRAWITEM.
  struct Asked {
    // The control id as carried in wParam; 0 would mean a menu's item.
    WParam wparam;
    uint32_t type;
    uint32_t id;
    Hwnd item;  // hwndItem (0 for WM_MEASUREITEM)
    // Defaulted equality lets a test std::find an expected record in asked_.
    bool operator==(const Asked&) const = default;
  };
  // 0 until the constructor creates the window.
  Hwnd parent_ = 0;
  std::vector<Note> notes_;
  std::vector<int> drawn_;
  std::vector<Asked> asked_;
};

TEST_F(ListComboTest, ListBoxItemMessagesSortFindAndKeepTheSelectionOnItsItem) {
  const Hwnd list = Make(kListBoxClass, LBS_SORT | WS_BORDER, {10, 10, 160, 110}, 5);
  // LBS_SORT ignores case, giving Banana, manzana, Pera, Uva.
  Add(list, LB_ADDSTRING, {"Pera", "manzana", "Banana", "Uva"});
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT), 4);
  EXPECT_EQ(TextOf(list, LB_GETTEXT, 0), "Banana");
  EXPECT_EQ(TextOf(list, LB_GETTEXT, 1), "manzana") << "sorted without regard to case";
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 1), 7);
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 9), LB_ERR);
  // Inserting at 0 bypasses sorting: the list becomes Zarzamora, Banana, manzana, Pera, Uva.
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LParam>("Zarzamora")), 0)
      << "an inserted item keeps its place even in a sorted list";
  // Index 9 is past the end of the five items, so the insert fails.
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 9, reinterpret_cast<LParam>("x")), LB_ERR);

  struct FindCase {
    const char* name;
    uint32_t msg;
    int start;
    const char* what;
    LResult found;
  };
  const FindCase finds[] = {
      {"prefix without case", LB_FINDSTRING, -1, "MAN", 2},
      {"prefix after start wraps", LB_FINDSTRING, 2, "ba", 1},
      {"exact refuses a prefix", LB_FINDSTRINGEXACT, -1, "Ban", LB_ERR},
      {"exact without case", LB_FINDSTRINGEXACT, -1, "uva", 4},
      {"missing", LB_FINDSTRING, -1, "Kiwi", LB_ERR},
  };
  // Against Zarzamora(0), Banana(1), manzana(2), Pera(3), Uva(4): a start of -1 searches from the
  // top, while a start of 2 begins after item 2 and wraps round to Banana at 1.
  for (const FindCase& f : finds) {
    EXPECT_EQ(SendMessage(list, f.msg, static_cast<WParam>(f.start),
                          reinterpret_cast<LParam>(f.what)),
              f.found)
        << f.name;
  }

  // Item 3 is Pera, which is also made the selection.
  SendMessage(list, LB_SETITEMDATA, 3, 77);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 3), 77);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 3), 3);
  // Deleting Zarzamora moves Pera to index 2, and both the selection and the item data move with
  // it.
  SendMessage(list, LB_DELETESTRING, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL), 2) << "the selection follows its item";
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2), 77);
  // Index 2 is now the selected item.
  SendMessage(list, LB_DELETESTRING, 2);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL), LB_ERR) << "deleting the selected item unselects";
  // -1 clears the selection and reports LB_ERR.
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, static_cast<WParam>(-1)), LB_ERR);
  // Left with Banana, manzana, Uva: the prefix "u" finds Uva at 2 and selects it.
  EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, static_cast<WParam>(-1),
                        reinterpret_cast<LParam>("u")),
            2);
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT), FontForWindow(list)->metrics().height)
      << "the font's height";
  SendMessage(list, LB_RESETCONTENT);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT), 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL), LB_ERR);
  EXPECT_TRUE(Codes(5).empty()) << "messages are not user actions: no LBN_SELCHANGE";
}

TEST_F(ListComboTest, ListBoxKeysMoveTheSelectionAndScrollIt) {
  // 100 pixels of 13-pixel rows: 7 whole rows.
  const Hwnd list = Make(kListBoxClass, LBS_NOTIFY, {10, 10, 160, 110}, 5);
  SendMessage(list, LB_SETITEMHEIGHT, 0, 13);
  for (int i = 0; i < 20; ++i) {
    const std::string t = "Cuenta " + std::to_string(i);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(t.c_str()));
  }
  // Focus goes to the list first so PressKey reaches it; this is also what sends the LBN_SETFOCUS
  // expected below.
  SetFocus(list);
  struct KeyCase {
    const char* name;
    int vk;
    int sel;
    int top;
  };
  const KeyCase keys[] = {
      {"down from nothing takes the first", VK_DOWN, 0, 0},
      {"down", VK_DOWN, 1, 0},
      {"page down moves a page less a row", VK_NEXT, 7, 1},
      {"end", VK_END, 19, 13},
      {"down at the end stays", VK_DOWN, 19, 13},
      {"page up", VK_PRIOR, 13, 13},
      {"up above the top scrolls", VK_HOME, 0, 0},
      {"up at the top stays", VK_UP, 0, 0},
  };
  // With 7 whole rows over 20 items: page down from 1 goes to 1 + 6 = 7 and scrolls so row 7 is
  // last, top 1. End selects 19 with top 20 - 7 = 13. Page up from 19 goes to 13, already the top.
  // Home goes back to 0.
  for (const KeyCase& k : keys) {
    driver_.PressKey(k.vk);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL), k.sel) << k.name;
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), k.top) << k.name;
  }
  // Six of the eight keys move the selection, so six LBN_SELCHANGE follow the LBN_SETFOCUS.
  EXPECT_EQ(Codes(5), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE,
                                        LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE,
                                        LBN_SELCHANGE}))
      << "a key that does not move the selection says nothing";
  // From item 0, "c" moves to the next item starting with c, Cuenta 1.
  driver_.Type(list, "c");
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL), 1) << "a letter takes the next item starting with it";
}

TEST_F(ListComboTest, ListBoxMouseSelectsDoubleClicksAndTheWheelScrolls) {
  // LBS_NOINTEGRALHEIGHT keeps the full 100 pixels, so a partial eighth row shows below the seven
  // whole ones.
  const Hwnd list = Make(kListBoxClass, LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, {10, 10, 160, 110}, 5);
  const Hwnd quiet = Make(kListBoxClass, LBS_NOINTEGRALHEIGHT, {200, 10, 350, 110}, 6);
  SendMessage(list, LB_SETITEMHEIGHT, 0, 13);
  SendMessage(quiet, LB_SETITEMHEIGHT, 0, 13);
  for (int i = 0; i < 20; ++i) {
    const std::string t = "Fila " + std::to_string(i);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(t.c_str()));
    SendMessage(quiet, LB_ADDSTRING, 0, reinterpret_cast<LParam>(t.c_str()));
  }
  // y = 2 * 13 + 5 falls inside row 2.
  driver_.ClickAt(list, {20, 2 * 13 + 5});
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL), 2);
  EXPECT_TRUE(driver_.HasFocus(list));
  // No capture is left once the button is released.
  EXPECT_EQ(GetCapture(), 0u);
  notes_.clear();
  // Moves the test clock on so the earlier click cannot pair with the next press into a double
  // click.
  clock_.Advance(1000);
  driver_.DoubleClickAt(list, {20, 4 * 13 + 5});
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL), 4);
  // The first press selects row 4 and the second reports the double click.
  EXPECT_EQ(Codes(5), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));

  // The wheel delta goes in the high word; -120, one notch down, is cast to its 16-bit form.
  InjectMouse(WM_MOUSEWHEEL, ClientToScreen(list, {20, 20}), MakeWParam(0, static_cast<uint16_t>(-120)));
  driver_.Pump();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 3) << "three rows a notch";
  // Ten notches would scroll 30 rows, but the top index stops at 20 - 7 = 13.
  SendMessage(list, WM_MOUSEWHEEL, MakeWParam(0, static_cast<uint16_t>(-120 * 10)), 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 13) << "no further than the last page";
  SendMessage(list, WM_MOUSEWHEEL, MakeWParam(0, 120 * 10), 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 0);

  // The same actions on a list without LBS_NOTIFY: its selection moves to row 1, but nothing
  // reaches the parent for id 6.
  driver_.ClickAt(quiet, {20, 5});
  clock_.Advance(1000);
  driver_.DoubleClickAt(quiet, {20, 20});
  EXPECT_EQ(SendMessage(quiet, LB_GETCURSEL), 1);
  EXPECT_TRUE(Codes(6).empty()) << "without LBS_NOTIFY the parent hears nothing";
  // y = 99 lies in row 7 (pixels 91 to 103), which is only partly visible.
  driver_.ClickAt(list, {20, 99});
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL), 7) << "a click below the last whole row: the partial row";
}

// A list longer than 32767 items: its thumb dragged far down shows the rows it was let go at,
// though the notification carries 16 bits of the place.
TEST_F(ListComboTest, ALongListsThumbLandsWhereItIsLetGo) {
  // 40000 items, so top positions run past what a signed 16-bit value holds.
  const Hwnd list = Make(kListBoxClass, WS_VSCROLL, {10, 10, 160, 110}, 5);
  SendMessage(list, LB_SETITEMHEIGHT, 0, 13);
  constexpr int kItems = 40000;
  for (int i = 0; i < kItems; ++i) {
    const std::string t = "Fila " + std::to_string(i);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(t.c_str()));
  }
  const int rows = GetClientRect(list).Height() / 13;
  // x is half a bar width right of the client area, in the vertical scroll bar.
  const int x = GetClientRect(list).right + GetSystemMetrics(SM_CXVSCROLL) / 2;  // on the bar
  const int arrow = GetSystemMetrics(SM_CYHSCROLL);
  // Presses on the thumb just below the top arrow and drags far below the control, so the thumb
  // ends at the bottom.
  driver_.PressAt(list, {x, arrow + 2});
  driver_.MoveTo(list, {x, 900});
  driver_.ReleaseAt(list, {x, 900});
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), kItems - rows) << "the thumb at the end";
  // The shaft is the client height less the two arrow buttons.
  const int shaft = GetClientRect(list).Height() - 2 * arrow;
  // Presses on the thumb, now at the shaft's bottom, and drags it up to nine tenths of the shaft.
  driver_.PressAt(list, {x, arrow + shaft - 3});
  driver_.MoveTo(list, {x, arrow + shaft * 9 / 10});
  driver_.ReleaseAt(list, {x, arrow + shaft * 9 / 10});
  const int top = static_cast<int>(SendMessage(list, LB_GETTOPINDEX));
  // Nine tenths of about 40000 rows lands well past 32767, so a position cut to 16 bits would show
  // the wrong rows.
  EXPECT_GT(top, 32767) << "past the 16 bits";
  EXPECT_LT(top, kItems - rows);
}

TEST_F(ListComboTest, ListBoxDrawsTheSelectionAndAScrollBarOnlyWhileItOverflows) {
  const Hwnd list =
      Make(kListBoxClass, WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, {10, 10, 160, 110}, 5);
  SendMessage(list, LB_SETITEMHEIGHT, 0, 13);
  Add(list, LB_ADDSTRING, {"Uno", "Dos", "Tres"});
  SendMessage(list, LB_SETCURSEL, 1);
  const ColorRef highlight = GetSysColor(kColorHighlight);
  const ColorRef window = GetSysColor(kColorWindow);
  // WS_VSCROLL was asked for, but the style is dropped while all items fit.
  EXPECT_EQ(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL, 0) << "three items fit";
  EXPECT_EQ(GetClientRect(list).Width(), 148);
  // Row 1 (y 13 to 25) is selected, and x = 140 checks that the highlight reaches the right end.
  EXPECT_EQ(driver_.Pixel(list, 140, 13 + 6), highlight) << "the selected row, to its right end";
  EXPECT_EQ(driver_.Pixel(list, 140, 6), window);
  EXPECT_EQ(driver_.Pixel(list, 140, 3 * 13 + 6), window) << "below the items";

  // 15 rows of 13 pixels exceed 98, so the bar appears and takes 16 pixels of width.
  for (int i = 0; i < 12; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>("Más"));
  EXPECT_NE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetClientRect(list).Width(), 148 - 16);
  int min = 0, max = 0;
  GetScrollRange(list, SB_VERT, &min, &max);
  // The range runs to 15 items less 7 whole rows, which is 8.
  EXPECT_EQ(max, 15 - 7);
  const BitmapPtr image = driver_.Capture(list);
  ASSERT_TRUE(image);
  // The bar sits inside the border at the right: arrow buttons of button face at both ends.
  EXPECT_EQ(image->Pixel(1 + 132 + 2, 1 + 2), GetSysColor(kColorBtnFace));
  EXPECT_EQ(image->Pixel(1 + 132 + 2, 98 - 2), GetSysColor(kColorBtnFace));
  EXPECT_EQ(driver_.Pixel(list, 120, 13 + 6), highlight);

  SendMessage(list, LB_SETTOPINDEX, 1);
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
  // With top index 1, the selected row 1 is drawn as the first visible row.
  EXPECT_EQ(driver_.Pixel(list, 120, 6), highlight) << "the selected row scrolled to the top";
  // Client x 140 is past the narrowed 132-pixel client area, on the bar, and y 95 is on its down
  // arrow.
  InjectMouse(WM_LBUTTONDOWN, ClientToScreen(list, {140, 95}));  // the bar's down arrow
  InjectMouse(WM_LBUTTONUP, ClientToScreen(list, {140, 95}));
  driver_.Pump();
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX), 2);

  SendMessage(list, LB_RESETCONTENT);
  EXPECT_EQ(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL, 0) << "gone again when it fits";
  EXPECT_EQ(driver_.Pixel(list, 140, 6), window);
}

TEST_F(ListComboTest, OwnerDrawnListAsksItsParentToMeasureAndDrawEachItem) {
  const Hwnd list = Make(kListBoxClass, LBS_OWNERDRAWFIXED | LBS_NOTIFY, {10, 10, 160, 110}, 5);
  const ColorRef colours[] = {Rgb(255, 0, 0), Rgb(0, 128, 0), Rgb(0, 0, 255)};
  // The lParam is kept as the item's data, here a colour that the parent's WM_DRAWITEM paints.
  for (ColorRef c : colours) SendMessage(list, LB_ADDSTRING, 0, static_cast<LParam>(c));
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT), 20) << "the parent's WM_MEASUREITEM answer";
  // At 20 pixels a row, y 5, 25 and 45 fall in items 0, 1 and 2, and y 65 lies below them.
  EXPECT_EQ(driver_.Pixel(list, 50, 5), colours[0]);
  EXPECT_EQ(driver_.Pixel(list, 50, 25), colours[1]);
  EXPECT_EQ(driver_.Pixel(list, 50, 45), colours[2]);
  EXPECT_EQ(driver_.Pixel(list, 50, 65), GetSysColor(kColorWindow));
  ASSERT_GE(drawn_.size(), 3u);
  // Only the first three draw records are compared, since later repaints may add more.
  EXPECT_EQ(std::vector<int>(drawn_.begin(), drawn_.begin() + 3), (std::vector<int>{0, 1, 2}));
  // With no text, the search compares lParam against each item's data.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WParam>(-1),
                        static_cast<LParam>(colours[1])),
            1)
      << "items without text are found by their data";
  // y 45 is in row 2 at 20 pixels a row.
  driver_.ClickAt(list, {50, 45});
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL), 2) << "rows of the measured height";
}

// WM_MEASUREITEM and WM_DRAWITEM carry the control's id in wParam, as on Windows (0 is a menu's),
// and a combo box's dropped list speaks as the combo box.
TEST_F(ListComboTest, OwnerDrawnControlsNameThemselvesInTheirItemMessages) {
  const Hwnd list = Make(kListBoxClass, LBS_OWNERDRAWFIXED, {10, 10, 160, 110}, 5);
  SendMessage(list, LB_ADDSTRING, 0, static_cast<LParam>(Rgb(255, 0, 0)));
  const Hwnd combo = Make(kComboBoxClass, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                          {200, 10, 350, 150}, 7);
  SendMessage(combo, CB_ADDSTRING, 0, static_cast<LParam>(Rgb(0, 0, 255)));
  SendMessage(combo, CB_SETCURSEL, 0);
  struct Case {
    const char* name;
    std::function<void()> act;
    Asked expected;
  };
  const Case cases[] = {
      {"a list box measures (as it is made)", [&] { SendMessage(list, LB_GETITEMHEIGHT); },
       {5, ODT_LISTBOX, 5, 0}},
      {"a list box draws", [&] {
         // Invalidating and then reading a pixel makes the driver paint, and painting sends
         // WM_DRAWITEM.
         InvalidateRect(list, nullptr, true);
         driver_.Pixel(list, 5, 5);
       },
       {5, ODT_LISTBOX, 5, list}},
      {"a combo box draws its field", [&] {
         InvalidateRect(combo, nullptr, true);
         driver_.Pixel(combo, 5, 5);
       },
       {7, ODT_COMBOBOX, 7, combo}},
      {"a combo box's dropped list draws", [&] {
         // Clicking the combo drops its list, and painting the list asks the parent to draw the
         // item.
         driver_.Click(combo);
         driver_.Pixel(DroppedList(), 5, 5);
       },
       {7, ODT_COMBOBOX, 7, combo}},
  };
  // Each action must leave a record naming its control by the id in wParam and CtlID. asked_ is
  // cleared after each case so the next one sees only its own messages.
  for (const Case& c : cases) {
    c.act();
    EXPECT_NE(std::find(asked_.begin(), asked_.end(), c.expected), asked_.end()) << c.name;
    for (const Asked& a : asked_) EXPECT_NE(a.wparam, 0u) << c.name << ": taken for a menu's";
    asked_.clear();
  }
  // The dropped list is still open from the last case, and its one item is blue.
  EXPECT_EQ(driver_.Pixel(DroppedList(), 60, 10), Rgb(0, 0, 255)) << "the parent drew the item";
}

TEST_F(ListComboTest, DropDownListOpensBelowAndAClickOnAnItemChoosesIt) {
  const Hwnd combo = Make(kComboBoxClass, CBS_DROPDOWNLIST | WS_TABSTOP, {20, 20, 170, 150}, 7);
  // The field is the font's cell height plus 8 pixels.
  const int field = FontForWindow(combo)->metrics().height + 8;
  EXPECT_EQ(GetWindowRect(combo).Height(), field) << "the field only; the rest is the list's room";
  SendMessage(combo, CB_SETITEMHEIGHT, 0, 13);
  Add(combo, CB_ADDSTRING, {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                            "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"});
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT), 12);
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 2), 2);
  EXPECT_EQ(driver_.Text(combo), "Marzo");
  EXPECT_EQ(TextOf(combo, CB_GETLBTEXT, 3), "Abril");
  // Item 8 is Septiembre, ten characters long.
  EXPECT_EQ(SendMessage(combo, CB_GETLBTEXTLEN, 8), 10);
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WParam>(-1),
                        reinterpret_cast<LParam>("mayo")),
            4);
  // The search starts after Mayo at 4, so the first J is Junio at 5.
  EXPECT_EQ(SendMessage(combo, CB_FINDSTRING, 4, reinterpret_cast<LParam>("J")), 5);

  // The click focuses the combo and drops its list, hence CBN_SETFOCUS before CBN_DROPDOWN.
  driver_.Click(combo);
  ASSERT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 1);
  const Hwnd list = DroppedList();
  ASSERT_NE(list, 0u);
  ASSERT_TRUE(driver_.IsVisible(list));
  ComboBoxInfo info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  EXPECT_EQ(info.hwndList, list);
  EXPECT_EQ(info.hwndItem, 0u) << "a drop-down list has no edit part";
  EXPECT_TRUE(info.dropped);
  const Rect cr = GetWindowRect(combo);
  const Rect lr = GetWindowRect(list);
  EXPECT_EQ(lr.top, cr.bottom) << "right below the box";
  EXPECT_EQ(lr.left, cr.left);
  EXPECT_EQ(lr.Width(), cr.Width());
  // The created height of 130 less the field and 2 border pixels, cut to whole 13-pixel rows, plus
  // the border back: a 21-pixel field would give (130 - 21 - 2) / 13 = 8 rows, 106 pixels.
  EXPECT_EQ(lr.Height(), (130 - field - 2) / 13 * 13 + 2) << "as many rows as the created height holds";
  EXPECT_EQ(GetActiveWindow(), parent_) << "the list does not take the activation";
  EXPECT_EQ(driver_.Pixel(list, 60, 2 * 13 + 6), GetSysColor(kColorHighlight))
      << "the current item is highlighted in the list";
  EXPECT_EQ(Codes(7), (std::vector<int>{CBN_SETFOCUS, CBN_DROPDOWN}));

  notes_.clear();
  // The point over row 5 in list coordinates, mapped into the combo's client coordinates for the
  // injected move.
  const Point on_item = MapWindowPoint(list, combo, {60, 5 * 13 + 6});
  InjectMouse(WM_MOUSEMOVE, ClientToScreen(combo, on_item));
  driver_.Pump();
  EXPECT_EQ(driver_.Pixel(list, 60, 5 * 13 + 6), GetSysColor(kColorHighlight)) << "hover";
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL), 2) << "hovering does not choose";
  driver_.ClickAt(list, {60, 5 * 13 + 6});
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 0);
  EXPECT_FALSE(driver_.IsVisible(list));
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL), 5);
  EXPECT_EQ(driver_.Text(combo), "Junio");
  // Choosing sends CBN_SELENDOK and CBN_CLOSEUP before CBN_SELCHANGE.
  EXPECT_EQ(Codes(7), (std::vector<int>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_EQ(driver_.Pixel(combo, 120, 10), GetSysColor(kColorHighlight))
      << "the focused field shows its item highlighted";

  notes_.clear();
  driver_.Click(combo);
  // A click on the parent, away from both the field and the list.
  driver_.ClickAt(parent_, {300, 250});
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 0) << "a click elsewhere closes it";
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL), 5);
  EXPECT_EQ(Codes(7), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ListComboTest, DropDownListKeysDropMoveChooseAndCancel) {
  const Hwnd combo = Make(kComboBoxClass, CBS_DROPDOWNLIST | WS_TABSTOP, {20, 20, 170, 150}, 7);
  Add(combo, CB_ADDSTRING, {"Caja", "Bancos", "Clientes", "Proveedores"});
  SetFocus(combo);
  // While the list is closed, Down changes the selection at once without dropping the list.
  driver_.PressKey(VK_DOWN);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL), 0) << "closed, an arrow chooses at once";
  EXPECT_EQ(driver_.Text(combo), "Caja");
  notes_.clear();

  struct Step {
    const char* name;
    int vk;
    bool alt;
    bool dropped;
    int sel;
  };
  const Step steps[] = {
      {"F4 drops", VK_F4, false, true, 0},
      {"down moves in the open list only", VK_DOWN, false, true, 0},
      {"Esc closes leaving the selection", VK_ESCAPE, false, false, 0},
      {"Alt+Down drops", VK_DOWN, true, true, 0},
      {"end", VK_END, false, true, 0},
      {"Enter takes the highlighted item", VK_RETURN, false, false, 3},
      {"F4 again", VK_F4, false, true, 3},
      {"up", VK_UP, false, true, 3},
      {"F4 closes taking it", VK_F4, false, false, 2},
  };
  // While the list is open, arrows move only the highlight and CB_GETCURSEL holds until Enter or
  // F4 takes it, while Esc cancels. From 0, End highlights 3 and Enter takes it; after reopening,
  // Up highlights 2 and F4 takes it.
  for (const Step& s : steps) {
    // The last argument holds Alt down.
    driver_.PressKey(s.vk, false, false, s.alt);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE) != 0, s.dropped) << s.name;
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL), s.sel) << s.name;
  }
  // Each opening sends CBN_DROPDOWN. A cancel sends CBN_SELENDCANCEL then CBN_CLOSEUP, and a take
  // sends CBN_SELENDOK, CBN_CLOSEUP and CBN_SELCHANGE.
  EXPECT_EQ(Codes(7),
            (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_DROPDOWN,
                              CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE, CBN_DROPDOWN,
                              CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
  // The items are unsorted, so from Clientes at 2 the search for "b" wraps round to Bancos at 1.
  driver_.Type(combo, "b");
  EXPECT_EQ(driver_.Text(combo), "Bancos") << "a letter picks the next item starting with it";
}

TEST_F(ListComboTest, DropDownComboTypesInItsEditAndTakesItemsIntoIt) {
  const Hwnd combo = Make(kComboBoxClass, CBS_DROPDOWN | CBS_AUTOHSCROLL, {20, 20, 170, 120}, 8);
  Add(combo, CB_ADDSTRING, {"Efectivo", "Tarjeta", "Transferencia"});
  // The combo's edit child, found by its class.
  const Hwnd edit = driver_.FindByClass(combo, kEditClass);
  ASSERT_NE(edit, 0u);
  EXPECT_EQ(GetDlgCtrlID(edit), 1001);
  driver_.Type(edit, "Che");
  EXPECT_EQ(driver_.Text(combo), "Che");
  // The typed text matches no item, so nothing is selected.
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL), CB_ERR);
  const std::vector<int> typed = Codes(8);
  // One CBN_EDITCHANGE for each typed character.
  EXPECT_EQ(std::count(typed.begin(), typed.end(), CBN_EDITCHANGE), 3);
  notes_.clear();
  driver_.PressKey(VK_F4);
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 1) << "F4 in the edit part drops the list";
  // From no selection, two Downs highlight Efectivo and then Tarjeta.
  driver_.PressKey(VK_DOWN);
  driver_.PressKey(VK_DOWN);
  driver_.PressKey(VK_RETURN);
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 0);
  EXPECT_EQ(driver_.Text(combo), "Tarjeta");
  EXPECT_EQ(driver_.Text(edit), "Tarjeta");
  EXPECT_EQ(Codes(8), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}))
      << "no CBN_EDITCHANGE for the combo's own change of text";
  SendMessage(combo, CB_SETCURSEL, 2);
  EXPECT_EQ(driver_.Text(edit), "Transferencia");
  // A click in the edit part leaves the list closed.
  driver_.Click(edit);
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 0) << "a click in the edit part types";
  const Rect c = GetClientRect(combo);
  // Eight pixels in from the right edge at half height, on the drop button.
  driver_.ClickAt(combo, {c.right - 8, c.bottom / 2});
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 1) << "the button drops it";
  // wParam 0 closes the list.
  SendMessage(combo, CB_SHOWDROPDOWN, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 0);
}

// A dialog holding both: Esc and Enter close the open list, not the dialog; the picture is
// written for a look when XB_GUI_PICTURES names a folder.
TEST_F(ListComboTest, InADialogTheOpenListTakesEnterAndEscape) {
  DialogTemplate t = Template("Cuentas", {0, 0, 200, 120});
  AddItem(t, "LISTBOX", 101, "", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
          {8, 8, 90, 60});
  AddItem(t, "COMBOBOX", 102, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, {108, 8, 192, 78});
  AddItem(t, "BUTTON", IDOK, "Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, {140, 100, 190, 114});
  std::vector<int> commands;
  // Records each command id and answers 1 only to WM_INITDIALOG.
  const Hwnd dlg = CreateDialogIndirect(t, parent_, [&](Hwnd, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_COMMAND) commands.push_back(LoWord(w));
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ASSERT_NE(dlg, 0u);
  ShowWindow(dlg, SW_SHOW);
  const Hwnd list = GetDlgItem(dlg, 101);
  const Hwnd combo = GetDlgItem(dlg, 102);
  for (int i = 0; i < 12; ++i) {
    const std::string text = "Cuenta 43000" + std::to_string(i);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(text.c_str()));
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(text.c_str()));
  }
  SendMessage(list, LB_SETCURSEL, 3);
  SetFocus(combo);
  // Alt+Down drops the combo's list.
  driver_.PressKey(VK_DOWN, false, false, true);
  ASSERT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 1);
  driver_.PressKey(VK_DOWN);
  driver_.PressKey(VK_DOWN);
  const Hwnd dropped = DroppedList();
  ASSERT_NE(dropped, 0u);
  const int ih = static_cast<int>(SendMessage(combo, CB_GETITEMHEIGHT));
  EXPECT_EQ(GetWindowRect(dropped).top, GetWindowRect(combo).bottom);
  // The dropped list's client height is a whole number of rows.
  EXPECT_EQ(GetClientRect(dropped).Height() % ih, 0) << GetClientRect(dropped).Height();
  EXPECT_GE(GetClientRect(dropped).Height(), 4 * ih) << "rows of the template's height";
  // From no selection, two Downs highlight item 1, at y from ih to 2 * ih.
  EXPECT_EQ(driver_.Pixel(dropped, 100, ih + ih / 2), GetSysColor(kColorHighlight));

  // The picture is written only when the variable names a folder.
  if (const char* dir = std::getenv("XB_GUI_PICTURES")) {
    // The dialog with the dropped list laid over it, as a screen would show them.
    const BitmapPtr picture = driver_.Capture(dlg);
    const BitmapPtr over = driver_.Capture(dropped);
    Dc dst = Dc::ForSurface(picture);
    Dc src = Dc::ForSurface(over);
    const Rect dr = GetWindowRect(dlg);
    const Rect lr = GetWindowRect(dropped);
    // The list is its own window, so its capture is copied onto the dialog's at the offset between
    // their screen rectangles.
    BitBlt(dst, lr.left - dr.left, lr.top - dr.top, over->width(), over->height(), &src, 0, 0,
           kSrcCopy);
    // WritePngFile is expected to return an empty string.
    EXPECT_EQ(WritePngFile((std::filesystem::path(dir) / "list_combo_dialog.png").string(),
                           *picture),
              "");
  }

  driver_.PressKey(VK_ESCAPE);
  EXPECT_TRUE(IsWindow(dlg) && driver_.IsVisible(dlg)) << "Esc closed the list only";
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE), 0);
  EXPECT_TRUE(std::find(commands.begin(), commands.end(), IDCANCEL) == commands.end());
  // After Esc nothing is selected, so F4 and Down highlight item 0 and Enter takes it.
  driver_.PressKey(VK_F4);
  driver_.PressKey(VK_DOWN);
  driver_.PressKey(VK_RETURN);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL), 0);
  EXPECT_TRUE(std::find(commands.begin(), commands.end(), IDOK) == commands.end())
      << "Enter chose the item without pressing the default button";
  // With the list closed, Enter goes to the dialog's default button, which sends IDOK.
  driver_.PressKey(VK_RETURN);
  EXPECT_TRUE(std::find(commands.begin(), commands.end(), IDOK) != commands.end())
      << "with the list closed Enter is the dialog's again";
  // Destroying the dialog destroys the combo, and with it the combo's dropped list.
  DestroyWindow(dlg);
  EXPECT_FALSE(IsWindow(dropped)) << "the list goes with its combo box";
}

}  // namespace
}  // namespace xb::gui::testing
