/*
 * Sorts one HTTP request into page, WebSocket or refusal. JudgeRemoteRequest applies its checks in
 * a fixed order and returns at the first that fails, while the helpers compare names and pick the
 * token out of the query. No state is kept between calls, and the request is read through views,
 * whose text must stay valid during the call.
 */
#include "remote/remote_gate.h"

#include <algorithm>
#include <array>

#include "remote/remote_token.h"

namespace {

bool SameIgnoringCase(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (std::size_t i = 0; i < A.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(A[i]) != lower(B[i])) return false;
  }
  return true;
}

TRemoteVerdict Refused(int Status) { return {TRemoteVerdict::TKind::Refuse, Status}; }

// Host as "NAME:PORT" with a name that reaches this server. Port 80 may be
// left out, as browsers leave it out.
bool HostIsOurs(std::string_view Host, const TRemoteEndpoint& Endpoint, int Port) {
  std::string port(1, ':');
  port += std::to_string(Port);
  std::string_view name = Host;
  // The port is cut from the end, so colons inside an IPv6 name do no harm: with port 8470,
  // "[::1]:8470" leaves "[::1]". A Host that is nothing but ":8470" fails the strict size test.
  if (Host.size() > port.size() && Host.substr(Host.size() - port.size()) == port) {
    name = Host.substr(0, Host.size() - port.size());
  } else if (Port != 80) {
    return false;
  }
  const std::string listening = Endpoint.HostName();
  constexpr std::array<std::string_view, 3> kLoopbackNames = {"127.0.0.1", "localhost", "[::1]"};
  for (std::string_view loopback : kLoopbackNames) {
    if (SameIgnoringCase(name, loopback)) return true;
  }
  return SameIgnoringCase(name, listening);
}

// The token from a query of "token=T" (other parameters are allowed beside it).
std::string_view TokenOf(std::string_view Query) {
  constexpr std::string_view kKey = "token=";
  std::size_t start = 0;
  // The bound includes the size, so an empty query gives one empty part and ends the loop. In
  // "a=1&token=xyz" the second part matches and "xyz" is returned as sent, without
  // percent-decoding; the first "token=" wins.
  while (start <= Query.size()) {
    const std::size_t end = std::min(Query.find('&', start), Query.size());
    const std::string_view part = Query.substr(start, end - start);
    if (part.substr(0, kKey.size()) == kKey) return part.substr(kKey.size());
    start = end + 1;
  }
  return {};
}

}  // namespace

TRemoteVerdict JudgeRemoteRequest(const TRemoteRequest& Request, const TRemoteEndpoint& Endpoint, int Port,
                                  std::string_view Token) {
  const bool page = Request.Path == "/";
  const bool socket = Request.Path == kRemoteSocketPath;
  if (Request.Method != "GET" || !(page || socket)) return Refused(404);
  if (!HostIsOurs(Request.Host, Endpoint, Port)) return Refused(421);
  std::string ownOrigin = "http://";
  ownOrigin += Request.Host;
  if (Request.HasOrigin && !SameIgnoringCase(Request.Origin, ownOrigin)) {
    return Refused(403);
  }
  if (page) return {TRemoteVerdict::TKind::Page, 200};
  if (!SameIgnoringCase(Request.Upgrade, "websocket")) return Refused(404);
  if (!Request.HasOrigin) return Refused(403);
  if (!SameRemoteToken(TokenOf(Request.Query), Token)) return Refused(403);
  return {TRemoteVerdict::TKind::WebSocket, 101};
}
