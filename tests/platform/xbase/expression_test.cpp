// The expression compiler: the key and filter expressions the system stores, operator
// precedence, names and aliases, macros, compile errors and restricted mode.
#include "platform/xbase/expression.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/xbase/memvar.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/value_helpers.h"
#include "tests/platform/xbase/expression_fixture.h"

namespace xb::expr_test {
namespace {

using runtime_test::ErrorRecorder;

std::string Str6(int n) {
  std::string s = std::to_string(n);
  return std::string(6 - s.size(), ' ') + s;
}

class KeyExpressionTest : public ExpressionTest {
 protected:
  void SetUp() override {
    ExpressionTest::SetUp();
    host_.Open("Diario", {{"SUBCTA", Value::Text("4300000001")},
                          {"FECHA", Value::FromDate(Date::FromYmd(2011, 10, 5))},
                          {"ASIEN", Value::Num(17, 6, 0)},
                          {"DOCUMENT", Value::Num(1, 5, 0)},
                          {"PAGE", Value::Num(2, 5, 0)},
                          {"ROW", Value::Num(3, 5, 0)},
                          {"COL", Value::Num(4, 5, 0)},
                          {"CAPELLIDOS", Value::Text("garcía ñúñez"_w)}});
  }
};

TEST_F(KeyExpressionTest, StoredKeysAndFiltersCompileRestrictedAndEvaluate) {
  struct Case {
    const char* name;
    const char* text;
    std::string_view expected;
  };
  const Case cases[] = {
      {"agenda key", "Upper(cApellidos )", "GARCÍA ÑÚÑEZ"_w},
      {"date key", "DToS( FECHA )", "20111005"},
      {"report position key", "Str(Document,5 ) + Str(Page,5 ) + Str(Row,5 ) + Str(Col,5 )",
       "    1    2    3    4"},
      {"not deleted condition", ".NOT. DELETED()", ".t."},
      {"journal key", "SUBCTA + DTOS( FECHA ) + STR( ASIEN, 6 )", "430000000120111005    17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CompileResult r = Compile(c.text, {.restricted = true});
    ASSERT_TRUE(r.ok()) << r.error.description;
    EXPECT_EQ(r.expression->Source(), c.text);
    EXPECT_EQ(CVALTOCHAR(r.expression->Eval()), c.expected);
  }
}

// What a key's value depends on decides whether a write must touch its index: every name and
// function must be listed, and anything the listing cannot see through must say "unknown".
TEST_F(KeyExpressionTest, ReadsListsNamesAndFunctionsOrSaysUnknown) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
    std::vector<std::string> functions;
    bool known;
  };
  const Case cases[] = {
      {"SUBCTA + DTOS( FECHA ) + STR( ASIEN, 6 )", {"SUBCTA", "FECHA", "ASIEN"}, {"DTOS", "STR"}, true},
      {"Upper(cApellidos )", {"CAPELLIDOS"}, {"UPPER"}, true},
      {".NOT. DELETED() .AND. ASIEN > 3", {"ASIEN"}, {"DELETED"}, true},
      {"IIF( ASIEN > 1, SUBCTA, \"x\" )", {"ASIEN", "SUBCTA"}, {}, true},
      {"-ASIEN", {"ASIEN"}, {}, true},
      {"FIELD->SUBCTA", {"SUBCTA"}, {}, true},
      {"Diario->SUBCTA", {}, {}, false},
      {"&cKey", {}, {}, false},
      {"{ || SUBCTA }", {}, {}, false},
      {"aList[ 1 ]", {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CompileResult r = Compile(c.text);
    ASSERT_TRUE(r.ok()) << r.error.description;
    const auto reads = r.expression->Reads();
    ASSERT_EQ(reads.has_value(), c.known);
    if (!c.known) continue;
    EXPECT_EQ(reads->names, c.names);
    for (const std::string& f : c.functions) {
      EXPECT_NE(std::find(reads->functions.begin(), reads->functions.end(), f), reads->functions.end()) << f;
    }
  }
}

TEST_F(KeyExpressionTest, KeyFollowsTheCurrentRecordAndResolvesFieldsOnce) {
  ExpressionRef key = Compile("SUBCTA + DTOS( FECHA ) + STR( ASIEN, 6 )").expression;
  ASSERT_NE(key, nullptr);
  const int lookups_before = host_.field_index_calls;
  for (int asiento = 1; asiento <= 50; ++asiento) {
    host_.Field(1, "ASIEN") = Value::Num(asiento, 6, 0);
    EXPECT_EQ(key->Eval().text().substr(18), Str6(asiento));
  }
  EXPECT_EQ(host_.field_index_calls - lookups_before, 3);  // one per field name, not per record
}

TEST_F(KeyExpressionTest, FieldsFollowTheCurrentAreaAndItsTable) {
  ExpressionRef key = Compile("SUBCTA").expression;
  EXPECT_EQ(key->Eval().text(), "4300000001");
  host_.Reopen(1, {{"OTRO", Value::Num(1)}, {"SUBCTA", Value::Text("5720000000")}});
  EXPECT_EQ(key->Eval().text(), "5720000000");
  // Another area, where the field sits elsewhere; then back.
  host_.Open("Mayor", {{"A", Value::Num(1)}, {"B", Value::Num(2)}, {"SUBCTA", Value::Text("1")}});
  EXPECT_EQ(key->Eval().text(), "1");
  host_.SelectArea(1);
  EXPECT_EQ(key->Eval().text(), "5720000000");
  // No table selected: the name is a memvar again.
  Memvars().Public("SUBCTA", Value::Text("memvar"));
  host_.SelectArea(0);
  EXPECT_EQ(key->Eval().text(), "memvar");
}

// A name is one node per compile, whatever the areas it is read in: each area keeps its own
// field, found once.
TEST_F(ExpressionTest, ANameReadInSeveralAreasFindsEachAreasFieldOnce) {
  // Six areas, SUBCTA at a different position in each: more areas than a name keeps.
  std::string text = "SUBCTA";
  std::string expected = "0";
  for (int area = 1; area <= 6; ++area) {
    std::vector<std::pair<std::string, Value>> fields(area - 1, {"OTRO", Value::Num(0)});
    fields.emplace_back("SUBCTA", Value::Text(std::to_string(area)));
    host_.Open("A" + std::to_string(area), std::move(fields));
  }
  host_.Open("Vacia", {{"OTRO", Value::Num(0)}});
  Memvars().Public("SUBCTA", Value::Text("0"));  // read where the area has no such field
  for (int area = 1; area <= 6; ++area) {
    text += " + A" + std::to_string(area) + "->( SUBCTA )";
    expected += std::to_string(area);
  }
  expected += "0";
  text += " + SUBCTA";
  ExpressionRef e = Compile(text).expression;
  ASSERT_NE(e, nullptr);
  for (int run = 0; run < 3; ++run) EXPECT_EQ(e->Eval().text(), expected) << text;

  // Two areas read in turn: no further lookups once each has been found.
  ExpressionRef two = Compile("SUBCTA + A2->( SUBCTA ) + A1->( SUBCTA := 'x', SUBCTA )").expression;
  ASSERT_NE(two, nullptr);
  host_.SelectArea(1);
  EXPECT_EQ(two->Eval().text(), "12x");
  const int lookups = host_.field_index_calls;
  EXPECT_EQ(two->Eval().text(), "x2x");
  EXPECT_EQ(host_.field_index_calls, lookups);
  // A table reopened in one of them is looked up again.
  host_.Reopen(2, {{"SUBCTA", Value::Text("y")}});
  EXPECT_EQ(two->Eval().text(), "xyx");
  EXPECT_EQ(host_.field_index_calls, lookups + 1);
}

TEST_F(ExpressionTest, OperatorPrecedenceAndAssociativity) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"1 + 2 * 3", "7"},
      {"(1 + 2) * 3", "9"},
      {"10 - 4 - 3", "3"},
      {"2 ^ 3 ^ 2", "64"},  // left to right
      {"2 ** 3", "8"},
      {"-2 ^ 2", "4"},  // unary minus binds tighter than the power
      {"2 * 3 ^ 2", "18"},
      {"7 % 4 * 2", "6"},
      {"1 + 1 = 2", ".t."},
      {"1 + 1 == 3", ".f."},
      {"3 # 4", ".t."},
      {"3 <> 3", ".f."},
      {"3 != 4", ".t."},
      {".NOT. 1 = 2", ".t."},
      {"! .F. .AND. .F.", ".f."},
      {".T. .OR. .F. .AND. .F.", ".t."},  // .AND. before .OR.
      {"(.T. .OR. .F.) .AND. .F.", ".f."},
      {"'ab' $ 'xaby' .AND. 3 > 2", ".t."},
      {"1 < 2 .AND. 2 <= 2 .AND. 3 > 2 .AND. 3 >= 4", ".f."},
      {"[abc] + 'd' + \"e\"", "abcde"},
      {"{1, {2, 3}}[2][1]", "2"},
      {"{1, {2, 3}}[2, 2]", "3"},
      {"Len({1, , 3})", "3"},
      {"x := 2 + 3", "5"},
      {"a := b := 4, a + b", "8"},
      {"n := 1, n++ + n", "3"},
      {"n := 1, ++n * 10", "20"},
      {"n := 5, n--, n", "4"},
      {"n := 2, n += 3, n *= 2, n", "10"},
      {".t. .and. .y. .and. !.n.", ".t."},
      {"NIL == NIL", ".t."},
      {"IIF( 1 > 2, 'a', 'b' )", "b"},
      {"IF( .T., 'a', 'b' )", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(c.text), c.expected) << c.text;
  }
}

