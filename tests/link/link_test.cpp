// The processor link's bytes on the wire, read at the far end of a real
// pseudo-terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "link/fpga_com_base.h"
#include "link/fpga_velquor.h"
#include "platform/port_errors.h"
#include "serial/simple232.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/write_calls.h"

using velquor::test::Hex;
using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;
using velquor::test::WriteCallsOfThisThread;

namespace {

// The members are built in the order they are declared, and each needs the one before: the table
// takes the board's path, and the processor takes the address of the link. SetUp then opens port
// 1, the table's only entry, so every test starts with a connected link.
class LinkTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(FComBase.Connect(1)); }
  // Reading consumes the bytes, so each call shows just what arrived since the last one, and an
  // empty string means that nothing was sent.
  std::string Wire() { return Hex(FBoard.ReadUntilQuiet(50)); }

  PseudoTerminal FBoard;
  ScopedPortTable FTable{{FBoard.DevicePath()}};
  TFPGACOMBase FComBase;
  TFPGAVelquor FProcessor{&FComBase};
};

// Each piece of a frame goes to the port in a write of its own, the program's
// rule (the line keeps no write boundaries; the board needs none): `writes`
// counts them.
struct WireCase {
  const char* name;
  std::uint8_t address;
  std::function<void(TFPGAVelquor&)> operation;
  const char* expected;
  int writes;
};

// A frame is 1B 00, the address and payload, then 1B 01; a 1B inside the payload is doubled.
// Values go low byte first: 0x1B001B1B is 1B 1B 00 1B, on the wire 1B 1B 1B 1B 00 1B 1B. A
// coefficient takes two frames, one for the value and one for the index, hence 2 x 3 = 6 writes.
// Codec characters become 80 plus their low four bits, so 3A is sent as 8A.
const WireCase kWireCases[] = {
    {"coefficient 0 = 1.0", 0xF1, [](TFPGAVelquor& p) { p.WriteCoefficient(0, 0x01000000); },
     "1B 00 F1 00 20 00 00 00 00 01 1B 01 1B 00 F1 00 20 20 00 01 00 00 1B 01", 6},
    {"index 27 is escaped", 0xF1, [](TFPGAVelquor& p) { p.WriteCoefficient(27, 0x01000000); },
     "1B 00 F1 00 20 00 00 00 00 01 1B 01 1B 00 F1 00 20 20 1B 1B 01 00 00 1B 01", 6},
    {"value bytes 1B are escaped", 0xF1, [](TFPGAVelquor& p) { p.WriteCoefficient(1, 0x1B001B1B); },
     "1B 00 F1 00 20 00 1B 1B 1B 1B 00 1B 1B 1B 01 1B 00 F1 00 20 20 01 01 00 00 1B 01", 6},
    {"only the low byte of a large index", 0xF1, [](TFPGAVelquor& p) { p.WriteCoefficient(0x305, -1); },
     "1B 00 F1 00 20 00 FF FF FF FF 1B 01 1B 00 F1 00 20 20 05 01 00 00 1B 01", 6},
    {"mute", 0xF1, [](TFPGAVelquor& p) { p.SetMute(true); }, "1B 00 F1 02 00 01 1B 01", 3},
    {"unmute", 0xF1, [](TFPGAVelquor& p) { p.SetMute(false); }, "1B 00 F1 02 00 00 1B 01", 3},
    {"address 1B is escaped", 0x1B, [](TFPGAVelquor& p) { p.SetMute(true); }, "1B 00 1B 1B 02 00 01 1B 01", 3},
    {"no address set yet sends 00", 0x00, [](TFPGAVelquor& p) { p.SetMute(false); }, "1B 00 00 02 00 00 1B 01", 3},
    {"program of two words",
     0xF1,
     [](TFPGAVelquor& p) {
       // The start makes two writes (1B 00, then address and start address), each word one and the
       // end one: 2 + 1 + 1 + 1 = 5.
       p.BeginProgram(0);
       p.ProgramWord(0x90000001);
       p.ProgramWord(0x01000000);
       p.EndProgram();
     },
     "1B 00 F1 00 00 00 01 00 00 90 00 00 00 01 1B 01", 5},
    {"program start address high byte first", 0xF1, [](TFPGAVelquor& p) { p.BeginProgram(0x1234); },
     "1B 00 F1 00 12 34", 2},
    {"program word with 1B bytes", 0xF1, [](TFPGAVelquor& p) { p.ProgramWord(0x011B1B00); }, "00 1B 1B 1B 1B 01", 1},
    {"codec sequence", 0xF1, [](TFPGAVelquor& p) { p.SendCodecSequence(std::string("\x0C\x08\x09")); },
     "1B 8C 88 89 04", 1},
    {"codec character keeps its low four bits", 0xF1, [](TFPGAVelquor& p) { p.SendCodecSequence("\x3A"); },
     "1B 8A 04", 1},
    {"empty codec sequence sends nothing", 0xF1, [](TFPGAVelquor& p) { p.SendCodecSequence(""); }, "", 0},
    {"empty payload sends nothing", 0xF1, [](TFPGAVelquor& p) { p.SendData(""); }, "", 0},
    {"payload 00 01 04 80..8F pass single", 0xF1,
     [](TFPGAVelquor& p) { p.SendData(std::string("\x00\x01\x04\x80\x8F", 5)); }, "00 01 04 80 8F", 1},
};

