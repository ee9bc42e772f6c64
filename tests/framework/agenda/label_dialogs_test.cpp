// The labels' dialogs as a user meets them, with keys and the mouse through the message loop: a
// new format typed into the editor and chosen in the formats list (every stored row checked),
// an existing one changed from the list's key letter (its rows rewritten in place), a duplicate
// code refused, the token help, and the labels dialog with its selection and filter. Each dialog
// is saved as a PNG into $XB_PNG_DIR when that is set, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/agenda/address_labels.h"
#include "framework/agenda/label_format_dialogs.h"
#include "framework/agenda/label_formats.h"
#include "framework/agenda/label_selection.h"
#include "platform/gui/controls_tooltip.h"
#include "platform/gui/message_ids.h"
#include "platform/os/clock.h"
#include "platform/xbase/object.h"
#include "tests/platform/kit/pdf_tools.h"
#include "tests/framework/agenda/labels_fixture.h"
#include "ui/look/btnbmp.h"
#include "ui/look/button_strip.h"

namespace xb::framework {
namespace label_dialogs_test {

using namespace xb::literals;

class LabelDialogsTest : public testing::LabelsTest {
 protected:
  // Saves the window as <name>.png into $XB_PNG_DIR (nothing when unset).
  void Picture(gui::Hwnd window, const std::string& name) {
    const char* folder = std::getenv("XB_PNG_DIR");
    if (folder == nullptr) return;
    EXPECT_EQ(driver_.SavePng(window, std::string(folder) + "/" + name + ".png"), "");
  }
  gui::Hwnd Item(gui::Hwnd dialog, int id) {
    const gui::Hwnd item = driver_.FindById(dialog, id);
    EXPECT_NE(item, 0u) << id;
    return item;
  }
  // Clicks the field and types over what it holds.
  void TypeOver(gui::Hwnd dialog, int id, const std::string& text) {
    const gui::Hwnd field = Item(dialog, id);
    driver_.Click(field);
    driver_.PressKey(gui::VK_HOME);
    for (int i = 0; i < 70; ++i) driver_.PressKey(gui::VK_DELETE);
    driver_.Type(field, text);
  }
};

// A new format: the list's Añadir, every field typed, Aceptar; then Seleccionar gives it to the
// caller. Every stored row is read back.
TEST_F(LabelDialogsTest, ANewFormatTypedIntoTheEditorIsStoredWhole) {
  std::optional<ChosenFormat> chosen;
  driver_.WhenWindowOpens([&](gui::Hwnd list) {
    Picture(list, "formats");
    driver_.WhenWindowOpens([&](gui::Hwnd editor) {
      Picture(editor, "format-editor");
      TypeOver(editor, 101, "7");
      TypeOver(editor, 102, "Sobres");
      TypeOver(editor, 150, "<NOMBRE>");
      TypeOver(editor, 151, "<DOMICILIO>");
      TypeOver(editor, 152, "<POSTAL> <POBLACION>");
      const std::pair<int, const char*> measures[] = {
          {103, "12.5"}, {106, "7.0"},  {105, "2.5"},  {104, "4.0"}, {112, "36.0"},
          {113, "70.0"}, {114, "4.5"},  {115, "297.0"}, {110, "3"},  {111, "8"}};
      for (const auto& [id, text] : measures) TypeOver(editor, id, text);
      driver_.Click(Item(editor, 550));
    });
    driver_.Click(Item(list, 300));
    driver_.PressKey(gui::VK_END);
    driver_.Click(Item(list, 303));
  });
  {
    LabelFormatTables tables;
    ASSERT_TRUE(tables.ok());
    chosen = FORMATOS(tables, nullptr);
  }
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->code, 7);
  EXPECT_EQ(TrimTrailingBlanks(chosen->name), "Sobres");
  EXPECT_EQ(Column("FmtAge1.dbf", "nCodFmt"), (std::vector<std::string>{"1", "7"}));
  EXPECT_EQ(Column("FmtAge1.dbf", "cNombFmt"), (std::vector<std::string>{"Formato Etiquetas 1", "Sobres"}));
  EXPECT_EQ(Column("FmtAge1.dbf", "cTipoLetra"), (std::vector<std::string>{"1", "\x01"}));
  const std::vector<std::string> lines = Column("FmtAge2.dbf", "cLinea");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.end()),
            (std::vector<std::string>{"<NOMBRE>", "<DOMICILIO>", "<POSTAL> <POBLACION>", "", "", ""}));
  const std::vector<std::string> codes = Column("FmtAge2.dbf", "nCodFmt");
  EXPECT_EQ(std::vector<std::string>(codes.begin() + 6, codes.end()), std::vector<std::string>(6, "7"));
  LabelFormatTables tables;
  const LabelFormat f = ReadLabelFormat(tables, 7);
  ASSERT_TRUE(f.layout.has_value());
  const LabelLayout& l = *f.layout;
  EXPECT_DOUBLE_EQ(l.nFilaIni, 12.5);
  EXPECT_DOUBLE_EQ(l.nColIni, 7.0);
  EXPECT_DOUBLE_EQ(l.nFilaMas, 2.5);
  EXPECT_DOUBLE_EQ(l.nColMas, 4.0);
  EXPECT_DOUBLE_EQ(l.nAlto, 36.0);
  EXPECT_DOUBLE_EQ(l.nAncho, 70.0);
  EXPECT_DOUBLE_EQ(l.nInter, 4.5);
  EXPECT_DOUBLE_EQ(l.nAltura, 297.0);
  EXPECT_EQ(l.nLabelRow, 3);
  EXPECT_EQ(l.nRowsPage, 8);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// The list's key letter M edits the current format; its rows are the same records afterwards.
