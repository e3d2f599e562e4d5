// The mixer's web server: the page at "/" and its WebSocket, through
// civetweb, one implementation on every system. civetweb's threads do the
// network; every request is judged by remote_gate.h before anything is sent
// or upgraded, every frame is checked there (text only, at most
// kRemoteMessageLimit bytes, at most kRemoteMessagesPerSecond a client, else
// the connection is closed with 1003, 1009 or 1008), and what passes is
// handed to this object's thread (queued, platform/thread_inbox.h) as Joined,
// Received and Left. What the mixer tells the pages goes into each page's
// own outbox (remote_outbox.h): nothing here blocks the caller's thread.
//
// Limits besides: a request head of 16 KiB (civetweb answers 413), 10 s to
// send it, kRemoteClientLimit pages at once (503 beyond), a page silent for
// about 30 s (no answer to six pings) closed; TCP_NODELAY on every socket.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "remote/remote_listen.h"
#include "remote/remote_outbox.h"

constexpr std::size_t kRemoteMessageLimit = 1024;
constexpr int kRemoteClientLimit = 32;

// The page as served: its HTML and the Content-Security-Policy that allows
// exactly its own script and style (remote_page.h).
struct TRemotePage {
  std::string Html;
  std::string ContentSecurityPolicy;
};

struct TRemoteServerCore;

class TRemoteServer : public QObject {
  Q_OBJECT

public:
  using TText = TRemoteOutbox::TText;

  explicit TRemoteServer(QObject* Parent = nullptr);
  // Stops the server first (see Stop).
  ~TRemoteServer() override;

  // Serves Page at Endpoint, taking Token at the WebSocket. False with Error
  // the reason in words (the address in use, not an address of this
  // machine); nothing is served then. A running server is stopped first.
  bool Start(const TRemoteEndpoint& Endpoint, const std::string& Token, TRemotePage Page, QString& Error);
  // Closes every connection and ends civetweb's threads; waits for them
  // (a write under way gives up within civetweb's 10 s timeout). Left is not
  // emitted for the pages closed so.
  void Stop();
  bool IsRunning() const;
  // The port served on (the one the system chose for port 0); 0 when stopped.
  int Port() const;
  // "http://127.0.0.1:8470/#token=...": the page's address with its token.
  QString PageAddress() const;

  // Queues Text for one page, or for every page; returns at once. A page
  // that has more than kRemoteOutboxLimit waiting is dropped.
  void Send(int Client, const TText& Text);
  void Broadcast(const TText& Text);
  // Closes one page's connection after what is queued for it, with Code.
  void Close(int Client, int Code);
  int ClientCount() const;
  // Messages from pages that came faster than this object's thread took
  // them in (beyond the waiting room of 4096), since the server was made:
  // they were not read.
  std::uint64_t DroppedMessages() const;

signals:
  // A page's WebSocket is open; Client is its number for Send and Close.
  void Joined(int Client);
  // A text message from Client, as sent (at most kRemoteMessageLimit bytes).
  void Received(int Client, const std::string& Text);
  void Left(int Client);

private:
  void TakeEvents();

  std::unique_ptr<TRemoteServerCore> FImpl;
};
