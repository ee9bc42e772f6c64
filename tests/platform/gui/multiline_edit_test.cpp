// The edit control's multi-line mode: lines and the EM_ line messages, word wrap, caret keys
// with Shift, typing and deleting across line breaks, the clipboard keys on the process's
// clipboard, scrolling, the text limit, long texts edited in place, and what it draws; the
// clipboard keys of one-line fields.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/gui/clipboard.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

// A popup parent of 400 by 300 records the notification code of every WM_COMMAND it gets in
// codes_, and the helpers below build and query edits that are its children.
class MultiLineEditTest : public GuiTest {
 protected:
  MultiLineEditTest() {
    // The high word of a WM_COMMAND's wParam is the notification code, and tests count EN_CHANGE
    // and EN_MAXTEXT in codes_. Returning nullopt leaves each message to the default handling.
    parent_ = MakeWindow([this](Hwnd, uint32_t m, WParam w, LParam) -> std::optional<LResult> {
      if (m == WM_COMMAND) codes_.push_back(HiWord(w));
      return std::nullopt;
    }, WS_POPUP | WS_VISIBLE, 0, {50, 50, 450, 350});
  }

  // ES_MULTILINE is always added, so the style argument only picks scrolling, wrapping and Return
  // behaviour. The font is the one tests create again to measure widths and line heights, so their
  // numbers match what the edit lays out.
  Hwnd MakeEdit(uint32_t style, Rect r = {10, 10, 210, 110}, std::string_view text = "") {
    const Hwnd e = CreateWindowEx(WS_EX_CLIENTEDGE, kEditClass, text,
                                  WS_CHILD | WS_VISIBLE | ES_MULTILINE | style, r.left, r.top,
                                  r.Width(), r.Height(), parent_, 30);
    SetWindowFont(e, CreateFont("MS Sans Serif", -11), true);
    return e;
  }

  // Results are cast to int so that answers such as -1 compare directly with plain numbers.
  static int Msg(Hwnd e, uint32_t m, WParam w = 0, LParam l = 0) {
    return static_cast<int>(SendMessage(e, m, w, l));
  }

  // Returns the line's text as EM_GETLINE copies it: exactly n characters, with no terminator
  // read.
  static std::string Line(Hwnd e, int line) {
    char buf[256];
    const uint16_t room = sizeof buf - 1;
    // EM_GETLINE reads the buffer's room from its first two bytes, here 255, before the line's
    // text overwrites them.
    std::memcpy(buf, &room, sizeof room);
    const int n = Msg(e, EM_GETLINE, static_cast<WParam>(line), reinterpret_cast<LParam>(buf));
    // A negative answer is clamped to 0, so it gives an empty string rather than a huge size.
    return std::string(buf, static_cast<size_t>(std::max(0, n)));
  }

  static std::string Selected(Hwnd e) {
    const auto [a, b] = GetEditSelection(e);
    // Takes the selection's start and length from the window text, which assumes the start is not
    // past the end.
    return GetWindowText(e).substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
  }

  // The end goes in lParam. Test 367 passes -1 there unchanged.
  static void Select(Hwnd e, int a, int b) { SendMessage(e, EM_SETSEL, static_cast<WParam>(a), b); }

  Hwnd parent_ = 0;
  std::vector<int> codes_;
};

