// A stand-in mixer for the server's own tests: the real web server and page
// on a state held here, without a link. Each command a page sends changes
// the state and is told to every page, as the mixer's session does. Prints
// "Remote page: ADDRESS" on standard output once it serves, as the mixer
// does, and runs until it is stopped.
//   remote_probe [ADDRESS[:PORT]]      (127.0.0.1:0 by default: a free port)
#include <QCoreApplication>
#include <cstdio>

#include "remote/remote_command.h"
#include "remote/remote_listen.h"
#include "remote/remote_messages.h"
#include "remote/remote_page.h"
#include "remote/remote_server.h"
#include "remote/remote_token.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TRemoteEndpoint endpoint;
  endpoint.Port = 0;
  std::string error;
  if (argc > 1 && !ParseRemoteListen(argv[1], endpoint, error)) {
    std::fprintf(stderr, "remote_probe: %s\n", error.c_str());
    return 2;
  }
  TRemoteServer server;
  TRemoteView view;
  view.Step.State.Positions.fill(kStartupPosition);
  view.Link.Kind = TLinkState::TKind::Open;
  view.Link.PortNumber = 1;
  const auto state = [&] { return std::make_shared<const std::string>(RemoteStateMessage(view)); };
  QObject::connect(&server, &TRemoteServer::Joined, [&](int Client) {
    server.Send(Client, std::make_shared<const std::string>(RemoteHelloMessage(Client)));
    server.Send(Client, state());
  });
  QObject::connect(&server, &TRemoteServer::Received, [&](int Client, const std::string& Text) {
    const auto command = ParseRemoteCommand(Text);
    if (!command) {
      server.Close(Client, kCloseInvalidPayload);
      return;
    }
    TMixerStep step;
    step.State = view.Step.State;
    view.Step = step;
    switch (command->Kind) {
      case TRemoteCommand::TKind::Fader:
        view.Step.State.Position(command->Output) = command->Position;
        view.Step.FaderFrom[static_cast<std::size_t>(command->Output)] = Client;
        break;
      case TRemoteCommand::TKind::Monitor:
        view.Step.State.MonitorSource = command->MonitorSource;
        view.Step.MonitorSourceFrom = Client;
        break;
      case TRemoteCommand::TKind::Mute:
        view.Step.State.Muted = command->Muted;
        view.Step.MutedFrom = Client;
        break;
      case TRemoteCommand::TKind::Reload:
        server.Broadcast(std::make_shared<const std::string>(RemoteReloadedMessage(Client)));
        return;
    }
    server.Broadcast(state());
  });
  QString startError;
  if (!server.Start(endpoint, NewRemoteToken(), BuildRemotePage(), startError)) {
    std::fprintf(stderr, "remote_probe: %s\n", startError.toLocal8Bit().constData());
    return 3;
  }
  std::printf("Remote page: %s\n", server.PageAddress().toUtf8().constData());
  std::fflush(stdout);
  return app.exec();
}
