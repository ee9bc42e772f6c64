// A company folder EMP<COD>\: chart of accounts, special accounts, journal, due dates, periodic
// entries, operation codes and their history, tax forms and the higher-edition tables.
#include <cmath>

#include "platform/xbase/text.h"
#include "sample/sample_internal.h"
#include "sample/sample_structures.h"

namespace xb::sample {

// Writes one TCta row per special-account type, numbering TIPO from 1 in list order. It stops at
// whichever comes first: the end of the chosen list or `up_to_type` rows. With up_to_type 6 both
// lists give the same six rows (VAT, equivalence surcharge and the three result accounts). With 99
// the old chart gives 12 rows and the new one 11.
void FillTCta(Rows& rows, bool new_plan, int up_to_type) {
  struct Special {
    std::string_view titulo, cuenta;
  };
  // The old chart's twelve types. From the seventh type on it uses four-digit exchange and
  // euro-rounding accounts plus 136.
  static const Special kOld[] = {
      {"IVA Soportado", "472"},
      {"IVA Repercutido", "477"},
      {"Recargo de Equivalencia", "475"},
      {"Pérdidas y Ganancias"_w, "129"},
      {"Beneficio Año Anterior"_w, "120"},
      {"Pérdidas Año Anterior"_w, "121"},
      {"Diferencias negativas de cambio", "6681"},
      {"Diferencias positivas de cambio", "7681"},
      {"Diferencias positivas moneda extranjera", "136"},
      {"Diferencias negativas redondeos euro", "6690"},
      {"Diferencias positivas redondeos euro", "7690"},
      {"Diferencias redondeo euro Asi. Apertura", "555"},
  };
  // The new chart's eleven types. The first six and the last match the old list; the exchange and
  // rounding types use three-digit accounts instead.
  static const Special kNew[] = {
      {"IVA Soportado", "472"},
      {"IVA Repercutido", "477"},
      {"Recargo de Equivalencia", "475"},
      {"Pérdidas y Ganancias"_w, "129"},
      {"Beneficio Año Anterior"_w, "120"},
      {"Pérdidas Año Anterior"_w, "121"},
      {"Diferencias negativas de cambio", "668"},
      {"Diferencias positivas de cambio", "768"},
      {"Diferencias negativas", "669"},
      {"Diferencias positivas", "769"},
      {"Diferencias redondeo euro Asi. Apertura", "555"},
  };
  // `list` and `count` must come from the same array, since the loop indexes `list` up to `count`.
  const Special* list = new_plan ? kNew : kOld;
  const int count =
      new_plan ? static_cast<int>(std::size(kNew)) : static_cast<int>(std::size(kOld));
  for (int i = 0; i < count && i < up_to_type; ++i) {
    rows.Add({{"TIPO", N(i + 1)}, {"TITULO", T(list[i].titulo)}, {"CUENTA", T(list[i].cuenta)}});
  }
}

namespace {

// Pesetas per euro, used only to fill the due dates' PTA column from their euro amount.
constexpr double kPesetas = 166.386;

struct Account {
  std::string code;
  std::string title;
  std::string nif;
  std::string tipoiva;  // VAT accounts: G general, J intra-community, P reverse charge, V ...
  double iva = 0;
  bool cash = false;  // METCOBRO: collected in cash (declared in the 347 as such)
};

// `clients` and `suppliers` hold positions in `accounts` rather than pointers, so they stay valid
// while `add` keeps growing the vector.
struct Chart {
  std::vector<Account> accounts;
  std::vector<int> clients, suppliers;  // indexes into accounts
  // The one foreign VAT number given to every intra-community acquisition, whichever supplier it
  // is posted to.
  std::string intra_supplier_nif = "FR40303265045";
};

// Builds the accounts in a fixed order: 8 clients, then 5 suppliers, then the rows of kOthers. The
// chart depends on the context only through the bank-fee account's cash flag.
Chart MakeChart(const Context& ctx) {
  Chart chart;
  // Appends an account with cash off and returns its index in `accounts`.
  auto add = [&](std::string code, std::string_view title, std::string tipoiva = "", double iva = 0,
                 std::string nif = "") {
    chart.accounts.push_back(
        {std::move(code), std::string(title), std::move(nif), std::move(tipoiva), iva, false});
    return static_cast<int>(chart.accounts.size()) - 1;
  };
  static const std::string_view kClients[] = {
      "Supermercados Sol y Mar, S.A."_w, "Ferretería Hermanos Ruiz, S.L."_w,
      "Martínez Ortega, José Luis"_w,    "Comercial Atlántica, S.L."_w,
      "Bodegas Viña Alta, S.A."_w,       "Restaurante El Ancla, C.B."_w,
      "Importaciones Iberia, S.L."_w,    "Sánchez Pérez, María Isabel"_w,
  };
  static const std::string_view kSuppliers[] = {
      "Suministros Industriales Norte, S.A."_w, "Papelera del Tajo, S.L."_w,
      "Electricidad Peninsular, S.A."_w,        "Gestoría Blanco y Asociados, S.L."_w,
      "Logística Mediterránea, S.L."_w,
  };
  // Client codes are "43000000000" plus i+1, giving twelve characters from 430000000001 to
  // 430000000008. Clients 2 and 5 get a tax number ending in Z; the others get one starting with
  // B.
  for (int i = 0; i < 8; ++i) {
    const int k = add("43000000000" + std::to_string(i + 1), kClients[i], "", 0,
                      (i % 3 == 2 ? Digits(12345678 + 1111111LL * i, 8) + "Z"
                                  : "B" + Digits(46111222 + 31337LL * i, 8)));
    chart.clients.push_back(k);
  }
  // Two clients pay cash.
  chart.accounts[chart.clients[2]].cash = true;
  // Indexes 2 and 5 are also the two clients whose tax number ends in Z.
  chart.accounts[chart.clients[5]].cash = true;
  // Supplier codes run from 400000000001 to 400000000005. The periodic entries below credit
  // 400000000003 and 400000000004 of these.
  for (int i = 0; i < 5; ++i) {
    chart.suppliers.push_back(add("40000000000" + std::to_string(i + 1), kSuppliers[i], "", 0,
                                  "A" + Digits(28001002 + 40507LL * i, 8)));
  }
  // The other accounts: code, title, VAT kind and rate.
  struct AccountRow {
    const char* code;
    std::string_view title;
    const char* tipoiva;
    double iva;
  };
  static const AccountRow kOthers[] = {
      {"410000000001", "Acreedores por prestación de servicios"_w, "", 0},
      {"465000000000", "Remuneraciones pendientes de pago", "", 0},
      {"472000000016", "H.P. IVA soportado 16%", "G", 16},
      {"472000000007", "H.P. IVA soportado 7%", "G", 7},
      {"472000000018", "H.P. IVA soportado 18%", "G", 18},
      {"472000000008", "H.P. IVA soportado 8%", "G", 8},
      {"472000000100", "H.P. IVA soportado adq. intracomunitarias", "J", 18},
      {"472000000200", "H.P. IVA soportado inversión sujeto pasivo"_w, "P", 18},
      {"475100000000", "H.P. acreedora por retenciones practicadas", "", 0},
      {"476000000000", "Organismos de la Seguridad Social, acreedores", "", 0},
      {"477000000016", "H.P. IVA repercutido 16%", "G", 16},
      {"477000000007", "H.P. IVA repercutido 7%", "G", 7},
      {"477000000018", "H.P. IVA repercutido 18%", "G", 18},
      {"477000000008", "H.P. IVA repercutido 8%", "G", 8},
      {"477000000100", "H.P. IVA repercutido adq. intracomunitarias", "V", 18},
      {"477000000200", "H.P. IVA repercutido inversión sujeto pasivo"_w, "P", 18},
      {"570000000000", "Caja, euros", "", 0},
      {"572000000001", "Banco Santander c/c 0049-1500-05-0123456789", "", 0},
      {"600000000000", "Compras de mercaderías"_w, "", 0},
      {"621000000000", "Arrendamientos y cánones"_w, "", 0},
      {"626000000000", "Servicios bancarios y similares", "", 0},
      {"628000000000", "Suministros", "", 0},
      {"629000000000", "Otros servicios", "", 0},
      {"640000000000", "Sueldos y salarios", "", 0},
      {"700000000000", "Ventas de mercaderías"_w, "", 0},
      {"705000000000", "Prestaciones de servicios", "", 0},
  };
  // kOthers always contains 626000000000, so `bank_fees` is a valid index by the time it is used
  // below.
  int bank_fees = -1;
  for (const AccountRow& row : kOthers) {
    const int k = add(row.code, row.title, row.tipoiva, row.iva);
    if (std::string_view(row.code) == "626000000000") bank_fees = k;
  }
  // Older releases marked the bank-fee account as collected in cash by mistake; release 6 data
  // sets have had it corrected.
  chart.accounts[bank_fees].cash = ctx.level < 6;
  return chart;
}

// Every member has a default, so callers set only the members they need through designated
// initializers, in declaration order.
struct Line {
  std::string subcta{}, contra{}, concepto{}, documento{};
  double debe = 0, haber = 0;
  int teridnif = 0;
  std::string ternif{}, tipoope{}, auxiliar{};
  bool l340 = false;
  bool metal = false;
  double metalimp = 0;
  int metaleje = 0;
  std::string cliente{};
};

// A receivable (acpa "C") or payable ("P") awaiting settlement, written to venci.dbf.
struct Due {
  Date fecha;
  std::string cod, acpa, contra, concepto, documento;
  double euro = 0;
};

// Rounds to cents. For example, 123.456 → 12345.6 → 12346 → 123.46.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

// Builds one company folder from the context and a random stream of its own. All tables are
// produced in memory first, then written.
class CompanyWriter {
 public:
  CompanyWriter(Context& ctx, const CompanyInfo& company)
      : ctx_(ctx),
        company_(company),
        folder_("EMP" + company.code),
        chart_(MakeChart(ctx)),
        random_(ctx.RandomFor("company" + company.code)) {}

