// The about box driven off-screen in both looks: its texts, the page's text that cannot be
// changed but can be selected and copied from its context menu, the link and the licence button
// through the desktop's opener (recorded, nothing started), the panel's reply window; and the
// product identifiers and the outside library's calls offered to the hosting product.
#include "framework/services/about_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/services/multiget_ex.h"
#include "framework/services/panel_link.h"
#include "framework/users/product_info.h"
#include "platform/gui/controls.h"
#include "platform/gui/menu.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/dll_call.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/services/services_fixture.h"
#include "ui/kit/clipboard.h"
#include "ui/kit/menu.h"
#include "ui/look/appearance.h"

namespace xb::framework::about_box_test {
namespace {

// The context menu's items by position.
constexpr int kCopy = 3, kSelectAll = 7;
constexpr int kName = 200, kLine = 201, kNotice = 202, kPage = 101, kLink = 104, kLicence = 520,
              kClose = 500;

// What the desktop's opener would have been handed, starting nothing.
class OpenerRecorder final : public os::EnvWrapper {
 public:
  explicit OpenerRecorder(os::Env& base) : EnvWrapper(base) {}
  os::Result<std::unique_ptr<os::Process>> Spawn(const std::vector<std::string>& argv) override {
    opened.push_back(argv);
    return os::Status::Error(os::OsError::kFileNotFound, argv.empty() ? "" : argv[0], "recorded");
  }
  std::vector<std::vector<std::string>> opened;
};

// The host's product description (_AINFO) and product number (__NPRODUCT), and the desktop's
// answer to FINDEXECUTABLE.
std::vector<std::string> host_description;
Value host_product;
int find_executable_answer = 0;

class AboutBoxTest : public testing::ServicesDialogTest {
 protected:
  void SetUp() override {
    ServicesDialogTest::SetUp();
    host_description = {"Ledgora", "Tovaro", "2011.10"};
    Functions().Register("_AINFO", [](Args) {
      std::vector<Value> texts;
      for (const std::string& t : host_description) texts.push_back(Value::Text(t));
      return Value::NewArray(std::move(texts));
    });
    use_recorder_ = std::make_unique<os::ScopedEnv>(recorder_);
  }
  void TearDown() override {
    use_recorder_.reset();  // the environments go in the reverse order of their making
    ui::LCLASSIC(Value::Logical(false));
    ServicesDialogTest::TearDown();
  }
  // The page's text as the box must show it: the program's own page resource, read.
  static std::string ExpectedPageText() {
    return PageText(gui::LoadResourceData(kAboutPageType, kAboutPage).value_or("<none>"));
  }
  // Opens the box and runs `work` on it; then the close button is clicked, unless `work` ends
  // the box itself (a box left open then starves its loop, which the driver reports).
  void WithBox(const std::function<void(gui::Hwnd)>& work, bool close = true) {
    bool ran = false;
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      ran = true;
      work(dlg);
      if (close) driver_.Click(driver_.FindById(dlg, kClose));
    });
    expr::Evaluate("ACERCADE()");
    EXPECT_TRUE(ran) << "the box did not open";
  }
  // Right-clicks the page's text and, once its menu is open, reads each item's text and whether
  // it is grey, then clicks the item at `position` (none: Escape closes the menu; a grey item
  // would keep it open).
  struct MenuSeen {
    std::vector<std::string> items;
    std::vector<bool> grey;
  };
  MenuSeen ContextMenu(gui::Hwnd page, std::optional<int> position, std::string png = {}) {
    MenuSeen seen;
    bool opened = false;
    driver_.WhenWindowOpens([&](gui::Hwnd shown) {
      opened = true;
      driver_.Pump();
      const auto* text = dynamic_cast<TMultiGetEx*>(ui::TControl::FromHwnd(page));
      ASSERT_NE(text, nullptr);
      const gui::Hmenu menu = text->oMenu->hMenu;
      for (int i = 0; i < gui::GetMenuItemCount(menu); ++i) {
        seen.items.push_back(text->oMenu->aItems[static_cast<std::size_t>(i)]->cPrompt);
        seen.grey.push_back((gui::GetMenuState(menu, i, gui::MF_BYPOSITION) & gui::kMfGrayed) != 0);
      }
      if (!png.empty()) driver_.SavePng(shown, Path(png));
      if (!position) {
        gui::InjectKey(gui::VK_ESCAPE, true);
        gui::InjectKey(gui::VK_ESCAPE, false);
        driver_.Pump();
        return;
      }
      const gui::Rect item = gui::GetMenuItemRect(gui::GetParent(page), menu, *position);
      driver_.ClickAt(shown,
                      gui::ScreenToClient(shown, {item.left + 10, (item.top + item.bottom) / 2}));
    });
    // The button is held while the menu opens (its release over an item would choose it).
    const gui::Point at{20, 80};
    gui::PostMessage(page, gui::WM_RBUTTONDOWN, gui::MK_RBUTTON, gui::MakeLParam(at.x, at.y));
    driver_.Pump();
    EXPECT_TRUE(opened) << "no context menu";
    return seen;
  }

