// TWindow's smaller handlers and conversations (button releases, moves, the task-bar icon,
// sockets, serial ports, DDE), printing a window's picture, the array persistence, the dark
// look's menu bar; TDialog's template text by name and the modeless limit; TSayRef by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/gui/bmp.h"
#include "platform/gui/dialog.h"
#include "platform/gui/menu.h"
#include "platform/gui/message.h"
#include "platform/gui/png.h"
#include "platform/kit/printer.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "platform/xbase/value_helpers.h"
#include "tests/ui/window/window_fixture.h"
#include "ui/kit/menu.h"
#include "ui/look/say.h"
#include "ui/window/dialog.h"
#include "ui/window/error_dialog.h"

namespace xb::ui::testing {
namespace {

class WindowEventsTest : public WindowLayerTest {
 protected:
  // Each test gets its own shown 300 x 200 window titled "Eventos". The title comes back as the
  // document name in the HardCopy test, and the size as nWidth=N300 and nHeight=N200 in the GenDbf
  // rows.
  std::shared_ptr<TWindow> Window() { return ShownWindow("Eventos", 300, 200); }

  // A block that records its arguments as text ("1,2,8").
  Value Recorder(std::vector<std::string>& calls) {
    // The block holds calls by reference, so the vector must outlive every message that can still
    // run the block. Each test resets the block or keeps the vector in scope for as long as the
    // window lives.
    return Value::FromBlock(MakeNativeBlock([&calls](Args a) -> Value {
      std::string line;
      // The comma goes only before the second and later arguments, so a call with 12, 30 and 0
      // records "12,30,0". A call with no arguments records an empty line.
      for (const Value& v : a.all()) line += (line.empty() ? "" : ",") + CVALTOCHAR(v);
      calls.push_back(line);
      return Value();
    }));
  }

