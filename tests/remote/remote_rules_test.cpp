// The web page's rules, as tables: what a request may do (the page, the
// WebSocket, or which refusal), which listening addresses are taken, which
// messages are commands, and the token's form and comparison.
#include <gtest/gtest.h>

#include <set>

#include "remote/remote_command.h"
#include "remote/remote_gate.h"
#include "remote/remote_listen.h"
#include "remote/remote_rate.h"
#include "remote/remote_token.h"

namespace {

// Puts the web page's rules to the test as plain function calls, with no server or socket.
// Requests, listening texts and command texts come from tables whose rows state the outcome due;
// the gate's rows run as separate tests, the other two tables as loops inside one test. The rate
// limiter is handed computed time points, so nothing here sleeps. This token is the one the server
// side holds; the gate's rows spell it out again in their queries, so a change here has to be made
// there too.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// One request as text, with the verdict due for it. Origin alone may be null, because a missing
// Origin and an empty one are different things to the gate.
struct TGateCase {
  const char* Name;
  const char* Method;
  const char* Path;
  const char* Query;
  const char* Host;
  const char* Origin;  // nullptr: none sent
  const char* Upgrade;
  TRemoteVerdict::TKind Kind;
  // Stated for accepted requests too: 200 goes with Page and 101 with WebSocket.
  int Status;
};

using K = TRemoteVerdict::TKind;
// The rows are judged against a default endpoint on port 8470. Some also fix the order of the
// rules: a foreign Host with the right token and a matching origin gets 421, not 403, so the host
// is settled first, and /ws with a good token but no upgrade gets 404. The wrong token differs in
// its last digit alone, "ee" for "ef", so a comparison that stops early would let it in.
const TGateCase kGateCases[] = {
    {"page", "GET", "/", "", "127.0.0.1:8470", nullptr, "", K::Page, 200},
    {"page by localhost", "GET", "/", "", "LocalHost:8470", nullptr, "", K::Page, 200},
    {"page with its own origin", "GET", "/", "", "127.0.0.1:8470", "http://127.0.0.1:8470", "", K::Page, 200},
    {"socket", "GET", "/ws", "token=0123456789abcdef0123456789abcdef", "127.0.0.1:8470", "http://127.0.0.1:8470",
     "websocket", K::WebSocket, 101},
    {"socket, token beside another parameter", "GET", "/ws", "x=1&token=0123456789abcdef0123456789abcdef",
     "localhost:8470", "http://localhost:8470", "WebSocket", K::WebSocket, 101},
    {"socket without token", "GET", "/ws", "", "127.0.0.1:8470", "http://127.0.0.1:8470", "websocket", K::Refuse, 403},
    {"socket with a wrong token", "GET", "/ws", "token=0123456789abcdef0123456789abcdee", "127.0.0.1:8470",
     "http://127.0.0.1:8470", "websocket", K::Refuse, 403},
    {"socket with a token one digit short", "GET", "/ws", "token=0123456789abcdef0123456789abcde", "127.0.0.1:8470",
     "http://127.0.0.1:8470", "websocket", K::Refuse, 403},
    {"socket without origin", "GET", "/ws", "token=0123456789abcdef0123456789abcdef", "127.0.0.1:8470", nullptr,
     "websocket", K::Refuse, 403},
    {"socket from a foreign origin", "GET", "/ws", "token=0123456789abcdef0123456789abcdef", "127.0.0.1:8470",
     "http://evil.example", "websocket", K::Refuse, 403},
    {"socket from the right host on another port", "GET", "/ws", "token=0123456789abcdef0123456789abcdef",
     "127.0.0.1:8470", "http://127.0.0.1:8471", "websocket", K::Refuse, 403},
    {"socket from https", "GET", "/ws", "token=0123456789abcdef0123456789abcdef", "127.0.0.1:8470",
     "https://127.0.0.1:8470", "websocket", K::Refuse, 403},
    {"socket without upgrade", "GET", "/ws", "token=0123456789abcdef0123456789abcdef", "127.0.0.1:8470",
     "http://127.0.0.1:8470", "", K::Refuse, 404},
    {"rebinding host", "GET", "/", "", "evil.example:8470", nullptr, "", K::Refuse, 421},
    {"rebinding host on the socket", "GET", "/ws", "token=0123456789abcdef0123456789abcdef", "evil.example:8470",
     "http://evil.example:8470", "websocket", K::Refuse, 421},
    {"host on another port", "GET", "/", "", "127.0.0.1:80", nullptr, "", K::Refuse, 421},
    {"host without port", "GET", "/", "", "127.0.0.1", nullptr, "", K::Refuse, 421},
    {"no host", "GET", "/", "", "", nullptr, "", K::Refuse, 421},
    {"host with a suffix", "GET", "/", "", "127.0.0.1.evil.example:8470", nullptr, "", K::Refuse, 421},
    {"other path", "GET", "/index.html", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
    {"dot segments", "GET", "/../", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
    {"encoded dots", "GET", "/%2e%2e/", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
    {"encoded slash", "GET", "/%2F", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
    {"double slash", "GET", "//", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
    {"socket path with a slash", "GET", "/ws/", "token=0123456789abcdef0123456789abcdef", "127.0.0.1:8470",
     "http://127.0.0.1:8470", "websocket", K::Refuse, 404},
    {"absolute form", "GET", "http://127.0.0.1:8470/", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
    {"post", "POST", "/", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
    {"head", "HEAD", "/", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
    {"options", "OPTIONS", "/ws", "", "127.0.0.1:8470", "http://evil.example", "", K::Refuse, 404},
    {"lower-case get", "get", "/", "", "127.0.0.1:8470", nullptr, "", K::Refuse, 404},
};

class RemoteGate : public testing::TestWithParam<TGateCase> {};

// The port is an argument of its own beside the endpoint, so the test decides at which port the
// Host and Origin are judged.
TEST_P(RemoteGate, JudgesTheRequestBeforeAnythingIsServed) {
  const TGateCase& c = GetParam();
  TRemoteRequest request;
  request.Method = c.Method;
  request.Path = c.Path;
  request.Query = c.Query;
  request.Host = c.Host;
  // HasOrigin carries the difference that the text cannot: without an Origin the page is still
  // served, but the socket is refused with 403. A null pointer must not be turned into a string,
  // so an empty one takes its place.
  request.HasOrigin = c.Origin != nullptr;
  request.Origin = c.Origin != nullptr ? c.Origin : "";
  request.Upgrade = c.Upgrade;
  const TRemoteVerdict verdict = JudgeRemoteRequest(request, TRemoteEndpoint{}, kRemoteDefaultPort, kToken);
  EXPECT_EQ(verdict.Kind, c.Kind);
  EXPECT_EQ(verdict.Status, c.Status);
}

// GoogleTest takes letters, digits and underscores in these names and wants them unique, so two
// rows must still differ once their other characters have become underscores: "other path" runs as
// other_path. The cast is needed because isalnum is undefined for a negative char.
INSTANTIATE_TEST_SUITE_P(Table, RemoteGate, testing::ValuesIn(kGateCases), [](const auto& Info) {
  std::string name;
  for (const char* p = Info.param.Name; *p != 0; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(RemoteGateOnLan, TakesTheListeningAddressAndTheLoopbackNamesOnly) {
  TRemoteEndpoint lan;
  lan.Address = "192.168.1.20";
  TRemoteRequest request;
  request.Method = "GET";
  request.Path = "/";
  request.Host = "192.168.1.20:8470";
  EXPECT_EQ(JudgeRemoteRequest(request, lan, 8470, kToken).Kind, K::Page);
  // A neighbour that differs in the last digit is refused, so sharing the network part of the
  // address is not enough.
  request.Host = "192.168.1.21:8470";
  EXPECT_EQ(JudgeRemoteRequest(request, lan, 8470, kToken).Status, 421);
  TRemoteEndpoint v6;
  v6.Address = "fd00::5";
  // The endpoint holds the bare IPv6 address while Host puts it in brackets, so the gate has to
  // add or strip them before it compares.
  request.Host = "[fd00::5]:8470";
  EXPECT_EQ(JudgeRemoteRequest(request, v6, 8470, kToken).Kind, K::Page);
  // Port 80: browsers leave it out of Host and Origin.
  request.Host = "[fd00::5]";
  // At port 80 the bare host is accepted; the table's row "host without port" gets 421 for the
  // same omission at 8470.
  EXPECT_EQ(JudgeRemoteRequest(request, v6, 80, kToken).Kind, K::Page);
}

// Address and Port are compared for taken texts; in the refused rows they are fillers.
struct TListenCase {
  const char* Text;
  bool Taken;
  const char* Address;
  int Port;
};

const TListenCase kListenCases[] = {
    {"192.168.1.20", true, "192.168.1.20", kRemoteDefaultPort},
    {"192.168.1.20:9000", true, "192.168.1.20", 9000},
    {"127.0.0.1:0", true, "127.0.0.1", 0},
    {"localhost:8000", true, "127.0.0.1", 8000},
    {"[fd00::5]:9000", true, "fd00::5", 9000},
    {"[::1]", true, "::1", kRemoteDefaultPort},
    {"fe80::1", true, "fe80::1", kRemoteDefaultPort},
    {"0.0.0.0", false, "", 0},
    {"0.0.0.0:8470", false, "", 0},
    {"[::]:8470", false, "", 0},
    {"::", false, "", 0},
    {"", false, "", 0},
    {"mixer.local", false, "", 0},
    {"192.168.1.256", false, "", 0},
    {"192.168.1", false, "", 0},
    {"192.168.1.20:", false, "", 0},
    {"192.168.1.20:65536", false, "", 0},
    {"192.168.1.20:-1", false, "", 0},
    {"192.168.1.20:80x", false, "", 0},
    {"[fd00::5", false, "", 0},
    {"[fd00::5]x", false, "", 0},
    {"[192.168.1.20]", false, "", 0},
    {"192.168.1.20 ", false, "", 0},
};

TEST(RemoteListen, TakesOneNamedAddressAndNeverEveryInterface) {
  for (const TListenCase& c : kListenCases) {
    TRemoteEndpoint endpoint;
    endpoint.Address = "unchanged";
    std::string error;
    EXPECT_EQ(ParseRemoteListen(c.Text, endpoint, error), c.Taken) << c.Text;
    if (c.Taken) {
      EXPECT_EQ(endpoint.Address, c.Address) << c.Text;
      EXPECT_EQ(endpoint.Port, c.Port) << c.Text;
    } else {
      EXPECT_EQ(endpoint.Address, "unchanged") << c.Text;
      EXPECT_FALSE(error.empty()) << c.Text;
    }
  }
  TRemoteEndpoint endpoint;
  std::string error;
  // A well-formed address is refused here, so the message has to give the reason and not merely
  // call the text wrong.
  ASSERT_FALSE(ParseRemoteListen("0.0.0.0", endpoint, error));
  EXPECT_NE(error.find("every interface"), std::string::npos) << error;
  // The gate's table relies on these defaults, as it passes a TRemoteEndpoint with nothing set.
  EXPECT_TRUE(TRemoteEndpoint{}.IsLoopback());
  EXPECT_EQ(TRemoteEndpoint{}.HostAndPort(), "127.0.0.1:8470");
}

// The defaults let a refused row consist of its text and false; they are not compared, as no
// command comes back.
struct TCommandCase {
  const char* Text;
  bool IsCommand;
  TRemoteCommand::TKind Kind = TRemoteCommand::TKind::Reload;
  int Value = 0;  // the position, the source or the mute state
  TMixerOutput Output = TMixerOutput::Ch1;
};

using C = TRemoteCommand::TKind;
// The fader index picks the output: 0 is Ch1, 4 is Sum, 5 is Mon, and 6 is out of range. Positions
// run from 0 to 1000 and monitor sources from 1 to 5. Numbers take no sign and no leading zero,
// words are separated by one space, and nothing may follow. The twenty-digit number exceeds 64
// bits and has to be refused, not wrapped into range.
const TCommandCase kCommandCases[] = {
    {"fader 0 166", true, C::Fader, 166, TMixerOutput::Ch1},
    {"fader 5 1000", true, C::Fader, 1000, TMixerOutput::Mon},
    {"fader 4 0", true, C::Fader, 0, TMixerOutput::Sum},
    {"monitor 1", true, C::Monitor, 1},
    {"monitor 5", true, C::Monitor, 5},
    {"mute on", true, C::Mute, 1},
    {"mute off", true, C::Mute, 0},
    {"reload", true, C::Reload, 0},
    {"fader 6 100", false},
    {"fader 0 1001", false},
    {"fader 0 -1", false},
    {"fader 0 0166", false},
    {"fader 0 +16", false},
    {"fader 0 16 7", false},
    {"fader 0", false},
    {"fader  0 16", false},
    {"fader 0 16 ", false},
    {" reload", false},
    {"reload now", false},
    {"RELOAD", false},
    {"monitor 0", false},
    {"monitor 6", false},
    {"mute 1", false},
    {"mute", false},
    {"", false},
    {"gain ch1 -6", false},
    {"fader 0 99999999999999999999", false},
};

TEST(RemoteCommand, ReadsOnlyTheFourActionsStrictly) {
  for (const TCommandCase& c : kCommandCases) {
    const auto command = ParseRemoteCommand(c.Text);
    // Fatal on a mismatch, because the lines below read the command. The fields are then compared
    // by kind, so what a mute command holds as its position is left open.
    ASSERT_EQ(command.has_value(), c.IsCommand) << "'" << c.Text << "'";
    if (!command) continue;
    EXPECT_EQ(command->Kind, c.Kind) << c.Text;
    if (c.Kind == C::Fader) {
      EXPECT_EQ(command->Position, c.Value) << c.Text;
      EXPECT_EQ(command->Output, c.Output) << c.Text;
    }
    if (c.Kind == C::Monitor) {
      EXPECT_EQ(command->MonitorSource, c.Value) << c.Text;
    }
    if (c.Kind == C::Mute) {
      EXPECT_EQ(command->Muted, c.Value == 1) << c.Text;
    }
  }
  // The length is given because a plain C string would end at the zero byte and be read as a valid
  // "reload". With 7 the parser sees the six letters and the zero, and must refuse them.
  EXPECT_FALSE(ParseRemoteCommand(std::string_view("reload\0", 7)));
}

TEST(RemoteToken, IsFreshEachTimeAndComparedWhole) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string token = NewRemoteToken();
    EXPECT_TRUE(IsRemoteToken(token)) << token;
    seen.insert(token);
  }
  // The set drops duplicates, so 64 entries mean that no token came twice.
  EXPECT_EQ(seen.size(), 64U);
  EXPECT_TRUE(SameRemoteToken(kToken, kToken));
  EXPECT_FALSE(SameRemoteToken("", kToken));
  // Equal texts are not enough: two empty tokens do not match, so a request without a token does
  // not fit an empty one on the other side.
  EXPECT_FALSE(SameRemoteToken("", ""));
  // One digit too many after a full match, which a comparison over the held token's length alone
  // would accept.
  EXPECT_FALSE(SameRemoteToken(std::string(kToken) + "0", kToken));
  EXPECT_FALSE(SameRemoteToken("1123456789abcdef0123456789abcdef", kToken));
  EXPECT_FALSE(IsRemoteToken("0123456789ABCDEF0123456789abcdef"));
}

TEST(RemoteRate, PassesABurstOfFourHundredThenRefillsAtThatRate) {
  // A fixed point and not the present time, so the counts do not depend on how fast the machine
  // runs the loop.
  const auto start = TRemoteRate::TClock::time_point{} + std::chrono::hours(1);
  TRemoteRate rate(start);
  int passed = 0;
  // The calls share one instant, so nothing is refilled between them and the count is the burst
  // itself.
  for (int i = 0; i < 1000; ++i) passed += rate.Take(start) ? 1 : 0;
  EXPECT_EQ(passed, 400);
  // One millisecond refills 0.4 of a message, too little to pass. The refusal must not lose that
  // fraction, or the 1.2 reckoned for 3 ms would not be reached.
  EXPECT_FALSE(rate.Take(start + std::chrono::microseconds(1000)));
  EXPECT_TRUE(rate.Take(start + std::chrono::milliseconds(3)));  // 1.2 messages refilled
  passed = 0;
  // The passed message leaves 0.2, and the 7 ms up to the first call add 2.8, so the loop starts
  // with about 3. The next 1000 ms add 400, which makes about 403 and lies within the tolerance of
  // 5.
  for (int ms = 10; ms <= 1010; ++ms) passed += rate.Take(start + std::chrono::milliseconds(ms)) ? 1 : 0;
  EXPECT_NEAR(passed, 400, 5);  // a steady flood of 1000/s gets through at 400/s
}

}  // namespace