TEST_F(LinkTest, EachOperationPutsItsExactBytesOnTheWire) {
  for (const WireCase& c : kWireCases) {
    // A processor keeps its first non-zero address, so each case needs a new one; a shared one
    // would still send F1 in the case for address 1B.
    TFPGAVelquor processor(&FComBase);
    processor.SetAddress(c.address);
    c.operation(processor);
    EXPECT_EQ(Wire(), c.expected) << c.name;
  }
}

TEST_F(LinkTest, EachPieceOfAFrameIsAPortWriteOfItsOwn) {
  if (WriteCallsOfThisThread() < 0)
    GTEST_SKIP() << "this system does not count a thread's write calls (Windows; under Wine the count "
                    "would include Wine's own writes)";
  // The sanitizers' first check of a type probes memory with writes of their
  // own: a first run of each case keeps them out of the count.
  for (const WireCase& c : kWireCases) {
    TFPGAVelquor processor(&FComBase);
    processor.SetAddress(c.address);
    c.operation(processor);
    Wire();
    // Both counts are taken right around the operation, with the reading of the terminal outside
    // them, so that only the operation's own writes are counted.
    const std::int64_t before = WriteCallsOfThisThread();
    c.operation(processor);
    EXPECT_EQ(WriteCallsOfThisThread() - before, c.writes) << c.name;
    Wire();
  }
}

TEST_F(LinkTest, TheFirstNonZeroAddressStays) {
  // Zero counts as no address, so F1 is the first one to be set and 22 is ignored.
  FProcessor.SetAddress(0);
  FProcessor.SetAddress(0xF1);
  FProcessor.SetAddress(0x22);
  EXPECT_EQ(FProcessor.Address(), 0xF1);
  FProcessor.SetMute(true);
  EXPECT_EQ(Wire(), "1B 00 F1 02 00 01 1B 01");
}

TEST_F(LinkTest, ConnectClosesTheOpenPortAndOpensTheNewOneAt115200) {
  PseudoTerminal second;
  // Port 1 is still the board in this table, so ComOpen(1) at the end tries the very device that
  // Connect(2) had to close.
  ScopedPortTable table({FBoard.DevicePath(), second.DevicePath()});
  ASSERT_TRUE(FComBase.Connect(2));
  win32::DCB dcb{};
  ASSERT_NE(win32::GetCommState(ComHandle, &dcb), 0);
  EXPECT_EQ(dcb.BaudRate, 115200u);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.Parity, win32::NOPARITY);
  EXPECT_EQ(dcb.StopBits, win32::ONESTOPBIT);
  FProcessor.SetAddress(0xF1);
  FProcessor.SetMute(false);
  EXPECT_EQ(Hex(second.ReadUntilQuiet(50)), "1B 00 F1 02 00 00 1B 01");
  EXPECT_EQ(Wire(), "");
  // The first port was really closed: it can be opened again.
  ComClose();
  EXPECT_TRUE(ComOpen(1));
}

TEST_F(LinkTest, AFailedConnectLeavesNoPortOpenAndWritesAreDropped) {
  // SetUp has already opened port 1. Connect closes it before it tries port 2, so a failure leaves
  // no port at all rather than the old one.
  ScopedPortTable table({FBoard.DevicePath(), "/nonexistent/tty"});
  EXPECT_FALSE(FComBase.Connect(2));
  EXPECT_EQ(ComHandle, win32::kInvalidHandle);
  FProcessor.SetAddress(0xF1);
  FProcessor.SetMute(true);
  EXPECT_EQ(Wire(), "");
}

TEST_F(LinkTest, ARawWriterTakesEachPieceInsteadOfThePort) {
  std::vector<std::string> pieces;
  FComBase.SetRawWriter([&pieces](const std::string& Data) { pieces.push_back(Hex(Data)); });
  FProcessor.SetAddress(0xF1);
  FProcessor.WriteCoefficient(27, 0x01000000);
  // The same six pieces as the six port writes of a coefficient. Index 27 is 1B and arrives
  // doubled, which shows that the escaping is done before the writer is called.
  EXPECT_EQ(pieces, (std::vector<std::string>{"1B 00", "F1 00 20 00 00 00 00 01", "1B 01", "1B 00",
                                              "F1 00 20 20 1B 1B 01 00 00", "1B 01"}));
  EXPECT_EQ(Wire(), "");
  // Without the writer the port has the bytes again, and the port stayed open.
  FComBase.SetRawWriter({});
  FProcessor.SetMute(true);
  EXPECT_EQ(Wire(), "1B 00 F1 02 00 01 1B 01");
  // Still six: the mute frame went to the port alone.
  EXPECT_EQ(pieces.size(), 6u);
}