  // MakeJournal must run before WriteDiario and WriteVenci, which read `journal_` and `dues_`.
  // WriteVenci also draws from `random_`, so reordering the calls changes the amounts that are
  // generated.
  void Write() {
    WriteSubCta();
    WriteTCta();
    MakeJournal();
    WriteDiario();
    WriteVenci();
    // Only the basic edition before level 4 goes without periodic entries and the higher-edition
    // tables.
    const bool higher_tables = !ctx_.basic() || ctx_.level >= 4;
    if (higher_tables) {
      WritePeriodic();
      for (const auto& [name, spec] : HigherEditionTemplates()) {
        // WritePeriodic writes these two tables with content. Every other higher-edition template
        // is copied empty-as-templated from TMP.
        if (name == "MovPerC" || name == "MovPerD") continue;
        ctx_.writer.Copy(ctx_.Path("TMP", name + ".dbf"), ctx_.Path(folder_, name + ".dbf"));
      }
    }
    WriteBabel();
    if (ctx_.top()) WriteCompanyTaxForms(ctx_, company_);
  }

 private:
  std::string Path(std::string_view file) const { return ctx_.Path(folder_, file); }

  void WriteSubCta() {
    ctx_.writer.Write(Path("SubCta.dbf"), SubCtaSpec(), [&](Rows& rows) {
      int n = 0;
      for (const auto& a : chart_.accounts) {
        ++n;
        // Only client (43…) and supplier (40…) accounts get an address. 410… starts with "41" and
        // is left blank. The street number is the account's 1-based position in the whole chart.
        const bool person = a.code.rfind("43", 0) == 0 || a.code.rfind("40", 0) == 0;
        rows.Add({{"COD", T(a.code)},
                  {"TITULO", T(a.title)},
                  {"NIF", T(a.nif)},
                  {"DOMICILIO", T(person ? "C/ Colón, " + std::to_string(n) : "")},
                  {"POBLACION", T(person ? company_.city : "")},
                  {"PROVINCIA", T(person ? company_.province : "")},
                  {"CODPOSTAL", T(person ? company_.postal : "")},
                  {"TIPOIVA", T(a.tipoiva)},
                  {"IVA", N(a.iva)},
                  {"METCOBRO", L(a.cash)},
                  {"METCOBFRE", L(a.cash)}});
      }
    });
  }

