// The valid-clause checks: the message and title each shows, the caller's position kept, the
// label and field of LEXIST filled from the record found, and LCHKVALID's first refusal.
#include "framework/data/validators.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/data/record_arrays.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value_helpers.h"
#include "platform/xbase/text.h"
#include "tests/framework/data/table_fixture.h"

namespace xb::framework::testing {
namespace {

// An object that records the messages sent to it and answers lValid as told.
class Recorder final : public Object {
 public:
  // The object answers lValid with true unless it is built with false.
  explicit Recorder(bool valid = true) : valid_(valid) {}
  const ClassInfo& Class() const override {
    static const ClassInfo info = ClassInfo("TRECORDER");
    return info;
  }
  // Each message that Object does not handle itself ends up here. The message is recorded with its
  // first argument, if any, so a test can compare whole lines such as "VARPUT Alfa". Only LVALID
  // gets an answer, and the true return is the same for every message.
  bool OnUnknownMessage(std::string_view message, Args args, Value& result) override {
    std::string line(message);
    // Text goes in as it is, padding included. Any other value is converted with CVALTOCHAR, which
    // is how a logical field shows up as ".f.".
    if (args.size() > 0) line += " " + (args[0].IsText() ? args[0].text() : CVALTOCHAR(args[0]));
    sent.push_back(line);
    if (message == "LVALID") result = Value::Logical(valid_);
    return true;
  }
  std::vector<std::string> sent;

 private:
  bool valid_;
};

// The companies are stored out of code order, so record 3 holds 0002 Beta. Order 1 is CODIGO and
// order 2 is UPPER(NOMBRE). Each test starts with order 2 selected on record 3, so a check that
// moves the table is caught.
class Validators : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    MakeCompanies("C:\\DATA\\EMPRESA.DBF", {{"0003", "Gamma"}, {"0001", "Alfa"}, {"0002", "Beta"}});
    db::WorkArea& area = Open("C:\\DATA\\EMPRESA.DBF", "EMPRESA", /*exclusive=*/true);
    LIB_INDEXDATA("CODIGO", "CODIGO");
    LIB_INDEXDATA("NOMBRE", "UPPER(NOMBRE)");
    area.SetOrder(2);
    area.GoTo(3);
    area_ = &area;
  }
  // Each check must put back both the record (3) and the order (2) that SetUp left selected.
  void ExpectPositionKept() {
    EXPECT_EQ(area_->RecNo(), 3u);
    EXPECT_EQ(area_->CurrentOrder(), 2);
  }
  db::WorkArea* area_ = nullptr;
};

TEST_F(Validators, TableChecksTellTheUserAndKeepThePosition) {
  struct Case {
    const char* name;
    bool (*check)(const Value&);
    const char* code;
    bool accepted;
    const char* text;  // the message shown, nullptr for none
  };
  // With no order argument, the codes are still found even though the selected order is 2, which
  // holds names. So these checks do not search in the caller's order. The last case passes no
  // alias and searches the selected area, where 0003 is record 1.
  const Case cases[] = {
      {"not-exist of an existing code", [](const Value& v) { return LNOTEXIST(v, "EMPRESA"); },
       "0001", false, "Este valor ya existe en ficheros"},
      {"not-exist of a new code", [](const Value& v) { return LNOTEXIST(v, "EMPRESA"); }, "0009",
       true, nullptr},
      {"exist of a missing code", [](const Value& v) { return LEXIST(v, "EMPRESA"); }, "0009",
       false, "Este valor no existe en ficheros"},
      {"exist of an existing code", [](const Value& v) { return LEXIST(v, "EMPRESA"); }, "0002",
       true, nullptr},
      {"the selected area when no alias is given", [](const Value& v) { return LNOTEXIST(v); },
       "0003", false, "Este valor ya existe en ficheros"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    EXPECT_EQ(c.check(Value::Text(c.code)), c.accepted);
    if (c.text == nullptr) {
      EXPECT_TRUE(messages_.shown.empty());
    } else {
      ASSERT_EQ(messages_.shown.size(), 1u);
      // The table checks show a stop box titled "Valor no aceptado" with a lower-case a. LNOTEMPTY
      // capitalises it.
      EXPECT_EQ(messages_.shown[0].kind, MessageBox::kStop);
      EXPECT_EQ(messages_.shown[0].text, c.text);
      EXPECT_EQ(messages_.shown[0].title, "Valor no aceptado");
    }
    ExpectPositionKept();
  }
  // A refusal is a message to the user, never a runtime error.
  EXPECT_TRUE(fatal_.empty());
}

TEST_F(Validators, OwnMessageAndAnotherOrder) {
  // The third argument selects order 2, upper-cased names, so "ZETA" misses and the fourth
  // argument replaces the default text. "BETA" then matches the stored "Beta" through UPPER.
  EXPECT_FALSE(LEXIST(Value::Text("ZETA"), "EMPRESA", 2, "No hay tal nombre"));
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, "No hay tal nombre");
  EXPECT_TRUE(LEXIST(Value::Text("BETA"), "EMPRESA", 2));
  ExpectPositionKept();
}

