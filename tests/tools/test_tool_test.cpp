// The test and inspection tool on real dialogs, reached as a developer reaches it: the registered
// message "WM_SCRIP_TESTPARNER" with wParam 10000 through the message loop. The script and the
// inspection page of a dialog against golden files, byte for byte (the page also read by
// python3's HTML parser); window texts that would add statements to a script or markup to the
// page; titles that would lead the script file out of its folder; the reading order and the
// names of the script's variables.
#include "tests/tools/test_tool_fixture.h"

#include "platform/gui/clipboard.h"
#include "platform/xbase/function_table.h"

namespace xb::tools::test {
namespace {

// The script is asked for first, so the store holds Clientes.src before the page is made; both are
// compared byte for byte with the golden files under XB_TEST_DATA, or tests/data when it is unset.
TEST_F(TestToolTest, ScriptAndInspectionPageOfADialogMatchTheGoldenFiles) {
  BuildClientes();
  Show();
  SendToolMessage(kScriptToFile);
  EXPECT_EQ(ReadAll(StorePath("Clientes.src")), Golden("test_script_clientes.src"));
  SendToolMessage(kScriptInspect);
  const std::string page = ReadAll(PagePath());
  EXPECT_EQ(page, Golden("inspection_clientes.htm"));
  // The recording opener appends each argument on its own line to "opened", so one call with the
  // page's path leaves exactly that path and one newline.
  EXPECT_EQ(Opened(), PagePath() + "\n") << "the page goes to the desktop's opener";
  const std::string parsed = ParsedPage(PagePath());
  if (parsed.empty()) GTEST_SKIP() << "python3 is missing: the page was not parsed";
  // ParsedPage's first line is "nested" only when every opened element closed in order; the seven
  // characters include its newline, so a "not nested: ..." line fails here.
  EXPECT_EQ(parsed.substr(0, 7), "nested\n") << parsed;
  // The sorted element names fill the second line between two newlines, so one extra or missing
  // element breaks the match.
  EXPECT_NE(parsed.find("\nbody br h3 head html img table td title tr\n"), std::string::npos)
      << parsed;
  // The label was written in cp1252 as one byte; the parser reads the page as cp1252 and prints
  // UTF-8, so the same letter comes back as two bytes inside the quotes the page puts around the
  // label.
  EXPECT_NE(parsed.find("\"C\xC3\xB3" "digo postal\""), std::string::npos) << parsed;
}

// Quotes, angle brackets and a CR LF inside window texts are the inputs; the script is taken
// straight from GenScript while the page goes through the loop.
TEST_F(TestToolTest, WindowTextsAddNoStatementToTheScriptAndNoMarkupToThePage) {
  dialog_->SetText("Alta");
  Label(10, 10, "Dice \"hola\" <b>", 80);
  Variable var{Text("     ")};
  Field(10, 100, var);
  // The checkbox caption holds a line break followed by statement-like text, which would stand on
  // a line of its own if the break were kept.
  auto check = Make<ui::TCheckBox>(Positional(18, {{1, Num(60)}, {2, Num(10)},
                                                   {3, Text("Con \"IVA\"\r\nMsgBox 1")},
                                                   {4, Variable(Bool(false)).block}, {5, Owner()},
                                                   {6, Num(150)}, {7, Num(20)}, {15, Bool(true)}}));
  Show();
  auto script = TTestPartner::New(Value::FromObject(dialog_));
  const std::string text = script->GenScript(true);
  // The label before the field names its edit box; the label's text is wrapped in single quotes
  // and its double quotes are doubled, as in any script string.
  EXPECT_EQ(LinesWith(text, "EditBox(\"Label="),
            std::vector<std::string>{"     EditBox(\"Label='Dice \"\"hola\"\" <b>'\").SetText "
                                     "\"11111\"\r"});
  // The expected caption has its CR LF removed, so the checkbox stays one line ending in .Click.
  EXPECT_EQ(LinesWith(text, "CheckBox("),
            std::vector<std::string>{"     CheckBox(\"Caption='Con \"\"IVA\"\"MsgBox 1'\").Click\r"});
  // No script line may end right after "MsgBox 1".
  EXPECT_TRUE(LinesWith(text, "MsgBox 1\r").empty()) << "a line break of a caption is no statement";

  SendToolMessage(kScriptInspect);
  // Waits until the opener has been handed the page, so the page is written before it is read.
  Opened();
  const std::string page = ReadAll(PagePath());
  // The label's quotes and angle brackets appear as entities, and no raw <b> is left to start an
  // element.
  EXPECT_NE(page.find("\"Dice &quot;hola&quot; &lt;b&gt;\""), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
  const std::string parsed = ParsedPage(PagePath());
  if (parsed.empty()) GTEST_SKIP() << "python3 is missing: the page was not parsed";
  EXPECT_EQ(parsed.substr(0, 7), "nested\n") << parsed;
  // Element names are printed space-separated on one line, so " b " would show an element b among
  // them.
  EXPECT_EQ(parsed.find(" b "), std::string::npos) << "no element b: " << parsed;
  // Once the parser turns the entities back, the text holds the label exactly as the window shows
  // it.
  EXPECT_NE(parsed.find("\"Dice \"hola\" <b>\""), std::string::npos) << parsed;
}

// Slashes, backslashes and colons of a title become underscores, dots stay, ".src" is appended,
// and an empty title gives Noname.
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
    // The store is emptied for each case, so Listing("store") shows only the file of that title.
    fs::remove_all(Path("store"));
    MakeFolder("store");
    dialog_->SetText(c.title);
    SendToolMessage(kScriptToFile);
    EXPECT_EQ(Listing("store"), c.file) << c.name;
    // The top-level listing must stay the fixture's own entries; a file written outside the store
    // would show up here.
    EXPECT_EQ(Listing(), "c,cache,opener,store") << c.name << ": nothing was written elsewhere";
  }
}

// A store path that does not exist and a cache "folder" that is a plain file both make writing
// fail.
TEST_F(TestToolTest, AScriptOrPageThatCannotBeWrittenIsSaidAndNothingIsOpened) {
  Show();
  dialog_->SetText("Clientes");
  SETPATHSTORE(Value::Text(os::WindowsPathOf(Path("no/such/folder"))));
  SendToolMessage(kScriptToFile);
  // Each failure leaves one message box in the driver's record, so the count goes from 1 to 2.
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text.substr(0, 33), "No se pudo escribir el script en ");
  // The missing folders are not created on the way to writing.
  EXPECT_FALSE(fs::exists(Path("no")));

