#include "cli/AppProcesses.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include "platform/fs/FilePath.h"

namespace quorrel::AppProcesses {
namespace {

constexpr std::string_view appExecutableName = "QuorrelApp";
// What the kernel appends to the link of an executable whose file was replaced or removed.
constexpr std::string_view deletedSuffix = " (deleted)";

std::optional<std::int32_t> processIdentifier(std::string_view name) {
  std::int32_t identifier = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), identifier);
  if (error != std::errc{} || end != name.data() + name.size() || identifier <= 0) return std::nullopt;
  return identifier;
}

std::optional<std::string> executableAt(const std::string& processRoot, std::string_view entry) {
  char target[4096];
  const std::string link = processRoot + "/" + std::string(entry) + "/exe";
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
  if (length <= 0) return std::nullopt;  // gone, a kernel thread, or another user's process
  std::string_view path(target, static_cast<std::size_t>(length));
  if (path.ends_with(deletedSuffix)) path.remove_suffix(deletedSuffix.size());
  return std::string(lastPathComponent(path));
}

}  // namespace

std::vector<std::int32_t> find(const std::string& processRoot) {
  std::vector<std::int32_t> found;
  DIR* directory = ::opendir(processRoot.c_str());
  if (directory == nullptr) return found;
  while (const dirent* entry = ::readdir(directory)) {
    const auto identifier = processIdentifier(entry->d_name);
    if (identifier && executableAt(processRoot, entry->d_name) == appExecutableName) found.push_back(*identifier);
  }
  ::closedir(directory);
  std::ranges::sort(found);
  return found;
}

std::optional<std::string> executableName(std::int32_t identifier, const std::string& processRoot) {
  if (identifier <= 0) return std::nullopt;
  return executableAt(processRoot, std::to_string(identifier));
}

std::string unavailableMessage(const std::optional<std::vector<std::int32_t>>& processes) {
  if (!processes || processes->empty()) {
    return "Quorrel is not running: no Quorrel process is alive on this computer. Start Quorrel, then retry.";
  }
  if (processes->size() == 1) {
    return "Cannot reach Quorrel's local CLI service. Quorrel is running (pid " + std::to_string(processes->front()) +
           ") but is not serving the bridge. Restart Quorrel, then retry.";
  }
  std::string identifiers;
  for (const auto identifier : *processes) {
    identifiers += (identifiers.empty() ? "" : ", ") + std::to_string(identifier);
  }
  return "Cannot reach Quorrel's local CLI service. " + std::to_string(processes->size()) +
         " Quorrel processes are running (pids " + identifiers +
         ") and only one of them can own the bridge. Quit the extra instance, then restart Quorrel and retry.";
}

}  // namespace quorrel::AppProcesses
