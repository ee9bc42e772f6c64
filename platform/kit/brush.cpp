/*
 * Builds brushes, pens and cursors and exposes them as the TBRUSH, TPEN and TCURSOR classes. Each
 * class's New makes the GUI object from a style, width, colour or name. Each Class() table reads
 * its fields back and offers New and End. The registered functions create empty objects, which
 * have no GUI object until New is called on them.
 */
#include "platform/kit/brush.h"

#include <array>
#include <utility>

#include "platform/gui/bmp.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::kit {
namespace {

struct NamedHatch {
  std::string_view name;
  int hatch;
};
constexpr std::array<NamedHatch, 6> kHatches = {{{"HORIZONTAL", gui::kHsHorizontal},
                                                  {"VERTICAL", gui::kHsVertical},
                                                  {"FDIAGONAL", gui::kHsFDiagonal},
                                                  {"BDIAGONAL", gui::kHsBDiagonal},
                                                  {"CROSS", gui::kHsCross},
                                                  {"DIAGCROSS", gui::kHsDiagCross}}};

// An 8×8 pattern in the button-face colour with white dots where x + y is even. Row 0 has dots at
// 0, 2, 4 and 6; row 1 at 1, 3, 5 and 7.
gui::BrushPtr TabsBrush() {
  gui::Bitmap dots(8, 8, gui::GetSysColor(gui::kColorBtnFace));
  for (int y = 0; y < 8; ++y) {
    for (int x = (y % 2); x < 8; x += 2) dots.SetPixel(x, y, gui::kWhite);
  }
  return gui::CreatePatternBrush(dots);
}

gui::ColorRef ColorArg(const Value& v, gui::ColorRef fallback) {
  // Any argument that is not a number gives the fallback colour.
  return v.IsNumber() ? static_cast<gui::ColorRef>(v.num()) : fallback;
}

}  // namespace

// Style names ignore case. The order of checks is NULL, then TABS, then a bitmap pattern, then a
// hatch name. An unknown style, or a brush that could not be made, ends up as a solid brush in
// `color`.
std::shared_ptr<TBrush> TBrush::New(std::string_view style, gui::ColorRef color,
                                    const gui::ResourceName* picture, gui::BitmapPtr bitmap) {
  auto brush = std::make_shared<TBrush>();
  brush->cStyle_ = ToUpper(style);
  brush->nRGBColor_ = color;
  const std::string& name = brush->cStyle_;
  if (name == "NULL") {
    brush->brush_ = gui::GetStockBrush(gui::kNullBrush);
  } else if (name == "TABS") {
    brush->brush_ = TabsBrush();
  } else {
    // A bitmap passed in directly wins over the picture resource.
    if (bitmap == nullptr && picture != nullptr) bitmap = gui::LoadBitmap(*picture);
    if (bitmap != nullptr) {
      brush->brush_ = gui::CreatePatternBrush(*bitmap);
    } else {
      // The hatch names are all different, so at most one matches.
      for (const NamedHatch& h : kHatches) {
        if (h.name == name) brush->brush_ = gui::CreateHatchBrush(h.hatch, color);
      }
    }
  }
  if (brush->brush_ == nullptr) brush->brush_ = gui::CreateSolidBrush(color);
  return brush;
}

const ClassInfo& TBrush::Class() const {
  static const ClassInfo info =
      ClassInfo("TBRUSH")
          .Data("hBrush",
                [](Object& self) {
                  const auto& b = static_cast<TBrush&>(self).brush_;
                  // Exposes the raw brush pointer as a number. A TBRUSH made without New answers
                  // 0.
                  return Value::Int(static_cast<int64_t>(reinterpret_cast<intptr_t>(b.get())));
                })
          .Data("cStyle", [](Object& self) { return Value::Text(static_cast<TBrush&>(self).cStyle_); })
          .Data("nRGBColor",
                [](Object& self) { return Value::Int(static_cast<TBrush&>(self).nRGBColor_); })
          // New(cStyle, nRGBColor, cBmpFile, cBmpRes)
          .Method("New",
                  [](Object&, Args args) -> Value {
                    // A style that is not text becomes "", which yields a solid brush.
                    const std::string style = args[0].IsText() ? args[0].text() : "";
                    std::optional<gui::ResourceName> res;
                    // cBmpRes may be a resource name or a number. A number replaces any name.
                    if (args[3].IsText() && !args[3].text().empty()) res = gui::ResourceName(args[3].text());
                    if (args[3].IsNumber()) res = gui::ResourceName(static_cast<int>(args[3].num()));
                    // cBmpFile: a picture file, which a pattern is made of when it reads.
                    gui::BitmapPtr picture;
                    // A blank file name is ignored. A path that does not resolve, or a file that
                    // does not read, leaves no picture, so the resource, hatch or solid brush
                    // takes over.
                    if (args[2].IsText() && !TrimBlanks(args[2].text()).empty()) {
                      const os::Result<std::string> path =
                          os::ResolvePath(TrimBlanks(args[2].text()));
                      if (path.ok()) picture = gui::ReadBmpFile(path.value()).bitmap;
                    }
                    return Value::FromObject(
                        New(style, ColorArg(args[1], 0), res ? &*res : nullptr, picture));
                  })
          .Method("End", [](Object& self, Args) -> Value {
            static_cast<TBrush&>(self).End();
            return {};
          });
  return info;
}

