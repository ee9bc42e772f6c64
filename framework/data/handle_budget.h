// The file-handle budget of the views: the handle count the start-up procedure was granted.
#pragma once

#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::framework {

// NHANDLERS([nHandles]): stores a given count and returns the stored one; 0 until the start-up
// procedure stores what it was granted.
Value NHANDLERS(const Value& handles = {});

// Registers NHANDLERS.
void RegisterHandleBudgetFunctions(FunctionTable& table);

}  // namespace xb::framework
