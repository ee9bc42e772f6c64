// The address-book window driven as a user drives it: its keys, buttons, double click and right
// click through the message loop; the cards adding, modifying, showing and deleting contacts with
// every field of the stored row; a contact held by another process; a user without full access;
// the find; an older table without Email; the print and the listing range dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/agenda/address_book.h"
#include "platform/gui/dialog.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "tests/framework/agenda/address_book_fixture.h"
#include "framework/users/dialog_fields.h"
#include "tests/platform/kit/pdf_tools.h"
#include "ui/kit/preview.h"
#include "ui/look/btnbmp.h"

namespace xb::framework::testing {
namespace {

using namespace xb::literals;

// The card's field ids in table order (the subaccount 112 only in a book of subaccounts).
constexpr int kCardIds[] = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 117};

// Every card field filled except the subaccount, in Contact::Fields order, so values[i] lines up
// with kCardIds[i].
Contact Edited() {
  return {"Núñez Vidal, Pilar", "99999999Z", "Avda. Constitución 12", "Zaragoza", "Zaragoza",
          "50001", "976111111", "976222222", "976333333", "VIP", "Llamar por la tarde", "",
          "pilar@correo.es"};
}

TEST_F(AddressBookTest, KeysButtonsAndMouseOpenWhatTheirButtonSays) {
  MakeAgenda(FiveContacts());
  ShowHost('2');
  AddressBook& book = OpenBook();
  KeepPng(book.window->hWnd, "agenda_window.png");
  EXPECT_EQ(gui::GetWindowText(book.window->hWnd), " Agenda");
  EXPECT_EQ(book.letters, "AMEZLITFS");
  EXPECT_EQ(CurrentName(book), "García Pinto, Luis") << "the browse starts in name order";

  struct Case {
    const char* name;
    std::function<void()> act;
    std::string title;
  };
  // Returns an action that clicks the bar button with that caption, converted to Windows-1252 to
  // match the stored captions. The caption is captured by value so the action outlives the UTF-8
  // literal.
  const auto button = [&](const char* utf8) {
    const std::string caption = Cp1252FromUtf8(utf8);
    return [this, &book, caption] { driver_.Click(driver_.FindByCaption(book.bar->hWnd, caption)); };
  };
  const Case cases[] = {
      {"letter a", [&] { Char(book, 'a'); }, std::string(" Añadir ficha"_w)},
      {"plus", [&] { Char(book, '+'); }, std::string(" Añadir ficha"_w)},
      {"letter M", [&] { Char(book, 'M'); }, " Modificar ficha"},
      {"Enter", [&] { Key(book, gui::VK_RETURN); }, " Modificar ficha"},
      {"letter z", [&] { Char(book, 'z'); }, " Datos completos de la ficha"},
      {"letter l", [&] { Char(book, 'l'); }, " Localizar ficha"},
      {"minus", [&] { Char(book, '-'); }, ""},  // the delete confirmation
      {"double click",
       [&] { driver_.DoubleClickAt(book.browse->hWnd, {40, book.browse->nHRow() * 2 - 3}); },
       " Modificar ficha"},
      {"button Zoom", button("Zoom"), " Datos completos de la ficha"},
      {"button Añadir", button("Añadir"), std::string(" Añadir ficha"_w)},
      {"button Localizar", button("Localizar"), " Localizar ficha"},
      {"letter i", [&] { Char(book, 'i'); }, " Listados de agenda"},  // the print's range
      {"letter t", [&] { Char(book, 't'); }, " Etiquetas de agenda"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string title = WithDialog(c.act, [&](gui::Hwnd dialog) {
      if (driver_.FindById(dialog, 553) != 0) {
        driver_.Click(driver_.FindById(dialog, 553));  // the delete confirmation: no
      } else if (driver_.FindById(dialog, 510) != 0) {
        driver_.Click(driver_.FindById(dialog, 510));  // the labels: Salir
      } else {
        Cancel(dialog);
      }
    });
    // The delete confirmation's title is not pinned; it only has to open.
    if (c.title.empty()) {
      EXPECT_FALSE(title.empty()) << "a confirmation was asked";
    } else {
      EXPECT_EQ(title, c.title);
    }
    // A window left disabled would keep the next case's keys from reaching the browse.
    EXPECT_TRUE(gui::IsWindowEnabled(book.window->hWnd)) << "the window is enabled again";
  }
  EXPECT_EQ(Stored().size(), 5u) << "nothing was added or deleted";
  // Stored is in record order, not name order, so row 0 is the first contact of FiveContacts.
  EXPECT_EQ(Stored()[0][0], "López Ruiz, Ana");

  // The letter S closes the window; the option's check mark goes with it.
  Char(book, 's');
  EXPECT_EQ(OpenAddressBook(), nullptr);
}

// Access '1' on the option gives a user without full access; only Zoom, Localizar, Fuentes and
// Salir stay enabled.
TEST_F(AddressBookTest, AUserWithoutFullAccessOnlyLooksFindsAndChangesTheFont) {
  MakeAgenda(FiveContacts());
  ShowHost('1');
  AddressBook& book = OpenBook();
  EXPECT_FALSE(book.full_access);
  KeepPng(book.window->hWnd, "agenda_window_read_only.png");
  struct Case {
    const char* caption;
    bool enabled;
  };
  const Case buttons[] = {{"Añadir", false}, {"Modificar", false}, {"Eliminar", false},
                          {"Zoom", true},               {"Localizar", true},  {"Imprimir", false},
                          {"Etiquetas", false},         {"Fuentes", true},    {"Salir", true}};
  for (const Case& b : buttons) {
    const gui::Hwnd h = driver_.FindByCaption(book.bar->hWnd, Cp1252FromUtf8(b.caption));
    ASSERT_NE(h, 0) << b.caption;
    EXPECT_EQ(driver_.IsEnabled(h), b.enabled) << b.caption;
  }
  // Neither the editing keys nor print or labels open anything. Each of these calls leaves its
  // hook queued, and the 'z' call below reuses that hook with its own answer.
  for (char c : {'a', '+', 'm', '-', 'i', 't'}) {
    SCOPED_TRACE(std::string(1, c));
    EXPECT_EQ(WithDialog([&] { Char(book, c); }, [&](gui::Hwnd d) { Cancel(d); }), "");
  }
  EXPECT_EQ(WithDialog([&] { Key(book, gui::VK_RETURN); }, [&](gui::Hwnd d) { Cancel(d); }), "");
  EXPECT_EQ(WithDialog(
                [&] { driver_.DoubleClickAt(book.browse->hWnd, {40, book.browse->nHRow() * 2 - 3}); },
                [&](gui::Hwnd d) { Cancel(d); }),
            "")
      << "a double click does nothing";
  // Viewing and finding still open their dialogs for this user.
  EXPECT_EQ(WithDialog([&] { Char(book, 'z'); }, [&](gui::Hwnd d) { Cancel(d); }),
            " Datos completos de la ficha");
  EXPECT_EQ(WithDialog([&] { Char(book, 'l'); }, [&](gui::Hwnd d) { Cancel(d); }),
            " Localizar ficha");
  EXPECT_EQ(Stored().size(), 5u);
}

TEST_F(AddressBookTest, AddModifyViewAndDeleteWriteEveryFieldOfTheRow) {
  MakeAgenda(FiveContacts());
  ShowHost('2');
  AddressBook& book = OpenBook();

  // Add: every field typed.
  const Contact added = Edited();
  const std::vector<std::string> values = added.Fields();
  WithDialog([&] { Char(book, 'a'); },
             [&](gui::Hwnd card) {
               KeepPng(card, "agenda_card_add.png");
               EXPECT_FALSE(driver_.IsVisible(driver_.FindById(card, 112)))
                   << "no subaccount outside a book of subaccounts";
               EXPECT_FALSE(driver_.IsVisible(driver_.FindById(card, 60)));
               EXPECT_EQ(driver_.Text(driver_.FindById(card, 101)).substr(0, 6), "Nombre")
                   << "an empty field shows its title";
               // The subaccount (112) is hidden outside a book of subaccounts and is left empty,
               // which matches Edited's empty value.
               for (std::size_t i = 0; i < std::size(kCardIds); ++i) {
                 if (kCardIds[i] != 112) Fill(card, kCardIds[i], values[i]);
               }
               // 550 accepts; Cancel uses 551.
               driver_.Click(driver_.FindById(card, 550));
             });
  std::vector<std::vector<std::string>> rows = Stored();
  ASSERT_EQ(rows.size(), 6u);
  // The new contact is record 6, so index 5. Stored keeps only text fields (it skips lSelect), so
  // the row compares with the 13 typed values.
  EXPECT_EQ(rows[5], values) << "every field of the appended row";
  EXPECT_EQ(CurrentName(book), added.name) << "the browse shows the new contact";

  // Modify it: every field changed, the title fields emptied come back blank, not as titles.
  Contact changed = FiveContacts()[3];
  changed.subaccount = "";
  changed.remarks = "";
  const std::vector<std::string> changed_values = changed.Fields();
  WithDialog([&] { Char(book, 'm'); },
             [&](gui::Hwnd card) {
               // The modify card opens on the added contact; 15 is the length of its address.
               EXPECT_EQ(driver_.Text(driver_.FindById(card, 117)).substr(0, 15),
                         "pilar@correo.es");
               for (std::size_t i = 0; i < std::size(kCardIds); ++i) {
                 if (kCardIds[i] == 112) continue;
                 // Fill selects the old text and types over it. A single space replaces the old
                 // text and comes back empty after trimming, which shows the field was stored
                 // blank and not as its title.
                 Fill(card, kCardIds[i], changed_values[i].empty() ? " " : changed_values[i]);
               }
               driver_.Click(driver_.FindById(card, 550));
             });
  rows = Stored();
  ASSERT_EQ(rows.size(), 6u);
  // Record 6 is rewritten in place; the count stays 6.
  EXPECT_EQ(rows[5], changed_values);

  // View: everything shown, nothing enabled but the accept that closes it.
  WithDialog([&] { Char(book, 'z'); },
             [&](gui::Hwnd card) {
               KeepPng(card, "agenda_card_view.png");
               for (std::size_t i = 0; i < std::size(kCardIds); ++i) {
                 if (kCardIds[i] == 112) continue;
                 const gui::Hwnd field = driver_.FindById(card, kCardIds[i]);
                 EXPECT_FALSE(driver_.IsEnabled(field)) << kCardIds[i];
                 EXPECT_EQ(driver_.Pixel(field, gui::GetClientRect(field).right - 3, 2),
                           gui::GetSysColor(15))
                     << kCardIds[i] << ": the disabled entry colours";
                 // Empty fields are skipped, since an empty entry may show its title instead of
                 // blank text.
                 if (!changed_values[i].empty()) {
                   EXPECT_EQ(Utf8FromCp1252(TrimBlanks(driver_.Text(field))), changed_values[i]);
                 }
               }
               // The view can only be closed, not cancelled.
               EXPECT_FALSE(driver_.IsEnabled(driver_.FindById(card, 551)));
               driver_.Click(driver_.FindById(card, 550));
             });
  EXPECT_EQ(Stored()[5], changed_values) << "the view wrote nothing";

  // A cancelled change writes nothing.
  WithDialog([&] { Char(book, 'm'); },
             [&](gui::Hwnd card) {
               // 551 after typing must discard the change.
               Fill(card, 101, "Otro nombre");
               driver_.Click(driver_.FindById(card, 551));
             });
  EXPECT_EQ(Stored()[5], changed_values);

  // Delete, confirmed: the record is gone from the browse, the table marks it.
  const std::string title = WithDialog([&] { Char(book, '-'); },
                                       [&](gui::Hwnd d) { driver_.Click(driver_.FindById(d, 552)); });
  EXPECT_FALSE(title.empty());
  rows = Stored();
  // Stored turns SET DELETED off while reading, so the deleted record is still listed, marked with
  // '*'.
  EXPECT_EQ(rows[5][0], "*" + changed.name);
  EXPECT_NE(CurrentName(book), changed.name);
  // The fixture reads with deleted records hidden, so the browse counts 5.
  EXPECT_EQ(book.browse->LogicLen(), 5);
}

TEST_F(AddressBookTest, AContactHeldByAnotherProcessIsNotOpenedForAChange) {
  MakeAgenda(FiveContacts());
  ShowHost('2');
  AddressBook& book = OpenBook();
  // The first contact in name order is record 2, the one the holder below locks.
  ASSERT_EQ(CurrentName(book), "García Pinto, Luis");  // record 2
  const auto before = Stored();
  // The holder stays alive to the end of the test, so both the modify and the delete meet the
  // lock.
  RecordHolder holder(Path("DATA/Agenda.dbf"), 2);
  ASSERT_TRUE(holder.holding());
  EXPECT_EQ(WithDialog([&] { Char(book, 'm'); },
                       [&](gui::Hwnd card) {
                         Fill(card, 101, "Cambiado");
                         driver_.Click(driver_.FindById(card, 550));
                       }),
            "")
      << "no card opens on a contact another process holds";
  // Exactly one message is shown: the refusal. No card opens.
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "El registro que se intenta procesar está bloqueado"_w);
  EXPECT_EQ(messages_.shown[0].title, "Acceso denegado");
  EXPECT_EQ(Stored(), before) << "nothing written";

  // The delete asks nothing either.
  EXPECT_EQ(WithDialog([&] { Char(book, '-'); },
                       [&](gui::Hwnd d) { driver_.Click(driver_.FindById(d, 552)); }),
            "");
  EXPECT_EQ(Stored(), before);
}

TEST_F(AddressBookTest, FindByNameKeyAndPostalCode) {
  MakeAgenda(FiveContacts());
  ShowHost('2');
  AddressBook& book = OpenBook();
  Key(book, gui::VK_END);
  ASSERT_EQ(CurrentName(book), "Pérez Gil, Eva");
  struct Case {
    const char* name;
    int radio;
    const char* text;
    const char* found;  // nullptr: not found
  };
  // radio selects what is searched: 101 the name, 102 the key, 103 the postal code. Fill types the
  // text in Windows-1252, so an accented search matches the stored name.
  const Case cases[] = {
      {"name gar", 101, "gar", "García Pinto, Luis"},
      {"name with an accent", 101, "góm", "Gómez Sanz, Juan"},
      {"name lóp", 101, "lóp", "López Ruiz, Ana"},
      {"key AMI", 102, "AMI", "Gómez Sanz, Juan"},
      {"postal code 11", 103, "11", "Garrido Mar, Rosa"},
      {"missing name", 101, "zzz", nullptr},
      {"missing key", 102, "XYZ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the last contact, so a hit shows up as a move.
    Key(book, gui::VK_END);
    db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(book.agenda));
    const int order = area->CurrentOrder();
    const std::string before = CurrentName(book);
    // A hit adds no message box; a miss adds exactly one.
    const std::size_t boxes = driver_.boxes().size();
    WithDialog([&] { Char(book, 'l'); },
               [&](gui::Hwnd dialog) {
                 driver_.Click(driver_.FindById(dialog, c.radio));
                 // The entry's length follows the radio: 35 characters for a name, 5 for a key or
                 // postal code.
                 EXPECT_EQ(driver_.Text(driver_.FindById(dialog, 104)).size(),
                           c.radio == 101 ? 35u : 5u);
                 Fill(dialog, 104, c.text);
                 driver_.Click(driver_.FindById(dialog, 550));
               });
    if (c.found != nullptr) {
      EXPECT_EQ(CurrentName(book), c.found);
      // The order number is the radio id minus 100: 101 gives order 1 and 103 gives order 3.
      EXPECT_EQ(area->CurrentOrder(), c.radio - 100) << "the browse stays in the order";
      EXPECT_EQ(driver_.boxes().size(), boxes);
    } else {
      EXPECT_EQ(CurrentName(book), before);
      EXPECT_EQ(area->CurrentOrder(), order) << "the previous order came back";
      ASSERT_EQ(driver_.boxes().size(), boxes + 1);
      EXPECT_EQ(driver_.boxes().back().text, "Registro no localizado");
      EXPECT_EQ(driver_.boxes().back().title, " Información"_w);
    }
    // A hit leaves the browse in the searched order, so name order is restored before the next
    // case.
    area->SetOrder(1);
  }
}

TEST_F(AddressBookTest, AnOlderTableWithoutEmailOpensAndItsCardsShowTheFieldDisabled) {
  // The table is built without Email, so its rows have 12 text fields.
  MakeAgenda(FiveContacts(), /*with_email=*/false);
  ShowHost('2');
  AddressBook& book = OpenBook();
  WithDialog([&] { Char(book, 'm'); },
             [&](gui::Hwnd card) {
               const gui::Hwnd email = driver_.FindById(card, 117);
               EXPECT_FALSE(driver_.IsEnabled(email));
               EXPECT_TRUE(driver_.IsEnabled(driver_.FindById(card, 101)));
               Fill(card, 102, "12345678X");
               driver_.Click(driver_.FindById(card, 550));
             });
  const auto rows = Stored();
  // rows[1] is record 2, the contact the modify card opens on first in name order.
  EXPECT_EQ(rows[1][0], "García Pinto, Luis");
  EXPECT_EQ(rows[1][1], "12345678X") << "the other fields are written";
  EXPECT_EQ(rows[1].size(), 12u) << "the table keeps its layout";
}

TEST_F(AddressBookTest, TheListingRangeDialogReturnsTheChosenOrdersRangesAndFilters) {
  MakeAgenda(FiveContacts());
  ShowHost('2');
  AddressBook& book = OpenBook();
  const int view = book.view;
  struct Case {
    const char* name;
    int radio;
    const char* from_label;
    const char* to_label;
    std::string from, to;
    std::string field;
  };
  // Each radio's defaults are the first and last values of that field among the five contacts. For
  // the keys CLI, PRO, CLI, AMI, PRO these are AMI and PRO; for the postal codes they are 11001
  // and 48001.
  const Case cases[] = {
      {"name", 105, "Nombre inicial:", "Nombre final :", "García Pinto, Luis", "Pérez Gil, Eva",
       "CAPELLIDOS"},
      {"key", 106, "Clave inicial :", "Clave final :", "AMI", "PRO", "CCLAVE"},
      {"postal code", 107, "Cód.P. inicial:", "Cód.P. final :", "11001", "48001", "CCODPOSTAL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value result;
    WithDialog([&] { result = INIAGENDA(view); },
               [&](gui::Hwnd dialog) {
                 driver_.Click(driver_.FindById(dialog, c.radio));
                 EXPECT_EQ(Utf8FromCp1252(driver_.Text(driver_.FindById(dialog, 113))),
                           c.from_label);
                 EXPECT_EQ(Utf8FromCp1252(driver_.Text(driver_.FindById(dialog, 114))),
                           c.to_label);
                 EXPECT_EQ(Utf8FromCp1252(TrimBlanks(driver_.Text(driver_.FindById(dialog, 111)))),
                           c.from);
                 EXPECT_EQ(Utf8FromCp1252(TrimBlanks(driver_.Text(driver_.FindById(dialog, 112)))),
                           c.to);
                 driver_.Click(driver_.FindById(dialog, 550));
               });
    // Accepted, the result is {.T., {{table, field, from, to}}, filters}.
    ASSERT_TRUE(result.IsArray());
    const auto& r = result.array()->items;
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0].AsLogical(false));
    const auto& range = r[1].array()->items;
    ASSERT_EQ(range.size(), 1u);
    const auto& first = range[0].array()->items;
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].AsText(), "AGENDA");
    EXPECT_EQ(first[1].AsText(), c.field);
    EXPECT_EQ(Utf8FromCp1252(TrimBlanks(first[2].AsText())), c.from);
    EXPECT_EQ(Utf8FromCp1252(TrimBlanks(first[3].AsText())), c.to);
    const auto& filters = r[2].array()->items;
    // Name order adds no filter. Key and postal code add a table entry and a bounds entry that
    // ends with the order number.
    if (c.radio == 105) {
      EXPECT_TRUE(filters.empty());
    } else {
      ASSERT_EQ(filters.size(), 2u);
      const auto& table = filters[0].array()->items;
      ASSERT_EQ(table.size(), 3u);
      EXPECT_EQ(table[0].AsText(), "AGENDA");
      EXPECT_EQ(table[1].AsText(), c.field);
      EXPECT_EQ(table[2].AsText(), "A");
      const auto& bounds = filters[1].array()->items;
      ASSERT_EQ(bounds.size(), 5u);
      EXPECT_EQ(bounds[0].AsText(), c.field);
      EXPECT_EQ(Utf8FromCp1252(TrimBlanks(bounds[1].AsText())), c.from);
      EXPECT_EQ(Utf8FromCp1252(TrimBlanks(bounds[2].AsText())), c.to);
      EXPECT_EQ(bounds[3].AsText(), "C");
      // The order number is the radio id minus 104: 105 gives 1, 106 gives 2, 107 gives 3.
      EXPECT_EQ(bounds[4].AsNumber(), c.radio - 104);
    }
    EXPECT_EQ(AgendaListingOrder(), c.radio - 104) << "the order chosen is kept";
  }
  // Cancelled: {.F.}.
  Value result;
  // Cancelled, the result holds only .F.; the default true makes a missing logical fail the check.
  WithDialog([&] { result = INIAGENDA(view); },
             [&](gui::Hwnd dialog) { driver_.Click(driver_.FindById(dialog, 551)); });
  ASSERT_TRUE(result.IsArray());
  ASSERT_EQ(result.array()->items.size(), 1u);
  EXPECT_FALSE(result.array()->items[0].AsLogical(true));
  // The dialog reads the table without moving the window's record, which stays on the first
  // contact in name order.
  EXPECT_EQ(CurrentName(book), "García Pinto, Luis") << "the window's table kept its place";
}

