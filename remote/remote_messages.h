// What the server tells a page, as JSON text:
//  - "hello", once, when its WebSocket opens: the page's own number among
//    the mixer's surfaces ("you"), the strips' names, the dB label of every
//    slider position (the mixer's own label law, with a sign: "+6.0 dB"),
//    where the dB scale's marks stand, how many positions make one dB, and
//    the position of 0 dB; the page holds no gain law of its own.
//  - "state", after every change: the six positions with who moved each
//    ("from": a page ignores its own moves, which it already shows), the
//    monitor source, mute, the link, the scene's name and whether the state
//    differs from it.
//  - "reloaded", when the program went out again.
// Built on the user-interface thread, once per change for every page.
#pragma once

#include <QString>
#include <string>

#include "session/mixer_session.h"

struct TRemoteView {
  TMixerStep Step;  // the state, and who moved what
  TLinkState Link;
  QString SceneName;
  bool SceneModified = false;
};

std::string RemoteHelloMessage(TSurfaceId You);
std::string RemoteStateMessage(const TRemoteView& View);
std::string RemoteReloadedMessage(TSurfaceId From);
// "+6.0 dB", "0.0 dB", "-24.0 dB": the label of Position with a point and a sign.
QString RemoteGainText(int Position);
