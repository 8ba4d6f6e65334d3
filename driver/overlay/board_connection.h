// The module's one connection to the overlay board, shared by every
// instance: the board driver's handle, the register port, the frame-buffer
// window, the key brush and the upload table.
#pragma once

#include "platform/platform.h"

constexpr DWORD kUploadTableBytes = 65536;

// Opens the board driver and switches the overlay display off, as every use
// of the board begins; false when the board cannot be opened.
bool OpenBoardDisplayOff(DWORD& handle);

// Opens the connection unless it is open. Afterwards boardOpen and
// boardMapped say whether it can be used; a board that cannot be opened
// clears playbackMode.
void DrawInitialize();
// Frees the brush and the table and closes the connection, putting the
// board back into its idle state when no instance owns the overlay.
void DrawDeInitialize();

// Whether the connection is open, held by a draw sequence or left by a
// DrawBegin that only asked: the board is then not to be opened or closed
// by anyone else.
bool BoardConnectionOpen();
