// TSay's colours by look and owner, as the label records them when it is made.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/gui/color.h"
#include "tests/ui/kit/bare_owner.h"
#include "ui/look/appearance.h"
#include "ui/kit/say.h"

namespace xb::ui {
namespace {

// An owner whose two colours are the ones the cases below expect as owner_text and owner_pane.
class FakeOwner : public test::BareOwner {
 public:
  explicit FakeOwner(std::string name)
      : BareOwner(std::move(name), gui::Rgb(1, 2, 3), gui::Rgb(40, 50, 60)) {}
};

// Turns an expected colour into a Value: a number when set, an empty Value when not, so both "no
// colour" and "this colour" can be checked the same way.
Value Colour(std::optional<gui::ColorRef> c) { return c ? Value::Int(*c) : Value(); }

TEST(TSayTest, ColoursByLookAndOwner) {
  const gui::ColorRef red = gui::Rgb(255, 0, 0);
  const gui::ColorRef owner_pane = gui::Rgb(40, 50, 60);
  const gui::ColorRef owner_text = gui::Rgb(1, 2, 3);
  struct Case {
    std::string_view name;
    bool classic;
    std::string owner;
    bool redefine;
    std::optional<gui::ColorRef> back;
    std::optional<gui::ColorRef> pane;  // what the label keeps
    std::optional<gui::ColorRef> text;
  };
  const Case cases[] = {
      {"flat, New on a dialog without background: no colours", false, "TDIALOG", false,
       std::nullopt, std::nullopt, std::nullopt},
      {"flat, ReDefine on a dialog: text colour only", false, "TDIALOG", true, std::nullopt,
       std::nullopt, owner_text},
      {"flat, a TDIALOG... class counts as a dialog", false, "TDIALOGEX", false, std::nullopt,
       std::nullopt, std::nullopt},
      {"flat, background asked on a dialog is kept", false, "TDIALOG", false, red, red,
       owner_text},
      {"flat, a window's label takes the window's pane", false, "TWINDOW", false, red,
       owner_pane, owner_text},
      {"classic, the owner's pane by default", true, "TDIALOG", false, std::nullopt, owner_pane,
       owner_text},
      {"classic, the background asked for", true, "TWINDOW", true, red, red, owner_text},
  };
  for (const Case& c : cases) {
    // Set before the owner and label are made, since the label records the look when it is
    // created.
    LCLASSIC(Value::Logical(c.classic));
    FakeOwner owner(c.owner);
    std::shared_ptr<TSay> say;
    // ReDefine takes the background as its last argument; New takes it in its options.
    if (c.redefine) {
      say = TSay::ReDefine(10, [] { return Value::Text("x"); }, &owner, std::nullopt,
                           std::nullopt, c.back);
    } else {
      TSay::NewOptions o;
      o.get = [] { return Value::Text("Texto"); };
      o.back = c.back;
      say = TSay::New(&owner, o);
    }
    EXPECT_EQ(owner.kept, say) << c.name << ": the owner keeps the label";
    const Value pane = Colour(c.pane), text = Colour(c.text);
    // Whether a colour is there is checked first; the numbers are compared only when both sides
    // have one.
    EXPECT_EQ(say->nClrPane.IsNumber(), pane.IsNumber()) << c.name;
    if (pane.IsNumber()) {
      EXPECT_EQ(say->nClrPane.num(), pane.num()) << c.name;
    }
    EXPECT_EQ(say->nClrText.IsNumber(), text.IsNumber()) << c.name;
    if (text.IsNumber()) {
      EXPECT_EQ(say->nClrText.num(), text.num()) << c.name;
    }
    EXPECT_EQ(say->lClassic, c.classic) << c.name;
  }
  // Restores the flat look so later tests do not start classic.
  LCLASSIC(Value::Logical(false));
}

TEST(TSayTest, VarPutKeepsTheTextFormattedThen) {
  FakeOwner owner("TDIALOG");
  // The block gives 1, so the caption is "  1,00" under this picture, with a comma as the decimal
  // mark.
  auto say = TSay::ReDefine(10, [] { return Value::Int(1); }, &owner, std::string("@E 999.99"));
  say->VarPut(Value::Num(12.5));
  // Changing the picture after VarPut must not change text that is already stored.
  say->cPicture = "9999";
  // 12.5 under "@E 999.99" gives " 12,50", with width 6 and a comma, not the "9999" form.
  EXPECT_EQ(say->bGet().text(), " 12,50") << "formatted at VarPut, not with the later picture";
  EXPECT_EQ(say->cCaption, "  1,00") << "ReDefine showed the block's value by the picture";
}

}  // namespace
}  // namespace xb::ui
