// The login-incident log: every field of its records, the start-up record written only before a
// user's first successful access, the reasons and their flags, a log that cannot be opened
// answered false with nothing written, the last user of this computer, and the report's
// selection and lines.
#include "framework/users/incident_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/message_hook.h"
#include "framework/users/listing_hooks.h"
#include "framework/users/users_tables.h"
#include "platform/os/env.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "tests/framework/users/users_fixture.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

class IncidentLogTest : public testing::UsersTest {
 protected:
  // The supervisor's last company is "007", which an access record of "00" copies into its company
  // field. The start-up mark is cleared so every test starts before any access.
  void SetUp() override {
    UsersTest::SetUp();
    QZW_CREAUSUARIOS(/*create=*/true);
    // The supervisor worked last in company "007".
    db::WorkArea& users = Open(Data("Usuarios.dbf"), "U", true);
    users.GoTop();
    users.PutField(users.FieldIndex("UltEmpresa"), Value::Text("007"));
    db::Areas().CloseCurrent();
    DESACTIVAPUESTAENMARCHA();
  }
  // {MOTIVO trimmed, FLAG} of every record of the log, in record order.
  std::vector<std::pair<std::string, int>> Log() {
    std::vector<std::pair<std::string, int>> out;
    for (const std::vector<Value>& row : Rows("INCACC.DBF")) {
      out.emplace_back(std::string(TrimBlanks(row[6].text())), static_cast<int>(row[7].num()));
    }
    return out;
  }
  using Log_t = std::vector<std::pair<std::string, int>>;
};

// The first successful access writes two rows: the start-up record and then the access record,
// whose fields are checked by position.
TEST_F(IncidentLogTest, EveryFieldOfARecord) {
  ASSERT_TRUE(REGINCACCESO(Value::Text("00"), Value::Text("Supervisor"), Value::Text("ACCESO")));
  const std::vector<std::vector<Value>> rows = Rows("INCACC.DBF");
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<Value>& r = rows[1];
  EXPECT_EQ(r[0].text(), "00");
  // The name field is 30 wide: 10 characters of name plus 20 blanks.
  EXPECT_EQ(r[1].text(), "Supervisor" + std::string(20, ' '));
  EXPECT_EQ(std::string(TrimBlanks(r[2].text())), Cp1252FromUtf8(os::CurrentEnv().UserName()));
  EXPECT_EQ(std::string(TrimBlanks(r[3].text())), Cp1252FromUtf8(os::CurrentEnv().HostName()));
  EXPECT_EQ(r[4].text(), "09:00:00");
  EXPECT_EQ(r[5].date(), Date::FromYmd(2011, 8, 1));
  EXPECT_EQ(std::string(TrimBlanks(r[6].text())), "Acceso correcto.");
  EXPECT_EQ(r[7].num(), kIncidentAccess);
  EXPECT_EQ(r[8].text(), "007");
  EXPECT_EQ(rows[0][8].text(), "   ") << "the start-up record has no company";
}

// A start-up record (flag 4) comes before an access only while the mark is off, and refusals and
// cancels leave it off. As the log shows, a second access by "00" gets no start-up record, while
// the first access by "01" gets its own.
TEST_F(IncidentLogTest, StartUpRecordOnlyBeforeTheFirstSuccessfulAccess) {
  const Value code = Value::Text("00"), name = Value::Text("Supervisor");
  REGINCACCESO(code, name, Value::Text("INTENTOS"), Value::Int(2));
  REGINCACCESO(code, name, Value::Text("CANCEL"));
  EXPECT_FALSE(ACTIVADAPUESTAENMARCHA()) << "a refused or cancelled attempt starts nothing";
  REGINCACCESO(code, name, Value::Text("ACCESO"));
  EXPECT_TRUE(ACTIVADAPUESTAENMARCHA());
  REGINCACCESO(code, name, Value::Text("ACCESO"));
  REGINCACCESO(Value::Text("01"), Value::Text("Ana"), Value::Text("ACCESO"));
  EXPECT_EQ(Log(), (Log_t{{Cp1252FromUtf8("Acc. incorrecto. Clave errónea, Intento nº 2"), 2},
                          {"Acceso cancelado por el usuario..", 3},
                          {"PUESTAENMARCHA", 4},
                          {"Acceso correcto.", 1},
                          {"Acceso correcto.", 1},
                          {"PUESTAENMARCHA", 4},
                          {"Acceso correcto.", 1}}));
  // Row 6 is Ana's access. "01" has no row in the users table, so its company is blank.
  EXPECT_EQ(Rows("INCACC.DBF")[6][8].text(), "   ") << "a user without a row has no company";
  // Clearing answers 0 and turns the mark off again.
  EXPECT_EQ(DESACTIVAPUESTAENMARCHA(), 0);
  EXPECT_FALSE(ACTIVADAPUESTAENMARCHA());
}

