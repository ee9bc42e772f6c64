// The panel link as the user meets it, with the panel stand-in as the other process: every record
// byte for byte, texts too long refused, no panel told, the mail and program-run spools with their
// replies (and replies that are not the panel's), the close order's countdown, the unique ids.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/services/exec_spool.h"
#include "framework/services/mail_spool.h"
#include "framework/services/panel_link.h"
#include "framework/services/panel_texts.h"
#include "framework/services/spool_record.h"
#include "framework/services/web_page.h"
#include "platform/gui/dialog.h"
#include "platform/gui/display.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/os/clock.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/text.h"
#include "tests/stand_in/stand_in.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::framework {
namespace {

using namespace xb::literals;
using stand_in::StandIn;
using stand_in::U32Bytes;

// A record as the panel must read it: zero-filled, then its fields.
class Golden {
 public:
  // The bytes start all zero, so any field the test does not set, and the tail of any text shorter
  // than its field, compares as zero bytes.
  explicit Golden(size_t size) : bytes_(size, '\0') {}
  // Copies the value's four bytes in the machine's own byte order, which is how the expected
  // records below lay out ids, flags and window handles.
  Golden& U32(size_t offset, uint32_t v) {
    std::memcpy(bytes_.data() + offset, &v, 4);
    return *this;
  }
  // Copies only the text's bytes, with no terminator added. A text that fills its field exactly,
  // like the 256-character subject, therefore ends with no zero byte, and the next field follows
  // at once.
  Golden& Text(size_t offset, std::string_view text) {
    std::memcpy(bytes_.data() + offset, text.data(), text.size());
    return *this;
  }
  // The whole record, compared as one string against what the panel process received.
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Builds an array Value of texts, the form the mail calls take for address and attachment lists.
// The items are moved out of the by-value vector.
Value AddressList(std::vector<std::string> items) {
  std::vector<Value> values;
  for (auto& t : items) values.push_back(Value::Text(std::move(t)));
  return Value::NewArray(std::move(values));
}

// Holds only for a logical false, so a nil or numeric result from SendMsg fails the checks that
// use it.
bool IsFalse(const Value& v) { return v.IsLogical() && !v.logical(); }

// An off-screen display that keeps every top-level window it was asked to show, also the ones
// that went again before any loop looked at them.
class ShownWindows final : public gui::Display {
 public:
  // The vector is not owned: it must outlive the display installed with it.
  explicit ShownWindows(std::vector<gui::Hwnd>* shown) : shown_(shown) {}
  const char* Name() const override { return "offscreen"; }
  void WindowShown(gui::Hwnd top) override { shown_->push_back(top); }

 private:
  std::vector<gui::Hwnd>* shown_;
};

class PanelLinkTest : public ::testing::Test {
 protected:
  // OWND is re-registered to return nil because MakeMainWindow's lambda reaches the window through
  // a static that outlives the test. Windows are then destroyed and the loop pumped, so their
  // messages are handled before the next test starts.
  void TearDown() override {
    Functions().Register("OWND", [](Args) { return Value(); });
    gui::DestroyAllWindows();
    driver_.Pump();
  }

  // The host's main window (OWND), shown; the panel's answers go to it.
  std::shared_ptr<ui::TWindow> MakeMainWindow() {
    // Kept in the fixture so the main window lives as long as the test.
    main_ = ui::TWindow::New(0, 0, 200, 300, "Principal", 0, true);
    main_->Activate("NORMAL");
    // The registered lambda captures nothing, so it reaches the window through this static. Being
    // weak, it gives nil once the window is gone rather than keeping the window alive, and each
    // call points it at the newest main window.
    static std::weak_ptr<ui::TWindow> registered;
    registered = main_;
    Functions().Register("OWND", [](Args) {
      auto w = registered.lock();
      return w != nullptr ? Value::FromObject(w) : Value();
    });
    return main_;
  }

  // Runs the loop until `done` or ten seconds of real time.
  void PumpUntil(const std::function<bool()>& done) {
    // Uses steady_clock, real time, so the limit holds even while a test has a ManualClock
    // installed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      driver_.Pump();
      // The short sleep gives the outside opener process time to create its file between pumps.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::string LastBoxText() const {
    // Returns only the most recent box, or an empty string when none was shown.
    return driver_.boxes().empty() ? std::string() : driver_.boxes().back().text;
  }

  // Declared before driver_, so it is built first and destroyed last.
  stand_in::PrivateRuntimeFolder runtime_;
  gui::TestDriver driver_;
  std::shared_ptr<ui::TWindow> main_;
};

TEST_F(PanelLinkTest, EveryRecordKindReachesThePanelByteForByte) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  const auto main = MakeMainWindow();
  // APPHWND with no argument reads the reply window, which MakeMainWindow has just made the main
  // window.
  const gui::Hwnd reply = APPHWND();
  EXPECT_EQ(reply, main->hWnd) << "the reply window is the host's main window";
  const gui::Hwnd p = QZCCHWND();
  ASSERT_EQ(p, panel->window());
  // With the clock installed and advanced to 123456 ms, the document record carries 123456 in its
  // first four bytes.
  os::ManualClock clock;
  os::ScopedClock clock_guard(clock);
  clock.Advance(123456);

