/*
 * Builds the board and display from the description, then paints the starting screen.
 */
#include "machine/machine_state.h"

#include "machine/window_painting.h"

namespace machine {

Machine::Machine(const MachineDescription& desc)
    : description(desc), board(MakeBoard(desc.board)), display(MakeDisplay(desc.display)) {
  RepaintScreen(display, windows);
}

}  // namespace machine
