// The record questions and the integrity warning, drawn off-screen and answered through the test
// driver: the lock question's texts and its two answers, the lock retried until it is obtained or
// given up, the delete confirmation moving off the deleted record (inside a browse's key range),
// the touch-screen template, and the warning's accept and cancel.
#include "framework/data/dialogs/record_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/data/integrity_check.h"
#include "platform/db/index_order.h"
#include "platform/gui/resource.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/sets.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"

const xb::gui::EmbeddedResources& DataDialogs();

namespace xb::framework {
namespace {

using namespace xb::literals;

// A browse as LDELRECORD sees it: its alias and key range, and the calls it receives.
class FakeBrowse final : public DynamicObject {
 public:
  // A nil CFIELD together with nil bounds stands for a browse that has no key range.
  FakeBrowse(std::string alias, Value field, Value low, Value high) : DynamicObject("TWBROWSE") {
    AddMember("CALIAS", Value::Text(alias));
    AddMember("CFIELD", std::move(field));
    AddMember("UVALUE1", std::move(low));
    AddMember("UVALUE2", std::move(high));
  }
  std::vector<std::string> calls;

 protected:
  // Only UPSTABLE and REFRESH are recorded, with "(.T.)" added when the first argument is logical
  // true; every other message goes to DynamicObject's own handling.
  bool OnUnknownMessage(std::string_view msg, Args args, Value& result) override {
    if (msg == "UPSTABLE" || msg == "REFRESH") {
      calls.push_back(std::string(msg) + (args[0].IsLogical() && args[0].logical() ? "(.T.)" : ""));
      return true;
    }
    return DynamicObject::OnUnknownMessage(msg, args, result);
  }
};

class DataDialogsTest : public testing::TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // The same embedded dialog templates the window fixture uses, here loaded on top of the table
    // fixture.
    auto parsed = gui::ResourceModule::FromEmbedded(DataDialogs());
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    gui::SetExecutableResources(parsed.module);
  }
  // Windows are destroyed before their templates are removed and before the table fixture closes
  // its tables.
  void TearDown() override {
    gui::DestroyAllWindows();
    gui::SetExecutableResources(nullptr);
    TableTest::TearDown();
  }

  // Answers the next dialog: `look` sees it, then the button `id` is clicked.
  void Answer(int id, std::function<void(gui::Hwnd)> look = nullptr) {
    // The lambda copies id and look because it runs later, when the dialog opens, after Answer has
    // returned. The lock retry test depends on two Answer calls in a row answering two dialogs in
    // turn.
    driver_.WhenWindowOpens([this, id, look](gui::Hwnd dialog) {
      if (look) look(dialog);
      driver_.Click(driver_.FindById(dialog, id));
    });
  }
  std::string LabelText(gui::Hwnd dialog, int id) {
    return driver_.Text(driver_.FindById(dialog, id));
  }
  // Whether the label shows dark red text (anti-aliased: red well above green and blue).
  bool ShowsDarkRed(gui::Hwnd dialog, int id) {
    const gui::Hwnd label = driver_.FindById(dialog, id);
    const gui::Rect r = gui::GetClientRect(label);
    // The client rectangle starts at 0,0, so right and bottom serve as width and height; the scan
    // stops at the first matching pixel.
    for (int x = 0; x < r.right; ++x) {
      for (int y = 0; y < r.bottom; ++y) {
        const gui::ColorRef p = driver_.Pixel(label, x, y);
        if (gui::RedOf(p) >= 96 && gui::GreenOf(p) + 48 < gui::RedOf(p) &&
            gui::BlueOf(p) + 48 < gui::RedOf(p)) {
          return true;
        }
      }
    }
    return false;
  }
  // The standard table of `codes`, open shared under "LISTA" in its order CODIGO.
  db::WorkArea& Table(const std::vector<std::string>& codes) {
    std::vector<std::pair<std::string, std::string>> rows;
    // Each row is a code paired with "n" followed by that code as its name.
    for (const auto& code : codes) rows.emplace_back(code, "n" + code);
    MakeCompanies("C:\\DATA\\LISTA.DBF", rows);
    // The index is built in an exclusive area called MAKING, which is closed before the table is
    // opened again, shared, under LISTA.
    db::WorkArea& making = Open("C:\\DATA\\LISTA.DBF", "MAKING", /*exclusive=*/true);
    db::IndexOnSpec spec;
    spec.tag = spec.key = "CODIGO";
    EXPECT_TRUE(db::IndexOn(making, spec).ok());
    db::Areas().CloseCurrent();
    db::WorkArea& area = Open("C:\\DATA\\LISTA.DBF", "LISTA");
    // Order 1 is the single CODIGO tag just built, so Seek and the record moves follow the codes.
    area.SetOrder(1);
    area.GoTop();
    return area;
  }

