// Where the scene dialogs (Open, Save) start: in the folder of the scene
// last opened or saved, else in the user's Documents, else at home; never in
// the working folder, which for a program started from a shortcut is its
// install folder. The same on every system.
#pragma once

#include <QString>

// The folder the Open dialog starts in; LastScene is empty before a scene
// was opened or saved.
QString SceneOpenStart(const QString& LastScene);

// The file the Save dialog proposes: LastScene itself, else DefaultName in
// the folder that SceneOpenStart gives.
QString SceneSaveStart(const QString& LastScene, const QString& DefaultName);
