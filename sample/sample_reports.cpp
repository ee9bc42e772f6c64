// The report definitions in INF\ and the previous installation's copy of them in ANTERIOR\INF\.
#include "platform/xbase/text.h"
#include "sample/sample_internal.h"
#include "sample/sample_structures.h"

namespace xb::sample {
namespace {

// One row of the field catalogue.
struct CatalogueField {
  std::string_view campo;
  char tipo;
  int longitud, decimal;
  std::string_view descripc;
  std::string_view mascara = "";
};

// Appends one campos row for field f of tabla at position orden. Every row gets VISIBLE "S" and an
// ANCHOMAX equal to the field length, so a 'C' field of 40 is also shown 40 wide. The valores flag
// goes to VALORES and divisa goes to DIVISA. Only the level 4 correction amounts of LSDOC349 pass
// a divisa, and they pass "P".
void AddCatalogue(Rows& rows, std::string_view tabla, int orden, const CatalogueField& f,
                  bool valores = false, std::string_view divisa = "") {
  rows.Add({{"TABLA", T(tabla)},
            {"ORDEN", N(orden)},
            {"CAMPO", T(f.campo)},
            {"TIPO", T(std::string(1, f.tipo))},
            {"LONGITUD", N(f.longitud)},
            {"DECIMAL", N(f.decimal)},
            {"DESCRIPC", T(f.descripc)},
            {"VISIBLE", T("S")},
            {"MASCARA", T(f.mascara)},
            {"ANCHOMAX", N(f.longitud)},
            {"VALORES", L(valores)},
            {"DIVISA", T(divisa)}});
}

// Numbers the fields 1, 2, 3 and so on in vector order, so a table's ORDEN values follow its
// definition list. Fields appended later with AddCatalogue have to continue from the last number,
// because the campos tag TABLA+STR(ORDEN,3) orders rows by it.
void AddTable(Rows& rows, std::string_view tabla, const std::vector<CatalogueField>& fields) {
  int orden = 0;
  for (const auto& f : fields) AddCatalogue(rows, tabla, ++orden, f);
}

// Shared by VENCI and LSVENCIM. The list is built once on the first call and returned by
// reference, so a caller that extends it must work on its own copy. Its 19 entries take ORDEN 1 to
// 19.
const std::vector<CatalogueField>& DueDateFields() {
  static const std::vector<CatalogueField> kFields = {
      {"FECHA", 'D', 8, 0, "Fecha de vencimiento"},
      {"COD", 'C', 12, 0, "Subcuenta"},
      {"ACPA", 'C', 1, 0, "Cobro/Pago"},
      {"CONTRA", 'C', 12, 0, "Contrapartida"},
      {"CONCEPTO", 'C', 25, 0, "Concepto"},
      {"PTA", 'N', 14, 0, "Importe en pesetas"},
      {"TIPO", 'C', 1, 0, "Tipo de efecto"},
      {"PREPROCESO", 'L', 1, 0, "Preproceso"},
      {"ESTADO", 'C', 1, 0, "Estado"},
      {"DOCUMENTO", 'C', 10, 0, "Documento"},
      {"IMPMONEX", 'N', 16, 2, "Importe en moneda extranjera", "cPictMoneda()"},
      {"CODDIVISA", 'C', 5, 0, "Divisa"},
      {"MONEDAUSO", 'C', 1, 0, "Moneda de uso"},
      {"LBILLVANE", 'L', 1, 0, "Billete de banco"},
      {"FECHAPAG", 'D', 8, 0, "Fecha de pago"},
      {"REMESA", 'N', 6, 0, "Remesa"},
      {"NCOBRO", 'N', 6, 0, "Número de cobro"_w},
      {"NPAGARE", 'C', 15, 0, "Pagaré"_w},
      {"EURO", 'N', 16, 2, "Importe", "cPictConstante()"},
  };
  return kFields;
}

// Fills the field catalogue for one release level. The level decides which fields exist and how
// wide some of them are, matching the table layouts of that level. Tables are written in this
// sequence: EMPRESA, VENCI, LSVENCIM, LSDOC347, LSDOC349, LSIVAREP, AMOHIS, AMOINV.
void FillCampos(Rows& rows, int level) {
  AddTable(rows, "EMPRESA",
           {{"COD", 'C', 3, 0, "Código"_w},
            {"NOMBRE", 'C', 40, 0, "Nombre"},
            {"CIF", 'C', 15, 0, "C.I.F."},
            {"PLAN", 'N', 1, 0, "Plan contable"}});
  // Due dates: the expense fields arrived with release 3, first with the bearer as a word.
  std::vector<CatalogueField> venci = DueDateFields();
  AddTable(rows, "VENCI", venci);
  // From level 3, VENCI gets three more fields numbered 20 to 22, after the 19 shared ones. CCARGO
  // is 9 wide only at level 3 and 1 wide from level 4. From level 4 its VALORES flag is also set,
  // and FillCampores gives its codes names from that level on.
  if (level >= 3) {
    AddCatalogue(rows, "VENCI", 20, {"IMPGASTO", 'N', 16, 2, "Importe gasto", "cPictConstante()"});
    AddCatalogue(
        rows, "VENCI", 21,
        {"IMPGASTVEN", 'N', 16, 2, "Importe de vencimiento con gasto", "cPictConstante()"});
    AddCatalogue(rows, "VENCI", 22, {"CCARGO", 'C', level == 3 ? 9 : 1, 0, "Cargo"}, level >= 4);
  }
  // LIQUIDO is appended to the local copy, not the shared list. It therefore becomes field 20 of
  // LSVENCIM only, and the listing's extra fields below start at 21.
  venci.push_back({"LIQUIDO", 'N', 16, 2, "Importe líquido"_w, "cPictConstante()"});
  AddTable(rows, "LSVENCIM", venci);
  if (level >= 3) {
    AddCatalogue(rows, "LSVENCIM", 21,
                 {"IMPGASTO", 'N', 16, 2, "Importe gasto", "cPictConstante()"});
    AddCatalogue(
        rows, "LSVENCIM", 22,
        {"IMPGASTVEN", 'N', 16, 2, "Importe de vencimiento con gasto", "cPictConstante()"});
    // Unlike VENCI, the listing keeps CCARGO 9 wide at every level from 3 on.
    AddCatalogue(rows, "LSVENCIM", 23, {"CCARGO", 'C', 9, 0, "Cargo"});
  }
  std::vector<CatalogueField> doc347 = {
      {"NIF", 'C', 15, 0, "N.I.F."},
      {"NOMBRE", 'C', 40, 0, "Nombre"},
      {"CODPROV", 'C', 2, 0, "Provincia"},
      {"CODPAIS", 'C', 2, 0, "País"_w},
      {"CLAVE", 'C', 1, 0, "Clave"},
      {"IMPORTE", 'N', 16, 2, "Importe", "cPictMoneda()"},
      {"METALICO", 'N', 16, 2, "Importe en metálico"_w, "cPictMoneda()"},
      {"INMUEBLE", 'N', 16, 2, "Arrendamiento", "cPictMoneda()"},
      {"TRANSMIS", 'N', 16, 2, "Transmisión de inmuebles"_w, "cPictMoneda()"},
      {"SUBCTA", 'C', 12, 0, "Subcuenta"},
      {"SEGURO", 'L', 1, 0, "Operación de seguro"_w},
      {"ARRENDA", 'L', 1, 0, "Arrendamiento de local"},
      {"TIPOPER", 'C', 1, 0, "Tipo"},
      {"PROVEEDOR", 'L', 1, 0, "Proveedor"},
      // The year of the cash amounts: two digits until release 4.
      {"CEJERC", 'C', level >= 4 ? 4 : 2, 0, level >= 4 ? "Ejercicio" : "Año"_w},
      {"CPERIODO", 'C', 2, 0, "Periodo"},
      {"EMAIL", 'C', 60, 0, "Correo electrónico"_w},
      {"TELEFONO", 'C', 15, 0, "Teléfono"_w},
  };
  AddTable(rows, "LSDOC347", doc347);
  std::vector<CatalogueField> doc349 = {
      {"NIF", 'C', 15, 0, "N.I.F. comunitario"},
      {"NOMBRE", 'C', 40, 0, "Nombre"},
      {"CLAVE", 'C', 1, 0, "Clave de operación"_w},
      {"BIMPONIB", 'N', 16, 2, "Base imponible", "cPictMoneda()"},
      {"SUBCTA", 'C', 12, 0, "Subcuenta"},
      {"PAIS", 'C', 2, 0, "País"_w},
  };
  // Adds twelve generic 10-character fields named from kMore. Because i runs from 7 to 18, they
  // take ORDEN 7 to 18 right after the six named fields, and kMore[i - 7] maps i = 7 to CPERIODO
  // and i = 18 to OBSERVA.
  for (int i = 7; i <= 18; ++i) {
    static const std::string_view kMore[] = {"CPERIODO", "CEJERC",    "TRIANGUL", "NUMFACT",
                                             "FECHAFAC", "SERIE",     "DIVISA",   "IMPDIVISA",
                                             "TIPOCAMB", "NOMBREDEC", "NIFDEC",   "OBSERVA"};
    doc349.push_back({kMore[i - 7], 'C', 10, 0, "Dato del modelo 349"});
  }
  AddTable(rows, "LSDOC349", doc349);
  // The rectification fields continue the numbering at 19 to 23. The two amounts among them carry
  // DIVISA "P".
  if (level >= 4) {
    AddCatalogue(rows, "LSDOC349", 19, {"R_CEJERC", 'C', 4, 0, "Ejercicio de rectificación"_w});
    AddCatalogue(rows, "LSDOC349", 20, {"R_CPERIODO", 'C', 2, 0, "Periodo de rectificación"_w});
    AddCatalogue(rows, "LSDOC349", 21, {"R_BIMPREC", 'N', 16, 2, "BI Rectificada", "cPictMoneda()"},
                 false, "P");
    AddCatalogue(rows, "LSDOC349", 22,
                 {"R_BIMPDEC", 'N', 16, 2, "BI Declarada ant.", "cPictMoneda()"}, false, "P");
    AddCatalogue(rows, "LSDOC349", 23, {"CCODPAIS", 'C', 2, 0, "Código país"_w});
  }
  // The VAT register by period: the period code grew to two characters with release 9.
  const bool r09 = (level >= 1 && level <= 5) || level == 7 || level == 8;
  std::vector<CatalogueField> ivarep;
  static const std::string_view kIvaRep[] = {"FECHA",   "ASIEN", "FACTURA", "NIF",     "NOMBRE",
                                             "BASE",    "IVA",   "CUOTA",   "RECARGO", "TOTAL",
                                             "PERIODO", "SERIE", "SUBCTA",  "TIPOOPE"};
  // All 14 names start as generic 10-character text fields. Only index 10, PERIODO, is then
  // replaced by its real definition.
  for (const auto& name : kIvaRep) ivarep.push_back({name, 'C', 10, 0, "Libro de IVA repercutido"});
  ivarep[10] = {"PERIODO", 'C', r09 ? 1 : 2, 0, "Periodo"};
  AddTable(rows, "LSIVAREP", ivarep);
  // Fixed assets: the amortisation texts were reworded with release 6.
  const bool amor_old = level <= 5;
  AddTable(rows, "AMOHIS",
           {{"CODIGO", 'C', 10, 0, "Código"_w},
            {"EJERCICIO", 'C', 4, 0, "Ejercicio"},
            {"IMPORTE", 'N', 16, 2, "Importe", "cPictMoneda()"},
            {"ACUMULADO", 'N', 16, 2,
             amor_old ? "Amortización acumulada"_w : "Imp. Amort. Ac. ejercicio", "cPictMoneda()"},
            {"FECHA", 'D', 8, 0, "Fecha"}});
  static const std::string_view kAmoInv[] = {
      "CODIGO",    "DESCRIP",  "SUBCTA",    "SUBAMOR",    "SUBGASTO",   "FECHAADQ",  "FECHAINI",
      "VALORADQ",  "VALORRES", "COEFIC",    "METODO",     "VIDAUTIL",   "AMOREJER",  "PENDIENTE",
      "PROVEEDOR", "FACTURA",  "UBICACION", "GRUPO",      "SUBGRUPO",   "ELEMENTO",  "NSERIE",
      "SEGURO",    "POLIZA",   "FECHABAJA", "MOTIVOBAJA", "IMPBAJA",    "RESULTADO", "CENTROCOS",
      "DEPARTA",   "PROYECTO", "REVALORIZ", "DETERIORO",  "SUBVENCION", "OBSERVA",   "NIVEL",
      "AMORTANT",  "AMORACUM"};
  std::vector<CatalogueField> amoinv;
  // Builds 37 generic entries. Index 36 is the last name, AMORACUM, and it is overwritten as a
  // 16.2 money field whose description depends on the level.
  for (const auto& name : kAmoInv) amoinv.push_back({name, 'C', 10, 0, "Inventario"});
  amoinv[36] = {"AMORACUM",
                'N',
                16,
                2,
                amor_old ? "Amortización acumulada"_w : "Imp. Amort. Ac. ejercicio",
                "cPictMoneda()"};
  AddTable(rows, "AMOINV", amoinv);
}

// Fills campores, which maps a stored code of a catalogued field to the text shown for it. The
// VENCI ACPA and ESTADO codes are written at every level. From level 4 the accounting plan list
// grows to eight codes and the CCARGO codes get names, including an empty code mapped to empty
// text. Below level 4 only plan codes 1, 2 and 4 are listed. Every VALOR and RESULTA text fits the
// 10-character columns of the campores layout.
void FillCampores(Rows& rows, int level) {
  auto add = [&](std::string_view tabla, std::string_view campo, std::string_view valor,
                 std::string_view resulta) {
    rows.Add(
        {{"TABLA", T(tabla)}, {"CAMPO", T(campo)}, {"VALOR", T(valor)}, {"RESULTA", T(resulta)}});
  };
  add("VENCI", "ACPA", "C", "Cobro");
  add("VENCI", "ACPA", "P", "Pago");
  add("VENCI", "ESTADO", "N", "Pendiente");
  add("VENCI", "ESTADO", "C", "Cobrado");
  add("VENCI", "ESTADO", "P", "Pagado");
  if (level >= 4) {
    add("EMPRESA", "PLAN", "1", "Normal");
    add("EMPRESA", "PLAN", "2", "Abreviado");
    add("EMPRESA", "PLAN", "3", "Otra empre");
    add("EMPRESA", "PLAN", "4", "Personal");
    add("EMPRESA", "PLAN", "5", "N PGC Est");
    add("EMPRESA", "PLAN", "6", "N PGC Abre");
    add("EMPRESA", "PLAN", "7", "N PGC Pers");
    add("EMPRESA", "PLAN", "8", "N PGC pyme");
    add("VENCI", "CCARGO", "E", "Empresa");
    add("VENCI", "CCARGO", "C", "Cliente");
    add("VENCI", "CCARGO", "P", "Proveedor");
    add("VENCI", "CCARGO", "", "");
  } else {
    add("EMPRESA", "PLAN", "1", "P. General");
    add("EMPRESA", "PLAN", "2", "P. Abrev.");
    add("EMPRESA", "PLAN", "4", "P. Person.");
  }
}

// Columns of the fixed-asset listings: (report, column whose title changed, columns).
struct AmortListing {
  std::string_view informe;
  // idcol is the column whose title depends on the title choice in FillAmortColumns. columns is
  // the count of columns, numbered from 1, that the listing gets.
  int idcol;
  int columns;
};

// Listings for Columnas.dbf. kDInfo3Amor differs from this table only for AMOINVENT3, whose
// renamed column is 9 of 10 there instead of 4 of 8.
constexpr AmortListing kColumnasAmor[] = {
    {"AMOINVENT1", 7, 9},   {"AMOINVENT2", 14, 15}, {"AMOINVENT3", 4, 8},  {"AMOINVENT4", 7, 9},
    {"AMOINVENT5", 16, 17}, {"AMOINVENT6", 7, 8},   {"AMOINVENT7", 8, 10}, {"AMOINVENT8", 6, 8}};
constexpr AmortListing kDInfo3Amor[] = {
    {"AMOINVENT1", 7, 9},   {"AMOINVENT2", 14, 15}, {"AMOINVENT3", 9, 10}, {"AMOINVENT4", 7, 9},
    {"AMOINVENT5", 16, 17}, {"AMOINVENT6", 7, 8},   {"AMOINVENT7", 8, 10}, {"AMOINVENT8", 6, 8}};

// Writes one Columnas row. number switches between two kinds of column. A money column is 16 long
// with 2 decimals, a picture, a mask and DIVISA "P". A text column has a LONGITUD equal to its
// width. TOTAL is set only for a money column of type 1, so a type 2 subtotal row is never
// totalled. CAMPO takes the first 10 characters of datos, and PINICIAL is idcol times 10, for
// example 30 for column 3.
void AddColumn(Rows& rows, std::string_view informe, int idcol, int tipocol,
               std::string_view titulo, std::string_view datos, int ancho, bool number) {
  rows.Add({{"INFORME", T(informe)},
            {"IDCOL", N(idcol)},
            {"TIPOCOL", N(tipocol)},
            {"TITULO", T(titulo)},
            {"DATOS", T(datos)},
            {"ANCHO", N(ancho)},
            {"NUMDECIMAL", N(number ? 2 : 0)},
            {"ALINEACION", N(number ? 2 : 0)},
            {"TOTAL", L(number && tipocol == 1)},
            {"PICTURE", T(number ? "@E 999,999,999.99" : "")},
            {"MASCARA", T(number ? "cPictMoneda()" : "")},
            {"CAMPO", T(datos.substr(0, std::min<std::size_t>(datos.size(), 10)))},
            {"TIPO", T(number ? "N" : "C")},
            {"LONGITUD", N(number ? 16 : ancho)},
            {"DECIMAL", N(number ? 2 : 0)},
            {"CODEXPR", T("")},
            {"LINEA", N(1)},
            {"PINICIAL", N(idcol * 10)},
            {"DESCRIPC", T(datos)},
            {"ANCHOMAX", N(ancho)},
            {"IMPRIMIR", L(true)},
            {"DIVISA", T(number ? "P" : "")},
            {"VISIBLE", L(true)},
            {"INIGRUPO", L(false)}});
}

// Reads exactly eight listings, which is how many each of the two tables holds. In each listing,
// column 1 is the element code and column 2 its description. The idcol column is the accumulated
// amortisation, with the old or new title. Every other column is a money column named "Importe N".
// Example: AMOINVENT3 in kColumnasAmor gives code, description, Importe 3, the renamed column 4,
// then Importe 5 to 8.
void FillAmortColumns(Rows& rows, const AmortListing* listings, bool new_titles) {
  for (int k = 0; k < 8; ++k) {
    const AmortListing& l = listings[k];
    for (int id = 1; id <= l.columns; ++id) {
      if (id == l.idcol) {
        // A subtotal column (type 2) with the same number comes first: only the data column is
        // renamed.
        if (k == 0) AddColumn(rows, l.informe, id, 2, "Subtotal", "Subtotal", 16, true);
        if (new_titles) {
          AddColumn(rows, l.informe, id, 1, "Imp. Amort. Ac.", "Importe amortizado acumulado", 16,
                    true);
        } else {
          AddColumn(rows, l.informe, id, 1, "Amort. Acum.", "Amortización acumulada"_w, 16, true);
        }
      } else if (id == 1) {
        AddColumn(rows, l.informe, id, 1, "Código"_w, "Código del elemento"_w, 10, false);
      } else if (id == 2) {
        AddColumn(rows, l.informe, id, 1, "Descripción"_w, "Descripción del elemento"_w, 30, false);
      } else {
        AddColumn(rows, l.informe, id, 1, "Importe " + std::to_string(id),
                  "Importe de la columna " + std::to_string(id), 16, true);
      }
    }
  }
}

// user_changes widens the subcuenta title column from 40 to 45. These are the same widths that
// Cnfcolum stores for user 01 in the matching folder.
void FillOtherColumns(Rows& rows, bool user_changes) {
  AddColumn(rows, "LSTSUBCTA1", 1, 1, "Subcuenta", "Subcuenta", 12, false);
  AddColumn(rows, "LSTSUBCTA1", 2, 1, "Título"_w, "Título de la subcuenta"_w,
            user_changes ? 45 : 40, false);
  AddColumn(rows, "LSTSUBCTA1", 3, 1, "Saldo", "Saldo de la subcuenta", 16, true);
  AddColumn(rows, "LSVENCIM", 1, 1, "Fecha", "Fecha de vencimiento", 8, false);
  AddColumn(rows, "LSVENCIM", 2, 1, "Subcuenta", "Subcuenta", 12, false);
  AddColumn(rows, "LSVENCIM", 3, 1, "Importe", "Importe", 16, true);
  AddColumn(rows, "LSVENCIM", 4, 1, "Cargo", "Cargo", 9, false);
  AddColumn(rows, "LSDOC347", 1, 1, "N.I.F.", "N.I.F.", 15, false);
  AddColumn(rows, "LSDOC347", 2, 1, "Nombre", "Nombre", 40, false);
  AddColumn(rows, "LSDOC347", 3, 1, "Importe", "Importe anual", 16, true);
}

// Writes one Informes row per report. previous swaps the issued-invoices title and adds the
// listing the user made.
void FillInformes(Rows& rows, bool previous) {
  struct Report {
    std::string_view informe, descripc, categoria;
  };
  const std::string_view invoices =
      previous ? "Listado de Facturas Emitidas" : "Listado de Facturas Expedidas";
  const Report reports[] = {
      {"LSTSUBCTA1", "Listado de subcuentas", "001"},
      {"LSFACEMI", invoices, "002"},
      {"LSFACREC", "Listado de Facturas Recibidas", "002"},
      {"LSVENCIM", "Listado de vencimientos", "003"},
      {"LSDOC347", "Declaración anual de operaciones con terceros (347)"_w, "004"},
      {"LSDOC349", "Declaración recapitulativa de operaciones intracomunitarias (349)"_w, "004"},
      {"LSIVAREP", "Libro registro de IVA repercutido", "002"},
      {"AMOINVENT1", "Inventario de inmovilizado", "005"},
  };
  for (const auto& r : reports) {
    // TABLA is the first eight characters of the report name, so AMOINVENT1 becomes AMOINVEN. Of
    // the fixed reports, only LSDOC347 is oriented "H".
    rows.Add({{"INFORME", T(r.informe)},
              {"DESCRIPC", T(r.descripc)},
              {"TITULO", T(r.descripc)},
              {"CATEGORIA", T(r.categoria)},
              {"SUBCAT", T("001")},
              {"TABLA", T(r.informe.substr(0, 8))},
              {"ORIENTA", T(r.informe == "LSDOC347" ? "H" : "V")},
              {"FUENTE", N(1)},
              {"NOTAS", Value::Memo("Listado de la serie " + std::string(r.categoria) +
                                    ".\r\nRevisado para el ejercicio 2011.")}});
  }
  // The user listing's category 002 and subcategory 002 match the "Listados del usuario" row of
  // SubCat. FillSmallTables also writes a Condicio row for it in the same previous folder.
  if (previous) {
    // A listing the user made himself in the previous installation.
    rows.Add({{"INFORME", T("USRVENTAS")},
              {"DESCRIPC", T("Ventas por cliente y trimestre (usuario)")},
              {"TITULO", T("Ventas por cliente y trimestre")},
              {"CATEGORIA", T("002")},
              {"SUBCAT", T("002")},
              {"TABLA", T("DIARIO")},
              {"ORIENTA", T("H")},
              {"FUENTE", N(2)},
              {"NOTAS", Value::Memo("Creado por el usuario 01.")}});
  }
}

// Writes three startup entries. previous changes the LSTSUBCTA1 description and function name and
// the invoices title; the other values are the same in both folders.
void FillInicial(Rows& rows, bool previous) {
  rows.Add({{"INFORME", T("LSTSUBCTA1")},
            {"DESCRIPC", T(previous ? "Listado de subcuentas" : "")},
            {"FUNCION", T(previous ? "GSubCtas" : "GSubCta1")},
            {"ORDEN", N(1)}});
  rows.Add(
      {{"INFORME", T("LSFACEMI")},
       {"DESCRIPC", T(previous ? "Listado de Facturas Emitidas" : "Listado de Facturas Expedidas")},
       {"FUNCION", T("GFacturas")},
       {"ORDEN", N(2)}});
  rows.Add({{"INFORME", T("LSVENCIM")},
            {"DESCRIPC", T("Listado de vencimientos")},
            {"FUNCION", T("GVencim")},
            {"ORDEN", N(3)}});
}

// Writes seven small report tables into folder, with previous selecting the older installation's
// contents. The codes here have to agree with other tables: categories 001 to 005 are the ones
// Informes uses, and Cabed lines reuse the COD values that Cabeh writes in the same folder.
void FillSmallTables(Context& ctx, const std::string& folder, bool previous) {
  TableWriter& w = ctx.writer;
  w.Write(folder + "/Condicio.dbf", CondicioSpec(), [&](Rows& rows) {
    // LSVENCIM keeps only entries whose ESTADO equals N, the code that campores names Pendiente.
    rows.Add({{"INFORME", T("LSVENCIM")},
              {"NUMCOND", N(1)},
              {"CAMPO", T("ESTADO")},
              {"OPERADOR", T("==")},
              {"VALOR", T("N")},
              {"ENLACE", T("Y")}});
    rows.Add({{"INFORME", T("LSDOC347")},
              {"NUMCOND", N(1)},
              {"CAMPO", T("IMPORTE")},
              {"OPERADOR", T(">")},
              {"VALOR", T("3005.06")}});
    if (previous) {
      rows.Add({{"INFORME", T("USRVENTAS")},
                {"NUMCOND", N(1)},
                {"CAMPO", T("SUBCTA")},
                {"OPERADOR", T("=")},
                {"VALOR", T("430")}});
    }
  });
  // LSVENCIM sorts ascending by its columns 1 and 2, which Columnas defines as date and subcuenta,
  // and groups on the second.
  w.Write(folder + "/Recol.dbf", RecolSpec(), [&](Rows& rows) {
    rows.Add({{"INFORME", T("LSVENCIM")}, {"ORDEN", N(1)}, {"IDCOL", N(1)}, {"ASCEND", L(true)}});
    rows.Add({{"INFORME", T("LSVENCIM")},
              {"ORDEN", N(2)},
              {"IDCOL", N(2)},
              {"ASCEND", L(true)},
              {"AGRUPA", L(true)}});
  });
  // Per-user overrides for user 01. In the previous folder, the title column of LSTSUBCTA1 is 45
  // wide and column 4 of LSVENCIM (Cargo) is hidden.
  w.Write(folder + "/Cnfcolum.dbf", CnfcolumSpec(), [&](Rows& rows) {
    rows.Add({{"USUARIO", T("01")},
              {"INFORME", T("LSTSUBCTA1")},
              {"IDCOL", N(2)},
              {"ANCHO", N(previous ? 45 : 40)},
              {"VISIBLE", L(true)}});
    rows.Add({{"USUARIO", T("01")},
              {"INFORME", T("LSVENCIM")},
              {"IDCOL", N(4)},
              {"ANCHO", N(9)},
              {"VISIBLE", L(!previous)}});
  });
  w.Write(folder + "/Categor.dbf", CategorSpec(), [&](Rows& rows) {
    static const std::string_view kCategories[][2] = {{"001", "Contabilidad"},
                                                      {"002", "IVA"},
                                                      {"003", "Cartera de efectos"},
                                                      {"004", "Modelos oficiales"},
                                                      {"005", "Inmovilizado"}};
    for (const auto& c : kCategories) rows.Add({{"COD", T(c[0])}, {"DESCRIPC", T(c[1])}});
  });
  w.Write(folder + "/SubCat.dbf", SubCatSpec(), [&](Rows& rows) {
    rows.Add({{"CATEGOR", T("002")}, {"COD", T("001")}, {"DESCRIPC", T("Libros registro")}});
    rows.Add({{"CATEGOR", T("002")}, {"COD", T("002")}, {"DESCRIPC", T("Listados del usuario")}});
    rows.Add({{"CATEGOR", T("004")}, {"COD", T("001")}, {"DESCRIPC", T("Declaraciones anuales")}});
  });
  w.Write(folder + "/Fonts.dbf", FontsSpec(), [&](Rows& rows) {
    // NHEIGHT is stored negated, so a height of 16 is written as -16. NWIDTH is always 0.
    auto add = [&](int n, std::string_view face, bool bold, bool italic, int height, int color) {
      rows.Add({{"NFONT", N(n)},
                {"CFACENAME", T(face)},
                {"LBOLD", L(bold)},
                {"LITALIC", L(italic)},
                {"NWIDTH", N(0)},
                {"NHEIGHT", N(-height)},
                {"NCOLOR", N(color)}});
    };
    add(1, "Arial", true, false, 16, 0);
    add(2, "Arial", false, false, 11, 0);
    add(3, "Arial", true, false, 11, 0);
    add(4, "Arial", true, true, 12, 8388608);
    // Font 5 exists only in the previous folder.
    if (previous) add(5, "Courier New", false, false, 10, 0);
  });
  w.Write(folder + "/Cabeh.dbf", CabehSpec(), [&](Rows& rows) {
    auto add = [&](std::string_view cod, std::string_view titulo, std::string_view sub) {
      rows.Add({{"COD", T(cod)},
                {"TITULO", T(titulo)},
                {"SUBTITULO", T(sub)},
                {"LOGO", T("")},
                {"ALINEA", T("C")}});
    };
    // The previous header set uses codes 001, 002 and 004, with no 003. The current set uses 001
    // to 003.
    if (previous) {
      add("001", "Distribuciones Levante, S.L.", "Departamento de administración"_w);
      add("002", "Listados de IVA", "Ejercicio 2010");
      add("004", "Informe para la auditoría"_w, "Uso interno");
    } else {
      add("001", "Ledgora", "");
      add("002", "Ledgora. Listados de IVA", "");
      add("003", "Ledgora. Modelos oficiales", "");
    }
  });
  w.Write(folder + "/Cabed.dbf", CabedSpec(), [&](Rows& rows) {
    auto add = [&](std::string_view cod, int linea, std::string_view texto) {
      rows.Add({{"COD", T(cod)}, {"LINEA", N(linea)}, {"TEXTO", T(texto)}});
    };
    // Each detail line belongs to a header code of the same folder, and LINEA numbers the lines
    // within that code. Code 001 has three lines in the previous set and two in the current one.
    if (previous) {
      add("001", 1, "Ledgora. Grupo QZ");
      add("001", 2, "Documento de uso interno");
      add("001", 3, "Ledgora. QZ Grupo Talvane");
      add("002", 1, "Ledgora. QZ Grupo Talvane");
      add("004", 1, "Confidencial");
    } else {
      add("001", 1, "Talvane QZ Ledgora");
      add("001", 2, "Página"_w);
      add("002", 1, "Talvane QZ Ledgora");
      add("003", 1, "Talvane QZ Ledgora");
    }
  });
}

}  // namespace

// Fills Columnas for the chosen set. kPrevious always gets the older titles. kInstalled gets them
// below level 6, except at level 1: level 3 gives old titles, while levels 1 and 7 give new ones.
// Any other set keeps the new titles. Only kPrevious widens the subcuenta title column.
void FillColumnas(Rows& rows, const Context& ctx, ColumnSet set) {
  // The master copy has release 10's titles; an installation before release 6 the old ones,
  // except right after the installer of release 2 replaced it by the master (release 1 data).
  bool new_titles = true;
  if (set == ColumnSet::kPrevious) new_titles = false;
  if (set == ColumnSet::kInstalled) new_titles = ctx.level == 1 || ctx.level >= 6;
  FillAmortColumns(rows, kColumnasAmor, new_titles);
  FillOtherColumns(rows, set == ColumnSet::kPrevious);
}

// Writes the current definitions under root/INF and the older installation's definitions under
// previous/INF. The old campos and campores are built one level lower but never below 1, so level
// 4 gives 3 and level 1 stays 1.
void WriteReportDefinitions(Context& ctx) {
  TableWriter& w = ctx.writer;
  const std::string inf = ctx.root + "/INF";
  const std::string old = ctx.previous + "/INF";
  const int previous_level = std::max(1, ctx.level - 1);

  w.Write(inf + "/campos.dbf", CamposSpec(), [&](Rows& rows) { FillCampos(rows, ctx.level); });
  w.Write(inf + "/campores.dbf", CamporesSpec(),
          [&](Rows& rows) { FillCampores(rows, ctx.level); });
  w.Write(inf + "/Columnas.dbf", ColumnasSpec(),
          [&](Rows& rows) { FillColumnas(rows, ctx, ColumnSet::kInstalled); });
  // dInfo3 uses the Columnas layout but holds only the amortisation listings from kDInfo3Amor,
  // with new titles from level 6. It is written to INF only.
  w.Write(inf + "/dInfo3.dbf", ColumnasSpec(),
          [&](Rows& rows) { FillAmortColumns(rows, kDInfo3Amor, ctx.level >= 6); });
  w.Write(inf + "/Informes.dbf", InformesSpec(), [&](Rows& rows) { FillInformes(rows, false); });
  w.Write(inf + "/Inicial.dbf", InicialSpec(), [&](Rows& rows) { FillInicial(rows, false); });
  FillSmallTables(ctx, inf, false);

  // The old Columnas always uses kPrevious, so its titles do not follow previous_level.
  w.Write(old + "/campos.dbf", CamposSpec(), [&](Rows& rows) { FillCampos(rows, previous_level); });
  w.Write(old + "/campores.dbf", CamporesSpec(),
          [&](Rows& rows) { FillCampores(rows, previous_level); });
  w.Write(old + "/Columnas.dbf", ColumnasSpec(),
          [&](Rows& rows) { FillColumnas(rows, ctx, ColumnSet::kPrevious); });
  w.Write(old + "/Informes.dbf", InformesSpec(), [&](Rows& rows) { FillInformes(rows, true); });
  w.Write(old + "/Inicial.dbf", InicialSpec(), [&](Rows& rows) { FillInicial(rows, true); });
  FillSmallTables(ctx, old, true);
}

}  // namespace xb::sample
