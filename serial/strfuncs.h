// Text helpers for the serial units.
//
// SplitFirst takes a separated list apart one piece at a time; the port
// dialog uses it on the port list text ("1,3,4"). Pure string work, no Qt.
#pragma once

#include <string>

// Head := the text before the first Separator, Rest := the text after it.
// Without a separator Head is the whole text and Rest is empty; an empty text
// leaves both empty. Only the first separator counts, later ones stay in Rest.
// Works on its own copy of Text, so Text may be the same variable as Rest or
// Head. Never fails.
void SplitFirst(const std::string& Text, char Separator, std::string& Rest, std::string& Head);
