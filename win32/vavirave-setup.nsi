; The Windows setup program of the codec, built on Linux by `make win32-setup`:
;
;   makensis -DVERSION=3.0.2 -DDLL64=... -DDLL32=... -DREADME=... -DLICENSE=...
;     -DOUTFILE=... vavirave-setup.nsi
;
; On 64-bit Windows the 64-bit DLL becomes System32\vavirave.dll and the
; 32-bit one SysWOW64\vavirave.dll, registered in both registry views; on
; 32-bit Windows the 32-bit DLL goes into System32, in the one view. The
; README, the licence and the uninstaller go into Program Files\vavirave,
; and the codec into the list of installed programs. /S installs (and the
; uninstaller uninstalls) without asking. A newer version already installed
; is left alone: the setup ends with exit status 3.
Unicode true
!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include WordFunc.nsh

!define DESCRIPTION "vavirave zyuv Video Codec"
!define PUBLISHER "the vavirave authors"
!define DRIVER_FILE "vavirave.dll"
!define DRIVERS32_KEY "Software\Microsoft\Windows NT\CurrentVersion\Drivers32"
!define DRIVERS_DESC_KEY "Software\Microsoft\Windows NT\CurrentVersion\drivers.desc"
!define DRIVER_ENTRY "vidc.zyuv"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\vavirave"

Name "${DESCRIPTION} ${VERSION}"
OutFile "${OUTFILE}"
; $PROGRAMFILES64 is $PROGRAMFILES on 32-bit Windows.
InstallDir "$PROGRAMFILES64\vavirave"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${DESCRIPTION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${DESCRIPTION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "Copyright (c) ${PUBLISHER}; MIT licence"

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The installed programs list and the driver keys live in the native view.
!macro NativeRegistryView
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend

Function .onInit
  !insertmacro NativeRegistryView
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} $0 "${VERSION}" $1
    ${If} $1 == 1
      MessageBox MB_ICONSTOP|MB_OK "${DESCRIPTION} $0 is installed, which is newer than ${VERSION}. Uninstall it first to go back to ${VERSION}." /SD IDOK
      SetErrorLevel 3
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro NativeRegistryView
FunctionEnd

; The driver's entries in the registry view set now.
!macro WriteDriverKeys
  WriteRegStr HKLM "${DRIVERS32_KEY}" "${DRIVER_ENTRY}" "${DRIVER_FILE}"
  WriteRegStr HKLM "${DRIVERS_DESC_KEY}" "${DRIVER_FILE}" "${DESCRIPTION}"
!macroend

; Takes them out again, unless another driver has taken vidc.zyuv since.
!macro DeleteDriverKeys
  ReadRegStr $0 HKLM "${DRIVERS32_KEY}" "${DRIVER_ENTRY}"
  ${If} $0 == "${DRIVER_FILE}"
    DeleteRegValue HKLM "${DRIVERS32_KEY}" "${DRIVER_ENTRY}"
  ${EndIf}
  DeleteRegValue HKLM "${DRIVERS_DESC_KEY}" "${DRIVER_FILE}"
!macroend

Section "Install"
  ; A 32-bit program writing to System32 lands in SysWOW64 unless told not to.
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    SetOutPath "$WINDIR\System32"
    File "/oname=${DRIVER_FILE}" "${DLL64}"
    ${EnableX64FSRedirection}
    SetOutPath "$WINDIR\SysWOW64"
    File "/oname=${DRIVER_FILE}" "${DLL32}"
    SetRegView 32
    !insertmacro WriteDriverKeys
    SetRegView 64
    !insertmacro WriteDriverKeys
  ${Else}
    SetOutPath "$SYSDIR"
    File "/oname=${DRIVER_FILE}" "${DLL32}"
    !insertmacro WriteDriverKeys
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${DESCRIPTION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    Delete /REBOOTOK "$WINDIR\System32\${DRIVER_FILE}"
    ${EnableX64FSRedirection}
    Delete /REBOOTOK "$WINDIR\SysWOW64\${DRIVER_FILE}"
    SetRegView 32
    !insertmacro DeleteDriverKeys
    SetRegView 64
    !insertmacro DeleteDriverKeys
  ${Else}
    Delete /REBOOTOK "$SYSDIR\${DRIVER_FILE}"
    !insertmacro DeleteDriverKeys
  ${EndIf}

  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
