/*
 * Keeps the installed FieldHost in the current context, so each context holds its own host.
 */
#include "platform/xbase/field_host.h"

#include "platform/xbase/context.h"

namespace xb {

FieldHost* CurrentFieldHost() { return CurrentContext().field_host; }
void SetFieldHost(FieldHost* host) { CurrentContext().field_host = host; }

}  // namespace xb
