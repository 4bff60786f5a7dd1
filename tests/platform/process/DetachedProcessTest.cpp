/*
 * Starts real short-lived programs through launchDetachedProcess and watches their traces: a file
 * one creates, the kernel's list of children, the status given to the callback, and the launch
 * error. These traces may appear after the launch has returned, so the tests poll or wait on a
 * future, with bounds that turn a hang into a failure.
 */
#include "platform/process/DetachedProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(DetachedProcess, PassesArgumentsVerbatimWithoutAShell) {
  testing::TemporaryDirectory directory;
  // A shell would expand the variable and split the name; touch gets it as one literal name.
  const std::string name = directory / "a $HOME; b";
  ASSERT_TRUE(launchDetachedProcess({"touch", name}).has_value());
  // touch may still be running here, so this gives up only after 500 waits of 10 ms, about 5 s.
  for (int wait = 0; wait < 500 && !std::filesystem::exists(name); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(name));
}

// The children of this process that the kernel still lists: running, or ended and not reaped.
int listedChildCount() {
  int listed = 0;
  // The kernel lists children under the thread that started them, so the lists of all threads are
  // added up.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    for (int child = 0; children >> child;) {
      ++listed;
    }
  }
  return listed;
}

TEST(DetachedProcess, ReapsEveryChildItStarted) {
  for (int index = 0; index < 20; ++index) {
    ASSERT_TRUE(launchDetachedProcess({"true"}).has_value());
  }
  int listed = listedChildCount();
  for (int wait = 0; wait < 1000 && listed > 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    listed = listedChildCount();
  }
  EXPECT_EQ(listed, 0) << "a child that ended was left a zombie";
}

TEST(DetachedProcess, TellsHowEachChildEnded) {
  const std::vector<std::pair<std::vector<std::string>, int>> cases{
      {{"true"}, 0}, {{"false"}, 1}, {{"sh", "-c", "exit 3"}, 3}, {{"sh", "-c", "kill -TERM $$"}, 128 + 15}};
  for (const auto& [arguments, expected] : cases) {
    std::promise<int> ended;
    ASSERT_TRUE(launchDetachedProcess(arguments, [&ended](int status) { ended.set_value(status); }).has_value());
    // The callback may already have set the value; the promise's shared state keeps it until the
    // future is taken.
    auto status = ended.get_future();
    ASSERT_EQ(status.wait_for(std::chrono::seconds(10)), std::future_status::ready) << arguments.back();
    // A child ended by a signal reports 128 plus its number, so SIGTERM, 15, gives 143.
    EXPECT_EQ(status.get(), expected) << arguments.back();
  }
}

TEST(DetachedProcess, ReportsAProgramThatCannotBeStarted) {
  auto launched = launchDetachedProcess({"quorrel-no-such-program"});
  ASSERT_FALSE(launched.has_value());
  EXPECT_EQ(launched.error().errorNumber, ENOENT);
  EXPECT_NE(launched.error().message().find("quorrel-no-such-program"), std::string::npos);
  // An empty list names no program and must fail as well.
  EXPECT_FALSE(launchDetachedProcess({}).has_value());
}

}  // namespace
}  // namespace quorrel