TEST_F(IncidentLogTest, ReasonsAndTheirFlags) {
  struct Case {
    const char* reason;
    Value attempt;
    const char* motivo;
    int flag;
  };
  // Refusals get flag 2 and a cancel gets 3. An unknown reason writes an empty text with flag 0.
  // INTENTOS without an attempt number means the limit was passed; with one, the text names the
  // attempt.
  const Case cases[] = {
      {"INTENTOS", Value(), "Acc. incorrecto. Superado nº máximo de intentos.", 2},
      {"INTENTOS", Value::Int(3), "Acc. incorrecto. Clave errónea, Intento nº 3", 2},
      {"DISABLE", Value(), "Acc. incorrecto. Usuario deshabilitado temporalmente", 2},
      {"INCORRECTA", Value(), "Acc. incorrecto. Respuesta incorrecta a pregunta de control", 2},
      {"CADUCA", Value(), "Acc. incorrecto. Contraseña caducada", 2},
      {"CANCEL", Value(), "Acceso cancelado por el usuario..", 3},
      {"OTRA", Value(), "", 0},
  };
  for (const Case& c : cases) {
    REGINCACCESO(Value::Text("00"), Value::Text("Supervisor"), Value::Text(c.reason), c.attempt);
  }
  // No reason here is ACCESO, so no start-up record is written and the rows match the cases one to
  // one.
  const Log_t log = Log();
  ASSERT_EQ(log.size(), std::size(cases));
  for (std::size_t i = 0; i < log.size(); ++i) {
    SCOPED_TRACE(cases[i].motivo);
    EXPECT_EQ(log[i].first, Cp1252FromUtf8(cases[i].motivo));
    EXPECT_EQ(log[i].second, cases[i].flag);
  }
}

TEST_F(IncidentLogTest, LogThatCannotBeOpenedAnswersFalse) {
  ScopedMessageRecorder boxes;
  // The first call creates the log with one record. While the file is held exclusive, the access
  // call writes neither its record nor a start-up record and leaves the mark off.
  REGINCACCESO(Value::Text("00"), Value::Text("Supervisor"), Value::Text("CANCEL"));
  {
    testing::ExclusiveHolder holder(Path("DATA/INCACC.DBF"));
    ASSERT_TRUE(holder.holding());
    EXPECT_FALSE(REGINCACCESO(Value::Text("00"), Value::Text("Supervisor"), Value::Text("ACCESO")));
  }
  EXPECT_FALSE(boxes.shown.empty()) << "the opener told why";
  EXPECT_FALSE(ACTIVADAPUESTAENMARCHA());
  EXPECT_EQ(Log().size(), 1u);
}

TEST_F(IncidentLogTest, LastUserOfThisComputer) {
  // With no log yet the supervisor is given. After these calls the last successful access ("01")
  // is given, since Luis' cancel does not count. The name may be padded, hence the trim.
  const Value none = ALASTLOGINUSER();
  ASSERT_TRUE(none.IsArray());
  EXPECT_EQ(none.array()->items[0].text(), "00");
  EXPECT_EQ(none.array()->items[1].text(), "Supervisor");
  REGINCACCESO(Value::Text("01"), Value::Text("Ana"), Value::Text("ACCESO"));
  REGINCACCESO(Value::Text("02"), Value::Text("Luis"), Value::Text("CANCEL"));
  const Value last = ALASTLOGINUSER();
  ASSERT_TRUE(last.IsArray());
  EXPECT_EQ(last.array()->items[0].text(), "01");
  EXPECT_EQ(std::string(TrimBlanks(last.array()->items[1].text())), "Ana");
}