TEST_F(MultiLineEditTest, LinesAnswerTheLineMessages) {
  const Hwnd e = MakeEdit(ES_AUTOHSCROLL, {10, 10, 210, 110}, "Uno\r\nDos\r\n\r\nCuatro");
  EXPECT_EQ(Msg(e, EM_GETLINECOUNT), 4);
  struct Case {
    int line;
    int index;
    std::string text;
  };
  // The line starts follow from two characters per break: "Uno" plus its break ends at 5, "Dos"
  // plus its break at 10, and the empty line's break at 12.
  const Case lines[] = {{0, 0, "Uno"}, {1, 5, "Dos"}, {2, 10, ""}, {3, 12, "Cuatro"}};
  for (const Case& c : lines) {
    EXPECT_EQ(Msg(e, EM_LINEINDEX, static_cast<WParam>(c.line)), c.index) << "line " << c.line;
    EXPECT_EQ(Line(e, c.line), c.text) << "line " << c.line;
    EXPECT_EQ(Msg(e, EM_LINEFROMCHAR, static_cast<WParam>(c.index)), c.line);
    EXPECT_EQ(Msg(e, EM_LINELENGTH, static_cast<WParam>(c.index)),
              static_cast<int>(c.text.size()));
  }
  EXPECT_EQ(Msg(e, EM_LINEINDEX, 4), -1) << "past the last line";
  EXPECT_EQ(Msg(e, EM_LINEFROMCHAR, 4), 0) << "a line's break belongs to it";
  // An index past the text's end answers the last line, 3.
  EXPECT_EQ(Msg(e, EM_LINEFROMCHAR, 999), 3);
  EXPECT_EQ(Line(e, 9), "");
  Select(e, 6, 14);  // "os\r\n\r\nCu"
  EXPECT_EQ(Msg(e, EM_LINEINDEX, static_cast<WParam>(-1)), 12) << "-1: the caret's line";
  EXPECT_EQ(Msg(e, EM_LINELENGTH, static_cast<WParam>(-1)), 1 + 4)
      << "-1: the unselected characters of the selected lines";
  // GetLine copies no more than the buffer says it holds.
  char small[4] = {2, 0, 'z', 'z'};
  EXPECT_EQ(Msg(e, EM_GETLINE, 3, reinterpret_cast<LParam>(small)), 2);
  EXPECT_EQ(std::string(small, 4), "Cuzz");

  SetWindowText(e, "Fin\r\n");
  // The line after the final break is empty and starts at 5.
  EXPECT_EQ(Msg(e, EM_GETLINECOUNT), 2) << "a text ending in a break has an empty last line";
  EXPECT_EQ(Msg(e, EM_LINEINDEX, 1), 5);
}

TEST_F(MultiLineEditTest, WithoutAutoHScrollLongLinesWrapAfterBlanks) {
  const std::string text =
      "Los asientos del ejercicio se copian a la empresa nueva con sus apuntes y "
      "Supercalifragilisticoespialidosoxxxxxxxxxxxxxxxxxxxxxxxxxxxxx fin";
  // Style 0 leaves out ES_AUTOHSCROLL, so this edit wraps at its width of 150.
  const Hwnd e = MakeEdit(0, {10, 10, 160, 160}, text);
  const int lines = Msg(e, EM_GETLINECOUNT);
  EXPECT_GE(lines, 4);
  Rect area;
  // EM_GETRECT gives the formatting rectangle, whose width is the room each wrapped line must fit
  // in.
  SendMessage(e, EM_GETRECT, 0, reinterpret_cast<LParam>(&area));
  const FontPtr font = CreateFont("MS Sans Serif", -11);
  std::string joined;
  for (int i = 0; i < lines; ++i) {
    const std::string l = Line(e, i);
    joined += l;
    std::string shown = l;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_LE(font->TextWidth(shown), area.Width()) << "line " << i << " fits: " << l;
    // The long word does not fit in the width, so lines holding a piece of it are exempt. The last
    // line has no break after it.
    if (i + 1 < lines && l.find("Super") == std::string::npos && l.find("xxx") == std::string::npos) {
      EXPECT_EQ(l.back(), ' ') << "line " << i << " breaks after a blank: " << l;
    }
  }
  // Soft breaks add no characters, so the lines joined together give back the text exactly.
  EXPECT_EQ(joined, text) << "wrapping adds and loses nothing";
  EXPECT_EQ(GetWindowText(e), text);
  // Resizing to 370 wide lays the text out again.
  MoveWindow(e, 10, 10, 380, 150);
  EXPECT_LT(Msg(e, EM_GETLINECOUNT), lines) << "wider: fewer lines";
  const Hwnd no_wrap = MakeEdit(ES_AUTOHSCROLL, {10, 170, 160, 260}, text);
  EXPECT_EQ(Msg(no_wrap, EM_GETLINECOUNT), 1);
}

TEST_F(MultiLineEditTest, CaretKeysMoveAndShiftSelects) {
  const Hwnd e = MakeEdit(ES_AUTOHSCROLL | ES_WANTRETURN, {10, 10, 300, 200},
                          "abcdef\r\nxy\r\n123456");
  SetFocus(e);
  struct Step {
    int vk;
    bool shift, ctrl;
    int caret;
    const char* selected;
  };
  const Step steps[] = {
      {VK_END, false, false, 6, ""},        // end of the first line
      {VK_RIGHT, false, false, 8, ""},      // over the line break at once
      {VK_LEFT, false, false, 6, ""},
      {VK_DOWN, false, false, 10, ""},      // a shorter line: its end
      {VK_DOWN, false, false, 18, ""},      // back to the column kept from the first line
      {VK_HOME, false, false, 12, ""},
      {VK_UP, true, false, 8, "xy\r\n"},    // Shift selects
      {VK_UP, true, false, 0, "abcdef\r\nxy\r\n"},
      {VK_END, false, true, 18, ""},        // Ctrl+End: the text's end
      {VK_HOME, true, true, 0, "abcdef\r\nxy\r\n123456"},
      {VK_RIGHT, false, false, 18, ""},     // Right without Shift: to the selection's end
      {VK_PRIOR, false, false, 6, ""},      // a page up from the last line: the first
      {VK_NEXT, false, false, 18, ""},
      {VK_LEFT, false, true, 12, ""},       // Ctrl+Left: the word's start
  };
  for (const Step& s : steps) {
    driver_.PressKey(s.vk, s.shift, s.ctrl);
    EXPECT_EQ(GetEditCaret(e), s.caret) << "key " << s.vk << (s.shift ? " +Shift" : "")
                                         << (s.ctrl ? " +Ctrl" : "");
    EXPECT_EQ(Selected(e), s.selected) << "key " << s.vk;
  }
}

