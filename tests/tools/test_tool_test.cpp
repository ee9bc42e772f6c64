// The test and inspection tool on real dialogs, reached as a developer reaches it: the registered
// message "WM_SCRIP_TESTPARNER" with wParam 10000 through the message loop. The script and the
// inspection page of a dialog against golden files, byte for byte (the page also read by
// python3's HTML parser); window texts that would add statements to a script or markup to the
// page; titles that would lead the script file out of its folder; the reading order and the
// names of the script's variables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/gui/bmp.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/resource.h"
#include "platform/gui/message.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/platform/os/temp_folder_fixture.h"
#include "tests/ui/kit/kit_fixture.h"
#include "tools/inspection.h"
#include "tools/test_partner.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/listbox.h"
#include "ui/kit/say.h"
#include "ui/look/bitmap.h"
#include "ui/window/window.h"

namespace xb::tools {
namespace {

namespace fs = std::filesystem;
using ui::test::Bool;
using ui::test::Num;
using ui::test::Positional;
using ui::test::Text;
using ui::test::Variable;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing " + path + ">";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Golden(std::string_view name) {
  const char* data = std::getenv("XB_TEST_DATA");
  return ReadAll(std::string(data != nullptr ? data : "tests/data") + "/golden/" + std::string(name));
}

// Each line of `text` that holds `part`.
std::vector<std::string> LinesWith(const std::string& text, std::string_view part) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) out.push_back(line);
  }
  return out;
}

class TestToolTest : public os::testing::TempFolderTest {
 protected:
  TestToolTest() : TempFolderTest("xb_tool_") {}

  void SetUp() override {
    TempFolderTest::SetUp();
    ui::TDialog::Options o;
    o.top = 10;
    o.left = 10;
    o.bottom = 310;
    o.right = 410;
    o.title = "Prueba";
    o.pixel = true;
    dialog_ = ui::TDialog::New(o);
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
    gui::DestroyAllWindows();
    driver_.Pump();
    cache_.reset();
    gui::SetExecutableResources(nullptr);
    TempFolderTest::TearDown();
  }

  void Show() {
    ui::TDialog::ActivateOptions a;
    a.modal = false;
    dialog_->Activate(a);
    driver_.Pump();
    ASSERT_NE(dialog_->hWnd, 0u);
  }
  template <class T>
  std::shared_ptr<T> Make(std::vector<Value> args) {
    auto control = std::make_shared<T>();
    control->New(Args(std::span<Value>(args)));
    return control;
  }
  Value Owner() { return Value::FromObject(dialog_); }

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

  gui::TestDriver driver_;
  std::shared_ptr<ui::TDialog> dialog_;
  Variable name_var_{Text("          ")};
  Variable zip_var_{Text("     ")};
  Variable city_var_{Text("Madrid")};
  std::shared_ptr<ui::TGet> name_;
  std::optional<os::testing::ScopedEnvironmentVariable> cache_;
  std::string previous_opener_;
};

TEST_F(TestToolTest, ScriptAndInspectionPageOfADialogMatchTheGoldenFiles) {
  BuildClientes();
  Show();
  SendToolMessage(kScriptToFile);
  EXPECT_EQ(ReadAll(StorePath("Clientes.src")), Golden("test_script_clientes.src"));
  SendToolMessage(kScriptInspect);
  const std::string page = ReadAll(PagePath());
  EXPECT_EQ(page, Golden("inspection_clientes.htm"));
  EXPECT_EQ(Opened(), PagePath() + "\n") << "the page goes to the desktop's opener";
  const std::string parsed = ParsedPage(PagePath());
  if (parsed.empty()) GTEST_SKIP() << "python3 is missing: the page was not parsed";
  EXPECT_EQ(parsed.substr(0, 7), "nested\n") << parsed;
  EXPECT_NE(parsed.find("\nbody br h3 head html img table td title tr\n"), std::string::npos)
      << parsed;
  EXPECT_NE(parsed.find("\"C\xC3\xB3" "digo postal\""), std::string::npos) << parsed;
}