TEST_F(LinkTest, AFailedWriteIsTheLinksResultUntilTheNextConnectAndWhatFollowsIsDropped) {
  FProcessor.SetAddress(0xF1);
  FProcessor.SetMute(true);
  EXPECT_EQ(Wire(), "1B 00 F1 02 00 01 1B 01");
  EXPECT_FALSE(FComBase.WriteFailed());
  EXPECT_EQ(FComBase.WriteFailure(), 0ul);
  FBoard.CloseFarEnd();  // the board is gone before the next frame
  // Six pieces are sent to a board that is gone. The failure closes the port, and the reason
  // checked below must survive the pieces that are dropped after it.
  FProcessor.WriteCoefficient(3, 0x01000000);
  EXPECT_TRUE(FComBase.WriteFailed());
#ifdef _WIN32
  EXPECT_NE(FComBase.WriteFailure(), 0ul);  // the driver's own reason
#else
  // EIO is what Linux returns for a write to a pseudo-terminal whose far end is closed.
  EXPECT_EQ(FComBase.WriteFailure(), static_cast<unsigned long>(EIO));
#endif
  EXPECT_EQ(ComHandle, win32::kInvalidHandle) << "the lost port is still open";
  // A dropped write also returns false, but it must not clear the recorded failure.
  EXPECT_FALSE(FComBase.SendRaw("dropped"));
  EXPECT_TRUE(FComBase.WriteFailed());
  // A new connection starts without the old failure.
  PseudoTerminal second;
  ScopedPortTable table({second.DevicePath()});
  ASSERT_TRUE(FComBase.Connect(1));
  EXPECT_FALSE(FComBase.WriteFailed());
  FProcessor.SetMute(false);
  EXPECT_FALSE(FComBase.WriteFailed());
  EXPECT_EQ(Hex(second.ReadUntilQuiet(50)), "1B 00 F1 02 00 00 1B 01");
}

// SendRaw returns false both for a dropped and for a failed write; WriteFailed tells them apart,
// as it is set only when an open port fails to take the bytes.
TEST_F(LinkTest, WritesWithoutAPortAreDroppedButNoFailedWrite) {
  ComClose();
  EXPECT_FALSE(FComBase.SendRaw("dropped"));
  EXPECT_FALSE(FComBase.WriteFailed());
}

#ifndef _WIN32  // a device is opened by its path on POSIX systems only
TEST_F(LinkTest, ConnectOpensADevicePathOutsideThePortTableByAPortsRules) {
  PseudoTerminal other;
  // The table has no usable entry, so the device can only be reached through the path given to
  // Connect.
  ScopedPortTable table({""});
  ASSERT_TRUE(FComBase.Connect(other.DevicePath()));
  win32::DCB dcb{};
  ASSERT_NE(win32::GetCommState(ComHandle, &dcb), 0);
  EXPECT_EQ(dcb.BaudRate, 115200u);
  FProcessor.SetAddress(0xF1);
  FProcessor.SetMute(true);
  EXPECT_EQ(Hex(other.ReadUntilQuiet(50)), "1B 00 F1 02 00 01 1B 01");
  EXPECT_EQ(Wire(), "") << "the port that was open before is not closed";
  // Exclusive as a port: the open device cannot be opened a second time.
  ScopedPortTable listed({other.DevicePath()});
  // Port 1 now names the device that Connect holds open, so this open must fail.
  EXPECT_FALSE(ComOpen(1));

  // One device per kind of refusal: one that opens but is no serial port gives the platform's own
  // code, a missing one the system's ENOENT, and a path that is not absolute EINVAL. The first of
  // them also has to close the port opened above, since the handle must be invalid after each.
  const struct {
    const char* Device;
    unsigned long Reason;
  } Refused[] = {{"/dev/null", platform::kErrorNotASerialPort},
                 {"/nonexistent/tty", static_cast<unsigned long>(ENOENT)},
                 {"relative/tty", static_cast<unsigned long>(EINVAL)}};
  for (const auto& Case : Refused) {
    EXPECT_FALSE(FComBase.Connect(std::string(Case.Device))) << Case.Device;
    EXPECT_EQ(win32::GetLastError(), Case.Reason) << Case.Device;
    EXPECT_EQ(ComHandle, win32::kInvalidHandle) << Case.Device;
  }
}
#endif

TEST(AppendLongLETest, AppendsFourBytesLeastSignificantFirst) {
  // The text already there shows that the bytes are appended and do not replace it.
  std::string s = "AB";
  AppendLongLE(s, 0x90000001);
  // The length is given because the bytes include zeros: without it the expected string would end
  // after 01, at three characters instead of six.
  EXPECT_EQ(s, std::string("AB\x01\x00\x00\x90", 6));
}

}  // namespace
