// The tree view: items and their order, reading and changing them, expansion and its
// notifications, the keyboard and the mouse through the test driver, scrolling, and what it
// draws (lines, buttons, images, the selection); image lists.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gui/controls_treeview.h"
#include "platform/gui/image_list.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

// Fixture for the tree view tests. Its pop-up parent turns each WM_NOTIFY into a Note, keeping the
// action and the item handles for the codes that carry them. It also keeps label-edit texts and
// the drag start point, and answers each code from answers_, or with 0 when absent. The helpers
// create trees and read items, relations, the selection and hit points back through tree messages.
class TreeViewTest : public GuiTest {
 protected:
  TreeViewTest() {
    parent_ = MakeWindow([this](Hwnd, uint32_t m, WParam, LParam l) -> std::optional<LResult> {
      if (m != WM_NOTIFY) return std::nullopt;
      const auto* hdr = reinterpret_cast<const NmHdr*>(l);
      // A Note starts with only the code. The fields below are filled only for codes whose payload
      // carries them, and stay 0 otherwise.
      Note n{hdr->code, 0, 0, 0};
      // These five codes carry an NmTreeView. TVN_DELETEITEM names its item in itemOld, while the
      // others name the new item in itemNew, which is why item is chosen by code.
      if (hdr->code == TVN_SELCHANGED || hdr->code == TVN_SELCHANGING ||
          hdr->code == TVN_ITEMEXPANDING || hdr->code == TVN_ITEMEXPANDED ||
          hdr->code == TVN_DELETEITEM) {
        const auto* nm = reinterpret_cast<const NmTreeView*>(l);
        n.action = nm->action;
        n.item = hdr->code == TVN_DELETEITEM ? nm->itemOld.hItem : nm->itemNew.hItem;
        n.old_item = nm->itemOld.hItem;
      }
      // The virtual key is stored in action, which lets the key test count one TVN_KEYDOWN per
      // press.
      if (hdr->code == TVN_KEYDOWN) n.action = reinterpret_cast<const NmTvKeyDown*>(l)->wVKey;
      if (hdr->code == TVN_BEGINLABELEDIT || hdr->code == TVN_ENDLABELEDIT) {
        const auto* info = reinterpret_cast<const NmTvDispInfo*>(l);
        n.item = info->item.hItem;
        // TVN_BEGINLABELEDIT records the old label. TVN_ENDLABELEDIT records the typed text, or
        // "<cancelled>" when pszText is null, as the Esc case expects.
        label_texts_.push_back(info->item.pszText == nullptr ? "<cancelled>" : info->item.pszText);
      }
      if (hdr->code == TVN_BEGINDRAG) {
        const auto* nm = reinterpret_cast<const NmTreeView*>(l);
        n.item = nm->itemNew.hItem;
        // ptDrag is kept so the drag test can check it against the point where the button went
        // down.
        drag_from_ = nm->ptDrag;
      }
      notes_.push_back(n);
      // Codes missing from answers_ get 0. Tests set nonzero answers to refuse expansions,
      // selection changes or label edits, or to keep an edited label.
      auto veto = answers_.find(hdr->code);
      return veto == answers_.end() ? 0 : veto->second;
    }, WS_POPUP | WS_VISIBLE, 0, {50, 50, 450, 350});
  }

  Hwnd MakeTree(uint32_t style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                Rect r = {10, 10, 210, 210}) {
    // Creates a bordered tree with child id 9, by default 200 x 200 at (10,10). By default it has
    // buttons, lines, and lines at the root.
    const Hwnd h = CreateWindow(kTreeViewClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER | style,
                                r.left, r.top, r.Width(), r.Height(), parent_, 9);
    SetWindowFont(h, CreateFont("MS Sans Serif", -11), false);
    return h;
  }

  static HTreeItem Add(Hwnd tree, HTreeItem parent, const char* text,
                       HTreeItem after = TVI_LAST) {
    // Inserts a text item under parent after the sibling or position `after`, TVI_LAST by default.
    // Parent 0 is treated like TVI_ROOT, as the insertion test shows, and an unknown parent yields
    // 0.
    return TreeView_InsertText(tree, parent, after, text);
  }

