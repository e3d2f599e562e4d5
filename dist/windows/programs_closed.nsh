; The installer and the uninstaller change nothing while a program of the
; installation runs: its files cannot be replaced or removed then, and an
; upgrade that met them half-way would leave a broken installation. Each
; program holds the named mutex below while it runs (platform/running_mark.h);
; one held in another user's session is there too, though that user's
; mutex may refuse us access. Retry looks again; Cancel, and a silent run,
; ends with exit code 32 (the sharing violation's number), having changed
; nothing. Included at the top of the template; its two functions are
; called first thing in .onInit and un.onInit.
!define VELQUOR_RUNNING_MARK "Global\VelquorMixerDemoRunning"
!define VELQUOR_EXIT_PROGRAMS_RUNNING 32

!macro VelquorProgramsClosed UN
Function ${UN}VelquorProgramsClosed
  Push $0
  Push $1
  look:
    ; SYNCHRONIZE access is all there is to ask for.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${VELQUOR_RUNNING_MARK}") p.r0 ?e'
    Pop $1
    StrCmp $0 0 0 running
    ; ERROR_ACCESS_DENIED: it exists, held by another user.
    StrCmp $1 5 running closed
  running:
    StrCmp $0 0 +2
      System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Velquor Mixer Demo is running (the mixer, velquor_ctl or velquor_board, perhaps for another user).$\n$\nClose Velquor Mixer Demo first, then choose Retry." \
      /SD IDCANCEL IDRETRY look
    SetErrorLevel ${VELQUOR_EXIT_PROGRAMS_RUNNING}
    Quit
  closed:
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro VelquorProgramsClosed ""
!insertmacro VelquorProgramsClosed "un."
