// Dynamic records as stored expressions and the spools meet them: declared between STRUCBEGIN
// and STRUCEND, members read and assigned by message, typed writes and blank-filled character
// members, the two errors of the class and the runtime's own for an unknown message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xbase/error.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/memvar.h"
#include "tools/ex_struct.h"

namespace xb::tools {
namespace {

// Runs stored expressions against dynamic records and checks the errors they raise.
class ExStructTest : public ::testing::Test {
 protected:
  ExStructTest() {
    // Each raised error is copied into errors_ and answered with a default ErrorAnswer, so a test
    // can count and inspect the errors after the expression returns.
    SetErrorHandler([this](Error& e) {
      errors_.push_back(e);
      return ErrorAnswer{};
    });
  }
  // Clears memory variables after each test, so one test's records are not visible to the next.
  void TearDown() override { Memvars().Clear(); }

  // Declares the record `o` with the members of `declaration` (STRUCMEMBER calls, comma
  // separated) and leaves it in the variable O.
  void Declare(const std::string& declaration, const std::string& name = "oRec") {
    Run("o := STRUCBEGIN(\"" + name + "\")");
    // The declaration is cut at each ';', not at commas, which the STRUCMEMBER calls use for their
    // own arguments, and each piece is evaluated on its own between STRUCBEGIN and STRUCEND. For
    // "A;B" the pieces are "A" and "B"; a trailing ';' adds nothing, since start then passes the
    // end.
    for (size_t start = 0; start < declaration.size();) {
      size_t end = declaration.find(';', start);
      if (end == std::string::npos) end = declaration.size();
      Run(declaration.substr(start, end - start));
      start = end + 1;
    }
    Run("STRUCEND()");
  }
  // Evaluates one expression text. Variables assigned with := are read back by later calls, which
  // is how Declare's pieces reach the same record.
  Value Run(const std::string& text) { return expr::Evaluate(text); }

