/*
 * Keeps the access-incident log INCACC.DBF in the start folder. It creates the table and its two
 * index tags when they are missing, appends a record for each access event, finds the last user
 * who logged in on this machine, and fills and prints an incident report. A user's first
 * successful access recorded in the log is preceded by an extra start-up record. Reads and writes
 * go through views opened in the start folder and closed with RESTOREVIEW. The per-context state
 * holds whether a start-up record was written in this context and, while the report prints, the
 * alias and subtitle that the line callback LSTINCACCESO reads. DOREPORTINCACCESO must fill the
 * temporary table before PrintIncidentReport passes it to SELLISTAR.
 */
#include "framework/users/incident_log.h"

#include <cmath>

#include "framework/data/locks.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/table_open.h"
#include "framework/data/views.h"
#include "framework/users/login_values.h"
#include "framework/users/users_files.h"
#include "platform/db/workarea.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/date_format.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// The MOTIVO prefix that marks a start-up record; HasStartUpRecord matches on this prefix.
constexpr std::string_view kStartUpReason = "PUESTAENMARCHA";

// start_up_written stays true until DESACTIVAPUESTAENMARCHA clears it; REGINCACCESO only ever sets
// it.
struct IncidentState {
  bool start_up_written = false;
  // The report being printed: its temporary table and subtitle.
  std::string report_alias;
  std::string report_subtitle;
};
constinit ContextSlot<IncidentState> kIncidentState("incident log");
IncidentState& Incidents() { return CurrentContext().Get(kIncidentState); }

std::string IncAccFile() { return StartFile("INCACC.DBF"); }

struct Reason {
  std::string motivo;
  int flag = 0;
};

// Maps a reason code to its log text and FLAG. An unknown code gives empty text and flag 0, which
// is still written.
Reason ReasonOf(std::string_view reason, const Value& attempt) {
  if (reason == "ACCESO") return {"Acceso correcto.", kIncidentAccess};
  if (reason == "INTENTOS") {
    if (attempt.IsNumber()) {
      // StrOf with width 10 and no decimals, then trimmed, turns attempt 3 into "3", giving "...
      // Intento nº 3".
      return {std::string("Acc. incorrecto. Clave errónea, Intento nº "_w) +
                  std::string(TrimBlanks(StrOf(attempt.num(), 10, 0))),
              kIncidentRefused};
    }
    return {std::string("Acc. incorrecto. Superado nº máximo de intentos."_w), kIncidentRefused};
  }
  if (reason == "CANCEL") return {"Acceso cancelado por el usuario..", kIncidentCancelled};
  if (reason == "DISABLE") {
    return {"Acc. incorrecto. Usuario deshabilitado temporalmente", kIncidentRefused};
  }
  if (reason == "INCORRECTA") {
    return {"Acc. incorrecto. Respuesta incorrecta a pregunta de control", kIncidentRefused};
  }
  if (reason == "CADUCA") return {std::string("Acc. incorrecto. Contraseña caducada"_w), kIncidentRefused};
  return {"", 0};
}

// Whether the log holds a start-up record of `code`.
bool HasStartUpRecord(db::WorkArea& log, const Value& code) {
  // The search uses the INC_CODIGO tag, starting at the first record of the code.
  log.SetOrder(log.OrderByTag("INC_CODIGO"));
  for (bool found = log.Seek(code, /*soft=*/false); found && !log.Eof(); log.Skip()) {
    // The index groups records by code, so the first different code ends that user's records.
    if (FieldNamed(log, "CODIGO").AsText() != code.AsText()) break;
    if (FieldNamed(log, "MOTIVO").AsText().substr(0, kStartUpReason.size()) == kStartUpReason) {
      return true;
    }
  }
  return false;
}

// Appends a record of the log with its first six fields; false when the append failed.
bool AppendIncident(db::WorkArea& log, const Value& code, const Value& name, const Value& today,
                    const std::string& time) {
  // LNETRECADD works on the selected area, so the log is selected for the append and the previous
  // area returns afterwards.
  db::ScopedCurrent selected(log.number());
  if (!LNETRECADD()) return false;
  PutNamed(log, "CODIGO", code);
  PutNamed(log, "NOMBRE", name);
  PutNamed(log, "USERNAME", Value::Text(GETUSERNAME()));
  PutNamed(log, "MACHNAME", Value::Text(GETCOMPUTERNAME()));
  PutNamed(log, "FECHA", today);
  PutNamed(log, "HORA", Value::Text(time));
  return true;
}

Value TextOr(const Value& v, std::string_view fallback) {
  return v.IsText() ? v : Value::Text(fallback);
}

// A column of a listing line: {text, width, alignment}.
Value Column(const Value& text, int width, const char* align) {
  return Value::NewArray({text, Value::Int(width), Value::Text(align)});
}

