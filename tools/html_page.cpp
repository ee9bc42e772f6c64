/*
 * Builds one HTML page in memory and writes it to a file in one step. Setup opens the target file
 * at once and fixes the header and footer texts. Every tag method only appends to cBuffer, so
 * nothing reaches the disk until End writes header, buffer and footer together and closes the
 * file. HImage and WImage also save bitmaps as numbered files, named from a counter held in the
 * current context. Class exposes the fields and methods to scripts, and RegisterHtmlPageFunctions
 * adds a THTML constructor whose object needs New before End can write anything.
 */
#include "tools/html_page.h"

#include <cstdio>
#include <utility>

#include "platform/gui/gdi_handles.h"
#include "platform/kit/dib.h"
#include "platform/gui/gdi.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"

namespace xb::tools {
namespace {

using namespace xb::literals;

// Line ends of the generated markup; header, footer and table/row tags end with it, inline tags do
// not.
constexpr const char* kCrLf = "\r\n";

// The image counter of the snapshots, 1 at program start.
struct HtmlImageCounter {
  // Starts at 1 and is incremented before use, so the first saved snapshot is named 2.bmp.
  int value = 1;
};
// Read through CurrentContext() in HImage, so the numbering carries over from one page to the next
// within that context instead of restarting with each THtml.
constinit ContextSlot<HtmlImageCounter> kHtmlImageCounterSlot("THtml image counter");

// Wraps the text in double quotes without escaping it; callers that need escaping must do it
// before passing text in.
std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// A non-text script argument, including a missing one, becomes an empty view, so bindings never
// fail on a wrong argument type.
std::string_view TextArg(const Value& v) { return v.IsText() ? v.text() : std::string_view(); }
// Numbers are truncated toward zero by the cast (2.9 gives 2); any non-number yields the given
// fallback.
int IntArgOf(const Value& v, int fallback) {
  return v.IsNumber() ? static_cast<int>(v.AsNumber()) : fallback;
}

// The bound methods below are registered only on THtml's ClassInfo, which is why the downcast of
// self is taken without a check.
THtml& Page(Object& self) { return static_cast<THtml&>(self); }

}  // namespace

// Creates the page and opens its file straight away through Setup; a failed open leaves hFile
// null, and only End reports it.
std::shared_ptr<THtml> THtml::New(std::string_view file, std::string_view title) {
  auto page = std::make_shared<THtml>();
  page->Setup(file, title);
  return page;
}

// Resets every piece of page state, so calling it again (the script New does this) starts a new
// page and discards any buffered text.
void THtml::Setup(std::string_view file, std::string_view title) {
  cFileName = std::string(file);
  // An empty title is replaced by a fixed default page title.
  cTitle = title.empty() ? std::string("Nueva página"_w) : std::string(title);
  // Closes any file still open from an earlier Setup before a new one is opened.
  hFile.reset();
  if (const auto path = os::ResolvePath(cFileName); path.ok()) {
    os::OpenOptions options;
    // Other writers are shut out while the page is open, and kCreateAlways empties an existing
    // file, so a failed or skipped End can leave an empty file behind.
    options.share = os::Share::kDenyWrite;
    options.disposition = os::Disposition::kCreateAlways;
    if (auto opened = os::CurrentEnv().Open(*path, options); opened.ok()) {
      hFile = std::move(*opened);
    }
  }
  // The title is placed into the header as given, without escaping, and the header is fixed here;
  // changing cTitle after Setup has no effect on the written page.
  cHeader = std::string("<html>") + kCrLf + "<head>" + kCrLf + "<title>" + cTitle + "</title>" +
            kCrLf + "</head>" + kCrLf + Body() + kCrLf;
  cFoot = std::string("</body>") + kCrLf + "</html>" + kCrLf;
  // The buffer is cleared last so that text appended before a repeated Setup does not leak into
  // the new page.
  cBuffer.clear();
}

// Returns false when no file is open, which covers a failed open, an object made by THTML without
// New, and a second End.
bool THtml::End() {
  if (hFile == nullptr) return false;
  // Header, buffer and footer are joined and written in a single call; the buffer is kept, so a
  // later Setup is needed to reuse the object.
  const bool written = hFile->Write(cHeader + cBuffer + cFoot).ok();
  // The file is closed even when the write failed, so End never leaves the file open.
  hFile.reset();
  return written;
}

// Returns the opening body tag that Setup places at the end of the header; it takes no page state.
std::string THtml::Body() const {
  return "<body style=" + Quoted("font-size: 6 pt; font-family: Tahoma") + " class=" + Quoted("") +
         " id=" + Quoted("") + " >";
}

void THtml::Tabla() {
  // Opens a full-width table with a 1-pixel border; FinTabla must follow, because End adds no
  // closing tags of its own.
  cBuffer += "<table border=" + Quoted("1") + " cellpadding=" + Quoted("5") +
             " cellspacing=" + Quoted("0") + " width=" + Quoted("100%") + " >" + kCrLf;
}
void THtml::FinTabla() { cBuffer += std::string("</table>") + kCrLf; }
void THtml::Linea() { cBuffer += std::string("<tr>") + kCrLf; }
void THtml::FinLinea() { cBuffer += std::string("</tr>") + kCrLf; }
void THtml::FinCelda() { cBuffer += std::string("</td>") + kCrLf; }

// Writes only the opening td tag; the cell stays open until FinCelda. Empty valign or align still
// produce empty quoted attributes.
void THtml::Celda(std::string_view valign, std::string_view align, int width) {
  cBuffer += "<td valign =" + Quoted(valign) + " align =" + Quoted(align);
  // A width of 0 means no width attribute at all, as in the two-cell rows written by the
  // inspection page.
  if (width != 0) cBuffer += "width=" + Quoted(std::to_string(width));
  cBuffer += ">";
}

void THtml::Negrita() { cBuffer += "<strong>"; }
void THtml::FinNegrita() { cBuffer += "</strong>"; }
void THtml::Italic() { cBuffer += "<em>"; }
void THtml::FinItalic() { cBuffer += "</em>"; }
void THtml::Subrayado() { cBuffer += "<u>"; }
void THtml::FinSubrayado() { cBuffer += "</u>"; }
void THtml::H1() { cBuffer += "<h1>"; }
void THtml::H2() { cBuffer += "<h2>"; }
void THtml::H3() { cBuffer += "<h3>"; }
void THtml::FinH1() { cBuffer += "</h1>"; }
void THtml::FinH2() { cBuffer += "</h2>"; }
void THtml::FinH3() { cBuffer += "</h3>"; }
void THtml::NL() { cBuffer += std::string("<br>") + kCrLf; }
void THtml::SP() { cBuffer += "&nbsp;"; }
void THtml::Centrar() { cBuffer += "<p align=" + Quoted("center") + ">"; }
void THtml::FinCentrar() { cBuffer += "<p>"; }
void THtml::Right() { cBuffer += "<p align=" + Quoted("right") + ">"; }
void THtml::FinRight() { cBuffer += "<p>"; }
// Wraps following text in a font tag with the colour as "#RRGGBB"; FinColor closes it.
void THtml::Color(int color) { cBuffer += "<font color=" + Quoted(CLR(color)) + ">"; }
void THtml::FinColor() { cBuffer += "</font>"; }
void THtml::BackColor(int color) {
  cBuffer += "<span style=" + Quoted("background-color: " + CLR(color)) + ">";
}
void THtml::FinBackColor() { cBuffer += "</span>"; }

void THtml::Link(std::string_view text, std::string_view url, std::string_view title) {
  // Text, url and title are all inserted unescaped.
  cBuffer += "<a href=" + Quoted(url) + " title=" + Quoted(title) + ">" + std::string(text) + "</a>";
}

// where chooses where the blanks go: 1 before the text, 2 after, 3 on both sides, any other value
// none. With where 3 and spaces 2, "x" becomes "&nbsp;&nbsp;x&nbsp;&nbsp;".
void THtml::Say(const Value& value, int where, int spaces) {
  std::string blanks;
  for (int i = 0; i < spaces; ++i) blanks += "&nbsp;";
  // Any value type is turned into text through CVALTOCHAR and appended without escaping, so the
  // caller's markup passes straight through.
  const std::string text = CVALTOCHAR(value);
  switch (where) {
    case 1: cBuffer += blanks + text; break;
    case 2: cBuffer += text + blanks; break;
    case 3: cBuffer += blanks + text + blanks; break;
    default: cBuffer += text; break;
  }
}

// Appends the text followed by a br tag but no CRLF, so output written with SayEx stays on one
// source line.
void THtml::SayEx(std::string_view text) { cBuffer += std::string(text) + "<br>"; }

// The value is read as a Windows colour, red in the low byte: 255 (0x0000FF) gives "#FF0000", and
// 0xFF0000 gives "#0000FF".
std::string THtml::CLR(int color) {
  const auto c = static_cast<uint32_t>(color);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF,
                (c >> 16) & 0xFF);
  return buffer;
}

