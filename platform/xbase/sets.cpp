#include "platform/xbase/sets.h"

namespace xb {

SetOptions& Sets() {
  static SetOptions options;
  return options;
}

}  // namespace xb
