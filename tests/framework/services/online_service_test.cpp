// The online company-information service driven as the user meets it: the QUORVIA_* entry points
// called by name, every dialog answered through the message loop off-screen, and the requests
// going over HTTPS to a local server (one for the whole suite) that answers the service's result
// codes.
#include "framework/services/online_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/services/online_client.h"
#include "framework/services/panel_link.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/https.h"
#include "platform/os/secrets.h"
#include "platform/xbase/call_stack.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/data_fixture.h"
#include "tests/platform/os/https_fixture.h"
#include "ui/kit/meter.h"
#include "ui/window/dialog.h"
#include "ui/window/error_report.h"

// Runs the QUORVIA_* functions end to end against one HTTPS server, started once per suite in a
// temporary folder. Each test points the service settings at that server and sets the answer for
// each request name. It registers handlers that the test driver runs as each dialog opens, in the
// order those dialogs appear, so handlers must be set before the call that opens them. Requests()
// then reads back what the server received since first_request_, so each test checks both what was
// sent and what the user saw. SetUp installs the embedded dialogs, swaps QZCCWEBBROWSE for a
// recorder and logs out; TearDown undoes these.
const xb::gui::EmbeddedResources& ServicesDialogs();

namespace xb::framework::online_service_test {
namespace {

using namespace xb::literals;
using os::FormFields;

// Control ids as the handlers look them up. One id names a different control in each dialog:
// kField1 is the user field of the login dialog but shows the login name in the cost dialog, and
// kOther is the sign-up button of the login dialog but Reintentar in the error dialog.
constexpr int kLabel1 = 90, kLabel2 = 91, kLabel3 = 92, kCostKind = 94, kMeter = 200;
constexpr int kField1 = 101, kField2 = 102, kField3 = 103, kField4 = 104, kField5 = 105;
constexpr int kOk = 400, kCancel = 401, kOther = 402;
// Default password typed by WhenLoginAsks. The expected request bodies hold it verbatim, which
// works because form encoding leaves letters, digits and '-' unchanged.
constexpr const char* kPassword = "Clave-Quorvia-71";

// Expected texts with accented letters go through this before being compared with what the dialogs
// and message boxes show. Plain ASCII is the same either way, so many expectations skip it.
std::string W(std::string_view utf8) { return Cp1252FromUtf8(utf8); }

// The addresses QZCCWEBBROWSE was asked to open.
std::vector<std::string> opened_pages;

class QuorviaTest : public testing::DriveTest {
 protected:
  // mkdtemp rewrites the trailing XXXXXX in place, which is why it gets templ.data() and templ
  // then holds the real folder name. A null return fails the suite setup before any server is
  // made.
  static void SetUpTestSuite() {
    std::string templ =
        (std::filesystem::temp_directory_path() / "xb_quorvia_").string() + "XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    server_folder_ = templ;
    // One server for every test in the suite. Each test tells it apart only by first_request_, not
    // by restarting it.
    server_ = std::make_unique<os::testing::HttpsServer>(server_folder_);
  }
  static void TearDownTestSuite() {
    // The server is stopped before the folder it serves from is removed.
    server_.reset();
    std::filesystem::remove_all(server_folder_);
  }

  void SetUp() override {
    DriveTest::SetUp();
    // Skipping still runs TearDown. There web_browse_ is still null, so QZCCWEBBROWSE is left as
    // it was.
    if (!server_->ok()) GTEST_SKIP() << "python3 or openssl is missing: no HTTPS server";
    StartIn("PROG");
    // The service's dialog templates come from the embedded resources, installed as the
    // executable's resources. Without them no dialog could be opened, so a load failure stops the
    // test with its error.
    auto module = gui::ResourceModule::FromEmbedded(ServicesDialogs());
    ASSERT_TRUE(module.ok()) << module.error;
    gui::SetExecutableResources(module.module);
    QuorviaSettings settings;
    // The request name is the last path segment under this URL, which Requests() cuts back out.
    // The CA file makes the server's certificate trusted. The sign-up and search URLs are never
    // fetched, only recorded when opened.
    settings.service_url = server_->url() + "/quorvia";
    settings.ca_file = server_->ca_file();
    settings.signup_url = "https://alta.test/quorvia";
    settings.search_url = "https://www.ledgora.test/quorvia";
    SetQuorviaSettings(settings);
    opened_pages.clear();
    // Keeps the registered QZCCWEBBROWSE to put back in TearDown; Find is assumed to succeed here.
    // The replacement has no captures and writes to the global opened_pages instead.
    web_browse_ = Functions().Find("QZCCWEBBROWSE")->fn;
    Functions().Register("QZCCWEBBROWSE", [](Args a) {
      opened_pages.emplace_back(a[0].AsText());
      return Value();
    });
    // Starts with no session so a login from an earlier test cannot be reused. first_request_ is
    // set afterwards so any request made up to here is excluded from Requests().
    QUORVIA_GLOBAL_LOGOUT();
    first_request_ = server_->Requests() + 1;
  }
  void TearDown() override {
    // Logs out before destroying windows. Pump then lets the destruction messages run before the
    // resources and settings they may use are cleared.
    QUORVIA_GLOBAL_LOGOUT();
    gui::DestroyAllWindows();
    driver_.Pump();
    gui::SetExecutableResources(nullptr);
    SetQuorviaSettings(std::nullopt);
    if (web_browse_ != nullptr) Functions().Register("QZCCWEBBROWSE", web_browse_);
    DriveTest::TearDown();
  }