TEST_F(TestToolTest, WindowTextsAddNoStatementToTheScriptAndNoMarkupToThePage) {
  dialog_->SetText("Alta");
  Label(10, 10, "Dice \"hola\" <b>", 80);
  Variable var{Text("     ")};
  Field(10, 100, var);
  auto check = Make<ui::TCheckBox>(Positional(18, {{1, Num(60)}, {2, Num(10)},
                                                   {3, Text("Con \"IVA\"\r\nMsgBox 1")},
                                                   {4, Variable(Bool(false)).block}, {5, Owner()},
                                                   {6, Num(150)}, {7, Num(20)}, {15, Bool(true)}}));
  Show();
  auto script = TTestPartner::New(Value::FromObject(dialog_));
  const std::string text = script->GenScript(true);
  EXPECT_EQ(LinesWith(text, "EditBox(\"Label="),
            std::vector<std::string>{"     EditBox(\"Label='Dice \"\"hola\"\" <b>'\").SetText "
                                     "\"11111\"\r"});
  EXPECT_EQ(LinesWith(text, "CheckBox("),
            std::vector<std::string>{"     CheckBox(\"Caption='Con \"\"IVA\"\"MsgBox 1'\").Click\r"});
  EXPECT_TRUE(LinesWith(text, "MsgBox 1\r").empty()) << "a line break of a caption is no statement";

  SendToolMessage(kScriptInspect);
  Opened();
  const std::string page = ReadAll(PagePath());
  EXPECT_NE(page.find("\"Dice &quot;hola&quot; &lt;b&gt;\""), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
  const std::string parsed = ParsedPage(PagePath());
  if (parsed.empty()) GTEST_SKIP() << "python3 is missing: the page was not parsed";
  EXPECT_EQ(parsed.substr(0, 7), "nested\n") << parsed;
  EXPECT_EQ(parsed.find(" b "), std::string::npos) << "no element b: " << parsed;
  EXPECT_NE(parsed.find("\"Dice \"hola\" <b>\""), std::string::npos) << parsed;
}

TEST_F(TestToolTest, AScriptFileStaysInTheStoreFolderWhateverTheTitle) {
  struct Case {
    const char* name;
    std::string title;
    std::string file;
  };
  const Case cases[] = {
      {"a plain title", "Clientes", "Clientes.src"},
      {"slashes and dots", "../../fuera/x", ".._.._fuera_x.src"},
      {"backslashes and a drive", "c:\\..\\x", "c__.._x.src"},
      {"only dots", "..", "...src"},
      {"no title", "", "Noname.src"},
  };
  Show();
  for (const Case& c : cases) {
    fs::remove_all(Path("store"));
    MakeFolder("store");
    dialog_->SetText(c.title);
    SendToolMessage(kScriptToFile);
    EXPECT_EQ(Listing("store"), c.file) << c.name;
    EXPECT_EQ(Listing(), "c,cache,opener,store") << c.name << ": nothing was written elsewhere";
  }
}

TEST_F(TestToolTest, TheToolMessageReachesEachModeThroughTheLoop) {
  BuildClientes();
  std::vector<Value> edited;
  Functions().Register(kScriptEditorFunction, [](Args a) {
    return Value::Logical(a[0].IsObject() && a[0].object()->ClassName() == "TTESTPARTNER");
  });
  Show();

  SendToolMessage(kScriptToClipboard);
  const std::string expected = TTestPartner::New(Value::FromObject(dialog_))->GenScript(true);
  EXPECT_EQ(gui::ReadClipboardText(0), expected);
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].title, "Atenci\xF3n");
  EXPECT_EQ(driver_.boxes()[0].text.substr(0, 30), "Script enviado al portapapeles");
  EXPECT_NE(driver_.boxes()[0].text.find("sin escritorio"), std::string::npos)
      << "off-screen the clipboard stays in the program, and the box says so";

  SendToolMessage(kScriptToFile);
  EXPECT_EQ(ReadAll(StorePath("Clientes.src")), expected);

  SendToolMessage(kScriptInspect);
  EXPECT_EQ(Opened(), PagePath() + "\n");

  SendToolMessage(7);
  EXPECT_EQ(driver_.boxes().size(), 1u) << "the editor took the script";
  Functions().Register(kScriptEditorFunction, nullptr);
}

