// Objects: classes described by ClassInfo, messages sent from expressions, the generic-members
// object and the error object.
#include "platform/xbase/object.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/xbase/error_object.h"
#include "platform/xbase/memvar.h"
#include "tests/platform/xbase/expression_fixture.h"

namespace xb::expr_test {
namespace {

using runtime_test::ErrorRecorder;

// A test class whose ClassInfo binds two fields through member pointers and adds one method. Info
// is static so TButton can name it as its parent.
class TControl : public Object {
 public:
  const ClassInfo& Class() const override { return Info(); }
  static const ClassInfo& Info() {
    // A function-local static: built once on the first call and shared by every TControl.
    static const ClassInfo info = ClassInfo("TControl")
                                      .Bind<&TControl::cCaption>("cCaption")
                                      .Bind<&TControl::lActive>("lActive")
                                      .Method("Refresh", [](Object& self, Args) {
                                        // The method gets the receiver as Object&. The cast relies
                                        // on the receiver being a TControl or a subclass of it.
                                        ++static_cast<TControl&>(self).refreshes;
                                        return Value();
                                      });
    return info;
  }
  std::string cCaption = "Aceptar";
  bool lActive = true;
  int refreshes = 0;
};

class TButton : public TControl {
 public:
  const ClassInfo& Class() const override {
    // Naming TControl::Info() as the parent is how Refresh, cCaption and lActive reach a TButton,
    // as the first test shows.
    static const ClassInfo info =
        ClassInfo("TButton", &TControl::Info())
            .Bind<&TButton::nClicks>("nClicks")
            .Data("nDouble", [](Object& self) {
              return Value::Int(static_cast<TButton&>(self).nClicks * 2);
            })
            .Method("Click", [](Object& self, Args args) {
              auto& b = static_cast<TButton&>(self);
              // Click() adds 1 and Click(n) adds n. The sequence in the first test runs Click() to
              // 1, Click(4) to 5, nDouble to 10, then nClicks++ to 6.
              b.nClicks += args.size() > 0 ? static_cast<int>(args[0].AsNumber(1)) : 1;
              return Value::Int(b.nClicks);
            });
    return info;
  }
  int nClicks = 0;
};

class ObjectTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    button_ = std::make_shared<TButton>();
    // The button is published as the public memvar oBtn. Expressions therefore act on the same
    // object that button_ points to, and the test reads its fields directly.
    Memvars().Public("oBtn", Value::FromObject(button_));
  }
  std::shared_ptr<TButton> button_;
};

TEST_F(ObjectTest, MessagesFromExpressionsReachTheClass) {
  EXPECT_EQ(Show("oBtn:cCaption"), "Aceptar");
  // Message names match regardless of case: CCAPTION reaches cCaption.
  EXPECT_EQ(Show("oBtn:CCAPTION + '!'"), "Aceptar!");
  Eval("oBtn:cCaption := 'Cancelar'");
  EXPECT_EQ(button_->cCaption, "Cancelar");
  EXPECT_EQ(Show("oBtn:Click()"), "1");
  EXPECT_EQ(Show("oBtn:Click( 4 )"), "5");
  EXPECT_EQ(Show("oBtn:nDouble"), "10");
  Eval("oBtn:nClicks++");
  EXPECT_EQ(button_->nClicks, 6);
  Eval("oBtn:Refresh()");  // inherited method
  EXPECT_EQ(button_->refreshes, 1);
  Eval("oBtn:lActive := .F.");
  EXPECT_FALSE(button_->lActive);
}

TEST_F(ObjectTest, ClassNameAndKinship) {
  EXPECT_EQ(Show("oBtn:ClassName()"), "TBUTTON");
  EXPECT_EQ(Show("oBtn:IsKindOf( 'TControl' )"), ".t.");
  EXPECT_EQ(Show("oBtn:IsKindOf( 'TDialog' )"), ".f.");
  EXPECT_TRUE(button_->IsKindOf("tbutton"));
  // Data names come back upper-cased and include the inherited fields and the computed nDouble.
  EXPECT_EQ(button_->Class().DataNames(),
            (std::vector<std::string>{"CCAPTION", "LACTIVE", "NCLICKS", "NDOUBLE"}));
  EXPECT_EQ(button_->GetData("ccaption").text(), "Aceptar");
  button_->SetData("nClicks", Value::Num(9));
  EXPECT_EQ(button_->nClicks, 9);
}

