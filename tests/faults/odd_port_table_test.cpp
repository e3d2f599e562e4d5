// Port tables with entries that are no serial devices: directories, sockets,
// paths that do not exist, paths longer than the system takes, an empty
// variable. Nothing crashes, none of them is listed or opens, a real port
// among them is still found, and the mixer starts on such a table and works
// without a board.
#include <QPushButton>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/port_table.h"
#include "serial/comselect.h"
#include "serial/simple232.h"
#include "tests/faults/mixer_run.h"
#include "tests/faults/scratch_folder.h"
#include "tests/support/startup_answerer.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

using namespace velquor::faults;
using velquor::test::PortItems;
using velquor::test::PseudoTerminal;
using velquor::test::TStartupAnswers;
using velquor::test::ScopedPortTable;

namespace {

// COM1 to COM9 are the numbers each case tries to open.
constexpr int kListedPorts = 9;

// Members are built in declaration order, so Scratch has to stay ahead of the paths made from it.
struct TOddTables {
  TScratchFolder Scratch;
  PseudoTerminal Board;
  std::string Folder = Scratch.Folder("ttyUSB0");
  std::string Socket = Scratch.Socket("ttyS0");
  std::string Missing = "/nonexistent/ttyUSB0";
  std::string TooLong = "/" + std::string(2 * PATH_MAX, 'a');
  // One character over the limit for a single name, inside a folder that exists, whereas TooLong
  // breaks the limit for the whole path.
  std::string NameTooLong = Scratch.Join(std::string(NAME_MAX + 1, 'b'));
};

struct TTableCase {
  const char* Name;
  std::vector<std::string> Table;
  // It holds one port number at most, which lets the test use it both as a number to skip and as
  // the tail of "COM6".
  std::string Listed;  // what ComListPorts gives
};

std::vector<TTableCase> Cases(const TOddTables& odd) {
  // Nine missing entries fill COM1 to COM9, so the real device added next is entry 10.
  std::vector<std::string> pastCom9(kListedPorts, odd.Missing);
  pastCom9.push_back(odd.Board.DevicePath());
  return {
      {"an empty variable", {}, ""},
      {"separators only", {"", "", "", "", "", "", "", "", "", ""}, ""},
      {"a directory", {odd.Folder}, ""},
      {"a socket", {odd.Socket}, ""},
      {"a path that does not exist", {odd.Missing}, ""},
      {"a path longer than the system takes", {odd.TooLong}, ""},
      {"a file name longer than the system takes", {odd.NameTooLong}, ""},
      {"all of them before a real port",
       {odd.Folder, odd.Socket, odd.Missing, odd.TooLong, odd.NameTooLong, odd.Board.DevicePath()},
       "6"},
      {"a real port past COM9", pastCom9, "10"},
  };
}

class OddPortTableTest : public ::testing::Test {
protected:
  // Runs before FOdd is destroyed, so a port opened by mistake is closed while its pseudo-terminal
  // still exists, and does not carry over to the next test.
  void TearDown() override { ComClose(); }
  TOddTables FOdd;
};

TEST_F(OddPortTableTest, NoOddEntryIsListedOrOpensAndARealPortAmongThemIs) {
  ASSERT_FALSE(FOdd.Folder.empty());
  ASSERT_FALSE(FOdd.Socket.empty());
  for (const TTableCase& c : Cases(FOdd)) {
    ScopedPortTable table(c.Table);
    EXPECT_EQ(ComListPorts(), c.Listed) << c.Name;
    // Listing has to leave the module closed, with no handle kept from probing.
    EXPECT_EQ(ComHandle, win32::kInvalidHandle) << c.Name;
    TfrmComSelect form;
    EXPECT_EQ(PortItems(form), c.Listed.empty() ? "" : "COM" + c.Listed) << c.Name;
    for (int port = 1; port <= kListedPorts; ++port) {
      // With "6" listed, COM1 to COM5 and COM7 to COM9 must fail to open; with "10", all nine
      // must. Numbers past the end of a short table are tried too.
      if (std::to_string(port) == c.Listed) continue;
      EXPECT_FALSE(ComOpen(static_cast<std::uint8_t>(port))) << c.Name << ", COM" << port;
      EXPECT_FALSE(platform::DescribeOpenFailure(port, win32::GetLastError()).empty());
    }
  }
}

TEST_F(OddPortTableTest, TheMixerStartsOnATableOfOddEntriesAndWorks) {
  // The folder comes first and so is COM1, the port the message has to name.
  TMixerRun session({FOdd.Folder, FOdd.Socket, FOdd.TooLong});
  const TStartupAnswers answers = session.Start();
  EXPECT_TRUE(answers.DialogShown);
  EXPECT_EQ(answers.ListedPorts, "");
  EXPECT_NE(answers.Message.find("COM1"), std::string::npos) << answers.Message;
  EXPECT_EQ(ComHandle, win32::kInvalidHandle);
  // The click must still switch the button's text though no port is open.
  auto* mute = session.Control<QPushButton>("btMute");
  QTest::mouseClick(mute, Qt::LeftButton);
  EXPECT_EQ(mute->text(), "Unmute");
}

}  // namespace
