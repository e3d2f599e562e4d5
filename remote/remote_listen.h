// Where the web page is served: one address and a port. The default is the
// loopback address on kRemoteDefaultPort; a user names a LAN address
// explicitly ("--remote-listen 192.168.1.20", "192.168.1.20:9000",
// "[fd00::5]:9000"). The unspecified addresses (0.0.0.0, ::) are refused:
// the page is never served on every interface by accident. Port 0 asks the
// system for a free port (tests use it; the address printed names the port
// taken). Plain text parsing, no name lookup.
#pragma once

#include <string>
#include <string_view>

constexpr int kRemoteDefaultPort = 8470;

struct TRemoteEndpoint {
  // An IPv4 address in dotted form, or an IPv6 address without brackets.
  std::string Address = "127.0.0.1";
  int Port = kRemoteDefaultPort;

  bool IsIpv6() const;
  bool IsLoopback() const;
  // "127.0.0.1", "[fd00::5]": the address as a URL's host writes it.
  std::string HostName() const;
  // "127.0.0.1:8470", "[fd00::5]:9000": how a URL and civetweb write it.
  std::string HostAndPort() const;
  std::string HostAndPort(int ActualPort) const;
  bool operator==(const TRemoteEndpoint&) const = default;
};

// Reads "ADDRESS", "ADDRESS:PORT", "[IPV6]" or "[IPV6]:PORT" ("localhost"
// stands for 127.0.0.1). False, with Error saying why in words, for any
// other text, an unspecified address or a port beyond 65535; Endpoint is
// then left unchanged.
bool ParseRemoteListen(std::string_view Text, TRemoteEndpoint& Endpoint, std::string& Error);
