// The module "agenda": the address book, its labels and the planning calendar, by name.
#pragma once

#include "platform/xbase/program.h"

namespace xb::framework {

// Registers the address book's, the labels' and the planning calendar's functions by name.
Module AgendaModule();

}  // namespace xb::framework
