#include "app/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include "platform/foreground.h"

namespace {

constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
// A request is a path and a word; anything longer is no request of ours.
constexpr qint64 kRequestMax = 64 * 1024;
const char* const kOpen = "open ";
const char* const kRaise = "raise";
const char* const kTaken = "ok\n";

// Sends Request to the mixer listening on Name; true once it answered.
bool Ask(const QString& Name, const QString& Request) {
  QLocalSocket Socket;
  Socket.connectToServer(Name);
  if (!Socket.waitForConnected(kConnectMs)) return false;
  // The running mixer may come to the front: the user started this one.
  platform::LetAnotherProgramComeForward();
  Socket.write(Request.toUtf8() + '\n');
  if (!Socket.waitForBytesWritten(kAnswerMs)) return false;
  QByteArray Answer;
  while (!Answer.endsWith('\n') && Socket.waitForReadyRead(kAnswerMs)) Answer += Socket.readAll();
  return Answer == kTaken;
}

// What a display's name may hold in a file name.
QString FileNamePart(QString Text) {
  for (QChar& Character : Text)
    if (!Character.isLetterOrNumber() && Character != '.' && Character != '-') Character = '_';
  return Text;
}

}  // namespace

QString MixerInstanceName() {
  const QString Platform = QGuiApplication::platformName();
  if (Platform == "offscreen" || Platform == "minimal") return {};
#ifdef _WIN32
  // A named pipe, which only this user may open (UserAccessOption).
  return "org.velquor.MixerDemo-" + FileNamePart(qEnvironmentVariable("USERNAME"));
#else
  // The user's runtime folder (XDG_RUNTIME_DIR, else Qt's private one): the
  // user's own; the display names the session within it.
  QString Display = qEnvironmentVariable(Platform.startsWith("wayland") ? "WAYLAND_DISPLAY" : "DISPLAY");
  const QString Folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (Folder.isEmpty()) return {};
  return Folder + "/org.velquor.MixerDemo-" + FileNamePart(Platform + "-" + Display);
#endif
}

TSingleInstance::TSingleInstance(const QString& Name, QObject* Parent) : QObject(Parent), FName(Name) {}

TSingleInstance::~TSingleInstance() = default;

bool TSingleInstance::HandedOver(const QString& ScenePath) {
  if (FName.isEmpty()) return false;
  const QString Request = ScenePath.isEmpty() ? QString(kRaise) : kOpen + QFileInfo(ScenePath).absoluteFilePath();
  if (Ask(FName, Request)) return true;
  FServer = new QLocalServer(this);
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(FServer, &QLocalServer::newConnection, this, &TSingleInstance::Accept);
  if (FServer->listen(FName)) return false;
  // Taken: by a mixer that started at the same moment (ask it), or left by
  // one that ended without removing it (remove it).
  if (FServer->serverError() == QAbstractSocket::AddressInUseError) {
    if (Ask(FName, Request)) return true;
    QLocalServer::removeServer(FName);
    if (FServer->listen(FName)) return false;
  }
  return false;
}

void TSingleInstance::Serve(THandlers Handlers) {
  FHandlers = std::move(Handlers);
  FServing = true;
  const QStringList Waiting = std::move(FWaiting);
  FWaiting.clear();
  for (const QString& Request : Waiting) Take(Request);
}

void TSingleInstance::Accept() {
  while (QLocalSocket* Socket = FServer->nextPendingConnection()) {
    connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] {
      if (!Socket->canReadLine()) {
        if (Socket->bytesAvailable() > kRequestMax) Socket->abort();
        return;
      }
      QByteArray Line = Socket->readLine(kRequestMax);
      if (Line.endsWith('\n')) Line.chop(1);
      const QString Request = QString::fromUtf8(Line);
      if (Request != kRaise && !Request.startsWith(kOpen)) {
        Socket->abort();
        return;
      }
      // Answered first: the second start ends while this one opens the scene.
      Socket->write(kTaken);
      Socket->disconnectFromServer();
      if (FServing)
        Take(Request);
      else
        FWaiting << Request;
    });
  }
}

void TSingleInstance::Take(const QString& Request) {
  if (Request == kRaise) {
    if (FHandlers.Raise) FHandlers.Raise();
  } else if (FHandlers.OpenScene) {
    FHandlers.OpenScene(Request.mid(QLatin1String(kOpen).size()));
  }
}