TEST_F(ExpressionTest, NumberLiteralsKeepTheirDecimals) {
  // An expression's number shows at least ten digits plus its decimals.
  EXPECT_EQ(Show("Str(1.50)"), "         1.50");
  EXPECT_EQ(Show("Str(.5)"), "         0.5");
  EXPECT_EQ(Show("Str(12)"), "        12");
}

TEST_F(ExpressionTest, ShortCircuitAndIifDoNotEvaluateTheOtherSide) {
  ErrorRecorder errors;
  EXPECT_EQ(Show(".T. .OR. NOSUCHFUNC()"), ".t.");
  EXPECT_EQ(Show(".F. .AND. NOSUCHFUNC()"), ".f.");
  EXPECT_EQ(Show("IIF( .T., 1, NOSUCHFUNC() )"), "1");
  EXPECT_EQ(Show("IIF( .F., NOSUCHFUNC(), 2 )"), "2");
  EXPECT_TRUE(errors.errors.empty());
}

TEST_F(ExpressionTest, NamesPreferFieldsThenMemvars) {
  host_.Open("Clientes", {{"NOMBRE", Value::Text("Ana")}});
  Memvars().Public("NOMBRE", Value::Text("memvar"));
  Memvars().Public("cOtro", Value::Text("otro"));
  EXPECT_EQ(Show("NOMBRE"), "Ana");
  EXPECT_EQ(Show("nombre"), "Ana");
  EXPECT_EQ(Show("M->NOMBRE"), "memvar");
  EXPECT_EQ(Show("MEMVAR->NOMBRE"), "memvar");
  EXPECT_EQ(Show("FIELD->NOMBRE"), "Ana");
  EXPECT_EQ(Show("COTRO"), "otro");
  EXPECT_EQ(Show("Clientes->NOMBRE"), "Ana");
}