TEST_F(TestToolTest, EveryControlIsScriptedInReadingOrderUpToTheLastPartialCell) {
  // The client area is 400 pixels wide: its last whole cell of 12 pixels ends at 394, so a
  // control at 396 lies in a partial cell; the bottom is likewise.
  dialog_->SetText("Orden");
  const std::optional<gui::Size> client = dialog_->OwnerPlannedClientSize();
  ASSERT_TRUE(client.has_value());
  const int width = client->cx;
  const int height = client->cy;
  ASSERT_NE((width + 2) % 12, 0) << "the right edge must cut a cell";
  ASSERT_NE((height + 2) % 18, 0) << "the bottom must cut a cell";
  Button(2, width - (width + 2) % 12 + 1, "Derecha");
  Button(2, 10, "Izquierda");
  Button(40, 10, "Abajo");
  Button(height - (height + 2) % 18 + 1, 10, "Fondo");
  Show();
  auto script = TTestPartner::New(Value::FromObject(dialog_));
  std::vector<std::string> order;
  for (const auto& row : script->aItems) order.push_back(gui::GetWindowText(row->Handle()));
  EXPECT_EQ(order, (std::vector<std::string>{"Orden", "Izquierda", "Derecha", "Abajo", "Fondo"}));
}

TEST_F(TestToolTest, RowsOfTheSameVariableNameAreNumbered) {
  dialog_->SetText("Ciudades");
  Variable a{Text("     ")}, b{Text("     ")}, c{Text("     ")};
  Field(10, 10, a);
  Field(40, 10, b);
  Field(70, 10, c);
  Show();
  auto script = TTestPartner::New(Value::FromObject(dialog_));
  ASSERT_EQ(script->aItems.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    script->aItems[i]->cVarName = "cCiudad";
    script->aItems[i]->aSerie = {"Madrid", "Sevilla", "Le\xF3n \"norte\""};
  }
  const std::string text = script->GenScript(true);
  EXPECT_EQ(LinesWith(text, "Dim "),
            (std::vector<std::string>{"Dim acCiudad(3) As String\r", "Dim acCiudad2(3) As String\r",
                                      "Dim acCiudad3(3) As String\r", "Dim cCiudad As String\r",
                                      "Dim cCiudad2 As String\r", "Dim cCiudad3 As String\r"}));
  EXPECT_EQ(LinesWith(text, "acCiudad3("),
            (std::vector<std::string>{"Dim acCiudad3(3) As String\r", "acCiudad3(1) = \"Madrid\"\r",
                                      "acCiudad3(2) = \"Sevilla\"\r",
                                      "acCiudad3(3) = \"Le\xF3n \"\"norte\"\"\"\r"}));
  EXPECT_EQ(LinesWith(text, ".SetText "),
            (std::vector<std::string>{"     EditBox(\"ID=" + std::to_string(script->aItems[1]->ControlId()) +
                                          "\").SetText cCiudad\r",
                                      "     EditBox(\"ID=" + std::to_string(script->aItems[2]->ControlId()) +
                                          "\").SetText cCiudad2\r",
                                      "     EditBox(\"ID=" + std::to_string(script->aItems[3]->ControlId()) +
                                          "\").SetText cCiudad3\r"}));
}

}  // namespace
}  // namespace xb::tools