  std::vector<Error> errors_;
};

TEST_F(ExStructTest, MembersKeepTheirDeclaredTypeDefaultAndWidth) {
  Declare(
      "STRUCMEMBER(\"lFlag\", \"LOGICAL\", , 5);STRUCMEMBER(\"nId\", \"N\", , 9);"
      "STRUCMEMBER(\"dDay\", \"DATE\", , 3);STRUCMEMBER(\"cName\", \"CHARACTER\", , 10);"
      "STRUCMEMBER(\"bDo\", \"BLOCK\");STRUCMEMBER({\"aOne\", \"aTwo\"}, \"ARRAY\");"
      "STRUCMEMBER(\"oAny\", \"OBJECT\", 7);STRUCMEMBER(\"xFree\", , \"libre\", 4);"
      "STRUCMEMBER(\"cSubject\", \"CHARACTER\", \"Asunto\")");
  struct Row {
    const char* name;
    const char* value_type;  // VALTYPE of the value
    const char* value;       // as text, "" when not a text or number
    const char* width;       // VALTYPE-and-text of the width
  };
  // The expected members, in declaration order. Logical and date widths come out as 1 and 8
  // although 5 and 3 were declared. A member without a type but with a text default is C and keeps
  // its width 4. OBJECT keeps its numeric default 7. One STRUCMEMBER given an array of names makes
  // one member per name.
  const Row rows[] = {
      {"LFLAG", "L", ".F.", "1"},     {"NID", "N", "0", "9"},  {"DDAY", "D", "", "8"},
      {"CNAME", "C", "", "10"},       {"BDO", "B", "", "U"},   {"AONE", "A", "", "U"},
      {"ATWO", "A", "", "U"},         {"OANY", "N", "7", "U"}, {"XFREE", "C", "libre", "4"},
      {"CSUBJECT", "C", "Asunto", "U"},
  };
  // Each entry is an array: the name at 0, the current value at 1, the type name at 2, and the
  // width at 3, NIL when none was given.
  const Value members = Run("o:aMembers");
  ASSERT_TRUE(members.IsArray());
  ASSERT_EQ(members.array()->items.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const auto& m = members.array()->items[i].array()->items;
    EXPECT_EQ(m[0].text(), r.name);
    EXPECT_EQ(std::string(1, m[1].TypeLetter()), r.value_type) << r.name;
    if (m[1].IsText()) EXPECT_EQ(m[1].text(), r.value) << r.name;
    if (m[1].IsLogical()) EXPECT_FALSE(m[1].logical()) << r.name;
    if (m[1].IsNumber()) EXPECT_EQ(std::to_string(static_cast<int>(m[1].num())), r.value) << r.name;
    if (m[1].IsArray()) EXPECT_TRUE(m[1].array()->items.empty()) << r.name;
    // A block member's default evaluates to NIL.
    if (m[1].IsBlock()) EXPECT_TRUE(Run("EVAL(o:bDo)").IsNil()) << r.name;
    const std::string width =
        m[3].IsNil() ? "U" : std::to_string(static_cast<int>(m[3].num()));
    EXPECT_EQ(width, r.width) << r.name;
  }
  // An unset date member counts as EMPTY.
  EXPECT_TRUE(Run("EMPTY(o:dDay)").logical());
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ExStructTest, AssignmentsAreCheckedAgainstTheTypeAndFillTheWidth) {
  Declare("STRUCMEMBER(\"cName\", \"CHARACTER\", , 10);STRUCMEMBER(\"nId\", \"NUMERIC\");"
          "STRUCMEMBER(\"cFree\", \"C\")");
  struct Case {
    const char* name;
    const char* assignment;
    const char* read;
    const char* expected;      // the value read back ("" when an error is expected)
    const char* description;   // the error, "" for none
    const char* operation;
  };
  // Each failing case expects exactly one TSTRUC error, whose operation is the refused value
  // followed by its type letter. NIL shows as blank text with U, and .T. shows as .t. with L.
  const Case cases[] = {
      {"a short text is blank-filled", "o:cName := \"abc\"", "o:cName", "abc       ", "", ""},
      {"a long text is cut", "o:cName := \"abcdefghijkl\"", "o:cName", "abcdefghij", "", ""},
      {"a member without width keeps the text", "o:cFree := \"abcdefghijkl\"", "o:cFree",
       "abcdefghijkl", "", ""},
      {"a number is no text", "o:cName := 5", "", "", "Data type error CNAME (C)", "5 (N)"},
      {"nothing is no number", "o:nId := NIL", "", "", "Data type error NID (N)", " (U)"},
      {"SetValue checks the same way", "o:SetValue(\"cName\", .T.)", "", "",
       "Data type error CNAME (C)", ".t. (L)"},
  };
  for (const Case& c : cases) {
    errors_.clear();
    Run(c.assignment);
    if (c.description[0] == '\0') {
      EXPECT_TRUE(errors_.empty()) << c.name;
      EXPECT_EQ(Run(c.read).text(), c.expected) << c.name;
      continue;
    }
    ASSERT_EQ(errors_.size(), 1u) << c.name;
    EXPECT_EQ(errors_[0].subsystem, "TSTRUC") << c.name;
    EXPECT_EQ(errors_[0].severity, kSevError) << c.name;
    EXPECT_EQ(errors_[0].description, c.description) << c.name;
    EXPECT_EQ(errors_[0].operation, c.operation) << c.name;
  }
  // cName still holds the cut text from the second case, since the refused 5 and .T. were not
  // stored.
  EXPECT_EQ(Run("o:cName").text(), "abcdefghij") << "a refused write stores nothing";
}

TEST_F(ExStructTest, NamesAreUpperCaseAndCutToThirtyTwoCharacters) {
  // Forty x's are kept as 32 upper-case X's. GetMember cuts its argument the same way, so 32 x's
  // plus "yyyy" still finds position 1, and a number finds a member by position. MemberList ends
  // each name with CR LF.
  const std::string long_name(40, 'x');
  Declare("STRUCMEMBER(\"" + long_name + "\", \"N\");STRUCMEMBER(\"a\");STRUCMEMBER(\"b\")");
  EXPECT_EQ(Run("o:MemberList()").text(), std::string(32, 'X') + "\r\nA\r\nB\r\n");
  EXPECT_EQ(Run("o:GetMember(\"" + std::string(32, 'x') + "yyyy\")").num(), 1);
  EXPECT_EQ(Run("o:GetMember(\"B\")").num(), 3);
  EXPECT_EQ(Run("o:GetMember(2)").num(), 2);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ExStructTest, AMissingMemberIsAnError) {
  // nId is declared twice, the second time with default 5. The read after the loop shows the first
  // one wins.
  Declare("STRUCMEMBER(\"nId\", \"N\");STRUCMEMBER(\"nId\", \"N\", 5)");
  struct Case {
    const char* name;
    const char* text;
    const char* subsystem;
    int subcode;
    const char* description;
    const char* operation;
  };
  // GetValue misses raise TSTRUC with the argument as given. Unknown messages fall to the
  // runtime's BASE errors: 1004 for a read and 1005 for an assignment, with the message name in
  // upper case.
  const Case cases[] = {
      {"by name", "o:GetValue(\"nOtro\")", "TSTRUC", 0, "Structure Member does not exist",
       "nOtro"},
      {"by position", "o:GetValue(3)", "TSTRUC", 0, "Structure Member does not exist", "3"},
      {"read by message", "o:nOtro", "BASE", 1004, "No exported method", "NOTRO"},
      {"assigned by message", "o:nOtro := 1", "BASE", 1005, "No exported variable", "NOTRO"},
  };
  for (const Case& c : cases) {
    errors_.clear();
    // Only the assignment case is exempt from the NIL result check.
    EXPECT_TRUE(Run(c.text).IsNil() || c.subcode == 1005) << c.name;
    ASSERT_EQ(errors_.size(), 1u) << c.name;
    EXPECT_EQ(errors_[0].subsystem, c.subsystem) << c.name;
    EXPECT_EQ(errors_[0].subcode, c.subcode) << c.name;
    EXPECT_EQ(errors_[0].description, c.description) << c.name;
    EXPECT_EQ(errors_[0].operation, c.operation) << c.name;
  }
  errors_.clear();
  EXPECT_EQ(Run("o:nId").num(), 0) << "a name declared twice finds the first";
  // With lGenError false, an unknown read gives NIL, an unknown assignment is dropped and
  // GetMember answers 0, all without raising.
  Run("o:lGenError := .F.");
  EXPECT_TRUE(Run("o:nOtro").IsNil());
  Run("o:nOtro := 1");
  EXPECT_EQ(Run("o:GetMember(\"nOtro\")").num(), 0);
  EXPECT_TRUE(errors_.empty()) << "without lGenError nothing is raised";
}

TEST_F(ExStructTest, ARecordBegunInsideAnotherIsItsMemberWhenNamed) {
  Run("o := STRUCBEGIN(\"oOuter\")");
  Run("STRUCMEMBER(\"nId\", \"N\")");
  // A named record begun before the outer STRUCEND becomes the outer's OBJECT member OINNER. The
  // record with an empty name is added to no one. STRUCEND closes the innermost open record, so
  // lLast still goes to the outer one.
  Run("i := STRUCBEGIN(\"oInner\")");
  Run("STRUCMEMBER(\"cName\", \"C\", , 3)");
  Run("STRUCEND()");
  Run("u := STRUCBEGIN(\"\")");
  Run("STRUCEND()");
  Run("STRUCMEMBER(\"lLast\", \"L\")");
  Run("STRUCEND()");
  EXPECT_EQ(Run("o:MemberList()").text(), "NID\r\nOINNER\r\nLLAST\r\n");
  EXPECT_EQ(Run("o:aMembers[2][3]").text(), "OBJECT");
  // A write through o:oInner shows up in i, so both reach the same record, and the inner width 3
  // pads "x" to "x  ".
  Run("o:oInner:cName := \"x\"");
  EXPECT_EQ(Run("i:cName").text(), "x  ");
  EXPECT_EQ(Run("u:MemberList()").text(), "");
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace xb::tools