  void WriteTCta() {
    // New charts: plan 3 and up in the basic edition, 5 and up in the others.
    const bool new_plan = company_.plan >= (ctx_.basic() ? 3 : 5);
    // A basic-edition company before the integration (release 4) knows only the first six.
    const int up_to = (ctx_.basic() && ctx_.level < 4) ? 6 : 99;
    ctx_.writer.Write(Path("TCta.dbf"), TCtaSpec(),
                      [&](Rows& rows) { FillTCta(rows, new_plan, up_to); });
  }

  // The journal: invoices issued and received (domestic, intra-community, reverse charge),
  // collections and payments, from January 2010 to the end of July 2011.
  void MakeJournal() {
    // The journal's dates run from 4 January 2010 to 29 July 2011, and the entries are spread
    // evenly across that span.
    const int32_t first = Date::FromYmd(2010, 1, 4).julian();
    const int32_t last = Date::FromYmd(2011, 7, 29).julian();
    const int entries = ctx_.options.entries;
    int invoice_out = 0, invoice_in = 0;
    for (int i = 0; i < entries; ++i) {
      // Entry i falls at first + i·span/entries, so dates never reach `last`. The product is taken
      // in 64 bits to avoid overflow. With 2 entries, entry 0 falls on `first` and entry 1
      // halfway. `max` only protects the division; with 0 entries the loop does not run.
      int32_t jd = first + static_cast<int32_t>((static_cast<int64_t>(i) * (last - first)) /
                                                std::max(entries, 1));
      Date date = Date::FromJulian(jd);
      // A date whose weekday number is 7 moves back one day. One whose number is 1 moves back two
      // days from the unshifted day.
      if (date.DayOfWeek() == 7) date = Date::FromJulian(jd - 1);
      if (date.DayOfWeek() == 1) date = Date::FromJulian(jd - 2);
      // Every line that Add appends while building this entry carries this entry number.
      asien_ = i + 1;
      // Draws of 1–40 give a sale, 41–68 a domestic purchase, 69–73 an intra-community one, 74–78
      // a reverse charge, 79–92 a collection and the rest a payment. Invoice numbers count sales
      // and received invoices separately.
      const int kind = random_.Between(1, 100);
      if (kind <= 40) {
        Sale(date, ++invoice_out);
      } else if (kind <= 68) {
        Purchase(date, ++invoice_in, false);
      } else if (kind <= 73) {
        Purchase(date, ++invoice_in, true);
      } else if (kind <= 78) {
        ReverseCharge(date, ++invoice_in);
      } else if (kind <= 92) {
        Collection(date);
      } else {
        Payment(date);
      }
    }
  }

