// OSC address patterns matched against one address, in time linear in the
// pattern: the matcher walks the pattern once and keeps the set of address
// positions reachable so far (at most one entry per character of the
// address), so no pattern can make it backtrack. liblo has a matcher of its
// own, but it tries the alternatives of '*' and '{}' recursively, and one
// datagram of many '*' would hold the window's thread for as long as it
// takes; this one is used instead.
//
// The OSC 1.0 syntax: '?' one character, '*' any run of characters (neither
// crosses a '/'), "[abc]", "[a-z]" and "[!abc]" one character of (or not of)
// a set, "{foo,bar}" one of the strings. Anything else stands for itself. A
// pattern with an unclosed '[' or '{' matches nothing. Pure functions.
#pragma once

#include <string_view>

// True when Pattern matches all of Address.
bool OscPatternMatches(std::string_view Pattern, std::string_view Address);
// True when Pattern has none of the characters above that match more than
// themselves: it can only match the address it spells.
bool OscPatternIsLiteral(std::string_view Pattern);
