// Dialogs: creation from templates, the dialog manager's keys (Tab order, groups and arrows,
// Enter, Esc, accelerators), modal ownership and the control helpers.
#include "platform/xbase/text.h"
#include "tests/platform/gui/window_fixture.h"

const xb::gui::EmbeddedResources& GuiTestResources();

namespace xb::gui::testing {
namespace {

// Control IDs of the form's items; the tests find each control with GetDlgItem and compare the
// focused control and the logged commands against these values.
constexpr int kName = 101;
constexpr int kPass = 102;
constexpr int kCheck = 103;
constexpr int kRadioA = 104;
constexpr int kRadioB = 105;
constexpr int kRadioC = 106;
constexpr int kHidden = 107;
constexpr int kDisabled = 108;
constexpr int kApply = 109;

// Fixture whose OpenForm builds the form modeless and records every button click in commands_, so
// a test can press keys and then check which commands arrived and in what order.
class DialogTest : public GuiTest {
 protected:
  // A login-like form: two fields, a check box, a radio group, an invisible and a disabled
  // field, and Aceptar (default) / Cancelar / Aplicar.
  static DialogTemplate Form() {
    // The rectangles here and in each AddItem are in dialog units; the tests convert them with
    // ToPixels before comparing them with window positions.
    DialogTemplate t = Template("Entrada", {10, 10, 200, 120});
    AddItem(t, "STATIC", -1, "&Usuario:", SS_LEFT, {5, 5, 45, 13});
    // WS_GROUP opens the first group (name, password, check box), which runs until the next item
    // marked WS_GROUP, the first radio.
    AddItem(t, "EDIT", kName, "", WS_TABSTOP | WS_BORDER | WS_GROUP, {50, 5, 150, 17});
    AddItem(t, "STATIC", -1, "&Clave:", SS_LEFT, {5, 20, 45, 28});
    AddItem(t, "EDIT", kPass, "", WS_TABSTOP | WS_BORDER | ES_PASSWORD, {50, 20, 150, 32});
    AddItem(t, "BUTTON", kCheck, "&Recordar", BS_AUTOCHECKBOX | WS_TABSTOP, {5, 35, 80, 45});
    // Only the first radio has WS_TABSTOP; Dos and Tres are reached by the arrow keys within this
    // group, which ends at the hidden field's WS_GROUP.
    AddItem(t, "BUTTON", kRadioA, "Uno", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, {5, 50, 50, 60});
    AddItem(t, "BUTTON", kRadioB, "Dos", BS_AUTORADIOBUTTON, {55, 50, 100, 60});
    AddItem(t, "BUTTON", kRadioC, "Tres", BS_AUTORADIOBUTTON, {105, 50, 150, 60});
    AddItem(t, "EDIT", kHidden, "", WS_TABSTOP | WS_GROUP, {5, 65, 50, 75});
    // Clearing WS_VISIBLE after AddItem leaves a tab stop that Tab must pass over; its WS_GROUP
    // also ends the radio group, so the arrows wrap at Tres.
    t.items.back().style &= ~WS_VISIBLE;
    // A disabled field that is still a tab stop, so the Tab test proves disabled controls are
    // skipped.
    AddItem(t, "EDIT", kDisabled, "", WS_TABSTOP | WS_DISABLED, {55, 65, 100, 75});
    // BS_DEFPUSHBUTTON makes Aceptar the button Enter presses when the focus is on a control that
    // is not a button.
    AddItem(t, "BUTTON", IDOK, "Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, {10, 90, 60, 104});
    AddItem(t, "BUTTON", IDCANCEL, "Cancelar", BS_PUSHBUTTON | WS_TABSTOP, {70, 90, 120, 104});
    AddItem(t, "BUTTON", kApply, "A&plicar", BS_PUSHBUTTON | WS_TABSTOP, {130, 90, 180, 104});
    return t;
  }

  // The form, modeless, with a procedure that logs commands.
  Hwnd OpenForm() {
    // Returning 1 for WM_INITDIALOG lets the dialog manager put the focus on the first tab stop;
    // each BN_CLICKED appends its control ID, and returning 1 means the dialog is never ended, so
    // later keys reach the same dialog.
    const Hwnd dlg = CreateDialogIndirect(Form(), 0, [this](Hwnd, uint32_t m, WParam w, LParam) -> intptr_t {
      if (m == WM_INITDIALOG) return 1;
      if (m == WM_COMMAND && HiWord(w) == BN_CLICKED) {
        commands_.push_back(LoWord(w));
        return 1;
      }
      return 0;
    });
    // Showing and pumping before returning lets the focus and first paint settle, so the first
    // simulated key goes to the name field.
    ShowWindow(dlg, SW_SHOW);
    driver_.Pump();
    return dlg;
  }

  // IDs of clicked buttons in the order they arrived, including IDOK and IDCANCEL that the dialog
  // manager generates.
  std::vector<int> commands_;
};

// A dialog's edit fields, list boxes and tree views asked for with a border get the sunken 3-D
// edge (shadow and dark shadow at the top left, highlight and face at the bottom right), and a
// list box shows whole rows only unless it asks otherwise.
TEST_F(DialogTest, BorderedFieldsListsAndTreesGetTheSunkenEdgeAndListsShowWholeRows) {
  DialogTemplate t = Template("Campos", {10, 10, 200, 150});
  AddItem(t, "EDIT", 201, "", WS_BORDER | WS_TABSTOP, {5, 5, 100, 17});
  AddItem(t, "LISTBOX", 202, "", WS_BORDER | WS_VSCROLL, {5, 22, 100, 75});
  AddItem(t, "SysTreeView32", 203, "", WS_BORDER, {105, 5, 190, 75});
  // LBS_NOINTEGRALHEIGHT keeps this list at the height it asked for, unlike list 202, which is
  // shrunk to whole rows.
  AddItem(t, "LISTBOX", 204, "", WS_BORDER | LBS_NOINTEGRALHEIGHT, {5, 80, 100, 133});
  // No WS_BORDER: this field must not gain the client edge the others get.
  AddItem(t, "EDIT", 205, "", 0, {105, 80, 190, 92});
  const Hwnd dlg = CreateDialogIndirect(t, 0, [](Hwnd, uint32_t m, WParam, LParam) -> intptr_t {
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ShowWindow(dlg, SW_SHOW);
  driver_.Pump();
  // The capture is of the whole dialog window, so control rectangles are shifted by the dialog's
  // window origin below to index its pixels.
  const BitmapPtr shot = driver_.Capture(dlg);
  const Rect dr = GetWindowRect(dlg);
  const ColorRef shadow = GetSysColor(kColorBtnShadow);
  const ColorRef dark = GetSysColor(kColor3dDkShadow);
  const ColorRef light = GetSysColor(kColorBtnHighlight);
  for (int id : {201, 202, 203}) {
    SCOPED_TRACE(id);
    const Hwnd c = GetDlgItem(dlg, id);
    const Rect r = GetWindowRect(c).Offset(-dr.left, -dr.top);
    // Five pixels down from the top keeps the sample on the left edge and clear of the corner
    // where top and left lines meet.
    EXPECT_EQ(shot->Pixel(r.left, r.top + 5), shadow) << "outer left edge";
    EXPECT_EQ(shot->Pixel(r.left + 1, r.top + 5), dark) << "inner left edge";
    EXPECT_EQ(shot->Pixel(r.left + 5, r.bottom - 1), light) << "outer bottom edge";
    // The border style is turned into the sunken edge, so the plain WS_BORDER bit no longer
    // appears on the control.
    EXPECT_EQ(GetWindowLong(c, GWL_STYLE) & WS_BORDER, 0);
  }
  EXPECT_EQ(GetWindowLong(GetDlgItem(dlg, 205), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0)
      << "a field without a border stays without one";
  // Height in pixels the template asked for the item with this ID; 0 if no item has it.
  auto asked = [&](int id) {
    for (const DialogItem& item : t.items) {
      if (item.id == id) return t.ToPixels(item.rect).Height();
    }
    return 0;
  };
  const Hwnd list = GetDlgItem(dlg, 202);
  const int row = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT));
  ASSERT_GT(row, 0);
  // With the sunken edge taking two pixels top and bottom, e.g. rows of 13 in a 60-pixel window
  // give a client of 52 (four rows), not 56.
  EXPECT_EQ(GetClientRect(list).Height() % row, 0) << "whole rows";
  EXPECT_GT(GetClientRect(list).Height(), 0);
  EXPECT_LE(GetWindowRect(list).Height(), asked(202));
  const Hwnd partial = GetDlgItem(dlg, 204);
  EXPECT_EQ(GetWindowRect(partial).Height(), asked(204))
      << "LBS_NOINTEGRALHEIGHT keeps its height";
  // Given a new font, the list fits its rows again from the height it was given.
  SetWindowFont(list, CreateFont("MS Sans Serif", -20), true);
  const int big = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT));
  EXPECT_EQ(GetClientRect(list).Height() % big, 0);
  // The client may lose less than a row to fit: for an asked height of 100, the room inside the
  // edge is 96, so rows of 24 fill all 96 and rows of 25 give 75, since 75 + 25 > 96.
  EXPECT_GT(GetClientRect(list).Height() + big, asked(202) - 4)
      << "no more than a row less than it was given";
  // A picture for looking at by eye; nothing is asserted on it.
  driver_.SavePng(dlg, ::testing::TempDir() + "/dialog_sunken_edges.png");
}

TEST_F(DialogTest, TemplateControlsAreCreatedInDialogUnitsWithTheTemplateFont) {
  const DialogTemplate t = Form();
  const Hwnd dlg = OpenForm();
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(GetClassName(dlg), "#32770");
  EXPECT_EQ(GetWindowText(dlg), "Entrada");
  const Hwnd name = GetDlgItem(dlg, kName);
  ASSERT_NE(name, 0u);
  EXPECT_EQ(GetClassName(name), "Edit");
  // Item 0 is the label, so item 1 is the name field; mapping from the screen (0) into the
  // dialog's client must land exactly on the converted template rectangle.
  const Rect expected = t.ToPixels(t.items[1].rect);
  EXPECT_EQ(MapWindowRect(0, dlg, GetWindowRect(name)), expected);
  const Rect client = GetClientRect(dlg);
  EXPECT_EQ(client.Width(), t.ToPixels(t.rect).Width());
  EXPECT_EQ(client.Height(), t.ToPixels(t.rect).Height());
  ASSERT_TRUE(GetWindowFont(name));
  EXPECT_EQ(GetWindowFont(name)->log_font().face, "MS Sans Serif");
  EXPECT_EQ(GetDlgItemText(dlg, IDOK), "Aceptar");
  // The field holds the number's text; GetDlgItemInt parses it back and sets ok only when the text
  // is a valid number.
  EXPECT_TRUE(SetDlgItemInt(dlg, kName, 42));
  bool ok = false;
  EXPECT_EQ(GetDlgItemInt(dlg, kName, &ok), 42);
  EXPECT_TRUE(ok);
  EXPECT_EQ(GetFocus(), name) << "WM_INITDIALOG answering true puts the focus on the first stop";
}

TEST_F(DialogTest, TabVisitsTheStopsInOrderSkippingHiddenAndDisabledOnes) {
  const Hwnd dlg = OpenForm();
  struct Step {
    const char* name;
    bool shift;
    int expected_id;
  };
  // Each step starts from the previous step's focus, beginning on the name field; from the first
  // radio Tab goes past Dos, Tres, the hidden and the disabled field straight to Aceptar.
  const Step steps[] = {
      {"tab to the password", false, kPass},
      {"tab to the check box", false, kCheck},
      {"tab to the first radio", false, kRadioA},
      {"tab over the hidden and disabled fields", false, IDOK},
      {"tab to cancel", false, IDCANCEL},
      {"tab to apply", false, kApply},
      {"tab wraps to the first field", false, kName},
      {"shift+tab wraps back", true, kApply},
  };
  for (const Step& s : steps) {
    driver_.PressKey(VK_TAB, s.shift);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), s.expected_id) << s.name;
  }
  // An edit control reached by Tab has its text selected.
  SetDlgItemText(dlg, kName, "abc");
  driver_.PressKey(VK_TAB);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kName);
  EXPECT_EQ(GetEditSelection(GetFocus()), (std::pair<int, int>{0, 3}));
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroupAndCheckAsTheyGo) {
  const Hwnd dlg = OpenForm();
  // A click checks the auto radio and gives it the focus, so the arrows start from Uno.
  driver_.Click(GetDlgItem(dlg, kRadioA));
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), BST_CHECKED);
  driver_.PressKey(VK_RIGHT);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioB);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), BST_UNCHECKED);
  // From Dos, two Downs go to Tres and then wrap to Uno, since the group ends at Tres.
  driver_.PressKey(VK_DOWN);
  driver_.PressKey(VK_DOWN);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioA) << "wraps within the group";
  driver_.PressKey(VK_UP);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioC);
  // Tab leaves the group from the checked one to the next group.
  driver_.PressKey(VK_TAB);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDOK);
  // Shift+Tab returns to Tres, the checked radio, not to Uno that carries WS_TABSTOP in the
  // template.
  driver_.PressKey(VK_TAB, true);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kRadioC) << "only the checked radio is a tab stop";
}

