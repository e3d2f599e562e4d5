; Who an installation is for, which the installer asks on its options page:
; the user alone ("for me only": no administrator rights, the folder
; %LOCALAPPDATA%\Programs\Velquor Mixer Demo, the user's Start menu, PATH and
; registry) or everyone on the computer (administrator rights, Program
; Files, the computer's Start menu, PATH and registry). The installer runs
; without elevation; "for everyone" starts it again elevated, once.
; An installed copy's choice and folder are kept for the next upgrade, /S
; included; /ALLUSERS and /CURRENTUSER choose on the command line, /D= the
; folder. Included by the template, which defines VELQUOR_UNINSTALL_KEY and
; VELQUOR_INSTALL_DIRECTORY first.
!include LogicLib.nsh
!include FileFunc.nsh

Var VELQUOR_FOR_EVERYONE  ; 1: everyone, 0: the user alone
Var VELQUOR_KEPT_MODE     ; the installed copy's choice; empty without one
Var VELQUOR_KEPT_DIR      ; the installed copy's folder
Var VELQUOR_GIVEN_DIR     ; the folder of /D=; empty without one

; Whether this process may write for everyone (an elevated administrator).
!macro VelquorIsAdmin Result
  UserInfo::GetAccountType
  Pop ${Result}
  ${If} ${Result} == "Admin"
    StrCpy ${Result} 1
  ${Else}
    StrCpy ${Result} 0
  ${EndIf}
!macroend

; The shell context and the folder of the choice in $VELQUOR_FOR_EVERYONE.
Function VelquorApplyMode
  ${If} $VELQUOR_FOR_EVERYONE == 1
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\${VELQUOR_INSTALL_DIRECTORY}"
  ${Else}
    SetShellVarContext current
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${VELQUOR_INSTALL_DIRECTORY}"
  ${EndIf}
  ${If} $VELQUOR_KEPT_MODE == $VELQUOR_FOR_EVERYONE
  ${AndIf} $VELQUOR_KEPT_DIR != ""
    StrCpy $INSTDIR $VELQUOR_KEPT_DIR
  ${EndIf}
  ${If} $VELQUOR_GIVEN_DIR != ""
    StrCpy $INSTDIR $VELQUOR_GIVEN_DIR
  ${EndIf}
FunctionEnd

; In .onInit: the choice kept, else the command line's, else the user alone.
; DefaultDir is the InstallDir that $INSTDIR holds when /D= was not given.
Function VelquorChooseMode
  Exch $0
  Push $1
  Push $2
  ${If} $INSTDIR != $0
    StrCpy $VELQUOR_GIVEN_DIR $INSTDIR
  ${EndIf}
  StrCpy $VELQUOR_FOR_EVERYONE 0
  ReadRegStr $VELQUOR_KEPT_DIR HKLM "${VELQUOR_UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${VELQUOR_UNINSTALL_KEY}" "UninstallString"
  ${If} $1 != ""
    ; An installation for everyone (0.2.0 wrote no InstallLocation).
    StrCpy $VELQUOR_KEPT_MODE 1
  ${Else}
    ReadRegStr $VELQUOR_KEPT_DIR HKCU "${VELQUOR_UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $1 HKCU "${VELQUOR_UNINSTALL_KEY}" "UninstallString"
    ${If} $1 != ""
      StrCpy $VELQUOR_KEPT_MODE 0
    ${EndIf}
  ${EndIf}
  ${If} $VELQUOR_KEPT_MODE != ""
    StrCpy $VELQUOR_FOR_EVERYONE $VELQUOR_KEPT_MODE
  ${EndIf}
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/ALLUSERS" $2
  ${IfNot} ${Errors}
    StrCpy $VELQUOR_FOR_EVERYONE 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $1 "/CURRENTUSER" $2
  ${IfNot} ${Errors}
    StrCpy $VELQUOR_FOR_EVERYONE 0
  ${EndIf}
  ; For everyone without the rights: once more, elevated (Windows asks).
  ; Silent, this one waits for it.
  !insertmacro VelquorIsAdmin $2
  ${If} $VELQUOR_FOR_EVERYONE == 1
  ${AndIf} $2 == 0
    Call VelquorRunElevated
  ${EndIf}
  Call VelquorApplyMode
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; Starts this installer again for everyone, elevated, with the folder given,
; and ends this one.
Function VelquorRunElevated
  StrCpy $R9 "/ALLUSERS"
  ${If} ${Silent}
    StrCpy $R9 "/S $R9"
  ${EndIf}
  ${If} $VELQUOR_GIVEN_DIR != ""
    StrCpy $R9 "$R9 /D=$VELQUOR_GIVEN_DIR"
  ${EndIf}
  ${If} ${Silent}
    ExecShellWait "runas" "$EXEPATH" "$R9"
  ${Else}
    ExecShell "runas" "$EXEPATH" "$R9"
  ${EndIf}
  Quit
FunctionEnd

; Leaving the options page: the choice made there, for everyone once more
; elevated if this process has not the rights.
Function VelquorModeChosen
  Push $0
  !insertmacro MUI_INSTALLOPTIONS_READ $VELQUOR_FOR_EVERYONE "NSIS.InstallOptions.ini" "Field 3" "State"
  !insertmacro VelquorIsAdmin $0
  ${If} $VELQUOR_FOR_EVERYONE == 1
  ${AndIf} $0 == 0
    Call VelquorRunElevated
  ${EndIf}
  Call VelquorApplyMode
  Pop $0
FunctionEnd

; The finish page's "Run": the mixer as the user who is logged on, never
; elevated (settings in the user's profile, files dropped from Explorer
; taken). An installer for everyone runs elevated: the shell (Explorer),
; which runs as the user, starts it.
Function VelquorRunMixer
  ${If} $VELQUOR_FOR_EVERYONE == 1
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\velquor_mix_demo.exe"'
  ${Else}
    Exec '"$INSTDIR\velquor_mix_demo.exe"'
  ${EndIf}
FunctionEnd

; In un.onInit: the uninstaller's own installation, for everyone or for
; the user alone, by where its entry is; for everyone, elevated.
Function un.VelquorUninstallMode
  Push $0
  Push $1
  ReadRegStr $0 HKLM "${VELQUOR_UNINSTALL_KEY}" "UninstallString"
  ${If} $0 == '"$INSTDIR\Uninstall.exe"'
    StrCpy $VELQUOR_FOR_EVERYONE 1
    SetShellVarContext all
    !insertmacro VelquorIsAdmin $1
    ${If} $1 == 0
      ${GetParameters} $1
      ${If} ${Silent}
        ExecShellWait "runas" "$EXEPATH" "$1"
      ${Else}
        ExecShell "runas" "$EXEPATH" "$1"
      ${EndIf}
      Quit
    ${EndIf}
  ${Else}
    StrCpy $VELQUOR_FOR_EVERYONE 0
    SetShellVarContext current
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
