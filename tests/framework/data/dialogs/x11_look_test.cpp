// The windows a user meets in the data, window, look and kit layers, drawn twice: off-screen, as
// every other test draws them, and as real windows on a private Xvfb. The X server must show
// each window, and every pop-up open over it, exactly as it was drawn off-screen: the message
// boxes of the _ALERT family, the error dialog, the listing destination, the working-date
// dialog with its calendar button, a tab strip with its arrows, a button bar with its drop-down
// menu open, a picture combo box dropped and a tree view with its horizontal scroll bar. Each
// window is compared where no window in front of it covers it (the X server keeps nothing of a
// covered part), in the same place on the screen.
// XB_LOOK_PNG=<folder> keeps both pictures of every window (<case>_<n>_offscreen.png and
// <case>_<n>_x11.png) to be looked at.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "framework/data/dialogs/listing_destination.h"
#include "framework/data/dialogs/working_date_dialog.h"
#include "framework/data/working_date.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/controls.h"
#include "platform/gui/message.h"
#include "platform/gui/png.h"
#include "platform/xbase/error.h"
#include "ui/kit/listbox.h"
#include "ui/kit/menu.h"
#include "ui/look/appearance.h"
#include "ui/look/bar.h"
#include "ui/look/btnbmp.h"
#include "ui/look/qz_treeview.h"
#include "ui/look/tabs.h"
#include "ui/window/error_dialog.h"
#include "ui/window/message_boxes.h"
#include "ui/window/window.h"
#include "tests/framework/data/dialogs/dialogs_fixture.h"
#include "tests/test_main.h"
#include "tests/platform/gui/x11_probe.h"  // last: Xlib macros

namespace xb::framework::testing {
namespace x11_look {

using gui::testing::X11Probe;
using ui::test::Num;
using ui::test::Positional;

// One top-level window as the user sees it: what the X window shows of it (the client area of a
// window with a caption, whose frame the window manager draws; the whole window otherwise).
struct Shot {
  std::string title;
  gui::Rect on_screen;  // where the shown part lies on the window system's screen
  gui::BitmapPtr image;
};
using Shots = std::vector<Shot>;

// The part of a top-level window's image that its X window shows, in window coordinates.
gui::Rect ShownPart(gui::Hwnd top) {
  const gui::Rect wr = gui::GetWindowRect(top);
  const uint32_t style = static_cast<uint32_t>(gui::GetWindowLong(top, gui::GWL_STYLE));
  if ((style & gui::WS_CAPTION) != gui::WS_CAPTION) return {0, 0, wr.Width(), wr.Height()};
  const gui::Point origin = gui::MapWindowPoint(top, 0, {0, 0});
  const gui::Rect client = gui::GetClientRect(top);
  const int x = origin.x - wr.left;
  const int y = origin.y - wr.top;
  return {x, y, x + client.Width(), y + client.Height()};
}

// The shown top-level windows, front first.
std::vector<gui::Hwnd> ShownWindows() {
  std::vector<gui::Hwnd> shown;
  gui::EnumWindows([&](gui::Hwnd h) {
    if (gui::IsWindowVisible(h)) shown.push_back(h);
    return true;
  });
  return shown;
}

class X11LookTest : public DataWindowTest {
 protected:
  void SetUp() override {
    DataWindowTest::SetUp();
    ui::LCLASSIC(Value::Logical(false));
    DSETDATE(Value::FromDate(Date::FromYmd(2011, 3, 11)));
  }
  void TearDown() override {
    ui::ForgetAppearanceSettings();
    DataWindowTest::TearDown();
  }

  // A case opens its windows (a modal one from a hook) and calls Shoot once they show what is to
  // be compared; it closes them again.
  using Case = std::function<void(const std::function<void()>& shoot)>;

