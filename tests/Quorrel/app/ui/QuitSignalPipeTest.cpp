/*
 * Raises real termination signals in the test process and checks that an installed QuitSignalPipe
 * turns each into one listener call.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "Quorrel/app/ui/QuitSignalPipe.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

TEST(QuitSignalPipe, EachTermOrInterruptReachesTheEventLoopInsteadOfEndingTheProcess) {
  ensureOffscreenApplication();
  auto pipe = QuitSignalPipe::install();
  ASSERT_TRUE(pipe);
  int quitRequests = 0;
  (*pipe)->listen([&quitRequests] { ++quitRequests; });

  // The pipe must be installed by now: by default either signal ends the process.
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_EQ(::raise(SIGINT), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);
  QElapsedTimer waited;
  waited.start();
  // Events are processed until the third request arrives; the ten-second limit turns a lost signal
  // into a failure instead of a hang.
  while (quitRequests < 3 && waited.elapsed() < 10'000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  EXPECT_EQ(quitRequests, 3) << "every signal is one quit request, none lost or doubled";
}

}  // namespace
}  // namespace quorrel
