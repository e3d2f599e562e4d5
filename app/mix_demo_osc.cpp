/*
 * Runs a TOscSurface on the window's session and keeps the reason for a failed start in FError.
 * The constructor and an accepted dialog both go through Listen, which resets FError; Status and
 * TellWhyNot only read it. For the dialog, AddTo comes first and TakeFromDialog after its OK.
 */
#include "app/mix_demo_osc.h"

#include <QMessageBox>
#include <cstdio>

#include "app/mix_demo.h"
#include "app/notice.h"
#ifdef VELQUOR_HAVE_OSC
#include "mixer/mixer_settings.h"
#include "osc/osc_surface.h"
#endif
#if defined(VELQUOR_HAVE_OSC) && defined(VELQUOR_HAVE_REMOTE)
#include "osc/osc_section.h"
#include "remote/remote_dialog.h"
#endif

TMixDemoOsc::TMixDemoOsc(TfrmMain& Window, const TMixDemoCommandLine& CommandLine) : FWindow(Window) {
#ifdef VELQUOR_HAVE_OSC
  FSetup = CommandLine.Osc ? *CommandLine.Osc : ReadOscSettings();
  FSurface = std::make_unique<TOscSurface>(Window.Session());
  Listen();
#else
  (void)CommandLine;
#endif
}

// Defined here because unique_ptr needs the complete TOscSurface, which the header only declares.
TMixDemoOsc::~TMixDemoOsc() = default;

void TMixDemoOsc::Listen() {
#ifdef VELQUOR_HAVE_OSC
  FError.clear();
  // The old listener goes first, so a restart on the same port does not collide with it.
  FSurface->Stop();
  if (FSetup.Enabled && !FSurface->Start(FSetup, FError))
    std::fprintf(stderr, "velquor_mix_demo: %s\n", FError.toLocal8Bit().constData());
#endif
}

QString TMixDemoOsc::Status() const {
#ifdef VELQUOR_HAVE_OSC
  if (!FError.isEmpty()) return FError;
  if (FSurface->Listening()) return QString("Receiving OSC on UDP port %1.").arg(FSurface->Port());
#endif
  return "OSC is not received now.";
}

void TMixDemoOsc::AddTo(TRemoteDialog& Dialog) {
#if defined(VELQUOR_HAVE_OSC) && defined(VELQUOR_HAVE_REMOTE)
  auto* section = new TOscSection(FSetup, Status(), &Dialog);
  FSection = section;
  Dialog.AddSection(section, [section] { return section->Check(); });
#else
  (void)Dialog;
#endif
}

void TMixDemoOsc::TakeFromDialog() {
#if defined(VELQUOR_HAVE_OSC) && defined(VELQUOR_HAVE_REMOTE)
  // The section is the dialog's child and the QPointer clears with it, so call this while the
  // dialog still exists.
  if (!FSection) return;
  const TOscSetup chosen = FSection->Setup();
  // An unchanged set-up is still retried when it is enabled but not listening.
  if (chosen == FSetup && (!FSetup.Enabled || FSurface->Listening())) return;
  if (!WriteOscSettings(chosen))
    QMessageBox::warning(&FWindow, FWindow.windowTitle(),
                         QString("The OSC set-up could not be kept in %1: it is in effect for this run only.")
                             .arg(MixerSettingsPath()));
  FSetup = chosen;
  Listen();
  TellWhyNot();
#endif
}

void TMixDemoOsc::TellWhyNot() {
  if (FError.isEmpty()) return;
  NewNotice(FWindow, FWindow.windowTitle(), FError, "msgOsc")->show();
}