TEST_F(MultiLineEditTest, TypingEnterAndDeletingTreatLineBreaksAsOneCharacter) {
  const Hwnd e = MakeEdit(ES_AUTOHSCROLL | ES_WANTRETURN);
  driver_.Type(e, "Hola");
  driver_.PressKey(VK_RETURN);
  driver_.Type(e, "mundo");
  EXPECT_EQ(GetWindowText(e), "Hola\r\nmundo");
  EXPECT_EQ(Msg(e, EM_GETLINECOUNT), 2);
  driver_.PressKey(VK_HOME);
  // The caret is at 6, the start of "mundo". Backspace removes the whole two-character break,
  // which leaves the caret at 4.
  driver_.PressKey(VK_BACK);
  EXPECT_EQ(GetWindowText(e), "Holamundo") << "Backspace at a line's start joins the lines";
  EXPECT_EQ(GetEditCaret(e), 4);
  // Return splits the text at 4 again, then Up and End bring the caret to 4 at the end of "Hola",
  // before the new break.
  driver_.PressKey(VK_RETURN);
  driver_.PressKey(VK_UP);
  driver_.PressKey(VK_END);
  driver_.PressKey(VK_DELETE);
  EXPECT_EQ(GetWindowText(e), "Holamundo") << "Delete at a line's end joins them";
  EXPECT_TRUE(GetEditModified(e));
  EXPECT_EQ(Msg(e, EM_GETMODIFY), 1);
  // codes_ is cleared first, so only notifications caused by the SetWindowText call below are
  // counted.
  codes_.clear();
  SetWindowText(e, "Otro");
  EXPECT_EQ(std::count(codes_.begin(), codes_.end(), EN_CHANGE), 0)
      << "a multi-line edit's WM_SETTEXT sends no EN_CHANGE";
  // Setting the text also clears the modified flag that the typing had set.
  EXPECT_FALSE(GetEditModified(e));
  driver_.Type(e, "!");
  EXPECT_EQ(std::count(codes_.begin(), codes_.end(), EN_CHANGE), 1);
}

