// The web pages as one surface of the mixer's session: each page that
// joins becomes a surface of its own (so that its own moves are not told
// back to it), hears the hello and the state, and after that every step the
// session sends, every change of the link and of the scene, and each reload
// of the program. What a page sends is read as a command (remote_command.h)
// on the user-interface thread and given to the session: fader moves
// through OfferFader, the coalesced path, so that many pages never make the
// line carry more than its rate. A page that sends anything else is closed
// (1007). Nothing here waits for a page.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <string>

#include "remote/remote_listen.h"
#include "remote/remote_server.h"
#include "session/mixer_session.h"

class TRemoteSurface : public QObject {
  Q_OBJECT

public:
  TRemoteSurface(TMixerSession& Session, QObject* Parent = nullptr);
  ~TRemoteSurface() override;

  // Serves the page at Endpoint with Token; false with Error as
  // TRemoteServer::Start. A running server is stopped first.
  bool Start(const TRemoteEndpoint& Endpoint, const std::string& Token, QString& Error);
  void Stop();
  // The page's address with its token; empty when stopped.
  QString PageAddress() const { return FServer.PageAddress(); }
  int PageCount() const { return FServer.ClientCount(); }
  // Commands from pages that were not read: they came faster than the
  // user-interface thread took them in (TRemoteServer::DroppedMessages).
  std::uint64_t DroppedMessages() const { return FServer.DroppedMessages(); }

private:
  void Join(int Client);
  void Take(int Client, const std::string& Text);
  void Leave(int Client);
  void TellState(const TMixerStep& Step);
  void TellAgain();
  // The state message of Step, with the link and the scene as they are now.
  TRemoteServer::TText StateText(const TMixerStep& Step) const;

  TMixerSession& FSession;
  TRemoteServer FServer;
  std::map<int, TSurfaceId> FSurfaces;  // page -> its surface id
  TMixerStep FLastStep;                 // who moved what in the last step
};
