// OSC's rules without a socket or a session: the fader law, patterns, the
// address table, datagrams read whole or refused whole, commands, feedback,
// subscriptions on a clock the test drives, and the kept set-up.
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mixer/fader_law.h"
#include "mixer/mixer_commands.h"
#include "osc/osc_addresses.h"
#include "osc/osc_command.h"
#include "osc/osc_feedback.h"
#include "osc/osc_packet.h"
#include "osc/osc_pattern.h"
#include "osc/osc_setup.h"
#include "osc/osc_subscribers.h"
#include "tests/osc/osc_bytes.h"

namespace velquor::test {
namespace {

// The conversions of the fader law turn this into the lowest position, while the command reader
// refuses it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Position 0 is the top of the travel and 1000 the bottom, so the position is 1000 * (1 -
// fraction), rounded: 0.834 gives 166. What lies outside 0 to 1 is held at the nearer end,
// infinity included, and NaN goes to the quiet end.
TEST(FaderLaw, FractionsGoToTheNearestPosition) {
  const struct {
    double Fraction;
    int Position;
  } cases[] = {{1.0, 0}, {0.0, 1000}, {0.5, 500}, {0.834, 166}, {0.0625, 937},  // 937.5: the louder one
               {0.9996, 0}, {0.9994, 1}, {1.5, 0}, {-1.0, 1000}, {kNaN, 1000},
               {std::numeric_limits<double>::infinity(), 0}};
  for (const auto& c : cases) EXPECT_EQ(PositionOfFraction(c.Fraction), c.Position) << c.Fraction;
}

TEST(FaderLaw, GainsInDbGoToTheNearestPosition) {
  const struct {
    double Db;
    int Position;
  } cases[] = {{12.0, 0}, {-60.0, 1000}, {-24.0, 500}, {0.0, 167}, {0.048, 166}, {40.0, 0}, {-200.0, 1000}, {kNaN, 1000}};
  for (const auto& c : cases) EXPECT_EQ(PositionOfGainDb(c.Db), c.Position) << c.Db;
}

// A fader that is sent back the value it was told must not move. Neighbouring positions differ by
// 0.001 in fraction, far more than a single's rounding error, so rounding finds the same position
// again.
TEST(FaderLaw, EveryPositionComesBackFromItsFractionAndItsGain) {
  for (int position = kSliderPositionMin; position <= kSliderPositionMax; ++position) {
    // Feedback carries singles: the law holds through them too.
    ASSERT_EQ(PositionOfFraction(static_cast<float>(FractionOfPosition(position))), position);
    ASSERT_EQ(PositionOfGainDb(mixer::GainDbOfPosition(position)), position);
  }
}

// The range 0 to 16383 has about 16 values for each position, so the way there and back loses
// nothing; 0 to 127 is too coarse for that. Position 500 is 8191.5, rounded up to 8192, and 64 of
// 127 is 0.5039, which lies at 496.1 and becomes 496.
TEST(FaderLaw, IntegerRangesAreTheSameLaw) {
  for (int position = kSliderPositionMin; position <= kSliderPositionMax; ++position)
    ASSERT_EQ(PositionOfValue(ValueOfPosition(position, 16383), 16383), position);
  EXPECT_EQ(ValueOfPosition(500, 16383), 8192);  // the one half: up
  EXPECT_EQ(PositionOfValue(64, 127), 496);
}

TEST(OscPattern, MatchesAsOsc10Says) {
  const struct {
    const char* Pattern;
    const char* Address;
    bool Matches;
  } cases[] = {
      {"/ch/1/fader", "/ch/1/fader", true},   {"/ch/1/fader", "/ch/2/fader", false},
      {"/ch/?/fader", "/ch/3/fader", true},   {"/ch/1/fader?", "/ch/1/fader", false},
      {"/ch/*/fader", "/ch/4/fader", true},   {"/*", "/mute", true},
      {"/*", "/ch/1/fader", false},           {"/ch/1/*", "/ch/1/db", true},
      {"/ch/1/fader*", "/ch/1/fader", true},  {"/m*r/*", "/monitor/mix", true},
      {"/c?/1/*", "/ch/1/db", true},          {"/ch?1/db", "/ch/1/db", false},  // '?' is never a '/'
      {"/ch/[1-3]/db", "/ch/2/db", true},     {"/ch/[1-3]/db", "/ch/4/db", false},
      {"/ch/[!1-3]/db", "/ch/4/db", true},    {"/ch/[!1-3]/db", "/ch/1/db", false},
      {"/ch/[13]/db", "/ch/3/db", true},      {"/ch/[1-]/db", "/ch/-/db", true},
      {"/{sum,mon}/fader", "/mon/fader", true}, {"/{sum,mon}/fader", "/ch/fader", false},
      {"/x{,y}", "/x", true},                 {"/ch/[12/db", "/ch/1/db", false},
      {"/{sum/fader", "/sum/fader", false},   {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(OscPatternMatches(c.Pattern, c.Address), c.Matches) << c.Pattern << " " << c.Address;
}

// A matcher that tries each way of sharing the text among the stars would practically never end
// here. The added "z" forces a mismatch after the stars, the costly case, and the added "e" a
// match that must still leave the last character over: "/mute" fits, "/reload" does not.
TEST(OscPattern, SixtyStarsGiveTheRightAnswerAgainstEveryAddress) {
  const std::string stars = "/" + std::string(60, '*');
  for (const TOscAddress& address : OscAddresses()) {
    // The search starts behind the leading slash, so finding none means a path of a single level.
    const bool oneLevel = address.Path.find('/', 1) == std::string_view::npos;
    EXPECT_EQ(OscPatternMatches(stars, address.Path), oneLevel) << address.Path;
    EXPECT_FALSE(OscPatternMatches(stars + "z", address.Path)) << address.Path;
    EXPECT_EQ(OscPatternMatches(stars + "e", address.Path), oneLevel && address.Path.back() == 'e') << address.Path;
  }
}

// Keeps the order in which the addresses are returned, and the tests compare that order too.
std::vector<std::string> PathsOf(const std::string& Pattern) {
  std::vector<std::string> paths;
  for (const TOscAddress* address : OscAddressesOf(Pattern)) paths.emplace_back(address->Path);
  return paths;
}

TEST(OscAddressTable, PatternsReachValueAddressesAndExactNamesReachAll) {
  EXPECT_EQ(OscAddresses().size(), 22U);
  EXPECT_EQ(OscValueAddresses().size(), kOscValueCount);
  using V = std::vector<std::string>;
  EXPECT_EQ(PathsOf("/ch/*/fader"), (V{"/ch/1/fader", "/ch/2/fader", "/ch/3/fader", "/ch/4/fader"}));
  EXPECT_EQ(PathsOf("/{sum,mon}/*"), (V{"/sum/fader", "/mon/fader", "/sum/db", "/mon/db"}));
  EXPECT_EQ(PathsOf("/monitor/*"),
            (V{"/monitor/source", "/monitor/1", "/monitor/2", "/monitor/3", "/monitor/4", "/monitor/mix"}));
  // A pattern never reaches what does more than set a value.
  EXPECT_EQ(PathsOf("/*"), (V{"/mute"}));
  EXPECT_EQ(PathsOf("/re*"), V{});
  EXPECT_EQ(PathsOf("/reload"), (V{"/reload"}));
  EXPECT_EQ(PathsOf("/subscribe"), (V{"/subscribe"}));
  EXPECT_EQ(PathsOf("/ch/5/fader"), V{});
  EXPECT_EQ(PathsOf("/ch/1/fader/"), V{});
}

// ---- Datagrams ----

TEST(OscPacket, EveryTypeIsRead) {
  const std::string arguments = OscInt(-7) + OscFloat(0.25F) + OscString("mix") + OscInt(2) + std::string("ab\0\0", 4) +
                                OscInt64(-5000000000LL) + OscDouble(-24.5) + OscInt64(1);
  const TOscPacket packet = ReadOscPacket(OscMessage("/x", "ifsbhdtTFNI", arguments));
  ASSERT_EQ(packet.Fault, TOscFault::None);
  ASSERT_EQ(packet.Messages.size(), 1U);
  const auto& a = packet.Messages[0].Arguments;
  ASSERT_EQ(a.size(), 11U);
  const std::string types = "ifsbhdtTFNI";
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].Type, types[i]);
  EXPECT_EQ(a[0].Number, -7.0);
  EXPECT_EQ(a[1].Number, 0.25);
  EXPECT_EQ(a[2].Text, "mix");
  EXPECT_FALSE(a[3].IsNumber);
  EXPECT_EQ(a[4].Number, -5000000000.0);
  EXPECT_EQ(a[5].Number, -24.5);
  EXPECT_FALSE(a[6].IsNumber);
  EXPECT_EQ(a[7].Number, 1.0);
  EXPECT_EQ(a[8].Number, 0.0);
  EXPECT_FALSE(a[9].IsNumber);
  EXPECT_FALSE(a[10].IsNumber);
}

// Puts Inner into Depth bundles, one around the other; with a depth of 0 it comes back as it is.
std::string Nested(int Depth, const std::string& Inner) {
  std::string packet = Inner;
  for (int level = 0; level < Depth; ++level) packet = OscBundle({packet});
  return packet;
}

// A message of exactly Size bytes (Size a multiple of four, at least 16).
std::string MessageOfSize(std::size_t Size) {
  // The address takes 12 bytes and the type tags 4. For 8192 bytes that leaves 8172 letters and
  // four zeros: the letters fill whole words, so the string's end needs a word of its own.
  const std::string head = OscString("/ch/1/fader") + OscString(",s");
  return head + std::string(Size - head.size() - 4, 'a') + std::string(4, '\0');
}

// Each case breaks one rule at a time where it can. The size limit goes before the format: 8193
// bytes is no multiple of four, yet the fault is Oversized. In the bundle cases the two integers 0
// and 1 form the eight-byte time tag, and the number after them is the element's size.
TEST(OscPacket, BadInputIsRefusedWhole) {
  const std::string mute = OscMessage("/mute", "i", OscInt(1));
  const struct {
    const char* What;
    std::string Datagram;
    TOscFault Fault;
  } cases[] = {
      {"empty", "", TOscFault::Malformed},
      {"not an address", "hello\0\0\0,\0\0\0", TOscFault::Malformed},
      {"no type tags", OscString("/mute"), TOscFault::Malformed},
      {"type tags without a comma", OscString("/mute") + OscString("i") + OscInt(1), TOscFault::Malformed},
      {"address not ended", "/mute", TOscFault::Malformed},
      {"padding not zero", std::string("/mute\0x\0", 8) + OscString(","), TOscFault::Malformed},
      {"argument cut short", OscString("/mute") + OscString(",i") + std::string(2, '\0'), TOscFault::Malformed},
      {"bytes after the arguments", mute + OscInt(0), TOscFault::Malformed},
      {"unknown type", OscMessage("/mute", "X", OscInt(1)), TOscFault::Malformed},
      {"blob longer than the message", OscMessage("/x", "b", OscInt(64) + "abcd"), TOscFault::Malformed},
      {"over 8 KiB", MessageOfSize(8196), TOscFault::Oversized},
      {"one byte over 8 KiB", MessageOfSize(8192) + "x", TOscFault::Oversized},
      {"address of 257 characters", OscMessage("/" + std::string(256, 'a'), "i", OscInt(1)), TOscFault::AddressTooLong},
      {"five bundles deep", Nested(5, mute), TOscFault::TooDeep},
      {"bundle without its time tag", OscString("#bundle") + OscInt(0), TOscFault::Malformed},
      {"element longer than the bundle", OscString("#bundle") + OscInt(0) + OscInt(1) + OscInt(400) + mute,
       TOscFault::Malformed},
      {"element size not a multiple of four", OscString("#bundle") + OscInt(0) + OscInt(1) + OscInt(5) + mute,
       TOscFault::Malformed},
      {"element of size zero", OscString("#bundle") + OscInt(0) + OscInt(1) + OscInt(0), TOscFault::Malformed},
      {"element size cut short", OscString("#bundle") + OscInt(0) + OscInt(1) + std::string(2, '\0'), TOscFault::Malformed},
      // One good message and one bad: neither is kept.
      {"bundle with one bad message", OscBundle({mute, OscString("/mute")}), TOscFault::Malformed},
      {"deep bundle after a good message", OscBundle({mute, Nested(4, mute)}), TOscFault::TooDeep},
  };
  for (const auto& c : cases) {
    const TOscPacket packet = ReadOscPacket(c.Datagram);
    EXPECT_EQ(packet.Fault, c.Fault) << c.What;
    // Checked for each fault, since a caller must not act on the good half of a broken bundle.
    EXPECT_TRUE(packet.Messages.empty()) << c.What;
  }
}

// The other side of the limits above: 8192 bytes, 256 characters and four levels still pass. An
// empty bundle is valid and holds no messages, so an empty list alone does not mean a refusal.
// Bundles side by side add no depth; theirs are 1 + 2 + 1 messages.
TEST(OscPacket, WhatIsJustWithinTheLimitsIsRead) {
  const std::string mute = OscMessage("/mute", "i", OscInt(1));
  const struct {
    const char* What;
    std::string Datagram;
    std::size_t Messages;
  } cases[] = {
      {"8 KiB exactly", MessageOfSize(8192), 1},
      {"address of 256 characters", OscMessage("/" + std::string(255, 'a'), "i", OscInt(1)), 1},
      {"four bundles deep", Nested(4, mute), 1},
      {"empty bundle", OscBundle({}), 0},
      {"no arguments", OscMessage("/mute"), 1},
      {"bundles side by side", OscBundle({mute, OscBundle({mute, mute}), mute}), 4},
  };
  for (const auto& c : cases) {
    const TOscPacket packet = ReadOscPacket(c.Datagram);
    EXPECT_EQ(packet.Fault, TOscFault::None) << c.What;
    EXPECT_EQ(packet.Messages.size(), c.Messages) << c.What;
  }
}

// ---- Commands ----

TOscArgument Number(char Type, double Value) {
  // Stands for an argument as the packet reader delivers it, so callers give 'T' the value 1 and
  // 'F' the value 0.
  TOscArgument argument;
  argument.Type = Type;
  argument.IsNumber = true;
  argument.Number = Value;
  return argument;
}

TOscArgument Text(const char* Value) {
  TOscArgument argument;
  argument.Type = 's';
  argument.Text = Value;
  return argument;
}

// at(0) throws for a path the table does not know, so a mistyped path ends the test with an error.
const TOscAddress& At(const char* Path) { return *OscAddressesOf(Path).at(0); }

// An address without a value is a query, and arguments after the first are ignored. An integer on
// a fader is a fraction like the rest, so 1 is the top, position 0. A monitor button pressed with
// 1 selects its own source, "/monitor/mix" being 5; with 0 it is a release, not a choice of source
// 0.
TEST(OscCommand, ValuesBecomeCommands) {
  using K = TOscCommand::TKind;
  const struct {
    const char* Path;
    std::vector<TOscArgument> Arguments;
    K Kind;
    int Value;  // the position, 1/0 for mute, the source, the reply port (0: none)
  } cases[] = {
      {"/ch/1/fader", {Number('f', 0.5)}, K::Fader, 500},
      {"/ch/1/fader", {Number('i', 1)}, K::Fader, 0},
      {"/ch/1/fader", {Number('i', 0)}, K::Fader, 1000},
      {"/ch/1/fader", {Number('f', 1.2)}, K::Fader, 0},
      {"/ch/1/fader", {Number('T', 1)}, K::Fader, 0},
      {"/mon/fader", {Number('f', 0.25), Text("more")}, K::Fader, 750},
      {"/sum/db", {Number('f', -24)}, K::Fader, 500},
      {"/sum/db", {Number('d', 12)}, K::Fader, 0},
      {"/sum/db", {Number('h', -60)}, K::Fader, 1000},
      {"/ch/3/db", {}, K::Query, 0},
      {"/mute", {Number('i', 1)}, K::Mute, 1},
      {"/mute", {Number('f', 0)}, K::Mute, 0},
      {"/mute", {Number('T', 1)}, K::Mute, 1},
      {"/mute", {Number('F', 0)}, K::Mute, 0},
      {"/monitor/source", {Number('i', 5)}, K::MonitorSource, 5},
      {"/monitor/source", {Number('i', 0)}, K::MonitorSource, 0},
      {"/monitor/source", {Number('f', 2)}, K::MonitorSource, 2},
      {"/monitor/2", {Number('i', 1)}, K::MonitorSource, 2},
      {"/monitor/mix", {Number('f', 1)}, K::MonitorSource, 5},
      {"/monitor/2", {Number('i', 0)}, K::Release, 0},
      {"/monitor/2", {}, K::Query, 0},
      {"/subscribe", {}, K::Subscribe, 0},
      {"/subscribe", {Number('i', 9000)}, K::Subscribe, 9000},
      {"/unsubscribe", {Number('i', 9001)}, K::Unsubscribe, 9001},
      {"/reload", {}, K::Reload, 0},
      {"/reload", {Number('i', 3)}, K::Reload, 0},
  };
  for (const auto& c : cases) {
    const std::optional<TOscCommand> command = ReadOscCommand(At(c.Path), c.Arguments);
    ASSERT_TRUE(command) << c.Path;
    EXPECT_EQ(command->Kind, c.Kind) << c.Path;
    // Picks the one field that matters for the kind. Query, Release and Reload set no reply port
    // and so compare as 0, as does a subscription that names none.
    const int value = c.Kind == K::Fader           ? command->Position
                      : c.Kind == K::Mute          ? int{command->Muted}
                      : c.Kind == K::MonitorSource ? command->Source
                                                   : command->ReplyPort.value_or(0);
    EXPECT_EQ(value, c.Value) << c.Path;
  }
  // The table above does not look at the output, so one address is checked for it here.
  EXPECT_EQ(ReadOscCommand(At("/sum/fader"), {Number('f', 0.5)})->Output, TMixerOutput::Sum);
}

// A bad value yields no command at all, where one merely out of range on a fader is held at the
// end. Sources are whole numbers from 0 to 5, and 2.5 is not rounded. A reply port must be an
// integer type from 1 to 65535: 9000 as a float is refused, though "/monitor/source" accepts a
// float 2.
TEST(OscCommand, ValuesThatAreNoneOfTheAddressAreRefused) {
  const struct {
    const char* Path;
    TOscArgument Argument;
  } cases[] = {
      {"/ch/1/fader", Number('f', kNaN)}, {"/ch/1/fader", Text("0.5")},  {"/sum/db", Number('d', kNaN)},
      {"/mute", Text("on")},              {"/mute", Number('f', kNaN)},  {"/monitor/source", Number('i', 6)},
      {"/monitor/source", Number('i', -1)}, {"/monitor/source", Number('f', 2.5)}, {"/monitor/3", Text("x")},
      {"/subscribe", Number('i', 0)},     {"/subscribe", Number('i', 70000)}, {"/subscribe", Number('f', 9000)},
      {"/unsubscribe", Text("9000")},
  };
  for (const auto& c : cases) EXPECT_FALSE(ReadOscCommand(At(c.Path), {c.Argument})) << c.Path;
}

// ---- Feedback ----

TEST(OscFeedback, MessagesAreOscOnTheWire) {
  TOscValue muted;
  muted.Int = 1;
  EXPECT_EQ(OscMessageBytes("/mute", muted), OscMessage("/mute", "i", OscInt(1)));
  TMixerState state;
  // Position 500 is the middle of the travel: fraction 0.5, and 12 - 500 * 0.072 = -24 dB.
  state.Position(TMixerOutput::Ch2) = 500;
  EXPECT_EQ(OscMessageBytes("/ch/2/fader", OscValueOf(At("/ch/2/fader"), state)),
            OscMessage("/ch/2/fader", "f", OscFloat(0.5F)));
  EXPECT_EQ(OscMessageBytes("/ch/2/db", OscValueOf(At("/ch/2/db"), state)), OscMessage("/ch/2/db", "f", OscFloat(-24.0F)));
}

// Changes() both reports and remembers: what it returns counts as known to the peer, so a second
// call on the same state is empty.
TEST(OscFeedback, AViewIsToldOnlyWhatDiffersForIt) {
  TMixerState state;
  TOscView view;
  EXPECT_EQ(view.Changes(state).size(), kOscValueCount);  // the whole mixer first
  EXPECT_TRUE(view.Changes(state).empty());
  // One fader move shows at two addresses: position 400 is fraction 0.6 and 12 - 28.8 = -16.8 dB.
  state.Position(TMixerOutput::Ch1) = 400;
  EXPECT_EQ(view.Changes(state), (std::vector<std::string>{OscMessage("/ch/1/fader", "f", OscFloat(0.6F)),
                                                            OscMessage("/ch/1/db", "f", OscFloat(-16.8F))}));
  // The peer set a fader itself: neither address is told back.
  state.Position(TMixerOutput::Sum) = 0;
  // Has() covers a single address, so the fader and its gain each need a call to keep both quiet.
  view.Has(At("/sum/fader"), state);
  view.Has(At("/sum/db"), state);
  EXPECT_TRUE(view.Changes(state).empty());
  // A button pressed: the source and the buttons that changed, not the one pressed.
  state.MonitorSource = kMonitorSourceCh1;
  // The result is dropped on purpose: it makes channel 1 the known source before the change to 3.
  view.Changes(state);
  state.MonitorSource = kMonitorSourceCh3;
  view.Has(At("/monitor/3"), state);
  EXPECT_EQ(view.Changes(state), (std::vector<std::string>{OscMessage("/monitor/source", "i", OscInt(3)),
                                                            OscMessage("/monitor/1", "i", OscInt(0))}));
}

// ---- Subscriptions ----

TOscPeer Peer(std::uint16_t Port, const char* Host = "127.0.0.1") { return TOscPeer{QHostAddress(Host), Port}; }

// Times are in milliseconds. A subscription is known by its target, the second peer; asking again
// from another port renews it and replaces the sender. Asked at 1000 it would end at 11000, but
// the renewal at 10000 moves that to 20000, and at that very moment it is over.
TEST(OscSubscribers, LastTenSecondsFromTheLastAsking) {
  TOscSubscribers subscribers;
  using R = TOscSubscribers::TResult;
  EXPECT_EQ(subscribers.Subscribe(Peer(5000), Peer(9000), 1000), R::Added);
  EXPECT_EQ(subscribers.Expire(10999), 0U);
  EXPECT_EQ(subscribers.Subscribe(Peer(5001), Peer(9000), 10000), R::Renewed);  // another source port, same target
  EXPECT_EQ(subscribers.All().size(), 1U);
  EXPECT_EQ(subscribers.All()[0].Sender, Peer(5001));
  EXPECT_EQ(subscribers.Expire(19999), 0U);
  EXPECT_EQ(subscribers.Expire(20000), 1U);
  EXPECT_TRUE(subscribers.All().empty());
}

// Ports 9000 to 9015 fill the list at time 0. A full list refuses a new target but still renews a
// known one, so 9003 now lasts until 15000.
TEST(OscSubscribers, SixteenAtMostUntilOneEnds) {
  TOscSubscribers subscribers;
  using R = TOscSubscribers::TResult;
  for (std::uint16_t port = 9000; port < 9016; ++port) ASSERT_EQ(subscribers.Subscribe(Peer(port), Peer(port), 0), R::Added);
  EXPECT_EQ(subscribers.Subscribe(Peer(9016), Peer(9016), 5000), R::Full);
  EXPECT_EQ(subscribers.Subscribe(Peer(9003), Peer(9003), 5000), R::Renewed);
  EXPECT_TRUE(subscribers.Unsubscribe(Peer(9000)));
  EXPECT_FALSE(subscribers.Unsubscribe(Peer(9000)));
  EXPECT_EQ(subscribers.Subscribe(Peer(9016), Peer(9016), 5000), R::Added);
  // At 10 s the first ones' time is up and room is made for the next.
  EXPECT_EQ(subscribers.Subscribe(Peer(9017), Peer(9017), 10000), R::Added);
  // Subscribe() itself drops what has run out: at 10000 the 14 untouched ones from time 0 go,
  // which leaves two and the new one.
  EXPECT_EQ(subscribers.All().size(), 3U);  // 9003, 9016, 9017
  EXPECT_FALSE(subscribers.Unsubscribe(Peer(9003, "127.0.0.2")));  // same port, other host
}

// ---- The set-up ----

TEST(OscSetup, AllowedHostsAreAddressesOnly) {
  QString error;
  // Blanks around an address are allowed. Refused below are names, shortened or hexadecimal forms,
  // networks, an address with a port, and addresses that stand for no single host, such as
  // multicast and broadcast.
  for (const char* good : {"192.168.1.20", "10.0.0.7", "fe80::1", "::1", " 172.16.0.1 "})
    EXPECT_TRUE(OscAllowedHost(good, error)) << good;
  for (const char* bad : {"", "example.org", "1.2", "0x7f.1", "192.168.1.0/24", "10.0.0.1:80", "224.0.0.1",
                          "255.255.255.255", "0.0.0.0", "::", "300.1.1.1"}) {
    EXPECT_FALSE(OscAllowedHost(bad, error)) << bad;
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
  }
  TOscSetup setup;
  // One bad entry fails the whole list, and the error names it.
  setup.Allowed = {"10.0.0.7", "printer"};
  EXPECT_FALSE(OscAllowedHosts(setup, error));
  EXPECT_TRUE(error.contains("printer"));
}

TEST(OscSetup, KeptBetweenRunsAndReadForgivingly) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Must come before the first settings object is made: it sends the file to the temporary folder,
  // so the user's own settings stay untouched.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
  EXPECT_EQ(ReadOscSettings(), TOscSetup{});
  TOscSetup setup;
  setup.Enabled = true;
  setup.Port = 9123;
  setup.Allowed = {"192.168.1.20", "fe80::1"};
  setup.AllowReload = true;
  ASSERT_TRUE(WriteOscSettings(setup));
  EXPECT_EQ(ReadOscSettings(), setup);
  {
    // The inner block ends the object's life, which writes the change out before the set-up is
    // read again.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Velquor", "Velquor Mixer Demo");
    settings.setValue("osc/allowed", QStringList{"192.168.1.20", "not a host"});
  }
  // A bad host costs only itself; the other host, the port and the switches remain.
  setup.Allowed = {"192.168.1.20"};
  EXPECT_EQ(ReadOscSettings(), setup);
  {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Velquor", "Velquor Mixer Demo");
    settings.setValue("osc/port", "eighty");
  }
  // A port that is no number costs the whole set-up, hosts and switches included, and the defaults
  // apply.
  EXPECT_EQ(ReadOscSettings(), TOscSetup{});
}

}  // namespace
}  // namespace velquor::test
