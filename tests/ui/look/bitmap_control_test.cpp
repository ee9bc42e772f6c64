// TBitmap on a window: how it draws (plain, zoomed, stretched, transparent, masked on a dialog,
// the dialog's brush under background pictures) in both looks, scrolling by keys and bars, the
// file that is tried again at every paint, the clipboard, the sizes of New and the helpers by name.
#include <gtest/gtest.h>

#include <cstdlib>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "ui/kit/clipboard.h"
#include "ui/look/appearance.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"

namespace xb::ui {
namespace bitmap_control_test {

// Tests TBitmap as a child window painted through a test driver that reads pixels back. Pictures
// come from a resource module installed in SetUp. The owner window's class paints kUnder on erase
// but hands out a different brush, so a probe shows which of the two lies under a picture.
// Controls are built either by ReDefine plus a hand-made child window and Initiate, or by New with
// a 19-slot argument list, and then redrawn by invalidating and pumping the driver. Several tests
// loop over both looks through LCLASSIC. TearDown destroys all windows, drops the owner and checks
// that no cache entry is left. kKey is the picture's top-left colour.
constexpr gui::ColorRef kKey = gui::Rgb(255, 0, 255);  // the picture's top-left colour
constexpr gui::ColorRef kRed = gui::Rgb(200, 0, 0);
constexpr gui::ColorRef kBlue = gui::Rgb(0, 0, 200);
constexpr gui::ColorRef kUnder = gui::Rgb(10, 120, 10);  // the owner's own paint

// A 4 x 3 picture: the key colour down the left column, red elsewhere, blue at (3, 2).
gui::BitmapPtr Picture() {
  // Filled red first, then the whole left column is set to the key, so a transparent draw removes
  // exactly column 0 and nothing else.
  auto b = std::make_shared<gui::Bitmap>(4, 3, kRed);
  for (int y = 0; y < 3; ++y) b->SetPixel(0, y, kKey);
  b->SetPixel(3, 2, kBlue);
  return b;
}

std::string BmpBytes(const gui::Bitmap& b) {
  const std::vector<std::uint8_t> bytes = gui::EncodeBmp(b);
  return std::string(bytes.begin(), bytes.end());
}

// An owner with a real window that paints itself in kUnder (the brush it hands out is another
// colour, so a test sees which one a picture drew on).
class WindowOwner : public ControlOwner {
 public:
  // The brush is created once here, and every OwnerBrush call returns that same pointer, so the
  // brush colour a test compares against stays fixed.
  WindowOwner(std::string class_name, gui::ColorRef brush)
      : class_name_(std::move(class_name)), brush_(gui::CreateSolidBrush(brush)) {}
  gui::Hwnd OwnerHwnd() const override { return hwnd; }
  std::string_view OwnerClassName() const override { return class_name_; }
  gui::ColorRef OwnerClrText() const override { return gui::kBlack; }
  gui::ColorRef OwnerClrPane() const override { return gui::kWhite; }
  gui::BrushPtr OwnerBrush() const override { return brush_; }
  std::shared_ptr<kit::TFont> OwnerFont() const override { return nullptr; }
  // Both hooks only store the control, keeping it alive until a test clears kept or the owner
  // object is destroyed.
  void DefControl(std::shared_ptr<TControl> c) override { kept.push_back(std::move(c)); }
  void AddControl(std::shared_ptr<TControl> c) override { kept.push_back(std::move(c)); }
  // Left 0 by the constructor; MakeOwner sets it to the new popup window.
  gui::Hwnd hwnd = 0;
  std::vector<std::shared_ptr<TControl>> kept;

