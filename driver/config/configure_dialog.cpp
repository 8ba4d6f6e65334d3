/*
 * Runs the dialog that picks the compression variant. A click changes just the pending
 * formatChoice; OK copies it to formatVariant and saves the settings, so Cancel leaves the variant
 * in use as it was.
 */
#include "driver/config/configure_dialog.h"

#include "driver/config/dialog_shared.h"
#include "driver/config/settings.h"
#include "driver/state/driver_globals.h"

namespace {

// The radio buttons of the three variants, in FormatVariant order.
constexpr int kTruncatedButton = 201;
constexpr int kCompressedButton = 203;
constexpr int kConfirmed = 1;
constexpr int kCancelled = 2;

}  // namespace

BOOL Configuredlgproc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (EndWithoutChange(dialog, message, wParam, kCancelled)) return AnswerFor(message);
  DriverGlobals& g = Globals();
  if (message == WM_INITDIALOG) {
    ShowVersionLine(dialog);
    g.formatChoice = g.formatVariant;
    // Button ids follow the variant values, so formatChoice 2 checks button 203.
    CheckRadioButton(dialog, kTruncatedButton, kCompressedButton, kTruncatedButton + g.formatChoice);
  } else if (message == WM_COMMAND && wParam >= kTruncatedButton && wParam <= kCompressedButton) {
    // The range test above keeps the result within 0 to 2.
    g.formatChoice = static_cast<uint8_t>(wParam - kTruncatedButton);
  } else if (message == WM_COMMAND && wParam == IDOK) {
    g.formatVariant = g.formatChoice;
    AR_SaveConfig();
    EndDialog(dialog, kConfirmed);
  }
  return AnswerFor(message);
}
