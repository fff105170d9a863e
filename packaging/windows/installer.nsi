; The Windows installer of GRUX!: a 64-bit installer that puts the VST3
; bundle into the 64-bit Common Files VST3 folder, where every VST3 host
; looks, and the factory presets into the folder for every user's VST3
; presets (ProgramData\VST3 Presets), the user manual into the program's
; folder with a shortcut in the Start menu, and registers an uninstaller
; under Add/Remove Programs.
;
; It keeps the list of the files it installed beside the uninstaller and
; touches nothing else: installing again or a newer version first deletes
; the files of that list (so a factory preset a newer version no longer has
; does not stay), and the uninstaller deletes exactly them. A preset the
; user saved beside the factory presets stays.
;
; Made by packaging/windows/make-installer.sh, which defines:
;   PAYLOAD    the folder holding what is installed (GRUX.vst3, the presets' folder,
;              the manual's folder Manual)
;   FILES      the generated list of the payload's files and where each goes
;   OUTFILE    the installer to write
; and, from what the build states:
;   VERSION    the release, three numbers (major.minor.micro)
;   PRODUCT    the plug-in's name, as Add/Remove Programs lists it
;   COMPANY    the vendor, whose folders hold the uninstaller and the presets
;   FULL_NAME  the vendor's and the product's name, for the version information
;   BUNDLE     the name of the VST3 bundle (without .vst3) and of the uninstaller
;   SIZE_KB    the installed size in KiB, for Add/Remove Programs
;   LICENSE    the licence text shown before installing (given to it)
;   PRESETS    the presets' folder in PAYLOAD, named as hosts look for it
;              under the vendor's folder of VST3 presets
;
; Silent use: "GRUX-<version>-windows-x64-setup.exe /S" installs, and
; "Uninstall GRUX.exe /S" (in the folder below) removes it again.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${COMPANY} ${BUNDLE}"
!define UNINSTALLER "Uninstall ${BUNDLE}.exe"
!define INSTALLED_LIST "installed-files.txt"
!define VST3_FOLDER "$COMMONFILES64\VST3\${BUNDLE}.vst3"
!define PRESETS_FOLDER "$APPDATA\VST3 Presets\${COMPANY}\${PRESETS}"
; The manual's entry in every user's Start menu, under the vendor's folder.
!define MANUAL_SHORTCUT_FOLDER "$SMPROGRAMS\${COMPANY}"
!define MANUAL_SHORTCUT "${MANUAL_SHORTCUT_FOLDER}\${PRODUCT} manual.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${FULL_NAME} ${VERSION}"
; The uninstaller, the list of installed files and the manual live here;
; the plug-in goes where the format says.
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
!include "nsDialogs.nsh"
!include "TextFunc.nsh"
!include "${FILES}"

; The product's own icon for the installer, the uninstaller and (through
; the uninstaller) the entry in Add or remove programs.
!define MUI_ICON "${__FILEDIR__}\grux.ico"
!define MUI_UNICON "${__FILEDIR__}\grux.ico"
; ...and our own picture beside the first and last pages.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}\installer-side.bmp"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TITLE "${PRODUCT} ${VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION} by ${COMPANY}, the three-band \
    multiband compressor that compresses every band upwards and downwards at once, as a VST3 \
    plug-in for 64-bit Windows hosts.$\r$\n$\r$\nClose your audio software before you go on."
!insertmacro MUI_PAGE_WELCOME
!define MUI_LICENSEPAGE_TEXT_TOP "GRUX! is free software under the GNU General Public License version 3."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom WherePage
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "${PRODUCT} ${VERSION} is installed"
!define MUI_FINISHPAGE_TEXT "Let your host rescan its VST3 plug-ins: it finds ${PRODUCT} under \
    ${COMPANY}, and its factory presets in the host's preset browser."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "This removes ${PRODUCT}: the VST3 plug-in in \
    ${VST3_FOLDER}, the factory presets it installed in ${PRESETS_FOLDER}, and this uninstaller. \
    Presets you saved in that folder yourself stay."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Where everything goes, shown before anything is installed. There is
; nothing to choose: VST3 hosts look in these folders only.
Function WherePage
    !insertmacro MUI_HEADER_TEXT "Where ${PRODUCT} goes" "The folders every VST3 host searches."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 10u "The VST3 plug-in:"
    Pop $0
    ${NSD_CreateLabel} 12u 11u -12u 10u "${VST3_FOLDER}"
    Pop $0
    ${NSD_CreateLabel} 0 28u 100% 10u "Its factory presets, for every user:"
    Pop $0
    ${NSD_CreateLabel} 12u 39u -12u 10u "${PRESETS_FOLDER}"
    Pop $0
    ${NSD_CreateLabel} 0 56u 100% 10u "The user manual (with a shortcut in the Start menu) and the uninstaller:"
    Pop $0
    ${NSD_CreateLabel} 12u 67u -12u 10u "$INSTDIR"
    Pop $0
    ${NSD_CreateLabel} 0 88u 100% 30u "Installing again, a newer version or uninstalling replaces \
        or removes only the files this installer put there: presets you save in the presets \
        folder yourself stay."
    Pop $0
    nsDialogs::Show
FunctionEnd

; Copies a file of the payload into the current output folder and adds it
; to the list of installed files (open in $R9).
!macro GruxInstallFile SOURCE NAME
    File "${PAYLOAD}\${SOURCE}"
    FileWriteUTF16LE $R9 "$OUTDIR\${NAME}$\r$\n"
!macroend

; Deletes every file the list of installed files names, and nothing else.
!macro DeleteInstalledFiles UN
Function ${UN}DeleteInstalledFiles
    ClearErrors
    FileOpen $R8 "$INSTDIR\${INSTALLED_LIST}" r
    IfErrors done
    next:
        ClearErrors
        FileReadUTF16LE $R8 $R7
        IfErrors close
        ${${UN}TrimNewLines} $R7 $R7
        StrCmp $R7 "" next
        Delete $R7
        Goto next
    close:
    FileClose $R8
    Delete "$INSTDIR\${INSTALLED_LIST}"
    done:
FunctionEnd
!macroend
!insertmacro DeleteInstalledFiles ""
!insertmacro DeleteInstalledFiles "un."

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
    ; What an earlier install put in place goes first, so that nothing of
    ; it stays that this version no longer has.
    Call DeleteInstalledFiles

    CreateDirectory "$INSTDIR"
    FileOpen $R9 "$INSTDIR\${INSTALLED_LIST}" w
    FileWriteUTF16LE /BOM $R9 ""
    !insertmacro GruxInstallFiles
    FileClose $R9

    CreateDirectory "${MANUAL_SHORTCUT_FOLDER}"
    CreateShortcut "${MANUAL_SHORTCUT}" "$INSTDIR\Manual\index.html"

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${UNINSTALLER},0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Call un.DeleteInstalledFiles
    ; Folders only once empty: what the user put there stays, with them.
    !insertmacro GruxInstalledFolders
    RMDir "$COMMONFILES64\VST3"
    RMDir "$APPDATA\VST3 Presets\${COMPANY}"
    RMDir "$APPDATA\VST3 Presets"
    Delete "${MANUAL_SHORTCUT}"
    RMDir "${MANUAL_SHORTCUT_FOLDER}"

    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${COMPANY}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