TEST_F(LabelDialogsTest, AFormatChangedFromTheListsKeyIsRewrittenInPlace) {
  driver_.WhenWindowOpens([&](gui::Hwnd list) {
    driver_.Click(Item(list, 200));
    driver_.WhenWindowOpens([&](gui::Hwnd editor) {
      EXPECT_EQ(TrimTrailingBlanks(driver_.Text(Item(editor, 150))), "NOMBRE CLIENTE: <NOMBRE>");
      EXPECT_FALSE(driver_.IsEnabled(Item(editor, 101))) << "the code of a stored format stays";
      TypeOver(editor, 153, "<PROVINCIA>");
      TypeOver(editor, 111, "5");
      driver_.Click(Item(editor, 550));
    });
    driver_.PressKey('M');
    driver_.Click(Item(list, 305));
  });
  LabelFormatTables tables;
  EXPECT_FALSE(FORMATOS(tables, nullptr).has_value());

  EXPECT_EQ(Column("FmtAge2.dbf", "cLinea"),
            (std::vector<std::string>{"NOMBRE CLIENTE: <NOMBRE>", "DOMICILIO CLIENTE: <DOMICILIO>",
                                      "CODIGO POSTAL: <POSTAL>", "<PROVINCIA>", "", ""}));
  EXPECT_EQ(Column("FmtAge3.dbf", "nRowsPage"), std::vector<std::string>{"5"});
  EXPECT_EQ(Column("FmtAge3.dbf", "nInter"), std::vector<std::string>{"6"});
  // The header's lock went with the editor: another user may take it.
  db::WorkArea& other = Open(Data("FmtAge1.dbf"), "OTHERUSER");
  EXPECT_TRUE(other.RLock());
}

// Another user holds the format's header row: the editor does not open, after the usual second
// of retries and the lock message.
TEST_F(LabelDialogsTest, AFormatHeldElsewhereIsNotOpenedForAChange) {
  LabelFormatTables tables;
  db::WorkArea& other = Open(Data("FmtAge1.dbf"), "OTHERUSER");
  ASSERT_TRUE(other.RLock());
  // Were the editor to wait for ever, the other user lets go after a minute.
  clock_script_.At(60000, [&other] { other.Unlock(); });
  std::size_t windows_seen = 0;
  uint64_t waited = 0;
  driver_.WhenWindowOpens([&](gui::Hwnd list) {
    const uint64_t start = Millis();
    driver_.Click(Item(list, 301));
    waited = Millis() - start;
    windows_seen = driver_.opened().size();
    driver_.Click(Item(list, 305));
  });
  FORMATOS(tables, nullptr);

  EXPECT_EQ(windows_seen, 1u) << "no editor";
  EXPECT_GE(waited, 1000u);
  EXPECT_LT(waited, 2000u);
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string(
                            "El registro que se intenta procesar está bloqueado"_w)});
}