TEST_F(AddressBookTest, PrintShowsTheContactsOfTheRangeInThePreview) {
  MakeAgenda(FiveContacts());
  ShowHost('2');
  AddressBook& book = OpenBook();
  Key(book, gui::VK_END);
  bool asked = false, previewed = false;
  // Each hook fires once, so the handler re-arms itself for the next window. In the range dialog
  // it chooses keys CLI..PRO, which keeps 4 of the 5 contacts and leaves out AMI. A window that is
  // neither the range nor the preview only re-arms.
  std::function<void(gui::Hwnd)> on_open = [&](gui::Hwnd window) {
    const std::string title = gui::GetWindowText(window);
    if (title == " Listados de agenda") {
      asked = true;
      driver_.WhenWindowOpens(on_open);
      driver_.Click(driver_.FindById(window, 106));  // by key
      Fill(window, 111, "CLI");
      Fill(window, 112, "PRO");
      driver_.Click(driver_.FindById(window, 550));
      return;
    }
    if (title.find("Vista previa") == std::string::npos) {
      driver_.WhenWindowOpens(on_open);  // the progress dialog
      return;
    }
    previewed = true;
    KeepPng(window, "agenda_print_preview.png");
    // The print button writes the page as a PDF into Impresos through the printer the fixture
    // declares in win.ini; then the preview is closed.
    driver_.Click(gui::GetDlgItem(window, ui::kPreviewPrint));
    driver_.Click(driver_.FindByCaption(window, "Cerrar"));
  };
  driver_.WhenWindowOpens(on_open);
  Char(book, 'i');
  EXPECT_TRUE(asked) << "the range is asked first";
  EXPECT_TRUE(previewed) << "the listing goes to the preview";
  // No message box was shown during the listing.
  EXPECT_TRUE(driver_.boxes().empty());
  std::vector<std::string> pages;
  // Impresos is expected to hold just this listing's PDF; the last file read is checked.
  for (const auto& entry : std::filesystem::directory_iterator(Path("Impresos")))
    pages = kit::testing::PdfPageTexts(entry.path().string());
  ASSERT_EQ(pages.size(), 1u);
  for (const char* name : {"López Ruiz, Ana", "Pérez Gil, Eva", "García Pinto, Luis",
                           "Garrido Mar, Rosa"}) {
    EXPECT_NE(pages[0].find(name), std::string::npos) << name;
  }
  EXPECT_EQ(pages[0].find("Gómez Sanz, Juan"), std::string::npos)
      << "the key AMI lies before the range";
  // The browse returns to the first contact in name order, although End had moved it to the last.
  EXPECT_EQ(CurrentName(book), "García Pinto, Luis") << "the browse is back on the first contact";
}

