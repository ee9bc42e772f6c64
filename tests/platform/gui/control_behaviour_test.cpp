// The standard controls: buttons of every kind, edit fields, scroll bars, progress meters and
// statics, driven with the mouse and keyboard and checked by pixel probes.
#include <algorithm>

#include "platform/xbase/text.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

// Every test builds its controls on one visible popup parent. Its procedure logs each WM_COMMAND
// and the code of each scroll message, then returns nullopt so the message gets its default
// handling.
class ControlTest : public GuiTest {
 protected:
  ControlTest() {
    parent_ = MakeWindow([this](Hwnd, uint32_t m, WParam w, LParam l) -> std::optional<LResult> {
      // The control id is in the low word of wParam, the notification code in the high word, and
      // the sending control in lParam.
      if (m == WM_COMMAND) notes_.push_back({LoWord(w), HiWord(w), static_cast<Hwnd>(l)});
      // Only the scroll code in the low word is kept, not the position.
      if (m == WM_VSCROLL || m == WM_HSCROLL) scrolls_.push_back(LoWord(w));
      return std::nullopt;
    }, WS_POPUP | WS_VISIBLE, 0, {50, 50, 450, 350});
  }

  Hwnd Make(const char* cls, const char* text, uint32_t style, Rect r, int id) {
    const Hwnd h = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                r.Width(), r.Height(), parent_, id);
    // Each control gets the same font; false asks for no redraw at this point.
    SetWindowFont(h, CreateFont("MS Sans Serif", -11), false);
    return h;
  }

  int Clicks(int id) const {
    int n = 0;
    // Counts only BN_CLICKED for that id, so other notifications from the same control do not add
    // to it.
    for (const auto& note : notes_) n += (note.id == id && note.code == BN_CLICKED) ? 1 : 0;
    return n;
  }

  struct Note {
    int id;
    int code;
    Hwnd from;
  };
  Hwnd parent_ = 0;
  std::vector<Note> notes_;
  std::vector<int> scrolls_;
};