void THtml::Destaca(std::string_view text, std::string_view word, int color) {
  // The search is made on upper-cased copies, so the match ignores case while the output keeps the
  // original spelling.
  const std::string upper_text = ToUpper(text);
  // An empty word counts as not found, so the whole text is written unchanged.
  const size_t at = word.empty() ? std::string::npos : upper_text.find(ToUpper(word));
  // Without a match the text is written plainly, with no colour tag.
  if (at == std::string::npos) {
    Say(Value::Text(std::string(text)));
    return;
  }
  // Only the first match is coloured. For "Hola mundo" and "MUN" the match is at 5, giving "Hola
  // ", then "mun" in colour, then "do".
  Say(Value::Text(std::string(text.substr(0, at))));
  Color(color);
  Say(Value::Text(std::string(text.substr(at, word.size()))));
  FinColor();
  Say(Value::Text(std::string(text.substr(at + word.size()))));
}

void THtml::Image(std::string_view file, int width, int height, bool border) {
  // Width and height are written as given, so zeros produce width="0" and height="0" rather than
  // being left out.
  cBuffer += "<img src=" + Quoted(file) + " width=" + Quoted(std::to_string(width)) +
             " height=" + Quoted(std::to_string(height)) + " border=" +
             Quoted(border ? "1" : "0") + ">";
}