  const std::string to = ARRAY2STRING(AddressList({"ana@x.es, luis@y.es"}), 256);
  const std::string subject(256, 'S');  // fills its field: no zero byte, the text follows
  EXPECT_TRUE(SENDEMAIL(77, to, "", "", subject, "Texto", "<DIR C:\\>A.TXT</DIR>", 1, reply, p));
  EXPECT_TRUE(WEBEXPLORE("https://www.ledgora.es/ayuda", 0, p, reply));
  EXPECT_TRUE(EXECINSTANCE(78, "C:\\QZ\\prog.exe", "a%20b", ".\\", 1, 0, 1003, p, reply));
  EXPECT_TRUE(REGEXEC("C:\\Docs\\Informe.pdf", p, reply));
  EXPECT_TRUE(SENDHWND(4321, reply, p, reply));
  EXPECT_TRUE(NOTIFYAPPCLOSED(4321, p, reply));

  struct Expected {
    const char* name;
    uint32_t code;
    std::string bytes;
  };
  // Listed in the order of the calls above, since Records keeps arrival order. The e-mail record
  // of 3596 bytes has its id at 0, recipients at 4, subject at 772, text at 1028, attachments at
  // 1540, a flag at 3588 and the reply window at 3592.
  const Expected expected[] = {
      {"e-mail", 1001,
       Golden(3596).U32(0, 77).Text(4, "ana@x.es;luis@y.es" + std::string(238, ' '))
           .Text(772, subject).Text(1028, "Texto").Text(1540, "<DIR C:\\>A.TXT</DIR>")
           .U32(3588, 1).U32(3592, reply).bytes()},
      {"web address", 1002, Golden(516).Text(0, "https://www.ledgora.es/ayuda").bytes()},
      {"program run", 1003,
       Golden(1036).U32(0, 78).Text(4, "C:\\QZ\\prog.exe").Text(260, "a%20b").Text(772, ".\\")
           .U32(1028, 1).bytes()},
      {"document", 1004, Golden(516).U32(0, 123456).Text(4, "C:\\Docs\\Informe.pdf").bytes()},
      {"announce", 1011, Golden(8).U32(0, 4321).U32(4, reply).bytes()},
      {"closed", 1013, Golden(4).U32(0, 4321).bytes()},
  };
  const auto records = panel->Records();
  // Exactly one record per call: none dropped and none doubled.
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].code, expected[i].code) << expected[i].name;
    EXPECT_EQ(records[i].bytes, expected[i].bytes) << expected[i].name;
  }
  // None of the six sends raised a message box.
  EXPECT_TRUE(driver_.boxes().empty());
}

TEST_F(PanelLinkTest, ATextLongerThanItsFieldIsRefusedNotCut) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  MakeMainWindow();
  const gui::Hwnd p = QZCCHWND();
  struct Case {
    const char* name;
    std::function<bool()> send;
    std::string message;
  };
  const std::string long_subject(300, 's');
  // Each case passes one field just over its limit, and the note names both the actual length and
  // the room.
  const Case cases[] = {
      {"a subject of 300 characters",
       [&] { return SENDEMAIL(1, "", "", "", long_subject, "", "", 0, APPHWND(), p); },
       "No se ha enviado al Panel de Gestión: el asunto tiene 300 caracteres y caben 256."},
      {"a message text of 513 characters",
       [&] { return SENDEMAIL(1, "", "", "", "", std::string(513, 't'), "", 0, APPHWND(), p); },
       "No se ha enviado al Panel de Gestión: el texto del mensaje tiene 513 caracteres y caben "
       "512."},
      {"parameters that escape to 513 characters",
       [&] {
         // 171 characters that escape to 513, three each, one more than the 512 the parameters
         // field holds.
         return EXECINSTANCE(1, "prog", QZCC_ESCAPE(std::string(171, '1')), ".\\", 0, 1, 1003, p,
                             APPHWND());
       },
       "No se ha enviado al Panel de Gestión: el texto de los parámetros tiene 513 caracteres y "
       "caben 512."},
      {"a document path of 600 characters",
       [&] { return REGEXEC(std::string(600, 'd'), p, APPHWND()); },
       "No se ha enviado al Panel de Gestión: la ruta del documento tiene 600 caracteres y "
       "caben 512."},
  };
  for (const Case& c : cases) {
    // Queues a press of button 1 for the next box, so the modal refusal box does not block the
    // call.
    driver_.AnswerBox(1);
    EXPECT_FALSE(c.send()) << c.name;
    // Box texts are kept in cp1252, so the expected UTF-8 text is converted before comparing.
    EXPECT_EQ(LastBoxText(), Cp1252FromUtf8(c.message)) << c.name;
  }
  // Through the mail spool: refused before the note shows, the mail kept.
  INITMAILSYSTEM();
  // The fourth item is the subject, as in the mail of the next test; the middle two are left nil.
  std::vector<Value> mail{AddressList({"a@x.es"}), {}, {}, Value::Text(long_subject)};
  const uint32_t id = OMAILSPOOL()->NewMsg(Args(std::span<Value>(mail)));
  driver_.AnswerBox(1);
  EXPECT_TRUE(IsFalse(OMAILSPOOL()->SendMsg(id)));
  // The refused mail stays in the spool, so it can still be changed and sent again.
  EXPECT_EQ(OMAILSPOOL()->size(), 1u);
  // Addresses longer than their field together are refused too, not cut at 256.
  std::vector<Value> crowded{AddressList({std::string(150, 'a') + "@x.es", std::string(150, 'b') + "@y.es"})};
  const uint32_t crowded_id = OMAILSPOOL()->NewMsg(Args(std::span<Value>(crowded)));
  driver_.AnswerBox(1);
  EXPECT_TRUE(IsFalse(OMAILSPOOL()->SendMsg(crowded_id)));
  EXPECT_EQ(LastBoxText(),
            Cp1252FromUtf8("No se ha enviado al Panel de Gestión: la lista de destinatarios tiene "
                           "311 caracteres y caben 256."));
  // Every refusal above happened before anything was written to the panel.
  EXPECT_TRUE(panel->Records().empty()) << "nothing reached the panel";
  EXPECT_TRUE(driver_.opened().empty()) << "no note was shown";
}

