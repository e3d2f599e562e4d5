// One mixer per user session. The board's port is exclusive, so a second
// mixer (a scene double-clicked while one runs) could never reach the board:
// instead a second start hands its scene to the running mixer, or asks it to
// come to the front, and ends. The first mixer listens on a local socket
// (QLocalServer: a Unix socket in the user's runtime folder, a named pipe on
// Windows) whose name is the user's and the session's (MixerInstanceName);
// only the same user may connect. A request is one line of UTF-8, "open
// PATH" (an absolute path) or "raise", answered "ok" once taken. Requests
// that come before the window is there (during the port dialog) wait for it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalServer;

// The name of this user session's mixer: per user, and per display (X11,
// Wayland) where there are several; empty where the mixer has no session
// to share (Qt's offscreen and minimal platforms), so every such mixer runs
// on its own. Needs the QGuiApplication.
QString MixerInstanceName();

class TSingleInstance : public QObject {
  Q_OBJECT
public:
  // Handlers of what a second start asks for.
  struct THandlers {
    std::function<void(const QString& ScenePath)> OpenScene;
    std::function<void()> Raise;
  };

  // Name empty: no single instance (every call below says "first").
  explicit TSingleInstance(const QString& Name, QObject* Parent = nullptr);
  ~TSingleInstance() override;

  // True when another mixer of this name took the request (ScenePath, made
  // absolute, or a raise when it is empty): this start should end. False
  // when this is the first, which then listens; also when the first did not
  // answer within a few seconds (a hung mixer must not stop the user from
  // starting one), or the name cannot be listened on.
  bool HandedOver(const QString& ScenePath);

  // From now on requests go to Handlers, those waiting first.
  void Serve(THandlers Handlers);

private:
  void Accept();
  void Take(const QString& Request);

  QString FName;
  QLocalServer* FServer = nullptr;
  THandlers FHandlers;
  bool FServing = false;
  QStringList FWaiting;
};