void THtml::HImage(const gui::BitmapPtr& bitmap) {
  // A null bitmap writes neither a file nor a tag and leaves the counter unchanged.
  if (bitmap == nullptr) return;
  int& counter = CurrentContext().Get(kHtmlImageCounterSlot).value;
  ++counter;
  // The file name comes from the shared counter, so snapshots of several pages in one context
  // never reuse a name and files left from earlier pages are not overwritten.
  const std::string file = "c:\\temp\\" + std::to_string(counter) + ".bmp";
  // The folder must exist; a snapshot that cannot be written still gets its tag.
  const kit::Hdib dib = kit::DibFromBitmap(bitmap);
  // A path that does not resolve skips the write without stopping the method.
  if (const auto path = os::ResolvePath(file); path.ok()) kit::DibWrite(*path, dib);
  // The DIB made for writing is released on both paths, whether or not the file was written.
  kit::DibFree(dib);
  // The tag uses the bitmap's own size, already scaled when it came from WindowSnapshot.
  Image(file, bitmap->width(), bitmap->height(), true);
}

void THtml::WImage(gui::Hwnd window, int percent) {
  // Nothing is added when no snapshot could be made, so a missing or tiny window leaves no broken
  // image tag.
  if (gui::BitmapPtr snapshot = WindowSnapshot(window, percent)) HImage(snapshot);
}