  OpenerRecorder recorder_{os::CurrentEnv()};
  std::unique_ptr<os::ScopedEnv> use_recorder_;
};

TEST(AboutLine, ProductEditionAndVersion) {
  struct Case {
    const char* name;
    const char* product;
    const char* edition;
    const char* version;
    const char* shown_product;
    const char* line;
  };
  const Case cases[] = {
      {"no description", "", "", "", "", " "},
      {"edition shown", "Ledgora", "Tovaro", "2011.10", "Ledgora", "Ledgora Tovaro 2011.10"},
      {"no edition", "Ledgora", "", "2011.10", "Ledgora", "Ledgora 2011.10"},
      {"basic accounting", "Ledgora", "Kudrel", "2011.10", "Ledgo", "Ledgo 2011.10"},
      {"basic invoicing, upper case", "Billvane", "KUDREL", "3", "Billo", "Billo 3"},
      {"invoicing", "Billvane", "Nistral", "3", "Billvane", "Billvane Nistral 3"},
      {"a product without editions", "Talvane", "Tovaro", "5", "Talvane", "Talvane 5"},
      {"the other one", "Nomivane", "Kudrel", "5", "Nomivane", "Nomivane 5"},
      {"another product keeps Kudrel", "Otro", "Kudrel", "1", "Otro", "Otro Kudrel 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AboutTexts texts = AboutLine(c.product, c.edition, c.version);
    EXPECT_EQ(texts.product, c.shown_product);
    EXPECT_EQ(texts.line, c.line);
  }
}

TEST(AboutPageText, TagsGoAndTheTextStays) {
  struct Case {
    const char* name;
    std::string html;
    std::string text;
  };
  const Case cases[] = {
      {"head, style and script left out",
       "<html><HEAD><title>T</title></head><style>p{}</style><body><Script>x<y</script>Hola</body>",
       "Hola"},
      {"paragraphs and headings", "<h1>Uno</h1><p>Dos\n  tres</p><p>Cuatro</p>",
       "Uno\r\n\r\nDos tres\r\n\r\nCuatro"},
      {"a line break", "a<br>b<BR/>c", "a\r\nb\r\nc"},
      {"list items", "<ul><li>uno</li><li>dos</li></ul>fin", "- uno\r\n\r\n- dos\r\n\r\nfin"},
      {"references", "p&#225;gina &amp; &lt;b&gt; &#xF1; &copy;&nbsp;x &quot;y&quot;",
       std::string("página & <b> ñ ©"_w) + "\xA0" + "x \"y\""},
      {"a reference the code page lacks", "&#8364;&#9731;", std::string("€?"_w)},
      {"not a reference", "a & b &zz; c", "a & b &zz; c"},
      {"comments", "a<!-- <p>no</p> -->b", "ab"},
      {"an unclosed tag ends the text", "a<p b", "a"},
      {"blanks between words only", "  <p>  a  </p>  ", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PageText(c.html), c.text);
  }
}

TEST_F(AboutBoxTest, TheBoxShowsTheProductAndThePage) {
  const std::string expected_page = ExpectedPageText();
  ASSERT_NE(expected_page.find("Servicio t\xE9"
                               "cnico"),
            std::string::npos)
      << expected_page;
  for (const bool classic : {true, false}) {
    SCOPED_TRACE(classic ? "classic" : "flat");
    ui::LCLASSIC(Value::Logical(classic));
    WithBox([&](gui::Hwnd dlg) {
      EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kName)), "Ledgora");
      EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kLine)), "Ledgora Tovaro 2011.10");
      EXPECT_NE(driver_.Text(driver_.FindById(dlg, kNotice)).find("Todos los derechos reservados"),
                std::string::npos);
      EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kPage)), expected_page);
      EXPECT_TRUE(driver_.IsVisible(driver_.FindById(dlg, kLink)));
      // The product's name in its brand colour on white.
      const gui::Hwnd name = driver_.FindById(dlg, kName);
      bool brand = false;
      const auto picture = driver_.Capture(name);
      for (int y = 0; y < picture->height() && !brand; ++y) {
        for (int x = 0; x < picture->width() && !brand; ++x) {
          brand = picture->Pixel(x, y) == static_cast<gui::ColorRef>(NCLRTEXTPRODUCT("Ledgora"));
        }
      }
      EXPECT_TRUE(brand);
      // White behind it in the classic look; the flat look paints every dialog its own colour.
      EXPECT_EQ(driver_.Pixel(name, picture->width() - 1, 0),
                gui::ColorRef{classic ? 16777215u : 13292503u});
      for (const int rule : {100, 102, 103, 105}) {
        EXPECT_EQ(driver_.Pixel(driver_.FindById(dlg, rule), 5, 0), gui::ColorRef{6915072}) << rule;
      }
      driver_.SavePng(dlg, Path(classic ? "about-classic.png" : "about-flat.png"));
    });
  }
}

