// Tells when the JACK server goes away. RtMidi's JACK clients do not notice
// a server that ends: their ports still list and their sends still succeed,
// and a client of a server that has ended must be closed before a new server
// with that name starts (closing it later crashes inside the JACK library).
// So the surface keeps one small client of its own whose shutdown callback
// says at once that the server has gone (a client of the MIDI ports module,
// midi_module.h). The callback runs on JACK's thread;
// Gone is called there, once. Without JACK in the build, Start fails.
#pragma once

#include <functional>

class TJackWatch {
public:
  explicit TJackWatch(std::function<void()> Gone);
  ~TJackWatch();
  TJackWatch(const TJackWatch&) = delete;
  TJackWatch& operator=(const TJackWatch&) = delete;

  // Connects to the server (never starts one). False when none runs.
  bool Start();
  // Closes the client (after the server went, before a new one starts).
  void Stop();
  bool Running() const;

private:
  // The module's shutdown callback, with this watch as its argument.
  static void Shutdown(void* Watch);

  void* FWatch = nullptr;  // the module's handle while a client runs
  std::function<void()> FGone;
};
