#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Runs part of a test in a process of its own, for what a test program's process must not do to
// itself: drop to an unprivileged user, or enter a mount namespace. The child is this program,
// started afresh (fork and exec) so that it begins with a single thread, as setuid semantics,
// unshare and the thread sanitizer want; it runs only the current test, which sees
// childArgument() and takes its child branch. Failures print in the child's output, which is
// the test's own.
namespace quorrel::testing {

inline constexpr char kChildArgumentVariable[] = "QUORREL_TEST_CHILD_ARGUMENT";
inline constexpr int kChildCannotSetUp = 77;

// In the child: the argument the parent handed over; absent in the parent.
inline std::optional<std::string> childArgument() {
  const char* value = std::getenv(kChildArgumentVariable);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

// Starts the current test again in a child with `argument` and returns the child's process id
// without waiting for it; -1 when it could not be started.
inline pid_t startCurrentTestInChild(const std::string& argument) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  const std::string variable = std::string(kChildArgumentVariable) + "=" + argument;
  // Everything the child needs is made before fork: only exec runs between fork and exec.
  std::vector<char*> arguments{const_cast<char*>("quorrel_child_test"), const_cast<char*>(filter.c_str()), nullptr};
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // A sharded run's settings would give the child's one test to shard 0 only.
    const std::string_view setting(*entry);
    if (!setting.starts_with("GTEST_SHARD_INDEX=") && !setting.starts_with("GTEST_TOTAL_SHARDS=")) {
      environment.push_back(*entry);
    }
  }
  environment.push_back(const_cast<char*>(variable.c_str()));
  environment.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execve("/proc/self/exe", arguments.data(), environment.data());
    _exit(127);
  }
  return child;
}

// Runs the current test again in a child with `argument`; the child's exit status, or -1 when
// it did not exit normally.
inline int runCurrentTestInChild(const std::string& argument) {
  const pid_t child = startCurrentTestInChild(argument);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// The parent's verdict on a child run.
inline void expectChildPassed(int status) {
  if (status == kChildCannotSetUp) {
    GTEST_SKIP() << "the child process could not set itself up (see its output)";
  }
  EXPECT_EQ(status, 0) << "the child process failed (see its output)";
}

// Ends the child: 0 when its checks passed, 1 otherwise.
[[noreturn]] inline void finishChild() {
  std::fflush(nullptr);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

[[noreturn]] inline void childCannotSetUp(const std::string& reason) {
  std::printf("child cannot set up: %s (%s)\n", reason.c_str(), std::strerror(errno));
  std::fflush(nullptr);
  _exit(kChildCannotSetUp);
}

// Becomes the user and group "nobody" when running as root; an unprivileged user stays as is.
inline void becomeUnprivileged() {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) {
    return;
  }
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
    childCannotSetUp("could not drop to user nobody");
  }
}

// Gives the child mount table of its own, so that a file system mounted by the test vanishes with
// the child and is never seen by the rest of the machine.
inline void enterPrivateMountNamespace() {
  const bool isRoot = geteuid() == 0;
  if (unshare(isRoot ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    childCannotSetUp("could not enter a mount namespace");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    childCannotSetUp("could not make the mount namespace private");
  }
}

}  // namespace quorrel::testing