  // Every shown window now, after what waits was painted (and, on X11, put on the screen).
  Shots ShootAll() {
    Shots shots;
    if (probe_ != nullptr) {
      const std::vector<gui::Hwnd> shown = ShownWindows();
      EXPECT_TRUE(X11Probe::RunUntil([&] {
        for (gui::Hwnd h : shown) {
          if (!probe_->Viewable(h)) return false;
        }
        return true;
      })) << "a window never showed on the server";
      X11Probe::RunUntil([] { return false; }, 300);  // every paint reaches the server
    } else {
      driver_.Pump();
    }
    for (gui::Hwnd h : ShownWindows()) {
      const gui::Rect part = ShownPart(h);
      auto image = std::make_shared<gui::Bitmap>(part.Width(), part.Height(), gui::kWhite);
      if (probe_ == nullptr) {
        const gui::BitmapPtr whole = gui::CaptureWindow(h);
        for (int y = 0; y < part.Height(); ++y) {
          for (int x = 0; x < part.Width(); ++x) {
            image->SetPixel(x, y, whole->Pixel(part.left + x, part.top + y));
          }
        }
      } else {
        XWindowAttributes a{};
        const unsigned long win = gui::X11WindowOf(h);
        EXPECT_NE(XGetWindowAttributes(probe_->person(), win, &a), 0);
        EXPECT_EQ(a.width, part.Width()) << gui::GetWindowText(h);
        EXPECT_EQ(a.height, part.Height()) << gui::GetWindowText(h);
        XImage* x = XGetImage(probe_->person(), win, 0, 0, static_cast<unsigned>(part.Width()),
                              static_cast<unsigned>(part.Height()), AllPlanes, ZPixmap);
        if (x == nullptr) {
          ADD_FAILURE() << "no image of " << gui::GetWindowText(h);
          continue;
        }
        for (int py = 0; py < part.Height(); ++py) {
          for (int px = 0; px < part.Width(); ++px) {
            const unsigned long rgb = XGetPixel(x, px, py);
            image->SetPixel(px, py, gui::Rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
          }
        }
        XDestroyImage(x);
      }
      const gui::Rect wr = gui::GetWindowRect(h);
      const gui::Rect on_screen{wr.left + part.left, wr.top + part.top, wr.left + part.right,
                                wr.top + part.bottom};
      shots.push_back({gui::GetWindowText(h), on_screen, std::move(image)});
    }
    return shots;
  }

  // Runs the case and keeps what its Shoot saw.
  Shots Take(const Case& c) {
    Shots shots;
    if (probe_ != nullptr) {
      // The person's pointer out of the way: nothing shows the look of a button under the mouse.
      XTestFakeMotionEvent(probe_->person(), -1, 0, 0, 0);
      XFlush(probe_->person());
    }
    c([&] { shots = ShootAll(); });
    gui::DestroyAllWindows();
    driver_.Pump();
    return shots;
  }

  // A modal window opened by `open`: shot, then closed by `close`.
  Case Modal(std::function<void()> open, std::function<void(gui::Hwnd)> close) {
    return [this, open, close](const std::function<void()>& shoot) {
      driver_.WhenWindowOpens([=](gui::Hwnd dlg) {
        shoot();
        close(dlg);
      });
      open();
    };
  }
  Case Box(std::function<void()> ask) {
    return Modal(std::move(ask), [](gui::Hwnd box) { gui::PostMessage(box, gui::WM_CLOSE); });
  }
  void ClickCaption(gui::Hwnd dlg, std::string_view caption) {
    const gui::Hwnd button = driver_.FindByCaption(dlg, caption);
    ASSERT_NE(button, 0u) << caption;
    driver_.Click(button);
  }

  // The modeless dialog of the fixture with `add` putting its controls on it once it is open.
  Case OnDialog(std::function<void(ui::TDialog&)> add) {
    return [this, add](const std::function<void()>& shoot) {
      MakeDialog();
      Show();
      add(*dialog_);
      shoot();
    };
  }

  X11Probe* probe_ = nullptr;
};

TEST_F(X11LookTest, TheServerShowsEveryWindowAsItWasDrawnOffScreen) {
  const Value yes_no_text = Value::Text(std::string("¿Desea continuar con la actualización?"_w));
  struct Row {
    const char* name;
    Case take;
  };
  const std::vector<Row> rows = {
      {"msginfo", Box([] { ui::MSGINFO(Value::Text("Proceso terminado")); })},
      {"msgstop", Box([] { ui::MSGSTOP(Value::Text("No se puede abrir la tabla")); })},
      {"msgalert", Box([] { ui::MSGALERT(Value::Text("Revise los datos;de la empresa")); })},
      {"msgyesno", Box([=] { ui::MSGYESNO(yes_no_text); })},
      {"msgnoyes", Box([=] { ui::MSGNOYES(yes_no_text); })},
      {"msgretrycancel", Box([] { ui::MSGRETRYCANCEL(Value::Text("Tabla bloqueada")); })},
      {"alert_three_buttons", Box([] {
         ui::ALERT(Value::Text("Elija el destino"),
                   Value::NewArray({Value::Text("&Pantalla"), Value::Text("&Impresora"),
                                    Value::Text("&Fichero")}));
       })},
      {"error_dialog", Modal(
                           [this] {
                             driver_.AnswerBox(gui::IDOK);  // "Operación cancelada"
                             Error e;
                             e.gencode = kGenArg;
                             e.subsystem = "BASE";
                             e.subcode = 1081;
                             e.description = "Argument error";
                             e.operation = "+";
                             ui::ShowErrorDialog(e, {"CALCULA(42)"});
                           },
                           [this](gui::Hwnd dlg) { ClickCaption(dlg, "No enviar"); })},
      {"listing_destination",
       Modal([] { DefaultListingDestination("C:\\LEDGORA\\Autochequeo.txt"); },
             [this](gui::Hwnd dlg) { ClickCaption(dlg, "Cancelar"); })},
      {"working_date", Modal([] { DGETDATE(); },
                             [this](gui::Hwnd dlg) { ClickCaption(dlg, "Cancelar"); })},
      {"tabs_with_arrows", OnDialog([](ui::TDialog& dialog) {
         ui::TTabs::NewOptions o;
         o.pixel = true;
         o.row = 20;
         o.col = 10;
         o.width = 150;
         o.prompts = {std::string("&Código"_w), "&Nombre", "&Grupo"};
         auto tabs = ui::TTabs::New(&dialog, o);
         ASSERT_TRUE(gui::IsWindowVisible(tabs->oBtns->hWnd)) << "the arrows";
       })},
      {"tree_view_scrolled", OnDialog([this](ui::TDialog& dialog) {
         auto tree = ui::TQZTreeView::New(&dialog, 10, 10, {}, {}, /*pixel=*/true, false, 150, 120);
         auto informes = tree->Add("Informes");
         informes->Add("Extracto de movimientos de subcuentas entre fechas");
         informes->Add("Balance");
         tree->Expand();
         ASSERT_TRUE(gui::GetWindowLong(tree->hWnd, gui::GWL_STYLE) & gui::WS_HSCROLL);
         const gui::Rect client = gui::GetClientRect(tree->hWnd);
         const int arrow = gui::GetSystemMetrics(gui::SM_CXVSCROLL);
         driver_.ClickAt(tree->hWnd, {client.right - arrow - 4, client.bottom + arrow / 2});
       })},
      {"combo_dropped", OnDialog([this](ui::TDialog& dialog) {
         auto items = Value::NewArray({Value::Text("Parar"), Value::Text("Fecha"),
                                       Value::Text(std::string("Información"_w))});
         auto pictures = Value::NewArray(
             {Value::Text("BMP_STOP"), Value::Text("lupaDate"), Value::Text("BMP_BOMBA")});
         Variable choice{Num(2)};
         std::vector<Value> args =
             Positional(23, {{1, Num(20)}, {2, Num(20)}, {3, choice.block}, {4, items},
                             {5, Num(180)}, {6, Num(150)}, {7, Owner()}, {13, Value::Logical(true)},
                             {19, pictures}});
         auto combo = std::make_shared<ui::TComboBox>();
         combo->New(Args(std::span<Value>(args)));
         ASSERT_NE(combo->hWnd, 0u);
         gui::SendMessage(combo->hWnd, gui::CB_SHOWDROPDOWN, 1, 0);
         driver_.Pump();
         (void)dialog;
       })},
      {"bar_drop_down", [this](const std::function<void()>& shoot) {
         auto window = ui::TWindow::New(40, 40, 260, 400, "Ventana", 0, /*pixel=*/true);
         ASSERT_NE(window, nullptr);
         gui::ShowWindow(window->hWnd, gui::SW_SHOW);
         std::vector<Value> bar_args(10);
         bar_args[0] = Value::FromObject(window);
         auto bar = std::make_shared<ui::TBar>();
         bar->New(Args(std::span<Value>(bar_args)));
         auto menu = ui::TMenu::New(true);
         menu->Add(ui::TMenuItem::New("&Copiar"));
         menu->Add(ui::TMenuItem::New("&Pegar"));
         std::vector<Value> spec(21);
         spec[0] = Value::Text("BMP_STOP");
         spec[7] = Value::FromObject(bar);
         auto button = std::make_shared<ui::TBtnBmp>();
         button->NewBar(Args(std::span<Value>(spec)));
         button->oPopup = menu;
         driver_.Pump();
         driver_.WhenWindowOpens([&](gui::Hwnd) {
           shoot();
           gui::InjectKey(gui::VK_ESCAPE, true);
           gui::InjectKey(gui::VK_ESCAPE, false);
         });
         driver_.ClickAt(button->hWnd, {button->nWidth() - 6, button->nHeight() / 2});
       }},
  };

  std::vector<Shots> offscreen;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    offscreen.push_back(Take(row.take));
  }

