/*
 * Keeps one watching client in the MIDI module and passes its shutdown callback on to FGone.
 */
#include "midi/jack_watch.h"

#include "midi/midi_module_loader.h"

TJackWatch::TJackWatch(std::function<void()> Gone) : FGone(std::move(Gone)) {}

TJackWatch::~TJackWatch() { Stop(); }

void TJackWatch::Shutdown(void* Watch) { static_cast<TJackWatch*>(Watch)->FGone(); }

bool TJackWatch::Start() {
  // An earlier watch is closed first, or its handle would be lost.
  Stop();
#if VELQUOR_HAVE_RTMIDI
  const TMidiModule* module = MidiModule().Module;
  if (!module) return false;
  FWatch = module->StartJackWatch(&TJackWatch::Shutdown, this);
  return FWatch != nullptr;
#else
  return false;
#endif
}

void TJackWatch::Stop() {
  // A watch runs only with the module loaded.
  if (FWatch) MidiModule().Module->StopJackWatch(FWatch);
  FWatch = nullptr;
}

// Shutdown leaves FWatch set, so this stays true after the server goes until Stop runs.
bool TJackWatch::Running() const { return FWatch != nullptr; }
