/*
 * Defines the table layouts the sample data is written with. Each function returns a TableSpec
 * that pairs an ordered field list with index tags, each tag given as a name and an xBase key
 * expression such as SUBCTA+DTOS(FECHA)+STR(ASIEN,6). Small helpers build each db::FieldSpec from
 * a name, a type letter, a width and a number of decimals. Specs that take a level start from the
 * fullest layout and trim it for older levels by removing fields, widening one or replacing the
 * tags. The widths here bound the values the report-writing code stores, for example CAMPO and
 * RESULTA at 10 characters.
 */
#include "sample/sample_structures.h"

namespace xb::sample {
namespace {

// Character field; decimals are always 0.
db::FieldSpec C(const char* name, int width) { return {name, 'C', width, 0}; }
db::FieldSpec Num(const char* name, int width, int decimals = 0) {
  return {name, 'N', width, decimals};
}
// Dates always take 8 positions.
db::FieldSpec Dat(const char* name) { return {name, 'D', 8, 0}; }
db::FieldSpec Log(const char* name) { return {name, 'L', 1, 0}; }
// Memo fields take 10 positions in the record.
db::FieldSpec Memo(const char* name) { return {name, 'M', 10, 0}; }
// Money amounts are 16 positions with 2 decimals.
db::FieldSpec Money(const char* name) { return {name, 'N', 16, 2}; }

}  // namespace

// The NOMBRE tag keys on UPPER(NOMBRE), so names are ordered without regard to case.
TableSpec EmpresaSpec() {
  return {
      {C("COD", 3), C("NOMBRE", 40), C("CIF", 15), C("DOMICILIO", 40), C("POBLACION", 30),
       C("PROVINCIA", 20), C("CODPOSTAL", 5), C("EJERCICIO", 4), Dat("FECHAINI"), Dat("FECHAFIN"),
       Num("PLAN", 1), Num("TASACONVER", 12, 6), C("MONEDA", 1), Num("NIVELES", 2), Num("USO", 3)},
      {{"COD", "COD"}, {"NOMBRE", "UPPER(NOMBRE)"}}};
}

TableSpec VersionSpec() {
  return {{C("VERSION", 15), Dat("FECHA"), C("RELEASE", 2), C("CPATHACT", 150), C("PRODUCTO", 10)},
          {}};
}

TableSpec BabeltraSpec() {
  return {{C("COD_EX", 2), C("DESCRIP", 80), C("COD_INT", 2), C("OPBIEN", 1)},
          {{"COD_EX", "COD_EX"}}};
}

// Below level 2 the layout lacks BASE22, CUOTA23 and FECHAPRES. The Without calls are chained on
// the same spec.
TableSpec Mod303Spec(int level) {
  TableSpec spec{
      {C("EJERCICIO", 4), C("PERIODO", 2), Money("BASE01"), Num("TIPO02", 5, 2), Money("CUOTA03"),
       Money("BASE04"), Num("TIPO05", 5, 2), Money("CUOTA06"), Money("BASE07"), Num("TIPO08", 5, 2),
       Money("CUOTA09"), Money("BASE22"), Money("CUOTA23"), Money("CUOTA28"), Money("CUOTA29"),
       Money("RESULT34"), Money("COMPEN36"), Money("RESULT40"), Dat("FECHAPRES")},
      {{"Periodo", "Periodo"}}};
  if (level < 2) spec.Without("BASE22").Without("CUOTA23").Without("FECHAPRES");
  return spec;
}

TableSpec M390aSpec() {
  return {{C("EJERCICIO", 4), C("CASILLA", 3), C("DESCRIP", 60), Money("IMPORTE")}, {}};
}

TableSpec WDocumSpec() {
  return {{C("CTIPO", 4), C("DESCRIP", 40), Num("ALTO", 4), Num("ANCHO", 4), C("IMPRESORA", 40),
           Memo("FORMATO")},
          {{"CTIPO", "CTIPO"}}};
}

// Below level 6, EMAIL, MOVIL and CNAE are dropped.
TableSpec DatempreSpec(int level) {
  TableSpec spec{
      {C("COD", 3), C("NIF", 15), C("NOMBRE", 40), C("SIGLAS", 2), C("VIA", 40), C("NUMERO", 5),
       C("POBLACION", 30), C("PROVINCIA", 20), C("CODPOSTAL", 5), C("TELEFONO", 15),
       C("REPRESENT", 40), C("NIFREPRES", 15), C("EMAIL", 60), C("MOVIL", 15), C("CNAE", 4)},
      {{"COD", "COD"}}};
  if (level < 6) spec.Without("EMAIL").Without("MOVIL").Without("CNAE");
  return spec;
}

TableSpec CnfInfSpec() {
  return {
      {C("USUARIO", 2), C("INFORME", 10), Num("DESTINO", 1), Num("COPIAS", 2), C("IMPRESORA", 40)},
      {{"USUINF", "USUARIO+INFORME"}}};
}

TableSpec CnfImpSpec() {
  return {{C("USUARIO", 2), C("IMPRESORA", 40), Num("MARGENSUP", 3), Num("MARGENIZQ", 3)}, {}};
}

// The SUBCTA tag orders lines by subcuenta, then by date as DTOS text, then by entry number padded
// to 6 places by STR.
TableSpec DiarioSpec() {
  // A journal line of 155 bytes as the product keeps it: the VAT register's own details (base,
  // rate, invoice number) live in the register, not here.
  return {{Num("ASIEN", 6),   Dat("FECHA"),         C("SUBCTA", 12),          C("CONTRA", 12),
           C("CONCEPTO", 25), C("DOCUMENTO", 10),   Num("EURODEBE", 14, 2),   Num("EUROHABER", 14, 2),
           Num("TERIDNIF", 1), C("TERNIF", 15),     C("TIPOOPE", 1),          Log("L340"),
           C("AUXILIAR", 1),  Log("NOCONV"),        Log("METAL"),             Money("METALIMP"),
           Num("METALEJE", 4), C("CLIENTE", 12)},
          {{"FECHA", "FECHA"},
           {"ASIEN", "STR(ASIEN,6)"},
           {"SUBCTA", "SUBCTA+DTOS(FECHA)+STR(ASIEN,6)"}}};
}

TableSpec SubCtaSpec() {
  return {{C("COD", 12), C("TITULO", 40), C("NIF", 15), C("DOMICILIO", 35), C("POBLACION", 30),
           C("PROVINCIA", 20), C("CODPOSTAL", 5), C("TELEFONO", 15), C("TIPOIVA", 1),
           Num("IVA", 5, 2), Log("METCOBRO"), Log("METCOBFRE"), C("CONTRAPART", 12)},
          {{"COD", "COD"}, {"TITULO", "UPPER(TITULO)"}, {"NIF", "NIF"}}};
}

TableSpec TCtaSpec() {
  return {{Num("TIPO", 2), C("TITULO", 40), C("CUENTA", 12)}, {{"TIPO", "TIPO"}}};
}

// The full layout is trimmed by level. Below 2, IMPGASTO and CODGASTO are removed; below 3,
// IMPGASTVEN and CCARGO are removed as well. At level 3 CCARGO is widened to 9. So level 2 keeps
// IMPGASTO but has no CCARGO, level 3 has CCARGO 9 wide, and level 4 has it 1 wide.
TableSpec VenciSpec(int level) {
  TableSpec spec{
      {Dat("FECHA"),        C("COD", 12),       C("ACPA", 1),      C("CONTRA", 12),
       C("CONCEPTO", 25),   Num("PTA", 14),     C("TIPO", 1),      Log("PREPROCESO"),
       C("ESTADO", 1),      C("DOCUMENTO", 10), Money("IMPMONEX"), C("CODDIVISA", 5),
       C("MONEDAUSO", 1),   Log("LBILLVANE"),   Dat("FECHAPAG"),   Num("REMESA", 6),
       Num("NCOBRO", 6),    C("NPAGARE", 15),   Money("EURO"),     Num("NUMRECFAC", 3),
       Money("METALIMP"),   Num("METALEJE", 4), Money("IMPGASTO"), C("CODGASTO", 12),
       Money("IMPGASTVEN"), C("CCARGO", 1)},
      {{"FECHA", "DTOS(FECHA)+COD"}, {"COD", "COD+DTOS(FECHA)"}, {"DOCUMENTO", "DOCUMENTO"}}};
  if (level < 2) spec.Without("IMPGASTO").Without("CODGASTO");
  if (level < 3) spec.Without("IMPGASTVEN").Without("CCARGO");
  if (level == 3) spec.Widen("CCARGO", 9);
  return spec;
}

TableSpec MovPerCSpec() {
  return {{C("CODMOVPER", 6), C("DESCRIP", 40), C("PERIODO", 1), Num("DIA", 2), Dat("ULTFECHA")},
          {{"CODMOVPER", "CODMOVPER"}, {"DESCRIP", "UPPER(DESCRIP)"}}};
}

TableSpec MovPerDSpec() {
  return {{C("CODMOVPER", 6), Num("LINEA", 3), C("ASIEN", 6), C("SUBCTA", 12), C("CONTRA", 12),
           C("CONCEPTO", 25), Money("EURODEBE"), Money("EUROHABER")},
          {{"CODMOVPER", "CODMOVPER+STR(LINEA,3)"},
           {"SUBCTA", "SUBCTA"},
           {"ASIEN", "ASIEN+STR(LINEA,3)"}}};
}

// Below level 6, the two tags NCODHS and CFECHAS are replaced by a single tag, NCODH, on NCODH.
TableSpec HBabelCSpec(int level) {
  TableSpec spec{{Num("NCODH", 6), C("CFECHA", 8), C("DESCRIP", 40)},
                 {{"NCODHS", "NCODH"}, {"CFECHAS", "CFECHA"}}};
  if (level < 6) spec.tags = {{"NCODH", "NCODH"}};
  return spec;
}

// Below level 6, the NCODHS tag is replaced by a tag named NCODH on the same key.
TableSpec HBabelDSpec(int level) {
  TableSpec spec{
      {Num("NCODH", 6), C("COD_EX", 2), C("DESCRIP", 80), C("COD_INT", 2), C("OPBIEN", 1)},
      {{"NCODHS", "NCODH"}}};
  if (level < 6) spec.tags = {{"NCODH", "NCODH"}};
  return spec;
}

// TABLA+STR(ORDEN,3) pads ORDEN to three places, so within a table field 7 sorts before field 20.
// The CAMPO tag finds a field by table and name.
TableSpec CamposSpec() {
  return {
      {C("TABLA", 10), Num("ORDEN", 3), C("CAMPO", 10), C("TIPO", 1), Num("LONGITUD", 3),
       Num("DECIMAL", 2), C("DESCRIPC", 40), C("VISIBLE", 1), C("MASCARA", 30), Num("ANCHOMAX", 3),
       Log("VALORES"), C("DIVISA", 1), C("FUNCTIT", 30), C("PRODUCTOS", 10)},
      {{"TABLA", "TABLA+STR(ORDEN,3)"}, {"CAMPO", "TABLA+CAMPO"}}};
}

TableSpec CamporesSpec() {
  return {{C("TABLA", 10), C("CAMPO", 10), C("VALOR", 10), C("RESULTA", 10)},
          {{"CAMPO", "TABLA+CAMPO+VALOR"}}};
}

// The key includes TIPOCOL, so a type 2 subtotal row and a type 1 data row with the same IDCOL get
// distinct keys.
TableSpec ColumnasSpec() {
  return {{C("INFORME", 10),   Num("IDCOL", 3),    Num("TIPOCOL", 1),    C("TITULO", 30),
           C("DATOS", 60),     Num("ANCHO", 3),    Num("NUMDECIMAL", 1), Num("ALINEACION", 1),
           Log("TOTAL"),       C("PICTURE", 30),   C("MASCARA", 30),     C("CAMPO", 10),
           C("TIPO", 1),       Num("LONGITUD", 3), Num("DECIMAL", 2),    C("CODEXPR", 100),
           C("PARAMETRO", 30), C("CAMPOREL", 10),  Num("LINEA", 2),      Num("PINICIAL", 4),
           C("FUNDATOS", 40),  C("DESCRIPC", 60),  Num("ANCHOMAX", 3),   Log("IMPRIMIR"),
           C("DIVISA", 1),     C("FUNCTIT", 30),   Log("VISIBLE"),       Log("INIGRUPO")},
          {{"INFORME", "INFORME+STR(IDCOL,3)+STR(TIPOCOL,1)"}}};
}

TableSpec InformesSpec() {
  return {{C("INFORME", 10), C("DESCRIPC", 60), C("TITULO", 60), C("CATEGORIA", 3), C("SUBCAT", 3),
           C("TABLA", 10), C("ORIENTA", 1), Num("FUENTE", 2), Memo("NOTAS")},
          {{"INFORME", "INFORME"}, {"DESCRIPC", "UPPER(DESCRIPC)"}}};
}

TableSpec InicialSpec() {
  return {{C("INFORME", 10), C("DESCRIPC", 60), C("FUNCION", 30), Num("ORDEN", 3)},
          {{"INFORME", "INFORME"}}};
}

TableSpec CondicioSpec() {
  return {{C("INFORME", 10), Num("NUMCOND", 2), C("CAMPO", 10), C("OPERADOR", 2), C("VALOR", 40),
           C("ENLACE", 1)},
          {{"INFORME", "INFORME+STR(NUMCOND,2)"}}};
}

TableSpec RecolSpec() {
  return {{C("INFORME", 10), Num("ORDEN", 2), Num("IDCOL", 3), Log("ASCEND"), Log("AGRUPA")},
          {{"INFORME", "INFORME+STR(ORDEN,2)"}}};
}

TableSpec CnfcolumSpec() {
  // The key is user, report and column, so there is one override per user and column.
  return {{C("USUARIO", 2), C("INFORME", 10), Num("IDCOL", 3), Num("ANCHO", 3), Log("VISIBLE")},
          {{"USUINF", "USUARIO+INFORME+STR(IDCOL,3)"}}};
}

TableSpec CategorSpec() { return {{C("COD", 3), C("DESCRIPC", 40)}, {{"COD", "COD"}}}; }

// The face-name tag pads the upper-cased name to 25 characters before appending the colour, so
// fonts with the same face sort by colour.
TableSpec FontsSpec() {
  return {{Num("NFONT", 3), C("CFACENAME", 32), Log("LBOLD"), Log("LITALIC"), Num("NWIDTH", 4),
           Num("NHEIGHT", 4), Num("NCOLOR", 10)},
          {{"NFONT", "NFONT"}, {"CFACENAME", "UPPER(PADR(CFACENAME,25))+STR(NCOLOR,10)"}}};
}

TableSpec SubCatSpec() {
  return {{C("CATEGOR", 3), C("COD", 3), C("DESCRIPC", 40)}, {{"COD", "CATEGOR+COD"}}};
}

TableSpec CabehSpec() {
  return {{C("COD", 3), C("TITULO", 60), C("SUBTITULO", 60), C("LOGO", 80), C("ALINEA", 1)},
          {{"COD", "COD"}}};
}

TableSpec CabedSpec() {
  return {{C("COD", 3), Num("LINEA", 2), C("TEXTO", 80)}, {{"COD", "COD+STR(LINEA,2)"}}};
}

// Returns layouts paired with table names, none with index tags. The six balance tables share one
// layout, and so do the two ratio tables and the two segment tables. MovPerC and MovPerD reuse
// their regular specs with NoIndex applied.
std::vector<std::pair<std::string, TableSpec>> HigherEditionTemplates() {
  const TableSpec balance{
      {C("CODIGO", 10), C("TITULO", 80), C("FORMULA", 120), Num("NIVEL", 1), C("SIGNO", 1)}, {}};
  const TableSpec ratio{{C("CODIGO", 4), C("DESCRIP", 60), C("FORMULA", 120)}, {}};
  const TableSpec code{{C("COD", 4), C("DESCRIP", 40)}, {}};
  return {
      {"AmoInv",
       {{C("CODIGO", 10), C("DESCRIP", 40), C("SUBCTA", 12), Dat("FECHAADQ"), Money("VALORADQ"),
         Num("COEFIC", 6, 2), Money("AMORACUM")},
        {}}},
      {"AsiPrnic",
       {{C("CODIGO", 4), C("DESCRIP", 40), Num("LINEA", 3), C("SUBCTA", 12), C("DEBEHABER", 1),
         C("FORMULA", 60)},
        {}}},
      {"Subnic", {{C("COD", 12), C("TITULO", 60)}, {}}},
      {"AmoHis", {{C("CODIGO", 10), C("EJERCICIO", 4), Money("IMPORTE"), Money("ACUMULADO")}, {}}},
      {"AmoSeg",
       {{C("CODIGO", 10), C("POLIZA", 20), C("COMPANIA", 40), Dat("VENCIM"), Money("PRIMA")}, {}}},
      {"balofnap", balance},
      {"balofnas", balance},
      {"balofnnp", balance},
      {"balofnns", balance},
      {"balofnpp", balance},
      {"balofnps", balance},
      {"DatMov", {{C("CODIGO", 4), C("DESCRIP", 40), C("TIPO", 1)}, {}}},
      {"MovPerC", MovPerCSpec().NoIndex()},
      {"MovPerD", MovPerDSpec().NoIndex()},
      {"RatPyG", ratio},
      {"RatSit", ratio},
      {"SbBloque", {{C("COD", 3), C("DESCRIP", 40)}, {}}},
      {"SegActiv", code},
      {"SegGeogr", code},
  };
}

}  // namespace xb::sample
