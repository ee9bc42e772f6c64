// The scroll-bar control's 32-bit values, its thumb (size by the page, drags with 16-bit
// notifications and a 32-bit track position), held parts that repeat, and a window's own bars
// through SetScrollInfo.
#include <cstdlib>
#include <filesystem>

#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

// A popup parent logs every WM_VSCROLL and WM_HSCROLL as a Note. When follow_ is set, it also
// moves the bar the way a program's scroll handler would.
class ScrollBarTest : public GuiTest {
 protected:
  ScrollBarTest() {
    parent_ = MakeWindow([this](Hwnd, uint32_t m, WParam w, LParam l) -> std::optional<LResult> {
      if (m != WM_VSCROLL && m != WM_HSCROLL) return std::nullopt;
      // The low word of wParam is the code and the high word is the 16-bit position. track stays
      // -1 unless the code is a thumb code.
      Note n{LoWord(w), HiWord(w), -1};
      if (LoWord(w) == SB_THUMBTRACK || LoWord(w) == SB_THUMBPOSITION) {
        ScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        // A control bar's handle comes in lParam, so its 32-bit track position is read from it
        // while the message is being handled.
        GetScrollInfo(static_cast<Hwnd>(l), SB_CTL, &si);
        n.track = si.nTrackPos;
      }
      notes_.push_back(n);
      if (follow_) Follow(static_cast<Hwnd>(l), LoWord(w), n.track);
      return 0;
    }, WS_POPUP | WS_VISIBLE, 0, {50, 50, 450, 350});
  }

  // Moves the bar as a program does in its WM_VSCROLL handler.
  static void Follow(Hwnd bar, int code, int track) {
    ScrollInfo si;
    si.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &si);
    // Starts from the current position. SB_THUMBTRACK and SB_ENDSCROLL return without a change, so
    // the position does not move while a drag goes on.
    int pos = si.nPos;
    switch (code) {
      case SB_LINEDOWN: pos += 1; break;
      case SB_LINEUP: pos -= 1; break;
      case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
      case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
      case SB_THUMBPOSITION: pos = track; break;
      default: return;
    }
    si.fMask = SIF_POS;
    si.nPos = pos;
    // The bar clamps the new position to its range and page, so stepping past either end stays in
    // bounds.
    SetScrollInfo(bar, SB_CTL, si, true);
  }

  Hwnd MakeBar(Rect r) {
    // A vertical bar control with the child id 7.
    return CreateWindow(kScrollBarClass, "", WS_CHILD | WS_VISIBLE | SBS_VERT, r.left, r.top,
                        r.Width(), r.Height(), parent_, 7);
  }

  static void Set(Hwnd bar, int min, int max, uint32_t page, int pos) {
    ScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = min;
    si.nMax = max;
    si.nPage = page;
    si.nPos = pos;
    SetScrollInfo(bar, SB_CTL, si, true);
  }

  static ScrollInfo Get(Hwnd bar) {
    ScrollInfo si;
    si.fMask = SIF_ALL;
    // The EXPECT reports a failed query within whichever test called Get.
    EXPECT_TRUE(GetScrollInfo(bar, SB_CTL, &si));
    return si;
  }

  // Gives only the codes of the logged notes, in the order they arrived.
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Note& n : notes_) out.push_back(n.code);
    return out;
  }

  // The first row, from the top of the shaft down, whose middle pixel has the colour: the
  // thumb's edges are drawn in the 3-D dark shadow.
  int FirstRowOf(Hwnd bar, ColorRef color, int from) {
    const Rect c = GetClientRect(bar);
    // Scans the middle column down from row from. It answers -1 if no row has the colour.
    for (int y = from; y < c.bottom; ++y) {
      if (driver_.Pixel(bar, c.Width() / 2, y) == color) return y;
    }
    return -1;
  }

  struct Note {
    int code;
    int pos16;
    // Left at -1 except for SB_THUMBTRACK and SB_THUMBPOSITION.
    int track;
  };
  Hwnd parent_ = 0;
  std::vector<Note> notes_;
  bool follow_ = false;
};