// No agenda table is made here; any report other than the agenda's shows one box naming the
// report.
TEST_F(AddressBookTest, AnyOtherReportSaysThereIsNoReportGenerator) {
  ShowHost('2');
  expr::Evaluate("INFORMES('C:\\INF\\', 'BALANCE', 0)");
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_NE(driver_.boxes()[0].text.find("BALANCE"), std::string::npos);
}

}  // namespace
}  // namespace xb::framework::testing

namespace xb::framework::testing {
namespace {

TEST_F(AddressBookTest, ALostLabelIndexIsMadeAgainWhenTheWindowOpensAndNothingElseChanges) {
  MakeAgenda(FiveContacts());
  // Both tables are read before the index is removed, so the comparisons after opening show the
  // rebuild wrote no records.
  const auto contacts = Stored();
  const auto formats = Stored("FmtAge2.dbf");
  std::filesystem::remove(Path("DATA/FmtAge2.cdx"));
  ShowHost('2');
  AddressBook& book = OpenBook();
  EXPECT_TRUE(std::filesystem::exists(Path("DATA/FmtAge2.cdx")));
  EXPECT_EQ(Stored(), contacts);
  EXPECT_EQ(Stored("FmtAge2.dbf"), formats);
  EXPECT_EQ(book.browse->LogicLen(), 5);
}

}  // namespace
}  // namespace xb::framework::testing