TEST_F(PanelLinkTest, WithoutAPanelTheUserIsToldNothingWaitsAndThePanelIsLookedForAgain) {
  MakeMainWindow();
  std::vector<gui::Hwnd> shown;
  // Any top-level window shown from here on is recorded, so a note or wait window that opened and
  // closed within one call is still caught.
  gui::ScopedDisplay display(std::make_unique<ShownWindows>(&shown));
  // With no panel process running, the lookup gives 0.
  EXPECT_EQ(QZCCHWND(), 0u);
  driver_.AnswerBox(1);
  QZCCWEBBROWSE("https://www.ledgora.es");
  EXPECT_EQ(LastBoxText(), Cp1252FromUtf8("No se encuentra el Panel de Gestión en marcha. La "
                                          "dirección no se ha enviado."));
  INITMAILSYSTEM();
  std::vector<Value> mail{AddressList({"a@x.es"})};
  const uint32_t id = OMAILSPOOL()->NewMsg(Args(std::span<Value>(mail)));
  driver_.AnswerBox(1);
  EXPECT_TRUE(IsFalse(OMAILSPOOL()->SendMsg(id)));
  EXPECT_EQ(LastBoxText(), Cp1252FromUtf8("No se encuentra el Panel de Gestión en marcha. El "
                                          "mensaje no se ha enviado."));
  INITEXECSYSTEM();
  driver_.AnswerBox(1);
  int calls = 0;
  // Asks to wait for the run and to run it at once. With no panel, it must give up before the wait
  // note or the callback.
  OEXECSPOOL()->NewGeneric(1003, Value::Text("prog"), Value::Text(".\\"), Value::Text(""),
                           Value::Text(""), /*wait_run=*/true,
                           Value::FromBlock(MakeNativeBlock([&](Args) {
                             ++calls;
                             return Value();
                           })),
                           /*auto_exec=*/true, true);
  EXPECT_EQ(LastBoxText(), Cp1252FromUtf8("No se encuentra el Panel de Gestión en marcha. La "
                                          "petición de ejecución no se ha enviado."));
  EXPECT_TRUE(shown.empty()) << "neither the sending note nor the wait showed";
  // A request never sent gets no answer, so its callback never runs.
  EXPECT_EQ(calls, 0);

  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  // The earlier failed lookup was not cached: a panel that starts afterwards is found on the next
  // call.
  EXPECT_EQ(QZCCHWND(), panel->window()) << "a panel started later is found";
  // Ending the panel process leaves a stale window handle behind. The next send meets a panel that
  // no longer answers, and the note differs from the one for no panel at all.
  panel.reset();  // the panel ends
  driver_.AnswerBox(1);
  QZCCWEBBROWSE("https://www.ledgora.es");
  EXPECT_EQ(LastBoxText(), Cp1252FromUtf8("El Panel de Gestión no responde. La dirección no se "
                                          "ha enviado."));
  EXPECT_EQ(QZCCHWND(), 0u) << "the panel that went is forgotten";
}

TEST_F(PanelLinkTest, AMailAnsweredByThePanelRunsItsCallbackOnce) {
  // The panel process answers each request with result 7, and sends that answer twice.
  auto panel = StandIn::Start({"--reply", "7", "--reply-twice"});
  ASSERT_NE(panel, nullptr);
  const auto main = MakeMainWindow();
  ASSERT_EQ(QZCCHWND(), panel->window());
  INITMAILSYSTEM();
  std::vector<std::pair<double, double>> calls;
  std::vector<Value> mail{AddressList({"ana@x.es"}),
                          Value::NewArray(),
                          Value::NewArray(),
                          Value::Text("Informe"),
                          Value::Text("Adjunto el informe"),
                          AddressList({"c:\\docs\\a.pdf"}),
                          Value::FromBlock(MakeNativeBlock([&](Args a) {
                            calls.push_back({a[0].AsNumber(), a[1].AsNumber()});
                            return Value();
                          })),
                          Value::Logical(false),
                          Value::Logical(true)};
  // NewMsg sends at once and only returns after the reply has been handled.
  const uint32_t id = OMAILSPOOL()->NewMsg(Args(std::span<Value>(mail)));
  // The second copy of the reply finds the request already removed, so the callback does not run
  // again.
  ASSERT_EQ(calls.size(), 1u) << "the reply came while the note waited; the second found nothing";
  EXPECT_EQ(calls[0].first, id);
  EXPECT_EQ(calls[0].second, 7);
  // A reply removes the mail from the spool.
  EXPECT_EQ(OMAILSPOOL()->size(), 0u);
  const auto records = panel->Records();
  ASSERT_EQ(records.size(), 1u);
  // The single address is 8 characters padded with 248 spaces to 256. The attachment
  // "c:\docs\a.pdf" is upper-cased and written as its folder and name, and the reply window is the
  // main window.
  EXPECT_EQ(records[0].bytes,
            Golden(3596).U32(0, id).Text(4, "ana@x.es" + std::string(248, ' ')).Text(772, "Informe")
                .Text(1028, "Adjunto el informe").Text(1540, "<DIR C:\\DOCS\\>A.PDF</DIR>")
                .U32(3592, main->hWnd).bytes());
}