  // Sets the reply for one request name, form-encoded, with the given HTTP status. It stays in
  // place for every later request of that name until replaced: the risk test answers "coste" once
  // for all its cases.
  void Answer(const std::string& request, const FormFields& fields, int status = 200) {
    server_->Answer(request, os::FormEncode(fields), status);
  }
  // The requests made since the test began, as "name: field=value&...".
  std::vector<std::string> Requests() const {
    std::vector<std::string> requests;
    // Server requests are numbered from 1 and the bound is inclusive. A path ending
    // ".../quorvia/conexion" with body "usuario=ana&clave=..." becomes "conexion:
    // usuario=ana&clave=...".
    for (int n = first_request_; n <= server_->Requests(); ++n) {
      const std::string path = server_->Path(n);
      requests.push_back(path.substr(path.rfind('/') + 1) + ": " + server_->Body(n));
    }
    return requests;
  }

  std::string Shown(gui::Hwnd dlg, int id) { return driver_.Text(driver_.FindById(dlg, id)); }
  // Clicks button `id`; a dialog without it (another than expected) fails and is closed.
  void Press(gui::Hwnd dlg, int id) {
    const gui::Hwnd button = driver_.FindById(dlg, id);
    // FindById gives 0 when the control is missing. Escape then closes whatever dialog is open, so
    // the modal loop returns and the test goes on failing instead of hanging.
    if (button == 0) {
      ADD_FAILURE() << "no button " << id << " in \"" << driver_.Text(dlg) << "\"";
      driver_.PressKey(gui::VK_ESCAPE);
      return;
    }
    driver_.Click(button);
  }
  // Focuses field `id` with Tab and types `text` over what it holds.
  void TypeInto(gui::Hwnd dlg, int id, const std::string& text) {
    const gui::Hwnd field = driver_.FindById(dlg, id);
    // At most 12 Tabs, so a field outside the tab order ends in a failed assertion rather than an
    // endless loop. Ctrl+A and Delete clear the field first, so text already there, such as the
    // "<Usuario>" shown at first, is replaced. An empty `text` leaves the field empty.
    for (int i = 0; i < 12 && !driver_.HasFocus(field); ++i) driver_.PressKey(gui::VK_TAB);
    ASSERT_TRUE(driver_.HasFocus(field)) << id;
    driver_.PressKey('A', false, /*ctrl=*/true);
    driver_.PressKey(gui::VK_DELETE);
    driver_.Type(field, text);
  }
  // The login dialog, answered with `user` and `password` and Aceptar.
  void WhenLoginAsks(const std::string& user = "ana", const std::string& password = kPassword) {
    // user and password are captured by value because the handler runs later, inside the call that
    // opens the dialog, after this function has returned.
    driver_.WhenWindowOpens([this, user, password](gui::Hwnd dlg) {
      EXPECT_EQ(driver_.Text(dlg), "Quorvia");
      TypeInto(dlg, kField1, user);
      TypeInto(dlg, kField2, password);
      driver_.Click(driver_.FindById(dlg, kOk));
    });
  }
  // A successful login through the dialog.
  void LogIn() {
    // This answer persists, so a later login in the same test succeeds the same way unless the
    // test answers "conexion" again.
    Answer("conexion", {{"resultado", "0"}, {"sesion", "SES-123"}, {"texto", "OK"}});
    WhenLoginAsks();
    ASSERT_TRUE(CallFunction("QUORVIA_LOGIN", {}).AsLogical());
    // Moves first_request_ past the "conexion" request, so callers see only what follows the
    // login; the expired-session test expects a single request.
    first_request_ = server_->Requests() + 1;
  }
  // What the error dialog shows, then closed with `button`.
  struct ErrorShown {
    std::string line1, line2, line3, close_caption;
    bool retry_visible = false;
  };
  // The handler keeps the raw `shown` pointer, so the ErrorShown must outlive the call that opens
  // the dialog; each caller declares it just before. A non-null `png` saves a picture of the
  // dialog first.
  void WhenErrorShows(ErrorShown* shown, int button = kCancel, const char* png = nullptr) {
    driver_.WhenWindowOpens([this, shown, button, png](gui::Hwnd dlg) {
      shown->line1 = Shown(dlg, kLabel1);
      shown->line2 = Shown(dlg, kLabel2);
      shown->line3 = Shown(dlg, kLabel3);
      shown->close_caption = Shown(dlg, kCancel);
      // Reintentar is told apart by whether kOther is visible, not by whether it exists.
      shown->retry_visible = driver_.IsVisible(driver_.FindById(dlg, kOther));
      if (png != nullptr) driver_.SavePng(dlg, Path(png));
      Press(dlg, button);
    });
  }
  // Counts the session-expired dialogs: each is closed with its button.
  void WhenExpiredShows(int* count, const char* png = nullptr) {
    driver_.WhenWindowOpens([this, count, png](gui::Hwnd dlg) {
      // The session-expired dialog is recognised by having an Ok button but no kLabel1, which the
      // error dialog has. `count` must outlive the dialog like `shown` above.
      EXPECT_NE(driver_.FindById(dlg, kOk), 0u);
      EXPECT_EQ(driver_.FindById(dlg, kLabel1), 0u) << "not the error dialog";
      if (png != nullptr) driver_.SavePng(dlg, Path(png));
      ++*count;
      Press(dlg, kOk);
    });
  }
  Value CallFunction(const char* name, std::vector<Value> args) {
    // A name that is not registered gives a nil Value instead of failing.
    return CallIfRegistered(name, std::move(args)).value_or(Value());
  }
  Value Send(const char* message, std::vector<Value> args = {}) {
    // The arguments are passed as a view over `args`, which lives until Send returns.
    return QuorviaSession()->Send(message, Args(args));
  }

