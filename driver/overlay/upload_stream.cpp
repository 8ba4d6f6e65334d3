/*
 * Sends a row's zero fill in runs of at most kRunWords words; a count of 0 stores nothing.
 */
#include "driver/overlay/upload_stream.h"

#include <algorithm>

void SendZeroWords(FarAddress window, size_t count) {
  static constexpr WORD kZeros[kRunWords] = {};
  for (size_t sent = 0; sent < count;) {
    const size_t run = std::min(kRunWords, count - sent);
    StoreFarWords(window, kZeros, run);
    sent += run;
  }
}
