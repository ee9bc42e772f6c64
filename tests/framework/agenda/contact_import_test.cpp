// Contacts imported from a company's subaccounts and workers, through the range dialog and the
// incremental code search, driven by keys and clicks; the refused append; the subaccount field of
// the card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/agenda/address_book.h"
#include "framework/agenda/contact_import.h"
#include "framework/users/users_files.h"
#include "platform/gui/message_ids.h"
#include "tests/framework/agenda/address_book_fixture.h"

namespace xb::framework::testing {
namespace {

using namespace xb::literals;

// One row of the company's subaccount table, its members in the same order as the table's columns.
// Each is given as UTF-8 and converted to the table's code page when stored.
struct Subaccount {
  std::string code, title, nif, street, town, province, postal, phone, fax, email;
};

class ContactImportTest : public AddressBookTest {
 protected:
  // C:\EMP001\SubCta.dbf (the accounting folder of the company) with order 1 by code, 2 by name.
  void MakeSubaccounts(const std::vector<Subaccount>& rows) {
    std::vector<std::vector<Value>> values;
    for (const Subaccount& s : rows) {
      std::vector<Value> v;
      // This pointer list must follow the field list passed to MakeTable below, one for one;
      // reordering either puts every value in the wrong column.
      for (const std::string* f : {&s.code, &s.title, &s.nif, &s.street, &s.town, &s.province,
                                   &s.postal, &s.phone, &s.fax, &s.email}) {
        // Text is stored as CP1252, so accented names such as "Talleres Gómez S.L." must be read
        // back through Utf8FromCp1252 before being compared.
        v.push_back(Value::Text(Cp1252FromUtf8(*f)));
      }
      values.push_back(std::move(v));
    }
    MakeTable("C:\\EMP001\\SubCta.dbf",
              {{"COD", 'C', 12, 0},
               {"TITULO", 'C', 40, 0},
               {"NIF", 'C', 15, 0},
               {"DOMICILIO", 'C', 40, 0},
               {"POBLACION", 'C', 30, 0},
               {"PROVINCIA", 'C', 30, 0},
               {"CODPOSTAL", 'C', 5, 0},
               {"TELEF01", 'C', 12, 0},
               {"FAX01", 'C', 12, 0},
               {"EMAIL", 'C', 50, 0}},
              values);
    // The tag Codigo becomes order 1 and the tag Titulo becomes order 2. The code search test
    // checks the source's CurrentOrder against these two numbers.
    Index("C:\\EMP001\\SubCta.dbf", {{"Codigo", "COD"}, {"Titulo", "Upper(TITULO)"}});
  }
  // Three 430 codes in a row and one 572 code let the range tests find gaps and bounds. The first
  // street is longer than the 35 characters a contact keeps.
  static std::vector<Subaccount> Accounts() {
    return {
        {"430000000001", "Talleres Gómez S.L.", "B11111111",
         "Polígono Industrial de las Cabezas, nave 14, puerta B", "Getafe", "Madrid", "28901",
         "916000001", "916000091", "talleres@gomez.es"},
        {"430000000002", "Almacenes Ruiz", "B22222222", "C/ Ancha 2", "León", "León", "24001",
         "987000002", "", ""},
        {"430000000003", "Distribuciones Sur", "B33333333", "C/ Real 3", "Huelva", "Huelva",
         "21001", "959000003", "", "sur@correo.es"},
        {"572000000001", "Banco del Norte", "A44444444", "C/ Banca 1", "Oviedo", "Asturias",
         "33001", "985000004", "", ""},
    };
  }
  // The range dialog opened with the letter P: fills the bounds and accepts.
  void ImportRange(AddressBook& book, const std::string& from, const std::string& to) {
    // The first lambda presses P in the book and the second runs once the dialog is up. Controls
    // 100 and 101 take the lower and upper bounds, and 550 accepts. A non-empty returned title is
    // taken to mean the dialog opened.
    const std::string title = WithDialog([&] { Char(book, 'p'); },
                                         [&](gui::Hwnd dialog) {
                                           Fill(dialog, 100, from);
                                           Fill(dialog, 101, to);
                                           driver_.Click(driver_.FindById(dialog, 550));
                                         });
    EXPECT_FALSE(title.empty()) << "the range dialog opened";
  }
};

TEST_F(ContactImportTest, ARangeOfSubaccountsBecomesContactsWithEveryField) {
  // With one contact already stored, Stored() lists it first, so the three imported subaccounts
  // are rows 1 to 3.
  MakeAgenda({FiveContacts()[0]});
  MakeSubaccounts(Accounts());
  ShowHost('2');
  AddressBook& book = OpenBook("AGENDA(.T., {'CLI'})");
  // The P among these letters is the key ImportRange presses.
  EXPECT_EQ(book.letters, "AMEZLITFPS");
  KeepPng(book.window->hWnd, "agenda_window_subaccounts.png");
  ImportRange(book, "430000000001", "430000000003");
  const auto rows = Stored();
  ASSERT_EQ(rows.size(), 4u);
  // The 13 stored fields in order. Position 9 holds the CLI passed to AGENDA and position 11 holds
  // the subaccount code. The street keeps its first 35 characters: "Polígono Industrial de las
  // Cabezas," ends exactly at the comma.
  const std::vector<std::string> first = {
      "Talleres Gómez S.L.", "B11111111", "Polígono Industrial de las Cabezas,", "Getafe",
      "Madrid", "28901", "916000001", "", "916000091", "CLI", "", "430000000001",
      "talleres@gomez.es"};
  EXPECT_EQ(rows[1], first) << "every field; the street cut to 35 characters";
  EXPECT_EQ(rows[3][0], "Distribuciones Sur");
  EXPECT_EQ(rows[3][11], "430000000003");
  // The browse counts the existing contact plus the three imports.
  EXPECT_EQ(book.browse->LogicLen(), 4);
}

TEST_F(ContactImportTest, OnlyTheSubaccountsThatExistInTheRangeAreImported) {
  MakeAgenda({});
  MakeSubaccounts(Accounts());
  ShowHost('2');
  AddressBook& book = OpenBook("AGENDA(.T., {'CLI'})");
  struct Case {
    const char* name;
    std::string from, to;
    std::size_t added;
    bool message;
  };
  // The cases run one after another on the same book, so the totals accumulate: 1, then 3, then 3,
  // then 3. The second case adds two rows even though 430000000002 was imported by the first, so a
  // code already in the book is not skipped.
  const Case cases[] = {
      {"only the middle code exists", "430000000002", "430000000002", 1, false},
      {"a gap before and after", "430000000001", "430000000002", 2, false},
      {"above every code", "600000000000", "700000000000", 0, true},
      {"the last bound below the first", "430000000003", "430000000001", 0, true},
  };
  std::size_t stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The count of message boxes is taken before each case, so only a box shown by this case's
    // import is checked.
    const std::size_t boxes = driver_.boxes().size();
    ImportRange(book, c.from, c.to);
    stored += c.added;
    EXPECT_EQ(Stored().size(), stored);
    if (c.message) {
      ASSERT_EQ(driver_.boxes().size(), boxes + 1);
      EXPECT_EQ(driver_.boxes().back().text,
                "No existen SUBCUENTAS para importar entre los datos introducidos");
      EXPECT_EQ(driver_.boxes().back().title, " Proceso terminado");
    } else {
      EXPECT_EQ(driver_.boxes().size(), boxes);
    }
  }
}

TEST_F(ContactImportTest, ARefusedAppendIsSkippedCountedAndToldNeverWrittenOverAContact) {
  MakeAgenda(FiveContacts());
  MakeSubaccounts(Accounts());
  ShowHost('2');
  AddressBook& book = OpenBook("AGENDA(.T., {'CLI'})");
  // This snapshot is compared after the lock is gone, to show that none of the three refused
  // appends landed on an existing record.
  const auto before = Stored();
  {
    RecordHolder holder(Path("DATA/Agenda.dbf"), 0);  // the whole table locked elsewhere
    ASSERT_TRUE(holder.holding());
    ImportRange(book, "430000000001", "430000000003");
  }
  EXPECT_EQ(Stored(), before) << "no contact was written over";
  EXPECT_TRUE(fatal_.empty()) << "no write was tried without its record";
  ASSERT_FALSE(driver_.boxes().empty());
  // The text carries the number of refused appends: the range 430000000001 to 430000000003 holds
  // three subaccounts, and all three are refused.
  EXPECT_NE(driver_.boxes().back().text.find("No se han podido añadir 3 contactos"_w),
            std::string::npos)
      << driver_.boxes().back().text;
}

TEST_F(ContactImportTest, TheCodeSearchPicksABoundByCodeOrByName) {
  MakeAgenda({});
  MakeSubaccounts(Accounts());
  ShowHost('2');
  AddressBook& book = OpenBook("AGENDA(.T., {'CLI'})");
  // This is the subaccount work area the book reads from. Its order and current record show what
  // the incremental search is doing.
  db::WorkArea* source = AreaNamed(book.source);
  std::string from_text, to_focus;
  WithDialog([&] { Char(book, 'p'); },
             [&](gui::Hwnd dialog) {
               const gui::Hwnd from = driver_.FindById(dialog, 100);
               EXPECT_EQ(Utf8FromCp1252(driver_.Text(driver_.FindById(dialog, 90))),
                         "Subcuenta inicial");
               // "+" opens the search: "4" turns it to codes, "9" matches nothing and is refused.
               driver_.WhenWindowOpens([&](gui::Hwnd search) {
                 EXPECT_EQ(gui::GetWindowText(search), " Búsqueda incremental subcuenta"_w);
                 const gui::Hwnd field = driver_.FindById(search, 100);
                 const gui::Hwnd label = driver_.FindById(search, 99);
                 EXPECT_EQ(driver_.Text(label), "NOMBRE");
                 // The search starts with control 102 checked and the label at NOMBRE, with the
                 // four controls below disabled.
                 EXPECT_TRUE(driver_.IsChecked(driver_.FindById(search, 102)));
                 for (int id : {109, 108, 110, 111})
                   EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(search, id))) << id;
                 KeepPng(search, "agenda_code_search.png");
                 // A leading digit switches the search to codes: the label becomes CODIGO and the
                 // source moves to order 1.
                 driver_.Type(field, "4");
                 EXPECT_EQ(driver_.Text(label), "CODIGO");
                 EXPECT_EQ(source->CurrentOrder(), 1);
                 // "49" would be the prefix of no code, so the keystroke is refused and the field
                 // keeps "4".
                 driver_.Type(field, "9");
                 EXPECT_EQ(TrimBlanks(driver_.Text(field)), "4") << "a prefix of no code";
                 // "4" followed by "30000000002" spells 430000000002, and the source is positioned
                 // on that record. Control 104 then picks it.
                 driver_.Type(field, "30000000002");
                 EXPECT_EQ(Utf8FromCp1252(TrimBlanks(source->GetField(0).AsText())),
                           "430000000002");
                 driver_.Click(driver_.FindById(search, 104));
               });
               // Typing "+" in the first bound opens the search. The picked code lands in the
               // field and focus moves to the second bound.
               driver_.Type(from, "+");
               from_text = TrimBlanks(driver_.Text(from));
               EXPECT_EQ(gui::GetFocus(), driver_.FindById(dialog, 101))
                   << "a pick from the first field moves on";
               // The magnifier of the second: "G" in automatic mode searches names; Salir leaves
               // the field as it was.
               driver_.WhenWindowOpens([&](gui::Hwnd search) {
                 const gui::Hwnd field = driver_.FindById(search, 100);
                 // A letter keeps the search on names, order 2, where "d" first matches
                 // "Distribuciones Sur". Control 105 leaves without picking.
                 driver_.Type(field, "d");
                 EXPECT_EQ(driver_.Text(driver_.FindById(search, 99)), "NOMBRE");
                 EXPECT_EQ(source->CurrentOrder(), 2);
                 EXPECT_EQ(Utf8FromCp1252(TrimBlanks(source->GetField(1).AsText())),
                           "Distribuciones Sur");
                 driver_.Click(driver_.FindById(search, 105));
               });
               // Control 61 opens the same search for the second bound. After leaving with 105,
               // the field is still empty.
               driver_.Click(driver_.FindById(dialog, 61));
               EXPECT_EQ(TrimBlanks(driver_.Text(driver_.FindById(dialog, 101))), "");
               // The mode "by code" empties the field and orders by code.
               driver_.WhenWindowOpens([&](gui::Hwnd search) {
                 // Control 103 switches to codes. "5" matches only 572000000001, and Enter in the
                 // browse (control 106) chooses it.
                 driver_.Click(driver_.FindById(search, 103));
                 EXPECT_EQ(driver_.Text(driver_.FindById(search, 99)), "CODIGO");
                 EXPECT_EQ(source->CurrentOrder(), 1);
                 driver_.Type(driver_.FindById(search, 100), "5");
                 gui::SetFocus(driver_.FindById(search, 106));
                 driver_.PressKey(gui::VK_RETURN);  // Enter in the browse chooses
               });
               driver_.Click(driver_.FindById(dialog, 61));
               EXPECT_EQ(TrimBlanks(driver_.Text(driver_.FindById(dialog, 101))), "572000000001");
               driver_.Click(driver_.FindById(dialog, 550));
             });
  EXPECT_EQ(from_text, "430000000002");
  const auto rows = Stored();
  // The range 430000000002 to 572000000001 holds three subaccounts: Almacenes Ruiz, Distribuciones
  // Sur and Banco del Norte.
  ASSERT_EQ(rows.size(), 3u) << "430000000002 to 572000000001";
  EXPECT_EQ(rows[0][0], "Almacenes Ruiz");
  EXPECT_EQ(rows[2][0], "Banco del Norte");
  EXPECT_EQ(source->CurrentOrder(), 1) << "the search gave the order back";
}

