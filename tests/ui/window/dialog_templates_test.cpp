// The framework's dialog templates: every template the framework's code names loads, holds the
// controls the code addresses by id, each of the kind the code treats it as, and lies inside its
// dialog; the areas' scripts merge into one module without clashes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gui/resource.h"
#include "tests/ui/window/framework_dialogs.h"

namespace xb::gui {
namespace {

// The framework's dialogs and the controls their code uses: id and kind (L label, E entry field,
// B push button, K picture button, C check box or radio button, X combo box, P picture, W browse,
// M meter, T tree view).
struct Expected {
  int dialog;
  const char* controls;
};
constexpr Expected kTemplates[] = {
    // Data access: lock question, delete confirmation, integrity warning, self-check.
    {20048, "100L 110L 120L 600P 555B 556B"},
    {20013, "100L 101L 102L 103L 600P 552B 553B"},
    {20014, "100L 101L 102L 103L 600P 552B 553B"},
    {20200, "90L 91L 92L 93L 94L 95L 400B 401B"},
    {20007, "101L 102L 103L 104L 111L 112L 113L 114L 121L 122L 123L 124L 125L 201X 202X 520B 505B "
            "301B 540B"},
    // Appearance: colours and browse look.
    {20010, "100E 110E 90L 96L 91L 92L 93L 94L 95L 400B 401B 402B 403B 404B 405B 406B 407B 408B "
            "409B 410B 300W 411B 510B 511B 512B 540B 500B 501B"},
    {20011, "300W 301C 302C 303C 304B 305B 306B 307B 308B 316B 317B 309C 310B 311B 312B 313B 314C "
            "315E 540B 500B 501B"},
    // Users, login and access.
    {20077, "100E 110E 120E 200B 130E 90L 600P 140C 150C 160C 170C 180E 190E 91C 92C 93C 94C 550B "
            "551B 540B"},
    {20078, "100E 110E 120E 200B 140C 150C 160C 170C 180E 190E 91C 93C 94C 550B 551B 540B"},
    {20076, "99L 100E 102C 103C 105B"},
    {20018, "100E 102C 103C 105B"},
    {20045, "100W 101L 600P 110B 125B 120B 130B 135B 140B 710B 520B 540B"},
    {20035, "300W 201K 202K 203K 204K 205K 206K 80L 81L"},
    {20216, "100E 110E 120C 130E 140E 550B 551B 540B"},
    {20217, "85L 90E 100E 110E 550B 551B 540B"},
    {20218, "85L 90E 100E 110E 120E 130E 550B 551B 540B"},
    {20222, "85L 90E 100E 110E 500B 550B 551B 540B"},
    {20221, "85L 90E 100E 110E 120E 130E 500B 550B 551B 540B"},
    {20041, "200 100X 120E 500B 510B 130L 101M 110W 550B 551B 602B 552B 771P"},
    {20042, "200 100X 120E 500B 510B 501B 130L 101M 110W 550B 551B 602B 552B 603B 771P"},
    {20219, "110L 131L 130E 120E 550B 551B 540B"},
    {20223, "110L 130E 120E 500B 550B 551B 540B"},
    {20220, "110L 120E 500B 550B 551B 540B"},
    {20090, "91C 92C 93C 94C 95C 96C 101E 102E 88L 89L 103E 104E 540B 550B 551B"},
    {20074, "600P 90L 552B 553B"},
    {20075, "600P 90L 552B 553B"},
    {20300, "102C 550B 560B"},
    // Report catalogue and output.
    {20147, "100T 410K 411K 412B 413B 414B 415B 416B 417B 418B 400B 91L 92L 93L 94L"},
    {20047, "101L 100W 400B 401B 402B 403B 710B 510B 520B 540B"},
    {20046, "101L 100W 400B 401B 402B 403B 404B 405B 406B 407B 408B 710B 510B 520B 540B"},
    {20015, "600P 90L 552B 553B 540B"},
    {20102, "2B 101L"},
    {20100, "2B 101L"},
    {20180, "100E 101E 102E 410B 300C 301C 302C 400B 401B 402B"},
    // Online service and printer notice.
    {20091, "60P 101E 102E 400B 401B 402B"},
    {20092, "60P 90L 91L 200M"},
    {20093, "60P 101E 102E 103E 104E 105E 94L 400B 401B"},
    {20094, "60P 400B"},
    {20095, "60P 90L 91L 92L 402B 401B"},
    {20096, "60P 61P 90L 91L 92L 400B 401B"},
    {27002, "90L 200C 400B 600P"},
    // Tips at start-up.
    {20172, "600P 101L 102C 560B 550B 551B"},
    // Address book, labels, planning, contact import.
    {20003, "101C 102C 103C 104E 550B"},
    {20004, "113L 114L 111E 112E 105C 106C 107C 550B 551B"},
    {20049, "62E 63E 60L 61L 530B 717B 718B 505B 510B 540B"},
    {20005, "200W 300K 301K 302K 303K"},
    {20050, "101E 102E 103E 104E 105E 106E 107E 108E 109E 718B 551B 540B"},
    {20006, "200W 300K 301K 302K 303K 304K 305K"},
    {20051, "101E 102E 98L 420B 150E 151E 152E 153E 154E 155E 103E 106E 105E 104E 112E 113E 114E "
            "115E 110E 111E 60L 61L 62L 600P 601P 602P 603P 540B 550B 551B"},
    {20053, "600P 101L 102L 103L 104L 105L 106L 107L 108L 520B 551B"},
    {20016, "600P 120L"},
    {20052, "101C 102C 104E 550B 551B"},
    {20054, "103E 102E 107W 400P 401P 402P 403P 404P 100 101 200 201 300 550B 551B 540B"},
    {20043, "90L 91L 100E 101E 60P 61P 550B 551B 540B"},
    {20019, "99L 100E 102C 103C 101C 106W 104B 107B 105B 109B 108B 110B 111B"},
};

// Maps a kind letter from the table to the window class name the template item must carry. B and C
// both give "BUTTON" and are told apart afterwards by style. An unknown letter yields an empty
// name, so the comparison then expects an item with no class name.
std::string ClassOfKind(char kind) {
  switch (kind) {
    case 'L': return "STATIC";
    case 'E': return "EDIT";
    case 'B':
    case 'C': return "BUTTON";
    case 'X': return "COMBOBOX";
    case 'P': return "TBitmap";
    case 'W': return "TWBrowse";
    case 'M': return "TMeter";
    case 'K': return "TBtnBmp";
    case 'T': return "SysTreeView32";
    default: return "";
  }
}

// Only the low four bits of a button's style are kept, since those hold its button type.
constexpr uint32_t kButtonTypeMask = 0xF;
// True only for the listed type values, which the test counts as check boxes or radio buttons;
// every other type, 0 included, counts as a push button. For example, a style of 0x50010003 masks
// to 3, which is in the list, so it is taken as a check box or radio button.
bool IsCheckOrRadio(uint32_t style) {
  const uint32_t type = style & kButtonTypeMask;
  return type == 2 || type == 3 || type == 4 || type == 5 || type == 6 || type == 9;
}

using testing::FrameworkDialogs;

// Loads the merged framework module once and walks kTemplates. For each dialog it indexes the
// items by id, checks that no id repeats and that each item lies inside the dialog, and then
// checks every listed control against that index.
TEST(FrameworkDialogTemplates, EveryTemplateHoldsItsControls) {
  std::string error;
  // FrameworkDialogs fills `error` when loading fails. The test stops at once because no template
  // can be checked without the module.
  const auto module = FrameworkDialogs(&error);
  ASSERT_NE(module, nullptr) << error;
  for (const Expected& e : kTemplates) {
    const DialogTemplate* tpl = module->FindDialog(e.dialog);
    // An ASSERT, so the first missing dialog ends the whole test and later table entries go
    // unchecked.
    ASSERT_NE(tpl, nullptr) << e.dialog;
    std::map<int, const DialogItem*> by_id;
    for (const DialogItem& item : tpl->items) {
      // Items with id -1 are neither indexed nor bounds-checked, so any number of them may share
      // that id.
      if (item.id == -1) continue;
      // emplace leaves the first item in place and returns false for a repeated id, which is
      // reported here.
      EXPECT_TRUE(by_id.emplace(item.id, &item).second) << e.dialog << ": id " << item.id << " twice";
      const Rect& r = item.rect;
      // The bounds are measured against the dialog's own width and height, so item rectangles are
      // taken as relative to the dialog's origin. An item whose right or bottom edge lies exactly
      // on the dialog's edge still passes.
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= tpl->rect.Width() &&
                  r.bottom <= tpl->rect.Height())
          << e.dialog << ": control " << item.id << " outside the dialog";
    }
    std::istringstream controls(e.controls);
    std::string token;
    while (controls >> token) {
      // stoi stops at the first non-digit, so "600P" gives 600 and a bare "200" gives 200.
      const int id = std::stoi(token);
      // The kind is the last character only when it is a letter. The cast to unsigned char keeps
      // isalpha defined for bytes above 127.
      const char kind = std::isalpha(static_cast<unsigned char>(token.back())) ? token.back() : 0;
      auto it = by_id.find(id);
      ASSERT_NE(it, by_id.end()) << e.dialog << ": no control " << id;
      // A bare id such as "200" only has to exist. Its class and style are not checked.
      if (kind == 0) continue;
      EXPECT_EQ(it->second->class_name, ClassOfKind(kind)) << e.dialog << ": control " << id;
      // Only B and C share a class, so the style decides between them: a C must be a check or
      // radio type, and a B must not be.
      if (kind == 'C' || kind == 'B') {
        EXPECT_EQ(IsCheckOrRadio(it->second->style), kind == 'C') << e.dialog << ": " << id;
      }
    }
  }
}

// Merging refuses the same dialog id coming from two modules and names the second module's file.
// Resources of different types merge, and a data resource repeated across modules is refused the
// same way.
TEST(FrameworkDialogTemplates, AResourceInTwoAreasIsRefused) {
  // The third argument supplies the contents of any file a script names. It is null here because
  // these scripts name none.
  auto a = ResourceModule::Parse("a.xrc", "1 DIALOG 0,0,10,10\nBEGIN\nEND\n", nullptr);
  auto b = ResourceModule::Parse("b.xrc", "1 DIALOG 0,0,20,20\nBEGIN\nEND\n", nullptr);
  auto c = ResourceModule::Parse("c.xrc", "STRINGTABLE\nBEGIN\n 7 \"x\"\nEND\n", nullptr);
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  // a and b both declare dialog 1, with different sizes. The merge is refused regardless of those
  // contents.
  const auto clash = ResourceModule::Merge("program", {a.module, b.module});
  EXPECT_FALSE(clash.ok());
  EXPECT_EQ(clash.error, "program: dialog 1 in more than one module (the second: b.xrc)");
  const auto fine = ResourceModule::Merge("program", {a.module, c.module});
  ASSERT_TRUE(fine.ok()) << fine.error;
  EXPECT_NE(fine.module->FindDialog(1), nullptr);
  EXPECT_EQ(fine.module->LoadString(7).value_or(""), "x");
  // The loader returns "<p>" for whatever name it is asked for, so that string becomes the HTML
  // resource's data.
  auto d = ResourceModule::Parse("d.xrc", "9 HTML \"p.htm\"\n", [](std::string_view) {
    return std::optional<std::string>("<p>");
  });
  ASSERT_TRUE(d.ok()) << d.error;
  // d appears first and last, with c between them. The error names d.xrc as the second module, so
  // a module listed twice is not silently taken once.
  const auto data_clash = ResourceModule::Merge("program", {d.module, c.module, d.module});
  EXPECT_EQ(data_clash.error, "program: resource HTML 9 in more than one module (the second: d.xrc)");
  const auto with_data = ResourceModule::Merge("program", {a.module, d.module});
  ASSERT_TRUE(with_data.ok()) << with_data.error;
  // A lower-case type name is expected to find the resource the script declared as HTML.
  EXPECT_EQ(with_data.module->LoadData("html", 9).value_or(""), "<p>");
}

}  // namespace
}  // namespace xb::gui