TEST_F(ScrollBarTest, ScrollInfoKeepsThePositionWithinRangeAndPage) {
  struct Case {
    const char* name;
    int min, max;
    uint32_t page;
    int pos;
    int want_pos;
    uint32_t want_page;
  };
  // With a page, the highest position is max - page + 1: 100 - 10 + 1 = 91. A page of 50 over the
  // ten values 0..9 becomes 10, which makes 9 - 10 + 1 = 0 the only position.
  const Case cases[] = {
      {"plain range", 0, 100, 0, 40, 40, 0},
      {"page stops the position at max - page + 1", 0, 100, 10, 100, 91, 10},
      {"a position below the range", 10, 20, 0, -5, 10, 0},
      {"a page larger than the range is the whole range", 0, 9, 50, 5, 0, 10},
      {"32-bit values", 0, 3000000, 1000, 2500000, 2500000, 1000},
      {"negative ranges", -70000, -10, 0, -69999, -69999, 0},
  };
  const Hwnd bar = MakeBar({10, 10, 27, 210});
  for (const Case& c : cases) {
    Set(bar, c.min, c.max, c.page, c.pos);
    const ScrollInfo si = Get(bar);
    EXPECT_EQ(si.nMin, c.min) << c.name;
    EXPECT_EQ(si.nMax, c.max) << c.name;
    EXPECT_EQ(si.nPage, c.want_page) << c.name;
    EXPECT_EQ(si.nPos, c.want_pos) << c.name;
    EXPECT_EQ(si.nTrackPos, c.want_pos) << c.name << ": no drag, the track is the position";
    EXPECT_EQ(SendMessage(bar, SBM_GETPOS), c.want_pos) << c.name;
  }
  // The last row left the position at -69999, and SetScrollPos returns that old value.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 5, true), -69999) << "the previous position";
}

TEST_F(ScrollBarTest, ThumbDragSendsSixteenBitPositionsAndTracksThirtyTwoBits) {
  // The bar is 17 by 300. Its arrows are 17 each, leaving a shaft of 266.
  const Hwnd bar = MakeBar({10, 10, 27, 310});  // 17 x 300: arrows of 17, shaft of 266
  Set(bar, 0, 2000000, 0, 0);
  follow_ = true;
  const int arrow = 17;
  driver_.PressAt(bar, {8, arrow + 5});  // on the thumb, 5 pixels into it
  const int shaft = 300 - 2 * arrow;
  // With no page, the thumb is a 17-pixel square, so its travel is 266 - 17 = 249 pixels.
  const int room = shaft - 17;
  driver_.MoveTo(bar, {8, arrow + 5 + room / 2});
  ASSERT_FALSE(notes_.empty());
  const Note track = notes_.back();
  EXPECT_EQ(track.code, SB_THUMBTRACK);
  const int half = 2000000 / 2;
  // The tolerance is the value of one pixel of travel, 2000000 / 249.
  EXPECT_NEAR(track.track, half, 2000000 / room) << "the 32-bit track position";
  EXPECT_EQ(track.pos16, track.track & 0xFFFF) << "the message carries its low 16 bits";
  // follow_ ignores SB_THUMBTRACK, so the position stays at 0 during the drag.
  EXPECT_EQ(Get(bar).nPos, 0) << "the position moves when the program says so";
  driver_.ReleaseAt(bar, {8, arrow + 5 + room / 2});
  ASSERT_GE(notes_.size(), 3u);
  // The release sends SB_THUMBPOSITION and then SB_ENDSCROLL. Follow sets the position from the
  // thumb position.
  EXPECT_EQ(notes_[notes_.size() - 2].code, SB_THUMBPOSITION);
  EXPECT_EQ(notes_[notes_.size() - 2].track, track.track) << "SIF_TRACKPOS during the release";
  EXPECT_EQ(notes_.back().code, SB_ENDSCROLL);
  EXPECT_EQ(Get(bar).nPos, track.track);
  EXPECT_EQ(Get(bar).nTrackPos, track.track);

  notes_.clear();
  driver_.PressAt(bar, {8, arrow + room / 2 + 5});  // the thumb where the drag left it
  // Dragging far past the bar clamps the track to the range's maximum.
  driver_.MoveTo(bar, {8, 299 + 400});  // far below the bar: the end
  EXPECT_EQ(notes_.back().track, 2000000);
  driver_.ReleaseAt(bar, {8, 699});
  EXPECT_EQ(Get(bar).nPos, 2000000);
}