  // Shared by every test of the suite and set only in SetUpTestSuite.
  static inline std::string server_folder_;
  static inline std::unique_ptr<os::testing::HttpsServer> server_;
  // Number of the first server request that belongs to the current test; SetUp and LogIn move it
  // forward.
  int first_request_ = 1;
  NativeFunction web_browse_ = nullptr;
  gui::TestDriver driver_;
};

TEST_F(QuorviaTest, LoginSendsWhatWasTypedKeepsTheSessionAndDoesNotAskAgain) {
  Answer("conexion", {{"resultado", "0"}, {"sesion", "SES-123"}, {"texto", "OK"}});
  WhenLoginAsks("ana", kPassword);
  EXPECT_TRUE(CallFunction("QUORVIA_LOGIN", {}).AsLogical());
  ASSERT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests()[0], "conexion: usuario=ana&clave=Clave-Quorvia-71");
  EXPECT_EQ(Send("E_cGetLoginName").AsText(), "ana");
  EXPECT_TRUE(Send("E_IsLoggedIn").AsLogical());

  // The second login must neither open a window nor send a request, so both counts are taken
  // before it.
  const size_t windows = driver_.opened().size();
  EXPECT_TRUE(CallFunction("QUORVIA_LOGIN", {}).AsLogical()) << "the session is reused";
  EXPECT_EQ(driver_.opened().size(), windows) << "no login dialog the second time";
  EXPECT_EQ(Requests().size(), 1u);

  Answer("busquedacifnif", {{"resultado", "0"}, {"texto", "B12345678 EMPRESA SA"}});
  CallFunction("QUORVIA_BUSQUEDACIFNIF", {Value::Text("B12345678")});
  ASSERT_EQ(Requests().size(), 2u);
  EXPECT_EQ(Requests()[1], "busquedacifnif: sesion=SES-123&nif=B12345678")
      << "later requests carry the session";
  // The "texto" of the search answer comes back whole as the result.
  EXPECT_EQ(Send("E_GetResultado").AsText(), "B12345678 EMPRESA SA");
}

TEST_F(QuorviaTest, LoginDialogRefusesEmptyFieldsAndCancelsWithoutARequest) {
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) {
    // The user field shows a placeholder, padded with blanks, until typed over.
    EXPECT_EQ(TrimBlanks(Shown(dlg, kField1)), "<Usuario>");
    TypeInto(dlg, kField2, "");
    driver_.Click(driver_.FindById(dlg, kOk));
    // Ok with an empty password leaves the same dialog current instead of closing it.
    EXPECT_EQ(driver_.CurrentDialog(), dlg) << "an empty password is not accepted";
    driver_.SavePng(dlg, Path("login.png"));
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  EXPECT_FALSE(CallFunction("QUORVIA_LOGIN", {}).AsLogical());
  EXPECT_TRUE(Requests().empty());
}

TEST_F(QuorviaTest, LoginDialogsSignUpButtonClosesItAndOpensTheSignUpPage) {
  // The sign-up button ends the login with false and opens the sign-up page through the recorded
  // QZCCWEBBROWSE, without asking the server.
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, kOther)); });
  EXPECT_FALSE(CallFunction("QUORVIA_LOGIN", {}).AsLogical());
  EXPECT_EQ(opened_pages, std::vector<std::string>{"https://alta.test/quorvia"});
  CallFunction("QUORVIA_LANZABUSCADOR", {});
  EXPECT_EQ(opened_pages.back(), "https://www.ledgora.test/quorvia");
  EXPECT_TRUE(Requests().empty());

  // Without a sign-up page set, the user is told so and nothing is opened.
  QuorviaSettings s = CurrentQuorviaSettings();
  s.signup_url.clear();
  SetQuorviaSettings(s);
  // AnswerBox answers the next message box, and boxes() records its text.
  driver_.AnswerBox(1);
  CallFunction("QUORVIA_LANZAREGISTRO", {});
  // Still the two pages opened above: nothing new was opened.
  EXPECT_EQ(opened_pages.size(), 2u);
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(driver_.boxes()[0].text,
            W("No se ha configurado la página de registro de Quorvia (Quorvia.ini, sección "
              "[Quorvia], entrada Registro)."));
}