TEST_F(MultiLineEditTest, InADialogEnterNeedsWantReturnAndTabAndEscStayTheDialogs) {
  DialogTemplate t = Template("Notas", {0, 0, 200, 120});
  AddItem(t, "EDIT", 101, "", ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP | WS_BORDER,
          {8, 8, 190, 40});
  AddItem(t, "EDIT", 102, "", ES_MULTILINE | WS_TABSTOP | WS_BORDER, {8, 44, 190, 76});
  AddItem(t, "BUTTON", IDOK, "Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, {140, 100, 190, 114});
  std::vector<int> commands;
  // The dialog procedure records only IDOK and IDCANCEL commands. Returning 1 for WM_INITDIALOG is
  // the only nonzero answer it gives.
  const Hwnd dlg = CreateDialogIndirect(t, parent_, [&](Hwnd, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_COMMAND && (LoWord(w) == IDOK || LoWord(w) == IDCANCEL)) commands.push_back(LoWord(w));
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ASSERT_NE(dlg, 0u);
  ShowWindow(dlg, SW_SHOW);
  const Hwnd memo = GetDlgItem(dlg, 101);
  const Hwnd plain = GetDlgItem(dlg, 102);
  SetFocus(memo);
  driver_.Type(memo, "uno");
  driver_.PressKey(VK_RETURN);
  // In a multi-line edit Ctrl+Tab types a tab character, while a plain Tab moves to the next
  // control.
  driver_.PressKey(VK_TAB, false, true);
  driver_.Type(memo, "dos");
  EXPECT_EQ(GetWindowText(memo), "uno\r\n\tdos") << "Enter and Ctrl+Tab type";
  EXPECT_TRUE(commands.empty());
  driver_.PressKey(VK_TAB);
  EXPECT_TRUE(driver_.HasFocus(plain)) << "Tab moves on";
  driver_.Type(plain, "x");
  // The second edit has no ES_WANTRETURN, so Enter goes to the default push button and its text
  // stays "x".
  driver_.PressKey(VK_RETURN);
  EXPECT_EQ(GetWindowText(plain), "x");
  EXPECT_EQ(commands, (std::vector<int>{IDOK})) << "without ES_WANTRETURN Enter is the dialog's";
  SetFocus(memo);
  // Escape reaches the dialog even from the edit that has ES_WANTRETURN.
  driver_.PressKey(VK_ESCAPE);
  EXPECT_EQ(commands, (std::vector<int>{IDOK, IDCANCEL}));
}

TEST_F(MultiLineEditTest, ClipboardKeysCopyCutAndPaste) {
  const Hwnd e = MakeEdit(ES_AUTOHSCROLL, {10, 10, 300, 200}, "uno dos\r\ntres");
  SetFocus(e);
  struct Step {
    const char* name;
    int select_from, select_to;
    int vk;
    bool shift, ctrl;
    const char* text;
    const char* clipboard;
  };
  // The rows run in order on one edit. Row 1: 4..10 is "dos\r\nt". Row 2 pastes that over "uno".
  // Row 3 cuts the first 7 characters, "dos\r\nt ". Row 4 pastes at the end, 9. Row 5 copies 0..3.
  // Row 6 cuts 5..9, "tres".
  const Step steps[] = {
      {"Ctrl+C copies", 4, 10, 'C', false, true, "uno dos\r\ntres", "dos\r\nt"},
      {"Ctrl+V replaces the selection", 0, 3, 'V', false, true, "dos\r\nt dos\r\ntres",
       "dos\r\nt"},
      {"Ctrl+X cuts", 0, 7, 'X', false, true, "dos\r\ntres", "dos\r\nt "},
      {"Shift+Insert pastes", 9, 9, VK_INSERT, true, false, "dos\r\ntresdos\r\nt ", "dos\r\nt "},
      {"Ctrl+Insert copies", 0, 3, VK_INSERT, false, true, "dos\r\ntresdos\r\nt ", "dos"},
      {"Shift+Delete cuts", 5, 9, VK_DELETE, true, false, "dos\r\ndos\r\nt ", "tres"},
      {"copying nothing keeps the clipboard", 2, 2, 'C', false, true, "dos\r\ndos\r\nt ",
       "tres"},
  };
  for (const Step& s : steps) {
    Select(e, s.select_from, s.select_to);
    driver_.PressKey(s.vk, s.shift, s.ctrl);
    EXPECT_EQ(GetWindowText(e), s.text) << s.name;
    EXPECT_EQ(ReadClipboardText(0), s.clipboard) << s.name;
  }
  // The edit wrote the clipboard last, so it is left as the owner.
  EXPECT_EQ(GetClipboardOwner(), e);
  // A read-only edit still copies, but it neither cuts nor changes its text.
  SendMessage(e, EM_SETREADONLY, 1);
  Select(e, 0, 3);
  driver_.PressKey('X', false, true);
  EXPECT_EQ(GetWindowText(e), "dos\r\ndos\r\nt ") << "read-only: nothing cut";
  driver_.PressKey('C', false, true);
  EXPECT_EQ(ReadClipboardText(0), "dos") << "but copied";
}

TEST_F(MultiLineEditTest, UndoTakesBackOneStepAndASecondUndoRedoesIt) {
  // Each row edits "uno dos" from the caret at its end, then presses Ctrl+Z twice.
  struct Case {
    const char* name;
    std::function<void(TestDriver&, Hwnd)> edit;
    const char* edited;
    const char* undone;
    const char* selected_after_undo;
  };
  // Builds a row's edit step that just types the given text.
  auto type = [](const char* text) {
    return [text](TestDriver& d, Hwnd e) { d.Type(e, text); };
  };
  // Rows that take back older text or a replacement expect the undo to leave that text selected.
  // "Backspace past the run's start" removes 'a' and then "sod", so the undo gives back "dos" as
  // the selection. The Delete row selects "un", and typing over "uno" selects "uno".
  const Case cases[] = {
      {"a typed run is one step", type(" tres"), "uno dos tres", "uno dos", ""},
      {"Enter joins the run", [](TestDriver& d, Hwnd e) {
         d.Type(e, "x");
         d.PressKey(VK_RETURN);
         d.Type(e, "y");
       }, "uno dosx\r\ny", "uno dos", ""},
      {"Backspace within the run shrinks it", [](TestDriver& d, Hwnd e) {
         d.Type(e, "abc");
         d.PressKey(VK_BACK);
         d.Type(e, "d");
       }, "uno dosabd", "uno dos", ""},
      {"Backspace past the run's start takes older text too", [](TestDriver& d, Hwnd e) {
         d.Type(e, "a");
         for (int i = 0; i < 4; ++i) d.PressKey(VK_BACK);
       }, "uno ", "uno dos", "dos"},
      {"a caret move starts a new step", [](TestDriver& d, Hwnd e) {
         d.Type(e, "1");
         d.PressKey(VK_HOME);
         d.Type(e, "2");
       }, "2uno dos1", "uno dos1", ""},
      {"Delete run at one place", [](TestDriver& d, Hwnd e) {
         d.PressKey(VK_HOME);
         d.PressKey(VK_DELETE);
         d.PressKey(VK_DELETE);
       }, "o dos", "uno dos", "un"},
      {"typing over a selection gives back what it replaced", [](TestDriver& d, Hwnd e) {
         Select(e, 0, 3);
         d.Type(e, "tres");
       }, "tres dos", "uno dos", "uno"},
      {"a paste is a step of its own", [](TestDriver& d, Hwnd e) {
         WriteClipboardText(0, "!");
         d.Type(e, "a");
         d.PressKey('V', false, true);
       }, "uno dosa!", "uno dosa", ""},
      {"nothing to undo after the text was set", [](TestDriver&, Hwnd) {}, "uno dos", "uno dos", ""},
  };
  for (const Case& k : cases) {
    // Each row gets a fresh edit holding "uno dos" with the caret at 7, its end, so the rows do
    // not share an undo buffer.
    const Hwnd e = MakeEdit(ES_AUTOHSCROLL | ES_WANTRETURN, {10, 10, 210, 110}, "uno dos");
    SetFocus(e);
    Select(e, 7, 7);
    k.edit(driver_, e);
    ASSERT_EQ(GetWindowText(e), k.edited) << k.name;
    driver_.PressKey('Z', false, true);
    EXPECT_EQ(GetWindowText(e), k.undone) << k.name;
    EXPECT_EQ(Selected(e), k.selected_after_undo) << k.name;
    // The undo buffer keeps one step, and undoing it again gives back the edited text.
    driver_.PressKey('Z', false, true);
    EXPECT_EQ(GetWindowText(e), k.edited) << k.name << ": a second undo redoes";
    // The edit is destroyed so the next row's edit is the only one the driver types into.
    DestroyWindow(e);
  }
}

TEST_F(MultiLineEditTest, UndoMessagesAndWhatEmptiesTheBuffer) {
  const Hwnd e = MakeEdit(ES_AUTOHSCROLL, {10, 10, 210, 110}, "uno");
  EXPECT_EQ(Msg(e, EM_CANUNDO), 0) << "a text set by WM_SETTEXT has nothing to undo";
  Select(e, 3, 3);
  SendMessage(e, EM_REPLACESEL, 1, reinterpret_cast<LParam>(" dos"));
  EXPECT_EQ(Msg(e, EM_CANUNDO), 1);
  codes_.clear();
  EXPECT_EQ(Msg(e, EM_UNDO), 1);
  EXPECT_EQ(GetWindowText(e), "uno");
  EXPECT_EQ(std::count(codes_.begin(), codes_.end(), EN_CHANGE), 1) << "an undo is a change";
  EXPECT_TRUE(GetEditModified(e));
  // After the undo, the step left in the buffer is the undo itself, so WM_UNDO puts " dos" back.
  Msg(e, WM_UNDO);
  EXPECT_EQ(GetWindowText(e), "uno dos") << "WM_UNDO is the same";
  Msg(e, EM_EMPTYUNDOBUFFER);
  EXPECT_EQ(Msg(e, EM_CANUNDO), 0);
  EXPECT_EQ(Msg(e, EM_UNDO), 1) << "a multi-line edit answers TRUE even with nothing to undo";
  EXPECT_EQ(GetWindowText(e), "uno dos");
  SendMessage(e, EM_REPLACESEL, 1, reinterpret_cast<LParam>("!"));
  SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LParam>("?"));
  EXPECT_EQ(Msg(e, EM_CANUNDO), 0) << "a replacement that may not be undone empties the buffer";
  // "#" makes the buffer non-empty again, so the check after SetWindowText shows that setting the
  // text empties it.
  SendMessage(e, EM_REPLACESEL, 1, reinterpret_cast<LParam>("#"));
  SetWindowText(e, "otro");
  EXPECT_EQ(Msg(e, EM_CANUNDO), 0) << "WM_SETTEXT empties it";
}

TEST_F(MultiLineEditTest, OneLineFieldsUndoTheSameWayAndAnswerWhetherTheyDid) {
  // No ES_MULTILINE here, so this is a one-line field with the id 31.
  const Hwnd e = CreateWindowEx(WS_EX_CLIENTEDGE, kEditClass, "uno", WS_CHILD | WS_VISIBLE,
                                10, 150, 200, 22, parent_, 31);
  EXPECT_EQ(Msg(e, EM_UNDO), 0) << "a one-line field answers FALSE with nothing to undo";
  SetFocus(e);
  Select(e, 3, 3);
  // Backspace removes the typed 's' and typing 's' again puts it back, all inside one run.
  driver_.Type(e, " dos");
  driver_.PressKey(VK_BACK);
  driver_.Type(e, "s");
  EXPECT_EQ(GetWindowText(e), "uno dos");
  EXPECT_EQ(Msg(e, EM_CANUNDO), 1);
  driver_.PressKey('Z', false, true);
  EXPECT_EQ(GetWindowText(e), "uno") << "the typed run, Backspace included, is one step";
  EXPECT_EQ(Msg(e, EM_UNDO), 1);
  EXPECT_EQ(GetWindowText(e), "uno dos") << "a second undo redoes";
  // The redone run " dos" is left selected.
  EXPECT_EQ(Selected(e), " dos");
  driver_.PressKey(VK_HOME);
  driver_.PressKey(VK_DELETE);
  driver_.PressKey(VK_DELETE);
  EXPECT_EQ(GetWindowText(e), "o dos");
  Msg(e, WM_UNDO);
  EXPECT_EQ(GetWindowText(e), "uno dos") << "a Delete run at one place is one step";
  SetWindowText(e, "otro");
  EXPECT_EQ(Msg(e, EM_CANUNDO), 0) << "WM_SETTEXT empties the buffer";
}

TEST_F(MultiLineEditTest, OneLineFieldsTakeTheFirstLineAndPasswordsGiveNothingAway) {
  const Hwnd field = CreateWindow(kEditClass, "Cuenta 4300", WS_CHILD | WS_VISIBLE | WS_BORDER,
                                  10, 10, 150, 20, parent_, 31);
  const Hwnd password = CreateWindow(kEditClass, "secreto", WS_CHILD | WS_VISIBLE | ES_PASSWORD,
                                     10, 40, 150, 20, parent_, 32);
  SetFocus(field);
  // Characters 7..11 of "Cuenta 4300" are "4300".
  Select(field, 7, 11);
  driver_.PressKey(VK_INSERT, false, true);
  EXPECT_EQ(ReadClipboardText(0), "4300");
  WriteClipboardText(0, "5720\r\nsegunda linea");
  // Pasting over "Cuenta", 0..6, puts in only "5720", the clipboard text before its first break,
  // giving "5720 4300".
  Select(field, 0, 6);
  driver_.PressKey('V', false, true);
  EXPECT_EQ(GetWindowText(field), "5720 4300") << "the first line only";
  Select(field, 0, 5);
  // Shift+Delete cuts 0..5, "5720 ", onto the clipboard.
  driver_.PressKey(VK_DELETE, true, false);
  EXPECT_EQ(GetWindowText(field), "4300");
  EXPECT_EQ(ReadClipboardText(0), "5720 ");
  SetFocus(password);
  Select(password, 0, -1);
  // Neither key changes the clipboard or the password's text.
  driver_.PressKey('C', false, true);
  driver_.PressKey('X', false, true);
  EXPECT_EQ(ReadClipboardText(0), "5720 ") << "a password is not copied";
  EXPECT_EQ(GetWindowText(password), "secreto") << "nor cut";
}

TEST_F(MultiLineEditTest, TheClipboardFollowsWindowsRules) {
  // Before any OpenClipboard, setting data and emptying both fail.
  EXPECT_FALSE(SetClipboardData(CF_TEXT, std::string("x"))) << "not open";
  EXPECT_FALSE(EmptyClipboard());
  ASSERT_TRUE(OpenClipboard(parent_));
  EXPECT_FALSE(OpenClipboard(12345)) << "another window has it open";
  // Opening it again from the window that holds it open succeeds.
  EXPECT_TRUE(OpenClipboard(parent_)) << "the same one may open it again";
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_TRUE(SetClipboardData(CF_TEXT, std::string("a\0b", 3)));
  auto picture = std::make_shared<Bitmap>(4, 4, Rgb(1, 2, 3));
  EXPECT_TRUE(SetClipboardData(CF_BITMAP, picture));
  picture->SetPixel(0, 0, kWhite);
  EXPECT_FALSE(SetClipboardData(99, std::string("?")));
  EXPECT_TRUE(CloseClipboard());
  // The clipboard is already closed, so a second close fails.
  EXPECT_FALSE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_FALSE(GetClipboardData(CF_TEXT).has_value()) << "reading needs it open";
  // Reading needs the clipboard open, which here is done with a handle of 0.
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_EQ(GetClipboardData(CF_TEXT)->text, "a") << "a text ends at its NUL";
  EXPECT_EQ(GetClipboardData(CF_BITMAP)->bitmap->Pixel(0, 0), Rgb(1, 2, 3))
      << "the clipboard keeps its own copy";
  // parent_ emptied the clipboard while it held it open, so it is still reported as the owner.
  EXPECT_EQ(GetClipboardOwner(), parent_);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  CloseClipboard();
}

TEST_F(MultiLineEditTest, ScrollingFollowsTheCaretAndTheScrollBar) {
  std::string text;
  // Every line ends in a break, so the text has 101 lines, 0..100, and nMax is 100.
  for (int i = 0; i < 100; ++i) text += "Linea " + std::to_string(i) + "\r\n";
  const Hwnd e = MakeEdit(ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL, {10, 10, 210, 110}, text);
  // The text starts a pixel below the client area's top.
  const int page =
      (GetClientRect(e).Height() - 1) / CreateFont("MS Sans Serif", -11)->metrics().height;
  ScrollInfo si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(e, SB_VERT, &si));
  EXPECT_EQ(si.nMax, 100);
  EXPECT_EQ(static_cast<int>(si.nPage), page);
  SetFocus(e);
  driver_.PressKey(VK_END, false, true);
  EXPECT_EQ(Msg(e, EM_GETFIRSTVISIBLELINE), 101 - page) << "the caret's line is the last shown";
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nPos, 101 - page);
  // A negative lParam scrolls 50 lines up, and the message answers 1.
  EXPECT_EQ(Msg(e, EM_LINESCROLL, 0, -50), 1);
  EXPECT_EQ(Msg(e, EM_GETFIRSTVISIBLELINE), 51 - page);
  // EM_SCROLLCARET brings the caret's line back into view at the same first line as before.
  SendMessage(e, EM_SCROLLCARET);
  EXPECT_EQ(Msg(e, EM_GETFIRSTVISIBLELINE), 101 - page);
  SendMessage(e, WM_VSCROLL, SB_TOP);
  EXPECT_EQ(Msg(e, EM_GETFIRSTVISIBLELINE), 0);
  // EM_SCROLL answers with the number of lines scrolled in its low word, here one page.
  EXPECT_EQ(LoWord(static_cast<uintptr_t>(Msg(e, EM_SCROLL, SB_PAGEDOWN))), page);
  driver_.PressKey(VK_HOME, false, true);
  EXPECT_EQ(Msg(e, EM_GETFIRSTVISIBLELINE), 0);
  driver_.PressKey(VK_NEXT);
  EXPECT_EQ(Msg(e, EM_LINEFROMCHAR, static_cast<WParam>(-1)), page);
  EXPECT_EQ(Msg(e, EM_GETFIRSTVISIBLELINE), page) << "a page down scrolls a page";
}

