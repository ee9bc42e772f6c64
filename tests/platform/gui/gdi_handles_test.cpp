/*
 * Checks the numbered-handle table: objects get integer handles through RegisterDc or HandleOf,
 * KindOf reports their kind, and SelectObject, DeleteObject and DeleteDc work on handles. Stock
 * objects stay in the table through deletion and ResetContext.
 */
#include <gtest/gtest.h>

#include "platform/gui/gdi_handles.h"
#include "platform/xbase/context.h"

namespace xb::gui {
namespace {

// A fresh DC hands back its default bitmap and the stock white brush when new ones are selected; a
// second delete fails, deleting a stock object reports success yet leaves it, an unknown handle
// selects nothing, and a DC handle is freed only by DeleteDc.
TEST(GdiHandles, NumberedCallersDrawThroughTheTable) {
  const Hgdi dc = RegisterDc(Dc::CreateCompatible());
  const Hgdi bmp = HandleOf(CreateBitmap(8, 8));
  const Hgdi brush = HandleOf(CreateSolidBrush(Rgb(255, 0, 0)));
  ASSERT_EQ(KindOf(dc), GdiKind::kDc);
  ASSERT_EQ(KindOf(bmp), GdiKind::kBitmap);
  const Hgdi old_bitmap = SelectObject(dc, bmp);
  EXPECT_NE(old_bitmap, 0u);
  const Hgdi old_brush = SelectObject(dc, brush);
  EXPECT_EQ(old_brush, GetStockObject(kWhiteBrush));
  PatBlt(*DcFrom(dc), 0, 0, 8, 8, kPatCopy);
  EXPECT_EQ(BitmapFrom(bmp)->Pixel(3, 3), Rgb(255, 0, 0));

  EXPECT_EQ(SelectObject(dc, old_brush), brush);
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_EQ(BrushFrom(brush), nullptr);
  EXPECT_FALSE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(GetStockObject(kWhiteBrush)));  // stock objects stay
  EXPECT_NE(BrushFrom(GetStockObject(kWhiteBrush)), nullptr);

  EXPECT_EQ(SelectObject(dc, 12345), 0u);
  EXPECT_FALSE(DeleteObject(dc));
  EXPECT_TRUE(DeleteDc(dc));
  EXPECT_EQ(DcFrom(dc), nullptr);
  EXPECT_NE(BitmapFrom(bmp), nullptr);  // the bitmap outlives the DC it was selected into
}

// ResetContext drops every handle that is not stock.
TEST(GdiHandles, TheContextsResetForgetsThemButNotTheStockObjects) {
  const Hgdi brush = HandleOf(CreateSolidBrush(Rgb(0, 0, 255)));
  const Hgdi dc = RegisterDc(Dc::CreateCompatible());
  ResetContext();
  EXPECT_EQ(BrushFrom(brush), nullptr);
  EXPECT_EQ(DcFrom(dc), nullptr);
  EXPECT_NE(BrushFrom(GetStockObject(kWhiteBrush)), nullptr);
}

// The handle follows the object, not its value: an equal new font gets a different handle, while a
// null pointer and an unknown stock index both give 0.
TEST(GdiHandles, OneObjectHasOneHandle) {
  const FontPtr font = CreateFont("Arial", -12);
  EXPECT_EQ(HandleOf(font), HandleOf(font));
  EXPECT_NE(HandleOf(CreateFont("Arial", -12)), HandleOf(font));
  EXPECT_EQ(HandleOf(FontPtr()), 0u);
  EXPECT_EQ(GetStockObject(99), 0u);
  EXPECT_EQ(KindOf(GetStockObject(kDefaultGuiFont)), GdiKind::kFont);
}

}  // namespace
}  // namespace xb::gui
