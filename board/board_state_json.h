// The board's final state as one JSON object, for scripts that check a
// capture: address, mute, the coefficients and codec registers written (keys
// are decimal numbers as strings), the program, the frame counts, the errors
// kept (the first TBoardState::MaxStoredErrors) and the count of all errors.
// Relies on Qt Core's JSON classes; the model itself has no Qt.
#pragma once

#include <QByteArray>
#include <QJsonObject>

#include "board/board_model.h"

// {"address": 241 or null, "muted": true/false/null, "coefficients": {"0": v, ...},
//  "program": {"start": s, "words": [...]} or null,
//  "codecs": [{"registers": {"15": 0, ...}}, {...}],
//  "frames": {"command": n, "codec": n, "ignored": n}, "errors": [{"offset": o, "message": "..."}],
//  "errorCount": n, "warnings": [{"offset": o, "message": "..."}], "warningCount": n}
// ("ignored": command frames for another device, counted in "command").
QJsonObject BoardStateJson(const TBoardState& State);
// The same as the compact text that --decode --json prints, newline included.
QByteArray BoardStateJsonText(const TBoardState& State);
