/*
 * Encodes a bitmap's cairo surface as PNG in memory, with cairo's stream writer appending each
 * chunk to a string, and writes that string to a file atomically; an empty encoding means failure.
 */
#include "platform/gui/png.h"

#include <cairo.h>

#include "platform/os/files.h"

namespace xb::gui {
namespace {

// Cairo's write callback: closure is the output string, and the chunks are appended in the order
// cairo produces them.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string EncodePng(const Bitmap& bitmap) {
  std::string out;
  bitmap.Flush();
  // Flush runs first so that drawing still pending on the surface reaches the pixels. On failure
  // the partial output is dropped.
  if (cairo_surface_write_to_png_stream(bitmap.surface(), Append, &out) != CAIRO_STATUS_SUCCESS)
    out.clear();
  return out;
}

std::string WritePngFile(const std::string& path, const Bitmap& bitmap) {
  const std::string png = EncodePng(bitmap);
  if (png.empty()) return "PNG: cairo could not encode the picture for " + path;
  const os::Status status = os::WriteFileAtomically(path, png);
  return status.ok() ? std::string() : status.ToString();
}

}  // namespace xb::gui