  int Year(Date d) const {
    int y, m, day;
    d.ToYmd(y, m, day);
    return y;
  }
  // VAT rates changed on 1 July 2010.
  static int GeneralRate(Date d) { return d < Date::FromYmd(2010, 7, 1) ? 16 : 18; }
  static int ReducedRate(Date d) { return d < Date::FromYmd(2010, 7, 1) ? 7 : 8; }
  // Whether the 2011 register-book fix of release 3 has been applied to an entry of this date.
  bool Corrected(Date d) const { return ctx_.level >= 3 && d >= Date::FromYmd(2011, 1, 1); }

  void Add(Date date, Line line) {
    // Pads (or cuts) the account code to the column's twelve characters. The chart's codes are
    // already twelve long.
    line.subcta.resize(12, ' ');
    journal_.push_back({asien_, date, std::move(line)});
  }

  // What the VAT register records of an invoice, on each of its tax lines.
  struct Invoice {
    int number;
    const char* serie;  // "A" issued, "R" received
    double base;
    int rate;
    int teridnif;  // 1 a Spanish tax number, 2 an intra-community one
    std::string ternif;
    const char* tipoope;  // "I" intra-community or reverse charge, "" otherwise
  };
  // Only the third-party identification and operation type reach the line. The other Invoice
  // members are not copied.
  static Line Taxed(Line line, const Invoice& invoice) {
    line.teridnif = invoice.teridnif;
    line.ternif = invoice.ternif;
    line.tipoope = invoice.tipoope;
    return line;
  }

