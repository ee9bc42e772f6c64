#include "platform/os/process_state.h"

namespace xb::os {
namespace {

OsState* g_current = nullptr;

OsState& DefaultOsState() {
  static OsState* const state = new OsState;  // never destroyed, as Env::Default()
  return *state;
}

}  // namespace

OsState& CurrentOsState() { return g_current != nullptr ? *g_current : DefaultOsState(); }

OsState* SetCurrentOsState(OsState* state) {
  OsState* previous = g_current;
  g_current = state;
  return previous;
}

}  // namespace xb::os