 private:
  std::string class_name_;
  gui::BrushPtr brush_;
};

class BitmapControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script =
        "PIC BITMAP \"pic.bmp\"\nL7 BITMAP \"pic.bmp\"\nBIG BITMAP \"big.bmp\"\n"
        "BANNER BITMAP \"banner.bmp\"\n";
    // PIC and L7 both name pic.bmp, so both decode to Picture(). BIG is 120 x 100 red, and BANNER
    // is 550 x 60 blue, wider than the dialog in the banner test.
    auto parsed = gui::ResourceModule::Parse("pics.xrc", script, [](std::string_view name) {
      if (name == "banner.bmp") {
        return std::optional<std::string>(BmpBytes(gui::Bitmap(550, 60, kBlue)));
      }
      if (name == "big.bmp") return std::optional<std::string>(BmpBytes(gui::Bitmap(120, 100, kRed)));
      return std::optional<std::string>(BmpBytes(*Picture()));
    });
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
    RegisterBitmapClass();
    // Window classes outlive a single test, so the owner class is registered only on the first
    // SetUp.
    if (!gui::IsClassRegistered("BitmapTestOwner")) {
      gui::WindowClass wc;
      wc.name = "BitmapTestOwner";
      wc.proc = [](gui::Hwnd h, uint32_t msg, gui::WParam w, gui::LParam l) -> gui::LResult {
        // Painting the background itself and returning 1 makes the owner show kUnder rather than
        // its brush. The zoom-0 case and the masked dialog case probe for exactly this difference.
        if (msg == gui::WM_ERASEBKGND) {
          gui::Dc dc = gui::GetDC(h);
          gui::FillRect(dc, gui::GetClientRect(h), *gui::CreateSolidBrush(kUnder));
          return 1;
        }
        return gui::DefWindowProc(h, msg, w, l);
      };
      gui::RegisterClass(wc);
    }
  }
  void TearDown() override {
    // Windows are destroyed and the queue pumped before the owner is dropped, so controls handle
    // their destruction before the kept list goes. Only after that can the cache check expect no
    // entries.
    gui::DestroyAllWindows();
    driver_.Pump();
    owner_.reset();
    gui::SetExecutableResources(nullptr);
    EXPECT_TRUE(BitmapCacheEntries().empty()) << "a control kept a cached picture";
  }

  // Replacing owner_ destroys any earlier owner object. The new window is a visible 200 x 150
  // popup at the origin.
  WindowOwner& MakeOwner(std::string class_name, gui::ColorRef brush = gui::Rgb(0, 0, 90)) {
    owner_ = std::make_unique<WindowOwner>(std::move(class_name), brush);
    owner_->hwnd = gui::CreateWindow("BitmapTestOwner", "", gui::WS_POPUP | gui::WS_VISIBLE, 0, 0,
                                     200, 150, 0);
    return *owner_;
  }

  // TBitmap:New in pixels at (10, 10) with the given arguments set (1-based positions).
  std::shared_ptr<TBitmap> New(std::vector<std::pair<int, Value>> set) {
    // Slots are 0-based while set uses 1-based positions, so {5, ...} lands in args[4], the
    // resource. From the tests: 1 and 2 are row and column, 3 and 4 width and height, 8 the owner,
    // 11 the scroll flag and 19 the design flag.
    std::vector<Value> args(19);
    args[0] = Value::Int(10);
    args[1] = Value::Int(10);
    args[6] = Value::Logical(true);  // no border: client pixels are the control's
    // Slot 17 is the pixel flag. Without it, row and column count in cells, as the cells case of
    // the sizes test shows.
    args[16] = Value::Logical(true);
    for (auto& [i, v] : set) args[i - 1] = v;
    auto control = std::make_shared<TBitmap>();
    // oWnd is set before New, so the control can be made at once on the owner's live window.
    control->oWnd = owner_.get();
    control->New(Args(std::span<Value>(args)));
    driver_.Pump();
    return control;
  }

  // Reads in the control's own client coordinates, so (0, 0) is the picture control's top-left,
  // not the owner's.
  gui::ColorRef At(const TBitmap& b, int x, int y) { return driver_.Pixel(b.hWnd, x, y); }
  void Repaint(const TBitmap& b) {
    // Invalidating with erase set makes the next pump deliver both the erase and the paint.
    gui::InvalidateRect(b.hWnd, nullptr, true);
    driver_.Pump();
  }

  gui::TestDriver driver_;
  std::unique_ptr<WindowOwner> owner_;
};

