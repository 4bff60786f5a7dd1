#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/Quorrel/cliservice/CLIServiceFixture.h"
#include "tests/core/scanner/ChildProcess.h"

namespace quorrel {
namespace {

using Registrar = QuorrelCLIServiceRegistrar;

// The owner runs in a process of its own (this test program started again): it serves until the
// quit file appears, then leaves the way the app does, or until the parent kills it.
class QuorrelCLIServiceTakeoverTest : public testing::CLIServiceFixture {
 protected:
  static std::string quitFileOf(const std::string& serviceDirectory) { return serviceDirectory + ".quit"; }

  [[noreturn]] void runOwnerChild(const std::string& serviceDirectory) {
    directory = serviceDirectory;
    auto service = makeService();
    startOwner(service);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::access(quitFileOf(directory).c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < giveUp) {
      mainQueue.drainUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    TearDown();
    std::filesystem::remove(home.path());
    testing::finishChild();
  }

  // Waits for the child to publish its endpoint; only a broken child makes it wait long.
  bool childHasPublished(pid_t child) const {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < giveUp) {
      const auto descriptor = descriptorOnDisk();
      if (descriptor && descriptor->instance && descriptor->instance->processID == child) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(QuorrelCLIServiceTakeoverTest, TheWaitingInstanceTakesOverWhenTheOwnerQuitsOrIsKilled) {
  if (const auto argument = testing::childArgument()) {
    runOwnerChild(*argument);
  }
  for (const bool killed : {true, false}) {
    SCOPED_TRACE(killed ? "owner killed" : "owner quit");
    const pid_t owner = testing::startCurrentTestInChild(directory);
    ASSERT_GT(owner, 0);
    ASSERT_TRUE(childHasPublished(owner));

    auto waiting = makeService();
    waiting->start();
    ASSERT_TRUE(drainUntil([&] {
      const auto* deferred = std::get_if<Registrar::Deferred>(&waiting->registrar().state());
      return deferred && deferred->incumbent && deferred->incumbent->processID == owner;
    }));
    EXPECT_FALSE(waiting->listenerPort().has_value());

    int status = 0;
    if (killed) {
      ASSERT_EQ(::kill(owner, SIGKILL), 0);
      ASSERT_EQ(::waitpid(owner, &status, 0), owner);
      const auto stale = descriptorOnDisk();
      ASSERT_TRUE(stale.has_value()) << "a killed owner leaves its descriptor";
      EXPECT_EQ(stale->instance->processID, owner);
    } else {
      home.writeFile("Quorrel.quit");
      ASSERT_EQ(::waitpid(owner, &status, 0), owner);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the owner's own checks failed";
      EXPECT_FALSE(descriptorOnDisk().has_value()) << "an owner that quits removes its descriptor";
    }

    supervise();
    ASSERT_TRUE(drainUntil([&] { return isOwningWithPort(waiting) && namesInstance(waiting); }));
    const auto acquired = events->of(DiagnosticsEvent::cliServiceOwnershipAcquired);
    ASSERT_FALSE(acquired.empty());
    EXPECT_EQ(acquired.back().code, ::getpid());

    // Leave the folder as the next round expects it: nobody owns it.
    TearDown();
    services.clear();
    ::unlink((home / "Quorrel.quit").c_str());
  }
}

}  // namespace
}  // namespace quorrel
