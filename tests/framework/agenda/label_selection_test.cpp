// Which contacts get a label: the filter's rule case by case, its recomputation over the whole
// address book with a contact held by another user (the usual second of retries, its message,
// that contact's mark kept, the others done), and a mark turned over under its lock.
#include "framework/agenda/label_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/agenda/labels_fixture.h"

namespace xb::framework {
namespace label_selection_test {

using namespace xb::literals;

const std::string kLockMessage("El registro que se intenta procesar está bloqueado"_w);

class LabelSelectionTest : public testing::LabelsTest {
 protected:
  void SetUp() override {
    LabelsTest::SetUp();
    AddContacts({{{{"cApellidos", std::string("Alonso Pérez"_w)}, {"cClave", "a1"}, {"cPoblacion", "Madrid"}}},
                 {{{"cApellidos", "Bermejo"}, {"cClave", "B"}, {"cNif", "12345678Z"}}},
                 {{{"cApellidos", "Castro"}, {"cClave", "BZ"}, {"cCodPostal", "28010"}}},
                 {{{"cApellidos", std::string("Díaz"_w)}, {"cClave", "C9"}, {"cSubCta", "4300001"}}},
                 {{{"cApellidos", std::string("Estévez"_w)}, {"cClave", ""}, {"cProvincia", "Lugo"}}}});
  }
  // The marks of the contacts, in record order, "X" for a marked one.
  std::string Marks() {
    std::string marks;
    for (const std::string& m : Column("Agenda.dbf", "lSelect")) marks += m == "T" ? "X" : ".";
    return marks;
  }
};

TEST_F(LabelSelectionTest, TheFilterMarksExactlyTheContactsThatPass) {
  struct Case {
    const char* name;
    LabelFilter filter;
    const char* marks;
  };
  const Case cases[] = {
      {"nothing asked: every contact", {}, "XXXXX"},
      {"key from B, no key to: B or later", {"B    ", ""}, ".XXX."},
      {"key from B to B", {"B    ", "B    "}, ".X..."},
      {"key to BZ only", {"", "BZ   "}, "XXX.X"},
      {"keys in lower case", {"b", "bz"}, ".XX.."},
      {"name contains, any case", {"", "", std::string("pérez"_w)}, "X...."},
      {"town", {"", "", "", "", "MADR"}, "X...."},
      {"tax number", {"", "", "", "", "", "", "", "5678"}, ".X..."},
      {"postal code", {"", "", "", "", "", "", "2801"}, "..X.."},
      {"province", {"", "", "", "", "", "lugo"}, "....X"},
      {"subaccount", {"", "", "", "", "", "", "", "", "43"}, "...X."},
      {"two texts must both hold", {"", "", "castro", "", "", "", "28010"}, "..X.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LabelFilter& filter = c.filter;
    {
      db::WorkArea& contacts = Open(Data("Agenda.dbf"), "AGENDA");
      EXPECT_EQ(ApplyLabelFilter(contacts, filter), 0);
      EXPECT_EQ(contacts.RecNo(), 1u) << "back at the first contact";
      db::Areas().CloseCurrent();
    }
    EXPECT_EQ(Marks(), c.marks);
  }
  EXPECT_TRUE(Messages().empty());
}

// Another user holds the third contact: the filter waits the usual second for it, says so once,
// leaves its mark and marks the others; it never waits for ever.
TEST_F(LabelSelectionTest, AContactHeldElsewhereKeepsItsMarkAfterTheLockMessage) {
  db::WorkArea& contacts = Open(Data("Agenda.dbf"), "AGENDA");
  db::WorkArea& other = Open(Data("Agenda.dbf"), "OTHERUSER");
  other.GoTo(3);
  ASSERT_TRUE(other.RLock());
  // Were the filter to wait for ever, the other user lets go after a minute and the third
  // contact would then be marked.
  clock_script_.At(60000, [&other] { other.Unlock(); });
  LabelFilter none_marked{"ZZZZZ"};

  EXPECT_EQ(ApplyLabelFilter(contacts, none_marked), 1);

  EXPECT_LT(Millis(), 2000u);
  EXPECT_EQ(Messages(), std::vector<std::string>{kLockMessage});
  EXPECT_EQ(Marks(), "..X..");
}

TEST_F(LabelSelectionTest, AMarkIsTurnedOverUnderItsLock) {
  db::WorkArea& contacts = Open(Data("Agenda.dbf"), "AGENDA");
  contacts.GoTo(2);
  EXPECT_TRUE(ToggleLabelMark(contacts));
  EXPECT_EQ(Marks(), "X.XXX");
  // Another user unmarked the fourth meanwhile: the turn starts from what is stored.
  db::WorkArea& other = Open(Data("Agenda.dbf"), "OTHERUSER");
  other.GoTo(4);
  ASSERT_TRUE(other.RLock());
  contacts.GoTo(4);
  other.PutField(other.FieldIndex("lSelect"), Value::Logical(false));
  other.Commit();
  EXPECT_FALSE(ToggleLabelMark(contacts)) << "held by the other user";
  EXPECT_EQ(Messages(), std::vector<std::string>{kLockMessage});
  other.Unlock();
  EXPECT_TRUE(ToggleLabelMark(contacts));
  EXPECT_EQ(Marks(), "X.XXX");
}

}  // namespace label_selection_test
}  // namespace xb::framework
