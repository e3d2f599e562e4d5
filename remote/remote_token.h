// The pairing token of the mixer's web page: 128 random bits from the
// system's generator, written as 32 lowercase hexadecimal digits. The page
// carries it in its address's fragment (never sent with the page request)
// and presents it when it opens its WebSocket; the server compares what it
// was given with the token in constant time, so that the time a refusal
// takes tells nothing about how many digits were right.
#pragma once

#include <string>
#include <string_view>

// A fresh token from the operating system's random source.
std::string NewRemoteToken();
// True when Text has a token's form: exactly 32 digits 0-9, a-f.
bool IsRemoteToken(std::string_view Text);
// True when Given equals Expected. The time taken depends only on the
// lengths, never on where the two differ.
bool SameRemoteToken(std::string_view Given, std::string_view Expected);