TEST_F(ExpressionTest, AssignmentStoresInFieldOrMemvar) {
  const int area = host_.Open("Clientes", {{"NOMBRE", Value::Text("Ana")}});
  Eval("NOMBRE := 'Eva'");
  EXPECT_EQ(host_.Field(area, "NOMBRE").text(), "Eva");
  Eval("nNuevo := 7");  // an undeclared name becomes a private memvar
  EXPECT_EQ(Memvars().Get("NNUEVO").num(), 7);
  Eval("M->NOMBRE := 'memvar'");
  EXPECT_EQ(Memvars().Get("nombre").text(), "memvar");
  EXPECT_EQ(host_.Field(area, "NOMBRE").text(), "Eva");
  Eval("Clientes->NOMBRE := 'Luz'");
  EXPECT_EQ(host_.Field(area, "NOMBRE").text(), "Luz");
}

TEST_F(ExpressionTest, AliasedExpressionSelectsTheAreaAndRestoresIt) {
  host_.Open("Clientes", {{"NOMBRE", Value::Text("Ana")}});
  const int second = host_.Open("Proveed", {{"NOMBRE", Value::Text("Acme")}});
  EXPECT_EQ(Show("Clientes->( Upper( NOMBRE ) ) + '/' + NOMBRE"), "ANA/Acme");
  EXPECT_EQ(host_.CurrentArea(), second);
  // The alias may come from a macro or a parenthesis, as a text or as the area's number.
  Memvars().Public("cAlias", Value::Text("clientes  "));
  Memvars().Public("nArea", Value::Num(1));
  EXPECT_EQ(Show("&cAlias->NOMBRE"), "Ana");
  EXPECT_EQ(Show("( cAlias )->NOMBRE + ( nArea )->( NOMBRE )"), "AnaAna");
  EXPECT_EQ(Show("( 'Proveed' )->( Lower( NOMBRE ) )"), "acme");
  Eval("( nArea )->NOMBRE := 'Eva'");
  EXPECT_EQ(host_.Field(1, "NOMBRE").text(), "Eva");
  EXPECT_EQ(host_.CurrentArea(), second);
}

