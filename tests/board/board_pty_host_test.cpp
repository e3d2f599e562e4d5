// The board's pseudo-terminal tells whether a program holds its device for
// exclusive use, as the mixer's port does while it is open: the real mixer's
// port functions on the board's real device, and tells it as it changes,
// from its watch on the device, with nothing asking.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "board/pty_host.h"
#include "serial/simple232.h"
#include "tests/support/port_table_env.h"

namespace {

TEST(PtyHostTest, TellsWhetherTheMixersPortHoldsTheDevice) {
  TPtyHost Host(false);
  EXPECT_FALSE(Host.HeldOpen().has_value()) << "before it is open";
  QString Error;
  ASSERT_TRUE(Host.Open(Error)) << Error.toStdString();
  if (!Host.HeldOpen()) GTEST_SKIP() << "this system cannot tell whether a terminal is held for exclusive use";
  EXPECT_FALSE(*Host.HeldOpen());
  velquor::test::ScopedPortTable Table({Host.DevicePath()});
  ASSERT_TRUE(ComOpen(1));
  EXPECT_TRUE(*Host.HeldOpen());
  ASSERT_TRUE(ComClose());
  EXPECT_FALSE(*Host.HeldOpen());
}

TEST(PtyHostTest, SaysWhenTheMixersPortTakesAndLetsGoOfTheDevice) {
  TPtyHost Host(false);
  QString Error;
  ASSERT_TRUE(Host.Open(Error)) << Error.toStdString();
  if (!Host.HeldOpen()) GTEST_SKIP() << "this system cannot tell whether a terminal is held for exclusive use";
  QSignalSpy Changes(&Host, &TPtyHost::HeldOpenChanged);
  velquor::test::ScopedPortTable Table({Host.DevicePath()});
  ASSERT_TRUE(ComOpen(1));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Changes.count() == 1; }, 5000));
  EXPECT_TRUE(*Host.HeldOpen());
  ASSERT_TRUE(ComClose());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Changes.count() == 2; }, 5000));
  EXPECT_FALSE(*Host.HeldOpen());
  // Nothing more to tell while nobody opens or closes it.
  QTest::qWait(300);
  EXPECT_EQ(Changes.count(), 2);
}

}  // namespace
