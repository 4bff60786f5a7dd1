#include "platform/process/DescriptorTable.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace quorrel {
namespace {

// The size of this process's descriptor table, as the kernel reports it.
int descriptorTableSize() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("FDSize:")) {
      return std::stoi(line.substr(7));
    }
  }
  return -1;
}

int openDescriptorCount() {
  const std::filesystem::directory_iterator listing("/proc/self/fd");
  return static_cast<int>(std::distance(begin(listing), end(listing)));
}

// Runs `check` in a child with one thread, whose table starts as this process's and grows apart
// from it; the child's exit status is whether every check held.
bool holdsInAChild(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(DescriptorTable, GrowsToHoldTheDescriptorsAskedForAndLeavesNoneOpen) {
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const int wanted = descriptorTableSize() * 4;
  if (static_cast<rlim_t>(wanted) > limit.rlim_cur) {
    GTEST_SKIP() << "the open-file limit is below " << wanted;
  }
  EXPECT_TRUE(holdsInAChild([wanted] {
    const int open = openDescriptorCount();
    return reserveDescriptorTable(wanted) && descriptorTableSize() >= wanted && openDescriptorCount() == open;
  }));
}

TEST(DescriptorTable, StopsAtTheOpenFileLimit) {
  EXPECT_TRUE(holdsInAChild([] {
    const int open = openDescriptorCount();
    const int allowed = descriptorTableSize() * 2;
    const struct rlimit lowered {.rlim_cur = static_cast<rlim_t>(allowed), .rlim_max = static_cast<rlim_t>(allowed)};
    return ::setrlimit(RLIMIT_NOFILE, &lowered) == 0 && !reserveDescriptorTable(allowed * 4) &&
           descriptorTableSize() >= allowed && openDescriptorCount() == open;
  }));
  EXPECT_FALSE(reserveDescriptorTable(0));
}

}  // namespace
}  // namespace quorrel
