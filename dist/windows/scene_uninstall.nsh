; Takes away the scene file type that scene_install.nsh wrote; .vq itself
; only while it is still ours, so that a program that took it over keeps it.
; Included by the uninstaller's section.
ReadRegStr $0 SHCTX "Software\Classes\.vq" ""
StrCmp $0 "VelquorMixerDemo.Scene" 0 +2
  DeleteRegKey SHCTX "Software\Classes\.vq"
DeleteRegKey SHCTX "Software\Classes\VelquorMixerDemo.Scene"
System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
