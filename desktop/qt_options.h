// The options that Qt's QApplication reads from a program's command line
// (-platform offscreen, -style fusion, -reverse, ...), for the programs'
// own option readers, which leave them to Qt instead of refusing them.
// Names without their dash. Plain C++, a header only.
#pragma once

namespace desktop {

// Those that take a value ("-style fusion" or "-style=fusion").
inline constexpr const char* QtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                                 "qwindowgeometry", "geometry", "qwindowtitle", "title",
                                                 "qwindowicon", "icon", "session", "display", "name", "style",
                                                 "stylesheet", "qmljsdebugger"};
// Those that do not.
inline constexpr const char* QtFlagOptions[] = {"reverse", "widgetcount", "testability", "nograb", "dograb", "sync"};

}  // namespace desktop
