// The mixer's scene files on disk: read only when a scene is a regular file
// of at most 1 MB (a FIFO or a device is refused before it is opened, so it
// never holds up the window), written whole or not at all (the old file
// left as it was when the disk is full). The rules are platform's
// checked_file; this unit gives them the scene's limit and words. Qt Core.
#pragma once

#include <QString>
#include <string>

// The scene's text, or false with Reason the reason ("it is not a regular
// file", "The file is larger than 1 MB: not a scene.").
bool ReadSceneText(const QString& Path, std::string& Text, QString& Reason);

// Writes Scene as the whole file at Path. False, Reason in words ("the disk
// is full"), with the file at Path as it was.
bool WriteSceneText(const QString& Path, const std::string& Scene, QString& Reason);
