// The clipboard: one opener at a time, nothing read or changed while closed, and what it holds.
#include "platform/gui/clipboard.h"

#include <gtest/gtest.h>

namespace xb::gui {
namespace {

// Open state is shared across calls: a second open fails until the clipboard is closed, and
// closing twice fails. While closed, writes and emptying are refused and reading gives an empty
// string, yet the text set before closing is still there at the next open.
TEST(ClipboardTest, OneOpenerAndNothingWhileClosed) {
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_FALSE(OpenClipboard(0)) << "already open";
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_TRUE(SetClipboardText("uno"));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_FALSE(SetClipboardText("dos")) << "closed";
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetClipboardText(), "") << "closed";
  ASSERT_TRUE(OpenClipboard(0));
  EXPECT_EQ(GetClipboardText(), "uno");
  CloseClipboard();
}

// Text and bitmap are held side by side under the owner passed to OpenClipboard. The bitmap comes
// back as the same shared object, and one EmptyClipboard clears both formats. The byte string set
// as text comes back unchanged.
TEST(ClipboardTest, TextAndBitmapUntilEmptied) {
  auto picture = std::make_shared<Bitmap>(2, 2, kWhite);
  ASSERT_TRUE(OpenClipboard(7));
  EmptyClipboard();
  SetClipboardText("caf\xE9");
  SetClipboardBitmap(picture);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(GetClipboardText(), "caf\xE9");
  EXPECT_EQ(GetClipboardBitmap(), picture);
  EXPECT_EQ(GetClipboardOwner(), 7u);
  EmptyClipboard();
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardBitmap(), nullptr);
  CloseClipboard();
}

}  // namespace
}  // namespace xb::gui