TEST_F(PanelLinkTest, ARepliesFromAnotherProcessOrAMalformedOneDoNothing) {
  auto panel = StandIn::Start();
  // A second process whose window has a different class and title than the panel.
  auto forger = StandIn::Start({}, "TfrmOtroPanel", "Otro");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(forger, nullptr);
  const auto main = MakeMainWindow();
  ASSERT_EQ(QZCCHWND(), panel->window());
  INITMAILSYSTEM();
  int calls = 0;
  double result = 0;
  std::vector<Value> mail{AddressList({"ana@x.es"}), {}, {}, {}, {}, {},
                          Value::FromBlock(MakeNativeBlock([&](Args a) {
                            ++calls;
                            result = a[1].AsNumber();
                            return Value();
                          }))};
  const uint32_t id = OMAILSPOOL()->NewMsg(Args(std::span<Value>(mail)));
  // A reply of the right shape from the other process is ignored.
  forger->SendToUs(main->hWnd, 1001, U32Bytes(id) + U32Bytes(5), /*at_once=*/true);
  // Nine bytes instead of the eight an id and a result make, even from the panel, is ignored.
  panel->SendToUs(main->hWnd, 1001, U32Bytes(id) + U32Bytes(5) + "x", /*at_once=*/true);
  EXPECT_EQ(calls, 0) << "a forged or malformed reply ran the callback";
  EXPECT_EQ(OMAILSPOOL()->size(), 1u);
  // Only a well-formed reply from the panel runs the callback, with its result 6, and removes the
  // mail.
  panel->SendToUs(main->hWnd, 1001, U32Bytes(id) + U32Bytes(6), /*at_once=*/true);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(result, 6);
  EXPECT_EQ(OMAILSPOOL()->size(), 0u);
}

TEST_F(PanelLinkTest, AProgramRunThroughThePanelEndsItsWaitOnItsReply) {
  // In this mode the panel process runs the requested program and answers with its exit code.
  auto panel = StandIn::Start({"--run"});
  ASSERT_NE(panel, nullptr);
  MakeMainWindow();
  ASSERT_EQ(QZCCHWND(), panel->window());
  INITEXECSYSTEM();
  auto spool = OEXECSPOOL();
  std::vector<std::pair<double, double>> calls;
  const Value callback = Value::FromBlock(MakeNativeBlock([&](Args a) {
    calls.push_back({a[0].AsNumber(), a[1].AsNumber()});
    return Value();
  }));
  // The stand-in runs "false" with the parameters as one argument and answers its exit code.
  std::vector<Value> run{Value::Text("false"), Value(), Value::Text("a b"), Value::Logical(true),
                         callback, Value::Logical(true), Value::Logical(false)};
  // NewExe32 only returns once the wait has ended, so the callback has already run by the next
  // checks.
  spool->NewExe32(Args(std::span<Value>(run)));
  ASSERT_EQ(spool->size(), 1u);
  // The request id is read from the first listed instance, the one just made.
  const double id = RecordGet(spool->aInstances->front(), "nIdInstance").AsNumber();
  ASSERT_EQ(calls.size(), 1u) << "NewExe32 returned before the reply";
  // "false" exits with 1, and that code reaches the callback as its second argument.
  EXPECT_EQ(calls[0], std::make_pair(id, 1.0)) << "the program's exit code, as the stand-in answers";
  EXPECT_EQ(spool->waiting_for(), 0u);
  // Unlike a mail, an answered program run stays in the exec spool.
  EXPECT_EQ(spool->size(), 1u) << "a reply leaves the request listed";
  const auto records = panel->Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].code, 1003u);
  // The parameters "a b" travel escaped as "a%20b", and the code 1003 given to NewExe32 is the
  // record's kind.
  EXPECT_EQ(records[0].bytes, Golden(1036).U32(0, static_cast<uint32_t>(id)).Text(4, "false")
                                  .Text(260, "a%20b").Text(772, ".\\").U32(1028, 1).bytes());
}

