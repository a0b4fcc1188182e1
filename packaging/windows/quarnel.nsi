; The Quarnel installer for 64-bit Windows: the program folder under Program Files, a Start-menu
; entry for every user, an entry in Windows' list of installed programs, and an uninstaller that
; removes exactly what was installed and nothing the user put beside it.
;   makensis -DVERSION=1.0.0 -DICON=<program icon> -DINSTALL_LIST=<file>
;            -DUNINSTALL_LIST=<file> -DOUTFILE=<installer.exe> -DHOME_PAGE=<address> quarnel.nsi
; scripts/windows/build.sh writes both lists from the program folder.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestSupportedOS Win10
ManifestDPIAware true

!include "MUI2.nsh"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quarnel"

Name "Quarnel"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Quarnel"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Quarnel"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Quarnel ${VERSION} Setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "The Quarnel developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Function un.onInit
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section
    !include "${INSTALL_LIST}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\Quarnel.lnk" "$INSTDIR\quarnel.exe"
    WriteRegStr HKLM "${KEY}" "DisplayName" "Quarnel"
    WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${KEY}" "Publisher" "The Quarnel developers"
    WriteRegStr HKLM "${KEY}" "URLInfoAbout" "http://${HOME_PAGE}"
    WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\quarnel.exe"
    WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    !include "${UNINSTALL_LIST}"
    Delete "$INSTDIR\uninstall.exe"
    Delete "$SMPROGRAMS\Quarnel.lnk"
    DeleteRegKey HKLM "${KEY}"
    ; Only when empty: whatever the user put there stays.
    RMDir "$INSTDIR"
SectionEnd
