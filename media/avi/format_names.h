// How a file's codes are shown to people, the same in every front end.
#pragma once

#include <cstdint>
#include <string>

// A bitmap's compression as people know it: the BI_ name of a plain value,
// else its FourCC in quotes.
std::string CompressionText(uint32_t compression);

// A stream's handler; none (zero) is shown empty, not as four unprintable bytes.
std::string HandlerText(uint32_t handler);