TEST_F(PanelLinkTest, AReplyToAnotherRequestLeavesTheWaitOpen) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  const auto main = MakeMainWindow();
  ASSERT_EQ(QZCCHWND(), panel->window());
  INITEXECSYSTEM();
  auto spool = OEXECSPOOL();
  std::vector<std::pair<double, double>> calls;
  const Value callback = Value::FromBlock(MakeNativeBlock([&](Args a) {
    calls.push_back({a[0].AsNumber(), a[1].AsNumber()});
    return Value();
  }));
  // A request that waits too, listed but not run: a reply to it (one that came after its own
  // wait gave up) is not the awaited one's.
  const uint32_t first = spool->NewGeneric(1003, Value::Text("true"), Value::Text(".\\"),
                                           Value::Text(""), Value::Text(""), true, callback,
                                           false, true);
  bool open_after_other_reply = false;
  uint32_t waited_for = 0;
  gui::Hwnd note = 0;
  std::string note_text;
  // Runs while the second request's wait note is open, and replies from inside the wait loop.
  driver_.WhenWindowOpens([&](gui::Hwnd hwnd) {
    note = hwnd;
    note_text = driver_.Text(driver_.FindByClass(hwnd, "Static"));
    EXPECT_EQ(driver_.SavePng(hwnd, ::testing::TempDir() + "exec_wait_note.png"), "");
    // Records which id the open wait expects before any reply arrives.
    waited_for = spool->waiting_for();
    // A reply to the first, listed request is handled at once: its callback runs, but the wait
    // must stay open.
    panel->SendToUs(main->hWnd, 1003, U32Bytes(first) + U32Bytes(0), /*at_once=*/true);
    // Checked right after that reply, before the second's own reply is sent.
    open_after_other_reply = gui::IsWindow(hwnd) && spool->waiting_for() == waited_for;
    // Sent without at_once, so it is handled by the wait loop after this hook returns, which is
    // what ends the wait.
    panel->SendToUs(main->hWnd, 1003, U32Bytes(waited_for) + U32Bytes(3));
  });
  const uint32_t second = spool->NewGeneric(1003, Value::Text("prog"), Value::Text(".\\"),
                                            Value::Text(""), Value::Text(""), true, callback,
                                            true, true);
  ASSERT_NE(note, 0u) << "the wait note showed";
  EXPECT_EQ(note_text, "Realizando proceso, espere...");
  EXPECT_EQ(waited_for, second);
  EXPECT_TRUE(open_after_other_reply) << "another request's reply closed the wait";
  EXPECT_FALSE(gui::IsWindow(note)) << "its own reply ended the wait";
  EXPECT_EQ(spool->waiting_for(), 0u);
  ASSERT_EQ(calls.size(), 2u);
  // Each reply ran the callback with its own request's id and result, in arrival order.
  EXPECT_EQ(calls[0], std::make_pair(double(first), 0.0));
  EXPECT_EQ(calls[1], std::make_pair(double(second), 3.0));
}

TEST_F(PanelLinkTest, AWaitThatGetsNoReplyEndsAfterItsTimeOut) {
  os::ManualClock clock;
  os::ScopedClock clock_guard(clock);
  MakeMainWindow();
  // A panel of this process that takes records and never answers.
  gui::WindowClass wc;
  wc.name = "SilentPanel";
  // Answers 1 to every record, which accepts it, and never replies.
  wc.proc = [](gui::Hwnd h, uint32_t m, gui::WParam w, gui::LParam l) -> gui::LResult {
    return m == gui::WM_COPYDATA ? 1 : gui::DefWindowProc(h, m, w, l);
  };
  gui::RegisterClass(wc);
  // QZCCHWND with an argument makes that window the panel, with no lookup.
  QZCCHWND(gui::CreateWindowEx(0, "SilentPanel", "Panel", gui::WS_POPUP, 0, 0, 10, 10, 0));
  INITEXECSYSTEM();
  int calls = 0;
  driver_.AnswerBox(1);
  // Timed on the manual clock, which the wait loop moves forward one tick of kExecWaitTickMillis
  // at a time.
  const uint64_t start = clock.TickMillis();
  OEXECSPOOL()->NewGeneric(1003, Value::Text("prog"), Value::Text(".\\"), Value::Text(""),
                           Value::Text(""), true, Value::FromBlock(MakeNativeBlock([&](Args) {
                             ++calls;
                             return Value();
                           })),
                           true, true);
  const uint64_t waited = clock.TickMillis() - start;
  // The wait lasts at least its time-out, and ends within two ticks after it.
  EXPECT_GE(waited, kExecWaitMillis);
  EXPECT_LT(waited, kExecWaitMillis + 2 * kExecWaitTickMillis);
  EXPECT_EQ(LastBoxText(), Cp1252FromUtf8("El Panel de Gestión no ha respondido a la petición de "
                                          "ejecución. Se deja de esperar."));
  EXPECT_EQ(calls, 0);
  // Nothing is awaited any more after the time-out.
  EXPECT_EQ(OEXECSPOOL()->waiting_for(), 0u);
}

