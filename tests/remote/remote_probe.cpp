// The mixer's session and its web pages without the window, for the
// server's own tests: the real session (on the port of VELQUOR_PROBE_PORT,
// a COM number, or on none), its start-up, and the real web surface. Prints
// "Remote page: ADDRESS" on standard output once it serves, as the mixer
// does, and runs until it is stopped.
//   remote_probe [ADDRESS[:PORT]]      (127.0.0.1:0 by default: a free port)
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "remote/remote_listen.h"
#include "remote/remote_surface.h"
#include "remote/remote_token.h"
#include "session/mixer_session.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TRemoteEndpoint endpoint;
  endpoint.Port = 0;
  std::string error;
  if (argc > 1 && !ParseRemoteListen(argv[1], endpoint, error)) {
    std::fprintf(stderr, "remote_probe: %s\n", error.c_str());
    return 2;
  }
  TMixerSession session;
  if (const char* port = std::getenv("VELQUOR_PROBE_PORT")) {
    QString openError;
    if (!session.Open(std::atoi(port), openError)) {
      std::fprintf(stderr, "remote_probe: %s\n", openError.toLocal8Bit().constData());
      return 3;
    }
  }
  session.RunStartup();
  TRemoteSurface surface(session);
  QString startError;
  if (!surface.Start(endpoint, NewRemoteToken(), startError)) {
    std::fprintf(stderr, "remote_probe: %s\n", startError.toLocal8Bit().constData());
    return 3;
  }
  std::printf("Remote page: %s\n", surface.PageAddress().toUtf8().constData());
  std::fflush(stdout);
  return app.exec();
}
