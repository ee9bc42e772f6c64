// TClipboard: the kit's clipboard object on the window system's clipboard: text (CF_TEXT,
// Windows-1252) and bitmaps (CF_BITMAP). New(nFormat, oWnd) names the format the object works
// with; Open / Close bracket a use, Clear empties it, SetText / GetText and SetBitmap / GetBitmap
// put and take. The static helpers open, act and close in one call.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gui/bitmap.h"
#include "platform/xbase/object.h"

namespace xb {
class FunctionTable;
}

namespace xb::ui {

inline constexpr int kCfText = 1;
inline constexpr int kCfBitmap = 2;

class TClipboard : public Object {
 public:
  const ClassInfo& Class() const override;

  // The clipboard's text ("" when it holds none) and putting one (replacing what it held).
  static std::string GetText();
  static bool SetText(std::string_view text);
  static gui::BitmapPtr GetBitmap();
  static bool SetBitmap(gui::BitmapPtr bitmap);
  // Empties the clipboard.
  static bool Clear();

  int nFormat = kCfText;
  bool lOpen = false;
};

// Registers TCLIPBOARD (an object to send New to).
void RegisterClipboardFunctions(FunctionTable& table);

}  // namespace xb::ui