TEST_F(PanelLinkTest, RequestIdsAreUniqueWithinAMillisecond) {
  os::ManualClock clock;
  os::ScopedClock clock_guard(clock);
  // The first id is the current tick, 5000.
  clock.Advance(5000);
  INITMAILSYSTEM();
  INITEXECSYSTEM();
  const uint32_t a = OMAILSPOOL()->NewMsg(Args(std::span<Value>()));
  // Made within the same millisecond, so the second id must differ from the first.
  const uint32_t b = OMAILSPOOL()->NewMsg(Args(std::span<Value>()));
  EXPECT_EQ(a, 5000u);
  EXPECT_NE(a, b);
  const uint32_t c = OEXECSPOOL()->NewGeneric(1003, {}, {}, {}, {}, false, {}, false, true);
  const uint32_t d = OEXECSPOOL()->NewGeneric(1003, {}, {}, {}, {}, false, {}, false, true);
  EXPECT_NE(c, d);
  struct Case {
    const char* name;
    uint32_t last;
    uint64_t tick;
    uint32_t taken;
    uint32_t expected;
  };
  // Each case is (last id, tick, id still listed, expected). Tick 9 after last 5 gives 9. Tick 9
  // equal to last 9 gives 10, and tick 9 behind last 12 gives 13. Tick 2^32+3 after 0xFFFFFFF0
  // gives 3, its low 32 bits. Last 0 at tick 0 gives 1, and 9 listed gives 10.
  const Case cases[] = {
      {"a later tick is the id", 5, 9, 0, 9},
      {"the same millisecond takes the next number", 9, 9, 0, 10},
      {"a clock behind the last id too", 12, 9, 0, 13},
      {"a count that wrapped starts low again", 0xFFFFFFF0u, (1ull << 32) + 3, 0, 3},
      {"0 is never an id", 0, 0, 0, 1},
      {"an id still listed is passed over", 5, 9, 9, 10},
  };
  for (const Case& k : cases) {
    // The predicate says which numbers are still listed and must be passed over.
    EXPECT_EQ(NextRequestId(k.last, k.tick, [&](uint32_t n) { return n == k.taken; }), k.expected)
        << k.name;
  }
}

TEST_F(PanelLinkTest, ACloseOrderFromThePanelClosesTheProgramAfterTheCountdown) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  const auto main = MakeMainWindow();
  ASSERT_EQ(QZCCHWND(), panel->window());
  os::ManualClock clock;
  os::ScopedClock clock_guard(clock);
  std::vector<std::string> shown;
  uint64_t opened_at = 0;
  // Runs while the close countdown dialog is open. Each AdvanceClock moves the clock by one
  // countdown tick and lets the dialog handle it.
  driver_.WhenWindowOpens([&](gui::Hwnd dialog) {
    opened_at = clock.TickMillis();
    const gui::Hwnd button = driver_.FindByCaption(dialog, "Cerrar en ...");
    ASSERT_NE(button, 0u);
    shown.push_back(gui::GetWindowText(dialog));
    const std::string png = ::testing::TempDir() + "close_order.png";
    EXPECT_EQ(driver_.SavePng(dialog, png), "");
    // After one tick the button shows 10, and after nine more it shows 1.
    driver_.AdvanceClock(kCloseOrderTickMillis);
    shown.push_back(driver_.Text(button));
    for (int tick = 0; tick < 9; ++tick) driver_.AdvanceClock(kCloseOrderTickMillis);
    shown.push_back(driver_.Text(button));
    EXPECT_EQ(driver_.SavePng(dialog, ::testing::TempDir() + "close_order_1s.png"), "");
  });
  // Code 1012 with an empty payload is the close order, handled at once.
  panel->SendToUs(main->hWnd, 1012, "", /*at_once=*/true);
  EXPECT_EQ(shown, (std::vector<std::string>{std::string("Atención"_w), "Cerrando en 10 s.",
                                             "Cerrando en 1 s."}));
  // The main window was destroyed and its handle set to 0.
  EXPECT_EQ(main->hWnd, 0u) << "the main window was ended";
  const uint64_t closed_after = clock.TickMillis() - opened_at;
  // Ten ticks pass in the hook, and the countdown runs out on the one after. The window is closed
  // after at least eleven ticks and before twelve.
  EXPECT_GE(closed_after, 11 * kCloseOrderTickMillis);
  EXPECT_LT(closed_after, 12 * kCloseOrderTickMillis);
}

TEST_F(PanelLinkTest, ACloseOrderFromAnotherProcessIsIgnoredAndTheButtonClosesAtOnce) {
  auto panel = StandIn::Start();
  auto forger = StandIn::Start({}, "TfrmOtroPanel", "Otro");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(forger, nullptr);
  const auto main = MakeMainWindow();
  ASSERT_EQ(QZCCHWND(), panel->window());
  os::ManualClock clock;
  os::ScopedClock clock_guard(clock);
  // The same order from the other process opens no countdown and leaves the main window alone.
  forger->SendToUs(main->hWnd, 1012, "", /*at_once=*/true);
  EXPECT_TRUE(driver_.opened().empty()) << "the forged order opened the countdown";
  EXPECT_NE(main->hWnd, 0u);
  driver_.WhenWindowOpens([&](gui::Hwnd dialog) {
    // Pressing the button closes at once, without waiting for the count.
    driver_.Click(driver_.FindByCaption(dialog, "Cerrar en ..."));
  });
  const uint64_t start = clock.TickMillis();
  panel->SendToUs(main->hWnd, 1012, "", /*at_once=*/true);
  EXPECT_EQ(main->hWnd, 0u);
  EXPECT_LT(clock.TickMillis() - start, kCloseOrderTickMillis) << "the button did not wait for the count";
}

