// The mixer's OSC surface: one UDP socket, read on the user-interface thread
// through its socket notifier (no thread of its own), and the mixer session.
// Each datagram from an allowed sender is read whole (osc_packet.h), each of
// its messages matched against the address table (osc_addresses.h) and
// read as a command (osc_command.h): fader moves are offered to the session
// (coalesced behind the line), mute, monitor source and reload act at once,
// queries are answered to their sender. Every step the session sends is
// told to each subscriber on the addresses whose values changed for it
// (osc_feedback.h); what a peer set itself is not echoed to it.
//
// The socket is ours, not liblo's server: liblo 0.31 binds every interface
// and reads datagrams of any size, and the mixer listens on loopback alone
// unless the user names LAN hosts, and refuses what is over 8 KiB. A flood
// is read at most kOscDatagramsPerTurn datagrams at a time, so that the
// window's own events come between; what the kernel cannot hold meanwhile
// it drops. Sending never waits: a datagram the kernel cannot take now is
// dropped and counted.
#pragma once

#include <QObject>
#include <QTimer>
#include <QUdpSocket>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "osc/osc_command.h"
#include "osc/osc_setup.h"
#include "osc/osc_subscribers.h"
#include "session/mixer_session.h"

constexpr int kOscDatagramsPerTurn = 64;

// What the surface took in and what it refused, since the start.
struct TOscCounts {
  std::uint64_t Datagrams = 0;       // read from the socket, from any sender
  std::uint64_t Messages = 0;        // messages of datagrams taken in whole
  std::uint64_t RefusedSenders = 0;  // datagrams from a host not allowed
  std::uint64_t Oversized = 0;       // over 8 KiB
  std::uint64_t Malformed = 0;       // not OSC, dropped whole
  std::uint64_t TooDeep = 0;         // bundles nested deeper than 4
  std::uint64_t AddressTooLong = 0;  // an address pattern over 256 characters
  std::uint64_t Unmatched = 0;       // messages whose address reaches none of ours
  std::uint64_t BadArguments = 0;    // a value that is none of the address's
  std::uint64_t ReloadsRefused = 0;  // /reload while the user has not allowed it
  std::uint64_t SubscribersRefused = 0;  // a /subscribe beyond the 16
  std::uint64_t SendFailures = 0;    // answers and feedback the kernel did not take
};

class TOscSurface : public QObject {
  Q_OBJECT

public:
  // Milliseconds of a steady clock: the subscriptions' time.
  using TClock = std::function<std::int64_t()>;

  explicit TOscSurface(TMixerSession& Session, TClock Clock = &TOscSurface::SteadyMilliseconds,
                       QObject* Parent = nullptr);
  ~TOscSurface() override;

  // Listens on UDP port Setup.Port (0: a free one): on 127.0.0.1 when
  // Setup.Allowed is empty, otherwise on every interface, taking datagrams
  // from this machine and those hosts only. False with Error, in words
  // naming the port, when an allowed address is not one or the port cannot
  // be had; nothing listens then. A surface that listened stops first.
  bool Start(const TOscSetup& Setup, QString& Error);
  void Stop();
  bool Listening() const;
  // The port listened on; 0 when not listening.
  std::uint16_t Port() const;
  TSurfaceId Id() const { return FId; }
  const TOscCounts& Counts() const { return FCounts; }
  const TOscSubscribers& Subscribers() const { return FSubscribers; }
  // True for a datagram from Host: this machine, or a host the set-up allows.
  bool AllowsSender(const QHostAddress& Host) const;

  // Lets go of the subscriptions whose time is up (also done every second,
  // and before any feedback goes out).
  void ExpireNow();
  // Takes in one datagram as if From had sent it: for the tests and the
  // fuzzer, without a socket.
  void TakeIn(std::string_view Datagram, const TOscPeer& From);

  static std::int64_t SteadyMilliseconds();

private:
  void ReadWaiting();
  void Apply(const TOscMessage& Message, const TOscPeer& From);
  void Do(const TOscCommand& Command, const TOscAddress& Address, const TOscPeer& From);
  void MoveFader(const TOscCommand& Command, const TOscPeer& From);
  void ChooseSource(const TOscCommand& Command, const TOscAddress& Address, const TOscPeer& From);
  void Subscribe(const TOscCommand& Command, const TOscPeer& From);
  // The subscribers whose peer is From have Addresses as State shows them.
  void SenderHas(const TOscPeer& From, const std::vector<const TOscAddress*>& Addresses, const TMixerState& State);
  void Follow(const TMixerStep& Step);
  void Send(const std::string& Datagram, const TOscPeer& To);

  TMixerSession& FSession;
  TClock FClock;
  TSurfaceId FId;
  QUdpSocket FSocket;
  std::vector<QHostAddress> FAllowed;
  bool FAllowReload = false;
  std::string FBuffer;
  TOscSubscribers FSubscribers;
  TOscCounts FCounts;
  QTimer FExpiryTimer;
};
