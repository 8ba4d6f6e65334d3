#include "driver/overlay/board_window.h"

WORD MapBoardWindow(DWORD physical) {
  DWORD linear = 0;
  if (!DpmiMapPhysicalAddress(physical, kBoardWindowLimit, &linear)) return 0;
  const WORD selector = static_cast<WORD>(AllocSelector(DataSegmentSelector()));
  if (selector == 0) return 0;
  // A selector whose base or limit did not take would reach memory that is
  // not the window.
  if (SetSelectorBase(selector, linear) == 0 || !DpmiSetSegmentLimit(selector, kBoardWindowLimit)) {
    FreeSelector(selector);
    return 0;
  }
  return selector;
}

WORD SegmentWindow(WORD segment) {
  WORD selector = 0;
  return DpmiSegmentToDescriptor(segment, &selector) ? selector : 0;
}

void ReleaseBoardWindow(WORD selector) {
  if (selector != 0) FreeSelector(selector);
}
