#include "midi/jack_watch.h"

#if VELQUOR_HAVE_JACK
#include <jack/jack.h>
#endif

#if VELQUOR_HAVE_JACK

struct TJackWatch::TState {
  jack_client_t* Client = nullptr;
  std::function<void()>* Gone = nullptr;
  static void Shutdown(void* Arg) { (*static_cast<TState*>(Arg)->Gone)(); }
};

TJackWatch::TJackWatch(std::function<void()> Gone) : FGone(std::move(Gone)) {}

TJackWatch::~TJackWatch() { Stop(); }

bool TJackWatch::Start() {
  Stop();
  auto state = std::make_unique<TState>();
  state->Gone = &FGone;
  jack_status_t status{};
  state->Client = jack_client_open("Velquor Mixer Demo watch", JackNoStartServer, &status);
  if (!state->Client) return false;
  jack_on_shutdown(state->Client, &TState::Shutdown, state.get());
  if (jack_activate(state->Client) != 0) {
    jack_client_close(state->Client);
    return false;
  }
  FState = std::move(state);
  return true;
}

void TJackWatch::Stop() {
  if (FState && FState->Client) jack_client_close(FState->Client);
  FState.reset();
}

bool TJackWatch::Running() const { return FState != nullptr; }

#else

struct TJackWatch::TState {};
TJackWatch::TJackWatch(std::function<void()> Gone) : FGone(std::move(Gone)) {}
TJackWatch::~TJackWatch() = default;
bool TJackWatch::Start() { return false; }
void TJackWatch::Stop() {}
bool TJackWatch::Running() const { return false; }

#endif