// An auto check box toggles on a click and on Space, each time sending BN_CLICKED. A three-state
// box cycles checked, indeterminate, unchecked. A plain check box reports the click but keeps its
// state, and a disabled box sends nothing.
TEST_F(ControlTest, CheckBoxesToggleOnClickAndSpaceAndThreeStatesCycle) {
  const Hwnd check = Make(kButtonClass, "Copia", BS_AUTOCHECKBOX | WS_TABSTOP, {10, 10, 110, 30}, 1);
  const Hwnd tri = Make(kButtonClass, "Tres", BS_AUTO3STATE, {10, 40, 110, 60}, 2);
  const Hwnd manual = Make(kButtonClass, "Manual", BS_CHECKBOX, {10, 70, 110, 90}, 3);
  driver_.Click(check);
  EXPECT_TRUE(driver_.IsChecked(check));
  EXPECT_EQ(Clicks(1), 1);
  driver_.PressKey(VK_SPACE);
  EXPECT_FALSE(driver_.IsChecked(check)) << "Space on the focused box toggles it";
  EXPECT_EQ(Clicks(1), 2);
  std::vector<LResult> states;
  for (int i = 0; i < 3; ++i) {
    driver_.Click(tri);
    states.push_back(SendMessage(tri, BM_GETCHECK));
  }
  EXPECT_EQ(states, (std::vector<LResult>{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
  driver_.Click(manual);
  EXPECT_FALSE(driver_.IsChecked(manual)) << "a plain check box only reports the click";
  EXPECT_EQ(Clicks(3), 1);
  EnableWindow(check, false);
  driver_.Click(check);
  EXPECT_EQ(Clicks(1), 2) << "a disabled box ignores the mouse";
}

// X is clicked first, then A and C. C clears A within their group, while X, which starts a group
// of its own with WS_GROUP, stays checked.
TEST_F(ControlTest, RadioButtonsAreExclusiveWithinTheirGroupOnly) {
  const Hwnd a = Make(kButtonClass, "A", BS_AUTORADIOBUTTON | WS_GROUP, {10, 10, 60, 30}, 1);
  const Hwnd b = Make(kButtonClass, "B", BS_AUTORADIOBUTTON, {70, 10, 120, 30}, 2);
  const Hwnd c = Make(kButtonClass, "C", BS_AUTORADIOBUTTON, {130, 10, 180, 30}, 3);
  const Hwnd x = Make(kButtonClass, "X", BS_AUTORADIOBUTTON | WS_GROUP, {10, 40, 60, 60}, 4);
  driver_.Click(x);
  driver_.Click(a);
  driver_.Click(c);
  EXPECT_FALSE(driver_.IsChecked(a));
  EXPECT_FALSE(driver_.IsChecked(b));
  EXPECT_TRUE(driver_.IsChecked(c));
  EXPECT_TRUE(driver_.IsChecked(x)) << "another group is left alone";
}

// Pressing inside captures the mouse and draws the button pushed, moving out draws it up, and
// releasing outside sends no click and drops the capture. A full click and BM_CLICK each send one
// BN_CLICKED.
TEST_F(ControlTest, APushButtonClicksOnlyWhenReleasedInside) {
  const Hwnd ok = Make(kButtonClass, "Aceptar", BS_PUSHBUTTON, {10, 10, 90, 35}, IDOK);
  const Point inside{40, 12};
  // InjectMouse takes screen coordinates, hence ClientToScreen, and the queued input is delivered
  // only by Pump.
  InjectMouse(WM_LBUTTONDOWN, ClientToScreen(ok, inside));
  driver_.Pump();
  EXPECT_EQ(SendMessage(ok, BM_GETSTATE) & BST_PUSHED, BST_PUSHED);
  EXPECT_EQ(GetCapture(), ok);
  InjectMouse(WM_MOUSEMOVE, ClientToScreen(ok, {200, 100}));
  driver_.Pump();
  EXPECT_EQ(SendMessage(ok, BM_GETSTATE) & BST_PUSHED, 0) << "drawn up while the mouse is out";
  InjectMouse(WM_LBUTTONUP, ClientToScreen(ok, {200, 100}));
  driver_.Pump();
  EXPECT_EQ(Clicks(IDOK), 0);
  EXPECT_EQ(GetCapture(), 0u);
  driver_.Click(ok);
  EXPECT_EQ(Clicks(IDOK), 1);
  ASSERT_FALSE(notes_.empty());
  EXPECT_EQ(notes_.back().from, ok);
  SendMessage(ok, BM_CLICK);
  EXPECT_EQ(Clicks(IDOK), 2);
}

struct EditCase {
  const char* name;
  uint32_t style;
  const char* typed;
  int keys_after;  // Backspaces pressed after typing
  const char* text;
  const char* shown;
};

// Each case makes a fresh field, types, presses Backspace keys_after times, then compares the
// stored text with the drawn text. Both are converted to CP-1252, the code page the fields hold.
TEST_F(ControlTest, EditFieldsTypeFilterAndMaskAsTheirStylesSay) {
  const EditCase cases[] = {
      {"plain", 0, "Hola mundo", 0, "Hola mundo", "Hola mundo"},
      {"backspace", 0, "abcd", 2, "ab", "ab"},
      {"password", ES_PASSWORD, "secreto", 0, "secreto", "*******"},
      {"upper case", ES_UPPERCASE, "año", 0, "AÑO", "AÑO"},
      {"numbers only", ES_NUMBER, "a1b2", 0, "12", "12"},
      {"read only", ES_READONLY, "xyz", 1, "", ""},
  };
  int id = 10;
  for (const EditCase& c : cases) {
    // ++id gives each field a new id from 11 up; each field is destroyed after its case, so all
    // cases use the same place.
    const Hwnd e = Make(kEditClass, "", WS_BORDER | c.style, {10, 10, 200, 32}, ++id);
    driver_.Type(e, Cp1252FromUtf8(c.typed));
    // 8 is the Backspace character, injected as a character after the typing.
    for (int i = 0; i < c.keys_after; ++i) InjectChar(8);
    driver_.Pump();
    EXPECT_EQ(GetWindowText(e), Cp1252FromUtf8(c.text)) << c.name;
    EXPECT_EQ(GetEditDisplayText(e), Cp1252FromUtf8(c.shown)) << c.name;
    DestroyWindow(e);
  }
}

// Traced: abcdef leaves the caret at 6, and two Shift+Left select 4 to 6. X replaces ef to give
// abcdX, then Home and Delete remove a to give bcdX.
TEST_F(ControlTest, EditSelectionIsReplacedByTypingAndLimitsAreReported) {
  const Hwnd e = Make(kEditClass, "", WS_BORDER | ES_AUTOHSCROLL, {10, 10, 200, 32}, 7);
  driver_.Type(e, "abcdef");
  EXPECT_EQ(GetEditCaret(e), 6);
  driver_.PressKey(VK_LEFT, true);
  driver_.PressKey(VK_LEFT, true);
  EXPECT_EQ(GetEditSelection(e), (std::pair<int, int>{4, 6}));
  driver_.Type(e, "X");
  EXPECT_EQ(GetWindowText(e), "abcdX");
  driver_.PressKey(VK_HOME);
  driver_.PressKey(VK_DELETE);
  EXPECT_EQ(GetWindowText(e), "bcdX");
  SendMessage(e, EM_SETSEL, 0, -1);
  EXPECT_EQ(GetEditSelection(e), (std::pair<int, int>{0, 4}));
  // The text is 4 long and all of it is selected when the limit drops to 3, so typing replaces it
  // and stops after 123 with EN_MAXTEXT.
  SendMessage(e, EM_LIMITTEXT, 3);
  // Cleared so only the notifications from this typing are searched.
  notes_.clear();
  driver_.Type(e, "12345");
  EXPECT_EQ(GetWindowText(e), "123");
  bool maxed = false;
  for (const auto& n : notes_) maxed = maxed || n.code == EN_MAXTEXT;
  EXPECT_TRUE(maxed);
  EXPECT_TRUE(GetEditModified(e));
  // Setting the text clears the modified flag and puts the caret at 0.
  SetWindowText(e, "nuevo");
  EXPECT_FALSE(GetEditModified(e));
  EXPECT_EQ(GetEditCaret(e), 0);
  // A double click selects the whole text; two clicks far apart in time do not.
  driver_.DoubleClickAt(e, {5, 5});
  EXPECT_EQ(GetEditSelection(e), (std::pair<int, int>{0, 5}));
  driver_.ClickAt(e, {5, 5});
  // Advancing the test clock 600 between the two clicks keeps them from counting as a double
  // click.
  clock_.Advance(600);
  driver_.ClickAt(e, {5, 5});
  const auto sel = GetEditSelection(e);
  EXPECT_EQ(sel.first, sel.second) << "a single click only moves the caret";
}

// Clicks on the arrows and the shaft only notify the parent, each followed by SB_ENDSCROLL. The
// position stays at 10 because the parent never calls SetScrollBarPos.
TEST_F(ControlTest, ScrollBarsReportToTheirParentWhichSetsThePosition) {
  const Hwnd bar = Make(kScrollBarClass, "", SBS_VERT, {300, 10, 316, 210}, 9);
  SetScrollBarRange(bar, 0, 10, true);
  // 20 is above the range 0 to 10, so it is clamped to 10, which puts the thumb at the bottom.
  SetScrollBarPos(bar, 20, true);
  EXPECT_EQ(GetScrollBarPos(bar), 10) << "kept within the range";
  driver_.ClickAt(bar, {8, 4});     // the up arrow
  driver_.ClickAt(bar, {8, 195});   // the down arrow
  driver_.ClickAt(bar, {8, 30});    // the shaft above the thumb (which is at the bottom)
  const std::vector<int> expected = {SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL,
                                     SB_PAGEUP, SB_ENDSCROLL};
  EXPECT_EQ(scrolls_, expected);
  EXPECT_EQ(GetScrollBarPos(bar), 10) << "the bar itself does not move";
}

// Range 0 to 8 at position 2 is 25 percent, and PBM_SETPOS returns the old position while clamping
// 99 to 8. At 4 of 8 the 200-pixel-wide meter is half bar.
TEST_F(ControlTest, ProgressMeterKeepsItsRangeAndPaintsBarAndPane) {
  const Hwnd meter = Make(kProgressClass, "PROCESO", 0, {10, 100, 210, 120}, 120);
  // The probes below show the first colour is the pane's and the third is the bar's.
  SetProgressColors(meter, {Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(0, 0, 255), Rgb(255, 255, 0)});
  SendMessage(meter, PBM_SETRANGE32, 0, 8);
  SendMessage(meter, PBM_SETPOS, 2);
  EXPECT_EQ(ProgressPercent(GetProgressInfo(meter)), 25);
  EXPECT_EQ(SendMessage(meter, PBM_SETPOS, 99), 2);
  EXPECT_EQ(SendMessage(meter, PBM_GETPOS), 8) << "clamped to the range";
  SendMessage(meter, PBM_SETPOS, 4);
  EXPECT_EQ(GetProgressInfo(meter).caption, "PROCESO");
  // Half the width is bar, half is pane; probe the corners, away from the centred text.
  EXPECT_EQ(driver_.Pixel(meter, 2, 2), Rgb(0, 0, 255));
  EXPECT_EQ(driver_.Pixel(meter, 197, 2), Rgb(192, 192, 192));
  // 4/8 of 200 is 100, so column 99 is the last bar column and column 100 the first pane column.
  EXPECT_EQ(driver_.Pixel(meter, 99, 17), Rgb(0, 0, 255));
  EXPECT_EQ(driver_.Pixel(meter, 100, 17), Rgb(192, 192, 192));
}

// A meter's text is written in its colour when that can be read on what lies under it, else in
// black or white: the update's grey on grey comes out black over the pane.
TEST_F(ControlTest, ProgressMeterTextCanBeReadOverPaneAndBar) {
  struct Case {
    const char* name;
    ColorRef text;
    ColorRef background;
    ColorRef written;
  };
  const Case cases[] = {
      {"grey on light grey is written black", Rgb(128, 128, 128), Rgb(192, 192, 192), kBlack},
      {"yellow on blue stays yellow", Rgb(255, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)},
      {"black on white stays black", kBlack, kWhite, kBlack},
      {"the lightest grey that reads on white stays", Rgb(118, 118, 118), kWhite, Rgb(118, 118, 118)},
      {"a lighter grey on white is written black", Rgb(120, 120, 120), kWhite, kBlack},
      {"dark grey on black is written white", Rgb(64, 64, 64), kBlack, kWhite},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadableTextColor(c.text, c.background), c.written) << c.name;
  }

  const Hwnd meter = Make(kProgressClass, "PROCESO", 0, {10, 100, 210, 120}, 120);
  SetProgressColors(meter, {Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(0, 0, 255), Rgb(255, 255, 0)});
  SendMessage(meter, PBM_SETRANGE32, 0, 8);
  SendMessage(meter, PBM_SETPOS, 4);  // half: the centred text lies over both
  // The text is smoothed at its edges: its darkest point over the pane is near black, and over
  // the bar some of it is near yellow (grey text would be no darker than grey 128).
  int darkest_over_pane = 255;
  bool yellow_over_bar = false;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 200; ++x) {
      const ColorRef c = driver_.Pixel(meter, x, y);
      // Green shows how dark a pixel is. Grey 128 text written as is could not go below 128, so a
      // value under 64 over the pane shows it was written black; column 100 is left out of both
      // checks.
      if (x > 100) darkest_over_pane = std::min(darkest_over_pane, GreenOf(c));
      if (x < 100 && RedOf(c) > 200 && GreenOf(c) > 200 && BlueOf(c) < 60) yellow_over_bar = true;
    }
  }
  EXPECT_LT(darkest_over_pane, 64);
  EXPECT_TRUE(yellow_over_bar);
}

