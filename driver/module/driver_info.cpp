/*
 * Answers the ICM requests that concern the codec itself rather than its frames. GetInfo and
 * GetState reply to a null buffer with the size they need and to a short one with 0. State is a
 * block of kStateBytes kept in each instance, which GetState copies out and SetState copies in.
 */
#include "driver/module/driver_info.h"

#include <cstring>

#include "codec/zyuv_formats.h"
#include "driver/config/configure_dialog.h"

namespace {

constexpr DWORD kInfoBytes = sizeof(ICINFO);
constexpr DWORD kDriverVersion = 0x20000;

// A name and its terminator, a character per byte: the hosted record has
// ANSI fields, the Win32 one wide ones.
template <typename Char, size_t kBytes>
void CopyName(Char* field, const char (&name)[kBytes]) {
  // The terminator is copied too, and the field's length is not checked, so the name must fit it.
  for (size_t i = 0; i < kBytes; ++i) field[i] = static_cast<Char>(name[i]);
}

}  // namespace

LRESULT GetInfo(CodecInstance*, ICINFO* info, LPARAM size) {
  if (info == nullptr) return kInfoBytes;
  // The cast keeps the comparison signed, so a negative size is refused.
  if (size < static_cast<LPARAM>(kInfoBytes)) return 0;
  info->dwSize = kInfoBytes;
  info->fccType = mmioFOURCC('v', 'i', 'd', 'c');
  info->fccHandler = kFourccZyuv;
  // Drawing is offered only while playbackMode is set; giving up the board clears it and so
  // changes this answer.
  info->dwFlags = Globals().playbackMode != 0 ? VIDCF_DRAW : 0;
  info->dwVersion = kDriverVersion;
  info->dwVersionICM = ICVERSION;
  // Only the names and their terminators: the host keeps the rest, szDriver included.
  CopyName(info->szName, kDriverName);
  CopyName(info->szDescription, kDriverDescription);
  return kInfoBytes;
}

LRESULT GetState(CodecInstance* instance, void* buffer, LPARAM size) {
  if (buffer == nullptr || size == 0) return kStateBytes;
  if (size < kStateBytes) return 0;
  std::memcpy(buffer, instance->state, kStateBytes);
  return kStateBytes;
}

LRESULT SetState(CodecInstance* instance, const void* data, LPARAM size) {
  // Null data restores the defaults held in the globals, whatever the size says.
  if (data == nullptr) {
    std::memcpy(instance->state, Globals().defaultState, kStateBytes);
    return kStateBytes;
  }
  if (size < kStateBytes) return 0;
  std::memcpy(instance->state, data, kStateBytes);
  return kStateBytes;
}

LRESULT QueryAbout(CodecInstance*) { return 1; }
LRESULT QueryConfigure(CodecInstance*) { return 1; }

LRESULT About(CodecInstance*, HWND owner) {
  MessageBox(owner, kDriverDescription, kDriverName, MB_OK | MB_ICONINFORMATION);
  return ICERR_OK;
}

LRESULT Configure(CodecInstance* instance, HWND owner) {
  const int result = DialogBoxParam(Globals().hInstance, MAKEINTRESOURCE(kConfigureDialogId), owner, Configuredlgproc,
                                    static_cast<LPARAM>(DriverIdOf(instance)));
  // Only the low word counts, sign-extended: 0xFFFF comes back as -1.
  return static_cast<int16_t>(result);
}
