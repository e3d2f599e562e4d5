// The peers that asked for feedback (/subscribe): each is sent every change
// for kOscSubscriptionMs after its last /subscribe, then let go. A
// subscription is known by where its feedback goes (the sender's host and
// the reply port it named, or the port it sent from); asking again renews
// it. At most kOscMaxSubscribers at once: one more is refused until one ends.
// Time is what the caller passes (milliseconds of a steady clock), so that a
// test can drive it. Plain values; Qt Network for the addresses only.
#pragma once

#include <QHostAddress>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "osc/osc_feedback.h"

constexpr std::int64_t kOscSubscriptionMs = 10000;
constexpr std::size_t kOscMaxSubscribers = 16;

// A host and a UDP port.
struct TOscPeer {
  QHostAddress Host;
  std::uint16_t Port = 0;

  bool operator==(const TOscPeer& Other) const { return Port == Other.Port && Host.isEqual(Other.Host); }
};

struct TOscSubscriber {
  TOscPeer Sender;  // where the latest /subscribe came from
  TOscPeer Target;  // where feedback goes
  std::int64_t ExpiresMs = 0;
  TOscView View;    // what the peer has; empty for a new one
};

class TOscSubscribers {
public:
  enum class TResult { Added, Renewed, Full };

  // Sender asks for feedback to Target at NowMs. Full (nothing changed) when
  // kOscMaxSubscribers others hold subscriptions that have not expired.
  TResult Subscribe(const TOscPeer& Sender, const TOscPeer& Target, std::int64_t NowMs);
  // Ends the subscription to Target; false when there was none.
  bool Unsubscribe(const TOscPeer& Target);
  // Lets go of those whose time is up at NowMs; returns how many.
  std::size_t Expire(std::int64_t NowMs);

  std::vector<TOscSubscriber>& All() { return FSubscribers; }
  const std::vector<TOscSubscriber>& All() const { return FSubscribers; }

private:
  std::vector<TOscSubscriber> FSubscribers;
};
