// How a window program shows itself to the desktop: the icon of its windows
// (the images that the build drew from its SVG, held in the program's Qt
// resource under ":/icons/<app id>/<size>.png", cmake/VelquorIcons.cmake)
// and its desktop file name, which ties its windows to the installed desktop
// entry <app id>.desktop, so that docks and task switchers show its name and
// icon.
#pragma once

#include <QString>

// Sets the application's window icon from the resource images of AppId
// ("org.velquor.MixerDemo") and its desktop file name to AppId; call once the
// application object exists. Returns false when the program holds no images
// for AppId: the desktop file name is set all the same and the windows keep
// the system's default icon. The windows' titles reach the desktop legible in
// any locale (window_titles.h).
bool SetDesktopIdentity(const QString& AppId);
