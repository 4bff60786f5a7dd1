#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a launch asks the app to open: folders to scan and saved-scan files, as absolute paths.
// Empty asks for nothing but to show the app (the reopen rule). A second launch hands its request
// to the running app as one JSON line.
struct LaunchRequest {
  std::vector<std::string> folders;
  std::vector<std::string> savedScans;

  bool isEmpty() const { return folders.empty() && savedScans.empty(); }
  friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

// The longest line the running app reads, its newline included.
inline constexpr std::size_t kMaximumLaunchRequestLineBytes = 64 * 1024;

struct LaunchRequestError {
  enum class Code { tooLong, malformed };
  Code code = Code::malformed;
  std::string message;
  friend bool operator==(const LaunchRequestError&, const LaunchRequestError&) = default;
};

template <>
struct RawValueNames<LaunchRequestError::Code> {
  static constexpr std::array<std::string_view, 2> names{"launch_request_too_long", "launch_request_malformed"};
};

// One line, newline-terminated; tooLong when it would not fit the reader's limit.
std::expected<std::string, LaunchRequestError> encodeLaunchRequestLine(const LaunchRequest& request);
// A line without its newline.
std::expected<LaunchRequest, LaunchRequestError> decodeLaunchRequestLine(std::string_view line);

enum class LaunchPathKind { folder, file };

// The request of the program's arguments: options (a leading "-", and the value of the toolkit's
// options that take one) are skipped, relative paths taken from `workingDirectory`, and each path
// sorted by `kindOf` (a path that cannot be looked at counts as a folder, whose opening then says
// what is wrong with it).
LaunchRequest launchRequestFromArguments(const std::vector<std::string>& arguments, const std::string& workingDirectory,
                                         const std::function<LaunchPathKind(const std::string& path)>& kindOf);

// The kind of `path` as the file system says, asked under a short deadline so that a stuck
// mount never holds the launch.
LaunchPathKind launchPathKindOnDisk(const std::string& path);

}  // namespace quorrel
