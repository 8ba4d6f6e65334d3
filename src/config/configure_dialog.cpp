/*
 * Lets the user pick one of three format variants. A click changes only formatChoice; OK copies it
 * to formatVariant and calls AR_SaveConfig, while Cancel closes the dialog with formatVariant as
 * it was.
 */
#include "configure_dialog.h"

#include "dialog_shared.h"
#include "driver/driver_globals.h"
#include "settings.h"

namespace {

// The radio buttons of the three variants, in FormatVariant order.
constexpr int kTruncatedButton = 201;
constexpr int kCompressedButton = 203;
constexpr int kConfirmed = 1;
constexpr int kCancelled = 2;

}  // namespace

BOOL Configuredlgproc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  DriverGlobals& g = Globals();
  switch (message) {
    case WM_INITDIALOG:
      ShowVersionLine(dialog);
      g.formatChoice = g.formatVariant;
      CheckRadioButton(dialog, kTruncatedButton, kCompressedButton,
                       kTruncatedButton + g.formatChoice);
      break;
    case WM_COMMAND:
      if (wParam >= kTruncatedButton && wParam <= kCompressedButton) {
        // The button ids are consecutive, so button 202 gives variant 1.
        g.formatChoice = static_cast<uint8_t>(wParam - kTruncatedButton);
      } else if (wParam == IDOK) {
        g.formatVariant = g.formatChoice;
        AR_SaveConfig();
        EndDialog(dialog, kConfirmed);
      } else if (wParam == IDCANCEL) {
        EndDialog(dialog, kCancelled);
      }
      break;
    case WM_ENDSESSION:
      // A zero wParam means the session is not ending after all, so the dialog stays open.
      if (wParam != 0) EndDialog(dialog, kCancelled);
      break;
    default:
      break;
  }
  return AnswerFor(message);
}