TEST_F(BitmapControlTest, DrawsByModeInBothLooks) {
  struct Case {
    std::string_view name;
    std::string owner;  // class name
    Value resource;
    bool transparent;
    bool stretch;
    int zoom;
    int nx, ny;  // offsets
    std::vector<std::pair<gui::Point, gui::ColorRef>> probes;
  };
  const gui::ColorRef brush = gui::Rgb(0, 0, 90);
  // With zoom 2 each source pixel covers a 2 x 2 block, so source (3, 2) fills (6..7, 4..5) and
  // (1, 1) still falls in the key column. Stretching 4 x 3 onto the 8 x 6 control gives the same
  // mapping, hence blue at (7, 5).
  const Case cases[] = {
      {"plain, zoom 1", "TWINDOW", Value::Text("PIC"), false, false, 1, 0, 0,
       {{{0, 0}, kKey}, {{1, 1}, kRed}, {{3, 2}, kBlue}}},
      {"zoom 2 doubles every pixel", "TWINDOW", Value::Text("PIC"), false, false, 2, 0, 0,
       {{{1, 1}, kKey}, {{2, 0}, kRed}, {{7, 5}, kBlue}, {{6, 4}, kBlue}}},
      {"offsets move the image up and left", "TWINDOW", Value::Text("PIC"), false, false, 1, -1,
       -1, {{{0, 0}, kRed}, {{2, 1}, kBlue}}},
      {"stretched to the control's 8 x 6", "TWINDOW", Value::Text("PIC"), false, true, 1, 0, 0,
       {{{1, 5}, kKey}, {{7, 5}, kBlue}, {{5, 3}, kRed}}},
      {"zoom 0 draws nothing: the owner shows through", "TWINDOW", Value::Text("PIC"), false,
       false, 0, 0, 0, {{{0, 0}, kUnder}, {{3, 2}, kUnder}}},
      {"transparent on a window: key left out, offsets kept", "TWINDOW", Value::Text("PIC"), true,
       false, 1, 0, -1, {{{0, 0}, kRed}, {{2, 2}, kBlue}}},
      {"transparent on a dialog: masked at 0, 0, offsets ignored", "TDIALOG", Value::Text("PIC"),
       true, false, 1, -1, -1, {{{1, 1}, kRed}, {{3, 2}, kBlue}}},
      {"a background picture on a dialog: the dialog's brush under it", "TDIALOG",
       Value::Text("L7"), true, false, 1, 0, 0, {{{0, 0}, brush}, {{0, 2}, brush}, {{1, 0}, kRed}}},
  };
  for (const bool classic : {true, false}) {
    LCLASSIC(Value::Logical(classic));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (classic ? " (classic)" : " (flat)"));
      WindowOwner& owner = MakeOwner(c.owner, brush);
      // ReDefine only prepares the control. The child window is made by hand at (10, 10) with 8 x
      // 6 client pixels and id 160, and handed to Initiate before zoom and offsets are set for the
      // repaint.
      auto pic = TBitmap::ReDefine(160, c.resource, "", &owner, false, c.stretch, c.transparent);
      pic->hWnd = gui::CreateWindowEx(0, kBitmapClass, "", gui::WS_CHILD | gui::WS_VISIBLE, 10,
                                      10, 8, 6, owner.hwnd, 160);
      pic->Initiate(owner.hwnd);
      pic->nZoom = c.zoom;
      // nX moves rows and nY moves columns. With both at -1, source (3, 2) lands at (2, 1); with
      // only nY at -1 it lands at (2, 2), as the transparent window case probes.
      pic->nX = c.nx;
      pic->nY = c.ny;
      Repaint(*pic);
      for (const auto& [at, colour] : c.probes) {
        EXPECT_EQ(At(*pic, at.x, at.y), colour) << "at " << at.x << "," << at.y;
      }
      // Only the masked PIC dialog case gets these extra checks. PIC is not a background name, so
      // (0, 0) must show neither the key nor the dialog brush.
      if (c.transparent && c.resource.text() == "PIC" && c.owner == "TDIALOG") {
        EXPECT_NE(At(*pic, 0, 0), kKey) << "the key colour is left out";
        EXPECT_NE(At(*pic, 0, 0), brush) << "no brush without lFondo";
      }
      // Each case destroys its windows and drops the kept controls, so their cached pictures are
      // returned before the next MakeOwner replaces this owner.
      gui::DestroyAllWindows();
      driver_.Pump();
      owner.kept.clear();
    }
  }
  LCLASSIC(Value());
  // The last picture, L7 zoomed 4 times on a dialog and made through New, is only saved to a PNG.
  // An empty string from SavePng means the save worked.
  const std::string png = testing::TempDir() + "/tbitmap_l7.png";
  WindowOwner& owner = MakeOwner("TDIALOG", brush);
  auto pic = New({{5, Value::Text("L7")}, {3, Value::Int(40)}, {4, Value::Int(30)}});
  pic->nZoom = 4;
  Repaint(*pic);
  EXPECT_EQ(driver_.SavePng(owner.hwnd, png), "");
}

