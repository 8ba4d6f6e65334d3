// What the monitor showed: saved as a picture file, and compared.
#pragma once

#include <string>

#include "machine/machine.h"

// Writes the screen as a PNG (or, for another extension, a 24-bit BMP) file,
// replacing it whole. Throws ToolError.
void WriteScreenshot(const std::string& path, const machine::Image& screen);

// The PSNR in dB of area `area` of two screens of one size, over the three
// 8-bit channels; infinity when the areas are equal.
double AreaPsnr(const machine::Image& a, const machine::Image& b, const machine::Rect& area);
