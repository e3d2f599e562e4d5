#include "board/tap_device.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/device_name.h"

namespace {

constexpr speed_t LineSpeed = B115200;
constexpr int LineBaud = 115200;
const char* const OwnTerminal = "/dev/tty";

// The speeds a device may keep instead, as numbers for the message.
struct TSpeedName {
  speed_t Code;
  int Baud;
};
constexpr TSpeedName SpeedNames[] = {
    {B0, 0},         {B300, 300},       {B1200, 1200},     {B2400, 2400},     {B4800, 4800},
    {B9600, 9600},   {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
    {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

QString SpeedText(speed_t Code) {
  for (const TSpeedName& Name : SpeedNames)
    if (Name.Code == Code) return QString("%1 baud").arg(Name.Baud);
  return QString("speed code %1").arg(static_cast<unsigned>(Code));
}

QString Quoted(const std::string& Path) { return QString::fromStdString(platform::LegibleDevicePath(Path)); }

// The settings of the line: raw bytes, 8N1 at 115200, receiver on, carrier
// ignored, no software flow control; hardware flow control as it was.
termios LineSettings(const termios& Original) {
  termios Line = Original;
  cfmakeraw(&Line);
  cfsetispeed(&Line, LineSpeed);
  cfsetospeed(&Line, LineSpeed);
  Line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
  Line.c_cflag |= CS8 | CREAD | CLOCAL;
  Line.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK);
  Line.c_cc[VMIN] = 1;
  Line.c_cc[VTIME] = 0;
  return Line;
}

// What of Wanted the device did not take; empty when it took everything.
QString SettingNotTaken(const termios& Wanted, const termios& Got) {
  if (cfgetospeed(&Got) != cfgetospeed(&Wanted) || cfgetispeed(&Got) != cfgetispeed(&Wanted))
    return QString("it kept %1 instead of %2 baud").arg(SpeedText(cfgetospeed(&Got))).arg(LineBaud);
  const tcflag_t Framing = CSIZE | PARENB | CSTOPB;
  if ((Got.c_cflag & Framing) != (Wanted.c_cflag & Framing)) return "it kept a framing other than 8N1";
  const tcflag_t Receiver = CREAD | CLOCAL;
  if ((Got.c_cflag & Receiver) != (Wanted.c_cflag & Receiver))
    return "it would not turn its receiver on with the carrier line ignored";
  const tcflag_t Local = ICANON | ECHO | ECHONL | ISIG | IEXTEN;
  const tcflag_t Input = IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK | BRKINT;
  if ((Got.c_lflag & Local) != (Wanted.c_lflag & Local) || (Got.c_iflag & Input) != (Wanted.c_iflag & Input) ||
      (Got.c_oflag & OPOST) != (Wanted.c_oflag & OPOST))
    return "it kept translating or editing the bytes (not a raw line)";
  return {};
}

// True when Fd is the terminal that this program runs in.
bool IsOwnTerminal(const struct stat& Device) {
  const int Own = open(OwnTerminal, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (Own < 0) return false;
  struct stat OwnStatus {};
  const bool Same = fstat(Own, &OwnStatus) == 0 && OwnStatus.st_rdev == Device.st_rdev;
  close(Own);
  return Same;
}

}  // namespace

TTapDevice::TTapDevice(QObject* Parent) : QObject(Parent) {}

TTapDevice::~TTapDevice() { CloseDevice(); }

QString TTapDevice::SettingsText() { return QString("%1 baud 8N1").arg(LineBaud); }

TTapDevice::TOpenResult TTapDevice::Open(const std::string& Path, QString& Error) {
  Error.clear();
  FPath = Path;
  FFd = open(Path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (FFd < 0) {
    Error = errno == EBUSY ? QString("%1 is busy: another program holds it").arg(Quoted(Path))
                           : QString("cannot open %1: %2").arg(Quoted(Path), std::strerror(errno));
    return TOpenResult::Unusable;
  }
  struct stat Status {};
  if (fstat(FFd, &Status) != 0 || !S_ISCHR(Status.st_mode) || !isatty(FFd)) {
    Error = QString("%1 is not a serial terminal").arg(Quoted(Path));
    CloseDevice();
    return TOpenResult::Unusable;
  }
  if (IsOwnTerminal(Status)) {
    Error = QString("%1 is the terminal this program runs in, not a board's line").arg(Quoted(Path));
    CloseDevice();
    return TOpenResult::Unusable;
  }
  if (!TakeExclusively(Error)) {
    CloseDevice();
    return TOpenResult::Unusable;
  }
  if (!ApplySettings(Error)) {
    CloseDevice();
    return TOpenResult::Refused;
  }
  return TOpenResult::Opened;
}

void TTapDevice::StartLine() {
  if (FFd >= 0 && !FLine) FLine = std::make_unique<TFdChannel>(FFd, false);
}

bool TTapDevice::TakeExclusively(QString& Error) {
  // Root passes another program's TIOCEXCL, so ask first; a lock file
  // holder (flock) is refused as well.
  int Exclusive = 0;
  if ((ioctl(FFd, TIOCGEXCL, &Exclusive) == 0 && Exclusive != 0) || flock(FFd, LOCK_EX | LOCK_NB) != 0) {
    Error = QString("%1 is busy: another program holds it").arg(Quoted(FPath));
    return false;
  }
  if (ioctl(FFd, TIOCEXCL) != 0) {
    Error = QString("cannot take %1 for exclusive use: %2").arg(Quoted(FPath), std::strerror(errno));
    return false;
  }
  FExclusive = true;
  return true;
}

bool TTapDevice::ApplySettings(QString& Error) {
  if (tcgetattr(FFd, &FOriginal) != 0) {
    Error = QString("cannot read the settings of %1: %2").arg(Quoted(FPath), std::strerror(errno));
    return false;
  }
  const termios Wanted = LineSettings(FOriginal);
  FSettingsChanged = true;
  termios Got{};
  if (tcsetattr(FFd, TCSANOW, &Wanted) != 0 || tcgetattr(FFd, &Got) != 0) {
    Error = QString("%1 refused the settings %2: %3").arg(Quoted(FPath), SettingsText(), std::strerror(errno));
    return false;
  }
  const QString NotTaken = SettingNotTaken(Wanted, Got);
  if (!NotTaken.isEmpty()) {
    Error = QString("%1 refused the settings %2: %3").arg(Quoted(FPath), SettingsText(), NotTaken);
    return false;
  }
  return true;
}

void TTapDevice::CloseDevice() {
  FLine.reset();
  if (FFd < 0) return;
  // A device that went away takes neither; there is nothing left to restore.
  if (FSettingsChanged) tcsetattr(FFd, TCSANOW, &FOriginal);
  if (FExclusive) ioctl(FFd, TIOCNXCL);  // never another program's
  close(FFd);
  FFd = -1;
  FSettingsChanged = FExclusive = false;
}
