// The maker's controls on a live dialog, drawn off-screen and driven through the test driver: the
// arrow-button scroll bar that never takes the focus, the tree view with its item objects, and the
// tab strip in both looks.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/color.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/look/appearance.h"
#include "ui/look/qz_scrollbar.h"
#include "ui/look/qz_treeview.h"
#include "ui/look/tabs.h"
#include "ui/window/dialog.h"

namespace xb::ui {
namespace maker_controls {

using namespace xb::literals;

class MakerControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { LCLASSIC(Value::Logical(false)); }
  void TearDown() override {
    gui::DestroyAllWindows();
    ForgetAppearanceSettings();
  }

  // A dialog of 300 x 200 pixels; `add` puts the controls on it before it opens, `body` runs once
  // it is painted. Controls whose window is made at once (New on a live window) can be made in
  // the body.
  void Run(const std::function<void(TDialog&)>& add, const std::function<void(TDialog&)>& body) {
    TDialog::Options options;
    options.title = "Prueba";
    options.pixel = true;
    options.width = 300;
    options.height = 200;
    auto dialog = TDialog::New(options);
    add(*dialog);
    dialog->bStart = [&] {
      body(*dialog);
      dialog->End(1);
    };
    dialog->Activate({});
  }

  // Saves the window's picture for a look when XB_LOOK_PNG names a folder.
  void Keep(gui::Hwnd hwnd, const std::string& name) {
    if (const char* folder = std::getenv("XB_LOOK_PNG")) {
      EXPECT_EQ(driver_.SavePng(hwnd, std::string(folder) + "/" + name + ".png"), "");
    }
  }

  static Value Block(std::function<void()> fn) {
    return Value::FromBlock(MakeNativeBlock([fn = std::move(fn)](Args) {
      fn();
      return Value();
    }));
  }