// A connect that fails has no session to lose: the error dialog says why, and no session-expired
// dialog comes first.
TEST_F(QuorviaTest, FailedConnectionShowsTheConnectionFailureNotAnExpiredSession) {
  // Each case spoils the connection in one way. Every connection failure shows the same first
  // line; only a result code the server sends back, here FAC_SGC_1001, gives its own text.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string line1;
  };
  const Case cases[] = {
      {"nothing listening",
       [] {
         QuorviaSettings s = CurrentQuorviaSettings();
         s.service_url = "https://127.0.0.1:1/quorvia";
         SetQuorviaSettings(s);
       },
       W("Error en la Conexión internet.")},
      {"certificate of no trusted authority",
       [] {
         QuorviaSettings s = CurrentQuorviaSettings();
         s.ca_file.clear();
         SetQuorviaSettings(s);
       },
       W("Error en la Conexión internet.")},
      {"no address set",
       [] {
         QuorviaSettings s = CurrentQuorviaSettings();
         s.service_url.clear();
         SetQuorviaSettings(s);
       },
       W("Error en la Conexión internet.")},
      {"server error", [this] { Answer("conexion", {}, 500); },
       W("Error en la Conexión internet.")},
      {"answer without a result", [this] { Answer("conexion", {{"sesion", "X"}}); },
       W("Error en la Conexión internet.")},
      {"user blocked", [this] { Answer("conexion", {{"resultado", "1"}, {"texto", "FAC_SGC_1001"}}); },
       "Usuario bloqueado."},
  };
  // Each case changes the settings, so the good ones are put back and the session cleared before
  // the next case; otherwise a spoiled URL or missing CA would carry over.
  const QuorviaSettings good = CurrentQuorviaSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetQuorviaSettings(good);
    QUORVIA_GLOBAL_LOGOUT();
    c.arrange();
    WhenLoginAsks();
    ErrorShown shown;
    WhenErrorShows(&shown, kCancel,
                   std::string(c.name) == "nothing listening" ? "connection-failed.png" : nullptr);
    const size_t windows = driver_.opened().size();
    EXPECT_FALSE(CallFunction("QUORVIA_LOGIN", {}).AsLogical());
    // Exactly two windows open, so no session-expired dialog came before the error dialog.
    EXPECT_EQ(driver_.opened().size(), windows + 2) << "the login and the error dialog, no other";
    EXPECT_EQ(shown.line1, c.line1);
    EXPECT_EQ(shown.line2, W("No se ha podido realizar la conexión."));
    EXPECT_EQ(shown.line3, "");
    EXPECT_FALSE(shown.retry_visible);
    EXPECT_EQ(shown.close_caption, "&Salir");
  }
}

// A failure that allows a retry offers Reintentar, which asks for the login again (here, after
// the session was lost).
TEST_F(QuorviaTest, RetryAsksForTheLoginAgain) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // Code "6" loses the session: the expired dialog shows, then an error dialog without Reintentar.
  Answer("busquedacifnif", {{"resultado", "1"}, {"texto", "6"}});
  int expired = 0;
  WhenExpiredShows(&expired);
  ErrorShown lost;
  WhenErrorShows(&lost);
  QUORVIA_BUSQUEDACIFNIF("B1");
  EXPECT_EQ(lost.line1, W("Pérdida de Sesión."));
  EXPECT_FALSE(lost.retry_visible);
  EXPECT_EQ(lost.close_caption, "&Salir");

  // The session is now gone, so this second search also shows the expired dialog first, bringing
  // `expired` to 2. DATA_0 allows a retry, and pressing Reintentar (kOther) opens the login
  // dialog, which is answered with the new session SES-9.
  Answer("busquedacifnif", {{"resultado", "1"}, {"texto", "DATA_0"}});
  WhenExpiredShows(&expired);
  ErrorShown shown;
  WhenErrorShows(&shown, kOther, "error-retry.png");
  Answer("conexion", {{"resultado", "0"}, {"sesion", "SES-9"}});
  WhenLoginAsks("ana", kPassword);
  QUORVIA_BUSQUEDACIFNIF("B1");
  EXPECT_EQ(expired, 2) << "a request without a session";
  EXPECT_EQ(shown.line1, W("Información no disponible."));
  EXPECT_TRUE(shown.retry_visible);
  EXPECT_EQ(shown.close_caption, "&Cancelar");
  // The retry ends in the login request, not in a repeated search.
  EXPECT_EQ(Requests().back(), "conexion: usuario=ana&clave=Clave-Quorvia-71");
  const size_t windows = driver_.opened().size();
  EXPECT_TRUE(QUORVIA_LOGIN()) << "the new session is kept";
  EXPECT_EQ(driver_.opened().size(), windows);
}

