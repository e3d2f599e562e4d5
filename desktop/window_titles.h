// Window titles that the desktop reads right in any script. Besides the UTF-8
// title, Xlib also gives each window its older name (WM_NAME, still read by
// task lists, window managers and tools such as xdotool), converted through
// the C library's character type. Where the user's session has no UTF-8
// locale (no LANG at all, or "C"), a title naming "сцена 1.vq" reaches them
// as Latin-1 garbage. Qt itself takes every text as UTF-8.
#pragma once

// Where the character type of the locale in use is not UTF-8, takes that of
// "C.UTF-8" (the other categories, numbers and messages, stay the user's).
// Call once the application object exists: it sets the locale from the
// environment. Nothing to do on Windows, whose titles are UTF-16.
void KeepWindowTitlesLegible();
