/*
 * Serves the mixer's web page through a TRemoteSurface on the window's session. The constructor
 * settles token, address and whether to serve, then calls Serve; an accepted dialog changes the
 * same fields and calls Serve again. Serve leaves its failure in FError, which TellWhyNot shows
 * later.
 */
#include "app/mix_demo_remote.h"

#include <QAction>
#include <cstdio>

#include "app/mix_demo.h"
#include "app/mix_demo_osc.h"
#include "app/notice.h"
#ifdef VELQUOR_HAVE_REMOTE
#include "mixer/mixer_settings.h"
#include "remote/remote_dialog.h"
#include "remote/remote_settings.h"
#include "remote/remote_surface.h"
#include "remote/remote_token.h"
#endif

TMixDemoRemote::TMixDemoRemote(TfrmMain& Window, const TMixDemoCommandLine& CommandLine, TMixDemoOsc& Osc)
    : FWindow(Window), FOsc(Osc) {
#ifdef VELQUOR_HAVE_REMOTE
  const TRemoteSettings kept = ReadRemoteSettings();
  // A kept token counts only when keeping is on and it is not empty; otherwise this start gets a
  // new one.
  FToken = kept.KeepToken && !kept.Token.empty() ? kept.Token : NewRemoteToken();
  FServe = CommandLine.Remote || kept.Serve;
  // The address follows the same source as the switch: a command line that asks for the page
  // without an address means loopback, even when the settings keep another.
  FListen = CommandLine.Remote ? CommandLine.RemoteListen : kept.Listen;
  FListenFrom = CommandLine.Remote ? TListenFrom::CommandLine : TListenFrom::Settings;
  FSurface = std::make_unique<TRemoteSurface>(Window.Session());
  auto* action = new QAction("Remote...", &Window);
  action->setObjectName("actRemote");
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  QObject::connect(action, &QAction::triggered, &Window, [this] { ShowDialog(); });
  Window.addAction(action);
  Serve();
#else
  (void)CommandLine;
#endif
}

TMixDemoRemote::~TMixDemoRemote() = default;

void TMixDemoRemote::Serve() {
#ifdef VELQUOR_HAVE_REMOTE
  FError.clear();
  FSurface->Stop();
  if (!FServe) return;
  TRemoteEndpoint endpoint;
  std::string error;
  // An empty address skips the parsing and leaves endpoint at its defaults. After a parse error
  // Start is not tried, so the surface stays stopped.
  if (!FListen.isEmpty() && !ParseRemoteListen(FListen.toStdString(), endpoint, error)) {
    FError = QString("The web page is not served: %1: %2").arg(ListenNamed(), QString::fromStdString(error));
  } else if (QString why; !FSurface->Start(endpoint, FToken, why)) {
    FError = why;
  }
  if (!FError.isEmpty()) {
    std::fprintf(stderr, "velquor_mix_demo: %s\n", FError.toLocal8Bit().constData());
    return;
  }
  std::printf("Remote page: %s\n", FSurface->PageAddress().toUtf8().constData());
  // Output to a pipe is buffered; without the flush a program waiting for this line might not see
  // it until much later.
  std::fflush(stdout);
#endif
}

// The address with where it came from: "--remote-listen '0.0.0.0'".
QString TMixDemoRemote::ListenNamed() const {
#ifdef VELQUOR_HAVE_REMOTE
  switch (FListenFrom) {
    case TListenFrom::CommandLine: return QString("--remote-listen '%1'").arg(FListen);
    case TListenFrom::Settings:
      return QString("the address '%1' kept in %2 (Remote..., Ctrl+R, sets another)").arg(FListen, MixerSettingsPath());
    case TListenFrom::Dialog: return QString("the address '%1' chosen in Remote...").arg(FListen);
  }
#endif
  return {};
}

void TMixDemoRemote::ShowDialog() {
#ifdef VELQUOR_HAVE_REMOTE
  TRemoteSettings current{FServe, FListen, false, {}};
  const TRemoteSettings kept = ReadRemoteSettings();
  current.KeepToken = kept.KeepToken;
  current.Token = FToken;
  QString status;
  if (const std::uint64_t dropped = FSurface->DroppedMessages())
    status = QStringLiteral("%1 messages from web pages came faster than the mixer could take them in.").arg(dropped);
  TRemoteDialog dialog(current, FSurface->PageAddress(), status, &FWindow);
  FOsc.AddTo(dialog);
  if (dialog.exec() != QDialog::Accepted) return;
  // Read while dialog is still in scope, as it owns the OSC section.
  FOsc.TakeFromDialog();
  const TRemoteSettings chosen = dialog.Settings();
  // Only turning keeping off changes the token. This must precede Serve, which starts the page
  // with FToken.
  if (!chosen.KeepToken && kept.KeepToken) FToken = NewRemoteToken();  // a kept token is let go of
  TRemoteSettings written = chosen;
  written.Token = FToken;
  // A failed write is told, yet the choice still takes effect for this run.
  if (QString error; !WriteRemoteSettings(written, error)) QMessageBox::warning(&FWindow, FWindow.windowTitle(), error);
  FServe = chosen.Serve;
  FListen = chosen.Listen;
  FListenFrom = TListenFrom::Dialog;
  // Restarts the page even when nothing was changed.
  Serve();
  TellWhyNot();
#endif
}

void TMixDemoRemote::TellWhyNot() {
  if (FError.isEmpty()) return;
  NewNotice(FWindow, FWindow.windowTitle(), FError, "msgRemote")->show();
}
