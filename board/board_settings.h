// What the board's window keeps between runs: how many entries the frame log
// keeps, and the sizes the user gave the window's splitters. In the user's
// settings ("Velquor/Velquor Virtual Board.ini" under the user's
// configuration folder). Nothing else of the board is kept. A settings file
// that is no regular file, or too large, is neither read nor written: the
// defaults hold then. Qt Core.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace board_settings {

// The frame log's size; the default when nothing (or nonsense) is kept.
std::size_t FrameLogCapacity(std::size_t Default);
void SetFrameLogCapacity(std::size_t Capacity);
// A splitter's state (QSplitter::saveState), empty when none is kept.
QByteArray SplitterState(const QString& Name);
void SetSplitterState(const QString& Name, const QByteArray& State);

}  // namespace board_settings