Value Colour(const char* getter) { return CallRegisteredOrNil(getter); }

void ListingLine(int kind, const std::vector<Value>& columns, const Value& row,
                 const Value& colour, bool other_output) {
  // Kind 1 and 2 are the two heading lines and kind 3 a data line; the last argument sends the
  // line to the other output instead of the printer.
  CallRegisteredOrNil("LINEALISTADO",
                      {Value::Int(kind), Value::NewArray(columns), Value::Int(154), Value::Int(4),
                       Value::Int(1), row, colour, Value::Logical(other_output)});
}

std::vector<Value> HeadingColumns() {
  return {Column(Value::Text("Fecha"), 8, "L"),
          Column(Value::Text("Hora"), 8, "L"),
          Column(Value::Text("Usuario"), 15, "L"),
          Column(Value::Text("Incidencia"), 60, "L"),
          Column(Value::Text("Nombre de Máquina"_w), 20, "L"),
          Column(Value::Text("Usuario de Windows"), 20, "L"),
          Column(Value::Text("Empresa"), 7, "C")};
}

std::vector<Value> DataColumns(db::WorkArea& t) {
  const Value date = FieldNamed(t, "FECHA");
  // An empty or non-date FECHA prints as blank text.
  return {Column(Value::Text(date.IsDate() ? DateToText(date.date()) : ""), 8, "L"),
          Column(FieldNamed(t, "HORA"), 8, "L"),
          Column(FieldNamed(t, "NOMBRE"), 15, "L"),
          Column(FieldNamed(t, "MOTIVO"), 60, "L"),
          Column(FieldNamed(t, "MACHNAME"), 20, "L"),
          Column(FieldNamed(t, "USERNAME"), 20, "L"),
          Column(FieldNamed(t, "CCODEMP"), 7, "C")};
}

// Advances the row counter three times: from row 5, the heading lines go on rows 6 and 7, and the
// row is left at 8.
void Headings(Value& row) {
  const Value colour = Colour("NCLRTITULO");
  row = Value::Num(row.AsNumber() + 1);
  ListingLine(1, HeadingColumns(), row, colour, false);
  row = Value::Num(row.AsNumber() + 1);
  ListingLine(2, HeadingColumns(), row, colour, false);
  row = Value::Num(row.AsNumber() + 1);
}

Value RegFn(Args a) { return Value::Logical(REGINCACCESO(a[0], a[1], a[2], a[3])); }
Value CheckTablesFn(Args) { return Value::Logical(LCHECKINCACCTABLES()); }
Value ActivadaFn(Args) { return Value::Logical(ACTIVADAPUESTAENMARCHA()); }
Value DesactivaFn(Args) { return Value::Int(DESACTIVAPUESTAENMARCHA()); }
Value LastLoginFn(Args) { return ALASTLOGINUSER(); }
// LSTINCACCESO(nEvent, @nRow, @nPage), the counters given back through the references.
Value LstFn(Args a) {
  // The row and page are passed by reference, so the counters changed by LSTINCACCESO are written
  // back into the arguments.
  Value row = a[1], page = a[2];
  LSTINCACCESO(static_cast<int>(a[0].AsNumber()), row, page);
  if (a.size() > 1) a.at(1) = row;
  if (a.size() > 2) a.at(2) = page;
  return {};
}

}  // namespace

// The layout used when the log has to be created: nine fields, with FLAG holding one digit.
std::vector<db::FieldSpec> IncAccStructure() {
  return {{"CODIGO", 'C', 2, 0},     {"NOMBRE", 'C', 30, 0}, {"USERNAME", 'C', 100, 0},
          {"MACHNAME", 'C', 100, 0}, {"HORA", 'C', 8, 0},    {"FECHA", 'D', 8, 0},
          {"MOTIVO", 'C', 100, 0},   {"FLAG", 'N', 1, 0},    {"CCODEMP", 'C', 3, 0}};
}

bool LCHECKINCACCTABLES() {
  const std::string table = IncAccFile();
  // A leftover index file is erased before the table is created, so it cannot be attached to the
  // new table.
  if (!WindowsFileExists(table)) {
    EraseStartFile(IndexFileOf(table));
    db::Areas().Create(table, IncAccStructure());
  }
  // The index is built with the table opened exclusively through a view. DToS gives the INC_FECHA
  // tag a key that sorts in date order.
  if (WindowsFileExists(table) && !HasIndexFile(table)) {
    CHECKMDX(table);
    const ViewAddOptions in_start = InFolder(CPATHSTART());
    std::string alias;
    VIEWBEGIN();
    VIEWADD("INCACC", &alias, {}, "EXCLUSIVE", in_start);
    // When the view cannot be opened, no index is built and the function goes on to return true.
    if (const int view = NOPENVIEW(); view != 0) {
      if (db::WorkArea* area = AreaNamed(alias)) {
        db::ScopedCurrent selected(area->number());
        LIB_INDEXDATA("INC_FECHA", "DToS( FECHA )");
        LIB_INDEXDATA("INC_CODIGO", "CODIGO");
      }
      RESTOREVIEW(view);
    }
  }
  return true;
}

