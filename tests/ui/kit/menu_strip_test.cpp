// The menus' shared picture strip, which items are owner-drawn, how MENUDRAWITEM paints an item
// in each state, the level builders (submenus, accelerators), ReDefine of an item, Save / Load,
// and an owner-drawn pop-up opened on a window and chosen by its mnemonic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/gdi.h"
#include "platform/gui/menu.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/xbase/codeblock.h"
#include "tests/ui/kit/kit_fixture.h"
#include "ui/kit/menu.h"
#include "ui/kit/menu_builder.h"
#include "ui/kit/menu_draw.h"
#include "ui/look/appearance.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace menu_strip_test {

// The colour Picture puts in the border and top-left pixel; the strip probes find it in the first
// column of each slot, and in MENUDRAWITEM's output it shows as the menu ground rather than as
// itself.
constexpr gui::ColorRef kKey = gui::Rgb(255, 0, 255);
// The default fill of a picture's inner square; a probe inside a slot expects it unless another
// ink was passed.
constexpr gui::ColorRef kInk = gui::Rgb(0, 160, 0);

// A 16 x 16 picture: the key colour in its top-left pixel and border, ink inside.
gui::BitmapPtr Picture(gui::ColorRef ink = kInk) {
  // The whole 16 x 16 starts in the key colour, then rows and columns 2..13 are inked, which
  // leaves a two-pixel key border: (5, 5) is ink, while (0, 0), (1, 1) and (15, 15) stay key.
  auto b = std::make_shared<gui::Bitmap>(16, 16, kKey);
  for (int y = 2; y < 14; ++y) {
    for (int x = 2; x < 14; ++x) b->SetPixel(x, y, ink);
  }
  return b;
}

// Encodes the bitmap as BMP bytes and copies them into a string, the form the resource loader
// callback hands back for a file name.
std::string Bytes(const gui::Bitmap& b) {
  const auto v = gui::EncodeBmp(b);
  return std::string(v.begin(), v.end());
}

// Builds the 15-slot argument list MENUADDITEM takes: slot 0 the prompt, slot 6 the picture's
// resource name, and slots 9 and 10 the key state and virtual key, which are written only when vk
// is nonzero. Tests fill slot 2 (checked), 3 (active) and 4 (action block) themselves.
std::vector<Value> ItemArgs(std::string prompt, std::string resource = "", int vk_state = 0,
                            int vk = 0) {
  std::vector<Value> a(15);
  a[0] = Value::Text(prompt);
  if (!resource.empty()) a[6] = Value::Text(resource);
  if (vk != 0) {
    a[9] = Value::Int(vk_state);
    a[10] = Value::Int(vk);
  }
  return a;
}

// The span views the local copy, so the arguments only need to live through the call; the new item
// joins the innermost level MENUBEGIN opened.
std::shared_ptr<TMenuItem> AddItem(std::vector<Value> a) {
  return MENUADDITEM(Args(std::span<Value>(a)));
}

class MenuStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Declares two BITMAP resources; the callback answers every file with a picture, blue for
    // copy.bmp and green otherwise, so the tests can tell Cut from Copy by colour.
    const std::string script = "Cut BITMAP \"cut.bmp\"\nCopy BITMAP \"copy.bmp\"\n";
    auto parsed = gui::ResourceModule::Parse("menus.xrc", script, [](std::string_view name) {
      return std::optional<std::string>(
          Bytes(*Picture(name == "copy.bmp" ? gui::Rgb(0, 0, 200) : kInk)));
    });
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    // Pictures are looked up by resource name in this module, so it must be installed before any
    // item with a picture is added.
    gui::SetExecutableResources(parsed.module);
    DELBMPMNU();  // a fresh strip for each test
  }
  void TearDown() override {
    while (LASTMENU()) MENUEND();
    gui::DestroyAllWindows();
    // Lets the messages from destroying the windows run before the resources they may still use
    // are removed.
    driver_.Pump();
    gui::SetExecutableResources(nullptr);
  }
  gui::TestDriver driver_;
};