  static std::string TextOf(Hwnd tree, HTreeItem item, int room = 64) {
    // The buffer is prefilled with a non-NUL byte, so a text the tree leaves unterminated would
    // carry filler into the result and fail the comparison. c_str() then cuts at the first NUL.
    std::string buf(static_cast<size_t>(room), '\x7f');
    TvItem it;
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buf.data();
    it.cchTextMax = room;
    if (SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LParam>(&it)) == 0) return "<none>";
    return buf.c_str();
  }

  static HTreeItem Next(Hwnd tree, uint32_t relation, HTreeItem item = 0) {
    // Returns 0 when the relation has no item. Item may stay 0 for relations that need none, such
    // as TVGN_ROOT, TVGN_CARET or TVGN_FIRSTVISIBLE.
    return static_cast<HTreeItem>(SendMessage(tree, TVM_GETNEXTITEM, relation, item));
  }

  static std::string Selected(Hwnd tree) {
    const HTreeItem h = Next(tree, TVGN_CARET);
    return h == 0 ? "<none>" : TextOf(tree, h);
  }

  // The texts of the top-level items (or of `parent`'s children), in order.
  static std::string Children(Hwnd tree, HTreeItem parent = 0) {
    std::string out;
    // Walks TVGN_CHILD, then TVGN_NEXT, joining texts with single spaces. Parent 0 gives the
    // top-level items.
    for (HTreeItem h = Next(tree, TVGN_CHILD, parent); h != 0; h = Next(tree, TVGN_NEXT, h)) {
      out += (out.empty() ? "" : " ") + TextOf(tree, h);
    }
    return out;
  }

  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Note& n : notes_) {
      // Key and focus notifications are dropped, so expected sequences list only selection,
      // expansion, editing, drag, click and deletion codes.
      if (n.code != TVN_KEYDOWN && n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS) {
        out.push_back(n.code);
      }
    }
    return out;
  }

  Point Centre(Hwnd tree, HTreeItem item) {
    Rect r;
    // true asks for the label rectangle only, so the centre is a point on the text.
    EXPECT_TRUE(TreeView_GetItemRect(tree, item, &r, true));
    return {r.left + r.Width() / 2, r.top + r.Height() / 2};
  }

  // The middle of an item's button (the indent column just before its image or text).
  // `image`: the width of the images shown before the text (and a pixel of gap).
  Point ButtonOf(Hwnd tree, HTreeItem item, int image = 0) {
    // Worked example: label.left 60, image 16 and indent 19 give column 60 - 17 = 43 and x = 43 -
    // 19 / 2 = 34. That is halfway across the indent column just left of the image and its
    // one-pixel gap.
    Rect r;
    EXPECT_TRUE(TreeView_GetItemRect(tree, item, &r, true));
    const int indent = static_cast<int>(SendMessage(tree, TVM_GETINDENT));
    const int column = r.left - (image > 0 ? image + 1 : 0);
    return {column - indent / 2, r.top + r.Height() / 2};
  }

  // The edit field over a label being edited (0: none).
  static Hwnd EditField(Hwnd tree) {
    // TVM_GETEDITCONTROL answers 0 while no label is being edited.
    return static_cast<Hwnd>(SendMessage(tree, TVM_GETEDITCONTROL));
  }

  std::vector<std::string> label_texts_;  // TVN_BEGIN/ENDLABELEDIT's texts
  // Set by TVN_BEGINDRAG; it keeps its last value between drags.
  Point drag_from_;

  // One recorded notification. action holds the expand action, the TVC_ cause or the key,
  // depending on the code. old_item is set only for the NmTreeView codes.
  struct Note {
    int code;
    uint32_t action;
    HTreeItem item;
    HTreeItem old_item;
  };
  Hwnd parent_ = 0;
  std::vector<Note> notes_;
  // Answers the parent gives, by notification code. Tests clear it between cases so that a veto
  // does not leak into the next one.
  std::map<int, LResult> answers_;
};

TEST_F(TreeViewTest, InsertPlacesItemsFirstLastSortedOrAfterASibling) {
  const Hwnd tree = MakeTree();
  const HTreeItem pera = Add(tree, TVI_ROOT, "Pera");
  Add(tree, 0, "Banana", TVI_FIRST);
  // TVI_SORT places "manzana" between Banana and Pera. A plain byte order would put the lower-case
  // m after every upper-case letter, so the ordering shown ignores case.
  Add(tree, TVI_ROOT, "manzana", TVI_SORT);
  // Passing an item handle as `after` puts Uva straight after Pera and before anything added
  // later.
  Add(tree, TVI_ROOT, "Uva", pera);
  Add(tree, TVI_ROOT, "Zarzamora");
  EXPECT_EQ(Children(tree), "Banana manzana Pera Uva Zarzamora");
  const HTreeItem a = Add(tree, pera, "Agua");
  const HTreeItem b = Add(tree, pera, "Bebida", TVI_SORT);
  EXPECT_EQ(Children(tree, pera), "Agua Bebida");
  EXPECT_EQ(Next(tree, TVGN_PARENT, b), pera);
  EXPECT_EQ(Next(tree, TVGN_PARENT, pera), 0) << "a top-level item has no parent";
  EXPECT_EQ(Next(tree, TVGN_PREVIOUS, b), a);
  EXPECT_EQ(Next(tree, TVGN_PREVIOUS, a), 0);
  EXPECT_EQ(TextOf(tree, Next(tree, TVGN_ROOT)), "Banana");
  // Five top-level items plus Pera's two children make 7.
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT), 7);
  // An unknown parent handle inserts nothing: the call returns 0 and the count stays at 7.
  EXPECT_EQ(Add(tree, 0x7777777, "hu\xE9rfano"), 0) << "an unknown parent";
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT), 7);
}

TEST_F(TreeViewTest, GetAndSetItemCarryTextImagesStateAndParam) {
  const Hwnd tree = MakeTree();
  TvInsertStruct ins;
  ins.hParent = TVI_ROOT;
  ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  ins.item.pszText = const_cast<char*>("Informes");
  ins.item.iImage = 3;
  ins.item.iSelectedImage = 4;
  ins.item.lParam = 12345;
  const HTreeItem h = static_cast<HTreeItem>(
      SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LParam>(&ins)));
  ASSERT_NE(h, 0);
  Add(tree, h, "Balance");

  TvItem it;
  it.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
  it.hItem = h;
  it.stateMask = TVIS_EXPANDED | TVIS_SELECTED;
  ASSERT_EQ(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LParam>(&it)), 1);
  EXPECT_EQ(it.iImage, 3);
  EXPECT_EQ(it.iSelectedImage, 4);
  EXPECT_EQ(it.lParam, 12345);
  // The item has a child but was never expanded or selected, so both state bits read 0 while
  // cChildren is 1.
  EXPECT_EQ(it.state, 0u);
  EXPECT_EQ(it.cChildren, 1);

  // A text longer than the reader's buffer is cut to fit with its NUL (199 of 250 in 200).
  const std::string long_text(250, 'x');
  TvItem set;
  set.mask = TVIF_TEXT;
  set.hItem = h;
  set.pszText = const_cast<char*>(long_text.c_str());
  EXPECT_EQ(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LParam>(&set)), 1);
  // A room of 200 holds 199 characters and the NUL; a room of 300 holds all 250 characters.
  EXPECT_EQ(TextOf(tree, h, 200), std::string(199, 'x'));
  EXPECT_EQ(TextOf(tree, h, 300), long_text);

  set.mask = TVIF_STATE;
  set.state = TVIS_EXPANDED | TVIS_BOLD;
  set.stateMask = TVIS_EXPANDED | TVIS_BOLD;
  SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LParam>(&set));
  // Setting TVIS_EXPANDED through the state opens the branch, so its child becomes the next
  // visible item, without sending the expand notifications.
  EXPECT_EQ(TextOf(tree, Next(tree, TVGN_NEXTVISIBLE, h)), "Balance") << "expanded by its state";
  EXPECT_TRUE(Codes().empty()) << "changing an item notifies nothing";

  // An unknown handle makes both TVM_SETITEM and TVM_GETITEM fail with 0.
  set.hItem = 0x55555;
  EXPECT_EQ(SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LParam>(&set)), 0);
  it.hItem = 0x55555;
  EXPECT_EQ(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LParam>(&it)), 0);
}