TEST_F(AboutBoxTest, WithoutADescriptionTheLineIsOneBlank) {
  host_description.clear();
  WithBox([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kName)), "");
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kLine)), " ");
  });
  host_description = {"Ledgora", "Kudrel", "2011.10"};
  WithBox([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kName)), "Ledgo");
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kLine)), "Ledgo 2011.10");
  });
}

TEST_F(AboutBoxTest, ThePageCannotBeChangedButCanBeCopied) {
  const std::string expected_page = ExpectedPageText();
  ui::TClipboard::SetText("pegado");
  WithBox(
      [&](gui::Hwnd dlg) {
        const gui::Hwnd page = driver_.FindById(dlg, kPage);
        driver_.Click(page);
        ASSERT_TRUE(driver_.HasFocus(page));
        driver_.Type(page, "escrito\r");
        driver_.PressKey(gui::VK_BACK);
        driver_.PressKey(gui::VK_DELETE);
        driver_.PressKey(gui::VK_DELETE, /*shift=*/true);
        driver_.PressKey(gui::VK_INSERT, /*shift=*/true);
        driver_.PressKey('V', false, /*ctrl=*/true);
        driver_.PressKey('X', false, /*ctrl=*/true);
        EXPECT_EQ(driver_.Text(page), expected_page) << "typing changed the text";
        EXPECT_EQ(ui::TClipboard::GetText(), "pegado");

        // Nothing selected: "&Copiar" is grey like every item that would change the text.
        const MenuSeen first = ContextMenu(page, std::nullopt, "about-menu.png");
        EXPECT_EQ(first.items,
                  (std::vector<std::string>{"&Deshacer", "", "Cor&tar", "&Copiar", "&Pegar",
                                            "&Eliminar", "", "Seleccionar to&do"}));
        EXPECT_EQ(first.grey,
                  (std::vector<bool>{true, false, true, true, true, true, false, false}));
        ContextMenu(page, kSelectAll);
        EXPECT_EQ(gui::GetEditSelection(page),
                  (std::pair<int, int>(0, static_cast<int>(expected_page.size()))));
        EXPECT_EQ(ui::TClipboard::GetText(), "pegado");
        const MenuSeen selected = ContextMenu(page, kCopy);
        EXPECT_EQ(selected.grey,
                  (std::vector<bool>{true, false, true, false, true, true, false, false}));
        EXPECT_EQ(ui::TClipboard::GetText(), expected_page);
        EXPECT_EQ(driver_.Text(page), expected_page);
        // By name, as the kit sends them: a character is swallowed, Escape goes on.
        auto* text = dynamic_cast<TMultiGetEx*>(ui::TControl::FromHwnd(page));
        ASSERT_NE(text, nullptr);
        std::vector<Value> letter = {Value::Int('a')}, escape = {Value::Int(27)};
        EXPECT_EQ(text->Send("KeyChar", Args(std::span<Value>(letter))).AsNumber(), 0);
        EXPECT_NE(text->Send("KeyChar", Args(std::span<Value>(escape))).AsNumber(), 0);
        EXPECT_EQ(driver_.Text(page), expected_page);
        // Escape in the text ends the box.
        driver_.PressKey(gui::VK_ESCAPE);
      },
      /*close=*/false);
  EXPECT_TRUE(driver_.starved_loops().empty()) << "Escape left the box open";
}

TEST_F(AboutBoxTest, TheLinkOpensThePageWhichGoesWithTheBox) {
  std::string page_file;
  WithBox([&](gui::Hwnd dlg) {
    EXPECT_EQ(APPHWND(), dlg) << "the box is the panel's reply window";
    driver_.Click(driver_.FindById(dlg, kLink));
    ASSERT_EQ(recorder_.opened.size(), 1u);
    ASSERT_EQ(recorder_.opened[0].size(), 2u);
    EXPECT_EQ(recorder_.opened[0][0], os::ShellOpener());
    page_file = recorder_.opened[0][1];
    EXPECT_TRUE(page_file.ends_with(".htm")) << page_file;
    EXPECT_EQ(PageText(os::ReadWholeFile(page_file).value()), ExpectedPageText());
  });
  ASSERT_FALSE(page_file.empty());
  EXPECT_FALSE(std::filesystem::exists(page_file)) << "the page outlived the box";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(page_file).parent_path()));
  EXPECT_EQ(APPHWND(), gui::Hwnd{0}) << "the reply window before the box is back";
}

