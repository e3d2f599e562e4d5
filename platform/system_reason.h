// The system's words for an error code, which each system's port table
// (port_table_posix.cpp, port_table_win32.cpp) has in its own way, for the
// port messages that read alike on both (port_errors.cpp). Inside platform/.
#pragma once

#include <string>

namespace platform {

// errno's words as the user's locale has them on POSIX systems; on Windows
// the system's message for GetLastError(), without a final full stop.
std::string SystemReason(unsigned long lastError);

}  // namespace platform
