/*
 * Turns the symbolic names used in a resource script into their numbers by searching one fixed
 * table. The table is built at compile time and never changes, so lookups need no lock or setup.
 */
#include "platform/hosted/resource_constants.h"

#include <utility>

namespace {

// Numbers repeat between groups, so a value cannot be turned back into a name: 0x20 is
// DS_LOCALEDIT, BS_LEFTTEXT and VS_FF_SPECIALBUILD. Some entries are single bits to be combined,
// and others are whole choices: BS_OWNERDRAW is 0x0B, not a set of separate flags.
// VOS_DOS_WINDOWS16 is its two parts joined, 0x00010000 | 0x00000001 = 0x00010001. IDC_STATIC is
// -1 as an unsigned 32-bit number.
constexpr std::pair<std::string_view, uint32_t> kConstants[] = {
    // Window styles.
    {"WS_OVERLAPPED", 0x00000000},
    {"WS_POPUP", kWsPopup},
    {"WS_CHILD", kWsChild},
    {"WS_MINIMIZE", 0x20000000},
    {"WS_VISIBLE", kWsVisible},
    {"WS_DISABLED", WS_DISABLED},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_MAXIMIZE", 0x01000000},
    {"WS_CAPTION", kWsCaption},
    {"WS_BORDER", kWsBorder},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_SYSMENU", kWsSysMenu},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_EX_DLGMODALFRAME", 0x00000001},
    {"WS_EX_NOPARENTNOTIFY", 0x00000004},
    {"WS_EX_TOPMOST", 0x00000008},
    {"WS_EX_ACCEPTFILES", 0x00000010},
    {"WS_EX_TRANSPARENT", 0x00000020},
    // Dialog styles.
    {"DS_ABSALIGN", 0x01},
    {"DS_SYSMODAL", 0x02},
    {"DS_LOCALEDIT", 0x20},
    {"DS_SETFONT", kDsSetFont},
    {"DS_MODALFRAME", 0x80},
    {"DS_NOIDLEMSG", 0x100},
    {"DS_CENTER", 0x800},
    // Button styles.
    {"BS_PUSHBUTTON", BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", 0x02},
    {"BS_AUTOCHECKBOX", 0x03},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON},
    {"BS_3STATE", 0x05},
    {"BS_AUTO3STATE", 0x06},
    {"BS_GROUPBOX", BS_GROUPBOX},
    {"BS_USERBUTTON", 0x08},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"BS_OWNERDRAW", 0x0B},
    {"BS_LEFTTEXT", 0x20},
    // Static styles.
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_ICON", kSsIcon},
    {"SS_BLACKRECT", SS_BLACKRECT},
    {"SS_GRAYRECT", SS_GRAYRECT},
    {"SS_WHITERECT", SS_WHITERECT},
    {"SS_BLACKFRAME", SS_BLACKFRAME},
    {"SS_GRAYFRAME", SS_GRAYFRAME},
    {"SS_WHITEFRAME", SS_WHITEFRAME},
    {"SS_SIMPLE", 0x0B},
    {"SS_LEFTNOWORDWRAP", 0x0C},
    {"SS_NOPREFIX", SS_NOPREFIX},
    // Edit styles.
    {"ES_LEFT", 0x0000},
    {"ES_CENTER", 0x0001},
    {"ES_RIGHT", 0x0002},
    {"ES_MULTILINE", 0x0004},
    {"ES_UPPERCASE", 0x0008},
    {"ES_LOWERCASE", 0x0010},
    {"ES_PASSWORD", 0x0020},
    {"ES_AUTOVSCROLL", 0x0040},
    {"ES_AUTOHSCROLL", 0x0080},
    {"ES_NOHIDESEL", 0x0100},
    {"ES_READONLY", 0x0800},
    // Dialog result ids.
    {"IDOK", IDOK},
    {"IDCANCEL", IDCANCEL},
    {"IDC_STATIC", 0xFFFFFFFF},
    // The version resource.
    {"VS_VERSION_INFO", 1},
    {"VS_FFI_FILEFLAGSMASK", 0x3F},
    {"VS_FF_DEBUG", 0x01},
    {"VS_FF_PRERELEASE", 0x02},
    {"VS_FF_PATCHED", 0x04},
    {"VS_FF_PRIVATEBUILD", 0x08},
    {"VS_FF_INFOINFERRED", 0x10},
    {"VS_FF_SPECIALBUILD", 0x20},
    {"VOS_UNKNOWN", 0x00000000},
    {"VOS_DOS", 0x00010000},
    {"VOS__WINDOWS16", 0x00000001},
    {"VOS_DOS_WINDOWS16", 0x00010001},
    {"VFT_UNKNOWN", 0},
    {"VFT_APP", 1},
    {"VFT_DLL", 2},
    {"VFT_DRV", 3},
    {"VFT2_UNKNOWN", 0},
    {"VFT2_DRV_INSTALLABLE", 8},
};

}  // namespace

// The match is exact, case included: "DS_CENTER" gives 0x800 and "ds_center" gives nothing.
std::optional<uint32_t> ResourceConstant(std::string_view name) {
  // The first match wins, so a second entry for the same name further down would have no effect.
  for (const auto& [constantName, value] : kConstants)
    if (constantName == name) return value;
  // An unknown name has to differ from a known name whose value is 0, such as WS_OVERLAPPED or
  // ES_LEFT, so it gives no value instead of zero.
  return std::nullopt;
}