TEST_F(ScrollBarTest, HeldArrowsAndPageAreasRepeatUntilReleased) {
  const Hwnd bar = MakeBar({10, 10, 27, 210});
  Set(bar, 0, 1000, 0, 0);
  follow_ = true;
  // y = 192 is within the lower 17-pixel arrow of the 200-pixel bar.
  driver_.PressAt(bar, {8, 200 - 8});  // the down arrow
  EXPECT_EQ(Codes(), (std::vector<int>{SB_LINEDOWN})) << "one step at once";
  driver_.AdvanceClock(399);
  EXPECT_EQ(notes_.size(), 1u) << "nothing before the repeat delay";
  // The repeat starts at 400 ms, then comes every 50 ms: three more SB_LINEDOWN steps make four
  // notes.
  driver_.AdvanceClock(1);
  driver_.AdvanceClock(50);
  driver_.AdvanceClock(50);
  EXPECT_EQ(notes_.size(), 4u);
  driver_.ReleaseAt(bar, {8, 200 - 8});
  EXPECT_EQ(notes_.back().code, SB_ENDSCROLL);
  // Follow applied all four SB_LINEDOWN steps.
  EXPECT_EQ(Get(bar).nPos, 4);
  driver_.AdvanceClock(500);
  // The five notes are the four steps plus SB_ENDSCROLL.
  EXPECT_EQ(notes_.size(), 5u) << "nothing after the release";

  // A held page area stops when the thumb reaches the mouse.
  Set(bar, 0, 100, 20, 0);
  notes_.clear();
  // y = 150 is below the thumb in the shaft, so the press pages down.
  driver_.PressAt(bar, {8, 150});
  for (int i = 0; i < 20; ++i) driver_.AdvanceClock(400);
  driver_.ReleaseAt(bar, {8, 150});
  const std::vector<int> codes = Codes();
  const int pages = static_cast<int>(std::count(codes.begin(), codes.end(), SB_PAGEDOWN));
  EXPECT_EQ(pages, 4) << "the thumb stopped under the mouse";
}

TEST_F(ScrollBarTest, TheThumbIsAsLongAsThePageIsOfTheRange) {
  struct Case {
    const char* name;
    uint32_t page;
    int thumb;  // expected length in pixels
  };
  const int arrow = 17;
  // The bar is 217 tall, so 217 - 34 leaves a shaft of 183.
  const int shaft = 217 - 2 * arrow;  // 183
  const Case cases[] = {
      {"no page: a square thumb", 0, 17},
      {"half the range", 50, shaft / 2},
      {"a tiny page keeps a thumb one can take", 1, 8},
  };
  const Hwnd bar = MakeBar({10, 10, 27, 227});
  const ColorRef dark = GetSysColor(kColor3dDkShadow);
  for (const Case& c : cases) {
    // The range 0..99 holds 100 values, so a page of 50 is half of it: 183 / 2 = 91 pixels.
    Set(bar, 0, 99, c.page, 0);
    // The thumb's bottom edge is the first dark row below the first arrow's own.
    const int arrow_bottom = FirstRowOf(bar, dark, 0);
    const int thumb_bottom = FirstRowOf(bar, dark, arrow_bottom + 1);
    // The thumb starts right below the top arrow at row 17, so its length is its bottom row minus
    // 17, plus 1.
    EXPECT_EQ(thumb_bottom - arrow + 1, c.thumb) << c.name;
  }
  // The picture shows a thumb with a page of 10 at position 45.
  Set(bar, 0, 99, 10, 45);
  if (const char* dir = std::getenv("XB_GUI_PICTURES")) {
    EXPECT_EQ(driver_.SavePng(parent_, (std::filesystem::path(dir) / "scroll_bar.png").string()),
              "");
  }
}