  // A balanced sale with three lines: the client is debited base plus VAT, and sales and output
  // VAT are credited. For example, base 1000 at 18% gives VAT of 180, a client debit of 1180 and a
  // due date of 1180. The VAT account is 4770000000 followed by the rate's two digits, one of the
  // chart's 477 accounts.
  void Sale(Date date, int number) {
    const Account& client = chart_.accounts[static_cast<std::size_t>(random_.Pick(chart_.clients))];
    const int rate = random_.Chance(80) ? GeneralRate(date) : ReducedRate(date);
    const double base = random_.Amount(120, 9000);
    const double cuota = Round2(base * rate / 100.0);
    const std::string doc = "A-" + Digits(number, 5);
    const std::string text = "N/Fra. " + doc;
    const std::string vat = "4770000000" + Digits(rate, 2);
    Add(date, {.subcta = client.code,
               .contra = "700000000000",
               .concepto = text,
               .documento = doc,
               .debe = Round2(base + cuota)});
    Add(date, {.subcta = "700000000000",
               .contra = client.code,
               .concepto = text,
               .documento = doc,
               .haber = base});
    const Invoice invoice{number, "A", base, rate, 1, client.nif, ""};
    Add(date, Taxed({.subcta = vat,
                     .contra = client.code,
                     .concepto = text,
                     .documento = doc,
                     .haber = cuota,
                     .l340 = true},
                    invoice));
    AddDue(date, client.code, "C", text, doc, Round2(base + cuota));
  }

  // A domestic purchase debits the expense for the base and input VAT for the VAT, credits the
  // supplier the total, and records a payable for that total. An intra-community one always books
  // merchandise purchases.
  void Purchase(Date date, int number, bool intra) {
    const Account& supplier =
        chart_.accounts[static_cast<std::size_t>(random_.Pick(chart_.suppliers))];
    static const std::vector<std::string> kExpenses = {
        "600000000000", "600000000000", "621000000000", "628000000000", "629000000000"};
    const std::string expense = intra ? "600000000000" : random_.Pick(kExpenses);
    const int rate = GeneralRate(date);
    const double base = random_.Amount(60, 6000);
    const double cuota = Round2(base * rate / 100.0);
    const std::string doc = "R-" + Digits(number, 5);
    const std::string text = "S/Fra. " + Digits(random_.Between(1, 99999), 5);
    if (!intra) {
      Add(date, {.subcta = expense,
                 .contra = supplier.code,
                 .concepto = text,
                 .documento = doc,
                 .debe = base});
      const Invoice invoice{number, "R", base, rate, 1, supplier.nif, ""};
      Add(date, Taxed({.subcta = "4720000000" + Digits(rate, 2),
                       .contra = supplier.code,
                       .concepto = text,
                       .documento = doc,
                       .debe = cuota,
                       .l340 = true},
                      invoice));
      Add(date, {.subcta = supplier.code,
                 .contra = expense,
                 .concepto = text,
                 .documento = doc,
                 .haber = Round2(base + cuota)});
      AddDue(date, supplier.code, "P", text, doc, Round2(base + cuota));
      return;
    }
    // An intra-community acquisition: input and output VAT on the same base; the supplier is
    // identified by a foreign VAT number.
    const bool fixed = Corrected(date);
    Add(date, {.subcta = expense,
               .contra = supplier.code,
               .concepto = text,
               .documento = doc,
               .debe = base});
    const Invoice invoice{number, "R", base, rate, 2, chart_.intra_supplier_nif, "I"};
    Add(date, Taxed({.subcta = "472000000100",
                     .contra = supplier.code,
                     .concepto = text,
                     .documento = doc,
                     .debe = cuota,
                     .auxiliar = fixed ? "*" : "",
                     .l340 = !fixed},
                    invoice));
    Add(date, Taxed({.subcta = "477000000100",
                     .contra = supplier.code,
                     .concepto = text,
                     .documento = doc,
                     .haber = cuota,
                     .l340 = !fixed},
                    invoice));
    // Input and output VAT cancel out, so the supplier is credited only the base, and the payable
    // is for the base as well.
    Add(date, {.subcta = supplier.code,
               .contra = expense,
               .concepto = text,
               .documento = doc,
               .haber = base});
    AddDue(date, supplier.code, "P", text, doc, base);
  }

  // A reverse-charge works invoice from a fixed contractor account and tax number. It produces no
  // due date, and its "*" mark is the other way round from intra-community purchases: present only
  // before the correction. The input line stays in the 340 book in both cases.
  void ReverseCharge(Date date, int number) {
    const std::string contractor = "410000000001";
    const double base = random_.Amount(1500, 30000);
    const int rate = GeneralRate(date);
    const double cuota = Round2(base * rate / 100.0);
    const std::string doc = "R-" + Digits(number, 5);
    const std::string text = "Obra ISP S/Fra. " + Digits(random_.Between(1, 9999), 4);
    const bool fixed = Corrected(date);
    Add(date, {.subcta = "629000000000",
               .contra = contractor,
               .concepto = text,
               .documento = doc,
               .debe = base});
    const Invoice invoice{number, "R", base, rate, 1, "B46998877", "I"};
    Add(date, Taxed({.subcta = "472000000200",
                     .contra = contractor,
                     .concepto = text,
                     .documento = doc,
                     .debe = cuota,
                     .auxiliar = fixed ? "" : "*",
                     .l340 = true},
                    invoice));
    Add(date, Taxed({.subcta = "477000000200",
                     .contra = contractor,
                     .concepto = text,
                     .documento = doc,
                     .haber = cuota,
                     .l340 = !fixed},
                    invoice));
    Add(date, {.subcta = contractor,
               .contra = "629000000000",
               .concepto = text,
               .documento = doc,
               .haber = base});
  }