TEST_F(TreeViewTest, ExpandNotifiesTheFirstTimeTheUserAlwaysAndAVetoHolds) {
  const Hwnd tree = MakeTree();
  const HTreeItem top = Add(tree, TVI_ROOT, "Empresas");
  const HTreeItem child = Add(tree, top, "0001");
  const HTreeItem leaf = Add(tree, TVI_ROOT, "Hoja");

  // The first TVM_EXPAND of the branch sends TVN_ITEMEXPANDING and TVN_ITEMEXPANDED, in that
  // order, with action TVE_EXPAND and the item.
  EXPECT_EQ(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, top), 1);
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
  EXPECT_EQ(notes_[0].action, TVE_EXPAND);
  EXPECT_EQ(notes_[0].item, top);
  notes_.clear();
  SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, top);
  // Collapse followed by toggle leaves the branch expanded, which is why child is still the next
  // visible item, and neither call notifies.
  SendMessage(tree, TVM_EXPAND, TVE_TOGGLE, top);
  EXPECT_TRUE(Codes().empty()) << "once expanded, TVM_EXPAND notifies no more";
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, top), child);
  EXPECT_EQ(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, leaf), 0) << "nothing to expand";

  // The user's collapse of the branch holding the selection moves it to the branch.
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, child);
  notes_.clear();
  // Clicking top's button collapses the branch that holds the selected child. The selection moves
  // to top between TVN_ITEMEXPANDING and TVN_ITEMEXPANDED, and the click ends with NM_CLICK.
  driver_.ClickAt(tree, ButtonOf(tree, top));
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_ITEMEXPANDING, TVN_SELCHANGING, TVN_SELCHANGED,
                                       TVN_ITEMEXPANDED, NM_CLICK}));
  EXPECT_EQ(Selected(tree), "Empresas");
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, top), leaf);

  // Answering 1 to TVN_ITEMEXPANDING vetoes the user's expand: no TVN_ITEMEXPANDED follows and the
  // branch stays shut.
  answers_[TVN_ITEMEXPANDING] = 1;
  notes_.clear();
  driver_.ClickAt(tree, ButtonOf(tree, top));
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_ITEMEXPANDING, NM_CLICK}));
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, top), leaf) << "vetoed: still collapsed";
}

TEST_F(TreeViewTest, KeysMoveTheSelectionAndOpenAndCloseBranches) {
  const Hwnd tree = MakeTree();
  const HTreeItem a = Add(tree, TVI_ROOT, "A");
  Add(tree, a, "A1");
  const HTreeItem a2 = Add(tree, a, "A2");
  Add(tree, a2, "A2x");
  Add(tree, TVI_ROOT, "B");
  Add(tree, TVI_ROOT, "C");
  SetFocus(tree);
  struct Step {
    int vk;
    const char* selected;
  };
  // Traced: Down from nothing selects A, and Down again skips A's hidden children to B. Right on a
  // collapsed A expands it, and a second Right enters A1. The plus key opens A2 so that Down
  // reaches A2x, and the minus key closes A2 so that Down jumps to B. The page keys go to the
  // first and last visible items. Left on an expanded A collapses it. A letter picks the next item
  // starting with it, so 'A' from C wraps round to the top.
  const Step steps[] = {
      {VK_DOWN, "A"},      // nothing selected: the first item
      {VK_DOWN, "B"},      // A is collapsed
      {VK_END, "C"},      {VK_HOME, "A"},
      {VK_RIGHT, "A"},     // expands
      {VK_RIGHT, "A1"},    // into the first child
      {VK_DOWN, "A2"},     {VK_ADD, "A2"},   {VK_DOWN, "A2x"},
      {VK_LEFT, "A2"},     // to the parent
      {VK_SUBTRACT, "A2"}, {VK_DOWN, "B"},
      {VK_PRIOR, "A"},     {VK_NEXT, "C"},
      {VK_UP, "B"},        {VK_HOME, "A"},
      {VK_LEFT, "A"},      // collapses
      {VK_DOWN, "B"},
      {'C', "C"},          // by its first letter
      {'A', "A"},          // round to the top
  };
  for (const Step& s : steps) {
    driver_.PressKey(s.vk);
    EXPECT_EQ(Selected(tree), s.selected) << "after key " << s.vk;
  }
  // One TVN_KEYDOWN is expected per key in steps, whether or not the key changed anything.
  int keys = 0;
  for (const Note& n : notes_) keys += n.code == TVN_KEYDOWN;
  EXPECT_EQ(keys, static_cast<int>(std::size(steps))) << "TVN_KEYDOWN for every key";
  // Every selection change in this test came from a key, so each TVN_SELCHANGED must carry
  // TVC_BYKEYBOARD.
  for (const Note& n : notes_) {
    if (n.code == TVN_SELCHANGED) {
      EXPECT_EQ(n.action, TVC_BYKEYBOARD);
    }
  }
}

