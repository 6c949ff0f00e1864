/*
 * Hands each caller the same registry object, built on first call.
 */
#include "platform/MemoryRegistry.h"

namespace pq::platform {

IRegistry& SystemRegistry() {
  static MemoryRegistry registry;
  return registry;
}

}  // namespace pq::platform