  // The money account follows only the client's own cash flag. The 347 cash marks also follow
  // `stale`. A stale collection therefore goes through the bank yet carries cash marks on its
  // credit line.
  void Collection(Date date) {
    const Account& client = chart_.accounts[static_cast<std::size_t>(random_.Pick(chart_.clients))];
    const double amount = random_.Amount(100, 7000);
    const std::string text = "Cobro " + client.title.substr(0, 19);
    // Cash collections feed the 347's cash box; releases 3 to 5 also left the cash marks on
    // clients that do not pay cash, which release 6's data no longer has.
    const bool stale = !client.cash && ctx_.level >= 3 && ctx_.level <= 5 && random_.Chance(30);
    const bool cash = client.cash || stale;
    const std::string money = client.cash ? "570000000000" : "572000000001";
    Line debit{.subcta = money, .contra = client.code, .concepto = text, .debe = amount};
    Line credit{.subcta = client.code, .contra = money, .concepto = text, .haber = amount};
    if (cash) {
      credit.metal = true;
      credit.metalimp = amount;
      credit.metaleje = Year(date);
      credit.cliente = client.code;
    }
    Add(date, debit);
    Add(date, credit);
  }

  void Payment(Date date) {
    const Account& supplier =
        chart_.accounts[static_cast<std::size_t>(random_.Pick(chart_.suppliers))];
    const double amount = random_.Amount(100, 5000);
    const std::string text = "Pago " + supplier.title.substr(0, 20);
    Add(date,
        {.subcta = supplier.code, .contra = "572000000001", .concepto = text, .debe = amount});
    Add(date,
        {.subcta = "572000000001", .contra = supplier.code, .concepto = text, .haber = amount});
  }

  // Every due falls 30 days after the invoice and is settled against the bank account.
  void AddDue(Date date, const std::string& cod, const std::string& acpa, const std::string& text,
              const std::string& doc, double euro) {
    dues_.push_back(
        {Date::FromJulian(date.julian() + 30), cod, acpa, "572000000001", text, doc, euro});
  }

  void WriteDiario() {
    // For a basic company before the integration, NOCONV is set on entry numbers that are
    // multiples of 3, across all the lines of those entries.
    const bool basic_before_integration = ctx_.basic() && ctx_.level < 4;
    ctx_.writer.Write(Path("Diario.dbf"), DiarioSpec(), [&](Rows& rows) {
      for (const auto& e : journal_) {
        const Line& l = e.line;
        rows.Add({{"ASIEN", N(e.asien)},
                  {"FECHA", D(e.date)},
                  {"SUBCTA", T(l.subcta)},
                  {"CONTRA", T(l.contra)},
                  {"CONCEPTO", T(l.concepto)},
                  {"DOCUMENTO", T(l.documento)},
                  {"EURODEBE", N(l.debe)},
                  {"EUROHABER", N(l.haber)},
                  {"TERIDNIF", N(l.teridnif)},
                  {"TERNIF", T(l.ternif)},
                  {"TIPOOPE", T(l.tipoope)},
                  {"L340", L(l.l340)},
                  {"AUXILIAR", T(l.auxiliar)},
                  {"NOCONV", L(basic_before_integration && e.asien % 3 == 0)},
                  {"METAL", L(l.metal)},
                  {"METALIMP", N(l.metalimp)},
                  {"METALEJE", N(l.metaleje)},
                  {"CLIENTE", T(l.cliente)}});
      }
    });
  }