  std::ofstream(Path("a_file")) << "x";
  // With the cache pointing at a plain file, no folder can be made under it for the page.
  os::testing::ScopedEnvironmentVariable cache("XDG_CACHE_HOME", Path("a_file").c_str());
  SendToolMessage(kScriptInspect);
  ASSERT_EQ(driver_.boxes().size(), 2u);
  EXPECT_EQ(driver_.boxes()[1].text.substr(0, 20), "No se pudo escribir ");
  // The opener is a separate process, so the check waits before looking for its "opened" file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(Path("opened"))) << "no page to open";
}

TEST_F(TestToolTest, TheToolMessageReachesEachModeThroughTheLoop) {
  BuildClientes();
  std::vector<Value> edited;
  // The editor function answers true only when it is handed a TTestPartner object, so mode 7 can
  // be checked without a real editor.
  Functions().Register(kScriptEditorFunction, [](Args a) {
    return Value::Logical(a[0].IsObject() && a[0].object()->ClassName() == "TTESTPARTNER");
  });
  Show();

  SendToolMessage(kScriptToClipboard);
  // A script generated fresh from the same dialog is what both the clipboard and the file mode
  // must hold.
  const std::string expected = TTestPartner::New(Value::FromObject(dialog_))->GenScript(true);
  EXPECT_EQ(gui::ReadClipboardText(0), expected);
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].title, "Atenci\xF3n");
  EXPECT_EQ(driver_.boxes()[0].text.substr(0, 30), "Script enviado al portapapeles");
  // The box text starts as on a real desktop and adds a note that the clipboard stays in the
  // program.
  EXPECT_NE(driver_.boxes()[0].text.find("sin escritorio"), std::string::npos)
      << "off-screen the clipboard stays in the program, and the box says so";

  SendToolMessage(kScriptToFile);
  EXPECT_EQ(ReadAll(StorePath("Clientes.src")), expected);

  SendToolMessage(kScriptInspect);
  EXPECT_EQ(Opened(), PagePath() + "\n");

  // Mode 7 hands the script to the registered editor function; as it answers true, no box is
  // added.
  SendToolMessage(7);
  EXPECT_EQ(driver_.boxes().size(), 1u) << "the editor took the script";
  // Unregistering keeps the function out of later tests.
  Functions().Register(kScriptEditorFunction, nullptr);
}