  // Calls a method by name, as program code would. The span points into the local args, so it is
  // valid only during this call.
  static Value Send(Object& o, std::string_view message, std::vector<Value> args) {
    return o.Send(message, Args(std::span<Value>(args)));
  }
};

// Table-driven: each case sets one block member through a pointer to member, sends the raw message
// to the real handle and checks that exactly one line was recorded.
TEST_F(WindowEventsTest, MessagesRunTheirBlocksWithTheirArguments) {
  struct Case {
    const char* name;
    Value TWindow::*block;
    uint32_t msg;
    gui::WParam w;
    gui::LParam l;
    std::string expected;
  };
  // In the mouse cases, the block gets the second packed value first, then the first, then the key
  // flags from wParam: MakeLParam(30, 12) records "12,30". The task-bar and serial cases pass
  // wParam and lParam whole. The socket case passes wParam, then both halves of lParam.
  const Case cases[] = {
      {"left release", &TWindow::bLButtonUp, gui::WM_LBUTTONUP, 0,
       gui::MakeLParam(30, 12), "12,30,0"},
      {"middle release", &TWindow::bMButtonUp, gui::WM_MBUTTONUP, kMkControl,
       gui::MakeLParam(7, 9), "9,7,8"},
      {"right release", &TWindow::bRButtonUp, gui::WM_RBUTTONUP, 0, gui::MakeLParam(100, 50),
       "50,100,0"},
      {"task-bar icon", &TWindow::bTaskBar, kWmTaskBar, 77, 0x0201, "77,513"},
      {"socket notice", &TWindow::bSocket, kWmAsyncSelect, 5, gui::MakeLParam(1, 10054),
       "5,1,10054"},
      {"serial port notice", &TWindow::bCommNotify, kWmCommNotify, 2, 0x0001, "2,1"},
  };
  auto w = Window();
  for (const Case& c : cases) {
    // A fresh vector for each case, so each expectation sees only that case's call.
    std::vector<std::string> calls;
    (*w).*(c.block) = Recorder(calls);
    gui::SendMessage(w->hWnd, c.msg, c.w, c.l);
    EXPECT_EQ(calls, std::vector<std::string>{c.expected}) << c.name;
    (*w).*(c.block) = Value();
    gui::SendMessage(w->hWnd, c.msg, c.w, c.l);
    EXPECT_EQ(calls.size(), 1u) << c.name << ": without a block nothing runs";
  }
}

TEST_F(WindowEventsTest, MovedUpdatesTheCoordinatesBeforeItsBlocks) {
  auto w = Window();
  std::vector<std::string> moved, on_move;
  w->bMoved = Recorder(moved);
  // OnMove gets the window itself as its first argument and reads nTop and nLeft from it. That is
  // how the test shows the coordinates are stored before the blocks run.
  w->OnMove = Value::FromBlock(MakeNativeBlock([&](Args a) -> Value {
    auto* self = dynamic_cast<TWindow*>(a[0].object().get());
    on_move.push_back(std::to_string(self->nTop) + "," + std::to_string(self->nLeft));
    return Value();
  }));
  // x = 60 and y = 40: the row is the y and the column is the x, so OnMove records "40,60".
  gui::MoveWindow(w->hWnd, 60, 40, 300, 200, true);
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(on_move.back(), "40,60") << "the window's rows and columns are its new place";
  EXPECT_EQ(w->nTop, 40);
  EXPECT_EQ(w->nLeft, 60);
}

TEST_F(WindowEventsTest, DdeConversationAnswersTheClient) {
  auto server = Window();
  // The client is another program's window: it records what the server answers.
  std::vector<std::string> answers;
  gui::WindowClass wc;
  wc.name = "DdeClientTest";
  // The procedure holds answers and server by reference. The client window is destroyed at the end
  // of the test, before those locals go away. A reply counts as "from server" only when its wParam
  // is the server's handle.
  wc.proc = [&](gui::Hwnd hwnd, uint32_t msg, gui::WParam w, gui::LParam l) -> gui::LResult {
    const std::string from = w == server->hWnd ? " from server" : " from elsewhere";
    if (msg == kWmDdeAck) answers.push_back("ack" + from);
    if (msg == kWmDdeTerminate) answers.push_back("terminate" + from);
    return gui::DefWindowProc(hwnd, msg, w, l);
  };
  gui::RegisterClass(wc);
  const gui::Hwnd client = gui::CreateWindow("DdeClientTest", "", gui::WS_POPUP, 0, 0, 10, 10, 0);
  ASSERT_NE(client, 0);

  // Without a block the server stays silent; a block answering .F. refuses the talk.
  std::vector<std::string> heard;
  // The first initiate runs with no bDdeInit and the second with a block answering .F. Neither may
  // send an acknowledgement, which the empty answers checks.
  gui::SendMessage(server->hWnd, kWmDdeInitiate, client, gui::MakeLParam(3, 4));
  server->bDdeInit = Value::FromBlock(MakeNativeBlock([](Args) { return Value::Logical(false); }));
  gui::SendMessage(server->hWnd, kWmDdeInitiate, client, gui::MakeLParam(3, 4));
  EXPECT_TRUE(answers.empty());
  server->bDdeInit = Recorder(heard);
  // The recording block receives the client handle, then both halves of lParam, and the server
  // acknowledges once.
  gui::SendMessage(server->hWnd, kWmDdeInitiate, client, gui::MakeLParam(3, 4));
  EXPECT_EQ(heard.back(), std::to_string(client) + ",3,4");
  EXPECT_EQ(answers, std::vector<std::string>{"ack from server"});

  const std::string command = "[Abrir(\"Clientes\")]";
  server->bDdeExecute = Recorder(heard);
  // The command text travels as a pointer in lParam. command stays alive until the queue is
  // drained below.
  gui::SendMessage(server->hWnd, kWmDdeExecute, client,
                   reinterpret_cast<gui::LParam>(command.c_str()));
  gui::SendMessage(server->hWnd, kWmDdeTerminate, client, 0);
  gui::Msg m;
  while (gui::PeekMessage(&m, 0, gui::PM_REMOVE)) gui::DispatchMessage(m);
  EXPECT_EQ(heard.back(), std::to_string(client) + "," + command);
  // One acknowledgement for the initiate and one for the execute, then the server's own terminate.
  EXPECT_EQ(answers, (std::vector<std::string>{"ack from server", "ack from server",
                                               "terminate from server"}));
  gui::DestroyWindow(client);  // its procedure records into this test's locals
}

TEST_F(WindowEventsTest, SmallMethodsByName) {
  auto w = Window();
  // Setters by name carry a leading underscore. The title and size must reach the real window, not
  // just the properties.
  Send(*w, "_cTitle", {Value::Text("Nuevo")});
  EXPECT_EQ(gui::GetWindowText(w->hWnd), "Nuevo");
  Send(*w, "_nWidth", {Value::Int(250)});
  Send(*w, "_nHeight", {Value::Int(120)});
  const gui::Rect r = gui::GetWindowRect(w->hWnd);
  EXPECT_EQ(r.right - r.left, 250);
  EXPECT_EQ(r.bottom - r.top, 120);
  // These methods have nothing to do here. Either nil or zero passes. Each side of the || sends
  // the message again.
  for (const char* bodiless : {"xRefresh", "Inspect", "NcPaint", "MouseWheel", "Timer"}) {
    EXPECT_TRUE(Send(*w, bodiless, {}).IsNil() || Send(*w, bodiless, {}).AsNumber(1) == 0)
        << bodiless;
  }
  // The default of -1 makes a nil result fail, so the answer must really be 0.
  EXPECT_EQ(Send(*w, "QueryNewPalette", {}).AsNumber(-1), 0);
  EXPECT_TRUE(w->GetData("lRegistered").AsLogical(false));
  EXPECT_TRUE(w->GetData("hDrop").IsNil());
  // DropFiles stores the array it is given in hDrop, which was nil before.
  w->DropFiles(Value::NewArray({Value::Text("C:\\A.TXT")}));
  EXPECT_EQ(ATOTEXT(w->GetData("hDrop")), "{\"C:\\A.TXT\"}");

  // The size limits of aMinMaxInfo fill the record the numbers give.
  w->aMinMaxInfo = Value::NewArray({Value::Int(800), Value::Int(600), Value(), Value(),
                                    Value::Int(100), Value::Int(80)});
  MinMaxInfo info;
  info.max_position = {5, 6};
  // The record's address travels in lParam, and the handler fills it before SendMessage returns.
  gui::SendMessage(w->hWnd, gui::WM_GETMINMAXINFO, 0, reinterpret_cast<gui::LParam>(&info));
  EXPECT_EQ(info.max_size, (gui::Point{800, 600}));
  EXPECT_EQ(info.max_position, (gui::Point{5, 6})) << "nil keeps the system's value";
  EXPECT_EQ(info.min_track_size, (gui::Point{100, 80}));
}

TEST_F(WindowEventsTest, SavedArraysReadBackEqual) {
  const Value nested = Value::NewArray(
      {Value::Text("a:5:b"), Value::Num(12.5, 10, 2), Value::Int(-3),
       Value::FromDate(DateFromKey("20240229")), Value::Logical(true), Value(),
       Value::NewArray({Value::Text(""), Value::NewArray()})});
  // The saved form frames each item as a type letter, a decimal length, a colon and the payload.
  // The damaged cases below and the "O" item built in the next test use the same framing.
  const std::string saved = ASAVE(nested);
  const Value back = AREAD(saved);
  EXPECT_EQ(ATOTEXT(back), ATOTEXT(nested));
  EXPECT_EQ(ATOTEXT(nested),
            "{\"a:5:b\", 12.50, -3, STOD(\"20240229\"), .T., nil, {\"\", {}}}");
  // The number's decimals survive the trip: 12.5 saved with 2 decimals reads back with 2, which is
  // why ATOTEXT prints 12.50.
  EXPECT_EQ(back.array()->items[1].number().decimals, 2);

  // A damaged text reads as an empty array.
  for (const std::string& damaged :
       {std::string("X3:abc"), saved.substr(0, saved.size() - 1), std::string("A99999999999:"),
        std::string("A5:C1:x"), std::string("N3:abc"), std::string("C1:xC1:y")}) {
    const Value read = AREAD(damaged);
    ASSERT_TRUE(read.IsArray()) << damaged;
    EXPECT_TRUE(read.array()->items.empty()) << damaged;
  }

  // A window inside the array comes back as a window of its class with its properties.
  auto w = Window();
  w->cTitle("Guardada");
  // An object is saved as its class and its properties. AREAD builds a new TWINDOW whose caption
  // is the title set through cTitle.
  const Value with_window = AREAD(ASAVE(Value::NewArray({Value::FromObject(w)})));
  ASSERT_EQ(with_window.array()->items.size(), 1u);
  ASSERT_TRUE(with_window.array()->items[0].IsObject());
  auto& read = static_cast<TWindow&>(*with_window.array()->items[0].object());
  EXPECT_EQ(read.ClassName(), "TWINDOW");
  EXPECT_EQ(read.cCaption, "Guardada");
  // OREAD text is a "CLASS name" line followed by name=value lines, each value led by its type
  // letter. "CLeida" is the text "Leida". An unknown class gives nil.
  EXPECT_TRUE(OREAD("CLASS NOSUCHCLASS\r\n").IsNil());
  const Value dialog = OREAD("CLASS TDIALOG\r\ncTitle=CLeida\r\n");
  ASSERT_TRUE(dialog.IsObject());
  EXPECT_EQ(static_cast<TWindow&>(*dialog.object()).cCaption, "Leida");
}

// A stored text reaches OREAD and AREAD by name; whatever it names after "CLASS", only a window
// class is made from it. A function of the program of that name is never called: here DBAPPEND,
// which would add a record to the open table.
TEST_F(WindowEventsTest, SavedTextsMakeOnlyWindowClasses) {
  const std::string file = ::testing::TempDir() + "/guardado_hostil.dbf";
  std::filesystem::remove(file);
  // A new empty table in a new area. Any call of the program function DBAPPEND would show up as a
  // record.
  ASSERT_TRUE(db::Areas().Create(file, {{"NOMBRE", 'C', 10, 0}}));
  db::UseOptions o;
  o.new_area = true;
  ASSERT_TRUE(db::Areas().Use(file, o));
  const std::string saved_window = "CLASS DBAPPEND\r\ncTitle=CLeida\r\n";
  // Wraps the saved window as an object item: "O", its length, a colon, then the text. The array
  // case nests this inside an "A" frame the same way.
  const std::string saved_item = "O" + std::to_string(saved_window.size()) + ":" + saved_window;
  struct Case {
    const char* name;
    std::string text;
    const char* expression;
  };
  const Case cases[] = {
      {"a window naming a function", saved_window, "OREAD(cGuardado)"},
      {"the same in lower case", "CLASS dbappend\r\n", "OREAD(cGuardado)"},
      {"an array holding it",
       "A" + std::to_string(saved_item.size()) + ":" + saved_item, "AREAD(cGuardado)"},
  };
  for (const Case& c : cases) {
    Memvars().Set("cGuardado", Value::Text(c.text));
    // Evaluating through the expression engine reaches OREAD and AREAD by name, as stored program
    // code would.
    const Value read = expr::Evaluate(c.expression);
    // A record count still at 0 after every case proves that the function named after CLASS never
    // ran.
    EXPECT_EQ(db::Areas().Current()->RecCount(), 0u) << c.name;
    EXPECT_FALSE(read.IsObject()) << c.name;
    // AREAD keeps the array's slot but leaves it nil, because no object was made for it.
    if (read.IsArray()) {
      ASSERT_EQ(read.array()->items.size(), 1u) << c.name;
      EXPECT_TRUE(read.array()->items[0].IsNil()) << c.name;
    }
  }
  // The table is closed before the TDIALOG check, so no area stays open after the test.
  db::Areas().CloseCurrent();

  // The window classes still come back, by name, with their properties.
  Memvars().Set("cGuardado", Value::Text("CLASS TDIALOG\r\ncTitle=CLeida\r\n"));
  const Value dialog = expr::Evaluate("OREAD(cGuardado)");
  ASSERT_TRUE(dialog.IsObject());
  EXPECT_EQ(dialog.object()->ClassName(), "TDIALOG");
  EXPECT_EQ(static_cast<TWindow&>(*dialog.object()).cCaption, "Leida");
}

TEST_F(WindowEventsTest, GenDbfWritesOneRecordPerProperty) {
  auto w = Window();
  w->cTitle("Tabla");
  w->Cargo = Value::Int(42);
  const std::string file = ::testing::TempDir() + "/propiedades.dbf";
  std::filesystem::remove(file);
  // Area 1 is selected first, so the test can check that GenDbf restores the current area and
  // closes the table it wrote.
  db::Areas().Select(1);
  ASSERT_TRUE(w->GenDbf(file));
  EXPECT_EQ(db::Areas().current(), 1) << "the current area stays";
  EXPECT_EQ(db::Areas().Current(), nullptr) << "the table is closed";
  db::UseOptions o;
  o.new_area = true;
  ASSERT_TRUE(db::Areas().Use(file, o));
  db::WorkArea& area = *db::Areas().Current();
  // Character fields are fixed width and padded with blanks, so the name and value are trimmed on
  // the right. The type letter in field 1 is used as read.
  auto Trim = [](std::string_view t) {
    return std::string(t.substr(0, t.find_last_not_of(' ') + 1));
  };
  std::vector<std::string> rows;
  for (area.GoTop(); !area.Eof(); area.Skip(1)) {
    // Each row reads name=type letter followed by value, so the title gives "cTitle=CTabla".
    rows.push_back(Trim(area.GetField(0).AsText()) + "=" + std::string(area.GetField(1).AsText()) +
                   Trim(area.GetField(2).AsText()));
  }
  db::Areas().CloseCurrent();
  // The rows come in the order GenDbf writes the properties, with Cargo last. nClrPane is taken
  // from the window rather than fixed. nTop and nLeft of 20 are where the fixture's window stands.
  EXPECT_EQ(rows, (std::vector<std::string>{"cTitle=CTabla", "cVarName=C", "nClrText=N16777215",
                                            "nClrPane=N" + std::to_string(w->nClrPane),
                                            "nTop=N20", "nLeft=N20", "nWidth=N300",
                                            "nHeight=N200", "Cargo=N42"}));
}

TEST_F(WindowEventsTest, HardCopyPrintsThePictureThroughTheHostsPrinting) {
  auto w = Window();
  w->SetColor(0, gui::Rgb(200, 0, 0));
  gui::InvalidateRect(w->hWnd, nullptr, true);
  gui::UpdateWindow(w->hWnd);
  // The host's printing functions: the printer keeps its pages for a preview.
  static std::vector<std::string> calls;
  static std::shared_ptr<kit::TPrinter> printer;
  calls.clear();
  Functions().Register("_PRINTBEGIN", [](Args a) -> Value {
    // The first argument is the window's title as the document name. A false second argument is
    // logged as "default", which is what the expectation checks.
    calls.push_back("begin " + std::string(a[0].AsText()) + " " +
                    (a[1].AsLogical(true) ? "user" : "default"));
    printer = kit::TPrinter::New(a[0].AsText(), false, false, ::testing::TempDir() + "/hardcopy.pdf");
    return Value::FromObject(printer);
  });
  Functions().Register("_PAGEBEGIN", [](Args) -> Value {
    calls.push_back("page");
    printer->StartPage();
    return Value();
  });
  Functions().Register("_PAGEEND", [](Args) -> Value {
    calls.push_back("page end");
    printer->EndPage();
    return Value();
  });
  Functions().Register("_PRINTEND", [](Args) -> Value {
    calls.push_back("end");
    return Value();
  });
  // HardCopy must call the four functions in order, with exactly one page between begin and end.
  ASSERT_TRUE(w->HardCopy());
  EXPECT_EQ(calls, (std::vector<std::string>{"begin Eventos default", "page", "page end", "end"}));
  ASSERT_NE(printer, nullptr);
  ASSERT_EQ(printer->device()->page_count(), 1);
  const gui::BitmapPtr page = printer->device()->RenderPage(0, 100);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(gui::WritePngFile(::testing::TempDir() + "/hardcopy_page.png", *page), "");
  // 300 x 200 screen pixels at scale 3 are 900 x 600 of 600 dpi: 1.5 x 1 inches at the corner.
  const gui::ColorRef inside = page->Pixel(75, 60);
  EXPECT_EQ(inside, gui::Rgb(200, 0, 0));
  EXPECT_EQ(page->Pixel(160, 60), gui::kWhite) << "the picture keeps its size";
  EXPECT_EQ(page->Pixel(75, 110), gui::kWhite);
  // Drops the static printer so its device does not outlive the test.
  printer.reset();
}

TEST_F(WindowEventsTest, DarkLookColoursTheMenuBar) {
  auto w = Window();
  auto bar = TMenu::New(false);
  auto file = TMenu::New(true);
  file->Add(TMenuItem::New("&Abrir"));
  bar->Add(TMenuItem::NewPopup("&Archivo", file), true);
  w->SetMenu(bar);
  const int bar_row = 5;  // inside the menu bar, right of its items
  auto bar_pixel = [&] {
    // Samples 30 pixels left of the window's right edge, bar_row pixels below the caption and
    // frame. That point falls inside the bar but clear of the "Archivo" item's text.
    const gui::BitmapPtr shot = driver_.Capture(w->hWnd);
    const int title = gui::GetSystemMetrics(gui::SM_CYCAPTION) + gui::GetSystemMetrics(gui::SM_CYFRAME);
    return shot->Pixel(shot->width() - 30, title + bar_row);
  };
  // Before the dark look, the bar must not already show the dark grey, or the later check would
  // prove nothing.
  EXPECT_NE(bar_pixel(), gui::Rgb(53, 53, 53));
  ASSERT_TRUE(w->SetBlackLook(true));
  EXPECT_EQ(w->nMenuBarHeight, 32);
  EXPECT_EQ(bar_pixel(), gui::Rgb(53, 53, 53));
  driver_.SavePng(w->hWnd, ::testing::TempDir() + "/dark_menu_bar.png");
  // Turning the dark look off brings the bar back to white. SetMenuBarInfo then paints a given
  // colour and keeps it in nMenuBarColor.
  w->SetBlackLook(false);
  EXPECT_EQ(bar_pixel(), gui::kWhite);
  w->SetMenuBarInfo(gui::Rgb(0, 0, 128));
  EXPECT_EQ(bar_pixel(), gui::Rgb(0, 0, 128));
  EXPECT_EQ(w->nMenuBarColor, gui::Rgb(0, 0, 128));

  // By name, with a picture: the bar is tiled with it; an unreadable picture gives the colour.
  gui::Bitmap tile(4, 4, gui::Rgb(0, 128, 0));
  const std::vector<std::uint8_t> bmp = gui::EncodeBmp(tile);
  const std::string picture = ::testing::TempDir() + "/menu_tile.bmp";
  {
    std::ofstream out(picture, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  }
  // Looked up in the function table so it is called by name, as program code calls it. The
  // arguments are window handle, menu handle, colour, a logical and a picture file.
  const FunctionInfo* set_colour = Functions().Find("SETCOLORMENUBAR");
  ASSERT_NE(set_colour, nullptr);
  auto by_name = [&](const std::string& picture_file) {
    std::vector<Value> args = {Value::Int(w->hWnd), Value::Int(bar->hMenu),
                               Value::Int(gui::Rgb(128, 0, 0)), Value::Logical(false),
                               Value::Text(picture_file)};
    return set_colour->fn(Args(std::span<Value>(args)));
  };
  // A readable picture returns nonzero and tiles the bar, so the sample shows the tile's green. A
  // missing file falls back to the colour argument.
  EXPECT_NE(by_name(picture).AsNumber(0), 0);
  EXPECT_EQ(bar_pixel(), gui::Rgb(0, 128, 0));
  by_name(::testing::TempDir() + "/no_such_tile.bmp");
  EXPECT_EQ(bar_pixel(), gui::Rgb(128, 0, 0));
  std::vector<Value> no_menu = {Value::Int(w->hWnd), Value::Int(0), Value::Int(0)};
  // With menu handle 0 the function answers 0.
  EXPECT_EQ(set_colour->fn(Args(std::span<Value>(no_menu))).AsNumber(-1), 0);
}

TEST_F(WindowEventsTest, ModelessDialogsWithControlsStopAtTheKitsLimit) {
  std::vector<std::shared_ptr<TDialog>> open;
  // Each dialog carries a TSay, so it has a control. open keeps every dialog alive, so none closes
  // on its own.
  auto Modeless = [&] {
    TDialog::Options o;
    o.pixel = true, o.bottom = 60, o.right = 120;
    auto dialog = TDialog::New(o);
    TSay::NewOptions label;
    label.row = 5, label.col = 5, label.pixel = true, label.width = 80, label.height = 16;
    label.get = [] { return Value::Text("Texto"); };
    TSay::New(dialog.get(), label);
    TDialog::ActivateOptions a;
    a.modal = false;
    dialog->Activate(a);
    open.push_back(dialog);
    return dialog;
  };
  // Every dialog up to the limit opens, with no message box shown.
  for (int i = 0; i < kMaxModelessDialogs; ++i) ASSERT_NE(Modeless()->hWnd, 0) << i;
  EXPECT_TRUE(driver_.boxes().empty());
  // One past the limit, the dialog gets no handle and exactly one box says why.
  auto refused = Modeless();
  EXPECT_EQ(refused->hWnd, 0);
  ASSERT_EQ(driver_.boxes().size(), 1u);
  EXPECT_EQ(LastBox().text, "Not possible to create more non-modal Dialogs");
  // Once one closes, there is room again.
  gui::DestroyWindow(open.front()->hWnd);
  EXPECT_NE(Modeless()->hWnd, 0);
  EXPECT_EQ(driver_.boxes().size(), 1u);
}

TEST_F(WindowEventsTest, TemplateTextByNameBuildsTheDialog) {
  TDialog::Options o;
  o.pixel = true, o.bottom = 100, o.right = 200;
  auto dialog = TDialog::New(o);
  const std::string cp1252 = W("Código"_w);
  const std::string text = "300 DIALOG 0, 0, 160, 60\r\nSTYLE WS_POPUP | WS_CAPTION\r\n"
                           "CAPTION \"Plantilla\"\r\nBEGIN\r\n  LTEXT \"" + cp1252 +
                           "\", 101, 4, 4, 60, 10\r\nEND\r\n";
  // The template text is parsed on assignment into items, while GetData still returns the text
  // exactly as set.
  dialog->SetData("cResData", Value::Text(text));
  EXPECT_EQ(dialog->GetData("cResData").AsText(), text);
  ASSERT_TRUE(dialog->cResData.has_value());
  ASSERT_EQ(dialog->cResData->items.size(), 1u);
  // The label's text has a non-ASCII character and must come through byte for byte, first in the
  // parsed item and then in the live control.
  EXPECT_EQ(dialog->cResData->items[0].caption, cp1252);
  std::string label, caption;
  // bStart runs once the dialog is up. It reads control 101 and the caption, then End closes the
  // dialog so Activate returns.
  dialog->bStart = [&] {
    label = gui::GetWindowText(gui::GetDlgItem(dialog->hWnd, 101));
    caption = gui::GetWindowText(dialog->hWnd);
    driver_.SavePng(dialog->hWnd, ::testing::TempDir() + "/template_by_name.png");
    dialog->End();
  };
  dialog->Activate({});
  EXPECT_EQ(label, cp1252);
  EXPECT_EQ(caption, "Plantilla");

  // Text that is not a template clears cResData to nil, and so does nil itself.
  dialog->SetData("cResData", Value::Text("esto no es una plantilla"));
  EXPECT_TRUE(dialog->GetData("cResData").IsNil());
  dialog->SetData("cResData", Value());
  EXPECT_TRUE(dialog->GetData("cResData").IsNil());
}

TEST_F(WindowEventsTest, SayRefReDefineByNameIsALinkOfTheTemplate) {
  TDialog::Options o;
  o.pixel = true, o.bottom = 100, o.right = 200;
  auto dialog = TDialog::New(o);
  dialog->SetData("cResData", Value::Text("301 DIALOG 0, 0, 160, 60\r\nSTYLE WS_POPUP\r\nBEGIN\r\n"
                                          "  LTEXT \"\", 102, 4, 4, 80, 10\r\nEND\r\n"));
  auto ref = std::make_shared<TSayRef>();
  // The arguments by name are: control id, text, dialog, link target, mail flag and text colour.
  // The mail flag makes Target put "MAILTO:" before the link.
  Send(*ref, "ReDefine",
       {Value::Int(102), Value::Text("soporte@example.com"), Value::FromObject(dialog),
        Value::Text("soporte@example.com"), Value::Logical(true), Value::Int(16711680)});
  EXPECT_EQ(ref->nId, 102);
  EXPECT_EQ(ref->cHRef, "soporte@example.com");
  EXPECT_TRUE(ref->lMailTo);
  EXPECT_FALSE(ref->cPicture.has_value()) << "a link has no picture";
  EXPECT_EQ(ref->nClrText.AsNumber(0), 16711680);
  EXPECT_EQ(ref->Target(), "MAILTO:soporte@example.com");
  std::string shown;
  // Once the dialog is up, the template's control 102, empty in the template, must show the text
  // given to ReDefine.
  dialog->bStart = [&] {
    shown = gui::GetWindowText(ref->hWnd);
    dialog->End();
  };
  dialog->Activate({});
  EXPECT_EQ(shown, "soporte@example.com");
}

}  // namespace
}  // namespace xb::ui::testing
