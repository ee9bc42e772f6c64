// The about box, the product identifiers offered to the hosting product and the two calls of the
// outside encryption library.
//
// The about box ACERCADE shows the product name in its brand colour, a line with product, edition
// and version (from the host's _AINFO), the maker's legal notice, the product's information page
// and a button that opens the licence agreement. The page is the HTML resource 19999 (the host's
// CEXTRACTFILETMP file when it names one; else the program's own resource, written to a private
// temporary folder): this system has no HTML engine to embed, so the box shows the
// page's text (PageText) in a read-only text (TMultiGetEx) with a link under it that opens the
// page with the desktop's opener (platform/os/shell_open.h). The file goes when the box closes.
#pragma once

#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// The about box's template and the resource of its page.
inline constexpr const char* kAboutDialog = "ACERCADEEX";
inline constexpr int kAboutPage = 19999;
inline constexpr const char* kAboutPageType = "html";

// ACERCADE(): the about box, modal and centred. While it runs it is the panel's reply window
// (APPHWND); the one before is put back when it closes.
void ACERCADE();

// The about box's line: product + " " + (edition + " " when there is one) + version, after the
// caption rules of ProductCaption (framework/users/product_info.h). {product, line}.
struct AboutTexts {
  std::string product, line;
};
AboutTexts AboutLine(std::string product, std::string edition, std::string_view version);

// The text of an HTML page as the about box shows it: the head, scripts, styles and comments
// left out; tags dropped, a line break for <br>, a paragraph (an empty line between) for the
// blocks (p, div, h1-h6, ul, ol, li, table, tr); "- " before a list item; runs of white space one
// blank; character references (&amp; &lt; &gt; &quot; &apos; &nbsp; &copy; and numeric ones) as
// Windows-1252 characters, '?' for one it lacks. Lines separated by CR LF.
std::string PageText(std::string_view html);

// GETTALVANEAPPLICATIONNAME() and GETTALVANEAPPLICATIONKEY(): the application name or the product
// GUID ("{...}") of the product-identifier row of the host's product number (__NPRODUCT(), by
// name); "" when there is no such row.
std::string GETTALVANEAPPLICATIONNAME();
std::string GETTALVANEAPPLICATIONKEY();

// ENCRIPTAFL(cText) and DESENCRIPTAFL(cText): cText through the export "Encripta" or
// "Desencripta" of the library "EncDecFL.dll" (the kit's library call, platform/kit/dll_call.h),
// loaded for the call and freed after; "" when the library cannot be loaded, as on this system,
// which has none.
std::string ENCRIPTAFL(std::string_view text);
std::string DESENCRIPTAFL(std::string_view text);

// Registers ACERCADE, GETTALVANEAPPLICATIONNAME, GETTALVANEAPPLICATIONKEY, ENCRIPTAFL,
// DESENCRIPTAFL and TMULTIGETEX.
void RegisterAboutBoxFunctions(FunctionTable& table);

}  // namespace xb::framework