TEST_F(ContactImportTest, TheCardsSubaccountMustBeEmptyOrExist) {
  MakeAgenda({FiveContacts()[0]});
  MakeSubaccounts(Accounts());
  ShowHost('2');
  AddressBook& book = OpenBook("AGENDA(.T., {'CLI'})");
  WithDialog([&] { Char(book, 'm'); },
             [&](gui::Hwnd card) {
               KeepPng(card, "agenda_card_subaccount.png");
               // The card shows the subaccount field, 112, together with control 60.
               EXPECT_TRUE(driver_.IsVisible(driver_.FindById(card, 112)));
               EXPECT_TRUE(driver_.IsVisible(driver_.FindById(card, 60)));
               // 999 is no stored code, so accepting is refused with a message box and the card
               // stays open.
               Fill(card, 112, "999");
               driver_.Click(driver_.FindById(card, 550));
               ASSERT_FALSE(driver_.boxes().empty());
               EXPECT_EQ(driver_.boxes().back().text, "La subcuenta no existe");
               EXPECT_EQ(driver_.boxes().back().title, " Valor no aceptado");
               EXPECT_TRUE(gui::IsWindow(card)) << "the card stays open";
               // "+" in the field picks one.
               driver_.WhenWindowOpens([&](gui::Hwnd search) {
                 // "b" searches by name and finds "Banco del Norte". Control 104 picks it, putting
                 // its code into field 112.
                 driver_.Type(driver_.FindById(search, 100), "b");
                 driver_.Click(driver_.FindById(search, 104));
               });
               Fill(card, 112, "+");
               EXPECT_EQ(TrimBlanks(driver_.Text(driver_.FindById(card, 112))), "572000000001");
               driver_.Click(driver_.FindById(card, 550));
             });
  // The accepted card stores the picked code at position 11, the same place the range import
  // writes it.
  EXPECT_EQ(Stored()[0][11], "572000000001");
}

