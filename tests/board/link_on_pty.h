// The real processor link, connected as COM1 to a real pseudo-terminal whose
// far end a background thread drains, so that the link never blocks on a
// full line however much it sends. Take() hands over what has arrived.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "link/fpga_com_base.h"
#include "link/fpga_velquor.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

namespace velquor::test {

class LinkOnPty {
public:
  static constexpr std::uint8_t BoardAddress = 0xF1;

  // Connects the link to COM1 and sets the processor's address to 0xF1;
  // Connected() tells whether the port opened.
  LinkOnPty();
  ~LinkOnPty();
  LinkOnPty(const LinkOnPty&) = delete;
  LinkOnPty& operator=(const LinkOnPty&) = delete;

  bool Connected() const { return FConnected; }
  TFPGAVelquor& Processor() { return FProcessor; }
  // Every byte that the link's calls so far have written, since the last call.
  std::string Take();

private:
  void StartReader();
  void StopReader();
  void Drain();

  PseudoTerminal FBoard;
  ScopedPortTable FTable{{FBoard.DevicePath()}};
  TFPGACOMBase FComBase;
  TFPGAVelquor FProcessor{&FComBase};
  bool FConnected = false;
  std::string FArrived;  // the reader's alone while it runs
  std::atomic<bool> FStop{false};
  std::thread FReader;
};

// What SendStartUp sends, as the board should hold it afterwards.
struct StartUpValues {
  static constexpr std::int32_t Coefficients[12] = {16870186, 66791300, 16777, 8408526, 0, 0x01000000, 0, 0, 0,
                                                    1058571,  1058571,  0x1B1B1B1B};
  static constexpr std::uint32_t Program[5] = {0x90000001, 0x01000000, 0x0000001B, 0x1B000000, 0xFFFFFFFF};
};

// A mixer's start-up in short: both codec set-ups, a program load from 0,
// the twelve coefficients and a mute.
void SendStartUp(TFPGAVelquor& Processor);

}  // namespace velquor::test