TEST_F(TestToolTest, EveryControlIsScriptedInReadingOrderUpToTheLastPartialCell) {
  // The client area is 400 pixels wide: its last whole cell of 12 pixels ends at 394, so a
  // control at 396 lies in a partial cell; the bottom is likewise.
  dialog_->SetText("Orden");
  // The planned client size sets the cell grid: cells are 12 pixels wide and 18 high, counted with
  // the 2-pixel offset seen in the +2.
  const std::optional<gui::Size> client = dialog_->OwnerPlannedClientSize();
  ASSERT_TRUE(client.has_value());
  const int width = client->cx;
  const int height = client->cy;
  ASSERT_NE((width + 2) % 12, 0) << "the right edge must cut a cell";
  ASSERT_NE((height + 2) % 18, 0) << "the bottom must cut a cell";
  // With width 400, 402 % 12 is 6 and the column is 400 - 6 + 1 = 395, past the last whole cell.
  Button(2, width - (width + 2) % 12 + 1, "Derecha");
  Button(2, 10, "Izquierda");
  Button(40, 10, "Abajo");
  // With height 300, 302 % 18 is 14 and the row is 300 - 14 + 1 = 287, inside the partial bottom
  // cell.
  Button(height - (height + 2) % 18 + 1, 10, "Fondo");
  Show();
  auto script = TTestPartner::New(Value::FromObject(dialog_));
  std::vector<std::string> order;
  // Row 0 is the dialog itself; Derecha comes after Izquierda though it was created first, so the
  // rows follow position, not creation.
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
  // One row for the dialog and one for each field.
  ASSERT_EQ(script->aItems.size(), 4u);
  for (size_t i = 1; i < 4; ++i) {
    // Giving all three fields the same name and series makes GenScript number the second and
    // third.
    script->aItems[i]->cVarName = "cCiudad";
    script->aItems[i]->aSerie = {"Madrid", "Sevilla", "Le\xF3n \"norte\""};
  }
  const std::string text = script->GenScript(true);
  // Arrays, prefixed with "a", are declared before scalars; the first keeps the plain name, the
  // next get 2 and 3, and each array is sized by its three series entries.
  EXPECT_EQ(LinesWith(text, "Dim "),
            (std::vector<std::string>{"Dim acCiudad(3) As String\r", "Dim acCiudad2(3) As String\r",
                                      "Dim acCiudad3(3) As String\r", "Dim cCiudad As String\r",
                                      "Dim cCiudad2 As String\r", "Dim cCiudad3 As String\r"}));
  // The series is filled from index 1, and its embedded quotes are doubled.
  EXPECT_EQ(LinesWith(text, "acCiudad3("),
            (std::vector<std::string>{"Dim acCiudad3(3) As String\r", "acCiudad3(1) = \"Madrid\"\r",
                                      "acCiudad3(2) = \"Sevilla\"\r",
                                      "acCiudad3(3) = \"Le\xF3n \"\"norte\"\"\"\r"}));
  // Fields with no label are addressed by control id, each with its own numbered variable.
  EXPECT_EQ(LinesWith(text, ".SetText "),
            (std::vector<std::string>{"     EditBox(\"ID=" + std::to_string(script->aItems[1]->ControlId()) +
                                          "\").SetText cCiudad\r",
                                      "     EditBox(\"ID=" + std::to_string(script->aItems[2]->ControlId()) +
                                          "\").SetText cCiudad2\r",
                                      "     EditBox(\"ID=" + std::to_string(script->aItems[3]->ControlId()) +
                                          "\").SetText cCiudad3\r"}));
}

}  // namespace
}  // namespace xb::tools::test
