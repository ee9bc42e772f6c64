// Fuzz target for the resource script reader. The input is a script, then (after the first NUL
// byte) the bytes of every file the script names, so pictures are fuzzed through BITMAP and ICON
// statements as well. A script is either read or refused with "module:line: reason"; what is
// read must be usable: every dialog's boxes map to pixels and every menu can be walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/resource.h"

namespace {

int CountItems(const std::vector<xb::gui::MenuItemTemplate>& items) {
  int n = 0;
  for (const auto& item : items) n += 1 + CountItems(item.items);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  const std::string_view script = bytes.substr(0, nul);
  const std::string file = nul == std::string_view::npos ? "" : std::string(bytes.substr(nul + 1));
  auto result = xb::gui::ResourceModule::Parse(
      "fuzz.xrc", script, [&](std::string_view) -> std::optional<std::string> { return file; });
  if (!result.ok()) {
    if (result.error.rfind("fuzz.xrc:", 0) != 0) std::abort();
    return 0;
  }
  if (!result.error.empty()) std::abort();
  (void)result.module->LoadString(1);
  (void)result.module->LoadBitmap(1);
  (void)result.module->LoadIcon(1);
  if (const auto* menu = result.module->FindMenu(1)) (void)CountItems(menu->items);
  // Dialog units to pixels with the base units of an 8-point font and of a large one (the font
  // system itself is left out: its caches live as long as the process).
  if (const auto* dialog = result.module->FindDialog(1)) {
    for (xb::gui::Size base : {xb::gui::Size{6, 13}, xb::gui::Size{120, 250}}) {
      (void)xb::gui::MapDialogRect(dialog->rect, base);
      for (const auto& item : dialog->items) (void)xb::gui::MapDialogRect(item.rect, base);
    }
  }
  return 0;
}
