/*
 * Reaches the SET options stored in the current context.
 */
#include "platform/xbase/sets.h"

#include "platform/xbase/context.h"

namespace xb {

SetOptions& Sets() { return CurrentContext().sets; }

}  // namespace xb
