// Fuzz target for the bitmap file reader. Any bytes are either decoded into a picture of a sane
// size or refused with a reason that starts "BMP: "; the same bytes read as a headerless DIB (as
// resources and icons hold them) obey the same rule. A decoded picture can be drawn and written
// back, and what is written reads again at the same size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/gui/bmp.h"

namespace {

void Check(const xb::gui::ImageResult& result) {
  if (!result.ok()) {
    if (std::string_view(result.error).rfind("BMP: ", 0) != 0) std::abort();
    return;
  }
  if (!result.error.empty()) std::abort();
  const auto& bitmap = *result.bitmap;
  if (bitmap.width() <= 0 || bitmap.height() <= 0) std::abort();
  if (static_cast<std::int64_t>(bitmap.width()) * bitmap.height() > xb::gui::kMaxImagePixels) {
    std::abort();
  }
  (void)bitmap.Pixel(bitmap.width() - 1, bitmap.height() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const xb::gui::ImageResult file = xb::gui::DecodeBmp(bytes);
  Check(file);
  if (file.ok() && static_cast<std::int64_t>(file.bitmap->width()) * file.bitmap->height() <=
                       256 * 256) {
    const auto again = xb::gui::DecodeBmp(xb::gui::EncodeBmp(*file.bitmap));
    if (!again.ok() || again.bitmap->width() != file.bitmap->width() ||
        again.bitmap->height() != file.bitmap->height()) {
      std::abort();
    }
  }
  std::size_t mask_offset = 0;
  const xb::gui::ImageResult icon = xb::gui::DecodeDib(bytes, 2, &mask_offset);
  Check(icon);
  if (icon.ok() && mask_offset > size) std::abort();
  Check(xb::gui::DecodeDib(bytes));
  return 0;
}