TEST_F(LabelDialogsTest, AnExistingCodeIsRefusedAndTheTokenHelpShowsTheFields) {
  std::vector<std::string> help;
  driver_.WhenWindowOpens([&](gui::Hwnd list) {
    driver_.WhenWindowOpens([&](gui::Hwnd editor) {
      TypeOver(editor, 101, "1");
      driver_.PressKey(gui::VK_TAB);
      driver_.WhenWindowOpens([&](gui::Hwnd tokens) {
        Picture(tokens, "token-help");
        for (int id = 101; id <= 108; ++id) help.push_back(driver_.Text(Item(tokens, id)));
        driver_.Click(Item(tokens, 520));
      });
      driver_.Click(Item(editor, 540));
      driver_.Click(Item(editor, 551));
    });
    driver_.Click(Item(list, 300));
    driver_.Click(Item(list, 305));
  });
  LabelFormatTables tables;
  FORMATOS(tables, nullptr);

  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, " Código de Formato Duplicado "_w);
  EXPECT_EQ(messages_.shown[0].title, " Valor no aceptado"_w);
  EXPECT_EQ(help, (std::vector<std::string>{
                      "Puede escribir Textos Fijos o Datos Variables",
                      "Para Escribir Datos Variables debe situarlos entre Angulos", "",
                      "Variables Utilizables", "", "<CLAVE>, <NOMBRE>, <DOMICILIO>, <POSTAL> ",
                      "<POBLACION>, <PROVINCIA>, <NIF>, <OBSERVA> ",
                      "<TELEFONO1>, <TELEFONO2>, <FAX>, <SUBCTA> "}));
  EXPECT_EQ(Column("FmtAge1.dbf", "nCodFmt"), std::vector<std::string>{"1"});
}

// The labels dialog: the format and the printer shown, the selection with its filter.
TEST_F(LabelDialogsTest, TheLabelsDialogShowsTheFormatAndLeadsToTheSelection) {
  AddNumberedContacts(3);
  AddContacts({{{{"cApellidos", "Zamora"}, {"cClave", "B"}}, /*marked=*/false},
               {{{"cApellidos", "Abad"}, {"cClave", "A"}}, /*marked=*/true}});
  Open(Data("Agenda.dbf"), "AGENDA");
  std::vector<std::string> shown;
  driver_.WhenWindowOpens([&](gui::Hwnd labels) {
    Picture(labels, "labels");
    for (const int id : {62, 63, 60, 61}) shown.push_back(std::string(TrimTrailingBlanks(driver_.Text(Item(labels, id)))));
    driver_.WhenWindowOpens([&](gui::Hwnd selection) {
      Picture(selection, "selection");
      driver_.WhenWindowOpens([&](gui::Hwnd filter) {
        Picture(filter, "filter");
        TypeOver(filter, 101, "B");
        driver_.PressKey(gui::VK_TAB);  // the key-to field takes "B" too
        EXPECT_EQ(TrimTrailingBlanks(driver_.Text(Item(filter, 102))), "B");
        TypeOver(filter, 102, "");
        driver_.Click(Item(filter, 718));
      });
      driver_.Click(Item(selection, 301));
      driver_.Click(Item(selection, 303));
    });
    driver_.Click(Item(labels, 718));
    driver_.Click(Item(labels, 510));
  });

  EXPECT_TRUE(ETAGENDA(nullptr, nullptr));

  EXPECT_EQ(shown, (std::vector<std::string>{" 1", "Formato Etiquetas 1", "No instalada", "No instalada"}));
  // Keys "K1", "K2", "K3", "B" and "A": from "B" on, all but the last.
  EXPECT_EQ(Column("Agenda.dbf", "lSelect"), (std::vector<std::string>{"T", "T", "T", "T", "F"}));
}

