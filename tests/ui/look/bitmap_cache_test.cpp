// The shared bitmap cache of TBitmap: keys by number and by text, sharing and reference counts,
// freeing with the last user, and what an empty or failed load leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/resource.h"
#include "ui/look/bitmap.h"

namespace xb::ui {
namespace {

// Tests the shared bitmap cache behind TBitmap against a resource module installed for each test.
// ReDefine and RegBmp look a picture up by number or by text key, and each control holding it adds
// one reference. Text keys match in any case, but not with trailing blanks, and a number never
// matches its text. Each test relies on SetUp finding the cache empty, and on every control giving
// its picture back (by reset, DelBmp or LoadImage), so that the count falls to zero and the entry
// leaves. BmpOf encodes a 4 x 3 single-colour bitmap as BMP bytes for the loader: one colour for
// lupa.bmp, another for every other file.
std::string BmpOf(gui::ColorRef colour) {
  const gui::Bitmap bitmap(4, 3, colour);
  const std::vector<std::uint8_t> bytes = gui::EncodeBmp(bitmap);
  return std::string(bytes.begin(), bytes.end());
}

class BitmapCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script =
        "LUPA BITMAP \"lupa.bmp\"\n"
        "ACTUA BITMAP \"actua.bmp\"\n"
        "160 BITMAP \"n160.bmp\"\n";
    // The loader answers every file name with bytes, so each of the three listed resources loads.
    // Only names absent from the script fail, such as the dotted name or number 0 in the failure
    // test.
    auto parsed = gui::ResourceModule::Parse("cache.xrc", script, [](std::string_view name) {
      return std::optional<std::string>(BmpOf(name == "lupa.bmp" ? 0x0000FF : 0x00FF00));
    });
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
    // Checked after the resources are installed, so a leftover entry can only come from a control
    // of an earlier test that kept its picture.
    ASSERT_TRUE(BitmapCacheEntries().empty()) << "an earlier test left entries behind";
  }
  void TearDown() override { gui::SetExecutableResources(nullptr); }

  // A linear scan with exact comparisons: text keys by equal strings and number keys by value, so
  // 160 and "160" never find each other's entry. It returns 0 when no entry exists, which is how a
  // freed key shows.
  static int References(const Value& key) {
    for (const CachedBitmap& entry : BitmapCacheEntries()) {
      if (entry.key.IsText() && key.IsText() && entry.key.text() == key.text()) {
        return entry.references;
      }
      if (entry.key.IsNumber() && key.IsNumber() && entry.key.num() == key.num()) {
        return entry.references;
      }
    }
    return 0;
  }
};

TEST_F(BitmapCacheTest, SameNameInAnyCaseSharesOneBitmapUntilTheLastUserGoes) {
  auto first = TBitmap::ReDefine(160, Value::Text("LUPA"), "", nullptr);
  auto second = TBitmap::ReDefine(161, Value::Text("Lupa"), "", nullptr);
  ASSERT_NE(first->hBitmap, nullptr);
  EXPECT_EQ(first->hBitmap, second->hBitmap);
  ASSERT_EQ(BitmapCacheEntries().size(), 1u);
  EXPECT_EQ(BitmapCacheEntries()[0].key.text(), "LUPA") << "the entry keeps the first key";
  EXPECT_EQ(BitmapCacheEntries()[0].references, 2);
  // A weak_ptr watches the bitmap without adding a use, so its expiry proves the cache and both
  // controls have all let go.
  std::weak_ptr<gui::Bitmap> watch = first->hBitmap;
  first.reset();
  EXPECT_EQ(References(Value::Text("LUPA")), 1);
  EXPECT_FALSE(watch.expired());
  second.reset();
  EXPECT_TRUE(BitmapCacheEntries().empty());
  EXPECT_TRUE(watch.expired()) << "the last user frees the bitmap";
}

TEST_F(BitmapCacheTest, KeysThatDoNotMatch) {
  struct Case {
    std::string_view name;
    Value first;
    Value second;
  };
  const Case cases[] = {
      {"trailing blanks make another entry", Value::Text("LUPA"), Value::Text("LUPA ")},
      {"a number and its text are two entries", Value::Int(160), Value::Text("160")},
  };
  for (const Case& c : cases) {
    // Fresh controls each round. Leaving the loop body destroys both, which must return their
    // references for the final empty check to pass.
    TBitmap a, b;
    a.RegBmp(c.first);
    b.RegBmp(c.second);
    // Adds up the loads that succeeded, each bool counting 0 or 1. Because the two keys must not
    // match, the cache holds exactly that many entries.
    const std::size_t loaded = (a.hBitmap != nullptr) + (b.hBitmap != nullptr);
    EXPECT_EQ(BitmapCacheEntries().size(), loaded) << c.name;
    EXPECT_EQ(References(c.first), a.hBitmap ? 1 : 0) << c.name;
  }
  EXPECT_TRUE(BitmapCacheEntries().empty());
}

TEST_F(BitmapCacheTest, EmptyKeysAndFailedLoads) {
  TBitmap control;
  ASSERT_NE(control.RegBmp(Value::Text("ACTUA")), nullptr);
  const gui::BitmapPtr shown = control.hBitmap;
  struct Case {
    std::string_view name;
    Value key;
    bool keeps_bitmap;
  };
  const Case cases[] = {
      {"empty text: nothing, the bitmap stays", Value::Text(""), true},
      {"blanks: nothing, the bitmap stays", Value::Text("   "), true},
      {"a name with a dot is a file, not the resource", Value::Text("ACTUA.BMP"), false},
      {"resource 0 does not exist", Value::Int(0), false},
  };
  for (const Case& c : cases) {
    // Restores the shown bitmap before each case, since a failing load may clear it, and every
    // case must start from the same state.
    control.hBitmap = shown;
    EXPECT_EQ(control.RegBmp(c.key), nullptr) << c.name;
    EXPECT_EQ(control.hBitmap == shown, c.keeps_bitmap) << c.name;
    EXPECT_EQ(BitmapCacheEntries().size(), 1u) << c.name << ": a failed load adds nothing";
  }
  // The control holds the only reference to ACTUA. DelBmp returns it, and hBitmap is cleared
  // afterwards so the control no longer points at the freed picture.
  TBitmap::DelBmp(shown);
  EXPECT_TRUE(BitmapCacheEntries().empty());
  control.hBitmap = nullptr;
}

TEST_F(BitmapCacheTest, LoadingAnotherPictureGivesTheOldOneBack) {
  auto control = TBitmap::ReDefine(160, Value::Text("LUPA"), "", nullptr);
  // Switching pictures gives LUPA's reference back and takes one on ACTUA, so LUPA's entry
  // disappears (0) while ACTUA counts 1.
  ASSERT_TRUE(control->LoadImage(Value::Text("ACTUA"), ""));
  EXPECT_EQ(References(Value::Text("LUPA")), 0);
  EXPECT_EQ(References(Value::Text("ACTUA")), 1);
  // The missing file makes the load fail, yet the ACTUA reference is still released and hBitmap
  // cleared, which leaves the cache empty.
  EXPECT_FALSE(control->LoadImage(Value(), "c:\\no\\such.bmp"));
  EXPECT_EQ(control->hBitmap, nullptr) << "it must not keep drawing what it gave back";
  EXPECT_TRUE(BitmapCacheEntries().empty());
}

}  // namespace
}  // namespace xb::ui
