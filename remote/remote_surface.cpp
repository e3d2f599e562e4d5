/*
 * Ties the web server's pages to the mixer's session in both directions. Commands come in through
 * the server's Received signal, are parsed in Take and go to the session under the page's surface
 * id, so the session knows who moved what. The session's signals go out as broadcasts of one
 * shared text. FLastStep remembers the last step, so that a page joining later, or a change of
 * link or scene, can be answered with a full state message.
 */
#include "remote/remote_surface.h"

#include <memory>

#include "remote/remote_command.h"
#include "remote/remote_messages.h"
#include "remote/remote_page.h"

namespace {
TRemoteServer::TText Shared(std::string Text) { return std::make_shared<const std::string>(std::move(Text)); }
}  // namespace

TRemoteSurface::TRemoteSurface(TMixerSession& Session, QObject* Parent)
    : QObject(Parent), FSession(Session) {
  FLastStep.State = Session.State();
  connect(&FServer, &TRemoteServer::Joined, this, &TRemoteSurface::Join);
  connect(&FServer, &TRemoteServer::Received, this, &TRemoteSurface::Take);
  connect(&FServer, &TRemoteServer::Left, this, &TRemoteSurface::Leave);
  connect(&FSession, &TMixerSession::Sent, this, &TRemoteSurface::TellState);
  connect(&FSession, &TMixerSession::LinkChanged, this, &TRemoteSurface::TellAgain);
  connect(&FSession, &TMixerSession::SceneChanged, this, &TRemoteSurface::TellAgain);
  connect(&FSession, &TMixerSession::ProgramReloaded, this,
          [this](TSurfaceId From) { FServer.Broadcast(Shared(RemoteReloadedMessage(From))); });
}

TRemoteSurface::~TRemoteSurface() { Stop(); }

bool TRemoteSurface::Start(const TRemoteEndpoint& Endpoint, const std::string& Token, QString& Error) {
  // Also clears FSurfaces, which the stop inside FServer.Start would leave filled.
  Stop();
  return FServer.Start(Endpoint, Token, BuildRemotePage(), Error);
}

void TRemoteSurface::Stop() {
  FServer.Stop();
  // The server emits no Left for pages closed by its Stop, so their entries are dropped here.
  FSurfaces.clear();
}

void TRemoteSurface::Join(int Client) {
  const TSurfaceId surface = FSession.AddSurface();
  FSurfaces[Client] = surface;
  // The hello goes first: it carries the page's surface id, and the outbox is filled in this
  // order.
  FServer.Send(Client, Shared(RemoteHelloMessage(surface)));
  TMixerStep now = FLastStep;
  now.State = FSession.State();
  FServer.Send(Client, StateText(now));
}

void TRemoteSurface::Take(int Client, const std::string& Text) {
  const auto surface = FSurfaces.find(Client);
  if (surface == FSurfaces.end()) return;  // the page left meanwhile
  const std::optional<TRemoteCommand> command = ParseRemoteCommand(Text);
  if (!command) {
    // The entry in FSurfaces stays until the server reports Left.
    FServer.Close(Client, kCloseInvalidPayload);
    return;
  }
  const TSurfaceId from = surface->second;
  switch (command->Kind) {
    case TRemoteCommand::TKind::Fader:
      FSession.OfferFader(from, command->Output, command->Position);
      break;
    case TRemoteCommand::TKind::Monitor:
      FSession.ChooseMonitorSource(from, command->MonitorSource);
      break;
    case TRemoteCommand::TKind::Mute:
      FSession.SetMuted(from, command->Muted);
      break;
    case TRemoteCommand::TKind::Reload:
      FSession.ReloadProgram(from);
      break;
  }
}

void TRemoteSurface::Leave(int Client) { FSurfaces.erase(Client); }

void TRemoteSurface::TellState(const TMixerStep& Step) {
  // Remembered even with no page open, since Join builds a new page's first state from it.
  FLastStep = Step;
  if (FSurfaces.empty()) return;
  FServer.Broadcast(StateText(Step));
}

void TRemoteSurface::TellAgain() {
  // Only the state is refreshed; the rest of the last step is repeated as it was.
  FLastStep.State = FSession.State();
  if (FSurfaces.empty()) return;
  FServer.Broadcast(StateText(FLastStep));
}

TRemoteServer::TText TRemoteSurface::StateText(const TMixerStep& Step) const {
  return Shared(RemoteStateMessage({Step, FSession.Link(), FSession.SceneName(), FSession.SceneModified()}));
}