TEST_F(TreeViewTest, MouseSelectsTogglesAndDoubleClickOpens) {
  const Hwnd tree = MakeTree();
  const HTreeItem a = Add(tree, TVI_ROOT, "Carpeta");
  const HTreeItem a1 = Add(tree, a, "Informe");
  const HTreeItem b = Add(tree, TVI_ROOT, "Otra");

  // The first click selects Otra with TVC_BYMOUSE. old_item is 0 because nothing was selected
  // before, and the click also gives the tree the focus.
  driver_.ClickAt(tree, Centre(tree, b));
  EXPECT_EQ(Selected(tree), "Otra");
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK}));
  EXPECT_EQ(notes_[1].action, TVC_BYMOUSE);
  EXPECT_EQ(notes_[1].old_item, 0);
  EXPECT_EQ(notes_[1].item, b);
  EXPECT_TRUE(driver_.HasFocus(tree));

  // Refusing TVN_SELCHANGING keeps Otra selected despite the click on Carpeta.
  answers_[TVN_SELCHANGING] = 1;
  notes_.clear();
  driver_.ClickAt(tree, Centre(tree, a));
  EXPECT_EQ(Selected(tree), "Otra") << "the parent kept the selection";
  answers_.clear();

  // A double click on a collapsed item both selects it and expands it.
  driver_.DoubleClickAt(tree, Centre(tree, a));
  EXPECT_EQ(Selected(tree), "Carpeta");
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, a), a1) << "a double click opens the item";
  // Carpeta is now expanded, so an unhandled double click would toggle it shut. Answering
  // NM_DBLCLK with 1 stops that, and Informe stays visible.
  answers_[NM_DBLCLK] = 1;
  driver_.DoubleClickAt(tree, Centre(tree, a));
  EXPECT_EQ(Next(tree, TVGN_NEXTVISIBLE, a), a1) << "the parent took the double click";

  TvHitTestInfo ht;
  ht.pt = Centre(tree, a1);
  EXPECT_EQ(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LParam>(&ht)), a1);
  EXPECT_EQ(ht.flags, TVHT_ONITEMLABEL);
  ht.pt = ButtonOf(tree, a);
  EXPECT_EQ(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LParam>(&ht)), a);
  EXPECT_EQ(ht.flags, TVHT_ONITEMBUTTON);
  // (5,150) lies inside the client area but below the last of the three rows, so nothing is hit.
  // (5,-3) lies above the client area, which gives TVHT_ABOVE.
  ht.pt = {5, 150};
  EXPECT_EQ(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LParam>(&ht)), 0);
  EXPECT_EQ(ht.flags, TVHT_NOWHERE) << "below the last item";
  ht.pt = {5, -3};
  SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LParam>(&ht));
  EXPECT_EQ(ht.flags, TVHT_ABOVE);
}

TEST_F(TreeViewTest, LabelEditingKeepsTheTextOnEnterOrLeavingAndCancelsOnEsc) {
  struct Case {
    const char* name;
    int end_key;           // VK_RETURN, VK_ESCAPE, or 0: the focus goes elsewhere
    LResult parent_keeps;  // the parent's answer to TVN_ENDLABELEDIT
    const char* label;
    const char* end_text;
  };
  const Case cases[] = {
      {"Enter, the parent keeps it", VK_RETURN, 1, "Ventas", "Ventas"},
      {"Enter, the parent refuses it", VK_RETURN, 0, "Informe", "Ventas"},
      {"Esc cancels", VK_ESCAPE, 1, "Informe", "<cancelled>"},
      {"leaving the field keeps it", 0, 1, "Ventas", "Ventas"},
  };
  // Each case builds a fresh tree and a separate edit window that can take the focus away, then
  // destroys both, so no edit state carries over.
  for (const Case& k : cases) {
    const Hwnd tree = MakeTree();
    const HTreeItem a = Add(tree, TVI_ROOT, "Informe");
    const HTreeItem b = Add(tree, TVI_ROOT, "Otro");
    const Hwnd other = CreateWindow(kEditClass, "", WS_CHILD | WS_VISIBLE, 250, 10, 80, 20,
                                    parent_, 10);
    label_texts_.clear();
    // The parent's answer to TVN_ENDLABELEDIT decides whether the typed text replaces the label;
    // with 0 the label stays "Informe".
    answers_[TVN_ENDLABELEDIT] = k.parent_keeps;
    const Hwnd edit = static_cast<Hwnd>(SendMessage(tree, TVM_EDITLABEL, 0, a));
    ASSERT_NE(edit, 0u) << k.name;
    EXPECT_EQ(EditField(tree), edit);
    EXPECT_EQ(Selected(tree), "Informe") << k.name << ": the edited item is selected";
    EXPECT_TRUE(driver_.HasFocus(edit)) << k.name;
    // Selection 0 to 7 covers all seven characters of "Informe", so typing replaces the whole
    // label.
    EXPECT_EQ(GetEditSelection(edit), (std::pair<int, int>{0, 7})) << "the whole label selected";
    Rect label;
    ASSERT_TRUE(TreeView_GetItemRect(tree, a, &label, true));
    // The field's left edge, taken relative to the tree's window and less one pixel, must match
    // the label's left edge in the tree's client coordinates.
    EXPECT_EQ(GetWindowRect(edit).left - GetWindowRect(tree).left - 1, label.left)
        << k.name << ": the field lies over the label";
    driver_.Type(edit, "Ventas");
    // An end_key of 0 ends the edit by moving the focus to the other edit window instead of
    // pressing a key.
    if (k.end_key != 0) {
      driver_.PressKey(k.end_key);
    } else {
      SetFocus(other);
    }
    EXPECT_FALSE(IsWindow(edit)) << k.name;
    EXPECT_EQ(EditField(tree), 0u) << k.name;
    EXPECT_EQ(TextOf(tree, a), k.label) << k.name;
    // The begin notification reports the old label. The end notification reports the typed text,
    // or "<cancelled>" after Esc, even when the parent then refuses the text.
    EXPECT_EQ(label_texts_, (std::vector<std::string>{"Informe", k.end_text})) << k.name;
    EXPECT_EQ(TextOf(tree, b), "Otro");
    DestroyWindow(tree);
    DestroyWindow(other);
  }
}

