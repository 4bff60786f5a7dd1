#include "platform/process/BoundedProcessRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// The children of this process the kernel still lists as ended and not reaped.
int zombieChildCount() {
  int zombies = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream children(task.path() / "children");
    for (int child = 0; children >> child;) {
      std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
      std::string line;
      std::getline(stat, line);
      const auto close = line.rfind(')');
      zombies += close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'Z';
    }
  }
  return zombies;
}

struct BoundedRunCase {
  const char* name;
  std::string script;  // run by /bin/sh -c
  std::chrono::milliseconds timeout;
  std::optional<BoundedProcessOutput> output;  // else it fails with `error`
  BoundedProcessErrorCode error = BoundedProcessErrorCode::timedOut;
  std::chrono::milliseconds earliest{0}, latest{3000};  // when the call returns
};

class BoundedProcessRunCases : public ::testing::TestWithParam<BoundedRunCase> {};

TEST_P(BoundedProcessRunCases, EndsAsExpectedWithinItsBoundsAndLeavesNoZombie) {
  const BoundedRunCase& runCase = GetParam();
  const auto started = std::chrono::steady_clock::now();
  const auto result = runBoundedProcess("/bin/sh", {"-c", runCase.script}, runCase.timeout);
  const auto took = std::chrono::steady_clock::now() - started;

  if (runCase.output) {
    ASSERT_TRUE(result.has_value()) << boundedProcessFailureMessage(result.error());
    EXPECT_EQ(*result, *runCase.output);
  } else {
    ASSERT_FALSE(result.has_value());
    const auto* error = std::get_if<BoundedProcessError>(&result.error());
    ASSERT_NE(error, nullptr) << boundedProcessFailureMessage(result.error());
    EXPECT_EQ(*error, (BoundedProcessError{runCase.error, "/bin/sh"}));
  }
  EXPECT_GE(took, runCase.earliest);
  EXPECT_LE(took, runCase.latest);
  EXPECT_EQ(zombieChildCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BoundedProcessRunCases,
    ::testing::Values(
        BoundedRunCase{"StandardErrorOnly", "printf 'warning\\n' >&2", 5s, BoundedProcessOutput{0, "warning\n"}},
        BoundedRunCase{"BothStreamsInOrder", "echo out; echo err >&2; echo out2", 5s,
                       BoundedProcessOutput{0, "out\nerr\nout2\n"}},
        BoundedRunCase{"ExitOneIsAResult", "echo refused; exit 1", 5s, BoundedProcessOutput{1, "refused\n"}},
        BoundedRunCase{"EndedBySignalGivesItsNumber", "kill -KILL $$", 5s, BoundedProcessOutput{9, ""}},
        // More than a pipe holds: the drain reads while the child writes.
        BoundedRunCase{"LargeOutput", "head -c 1000000 /dev/zero | tr '\\0' x; exit 3", 5s,
                       BoundedProcessOutput{3, std::string(1000000, 'x')}},
        BoundedRunCase{"SleepPastTimeout", "echo partial; exec sleep 30", 5s, std::nullopt,
                       BoundedProcessErrorCode::timedOut, 5s, 8s},
        // The shell and its sleep both ignore SIGTERM: SIGKILL ends the shell a second later, and
        // the orphaned sleep still holds the output for the last grace second.
        BoundedRunCase{"IgnoresTerm", "trap '' TERM; sleep 30; echo never", 1s, std::nullopt,
                       BoundedProcessErrorCode::timedOut, 2s, 4s},
        BoundedRunCase{"BackgroundChildHoldsOutput", "sleep 4 & echo started", 5s, std::nullopt,
                       BoundedProcessErrorCode::outputDrainTimedOut, 1s, 3s}),
    [](const ::testing::TestParamInfo<BoundedRunCase>& runCase) { return std::string(runCase.param.name); });

TEST(BoundedProcessRun, MissingExecutableIsALaunchErrorNamingIt) {
  const auto result = runBoundedProcess("/usr/sbin/quorrel-no-such-tool", {"info"}, 5s);
  ASSERT_FALSE(result.has_value());
  const auto* launch = std::get_if<ProcessLaunchError>(&result.error());
  ASSERT_NE(launch, nullptr) << boundedProcessFailureMessage(result.error());
  EXPECT_EQ(launch->errorNumber, ENOENT);
  EXPECT_NE(launch->message().find("/usr/sbin/quorrel-no-such-tool"), std::string::npos);
  EXPECT_NE(launch->message().find("No such file or directory"), std::string::npos);
}

TEST(BoundedProcessRun, NeverLooksUpThePathNorUsesAShell) {
  // A bare name would be found on PATH by a shell or by execvp; here it is a path that does not exist.
  EXPECT_FALSE(runBoundedProcess("sh", {"-c", "true"}, 5s).has_value());
  const auto result = runBoundedProcess("/bin/echo", {"a $HOME; b", "*"}, 5s);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->output, "a $HOME; b *\n");
}

}  // namespace
}  // namespace quorrel
