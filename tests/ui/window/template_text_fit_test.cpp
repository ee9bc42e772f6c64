// Every dialog drawn from a template fits its texts: each label, button, check box, radio button
// and group caption is measured in the font the control draws with and must fit the room its
// control leaves for it. The framework's templates are opened as the framework opens them (a
// TDialog in the default GUI font, widened as templates are); the common dialogs as the system
// shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/data/startup.h"
#include "platform/gui/common_dialogs.h"
#include "platform/gui/gdi.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/os/ini_file.h"
#include "tests/ui/window/framework_dialogs.h"
#include "tests/ui/window/text_fit.h"
#include "ui/window/dialog.h"

namespace xb::ui::testing {
namespace {

class TemplateTextFitTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
  }
  gui::TestDriver driver_;
};

TEST_F(TemplateTextFitTest, EveryFrameworkTemplateFitsItsTextsInTheDefaultFont) {
  std::string error;
  const auto module = gui::testing::FrameworkDialogs(&error);
  ASSERT_NE(module, nullptr) << error;
  gui::SetExecutableResources(module);
  const std::vector<const gui::DialogTemplate*> all = module->Dialogs();
  ASSERT_FALSE(all.empty());
  // The maker's controls (pictures, meters, browses, trees) show no text of the template; a
  // class not registered in this program stands in as a bare window.
  std::vector<std::string> stand_ins;
  for (const gui::DialogTemplate* tpl : all) {
    for (const gui::DialogItem& item : tpl->items) {
      if (gui::IsClassRegistered(item.class_name)) continue;
      gui::WindowClass bare;
      bare.name = item.class_name;
      bare.proc = gui::DefWindowProc;
      if (gui::RegisterClass(bare)) stand_ins.push_back(item.class_name);
    }
  }
  int measured = 0;
  for (const gui::DialogTemplate* tpl : all) {
    TDialog::Options options;
    options.resource = tpl->name;
    options.font = kit::TFont::New(framework::CFONTNAME(), framework::NFONTVSIZE(),
                                   framework::NFONTHSIZE());
    auto dialog = TDialog::New(options);
    TDialog::ActivateOptions activate;
    activate.modal = false;
    dialog->Activate(activate);
    ASSERT_TRUE(gui::IsWindow(dialog->hWnd)) << tpl->name.ToString();
    for (const std::string& cut : CutTexts(dialog->hWnd, &measured)) {
      ADD_FAILURE() << "dialog " << tpl->name.ToString() << ": " << cut;
    }
    dialog->End(2);
    gui::DestroyAllWindows();
  }
  for (const std::string& name : stand_ins) gui::UnregisterClass(name);
  // Most templates hold several texts: a check that measured fewer than one a template missed
  // the controls it looks for.
  EXPECT_GE(measured, static_cast<int>(all.size())) << "texts measured in " << all.size()
                                                   << " templates";
}

TEST_F(TemplateTextFitTest, TheCommonDialogsFitTheirTexts) {
  // The print dialog lists the printers of the profile: one that writes into a folder.
  char windows[] = "/tmp/text-fit-XXXXXX";
  ASSERT_NE(mkdtemp(windows), nullptr);
  os::SetWindowsFolder(windows);
  os::WriteProfileString("windows", "device", "Impresora PDF,PDF,C:\\spool");
  struct Case {
    const char* name;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"font",
       [] {
         gui::ChooseFontRequest r;
         r.flags |= gui::CF_EFFECTS;
         gui::ChooseFont(&r);
       }},
      {"colour",
       [] {
         gui::ChooseColorRequest r;
         gui::ChooseColor(&r);
       }},
      {"print",
       [] {
         gui::PrintDialogRequest r;
         gui::PrintDlg(&r);
       }},
      {"file",
       [] {
         gui::OpenFileRequest r;
         gui::GetOpenFileName(&r);
       }},
      {"folder", [] { gui::BrowseForFolder(gui::BrowseFolderRequest{}); }},
  };
  for (const Case& c : cases) {
    bool seen = false;
    driver_.WhenWindowOpens([&](gui::Hwnd shown) {
      seen = true;
      driver_.Pump();
      for (const std::string& cut : CutTexts(shown)) {
        ADD_FAILURE() << c.name << " dialog: " << cut;
      }
      gui::PostMessage(shown, gui::WM_COMMAND, gui::IDCANCEL, 0);
    });
    c.open();
    EXPECT_TRUE(seen) << c.name;
  }
  os::SetWindowsFolder("");
  std::filesystem::remove_all(windows);
}

}  // namespace
}  // namespace xb::ui::testing