TEST_F(BitmapControlTest, TheDesignFlagGivesDragHandles) {
  // press and by are in the control's own pixels. want is the resulting window rect in the owner,
  // right and bottom exclusive. Moving (10, 10, 50, 40) by (20, 15) gives (30, 25, 70, 55). A
  // press at (38, 28), inside the bottom-right corner of 40 x 30, dragged by (10, 5), sizes it to
  // 50 x 35.
  struct Row {
    const char* name;
    bool design;
    gui::Point press;
    gui::Point by;
    gui::Rect want;  // in the owner's client area
  };
  // A 40 x 30 picture control at (10, 10).
  const Row rows[] = {
      {"designed: a press inside moves it", true, {10, 10}, {20, 15}, {30, 25, 70, 55}},
      {"designed: a press at the bottom-right corner sizes it", true, {38, 28}, {10, 5},
       {10, 10, 60, 45}},
      {"without the flag the picture stays", false, {10, 10}, {20, 15}, {10, 10, 50, 40}},
  };
  for (const bool classic : {true, false}) {
    LCLASSIC(Value::Logical(classic));
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (classic ? " (classic)" : " (flat)"));
      WindowOwner& owner = MakeOwner("TWINDOW");
      auto pic = New({{5, Value::Text("BIG")}, {3, Value::Int(40)}, {4, Value::Int(30)},
                      {19, Value::Logical(row.design)}});
      EXPECT_EQ(pic->lDesign, row.design);
      // With the flag, black handles are drawn over the picture at the corner and the middle of
      // the top side. Inside, BIG's red stays.
      EXPECT_EQ(At(*pic, 1, 1), row.design ? gui::kBlack : kRed) << "the corner's handle";
      EXPECT_EQ(At(*pic, 20, 1), row.design ? gui::kBlack : kRed) << "the top side's handle";
      EXPECT_EQ(At(*pic, 20, 15), kRed) << "the picture inside";
      if (row.design && !classic && row.by.x == 20) {
        driver_.SavePng(owner.hwnd, testing::TempDir() + "/tbitmap_design.png");
      }
      driver_.PressAt(pic->hWnd, row.press);
      driver_.MoveTo(pic->hWnd, {row.press.x + row.by.x, row.press.y + row.by.y});
      driver_.ReleaseAt(pic->hWnd, {row.press.x + row.by.x, row.press.y + row.by.y});
      // Mapping from the desktop (0) into the owner turns the window's screen rect into owner
      // client coordinates for the comparison.
      const gui::Rect at = gui::MapWindowRect(0, owner.hwnd, gui::GetWindowRect(pic->hWnd));
      EXPECT_EQ(at, row.want);
      EXPECT_EQ(pic->nTop, row.want.top) << "the control's coordinates follow";
      // nRight is inclusive, one less than the rect's exclusive edge: 70 becomes 69.
      EXPECT_EQ(pic->nRight, row.want.right - 1);
      gui::DestroyAllWindows();
      driver_.Pump();
      owner.kept.clear();
    }
  }
  LCLASSIC(Value());
}

TEST_F(BitmapControlTest, BackgroundPictureNames) {
  struct Case {
    std::string_view name;
    Value resource;
    bool transparent;
    bool fondo;
  };
  // lFondo is set only for a transparent text name matching the background list, in any case. "L"
  // and "1L2" count as pieces of it; "2L2", "L23", an opaque L7 and any number do not.
  const Case cases[] = {
      {"L7", Value::Text("L7"), true, true},
      {"L: a piece of the list", Value::Text("L"), true, true},
      {"1L2: a piece of the list", Value::Text("1L2"), true, true},
      {"2L2 is no piece of it", Value::Text("2L2"), true, false},
      {"l22 in any case", Value::Text("l22"), true, true},
      {"L23 is not in the list", Value::Text("L23"), true, false},
      {"L7 not transparent", Value::Text("L7"), false, false},
      {"a resource number", Value::Int(7), true, false},
  };
  for (const Case& c : cases) {
    // No owner is needed: ReDefine alone decides lFondo and the brush.
    auto pic = TBitmap::ReDefine(1, c.resource, "", nullptr, false, false, c.transparent);
    EXPECT_EQ(pic->lFondo, c.fondo) << c.name;
    // Every transparent control here gets the stock null brush, whether or not it is a background
    // picture.
    if (c.transparent) {
      EXPECT_EQ(pic->oBrush, gui::GetStockBrush(gui::kNullBrush)) << c.name << ": hollow brush";
    }
  }
}

