// The test tool's fixture: a modeless dialog of the system built in memory (controls put on it
// the way the framework's code does), a store folder for the scripts, the user's cache folder for
// the inspection page, drive C: for the page's pictures, a recording desktop opener and pictures
// FOTO and LUPA in the resources.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/bmp.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "tests/platform/os/temp_folder_fixture.h"
#include "tests/ui/kit/kit_fixture.h"
#include "tools/inspection.h"
#include "tools/test_partner.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/kit/say.h"
#include "ui/look/bitmap.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::tools::test {

namespace fs = std::filesystem;
using ui::test::Bool;
using ui::test::Num;
using ui::test::Positional;
using ui::test::Text;
using ui::test::Variable;

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing " + path + ">";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Golden(std::string_view name) {
  const char* data = std::getenv("XB_TEST_DATA");
  return ReadAll(std::string(data != nullptr ? data : "tests/data") + "/golden/" + std::string(name));
}

// Each line of `text` that holds `part`.
inline std::vector<std::string> LinesWith(const std::string& text, std::string_view part) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) out.push_back(line);
  }
  return out;
}

// The temporary folder of a test, outside the test's own base class.
class ToolFolder : public os::testing::TempFolderTest {
 public:
  ToolFolder() : TempFolderTest("xb_tool_") {}
  void TestBody() override {}
  using TempFolderTest::Listing;
  using TempFolderTest::MakeFolder;
  using TempFolderTest::Path;
  using TempFolderTest::SetUp;
  using TempFolderTest::TearDown;
};

class TestToolTest : public ui::test::KitDialogTest {
 protected:
  void SetUp() override {
    folder_.SetUp();
    KitDialogTest::SetUp();
    MakeFolder("store");
    MakeFolder("cache");
    MakeFolder("c/temp");
    os::SetDriveRoot('C', Path("c"));
    SETPATHSTORE(Value::Text(os::WindowsPathOf(Path("store"))));
    auto parsed = gui::ResourceModule::Parse(
        "tool.xrc", "FOTO BITMAP \"foto.bmp\"\nLUPA BITMAP \"lupa.bmp\"\n",
        [](std::string_view name) {
          const std::vector<uint8_t> bytes =
              gui::EncodeBmp(gui::Bitmap(name == "foto.bmp" ? 8 : 16, 6, gui::Rgb(0, 0, 200)));
          return std::optional<std::string>(std::string(bytes.begin(), bytes.end()));
        });
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
    cache_.emplace("XDG_CACHE_HOME", Path("cache").c_str());
    const std::string opener = Path("opener");
    std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> "
                          << Path("opened") << "\n";
    fs::permissions(opener, fs::perms::owner_all);
    previous_opener_ = os::ShellOpener();
    os::SetShellOpener(opener);
  }
  void TearDown() override {
    os::SetShellOpener(previous_opener_);
    KitDialogTest::TearDown();
    cache_.reset();
    gui::SetExecutableResources(nullptr);
    folder_.TearDown();
  }

  std::string Path(std::string_view relative) const { return folder_.Path(relative); }
  void MakeFolder(std::string_view relative) { folder_.MakeFolder(relative); }
  std::string Listing(std::string_view relative = "") const { return folder_.Listing(relative); }

  std::shared_ptr<ui::TSay> Label(int row, int col, std::string text, int width = 70) {
    ui::TSay::NewOptions o;
    o.row = row;
    o.col = col;
    o.pixel = true;
    o.width = width;
    o.height = 16;
    o.get = [text] { return Value::Text(text); };
    return ui::TSay::New(dialog_.get(), o);
  }
  std::shared_ptr<ui::TGet> Field(int row, int col, const Variable& var, std::string picture = "",
                                  int width = 120) {
    std::vector<Value> args = Positional(29, {{1, Num(row)}, {2, Num(col)}, {3, var.block},
                                              {4, Owner()}, {5, Num(width)}, {6, Num(22)},
                                              {14, Bool(true)}});
    if (!picture.empty()) args[6] = Text(picture);
    return Make<ui::TGet>(args);
  }
  std::shared_ptr<ui::TButton> Button(int row, int col, std::string caption) {
    return Make<ui::TButton>(Positional(17, {{1, Num(row)}, {2, Num(col)}, {3, Text(caption)},
                                             {4, Owner()}, {6, Num(80)}, {7, Num(24)},
                                             {11, Bool(true)}}));
  }