  void WriteVenci() {
    const int level = ctx_.level;
    const Date paid_until = Date::FromYmd(2011, 6, 30);
    ctx_.writer.Write(Path("venci.dbf"), VenciSpec(level), [&](Rows& rows) {
      int n = 0;
      for (const auto& d : dues_) {
        ++n;
        // Dues dated up to 30 June 2011 count as settled. They get a payment date, a collection
        // number and, for receivables, a remittance.
        const bool paid = d.fecha <= paid_until;
        // Bank charges on some due dates (from release 2), borne by someone.
        double gasto = 0;
        std::string codgasto;
        std::string cargo;
        // A charge of 1.5–6 is drawn on about a quarter of the dues. Only at level 3 does a
        // further draw run when none was drawn; it leaves account and bearer set with a zero
        // amount.
        if (random_.Chance(25)) {
          gasto = random_.Amount(1.5, 6);
          codgasto = "626000000000";
          static const std::vector<std::string> kWho = {"EMPRESA", "CLIENTE", "PROVEEDOR"};
          cargo = random_.Pick(kWho);
        } else if (level == 3 && random_.Chance(10)) {
          // Left over from a charge that was removed: release 3 kept its account and bearer.
          codgasto = "626000000000";
          cargo = "EMPRESA";
        }
        std::string ccargo;
        // At level 3, CCARGO holds the full bearer word, except that positions where n % 17 == 5
        // that have a bearer read "Cliente". At other levels it is the first letter (E, C or P),
        // and only when a charge was drawn.
        if (level == 3) {
          ccargo = (n % 17 == 5 && !cargo.empty()) ? "Cliente" : cargo;
        } else if (!cargo.empty() && gasto != 0) {
          ccargo = cargo.substr(0, 1);
        }
        // PTA is the euro amount converted and rounded; for example 1180 € gives round(196335.48)
        // = 196335. TIPO is R for receivables and T for payables. ESTADO is C or P once settled
        // and N otherwise. The REMESA of settled receivables is 1 + n/25: positions 1–24 give 1
        // and 25–49 give 2.
        rows.Add({{"FECHA", D(d.fecha)},
                  {"COD", T(d.cod)},
                  {"ACPA", T(d.acpa)},
                  {"CONTRA", T(d.contra)},
                  {"CONCEPTO", T(d.concepto)},
                  {"PTA", N(std::round(d.euro * kPesetas))},
                  {"TIPO", T(d.acpa == "C" ? "R" : "T")},
                  {"PREPROCESO", L(false)},
                  {"ESTADO", T(paid ? (d.acpa == "C" ? "C" : "P") : "N")},
                  {"DOCUMENTO", T(d.documento)},
                  {"IMPMONEX", N(0)},
                  {"CODDIVISA", T("")},
                  {"MONEDAUSO", T("2")},
                  {"LBILLVANE", L(false)},
                  {"FECHAPAG", paid ? D(d.fecha) : Value::FromDate(Date())},
                  {"REMESA", N(paid && d.acpa == "C" ? 1 + n / 25 : 0)},
                  {"NCOBRO", N(paid ? n : 0)},
                  {"NPAGARE", T(d.acpa == "P" && n % 4 == 0 ? "PG" + Digits(n, 7) : "")},
                  {"EURO", N(d.euro)},
                  {"NUMRECFAC", N(1)},
                  {"METALIMP", N(0)},
                  {"METALEJE", N(0)},
                  {"IMPGASTO", N(gasto)},
                  {"CODGASTO", T(codgasto)},
                  {"IMPGASTVEN", N(Round2(gasto + d.euro))},
                  {"CCARGO", T(ccargo)}});
      }
    });
  }