TEST_F(PanelLinkTest, AWebPageOpensInTheDesktopsBrowserAndItsHostWindowFillsTheWindow) {
  const auto main = MakeMainWindow();
  const std::string opened = ::testing::TempDir() + "xb-web-page-opened";
  std::filesystem::remove(opened);
  const std::string previous = os::ShellOpener();
  // With "touch" as the opener, the address given is created as a file, so the test can see the
  // opener ran. The previous opener is put back after New.
  os::SetShellOpener("touch");  // the "browser" leaves the address behind as a file
  auto page = std::make_shared<TWebPage>();
  page->New(10, 20, 120, 80, main.get(), opened);
  os::SetShellOpener(previous);
  ASSERT_NE(page->hWnd, 0u);
  EXPECT_EQ(gui::GetClassName(page->hWnd), kWebHostClass);
  EXPECT_EQ(gui::GetWindowText(page->hWnd), opened);
  // FINDWINDOWEX finds the host among the main window's children by its class.
  EXPECT_EQ(FINDWINDOWEX(main->hWnd, kWebHostClass), page->hWnd);
  // The opener runs as another process, so the test waits for its file.
  PumpUntil([&] { return std::filesystem::exists(opened); });
  EXPECT_TRUE(std::filesystem::exists(opened)) << "the opener was not given the address";
  // After ADJUSTWEB, the host spans 2 pixels past each edge of the main window's outer rectangle,
  // mapped into its client coordinates.
  EXPECT_EQ(ADJUSTWEB(*main), 0);
  const gui::Rect outer = gui::GetWindowRect(main->hWnd);
  const gui::Rect r = gui::MapWindowRect(0, main->hWnd, gui::GetWindowRect(page->hWnd));
  EXPECT_EQ(r.left, -2);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.Width(), outer.Width() + 4);
  EXPECT_EQ(r.Height(), outer.Height() + 4);
  std::filesystem::remove(opened);
}

// A dialog whose template holds a bordered placeholder (101) for a web page.
constexpr const char* kWebPageDialogScript = R"(
30001 DIALOG 20, 20, 200, 120
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Ayuda en línea"
FONT 8, "MS Sans Serif"
BEGIN
  CONTROL "", 101, "STATIC", WS_BORDER, 10, 10, 180, 80
  DEFPUSHBUTTON "&Aceptar", 1, 75, 98, 50, 14
END
)";

