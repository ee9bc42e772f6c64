// The framework's dialog templates as a program embeds them: each area's script (embedded into
// the test program by its CMakeLists.txt) merged into one module.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/resource.h"

const xb::gui::EmbeddedResources& DataDialogs();
const xb::gui::EmbeddedResources& LookDialogs();
const xb::gui::EmbeddedResources& UsersDialogs();
const xb::gui::EmbeddedResources& MenusDialogs();
const xb::gui::EmbeddedResources& ServicesDialogs();
const xb::gui::EmbeddedResources& AgendaDialogs();

namespace xb::gui::testing {

// nullptr and the reason in `error` when a script does not parse or two areas clash.
inline std::shared_ptr<const ResourceModule> FrameworkDialogs(std::string* error) {
  std::vector<std::shared_ptr<const ResourceModule>> modules;
  for (const EmbeddedResources* e : {&DataDialogs(), &LookDialogs(), &UsersDialogs(),
                                     &MenusDialogs(), &ServicesDialogs(), &AgendaDialogs()}) {
    auto parsed = ResourceModule::FromEmbedded(*e);
    if (!parsed.ok()) {
      *error = parsed.error;
      return nullptr;
    }
    modules.push_back(parsed.module);
  }
  auto merged = ResourceModule::Merge("framework", modules);
  *error = merged.error;
  return merged.module;
}

}  // namespace xb::gui::testing