TEST_F(TreeViewTest, LabelEditingInADialogTakesEnterAndEscFromTheDialog) {
  DialogTemplate t = Template("Árbol", {0, 0, 200, 120});
  AddItem(t, kTreeViewClass, 101, "", WS_TABSTOP | WS_BORDER | TVS_EDITLABELS, {8, 8, 190, 90});
  AddItem(t, "BUTTON", IDOK, "Aceptar", BS_DEFPUSHBUTTON | WS_TABSTOP, {140, 100, 190, 114});
  std::vector<int> commands;
  // Every WM_COMMAND id is recorded, so an Enter or Esc taken by the dialog would show up as IDOK
  // or IDCANCEL here.
  const Hwnd dlg = CreateDialogIndirect(t, parent_, [&](Hwnd d, uint32_t m, WParam w, LParam l) -> intptr_t {
    if (m == WM_COMMAND) commands.push_back(LoWord(w));
    if (m == WM_NOTIFY && reinterpret_cast<const NmHdr*>(l)->code == TVN_ENDLABELEDIT) {
      // A dialog procedure answers a notification through DWL_MSGRESULT; its return value of 1
      // only says the message was handled. The 1 stored there keeps the new text.
      SetWindowLong(d, DWL_MSGRESULT, 1);  // keep the new text
      return 1;
    }
    return m == WM_INITDIALOG ? 1 : 0;
  });
  ASSERT_NE(dlg, 0u);
  ShowWindow(dlg, SW_SHOW);
  const Hwnd tree = GetDlgItem(dlg, 101);
  const HTreeItem a = Add(tree, TVI_ROOT, "Uno");
  const Hwnd edit = static_cast<Hwnd>(SendMessage(tree, TVM_EDITLABEL, 0, a));
  ASSERT_NE(edit, 0u);
  driver_.Type(edit, "Dos");
  driver_.PressKey(VK_RETURN);
  EXPECT_EQ(TextOf(tree, a), "Dos");
  EXPECT_TRUE(commands.empty()) << "Enter ended the editing, not the dialog";
  EXPECT_TRUE(driver_.HasFocus(tree)) << "the focus goes back to the tree";
  // The second edit is ended with Esc, which cancels it, so the label stays "Dos".
  SendMessage(tree, TVM_EDITLABEL, 0, a);
  driver_.PressKey(VK_ESCAPE);
  EXPECT_EQ(TextOf(tree, a), "Dos");
  EXPECT_TRUE(commands.empty()) << "nor did Esc";
  DestroyWindow(dlg);
}

TEST_F(TreeViewTest, AClickOnTheSelectedLabelEditsItWithEditLabelsAndTheParentMayRefuse) {
  struct Case {
    const char* name;
    uint32_t style;
    LResult parent_refuses;
    bool double_click;
    bool edits;
  };
  const Case cases[] = {
      {"with TVS_EDITLABELS", TVS_EDITLABELS, 0, false, true},
      {"without it", 0, 0, false, false},
      {"the parent refuses", TVS_EDITLABELS, 1, false, false},
      {"a double click opens instead", TVS_EDITLABELS, 0, true, false},
  };
  for (const Case& k : cases) {
    const Hwnd tree = MakeTree(TVS_HASBUTTONS | k.style);
    const HTreeItem a = Add(tree, TVI_ROOT, "Informe");
    Add(tree, a, "Hijo");
    // TVN_BEGINLABELEDIT is answered from the case: 1 refuses the edit and 0 lets it start.
    answers_[TVN_BEGINLABELEDIT] = k.parent_refuses;
    driver_.ClickAt(tree, Centre(tree, a));
    // The first click only selects. Waiting 1000 ms makes the second click a separate click rather
    // than the second half of a double click.
    driver_.AdvanceClock(1000);
    EXPECT_EQ(EditField(tree), 0u) << k.name << ": the first click only selects";
    if (k.double_click) {
      driver_.DoubleClickAt(tree, Centre(tree, a));
    } else {
      driver_.ClickAt(tree, Centre(tree, a));
    }
    // The edit must not start within 400 ms of the second click and must have started by 600 ms,
    // when the style allows it and the parent agrees.
    driver_.AdvanceClock(400);
    EXPECT_EQ(EditField(tree), 0u) << k.name << ": not before the double-click time";
    driver_.AdvanceClock(200);
    EXPECT_EQ(EditField(tree) != 0, k.edits) << k.name;
    // Ends any edit that did start, before the tree is destroyed for the next case.
    SendMessage(tree, TVM_ENDEDITLABELNOW, 1);
    DestroyWindow(tree);
    answers_.clear();
  }
}

