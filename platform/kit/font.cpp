/*
 * Lets scripts describe a font by face, size and style while holding the window system's font made
 * from that description. New fills the fields and asks the window system for a matching font.
 * FromFont goes the other way: it reads the fields back from an existing font's description. Class
 * exposes the fields and the New and nTextHeight methods to scripts. RegisterKitFunctions adds
 * TFONT and hands the same table to each of the kit's other registrars, and KitModule names that
 * registrar for the module loader.
 */
#include "platform/kit/font.h"

#include "platform/gui/gdi.h"
#include "platform/kit/brush.h"
#include "platform/kit/common_dialog_calls.h"
#include "platform/kit/dib.h"
#include "platform/kit/dll_call.h"
#include "platform/kit/ini.h"
#include "platform/kit/lz_copy.h"
#include "platform/kit/printer.h"
#include "platform/kit/report.h"
#include "platform/xbase/function_table.h"

namespace xb::kit {

std::shared_ptr<TFont> TFont::New(std::string_view face, int width, int height, bool bold,
                                  bool italic, bool underline) {
  auto font = std::make_shared<TFont>();
  font->cFaceName_ = std::string(face);
  font->nWidth_ = width;
  font->nHeight_ = height;
  font->lBold_ = bold;
  font->lItalic_ = italic;
  font->lUnderline_ = underline;
  gui::LogFont request;
  request.face = font->cFaceName_;
  request.width = width;
  request.height = height;
  // Only two weights are requested, so a TFont is either bold or normal weight.
  request.weight = bold ? gui::kFwBold : gui::kFwNormal;
  request.italic = italic;
  request.underline = underline;
  font->font_ = gui::CreateFont(request);
  return font;
}

std::shared_ptr<TFont> TFont::FromFont(gui::FontPtr font) {
  // A missing font falls back to the default GUI font, which keeps font_ non-null for TextHeight
  // and TextWidth.
  if (font == nullptr) font = gui::GetStockFont(gui::kDefaultGuiFont);
  auto object = std::make_shared<TFont>();
  const gui::LogFont& lf = font->log_font();
  object->cFaceName_ = lf.face;
  object->nWidth_ = lf.width;
  object->nHeight_ = lf.height;
  // Any weight from kFwBold up reads as bold; a lighter weight, however heavy, reads as not bold.
  object->lBold_ = lf.weight >= gui::kFwBold;
  object->lItalic_ = lf.italic;
  object->lUnderline_ = lf.underline;
  // Moved last: `lf` is read through `font`, which is empty after the move.
  object->font_ = std::move(font);
  return object;
}

// Measured from the font the window system made, so it can differ from nHeight_, which is the
// height that was asked for.
int TFont::TextHeight() const { return font_->metrics().height; }

int TFont::TextWidth(std::string_view text) const { return font_->TextWidth(text); }

const ClassInfo& TFont::Class() const {
  static const ClassInfo info =
      ClassInfo("TFONT")
          .Bind<&TFont::cFaceName_>("cFaceName")
          .Bind<&TFont::nWidth_>("nWidth")
          .Bind<&TFont::nHeight_>("nHeight")
          .Bind<&TFont::lBold_>("lBold")
          .Bind<&TFont::lItalic_>("lItalic")
          .Bind<&TFont::lUnderline_>("lUnderline")
          .Method("New",
                  [](Object&, Args args) -> Value {
                    // A face that is not text becomes an empty face name rather than an error.
                    const std::string face = args[0].IsText() ? args[0].text() : "";
                    // Missing or non-numeric sizes default to 0, and fractions are truncated
                    // toward zero by the casts; missing style flags default to false.
                    return Value::FromObject(
                        TFont::New(face, static_cast<int>(args[1].AsNumber(0)),
                                   static_cast<int>(args[2].AsNumber(0)), args[3].AsLogical(false),
                                   args[4].AsLogical(false), args[5].AsLogical(false)));
                  })
          .Method("nTextHeight", [](Object& self, Args) -> Value {
            // nTextHeight is the measured line height, not the requested nHeight field.
            return Value::Int(static_cast<TFont&>(self).TextHeight());
          });
  return info;
}

void RegisterKitFunctions(FunctionTable& table) {
  // TFONT() answers a font object of the default GUI font; scripts send New to it for a specific
  // font.
  table.Register("TFONT", [](Args) -> Value { return Value::FromObject(TFont::FromFont(nullptr)); });
  RegisterIniFunctions(table);
  RegisterPrinterFunctions(table);
  RegisterReportFunctions(table);
  RegisterDllFunctions(table);
  RegisterDrawingObjectFunctions(table);
  RegisterCommonDialogFunctions(table);
  RegisterLzFunctions(table);
  RegisterDibFunctions(table);
}

Module KitModule() {
  return {.name = "kit", .needs = {"runtime"}, .register_functions = RegisterKitFunctions};
}

}  // namespace xb::kit