bool REGINCACCESO(const Value& code, const Value& name, const Value& reason,
                  const Value& attempt) {
  // Ensures the table exists and is indexed before anything is appended.
  LCHECKINCACCTABLES();
  const ViewAddOptions in_start = InFolder(CPATHSTART());
  std::string log_alias, users_alias;
  VIEWBEGIN();
  VIEWADD("INCACC", &log_alias, {}, "", in_start);
  VIEWADD("Usuarios", &users_alias, {}, "", in_start);
  const int view = NOPENVIEW();
  // When the views cannot be opened, nothing is written and the result is false.
  if (view == 0) return false;
  db::WorkArea* log = AreaNamed(log_alias);
  db::WorkArea* users = AreaNamed(users_alias);
  bool written = false;
  if (log != nullptr && users != nullptr) {
    const std::string why(TrimBlanks(reason.AsText()));
    const Value user_code = TextOr(code, "");
    const Value user_name = TextOr(name, "");
    // Only a user's first successful access is its start-up: a refused or cancelled attempt is
    // no start of anybody's work.
    const bool start_up = why == "ACCESO" && !HasStartUpRecord(*log, user_code);
    log->SetOrder(log->OrderByTag("INC_FECHA"));
    const Value today = TodayValue();
    const std::string time = TimeOfDayText();
    // Starting at true lets the event record below be written when no start-up record is needed.
    written = true;
    if (start_up) {
      // The start-up record carries the same date and time as the event record that follows it.
      written = AppendIncident(*log, user_code, user_name, today, time);
      if (written) {
        Incidents().start_up_written = true;
        PutNamed(*log, "MOTIVO", Value::Text(kStartUpReason));
        PutNamed(*log, "FLAG", Value::Int(kIncidentStartUp));
      }
    }
    // The event record is appended only when the start-up record, if one was needed, was written.
    if (written && AppendIncident(*log, user_code, user_name, today, time)) {
      const Reason r = ReasonOf(why, attempt);
      PutNamed(*log, "MOTIVO", Value::Text(r.motivo));
      PutNamed(*log, "FLAG", Value::Int(r.flag));
      users->SetOrder(1);
      // The user's last company is looked up by code in order 1. An unknown user gets a single
      // blank.
      const bool found = users->Seek(user_code, /*soft=*/false);
      PutNamed(*log, "CCODEMP", found ? FieldNamed(*users, "UltEmpresa") : Value::Text(" "));
    } else {
      written = false;
    }
    // Releases the lock that the appends left on the log.
    log->Unlock();
  }
  RESTOREVIEW(view);
  return written;
}

bool ACTIVADAPUESTAENMARCHA() { return Incidents().start_up_written; }
int DESACTIVAPUESTAENMARCHA() {
  Incidents().start_up_written = false;
  return 0;
}

Value ALASTLOGINUSER() {
  // This default answer is returned when there is no log, the view cannot be opened, or no
  // matching record is found.
  Value answer = Value::NewArray({Value::Text("00"), Value::Text("Supervisor")});
  if (!WindowsFileExists(IncAccFile())) return answer;
  const ViewAddOptions in_start = InFolder(CPATHSTART());
  std::string alias;
  VIEWBEGIN();
  VIEWADD("INCACC", &alias, {}, "", in_start);
  const int view = NOPENVIEW();
  if (view == 0) return answer;
  if (db::WorkArea* log = AreaNamed(alias)) {
    const std::string machine(TrimBlanks(GETCOMPUTERNAME()));
    // Natural order, walked from the bottom, reaches the most recently appended record first.
    log->SetOrder(0);
    for (log->GoBottom(); !log->Bof() && !log->Eof(); log->Skip(-1)) {
      if (TrimBlanks(FieldNamed(*log, "MACHNAME").AsText()) == machine &&
          FieldNamed(*log, "FLAG").AsNumber() == kIncidentAccess) {
        answer = Value::NewArray({FieldNamed(*log, "CODIGO"), FieldNamed(*log, "NOMBRE")});
        break;
      }
    }
  }
  RESTOREVIEW(view);
  return answer;
}