std::shared_ptr<TPen> TPen::New(int style, int width, gui::ColorRef color) {
  auto pen = std::make_shared<TPen>();
  pen->nStyle_ = style;
  // A width below 1 is raised to 1. Both the stored width and the pen use the raised value.
  pen->nWidth_ = width < 1 ? 1 : width;
  pen->nColor_ = color;
  pen->pen_ = gui::CreatePen(style, pen->nWidth_, color);
  return pen;
}

const ClassInfo& TPen::Class() const {
  static const ClassInfo info =
      ClassInfo("TPEN")
          .Data("hPen",
                [](Object& self) {
                  const auto& p = static_cast<TPen&>(self).pen_;
                  return Value::Int(static_cast<int64_t>(reinterpret_cast<intptr_t>(p.get())));
                })
          .Data("nStyle", [](Object& self) { return Value::Int(static_cast<TPen&>(self).nStyle_); })
          .Data("nWidth", [](Object& self) { return Value::Int(static_cast<TPen&>(self).nWidth_); })
          .Data("nColor", [](Object& self) { return Value::Int(static_cast<TPen&>(self).nColor_); })
          // New(nStyle, nWidth, nRGBColor)
          .Method("New",
                  [](Object&, Args args) -> Value {
                    // Missing or non-number arguments default to a solid style, width 1 and colour
                    // 0.
                    return Value::FromObject(New(static_cast<int>(args[0].AsNumber(gui::kPsSolid)),
                                                 static_cast<int>(args[1].AsNumber(1)),
                                                 ColorArg(args[2], 0)));
                  })
          .Method("End", [](Object& self, Args) -> Value {
            static_cast<TPen&>(self).End();
            return {};
          });
  return info;
}

namespace {

struct NamedCursor {
  std::string_view name;
  int idc;
};
// The system's cursors by name, then the cursor resources the program carries.
constexpr std::array<NamedCursor, 7> kCursors = {{{"ARROW", gui::IDC_ARROW},
                                                   {"WAIT", gui::IDC_WAIT},
                                                   {"SIZEWE", kIdcSizeWE},
                                                   {"IBEAM", gui::IDC_IBEAM},
                                                   {"CROSS", gui::IDC_CROSS},
                                                   {"SIZEALL", gui::IDC_SIZEALL},
                                                   {"HAND", gui::IDC_HAND}}};

}  // namespace

std::shared_ptr<TCursor> TCursor::New(std::string_view name) {
  auto cursor = std::make_shared<TCursor>();
  cursor->cResName_ = ToUpper(name);
  // An unknown name leaves cursor_ at its initial value. Set does nothing while it is 0.
  for (const NamedCursor& c : kCursors) {
    if (c.name == cursor->cResName_) cursor->cursor_ = gui::LoadCursor(c.idc);
  }
  return cursor;
}

std::shared_ptr<TCursor> TCursor::Stock(int idc) {
  auto cursor = std::make_shared<TCursor>();
  // Only a cursor from the table gets a name, but the cursor is loaded for any id.
  for (const NamedCursor& c : kCursors) {
    if (c.idc == idc) cursor->cResName_ = std::string(c.name);
  }
  cursor->cursor_ = gui::LoadCursor(idc);
  return cursor;
}

void TCursor::Set() const {
  if (cursor_ != 0) gui::SetCursor(cursor_);
}

const ClassInfo& TCursor::Class() const {
  static const ClassInfo info =
      ClassInfo("TCURSOR")
          .Data("hCursor", [](Object& self) { return Value::Int(static_cast<TCursor&>(self).cursor_); })
          .Data("cResName",
                [](Object& self) { return Value::Text(static_cast<TCursor&>(self).cResName_); })
          // New(cResName)
          .Method("New",
                  [](Object&, Args args) -> Value {
                    // A number picks a stock cursor and text picks one by name. Anything else
                    // gives the arrow.
                    if (args[0].IsNumber()) return Value::FromObject(Stock(static_cast<int>(args[0].num())));
                    return Value::FromObject(New(args[0].IsText() ? args[0].text() : "ARROW"));
                  })
          .Method("End", [](Object& self, Args) -> Value {
            static_cast<TCursor&>(self).End();
            return {};
          });
  return info;
}

void RegisterDrawingObjectFunctions(FunctionTable& table) {
  // These make empty objects without calling New, so their handles are unset until New runs.
  table.Register("TBRUSH", [](Args) -> Value { return Value::FromObject(std::make_shared<TBrush>()); });
  table.Register("TPEN", [](Args) -> Value { return Value::FromObject(std::make_shared<TPen>()); });
  table.Register("TCURSOR", [](Args) -> Value { return Value::FromObject(std::make_shared<TCursor>()); });
}

}  // namespace xb::kit