// The buttons of the contacts' selection and of the formats list are picture buttons: each shows
// its picture (its pressed one loaded too) over its caption, and its tooltip while the mouse rests
// on it.
TEST_F(LabelDialogsTest, TheListsButtonsShowTheirPicturesAndTooltips) {
  struct Button {
    int id;
    const char* picture;
    const char* pressed;
    std::string tooltip;
    std::string caption;
  };
  struct Case {
    const char* name;
    std::vector<Button> buttons;
    int exit;
  };
  const Case cases[] = {
      {"selection",
       {{300, "PBmpSel1", "PBmpSel2", "Sele(C)cionar Registro", "Seleccionar"},
        {301, "PBmpFil1", "PBmpFil2", std::string("Establecer Filt(R)o de Selección"_w), "Filtrar"},
        {302, "PBmpFon1", "PBmpFon2", "(F)uentes, Selecionar Tipo de Letra", "Fuentes"},
        {303, "PBmpEnd1", "PBmpEnd2", std::string("(S)alir y Abandonar Filtro de Selección"_w), "Salir"}},
       303},
      {"formats",
       {{300, "PBmpAdd1", "PBmpAdd2", std::string("(A)ñadir nuevos formatos de etiquetas"_w), std::string("Añadir"_w)},
        {301, "PBmpMod1", "PBmpMod2", "(M)odificar los Formatos de Etiquetas", "Modificar"},
        {302, "PBmpDel1", "PBmpDel2", "(E)liminar el Formato Seleccionado", "Eliminar"},
        {303, "PBmpSel1", "PBmpSel2", "Sele(C)cionar Registro", "Seleccionar"},
        {304, "PBmpFon1", "PBmpFon2", "(F)uentes, Selecionar Tipo de Letra", "Fuentes"},
        {305, "PBmpEnd1", "PBmpEnd2", "(S)alir y Abandonar Formatos de Etiquetas", "Salir"}},
       305},
  };
  os::ManualClock clock;
  os::ScopedClock clock_guard(clock);
  // The picture of strip slot `slot` was found in the resources (a missing one leaves it empty).
  const auto loaded = [](int slot) {
    return slot > 0 && ui::GETACBTNS()[slot - 1].width == 20 && ui::GETACBTNS()[slot - 1].height == 20;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int checked = 0;
    driver_.WhenWindowOpens([&](gui::Hwnd dialog) {
      for (const Button& b : c.buttons) {
        SCOPED_TRACE(b.id);
        const gui::Hwnd hwnd = Item(dialog, b.id);
        auto* button = dynamic_cast<ui::TBtnBmp*>(ui::TControl::FromHwnd(hwnd));
        ASSERT_NE(button, nullptr) << "a picture button";
        EXPECT_EQ(button->cResName1, b.picture);
        EXPECT_TRUE(loaded(button->hBmpPal1)) << b.picture;
        EXPECT_EQ(button->cResName2, b.pressed);
        EXPECT_TRUE(loaded(button->hBmpPal2)) << b.pressed;
        EXPECT_EQ(button->cCaption, b.caption);
        driver_.MoveTo(hwnd, {10, 10});
        driver_.AdvanceClock(600);
        std::string tip;
        gui::EnumWindows([&](gui::Hwnd w) {
          if (gui::GetClassName(w) == gui::kToolTipClass && gui::IsWindowVisible(w)) {
            tip = gui::GetWindowText(w);
          }
          return true;
        });
        EXPECT_EQ(tip, b.tooltip);
        driver_.MoveTo(dialog, {2, 2});
        driver_.AdvanceClock(600);
        ++checked;
      }
      driver_.Click(Item(dialog, c.exit));
    });
    if (std::string(c.name) == "selection") {
      LABELFILTER(Open(Data("Agenda.dbf"), "AGENDA"), nullptr);
    } else {
      LabelFormatTables tables;
      FORMATOS(tables, nullptr);
    }
    EXPECT_EQ(checked, static_cast<int>(c.buttons.size()));
  }
}

