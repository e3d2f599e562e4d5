/*
 * Runs the peer programs as child processes and turns their standard output into lines a test can
 * wait for. Both peer classes start their program in the constructor, take a first line as proof
 * that it is up and then clear the list. A wait polls the list, and each poll first drains the
 * process's output.
 */
#include "tests/osc/osc_peers.h"

#include <QTest>
#include <QUdpSocket>

#include "tests/midi/board_peer.h"

namespace velquor::test {

namespace {
constexpr int kStartMs = 10000;
}

bool BoardHolds(BoardPeer& Board, int Index, std::int32_t Value, int TimeoutMs) {
  return QTest::qWaitFor([&] {
    const auto& coefficients = Board.State().Coefficients;
    const auto it = coefficients.find(Index);
    return it != coefficients.end() && it->second == Value;
  }, TimeoutMs);
}

std::uint16_t FreeUdpPort() {
  QUdpSocket socket;
  // 0 stands for failure; on success the socket closes on return, which frees the port for the
  // caller.
  if (!socket.bind(QHostAddress::LocalHost, 0)) return 0;
  return socket.localPort();
}

bool OscSend(std::uint16_t Port, const QStringList& Arguments) {
  QProcess send;
  send.start("oscsend", QStringList{"127.0.0.1", QString::number(Port)} + Arguments);
  return send.waitForFinished(kStartMs) && send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0;
}

void OscLines::Take() {
  // Output arrives in arbitrary pieces, so an unfinished line stays in FPartial until its newline
  // comes.
  FPartial += FProcess.readAllStandardOutput();
  for (qsizetype end = FPartial.indexOf('\n'); end >= 0; end = FPartial.indexOf('\n')) {
    QString line = QString::fromUtf8(FPartial.left(end)).trimmed();
    FPartial.remove(0, end + 1);
    if (FTimeTagged) line = line.section(' ', 1);
    FLines.push_back(line);
  }
}

const QStringList& OscLines::Lines() {
  Take();
  return FLines;
}

bool OscLines::WaitFor(const QString& Line, int TimeoutMs) {
  return QTest::qWaitFor([&] { return Lines().contains(Line); }, TimeoutMs);
}

bool OscLines::WaitForCount(int Count, int TimeoutMs) {
  return QTest::qWaitFor([&] { return Lines().size() >= Count; }, TimeoutMs);
}

OscDump::OscDump() : OscLines(true) {
  FPort = FreeUdpPort();
  FProcess.start("oscdump", {"-L", QString::number(FPort)});
  if (FPort == 0 || !FProcess.waitForStarted(kStartMs)) return;
  // Sent until one arrives: oscdump has bound its port by then.
  FReady = QTest::qWaitFor([&] {
    OscSend(FPort, {"/probe"});
    // A datagram sent before the port is bound is lost, hence a new probe every 200 ms.
    return QTest::qWaitFor([&] { return Lines().contains("/probe"); }, 200);
  }, kStartMs);
  Clear();
}

OscDump::~OscDump() {
  FProcess.kill();
  FProcess.waitForFinished();
}

OscPythonPeer::OscPythonPeer(std::uint16_t MixerPort) : OscLines(false) {
  FProcess.start(VELQUOR_OSC_PEER, {"127.0.0.1", QString::number(MixerPort)});
  if (!FProcess.waitForStarted(kStartMs) || !WaitForCount(1, kStartMs)) return;
  const QString first = Lines().front();
  // "port 9001" gives 9001; with another first line FPort stays 0 and Ready() is false.
  if (first.startsWith("port ")) FPort = static_cast<std::uint16_t>(first.mid(5).toUInt());
  Clear();
}

OscPythonPeer::~OscPythonPeer() {
  FProcess.closeWriteChannel();
  if (!FProcess.waitForFinished(kStartMs)) FProcess.kill();
}

bool OscPythonPeer::Do(const QStringList& Commands) {
  for (const QString& command : Commands) FProcess.write((command + "\n").toUtf8());
  FProcess.write("ready\n");
  const bool done = WaitFor("ready");
  // "ready" is the peer's, not the mixer's: it is not kept.
  Forget("ready");
  return done;
}

}  // namespace velquor::test