TEST_F(BitmapControlTest, NewTakesItsSizeFromThePictureWithinTheOwner) {
  MakeOwner("TWINDOW");
  struct Case {
    std::string_view name;
    std::vector<std::pair<int, Value>> args;
    int width, height;
  };
  // Without a size, New takes the picture's own, clamped to the owner's client area. BIG's 120 x
  // 100 fits the 200 x 150 window whole.
  const Case cases[] = {
      {"the picture's own size", {{5, Value::Text("PIC")}}, 4, 3},
      {"no picture: 100 x 100", {}, 100, 100},
      {"a picture larger than the owner is cut to it", {{5, Value::Text("BIG")}}, 120, 100},
      {"a size given wins", {{5, Value::Text("PIC")}, {3, Value::Int(30)}, {4, Value::Int(20)}},
       30, 20},
  };
  for (const Case& c : cases) {
    auto pic = New(c.args);
    EXPECT_EQ(pic->nWidth(), c.width) << c.name;
    EXPECT_EQ(pic->nHeight(), c.height) << c.name;
    EXPECT_NE(pic->hWnd, 0u) << c.name << ": made at once on a live window";
    // Ended before the next case, so only one picture control is alive at a time.
    pic->End();
  }
  // Shrinking the owner to 50 x 40 makes BIG larger than its client area on both sides, so New
  // cuts both to it.
  gui::MoveWindow(owner_->hwnd, 0, 0, 50, 40);
  auto big = New({{5, Value::Text("BIG")}});
  const gui::Rect client = gui::GetClientRect(owner_->hwnd);
  EXPECT_EQ(big->nWidth(), client.Width());
  EXPECT_EQ(big->nHeight(), client.Height());
  // Rows and columns without the pixel flag: 14 and 8 pixels.
  auto cells = New({{1, Value::Int(2)}, {2, Value::Int(3)}, {17, Value::Logical(false)}});
  // Row 2 times 14 gives top 28, and column 3 times 8 gives left 24.
  EXPECT_EQ(cells->nTop, 28);
  EXPECT_EQ(cells->nLeft, 24);
  const auto style = static_cast<uint32_t>(gui::GetWindowLong(cells->hWnd, gui::GWL_STYLE));
  EXPECT_TRUE(style & gui::WS_GROUP);
  EXPECT_TRUE(style & gui::WS_CLIPCHILDREN);
}

// A picture made on a dialog before the dialog is shown is cut to the client area the dialog
// will have, not left wider than it.
TEST_F(BitmapControlTest, NewOnADialogNotYetShownFitsTheDialogsClientArea) {
  TDialog::Options o;
  o.bottom = 200;
  o.right = 520;
  o.title = "Progreso";
  o.pixel = true;
  auto dialog = TDialog::New(o);
  // Slot 8 makes the not-yet-shown dialog the owner. With no dialog window to build on, New leaves
  // hWnd 0, and the window is made when the dialog is activated.
  std::vector<Value> args(19);
  args[4] = Value::Text("BANNER");
  args[6] = Value::Logical(true);
  args[7] = Value::FromObject(dialog);
  args[16] = Value::Logical(true);
  auto banner = std::make_shared<TBitmap>();
  banner->New(Args(std::span<Value>(args)));
  EXPECT_EQ(banner->hWnd, 0u) << "made with the dialog";
  TDialog::ActivateOptions a;
  a.modal = false;
  // A modeless activation returns at once, so the test can pump and then inspect the banner's
  // window.
  dialog->Activate(a);
  driver_.Pump();
  ASSERT_NE(banner->hWnd, 0u);
  const gui::Rect client = gui::GetClientRect(dialog->hWnd);
  const gui::Rect placed = gui::MapWindowRect(0, dialog->hWnd, gui::GetWindowRect(banner->hWnd));
  EXPECT_LE(placed.right, client.right) << "the banner ends inside the dialog";
  // BANNER is 550 wide against a dialog whose right is 520 in pixels, so the width is cut to the
  // client area while the 60 height fits.
  EXPECT_EQ(banner->nWidth(), client.Width());
  EXPECT_EQ(banner->nHeight(), 60) << "a side that fits keeps its size";
  if (std::getenv("XB_SAVE_PNG") != nullptr) driver_.SavePng(dialog->hWnd, "/tmp/banner_dialog.png");
  dialog->End();
}

