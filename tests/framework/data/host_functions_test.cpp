#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/data/host_functions.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/ops.h"

namespace xb::framework::host_functions_test {

Value T(std::string_view s) { return Value::Text(s); }
Value L(bool b) { return Value::Logical(b); }
Value N(int n) { return Value::Int(n); }

// What the framework gets when it asks the host by name and no hosting product answers: the call
// goes through the function table as a stored expression makes it.
TEST(HostFunctions, NeutralAnswersByName) {
  struct Case {
    const char* call;
    Value answer;
  };
  const std::vector<Case> cases = {
      {"AINDEXCHAIN()", Value()},
      {"LSWLOGO(.F., .T.)", Value()},
      {"QZ_ACONFIG()", Value()},
      {"CCODEMPRES()", Value()},
      {"CNOMEMPRES()", Value()},
      {"QZ_USERCON()", Value()},
      {"DICTREINDE()", Value()},
      {"PTS2EUROS()", Value()},
      {"OWND()", Value()},
      {"LLOOK07()", L(false)},
      {"LLOOK10()", L(false)},
      {"OPANELLEFT()", Value()},
      {"OSPLIT()", Value()},
      {"ACTIVATECOLOR(3487029)", Value()},
      {"DASHBOARD(NIL, .T.)", Value()},
      {"SHOWTECLADO(0, NIL)", Value()},
      {"IMPRESORA()", Value()},
      {"NDESTINOLISTADO()", N(0)},
      {"NPAGINAL()", N(0)},
      {"TI_SELDESTINO('Listado', '', '', '')", Value()},
      {"TI_SELECFONT()", Value()},
      {"TI_SHOWCOLORS()", Value()},
      {"TI_LGRAFICOFROMDICT(.F., NIL)", Value()},
      {"INFORMES('C:\\INF\\', 'AGENDA1', 1)", Value()},
      {"SETUSER('00')", Value()},
      {"QZ_USERCONFIG('Config')", Value()},
      {"CCODEMPRESA()", T("")},
      {"DICTREINDEX('C:\\INF\\', .T.)", Value()},
      {"NTXIMPRDBF()", Value()},
      {"FLAGFILE()", L(false)},
      {"QZFLAGC()", Value()},
      {"CEXTRACTFILETMP(19999, 'htm')", T("")},
      {"__NPRODUCT()", N(0)},
      {"CARGADLL()", Value()},
      {"DBFCDX()", Value()},
      {"GETDLGNAMES()", Value()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const Value answer = expr::Evaluate(c.call);
    EXPECT_EQ(answer.TypeLetter(), c.answer.TypeLetter());
    EXPECT_TRUE(ExactEqual(answer, c.answer));
  }
}

TEST(HostFunctions, NoListingWindowsToClose) {
  const Value list = expr::Evaluate("WL_AWLIST()");
  ASSERT_TRUE(list.IsArray());
  EXPECT_TRUE(list.array()->items.empty());
}

// The look switch sets two data of the host's colour object and the balloon reads its accent.
TEST(HostFunctions, ColourObjectTakesWhatTheLookSwitchWrites) {
  EXPECT_EQ(expr::Evaluate("OCOLOR():nClrAccP1").num(), 10250812);
  EXPECT_FALSE(expr::Evaluate("OCOLOR():lPorProducto").logical());
  EXPECT_EQ(expr::Evaluate("OCOLOR():nColorBase").num(), 6915072);
  EXPECT_TRUE(expr::Evaluate("OCOLOR():lPorProducto := .T.").logical());
  EXPECT_EQ(expr::Evaluate("OCOLOR():nColorBase := 6915072").num(), 6915072);
}

TEST(HostFunctions, ChooserValuesBecomeLogicalsAndNumbers) {
  struct Case {
    const char* call;
    Value answer;
  };
  const std::vector<Case> cases = {
      {"TI_LVALTOL(.T.)", L(true)},    {"TI_LVALTOL(.F.)", L(false)},
      {"TI_LVALTOL(1)", L(false)},     {"TI_LVALTOL('.T.')", L(false)},
      {"TI_NVALTON(700)", N(700)},     {"TI_NVALTON('700')", N(0)},
      {"TI_NVALTON(NIL)", N(0)},       {"TI_NSIZE(-11)", N(11)},
      {"TI_NSIZE(8.5)", N(9)},         {"TI_NSIZE(12.4)", N(12)},
      {"TI_NSIZE('12')", N(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(ExactEqual(expr::Evaluate(c.call), c.answer));
  }
}

// The report tree reads a category's rows while TI_COMPARE holds: the code must match exactly, or
// the walk runs into the next category.
TEST(HostFunctions, CompareMatchesACodeExactly) {
  struct Case {
    const char* call;
    bool same;
  };
  const std::vector<Case> cases = {
      {"TI_COMPARE('01', '01  ')", true},
      {"TI_COMPARE('01 ', '01')", true},
      {"TI_COMPARE('01', '011')", false},
      {"TI_COMPARE('011', '01')", false},
      {"TI_COMPARE('', '   ')", true},
      {"TI_COMPARE('', '01')", false},
      {"TI_COMPARE('ab', 'AB')", false},
      {"TI_COMPARE(1, 1)", true},
      {"TI_COMPARE(1, '1')", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const Value answer = expr::Evaluate(c.call);
    ASSERT_TRUE(answer.IsLogical());
    EXPECT_EQ(answer.logical(), c.same);
  }
}

// Index keys and filters may call the value converters and the comparison; they change nothing.
TEST(HostFunctions, ConvertersArePure) {
  for (const char* name : {"TI_NSIZE", "TI_LVALTOL", "TI_NVALTON", "TI_COMPARE"}) {
    SCOPED_TRACE(name);
    const FunctionInfo* f = Functions().Find(name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->purity, Purity::kPure);
  }
  EXPECT_EQ(Functions().Find("SETUSER")->purity, Purity::kImpure);
}

// A hosting product registers its own function under the same name after the framework.
Value HostCompanyCode(Args) { return Value::Text("0042"); }

TEST(HostFunctions, AHostReplacesAnAnswer) {
  Functions().Register("CCODEMPRESA", HostCompanyCode);
  EXPECT_EQ(expr::Evaluate("CCODEMPRESA()").text(), "0042");
}

}  // namespace xb::framework::host_functions_test
