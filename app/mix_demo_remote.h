// The mixer's web page as the program starts it: on the command line's
// address (--remote, --remote-listen) or else as the settings keep it, and
// the window's "Remote..." (Ctrl+R), whose dialog shows the page's address
// and changes where and whether it is served. While the page is served its
// whole address with the token goes to standard output as one line
// ("Remote page: http://127.0.0.1:8470/#token=..."). A page that cannot be
// served is told over the window once it shows (and on standard error), and
// the mixer goes on without it. The dialog also holds OSC's section (Osc).
// Without the page in the build there is nothing to start.
#pragma once

#include <QString>
#include <memory>

#include "app/mix_demo_options.h"

class TfrmMain;
class TMixDemoOsc;
class TRemoteSurface;

class TMixDemoRemote {
public:
  TMixDemoRemote(TfrmMain& Window, const TMixDemoCommandLine& CommandLine, TMixDemoOsc& Osc);
  ~TMixDemoRemote();
  // Once the window shows: a notice, not modal, when the page could not be served.
  void TellWhyNot();

private:
  void Serve();
  QString ListenNamed() const;
  void ShowDialog();

  TfrmMain& FWindow;
  TMixDemoOsc& FOsc;
#ifdef VELQUOR_HAVE_REMOTE
  std::unique_ptr<TRemoteSurface> FSurface;
  std::string FToken;
  QString FListen;  // as given or kept; empty for loopback
  // Where FListen came from, as the message of an address that will not do names it.
  enum class TListenFrom { CommandLine, Settings, Dialog } FListenFrom = TListenFrom::Settings;
  bool FServe = false;
#endif
  QString FError;
};
