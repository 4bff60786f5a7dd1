/*
 * Works out where the app and the tool meet, purely as path text. The folder is picked from the
 * environment and the user's runtime folder, and the descriptor and lock names are then appended
 * to it.
 */
#include "core/cliprotocol/QuorrelCLIEndpoint.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace quorrel::QuorrelCLIEndpoint {

std::optional<std::string> serviceDirectory(const std::optional<std::string>& runtimeDirectory,
                                            const XdgEnvironment& environment,
                                            const std::optional<std::string>& userRuntimeDirectory) {
  // An empty or relative value fails this test and falls through to the next choice.
  if (runtimeDirectory && runtimeDirectory->starts_with('/')) {
    return *runtimeDirectory + "/quorrel";
  }
  if (userRuntimeDirectory) {
    return *userRuntimeDirectory + "/quorrel";
  }
  return productDirectory(ProductDirectory::support, environment);
}

std::optional<std::string> serviceDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // An unset variable becomes nullopt, because a std::string must not be built from a null
  // pointer.
  return serviceDirectory(runtime ? std::optional<std::string>(runtime) : std::nullopt, XdgEnvironment::current(),
                          userRuntimeDirectory(::geteuid()));
}

std::optional<std::string> userRuntimeDirectory(uid_t user, std::string_view base) {
  std::string folder = std::string(base) + "/" + std::to_string(user);
  struct stat status {};
  // lstat() reports a link itself, so a link to a folder is refused.
  if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != user) {
    return std::nullopt;
  }
  return folder;
}

std::string descriptorPath(std::string_view directory) {
  return std::string(directory) + "/" + std::string(descriptorFileName);
}

std::string lockPath(std::string_view descriptorPath) {
  const auto slash = descriptorPath.rfind('/');
  // A bare "cli-v1.json" gives "./cli-v1.lock", and "/a/cli-v1.json" gives "/a/cli-v1.lock".
  const std::string_view folder = slash == std::string_view::npos ? std::string_view(".") : descriptorPath.substr(0, slash);
  return std::string(folder) + "/" + std::string(lockFileName);
}

}  // namespace quorrel::QuorrelCLIEndpoint