TEST_F(ContactImportTest, WorkersBecomeContactsWithTheirTownProvinceAndCompany) {
  MakeAgenda({});
  MakeTable("C:\\EMP001\\Trabaja.dbf",
            {{"CCODTRA", 'C', 5, 0},    {"CNOMTRA", 'C', 20, 0},  {"CAPETRA", 'C', 30, 0},
             {"CDNI", 'C', 10, 0},      {"CDIRCEN", 'C', 30, 0},  {"CNUMCEN", 'C', 5, 0},
             {"CPISO", 'C', 3, 0},      {"CPUERTA", 'C', 3, 0},   {"CCODPOS", 'C', 5, 0},
             {"CCODMUN", 'C', 5, 0},    {"CTELEFONO", 'C', 12, 0}, {"CTELEFONO2", 'C', 12, 0},
             {"CSUBCTA", 'C', 12, 0}},
            {{Value::Text("00001"), Value::Text("Juan"), Value::Text(Cp1252FromUtf8("Pérez López")),
              Value::Text("12345678Z"), Value::Text(Cp1252FromUtf8("C/ Alcalá")), Value::Text("120"),
              Value::Text("3"), Value::Text("B"), Value::Text("28034"), Value::Text("28079"),
              Value::Text("910000000"), Value::Text("600000000"), Value::Text("465000000001")},
             {Value::Text("00002"), Value::Text("Ana"), Value::Text("Sanz"),
              Value::Text("87654321X"), Value::Text("C/ Mayor"), Value::Text("1"),
              Value::Text(""), Value::Text(""), Value::Text("99001"), Value::Text("99999"),
              Value::Text(""), Value::Text(""), Value::Text("")}});
  Index("C:\\EMP001\\Trabaja.dbf", {{"Codigo", "CCODTRA"}, {"Nombre", "Upper(CAPETRA)"}});
  // The town is looked up in Munici by CCODMUN. The worker code 99999 has no row there, so that
  // worker's town comes out empty.
  MakeTable(Data("Munici.dbf"), {{"CCODMUN", 'C', 5, 0}, {"CNOMMUN", 'C', 30, 0}},
            {{Value::Text("28079"), Value::Text("Madrid")}});
  Index(Data("Munici.dbf"), {{"Munici", "CCODMUN"}});
  MakeTable(Data("Provinc.dbf"), {{"NCODPROV", 'N', 2, 0}, {"CNOMPROV", 'C', 30, 0}},
            {{Value::Int(8), Value::Text("Barcelona")}, {Value::Int(28), Value::Text("Madrid")}});
  Index(Data("Provinc.dbf"), {{"Provinc", "NCODPROV"}});
  // While this object lives, CCODEMPRESA returns 001, which is the value expected at position 9 of
  // each imported worker.
  ScopedFunction company("CCODEMPRESA", [](Args) { return Value::Text("001"); });
  ShowHost('2');
  // The third argument .T. opens the book on workers instead of subaccounts.
  AddressBook& book = OpenBook("AGENDA(.F., NIL, .T.)");
  ASSERT_TRUE(book.from_workers);
  WithDialog([&] { Char(book, 'p'); },
             [&](gui::Hwnd dialog) {
               EXPECT_EQ(gui::GetWindowText(dialog), "Importación de datos de Trabajadores"_w);
               EXPECT_EQ(driver_.Text(driver_.FindById(dialog, 90)), "Trabajador inicial");
               EXPECT_EQ(driver_.Text(driver_.FindById(dialog, 91)), "Trabajador final");
               KeepPng(dialog, "agenda_import_workers.png");
               Fill(dialog, 100, "00001");
               Fill(dialog, 101, "00002");
               driver_.Click(driver_.FindById(dialog, 550));
             });
  const auto rows = Stored();
  ASSERT_EQ(rows.size(), 2u);
  // The name is CAPETRA, a comma, then CNOMTRA. The street is CDIRCEN, then CNUMCEN, then CPISO
  // and CPUERTA joined: "C/ Alcalá,120, 3B". The town comes from Munici 28079, and the province is
  // Madrid, the name of code 28 in Provinc. The phones go to positions 6 and 7, and CSUBCTA to
  // position 11.
  const std::vector<std::string> first = {
      "Pérez López, Juan", "12345678Z", "C/ Alcalá,120, 3B", "Madrid", "Madrid", "28034",
      "910000000", "600000000", "", "001", "", "465000000001", ""};
  EXPECT_EQ(rows[0], first);
  EXPECT_EQ(rows[1][3], "") << "a town that is not in Munici";
  EXPECT_EQ(rows[1][4], "") << "a province that is not in Provinc";
  // With an empty floor and door, the street ends with the comma after the number and nothing
  // follows it.
  EXPECT_EQ(rows[1][2], "C/ Mayor,1,");
}

}  // namespace
}  // namespace xb::framework::testing
