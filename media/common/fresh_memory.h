// Buffers of frames and pictures grown for their first use: their new
// memory is made present in one system call before anything is written to
// it, instead of a page fault at each of its pages (on Linux; elsewhere a
// plain resize).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// `bytes` resized to `size`, as std::vector::resize does (what it held stays,
// the new bytes are zero).
void ResizeBytes(std::vector<uint8_t>& bytes, size_t size);
