/*
 * Runs the two playback dialogs, which share the globals' playbackMode and its pending copy,
 * playbackChoice. Opening a dialog copies the mode into the choice and checks the matching button.
 * With a board present, clicks change the choice, and OK makes it the mode, saves it and updates
 * the draw handler entries. The board figures shown must already be in the globals when the dialog
 * opens.
 */
#include "driver/config/playback_dialogs.h"

#include "driver/config/dialog_shared.h"
#include "driver/config/settings.h"
#include "driver/state/driver_globals.h"
#include "driver/state/driver_names.h"

namespace {

// The radio buttons of PlaybackMode 0, 1 and 2; neither dialog has the last.
constexpr int kVgaButton = 101;
constexpr int kOverlayButton = 102;
constexpr int kAllFilesButton = 103;

constexpr int kMemoryControl = 301;
constexpr int kPortControl = 302;
constexpr int kInterruptControl = 303;
// Up to here boardMemory counts megabytes; above, it is a real-mode segment.
constexpr uint16_t kLargestMegabyte = 17;

constexpr int kConfirmed = 1;
constexpr int kClosed = 0;

constexpr uint8_t kPlayAllThroughOverlay = 2;
constexpr char kDriversSection[] = "drivers";
constexpr char kDrawKey[] = "VIDS.DRAW";
constexpr char kFullScreenKey[] = "VIDS.FULL";
constexpr char kDriversFile[] = "SYSTEM.INI";

void ShowPlaybackChoice(HWND dialog) {
  DriverGlobals& g = Globals();
  // Starting from the stored mode makes OK without a click keep the current setting.
  g.playbackChoice = g.playbackMode;
  CheckRadioButton(dialog, kVgaButton, kAllFilesButton, kVgaButton + g.playbackChoice);
}

void ShowBoardResources(HWND dialog) {
  const DriverGlobals& g = Globals();
  char text[kDialogTextBytes];
  // A value of 16 prints as "16 Meg (0x1000000)", the five fixed zeros turning megabytes into an
  // address; 0xD000 prints as "0xd000 Segment".
  if (g.boardMemory > kLargestMegabyte)
    wsprintf(text, "0x%x Segment", g.boardMemory);
  else
    wsprintf(text, "%i Meg (0x%X00000)", g.boardMemory, g.boardMemory);
  SetDlgItemText(dialog, kMemoryControl, text);
  wsprintf(text, "%i", g.boardIrq);
  SetDlgItemText(dialog, kInterruptControl, text);
  wsprintf(text, "0x%X", g.boardPort);
  SetDlgItemText(dialog, kPortControl, text);
}

// Playing every file through the overlay needs the driver as the system's
// draw handler for normal and full-screen video; any other choice gives
// that up.
void RegisterDrawHandler(bool registered) {
  // A null value makes WritePrivateProfileString delete the key instead of writing it.
  const char* value = registered ? kDriverName : nullptr;
  WritePrivateProfileString(kDriversSection, kDrawKey, value, kDriversFile);
  WritePrivateProfileString(kDriversSection, kFullScreenKey, value, kDriversFile);
}

}  // namespace

namespace board_absent {

BOOL DriverConfigProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (EndWithoutChange(dialog, message, wParam, kClosed)) return AnswerFor(message);
  if (message == WM_INITDIALOG) {
    ShowVersionLine(dialog);
    EnableWindow(GetDlgItem(dialog, kAllFilesButton), 0);
    EnableWindow(GetDlgItem(dialog, kOverlayButton), 0);
    // DriverConfigure sets playbackMode to 0 before it opens this dialog, so the VGA button is the
    // one checked.
    ShowPlaybackChoice(dialog);
  } else if (message == WM_COMMAND && wParam == IDOK) {
    EndDialog(dialog, kConfirmed);
  }
  return AnswerFor(message);
}

}  // namespace board_absent

namespace board_present {

BOOL DriverConfigProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (EndWithoutChange(dialog, message, wParam, kClosed)) return AnswerFor(message);
  DriverGlobals& g = Globals();
  if (message == WM_INITDIALOG) {
    ShowVersionLine(dialog);
    ShowBoardResources(dialog);
    ShowPlaybackChoice(dialog);
  } else if (message == WM_COMMAND && wParam >= kVgaButton && wParam <= kAllFilesButton) {
    // Button 102 gives choice 1. Nothing is stored until OK.
    g.playbackChoice = static_cast<uint8_t>(wParam - kVgaButton);
  } else if (message == WM_COMMAND && wParam == IDOK) {
    // The mode must be set before AR_SaveConfig, which writes the value it finds in the globals.
    g.playbackMode = g.playbackChoice;
    AR_SaveConfig();
    RegisterDrawHandler(g.playbackMode == kPlayAllThroughOverlay);
    EndDialog(dialog, kConfirmed);
  }
  return AnswerFor(message);
}

}  // namespace board_present