TEST_F(ExpressionTest, UnknownNamesAndAliasesRaiseErrors) {
  struct Case {
    const char* text;
    int gencode;
    int subcode;
    const char* operation;
  };
  const Case cases[] = {
      {"nosuchvar", kGenNoVar, 1003, "NOSUCHVAR"},
      {"M->nosuch", kGenNoVar, 1003, "NOSUCH"},
      {"FIELD->nosuch", kGenNoVar, 1003, "NOSUCH"},
      {"Nadie->NOMBRE", kGenNoAlias, 1002, "NADIE"},
      {"Nadie->( 1 )", kGenNoAlias, 1002, "NADIE"},
      {"( 'nadie' )->NOMBRE", kGenNoAlias, 1002, "NADIE"},
      {"( .T. )->NOMBRE", kGenNoAlias, 1002, ""},
      {"NOSUCHFUNC( 1 )", kGenNoFunc, 1001, "NOSUCHFUNC"},
      {"{1, 2}[3]", kGenBound, 1132, "array access"},
      {"{1, 2}['a']", kGenArg, 1068, "array access"},
      {".NOT. 1", kGenArg, 1077, ".NOT."},
      {".T. .AND. 1", kGenArg, 1078, ".AND."},
      {".F. .OR. 'a'", kGenArg, 1079, ".OR."},
  };
  for (const Case& c : cases) {
    ErrorRecorder errors(ErrorRecorder::Substitute(Value::Text("sub")));
    EXPECT_EQ(Show(c.text), "sub") << c.text;
    ASSERT_EQ(errors.errors.size(), 1u) << c.text;
    EXPECT_EQ(errors.errors[0].gencode, c.gencode) << c.text;
    EXPECT_EQ(errors.errors[0].subcode, c.subcode) << c.text;
    EXPECT_EQ(errors.errors[0].operation, c.operation) << c.text;
  }
}

TEST_F(ExpressionTest, AConditionThatIsNotLogicalTakesTheHandlersAnswer) {
  ErrorRecorder errors(ErrorRecorder::Substitute(Value::Logical(true)));
  EXPECT_EQ(Show("IIF( 1, 'si', 'no' )"), "si");
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].subcode, 1066);
}

TEST_F(ExpressionTest, TextsThatDoNotCompileGiveASyntaxErrorWithItsPosition) {
  struct Case {
    const char* text;
    int position;  // 1-based, as the description shows it
  };
  const Case cases[] = {
      {"1 +", 4},        {"Str( 1,", 8},   {"(1", 3},          {"'abc", 1},
      {"a b", 3},        {"1 := 2", 3},    {"{|x x| x}", 5},   {"@x", 1},
      {"", 1},           {"a->", 4},       {"o:", 3},          {"IIF( .T. )", 1},
      {".X.", 1},        {"&", 1},         {"{1, 2", 6},       {"a[1", 4},
      // Fails after making nodes that own memory (texts, lists, a block), all freed with it.
      {"'a text longer than a short string' + 'and its tail' + Upper( cName ) + "
       "{|x| {x, nOne}} + F( 1,", 96},
  };
  for (const Case& c : cases) {
    CompileResult r = Compile(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error.gencode, kGenSyntax) << c.text;
    EXPECT_NE(r.error.description.find("position " + std::to_string(c.position)),
              std::string::npos)
        << c.text << ": " << r.error.description;
    EXPECT_NE(r.error.description.find(std::string("\"") + c.text + "\""), std::string::npos)
        << r.error.description;
  }
}