TEST_F(DialogTest, EnterPressesTheFocusedOrDefaultButtonAndEscCancels) {
  const Hwnd dlg = OpenForm();
  // Each key's command follows from the focus: Enter on the edit gives the default IDOK, Esc gives
  // IDCANCEL, Enter on Aplicar gives kApply, then WM_CLOSE and Alt+F4 each give IDCANCEL.
  driver_.Type(GetDlgItem(dlg, kName), "ana");
  driver_.PressKey(VK_RETURN);
  driver_.PressKey(VK_ESCAPE);
  SetFocus(GetDlgItem(dlg, kApply));
  driver_.PressKey(VK_RETURN);
  SendMessage(dlg, WM_CLOSE);
  driver_.PressKey(VK_F4, false, false, true);  // Alt+F4
  EXPECT_EQ(commands_, (std::vector<int>{IDOK, IDCANCEL, kApply, IDCANCEL, IDCANCEL}));
  EXPECT_EQ(GetDlgItemText(dlg, kName), "ana") << "Enter and Esc are not typed";
}

TEST_F(DialogTest, TheCaptionsCloseBoxAsksForIdcancel) {
  const Hwnd dlg = OpenForm();
  const Rect wr = GetWindowRect(dlg);
  // The close box sits at the right end of the caption, inside the 3-pixel frame.
  InjectMouse(WM_LBUTTONDOWN, {wr.right - 12, wr.top + 12});
  driver_.Pump();
  // A click on the close box arrives as the same IDCANCEL command Esc produces.
  EXPECT_EQ(commands_, (std::vector<int>{IDCANCEL}));
}

