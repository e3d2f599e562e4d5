// What the web server does with one HTTP request, decided from the request
// alone before anything is served or upgraded: the page, the WebSocket, or a
// refusal with its status. The rules, in the order they are applied:
//  - only GET; only the exact paths "/" (the page) and kRemoteSocketPath, as
//    sent (nothing is decoded or normalised, so "/%2e%2e/" or "//" is not
//    "/"): anything else is 404;
//  - Host must be a loopback name (127.0.0.1, localhost, [::1]) or the
//    listening address, with the server's port: 421 otherwise, which stops a
//    page of a foreign site that renamed itself to our address (DNS
//    rebinding);
//  - Origin, when sent (a browser always sends it for a WebSocket), must be
//    "http://" and that same Host: 403 otherwise (a foreign site's script);
//  - the WebSocket also needs the Upgrade header (404 without), Origin, and
//    the query "token=" with the run's token (403 without or wrong).
// Plain C++: the server hands it civetweb's view of the request.
#pragma once

#include <string>
#include <string_view>

#include "remote/remote_listen.h"

inline constexpr std::string_view kRemoteSocketPath = "/ws";

struct TRemoteRequest {
  std::string_view Method;
  // The request target without the query ("/ws"), as sent.
  std::string_view Path;
  // What follows the '?' (empty without one).
  std::string_view Query;
  // Each header's value, empty when absent; HasOrigin tells an empty Origin
  // from none.
  std::string_view Host;
  std::string_view Origin;
  bool HasOrigin = false;
  std::string_view Upgrade;
};

struct TRemoteVerdict {
  enum class TKind { Page, WebSocket, Refuse };
  TKind Kind = TKind::Refuse;
  int Status = 404;  // for Refuse: 403, 404 or 421
};

// Endpoint: where the server listens; Port: the port it got (Endpoint.Port
// may be 0). Token: the run's token.
TRemoteVerdict JudgeRemoteRequest(const TRemoteRequest& Request, const TRemoteEndpoint& Endpoint, int Port,
                                  std::string_view Token);