// A white frame and a group box drawn over the field's area must not take its click, so the field
// underneath gets the focus. A static with SS_NOTIFY does take clicks and reports STN_CLICKED.
TEST_F(ControlTest, FramesLabelsAndGroupBoxesLetTheMouseThrough) {
  // As in the progress dialog: a white frame around a control, created before it.
  Make(kStaticClass, "", SS_WHITEFRAME, {5, 5, 215, 45}, -1);
  Make(kButtonClass, "Grupo", BS_GROUPBOX, {0, 0, 220, 50}, -1);
  const Hwnd field = Make(kEditClass, "", WS_BORDER, {10, 10, 210, 40}, 5);
  driver_.Click(field);
  EXPECT_EQ(GetFocus(), field);
  const Hwnd notify = Make(kStaticClass, "Pulse", SS_NOTIFY, {10, 60, 100, 80}, 6);
  driver_.Click(notify);
  ASSERT_FALSE(notes_.empty());
  EXPECT_EQ(notes_.back().id, 6);
  EXPECT_EQ(notes_.back().code, STN_CLICKED);
}

TEST_F(ControlTest, StaticsAndButtonsDrawInTheirColours) {
  const Hwnd frame = Make(kStaticClass, "", SS_BLACKFRAME, {10, 10, 110, 40}, -1);
  const Hwnd black = Make(kStaticClass, "", SS_BLACKRECT, {120, 10, 140, 40}, -1);
  const Hwnd button = Make(kButtonClass, "Aceptar", BS_PUSHBUTTON, {10, 50, 110, 75}, 1);
  const Hwnd check = Make(kButtonClass, "", BS_AUTOCHECKBOX, {10, 80, 40, 100}, 2);
  EXPECT_EQ(driver_.Pixel(frame, 0, 0), kBlack);
  // The frame is 30 pixels high, so row 29 is its bottom edge, while row 15 lies inside.
  EXPECT_EQ(driver_.Pixel(frame, 50, 29), kBlack);
  EXPECT_EQ(driver_.Pixel(frame, 50, 15), GetSysColor(kColorWindow)) << "inside is the parent's";
  EXPECT_EQ(driver_.Pixel(black, 10, 10), kBlack);
  EXPECT_EQ(driver_.Pixel(button, 5, 12), GetSysColor(kColorBtnFace));
  // The check box's square (13 pixels at the left, vertically centred) is white inside; its
  // mark appears once checked.
  auto dark_pixels = [&] {
    int n = 0;
    // Rows 6 to 12 and columns 3 to 9 fall inside the square's white interior, so any pixel there
    // that is not white belongs to the mark.
    for (int y = 6; y < 13; ++y) {
      for (int x = 3; x < 10; ++x) n += driver_.Pixel(check, x, y) == kWhite ? 0 : 1;
    }
    return n;
  };
  EXPECT_EQ(dark_pixels(), 0);
  driver_.Click(check);
  // More than five non-white pixels shows that the mark is drawn.
  EXPECT_GT(dark_pixels(), 5);
}

}  // namespace
}  // namespace xb::gui::testing