TEST_F(BitmapControlTest, ScrollsByKeysAndBarsWithinTheImage) {
  MakeOwner("TWINDOW");
  auto pic = New({{5, Value::Text("BIG")},
                  {3, Value::Int(60)},
                  {4, Value::Int(50)},
                  {11, Value::Logical(true)}});
  ASSERT_TRUE(pic->lScroll);
  // The child has no window and is pushed straight into aControls, so only its stored coordinates
  // can show how scrolling moves it.
  auto child = std::make_shared<TBitmap>();  // a control on the picture: it moves with the image
  child->Move(20, 30, 5, 5);
  pic->aControls.array()->items.push_back(Value::FromObject(child));
  gui::SetFocus(pic->hWnd);
  const int hbar = gui::GetSystemMetrics(gui::SM_CYHSCROLL);
  const int vbar = gui::GetSystemMetrics(gui::SM_CXVSCROLL);
  // nXExtra is the image height less the control's, plus one: 100 - 50 + 1 = 51. nYExtra does the
  // same for the width: 120 - 60 + 1 = 61.
  EXPECT_EQ(pic->nXExtra(), 51);
  EXPECT_EQ(pic->nYExtra(), 61);
  int min = 0, max = 0;
  gui::GetScrollRange(pic->hWnd, gui::SB_VERT, &min, &max);
  EXPECT_EQ(max, 51 + hbar) << "the extra height plus the other bar";
  gui::GetScrollRange(pic->hWnd, gui::SB_HORZ, &min, &max);
  EXPECT_EQ(max, 61 + vbar);

  auto key = [&](int vk) { driver_.PressKey(vk); driver_.Pump(); };
  auto vbar_code = [&](int code) {
    gui::SendMessage(pic->hWnd, gui::WM_VSCROLL, static_cast<gui::WParam>(code), 0);
  };
  auto hbar_code = [&](int code) {
    gui::SendMessage(pic->hWnd, gui::WM_HSCROLL, static_cast<gui::WParam>(code), 0);
  };
  struct Step {
    std::string_view name;
    std::function<void()> act;
    int nx, ny;
  };
  // A page is the control's height less the horizontal bar and one pixel.
  const int page = 50 - hbar - 1;
  // Keys are bounded by the scroll range, 51 plus the bar, so two more Page Downs stop at -51 -
  // hbar. SB_BOTTOM stops at -51, and a line up from there gives -50.
  const Step steps[] = {
      {"Up at the top stays", [&] { key(gui::VK_UP); }, 0, 0},
      {"Down one step", [&] { key(gui::VK_DOWN); }, -1, 0},
      {"Page Down", [&] { key(gui::VK_NEXT); }, -1 - page, 0},
      {"Page Down again stops at the bound", [&] { key(gui::VK_NEXT); key(gui::VK_NEXT); },
       -51 - hbar, 0},
      {"Page Up", [&] { key(gui::VK_PRIOR); }, -51 - hbar + page, 0},
      {"bar: first position", [&] { vbar_code(gui::SB_TOP); }, 0, 0},
      {"bar: last position", [&] { vbar_code(gui::SB_BOTTOM); }, -51, 0},
      {"bar: line up", [&] { vbar_code(gui::SB_LINEUP); }, -50, 0},
      {"bar: thumb released does nothing", [&] { vbar_code(gui::SB_THUMBPOSITION); }, -50, 0},
      {"horizontal bar: line left", [&] { hbar_code(gui::SB_LINERIGHT); }, -50, -1},
      {"horizontal bar: right end", [&] { hbar_code(gui::SB_RIGHT); }, -50, -61},
      {"horizontal bar: line right", [&] { hbar_code(gui::SB_LINELEFT); }, -50, -60},
      {"horizontal bar: left end", [&] { hbar_code(gui::SB_LEFT); }, -50, 0},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(pic->nX, s.nx) << s.name;
    EXPECT_EQ(pic->nY, s.ny) << s.name;
  }
  // The bar shows the vertical offset as a positive position: nX -50 gives 50.
  EXPECT_EQ(gui::GetScrollPos(pic->hWnd, gui::SB_VERT), 50) << "the bar follows the image";
  EXPECT_EQ(child->nTop, 20 - 50) << "vertical steps move the children by the same amount";
  EXPECT_EQ(child->nLeft, 30 - 10 - 10 + 10 + 10) << "each horizontal move shifts them 10 pixels";
  pic->nVStep = 10;
  // With nVStep raised to 10, Up moves from -50 to -40 in one step.
  key(gui::VK_UP);
  EXPECT_EQ(pic->nX, -40);

  // Without lScroll the keys are the control's ordinary ones.
  auto still = New({{5, Value::Text("BIG")}, {3, Value::Int(60)}, {4, Value::Int(50)}});
  // Without slot 11 the control has no scroll offset handling, so Down leaves nX at 0.
  gui::SetFocus(still->hWnd);
  key(gui::VK_DOWN);
  EXPECT_EQ(still->nX, 0);
}

