// THtml: the writer of one simple HTML page. The caller adds tags and text through methods with
// Spanish names (Tabla, Linea, Celda, Negrita, Color ...) into a buffer; End writes the header,
// the buffer and the footer to the file that New created. The window-inspection report of the
// test tool ("info.htm") is its user; WImage embeds a snapshot of a window as a bitmap file.
//
// The methods write exactly the texts they stand for (CRLF where a line ends): a caller building
// a page puts its own markup in, so Say writes the value's text as it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/window.h"
#include "platform/os/file.h"
#include "platform/xbase/object.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::tools {

class THtml : public Object {
 public:
  // New(cFile, [cTitle = "Nueva página"]): creates (or empties) cFile (a Windows path) at once.
  static std::shared_ptr<THtml> New(std::string_view file, std::string_view title = "");
  void Setup(std::string_view file, std::string_view title);
  const ClassInfo& Class() const override;

  // Writes header + buffer + footer and closes the file. False when the file could not be
  // created or written.
  bool End();

  void Tabla();
  void FinTabla();
  void Linea();
  void FinLinea();
  void Celda(std::string_view valign = "", std::string_view align = "", int width = 0);
  void FinCelda();
  // The snapshot of `window`'s client area at `percent` per cent, as HImage; nothing when none
  // was made.
  void WImage(gui::Hwnd window, int percent = 50);
  // Writes the bitmap as "c:\temp\<n>.bmp" (n: the module's image counter, incremented first)
  // and adds its image tag with a border.
  void HImage(const gui::BitmapPtr& bitmap);
  void Image(std::string_view file, int width, int height, bool border);
  std::string Body() const;
  void Say(const Value& value, int where = 0, int spaces = 0);
  void SayEx(std::string_view text);
  void Negrita();
  void FinNegrita();
  void Italic();
  void FinItalic();
  void Subrayado();
  void FinSubrayado();
  void Link(std::string_view text, std::string_view url, std::string_view title);
  void NL();
  void Color(int color);
  void FinColor();
  void H1();
  void H2();
  void H3();
  void FinH1();
  void FinH2();
  void FinH3();
  // "#RRGGBB" of a Windows colour value (red in its low byte).
  static std::string CLR(int color);
  void Destaca(std::string_view text, std::string_view word, int color);
  void BackColor(int color);
  void FinBackColor();
  void SP();
  void Centrar();
  void FinCentrar();
  void Right();
  void FinRight();

  std::unique_ptr<os::File> hFile;
  std::string cBuffer;
  std::string cTitle;
  std::string cHeader;
  std::string cFoot;
  std::string cFileName;
  std::string cFont = "Tahoma";
  int nHeight = 10;
  std::string cClass = " ";
};

// The window snapshot WImage takes: the client area stretched to `percent` per cent (both sides,
// whole pixels); nullptr when there is no window or the size is 0.
gui::BitmapPtr WindowSnapshot(gui::Hwnd window, int percent);

void RegisterHtmlPageFunctions(FunctionTable& table);

}  // namespace xb::tools