// Every code of the service, answered to a search, shows its message and sets the flags; a code
// that loses the session shows the session-expired dialog first.
TEST_F(QuorviaTest, EveryResultCodeShowsItsMessage) {
  // code is the "texto" of a failed search. The flags give what the session reports after it:
  // logged_in for E_IsLoggedIn, can_retry for E_CanRetry and the visibility of Reintentar, and
  // lost for whether the session-expired dialog shows.
  struct Case {
    const char* code;
    const char* message;
    bool logged_in, can_retry, lost;
  };
  // Codes match exactly after trimming: "DATA_0 " trims to DATA_0 and keeps its retry, while
  // "FAC_SGC_1001X" and "FAC_SGC_10" match no code and get the generic text.
  const Case cases[] = {
      {"FAC_SGC_1001", "Usuario bloqueado.", false, false, false},
      {"FAC_SGC_1013", "Usuario dado de baja.", false, false, false},
      {"FAC_SGC_1023", "Promoción caducada.", true, false, false},  // logged in as it was
      {"FAC_SGC_1000", "Acceso denegado.", false, false, false},
      {"FAC_SGC_1", "Servicio temporalmente interrumpido.", false, false, false},
      {"FAC_SGC_1016", "Saldo promocional insuficiente.", true, false, false},
      {"FAC_SGC_1022", "Límite de crédito excedido.", true, false, false},
      {"FAC_SGC_1019", "Sesión caducada.", false, false, true},
      {"FAC_SGC_1006", "Saldo insuficiente.", true, false, false},
      {"DATA_0", "Información no disponible.", true, true, false},
      {"DATA_101", "Información no disponible o cif no válido.", true, false, false},
      {"DATA_301", "Información no disponible.", true, false, false},
      {"DATA_500", "Servicio temporalmente interrumpido.", true, false, false},
      {"DATA_501", "Servicio temporalmente interrumpido.", true, false, false},
      {"2", "Información no disponible.", false, false, false},
      {"3", "Error en la Conexión internet.", false, false, false},
      {"4", "Información no disponible.", false, false, false},
      {"5", "Información no disponible.", true, false, false},
      {"6", "Pérdida de Sesión.", false, false, true},
      {"7", "Versión de producto no compatible con Quorvia.", true, false, false},
      {"8", "Información no disponible.", true, false, false},
      {"9", "Información no disponible por el sector de actividad al que pertenece.", true, false,
       false},
      {"10", "Información no disponible, empresa extinguida.", true, false, false},
      {"FAC_SGC_10", "No se ha podido acceder a la información solicitada.", false, false, false},
      {"DATA_0 ", "Información no disponible.", true, true, false},  // trimmed, then exact
      {"FAC_SGC_1001X", "No se ha podido acceder a la información solicitada.", false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Each case logs in afresh, so a session lost by the previous case does not affect this one.
    QUORVIA_GLOBAL_LOGOUT();
    ASSERT_NO_FATAL_FAILURE(LogIn());
    Answer("busquedacifnif", {{"resultado", "1"}, {"texto", c.code}});
    int expired = 0;
    if (c.lost) WhenExpiredShows(&expired);
    ErrorShown shown;
    WhenErrorShows(&shown);
    const size_t windows = driver_.opened().size();
    CallFunction("QUORVIA_BUSQUEDACIFNIF", {Value::Text("B1")});
    // A lost session opens two windows, the expired dialog and the error dialog; any other code
    // opens only the error dialog.
    EXPECT_EQ(driver_.opened().size(), windows + (c.lost ? 2 : 1));
    EXPECT_EQ(expired, c.lost ? 1 : 0);
    EXPECT_EQ(shown.line1, W(c.message));
    EXPECT_EQ(Send("E_GetResultMsg").AsText(), W(c.message));
    EXPECT_EQ(Send("E_IsLoggedIn").AsLogical(), c.logged_in);
    EXPECT_EQ(Send("E_CanRetry").AsLogical(), c.can_retry);
    // No failing code lets the session continue.
    EXPECT_FALSE(Send("E_CanContinue").AsLogical());
    EXPECT_EQ(shown.retry_visible, c.can_retry);
    // A lost session asks for the login again; a kept one does not.
    const size_t before = driver_.opened().size();
    if (c.lost) {
      // Only a lost session opens the login dialog again, and it is cancelled here; a kept session
      // returns without any window.
      driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, kCancel)); });
    }
    CallFunction("QUORVIA_LOGIN", {});
    EXPECT_EQ(driver_.opened().size(), before + (c.lost ? 1 : 0));
  }
}

TEST_F(QuorviaTest, ExpiredSessionDialogAndErrorDialogPictures) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  Answer("busquedarazonsocial", {{"resultado", "1"}, {"texto", "FAC_SGC_1019"}});
  int expired = 0;
  WhenExpiredShows(&expired, "expired.png");
  ErrorShown shown;
  WhenErrorShows(&shown, kCancel, "error.png");
  CallFunction("QUORVIA_BUSQUEDARAZONSOCIAL", {Value::Text("EMPRESA"), Value::Text("MADRID")});
  EXPECT_EQ(expired, 1);
  EXPECT_EQ(shown.line1, W("Sesión caducada."));
  ASSERT_EQ(Requests().size(), 1u);
  // The two arguments go out as texto1 and texto2 after the session.
  EXPECT_EQ(Requests()[0], "busquedarazonsocial: sesion=SES-123&texto1=EMPRESA&texto2=MADRID");
}

// The cost dialog shows the cost answer's values, and what follows its confirmation.
TEST_F(QuorviaTest, FiscalDataAfterTheConfirmedCostComesBackWithItsLabels) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // The cost answer's fields are checked below. valor6 and valor7 appear as they are, valor4 is
  // cut to 10 characters, and valor5 "3" picks the payment text.
  Answer("coste", {{"resultado", "0"}, {"valor1", "OK"}, {"valor4", "Ficha de empresa"},
                   {"valor5", "3"}, {"valor6", "1,50"}, {"valor7", "98,50"}});
  FormFields fiscal = {{"resultado", "0"}};
  // The first value, longer than the tax number, comes back whole; the third is cut to its
  // buffer of 21; a text stops at its first zero byte.
  const std::vector<std::string> values = {
      "B12345678-EXTRA", "EMPRESA DE PRUEBAS SA", std::string(30, 'x'), "CALLE MAYOR 1",
      "28001", "MADRID", std::string("ab\0cd", 5), "911234567", "917654321", "info@empresa.test"};
  // Sends valor1..valor10 and etiqueta1..etiqueta10, numbered from 1 and interleaved.
  for (size_t i = 0; i < values.size(); ++i) {
    fiscal.push_back({"valor" + std::to_string(i + 1), values[i]});
    fiscal.push_back({"etiqueta" + std::to_string(i + 1), "Etiqueta " + std::to_string(i + 1)});
  }
  Answer("datosfiscales", fiscal);
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) {
    // Product 1 gives this cost kind; product 2 gives "Evaluación de Riesgo", as in the next test.
    EXPECT_EQ(Shown(dlg, kCostKind), W("Integración de datos"));
    EXPECT_EQ(Shown(dlg, kField1), "ana");
    EXPECT_EQ(Shown(dlg, kField2), "1,50");
    EXPECT_EQ(Shown(dlg, kField3), "98,50");
    EXPECT_EQ(Shown(dlg, kField4), "Ficha de e") << "cut to its buffer of 10";
    EXPECT_EQ(Shown(dlg, kField5), W("Producto ya consumido en un intervalo de 24h."));
    driver_.SavePng(dlg, Path("cost.png"));
    driver_.Click(driver_.FindById(dlg, kOk));
  });
  // By name, as the host calls it: lDone comes back in its argument.
  std::vector<Value> args = {Value::Int(1), Value::Text("B12345678"), Value::Logical(false)};
  // Called through the function table so the third argument is passed by reference. The logical
  // written to args[2] is how lDone comes back, read only after the call.
  const Value result = Functions().Find("QUORVIA_PETICIONCOSTE")->fn(Args(std::span<Value>(args)));
  const Value done = args[2];
  EXPECT_TRUE(done.AsLogical());
  ASSERT_TRUE(result.IsArray());
  // The result pairs the label array (index 0) with the value array (index 1), each ten long.
  const auto& pair = result.array()->items;
  ASSERT_EQ(pair.size(), 2u);
  const auto& labels = pair[0].array()->items;
  const auto& got = pair[1].array()->items;
  ASSERT_EQ(got.size(), 10u);
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(got[0].AsText(), "B12345678-EXTRA");
  EXPECT_EQ(got[1].AsText(), "EMPRESA DE PRUEBAS SA");
  // 30 x's come back as 21, the size of that value's buffer.
  EXPECT_EQ(got[2].AsText(), std::string(21, 'x'));
  EXPECT_EQ(got[6].AsText(), "ab");
  EXPECT_EQ(got[9].AsText(), "info@empresa.test");
  EXPECT_EQ(labels[0].AsText(), "Etiqueta 1");
  EXPECT_EQ(labels[9].AsText(), "Etiqueta 10");
  const std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Product 1 is requested as tipo XML_ETIQUETA_EMPRESA. The fiscal data is asked only after the
  // cost was confirmed.
  EXPECT_EQ(requests[0], "coste: sesion=SES-123&tipo=XML_ETIQUETA_EMPRESA&nif=B12345678");
  EXPECT_EQ(requests[1], "datosfiscales: sesion=SES-123&nif=B12345678");
}

