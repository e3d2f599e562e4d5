#include "midi/jack_watch.h"

#include "midi/midi_module_loader.h"

struct TJackWatch::TState {
  void* Watch = nullptr;  // the module's handle
  std::function<void()>* Gone = nullptr;
  static void Shutdown(void* Arg) { (*static_cast<TState*>(Arg)->Gone)(); }
};

TJackWatch::TJackWatch(std::function<void()> Gone) : FGone(std::move(Gone)) {}

TJackWatch::~TJackWatch() { Stop(); }

bool TJackWatch::Start() {
  Stop();
#if VELQUOR_HAVE_RTMIDI
  const TMidiModule* module = MidiModule().Module;
  if (!module) return false;
  auto state = std::make_unique<TState>();
  state->Gone = &FGone;
  state->Watch = module->StartJackWatch(&TState::Shutdown, state.get());
  if (!state->Watch) return false;
  FState = std::move(state);
  return true;
#else
  return false;
#endif
}

void TJackWatch::Stop() {
  // A watch runs only with the module loaded.
  if (FState) MidiModule().Module->StopJackWatch(FState->Watch);
  FState.reset();
}

bool TJackWatch::Running() const { return FState != nullptr; }