  gui::TestDriver driver_;
};

// A flat or classic strip 280 pixels wide on `owner` with these captions.
std::shared_ptr<TTabs> StripOf(ControlOwner* owner, std::vector<std::string> prompts,
                               int option = 1) {
  TTabs::NewOptions o;
  o.pixel = true;
  o.width = 280;
  o.prompts = std::move(prompts);
  o.option = option;
  return TTabs::New(owner, o);
}

std::shared_ptr<TQZScrllBar> Bar(ControlOwner* owner, bool vertical, int row = 0) {
  std::array<Value, 22> args;
  args[0] = Value::Int(row);
  args[5] = Value::Logical(vertical);
  args[6] = Value::FromObject(dynamic_cast<Object*>(owner)->shared_from_this());
  args[14] = Value::Logical(true);
  return TQZScrllBar::Make(Args(std::span<Value>(args)));
}

TEST_F(MakerControlsTest, ArrowBarHasTheKitsSizesAndNeverTakesTheFocus) {
  std::shared_ptr<TQZScrllBar> horizontal, vertical;
  Run([](TDialog&) {},
      [&](TDialog& dialog) {
        horizontal = Bar(&dialog, false);
        vertical = Bar(&dialog, true, 40);
        struct Case {
          const char* name;
          TQZScrllBar* bar;
          int width, height;
        };
        for (const Case& c : {Case{"horizontal", horizontal.get(), 100, 17},
                              Case{"vertical", vertical.get(), 16, 100}}) {
          ASSERT_NE(c.bar->hWnd, 0) << c.name;
          const gui::Rect r = gui::GetWindowRect(c.bar->hWnd);
          EXPECT_EQ(r.Width(), c.width) << c.name;
          EXPECT_EQ(r.Height(), c.height) << c.name;
          EXPECT_EQ(gui::GetWindowLong(c.bar->hWnd, gui::GWL_STYLE) & gui::WS_TABSTOP, 0)
              << c.name;
        }
        const gui::Hwnd before = gui::GetFocus();
        driver_.PressKey(gui::VK_TAB);
        driver_.PressKey(gui::VK_TAB);
        EXPECT_NE(gui::GetFocus(), horizontal->hWnd);
        EXPECT_NE(gui::GetFocus(), vertical->hWnd);
        EXPECT_EQ(gui::GetFocus(), before);
      });
}

TEST_F(MakerControlsTest, TreeViewFindsItsItemsAndKeepsTheirTexts) {
  std::shared_ptr<TQZTreeView> tree;
  int changes = 0;
  Run([&](TDialog& dialog) {
        tree = TQZTreeView::New(&dialog, 5, 5, {}, {}, /*pixel=*/true, false, 200, 150);
        tree->bChanged = Block([&] { ++changes; });
      },
      [&](TDialog& dialog) {
        ASSERT_NE(tree->hWnd, 0);
        auto informes = tree->Add("Informes");
        auto diario = informes->Add("Diario");
        auto asiento = diario->Add("Asiento");
        auto mayor = informes->Add("Mayor");
        auto iva = tree->Add("IVA");
        tree->Expand();
        diario->Expand();
        // The tree stands out of its dialog with the sunken 3-D edge.
        const gui::BitmapPtr shot = driver_.Capture(dialog.hWnd);
        const gui::Rect frame = gui::GetWindowRect(tree->hWnd).Offset(
            -gui::GetWindowRect(dialog.hWnd).left, -gui::GetWindowRect(dialog.hWnd).top);
        EXPECT_EQ(shot->Pixel(frame.left, frame.top + 20), gui::GetSysColor(gui::kColorBtnShadow));
        EXPECT_EQ(shot->Pixel(frame.left + 1, frame.top + 20), gui::GetSysColor(gui::kColor3dDkShadow));
        EXPECT_EQ(shot->Pixel(frame.left + 20, frame.bottom - 1),
                  gui::GetSysColor(gui::kColorBtnHighlight));
        EXPECT_EQ(tree->GetItem(asiento->hItem), asiento) << "a grandchild by its handle";
        EXPECT_EQ(tree->GetItem(iva->hItem), iva);
        EXPECT_EQ(tree->GetItem(12345), nullptr);
        EXPECT_EQ(tree->HitTest(140, 100), nullptr) << "an empty area";

        gui::Rect row;
        ASSERT_TRUE(gui::TreeView_GetItemRect(tree->hWnd, mayor->hItem, &row, true));
        EXPECT_EQ(tree->HitTest(row.top + 2, row.left + 2), mayor);
        driver_.ClickAt(tree->hWnd, {row.left + 2, row.top + 2});
        EXPECT_EQ(tree->GetSelected(), mayor);
        EXPECT_EQ(tree->GetSelText(), "Mayor");
        EXPECT_EQ(changes, 1) << "the click changed the selection once";
        tree->Select(*iva);
        EXPECT_EQ(tree->GetSelected(), iva);
        EXPECT_EQ(changes, 2);
        Keep(dialog.hWnd, "tree_view");

        const std::string long_text(250, 'x');
        asiento->SetItemText(long_text);
        EXPECT_EQ(asiento->cPrompt, long_text);
        tree->Select(*asiento);
        EXPECT_EQ(tree->GetSelText(), std::string(199, 'x')) << "the control shows 199";

        mayor->DeleteBranches();
        EXPECT_EQ(tree->GetItem(mayor->hItem), mayor) << "a leaf keeps itself";
        informes->DeleteBranches();
        EXPECT_TRUE(informes->aItems.empty());
        EXPECT_EQ(tree->GetItem(informes->hItem), informes) << "the parent stays";
        EXPECT_EQ(gui::SendMessage(tree->hWnd, gui::TVM_GETCOUNT), 2);
        tree->DeleteAll();
        EXPECT_TRUE(tree->aItems.empty());
        EXPECT_EQ(gui::SendMessage(tree->hWnd, gui::TVM_GETCOUNT), 0);
      });
}

// A report name wider than the tree: the tree gains a horizontal bar, and the user drags its
// thumb to reach the name's end and clicks there.
TEST_F(MakerControlsTest, TreeViewScrollsSidewaysToItemsWiderThanItself) {
  std::shared_ptr<TQZTreeView> tree;
  int changes = 0;
  Run([&](TDialog& dialog) {
        tree = TQZTreeView::New(&dialog, 5, 5, {}, {}, /*pixel=*/true, false, 150, 120);
        tree->bChanged = Block([&] { ++changes; });
      },
      [&](TDialog& dialog) {
        auto informes = tree->Add("Informes");
        auto largo = informes->Add("Extracto de movimientos de subcuentas entre fechas");
        tree->Expand();
        ASSERT_TRUE(gui::GetWindowLong(tree->hWnd, gui::GWL_STYLE) & gui::WS_HSCROLL);
        const gui::Rect client = gui::GetClientRect(tree->hWnd);
        const int arrow = gui::GetSystemMetrics(gui::SM_CXVSCROLL);
        const int bar_y = client.bottom + arrow / 2;
        driver_.PressAt(tree->hWnd, {arrow + 3, bar_y});
        driver_.MoveTo(tree->hWnd, {client.right + 200, bar_y});
        driver_.ReleaseAt(tree->hWnd, {client.right + 200, bar_y});
        gui::Rect row;
        ASSERT_TRUE(gui::TreeView_GetItemRect(tree->hWnd, largo->hItem, &row, true));
        EXPECT_EQ(row.right, client.right) << "the name's end is in view";
        const gui::Point end{row.right - 5, row.top + row.Height() / 2};
        EXPECT_EQ(tree->HitTest(end.y, end.x), largo);
        driver_.ClickAt(tree->hWnd, end);
        EXPECT_EQ(tree->GetSelected(), largo);
        EXPECT_EQ(changes, 1);
        Keep(dialog.hWnd, "tree_view_scrolled");
      });
}

TEST_F(MakerControlsTest, FlatTabsScrollWithTheArrowsUntilTheLastTabShows) {
  std::shared_ptr<TTabs> tabs;
  std::vector<int> actions;
  Run([&](TDialog& dialog) {
        TTabs::NewOptions o;
        o.pixel = true;
        o.row = 10;
        o.col = 10;
        o.width = 150;
        o.prompts = {std::string("&Código"_w), "&Nombre", "&Grupo"};
        o.action = Value::FromBlock(MakeNativeBlock([&](Args args) {
          actions.push_back(static_cast<int>(args[0].num()));
          return Value();
        }));
        tabs = TTabs::New(&dialog, o);
      },
      [&](TDialog& dialog) {
        ASSERT_NE(tabs->hWnd, 0);
        ASSERT_NE(tabs->oBtns, nullptr);
        const gui::Hwnd arrows = tabs->oBtns->hWnd;
        ASSERT_TRUE(gui::IsWindowVisible(arrows)) << "the captions do not fit in 150 pixels";
        const gui::Rect at = gui::MapWindowRect(0, tabs->hWnd, gui::GetWindowRect(arrows));
        EXPECT_EQ(at.left, tabs->nWidth() - 32);
        EXPECT_EQ(at.top, 2);
        Keep(dialog.hWnd, "tabs_flat");
        // The selected tab in the focus colour, the next one in the header colour.
        EXPECT_EQ(driver_.Pixel(tabs->hWnd, 8, 4), static_cast<gui::ColorRef>(kClrFocusBack));
        const int second = 5 + tabs->aSizes[0] + 10 + 3;
        if (second + 2 * tabs->nMargen < tabs->nWidth()) {
          EXPECT_EQ(driver_.Pixel(tabs->hWnd, second, 4), static_cast<gui::ColorRef>(kClrHeaderBack));
        }

        auto right = [&] { gui::SendMessage(tabs->hWnd, gui::WM_HSCROLL, gui::SB_LINEDOWN, arrows); };
        auto left = [&] { gui::SendMessage(tabs->hWnd, gui::WM_HSCROLL, gui::SB_LINEUP, arrows); };
        std::vector<int> firsts;
        for (int i = 0; i < 4; ++i) {
          right();
          driver_.Pump();
          firsts.push_back(tabs->nFirst);
        }
        EXPECT_TRUE(tabs->lBottom);
        EXPECT_EQ(firsts.back(), firsts[firsts.size() - 2]) << "no further once the last shows";
        EXPECT_GT(firsts.back(), 1);
        for (int i = 0; i < 4; ++i) left();
        EXPECT_EQ(tabs->nFirst, 1) << "the left arrow stops at the first tab";

        // The second tab does not fit from the first: a click on it does nothing. Scrolled to
        // the second, a click selects it; a click on the selected tab evaluates nothing.
        const int beyond_first = 5 + tabs->aSizes[0] + 10 + 4;
        driver_.ClickAt(tabs->hWnd, {beyond_first, 5});
        EXPECT_EQ(tabs->nOption, 1) << "a tab that passes the edge is not selectable";
        right();
        ASSERT_EQ(tabs->nFirst, 2);
        driver_.ClickAt(tabs->hWnd, {9, 5});
        EXPECT_EQ(tabs->nOption, 2);
        driver_.ClickAt(tabs->hWnd, {9, 5});
        EXPECT_EQ(actions, std::vector<int>{2}) << "the selected tab again evaluates nothing";

        // Widened until everything fits: no arrows, the strip from the first tab.
        right();
        gui::SetWindowPos(tabs->hWnd, 0, 0, 0, 290, 22, gui::SWP_NOMOVE | gui::SWP_NOZORDER);
        EXPECT_FALSE(gui::IsWindowVisible(arrows));
        EXPECT_EQ(tabs->nFirst, 1);
      });
}

// The tab boxes as each look draws them (flat: the caption width with its margins plus 2 x 4;
// classic: the caption width plus 14), from x = 5 with a step of the width plus 10. The right
// end of tab `last` when the strip starts at tab `first`.
int TabEnd(const TTabs& tabs, int first, int last) {
  int x = 5;
  for (int tab = first; tab < last; ++tab) x += tabs.aSizes[tab - 1] + 10;
  return x + tabs.aSizes[last - 1] + (tabs.nLineStyle == 0 ? 8 : 14);
}

// Whatever the width, in either look, the arrows show exactly when some tab is not shown; the
// tabs keep left of the arrows; the right arrow, clicked, scrolls until the last tab is wholly
// shown (lBottom) and then does nothing.
TEST_F(MakerControlsTest, TabsKeepLeftOfTheArrowsAndTheRightArrowStopsAtTheLastTab) {
  struct Case {
    const char* name;
    bool classic;
    // The strip's width: the right end of tab `end_of` (all from the first) plus `extra`.
    int end_of;
    int extra;
  };
  const Case cases[] = {
      {"flat, all fit by a pixel", false, 3, 1},
      {"flat, the last tab's edge on the border", false, 3, 0},
      {"flat, two pixels short", false, 3, -2},
      {"flat, the second tab would reach under the arrows", false, 2, 10},
      {"flat, narrow", false, 1, 40},
      {"classic, all fit by a pixel", true, 3, 1},
      {"classic, two pixels short", true, 3, -2},
      {"classic, the second tab would reach under the arrows", true, 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LCLASSIC(Value::Logical(c.classic));
    std::shared_ptr<TTabs> tabs;
    Run([&](TDialog& dialog) {
          tabs = StripOf(&dialog, {std::string("&Código"_w), "&Nombre", "&Grupo"});
        },
        [&](TDialog& dialog) {
          ASSERT_NE(tabs->hWnd, 0);
          const int width = TabEnd(*tabs, 1, c.end_of) + c.extra;
          gui::SetWindowPos(tabs->hWnd, 0, 0, 0, width, tabs->nHeight(),
                            gui::SWP_NOMOVE | gui::SWP_NOZORDER);
          ASSERT_EQ(tabs->nWidth(), width);
          driver_.Pump();
          const gui::Hwnd arrows = tabs->oBtns->hWnd;
          const bool all_fit = TabEnd(*tabs, 1, 3) < width;
          EXPECT_EQ(driver_.IsVisible(arrows), !all_fit);
          if (all_fit) {
            EXPECT_TRUE(tabs->lBottom);
            return;
          }
          const int arrows_left = width - 32;
          // Where the right arrow must stop: the first start from which the last tab ends left
          // of the arrows, with the two-pixel gap of the tabs between.
          int stop = 1;
          while (stop < 3 && TabEnd(*tabs, stop, 3) >= arrows_left - 2) ++stop;
          const gui::ColorRef pane = driver_.Pixel(tabs->hWnd, width - 33, 20);
          for (int press = 0;; ++press) {
            SCOPED_TRACE("from tab " + std::to_string(tabs->nFirst));
            EXPECT_EQ(tabs->lBottom, tabs->nFirst == stop);
            // Nothing of a tab in the gap before the arrows (rows 2 to 19: the classic look's
            // two lines along the top cross the whole strip).
            for (int y = 2; y < 20; ++y) {
              for (int x = arrows_left - 2; x < arrows_left; ++x) {
                ASSERT_EQ(driver_.Pixel(tabs->hWnd, x, y), pane) << "(" << x << ", " << y << ")";
              }
            }
            if (press == 0) {
              Keep(dialog.hWnd, std::string(c.classic ? "tabs_classic_" : "tabs_flat_") +
                                    std::to_string(c.end_of) + "_" + std::to_string(c.extra));
            }
            if (tabs->lBottom || press > 3) break;
            driver_.ClickAt(arrows, {24, 8});
          }
          EXPECT_EQ(tabs->nFirst, stop);
          // The last tab's right end is drawn (its outline in the flat look, its edge in the
          // classic one), left of the arrows.
          const int end = TabEnd(*tabs, tabs->nFirst, 3);
          EXPECT_LT(end, arrows_left - 2);
          EXPECT_NE(c.classic ? driver_.Pixel(tabs->hWnd, end - 2, 3)
                              : driver_.Pixel(tabs->hWnd, end, 10),
                    pane);
          driver_.ClickAt(arrows, {24, 8});
          EXPECT_EQ(tabs->nFirst, stop) << "no further once the last tab shows";
          driver_.ClickAt(arrows, {8, 8});
          EXPECT_EQ(tabs->nFirst, std::max(stop - 1, 1));
          EXPECT_FALSE(tabs->lBottom);
        });
  }
}

// Alt with a tab's letter, pressed while the strip has the focus, selects the tab through the
// dialog's loop (the keyboard-menu command reaches the strip); other letters change nothing.
TEST_F(MakerControlsTest, AltWithATabsLetterSelectsItThroughTheLoop) {
  std::shared_ptr<TTabs> tabs;
  std::vector<int> actions;
  Run([&](TDialog& dialog) {
        std::vector<Value> args(17);
        args[0] = Value::Int(40);
        args[1] = Value::Int(10);
        args[2] = Value::Text("Aceptar");
        args[3] = Value::FromObject(dialog.shared_from_this());
        args[5] = Value::Int(80);
        args[6] = Value::Int(24);
        args[10] = Value::Logical(true);
        std::make_shared<TButton>()->New(Args(std::span<Value>(args)));
        tabs = StripOf(&dialog, {std::string("&Código"_w), "&Nombre", "&Grupo"});
        tabs->bAction = Value::FromBlock(MakeNativeBlock([&](Args a) {
          actions.push_back(static_cast<int>(a[0].num()));
          return Value();
        }));
      },
      [&](TDialog&) {
        ASSERT_NE(tabs->hWnd, 0);
        for (int i = 0; i < 3 && gui::GetFocus() != tabs->hWnd; ++i) driver_.PressKey(gui::VK_TAB);
        ASSERT_EQ(gui::GetFocus(), tabs->hWnd) << "Tab reaches the strip";
        struct Case {
          const char* name;
          int key;
          int option;
        };
        const Case cases[] = {
            {"Alt+G selects the third tab", 'G', 3},
            {"Alt+N the second", 'N', 2},
            {"Alt+N again evaluates nothing", 'N', 2},
            {"a letter no caption marks changes nothing", 'X', 2},
            {"Alt+C the first", 'C', 1},
        };
        for (const Case& c : cases) {
          driver_.PressKey(c.key, false, false, true);
          EXPECT_EQ(tabs->nOption, c.option) << c.name;
        }
        EXPECT_EQ(actions, (std::vector<int>{3, 2, 1}));
        EXPECT_EQ(gui::GetFocus(), tabs->hWnd);
      });
}

TEST_F(MakerControlsTest, TabAcceleratorsAndCaptionEdits) {
  std::shared_ptr<TTabs> tabs;
  int evaluations = 0;
  Run([&](TDialog& dialog) {
        TTabs::NewOptions o;
        o.pixel = true;
        o.width = 280;
        o.prompts = {std::string("&Código"_w), "&Nombre", "&Grupo"};
        o.action = Block([&] { ++evaluations; });
        tabs = TTabs::New(&dialog, o);
      },
      [&](TDialog&) {
        struct Case {
          const char* name;
          int key;
          bool handled;
          int option;
        };
        const Case cases[] = {
            {"Alt+G selects the third tab", 'g', true, 3},
            {"Alt+N (upper case) the second", 'N', true, 2},
            {"a letter no caption marks is left to the default handling", 'x', false, 2},
        };
        for (const Case& c : cases) {
          EXPECT_EQ(tabs->SysCommand(61696, c.key, 0), c.handled) << c.name;
          EXPECT_EQ(tabs->nOption, c.option) << c.name;
        }
        EXPECT_EQ(evaluations, 2);
        EXPECT_FALSE(tabs->SysCommand(61440, 'g', 0)) << "another system command";
        tabs->SetOption(2);
        EXPECT_EQ(evaluations, 2) << "selecting the selected tab evaluates nothing";

        tabs->SetTabs({"Uno"});
        tabs->DelItem();
        EXPECT_EQ(tabs->aPrompts, std::vector<std::string>{"No Defined"});
        tabs->AddItem("&Dos");
        EXPECT_EQ(tabs->aPrompts.size(), 2u);
        EXPECT_EQ(tabs->aSizes.size(), 2u);
      });
}

TEST_F(MakerControlsTest, ThePromptEditorReplacesTheCaptions) {
  std::shared_ptr<TTabs> tabs;
  Run([&](TDialog& dialog) { tabs = StripOf(&dialog, {"&Uno", "&Dos"}, 2); },
      [&](TDialog&) {
        EXPECT_TRUE(tabs->Inspect("nOption").IsNil()) << "only the captions have an editor";
        const Value editor = tabs->Inspect("aPrompts");
        ASSERT_TRUE(editor.IsBlock());

        struct Case {
          const char* name;
          const char* typed;  // nullptr: the field is left as shown
          const char* button;
          std::vector<std::string> prompts;
          int option;
        };
        const Case cases[] = {
            {"cancel keeps the captions", "Otra", "&Cancel", {"&Uno", "&Dos"}, 2},
            {"ok as shown keeps them and selects tab 1", nullptr, "&Ok", {"&Uno", "&Dos"}, 1},
            {"lines trimmed, blank lines dropped", "  &Alfa \r\n\r\nBeta  \r\n&Gamma\r\n", "&Ok",
             {"&Alfa", "Beta", "&Gamma"}, 1},
            {"an empty field keeps the captions", "", "&Ok", {"&Alfa", "Beta", "&Gamma"}, 1},
        };
        for (const Case& c : cases) {
          std::string shown, title;
          gui::Rect frame;
          driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
            title = gui::GetWindowText(dlg);
            frame = gui::GetWindowRect(dlg);
            const gui::Hwnd field = gui::GetDlgItem(dlg, kEditPromptsField);
            shown = gui::GetWindowText(field);
            if (c.typed != nullptr) gui::SetWindowText(field, c.typed);
            if (std::string(c.button) == "&Ok") Keep(dlg, "tabs_edit_prompts");
            driver_.Click(driver_.FindByCaption(dlg, c.button));
          });
          const std::vector<std::string> before = tabs->aPrompts;
          EvalValue(editor);
          EXPECT_EQ(title, "Edit prompts") << c.name;
          EXPECT_EQ(frame.Width(), kEditPromptsWidth) << c.name;
          EXPECT_EQ(frame.Height(), kEditPromptsHeight) << c.name;
          std::string expected_shown;
          for (const std::string& p : before) {
            expected_shown += (expected_shown.empty() ? "" : "\r\n") + p;
          }
          EXPECT_EQ(shown, expected_shown) << c.name << ": one caption per line";
          EXPECT_EQ(tabs->aPrompts, c.prompts) << c.name;
          EXPECT_EQ(tabs->nOption, c.option) << c.name;
          EXPECT_EQ(tabs->aSizes.size(), tabs->aPrompts.size()) << c.name << ": laid out again";
        }
      });
}

TEST_F(MakerControlsTest, ClassicTabsDrawTheSelectedTabOnThePane) {
  LCLASSIC(Value::Logical(true));
  std::shared_ptr<TTabs> tabs;
  Run([&](TDialog& dialog) { tabs = StripOf(&dialog, {"&Uno", "&Dos"}); },
      [&](TDialog& dialog) {
        EXPECT_EQ(tabs->nLineStyle, 1);
        Keep(dialog.hWnd, "tabs_classic");
        EXPECT_EQ(driver_.Pixel(tabs->hWnd, 270, 1), 0u) << "the black line along row 1";
        const int first = 5, second = 5 + tabs->aSizes[0] + 10;
        EXPECT_EQ(driver_.Pixel(tabs->hWnd, first + tabs->aSizes[0] + 9, 3),
                  static_cast<gui::ColorRef>(kClrHeaderBack))
            << "the selected tab on the pane";
        EXPECT_EQ(driver_.Pixel(tabs->hWnd, second + tabs->aSizes[1] + 9, 3),
                  gui::GetSysColor(gui::kColorInactiveCaption))
            << "an unselected tab";
      });
}

}  // namespace maker_controls
}  // namespace xb::ui
