// The folder picker as the HTML output calls it: its title shown, the extra arguments ignored,
// the folder chosen returned, "" when cancelled.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/gui/common_dialogs.h"
#include "platform/gui/dialog.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "tests/framework/data/dialogs/dialogs_fixture.h"

namespace xb::framework::testing {
namespace {

class FolderPicker : public DataWindowTest {
 protected:
  void SetUp() override {
    DataWindowTest::SetUp();
    // mkdtemp replaces the six X's in place, so the array must be writable, and afterwards it
    // holds the name of the folder just made.
    char templ[] = "/tmp/xb_folderpick_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    root_ = templ;
    std::filesystem::create_directories(root_ + "/INFORMES/HTML");
    std::filesystem::create_directories(root_ + "/OTRA");
    // The drive roots are cleared first so that only C maps onto the temporary folder; TearDown
    // clears them again.
    os::ClearDriveRoots();
    os::SetDriveRoot('C', root_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_ + "/INFORMES");
  }
  // The steps run in the reverse order of SetUp: the working directory leaves root_ before
  // remove_all deletes it, and the base TearDown runs last.
  void TearDown() override {
    std::filesystem::current_path(previous_);
    os::ClearDriveRoots();
    std::filesystem::remove_all(root_);
    DataWindowTest::TearDown();
  }
  // QZCGETDIR("Seleccione directorio", "C:\OTRA\", .T.) as the HTML output's dialog calls it.
  static std::string Pick() {
    std::vector<Value> args{Value::Text("Seleccione directorio"), Value::Text("C:\\OTRA\\"),
                            Value::Logical(true)};
    const FunctionInfo* picker = Functions().Find("QZCGETDIR");
    // A marker text instead of a call through null turns a missing registration into an ordinary
    // failed comparison.
    if (picker == nullptr) return "<QZCGETDIR is not registered>";
    return picker->fn(Args(std::span<Value>(args))).text();
  }

  std::string root_;
  std::filesystem::path previous_;
};

TEST_F(FolderPicker, ChosenOrCancelled) {
  struct Case {
    const char* name;
    int button;
    const char* expected;
  };
  const Case cases[] = {
      {"accepted: the folder it opened at, not the one passed", gui::IDOK, "C:\\INFORMES"},
      {"cancelled", gui::IDCANCEL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string title, start;
    // The hook reads the title and the start path before it clicks, because the click closes the
    // picker and its controls with it.
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      title = driver_.Text(driver_.FindById(dlg, gui::kFolderTitle));
      start = driver_.Text(driver_.FindById(dlg, gui::kFolderPath));
      driver_.Click(driver_.FindById(dlg, c.button));
    });
    // Pick does not return until the hook's click has closed the picker, so title and start are
    // filled in by the time they are checked.
    EXPECT_EQ(Pick(), c.expected);
    EXPECT_EQ(title, "Seleccione directorio");
    EXPECT_EQ(start, "C:\\INFORMES") << "the extra arguments change nothing";
  }
}

}  // namespace
}  // namespace xb::framework::testing