TEST_F(Validators, ExistFillsLabelAndFieldFromTheRecordFound) {
  auto say = std::make_shared<Recorder>();
  auto get = std::make_shared<Recorder>();
  // The arguments after the message are the field number to read (2, the name), the object that
  // receives the label, and the get that receives the field.
  ASSERT_TRUE(LEXIST(Value::Text("0001"), "EMPRESA", 1, kMsgDoesNotExist, 2,
                     Value::FromObject(say), Value::FromObject(get)));
  // The label gets the name of record 2, found by code 0001, even though the caller sits on record
  // 3.
  EXPECT_EQ(say->sent, (std::vector<std::string>{"VARPUT Alfa", "REFRESH"}))
      << "trimmed text of the record found, not of the caller's record (Beta)";
  // The get receives the field untrimmed: "Alfa" padded to the field's width of 10.
  EXPECT_EQ(get->sent, (std::vector<std::string>{"VARPUT Alfa      ", "REFRESH"}));
  ExpectPositionKept();

  say->sent.clear();
  EXPECT_FALSE(LEXIST(Value::Text("0009"), "EMPRESA", 1, kMsgDoesNotExist, 2,
                      Value::FromObject(say)));
  // When no record is found, neither object is sent anything.
  EXPECT_TRUE(say->sent.empty()) << "nothing shown when the key is missing";

  struct Edge {
    const char* name;
    int field;
    const char* label;
  };
  // Field 5 is the last field, a logical. Field 6 and field 0 still send VARPUT, with empty text,
  // and raise no error.
  for (const Edge& e : {Edge{"the last field", 5, "VARPUT .f."},
                        Edge{"one past the last reads nothing", 6, "VARPUT "},
                        Edge{"no field asked", 0, "VARPUT "}}) {
    say->sent.clear();
    EXPECT_TRUE(LEXIST(Value::Text("0001"), "EMPRESA", 1, kMsgDoesNotExist, e.field,
                       Value::FromObject(say)))
        << e.name;
    EXPECT_EQ(say->sent, (std::vector<std::string>{e.label, "REFRESH"})) << e.name;
  }
  ExpectPositionKept();
}

// The unknown alias goes to the error handler with kGenNoAlias, and the check also answers false.
TEST_F(Validators, AnAliasNotOpenIsAnErrorAndRefused) {
  EXPECT_FALSE(LNOTEXIST(Value::Text("0001"), "NOESTA"));
  ASSERT_EQ(fatal_.size(), 1u);
  EXPECT_EQ(fatal_[0].gencode, kGenNoAlias);
  ExpectPositionKept();
}

// This test uses no fixture, so only the message recorder is needed. Blank means spaces, tabs and
// line breaks alike, so "\tx" passes. Zero, an empty date, false, nil and an empty array are all
// refused.
TEST(NotEmpty, EmptyValuesAreRefusedWithTheCapitalTitle) {
  ScopedMessageRecorder messages;
  struct Case {
    const char* name;
    Value value;
    bool accepted;
  };
  const Case cases[] = {
      {"blank text", Value::Text("   "), false},
      {"tabs and line breaks", Value::Text(" \t\r\n "), false},
      {"a letter after a tab", Value::Text("\tx"), true},
      {"text", Value::Text(" a "), true},
      {"zero", Value::Int(0), false},
      {"number", Value::Num(0.5), true},
      {"empty date", Value::FromDate(Date()), false},
      {"false", Value::Logical(false), false},
      {"nil", Value(), false},
      {"empty array", Value::NewArray(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.shown.clear();
    EXPECT_EQ(LNOTEMPTY(c.value), c.accepted);
    ASSERT_EQ(messages.shown.size(), c.accepted ? 0u : 1u);
    if (!c.accepted) {
      EXPECT_EQ(messages.shown[0].text, "Este valor no puede quedar vacío"_w);
      EXPECT_EQ(messages.shown[0].title, "Valor no Aceptado");
    }
  }
}

// Each get is asked lValid in array order. The first false ends the loop before the dialog is
// touched. The dialog is sent END only when every get accepts.
TEST(ChkValid, StopsAtTheFirstRefusalAndEndsTheDialogOnlyWhenAllAccept) {
  auto first = std::make_shared<Recorder>(true);
  auto second = std::make_shared<Recorder>(false);
  auto third = std::make_shared<Recorder>(true);
  auto dialog = std::make_shared<Recorder>();
  const Value gets = Value::NewArray(
      {Value::FromObject(first), Value::FromObject(second), Value::FromObject(third)});
  EXPECT_FALSE(LCHKVALID(gets, Value::FromObject(dialog)));
  // The one message each got is LVALID.
  EXPECT_EQ(first->sent.size(), 1u);
  EXPECT_EQ(second->sent.size(), 1u);
  EXPECT_TRUE(third->sent.empty()) << "not asked after the first refusal";
  EXPECT_TRUE(dialog->sent.empty());

  const Value good = Value::NewArray({Value::FromObject(first), Value::FromObject(third)});
  EXPECT_TRUE(LCHKVALID(good, Value::FromObject(dialog)));
  EXPECT_EQ(dialog->sent, (std::vector<std::string>{"END"}));
}

}  // namespace
}  // namespace xb::framework::testing