  // Periodic entries: templates the user posts every month or quarter. Releases before 6 left
  // headers without lines behind and kept the posting number in the lines' ASIEN.
  void WritePeriodic() {
    // The last template has no code and no amount. It appears only in the headers, because the
    // lines loop skips it.
    struct Periodic {
      std::string_view cod, descrip, period;
      std::string_view debit, credit;
      double amount;
    };
    static const Periodic kPeriodic[] = {
        {"000001", "Alquiler del local", "M", "621000000000", "410000000001", 1200},
        {"000002", "Nóminas del mes"_w, "M", "640000000000", "465000000000", 8450},
        {"000003", "Seguros sociales", "M", "640000000000", "476000000000", 2610.4},
        {"000004", "Suministro eléctrico"_w, "M", "628000000000", "400000000003", 310.25},
        {"000005", "Honorarios de la gestoría"_w, "T", "629000000000", "400000000004", 450},
        {"", "Plantilla sin código"_w, "M", "629000000000", "572000000001", 0},
    };
    // Before level 6, the headers also get templates 000006 and 000007, which have no lines. The
    // lines' ASIEN then holds posting numbers 101–105 instead of the template code.
    const bool old = ctx_.level < 6;
    ctx_.writer.Write(Path("MovPerC.dbf"), MovPerCSpec(), [&](Rows& rows) {
      for (const auto& p : kPeriodic) {
        rows.Add({{"CODMOVPER", T(p.cod)},
                  {"DESCRIP", T(p.descrip)},
                  {"PERIODO", T(p.period)},
                  {"DIA", N(p.period == "M" ? 28 : 30)},
                  {"ULTFECHA", D(2011, 6, 28)}});
      }
      if (old) {
        rows.Add({{"CODMOVPER", T("000006")},
                  {"DESCRIP", T("Leasing furgoneta")},
                  {"PERIODO", T("M")},
                  {"DIA", N(5)},
                  {"ULTFECHA", D(2011, 6, 5)}});
        rows.Add({{"CODMOVPER", T("000007")},
                  {"DESCRIP", T("Renting equipos")},
                  {"PERIODO", T("T")},
                  {"DIA", N(1)},
                  {"ULTFECHA", D(2011, 4, 1)}});
      }
    });
    ctx_.writer.Write(Path("MovPerD.dbf"), MovPerDSpec(), [&](Rows& rows) {
      int posting = 0;
      for (const auto& p : kPeriodic) {
        if (p.cod.empty()) continue;
        ++posting;
        // `posting` counts only coded templates, so 000001 gets 101 and 000005 gets 105.
        const std::string asien = old ? std::to_string(100 + posting) : std::string(p.cod);
        rows.Add({{"CODMOVPER", T(p.cod)},
                  {"LINEA", N(1)},
                  {"ASIEN", T(asien)},
                  {"SUBCTA", T(p.debit)},
                  {"CONTRA", T(p.credit)},
                  {"CONCEPTO", T(p.descrip)},
                  {"EURODEBE", N(p.amount)}});
        rows.Add({{"CODMOVPER", T(p.cod)},
                  {"LINEA", N(2)},
                  // One line that was never posted keeps an empty ASIEN.
                  {"ASIEN", T(posting == 3 ? "" : asien)},
                  {"SUBCTA", T(p.credit)},
                  {"CONTRA", T(p.debit)},
                  {"CONCEPTO", T(p.descrip)},
                  {"EUROHABER", N(p.amount)}});
      }
    });
  }

  void WriteBabel() {
    // The driver copies the global table over this one on every run; data sets that already
    // went through the update hold the three codes it appends after the global ones.
    const bool appended = ctx_.level == 6 || ctx_.level >= 9;
    ctx_.writer.Write(Path("Babeltra.dbf"), BabeltraSpec(), [&](Rows& rows) {
      FillBabeltra(rows);
      if (appended) FillBabeltraAdditions(rows);
    });
    // The history tables take their current content from level 6 on. Their structure follows the
    // exact level.
    const bool current = ctx_.level >= 6;
    ctx_.writer.Write(Path("HBABELC.dbf"), HBabelCSpec(ctx_.level),
                      [&](Rows& rows) { FillHBabelC(rows, current); });
    ctx_.writer.Write(Path("HBABELD.dbf"), HBabelDSpec(ctx_.level),
                      [&](Rows& rows) { FillHBabelD(rows, current); });
  }

  struct JournalLine {
    int asien;
    Date date;
    Line line;
  };

  // `ctx_` and `company_` are references, so the writer must not outlive the objects passed in.
  // WriteCompany uses it only as a temporary.
  Context& ctx_;
  const CompanyInfo& company_;
  std::string folder_;
  Chart chart_;
  Random random_;
  int asien_ = 0;
  // Filled by MakeJournal in posting order and read by WriteDiario. `dues_` is filled alongside it
  // and read by WriteVenci.
  std::vector<JournalLine> journal_;
  std::vector<Due> dues_;
};

}  // namespace

// Builds and writes the company's whole folder in one pass with a temporary writer.
void WriteCompany(Context& ctx, const CompanyInfo& company) { CompanyWriter(ctx, company).Write(); }

}  // namespace xb::sample
