// One mixer per session, between two instances in this process: the second
// start's request reaches the first (a scene as an absolute path, or a
// raise), also one made before the first's window is there; a name left by a
// mixer that was killed is taken over; without a name nothing is shared. The
// second start blocks as the real one does, so it runs on a thread of its
// own while the first's event loop turns.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <QFile>
#include <atomic>
#include <cstring>
#include <thread>

#include "app/single_instance.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
  // A name of this test's own: a socket in its folder, a pipe of its own.
  QString Name() const {
#ifdef _WIN32
    return "velquor-test-" + FId;
#else
    return FDir.filePath("mixer");
#endif
  }

  // What a second start of Name says for ScenePath, while this thread's
  // event loop runs (the first instance answers there).
  bool SecondStart(const QString& ScenePath) {
    std::atomic<bool> Done{false};
    bool HandedOver = false;
    std::thread Second([&] {
      TSingleInstance Instance(Name());
      HandedOver = Instance.HandedOver(ScenePath);
      Done = true;
    });
    QDeadlineTimer Deadline(20000);
    while (!Done && !Deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Second.join();
    return HandedOver;
  }

  // Lets the first instance take what came in.
  static void Turn() {
    for (int Round = 0; Round < 20; ++Round) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  QTemporaryDir FDir;
  QString FId = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsSceneToTheFirstAndEnds) {
  TSingleInstance First(Name());
  ASSERT_FALSE(First.HandedOver({}));
  QStringList Opened;
  int Raised = 0;
  First.Serve({[&](const QString& Path) { Opened << Path; }, [&] { ++Raised; }});

  const QString Scene = QDir::current().absoluteFilePath(QString::fromUtf8("сцена 1.vq"));
  EXPECT_TRUE(SecondStart(QString::fromUtf8("сцена 1.vq")));
  Turn();
  EXPECT_EQ(Opened, QStringList{Scene});
  EXPECT_EQ(Raised, 0);

  EXPECT_TRUE(SecondStart({}));
  Turn();
  EXPECT_EQ(Raised, 1);
  EXPECT_EQ(Opened.size(), 1);
}

TEST_F(SingleInstanceTest, ARequestBeforeTheWindowIsThereWaitsForIt) {
  TSingleInstance First(Name());
  ASSERT_FALSE(First.HandedOver({}));
  EXPECT_TRUE(SecondStart(QDir::root().absoluteFilePath("a.vq")));
  EXPECT_TRUE(SecondStart(QDir::root().absoluteFilePath("b.vq")));
  Turn();
  QStringList Opened;
  First.Serve({[&](const QString& Path) { Opened << Path; }, {}});
  EXPECT_EQ(Opened, (QStringList{QDir::root().absoluteFilePath("a.vq"), QDir::root().absoluteFilePath("b.vq")}));
}

TEST_F(SingleInstanceTest, WithoutAFirstTheStartIsTheFirst) {
  EXPECT_FALSE(SecondStart({}));
  // Once that one has ended, the next start is the first again.
  EXPECT_FALSE(SecondStart({}));
}

TEST_F(SingleInstanceTest, WithoutANameEveryStartRunsOnItsOwn) {
  TSingleInstance First(QString{});
  EXPECT_FALSE(First.HandedOver({}));
  TSingleInstance Second(QString{});
  EXPECT_FALSE(Second.HandedOver(QStringLiteral("a.vq")));
}

#ifndef _WIN32
// A mixer killed with SIGKILL leaves its socket behind, which nobody
// answers: the next start takes the name over.
TEST_F(SingleInstanceTest, TheSocketOfAKilledMixerIsTakenOver) {
  const int Left = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(Left, 0);
  sockaddr_un Address{};
  Address.sun_family = AF_UNIX;
  const QByteArray Path = QFile::encodeName(Name());
  ASSERT_LT(static_cast<std::size_t>(Path.size()), sizeof Address.sun_path);
  std::memcpy(Address.sun_path, Path.constData(), static_cast<std::size_t>(Path.size()));
  ASSERT_EQ(bind(Left, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
  close(Left);
  ASSERT_TRUE(QFile::exists(Name()));

  TSingleInstance First(Name());
  EXPECT_FALSE(First.HandedOver({}));
  int Raised = 0;
  First.Serve({{}, [&] { ++Raised; }});
  EXPECT_TRUE(SecondStart({}));
  Turn();
  EXPECT_EQ(Raised, 1);
}
#endif

}  // namespace
