// The browse layer's module: TWBROWSE() and the functions of the browses and their image strip.
#pragma once

#include "platform/xbase/program.h"

namespace xb::ui {

// The module "browse" (needs "runtime" and "look").
Module BrowseModule();

}  // namespace xb::ui