TEST_F(BitmapControlTest, FilesAreTriedAgainAtEveryPaintAndBadOnesAreRegisteredEmpty) {
  MakeOwner("TWINDOW");
  const std::string path = testing::TempDir() + "/later_picture.bmp";
  // Removing the file first makes the first paint find nothing.
  std::remove(path.c_str());
  auto pic = New({{3, Value::Int(8)}, {4, Value::Int(6)}});
  int painted = 0;
  // A native code block counts how often the paint hook runs.
  pic->bPainted = Value::FromBlock(MakeNativeBlock([&painted](Args) {
    ++painted;
    return Value();
  }));
  // The file does not exist yet. Each paint reads cBmpFile again while hBitmap is empty, so
  // creating the file later makes it appear.
  pic->cBmpFile = path;
  Repaint(*pic);
  EXPECT_EQ(pic->hBitmap, nullptr);
  EXPECT_EQ(painted, 1) << "without an image only the paint block runs";
  ASSERT_EQ(gui::WriteBmpFile(path, *Picture()), "");
  Repaint(*pic);
  ASSERT_NE(pic->hBitmap, nullptr) << "the file is read at the next paint";
  EXPECT_EQ(At(*pic, 3, 2), kBlue);
  EXPECT_EQ(painted, 2) << "the paint block runs after the picture too";

  // A file that exists but is no bitmap: registered, nothing cached, nothing drawn.
  const std::string bad = testing::TempDir() + "/not_a_picture.bmp";
  FILE* f = std::fopen(bad.c_str(), "wb");
  std::fputs("BM this is not a bitmap", f);
  std::fclose(f);
  // A file that exists but does not decode still makes LoadImage return true. Its path is kept in
  // cBmpFile with no bitmap and no cache entry.
  EXPECT_TRUE(pic->LoadImage(Value(), bad));
  EXPECT_EQ(pic->hBitmap, nullptr);
  EXPECT_EQ(pic->cBmpFile, bad);
  EXPECT_TRUE(BitmapCacheEntries().empty());
  Repaint(*pic);  // tries it again, shows nothing, and does not keep repainting
  EXPECT_EQ(painted, 3);
  // An extra pump that adds no paint shows the failed read did not invalidate the control again.
  driver_.Pump();
  EXPECT_EQ(painted, 3);
  // Cleared so the hook no longer refers to the counter, which goes out of scope when the test
  // ends.
  pic->bPainted = Value();
  std::remove(path.c_str());
  std::remove(bad.c_str());
}

TEST_F(BitmapControlTest, ClipboardPicturesAreTheControlsOwn) {
  MakeOwner("TWINDOW");
  auto pic = New({{5, Value::Text("PIC")}});
  ASSERT_TRUE(pic->CopyToClipboard());
  gui::BitmapPtr copied = TClipboard::GetBitmap();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Pixel(3, 2), kBlue);

  auto other = New({{5, Value::Text("PIC")}});
  // Both controls load PIC through the cache, so its single entry counts 2.
  EXPECT_EQ(BitmapCacheEntries().at(0).references, 2);
  // Taking the clipboard picture gives the cached PIC back and leaves other with a bitmap of its
  // own.
  ASSERT_TRUE(other->LoadFromClipboard());
  EXPECT_EQ(BitmapCacheEntries().at(0).references, 1) << "the cached picture was given back";
  EXPECT_NE(other->hBitmap, pic->hBitmap);
  other->End();
  driver_.Pump();
  EXPECT_EQ(BitmapCacheEntries().at(0).references, 1) << "a private picture is not the cache's";
  TClipboard::Clear();
  auto third = New({{5, Value::Text("PIC")}});
  EXPECT_FALSE(third->LoadFromClipboard()) << "an empty clipboard changes nothing";
  // With the clipboard empty, third keeps the cached PIC it loaded.
  EXPECT_NE(third->hBitmap, nullptr);
}

TEST_F(BitmapControlTest, CentreZoomAndDefine) {
  MakeOwner("TWINDOW");
  auto pic = New({{5, Value::Text("PIC")}, {3, Value::Int(4)}, {4, Value::Int(3)}});
  const gui::Rect client = gui::GetClientRect(owner_->hwnd);
  pic->Center();
  // Centring uses integer halves of the spare room in the owner's client area.
  EXPECT_EQ(pic->nTop, (client.bottom - 3) / 2);
  EXPECT_EQ(pic->nLeft, (client.right - 4) / 2);
  EXPECT_EQ(pic->Zoom(3), 3);
  EXPECT_EQ(pic->nImageWidth(), 12);
  EXPECT_EQ(pic->nImageHeight(), 9);
  // At zoom 100 the 4 x 3 picture is larger than the client area, so centring clamps top and left
  // to 0.
  pic->Zoom(100);
  pic->Center();
  EXPECT_EQ(pic->nTop, 0) << "never above the client area";
  EXPECT_EQ(pic->nLeft, 0);

  // Given a resource, Define loads it and ignores the file name, leaving cBmpFile empty. Its
  // bitmap bypasses the cache, so only pic's entry remains.
  auto defined = TBitmap::Define(Value::Text("PIC"), "ignored.bmp", owner_.get());
  ASSERT_NE(defined->hBitmap, nullptr);
  EXPECT_TRUE(defined->cBmpFile.empty());
  EXPECT_EQ(BitmapCacheEntries().size(), 1u) << "Define does not use the cache";
  auto missing = TBitmap::Define(Value(), "c:\\no\\such.bmp", owner_.get());
  EXPECT_EQ(missing->hBitmap, nullptr);
}

