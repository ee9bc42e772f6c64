// The special accounts of a company and the journal corrections that depend on its subaccounts:
// the 340 mark and the auxiliary mark of the VAT entries of 2011 (ACTDIARIOR03) and the cash
// accounting marks (ACTDIARIOR04).
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/data/message_hook.h"
#include "platform/xbase/ops.h"
#include "platform/xbase/text.h"
#include "update/company_steps.h"
#include "update/company_tables.h"
#include "update/run_state.h"
#include "update/steps.h"

namespace xb::update {

namespace {

constexpr std::string_view kNewline = "\n\r";

// The most accounts whose VAT type ACTDIARIOR03 keeps at once.
constexpr std::size_t kKeptVatTypes = 4096;

bool BeginsWith(const Value& field, const std::string& prefix) {
  return field.IsText() && field.text().compare(0, prefix.size(), prefix) == 0;
}

// field == text; a field that is not text compares as the operator does (and may raise its error).
bool Is(const Value& field, std::string_view text) {
  return field.IsText() ? field.text() == text : ExactEqual(field, Value::Text(text));
}

// Whether the controlling order of `area` is keyed on the date field `field` alone.
bool OrderedByDateField(db::WorkArea& area, std::string_view field) {
  const db::Order* order = area.OrderAt(area.CurrentOrder());
  const int index = area.FieldIndex(field);
  return order != nullptr && index >= 0 && area.table().Field(index).type == 'D' &&
         ToUpper(std::string(order->KeyExpression())) == field;
}

// ACTDIARIOR04's first pass: the subaccounts that are the expense account of a due date stop
// being cash-accounting subaccounts.
void ClearCashAccountingOfExpenseAccounts(const std::string& folder) {
  auto venci = StepTable::Open(folder + "Venci.dbf", /*exclusive=*/true, 3, "venci");
  if (venci == nullptr) return;
  auto subcta = StepTable::Open(folder + "SubCta.dbf", /*exclusive=*/true, 3, "subcta");
  if (subcta == nullptr) return;
  db::WorkArea& dues = venci->area();
  for (uint32_t recno : VisibleRecords(dues)) {
    dues.GoTo(recno);
    const Value codgasto = venci->Get("CODGASTO");
    if (IsBlank(codgasto)) continue;
    db::WorkArea& accounts = subcta->area();
    accounts.GoTop();
    if (!accounts.Seek(codgasto, /*soft=*/false)) continue;
    if (ExactEqual(subcta->Get("METCOBRO"), Value::Logical(true))) {
      subcta->Put("METCOBRO", Value::Logical(false));
      subcta->Put("METCOBFRE", Value::Logical(false));
    }
  }
}

// ACTDIARIOR04's second pass: the journal entries of subaccounts without cash accounting lose
// their cash-accounting data.
void ClearCashAccountingOfEntries(const std::string& folder) {
  auto diario = StepTable::Open(folder + "Diario.dbf", /*exclusive=*/true, 3, "diario");
  if (diario == nullptr) return;
  auto subcta = StepTable::Open(folder + "SubCta.dbf", /*exclusive=*/true, 3, "subcta");
  if (subcta == nullptr) return;
  db::WorkArea& journal = diario->area();
  for (uint32_t recno : VisibleRecords(journal)) {
    journal.GoTo(recno);
    const Value account = diario->Get("SUBCTA");
    db::WorkArea& accounts = subcta->area();
    accounts.GoTop();
    if (!accounts.Seek(account, /*soft=*/false)) continue;
    if (!ExactEqual(subcta->Get("METCOBRO"), Value::Logical(false))) continue;
    diario->Put("METAL", Value::Logical(false));
    diario->Put("METALIMP", Value::Int(0));
    diario->Put("CLIENTE", Value::Text(""));
    diario->Put("METALEJE", Value::Int(0));
  }
}

}  // namespace

Value ACARGACTASESPECIALES(std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string folder = CompanyFolder(Run().root, empresa_alias);
  auto tcta = StepTable::Open(folder + "TCta.dbf", /*exclusive=*/true, 2, "Tcta");
  if (tcta == nullptr) return Value::NewArray();
  db::WorkArea& area = tcta->area();
  const int cuenta = area.FieldIndex("CUENTA");
  std::vector<Value> accounts;
  accounts.reserve(area.RecCount());
  for (area.GoTop(); !area.Eof() && accounts.size() < area.RecCount(); area.Skip(1)) {
    accounts.push_back(tcta->Get("CUENTA"));
  }
  // Past the visible records the array holds what a read at the end of the table gives.
  while (accounts.size() < area.RecCount()) {
    accounts.push_back(cuenta < 0 ? Value() : area.GetField(cuenta));
  }
  return Value::NewArray(std::move(accounts));
}

void ACTDIARIOR03(std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const Value accounts = ACARGACTASESPECIALES(empresa_alias);
  const std::vector<Value>& items = accounts.array()->items;
  // Without its table LNETUSE has already told the user. With fewer than two accounts (or a blank
  // one) every subaccount would "begin with" the missing account and the whole journal would be
  // rewritten: the company's journal is left as it is, and the user is told why.
  if (items.empty()) return;
  const std::string code = CompanyCode(empresa_alias);
  const std::string a1 = items.size() >= 1 ? Trimmed(items[0]) : std::string();
  const std::string a2 = items.size() >= 2 ? Trimmed(items[1]) : std::string();
  if (a1.empty() || a2.empty()) {
    framework::MSGALERT(
        std::string("La tabla de cuentas especiales de la empresa "_w) + code +
            std::string(" no tiene las cuentas de IVA soportado y repercutido."_w) +
            std::string(kNewline) + std::string("No se ha revisado su diario."_w),
        "Atención"_w);
    return;
  }

  const std::string folder = CompanyFolder(Run().root, empresa_alias);
  auto diario = StepTable::Open(folder + "Diario.dbf", /*exclusive=*/true, 3, "diario");
  if (diario == nullptr) return;
  auto subcta = StepTable::Open(folder + "SubCta.dbf", /*exclusive=*/true, 3, "subcta");
  if (subcta == nullptr) return;

  db::WorkArea& journal = diario->area();
  const Date first_day = Date::FromYmd(2011, 1, 1);
  enum { kFecha, kSubcta, kTeridnif, kTernif, kTipoope, kL340, kAuxiliar };
  const FieldsOf entry(journal,
                       {"FECHA", "SUBCTA", "TERIDNIF", "TERNIF", "TIPOOPE", "L340", "AUXILIAR"});
  std::unordered_map<std::string, Value> vat_type_of;
  auto revise = [&] {
    const Value account = entry.Get(*diario, kSubcta);
    const bool input_tax = BeginsWith(account, a1);
    const bool output_tax = BeginsWith(account, a2);
    if (!input_tax && !output_tax) return;

    // A soft seek lands where it lands from any record: no need to go to the first one first.
    // SubCta does not change in this step, and a journal names the same few tax accounts over and
    // over: the type each one's seek finds is kept.
    auto known = vat_type_of.find(account.text());
    if (known == vat_type_of.end()) {
      if (vat_type_of.size() >= kKeptVatTypes) vat_type_of.clear();
      subcta->area().Seek(account, /*soft=*/true);
      known = vat_type_of.emplace(account.text(), subcta->Get("TIPOIVA")).first;
    }
    const Value& tipoiva = known->second;

    if (input_tax && Is(tipoiva, "J") &&
        ((ExactEqual(entry.Get(*diario, kTeridnif), Value::Int(2)) &&
          !IsBlank(entry.Get(*diario, kTernif))) ||
         Is(entry.Get(*diario, kTipoope), "I"))) {
      entry.Put(*diario, kL340, Value::Logical(false));
    }
    if (output_tax && (Is(tipoiva, "V") || Is(tipoiva, "P"))) {
      entry.Put(*diario, kL340, Value::Logical(false));
    }
    if (input_tax && Is(tipoiva, "J") && Is(entry.Get(*diario, kTipoope), "I")) {
      entry.Put(*diario, kAuxiliar, Value::Text("*"));
    }
    if (input_tax && Is(tipoiva, "P")) {
      entry.Put(*diario, kAuxiliar, Value::Text(""));
    }
  };
  // In an order on the date alone, the entries from the seek on are those dated from then on:
  // the pass reads the journal in blocks and revises those, from the lowest record among them
  // (a journal kept in date order has its earlier years before it, and they are not read).
  if (OrderedByDateField(journal, "FECHA")) {
    const std::optional<uint32_t> lowest = journal.LowestRecordFrom(Value::FromDate(first_day));
    if (lowest && *lowest == 0) return;  // no entry dated from then on
    const int fecha_field = journal.FieldIndex("FECHA");
    // A character field reads as its bytes: one that begins with neither account is passed over
    // without reading the entry.
    const int subcta_field = journal.FieldIndex("SUBCTA");
    const bool subcta_is_text = subcta_field >= 0 && journal.table().Field(subcta_field).type == 'C';
    ReplaceEachVisibleRecord(journal, [&] {
      // A date is kept as eight digits YYYYMMDD: bytes before "20110101" are an earlier date,
      // an impossible one or none, all of them before the seek's first entry.
      if (journal.FieldBytes(fecha_field) < std::string_view("20110101")) return;
      if (subcta_is_text) {
        const std::string_view account_bytes = journal.FieldBytes(subcta_field);
        if (account_bytes.substr(0, a1.size()) != a1 && account_bytes.substr(0, a2.size()) != a2) return;
      }
      const Value fecha = entry.Get(*diario, kFecha);
      if (fecha.IsDate() && !(fecha.date() < first_day)) revise();
    }, lowest.value_or(1));
    return;
  }
  journal.Seek(Value::FromDate(first_day), /*soft=*/true);
  for (uint32_t recno : VisibleRecords(journal, /*from_top=*/false)) {
    journal.GoTo(recno);
    revise();
  }
}

void ACTDIARIOR04(std::string_view empresa_alias) {
  KeepSelectedArea keep;
  const std::string folder = CompanyFolder(Run().root, empresa_alias);
  ClearCashAccountingOfExpenseAccounts(folder);
  ClearCashAccountingOfEntries(folder);
}

}  // namespace xb::update
