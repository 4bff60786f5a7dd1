#include "core/cliprotocol/QuorrelCLIEndpoint.h"

#include <cstdlib>

namespace quorrel::QuorrelCLIEndpoint {

std::optional<std::string> serviceDirectory(const std::optional<std::string>& runtimeDirectory,
                                            const XdgEnvironment& environment) {
  if (runtimeDirectory && runtimeDirectory->starts_with('/')) {
    return *runtimeDirectory + "/quorrel";
  }
  return productDirectory(ProductDirectory::support, environment);
}

std::optional<std::string> serviceDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return serviceDirectory(runtime ? std::optional<std::string>(runtime) : std::nullopt, XdgEnvironment::current());
}

std::string descriptorPath(std::string_view directory) {
  return std::string(directory) + "/" + std::string(descriptorFileName);
}

std::string lockPath(std::string_view descriptorPath) {
  const auto slash = descriptorPath.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? std::string_view(".") : descriptorPath.substr(0, slash);
  return std::string(folder) + "/" + std::string(lockFileName);
}

}  // namespace quorrel::QuorrelCLIEndpoint