TEST_F(ObjectTest, UnknownMessagesRaiseNoExportedMethodOrVariable) {
  struct Case {
    const char* text;
    int subcode;
    const char* operation;
  };
  // For kGenNoMethod errors, reading or calling an unknown member gives 1004 and assigning gives
  // 1005. The operation is the upper-cased name. Sending a message to a number also gives 1004.
  const Case cases[] = {
      {"oBtn:Paint()", 1004, "PAINT"},
      {"oBtn:nWidth", 1004, "NWIDTH"},
      {"oBtn:nWidth := 3", 1005, "NWIDTH"},
      {"oBtn:nDouble := 3", 1005, "NDOUBLE"},  // read-only data
      {"(5):Foo()", 1004, "FOO"},             // not an object
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so every case counts only its own errors.
    ErrorRecorder errors;
    Eval(c.text);
    ASSERT_EQ(errors.errors.size(), 1u) << c.text;
    EXPECT_EQ(errors.errors[0].gencode, kGenNoMethod) << c.text;
    EXPECT_EQ(errors.errors[0].subcode, c.subcode) << c.text;
    EXPECT_EQ(errors.errors[0].operation, c.operation) << c.text;
  }
}

TEST_F(ExpressionTest, DynamicObjectsKeepMembersInOrder) {
  auto record = std::make_shared<DynamicObject>("TExStruct");
  record->AddMember("nId", Value::Num(0));
  record->AddMember("cSubject", Value::Text(""));
  Memvars().Public("oMsg", Value::FromObject(record));
  // Assigning to an unknown member of a DynamicObject adds it at the end, which is why aFiles is
  // third. Reading an unknown member raises 1004 instead.
  Eval("oMsg:cSubject := 'Hola', oMsg:nId := oMsg:nId + 1, oMsg:aFiles := {}");
  EXPECT_EQ(Show("oMsg:cSubject"), "Hola");
  EXPECT_EQ(Show("oMsg:nId"), "1");
  EXPECT_EQ(Show("oMsg:ClassName()"), "TEXSTRUCT");
  ASSERT_EQ(record->members().size(), 3u);
  EXPECT_EQ(record->members()[2].first, "AFILES");
  ErrorRecorder errors;
  Eval("oMsg:cNoExiste");
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].subcode, 1004);
}

TEST_F(ExpressionTest, TheErrorObjectShowsAndTakesItsFields) {
  Error e;
  e.gencode = kGenOpen;
  e.oscode = 32;
  e.subsystem = "DBFCDX";
  e.subcode = 1001;
  e.description = "Open error";
  e.filename = "Empresa.dbf";
  e.operation = "USE";
  e.args = {Value::Num(1)};
  e.has_args = true;
  e.can_default = true;
  Memvars().Public("oErr", Value::FromObject(NewErrorObject(e)));
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"oErr:ClassName()", "ERROR"}, {"oErr:GenCode", "21"},       {"oErr:OsCode", "32"},
      {"oErr:SubSystem", "DBFCDX"},  {"oErr:SubCode", "1001"},     {"oErr:Description", "Open error"},
      {"oErr:FileName", "Empresa.dbf"}, {"oErr:Operation", "USE"}, {"oErr:Severity", "2"},
      {"Len( oErr:Args )", "1"},     {"oErr:CanRetry", ".f."},     {"oErr:CanDefault", ".t."},
      {"oErr:CanSubstitute", ".f."}, {"oErr:Tries", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.text), c.expected) << c.text;
  // Assignments through messages change the Error held inside the object, which ErrorOf then reads
  // back.
  Eval("oErr:CanDefault := .F., oErr:OsCode := 5, oErr:Description := 'otra'");
  const Error* held = ErrorOf(Memvars().Get("oErr"));
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(held->can_default);
  EXPECT_EQ(held->oscode, 5);
  EXPECT_EQ(held->description, "otra");
  // ErrorOf gives nullptr for a value that is not an error object.
  EXPECT_EQ(ErrorOf(Value::Num(1)), nullptr);
}

}  // namespace
}  // namespace xb::expr_test