TEST_F(MenuStripTest, PicturesShareSlotsByExactName) {
  MENUBEGIN(true);
  auto cut1 = AddItem(ItemArgs("Cor&tar", "Cut"));
  auto cut2 = AddItem(ItemArgs("Cortar &otra vez", "Cut"));
  auto cut3 = AddItem(ItemArgs("CORTAR", "CUT"));
  auto none = AddItem(ItemArgs("Sin dibujo", "NoSuchPicture"));
  auto menu = MENUEND();
  // Two slots, not four: "Cut" is shared by cut1 and cut2 (count 2), "CUT" takes its own, and the
  // missing resource takes none.
  ASSERT_EQ(MenuStripSlots().size(), 2u);
  EXPECT_EQ(MenuStripSlots()[0].name, "Cut");
  EXPECT_EQ(MenuStripSlots()[0].count, 2);
  EXPECT_EQ(cut1->nBitmap, 1);
  EXPECT_EQ(cut2->nBitmap, 1);
  EXPECT_EQ(cut3->nBitmap, 2) << "another case is another picture";
  EXPECT_EQ(none->nBitmap, 0) << "a missing resource leaves the item without a picture";
  EXPECT_EQ(none->hBitmap, nullptr);
  // A pictured item's handle is the shared 16 x 1 placeholder rather than its picture; the pixels
  // live in the strip.
  EXPECT_EQ(cut1->hBitmap, MenuPlaceholder());
  EXPECT_EQ(MenuPlaceholder()->width(), 16);
  EXPECT_EQ(MenuPlaceholder()->height(), 1);
  const gui::BitmapPtr strip = MenuStrip();
  ASSERT_EQ(strip->width(), 4000);
  ASSERT_EQ(strip->height(), 16);
  const gui::ColorRef grey = gui::Rgb(192, 192, 192);
  // Slot n starts at x = 16n + 1, so slot 1 spans 17..32 and slot 2 spans 33..48, while x 0..16
  // keeps the strip's grey ground.
  EXPECT_EQ(strip->Pixel(16, 5), grey) << "x 0..16 holds no slot";
  EXPECT_EQ(strip->Pixel(17, 0), kKey) << "slot 1 starts at x = 17";
  // 17 + 5 is column 5 of the Cut picture, inside its ink.
  EXPECT_EQ(strip->Pixel(17 + 5, 5), kInk);
  EXPECT_EQ(strip->Pixel(33 + 5, 5), kInk) << "slot 2 at x = 33";

  // Slot 248 ends at x = 3984; slot 250 lies outside the strip.
  for (int i = 3; i <= 250; ++i) {
    // Fills slots 3 to 250 in order with new names; slot 248 gets blue 248 % 200 = 48. Slot 248
    // spans 3969..3984, while slot 250 would start at 4001, past the 4000-wide strip.
    MenuStripSlotFor("p" + std::to_string(i), Picture(gui::Rgb(0, 0, i % 200)).get());
  }
  // Column 13 of slot 248 is the last ink column of its picture.
  EXPECT_EQ(strip->Pixel(248 * 16 + 1 + 13, 13), gui::Rgb(0, 0, 48)) << "x = 3982: inside slot 248";
  // 3984 = 3969 + 15 is the picture's last column, part of its key border.
  EXPECT_EQ(strip->Pixel(3984, 0), kKey) << "the last column of slot 248";
  // Asking again for a name already given slot 250 returns that slot even with no picture, and
  // even though the slot lies outside the strip.
  EXPECT_EQ(MenuStripSlotFor("p250", nullptr), 250) << "a later slot still counts";
  menu->End();
}

// Owner drawing follows the level: active pop-up items are drawn by the kit with or without a
// picture, inactive ones never are, and bar items are drawn only when they carry a picture.
TEST_F(MenuStripTest, WhichItemsAreOwnerDrawn) {
  auto bar = TMenu::New(false);
  auto popup = TMenu::New(true);
  auto plain = TMenuItem::New("&Abrir");
  auto inactive = TMenuItem::New("&Cerrar", "", false, false);
  auto pictured = std::make_shared<TMenuItem>();
  {
    auto a = ItemArgs("Co&piar", "Copy");
    // Only slots 0..6 are passed, prompt through resource name, so the item gets a picture but no
    // key.
    std::vector<Value> item(a.begin(), a.begin() + 7);
    pictured->New(Args(std::span<Value>(item)));
  }
  // An empty prompt makes a separator.
  auto separator = TMenuItem::New("");
  popup->Add(plain);
  popup->Add(inactive);
  popup->Add(pictured);
  popup->Add(separator);
  auto bar_plain = TMenuItem::New("&Ayuda");
  auto bar_pictured = std::make_shared<TMenuItem>();
  {
    auto a = ItemArgs("&Cortar", "Cut");
    std::vector<Value> item(a.begin(), a.begin() + 7);
    bar_pictured->New(Args(std::span<Value>(item)));
  }
  // Hangs the pop-up on the bar's first item, so all of the pop-up's items sit one level below a
  // bar.
  bar->Add(TMenuItem::NewPopup("&Archivo", popup), true);
  bar->Add(bar_plain, true);
  bar->Add(bar_pictured, true);
  struct Case {
    std::string_view name;
    gui::Hmenu menu;
    std::shared_ptr<TMenuItem> item;
    bool owner_drawn;
  };
  const Case cases[] = {
      {"an active pop-up item, no picture", popup->hMenu, plain, true},
      {"an inactive item never", popup->hMenu, inactive, false},
      {"a pop-up item with a picture", popup->hMenu, pictured, true},
      {"a bar item without a picture", bar->hMenu, bar_plain, false},
      {"a bar item with a picture", bar->hMenu, bar_pictured, true},
  };
  for (const Case& c : cases) {
    // Looks up each item by its command id, nId, in the Windows menu it was added to.
    const uint32_t state =
        gui::GetMenuState(c.menu, static_cast<uint32_t>(c.item->nId), gui::MF_BYCOMMAND);
    EXPECT_EQ((state & gui::MF_OWNERDRAW) != 0, c.owner_drawn) << c.name;
  }
  // A separator carries MF_SEPARATOR.
  EXPECT_TRUE(gui::GetMenuState(popup->hMenu, static_cast<uint32_t>(separator->nId),
                                gui::MF_BYCOMMAND) & gui::MF_SEPARATOR);
  EXPECT_FALSE(gui::GetMenuState(popup->hMenu, static_cast<uint32_t>(inactive->nId),
                                 gui::MF_BYCOMMAND) & gui::MF_OWNERDRAW);
  // SetPrompt writes a plain item back, with its text.
  plain->SetPrompt("&Abrir...");
  // After SetPrompt the active item is no longer owner-drawn, and the Windows menu holds its new
  // text.
  EXPECT_FALSE(gui::GetMenuState(popup->hMenu, static_cast<uint32_t>(plain->nId),
                                 gui::MF_BYCOMMAND) & gui::MF_OWNERDRAW);
  EXPECT_EQ(gui::GetMenuString(popup->hMenu, static_cast<uint32_t>(plain->nId), gui::MF_BYCOMMAND),
            "&Abrir...");
  bar->End();
}