TEST_F(TreeViewTest, DraggingAnItemTellsTheParentOnceUnlessDragAndDropIsOff) {
  struct Case {
    const char* name;
    uint32_t style;
    Point move_by;
    bool drags;
  };
  // Moving (0,3) counts as a drag but (2,-2) does not, so the drag threshold lies between those
  // distances. TVS_DISABLEDRAGDROP stops even a 30-pixel move from dragging.
  const Case cases[] = {
      {"beyond the drag rectangle", 0, {0, 3}, true},
      {"within it", 0, {2, -2}, false},
      {"TVS_DISABLEDRAGDROP", TVS_DISABLEDRAGDROP, {0, 30}, false},
  };
  for (const Case& k : cases) {
    const Hwnd tree = MakeTree(TVS_HASBUTTONS | k.style);
    Add(tree, TVI_ROOT, "Uno");
    const HTreeItem b = Add(tree, TVI_ROOT, "Dos");
    notes_.clear();
    const Point from = Centre(tree, b);
    driver_.PressAt(tree, from);
    const Point to{from.x + k.move_by.x, from.y + k.move_by.y};
    driver_.MoveTo(tree, to);
    driver_.MoveTo(tree, to);
    driver_.ReleaseAt(tree, to);
    const std::vector<int> codes = Codes();
    // Exactly one of the two must appear: TVN_BEGINDRAG for a drag, or NM_CLICK for a press and
    // release without one.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TVN_BEGINDRAG), k.drags ? 1 : 0) << k.name;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), NM_CLICK), k.drags ? 0 : 1)
        << k.name << ": a drag is no click";
    if (k.drags) {
      EXPECT_EQ(notes_[static_cast<size_t>(std::find(codes.begin(), codes.end(), TVN_BEGINDRAG) -
                                           codes.begin())].item, b);
      EXPECT_EQ(drag_from_.x, from.x) << "where the button went down";
      EXPECT_EQ(drag_from_.y, from.y);
    }
    // After the release the tree must hold no mouse capture, whether or not it dragged.
    EXPECT_EQ(GetCapture(), 0u) << k.name << ": the tree lets the mouse go";
    DestroyWindow(tree);
  }
}

TEST_F(TreeViewTest, ManyItemsScrollToKeepTheSelectionInView) {
  // A 150 x 100 tree with 40 rows overflows vertically, which makes the vertical bar appear.
  const Hwnd tree = MakeTree(TVS_HASLINES, {10, 10, 160, 110});
  std::vector<HTreeItem> items;
  for (int i = 0; i < 40; ++i) items.push_back(Add(tree, TVI_ROOT, ("Fila " + std::to_string(i)).c_str()));
  EXPECT_TRUE(GetWindowLong(tree, GWL_STYLE) & WS_VSCROLL) << "the bar shows while they overflow";
  const int rows = static_cast<int>(SendMessage(tree, TVM_GETVISIBLECOUNT));
  // The visible count is the client height divided by the row height, rounded down, so a partly
  // shown last row does not count.
  EXPECT_EQ(rows, GetClientRect(tree).Height() / static_cast<int>(SendMessage(tree, TVM_GETITEMHEIGHT)));
  SetFocus(tree);
  driver_.PressKey(VK_END);
  EXPECT_EQ(Selected(tree), "Fila 39");
  // Worked example: with 5 visible rows, End selects Fila 39 and scrolls so that Fila 35 is the
  // first row shown, putting the last item on the bottom row.
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[static_cast<size_t>(40 - rows)]);
  Rect r;
  ASSERT_TRUE(TreeView_GetItemRect(tree, items[39], &r, false));
  EXPECT_LE(r.bottom, GetClientRect(tree).bottom);
  EXPECT_EQ(r.left, 0);

  SendMessage(tree, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[0]);
  // From the top, making item 20 visible scrolls just far enough that it lands on the bottom row.
  // With 5 rows, items[16] becomes the first visible item.
  SendMessage(tree, TVM_ENSUREVISIBLE, 0, items[20]);
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[static_cast<size_t>(21 - rows)]);
  // TVGN_FIRSTVISIBLE with TVM_SELECTITEM only scrolls item 5 to the top; it does not change the
  // selection.
  SendMessage(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, items[5]);
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[5]);
  driver_.PressKey(VK_HOME);
  EXPECT_EQ(Next(tree, TVGN_FIRSTVISIBLE), items[0]);

  // Deleting down to what fits takes the bar away again.
  for (size_t i = 3; i < items.size(); ++i) SendMessage(tree, TVM_DELETEITEM, 0, items[i]);
  EXPECT_FALSE(GetWindowLong(tree, GWL_STYLE) & WS_VSCROLL);
}

