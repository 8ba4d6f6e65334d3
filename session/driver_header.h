// The tool's DIB header and the driver's BITMAPINFOHEADER, field for field:
// the one place where either becomes the other.
#pragma once

#include "media/common/bitmap_info_header.h"
#include "platform/hosted/win16_api.h"

BITMAPINFOHEADER ToDriver(const BitmapInfoHeader& header);
BitmapInfoHeader FromDriver(const BITMAPINFOHEADER& header);
