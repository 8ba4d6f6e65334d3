// What the tool may write: never over one of its inputs, and over an
// existing file only when the user said --force. A device or a FIFO is
// written in place, never replaced (a block device only with --force).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Throws ToolError naming `output` when writing it would break either rule.
// Without `force` the output's commit will not replace a file that appears
// at its name during the run either.
void CheckOutput(const std::string& output, const std::vector<std::string>& inputs, bool force);

// Throws ToolError naming `output` when its file system has fewer than
// `bytes` free: a run that would fill the disk is refused before it writes
// anything, whatever --force says. A device or a FIFO is not measured.
void CheckFreeSpace(const std::string& output, uint64_t bytes);

// The most bytes a BMP or PNG file of a width x height picture takes.
uint64_t PictureFileBytesAtMost(uint32_t width, uint32_t height, uint16_t bitCount);
