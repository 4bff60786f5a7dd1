#include "platform/process/DetachedProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(DetachedProcess, PassesArgumentsVerbatimWithoutAShell) {
  testing::TemporaryDirectory directory;
  // A shell would expand the variable and split the name; touch gets it as one literal name.
  const std::string name = directory / "a $HOME; b";
  ASSERT_TRUE(launchDetachedProcess({"touch", name}).has_value());
  for (int wait = 0; wait < 500 && !std::filesystem::exists(name); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(name));
}

// The children of this process that the kernel still lists: running, or ended and not reaped.
int listedChildCount() {
  int listed = 0;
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

TEST(DetachedProcess, ReportsAProgramThatCannotBeStarted) {
  auto launched = launchDetachedProcess({"quorrel-no-such-program"});
  ASSERT_FALSE(launched.has_value());
  EXPECT_EQ(launched.error().errorNumber, ENOENT);
  EXPECT_NE(launched.error().message().find("quorrel-no-such-program"), std::string::npos);
  EXPECT_FALSE(launchDetachedProcess({}).has_value());
}

}  // namespace
}  // namespace quorrel
