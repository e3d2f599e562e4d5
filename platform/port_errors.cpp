/*
 * Turns the code of a failed port call into words, where an empty result of DescribeOwnError tells
 * the other two functions that the code is not one of the program's own and the system's text is
 * needed.
 */
#include "platform/port_errors.h"

#include "platform/system_reason.h"

namespace platform {

std::string DescribeOwnError(unsigned long Code) {
  switch (Code) {
    case kErrorNotASerialPort: return "it is not a serial port";
    case kErrorOwnTerminal: return "it is this program's own terminal";
    case kErrorSystemConsole: return "it is the system console";
    case kErrorTerminalMaker:
      return "it is the pseudo-terminal multiplexer, which makes a new terminal that nothing is connected to at "
             "every open";
    case kErrorNoOwnTerminal:
      return "it stands for the program's controlling terminal, and this program has none";
    case kErrorSettingsRefused: return "the device refused the settings 115200 8N1";
    case kErrorNoProgress:
      return "the device took no bytes for " + std::to_string(kNoProgressSeconds) + " seconds";
    default: return {};
  }
}

std::string DescribeReason(unsigned long lastError) {
  std::string own = DescribeOwnError(lastError);
  return own.empty() ? SystemReason(lastError) : own;
}

std::string DescribeLoss(const std::string& Subject, unsigned long Code) {
  std::string text = "The connection to " + Subject + " was lost: ";
  // kErrorNoProgress, for example, ends the sentence with "the device took no bytes for 2
  // seconds."; a code without own words counts as a device that went away, with the system's
  // reason in brackets.
  if (std::string own = DescribeOwnError(Code); !own.empty()) return text + own + ".";
  return text + "the device has gone away (" + DescribeReason(Code) + ").";
}

}  // namespace platform