TEST_F(PanelLinkTest, AWebPageReDefinedOnADialogTakesItsPlaceholdersPlaceWhenTheDialogStarts) {
  auto parsed = gui::ResourceModule::Parse("pagina", kWebPageDialogScript,
                                           [](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // Installs the parsed dialog as the program's resources. It is cleared at the end so later tests
  // do not find it.
  gui::SetExecutableResources(parsed.module);
  // What the placeholder is, on the dialog made without the page.
  struct Seen {
    gui::Hwnd placeholder = 0;
    gui::Rect rect;
    uint32_t style = 0;
    gui::Hwnd page = 0;
    std::string page_class, page_text;
  };
  // Builds dialog 30001, redefines the page on control 101 when one is given, and records in
  // bStart what stands there, then ends the dialog so Activate returns.
  auto show = [&](const std::shared_ptr<TWebPage>& page, const std::string& url) {
    Seen seen;
    ui::TDialog::Options o;
    o.resource = gui::ResourceName(30001);
    auto dialog = ui::TDialog::New(o);
    if (page != nullptr) page->ReDefine(101, dialog.get(), url);
    // bStart runs once the dialog and its controls exist and before it waits for input, so the
    // page's window can be looked at there.
    dialog->bStart = [&, d = dialog.get()] {
      const gui::Hwnd dlg = d->hWnd;
      seen.placeholder = gui::GetDlgItem(dlg, 101);
      seen.page = page != nullptr ? page->hWnd : gui::GetDlgItem(dlg, 101);
      seen.rect = gui::MapWindowRect(0, dlg, gui::GetWindowRect(seen.page));
      seen.style = static_cast<uint32_t>(gui::GetWindowLong(seen.page, gui::GWL_STYLE));
      seen.page_class = gui::GetClassName(seen.page);
      seen.page_text = gui::GetWindowText(seen.page);
      if (page != nullptr) {
        EXPECT_EQ(driver_.SavePng(dlg, ::testing::TempDir() + "web_page_dialog.png"), "");
      }
      d->End(1);
    };
    dialog->Activate({});
    return seen;
  };
  // First, without a page, to learn the placeholder's place and style.
  const Seen placeholder = show(nullptr, "");
  ASSERT_NE(placeholder.page, 0u);
  ASSERT_NE(placeholder.style & gui::WS_BORDER, 0u);

  const std::string opened = ::testing::TempDir() + "xb-web-page-redefined";
  std::filesystem::remove(opened);
  const std::string previous = os::ShellOpener();
  os::SetShellOpener("touch");
  auto page = std::make_shared<TWebPage>();
  const Seen seen = show(page, opened);
  os::SetShellOpener(previous);
  EXPECT_EQ(page->nId, 101);
  EXPECT_EQ(page->cUrl, opened);
  // Once the page has taken the placeholder's place, id 101 no longer finds a dialog item.
  EXPECT_EQ(seen.placeholder, 0u) << "the placeholder is gone";
  EXPECT_EQ(seen.page_class, kWebHostClass);
  EXPECT_EQ(seen.page_text, opened);
  // The page has the placeholder's position and size exactly.
  EXPECT_EQ(seen.rect.left, placeholder.rect.left);
  EXPECT_EQ(seen.rect.top, placeholder.rect.top);
  EXPECT_EQ(seen.rect.Width(), placeholder.rect.Width());
  EXPECT_EQ(seen.rect.Height(), placeholder.rect.Height());
  EXPECT_EQ(seen.style & (gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_BORDER),
            gui::WS_CHILD | gui::WS_VISIBLE | gui::WS_BORDER)
      << "the placeholder's style, border included";
  PumpUntil([&] { return std::filesystem::exists(opened); });
  EXPECT_TRUE(std::filesystem::exists(opened)) << "the opener was not given the address";
  std::filesystem::remove(opened);
  gui::SetExecutableResources(nullptr);
}

// The about box asks the hosting product for its browser component by name; without a host the
// web browser is our page control, and no other component exists.
TEST_F(PanelLinkTest, TheHostsBrowserComponentIsOurPageControl) {
  auto parsed = gui::ResourceModule::Parse("pagina", kWebPageDialogScript,
                                           [](std::string_view) { return std::nullopt; });
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  gui::SetExecutableResources(parsed.module);
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(30001);
  auto dialog = ui::TDialog::New(o);
  // Stored under an upper-case name and read as oDlg in the expression below; CPAGE is used the
  // same way.
  Memvars().Set("ODLG", Value::FromObject(dialog));
  // An unknown component name gives nil and no object.
  EXPECT_TRUE(expr::Evaluate("TACTIVEX():ReDefine(101, oDlg, 'Shell.Explorer.3')").IsNil())
      << "no such component";
  const Value web = expr::Evaluate("oWeb := TACTIVEX():ReDefine(101, oDlg, 'Shell.Explorer.2')");
  ASSERT_TRUE(web.IsObject());
  auto* page = dynamic_cast<TActiveX*>(web.object().get());
  ASSERT_NE(page, nullptr);
  const std::string opened = ::testing::TempDir() + "xb-about-page";
  std::filesystem::remove(opened);
  Memvars().Set("CPAGE", Value::Text(opened));
  const std::string previous = os::ShellOpener();
  os::SetShellOpener("touch");
  std::string shown;
  dialog->bStart = [&, d = dialog.get()] {
    ASSERT_NE(page->hWnd, 0u);
    EXPECT_EQ(gui::GetParent(page->hWnd), d->hWnd);
    EXPECT_EQ(gui::GetDlgItem(d->hWnd, 101), 0u) << "in the placeholder's place";
    EXPECT_EQ(gui::GetClassName(page->hWnd), kWebHostClass);
    // Navigating gives the page the address as its window text and hands it to the opener.
    expr::Evaluate("oWeb:Do('Navigate', cPage)");
    shown = gui::GetWindowText(page->hWnd);
    d->End(1);
  };
  dialog->Activate({});
  os::SetShellOpener(previous);
  EXPECT_EQ(shown, opened) << "the page shows its address";
  EXPECT_EQ(page->cUrl, opened);
  PumpUntil([&] { return std::filesystem::exists(opened); });
  EXPECT_TRUE(std::filesystem::exists(opened)) << "the opener was not given the address";
  std::filesystem::remove(opened);
  // Clears the names set here so later tests do not see them.
  Memvars().Clear();
  gui::SetExecutableResources(nullptr);
}

TEST_F(PanelLinkTest, INITQZCCStartsBothSpoolsAndTakesTheMainWindowForTheAnswers) {
  auto panel = StandIn::Start();
  ASSERT_NE(panel, nullptr);
  const auto main = MakeMainWindow();
  // The login dialog had made itself the reply window; the spools do not exist yet.
  auto login = ui::TWindow::New(0, 0, 100, 100, "Entrada", 0, true);
  // With an argument, APPHWND makes the login window the reply window.
  APPHWND(login->hWnd);
  ENDMAILSYSTEM();
  ENDEXECSYSTEM();
  ASSERT_EQ(OMAILSPOOL(), nullptr);
  ASSERT_EQ(OEXECSPOOL(), nullptr);
  // Called by its registered name. A value back means INITQZCC was registered.
  ASSERT_TRUE(CallIfRegistered("INITQZCC", {}).has_value()) << "the host calls it by name";
  EXPECT_NE(OMAILSPOOL(), nullptr);
  EXPECT_NE(OEXECSPOOL(), nullptr);
  // INITQZCC takes OWND, the window MakeMainWindow registered, as the reply window.
  EXPECT_EQ(APPHWND(), main->hWnd) << "the panel's answers go to the main window now";
  EXPECT_TRUE(panel->Records().empty()) << "no process id registered: nothing announced";
  // A request made now names the main window for its answer.
  EXPECT_TRUE(SENDEMAIL(5, "ana@x.es", "", "", "Asunto", "", "", 0, APPHWND(), QZCCHWND()));
  const auto records = panel->Records();
  ASSERT_EQ(records.size(), 1u);
  // The reply window field at 3592 holds the main window's handle.
  EXPECT_EQ(records[0].bytes.substr(3592, 4), U32Bytes(static_cast<uint32_t>(main->hWnd)));
  ENDMAILSYSTEM();
  ENDEXECSYSTEM();
}

}  // namespace
}  // namespace xb::framework
