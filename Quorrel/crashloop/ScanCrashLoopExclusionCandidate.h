#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// An exclusion the Safety settings offer for a paused location: its last observed item.
struct ScanCrashLoopExclusionCandidate {
  std::string targetKey;
  std::string targetLabel;
  std::string path;  // absolute

  friend bool operator==(const ScanCrashLoopExclusionCandidate&, const ScanCrashLoopExclusionCandidate&) = default;
};

// Whether both paths are absolute and `path`, standardised, lies below `root` (never equal).
bool isPathStrictlyInside(std::string_view path, std::string_view root);

// `lastObservedPath` moved from below `recordedRootPath` to below `currentRootPath`, standardised.
// None when it does not lie strictly inside the recorded root, or when the result would not work
// as a custom exclusion pattern, which reads "*" as a wildcard and trims white space: it would
// then exclude more than the item.
std::optional<std::string> rebasedExclusionPath(std::string_view lastObservedPath, std::string_view recordedRootPath,
                                                std::string_view currentRootPath);

}  // namespace quorrel
