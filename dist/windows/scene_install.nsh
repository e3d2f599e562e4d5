; Velquor scenes (*.vq) open in the mixer: a file type of the installer's own,
; written where the installation's shell context puts it (all users or the
; user alone). Included by the installer's install section.
WriteRegStr SHCTX "Software\Classes\.vq" "" "VelquorMixerDemo.Scene"
WriteRegStr SHCTX "Software\Classes\.vq" "Content Type" "application/x-velquor-scene"
WriteRegStr SHCTX "Software\Classes\.vq" "PerceivedType" "text"
WriteRegStr SHCTX "Software\Classes\VelquorMixerDemo.Scene" "" "Velquor mixer scene"
WriteRegStr SHCTX "Software\Classes\VelquorMixerDemo.Scene\DefaultIcon" "" "$INSTDIR\velquor_scene.ico"
WriteRegStr SHCTX "Software\Classes\VelquorMixerDemo.Scene\shell\open\command" "" '"$INSTDIR\velquor_mix_demo.exe" "%1"'
; Explorer shows the new type without a restart.
System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