// Items wider than the view: a horizontal bar under the items reaches their ends by its arrows
// and its thumb; it goes when they fit again, and TVS_NOHSCROLL never shows it.
TEST_F(TreeViewTest, LongItemsGetAHorizontalBarThatReachesTheirEnds) {
  // The same 150 x 100 size, so one long label is enough to overflow horizontally.
  const Hwnd tree = MakeTree(TVS_HASLINES | TVS_LINESATROOT, {10, 10, 160, 110});
  const HTreeItem first = Add(tree, TVI_ROOT, "Corto");
  EXPECT_FALSE(GetWindowLong(tree, GWL_STYLE) & WS_HSCROLL) << "everything fits";
  const HTreeItem wide =
      Add(tree, TVI_ROOT, "Balance de sumas y saldos por subcuentas con apertura");
  ASSERT_TRUE(GetWindowLong(tree, GWL_STYLE) & WS_HSCROLL) << "a wider item brings the bar";
  const Rect client = GetClientRect(tree);
  Rect label;
  ASSERT_TRUE(TreeView_GetItemRect(tree, wide, &label, true));
  EXPECT_GT(label.right, client.right);
  ScrollInfo si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(tree, SB_HORZ, &si));
  // The bar's range runs from 0 to nMax, so nMax + 1 equals the widest label's right end, and a
  // page is one client width.
  EXPECT_EQ(si.nMax + 1, label.right) << "the range is the widest label's end";
  EXPECT_EQ(static_cast<int>(si.nPage), client.Width());
  EXPECT_EQ(si.nPos, 0);

  // The user clicks the bar's right arrow, then drags its thumb past the right end.
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  // The horizontal bar lies below the client area, so its row is the client bottom plus half the
  // arrow size.
  const int bar_y = client.bottom + arrow / 2;
  driver_.ClickAt(tree, {client.right - arrow / 2, bar_y});
  Rect moved;
  ASSERT_TRUE(TreeView_GetItemRect(tree, wide, &moved, true));
  const int step = FontForWindow(tree)->metrics().ave_char_width;
  // One arrow click scrolls by the font's average character width. That same step is used in the
  // expected positions below.
  EXPECT_EQ(moved.left, label.left - step) << "an arrow moves the items a character's width";
  // The press lands just right of the left arrow, where the thumb sits at position 0. Dragging far
  // past the right end pins the thumb at the last position.
  driver_.PressAt(tree, {arrow + 3, bar_y});
  driver_.MoveTo(tree, {client.right + 300, bar_y});
  driver_.ReleaseAt(tree, {client.right + 300, bar_y});
  ASSERT_TRUE(TreeView_GetItemRect(tree, wide, &moved, true));
  EXPECT_EQ(moved.right, client.right) << "the thumb at the end shows the label's end";
  // The last position is the label's right end less one client width, which puts the label's end
  // exactly at the client's right edge.
  EXPECT_EQ(GetScrollPos(tree, SB_HORZ), label.right - client.Width());
  // This picture is always written, to the test's temporary directory, and SavePng must return an
  // empty string.
  EXPECT_EQ(driver_.SavePng(parent_, ::testing::TempDir() + "/tree_scrolled_right.png"), "");

  // What the user sees and points at moves with the items.
  driver_.ClickAt(tree, {moved.right - 6, moved.top + moved.Height() / 2});
  EXPECT_EQ(Selected(tree), "Balance de sumas y saldos por subcuentas con apertura");

  // Back from the end by the arrow and the page area left of the thumb.
  const int end = label.right - client.Width();  // the last place of the bar
  struct Click {
    const char* name;
    int x;      // on the bar
    int place;  // where the bar is afterwards
  };
  const Click clicks[] = {
      {"the left arrow", arrow / 2, end - step},
      {"the shaft left of the thumb: a page", arrow + 2, std::max(0, end - step - client.Width())},
  };
  for (const Click& c : clicks) {
    driver_.ClickAt(tree, {c.x, bar_y});
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), c.place) << c.name;
    ASSERT_TRUE(TreeView_GetItemRect(tree, wide, &moved, true));
    EXPECT_EQ(moved.left, label.left - c.place) << c.name;
  }

  // Removing the only wide item takes the bar away and returns the items to their unscrolled
  // place.
  SendMessage(tree, TVM_DELETEITEM, 0, wide);
  EXPECT_FALSE(GetWindowLong(tree, GWL_STYLE) & WS_HSCROLL) << "all fits again";
  Rect back;
  ASSERT_TRUE(TreeView_GetItemRect(tree, first, &back, true));
  EXPECT_EQ(back.left, label.left) << "scrolled back to the start";

  // TVS_NOHSCROLL keeps the bar away even with the same long label.
  const Hwnd fixed = MakeTree(TVS_HASLINES | TVS_NOHSCROLL, {200, 10, 350, 110});
  Add(fixed, TVI_ROOT, "Balance de sumas y saldos por subcuentas con apertura");
  EXPECT_FALSE(GetWindowLong(fixed, GWL_STYLE) & WS_HSCROLL) << "TVS_NOHSCROLL";
}

TEST_F(TreeViewTest, DeletingABranchNotifiesEachItemAndMovesTheSelection) {
  const Hwnd tree = MakeTree();
  const HTreeItem a = Add(tree, TVI_ROOT, "A");
  const HTreeItem a1 = Add(tree, a, "A1");
  Add(tree, a, "A2");
  const HTreeItem b = Add(tree, TVI_ROOT, "B");
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, a1);
  notes_.clear();
  // Deleting the branch that holds the selection sends TVN_SELCHANGED first, with no
  // TVN_SELCHANGING before it. One TVN_DELETEITEM then follows for each of the three items,
  // children before A.
  EXPECT_EQ(SendMessage(tree, TVM_DELETEITEM, 0, a), 1);
  EXPECT_EQ(Codes(), (std::vector<int>{TVN_SELCHANGED, TVN_DELETEITEM, TVN_DELETEITEM,
                                       TVN_DELETEITEM}));
  EXPECT_EQ(notes_.back().item, a) << "the children go first";
  EXPECT_EQ(Selected(tree), "B") << "the next sibling takes the selection";
  EXPECT_EQ(Children(tree), "B");
  EXPECT_EQ(TextOf(tree, a1), "<none>") << "a deleted item's handle finds nothing";
  // A second delete of the same handle fails with 0.
  EXPECT_EQ(SendMessage(tree, TVM_DELETEITEM, 0, a), 0);
  Add(tree, b, "B1");
  // TVI_ROOT deletes every item, including B's new child, and leaves nothing selected.
  SendMessage(tree, TVM_DELETEITEM, 0, TVI_ROOT);
  EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT), 0);
  EXPECT_EQ(Selected(tree), "<none>");
}

// A 16 x 16 strip of solid pictures, with a magenta key pixel at each top-left corner.
BitmapPtr Strip(std::initializer_list<ColorRef> colors) {
  // The bitmap is 16 pixels wide per colour. Each picture is filled with its colour, then its
  // top-left pixel is overwritten with magenta, the key colour the masked tests use.
  auto bmp = std::make_shared<Bitmap>(16 * static_cast<int>(colors.size()), 16);
  int i = 0;
  for (ColorRef c : colors) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) bmp->SetPixel(i * 16 + x, y, c);
    }
    bmp->SetPixel(i * 16, 0, Rgb(255, 0, 255));
    ++i;
  }
  return bmp;
}