gui::BitmapPtr WindowSnapshot(gui::Hwnd window, int percent) {
  // Handle 0 and handles that are no longer windows return nullptr before any device context is
  // taken.
  if (window == 0 || !gui::IsWindow(window)) return nullptr;
  const gui::Rect client = gui::GetClientRect(window);
  // Client size, cut to 16 bits. For a client rectangle from 0 to 399 wide and 0 to 199 high, w is
  // 400 and h is 200.
  const int w = static_cast<uint16_t>(client.right - client.left + 1);
  const int h = static_cast<uint16_t>(client.bottom - client.top + 1);
  // Integer scaling: at 25 per cent the example gives 100 by 50; any result of 0 or less yields
  // nullptr.
  const int target_w = w * percent / 100;
  const int target_h = h * percent / 100;
  if (target_w <= 0 || target_h <= 0) return nullptr;
  gui::Dc source = gui::GetDC(window);
  gui::Dc memory = gui::Dc::CreateCompatible(&source);
  gui::BitmapPtr bitmap = gui::CreateBitmap(target_w, target_h);
  // Drawing into the memory context lands in the bitmap that is selected here; StretchBlt then
  // shrinks the whole client area into it.
  memory.SelectObject(bitmap);
  gui::StretchBlt(memory, 0, 0, target_w, target_h, &source, 0, 0, w, h, gui::kSrcCopy);
  return bitmap;
}

