// A device path as a person can read it in a message: the path's bytes are
// the system's and may be anything, a message is UTF-8 text of a sensible
// width. Valid UTF-8 stays as it is; each byte that is not valid UTF-8 and
// each control character shows as \xHH; a path longer than
// kLegiblePathCharacters characters keeps its beginning and its end with "…"
// between them. Only for showing: the device is always opened by the bytes
// as given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr std::size_t kLegiblePathCharacters = 96;

std::string LegibleDevicePath(std::string_view Path);

}  // namespace platform
