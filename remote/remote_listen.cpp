/*
 * Turns the text of a listening address into an endpoint, and an endpoint back into the form a URL
 * uses. ParseRemoteListen splits off the port, lets the two address checkers judge the rest, then
 * checks the port and writes Endpoint only once everything has passed. A colon in the address is
 * what marks IPv6, so Address is stored without brackets and HostName puts them back.
 */
#include "remote/remote_listen.h"

#include <cctype>

namespace {

std::string Quoted(std::string_view Text) {
  std::string quoted(1, '\'');
  quoted += Text;
  quoted += '\'';
  return quoted;
}

// Refuses signs and spaces, which std::stoi would let through, and empty text, on which it would
// throw.
bool AllDigits(std::string_view Text) {
  if (Text.empty()) return false;
  for (char c : Text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Four decimal parts of 0..255, no part longer than three digits.
bool IsIpv4(std::string_view Text, bool& Unspecified, bool& Loopback) {
  int parts = 0;
  bool allZero = true;
  std::size_t start = 0;
  int first = -1;
  while (true) {
    const std::size_t dot = Text.find('.', start);
    const std::string_view part = Text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // An empty part, as in "1..2.3", fails AllDigits; the limit of three digits keeps std::stoi
    // within range.
    if (!AllDigits(part) || part.size() > 3) return false;
    const int value = std::stoi(std::string(part));
    if (value > 255) return false;
    if (first < 0) first = value;
    allZero = allZero && value == 0;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // Both flags are set even when the count of parts is wrong: "127.1" sets Loopback and still
  // returns false, so the result has to be tested first.
  Unspecified = allZero;
  Loopback = first == 127;
  return parts == 4;
}

// Hexadecimal groups and colons (an embedded IPv4 tail allowed); the system
// checks the rest when the server binds it.
bool IsIpv6(std::string_view Text, bool& Unspecified, bool& Loopback) {
  // The longest text form of an IPv6 address, with an IPv4 tail, has 45 characters.
  if (Text.find(':') == std::string_view::npos || Text.size() > 45) return false;
  bool nonZero = false;
  for (char c : Text) {
    if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
    // One hexadecimal digit other than 0 is enough to name a definite address: "fd00::5" sets
    // nonZero, "::" and "0::0" do not.
    if (std::isxdigit(static_cast<unsigned char>(c)) && c != '0') nonZero = true;
  }
  Unspecified = !nonZero;
  Loopback = Text == "::1";
  return true;
}

}  // namespace

bool TRemoteEndpoint::IsIpv6() const { return Address.find(':') != std::string::npos; }

bool TRemoteEndpoint::IsLoopback() const {
  bool unspecified = false;
  bool loopback = false;
  // The leading "::" picks the free function; the plain name would find the member, which takes no
  // arguments.
  if (IsIpv6()) return ::IsIpv6(Address, unspecified, loopback) && loopback;
  return IsIpv4(Address, unspecified, loopback) && loopback;
}

std::string TRemoteEndpoint::HostName() const {
  // Appended piece by piece: GCC 12 at -O3 warns wrongly (-Wrestrict) on "[" + text.
  std::string host;
  if (IsIpv6()) host += '[';
  host += Address;
  if (IsIpv6()) host += ']';
  return host;
}

std::string TRemoteEndpoint::HostAndPort() const { return HostAndPort(Port); }

std::string TRemoteEndpoint::HostAndPort(int ActualPort) const {
  std::string host = HostName();
  host += ':';
  host += std::to_string(ActualPort);
  return host;
}

bool ParseRemoteListen(std::string_view Text, TRemoteEndpoint& Endpoint, std::string& Error) {
  std::string_view address = Text;
  std::string_view port;
  bool bracketed = false;
  if (!address.empty() && address.front() == '[') {
    const std::size_t close = address.find(']');
    if (close == std::string_view::npos) {
      Error = "an IPv6 address in brackets lacks its ']'";
      return false;
    }
    // Taken before address is narrowed. For "[fd00::5]:9000" close is 8, so rest is ":9000" and
    // the address is the 7 characters "fd00::5".
    const std::string_view rest = address.substr(close + 1);
    address = address.substr(1, close - 1);
    bracketed = true;
    if (!rest.empty()) {
      if (rest.front() != ':') {
        Error = "only ':PORT' may follow ']'";
        return false;
      }
      port = rest.substr(1);
      if (port.empty()) port = "x";  // "[::1]:" has no port: refused below
    }
  } else if (address.find(':') != std::string_view::npos && address.find(':') == address.rfind(':')) {
    // Exactly one colon separates an IPv4 address from its port; with two or more the text is a
    // bare IPv6 address and stays whole.
    port = address.substr(address.find(':') + 1);
    address = address.substr(0, address.find(':'));
    if (port.empty()) port = "x";
  }
  if (address == "localhost") address = "127.0.0.1";

  bool unspecified = false;
  bool loopback = false;
  const bool v6 = IsIpv6(address, unspecified, loopback);
  if (!(v6 || (!bracketed && IsIpv4(address, unspecified, loopback)))) {
    Error = Quoted(address) + " is not an IPv4 or IPv6 address (a name is not looked up)";
    return false;
  }
  if (unspecified) {
    Error = Quoted(address) + " means every interface; name the one address to listen on";
    return false;
  }
  int portNumber = kRemoteDefaultPort;
  if (!port.empty()) {
    // The length is tested before the conversion, so std::stoi sees at most 99999 and cannot
    // overflow.
    if (!AllDigits(port) || port.size() > 5 || std::stoi(std::string(port)) > 65535) {
      Error = Quoted(port) + " is not a port number (0 to 65535)";
      return false;
    }
    portNumber = std::stoi(std::string(port));
  }
  Endpoint.Address = std::string(address);
  Endpoint.Port = portNumber;
  return true;
}