TEST_F(QuorviaTest, CostDialogShowsEachPaymentMode) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  struct Case {
    const char* value;
    const char* shown;
  };
  // Unknown payment modes such as "4" and an empty valor5 show an empty line rather than failing.
  const Case cases[] = {
      {"0", "Domiliación bancaria"},
      {"1", "Consumo de Saldo Productos"},
      {"2", "Consumo de Saldo Euros"},
      {"3", "Producto ya consumido en un intervalo de 24h."},
      {"4", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Answer("coste", {{"resultado", "0"}, {"valor5", c.value}});
    std::string shown, kind;
    driver_.WhenWindowOpens([&](gui::Hwnd dlg) {
      shown = Shown(dlg, kField5);
      kind = Shown(dlg, kCostKind);
      driver_.Click(driver_.FindById(dlg, kCancel));
    });
    // done starts true so the test sees the call set it to false on cancel.
    bool done = true;
    const size_t requests = Requests().size();
    EXPECT_TRUE(QUORVIA_PETICIONCOSTE(2, "B1", &done).IsNil());
    EXPECT_FALSE(done);
    EXPECT_EQ(shown, W(c.shown));
    EXPECT_EQ(kind, W("Evaluación de Riesgo"));
    // Cancelling the cost dialog leaves only the "coste" request of this case.
    EXPECT_EQ(Requests().size(), requests + 1) << "a cancelled cost asks for nothing more";
  }
}

// A product already paid for in the last day costs nothing: the cost answer says so in its first
// value and the confirmation is still asked.
TEST_F(QuorviaTest, CostOfAProductAlreadyPaidForIsNotedAndStillConfirmed) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // Success with FAC_SGC_1007 in valor1 still opens the confirmation. It also sets a result
  // message of its own and lets the session continue, unlike the failure codes above.
  Answer("coste", {{"resultado", "0"}, {"valor1", "FAC_SGC_1007"}, {"valor5", "3"}});
  std::string payment;
  driver_.WhenWindowOpens([&, this](gui::Hwnd dlg) {
    payment = Shown(dlg, kField5);
    driver_.Click(driver_.FindById(dlg, kCancel));
  });
  bool done = true;
  EXPECT_TRUE(QUORVIA_PETICIONCOSTE(1, "B1", &done).IsNil());
  EXPECT_EQ(payment, W("Producto ya consumido en un intervalo de 24h."));
  EXPECT_EQ(Send("E_GetResultMsg").AsText(),
            W("Producto ya consumido en las 24 horas. Coste 0."));
  EXPECT_TRUE(Send("E_CanContinue").AsLogical());
}

TEST_F(QuorviaTest, CostRefusedShowsItsMessageAndNoConfirmation) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // A refused cost takes its code from valor1, not from "texto", and no confirmation dialog opens.
  Answer("coste", {{"resultado", "1"}, {"valor1", "FAC_SGC_1006"}});
  ErrorShown shown;
  WhenErrorShows(&shown);
  const size_t windows = driver_.opened().size();
  bool done = true;
  EXPECT_TRUE(QUORVIA_PETICIONCOSTE(1, "B1", &done).IsNil());
  EXPECT_FALSE(done);
  EXPECT_EQ(driver_.opened().size(), windows + 1) << "the error dialog and no cost dialog";
  EXPECT_EQ(shown.line1, "Saldo insuficiente.");
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(QuorviaTest, ConfirmedRequestThatFailsShowsItsMessage) {
  ASSERT_NO_FATAL_FAILURE(LogIn());
  Answer("coste", {{"resultado", "0"}});
  // The cost is accepted, but the risk request after the confirmation fails with DATA_101, so
  // lDone stays false.
  Answer("riesgo", {{"resultado", "2"}, {"texto", "DATA_101"}});
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, kOk)); });
  ErrorShown shown;
  WhenErrorShows(&shown);
  bool done = true;
  // The fourth argument asks for the risk rating after the cost is confirmed.
  EXPECT_TRUE(QUORVIA_PETICIONCOSTE(2, "B1", &done, true).IsNil());
  EXPECT_FALSE(done);
  EXPECT_EQ(shown.line1, W("Información no disponible o cif no válido."));
}

