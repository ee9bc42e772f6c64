// The printer-driver notice driven off-screen: the host's signal and the user's key in
// ".\InitPrn.QZ" decide whether it shows; its check box, ticked with the mouse, keeps it away.
#include "framework/services/printer_notice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/data/logged_user.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/kit/ini.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/services/services_fixture.h"

namespace xb::framework::printer_notice_test {
namespace {

constexpr int kText = 90, kDoNotShow = 200, kClose = 400;

// The host's printer-driver signal (FLAGFILE) and how often it was handed back (QZFLAGC).
bool signal_raised = false;
int handed_back = 0;

class PrinterNoticeTest : public testing::ServicesDialogTest {
 protected:
  void SetUp() override {
    ServicesDialogTest::SetUp();
    signal_raised = false;
    handed_back = 0;
    Functions().Register("FLAGFILE", [](Args) { return Value::Logical(signal_raised); });
    Functions().Register("QZFLAGC", [](Args) {
      ++handed_back;
      return Value();
    });
    CCODUSER(Value::Text("01"));
  }
  void TearDown() override {
    Functions().Register("FLAGFILE", [](Args) { return Value::Logical(false); });
    Functions().Register("QZFLAGC", [](Args) { return Value(); });
    ServicesDialogTest::TearDown();
  }
  // INITPRNMSG once. When the notice is `expected`, its box is ticked or not and Aceptar pressed
  // (a notice not expected finds no hook and its loop is ended). Returns whether it showed.
  bool Login(bool signal, bool expected, bool tick = false) {
    signal_raised = signal;
    const std::size_t before = driver_.opened().size();
    if (expected)
      driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
        EXPECT_EQ(driver_.Text(driver_.FindById(dlg, kText)),
                  Cp1252FromUtf8("El driver de su impresora ha provocado un comportamiento "
                                 "inesperado en la aplicación. Asegúrese de que el driver que "
                                 "utiliza es compatible. En caso de no serlo, consulte con el "
                                 "servicio técnico o emule otro del mismo fabricante."));
        const gui::Hwnd box = driver_.FindById(dlg, kDoNotShow);
        EXPECT_FALSE(driver_.IsChecked(box));
        if (tick) driver_.Click(box);
        EXPECT_EQ(driver_.IsChecked(box), tick);
        driver_.SavePng(dlg, Path("notice.png"));
        driver_.Click(driver_.FindById(dlg, kClose));
      });
    EXPECT_TRUE(INITPRNMSG());
    return driver_.opened().size() > before;
  }
  std::string Key() {
    return std::string(
        kit::TIni::New(kPrinterNoticeFile)->Get("INFO", "SHOW01", Value::Text("<none>")).AsText());
  }
};

TEST_F(PrinterNoticeTest, NothingShownAndNoFileWithoutSignalOrKey) {
  EXPECT_FALSE(Login(false, false));
  EXPECT_EQ(handed_back, 1) << "QZFLAGC is called once";
  EXPECT_FALSE(std::filesystem::exists(Path("PROG/InitPrn.QZ")));
}

TEST_F(PrinterNoticeTest, SignalShowsTheNoticeUntilItsBoxIsTicked) {
  EXPECT_TRUE(Login(true, true));
  EXPECT_EQ(Key(), "SI");
  EXPECT_TRUE(Login(false, true)) << "shown again without a new signal";
  EXPECT_EQ(Key(), "SI");
  EXPECT_TRUE(Login(true, true, /*tick=*/true));
  EXPECT_EQ(Key(), "NO") << "ticking wins over the signal";
  EXPECT_FALSE(Login(false, false));
  EXPECT_EQ(Key(), "NO");
  EXPECT_EQ(handed_back, 4);
  EXPECT_EQ(std::string(kit::TIni::New(kPrinterNoticeFile)
                            ->Get("INFO", "SHOW02", Value::Text("<none>"))
                            .AsText()),
            "<none>")
      << "another user's key is not touched";
}

TEST(ProductNames, TheAccountingProductIsRowOne) {
  EXPECT_EQ(GETAPRODUCTOS(Value::Int(1)).AsText(), "Ledgora");
  EXPECT_EQ(GETAPRODUCTOS(Value::Int(26)).AsText(), "");
  EXPECT_EQ(GETAPRODUCTOS(Value::Int(0)).AsText(), "");
  const Value all = GETAPRODUCTOS();
  ASSERT_TRUE(all.IsArray());
  EXPECT_EQ(all.array()->items.size(), 25u);
}

}  // namespace
}  // namespace xb::framework::printer_notice_test
