#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/gdi_handles.h"
#include "platform/xbase/function_table.h"
#include "update/host_hooks.h"

namespace xb::update {
namespace {

// The framework reaches the host by name; the update tool, set up as a program of the framework,
// answers each question neutrally.
TEST(HostHooks, NeutralAnswersByName) {
  const FunctionTable& table = Functions();
  struct Case {
    const char* name;
    std::vector<Value> args;
    char type;  // VALTYPE of the answer
  };
  const std::vector<Case> cases = {
      {"AINDEXCHAIN", {}, 'U'},
      {"LSWLOGO", {Value::Logical(false), Value::Logical(true)}, 'U'},
      {"QZ_ACONFIG", {}, 'U'},
      {"WL_AWLIST", {}, 'A'},
      {"CCODEMPRES", {}, 'U'},
      {"CNOMEMPRES", {}, 'U'},
      {"QZ_USERCON", {}, 'U'},
      {"DICTREINDE", {}, 'U'},
      {"PTS2EUROS", {}, 'U'},
      {"OWND", {}, 'U'},
      {"LLOOK07", {}, 'L'},
      {"LLOOK10", {}, 'L'},
      {"SETUSER", {Value::Text("00")}, 'U'},
      {"CCODEMPRESA", {}, 'C'},
      {"FLAGFILE", {}, 'L'},
      {"QZFLAGC", {}, 'U'},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    const FunctionInfo* f = table.Find(c.name);
    ASSERT_NE(f, nullptr);
    const Value answer = f->fn(Args(std::span<Value>(c.args)));
    EXPECT_EQ(answer.TypeLetter(), c.type);
    if (answer.IsLogical()) {
      EXPECT_FALSE(answer.logical());
    }
  }
  std::vector<Value> none;
  EXPECT_TRUE(table.Find("WL_AWLIST")->fn(Args(std::span<Value>(none))).array()->items.empty());
}

TEST(HostHooks, FillSolidRectFillsTheRectangleOfTheDeviceContext) {
  gui::Dc memory = gui::Dc::CreateCompatible();
  memory.SelectObject(gui::CreateBitmap(20, 20));
  gui::FillRect(memory, gui::Rect{0, 0, 20, 20}, *gui::CreateSolidBrush(gui::kWhite));
  const gui::Hgdi dc = gui::RegisterDc(std::move(memory));
  FunctionTable table;
  RegisterHostHookFunctions(table);
  // {top, left, bottom, right}
  std::vector<Value> args = {Value::Int(dc),
                             Value::NewArray({Value::Int(2), Value::Int(5), Value::Int(8), Value::Int(15)}),
                             Value::Int(255)};
  table.Find("FILLSOLIDRECT")->fn(Args(std::span<Value>(args)));
  gui::Dc& filled = *gui::DcFrom(dc);
  EXPECT_EQ(gui::GetPixel(filled, 5, 2), 255u) << "top-left corner";
  EXPECT_EQ(gui::GetPixel(filled, 14, 7), 255u) << "bottom-right corner, inside";
  EXPECT_EQ(gui::GetPixel(filled, 15, 7), gui::kWhite) << "right edge left out";
  EXPECT_EQ(gui::GetPixel(filled, 5, 8), gui::kWhite) << "bottom edge left out";
  EXPECT_EQ(gui::GetPixel(filled, 4, 2), gui::kWhite);
  std::vector<Value> no_dc = {Value::Int(0), args[1], args[2]};
  EXPECT_TRUE(table.Find("FILLSOLIDRECT")->fn(Args(std::span<Value>(no_dc))).IsNil());
  gui::DeleteDc(dc);
}

}  // namespace
}  // namespace xb::update