TEST_F(IncidentLogTest, ReportSelectsByRangeAndKindAndWritesItsLines) {
  REGINCACCESO(Value::Text("00"), Value::Text("Supervisor"), Value::Text("ACCESO"));
  REGINCACCESO(Value::Text("01"), Value::Text("Ana"), Value::Text("INTENTOS"), Value::Int(1));
  REGINCACCESO(Value::Text("02"), Value::Text("Luis"), Value::Text("CANCEL"));
  // The temporary table has the log's structure, so copied rows keep their field positions and
  // field 7 is the flag.
  MakeTable(Data("TUsr.dbf"), IncAccStructure(), {});
  db::WorkArea& log = Open(Data("INCACC.DBF"), "INCLOG");
  db::WorkArea& temp = Open(Data("TUsr.dbf"), "TUSR", true);
  IncidentSelection s;
  // Kind 3 keeps only Ana's refused access. Kind 1 then takes every kind within codes 01 to 02,
  // that is Ana's and Luis' rows.
  s.kind = 3;  // refused accesses
  s.code_from = "00";
  s.code_to = "02";
  s.date_from = Value::FromDate(Date::FromYmd(2011, 8, 1));
  s.date_to = s.date_from;
  DOREPORTINCACCESO(log.alias(), temp.alias(), s);
  ASSERT_EQ(temp.RecCount(), 1u);
  EXPECT_EQ(temp.GetField(0).text(), "01");
  EXPECT_EQ(temp.GetField(7).num(), kIncidentRefused);
  s.kind = 1;
  s.code_from = "01";
  DOREPORTINCACCESO(log.alias(), temp.alias(), s);
  EXPECT_EQ(temp.RecCount(), 2u) << "the table is emptied first; codes 01 and 02";
  // Dates in the subtitle are written as dd-mm-yy.
  EXPECT_EQ(IncidentSubtitle(s),
            "De usuario 01 a usuario 02. De fecha 01-08-11 a fecha 01-08-11. Ordenado por Fecha");

  // The lines through a listing engine that runs the events over the table it is given.
  static std::vector<std::string> lines;
  // Kept static because the captureless lambdas cannot capture it, and cleared because a static
  // keeps its content between runs.
  lines.clear();
  testing::ScopedFunction writer("LINEALISTADO", [](Args a) {
    lines.push_back(ListingLineText(static_cast<int>(a[0].AsNumber()), a[1]));
    return Value();
  });
  // The stub engine evaluates the report's event block with event 17, then 4, then 5 once per row.
  // For the two rows that gives four lines: the header, the dashes and one detail line each.
  testing::ScopedFunction engine("SELLISTAR", [](Args a) {
    db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(a[0].AsText()));
    EvalValue(a[2], {Value::Int(17), Value::Int(0), Value::Int(1)});
    EvalValue(a[2], {Value::Int(4), Value::Int(0), Value::Int(1)});
    for (area->GoTop(); !area->Eof(); area->Skip()) {
      EvalValue(a[2], {Value::Int(5), Value::Int(0), Value::Int(1)});
    }
    return Value();
  });
  PrintIncidentReport(temp.alias(), IncidentSubtitle(s));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], Cp1252FromUtf8(
                          "Fecha    Hora     Usuario         Incidencia                        "
                          "                           Nombre de Máquina    Usuario de Windows   "
                          "Empresa"));
  EXPECT_EQ(lines[1].substr(0, 18), "-------- -------- ");
  EXPECT_EQ(lines[2].substr(0, 60),
            "01-08-11 09:00:00 Ana             Acc. incorrecto. Clave err");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 7), "       ") << "no company: centred blanks";
}

}  // namespace
}  // namespace xb::framework
