// A list box edited by name, as the framework's code and stored expressions send it its
// messages (Add, Insert, Modify, Del, Select, Reset, SetItems, GetSelText): the items the real
// list shows, the selection and the variable after each step; and a double click through the
// message loop, which selects the item under the mouse before the block runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "platform/xbase/ops.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/kit/listbox.h"

namespace xb::ui {
namespace list_editing {

using test::Bool;
using test::Counter;
using test::Num;
using test::Positional;
using test::Text;
using test::Variable;

// Wraps the strings as a text array Value, the form argument 4 and SetItems take.
Value TextList(const std::vector<std::string>& items) {
  std::vector<Value> v;
  for (const std::string& s : items) v.push_back(Value::Text(s));
  return Value::NewArray(std::move(v));
}

class ListEditingTest : public test::KitDialogTest {
 protected:
  std::shared_ptr<TListBox> MakeList(const Variable& var, const Counter* dbl = nullptr) {
    // TListBox's New takes 22 arguments: 1 and 2 position, 3 the block, 4 items, 5 and 6 size, 8
    // owner, 14 the double-click block or nil; Show follows so the list window exists.
    auto list = Make<TListBox>(Positional(22, {{1, Num(10)}, {2, Num(10)}, {3, var.block},
                                                {4, TextList({"uno", "dos", "tres"})},
                                                {5, Num(160)}, {6, Num(120)}, {8, Owner()},
                                                {12, Bool(true)},
                                                {14, dbl != nullptr ? dbl->block : Value()}}));
    Show();
    return list;
  }
  // The items the list window shows, in order.
  static std::vector<std::string> Shown(gui::Hwnd list) {
    std::vector<std::string> out;
    const auto n = static_cast<int>(gui::SendMessage(list, gui::LB_GETCOUNT));
    for (int i = 0; i < n; ++i) {
      const auto len = gui::SendMessage(list, gui::LB_GETTEXTLEN, static_cast<gui::WParam>(i));
      // One extra byte holds the terminator LB_GETTEXT writes, then the string is trimmed to len.
      std::string text(static_cast<std::size_t>(len) + 1, '\0');
      gui::SendMessage(list, gui::LB_GETTEXT, static_cast<gui::WParam>(i),
                       reinterpret_cast<gui::LParam>(text.data()));
      text.resize(static_cast<std::size_t>(len));
      out.push_back(text);
    }
    return out;
  }
  static Value Send(TListBox& list, std::string_view method, std::vector<Value> args = {}) {
    return list.Send(method, Args(std::span<Value>(args)));
  }
};

TEST_F(ListEditingTest, ItemsEditedByNameShowInTheListWithTheSelectionKept) {
  Variable var{Text("dos")};
  auto list = MakeList(var);
  // "dos" is the second item; places are 1-based.
  ASSERT_EQ(list->nAt, 2);
  struct Step {
    const char* name;
    const char* method;
    std::vector<Value> args;
    std::vector<std::string> items;
    int selected;          // nAt afterwards
    const char* sel_text;  // GetSelText by name
    const char* variable;
  };
  // Add "medio" at 2 lands before "dos", moving the selection to 3; Insert at 1 moves it to 4; Del
  // 1 back to 3. Modify and Del past the end change nothing. Modify changes the selected text but
  // not the variable. Deleting the selected item leaves 0 and "" while the variable keeps "tres";
  // SetItems finds "tres" at 1.
  const Step steps[] = {
      {"Add appends", "Add", {Text("cuatro")}, {"uno", "dos", "tres", "cuatro"}, 2, "dos", "dos"},
      {"Add at a place inserts", "Add", {Text("medio"), Num(2)},
       {"uno", "medio", "dos", "tres", "cuatro"}, 3, "dos", "dos"},
      {"Insert before the selection moves it", "Insert", {Text("cero"), Num(1)},
       {"cero", "uno", "medio", "dos", "tres", "cuatro"}, 4, "dos", "dos"},
      {"Modify the selected item", "Modify", {Text("DOS"), Num(4)},
       {"cero", "uno", "medio", "DOS", "tres", "cuatro"}, 4, "DOS", "dos"},
      {"Modify past the end changes nothing", "Modify", {Text("x"), Num(7)},
       {"cero", "uno", "medio", "DOS", "tres", "cuatro"}, 4, "DOS", "dos"},
      {"Del before the selection moves it back", "Del", {Num(1)},
       {"uno", "medio", "DOS", "tres", "cuatro"}, 3, "DOS", "dos"},
      {"Del after the selection leaves it", "Del", {Num(5)}, {"uno", "medio", "DOS", "tres"}, 3,
       "DOS", "dos"},
      {"Del past the end changes nothing", "Del", {Num(9)}, {"uno", "medio", "DOS", "tres"}, 3,
       "DOS", "dos"},
      {"Select stores the item in the variable", "Select", {Num(4)},
       {"uno", "medio", "DOS", "tres"}, 4, "tres", "tres"},
      {"Del of the selected item leaves none selected", "Del", {Num(4)},
       {"uno", "medio", "DOS"}, 0, "", "tres"},
      {"SetItems finds the variable's item", "SetItems", {TextList({"tres", "seis"})},
       {"tres", "seis"}, 1, "tres", "tres"},
      {"Reset empties the list", "Reset", {}, {}, 0, "", "tres"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Send(*list, s.method, s.args);
    EXPECT_EQ(Shown(list->hWnd), s.items);
    EXPECT_EQ(list->nAt, s.selected);
    EXPECT_EQ(Send(*list, "GetPos").num(), s.selected);
    EXPECT_EQ(Send(*list, "Len").num(), static_cast<double>(s.items.size()));
    EXPECT_EQ(Send(*list, "GetSelText").text(), s.sel_text);
    EXPECT_EQ(var->text(), s.variable);
    // LB_GETCURSEL is 0-based and -1 for none, hence selected - 1, so 0 maps to -1.
    EXPECT_EQ(gui::SendMessage(list->hWnd, gui::LB_GETCURSEL), s.selected - 1)
        << "the list shows the selection the object holds";
  }
}

TEST_F(ListEditingTest, ANumberVariableHoldsThePlaceOfTheItemSelectedByName) {
  Variable var{Num(1)};
  auto list = MakeList(var);
  Send(*list, "Select", {Num(3)});
  EXPECT_EQ(var->num(), 3);
  EXPECT_EQ(Send(*list, "GetSelText").text(), "tres");
  // Select past the end picks the last item, 3, and the numeric variable holds that place.
  Send(*list, "Select", {Num(9)});
  EXPECT_EQ(list->nAt, 3) << "a place past the end selects the last";
  EXPECT_EQ(var->num(), 3);
}

TEST_F(ListEditingTest, ADoubleClickSelectsTheItemUnderTheMouseThenRunsItsBlock) {
  Variable var{Text("uno")};
  Counter dbl;
  auto list = MakeList(var, &dbl);
  const int row = static_cast<int>(gui::SendMessage(list->hWnd, gui::LB_GETITEMHEIGHT));
  // Two and a half rows down is the third item, "tres".
  driver_.DoubleClickAt(list->hWnd, {20, 2 * row + row / 2});
  EXPECT_EQ(dbl.count(), 1);
  EXPECT_EQ(list->nAt, 3);
  EXPECT_EQ(var->text(), "tres") << "the item is chosen before the block runs";
  // The block gets four arguments, the list object last.
  ASSERT_EQ(dbl.last_args->size(), 4u);
  EXPECT_TRUE(dbl.last_args->at(3).IsObject()) << "the list itself is the last argument";
  EXPECT_EQ(dbl.last_args->at(3).object().get(), list.get());
}

}  // namespace list_editing
}  // namespace xb::ui