TEST_F(BitmapControlTest, HelpersByName) {
  FunctionTable table;
  RegisterBitmapFunctions(table);
  auto call = [&](std::string_view name, std::vector<Value> args) {
    return table.Find(name)->fn(Args(std::span<Value>(args)));
  };
  // A memory DC is registered to get a handle number that the helpers take as a plain integer.
  const gui::Hgdi screen = gui::RegisterDc(gui::Dc::CreateCompatible());
  const Value solid = call("SOLIDBMP", {Value::Int(screen), Value::Int(5), Value::Int(4),
                                        Value::Int(kBlue)});
  // SOLIDBMP returns its bitmap as a handle number, turned back into the bitmap to probe the last
  // pixel (4, 3).
  const auto bmp = gui::BitmapFrom(static_cast<gui::Hgdi>(solid.num()));
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(bmp->Pixel(4, 3), kBlue);
  EXPECT_EQ(call("PBMPWIDTH", {solid}).num(), 5);
  EXPECT_EQ(call("PBMPHEIGHT", {solid}).num(), 4);

  const Value mem = call("COMPATDC", {Value::Int(screen)});
  const Value target = call("COMPATBMP", {Value::Int(screen), Value::Int(10), Value::Int(8)});
  // mem draws into the 10 x 8 target, and src reads from the 5 x 4 solid bitmap.
  gui::SelectObject(static_cast<gui::Hgdi>(mem.num()), static_cast<gui::Hgdi>(target.num()));
  const Value src = call("COMPATDC", {Value::Int(screen)});
  gui::SelectObject(static_cast<gui::Hgdi>(src.num()), static_cast<gui::Hgdi>(solid.num()));
  // Stretching the 5 x 4 source onto 10 x 8 must reach the target's last pixel (9, 7) with blue.
  EXPECT_TRUE(call("STRETCHBLT", {mem, Value::Int(0), Value::Int(0), Value::Int(10), Value::Int(8),
                                  src, Value::Int(0), Value::Int(0), Value::Int(5), Value::Int(4),
                                  Value::Int(13369376)})
                  .AsLogical());
  EXPECT_EQ(gui::BitmapFrom(static_cast<gui::Hgdi>(target.num()))->Pixel(9, 7), kBlue);
  // SETSTRETCHMODE returns the mode it replaces, which here is the DC's initial black-on-white.
  EXPECT_EQ(call("SETSTRETCHMODE", {mem, Value::Int(gui::kColorOnColor)}).num(), gui::kBlackOnWhite);
  // An 8 x 8 bitmap whose last two arguments are 1 comes out monochrome.
  const Value mono = call("CREATEBMP", {Value::Int(8), Value::Int(8), Value::Int(1), Value::Int(1)});
  EXPECT_TRUE(gui::BitmapFrom(static_cast<gui::Hgdi>(mono.num()))->monochrome());
  for (const Value& h : {mem, src}) gui::DeleteDc(static_cast<gui::Hgdi>(h.num()));
  for (const Value& h : {solid, target, mono}) gui::DeleteObject(static_cast<gui::Hgdi>(h.num()));
  gui::DeleteDc(screen);

  // LENBMPS shows every key in cache order, one box each.
  std::vector<std::string> shown;
  // The captureless function registered as MSGINFO can reach the test's vector only through a
  // static pointer.
  static std::vector<std::string>* sink = nullptr;
  sink = &shown;
  Functions().Register("MSGINFO", [](Args a) -> Value {
    sink->push_back(std::string(a[0].AsText()));
    return {};
  });
  TBitmap a, b;
  a.RegBmp(Value::Text("PIC"));
  b.RegBmp(Value::Int(7));  // no such resource: not cached
  TBitmap c;
  c.RegBmp(Value::Text("L7"));
  LENBMPS();
  // Keys appear in load order, PIC then L7. Number 7 failed to load and has no entry.
  EXPECT_EQ(shown, (std::vector<std::string>{"PIC", "L7"}));
  sink = nullptr;
}

}  // namespace bitmap_control_test
}  // namespace xb::ui