TEST_F(ScrollBarTest, AWindowsOwnBarHidesWhenItsRangeFitsUnlessAskedToStay) {
  int sizes = 0;
  const Hwnd w = MakeWindow([&](Hwnd, uint32_t m, WParam, LParam) -> std::optional<LResult> {
    if (m == WM_SIZE) ++sizes;
    return std::nullopt;
  }, WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, {10, 10, 210, 110});
  // Client width with the bar shown.
  const int with_bar = GetClientRect(w).Width();
  const int sizes_before = sizes;
  ScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMin = 0;
  si.nMax = 9;
  si.nPage = 10;
  // A page of 10 covers all ten values 0..9, so the bar is hidden and the client area grows by its
  // width.
  SetScrollInfo(w, SB_VERT, si, true);
  EXPECT_EQ(GetClientRect(w).Width(), with_bar + GetSystemMetrics(SM_CXVSCROLL))
      << "the page holds the whole range: the bar goes";
  EXPECT_EQ(sizes, sizes_before + 1) << "WM_SIZE tells the window";
  si.nMax = 99;
  // With nMax 99 the range no longer fits the page, and the bar comes back.
  SetScrollInfo(w, SB_VERT, si, true);
  EXPECT_EQ(GetClientRect(w).Width(), with_bar);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  si.nMax = 5;
  SetScrollInfo(w, SB_VERT, si, true);
  EXPECT_EQ(GetClientRect(w).Width(), with_bar) << "SIF_DISABLENOSCROLL keeps it";
  si.fMask = SIF_RANGE | SIF_POS;
  si.nPos = 70000;
  si.nMax = 100000;
  // SetScrollInfo answers with the new position. The redraw argument is false here.
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, si, false), 70000) << "positions above 16 bits";
  ScrollInfo got;
  got.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &got));
  EXPECT_EQ(got.nMax, 100000);
  EXPECT_EQ(got.nPos, 70000);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 70000);

  // At the end of a range of a thousand million the thumb sits on the lower arrow.
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 1000000000;
  si.nPage = 0;
  si.nPos = 1000000000;
  // A page of 0 gives a thumb as square as the arrow. At the range's end its lower edge is the row
  // just above the lower arrow, and one arrow's height above that lies the shaft.
  SetScrollInfo(w, SB_VERT, si, true);
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  const BitmapPtr image = driver_.Capture(w);
  // The column is in the middle of the bar, at the captured image's right edge.
  const int x = image->width() - arrow / 2;
  EXPECT_EQ(image->Pixel(x, image->height() - arrow - 1), GetSysColor(kColor3dDkShadow))
      << "the thumb's lower edge just above the arrow";
  EXPECT_EQ(image->Pixel(x, image->height() - 2 * arrow - 1), GetSysColor(kColorScrollBar))
      << "above the thumb: the shaft";
}

TEST_F(ScrollBarTest, AWindowsOwnThumbIsDraggedWithThirtyTwoBitTracking) {
  std::vector<Note> seen;
  const Hwnd w = MakeWindow([&](Hwnd h, uint32_t m, WParam wp, LParam) -> std::optional<LResult> {
    if (m != WM_VSCROLL) return std::nullopt;
    ScrollInfo si;
    si.fMask = SIF_TRACKPOS;
    GetScrollInfo(h, SB_VERT, &si);
    // The window's own bar is read with SB_VERT on the window itself. Only SB_THUMBPOSITION moves
    // it, to the track position.
    seen.push_back({LoWord(wp), HiWord(wp), si.nTrackPos});
    if (LoWord(wp) == SB_THUMBPOSITION) {
      si.fMask = SIF_POS;
      si.nPos = si.nTrackPos;
      SetScrollInfo(h, SB_VERT, si, true);
    }
    return 0;
  }, WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, {10, 10, 210, 210});
  ScrollInfo si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMax = 3000000;
  si.nPage = 0;
  SetScrollInfo(w, SB_VERT, si, true);
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  const int x = GetClientRect(w).right + arrow / 2;  // on the bar, beside the client area
  // The window is 200 tall. Its travel is that height less the two arrows and the square thumb.
  const int room = 200 - 2 * arrow - arrow;           // the thumb's travel
  driver_.PressAt(w, {x, arrow + 4});
  driver_.MoveTo(w, {x, arrow + 4 + room / 3});
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().code, SB_THUMBTRACK);
  // A third of the travel gives about a third of 3000000, within one pixel's worth.
  EXPECT_NEAR(seen.back().track, 1000000, 3000000 / room);
  EXPECT_EQ(seen.back().pos16, seen.back().track & 0xFFFF);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0) << "the window moves it when it wants";
  // The drag keeps tracking off the bar and clamps at the range's end.
  driver_.MoveTo(w, {x + 300, 900});  // far off the bar: the end
  EXPECT_EQ(seen.back().track, 3000000);
  driver_.ReleaseAt(w, {x + 300, 900});
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2].code, SB_THUMBPOSITION);
  EXPECT_EQ(seen.back().code, SB_ENDSCROLL);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 3000000);
  seen.clear();
  // After the release, moving the mouse sends no more scroll messages.
  driver_.MoveTo(w, {x, 50});
  EXPECT_TRUE(seen.empty()) << "the drag is over";
}

}  // namespace
}  // namespace xb::gui::testing
