/*
 * Counts what is still held, so that a test can spot leaks.
 */
#include "machine/machine.h"

namespace machine {

LiveCounts CountLive(const Machine& machine) {
  return {LiveSelectors(machine), machine.gdi.brushes.size(), machine.gdi.contexts.size(),
          machine.library.openHandles.size()};
}

}  // namespace machine