TEST_F(QuorviaTest, RiskRatingDialogShowsTheLightAndTextsOfItsCode) {
  struct Case {
    const char* code;
    const char* png;
    const char* title;
    const char* level;
    std::string text;
    // lamp_y is the row sampled at x = 15 in the lamp control.
    gui::ColorRef light;  // the lit lamp's colour, at its centre
    int lamp_y;
  };
  const Case cases[] = {
      {"0", "risk-0.png", "Evaluación de Riesgo", "RIESGO BAJO",
       "Empresas que presentan un riesgo comercial muy bajo y que, por tanto, atienden a sus "
       "compromisos de pago sin ninguna dificultad financiera. \n\rRepresentan una calificación "
       "de solvencia superior a 16 sobre 20.",
       gui::Rgb(0, 200, 0), 26},
      {"1", "risk-1.png", "Evaluación de Riesgo", "RIESGO MODERADO",
       "Empresas que presentan un riesgo comercial que puede representar una calificación de "
       "solvencia entre 4 y 15 sobre 20.\n\rRecomendable examinar el informe de evaluación de "
       "riesgo de esta empresa.",
       gui::Rgb(250, 200, 0), 16},
      {"2", "risk-2.png", "Evaluación de Riesgo", "RIESGO ELEVADO",
       "Empresas que presentan, según datos oficiales presentes en las bases de datos de "
       "solvencia e incidencias de Grupo Informa, un elevado riesgo Comercial.\n\rEs muy "
       "recomendable examinar el informe completo de evaluación de riesgo de esta empresa.",
       gui::Rgb(230, 0, 0), 6},
      {"7", "risk-other.png", "Evaluación de Riesgo : <desconocida>", "RIESGO NO COMPROBADO", "",
       gui::Rgb(230, 0, 0), 6},
  };
  ASSERT_NO_FATAL_FAILURE(LogIn());
  // The cost answer stays in place for all the cases.
  Answer("coste", {{"resultado", "0"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Answer("riesgo", {{"resultado", "0"}, {"texto", c.code}});
    // Handlers run in order: the first confirms the cost dialog, the second reads the risk dialog
    // and closes it.
    driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, kOk)); });
    driver_.WhenWindowOpens([&, this](gui::Hwnd dlg) {
      EXPECT_EQ(Shown(dlg, kLabel1), W(c.title));
      EXPECT_EQ(Shown(dlg, kLabel2), c.level);
      EXPECT_EQ(Shown(dlg, kLabel3), W(c.text));
      const gui::Hwnd light = driver_.FindById(dlg, 61);
      const gui::Rect r = gui::GetClientRect(light);
      // The lamp must be at least 32 pixels high so every sampled row lies inside it.
      ASSERT_GE(r.bottom - r.top, 32);
      EXPECT_EQ(driver_.Pixel(light, 15, c.lamp_y), c.light);
      driver_.SavePng(dlg, Path(c.png));
      driver_.Click(driver_.FindById(dlg, kCancel));
    });
    bool done = false;
    const Value code = QUORVIA_PETICIONCOSTE(2, "B12345678", &done, /*show_risk=*/true);
    EXPECT_TRUE(done);
    // The call returns the risk code exactly as the server's "texto" gave it.
    EXPECT_EQ(code.AsText(), c.code);
  }
  // Buscar searches the tax number again.
  const size_t requests = Requests().size();
  Answer("busquedacifnif", {{"resultado", "0"}, {"texto", "B12345678"}});
  driver_.WhenWindowOpens([this](gui::Hwnd dlg) { driver_.Click(driver_.FindById(dlg, kOk)); });
  // Only the search request follows, so no new "riesgo" request is made: the "7" returned is the
  // code kept from the last case. Ok on the risk dialog (Buscar) sends the tax number as a search.
  EXPECT_EQ(CallFunction("QUORVIA_SHOWRISKLEVEL", {Value::Text("B12345678")}).AsText(), "7");
  ASSERT_EQ(Requests().size(), requests + 1);
  EXPECT_EQ(Requests().back(), "busquedacifnif: sesion=SES-123&nif=B12345678");
}

