/*
 * Receives OSC datagrams, turns their messages into calls on the mixer session and sends answers
 * and feedback. A datagram passes from ReadWaiting through TakeIn, Apply and Do; the session's
 * Sent signal comes back through Follow to the subscribers. The two directions meet in each
 * subscriber's View: what a peer sets is marked there through SenderHas before the session is
 * called, so that Follow does not echo it. Start must succeed before anything is read from the
 * socket, and Stop ends the subscriptions as well.
 */
#include "osc/osc_surface.h"

#include <chrono>

#include "osc/osc_packet.h"

namespace {

constexpr int kExpiryIntervalMs = 1000;

// A host as one form: an IPv4 sender on a socket of both families arrives
// as ::ffff:a.b.c.d.
QHostAddress Plain(const QHostAddress& Host) {
  bool isIpv4 = false;
  const quint32 ipv4 = Host.toIPv4Address(&isIpv4);
  return isIpv4 ? QHostAddress(ipv4) : Host;
}

}  // namespace

TOscSurface::TOscSurface(TMixerSession& Session, TClock Clock, QObject* Parent)
    : QObject(Parent), FSession(Session), FClock(std::move(Clock)), FId(Session.AddSurface()),
      FSocket(this), FExpiryTimer(this) {
  FBuffer.resize(kOscMaxDatagram + 1);  // one byte more tells a datagram that is too long
  connect(&FSocket, &QUdpSocket::readyRead, this, &TOscSurface::ReadWaiting);
  connect(&FSession, &TMixerSession::Sent, this, &TOscSurface::Follow);
  FExpiryTimer.setInterval(kExpiryIntervalMs);
  connect(&FExpiryTimer, &QTimer::timeout, this, &TOscSurface::ExpireNow);
}

TOscSurface::~TOscSurface() = default;

std::int64_t TOscSurface::SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool TOscSurface::Start(const TOscSetup& Setup, QString& Error) {
  // Stopping first frees a port this surface already holds and clears the old permissions, so a
  // failed start leaves nothing listening. The new permissions are set only once the bind has
  // succeeded.
  Stop();
  Error.clear();
  const std::optional<std::vector<QHostAddress>> allowed = OscAllowedHosts(Setup, Error);
  if (!allowed) return false;
  const QHostAddress where = allowed->empty() ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(QHostAddress::Any);
  if (!FSocket.bind(where, Setup.Port, QAbstractSocket::DontShareAddress)) {
    Error = QStringLiteral("Cannot listen for OSC on UDP port %1 (%2): %3")
                .arg(Setup.Port)
                .arg(allowed->empty() ? QStringLiteral("this machine only") : QStringLiteral("every interface"),
                     FSocket.errorString());
    FSocket.close();
    return false;
  }
  FAllowed = *allowed;
  FAllowReload = Setup.AllowReload;
  FExpiryTimer.start();
  return true;
}

void TOscSurface::Stop() {
  FSocket.close();
  FExpiryTimer.stop();
  FSubscribers.All().clear();
  FAllowed.clear();
  FAllowReload = false;
}

bool TOscSurface::Listening() const { return FSocket.state() == QAbstractSocket::BoundState; }

std::uint16_t TOscSurface::Port() const { return Listening() ? FSocket.localPort() : 0; }

void TOscSurface::ExpireNow() { FSubscribers.Expire(FClock()); }

void TOscSurface::ReadWaiting() {
  // What is still waiting after 64 datagrams is left for the next readyRead, once other events
  // have had their turn.
  for (int turn = 0; turn < kOscDatagramsPerTurn && FSocket.hasPendingDatagrams(); ++turn) {
    QHostAddress host;
    quint16 port = 0;
    const qint64 got = FSocket.readDatagram(FBuffer.data(), static_cast<qint64>(FBuffer.size()), &host, &port);
    if (got < 0) break;
    TOscPeer from{Plain(host), port};
    if (!AllowsSender(from.Host)) {
      ++FCounts.Datagrams;
      ++FCounts.RefusedSenders;
      continue;
    }
    TakeIn(std::string_view(FBuffer.data(), static_cast<std::size_t>(got)), from);
  }
}

bool TOscSurface::AllowsSender(const QHostAddress& Host) const {
  const QHostAddress host = Plain(Host);
  if (host.isLoopback()) return true;
  for (const QHostAddress& allowed : FAllowed)
    if (Plain(allowed).isEqual(host)) return true;
  return false;
}

void TOscSurface::TakeIn(std::string_view Datagram, const TOscPeer& From) {
  ++FCounts.Datagrams;
  const TOscPacket packet = ReadOscPacket(Datagram);
  // A fault drops the datagram whole: it raises one counter and no message of it is applied.
  switch (packet.Fault) {
    case TOscFault::None: break;
    case TOscFault::Oversized: ++FCounts.Oversized; return;
    case TOscFault::Malformed: ++FCounts.Malformed; return;
    case TOscFault::TooDeep: ++FCounts.TooDeep; return;
    case TOscFault::AddressTooLong: ++FCounts.AddressTooLong; return;
  }
  for (const TOscMessage& message : packet.Messages) {
    ++FCounts.Messages;
    Apply(message, From);
  }
}