TEST_F(ExpressionTest, EvaluateRaisesTheCompileErrorThroughTheHandler) {
  ErrorRecorder errors(ErrorRecorder::Substitute(Value::Num(0)));
  EXPECT_EQ(Evaluate("Str( 1,").num(), 0);
  ASSERT_EQ(errors.errors.size(), 1u);
  EXPECT_EQ(errors.errors[0].gencode, kGenSyntax);
  EXPECT_EQ(errors.errors[0].subsystem, "BASE");
}

TEST_F(ExpressionTest, RestrictedModeRefusesWhatCouldChangeAnything) {
  Memvars().Public("x", Value::Num(1));
  struct Case {
    const char* text;
    int gencode;
  };
  const Case cases[] = {
      {"x := 1", kGenSyntax},        {"x++", kGenSyntax},      {"--x", kGenSyntax},
      {"x += 1", kGenSyntax},        {"&x", kGenSyntax},       {"&( 'x' )", kGenSyntax},
      {"x:Foo()", kGenSyntax},       {"NOSUCHFUNC()", kGenNoFunc},
      {"EVAL( {|| 1} )", kGenNoFunc},  // EVAL may run anything
  };
  for (const Case& c : cases) {
    CompileResult r = Compile(c.text, {.restricted = true});
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error.gencode, c.gencode) << c.text;
    EXPECT_TRUE(Compile(c.text).ok()) << c.text << " compiles outside restricted mode";
  }
  EXPECT_TRUE(Compile("x + 1 > 0 .AND. UPPER('a') = 'A'", {.restricted = true}).ok());
}

TEST_F(ExpressionTest, DeepNestingIsASyntaxErrorNotACrash) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"parentheses", std::string(100000, '(')},
      {"negations", std::string(100000, '-') + "1"},
      {"long chain", [] {
         std::string s = "1";
         for (int i = 0; i < 20000; ++i) s += "-1";
         return s;
       }()},
      {"nested arrays", std::string(50000, '{')},
      {"nested calls", [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "Len(";
         return s;
       }()},
  };
  for (const Case& c : cases) {
    CompileResult r = Compile(c.text);
    EXPECT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error.gencode, kGenSyntax) << c.name;
  }
  EXPECT_TRUE(Compile(std::string(30, '(') + "1" + std::string(30, ')')).ok());
  // Long runs of one chaining operator do not nest: a filter may join hundreds of conditions.
  std::string filter = "CODIGO = 'A0'";
  for (int i = 1; i < 2000; ++i) filter += " .OR. CODIGO = 'A" + std::to_string(i) + "'";
  Memvars().Public("CODIGO", Value::Text("A1999"));
  EXPECT_EQ(Show(filter), ".t.");
  std::string sum = "0";
  for (int i = 1; i <= 1000; ++i) sum += " + " + std::to_string(i);
  EXPECT_EQ(Show(sum), "500500");
}

// A macro a program builds may run to millions of terms. A run of one chaining operator is one
// flat node, so compiling, evaluating and freeing it recurse per operand nowhere; a run of any
// other operator stops at the nesting limit as soon as it is reached. (Recursing per term, a
// million terms would need far more than the stack's 8 MB.)
TEST_F(ExpressionTest, AMillionTermsNeitherRecurseNorCrash) {
  constexpr int kTerms = 1000000;
  struct Case {
    const char* name;
    const char* first;
    const char* next;
    const char* shown;  // nullptr: a syntax error
  };
  const Case cases[] = {
      {"a sum", "1", "+1", "1000000"},
      {"an .AND. of conditions", ".T.", " .AND. .T.", ".t."},
      {"a difference", "1", "-1", nullptr},
  };
  for (const Case& c : cases) {
    std::string text = c.first;
    text.reserve(text.size() + std::strlen(c.next) * kTerms);
    for (int i = 1; i < kTerms; ++i) text += c.next;
    if (c.shown == nullptr) {
      CompileResult r = Compile(text);
      EXPECT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error.gencode, kGenSyntax) << c.name;
    } else {
      EXPECT_EQ(Show(text), c.shown) << c.name;
    }
  }
}