TEST_F(AboutBoxTest, TheHostsPageIsShownAndErased) {
  WriteFile("TMP/pagina.htm", "<p>P&#225;gina del anfitri&#243;n</p>");
  Functions().Register("CEXTRACTFILETMP", [](Args a) {
    EXPECT_EQ(a[0].AsNumber(), 19999);
    EXPECT_EQ(a[1].AsText(), "html");
    return Value::Text("C:\\TMP\\pagina.htm");
  });
  WithBox([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kPage)), std::string("Página del anfitrión"_w));
  });
  EXPECT_FALSE(Exists("TMP/pagina.htm"));
  EXPECT_TRUE(Exists("TMP")) << "the host's folder stays";

  // The neutral answer of a program without a host, no file: the program's own page.
  Functions().Register("CEXTRACTFILETMP", [](Args) { return Value::Text(""); });
  WithBox([&](gui::Hwnd dlg) {
    EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kPage)), ExpectedPageText());
    EXPECT_TRUE(driver_.IsVisible(driver_.FindById(dlg, kLink)));
  });
}

TEST_F(AboutBoxTest, TheLicenceIsThePdfUnlessNothingOpensPdfs) {
  struct Case {
    const char* name;
    std::optional<int> find_executable;  // none: the program has no FINDEXECUTABLE
    const char* opened;
  };
  const Case cases[] = {
      // First: the function table has no way to take a function out again.
      {"the desktop is not asked", std::nullopt, "licencia.pdf"},
      {"a program opens PDF documents", 42, "licencia.pdf"},
      {"no program opens PDF documents", 31, "licencia.rtf"},
      {"the PDF document is missing", 2, "licencia.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.find_executable) {
      find_executable_answer = *c.find_executable;
      Functions().Register("FINDEXECUTABLE", [](Args a) {
        EXPECT_EQ(a[0].AsText(), ".\\licencia.pdf");
        return Value::Int(find_executable_answer);
      });
    } else {
      ASSERT_EQ(Functions().Find("FINDEXECUTABLE"), nullptr);
    }
    recorder_.opened.clear();
    WithBox([&](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, kLicence)); });
    ASSERT_EQ(recorder_.opened.size(), 1u);
    EXPECT_EQ(recorder_.opened[0].back(), Path(std::string("PROG/") + c.opened));
  }
}

TEST_F(AboutBoxTest, ProductIdentifiersOfTheHostsProduct) {
  struct Case {
    const char* name;
    Value product;
    const char* application;
    const char* key;
  };
  const Case cases[] = {
      {"the accounting product", Value::Int(1), "Ledgora",
       "{3F2A9C64-81D7-4E0B-9B52-6C1E7A4D2F90}"},
      {"the last row", Value::Int(4), "Nomivane", "{C2E7A913-5F48-4B6D-A0C9-1D3E8B7F4A52}"},
      {"no such row", Value::Int(5), "", ""},
      {"no number", Value(), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_product = c.product;
    Functions().Register("__NPRODUCT", [](Args) { return host_product; });
    EXPECT_EQ(expr::Evaluate("GETTALVANEAPPLICATIONNAME()").AsText(), c.application);
    EXPECT_EQ(expr::Evaluate("GETTALVANEAPPLICATIONKEY()").AsText(), c.key);
  }
}

TEST_F(AboutBoxTest, TheOutsideLibraryIsMissingSoTheAnswersAreEmpty) {
  EXPECT_EQ(expr::Evaluate("ENCRIPTAFL('secreto')").AsText(), "");
  EXPECT_EQ(expr::Evaluate("DESENCRIPTAFL('secreto')").AsText(), "");
  // With the library the text goes through its exports.
  kit::RegisterDllFunction("EncDecFL.dll", "Encripta", [](Args a) {
    return Value::Text("E(" + std::string(a[0].AsText()) + ")");
  });
  kit::RegisterDllFunction("EncDecFL.dll", "Desencripta", [](Args a) {
    return Value::Text("D(" + std::string(a[0].AsText()) + ")");
  });
  EXPECT_EQ(ENCRIPTAFL("abc"), "E(abc)");
  EXPECT_EQ(DESENCRIPTAFL("abc"), "D(abc)");
}

}  // namespace
}  // namespace xb::framework::about_box_test
