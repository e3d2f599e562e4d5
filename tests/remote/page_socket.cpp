#include "tests/remote/page_socket.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTest>

namespace velquor::test {
namespace {

// A frame's first byte holds the final bit and, in its low four bits, the opcode: a whole text
// message starts with 0x80 | 1 = 0x81.
constexpr char kOpText = 1;
constexpr char kOpClose = 8;
constexpr unsigned char kFinal = 0x80;
constexpr unsigned char kMasked = 0x80;

QByteArray HostOf(std::uint16_t Port) { return "127.0.0.1:" + QByteArray::number(Port); }

// The second word of the status line: "HTTP/1.1 101 Switching Protocols" gives 101, a line of
// fewer than two words gives 0.
int StatusOf(const QByteArray& Head) {
  const QList<QByteArray> words = Head.left(Head.indexOf("\r\n")).split(' ');
  return words.size() >= 2 ? words[1].toInt() : 0;
}

}  // namespace

PageReply GetPage(std::uint16_t Port, const QByteArray& Path, int TimeoutMs) {
  QTcpSocket socket;
  socket.connectToHost("127.0.0.1", Port);
  PageReply reply;
  if (!socket.waitForConnected(TimeoutMs)) return reply;
  socket.write("GET " + Path + " HTTP/1.1\r\nHost: " + HostOf(Port) + "\r\nConnection: close\r\n\r\n");
  QByteArray in;
  (void)QTest::qWaitFor(
      [&] {
        in += socket.readAll();
        // The request asks for Connection: close, so the server's closing marks the body's end and
        // no length header is read.
        return socket.state() == QAbstractSocket::UnconnectedState;
      },
      TimeoutMs);
  in += socket.readAll();
  const qsizetype end = in.indexOf("\r\n\r\n");
  if (end < 0) return reply;
  reply.Head = in.left(end);
  reply.Body = in.mid(end + 4);
  reply.Status = StatusOf(reply.Head);
  return reply;
}

bool PageSocket::Open(std::uint16_t Port, const QString& Token, int TimeoutMs) {
  FSocket.connectToHost("127.0.0.1", Port);
  if (!FSocket.waitForConnected(TimeoutMs)) return false;
  const QByteArray key = QByteArray::number(QRandomGenerator::global()->generate64()).leftJustified(16, '0').toBase64();
  FSocket.write("GET /ws?token=" + Token.toUtf8() + " HTTP/1.1\r\nHost: " + HostOf(Port) +
                "\r\nOrigin: http://" + HostOf(Port) +
                "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: " +
                key + "\r\n\r\n");
  FSocket.flush();
  qsizetype end = -1;
  (void)QTest::qWaitFor(
      [&] {
        FIn += FSocket.readAll();
        end = FIn.indexOf("\r\n\r\n");
        return end >= 0 || FSocket.state() == QAbstractSocket::UnconnectedState;
      },
      TimeoutMs);
  if (end < 0) return false;
  FStatus = StatusOf(FIn.left(end));
  FIn.remove(0, end + 4);
  return FStatus == 101;
}

void PageSocket::Send(const QByteArray& Text) {
  QByteArray frame;
  frame.append(static_cast<char>(kFinal | kOpText));
  frame.append(static_cast<char>(kMasked | Text.size()));  // a command is short: under 126 bytes
  const quint32 mask = QRandomGenerator::global()->generate();
  for (int shift = 24; shift >= 0; shift -= 8) frame.append(static_cast<char>(mask >> shift));
  // The mask's four bytes sit at frame[2] to frame[5] and repeat: byte 4 of the text uses frame[2]
  // again.
  for (qsizetype i = 0; i < Text.size(); ++i) frame.append(Text[i] ^ frame[2 + i % 4]);
  FSocket.write(frame);
  FSocket.flush();  // now, not once the event loop runs
}

// An incomplete frame stays in FIn until more bytes come; frames other than text are dropped on
// the way to the next text.
std::optional<QJsonObject> PageSocket::NextMessage() {
  while (true) {
    if (FIn.size() < 2) return std::nullopt;
    const auto opcode = static_cast<char>(FIn[0] & 0x0F);
    qsizetype length = FIn[1] & 0x7F;
    qsizetype head = 2;
    if (length == 126) {
      if (FIn.size() < 4) return std::nullopt;
      // High byte first: 0x01 0x2C gives 256 + 44 = 300. The casts keep bytes above 0x7F from
      // counting as negative.
      length = (static_cast<unsigned char>(FIn[2]) << 8) | static_cast<unsigned char>(FIn[3]);
      head = 4;
    } else if (length == 127) {
      if (FIn.size() < 10) return std::nullopt;
      length = 0;
      for (int i = 2; i < 10; ++i) length = (length << 8) | static_cast<unsigned char>(FIn[i]);
      head = 10;
    }
    if (FIn.size() < head + length) return std::nullopt;
    const QByteArray payload = FIn.mid(head, length);
    FIn.remove(0, head + length);
    if (opcode == kOpText) return QJsonDocument::fromJson(payload).object();
    if (opcode == kOpClose) FSocket.close();
  }
}

std::optional<QJsonObject> PageSocket::Until(const std::function<bool(const QJsonObject&)>& Holds, int TimeoutMs) {
  std::optional<QJsonObject> found;
  (void)QTest::qWaitFor(
      [&] {
        // Reading comes before the state check, so messages that arrived just ahead of the close
        // are still looked at. Those behind a match wait in FIn for the next call.
        FIn += FSocket.readAll();
        for (std::optional<QJsonObject> message; (message = NextMessage());)
          if (Holds(*message)) {
            found = message;
            return true;
          }
        return FSocket.state() == QAbstractSocket::UnconnectedState;
      },
      TimeoutMs);
  return found;
}

}  // namespace velquor::test