  X11Probe probe;
  std::string error;
  ASSERT_TRUE(probe.Open(&error)) << error;
  probe_ = &probe;
  const char* keep = std::getenv("XB_LOOK_PNG");
  // Compares one row's windows as the server shows them with their off-screen pictures; the
  // differences, or "" when they agree.
  const auto compare = [&](size_t r, const Shots& on_server) {
    std::string differences;
    const Shots& drawn = offscreen[r];
    if (drawn.empty()) return std::string("nothing was shown");
    if (on_server.size() != drawn.size()) return std::string("not the same windows show");
    for (size_t w = 0; w < drawn.size(); ++w) {
      const gui::Bitmap& a = *drawn[w].image;
      const gui::Bitmap& b = *on_server[w].image;
      const std::string which = std::to_string(w) + " (" + drawn[w].title + ")";
      if (keep != nullptr) {
        const std::string base = std::string(keep) + "/" + rows[r].name + "_" + std::to_string(w);
        EXPECT_EQ(gui::WritePngFile(base + "_offscreen.png", a), "");
        EXPECT_EQ(gui::WritePngFile(base + "_x11.png", b), "");
      }
      if (on_server[w].title != drawn[w].title) differences += "window " + which + ": title\n";
      if (b.width() != a.width() || b.height() != a.height()) {
        differences += "window " + which + ": size\n";
        continue;
      }
      if (!(on_server[w].on_screen == drawn[w].on_screen)) {
        differences += "window " + which + ": not in the same place\n";
      }
      // What a window in front covers is not the X server's to keep (no backing store): the
      // user sees the front window there, which is compared on its own.
      const auto covered = [&](int x, int y) {
        const gui::Point p{drawn[w].on_screen.left + x, drawn[w].on_screen.top + y};
        for (size_t f = 0; f < w; ++f) {
          if (drawn[f].on_screen.Contains(p)) return true;
        }
        return false;
      };
      int differ = 0;
      std::string first;
      for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
          if (a.Pixel(x, y) != b.Pixel(x, y) && !covered(x, y) && differ++ == 0) {
            first = std::to_string(x) + "," + std::to_string(y);
          }
        }
      }
      if (differ != 0) {
        differences += "window " + which + ": " + std::to_string(differ) +
                       " pixels differ, the first at " + first + "\n";
      }
    }
    return differences;
  };
  // A row is opened afresh up to three times: on a loaded machine the server may not yet show
  // a window that was just mapped; a fault of the display differs every time.
  for (size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(rows[r].name);
    std::string differences;
    for (int attempt = 0; attempt < 3; ++attempt) {
      differences = compare(r, Take(rows[r].take));
      if (differences.empty()) break;
    }
    EXPECT_EQ(differences, "");
  }
  probe_ = nullptr;
}

