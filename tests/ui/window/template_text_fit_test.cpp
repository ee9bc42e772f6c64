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
#include "ui/window/dialog.h"

namespace xb::ui::testing {
namespace {

std::string LowerClass(gui::Hwnd hwnd) {
  std::string name = gui::GetClassName(hwnd);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// The room a control leaves for its text, as its painter lays it out, and the DrawText flags it
// draws with; false for a control that shows no text of its own.
bool TextRoom(gui::Hwnd control, gui::Rect* room, unsigned* flags) {
  const gui::Rect client = gui::GetClientRect(control);
  const auto style = static_cast<uint32_t>(gui::GetWindowLong(control, gui::GWL_STYLE));
  const std::string kind = LowerClass(control);
  if (kind == "static") {
    const uint32_t type = style & gui::SS_TYPEMASK;
    const unsigned prefix = (style & gui::SS_NOPREFIX) ? gui::kDtNoPrefix : 0;
    if (type <= gui::SS_RIGHT) {
      *room = client;
      *flags = gui::kDtWordBreak | prefix;
      return true;
    }
    if (type == gui::SS_SIMPLE || type == gui::SS_LEFTNOWORDWRAP) {
      *room = client;
      *flags = gui::kDtSingleLine | prefix;
      return true;
    }
    return false;
  }
  if (kind != "button") return false;
  switch (style & gui::BS_TYPEMASK) {
    case gui::BS_PUSHBUTTON:
    case gui::BS_DEFPUSHBUTTON:
      *room = client.Inflate(-4, -2);
      *flags = (style & gui::BS_MULTILINE) ? gui::kDtWordBreak : gui::kDtSingleLine;
      return true;
    case gui::BS_GROUPBOX:
      // The caption sits 10 pixels in and keeps 4 before the frame's right edge.
      *room = gui::Rect{client.left + 10, client.top, client.right - 4, client.bottom};
      *flags = gui::kDtSingleLine;
      return true;
    case gui::BS_OWNERDRAW:
      return false;
    default:  // check boxes and radio buttons: the 13-pixel box and 4 pixels before the text
      *room = gui::Rect{client.left + 17, client.top, client.right, client.bottom};
      *flags = gui::kDtSingleLine;
      return true;
  }
}

// "id 412 "Fondo cabecera" needs 74 x 13, has 58 x 19" for each text of the dialog's children
// that does not fit.
std::vector<std::string> CutTexts(gui::Hwnd dialog) {
  std::vector<std::string> cut;
  for (gui::Hwnd c = gui::GetWindow(dialog, gui::GW_CHILD); c != 0;
       c = gui::GetWindow(c, gui::GW_HWNDNEXT)) {
    const std::string text = gui::GetWindowText(c);
    gui::Rect room;
    unsigned flags = 0;
    if (text.empty() || !gui::IsWindowVisible(c) || !TextRoom(c, &room, &flags)) continue;
    gui::Dc dc = gui::GetDC(c);
    dc.SelectObject(gui::FontForWindow(c));
    gui::Rect need{0, 0, room.Width(), 0};
    gui::DrawText(dc, text, need, flags | gui::kDtCalcRect);
    if (need.Width() > room.Width() || need.Height() > room.Height()) {
      cut.push_back("id " + std::to_string(gui::GetDlgCtrlID(c)) + " \"" + text + "\" needs " +
                    std::to_string(need.Width()) + " x " + std::to_string(need.Height()) +
                    ", has " + std::to_string(room.Width()) + " x " +
                    std::to_string(room.Height()));
    }
  }
  return cut;
}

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
    for (const std::string& cut : CutTexts(dialog->hWnd)) {
      ADD_FAILURE() << "dialog " << tpl->name.ToString() << ": " << cut;
    }
    dialog->End(2);
    gui::DestroyAllWindows();
  }
  for (const std::string& name : stand_ins) gui::UnregisterClass(name);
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