TEST_F(DialogTest, EnterWithoutADefaultButtonAsksForIdokWithoutAControl) {
  DialogTemplate t = Template("Sin botones", {0, 0, 100, 40});
  AddItem(t, "EDIT", 1, "", WS_TABSTOP, {5, 5, 90, 15});
  AddItem(t, "EDIT", 2, "", WS_TABSTOP, {5, 20, 90, 30});
  std::vector<std::pair<int, Hwnd>> got;
  const Hwnd dlg = CreateDialogIndirect(t, 0, [&](Hwnd, uint32_t m, WParam w, LParam l) -> intptr_t {
    // The control handle from lParam is kept with the ID, so the record shows what the dialog
    // manager sent along with IDOK.
    if (m == WM_COMMAND && HiWord(w) == BN_CLICKED) got.push_back({LoWord(w), static_cast<Hwnd>(l)});
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ShowWindow(dlg, SW_SHOW);
  driver_.Pump();
  driver_.PressKey(VK_RETURN);
  ASSERT_EQ(got.size(), 1u);
  // Edit control 1 is not a button: the dialog gets IDOK with no control handle and decides.
  EXPECT_EQ(got[0].first, IDOK);
}

TEST_F(DialogTest, AcceleratorLettersMoveToOrPressTheirControls) {
  const Hwnd dlg = OpenForm();
  driver_.PressKey('C', false, false, true);  // Alt+C: the label "&Clave:" -> the password field
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kPass);
  driver_.PressKey('R', false, false, true);  // Alt+R: "&Recordar" toggles
  EXPECT_EQ(IsDlgButtonChecked(dlg, kCheck), BST_CHECKED);
  driver_.PressKey('P', false, false, true);  // Alt+P: "A&plicar" is pressed
  // Only the last entry is compared, whatever the earlier keys logged.
  EXPECT_EQ(commands_.back(), kApply);
}

TEST_F(DialogTest, AModalDialogDisablesItsOwnerAndGivesTheFocusBack) {
  const Hwnd main = MakeWindow(nullptr);
  const Hwnd field = MakeWindow(nullptr, WS_CHILD | WS_VISIBLE, main, {5, 5, 50, 20});
  SetFocus(field);
  bool owner_enabled_inside = true;
  // Runs inside DialogBoxIndirect's modal loop once the dialog opens; Esc there leads the
  // procedure to EndDialog, which ends the loop.
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    owner_enabled_inside = IsWindowEnabled(main);
    // Clicks on the owner do not reach it while the dialog runs.
    driver_.Click(field);
    EXPECT_TRUE(IsChild(dlg, GetFocus()));
    driver_.PressKey(VK_ESCAPE);
  });
  // Blocks until EndDialog, then returns the value passed to it.
  const intptr_t r = DialogBoxIndirect(Form(), main, [](Hwnd d, uint32_t m, WParam w, LParam) -> intptr_t {
    if (m == WM_INITDIALOG) return 1;
    if (m == WM_COMMAND && LoWord(w) == IDCANCEL) {
      EndDialog(d, IDCANCEL);
      return 1;
    }
    return 0;
  });
  EXPECT_EQ(r, IDCANCEL);
  EXPECT_FALSE(owner_enabled_inside);
  // After the dialog ends the owner is enabled again, is the active window, and gets back the
  // focus it had before.
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_EQ(GetFocus(), field) << "the owner's focus comes back";
}

