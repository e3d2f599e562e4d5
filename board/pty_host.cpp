#include "board/pty_host.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial_device.h"

namespace {

constexpr std::size_t DeviceNameSize = 128;
// How often and how far apart the host looks again at the device's exclusive
// flag after a program opened or closed it.
constexpr int LooksAfterEvent = 10;
constexpr int LookIntervalMs = 20;
// Without inotify a change of holder is seen only by looking this often.
constexpr int BlindLookIntervalMs = 250;

// Reads errno, so it has to run before CloseAll, whose close calls may overwrite the reason.
QString SystemError(const char* What) { return QString("%1: %2").arg(What, std::strerror(errno)); }

}  // namespace

TPtyHost::TPtyHost(bool Paced, QObject* Parent) : QObject(Parent), FPaced(Paced) {}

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
  FLine = std::make_unique<TFdChannel>(FMaster, FPaced);
  FLastHeld = HeldOpen();
  WatchHolders();
  return true;
}

void TPtyHost::WatchHolders() {
  FLookAgain = new QTimer(this);
  FWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FWatch >= 0 && inotify_add_watch(FWatch, FDevicePath.c_str(), IN_OPEN | IN_CLOSE_WRITE) < 0) {
    close(FWatch);
    FWatch = -1;
  }
  if (FWatch < 0) {
    // Where the system cannot tell a holder at all, there is nothing to look at.
    if (!FLastHeld) return;
    connect(FLookAgain, &QTimer::timeout, this, [this] { LookAtHolder(); });
    FLookAgain->start(BlindLookIntervalMs);
    return;
  }
  FLookAgain->setInterval(LookIntervalMs);
  connect(FLookAgain, &QTimer::timeout, this, &TPtyHost::LookAfterEvent);
  FWatchNotifier = new QSocketNotifier(FWatch, QSocketNotifier::Read, this);
  connect(FWatchNotifier, &QSocketNotifier::activated, this, [this] {
    alignas(inotify_event) char Events[4096];
    while (read(FWatch, Events, sizeof Events) > 0) {
    }
    FLooksLeft = LooksAfterEvent;
    LookAfterEvent();
  });
}

void TPtyHost::LookAfterEvent() {
  platform::ClearStaleExclusiveFlag(FSlave, FDevicePath);
  // Once the holder has changed, the open or close has had its effect.
  if (!LookAtHolder() && --FLooksLeft > 0) {
    if (!FLookAgain->isActive()) FLookAgain->start();
  } else {
    FLookAgain->stop();
  }
}

bool TPtyHost::LookAtHolder() {
  const std::optional<bool> Held = HeldOpen();
  if (Held == FLastHeld) return false;
  FLastHeld = Held;
  emit HeldOpenChanged();
  return true;
}

void TPtyHost::CloseAll() {
  // The notifier and the channel go before the descriptors they use are closed, because the system
  // may give a closed number out again.
  delete FWatchNotifier;
  FWatchNotifier = nullptr;
  if (FWatch >= 0) close(FWatch);
  FWatch = -1;
  FLine.reset();
  if (FSlave >= 0) close(FSlave);
  if (FMaster >= 0) close(FMaster);
  FSlave = FMaster = -1;
}

std::optional<bool> TPtyHost::HeldOpen() const {
#ifdef TIOCGEXCL
  int Exclusive = 0;
  if (FSlave >= 0 && ioctl(FSlave, TIOCGEXCL, &Exclusive) == 0) return Exclusive != 0;
#endif
  return std::nullopt;
}