namespace xb::framework::testing {
namespace {

TEST_F(AddressBookTest, ARightClickShowsTheButtonsAsAMenuAndTheOptionAgainClosesTheWindow) {
  MakeAgenda(FiveContacts());
  ShowHost('2');
  AddressBook& book = OpenBook();
  std::string card_title;
  bool menu_shown = false;
  // The first window is the popup. Inside the hook, a second hook is armed for the card before 'Z'
  // is injected, and Pump lets the popup handle the key.
  driver_.WhenWindowOpens([&](gui::Hwnd popup) {
    menu_shown = true;
    driver_.Pump();
    KeepPng(popup, "agenda_popup_menu.png");
    driver_.WhenWindowOpens([&](gui::Hwnd card) {
      card_title = gui::GetWindowText(card);
      Cancel(card);
    });
    gui::InjectKey('Z', true);
    driver_.Pump();
  });
  // Injected mouse messages take screen points, so the point on the second row is converted from
  // the browse's client coordinates.
  const gui::Point at = gui::ClientToScreen(book.browse->hWnd, {60, book.browse->nHRow() * 2 - 3});
  gui::InjectMouse(gui::WM_RBUTTONDOWN, at);
  gui::InjectMouse(gui::WM_RBUTTONUP, at);
  driver_.Pump();
  EXPECT_TRUE(menu_shown);
  EXPECT_EQ(card_title, " Datos completos de la ficha") << "Z chose the Zoom button's item";

  // The menu's action again while the window is open closes it, and opens nothing.
  expr::Evaluate("AGENDA()");
  driver_.Pump();
  EXPECT_EQ(OpenAddressBook(), nullptr);
  expr::Evaluate("AGENDA()");
  driver_.Pump();
  EXPECT_NE(OpenAddressBook(), nullptr) << "and then opens it again";
}

}  // namespace
}  // namespace xb::framework::testing