// The constants that open a run of "+" are added while compiling: each case gives what the same
// run gives when its first term is read at run time, errors included.
TEST_F(ExpressionTest, ConstantsAddedWhileCompilingGiveWhatTheRunGives) {
  struct Case {
    const char* name;
    const char* first;
    const char* rest;
    const char* shown;  // the result as STR or CVALTOCHAR shows it
  };
  const Case cases[] = {
      {"numbers keep the most decimals", "1", " + 2.50 + 3", "         6.50"},
      {"ten-digit integers widen", "1234567890", " + 1234567890", "2469135780"},
      {"decimals add as doubles do", "0.1", " + 0.2 + 0.3", "         0.6"},
      {"texts join", "'ab '", " + 'cd' + ''", "ab cd"},
      {"constants before a name", "1", " + 2 + nTen + 3", "        16"},
      {"a text then a number", "'a'", " + 1 + 2", "sub"},
      {"a number then a text", "1", " + 2 + 'a'", "sub"},
      {"a date and days", "STOD('20240228')", " + 1 + 1", "03/01/24"},
  };
  Memvars().Public("nTen", Value::Int(10));
  auto outcome = [this](const std::string& text) {
    ErrorRecorder errors(ErrorRecorder::Substitute(Value::Text("sub")));
    const Value v = Eval(text);
    std::string shown = v.IsNumber() ? StrOf(v.number()) : CVALTOCHAR(v);
    for (const Error& e : errors.errors) {
      shown += " error " + std::to_string(e.subcode) + " of " + std::to_string(e.args.size());
    }
    return shown;
  };
  for (const Case& c : cases) {
    Memvars().Set("vFirst", Eval(c.first));
    const std::string folded = outcome(std::string(c.first) + c.rest);
    EXPECT_EQ(folded, outcome(std::string("vFirst") + c.rest)) << c.name;
    EXPECT_EQ(folded.substr(0, folded.find(" error")), c.shown) << c.name;
  }
}

TEST_F(ExpressionTest, MacrosCompileTheTextTheyName) {
  host_.Open("Diario", {{"SUBCTA", Value::Text("4300")}});
  Memvars().Public("cCampo", Value::Text("SUBCTA"));
  Memvars().Public("cPre", Value::Text("SUB"));
  Memvars().Public("cDestino", Value::Text("nTotal"));
  Memvars().Public("nTotal", Value::Num(0));
  EXPECT_EQ(Show("&cCampo"), "4300");
  EXPECT_EQ(Show("&cPre.CTA + 'x'"), "4300x");
  EXPECT_EQ(Show("&( 'Upper(' + 'cPre' + ')' ) + '!'"), "SUB!");
  Eval("&cDestino := 12");
  EXPECT_EQ(Memvars().Get("NTOTAL").num(), 12);
  EXPECT_EQ(Show("{|c| &c}:Eval( 'cPre' )"), "SUB");  // the macro's name may be a parameter
  // The macro's text changes while its first evaluation still runs.
  EXPECT_EQ(Show("b := {|| &cTexto}, cTexto := \"cTexto := ['99'], Eval( b ) + '!'\", Eval( b )"),
            "99!");
}

TEST_F(ExpressionTest, MacroErrorsGoThroughTheHandler) {
  ErrorRecorder errors;
  Memvars().Public("cMal", Value::Text("1 +"));
  Memvars().Public("cSelf", Value::Text("&cSelf"));
  Memvars().Public("nNum", Value::Num(3));
  Eval("&cMal");
  Eval("&cSelf");  // endless self-reference
  Eval("&nNum");
  ASSERT_EQ(errors.errors.size(), 3u);
  EXPECT_EQ(errors.errors[0].gencode, kGenSyntax);
  EXPECT_EQ(errors.errors[1].gencode, kGenLimit);
  EXPECT_EQ(errors.errors[2].gencode, kGenArg);
}

TEST_F(ExpressionTest, TypeReportsWithoutRunningWhatCouldChangeAnything) {
  Memvars().Public("nTotal", Value::Num(3));
  struct Case {
    const char* text;
    const char* type;
  };
  const Case cases[] = {
      {"1 + 1", "N"},           {"'a'", "C"},        {"nTotal > 2", "L"},
      {"Date()", "D"},          {"{1}", "A"},        {"{|| 1}", "B"},
      {"nosuchvar", "U"},       {"1 +", "UE"},       {"nTotal := 5", "UI"},
      {"Eval({|| 1})", "UI"},   {"'a' + 1", "U"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeOfText(c.text), c.type) << c.text;
  }
  EXPECT_EQ(Memvars().Get("NTOTAL").num(), 3);
  EXPECT_EQ(Show("TYPE('nTotal')"), "N");
}

}  // namespace
}  // namespace xb::expr_test