// The font button asks the host's chooser; its answer is stored as the header's character. A
// program without a chooser says so and the font stays.
TEST_F(LabelDialogsTest, TheFontButtonAsksTheHostsChooser) {
  struct Case {
    const char* name;
    bool with_chooser;
    const char* stored;  // cTipoLetra of format 1 afterwards
    std::size_t messages;
  };
  const Case cases[] = {{"without a chooser", false, "1", 1}, {"the host chooses 50", true, "2", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    std::optional<testing::ScopedFunction> chooser;
    if (c.with_chooser) {
      chooser.emplace("TI_SELECFONT", [](Args) -> Value { return Value::Int(50); });
    }
    driver_.WhenWindowOpens([&](gui::Hwnd list) {
      driver_.WhenWindowOpens([&](gui::Hwnd editor) {
        driver_.Click(Item(editor, 420));
        driver_.Click(Item(editor, 550));
      });
      driver_.Click(Item(list, 301));
      driver_.Click(Item(list, 305));
    });
    LabelFormatTables tables;
    FORMATOS(tables, nullptr);
    EXPECT_EQ(Column("FmtAge1.dbf", "cTipoLetra"), std::vector<std::string>{c.stored});
    EXPECT_EQ(messages_.shown.size(), c.messages);
  }
}

// Deleting from the list: the confirmation, then the format's rows go and the list moves back.
TEST_F(LabelDialogsTest, AFormatDeletedFromTheListLosesAllItsRows) {
  {
    LabelFormatTables tables;
    LabelFormat second = ReadLabelFormat(tables, 1);
    second.nCodFmt = 2;
    ASSERT_TRUE(ACTETIQ(tables, second, /*is_new=*/true));
  }
  std::optional<ChosenFormat> chosen;
  driver_.WhenWindowOpens([&](gui::Hwnd list) {
    driver_.Click(Item(list, 200));
    driver_.PressKey(gui::VK_END);
    driver_.WhenWindowOpens([&](gui::Hwnd confirmation) {
      Picture(confirmation, "delete-confirmation");
      driver_.Click(Item(confirmation, 552));
    });
    driver_.Click(Item(list, 302));
    driver_.Click(Item(list, 303));
  });
  LabelFormatTables tables;
  chosen = FORMATOS(tables, nullptr);

  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(chosen->code, 1) << "the list moved back to the format before";
  EXPECT_EQ(Column("FmtAge1.dbf", "nCodFmt"), (std::vector<std::string>{"1", "*2"}));
  const std::vector<std::string> codes = Column("FmtAge2.dbf", "nCodFmt");
  EXPECT_EQ(std::vector<std::string>(codes.begin() + 6, codes.end()), std::vector<std::string>(6, "*2"));
  EXPECT_EQ(Column("FmtAge3.dbf", "nCodFmt"), (std::vector<std::string>{"1", "*2"}));
}

// Imprimir in the labels dialog closes it and prints the shown format's labels.
TEST_F(LabelDialogsTest, PrintingFromTheLabelsDialog) {
  InstallPrinter();
  AddNumberedContacts(2);
  Open(Data("Agenda.dbf"), "AGENDA");
  testing::ScopedFunction chooser("TI_SELDESTINO", [](Args) -> Value {
    auto chosen = std::make_shared<DynamicObject>("TDESTINO");
    chosen->AddMember("lOk", Value::Logical(true));
    chosen->AddMember("lPreview", Value::Logical(false));
    chosen->AddMember("cFileDst", Value::Text("C:\\DATA\\Etiquetas.pdf"));
    return Value::FromObject(chosen);
  });
  gui::Hwnd labels = 0;
  driver_.WhenWindowOpens([&](gui::Hwnd window) {
    labels = window;
    driver_.Click(Item(window, 505));
  });

  EXPECT_TRUE(ETAGENDA(nullptr, nullptr));

  EXPECT_FALSE(gui::IsWindow(labels)) << "the labels dialog closed";
  const auto pages = kit::testing::PdfPageTexts(Path("DATA/Etiquetas.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("NOMBRE CLIENTE: Cliente 2"), std::string::npos) << pages[0];
}

}  // namespace label_dialogs_test
}  // namespace xb::framework