void TOscSurface::Apply(const TOscMessage& Message, const TOscPeer& From) {
  const std::vector<const TOscAddress*> addresses = OscAddressesOf(Message.Address);
  if (addresses.empty()) ++FCounts.Unmatched;
  for (const TOscAddress* address : addresses) {
    const std::optional<TOscCommand> command = ReadOscCommand(*address, Message.Arguments);
    if (!command) {
      ++FCounts.BadArguments;
      continue;
    }
    Do(*command, *address, From);
  }
}

void TOscSurface::Do(const TOscCommand& Command, const TOscAddress& Address, const TOscPeer& From) {
  using TKind = TOscCommand::TKind;
  switch (Command.Kind) {
    case TKind::Query: Send(OscMessageBytes(Address.Path, OscValueOf(Address, FSession.State())), From); return;
    case TKind::Fader: MoveFader(Command, From); return;
    case TKind::Mute: {
      TMixerState state = FSession.State();
      state.Muted = Command.Muted;
      // Before the session sends: the step's feedback must find the sender
      // already holding what it set.
      SenderHas(From, {&Address}, state);
      FSession.SetMuted(FId, Command.Muted);
      return;
    }
    case TKind::MonitorSource: ChooseSource(Command, Address, From); return;
    // A release is a valid command without effect, so it is not counted under BadArguments.
    case TKind::Release: return;
    case TKind::Subscribe: Subscribe(Command, From); return;
    case TKind::Unsubscribe:
      // The target is worked out as in Subscribe: a peer that subscribed from port 9001 naming
      // 9000 must name 9000 again, or send from it, to end that subscription.
      FSubscribers.Unsubscribe(TOscPeer{From.Host, Command.ReplyPort.value_or(From.Port)});
      return;
    case TKind::Reload:
      if (!FAllowReload) {
        ++FCounts.ReloadsRefused;
        return;
      }
      FSession.ReloadProgram(FId);
      return;
  }
}

void TOscSurface::MoveFader(const TOscCommand& Command, const TOscPeer& From) {
  TMixerState state = FSession.State();
  // Only a copy of the state is changed, to give SenderHas the values to come; the session learns
  // of the move from OfferFader below.
  state.Position(Command.Output) = Command.Position;
  // Its sender is told neither of the fader's two addresses.
  SenderHas(From, {&OscFaderAddress(Command.Output), &OscDbAddress(Command.Output)}, state);
  FSession.OfferFader(FId, Command.Output, Command.Position);
}

void TOscSurface::ChooseSource(const TOscCommand& Command, const TOscAddress& Address, const TOscPeer& From) {
  TMixerState state = FSession.State();
  state.MonitorSource = Command.Source;
  // Only the address it used: a button layout hears its other buttons go out.
  SenderHas(From, {&Address}, state);
  // ApplyState takes a whole state, so the copy differs from the current one in the source alone.
  // When the source is already none, the session is not called.
  if (Command.Source != kMonitorSourceNone) {
    FSession.ChooseMonitorSource(FId, Command.Source);
  } else if (FSession.State().MonitorSource != kMonitorSourceNone) {
    // No button of the window chooses no source; a scene's state does.
    FSession.ApplyState(FId, state);
  }
}

void TOscSurface::Subscribe(const TOscCommand& Command, const TOscPeer& From) {
  const TOscPeer target{From.Host, Command.ReplyPort.value_or(From.Port)};
  switch (FSubscribers.Subscribe(From, target, FClock())) {
    case TOscSubscribers::TResult::Full: ++FCounts.SubscribersRefused; return;
    case TOscSubscribers::TResult::Renewed: return;
    case TOscSubscribers::TResult::Added: break;
  }
  // A new subscriber hears the whole mixer at once.
  for (TOscSubscriber& subscriber : FSubscribers.All()) {
    if (!(subscriber.Target == target)) continue;
    for (const std::string& datagram : subscriber.View.Changes(FSession.State())) Send(datagram, target);
  }
}

void TOscSurface::SenderHas(const TOscPeer& From, const std::vector<const TOscAddress*>& Addresses,
                            const TMixerState& State) {
  for (TOscSubscriber& subscriber : FSubscribers.All()) {
    // A peer may send from one port and listen on another: after a /subscribe from 9001 naming
    // 9000, commands from either port are matched to that subscription.
    if (!(subscriber.Sender == From) && !(subscriber.Target == From)) continue;
    for (const TOscAddress* address : Addresses) subscriber.View.Has(*address, State);
  }
}

void TOscSurface::Follow(const TMixerStep& Step) {
  // Steps this surface caused arrive here too; their echo is held back by the View, not by the
  // surface's id.
  if (FSubscribers.All().empty()) return;
  ExpireNow();
  for (TOscSubscriber& subscriber : FSubscribers.All())
    for (const std::string& datagram : subscriber.View.Changes(Step.State)) Send(datagram, subscriber.Target);
}

void TOscSurface::Send(const std::string& Datagram, const TOscPeer& To) {
  // A datagram that fails is counted and not tried again. The count includes sends while the
  // socket is not bound, as when TakeIn is used without one.
  if (!Listening() || Datagram.empty() ||
      FSocket.writeDatagram(Datagram.data(), static_cast<qint64>(Datagram.size()), To.Host, To.Port) < 0) {
    ++FCounts.SendFailures;
  }
}