// The gallery opens every window and control of these layers in both looks; run on the server
// with --check-x11 it reads each back from the server and compares it with what it drew.
TEST_F(X11LookTest, TheGallerysWindowsShowOnTheServerAsDrawnOffScreen) {
  std::string error;
  gui::XvfbServer* server = gui::testing::SharedXvfb(&error);
  ASSERT_NE(server, nullptr) << error;
  const std::string gallery = test_program::ProgramsFolder() + "/look-gallery";
  ASSERT_TRUE(std::filesystem::exists(gallery)) << gallery;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("look_gallery_x11_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string said_file = (folder / "stderr.txt").string();
  const std::string png_arg = "--png=" + folder.string();
  const pid_t child =
      gui::testing::StartOnServer(*server, gallery, {"--display=x11", "--check-x11", png_arg},
                                  said_file);
  ASSERT_GE(child, 0);
  int status = 0;
  pid_t ended = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < end) {
    usleep(50'000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  std::ifstream in(said_file);
  std::stringstream said;
  said << in.rdbuf();
  EXPECT_NE(ended, 0) << "the gallery never ended:\n" << said.str();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said.str();
  EXPECT_NE(said.str().find("pictures in"), std::string::npos) << said.str();
  std::filesystem::remove_all(folder);
}

}  // namespace x11_look
}  // namespace xb::framework::testing