TEST_F(TreeViewTest, ImageListsKeepMaskedPicturesByIndex) {
  const HImageList list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 4, 4);
  ASSERT_NE(list, 0u);
  // Adding a two-picture strip with a key colour returns the index of its first picture, 0. The
  // next single picture therefore gets index 2.
  EXPECT_EQ(ImageList_AddMasked(list, Strip({Rgb(255, 0, 0), Rgb(0, 0, 255)}), Rgb(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_Add(list, Strip({Rgb(0, 128, 0)}), nullptr), 2);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  auto target = std::make_shared<Bitmap>(40, 20, kWhite);
  Dc dc = Dc::ForSurface(target);
  // Picture 1 is blue, and drawn transparently its key pixel at (2,2) leaves the white target
  // showing through.
  EXPECT_TRUE(ImageList_Draw(list, 1, dc, 2, 2, ILD_TRANSPARENT));
  EXPECT_EQ(target->Pixel(2 + 5, 2 + 5), Rgb(0, 0, 255));
  EXPECT_EQ(target->Pixel(2, 2), kWhite) << "the key colour shows through";
  EXPECT_TRUE(ImageList_Draw(list, 2, dc, 20, 2, ILD_NORMAL));
  // Picture 2 was added without a mask, so its magenta corner is drawn as it is.
  EXPECT_EQ(target->Pixel(20, 2), Rgb(255, 0, 255)) << "added without a mask: opaque";
  // Valid indices are 0 to 2, so index 3 fails.
  EXPECT_FALSE(ImageList_Draw(list, 3, dc, 0, 0, ILD_NORMAL)) << "no such picture";
  EXPECT_TRUE(ImageList_Destroy(list));
  // Once destroyed, the list reports no pictures, refuses additions with -1, and refuses a second
  // destroy.
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  EXPECT_EQ(ImageList_Add(list, Strip({kBlack}), nullptr), -1) << "a destroyed list";
  EXPECT_FALSE(ImageList_Destroy(list));
  // A zero width makes the creation fail with 0.
  EXPECT_EQ(ImageList_Create(0, 16, 0, 1, 1), 0u);
}

TEST_F(TreeViewTest, DrawsLinesButtonsImagesAndTheSelection) {
  const Hwnd tree = MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
  const HImageList list = ImageList_Create(16, 16, ILC_MASK, 2, 2);
  ImageList_AddMasked(list, Strip({Rgb(255, 0, 0), Rgb(0, 0, 255)}), Rgb(255, 0, 255));
  SendMessage(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, static_cast<LParam>(list));
  // Each item uses picture 0, red, normally and picture 1, blue, when selected.
  const HTreeItem a = TreeView_InsertText(tree, TVI_ROOT, TVI_LAST, "Informes", 0, 1);
  const HTreeItem a1 = TreeView_InsertText(tree, a, TVI_LAST, "Balance", 0, 1);
  const HTreeItem b = TreeView_InsertText(tree, TVI_ROOT, TVI_LAST, "Listados", 0, 1);
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, a);
  SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, a1);
  SetFocus(tree);

  Rect label;
  ASSERT_TRUE(TreeView_GetItemRect(tree, a1, &label, true));
  // With the tree focused, the selected label's area is drawn in the highlight colour.
  EXPECT_EQ(driver_.Pixel(tree, label.right - 2, label.top + 1), GetSysColor(kColorHighlight));
  // 8 pixels left of the label is inside the 16-pixel image drawn just before the text. The
  // selected Balance shows blue there, while the unselected Informes below shows red.
  EXPECT_EQ(driver_.Pixel(tree, label.left - 8, label.top + 8), Rgb(0, 0, 255))
      << "the selected item shows its selected image";
  Rect top_label;
  ASSERT_TRUE(TreeView_GetItemRect(tree, a, &top_label, true));
  EXPECT_EQ(driver_.Pixel(tree, top_label.left - 8, top_label.top + 8), Rgb(255, 0, 0));
  EXPECT_EQ(driver_.Pixel(tree, top_label.right + 3, top_label.top + 5), GetSysColor(kColorWindow));

  // The button of an expanded item is a minus: the middle row is marked, the middle column
  // above it is not; a collapsed one has the plus.
  const Point ba = ButtonOf(tree, a, 16);
  const ColorRef text = GetSysColor(kColorWindowText);
  EXPECT_EQ(driver_.Pixel(tree, ba.x - 2, ba.y), text);
  EXPECT_EQ(driver_.Pixel(tree, ba.x, ba.y - 2), GetSysColor(kColorWindow));
  EXPECT_EQ(driver_.Pixel(tree, ba.x - 4, ba.y), GetSysColor(kColorGrayText)) << "its frame";
  // Giving Listados a child gives it a collapsed button. Its plus has the middle column marked
  // above the centre, where the minus left the window colour.
  Add(tree, b, "Diario");
  const Point bb = ButtonOf(tree, b, 16);
  EXPECT_EQ(driver_.Pixel(tree, bb.x, bb.y - 2), text);

  // The dotted line down from the first top-level item to the next one, in the button column.
  int dots = 0;
  // Counts line-coloured pixels in the button column between the two buttons, leaving out 5 pixels
  // below the first centre and 4 above the second.
  for (int y = ba.y + 5; y < bb.y - 4; ++y) dots += driver_.Pixel(tree, ba.x, y) == GetSysColor(kColorGrayText);
  // The span counted is bb.y - ba.y - 9 pixels, and a dotted line marks about half of them, so one
  // pixel either way is allowed.
  EXPECT_GE(dots, (bb.y - ba.y - 9) / 2 - 1);
  EXPECT_LE(dots, (bb.y - ba.y - 9) / 2 + 1) << "every other pixel";

  if (const char* dir = std::getenv("XB_GUI_PICTURES")) {
    EXPECT_EQ(driver_.SavePng(parent_, (std::filesystem::path(dir) / "tree_view.png").string()),
              "");
  }
  // The list is destroyed at the end of the test, after the last drawing check.
  ImageList_Destroy(list);
}

}  // namespace
}  // namespace xb::gui::testing
