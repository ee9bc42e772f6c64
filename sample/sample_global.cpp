// The global folder EMP\ and the release's templates in TMP\.
#include <cmath>

#include "platform/xbase/text.h"
#include "sample/sample_internal.h"
#include "sample/sample_structures.h"

namespace xb::sample {

// Adds one row per entry of the fourteen-code table, in table order. Every row fills COD_EX,
// DESCRIP, COD_INT and OPBIEN, with the blanks kept exactly as written.
void FillBabeltra(Rows& rows) {
  struct Code {
    std::string_view ex, descrip, in, bien;
  };
  static const Code kCodes[] = {
      {"01", "Operación interior sujeta y no exenta"_w, "  ", " "},
      {"02", "Operación interior exenta"_w, "E ", " "},
      {"03", "Exportación"_w, "X ", "1"},
      {"04", "Importación"_w, "Z ", "1"},
      {"05", "Entrega intracomunitaria de bienes"_w, "Y ", "1"},
      {"06", "Adquisición intracomunitaria de bienes"_w, "P ", "1"},
      {"07", "Adquisición intracomunitaria de servicios"_w, "P ", "2"},
      {"08", "Inversión del sujeto pasivo"_w, "I ", "2"},
      {"09", "Asiento resumen de facturas"_w, "B ", " "},
      {"10", "Factura rectificativa"_w, "D ", " "},
      {"11", "Asiento resumen de tiques"_w, "J ", " "},
      {"12", "Régimen especial del criterio de caja"_w, "Z ", " "},
      {"13", "Operación no sujeta por reglas de localización"_w, "N ", "2"},
      {"14", "Arrendamiento de local de negocio"_w, "R ", "2"},
  };
  for (const auto& c : kCodes) {
    rows.Add({{"COD_EX", T(c.ex)},
              {"DESCRIP", T(c.descrip)},
              {"COD_INT", T(c.in)},
              {"OPBIEN", T(c.bien)}});
  }
}

// Appends 54, 55 and then 53, in that order and not sorted by code. Rows 54 and 55 leave OPBIEN
// out, and their COD_INT is a single letter while 53's is a space followed by a letter.
void FillBabeltraAdditions(Rows& rows) {
  rows.Add({{"COD_EX", T("54")},
            {"DESCRIP", T("Entregas intraco. ex tras import ex (importador identificado)")},
            {"COD_INT", T("M")}});
  rows.Add({{"COD_EX", T("55")},
            {"DESCRIP", T("Entregas intraco. ex tras import ex (repr fiscal)")},
            {"COD_INT", T("H")}});
  rows.Add({{"COD_EX", T("53")},
            {"DESCRIP", T("Deducibles agencias de viajes")},
            {"COD_INT", T(" B")},
            {"OPBIEN", T("2")}});
}

// Histories 1 and 2 are always written; history 3 only when full. CFECHA holds the start date as
// eight-digit text.
void FillHBabelC(Rows& rows, bool full) {
  rows.Add(
      {{"NCODH", N(1)}, {"CFECHA", T("20100901")}, {"DESCRIP", T("Claves de operación 2010"_w)}});
  rows.Add(
      {{"NCODH", N(2)}, {"CFECHA", T("20110101")}, {"DESCRIP", T("Claves de operación 2011"_w)}});
  if (full) {
    rows.Add({{"NCODH", N(3)},
              {"CFECHA", T("20110801")},
              {"DESCRIP", T("Claves de operación 2011, agosto"_w)}});
  }
}

// Each history gets codes 01, 05 and 08, and history 3 also gets 53. Full therefore gives 3+3+4 =
// 10 rows, and otherwise 2*3 = 6. The NCODH values match the headers FillHBabelC writes for the
// same flag.
void FillHBabelD(Rows& rows, bool full) {
  const int histories = full ? 3 : 2;
  for (int h = 1; h <= histories; ++h) {
    rows.Add({{"NCODH", N(h)},
              {"COD_EX", T("01")},
              {"DESCRIP", T("Operación interior sujeta y no exenta"_w)},
              {"COD_INT", T("  ")}});
    rows.Add({{"NCODH", N(h)},
              {"COD_EX", T("05")},
              {"DESCRIP", T("Entrega intracomunitaria de bienes"_w)},
              {"COD_INT", T("Y ")},
              {"OPBIEN", T("1")}});
    rows.Add({{"NCODH", N(h)},
              {"COD_EX", T("08")},
              {"DESCRIP", T("Inversión del sujeto pasivo"_w)},
              {"COD_INT", T("I ")},
              {"OPBIEN", T("2")}});
    if (h == 3) {
      rows.Add({{"NCODH", N(h)},
                {"COD_EX", T("53")},
                {"DESCRIP", T("Deducibles agencias de viajes")},
                {"COD_INT", T(" B")},
                {"OPBIEN", T("2")}});
    }
  }
}

namespace {

void WriteEmpresa(Context& ctx, const std::string& path) {
  ctx.writer.Write(path, EmpresaSpec(), [&](Rows& rows) {
    // The peseta's conversion rate; basic-edition data sets lose it with the integration of the
    // higher-edition tables (release 4).
    const double rate = (ctx.basic() && ctx.level >= 4) ? 0.0 : 166.386;
    auto add = [&](const CompanyInfo& c) {
      rows.Add({{"COD", T(c.code)},
                {"NOMBRE", T(c.name)},
                {"CIF", T(c.cif)},
                {"DOMICILIO", T(c.street)},
                {"POBLACION", T(c.city)},
                {"PROVINCIA", T(c.province)},
                {"CODPOSTAL", T(c.postal)},
                {"EJERCICIO", T("2011")},
                {"FECHAINI", D(2011, 1, 1)},
                {"FECHAFIN", D(2011, 12, 31)},
                {"PLAN", N(c.plan)},
                {"TASACONVER", N(rate)},
                {"MONEDA", T("E")},
                {"NIVELES", N(5)},
                {"USO", N(0)}});
    };
    for (const auto& c : ctx.companies) add(c);
    // A company removed by the user: still a record, marked deleted, without a folder.
    if (ctx.companies.size() >= 3) {
      CompanyInfo gone;
      gone.code = CompanyCode(static_cast<int>(ctx.companies.size()) + 1);
      gone.name = std::string("Empresa de pruebas, S.L.");
      gone.plan = ctx.basic() ? 3 : 5;
      add(gone);
      rows.DeleteLast();
    }
  });
}

void WriteVersionTable(Context& ctx) {
  // For root /tmp/x this is \tmp\x\ANTERIOR\EMP\, 20 characters. It is converted to Windows-1252
  // before its length is compared with the CPATHACT field's width.
  const std::string cpathact = Cp1252FromUtf8(WindowsFormOf(ctx.previous + "/EMP/"));
  const TableSpec spec = VersionSpec();
  int width = 0;
  for (const auto& f : spec.fields) {
    if (f.name == "CPATHACT") width = f.width;
  }
  // A path too long fails the run, and no version table is written.
  if (static_cast<int>(cpathact.size()) > width) {
    ctx.writer.Fail("the folder's path is too long for the version table's CPATHACT (" +
                    std::to_string(width) + " characters): " + ctx.previous);
    return;
  }
  std::string version, release;
  Date date;
  if (ctx.options.release == 0) {
    // A build between two releases: "2011" in VERSION, a date that is no release's.
    version = "2011.09a";
    release = "9";
    date = Date::FromYmd(2011, 7, 1);
  } else {
    // Release 3 gives VERSION "2011.03", RELEASE "3" and ReleaseDate(3), 2011-02-01.
    version = "2011." + Digits(ctx.options.release, 2);
    release = std::to_string(ctx.options.release);
    date = ReleaseDate(ctx.options.release);
  }
  ctx.writer.Write(ctx.Path("EMP", VersionTableName(ctx.options.edition)), spec, [&](Rows& rows) {
    rows.Add({{"VERSION", T(version)},
              {"FECHA", D(date)},
              {"RELEASE", T(release)},
              {"CPATHACT", T(cpathact)},
              {"PRODUCTO", T("LEDGORA")}});
  });
}

void WriteTaxForms(Context& ctx, const std::string& folder, int level) {
  TableSpec mod303 = Mod303Spec(level);
  if (folder == "EMP") mod303.NoIndex();  // the form's master copy; companies index their own
  Random random = ctx.RandomFor("Mod303" + folder);
  ctx.writer.Write(ctx.Path(folder, "Mod303.dbf"), mod303, [&](Rows& rows) {
    static constexpr std::string_view kPeriods[] = {"1T", "2T", "3T", "4T"};
    for (int year = 2010; year <= 2011; ++year) {
      for (int q = 0; q < 4; ++q) {
        // Six quarters: all four of 2010 and the first two of 2011.
        if (year == 2011 && q >= 2) break;
        const bool blank = folder == "EMP";
        const double base = blank ? 0 : random.Amount(8000, 60000);
        // 16 for the first half of 2010 and 18 after that.
        const double rate = (year == 2010 && q < 2) ? 16 : 18;
        // Rounded to cents: a base of 10000 at 18 gives round(180000)/100 = 1800. The deductible
        // part is 40 to 90 percent of that amount, rounded the same way.
        const double cuota = std::round(base * rate) / 100.0;
        const double deducible = blank ? 0 : std::round(cuota * random.Between(40, 90)) / 100.0;
        // Filing dates fall on the 20th of month q*3+4 for quarters 1 to 3 (April, July, October),
        // and on 30 January of the next year for the fourth.
        rows.Add({{"EJERCICIO", T(std::to_string(year))},
                  {"PERIODO", T(kPeriods[q])},
                  {"BASE01", N(base)},
                  {"TIPO02", N(rate)},
                  {"CUOTA03", N(cuota)},
                  {"CUOTA28", N(deducible)},
                  {"CUOTA29", N(deducible)},
                  {"RESULT34", N(cuota - deducible)},
                  {"RESULT40", N(cuota - deducible)},
                  {"FECHAPRES", blank   ? Value::FromDate(Date())
                                : q < 3 ? D(year, q * 3 + 4, 20)
                                        : D(year + 1, 1, 30)}});
      }
    }
  });
  ctx.writer.Write(ctx.Path(folder, "m390a.dbf"), M390aSpec(), [&](Rows& rows) {
    static const std::string_view kBoxes[][2] = {
        {"001", "Base imponible al 4%"},         {"003", "Base imponible al 7%"},
        {"005", "Base imponible al 16%"},        {"021", "Base imponible al 8%"},
        {"023", "Base imponible al 18%"},        {"033", "Total bases imponibles"},
        {"034", "Total cuotas devengadas"},      {"047", "Total cuotas deducibles"},
        {"048", "Resultado del régimen general"}};
    for (const auto& box : kBoxes) {
      const bool blank = folder == "EMP";
      rows.Add({{"EJERCICIO", T("2010")},
                {"CASILLA", T(box[0])},
                {"DESCRIP", T(Cp1252FromUtf8(box[1]))},
                {"IMPORTE", N(blank ? 0 : random.Amount(0, 90000))}});
    }
  });
}

void WriteWDocum(Context& ctx) {
  ctx.writer.Write(ctx.Path("EMP", "WDocum.dbf"), WDocumSpec(), [&](Rows& rows) {
    struct Doc {
      std::string_view tipo, descrip;
      int alto, ancho;
      bool old347;
    };
    static const Doc kDocs[] = {
        {"1100", "Modelo 110. Retenciones del trabajo"_w, 297, 210, false},
        {"1150", "Modelo 115. Retenciones de alquileres"_w, 297, 210, false},
        {"3030", "Modelo 303. Autoliquidación de IVA"_w, 297, 210, false},
        {"4701", "Modelo 347. Hoja resumen (preimpreso)"_w, 297, 210, true},
        {"4702", "Modelo 347. Relación de declarados (preimpreso)"_w, 297, 210, true},
        {"3470", "Modelo 347. Hoja resumen"_w, 297, 210, false},
        {"3900", "Modelo 390. Resumen anual de IVA"_w, 297, 210, false},
    };
    for (const auto& d : kDocs) {
      // Each memo is sectioned key=value text with CRLF line ends. For 297 by 210 it begins
      // "[Documento]\r\nAlto=297\r\nAncho=210\r\n", and every form ends with the same [Campos]
      // section.
      const std::string format = "[Documento]\r\nAlto=" + std::to_string(d.alto) +
                                 "\r\nAncho=" + std::to_string(d.ancho) +
                                 "\r\n[Campos]\r\nNIF=20,34,9\r\nNombre=20,60,40\r\n";
      rows.Add({{"CTIPO", T(d.tipo)},
                {"DESCRIP", T(d.descrip)},
                {"ALTO", N(d.alto)},
                {"ANCHO", N(d.ancho)},
                {"IMPRESORA", T("")},
                {"FORMATO", Value::Memo(format)}});
      // The 347 pre-printed forms went away with release 4 (marked deleted, never packed).
      if (d.old347 && ctx.level >= 4) rows.DeleteLast();
    }
  });
}

void FillDatempre(Rows& rows, const Context& ctx) {
  static constexpr std::string_view kPhones[] = {"963", "976", "968", "983",
                                                 "942", "958", "916", "923"};
  // n counts from 0 for the phone and is raised before the mobile. The first company gets phone
  // prefix 963 with Digits(103571, 6), and mobile Digits(10007727, 8) after a 6. Prefixes repeat
  // from the ninth company.
  int n = 0;
  for (const auto& c : ctx.companies) {
    const std::string phone = std::string(kPhones[n % 8]) + Digits(100000 + 3571 * (n + 1), 6);
    ++n;
    rows.Add({{"COD", T(c.code)},
              {"NIF", T(c.cif)},
              {"NOMBRE", T(c.name)},
              {"SIGLAS", T("CL")},
              {"VIA", T(c.street)},
              {"POBLACION", T(c.city)},
              {"PROVINCIA", T(c.province)},
              {"CODPOSTAL", T(c.postal)},
              {"TELEFONO", T(phone)},
              {"REPRESENT", T("García López, Ana María"_w)},
              {"NIFREPRES", T("22541876K")},
              {"EMAIL", T("administracion@empresa" + c.code + ".es")},
              {"MOVIL", T("6" + Digits(10000000 + 7727 * n, 8))},
              {"CNAE", T("4690")}});
  }
}

}  // namespace

// The version table is written after both Empresa tables, and babeltra holds only the fourteen
// codes of FillBabeltra. The tax forms here are the release-10 master copies, while datempre
// follows the run's level.
void WriteGlobalFolder(Context& ctx) {
  WriteEmpresa(ctx, ctx.Path("EMP", "Empresa.dbf"));
  WriteEmpresa(ctx, ctx.previous + "/EMP/Empresa.dbf");
  WriteVersionTable(ctx);
  ctx.writer.Write(ctx.Path("EMP", "babeltra.dbf"), BabeltraSpec(), FillBabeltra);
  WriteTaxForms(ctx, "EMP", 10);
  WriteWDocum(ctx);
  ctx.writer.Write(ctx.Path("EMP", "datempre.dbf"), DatempreSpec(ctx.level),
                   [&](Rows& rows) { FillDatempre(rows, ctx); });
  // Configuration files the product rebuilds when they are missing.
  ctx.writer.Write(ctx.Path("EMP", "CnfInf.dbf"), CnfInfSpec(), [](Rows& rows) {
    rows.Add(
        {{"USUARIO", T("01")}, {"INFORME", T("LSTSUBCTA1")}, {"DESTINO", N(1)}, {"COPIAS", N(1)}});
    rows.Add({{"USUARIO", T("01")},
              {"INFORME", T("LSVENCIM")},
              {"DESTINO", N(2)},
              {"COPIAS", N(2)},
              {"IMPRESORA", T("HP LaserJet 1320")}});
  });
  ctx.writer.Write(ctx.Path("EMP", "CnfImp.dbf"), CnfImpSpec(), [](Rows& rows) {
    rows.Add({{"USUARIO", T("01")},
              {"IMPRESORA", T("HP LaserJet 1320")},
              {"MARGENSUP", N(10)},
              {"MARGENIZQ", N(15)}});
  });
}

void WriteCompanyTaxForms(Context& ctx, const CompanyInfo& company) {
  WriteTaxForms(ctx, "EMP" + company.code, ctx.level);
}

// Every template uses release 10's structures whatever release was chosen. The HBABEL tables are
// written without indexes and with the full history.
void WriteTemplates(Context& ctx) {
  ctx.writer.Write(ctx.Path("TMP", "venci.dbf"), VenciSpec(10));
  ctx.writer.Write(ctx.Path("TMP", "HBABELC.DBF"), HBabelCSpec(10).NoIndex(),
                   [](Rows& rows) { FillHBabelC(rows, true); });
  ctx.writer.Write(ctx.Path("TMP", "HBABELD.DBF"), HBabelDSpec(10).NoIndex(),
                   [](Rows& rows) { FillHBabelD(rows, true); });
  ctx.writer.Write(ctx.Path("TMP", "columnas.dbf"), ColumnasSpec(),
                   [&](Rows& rows) { FillColumnas(rows, ctx, ColumnSet::kMaster); });
  ctx.writer.Write(ctx.Path("TMP", "datempre.dbf"), DatempreSpec(10));
  // The name is copied into the lambda, and each template gets sample rows chosen by that name; a
  // name that matches no branch gets none. Every name starting with "balofn" gets the same two
  // balance-sheet rows.
  for (const auto& [name, spec] : HigherEditionTemplates()) {
    ctx.writer.Write(ctx.Path("TMP", name + ".dbf"), spec, [&, n = name](Rows& rows) {
      if (n == "Subnic") {
        rows.Add({{"COD", T("100")}, {"TITULO", T("Capital social")}});
        rows.Add({{"COD", T("129")}, {"TITULO", T("Resultado del ejercicio")}});
        rows.Add({{"COD", T("430")}, {"TITULO", T("Clientes")}});
        rows.Add({{"COD", T("572")},
                  {"TITULO", T("Bancos e instituciones de crédito c/c vista, euros"_w)}});
      } else if (n.rfind("balofn", 0) == 0) {
        rows.Add({{"CODIGO", T("A")},
                  {"TITULO", T("A) ACTIVO NO CORRIENTE")},
                  {"NIVEL", N(1)},
                  {"SIGNO", T("+")}});
        rows.Add({{"CODIGO", T("A.I")},
                  {"TITULO", T("I. Inmovilizado intangible")},
                  {"FORMULA", T("20+(280)+(290)")},
                  {"NIVEL", N(2)},
                  {"SIGNO", T("+")}});
      } else if (n == "RatPyG" || n == "RatSit") {
        rows.Add({{"CODIGO", T("R01")},
                  {"DESCRIP", T("Liquidez general")},
                  {"FORMULA", T("ACTCORR/PASCORR")}});
      } else if (n == "SegActiv" || n == "SegGeogr") {
        rows.Add({{"COD", T("0001")},
                  {"DESCRIP", T(n == "SegActiv" ? "Actividad principal" : "Mercado nacional")}});
      } else if (n == "DatMov") {
        rows.Add(
            {{"CODIGO", T("0001")}, {"DESCRIP", T("Ingresos de la actividad")}, {"TIPO", T("I")}});
      }
    });
  }
}

}  // namespace xb::sample