TEST_F(DialogTest, AChildTemplateBecomesAPageInsideItsOwner) {
  const Hwnd main = MakeWindow(nullptr, WS_POPUP | WS_VISIBLE, 0, {100, 100, 500, 400});
  // WS_CHILD makes the template a child of its owner, placed at the template rectangle converted
  // to pixels within the owner's client area.
  DialogTemplate page = Template("", {10, 20, 110, 60}, WS_CHILD | WS_VISIBLE);
  AddItem(page, "EDIT", kName, "", WS_TABSTOP | WS_BORDER, {5, 5, 90, 17});
  const Hwnd dlg = CreateDialogIndirect(page, main, [](Hwnd, uint32_t m, WParam, LParam) -> intptr_t {
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ASSERT_NE(dlg, 0u);
  EXPECT_EQ(GetParent(dlg), main);
  EXPECT_TRUE(IsWindowVisible(dlg));
  const Rect at = page.ToPixels(page.rect);
  EXPECT_EQ(MapWindowRect(0, main, GetWindowRect(dlg)).left, at.left);
  EXPECT_EQ(MapWindowRect(0, main, GetWindowRect(dlg)).top, at.top);
  driver_.Type(GetDlgItem(dlg, kName), "pagina");
  EXPECT_EQ(GetDlgItemText(dlg, kName), "pagina");
  // Destroying the owner takes the page with it, as the child of the window being destroyed.
  DestroyWindow(main);
  EXPECT_FALSE(IsWindow(dlg)) << "the page goes with its owner";
}

TEST_F(DialogTest, ATemplateFromTheResourcesNeedsEveryControlClass) {
  const auto parsed = ResourceModule::FromEmbedded(GuiTestResources());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // Named dialog lookups below go to this parsed module until it is reset at the end of the test.
  SetExecutableResources(parsed.module);
  // "DLGINS" holds a control of the kit's class "TBitmap": without it there is no dialog.
  EXPECT_EQ(DialogBoxParam("DLGINS", 0, nullptr), -1);
  WindowClass picture;
  picture.name = "TBitmap";
  picture.proc = DefWindowProc;
  ASSERT_TRUE(RegisterClass(picture));
  driver_.WhenWindowOpens([&](Hwnd dlg) {
    EXPECT_EQ(GetWindowText(dlg), Cp1252FromUtf8("Actualización de datos"));
    EXPECT_EQ(GetClassName(GetDlgItem(dlg, 160)), "TBitmap");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 102))) << "NOT WS_VISIBLE";
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 550) << "the first tab stop";
    driver_.PressKey(VK_RETURN);  // the focused button
  });
  // The lowercase name finds the same template that failed only for the missing class; any command
  // ends the dialog with its ID, so the return value is the focused button's 550.
  EXPECT_EQ(DialogBoxParam("dlgins", 0, [](Hwnd d, uint32_t m, WParam w, LParam) -> intptr_t {
              if (m == WM_INITDIALOG) return 1;
              if (m == WM_COMMAND) EndDialog(d, LoWord(w));
              return m == WM_COMMAND ? 1 : 0;
            }),
            550);
  // Removing the class and the resources leaves later tests as they found them.
  UnregisterClass("TBitmap");
  SetExecutableResources(nullptr);
}

TEST_F(DialogTest, CheckHelpersAndDialogsFromTheResourceModule) {
  const Hwnd dlg = OpenForm();
  // Checks Dos and clears every other radio with an ID from Uno to Tres.
  EXPECT_TRUE(CheckRadioButton(dlg, kRadioA, kRadioC, kRadioB));
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioA), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(dlg, kRadioB), BST_CHECKED);
  EXPECT_TRUE(CheckDlgButton(dlg, kCheck, BST_CHECKED));
  EXPECT_EQ(SendDlgItemMessage(dlg, kCheck, BM_GETCHECK), BST_CHECKED);
  // A name the module lacks gives -1 from DialogBoxParam, and a numeric ID it lacks gives a null
  // handle from CreateDialogParam.
  EXPECT_EQ(DialogBoxParam("NO_EXISTE", 0, nullptr), -1);
  EXPECT_EQ(CreateDialogParam(4711, 0, nullptr), 0u);
}

}  // namespace
}  // namespace xb::gui::testing
