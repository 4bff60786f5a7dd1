/*
 * Works out the name a folder is shown under, and the computer name that stands in for the root
 * folder. displayName cleans the path as text with standardizedPath and takes its last component;
 * the file system is not consulted, so the folder need not exist. systemComputerName collects the
 * machine-info text and the host name once and hands them to computerName, which chooses between
 * its arguments without reading the system.
 */
#include "Quorrel/viewer/content/PathDisplayName.h"
#include "platform/format/DisplayText.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>
#include <vector>

namespace quorrel {
namespace {

// Symbolic links are not resolved. "/a/./b//../c/" collects a and b, drops b at "..", adds c and
// gives "/a/c". A ".." with nothing left to remove vanishes in an absolute path but stays in a
// relative one, so "../x" is kept.
std::string standardizedPath(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> components;
  std::size_t start = 0;
  // The pass at start == size handles an empty path or a trailing slash as one empty component.
  // Without a further slash, end is clamped to size and end + 1 ends the loop.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component == "..") {
      if (!components.empty() && components.back() != "..") {
        components.pop_back();
      } else if (!absolute) {
        components.push_back(component);
      }
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t index = 0; index < components.size(); ++index) {
    result += (index == 0 ? "" : "/") + std::string(components[index]);
  }
  return result;
}

// The value of one KEY=VALUE line of a shell-style file, unquoted.
std::optional<std::string> machineInfoValue(std::string_view text, std::string_view key) {
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(std::string(key) + "=", 0) != 0) {
      continue;
    }
    std::string value = line.substr(key.size() + 1);
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::string displayName(std::string_view path, std::string_view computerName) {
  const std::string standardized = standardizedPath(path);
  if (standardized == "/") {
    return "/ (" + displayedName(computerName) + ")";
  }
  const std::size_t slash = standardized.rfind('/');
  const std::string last = slash == std::string::npos ? standardized : standardized.substr(slash + 1);
  // An empty result, as for "." or "a/..", falls back to the path as it was passed in.
  return displayedName(last.empty() ? path : std::string_view(last));
}

std::string displayName(std::string_view path) { return displayName(path, systemComputerName()); }

std::string computerName(std::optional<std::string_view> machineInfo, std::string_view hostName) {
  if (machineInfo) {
    if (auto pretty = machineInfoValue(*machineInfo, "PRETTY_HOSTNAME"); pretty && !pretty->empty()) {
      return *pretty;
    }
  }
  constexpr std::string_view localSuffix = ".local";
  if (hostName.size() > localSuffix.size() && hostName.ends_with(localSuffix)) {
    hostName.remove_suffix(localSuffix.size());
  }
  return hostName.empty() ? "Computer" : std::string(hostName);
}

const std::string& systemComputerName() {
  // A small local file and a kernel call, read once; the name does not change while we run.
  static const std::string name = [] {
    std::optional<std::string> machineInfo;
    if (std::ifstream file("/etc/machine-info"); file) {
      std::ostringstream text;
      text << file.rdbuf();
      machineInfo = text.str();
    }
    // The buffer is zeroed and its last byte withheld, so a truncated name still ends in a null.
    char host[HOST_NAME_MAX + 1] = {};
    const std::string hostName = gethostname(host, sizeof host - 1) == 0 ? std::string(host) : std::string();
    return computerName(machineInfo, hostName);
  }();
  return name;
}

}  // namespace quorrel