TEST_F(MultiLineEditTest, TheLimitCutsWhatComesInNeverHalfALineBreak) {
  const Hwnd e = MakeEdit(ES_AUTOHSCROLL | ES_WANTRETURN);
  // With a limit of 6 and "abcde" typed, there is room for one more character.
  SendMessage(e, EM_LIMITTEXT, 6);
  EXPECT_EQ(Msg(e, EM_GETLIMITTEXT), 6);
  driver_.Type(e, "abcde");
  WriteClipboardText(0, "\r\nxyz");
  // Only one character fits, and a "\r\n" cannot be split, so nothing from the clipboard goes in.
  // The edit still reports EN_MAXTEXT.
  driver_.PressKey('V', false, true);
  EXPECT_EQ(GetWindowText(e), "abcde") << "one character of room: not half of a break";
  EXPECT_EQ(std::count(codes_.begin(), codes_.end(), EN_MAXTEXT), 1);
  // 'f' fills the sixth place and 'g' finds no room.
  driver_.Type(e, "fg");
  EXPECT_EQ(GetWindowText(e), "abcdef");
  SendMessage(e, EM_LIMITTEXT, 0);
  EXPECT_GT(Msg(e, EM_GETLIMITTEXT), 1 << 30) << "0: as much as there is room for";
}