  // The dialog of the golden files: a text field, a field with a picture, a picture, a list and
  // the two buttons.
  void BuildClientes() {
    dialog_->SetText("Clientes");
    Label(10, 10, "Nombre:");
    name_ = Field(10, 90, name_var_);
    Label(40, 10, "C\xF3" "digo postal");
    Field(40, 90, zip_var_, "@!", 60);
    auto picture = std::make_shared<ui::TBitmap>();
    std::vector<Value> args = Positional(19, {{1, Num(10)}, {2, Num(260)}, {3, Num(32)},
                                              {4, Num(32)}, {5, Text("FOTO")}, {8, Owner()},
                                              {17, Bool(true)}});
    picture->New(Args(std::span<Value>(args)));
    Make<ui::TListBox>(Positional(22, {{1, Num(80)}, {2, Num(90)}, {3, city_var_.block},
                                       {4, Value::NewArray({Text("Madrid"), Text("Sevilla")})},
                                       {5, Num(120)}, {6, Num(60)}, {8, Owner()},
                                       {12, Bool(true)}}));
    Button(200, 10, "&Aceptar");
    Button(200, 100, "&Cancelar");
  }

  // The tool's message, posted and run by the loop as any message of the dialog.
  void SendToolMessage(int mode) {
    const uint32_t msg = gui::RegisterWindowMessage(ui::kScriptMessageName);
    gui::PostMessage(dialog_->hWnd, msg, ui::kScriptStart, mode);
    driver_.Pump();
  }

  // What the recording opener was handed, once it has written it (or after five seconds).
  std::string Opened() {
    for (int i = 0; i < 500 && !fs::exists(Path("opened")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ReadAll(Path("opened"));
  }

  std::string StorePath(std::string_view name) { return Path("store/" + std::string(name)); }
  std::string PagePath() { return Path("cache/ledgora/info.htm"); }

  // Runs python3's HTML parser over the page: "nested" when every element it opens closes in
  // order (br and img stand alone), else the first that does not; then the element names it
  // met and, after "TEXT:", the page's text in UTF-8. "" when python3 is missing.
  std::string ParsedPage(const std::string& path) {
    const std::string script = Path("parse.py");
    std::ofstream(script)
        << "import sys\nfrom html.parser import HTMLParser\n"
           "class P(HTMLParser):\n"
           "  def __init__(s):\n"
           "    super().__init__(convert_charrefs=True); s.open=[]; s.tags=set(); s.text=[];"
           " s.bad=None\n"
           "  def handle_starttag(s,t,a):\n"
           "    s.tags.add(t)\n"
           "    if t not in ('br','img'): s.open.append(t)\n"
           "  def handle_endtag(s,t):\n"
           "    if not s.open or s.open.pop()!=t: s.bad=s.bad or t\n"
           "  def handle_data(s,d): s.text.append(d)\n"
           "p=P(); p.feed(open(sys.argv[1],encoding='cp1252').read()); p.close()\n"
           "print('nested' if not p.bad and not p.open else 'not nested: '+str(p.bad or p.open))\n"
           "print(' '.join(sorted(p.tags)))\n"
           "print('TEXT:'+''.join(p.text))\n";
    const std::string out = Path("parsed.txt");
    const std::string command = "python3 '" + script + "' '" + path + "' > '" + out + "' 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return ReadAll(out);
  }

  ToolFolder folder_;
  Variable name_var_{Text("          ")};
  Variable zip_var_{Text("     ")};
  Variable city_var_{Text("Madrid")};
  std::shared_ptr<ui::TGet> name_;
  std::optional<os::testing::ScopedEnvironmentVariable> cache_;
  std::string previous_opener_;
};

}  // namespace xb::tools::test