TEST_F(MenuStripTest, DrawItemInEveryStateAndBothLooks) {
  MENUBEGIN(true);
  auto item = AddItem(ItemArgs("&Copiar\tCtrl+C", "Copy"));
  auto menu = MENUEND();
  const gui::ColorRef menu_colour = gui::GetSysColor(gui::kColorMenu);
  const gui::ColorRef hilite = gui::GetSysColor(gui::kColorHighlight);
  const gui::ColorRef light = gui::GetSysColor(gui::kColorBtnHighlight);
  const gui::ColorRef shadow = gui::GetSysColor(gui::kColorBtnShadow);
  const gui::ColorRef blue = gui::Rgb(0, 0, 200);
  // The pushed-in ground of a checked item: halfway between the menu colour and white.
  const gui::ColorRef pushed = gui::Rgb((gui::RedOf(menu_colour) + 255) / 2,
                                        (gui::GreenOf(menu_colour) + 255) / 2,
                                        (gui::BlueOf(menu_colour) + 255) / 2);
  struct Probe {
    gui::Point at;
    gui::ColorRef colour;
  };
  struct Case {
    std::string_view name;
    uint32_t state;
    std::vector<Probe> probes;
  };
  // The item is drawn at (0, 0, 150, 20); the picture at (1, 1), its ink from (3, 3).
  const std::vector<Case> cases = {
      {"normal", 0, {{{20, 10}, menu_colour}, {{0, 0}, menu_colour}, {{5, 5}, blue}, {{1, 1}, menu_colour}}},
      {"selected (hot)", gui::ODS_SELECTED,
       {{{20, 10}, hilite}, {{18, 10}, menu_colour}, {{0, 0}, light}, {{17, 19}, shadow}, {{5, 5}, blue}}},
      {"checked: sunken box, the picture in its colours on a lighter ground", gui::ODS_CHECKED,
       {{{0, 0}, shadow}, {{17, 19}, light}, {{20, 10}, menu_colour}, {{5, 5}, blue},
        {{2, 2}, pushed}}},
      {"checked and selected: sunken box, picture as is", gui::ODS_CHECKED | gui::ODS_SELECTED,
       {{{0, 0}, shadow}, {{5, 5}, blue}, {{20, 10}, hilite}}},
      {"greyed: no selection bar", gui::ODS_GRAYED | gui::ODS_SELECTED,
       {{{20, 10}, menu_colour}, {{0, 0}, menu_colour}}},
  };
  // Runs every case under both looks; the expected pixels are the same for both.
  for (const bool classic : {true, false}) {
    LCLASSIC(Value::Logical(classic));
    for (const Case& c : cases) {
      // A fresh surface for each case, so no pixel is left over from the case before.
      auto surface = gui::CreateBitmap(150, 20);
      gui::Dc dc = gui::Dc::CreateCompatible();
      dc.SelectObject(surface);
      gui::DrawItemStruct dis;
      dis.CtlType = gui::ODT_MENU;
      dis.itemID = static_cast<uint32_t>(item->nId);
      dis.itemAction = gui::ODA_DRAWENTIRE;
      dis.itemState = c.state;
      dis.hwndItem = menu->hMenu;
      // hDC carries the Dc's address as an integer, so dc must outlive every MENUDRAWITEM call
      // below.
      dis.hDC = reinterpret_cast<uintptr_t>(&dc);
      dis.right = 150;
      dis.bottom = 20;
      // A full draw returns true; the blue at (5, 5) is the Copy picture taken from the strip,
      // although the item passes only the placeholder handle.
      EXPECT_EQ(MENUDRAWITEM(dis, item->cPrompt, false, item->hBitmap), std::optional<bool>(true));
      for (const Probe& p : c.probes) {
        EXPECT_EQ(surface->Pixel(p.at.x, p.at.y), p.colour)
            << c.name << (classic ? " classic" : " flat") << " at " << p.at.x << "," << p.at.y;
      }
      // The text starts at x = 25: some ink in the text area, none between picture and text.
      bool ink = false;
      // Scans for any pixel that is neither the menu colour nor the highlight, since the selected
      // case paints the highlight as its ground.
      for (int x = 25; x < 60 && !ink; ++x) {
        for (int y = 2; y < 18 && !ink; ++y) {
          const gui::ColorRef px = surface->Pixel(x, y);
          ink = px != menu_colour && px != hilite;
        }
      }
      EXPECT_TRUE(ink) << c.name << ": the prompt is drawn";
      dis.itemAction = gui::ODA_FOCUS;
      // A focus-only action returns false instead of true.
      EXPECT_EQ(MENUDRAWITEM(dis, item->cPrompt, false, item->hBitmap), std::optional<bool>(false));
      // An itemAction of 8 gives nullopt rather than a bool.
      dis.itemAction = 8;
      EXPECT_EQ(MENUDRAWITEM(dis, item->cPrompt, false, item->hBitmap), std::nullopt);
    }
  }
  LCLASSIC(Value());
  struct Text {
    std::string_view prompt;
    std::string_view drawn;
  };
  // With no tab in the prompt, two tabs are inserted before each "Alt" that follows a space, and
  // dashes are left as they are; a prompt that already has a tab comes back unchanged.
  const Text texts[] = {
      {"Salir - Alt+F4", "Salir - \t\tAlt+F4"},
      {"&Salir\tAlt+F4", "&Salir\tAlt+F4"},
      {"a-b Alt y Alt", "a-b \t\tAlt y \t\tAlt"},
  };
  for (const Text& t : texts) EXPECT_EQ(MenuTextToDraw(t.prompt), t.drawn) << t.prompt;
  // The fields are filled 1..12 in declaration order so each output can be traced: position 7
  // holds 9 and position 8 holds 8, so the eighth and ninth fields come out swapped, top before
  // left, while the last stays in place.
  const auto values = GETDRAWISR(gui::DrawItemStruct{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  ASSERT_EQ(values.size(), 12u);
  EXPECT_EQ(values[7].num(), 9) << "top";
  EXPECT_EQ(values[8].num(), 8) << "left";
  EXPECT_EQ(values[11].num(), 12);
  menu->End();
}

TEST_F(MenuStripTest, LevelsBuildSubmenusAndGatherAcceleratorsAtTheTop) {
  // No level is open yet, so there is neither a menu nor an item position.
  EXPECT_EQ(LASTMENU(), nullptr);
  EXPECT_EQ(LASTITEMPOS(), std::nullopt);
  // A bar level; the MENUBEGIN(true) below opens a pop-up level that will hang from the item added
  // last, file.
  auto bar = MENUBEGIN(false);
  auto file = AddItem(ItemArgs("&Archivo"));
  auto sub = MENUBEGIN(true);
  // Key state 8 and 'N' fill slots 9 and 10, so this item gets an accelerator.
  auto fresh = AddItem(ItemArgs("&Nuevo\tCtrl+N", "", 8, 'N'));
  AddItem(ItemArgs(""));
  EXPECT_EQ(LASTMENU(), sub);
  // Two items so far in the inner level, the separator included.
  EXPECT_EQ(LASTITEMPOS(), 2);
  EXPECT_EQ(gui::GetMenuItemCount(sub->hMenu), 0) << "items reach the Windows menu at MENUEND";
  // Closing the inner level returns it and makes the bar level current again.
  EXPECT_EQ(MENUEND(), sub);
  EXPECT_EQ(file->SubMenu(), sub) << "the inner level opens from the last item";
  // The inner level keeps no table of its own; its key is gathered in the outermost level's table.
  EXPECT_EQ(sub->oAccTable, nullptr);
  auto help = AddItem(ItemArgs("A&yuda"));
  EXPECT_EQ(MENUEND(), bar);
  EXPECT_EQ(LASTMENU(), nullptr);
  ASSERT_NE(bar->oAccTable, nullptr) << "a submenu's key ends up in the outermost table";
  ASSERT_EQ(bar->oAccTable->aKeys.size(), 1u);
  EXPECT_EQ(bar->oAccTable->aKeys[0].cmd, fresh->nId);
  // The bar's Windows menu holds file and help; items reach it only when MENUEND runs.
  EXPECT_EQ(gui::GetMenuItemCount(bar->hMenu), 2);
  // Given a submenu's handle as the number, GetMenuItem finds the item that opens that submenu.
  EXPECT_EQ(bar->GetMenuItem(static_cast<int>(sub->hMenu)), file);
  EXPECT_EQ(bar->GetSubMenu(sub->hMenu), sub);
  EXPECT_EQ(TMenu::GetPopup(sub->hMenu), sub);
  EXPECT_EQ(BUSCAITEM(help->nId), help);
  EXPECT_EQ(BUSCAITEM(fresh->nId), fresh) << "the submenu is a menu of its own too";
  // No item has id 1, since generated ids are above 20000.
  EXPECT_EQ(BUSCAITEM(1), nullptr);
  for (const auto& item : {file, fresh, help}) {
    // The test also checks that no generated id is a live menu handle, since the same lookup above
    // takes both an id and a handle.
    EXPECT_GT(item->nId, 20000);
    EXPECT_FALSE(gui::IsMenu(static_cast<gui::Hmenu>(item->nId)));
  }

  // ReDefine: another object changes the item with that id, on the Windows menu too.
  auto other = std::make_shared<TMenuItem>();
  // Only the fields set here are applied.
  TMenuItem::Changes changes;
  changes.checked = true;
  changes.prompt = "&Nuevo...";
  // Searches sub for fresh's id and returns fresh; the check mark reaches fresh and its Windows
  // menu, and the prompt lands in the calling object.
  const auto changed = other->ReDefine(changes, sub.get(), fresh->nId);
  EXPECT_EQ(changed, fresh);
  EXPECT_TRUE(fresh->lChecked);
  EXPECT_EQ(other->cPrompt, "&Nuevo...");
  EXPECT_TRUE(gui::GetMenuState(sub->hMenu, static_cast<uint32_t>(fresh->nId), gui::MF_BYCOMMAND) &
              gui::MF_CHECKED);

  // Destroy takes an item out of its menu and the Windows menu.
  help->Destroy();
  // Destroy leaves only file, both in aItems and in the Windows menu.
  EXPECT_EQ(bar->aItems.size(), 1u);
  EXPECT_EQ(gui::GetMenuItemCount(bar->hMenu), 1);
  bar->End();
  EXPECT_EQ(BUSCAITEM(fresh->nId), nullptr) << "an ended menu is no longer searched";
}

TEST_F(MenuStripTest, SaveWritesWhatDiffersAndLoadReadsItBack) {
  auto menu = TMenu::New(true);
  menu->cVarName = "oMenu";
  auto open = TMenuItem::New("&Abrir", "Abre un fichero");
  auto closed = TMenuItem::New("&Cerrar", "", true, false);
  menu->Add(open);
  menu->Add(closed);
  const std::string item = open->Save();
  // "O", length, class name, the entries that differ from a fresh item: cCaption, cMsg, nId.
  ASSERT_GE(item.size(), 15u);
  EXPECT_EQ(item[0], 'O');
  // The class name's length, low byte first: 9, the length of "TMenuItem".
  EXPECT_EQ(item.substr(3, 2), std::string("\x09\x00", 2));
  EXPECT_EQ(item.substr(5, 9), "TMenuItem");
  // Three entries follow, the ones that differ from a fresh item.
  EXPECT_EQ(item.substr(14, 2), std::string("\x03\x00", 2));
  // The length counts every byte after the 'O' and the length field itself.
  EXPECT_EQ(static_cast<size_t>(static_cast<uint8_t>(item[1]) | static_cast<uint8_t>(item[2]) << 8),
            item.size() - 3);
  // An entry is a two-byte name length (8 for "cCaption"), the name, a type letter 'C', a two-byte
  // value length (6) and the value.
  EXPECT_NE(item.find(std::string("\x08\x00", 2) + "cCaptionC" + std::string("\x06\x00", 2) + "&Abrir"),
            std::string::npos);

  const std::string saved = menu->Save();
  // Reads only the low byte of the name length, which is enough for a short class name.
  const size_t name_len = static_cast<uint8_t>(saved[3]);
  // Skips the 'O', the length, the name length and the name, so Load starts at the entry count.
  const std::string body = saved.substr(5 + name_len);
  auto loaded = TMenu::New(true);
  ASSERT_TRUE(loaded->Load(body));
  EXPECT_EQ(loaded->cVarName, "oMenu");
  ASSERT_EQ(loaded->aItems.size(), 2u);
  EXPECT_EQ(loaded->aItems[0]->cPrompt, "&Abrir");
  EXPECT_EQ(loaded->aItems[0]->cMsg, "Abre un fichero");
  // The id is restored as saved, not generated afresh.
  EXPECT_EQ(loaded->aItems[0]->nId, open->nId);
  EXPECT_TRUE(loaded->aItems[1]->lChecked) << "a true logical reads back true";
  EXPECT_FALSE(loaded->aItems[1]->lActive);

  struct Damage {
    std::string_view name;
    std::string data;
  };
  // The second case declares a 64-byte name with only 8 bytes left; the third follows its 8-byte
  // name with the type letter X.
  const Damage damaged[] = {
      {"cut short", body.substr(0, body.size() - 3)},
      {"an entry past the end", std::string("\x01\x00\x40\x00", 4) + "cVarName"},
      {"an unknown type", std::string("\x01\x00\x08\x00", 4) + "cVarNameX"},
      {"nothing", ""},
  };
  // Every damaged input must make Load fail and leave the target as new, with no items and no
  // variable name.
  for (const Damage& d : damaged) {
    auto target = TMenu::New(true);
    EXPECT_FALSE(target->Load(d.data)) << d.name;
    EXPECT_TRUE(target->aItems.empty()) << d.name << ": nothing half-read";
    EXPECT_TRUE(target->cVarName.empty()) << d.name;
    target->End();
  }
  menu->End();
  loaded->End();
}

TEST_F(MenuStripTest, StandardSubmenusTakeThePicturesTheModuleHasAndItemsAnswerByName) {
  auto bar = TMenu::New(false);
  // AddEdit adds a single bar item that opens an edit submenu.
  bar->AddEdit();
  ASSERT_EQ(bar->aItems.size(), 1u);
  const auto edit = bar->aItems[0]->SubMenu();
  ASSERT_NE(edit, nullptr);
  std::vector<std::string> pictured;
  for (const auto& item : edit->aItems) {
    // Only items holding a strip slot count; Cut and Copy are the only pictures in the module, and
    // they come in that order.
    if (item->nBitmap > 0) pictured.push_back(item->cBitmap);
  }
  EXPECT_EQ(pictured, (std::vector<std::string>{"Cut", "Copy"})) << "only the module's pictures";

  auto item = edit->aItems[0];
  // args is the lambda's own parameter, so the span stays valid for the whole Send.
  auto send = [&](std::string_view method, std::vector<Value> args = {}) {
    return item->Send(method, Args(std::span<Value>(args)));
  };
  // Reading cCaption gives the full prompt, key text included.
  EXPECT_EQ(send("cCaption").AsText(), "&Undo\tCtrl+Z");
  // A leading underscore on a property name sets it.
  send("_cCaption", {Value::Text("&Deshacer")});
  EXPECT_EQ(item->cPrompt, "&Deshacer");
  // Property and Event are numbered from 1: with 7 properties, Property(8) returns nil.
  EXPECT_EQ(send("PropCount").num(), 7);
  EXPECT_EQ(send("EveCount").num(), 2);
  EXPECT_EQ(send("Property", {Value::Int(1)}).AsText(), "cCaption");
  EXPECT_EQ(send("Event", {Value::Int(2)}).AsText(), "OnClick");
  EXPECT_TRUE(send("Property", {Value::Int(8)}).IsNil());
  bar->End();
}

TEST_F(MenuStripTest, ReDefineAsAPopupCopiesTheWholeTemplate) {
  // A pop-up with a greyed item, a separator and a checked item, followed by a top-level item 200;
  // the template loads no files.
  auto parsed = gui::ResourceModule::Parse(
      "tpl.xrc",
      "MAIN MENU\nBEGIN\n POPUP \"&Archivo\"\n BEGIN\n  MENUITEM \"&Salir\", 100, GRAYED\n"
      "  MENUITEM SEPARATOR\n  MENUITEM \"&Otro\", 101, CHECKED\n END\n"
      " MENUITEM \"A&yuda\", 200\nEND\n",
      [](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  gui::SetExecutableResources(parsed.module);
  // As a pop-up, the whole template is copied, its top-level items included.
  auto popup = TMenu::ReDefine(gui::ResourceName("MAIN"), true);
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->lPopup);
  ASSERT_EQ(popup->aItems.size(), 2u) << "the template's own items, not only its first submenu";
  EXPECT_EQ(popup->aItems[0]->cPrompt, "&Archivo");
  const auto file = popup->aItems[0]->SubMenu();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->aItems.size(), 3u);
  // GRAYED becomes lActive false, CHECKED becomes lChecked, and the template's ids are kept
  // instead of generated ones.
  EXPECT_FALSE(file->aItems[0]->lActive);
  EXPECT_EQ(file->aItems[1]->cPrompt, "") << "a separator";
  EXPECT_TRUE(file->aItems[2]->lChecked);
  EXPECT_EQ(file->aItems[2]->nId, 101);
  EXPECT_EQ(popup->aItems[1]->nId, 200);
  // GetMenuItem also searches the submenus: id 101 is found from the top level.
  EXPECT_EQ(popup->GetMenuItem(101), file->aItems[2]);
  popup->End();
}

TEST_F(MenuStripTest, TheHelpSubmenusAboutItemShowsTheAboutBoxWithItsTwoTexts) {
  auto bar = TMenu::New(false);
  bar->AddHelp("Contabilidad", "(c) Empresa S.A.");
  const auto help = bar->aItems[0]->SubMenu();
  ASSERT_NE(help, nullptr);
  const auto about = help->aItems.back();
  EXPECT_EQ(about->cPrompt, "&About...");
  EXPECT_EQ(about->cMsg, "Displays program information and copyright");
  // Sets the answer for the box that Command shows, so the call comes back.
  driver_.AnswerBox(gui::IDOK);
  help->Command(about->nId);
  ASSERT_EQ(driver_.boxes().size(), 1u);
  const gui::MessageBoxRequest& box = driver_.boxes()[0];
  EXPECT_EQ(box.kind, "MsgAbout");
  EXPECT_EQ(box.title, "Contabilidad");
  // The title is the first text; the box text joins both texts with CRLF.
  EXPECT_EQ(box.text, "Contabilidad\r\n(c) Empresa S.A.");
  EXPECT_EQ(box.buttons, (std::vector<std::string>{"Aceptar"}));

  // By name, the texts come by position.
  auto named = TMenu::New(false);
  std::vector<Value> args = {Value::Text("Agenda"), Value::Text("2026")};
  // Sent by name, the first argument becomes the title and the second the other text.
  named->Send("AddHelp", Args(std::span<Value>(args)));
  const auto named_help = named->aItems[0]->SubMenu();
  // Shown as a window: its title and texts, closed by Enter.
  std::string shown_title;
  // Runs while the About box is open: it pumps so the box paints, reads the title, saves a picture
  // and closes the box with Enter, which lets Command return.
  driver_.WhenWindowOpens([&](gui::Hwnd about_box) {
    driver_.Pump();
    shown_title = gui::GetWindowText(about_box);
    driver_.SavePng(about_box, ::testing::TempDir() + "/kit_about_box.png");
    driver_.PressKey(gui::VK_RETURN);
  });
  // About is the last item of the help submenu.
  named_help->Command(named_help->aItems.back()->nId);
  ASSERT_EQ(driver_.boxes().size(), 2u);
  EXPECT_EQ(driver_.boxes()[1].text, "Agenda\r\n2026");
  EXPECT_EQ(shown_title, "Agenda");
  bar->End();
  named->End();
}

class MenuOnWindowTest : public test::KitDialogTest {
 protected:
  // Shows the dialog with a module whose "Copy" picture is blue, on a fresh menu strip.
  void ShowWithCopyPicture() {
    // Clears the resources first, installs a module holding only Copy, and empties the strip, so
    // Copy takes slot 1.
    gui::SetExecutableResources(nullptr);
    auto script = gui::ResourceModule::Parse("m.xrc", "Copy BITMAP \"c.bmp\"\n", [](std::string_view) {
      return std::optional<std::string>(Bytes(*Picture(gui::Rgb(0, 0, 200))));
    });
    gui::SetExecutableResources(script.module);
    DELBMPMNU();
    Show();
  }
};

TEST_F(MenuOnWindowTest, AnOwnerDrawnPopupIsDrawnAndChosenByItsMnemonic) {
  ShowWithCopyPicture();
  int copied = 0;
  MENUBEGIN(true);
  AddItem(ItemArgs("&Cortar"));
  auto copy_args = ItemArgs("Co&piar\tCtrl+C", "Copy");
  // The action in slot 4 counts its calls; copied is captured by reference and is read after
  // Activate returns.
  copy_args[4] = Value::FromBlock(MakeNativeBlock([&copied](Args) {
    ++copied;
    return Value();
  }));
  AddItem(copy_args);
  auto popup = MENUEND();
  gui::ColorRef picture_pixel = 0;
  std::shared_ptr<TMenu> tracked;
  // Runs while Activate is tracking the pop-up, so it sees the window's state during tracking.
  driver_.WhenWindowOpens([&](gui::Hwnd shown) {
    driver_.Pump();
    tracked = dialog_->oPopup;
    const gui::Rect r = gui::GetWindowRect(shown);
    // Owner-drawn items are measured, so the pop-up is wider than 60.
    EXPECT_GT(r.Width(), 60) << "the owner-drawn items are measured";
    // The second item's picture: its ink at (1 + 4, second row + 1 + 4) of the client area.
    const gui::Rect second = gui::GetMenuItemRect(dialog_->hWnd, popup->hMenu, 1);
    // The item's rectangle is in screen terms; subtracting the window's origin turns it into
    // window pixels.
    picture_pixel = driver_.Pixel(shown, second.left - r.left + 5, second.top - r.top + 5);
    driver_.SavePng(shown, ::testing::TempDir() + "/kit_menu_popup.png");
    // 'P' is the mnemonic of "Co&piar" only, so pressing it chooses the second item and ends
    // tracking.
    gui::InjectKey('P', true);
    driver_.Pump();
  });
  // Returns only once tracking has ended.
  popup->Activate(10, 10, dialog_->hWnd, dialog_.get());
  EXPECT_EQ(copied, 1) << "the mnemonic of an owner-drawn item chooses it";
  EXPECT_EQ(picture_pixel, gui::Rgb(0, 0, 200)) << "the picture comes from the strip";
  EXPECT_EQ(tracked, popup) << "the window's oPopup while tracking";
  // After tracking, the window no longer points at the pop-up and the pop-up's handle is 0.
  EXPECT_EQ(dialog_->oPopup, nullptr);
  EXPECT_EQ(popup->hMenu, 0u) << "ended after tracking";

  // A bar level that is also a system level, opened for the dialog.
  auto sys = MENUBEGIN(false, true, dialog_.get());
  EXPECT_TRUE(sys->lSysMenu);
  EXPECT_EQ(dialog_->oSysMenu, sys) << "a system level becomes the window's system menu";
  MENUEND();
  // The resources installed by ShowWithCopyPicture are cleared here, since this fixture's teardown
  // is not the one above.
  gui::SetExecutableResources(nullptr);
}

// A pop-up mixing owner-drawn items (active ones) and items the window system draws (greyed):
// every text starts at one indent, the keys end in one column at the right, and a checked item
// without a picture shows a tick.
TEST_F(MenuOnWindowTest, TextsShareOneIndentKeysStandInARightColumnAndAPlainCheckShowsATick) {
  ShowWithCopyPicture();
  MENUBEGIN(true);
  AddItem(ItemArgs("&Copiar\tCtrl+C", "Copy"));
  auto check_args = ItemArgs("&Barra de botones");
  // Slot 2 checks the item; it has no picture, so a tick is expected.
  check_args[2] = Value::Logical(true);
  AddItem(check_args);
  auto grey_args = ItemArgs("&Imprimir\tCtrl+P");
  // Slot 3 false makes the item inactive, so the window system draws it instead of the kit.
  grey_args[3] = Value::Logical(false);
  AddItem(grey_args);
  AddItem(ItemArgs("&Propiedades del documento\tAlt+Enter"));
  auto popup = MENUEND();
  const gui::ColorRef back = gui::GetSysColor(gui::kColorMenu);
  const gui::ColorRef text = gui::GetSysColor(gui::kColorMenuText);
  std::vector<int> text_left, keys_right;
  bool tick = false;
  driver_.WhenWindowOpens([&](gui::Hwnd shown) {
    driver_.Pump();
    driver_.SavePng(shown, ::testing::TempDir() + "/kit_menu_columns.png");
    // Item rectangles come in screen terms; offsetting them by the client origin makes them client
    // pixels.
    const gui::Point origin = gui::ClientToScreen(shown, {0, 0});
    for (int i = 0; i < 4; ++i) {
      gui::Rect r = gui::GetMenuItemRect(dialog_->hWnd, popup->hMenu, static_cast<uint32_t>(i));
      r = r.Offset(-origin.x, -origin.y);
      // A column counts as inked if any pixel in it, two rows inside the item's top and bottom,
      // differs from the menu ground.
      auto inked = [&](int x) {
        for (int y = r.top + 2; y < r.bottom - 2; ++y) {
          if (driver_.Pixel(shown, x, y) != back) return true;
        }
        return false;
      };
      // Starts at 19, past the picture area, so the first inked column is where the text begins.
      int left = 19;
      while (left < r.right && !inked(left)) ++left;
      text_left.push_back(left);
      // Items 0, 2 and 3 have keys, so their last inked column is found from the right; item 1 has
      // no key and is searched left of x = 17 for a pixel in the text colour.
      if (i != 1) {
        int right = r.right - 1;
        while (right > left && !inked(right)) --right;
        keys_right.push_back(right);
      } else {
        for (int y = r.top; y < r.bottom && !tick; ++y) {
          for (int x = r.left; x < 17 && !tick; ++x) tick = driver_.Pixel(shown, x, y) == text;
        }
      }
    }
    // Escape closes the pop-up without choosing anything.
    gui::InjectKey(gui::VK_ESCAPE, true);
    driver_.Pump();
  });
  popup->Activate(10, 10, dialog_->hWnd, dialog_.get());
  ASSERT_EQ(text_left.size(), 4u);
  for (int i = 1; i < 4; ++i) {
    // Allows one pixel of difference between the kit's drawing and the window system's.
    EXPECT_NEAR(text_left[i], text_left[0], 1) << "item " << i << " starts where the first does";
  }
  EXPECT_GE(text_left[0], 25);
  ASSERT_EQ(keys_right.size(), 3u);
  // keys_right holds items 0, 2 and 3, so index 1 is the greyed item.
  EXPECT_NEAR(keys_right[1], keys_right[0], 1) << "the greyed item's key in the column";
  EXPECT_NEAR(keys_right[2], keys_right[0], 1) << "a longer text's key in the column";
  EXPECT_TRUE(tick) << "a checked item without a picture shows a tick";
  gui::SetExecutableResources(nullptr);
}

}  // namespace menu_strip_test
}  // namespace xb::ui
