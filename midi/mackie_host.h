// The host's side of the Mackie Control connection. A surface starts
// offline (faders down, its own text on the LCD) and sends a host
// connection query with its serial number and a challenge; it goes online
// only once the host answers with the same serial number and the response
// code for that challenge, and then confirms. A host asks a surface to
// start that exchange with a device query, which the mixer sends at
// connect. Every message is system exclusive with the header F0 00 00 66 mm,
// mm the model (0x14 Mackie Control, 0x15 its extender, 0x10 and 0x11 the
// Logic Control and its extender); the LCD's messages carry the same header.
// Pure functions over byte strings.
#pragma once

#include <optional>
#include <string>

namespace mackie {

constexpr int kModelMackieControl = 0x14;

// The device query to a surface of Model.
std::string DeviceQueryBytes(int Model);

// What the host does with one system exclusive message from a surface.
struct THostAnswer {
  enum TKind { None, Reply, Online };
  TKind Kind = None;
  int Model = kModelMackieControl;
  std::string Bytes;  // Reply: the host connection reply to send
};

// A host connection query: the reply to send; a host connection
// confirmation: Online (the surface now takes what it is shown); anything
// else (another manufacturer, a message cut short, a connection error): None.
THostAnswer ReadHostMessage(const std::string& Sysex);

// The response code for the four challenge bytes, as the surface checks it.
std::string ResponseCode(const std::string& Challenge);

// The header of Model's messages: F0 00 00 66 mm.
std::string SysexHeader(int Model);

}  // namespace mackie
