// The navigator page of a document: a frame "DATOS" showing one page file at a time, buttons to
// move between the pages, print one or all of them and zoom, and a field to go to a page.
#include <string>

#include "framework/menus/web_report.h"
#include "framework/menus/web_text.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// Gives the document number for file names and the script: 7 gives "07", 12 stays "12" and 123
// stays "123".
std::string TwoDigits(int n) {
  std::string text = std::to_string(n);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

// Writes the navigator page of `document` to Navega<NN>.htm and leaves that path in
// cHTMLNavigator. The file goes in the document's temporary folder in document mode, else in
// cHTMLDir. A failed open or close clears lOk and answers false. The page count is written in from
// nPagesForThisDocument, so that count must already be set for this document.
bool TQZWeb::Navigation(int document) {
  const std::string number = TwoDigits(document);
  // A document number outside aDocuments falls back to cHTMLDir, even in document mode.
  const std::string folder =
      lDocumentBased && document >= 1 && document <= static_cast<int>(aDocuments.size())
          ? aDocuments[document - 1].cTempDir
          : cHTMLDir;
  cHTMLNavigator = folder + "Navega" + number + ".htm";
  if (!OpenNavigator(cHTMLNavigator)) {
    lOk = false;
    return false;
  }
  // Counts and numbers go into the script as literals: with 3 pages and document 1 it declares
  // nPaginas = 3 and cDocument = '01'.
  const std::string pages = std::to_string(nPagesForThisDocument);
  WH_NAV("<HTML> ");
  WH_NAV("<HEAD> ");
  WH_NAV("<TITLE>" + HtmlEscape(TrimBlanks(cTitle)) + "</TITLE> ");
  WH_NAV("<script LANGUAGE='JavaScript'> ");
  WH_NAV("var cPage = 'P'; ");
  WH_NAV("var nPaginas = " + pages + "; ");
  WH_NAV("var cDocument = '" + number + "'; ");
  WH_NAV("var nPagina = 1; ");
  // The page files' own names (P + document + page in 5 digits + .HTM).
  WH_NAV("function cGetPageName( n ) { ");
  WH_NAV("  var cNum = '' + n; ");
  WH_NAV("  var cName = cPage + cDocument; ");
  // For document "03" and page 12, "P03" + "12" is 5 characters long, so zeros are added until it
  // reaches 8, giving "P0300012.HTM".
  WH_NAV("  while ( ( cName + cNum ).length < 8 ) { cName = cName + '0'; } ");
  WH_NAV("  return cName + cNum + '.HTM'; ");
  WH_NAV("} ");
  WH_NAV("function MovePage( nModo, nNewPagina ) { ");
  WH_NAV("  if ( nModo == 1 ) { nPagina = 1; } ");
  WH_NAV("  if ( nModo == 2 ) { if ( nPagina > 1 ) { nPagina = nPagina - 1; } } ");
  WH_NAV("  if ( nModo == 3 ) { if ( nPagina < nPaginas ) { nPagina = nPagina + 1; } } ");
  WH_NAV("  if ( nModo == 4 ) { nPagina = nPaginas; } ");
  // Mode 5 takes the typed page. Text that does not parse (NaN), or a number outside 1..nPaginas,
  // leaves the page unchanged.
  WH_NAV("  if ( nModo == 5 ) { var n = parseInt( nNewPagina, 10 ); "
         "if ( n >= 1 && n <= nPaginas ) { nPagina = n; } } ");
  WH_NAV("  document.getElementById('DATOS').src = cGetPageName( nPagina ); ");
  WH_NAV("  DisplayPages(); ");
  WH_NAV("} ");
  WH_NAV("function DisplayPages() { ");
  WH_NAV("  document.getElementById('PAGINA').innerHTML = 'P&aacute;gina ' + nPagina + ' de ' + "
         "nPaginas; ");
  WH_NAV("} ");
  // While printing, the button block and the maker link are hidden, so only the page content
  // prints.
  WH_NAV("function BeforePrint() { document.getElementById('todo').style.display = 'none'; "
         "document.getElementById('grupoqz').style.display = 'none'; } ");
  WH_NAV("function AfterPrint() { document.getElementById('todo').style.display = ''; "
         "document.getElementById('grupoqz').style.display = ''; } ");
  WH_NAV("function DoPrint( nModo ) { ");
  WH_NAV("  if ( nModo == 1 ) { ");
  WH_NAV("    window.open( cGetPageName( nPagina ), 'Imprimiendo', 'toolbar=no, resizeable=no, "
         "location=no, width=10, height=30, top=0, left=0' ); ");
  WH_NAV("  } else { ");
  // Print all disables its button and loads every page into its own frame in a temporary DIV. It
  // hides the single-page view while printing and undoes all of this afterwards.
  WH_NAV("    var oButton = document.getElementById('impTodas'); ");
  WH_NAV("    oButton.disabled = true; ");
  WH_NAV("    var oDiv = document.createElement('DIV'); ");
  WH_NAV("    oDiv.id = 'DATOS2'; ");
  WH_NAV("    var cFrames = ''; ");
  WH_NAV("    for ( var i = 1; i <= nPaginas; i++ ) { cFrames = cFrames + '<IFRAME NAME=\"f' + i "
         "+ '\" SRC=\"' + cGetPageName( i ) + '\" WIDTH=\"100%\" HEIGHT=\"1085\" FRAMEBORDER=\"0\" "
         "SCROLLING=\"no\"></IFRAME>'; } ");
  WH_NAV("    oDiv.innerHTML = cFrames; ");
  WH_NAV("    document.body.appendChild( oDiv ); ");
  WH_NAV("    document.getElementById('DivPagina').style.display = 'none'; ");
  WH_NAV("    BeforePrint(); ");
  WH_NAV("    window.print(); ");
  WH_NAV("    AfterPrint(); ");
  WH_NAV("    oDiv.innerHTML = ''; ");
  WH_NAV("    oDiv.style.display = 'none'; ");
  WH_NAV("    oDiv.id = ''; ");
  WH_NAV("    document.body.removeChild( oDiv ); ");
  WH_NAV("    document.getElementById('DivPagina').style.display = ''; ");
  WH_NAV("    oButton.disabled = false; ");
  WH_NAV("  } ");
  WH_NAV("} ");
  WH_NAV("function Zoom( inc ) { ");
  WH_NAV("  var oDiv = document.getElementById('DivPagina'); ");
  // The zoom is read back from the DIV's style: "100%" parses to 100, and Zoom( 10 ) makes 110,
  // which is not a listed option, so an extra option SelActual shows it. Going down from 10
  // reaches 0; any step below 0 is refused with the alert.
  WH_NAV("  var nZoom = parseInt( oDiv.style.zoom, 10 ) + inc; ");
  WH_NAV("  if ( nZoom < 0 ) { alert('El porcentaje no puede ser menos que cero.'); return; } ");
  WH_NAV("  oDiv.style.zoom = nZoom + '%'; ");
  WH_NAV("  var oSel = document.getElementById('zoomPorcentaje'); ");
  WH_NAV("  var cZoom = nZoom + '%'; ");
  WH_NAV("  if ( nZoom == 100 || nZoom == 75 || nZoom == 50 || nZoom == 25 ) { ");
  WH_NAV("    for ( var i = 0; i < oSel.options.length; i++ ) { "
         "if ( oSel.options[i].text == cZoom ) { oSel.selectedIndex = i; } } ");
  WH_NAV("  } else { ");
  WH_NAV("    var oActual = document.getElementById('SelActual'); ");
  WH_NAV("    if ( !oActual ) { oActual = document.createElement('OPTION'); oActual.id = "
         "'SelActual'; oSel.appendChild( oActual ); } ");
  WH_NAV("    oActual.text = cZoom; ");
  WH_NAV("    oActual.selected = true; ");
  WH_NAV("  } ");
  WH_NAV("} ");
  WH_NAV("function Zoom2( oSel ) { ");
  WH_NAV("  document.getElementById('DivPagina').style.zoom = "
         "oSel.options[oSel.selectedIndex].text; ");
  WH_NAV("} ");
  WH_NAV("function BrowserCheck() { ");
  WH_NAV("  var cAgent = navigator.userAgent; ");
  // Agents other than MSIE 5.5 and 6 lose the zoom list and zoom buttons; the page counter is
  // shown either way.
  WH_NAV("  if ( cAgent.indexOf('MSIE 5.5') < 0 && cAgent.indexOf('MSIE 6') < 0 ) { ");
  WH_NAV("    document.getElementById('ListBoxZoom').style.display = 'none'; ");
  WH_NAV("    document.getElementById('ButtonZoomPlus').style.display = 'none'; ");
  WH_NAV("    document.getElementById('ButtonZoomMinus').style.display = 'none'; ");
  WH_NAV("  } ");
  WH_NAV("  DisplayPages(); ");
  WH_NAV("} ");
  // The maker's address is escaped both here in the script string and in the link at the foot of
  // the page.
  WH_NAV("function LaunchQZ() { window.open( '" + HtmlEscape(MakerWebAddress()) + "' ); } ");
  WH_NAV("window.onload = BrowserCheck; ");
  WH_NAV("window.onbeforeprint = BeforePrint; ");
  WH_NAV("window.onafterprint = AfterPrint; ");
  WH_NAV("</SCRIPT> ");
  WH_NAV("<STYLE TYPE='text/css'> ");
  for (const std::string& line : WebButtonStyle("ButtonStyle", "4px 4px 4px 4px")) WH_NAV(line);
  for (const std::string& line : WebButtonStyle("ButtonStyle2", "1px 3px 1px 3px")) WH_NAV(line);
  WH_NAV(" .DEFAULT ");
  WH_NAV(" { ");
  WH_NAV(" font-family: MS Sans Serif; ");
  WH_NAV(" font-size: 9; ");
  WH_NAV(" font-weight: normal; ");
  WH_NAV(" font-style: normal; ");
  WH_NAV(" } ");
  WH_NAV("</STYLE> ");
  WH_NAV(" </HEAD> ");
  WH_NAV(" <BODY BGCOLOR='#EDEFEA'> ");
  WH_NAV("<DIV ID='todo'> ");
  WH_NAV("<TABLE ID='botones' ALIGN='center'> ");
  WH_NAV("<TR><TD COLSPAN='9' CLASS='DEFAULT'>Use los botones para ver el resto de las "
         "p&aacute;ginas del listado.</TD></TR> ");
  WH_NAV("<TR> ");
  struct Button {
    const char* cell;
    const char* caption;
    const char* action;
    const char* id;
  };
  // Only the print-all button has an ID, which DoPrint uses to disable it during printing. The
  // cell IDs ButtonZoomPlus and ButtonZoomMinus are what BrowserCheck hides.
  static constexpr Button kButtons[] = {
      {"ButtonFirst", " Primera ", "MovePage( 1, 0 )", ""},
      {"ButtonPrev", " Anterior ", "MovePage( 2, 0 )", ""},
      {"ButtonNext", " Siguiente ", "MovePage( 3, 0 )", ""},
      {"ButtonLast", " Ultima ", "MovePage( 4, 0 )", ""},
      {"ButtonPrint", " Imprimir ", "DoPrint( 1 )", ""},
      {"ButtonPrintAll", " Imprimir Todas", "DoPrint( 2 )", "impTodas"},
      {"ButtonZoomPlus", " Zoom + ", "Zoom( 10 )", ""},
      {"ButtonZoomMinus", " Zoom - ", "Zoom( -10 )", ""},
  };
  for (const Button& b : kButtons) {
    // An empty id adds no attribute to the button.
    std::string id = *b.id != '\0' ? std::string(" ID='") + b.id + "'" : std::string();
    WH_NAV(std::string("<TD ID='") + b.cell + "'><INPUT TYPE='button' CLASS='ButtonStyle'" + id +
           " VALUE='" + b.caption + "' onClick='" + b.action + "'></TD> ");
  }
  WH_NAV("<TD ID='ListBoxZoom'><SELECT ID='zoomPorcentaje' CLASS='ButtonStyle2' "
         "onChange='Zoom2( this )'><OPTION SELECTED>100%</OPTION><OPTION>75%</OPTION>"
         "<OPTION>50%</OPTION><OPTION>25%</OPTION></SELECT></TD> ");
  WH_NAV("</TR> ");
  WH_NAV("<TR> ");
  // DisplayPages fills PAGINA with the "Página n de m" counter.
  WH_NAV("<TD COLSPAN='2' ID='PAGINA' CLASS='DEFAULT'></TD> ");
  WH_NAV("<TD></TD> ");
  WH_NAV("<TD COLSPAN='5' CLASS='DEFAULT'>Ir a P&aacute;gina&nbsp;&nbsp;&nbsp;&nbsp;"
         "<INPUT TYPE='text' ID='GOTOPAGE' SIZE='5' VALUE='1'>&nbsp;&nbsp;"
         "<INPUT TYPE='button' CLASS='ButtonStyle' VALUE=' Ir ' "
         "onClick=\"MovePage( 5, document.getElementById('GOTOPAGE').value )\"></TD> ");
  WH_NAV("</TR> ");
  WH_NAV("</TABLE> ");
  WH_NAV("</DIV> ");
  WH_NAV("<DIV ID='DivPagina' STYLE='zoom: 100%'> ");
  // The frame starts on page 1, matching nPagina = 1 in the script.
  WH_NAV("<IFRAME NAME='DATOS' ID='DATOS' SRC='" + cPage(document, 1) +
         "' WIDTH='100%' HEIGHT='1085' FRAMEBORDER='0'></IFRAME> ");
  WH_NAV("</DIV> ");
  WH_NAV("<P ALIGN='center' CLASS='DEFAULT' ID='grupoqz'><A HREF='javascript:LaunchQZ()'>" +
         HtmlEscape(MakerWebAddress()) + "</A></P> ");
  WH_NAV("</BODY> ");
  WH_NAV("</HTML> ");
  if (!CloseNavigator()) {
    lOk = false;
    return false;
  }
  return true;
}

}  // namespace xb::framework
