/*
 * Keeps the list of feedback subscriptions, one for each target. Subscribe first drops what has
 * lapsed, then renews or adds; a renewal keeps the View, so what the peer already has stays known.
 */
#include "osc/osc_subscribers.h"

#include <algorithm>

TOscSubscribers::TResult TOscSubscribers::Subscribe(const TOscPeer& Sender, const TOscPeer& Target,
                                                    std::int64_t NowMs) {
  // Must come first: a lapsed entry would otherwise be renewed with its old View, or hold one of
  // the 16 places.
  Expire(NowMs);
  for (TOscSubscriber& subscriber : FSubscribers) {
    if (!(subscriber.Target == Target)) continue;
    subscriber.Sender = Sender;
    subscriber.ExpiresMs = NowMs + kOscSubscriptionMs;
    return TResult::Renewed;
  }
  if (FSubscribers.size() >= kOscMaxSubscribers) return TResult::Full;
  TOscSubscriber subscriber;
  subscriber.Sender = Sender;
  subscriber.Target = Target;
  subscriber.ExpiresMs = NowMs + kOscSubscriptionMs;
  FSubscribers.push_back(std::move(subscriber));
  return TResult::Added;
}

bool TOscSubscribers::Unsubscribe(const TOscPeer& Target) {
  const auto before = FSubscribers.size();
  std::erase_if(FSubscribers, [&](const TOscSubscriber& subscriber) { return subscriber.Target == Target; });
  return FSubscribers.size() != before;
}

std::size_t TOscSubscribers::Expire(std::int64_t NowMs) {
  // A subscription made at 0 ms is still held at 9999 and gone at 10000.
  return std::erase_if(FSubscribers, [NowMs](const TOscSubscriber& subscriber) { return subscriber.ExpiresMs <= NowMs; });
}