// Built once on first use; the Bind entries let scripts read the fields by name (DataOf in the
// inspection page depends on them), and each Method entry adapts a script call to the C++ member
// of the same name.
const ClassInfo& THtml::Class() const {
  static const ClassInfo info =
      ClassInfo("THTML")
          .Bind<&THtml::cBuffer>("cBuffer")
          .Bind<&THtml::cTitle>("cTitle")
          .Bind<&THtml::cHeader>("cHeader")
          .Bind<&THtml::cFoot>("cFoot")
          .Bind<&THtml::cFileName>("cFileName")
          .Bind<&THtml::cFont>("cFont")
          .Bind<&THtml::nHeight>("nHeight")
          .Bind<&THtml::cClass>("cClass")
          .Method("New",
                  [](Object& self, Args a) {
                    // Reinitialises this object rather than creating another, and returns the same
                    // object so a script can chain calls on it.
                    Page(self).Setup(TextArg(a[0]), TextArg(a[1]));
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("End", [](Object& self, Args) { return Value::Logical(Page(self).End()); })
          .Method("Tabla", [](Object& self, Args) { return Page(self).Tabla(), Value(); })
          .Method("FinTabla", [](Object& self, Args) { return Page(self).FinTabla(), Value(); })
          .Method("Linea", [](Object& self, Args) { return Page(self).Linea(), Value(); })
          .Method("FinLinea", [](Object& self, Args) { return Page(self).FinLinea(), Value(); })
          .Method("Celda",
                  [](Object& self, Args a) {
                    // Missing or non-text alignments become empty, and a missing width becomes 0,
                    // meaning no width attribute.
                    Page(self).Celda(TextArg(a[0]), TextArg(a[1]), IntArgOf(a[2], 0));
                    return Value();
                  })
          .Method("FinCelda", [](Object& self, Args) { return Page(self).FinCelda(), Value(); })
          .Method("WImage",
                  [](Object& self, Args a) {
                    // Stays 0 when the argument is neither an object nor a number, and
                    // WindowSnapshot then returns nullptr, so the call adds nothing.
                    gui::Hwnd hwnd = 0;
                    if (a[0].IsObject()) {
                      // A window object supplies its handle through its hWnd message; 0 is used
                      // when the reply is not a number.
                      hwnd = static_cast<gui::Hwnd>(a[0].object()->Send("hWnd").AsNumber(0));
                    } else if (a[0].IsNumber()) {
                      hwnd = static_cast<gui::Hwnd>(a[0].AsNumber());
                    }
                    // The size defaults to 50 per cent when no number is given.
                    Page(self).WImage(hwnd, IntArgOf(a[1], 50));
                    return Value();
                  })
          .Method("HImage",
                  [](Object& self, Args a) {
                    // The argument is a raw GDI handle number; HImage returns early if BitmapFrom
                    // yields nothing.
                    const auto handle = static_cast<gui::Hgdi>(a[0].AsNumber(0));
                    Page(self).HImage(gui::BitmapFrom(handle));
                    return Value();
                  })
          .Method("Image",
                  [](Object& self, Args a) {
                    Page(self).Image(TextArg(a[0]), IntArgOf(a[1], 0), IntArgOf(a[2], 0),
                                     a[3].AsLogical(false));
                    return Value();
                  })
          .Method("Body", [](Object& self, Args) { return Value::Text(Page(self).Body()); })
          .Method("Say",
                  [](Object& self, Args a) {
                    // Both where and spaces default to 0, which writes the value's text alone.
                    Page(self).Say(a[0], IntArgOf(a[1], 0), IntArgOf(a[2], 0));
                    return Value();
                  })
          .Method("SayEx",
                  [](Object& self, Args a) { return Page(self).SayEx(TextArg(a[0])), Value(); })
          .Method("Negrita", [](Object& self, Args) { return Page(self).Negrita(), Value(); })
          .Method("FinNegrita", [](Object& self, Args) { return Page(self).FinNegrita(), Value(); })
          .Method("Italic", [](Object& self, Args) { return Page(self).Italic(), Value(); })
          .Method("FinItalic", [](Object& self, Args) { return Page(self).FinItalic(), Value(); })
          .Method("Subrayado", [](Object& self, Args) { return Page(self).Subrayado(), Value(); })
          .Method("FinSubrayado",
                  [](Object& self, Args) { return Page(self).FinSubrayado(), Value(); })
          .Method("Link",
                  [](Object& self, Args a) {
                    Page(self).Link(TextArg(a[0]), TextArg(a[1]), TextArg(a[2]));
                    return Value();
                  })
          .Method("NL", [](Object& self, Args) { return Page(self).NL(), Value(); })
          .Method("Color",
                  [](Object& self, Args a) { return Page(self).Color(IntArgOf(a[0], 0)), Value(); })
          .Method("FinColor", [](Object& self, Args) { return Page(self).FinColor(), Value(); })
          .Method("H1", [](Object& self, Args) { return Page(self).H1(), Value(); })
          .Method("H2", [](Object& self, Args) { return Page(self).H2(), Value(); })
          .Method("H3", [](Object& self, Args) { return Page(self).H3(), Value(); })
          .Method("FinH1", [](Object& self, Args) { return Page(self).FinH1(), Value(); })
          .Method("FinH2", [](Object& self, Args) { return Page(self).FinH2(), Value(); })
          .Method("FinH3", [](Object& self, Args) { return Page(self).FinH3(), Value(); })
          .Method("CLR",
                  [](Object&, Args a) { return Value::Text(THtml::CLR(IntArgOf(a[0], 0))); })
          .Method("Destaca",
                  [](Object& self, Args a) {
                    Page(self).Destaca(TextArg(a[0]), TextArg(a[1]), IntArgOf(a[2], 0));
                    return Value();
                  })
          .Method("BackColor",
                  [](Object& self, Args a) {
                    return Page(self).BackColor(IntArgOf(a[0], 0)), Value();
                  })
          .Method("FinBackColor",
                  [](Object& self, Args) { return Page(self).FinBackColor(), Value(); })
          .Method("SP", [](Object& self, Args) { return Page(self).SP(), Value(); })
          .Method("Centrar", [](Object& self, Args) { return Page(self).Centrar(), Value(); })
          .Method("FinCentrar", [](Object& self, Args) { return Page(self).FinCentrar(), Value(); })
          .Method("Right", [](Object& self, Args) { return Page(self).Right(), Value(); })
          .Method("FinRight", [](Object& self, Args) { return Page(self).FinRight(), Value(); });
  return info;
}

void RegisterHtmlPageFunctions(FunctionTable& table) {
  // Creates an object without calling Setup, so no file is open until the script calls New; End
  // before that returns false.
  table.Register("THTML", [](Args) { return Value::FromObject(std::make_shared<THtml>()); });
}

}  // namespace xb::tools