// The line starts an edit keeps after many small changes are the ones a fresh layout of the
// same text gives.
TEST_F(MultiLineEditTest, EditsInALongTextKeepTheLinesAFreshLayoutGives) {
  std::string text;
  // Entries are joined by a blank, one break or, every seventh entry, two breaks, until the text
  // reaches 200000 characters.
  for (int i = 0; text.size() < 200000; ++i) {
    text += "Asiento " + std::to_string(i) + " con su concepto y un importe de 1.234,56 euros";
    text += i % 7 == 0 ? "\r\n\r\n" : (i % 3 == 0 ? "\r\n" : " ");
  }
  // Style 0 makes the edit wrap, so the edits below shift both hard and soft line starts.
  const Hwnd e = MakeEdit(0, {10, 10, 210, 210}, text);
  // A limit of 0 lifts the limit, so typing into a text this long is not refused.
  SendMessage(e, EM_LIMITTEXT, 0);
  SetFocus(e);
  struct Edit {
    int at;
    const char* typed;
    int deletes;
  };
  // Each row moves the caret to a position, presses Delete the given number of times, then types
  // its characters. The rows reach the text's start, a place near its end, and a 200-character
  // deletion after a typed "\r".
  const Edit edits[] = {{100, "palabra ", 0},  {5000, "\r", 0},   {5000, "", 3},
                        {150000, "x", 40},     {0, "\r\r", 0},    {199990, "final de linea", 5},
                        {77777, " ", 1},       {123, "\r", 200}};
  for (const Edit& ed : edits) {
    Select(e, ed.at, ed.at);
    for (int i = 0; i < ed.deletes; ++i) driver_.PressKey(VK_DELETE);
    // The characters go straight to the edit as WM_CHAR. The unsigned char cast keeps each
    // character code from being negative.
    for (const char* p = ed.typed; *p != '\0'; ++p) SendMessage(e, WM_CHAR, static_cast<unsigned char>(*p));
  }
  const std::string now = GetWindowText(e);
  // The fresh edit has the same size, so its wrap width matches and its line starts can be
  // compared one by one.
  const Hwnd fresh = MakeEdit(0, {10, 10, 210, 210}, now);
  ASSERT_EQ(Msg(e, EM_GETLINECOUNT), Msg(fresh, EM_GETLINECOUNT));
  for (int i = 0; i < Msg(fresh, EM_GETLINECOUNT); ++i) {
    ASSERT_EQ(Msg(e, EM_LINEINDEX, static_cast<WParam>(i)),
              Msg(fresh, EM_LINEINDEX, static_cast<WParam>(i)))
        << "line " << i;
  }
}

