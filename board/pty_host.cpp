#include "board/pty_host.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::size_t DeviceNameSize = 128;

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
  return true;
}

void TPtyHost::CloseAll() {
  FLine.reset();
  if (FSlave >= 0) close(FSlave);
  if (FMaster >= 0) close(FMaster);
  FSlave = FMaster = -1;
}
