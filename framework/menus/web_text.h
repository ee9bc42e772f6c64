// The texts of the HTML report pages: report data, titles, font faces and image names put into
// HTML and CSS as text, never as markup. Every text is Windows-1252; characters beyond ASCII are
// written as references to their Unicode code points, so a page reads the same in any browser
// whatever encoding it guesses.
#pragma once

#include <string>
#include <string_view>

namespace xb::framework {

// HTML text and attribute values: & < > " ' as entities, characters beyond ASCII and control
// characters as numeric references ("Año <b>" -> "A&#241;o &lt;b&gt;").
std::string HtmlEscape(std::string_view text);
// HtmlEscape with every blank written as "&nbsp;", as the pages write a report's texts.
std::string HtmlEscapeBlanks(std::string_view text);
// A CSS name (a font face in a class): letters, digits other than a word's first character,
// blanks, '_' and '-' as they are, any other character as a CSS escape ("\3C " for '<'), so a
// face cannot end its property or rule.
std::string CssName(std::string_view text);
// A CSS string between single quotes (an image's address in url('...')): ' \ and every character
// that is not printable ASCII as CSS escapes. Put into an HTML attribute it still needs
// HtmlEscape.
std::string CssString(std::string_view text);

}  // namespace xb::framework