void DOREPORTINCACCESO(std::string_view log_alias, std::string_view temp_alias,
                       const IncidentSelection& s) {
  db::WorkArea* log = AreaNamed(log_alias);
  db::WorkArea* temp = AreaNamed(temp_alias);
  if (log == nullptr || temp == nullptr) return;
  const bool by_user = s.order == 2;
  // Order 2 walks the log by user code from code_from; otherwise order 1 walks it by date from
  // date_from. A soft seek stops at the next key when the exact one is missing, and an empty key
  // starts at the top.
  log->SetOrder(by_user ? 2 : 1);
  if (by_user) {
    log->Seek(Value::Text(s.code_from), /*soft=*/true);
  } else {
    const std::string key = s.date_from.IsDate() ? DateKey(s.date_from.date()) : "";
    log->Seek(Value::Text(key), /*soft=*/true);
  }
  {
    db::ScopedCurrent selected(temp->number());
    // The temporary table is emptied on each run, so the report holds only this selection.
    temp->Zap();
  }
  const Value from = Value::Text(s.code_from), to = Value::Text(s.code_to);
  // The scan runs to the end of the log and applies every range to each record, because the seek
  // only sets the starting point.
  for (; !log->Eof(); log->Skip()) {
    const Value date = FieldNamed(*log, "FECHA");
    const Value code = FieldNamed(*log, "CODIGO");
    // A record without a date passes both date limits.
    if (s.date_from.IsDate() && date.IsDate() && Compare(date, s.date_from) < 0) continue;
    if (s.date_to.IsDate() && date.IsDate() && Compare(date, s.date_to) > 0) continue;
    if (Compare(code, from) < 0 || Compare(code, to) > 0) continue;
    // Kind 1 keeps every record; any higher kind keeps only FLAG kind-1, so kind 2 keeps flag 1.
    if (s.kind > 1 && FieldNamed(*log, "FLAG").AsNumber() != s.kind - 1) continue;
    db::ScopedCurrent selected(temp->number());
    if (!temp->Append()) break;
    // Fields are copied by position, up to the smaller field count, which relies on both tables
    // having the same field order.
    for (int i = 0; i < log->FieldCount() && i < temp->FieldCount(); ++i) {
      temp->PutField(i, log->GetField(i));
    }
  }
  // Leaves the temporary table at its first record, ready for printing.
  temp->GoTop();
}

std::string IncidentSubtitle(const IncidentSelection& s) {
  auto date = [](const Value& d) { return d.IsDate() ? DateToText(d.date()) : std::string(); };
  return "De usuario " + s.code_from + " a usuario " + s.code_to + ". De fecha " +
         date(s.date_from) + " a fecha " + date(s.date_to) + ". Ordenado por " +
         (s.order == 2 ? "Usuario" : "Fecha");
}

void PrintIncidentReport(std::string_view temp_alias, const std::string& subtitle) {
  IncidentState& st = Incidents();
  // The state is set before SELLISTAR runs, because the line callback reads it. It is cleared
  // afterwards, so a later callback finds no area and returns.
  st.report_alias = std::string(temp_alias);
  st.report_subtitle = subtitle;
  const Value lines = Value::FromBlock(MakeNativeBlock(LstFn));
  CallRegisteredOrNil("SELLISTAR", {Value::Text(std::string(temp_alias)),
                                    Value::Text("Informe de Incidencias de Acceso"), lines});
  st.report_alias.clear();
}

void LSTINCACCESO(int event, Value& row, Value& page) {
  // The callback returns at once when the alias names no open area, for example after the report
  // has ended.
  db::WorkArea* temp = AreaNamed(Incidents().report_alias);
  if (temp == nullptr) return;
  switch (event) {
    // Event 1 starts a page: IMPCAB prints the page header, then the two heading lines advance the
    // row.
    case 1: {
      Value r = row, p = page;
      CallRegisteredOrNil("IMPCAB", {r, p, Value::Text("Informe de Incidencias"),
                                     Value::Text(Incidents().report_subtitle)});
      CallRegisteredOrNil("COMPRESSED");
      Headings(row);
      break;
    }
    case 2:
      CallRegisteredOrNil("COMPRESSED");
      // Event 2 prints a data line on the printer, and event 5 prints the same line to the other
      // output. Event 4 repeats the headings, and event 17 rewinds to the first record. Other
      // events are ignored.
      ListingLine(3, DataColumns(*temp), row, Colour("NCLRLINEA"), false);
      break;
    case 4:
      Headings(row);
      break;
    case 5:
      ListingLine(3, DataColumns(*temp), row, Colour("NCLRLINEA"), true);
      break;
    case 17:
      temp->GoTop();
      break;
    default:
      break;
  }
}

void RegisterIncidentLogFunctions(FunctionTable& table) {
  table.Register("REGINCACCESO", RegFn);
  table.Register("LCHECKINCACCTABLES", CheckTablesFn);
  table.Register("ACTIVADAPUESTAENMARCHA", ActivadaFn);
  table.Register("DESACTIVAPUESTAENMARCHA", DesactivaFn);
  table.Register("ALASTLOGINUSER", LastLoginFn);
  table.Register("LSTINCACCESO", LstFn);
}

}  // namespace xb::framework
