; The Windows installer of GRUX!: a 64-bit installer that puts the VST3
; bundle into the 64-bit Common Files VST3 folder, where every VST3 host
; looks, and the factory presets into the folder for every user's VST3
; presets (ProgramData\VST3 Presets), the user manual into the program's
; folder with a shortcut in the Start menu, and registers an uninstaller
; under Add/Remove Programs.
;
; Made by scripts/package.sh, which defines:
;   VERSION    the release, three numbers (major.minor.micro)
;   PRODUCT    the plug-in's name, as Add/Remove Programs lists it
;   COMPANY    the vendor, whose folders hold the uninstaller and the presets
;   FULL_NAME  the vendor's and the product's name, for the version information
;   BUNDLE     the name of the VST3 bundle (without .vst3) and of the uninstaller
;   PAYLOAD    the folder holding what is installed (GRUX.vst3, the presets' folder,
;              the manual's folder Manual)
;   SIZE_KB    the installed size in KiB, for Add/Remove Programs
;   LICENSE    the licence text shown before installing
;   OUTFILE    the installer to write
;   PRESETS    the presets' folder in PAYLOAD, named as hosts look for it
;              under the vendor's folder of VST3 presets
;
; Silent use: "GRUX-<version>-windows-x64-setup.exe /S" installs, and
; "Uninstall GRUX.exe /S" (in the folder below) removes everything again.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${COMPANY} ${BUNDLE}"
!define UNINSTALLER "Uninstall ${BUNDLE}.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; Only the uninstaller lives here; the plug-in goes where the format says.
InstallDir "$PROGRAMFILES64\${COMPANY}\${BUNDLE}"
ShowInstDetails show
ShowUninstDetails show

; Version information, as the module carries it.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${FULL_NAME} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${FULL_NAME}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COMPANY}, GNU General Public License version 3"

!include "MUI2.nsh"
!define MUI_ABORTWARNING
!define MUI_LICENSEPAGE_TEXT_TOP "GRUX! is free software under the GNU General Public License version 3."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Every folder the installer puts on the system, as (parent, folder): the
; installer copies PAYLOAD\folder into the parent, replacing an older copy
; whole; the uninstaller deletes it and the parent if that is left empty.
; A new kind of file is one more line here and one more folder in the
; payload. ($APPDATA is every user's, ProgramData: see .onInit.)
!macro GruxFolders ACTION
    !insertmacro ${ACTION} "$COMMONFILES64\VST3" "${BUNDLE}.vst3"
    !insertmacro ${ACTION} "$APPDATA\VST3 Presets\${COMPANY}" "${PRESETS}"
    !insertmacro ${ACTION} "$INSTDIR" "Manual"
!macroend

; The manual's entry in every user's Start menu, under the vendor's folder.
!define MANUAL_SHORTCUT_FOLDER "$SMPROGRAMS\${COMPANY}"
!define MANUAL_SHORTCUT "${MANUAL_SHORTCUT_FOLDER}\${PRODUCT} manual.lnk"

!macro InstallFolder PARENT FOLDER
    RMDir /r "${PARENT}\${FOLDER}"
    SetOutPath "${PARENT}"
    File /r "${PAYLOAD}\${FOLDER}"
!macroend

!macro RemoveFolder PARENT FOLDER
    RMDir /r "${PARENT}\${FOLDER}"
    RMDir "${PARENT}"
!macroend

; Shell folders are every user's (ProgramData for $APPDATA), in the
; installer and the uninstaller alike.
Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "GRUX!" Main
    SectionIn RO
    !insertmacro GruxFolders InstallFolder

    CreateDirectory "${MANUAL_SHORTCUT_FOLDER}"
    CreateShortcut "${MANUAL_SHORTCUT}" "$INSTDIR\Manual\index.html"

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    !insertmacro GruxFolders RemoveFolder
    RMDir "$APPDATA\VST3 Presets"
    Delete "${MANUAL_SHORTCUT}"
    RMDir "${MANUAL_SHORTCUT_FOLDER}"

    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${COMPANY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