TEST_F(QuorviaTest, ProgressDialogMovesItsMeterEverySecondAndCloses) {
  QUORVIA_GLOBAL_LOGOUT();
  // EINFORMA gives the session object even with no one logged in, since the session was just
  // cleared.
  const Value session = CallFunction("EINFORMA", {});
  ASSERT_TRUE(session.IsObject());
  std::vector<Value> args = {Value::Text(W("Obteniendo información, espere..."))};
  // ShowProgress stores its dialog under oDlgProgress, which is how the test reaches the window
  // and its meter.
  session.object()->Send("ShowProgress", Args(args));
  const Value dialog = session.object()->GetData("oDlgProgress");
  ASSERT_TRUE(dialog.IsObject());
  auto* dlg = dynamic_cast<ui::TDialog*>(dialog.object().get());
  ASSERT_NE(dlg, nullptr);
  const gui::Hwnd hwnd = dlg->hWnd;
  ASSERT_TRUE(gui::IsWindowVisible(hwnd));
  EXPECT_EQ(Shown(hwnd, kLabel1), W("Obteniendo información, espere..."));
  EXPECT_EQ(Shown(hwnd, kLabel2), "Espere, por favor...");
  ui::TMeter* meter = nullptr;
  // The meter is found among the dialog's controls by type; if several matched, the last would
  // win.
  for (const auto& control : dlg->aControls) {
    if (auto* m = dynamic_cast<ui::TMeter*>(control.get())) meter = m;
  }
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->nTotal, 10);
  std::vector<int64_t> seen;
  // Each tick moves the clock to 1 ms before the second is due, then onto it, and the meter must
  // change on that last millisecond. Over 12 seconds the meter counts 1 to 10, then wraps to 1 and
  // 2.
  for (int i = 0; i < 12; ++i) {
    driver_.AdvanceClock(999);
    const int64_t before_due = meter->nActual;
    driver_.AdvanceClock(1);
    seen.push_back(meter->nActual);
    if (i == 4) driver_.SavePng(hwnd, Path("progress.png"));
    EXPECT_NE(meter->nActual, before_due) << "tick " << i;
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
  session.object()->Send("ShowProgress");
  // A second ShowProgress keeps the open dialog instead of making another.
  EXPECT_EQ(session.object()->GetData("oDlgProgress").object().get(), dlg) << "one at a time";
  session.object()->Send("HideProgress");
  // HideProgress destroys the window and clears oDlgProgress.
  EXPECT_FALSE(gui::IsWindow(hwnd));
  EXPECT_TRUE(session.object()->GetData("oDlgProgress").IsNil());
}

// The password typed is a secret: the error report written while the session holds it shows it
// masked, wherever it is held.
TEST_F(QuorviaTest, PasswordNeverReachesTheErrorReport) {
  // Secrets are remembered for the whole process: this password is typed by this test only.
  const std::string password = "Solo-Para-El-Informe-83";
  Answer("conexion", {{"resultado", "0"}, {"sesion", "SES-123"}});
  WhenLoginAsks("ana", password);
  ASSERT_TRUE(QUORVIA_LOGIN());
  // A call frame for QUORVIA_LOGIN holds the password three ways among its locals: directly,
  // inside the session object, and embedded in a longer text. The error's own argument holds it a
  // fourth way.
  CallFrame frame("QUORVIA_LOGIN", 7);
  const Value locals[] = {Send("E_cGetLoginPassword"), Value::FromObject(QuorviaSession()),
                          Value::Text("usuario ana, clave " + password)};
  ASSERT_EQ(locals[0].AsText(), password);
  frame.SetLocals(locals);
  Error e;
  e.gencode = kGenArg;
  e.subsystem = "BASE";
  e.subcode = 1081;
  e.description = "Argument error";
  e.operation = "+";
  e.args = {Value::Text(password)};
  e.has_args = true;
  // An empty path means the report was not written, and nothing below could be checked.
  const std::string path =
      ui::WriteErrorReport(ui::ComposeErrorReportHead(e).text, ui::ComposeErrorReportTail());
  ASSERT_FALSE(path.empty());
  std::ifstream in(path, std::ios::binary);
  // Read in binary so the search sees the bytes exactly as written.
  const std::string report((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(report.find("QUORVIA_LOGIN"), std::string::npos);
  // The password appears nowhere, the redaction mark appears, and the frame name and the session's
  // EINFORMA entry are still listed, so the report was masked rather than emptied.
  EXPECT_EQ(report.find(password), std::string::npos);
  EXPECT_NE(report.find(os::kRedacted), std::string::npos);
  EXPECT_NE(report.find("EINFORMA"), std::string::npos) << "the session object is listed";
}

TEST_F(QuorviaTest, SettingsComeFromTheProgramsFolderAndTheSearchPageHasADefault) {
  // Clearing the settings makes CurrentQuorviaSettings read them from Quorvia.ini in the
  // executable's folder.
  SetQuorviaSettings(std::nullopt);
  ExecutableIn("BIN");
  MakeFolder("BIN");
  // With no file, the service URL is empty and the search page falls back to the maker's site plus
  // "/quorvia".
  EXPECT_EQ(CurrentQuorviaSettings().service_url, "") << "no built-in address";
  EXPECT_EQ(CurrentQuorviaSettings().search_url, std::string(kMakerWebSite) + "/quorvia");
  // Keys Servicio, Certificados, Registro and Buscador of section [Quorvia], one per CRLF line.
  std::ofstream(Path("BIN/Quorvia.ini")) << "[Quorvia]\r\nServicio=" << server_->url()
                                         << "/quorvia\r\nCertificados=" << server_->ca_file()
                                         << "\r\nRegistro=https://alta.test/r\r\n"
                                         << "Buscador=https://otra.test/b\r\n";
  // Read after the file was written, so the settings are not cached from the first read above.
  const QuorviaSettings s = CurrentQuorviaSettings();
  EXPECT_EQ(s.service_url, server_->url() + "/quorvia");
  EXPECT_EQ(s.ca_file, server_->ca_file());
  EXPECT_EQ(s.signup_url, "https://alta.test/r");
  EXPECT_EQ(s.search_url, "https://otra.test/b");
  // Logging in through the settings read from the file shows they reach the server.
  ASSERT_NO_FATAL_FAILURE(LogIn());
}

}  // namespace
}  // namespace xb::framework::online_service_test
