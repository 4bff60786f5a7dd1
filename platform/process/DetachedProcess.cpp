#include "platform/process/DetachedProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/format.h>

#include "platform/format/LossyUTF8.h"

namespace quorrel {

std::string ProcessLaunchError::message() const {
  return fmt::format("Could not start “{}”: {}.", lossyUTF8(program), strerrordesc_np(errorNumber));
}

std::expected<void, ProcessLaunchError> launchDetachedProcess(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    return std::unexpected(ProcessLaunchError{EINVAL, {}});
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int status = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (status != 0) {
    return std::unexpected(ProcessLaunchError{status, arguments.front()});
  }
  // A short-lived thread of its own reaps the child, so no zombie is left behind.
  std::thread([child] {
    int ignored = 0;
    while (::waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace quorrel
