// liblo's own programs as the mixer's OSC peers in the tests and benchmarks:
// oscsend (one message, then it ends), oscdump (prints what reaches its port)
// and the python3-liblo peer (osc_peer.py: sends what it is told, prints what
// reaches it). Each line they print is kept without oscdump's time tag. The
// waits pump the Qt event loop, so that a surface in this process runs.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace velquor::test {

class BoardPeer;

constexpr int kOscPeerWaitMs = 10000;

// Pumps events until the board holds Value in coefficient Index (true) or
// the wait ends.
bool BoardHolds(BoardPeer& Board, int Index, std::int32_t Value, int TimeoutMs = kOscPeerWaitMs);

// A UDP port of 127.0.0.1 that was free a moment ago.
std::uint16_t FreeUdpPort();

// Runs oscsend 127.0.0.1 Port Arguments... to its end; false if it failed.
bool OscSend(std::uint16_t Port, const QStringList& Arguments);

class OscLines {
public:
  // Every line so far, without oscdump's time tag ("/mute i 1").
  const QStringList& Lines();
  // Pumps events until a line equal to Line has come (true) or the wait ends.
  bool WaitFor(const QString& Line, int TimeoutMs = kOscPeerWaitMs);
  // Until Count lines have come in all.
  bool WaitForCount(int Count, int TimeoutMs = kOscPeerWaitMs);
  void Clear() { Take(); FLines.clear(); }

protected:
  explicit OscLines(bool TimeTagged) : FTimeTagged(TimeTagged) {}
  void Take();
  void Forget(const QString& Line) { FLines.removeAll(Line); }
  QProcess FProcess;

private:
  bool FTimeTagged;
  QByteArray FPartial;
  QStringList FLines;
};

// oscdump on a free port, ready (it has printed a message of the test's own).
class OscDump : public OscLines {
public:
  OscDump();
  ~OscDump();
  bool Ready() const { return FReady; }
  std::uint16_t Port() const { return FPort; }

private:
  std::uint16_t FPort = 0;
  bool FReady = false;
};

// osc_peer.py talking to the mixer on 127.0.0.1:MixerPort.
class OscPythonPeer : public OscLines {
public:
  explicit OscPythonPeer(std::uint16_t MixerPort);
  ~OscPythonPeer();
  bool Ready() const { return FPort != 0; }
  // The port it listens on (and sends from).
  std::uint16_t Port() const { return FPort; }
  // Sends Command lines; returns once the peer has sent them all.
  bool Do(const QStringList& Commands);

private:
  std::uint16_t FPort = 0;
};

}  // namespace velquor::test
