#include "board/pty_host.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Largest piece read at once, so a flood does not starve the window.
constexpr std::size_t ReadChunk = 65536;
constexpr std::size_t DeviceNameSize = 128;

QString SystemError(const char* What) { return QString("%1: %2").arg(What, std::strerror(errno)); }

}  // namespace

TPtyHost::TPtyHost(bool Paced, QObject* Parent) : QObject(Parent), FResume(new QTimer(this)) {
  if (Paced) FPacer.emplace();
  FResume->setSingleShot(true);
  connect(FResume, &QTimer::timeout, this, [this] {
    if (FNotifier) FNotifier->setEnabled(true);
    ReadAvailable();
  });
}

TPtyHost::~TPtyHost() { CloseAll(); }

bool TPtyHost::Open(QString& Error) {
  Error.clear();
  if (FMaster >= 0) {
    Error = "the pseudo-terminal is open already";
    return false;
  }
  FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char Name[DeviceNameSize];
  if (FMaster < 0 || grantpt(FMaster) != 0 || unlockpt(FMaster) != 0 || ptsname_r(FMaster, Name, sizeof Name) != 0) {
    Error = SystemError("no pseudo-terminal");
    CloseAll();
    return false;
  }
  FSlave = open(Name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  termios Line{};
  if (FSlave < 0 || tcgetattr(FSlave, &Line) != 0) {
    Error = SystemError("cannot open the pseudo-terminal's device");
    CloseAll();
    return false;
  }
  // Byte-transparent until the mixer applies its own settings: no echo, no
  // CR/NL translation, no signal characters.
  cfmakeraw(&Line);
  const int Flags = fcntl(FMaster, F_GETFL);
  if (tcsetattr(FSlave, TCSANOW, &Line) != 0 || Flags < 0 || fcntl(FMaster, F_SETFL, Flags | O_NONBLOCK) != 0) {
    Error = SystemError("cannot set up the pseudo-terminal");
    CloseAll();
    return false;
  }
  FDevicePath = Name;
  FNotifier = std::make_unique<QSocketNotifier>(FMaster, QSocketNotifier::Read);
  connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { ReadAvailable(); });
  return true;
}

std::size_t TPtyHost::ReadLimit() {
  if (!FPacer) return ReadChunk;
  const auto Now = TReadPacer::TClock::now();
  const std::size_t Allowed = std::min(FPacer->Allowance(Now), ReadChunk);
  if (Allowed == 0) {
    FNotifier->setEnabled(false);
    const auto Wait = std::chrono::ceil<std::chrono::milliseconds>(FPacer->UntilNextByte(Now));
    FResume->start(std::max<int>(1, static_cast<int>(Wait.count())));
  }
  return Allowed;
}

void TPtyHost::ReadAvailable() {
  if (FMaster < 0 || !FNotifier) return;
  const std::size_t Limit = ReadLimit();
  if (Limit == 0) return;
  QByteArray Bytes(static_cast<qsizetype>(Limit), Qt::Uninitialized);
  ssize_t Got;
  do {
    Got = read(FMaster, Bytes.data(), Limit);
  } while (Got < 0 && errno == EINTR);
  // EAGAIN: nothing after all. EIO cannot come while the host holds the
  // device, and any other failure leaves the notifier to try again.
  if (Got <= 0) return;
  if (FPacer) FPacer->Spend(static_cast<std::size_t>(Got));
  Bytes.truncate(static_cast<qsizetype>(Got));
  emit Received(Bytes);
}

void TPtyHost::CloseAll() {
  FNotifier.reset();
  if (FSlave >= 0) close(FSlave);
  if (FMaster >= 0) close(FMaster);
  FSlave = FMaster = -1;
}
