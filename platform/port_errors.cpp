#include "platform/port_errors.h"

namespace platform {

std::string DescribeOwnError(unsigned long Code) {
  switch (Code) {
    case kErrorNotASerialPort: return "it is not a serial port";
    case kErrorOwnTerminal: return "it is this program's own terminal";
    case kErrorSettingsRefused: return "the device refused the settings 115200 8N1";
    case kErrorNoProgress:
      return "the device took no bytes for " + std::to_string(kNoProgressSeconds) + " seconds";
    default: return {};
  }
}

}  // namespace platform
