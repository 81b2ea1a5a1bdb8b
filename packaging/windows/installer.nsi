; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer, made by tools/windows/package.sh, which defines VERSION, OUTFILE, FILES (the
; folder holding install-files.nsh and uninstall-files.nsh, the very files of the zip), SIZE_KB, ICON
; and LICENSE. For the user alone or for all users (asked, or /CurrentUser or /AllUsers); /S installs
; and uninstalls silently. The uninstaller removes what was installed and leaves the settings file.
;
; It starts with the user's own rights: an install for the user alone never asks for more. Taking
; "all users" (on the page, or /AllUsers) without administrator rights runs the installer again
; with them, which Windows asks the user to allow (UAC); so does the uninstaller of such an install.
Unicode true
Target amd64-unicode

!define APP "norvo-config"
!define APPNAME "Norvo CONFIG"
!define PUBLISHER "Norvo CONFIG developers"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define PROGID "NorvoConfig.Profile"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTKEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTKEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

Name "${APPNAME} ${VERSION}"
OutFile "${OUTFILE}"
; MultiUser's Highest would ask every administrator for elevation at the start, before the choice;
; the choice asks for it instead (ElevateForAllUsers).
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${APPNAME}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${APPNAME} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 3 or later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${APP}.exe"

!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
Page custom UsersPage UsersPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

; Whether this process may install for all users.
!macro HasAdminRights RESULT
    UserInfo::GetAccountType
    Pop ${RESULT}
    StrCmp ${RESULT} "Admin" +3
    StrCmp ${RESULT} "Power" +2
    StrCpy ${RESULT} ""
!macroend

; Runs PROGRAM again with administrator rights, which Windows asks the user to allow, with the
; parameters given and /AllUsers, waits for it, and ends this one. 740 (elevation required) when
; the user did not allow it.
!macro ElevateForAllUsers PROGRAM
    ${GetParameters} $R0
    ${GetOptions} $R0 "/AllUsers" $R1
    IfErrors 0 +2
        StrCpy $R0 "$R0 /AllUsers"
    ClearErrors
    ExecShellWait "runas" "${PROGRAM}" "$R0"
    IfErrors 0 +2
        SetErrorLevel 740
    Quit
!macroend

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "${APPNAME} needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    ${GetParameters} $R0
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        !insertmacro HasAdminRights $R1
        ${If} $R1 == ""
            !insertmacro ElevateForAllUsers "$EXEPATH"
        ${EndIf}
    ${EndIf}
    !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
    SetRegView 64
    ${GetParameters} $R0
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        !insertmacro HasAdminRights $R1
        ${If} $R1 == ""
            ; The uninstaller runs from a copy of itself; the one in the folder is run again.
            !insertmacro ElevateForAllUsers "$INSTDIR\uninstall.exe"
        ${EndIf}
    ${EndIf}
    !insertmacro MULTIUSER_UNINIT
FunctionEnd

; "Choose Users", shown to everyone: all users (with administrator rights, asked for when taken)
; or the user alone (no rights needed).
Var UsersPage.AllUsers
Var UsersPage.CurrentUser

Function UsersPage
    !insertmacro MUI_HEADER_TEXT "Choose Users" "Install ${APPNAME} for you alone or for all users."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 30u "Install for all users of this computer (in Program Files; \
        Windows asks for administrator rights), or for you alone (in your own folder; no rights \
        needed)."
    Pop $0
    ${NSD_CreateRadioButton} 15u 40u -15u 12u "&All users (asks for administrator rights)"
    Pop $UsersPage.AllUsers
    ReadEnvStr $1 USERNAME
    ${NSD_CreateRadioButton} 15u 60u -15u 12u "&Only for me ($1)"
    Pop $UsersPage.CurrentUser
    ${If} $MultiUser.InstallMode == "AllUsers"
        ${NSD_Check} $UsersPage.AllUsers
    ${Else}
        ${NSD_Check} $UsersPage.CurrentUser
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function UsersPageLeave
    ${NSD_GetState} $UsersPage.AllUsers $0
    ${If} $0 == ${BST_CHECKED}
        !insertmacro HasAdminRights $1
        ${If} $1 == ""
            !insertmacro ElevateForAllUsers "$EXEPATH"
        ${EndIf}
        Call MultiUser.InstallMode.AllUsers
    ${Else}
        Call MultiUser.InstallMode.CurrentUser
    ${EndIf}
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    !include "${FILES}\install-files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; SHCTX is HKLM for all users, HKCU for the user alone (MultiUser sets it).
    CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\${APP}.exe" "" "$INSTDIR\${APP}.exe" 0

    ; .norvo settings files open with the program, under its icon.
    WriteRegStr SHCTX "Software\Classes\.norvo" "" "${PROGID}"
    WriteRegStr SHCTX "Software\Classes\.norvo" "Content Type" "application/x-norvo-profile"
    WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "Norvo tracker settings"
    WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\${APP}.exe,0"
    WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\${APP}.exe" "%1"'
    WriteRegStr SHCTX "Software\Classes\Applications\${APP}.exe\SupportedTypes" ".norvo" ""

    ; "Apps & features".
    WriteRegStr SHCTX "${UNINSTKEY}" "DisplayName" "${APPNAME}"
    WriteRegStr SHCTX "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTKEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\${APP}.exe,0"
    WriteRegStr SHCTX "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
    WriteRegStr SHCTX "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
    WriteRegDWORD SHCTX "${UNINSTKEY}" "EstimatedSize" ${SIZE_KB}
    WriteRegDWORD SHCTX "${UNINSTKEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTKEY}" "NoRepair" 1

    ; Explorer shows the new association at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    !include "${FILES}\uninstall-files.nsh"
    Delete "$INSTDIR\uninstall.exe"
    ; Empty only: a settings file beside the program (DURUzuv.ini) stays, and so does its folder.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\${APPNAME}.lnk"

    ; The association goes only while it is still this program's.
    ReadRegStr $0 SHCTX "Software\Classes\.norvo" ""
    StrCmp $0 "${PROGID}" 0 +2
        DeleteRegKey SHCTX "Software\Classes\.norvo"
    DeleteRegKey SHCTX "Software\Classes\${PROGID}"
    DeleteRegKey SHCTX "Software\Classes\Applications\${APP}.exe"
    DeleteRegKey SHCTX "${UNINSTKEY}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