TEST_F(MultiLineEditTest, DrawsTheLinesTheSelectionAndTheCaret) {
  const Hwnd e = MakeEdit(ES_AUTOHSCROLL | WS_VSCROLL, {10, 10, 210, 110},
                          "Primera linea\r\nSegunda linea\r\nTercera");
  SetFocus(e);
  Select(e, 15, 22);  // "Segunda"
  const int lh = CreateFont("MS Sans Serif", -11)->metrics().height;
  const ColorRef hl = GetSysColor(kColorHighlight);
  // The text starts one pixel down, so y = 1 + lh + 1 lies inside the second line. x = 3 is inside
  // its selected first letter.
  EXPECT_EQ(driver_.Pixel(e, 3, 1 + lh + 1), hl) << "the selection on the second line";
  EXPECT_EQ(driver_.Pixel(e, 3, 1 + 1), GetSysColor(kColorWindow)) << "the first is not";
  // At x = 120 the point is past "Segunda", on the unselected " linea".
  EXPECT_EQ(driver_.Pixel(e, 120, 1 + lh + 1), GetSysColor(kColorWindow))
      << "past the selection's end";
  Select(e, 0, 0);
  // With an empty selection at 0, the caret is drawn in black in column 1.
  EXPECT_EQ(driver_.Pixel(e, 1, 1 + 3), kBlack) << "the caret at the text's start";
  // A picture is saved only when XB_GUI_PICTURES names a directory. SavePng is expected to answer
  // an empty string.
  if (const char* dir = std::getenv("XB_GUI_PICTURES")) {
    Select(e, 8, 22);
    EXPECT_EQ(
        driver_.SavePng(parent_, (std::filesystem::path(dir) / "multiline_edit.png").string()), "");
  }
}

}  // namespace
}  // namespace xb::gui::testing
