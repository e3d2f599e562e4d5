// A page of the mixer's web server, spoken by hand over a QTcpSocket to
// 127.0.0.1, for the tests of the whole program: a plain GET, and the
// WebSocket a page opens (the upgrade with its token, Host and Origin as a
// browser sends them; masked text frames out; the server's text frames in,
// as JSON). The waits pump the test's own event loop.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTcpSocket>
#include <cstdint>
#include <functional>
#include <optional>

namespace velquor::test {

struct PageReply {
  int Status = 0;  // 0: no reply
  QByteArray Head;
  QByteArray Body;  // what came with the head and after it until the server closed
};

// GET Path from 127.0.0.1:Port with Host 127.0.0.1:Port.
PageReply GetPage(std::uint16_t Port, const QByteArray& Path, int TimeoutMs);

class PageSocket {
public:
  // Connects and upgrades with Token; false when the server refused (Status
  // then says how) or did not answer within TimeoutMs.
  bool Open(std::uint16_t Port, const QString& Token, int TimeoutMs);
  int Status() const { return FStatus; }
  // One text message, masked as a browser's are.
  void Send(const QByteArray& Text);
  // The next message for which Holds is true, those before it passed over;
  // nullopt when the wait ended or the server closed first.
  std::optional<QJsonObject> Until(const std::function<bool(const QJsonObject&)>& Holds, int TimeoutMs);

private:
  std::optional<QJsonObject> NextMessage();

  QTcpSocket FSocket;
  QByteArray FIn;
  int FStatus = 0;
};

}  // namespace velquor::test
