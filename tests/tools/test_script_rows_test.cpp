// The test-script generator's statements, control by control and row by row, on real controls
// of a dialog: radio buttons, check boxes, combo boxes, disabled and labelled fields, fields with
// a lookup button or value checks, push buttons leading elsewhere, and the statement rows; the
// inspection page of a folder, an empty combo box and a window with a menu; the tool's helpers by
// name.
#include "tests/tools/test_tool_fixture.h"

#include "platform/gui/gdi.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/value_helpers.h"
#include "ui/kit/menu.h"
#include "ui/look/bar.h"
#include "ui/look/btnbmp.h"
#include "ui/window/folder.h"
#include "ui/window/mdi_window.h"

namespace xb::tools::test {
namespace {

// Adds builders for controls on the fixture's dialog and a shorthand for the dialog's script.
// Script() always passes false to GenScript; the lookup test calls GenScript(true) itself and
// finds a Busqueda routine in that output.
class ScriptRowsTest : public TestToolTest {
 protected:
  std::string Script() { return TTestPartner::New(Value::FromObject(dialog_))->GenScript(false); }
  // Builds a combo box from a 23-slot positional list in which only the listed slots are set: row
  // and column first, then the variable's block and the items.
  std::shared_ptr<ui::TComboBox> Combo(int row, int col, const Variable& var, Value items) {
    return Make<ui::TComboBox>(Positional(23, {{1, Num(row)}, {2, Num(col)}, {3, var.block},
                                               {4, items}, {5, Num(100)}, {6, Num(80)},
                                               {7, Owner()}, {13, Bool(true)}}));
  }
  // Builds a check box at column 10 from an 18-slot positional list; an empty caption is what
  // makes the script name the box by its id instead.
  std::shared_ptr<ui::TCheckBox> Check(int row, std::string caption, const Variable& var) {
    return Make<ui::TCheckBox>(Positional(18, {{1, Num(row)}, {2, Num(10)}, {3, Text(caption)},
                                               {4, var.block}, {5, Owner()}, {6, Num(150)},
                                               {7, Num(20)}, {15, Bool(true)}}));
  }
  std::string Id(const std::shared_ptr<ui::TControl>& c) { return std::to_string(c->nId); }
};

// Builds one control of each kind on a dialog captioned Ficha, generates its script once, then
// checks each case by the lines that contain its marker. The expected lines end in \r because the
// script ends lines with \r\n and each kept line stops at the \n.
TEST_F(ScriptRowsTest, EachControlGivesItsStatement) {
  dialog_->SetText("Ficha");
  // The blank widths drive the typed text: a variable of four blanks gives SetText "1111", one of
  // three blanks gives "111", so each value fills its field with the digit 1.
  Variable radio{Num(1)}, checked{Bool(false)}, unchecked{Bool(false)}, combo{Text("A")},
      bare{Text("B")}, field{Text("    ")}, off{Text("    ")}, second{Text("   ")};
  auto menu = std::make_shared<ui::TRadMenu>();
  // Two radio captions: the first, without a blank, is written bare as Caption=Contado; the
  // second, holding a blank, is quoted as 'A plazos'. Only the first radio statement is left
  // active.
  std::vector<Value> r = Positional(18, {{1, Num(10)}, {2, Num(10)},
                                         {3, Value::NewArray({Text("Contado"), Text("A plazos")})},
                                         {4, radio.block}, {5, Owner()}, {13, Num(100)},
                                         {14, Num(20)}, {18, Bool(true)}});
  menu->New(Args(std::span<Value>(r)));
  auto with_caption = Check(60, "Con IVA", checked);
  auto without_caption = Check(85, "", unchecked);
  // The label just before a control names it: this label gives the first combo Label=Provincia,
  // while the combo at column 250 has no label of its own and falls back to ID=.
  Label(115, 10, "Provincia");
  auto labelled_combo = Combo(115, 90, combo, Value::NewArray({Text("A"), Text("B")}));
  auto bare_combo = Combo(115, 250, bare, Value::NewArray({Text("B")}));
  // Fields after this label share it: the first is Label=Importe, the unlabelled one at column 250
  // gets Index=2 and the disabled one below gets Index=3. Combo boxes instead fall back to their
  // id.
  Label(150, 10, "Importe");
  Field(150, 90, field, "", 60);
  Field(150, 250, second, "", 40);
  auto disabled = Field(180, 250, off, "", 60);
  auto other = Button(230, 10, "&Buscar");
  Show();
  // Disabled after Show, so the generator sees it disabled and writes its statement behind a
  // leading apostrophe.
  disabled->Disable();
  const std::string text = Script();
  const std::string attach =
      "Window(\"Application=tools_test ClassName='#32770' Caption='Ficha'\").Attach\r";
  const struct {
    const char* name;
    const char* part;
    std::vector<std::string> lines;
  } cases[] = {
      {"the second of two radio buttons is commented out", "RadioButton(",
       {"     RadioButton(\"Caption=Contado\").Click\r",
        "'     RadioButton(\"Caption='A plazos'\").Click\r"}},
      {"a check box by caption, or by id without one", "CheckBox(",
       {"     CheckBox(\"Caption='Con IVA'\").Click\r",
        "     CheckBox(\"ID=" + Id(without_caption) + "\").Click\r"}},
      {"a combo box by label, or by id without one", "ComboBox(",
       {"     ComboBox(\"Label=Provincia\").SelectIndex 1\r",
        "     ComboBox(\"ID=" + Id(bare_combo) + "\").SelectIndex 1\r"}},
      {"a field without label takes the one before it with an index; a disabled one is commented",
       "EditBox(",
       {"     EditBox(\"Label=Importe\").SetText \"1111\"\r",
        "     EditBox(\"Label=Importe Index=2\").SetText \"111\"\r",
        "'     EditBox(\"Label=Importe Index=3\").SetText \"1111\"\r"}},
      {"a button that may lead to another window", "Buscar",
       {"     Button(\"Caption=&Buscar\").Click\r"}},
      {"... says so and gives that window's statement commented out", "Window(",
       {attach, "'" + attach}},
  };
  for (const auto& c : cases) EXPECT_EQ(LinesWith(text, c.part), c.lines) << c.name;
  EXPECT_EQ(LinesWith(text, "'Si la pulsaci\xF3n del bot\xF3n lleva a otra ventana").size(), 1u);
  (void)other;
}

// A field labelled Cliente with a bitmap named lupa beside it. GenScript(true) sets lHayLupas and
// writes the field by ID under a comment naming its label, types {N+} into it, calls Busqueda and
// reattaches to the dialog; a Busqueda Sub is also written.
TEST_F(ScriptRowsTest, AFieldWithALookupButtonCallsTheLookupRoutine) {
  dialog_->SetText("Cobro");
  Label(10, 10, "Cliente");
  Variable code{Text("      ")};
  auto field = Field(10, 90, code, "", 80);
  auto lupa = std::make_shared<ui::TBitmap>();
  std::vector<Value> args = Positional(19, {{1, Num(10)}, {2, Num(200)}, {3, Num(16)},
                                            {4, Num(16)}, {5, Text("lupa")}, {8, Owner()},
                                            {17, Bool(true)}});
  lupa->New(Args(std::span<Value>(args)));
  Show();
  auto script = TTestPartner::New(Value::FromObject(dialog_));
  const std::string text = script->GenScript(true);
  EXPECT_TRUE(script->lHayLupas);
  const std::string id = std::to_string(field->nId);
  EXPECT_NE(text.find("\r\n\r\n'Label=Cliente\r\n     EditBox(\"ID=" + id +
                      "\").Attach\r\n      EditBox.Type \"{N+}\"\r\n\r\n     Busqueda\r\n"
                      "Window(\"Application=tools_test ClassName='#32770' Caption='Cobro'\")"
                      ".Attach\r\n\r\n\r\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\r\nSub Busqueda()\r\n"), std::string::npos);
}

TEST_F(ScriptRowsTest, ValueChecksAndARangeBecomeCheckBlocks) {
  dialog_->SetText("Cantidades");
  Label(10, 10, "Unidades");
  Variable units{Value::Num(0, 5, 0)};
  Field(10, 90, units, "99999", 60);
  Show();
  auto script = TTestPartner::New(Value::FromObject(dialog_));
  // Row 0 is the dialog itself and row 1 its only field; at() throws if the generator made fewer
  // rows.
  TTPItem& row = *script->aItems.at(1);
  // Each flag adds a check block, in the order negatives, letters, numbers: SetText the sample,
  // then a MsgBox if the field's text differs. nMin and nMax add a range block that types 1 and
  // then 500, with no comparison.
  row.lNegativos = true;
  row.lLetras = true;
  row.lNum = true;
  row.nMin = Value::Int(1);
  row.nMax = Value::Int(500);
  const std::string t = "EditBox(\"Label=Unidades\")";
  EXPECT_NE(script->GenScript(false).find(
                "'Comprobar negativos\r\n     " + t + ".SetText \"-1\"\r\nIf " + t +
                ".Text <> \"-1\" Then\r\n MsgBox \"Distinto de '-1' \"\r\nEnd If\r\n"
                "'Comprobar letras\r\n     " + t + ".SetText \"qwerty\"\r\nIf " + t +
                ".Text <> \"qwerty\" Then\r\n MsgBox \"Distinto de 'qwerty'\"\r\nEnd If\r\n"
                "'Comprobar n\xFAmeros\r\n     " + t + ".SetText \"0123456789\"\r\nIf " + t +
                ".Text <> \"0123456789\" Then\r\n MsgBox \"Distinto de '0123456789' \"\r\n"
                "End If\r\n'Comprobar rango\r\n     " + t + ".SetText \"1\"\r\n     " + t +
                ".SetText \"500\"\r\n\r\n"),
            std::string::npos)
      << script->GenScript(false);
}

// Statement rows built with New2: arguments are trimmed, a step of 1 is left out, IF is written
// with a lowercase then. A final level argument indents by 5 blanks per level above 1, so 5 at
// level 2 and 10 at level 3.
TEST_F(ScriptRowsTest, StatementRowsWriteTheirLineAndSayWhetherTheyCloseABlock) {
  TTestPartner script;
  const struct {
    const char* name;
    std::shared_ptr<TTPItem> row;
    std::string line;
    bool closes;
  } cases[] = {
      {"a loop of step 1", TTPItem::New2(script, "FOR", " i ", false, " 1", "10 ", "1"),
       "For i = 1 To 10\r\n", false},
      {"a loop of step 2 one level in",
       TTPItem::New2(script, "FOR", "n", true, "2", "20", " 2 ", "true", 2),
       "     For n = 2 To 20 Step 2\r\n", false},
      {"its end", TTPItem::New2(script, "NEXT", "i", false, "1", "10", "1", "true", 2),
       "     Next\r\n", true},
      {"a condition", TTPItem::New2(script, "IF", "i", true, "1", "10", "1", " i > 3 "),
       "If i > 3 then\r\n", false},
      {"its other branch keeps the flag", TTPItem::New2(script, "ELSE", "i", true),
       "Else\r\n", true},
      {"its end", TTPItem::New2(script, "ENDIF"), "End if\r\n", true},
      {"a loop while", TTPItem::New2(script, "DOWHILE", "i", false, "1", "10", "1", "x < 3"),
       "Do While x < 3\r\n", false},
      {"its end", TTPItem::New2(script, "LOOP"), "Loop\r\n", true},
      {"a statement of the developer's, three levels in",
       TTPItem::New2(script, "SENTENCIA", "i", false, "1", "10", "1", " MsgBox \"fin\" ", 3),
       "          MsgBox \"fin\"\r\n", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.row->GenScript(), c.line) << c.name;
    EXPECT_EQ(c.row->lFin, c.closes) << c.name;
    // Each row built here by New2, whatever its kind, comes back with lBucle set and lChecked
    // clear.
    EXPECT_TRUE(c.row->lBucle && !c.row->lChecked) << c.name;
  }
  EXPECT_EQ(cases[0].row->GenScript("", 0, true), "\r\nFor i = 1 To 10\r\n") << "a blank first";
}

// Writes the inspection page of a dialog holding a two-page folder, an empty combo and a field on
// the folder's second page, then of a window with a two-level menu, and checks the HTML by the
// order of its parts.
TEST_F(ScriptRowsTest, TheInspectionPageShowsAFoldersPagesAnEmptyComboAndAWindowsMenu) {
  dialog_->SetText("Carpeta");
  auto folder = std::make_shared<ui::TFolder>();
  std::vector<Value> args = Positional(15, {{1, Num(10)}, {2, Num(10)},
                                            {3, Value::NewArray({Text("&Datos"), Text("Otros")})},
                                            {5, Owner()}, {9, Bool(true)}, {11, Num(300)},
                                            {12, Num(150)}});
  folder->New(Args(std::span<Value>(args)));
  Show();
  Variable empty{Text("")};
  // The combo, and later the page field, are added after Show, yet the page lists both, so
  // FWVERINFO walks the controls as they stand when it runs.
  Combo(30, 10, empty, Value::NewArray());
  ASSERT_EQ(folder->aDialogs.size(), 2u);
  auto page_field = std::make_shared<ui::TGet>();
  Variable in_page{Text("ABC")};
  std::vector<Value> get = Positional(29, {{1, Num(10)}, {2, Num(10)}, {3, in_page.block},
                                           {4, Value::FromObject(folder->aDialogs[1])},
                                           {5, Num(60)}, {6, Num(22)}, {7, Text("@!")},
                                           {14, Bool(true)}});
  // Owned by aDialogs[1], the second page, so its row must follow both tab rows.
  page_field->New(Args(std::span<Value>(get)));
  auto page = THtml::New(os::WindowsPathOf(Path("pagina.htm")), "P");
  FWVERINFO(*dialog_, *page);
  ASSERT_TRUE(page->End());
  const std::string html = ReadAll(Path("pagina.htm"));
  const auto at = [&](std::string_view part) { return html.find(part); };
  EXPECT_NE(at("<h3>TFOLDER</h3>"), std::string::npos) << html;
  EXPECT_LT(at("<h3>TFOLDER</h3>"), at("Solapa :\"&amp;Datos\""));
  EXPECT_LT(at("Solapa :\"&amp;Datos\""), at("Solapa :\"Otros\""));
  EXPECT_LT(at("Solapa :\"Otros\""), at("\"ABC\" Tipo \"C\" Picture: \"@!\""))
      << "the second page's field after its page's row";
  EXPECT_NE(at("<td valign =\"\" align =\"\"width=\"120\"><strong>Solapa :"), std::string::npos);
  EXPECT_NE(at("Elementos :          0<br>&nbsp;</td>"), std::string::npos)
      << "an empty combo box counts 0 in ten places";

  // The item text holds & and <b>, so the page shows &amp; and &lt;b&gt;, and the submenu item
  // sits one level in, behind three &nbsp;.
  auto window = ui::TWindow::New(0, 0, 200, 300, "Principal", 0, true);
  auto bar = ui::TMenu::New();
  auto sub = ui::TMenu::New(true);
  sub->Add(ui::TMenuItem::New("&Nuevo <b>"));
  bar->Add(ui::TMenuItem::NewPopup("&Archivo", sub), true);
  auto window_page = THtml::New(os::WindowsPathOf(Path("ventana.htm")), "V");
  window->SetMenu(bar);
  FWVERINFO(*window, *window_page);
  ASSERT_TRUE(window_page->End());
  const std::string w = ReadAll(Path("ventana.htm"));
  EXPECT_NE(w.find("<h3>TWINDOW</h3></td>\r\n<td valign =\"\" align =\"\">\"Principal\"<br>"),
            std::string::npos) << w;
  EXPECT_NE(w.find("<strong>Informaci\xF3n del men\xFA</strong>"), std::string::npos) << w;
  EXPECT_NE(w.find("&amp;Archivo<br>&nbsp;&nbsp;&nbsp;&amp;Nuevo &lt;b&gt;<br>"), std::string::npos)
      << "the submenu one level in: " << w;
}

// A frame's script is built from its active child, whose row comes first. The frame's attach has
// no class name and an upper-case application name. The child is attached with tpAttachChild; the
// trailing blank of its caption is dropped and the leading one kept.
TEST_F(ScriptRowsTest, AFramesScriptIsItsActiveChildsAndAFolderSelectsEachPage) {
  auto frame = ui::TMdiFrame::New(0, 0, 400, 500, "Contabilidad", 0, nullptr, true);
  ASSERT_TRUE(frame);
  frame->Activate();
  auto child = ui::TMdiChild::New(10, 10, 200, 300, " Agenda ", 0, nullptr, frame.get(), true);
  ASSERT_TRUE(child);
  child->Activate();
  auto script = TTestPartner::New(Value::FromObject(frame));
  ASSERT_FALSE(script->aItems.empty());
  EXPECT_EQ(script->aItems[0]->cxClassName, "TMDICHILD") << "the frame gives way to its child";
  EXPECT_EQ(script->GenScript(false),
            "Window(\"Application=TOOLS_TEST Caption='Contabilidad'\").Attach\r\n\r\n"
            "Window(\" Caption=' Agenda'\", tpAttachChild).Attach\r\n\r\n");

  dialog_->SetText("Carpeta");
  auto folder = std::make_shared<ui::TFolder>();
  // The first tab caption carries & and a trailing blank, yet the TextSelect line below expects
  // plain Datos, so both are stripped when a page is selected.
  std::vector<Value> args = Positional(15, {{1, Num(10)}, {2, Num(10)},
                                            {3, Value::NewArray({Text("&Datos "), Text("Otros")})},
                                            {5, Owner()}, {9, Bool(true)}, {11, Num(300)},
                                            {12, Num(150)}});
  folder->New(Args(std::span<Value>(args)));
  Show();
  ASSERT_EQ(folder->aDialogs.size(), 2u);
  const std::string text = Script();
  EXPECT_EQ(LinesWith(text, "TFOLDER"),
            (std::vector<std::string>{"     GUIObject(\"ClassName=TFOLDER\").Attach\r",
                                      "GUIObject(\"ClassName=TFOLDER\").Attach\r"}))
      << "the page shown is marked; the hidden one is not: " << text;
  EXPECT_NE(text.find("\r\n\r\n'Solapa 1 de la carpeta \r\nGUIObject(\"ClassName=TFOLDER\").Attach\r\n"
                      "GUIObject.TextSelect \"Datos\"\r\n\r\n"),
            std::string::npos)
      << text;
}

TEST_F(ScriptRowsTest, TheEditorsCaptionOfARowAndTheFlashOfItsWindow) {
  Label(10, 10, "Nombre:");
  Variable name{Text("    ")};
  auto field = Field(10, 90, name);
  Show();
  auto script = TTestPartner::New(Value::FromObject(dialog_));
  ASSERT_EQ(script->aItems.size(), 2u);
  TTPItem& row = *script->aItems[1];
  row.GenScript();  // the field's level becomes 2
  // The caption is the level's five blanks and the class name, padded to 100 pixels in the default
  // GUI font, then Label=Nombre:, 13 characters long. After it comes the field's window text, here
  // only blanks.
  const std::string caption = row.GetCaption();
  ASSERT_EQ(caption.substr(0, 9), "     TGET") << caption;
  const size_t label = caption.find("Label=Nombre:");
  ASSERT_NE(label, std::string::npos) << caption;
  EXPECT_EQ(caption.substr(label).find_first_not_of(' ', 13), std::string::npos)
      << "the window text of an empty field follows the blanks: " << caption;
  gui::Dc dc = gui::GetDC(0);
  dc.SelectObject(gui::GetStockFont(gui::kDefaultGuiFont));
  // Measured after the five leading blanks: the padded part reaches 100 pixels and one character
  // less does not, so padding stops at the first character that reaches the width.
  EXPECT_GE(gui::GetTextExtentPoint32(dc, caption.substr(5, label - 5)).cx, 100);
  EXPECT_LT(gui::GetTextExtentPoint32(dc, caption.substr(5, label - 6)).cx, 100)
      << "filled to 100 pixels, no more";
  auto statement = TTPItem::New2(*script, "FOR", "i", false, "1", "5", "1", "true", 2);
  // A statement row's caption is its level-2 line without the closing \r\n.
  EXPECT_EQ(statement->GetCaption(), "     For i = 1 To 5");

  const gui::ColorRef corner = driver_.Capture(field->hWnd)->Pixel(1, 1);
  const gui::ColorRef centre = driver_.Capture(field->hWnd)->Pixel(20, 10);
  FLASH(field->hWnd);
  // XOR with 0xFFFFFF inverts all three colour channels; the second FLASH XORs again and brings
  // back the corner's colour.
  EXPECT_EQ(driver_.Capture(field->hWnd)->Pixel(1, 1), corner ^ 0xFFFFFFu) << "inverted";
  EXPECT_EQ(driver_.Capture(field->hWnd)->Pixel(20, 10), centre) << "only the frame";
  FLASH(field->hWnd);
  EXPECT_EQ(driver_.Capture(field->hWnd)->Pixel(1, 1), corner) << "restored";
}

// A bitmap button is scripted commented out: a comment naming it by its tooltip, then GUIObject by
// control ID and a click at 3, 3, followed by the hint and the commented attach for a window it
// may open. A window's button bar then appears twice on its page.
TEST_F(ScriptRowsTest, APictureButtonWithATooltipIsScriptedCommentedOutAndABarReportedTwice) {
  dialog_->SetText("Facturas");
  auto picture_button = Make<ui::TBtnBmp>(Positional(20, {{1, Num(10)}, {2, Num(10)}, {3, Num(30)},
                                                         {4, Num(30)}, {5, Text("FOTO")},
                                                         {10, Owner()}}));
  picture_button->cToolTip = "Imprimir";
  Show();
  const std::string text = Script();
  const std::string id = std::to_string(gui::GetDlgCtrlID(picture_button->hWnd));
  // GETDLGCTRLID gives 0 for no window, so the expected statement needs a real, non-zero id.
  ASSERT_NE(id, "0");
  const std::string attach = "Window(\"Application=tools_test ClassName='#32770' "
                             "Caption='Facturas'\").Attach";
  EXPECT_NE(text.find("\r\n     'Bot\xF3n Imprimir\r\n     'GUIObject(\"TypeName=GUIObject ID=" + id +
                      "\").Attach\r\n     'GUIObject.Click 3, 3\r\n\r\n\r\n'Si la pulsaci\xF3n "
                      "del bot\xF3n lleva a otra ventana, incluir su script y descomentar la "
                      "l\xEDnea siguiente\r\n'" + attach + "\r\n\r\n\r\n"),
            std::string::npos)
      << text;

  // A window's button bar: its own row after the window's, then again among its controls.
  auto window = ui::TWindow::New(0, 0, 200, 300, "Barra", 0, true);
  ASSERT_TRUE(window);
  std::vector<Value> bar_args(10);
  bar_args[0] = Value::FromObject(window);
  auto bar = std::make_shared<ui::TBar>();
  bar->New(Args(std::span<Value>(bar_args)));
  // A 21-slot list for a button on the bar, carrying the picture name FOTO and the text Imprimir,
  // which the page prints after FOTO.
  std::vector<Value> args = Positional(21, {{1, Text("FOTO")}, {8, Value::FromObject(bar)},
                                            {11, Text("Imprimir")}});
  std::make_shared<ui::TBtnBmp>()->NewBar(Args(std::span<Value>(args)));
  auto page = THtml::New(os::WindowsPathOf(Path("barra.htm")), "B");
  FWVERINFO(*window, *page);
  ASSERT_TRUE(page->End());
  const std::string html = ReadAll(Path("barra.htm"));
  EXPECT_EQ(LinesWith(html, "<h3>TBAR</h3>").size(), 2u) << html;
  EXPECT_NE(html.find("Elementos :     1<br>"), std::string::npos) << html;
  EXPECT_NE(html.find("<br>\r\nFOTO<br>\"\",\"Imprimir\"<br>ID:"), std::string::npos)
      << "the picture, its name, the caption and the tooltip: " << html;
}

TEST_F(ScriptRowsTest, TheToolsHelpersByName) {
  Show();
  // Four-number rectangles exclude their far edges: rectangles meeting only at 10 do not
  // intersect, and a point at 10 on either axis is outside. SETPATHSTORE with an argument stores
  // the path; without one it returns the stored path.
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"INTERSECTRECT({0, 0, 10, 10}, {5, 5, 20, 20})", ".t."},
      {"INTERSECTRECT({0, 0, 10, 10}, {10, 0, 20, 10})", ".f."},
      {"PTINRECT(0, 0, {0, 0, 10, 10})", ".t."},
      {"PTINRECT(10, 5, {0, 0, 10, 10})", ".f."},
      {"PTINRECT(5, 10, {0, 0, 10, 10})", ".f."},
      {"SETPATHSTORE('d:\\scripts\\')", "d:\\scripts\\"},
      {"SETPATHSTORE()", "d:\\scripts\\"},
      {"GETDLGCTRLID(0)", "0"},
      {"BMPWIDTH(CREATECOMPATIBLEBITMAP(CREATECOMPATIBLEDC(0), 7, 3))", "7"},
      {"BMPHEIGHT(CREATECOMPATIBLEBITMAP(0, 7, 3))", "3"},
      {"BMPWIDTH(0)", "0"},
      {"TTESTPARTNER(0):cLastType", ""},
      {"NID(0, 0)", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CVALTOCHAR(expr::Evaluate(c.expression)), c.value) << c.expression;
  }
}

}  // namespace
}  // namespace xb::tools::test