  gui::TestDriver driver_;
};

TEST_F(DataDialogsTest, TheLockQuestionShowsItsTextsAndAnswersKeepTryingOrGiveUp) {
  struct Case {
    const char* name;
    Value texts;
    int button;
    bool give_up;
    std::vector<std::string> labels;  // 100, 110, 120
  };
  // Labels 100, 110 and 120 take the first three texts in order: a nil element leaves its label
  // empty, and a fourth text has no label to go in.
  const Case cases[] = {
      {"three texts, give up",
       Value::NewArray({Value::Text("Uno"), Value::Text("Dos"), Value::Text("Tres")}),
       556,
       true,
       {"Uno", "Dos", "Tres"}},
      {"a nil element leaves its label empty, keep trying",
       Value::NewArray({Value::Text("Uno"), Value(), Value::Text("Tres")}),
       555,
       false,
       {"Uno", "", "Tres"}},
      {"a fourth text is not shown",
       Value::NewArray({Value::Text("a"), Value::Text("b"), Value::Text("c"), Value::Text("d")}),
       555,
       false,
       {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    bool dark_red = false;
    Answer(c.button, [&](gui::Hwnd dialog) {
      for (int id : {100, 110, 120}) labels.push_back(LabelText(dialog, id));
      dark_red = ShowsDarkRed(dialog, 100);
      // Control 600 is the picture, which the next test reads pixel by pixel.
      EXPECT_NE(driver_.FindById(dialog, 600), gui::Hwnd{}) << c.name;
    });
    // As the cases show, LGOQUESTION returns true when button 556 gives up and false when 555
    // keeps trying.
    EXPECT_EQ(LGOQUESTION(c.texts), c.give_up) << c.name;
    EXPECT_EQ(labels, c.labels) << c.name;
    EXPECT_TRUE(dark_red) << c.name;
  }
}

TEST_F(DataDialogsTest, TheQuestionsShowTheirPicturesOverTheDialogsColour) {
  Table({"0001"});
  struct Case {
    const char* name;
    const char* png;
    std::function<void()> open;
    int answer;
    // Each case's ink test picks out the pixels in its picture's own colour: strong red for one,
    // near black for the other.
    bool (*ink)(int r, int g, int b);  // the picture's own colour
  };
  const Case cases[] = {
      {"the lock question's stop sign", "lock_question", [] { LGOQUESTION(Value::NewArray({Value::Text("Uno")})); }, 555,
       [](int r, int g, int b) { return r > 150 && g < 70 && b < 70; }},
      {"the delete confirmation's bomb", "delete_confirmation", [] { LDELRECORD(); }, 553,
       [](int r, int g, int b) { return r < 60 && g < 60 && b < 70; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ink = 0, magenta = 0;
    // The two colours start out different, 0 and 1, so the final equality can only hold once the
    // hook has written both of them.
    gui::ColorRef corner = 0, dialog_colour = 1;
    Answer(c.answer, [&](gui::Hwnd dialog) {
      const gui::Hwnd picture = driver_.FindById(dialog, 600);
      ASSERT_NE(picture, gui::Hwnd{});
      EXPECT_EQ(driver_.SavePng(dialog, ::testing::TempDir() + "/" + c.png + ".png"), "");
      const gui::BitmapPtr image = driver_.Capture(picture);
      for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
          const gui::ColorRef p = image->Pixel(x, y);
          const int r = gui::RedOf(p), g = gui::GreenOf(p), b = gui::BlueOf(p);
          if (c.ink(r, g, b)) ++ink;
          // Pure magenta pixels are counted apart; the expectation is that none of them are left
          // in the drawn picture.
          if (r == 255 && g == 0 && b == 255) ++magenta;
        }
      }
      corner = image->Pixel(0, 0);
      dialog_colour = driver_.Pixel(dialog, 2, 2);
    });
    // open does not return until the Answer hook has clicked the given button.
    c.open();
    EXPECT_GT(ink, 100) << "the picture is shown";
    EXPECT_EQ(magenta, 0) << "its corner colour is left out";
    EXPECT_EQ(corner, dialog_colour) << "the dialog's colour around it";
  }
}

TEST_F(DataDialogsTest, TheLockIsRetriedAfterEachQuestionUntilObtainedOrGivenUp) {
  Table({"0001", "0002"});
  // A second area, OTRA, on the same file holds the lock on record 1, so LISTA cannot take that
  // lock.
  db::WorkArea& other = Open("C:\\DATA\\LISTA.DBF", "OTRA");
  other.GoTo(1);
  ASSERT_TRUE(other.RLock());
  db::Areas().SelectAlias("LISTA");
  db::Areas().Current()->GoTo(1);
  const Value texts = Value::NewArray({Value::Text("Registro en uso")});

  // Giving up at the first question makes LNETQSTLOCK return false without the lock.
  Answer(556);
  EXPECT_FALSE(LNETQSTLOCK(texts)) << "given up";

  int asked = 0;
  Answer(555, [&](gui::Hwnd) { ++asked; });
  // The second hook releases OTRA's lock, so the retry after that question succeeds: two questions
  // are asked, and LISTA then holds record 1's lock.
  Answer(555, [&](gui::Hwnd) {
    ++asked;
    other.Unlock();  // the other user lets go while the second question is up
  });
  EXPECT_TRUE(LNETQSTLOCK(texts));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(db::Areas().Current()->HoldsRecordLock(1));
}

TEST_F(DataDialogsTest, DeletingMovesOffTheRecordInsideTheBrowsesRange) {
  struct Case {
    const char* name;
    std::string on;   // the record's code before
    Value low, high;  // the browse's range (nil: none, or no browse at all)
    bool browse;
    int button;
    bool delete_flag;
    bool confirmed;
    bool deleted;
    std::string after;  // the code the area ends on
  };
  // Worked ranges: on 0003 with a range of 0002 to 0003, the next record 0004 lies outside it, so
  // the area goes back to 0002. With a range of 0003 to 0003 neither neighbour fits, and the area
  // ends on 0004.
  const Case cases[] = {
      {"no browse: the next record", "0002", Value(), Value(), false, 552, true, true, true,
       "0003"},
      {"no browse, the last record: the previous one", "0005", Value(), Value(), false, 552, true,
       true, true, "0004"},
      {"cancelled: nothing", "0002", Value(), Value(), false, 553, true, false, false, "0002"},
      {"confirmed without the delete flag", "0002", Value(), Value(), false, 552, false, true,
       false, "0002"},
      {"ranged browse, last record in range: the previous inside it", "0003", Value::Text("0002"),
       Value::Text("0003"), true, 552, true, true, true, "0002"},
      {"ranged browse, only record in range: back to the lower bound's place", "0003",
       Value::Text("0003"), Value::Text("0003"), true, 552, true, true, true, "0004"},
      {"browse without a range: the next record", "0001", Value(), Value(), true, 552, true, true,
       true, "0002"},
  };
  Sets().deleted = true;  // as the programs run
  for (const Case& c : cases) {
    // Every case closes all areas and rebuilds the five-record table, so a deletion made by one
    // case does not carry into the next.
    db::Areas().CloseAll();
    db::WorkArea& area = Table({"0001", "0002", "0003", "0004", "0005"});
    ASSERT_TRUE(area.Seek(Value::Text(c.on), false)) << c.name;
    const uint32_t recno = area.RecNo();
    std::shared_ptr<FakeBrowse> browse;
    Value browse_value;
    if (c.browse) {
      browse = std::make_shared<FakeBrowse>(
          "LISTA", c.low.IsNil() ? Value() : Value::Text("CODIGO"), c.low, c.high);
      browse_value = Value::FromObject(browse);
      db::Areas().Select(0);  // the browse names its area
    }
    std::vector<std::string> labels;
    Answer(c.button, [&](gui::Hwnd dialog) {
      for (int id : {100, 101, 102, 103}) labels.push_back(LabelText(dialog, id));
    });
    EXPECT_EQ(LDELRECORD(browse_value, c.delete_flag), c.confirmed) << c.name;
    // Field 0 is CODIGO with its blanks trimmed, that is, the code of the record the area has
    // moved to.
    EXPECT_EQ(std::string(TrimBlanks(area.GetField(0).text())), c.after) << c.name;
    EXPECT_EQ(labels,
              (std::vector<std::string>{
                  std::string("Esta opción elimina el registro activo"_w),
                  std::string("Si confirma se perderá definitivamente"_w),
                  std::string("¿ Desea eliminar el registro activo ? "_w),
                  std::string("Ejecute la organización de ficheros cuando disponga de tiempo"_w)}))
        << c.name;
    // Going back to the saved record number checks that record's delete mark, whichever record the
    // area moved to.
    area.GoTo(recno);
    EXPECT_EQ(area.Deleted(), c.deleted) << c.name;
    if (browse) {
      // Every browse case expects exactly one UPSTABLE, followed by REFRESH with .T.
      EXPECT_EQ(browse->calls, (std::vector<std::string>{"UPSTABLE", "REFRESH(.T.)"})) << c.name;
    }
  }
}

TEST_F(DataDialogsTest, TheTouchScreenHasItsOwnTemplate) {
  Table({"0001"});
  int narrow = 0, wide = 0;
  for (bool touch : {false, true}) {
    // ScopedFunction sets LISTACTIL's answer for this pass of the loop only.
    testing::ScopedFunction touch_screen(
        "LISTACTIL", touch ? NativeFunction([](Args) { return Value::Logical(true); })
                           : NativeFunction([](Args) { return Value::Logical(false); }));
    Answer(553,
           [&](gui::Hwnd dialog) { (touch ? wide : narrow) = gui::GetWindowRect(dialog).Width(); });
    EXPECT_FALSE(LDELRECORD());
  }
  EXPECT_GT(wide, narrow);
}

TEST_F(DataDialogsTest, TheIntegrityWarningAcceptsOnlyByItsButton) {
  InstallRecordDialogHooks();
  struct Case {
    const char* name;
    int button;
    bool accepted;
  };
  const Case cases[] = {{"accept", 400, true}, {"cancel", 401, false}};
  for (const Case& c : cases) {
    std::vector<std::string> paragraphs;
    bool dark_red = false;
    Answer(c.button, [&](gui::Hwnd dialog) {
      // The warning has six paragraphs, ids 90 to 95; only the first, fourth and sixth texts are
      // compared.
      for (int id = 90; id <= 95; ++id) paragraphs.push_back(LabelText(dialog, id));
      dark_red = ShowsDarkRed(dialog, 90);
      if (c.accepted) {
        EXPECT_EQ(driver_.SavePng(dialog, ::testing::TempDir() + "/integrity_warning.png"), "");
      }
    });
    EXPECT_EQ(LACCEPTCHECKINTEGRITYDATA(), c.accepted) << c.name;
    ASSERT_EQ(paragraphs.size(), 6u) << c.name;
    EXPECT_EQ(paragraphs[0],
              "Ha seleccionado la opción de Comprobación de Integridad de Tablas."_w);
    EXPECT_EQ(paragraphs[3],
              "Por ello, Talvane QZ le recomienda encarecidamente realizar copias de seguridad "
              "antes de continuar con el proceso. "_w);
    EXPECT_EQ(paragraphs[5],
              "Una vez realizadas las copias de seguridad ya puede realizar el proceso de "
              "comprobación de tablas."_w);
    EXPECT_TRUE(dark_red) << c.name;
  }
  // Escape closes the warning without using either button, and that counts as not accepted.
  driver_.WhenWindowOpens([this](gui::Hwnd) { driver_.PressKey(gui::VK_ESCAPE); });
  EXPECT_FALSE(LACCEPTCHECKINTEGRITYDATA()) << "closed otherwise";
}

}  // namespace
}  // namespace xb::framework
