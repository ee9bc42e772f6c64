#include "platform/xbase/field_host.h"

namespace xb {
namespace {
FieldHost* g_host = nullptr;
}  // namespace

FieldHost* CurrentFieldHost() { return g_host; }
void SetFieldHost(FieldHost* host) { g_host = host; }

}  // namespace xb
